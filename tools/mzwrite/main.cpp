// mzwrite: wraps the linked segments of a DOS program into an MZ .EXE file.
//
//   mzwrite --code CODE.BIN --data DATA.BIN --meta META.BIN [--layout FILE] -o OUT.EXE
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/mzwrite/mz_image.h"

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: mzwrite --code CODE.BIN --data DATA.BIN --meta META.BIN "
               "[--layout FILE] -o OUT.EXE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string code_path, data_path, meta_path, layout_path, out_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--code") code_path = value;
    else if (arg == "--data") data_path = value;
    else if (arg == "--meta") meta_path = value;
    else if (arg == "--layout") layout_path = value;
    else if (arg == "-o") out_path = value;
    else return Usage();
  }
  if (code_path.empty() || data_path.empty() || meta_path.empty() || out_path.empty()) return Usage();

  mzwrite::Program program;
  std::vector<uint8_t> meta;
  if (!ReadFile(code_path, program.code) || !ReadFile(data_path, program.data) ||
      !ReadFile(meta_path, meta)) {
    std::fprintf(stderr, "mzwrite: cannot read the code, data or metadata file\n");
    return 1;
  }
  std::string error;
  if (!mzwrite::ParseMeta(meta, program, error)) {
    std::fprintf(stderr, "mzwrite: %s\n", error.c_str());
    return 1;
  }
  mzwrite::Layout layout = mzwrite::PlainLayout();
  if (!layout_path.empty()) {
    std::vector<uint8_t> text;
    if (!ReadFile(layout_path, text)) {
      std::fprintf(stderr, "mzwrite: cannot read layout %s\n", layout_path.c_str());
      return 1;
    }
    std::string base = layout_path.find('/') == std::string::npos
                           ? std::string(".")
                           : layout_path.substr(0, layout_path.rfind('/'));
    if (!mzwrite::ParseLayout(std::string(text.begin(), text.end()), layout, error) ||
        !mzwrite::LoadBlobs(layout, base, error)) {
      std::fprintf(stderr, "mzwrite: %s: %s\n", layout_path.c_str(), error.c_str());
      return 1;
    }
  }
  std::vector<uint8_t> exe;
  if (!mzwrite::BuildExe(program, layout, exe, error)) {
    std::fprintf(stderr, "mzwrite: %s: %s\n", out_path.c_str(), error.c_str());
    return 1;
  }
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(exe.data()), static_cast<std::streamsize>(exe.size()));
  if (!out) {
    std::fprintf(stderr, "mzwrite: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
