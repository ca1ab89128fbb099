// screencc: compiles screen sources into the viewer's stored screens, a C++
// file of CrunchedScreen byte strings with their counts.
//
//   screencc [--sizes] --out FILE.cpp SOURCE.screen...
//
// --sizes tells how many bytes each screen needs at the fewest.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/screencc/screen_source.h"

int main(int argc, char** argv) {
  std::string out_path;
  std::vector<std::string> sources;
  bool sizes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sizes") {
      sizes = true;
    } else if (a == "--out" && i + 1 < argc) {
      out_path = argv[++i];
    } else {
      sources.push_back(a);
    }
  }
  if (out_path.empty() || sources.empty()) {
    std::fprintf(stderr, "usage: screencc --out FILE.cpp SOURCE.screen...\n");
    return 2;
  }

  std::string code =
      "// Made by screencc from the screen sources in viewer/screens/: edit those.\n"
      "#include \"viewer/screens/stored_screens.h\"\n\nnamespace viewer {\n\nnamespace {\n";
  std::string screens;
  for (const std::string& path : sources) {
    screencc::ScreenSource screen;
    std::string error;
    std::vector<uint8_t> bytes;
    int fewest = 0;
    if (!screencc::ReadScreenSource(path, screen, error) ||
        !screencc::CompileScreen(screen, bytes, error, &fewest)) {
      std::fprintf(stderr, "screencc: %s\n", error.c_str());
      return 1;
    }
    if (sizes) std::printf("%s: %d bytes at the fewest, stored in %d\n", screen.name.c_str(), fewest, screen.bytes);
    code += "\nconst uint8_t " + screen.name + "Bytes[" + std::to_string(bytes.size()) + "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
      code += (i % 16 == 0 ? "\n    " : " ") + std::to_string(bytes[i]) + ",";
    }
    code += "\n};\n";
    screens += "const CrunchedScreen " + screen.name + "{" + screen.name + "Bytes, " +
               std::to_string(bytes.size()) + "};\n";
  }
  code += "\n}  // namespace\n\n" + screens + "\n}  // namespace viewer\n";

  const std::string temporary = out_path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << code;
    if (!out) {
      std::fprintf(stderr, "screencc: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), out_path.c_str()) != 0) {
    std::fprintf(stderr, "screencc: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
