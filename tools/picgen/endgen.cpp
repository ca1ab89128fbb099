// endgen: compiles the intro's end screen from its text and attribute map.
// Usage: endgen ENDSCREEN.txt ENDSCREEN.attr OUT.bin
//
// The text is UTF-8; every character must have a code page 437 glyph. Its
// lines are the artwork rows from row 0, at most 9 of them, each at most 80
// characters (shorter lines are padded with spaces). The attribute map has
// "KEY = HEX" legend lines and then one line per artwork row, one key per
// cell; a missing cell or a key without a legend line gives 07. The output
// is 80 x 25 cells of character then attribute; rows 9 to 24 are spaces in
// bright white on black (0x0F), where DOS writes on after the intro.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/host/code_page_437.h"

namespace {

constexpr int Columns = 80, Rows = 25, ArtworkRows = 9;
constexpr uint8_t TextAttribute = 0x0F;
constexpr uint8_t DefaultAttribute = 0x07;

[[noreturn]] void Fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "endgen: %s:%d: %s\n", file, line, what.c_str());
  std::exit(1);
}

std::vector<std::string> ReadLines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "endgen: cannot read %s\n", path);
    std::exit(1);
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// UTF-8 to code points; false on a malformed sequence.
bool Decode(const std::string& s, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: endgen ENDSCREEN.txt ENDSCREEN.attr OUT.bin\n");
    return 2;
  }
  std::vector<uint8_t> screen(Columns * Rows * 2);
  for (int i = 0; i < Columns * Rows; ++i) {
    screen[i * 2] = ' ';
    screen[i * 2 + 1] = i < Columns * ArtworkRows ? DefaultAttribute : TextAttribute;
  }

  std::vector<std::string> text = ReadLines(argv[1]);
  while (!text.empty() && text.back().empty()) text.pop_back();
  if (static_cast<int>(text.size()) > ArtworkRows) Fail(argv[1], ArtworkRows + 1, "the artwork has more than 9 rows");
  for (size_t r = 0; r < text.size(); ++r) {
    std::vector<uint32_t> cps;
    if (!Decode(text[r], cps)) Fail(argv[1], static_cast<int>(r + 1), "not UTF-8");
    if (cps.size() > Columns) Fail(argv[1], static_cast<int>(r + 1), "longer than 80 characters");
    for (size_t c = 0; c < cps.size(); ++c) {
      const int g = host::Cp437FromCodePoint(cps[c]);
      if (g < 0) {
        char what[80];
        std::snprintf(what, sizeof what, "U+%04X in column %zu has no code page 437 glyph", cps[c], c + 1);
        Fail(argv[1], static_cast<int>(r + 1), what);
      }
      screen[(r * Columns + c) * 2] = static_cast<uint8_t>(g);
    }
  }

  std::vector<std::string> attr = ReadLines(argv[2]);
  std::map<char, uint8_t> legend;
  int row = 0;
  for (size_t i = 0; i < attr.size(); ++i) {
    const std::string& line = attr[i];
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 5 && line.compare(1, 3, " = ") == 0 && row == 0) {
      char* end = nullptr;
      long v = std::strtol(line.c_str() + 4, &end, 16);
      if (*end != 0 || v < 0 || v > 255 || line.size() != 6) Fail(argv[2], static_cast<int>(i + 1), "legend: KEY = HEX");
      legend[line[0]] = static_cast<uint8_t>(v);
      continue;
    }
    if (row >= ArtworkRows) Fail(argv[2], static_cast<int>(i + 1), "more than 9 rows of attributes");
    if (line.size() > Columns) Fail(argv[2], static_cast<int>(i + 1), "longer than 80 cells");
    for (size_t c = 0; c < line.size(); ++c) {
      auto a = legend.find(line[c]);
      screen[(row * Columns + c) * 2 + 1] = a == legend.end() ? DefaultAttribute : a->second;
    }
    ++row;
  }

  FILE* f = std::fopen(argv[3], "wb");
  if (!f || std::fwrite(screen.data(), 1, screen.size(), f) != screen.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "endgen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
