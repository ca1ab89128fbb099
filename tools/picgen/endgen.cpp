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

namespace {

constexpr int Columns = 80, Rows = 25, ArtworkRows = 9;
constexpr uint8_t TextAttribute = 0x0F;
constexpr uint8_t DefaultAttribute = 0x07;

// Unicode code point of each code page 437 glyph.
constexpr uint16_t Cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0
};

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
  std::map<uint32_t, uint8_t> glyph;
  for (int i = 1; i < 256; ++i) glyph.emplace(Cp437[i], static_cast<uint8_t>(i));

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
      auto g = glyph.find(cps[c]);
      if (g == glyph.end()) {
        char what[80];
        std::snprintf(what, sizeof what, "U+%04X in column %zu has no code page 437 glyph", cps[c], c + 1);
        Fail(argv[1], static_cast<int>(r + 1), what);
      }
      screen[(r * Columns + c) * 2] = g->second;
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
