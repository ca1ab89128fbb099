// Reading screen sources and compiling them into the crunched form.
//
// Source file, line by line ('#' lines are comments outside the layers):
//   name MainScreen          the C++ name
//   bytes 1723               the exact size of the stored form
//   cells 80 | cells trim    rows are written for 80 cells (text padded with
//                            blanks), or up to their last non-blank character
//   rows 24                  rows 1 to 24 are written (the others are not)
//   key a 71                 colour key `a` is attribute 0x71
//   text                     the character layer: one line per row, up to 25
//   ...
//   end
//   colour                   the colour layer: one key per cell; a short
//   ...                      line goes on with its last key
//   end
#include "tools/screencc/screen_source.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace screencc {

namespace {

// Unicode of code page 437, 0x00-0xFF (0x00 and 0x20 are blanks).
const uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Splits UTF-8 into code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
  // The lead byte gives the number of continuation bytes, and `i` moves past the whole sequence at
  // the end of each pass. 0xE2 0x96 0x88 has two extras: the low bits 2, 0x16 and 0x08 join to
  // 0x2588, the full block.
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // For a multi-byte lead the last continuation byte must lie inside the string, so a sequence
    // cut off at the end of the line fails before `s[i + k]` is read. With no extras the test
    // cannot fail.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
    // The mask shrinks with the sequence length: 0x1F, 0x0F and 0x07 for one, two and three extra
    // bytes, leaving just the payload bits of the lead byte.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const uint8_t c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return true;
}

std::string Fail(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// A whole word as a number in `base`; false for anything else (no digits,
// trailing characters, out of range).
bool ParseNumber(const std::string& word, int base, int& value) {
  if (word.empty() || word.size() > 8) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, base);
  // `end` stops at the first character strtol cannot use, so "12x" fails on the x and a lone sign
  // fails on itself.
  if (*end != 0 || v < 0) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

// Searches the table from byte 1, so byte 0, whose entry is also a blank, is never the answer. A
// blank always comes back as 0x20, which CompileScreen stores more cheaply than other characters.
int Cp437FromUnicode(uint32_t code_point) {
  if (code_point == 0x20) return 0x20;
  for (int b = 1; b < 256; ++b) {
    if (kCp437[b] == code_point && b != 0x20) return b;
  }
  return -1;
}

// Bytes 0x00 and 0x20 both give a blank, so byte 0 does not survive a round trip through
// Cp437FromUnicode.
uint32_t UnicodeFromCp437(uint8_t byte) { return kCp437[byte]; }

// Works in two passes: the lines are first gathered into settings, keys and two layers of code
// points, then the rows are built from them. Key lines may therefore follow the layers that use
// them. `screen` is filled along the way, so after a failure it may be partly written.
bool ParseScreenSource(const std::string& text, ScreenSource& screen, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool trim = false;
  int cells = 0;
  int rows = Rows;
  std::map<uint32_t, int> keys;
  std::vector<std::vector<uint32_t>> text_layer, colour_layer;
  std::vector<std::vector<uint32_t>>* layer = nullptr;
  while (std::getline(in, line)) {
    ++number;
    // ReadScreenSource opens the file in binary mode, so CRLF line ends arrive with their '\r'.
    // Left in place it would keep "end" from matching and add a character to each row.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // This comes before the test for comments and empty lines because inside a layer both are row
    // data: an empty line is an empty row, and a line starting with '#' is drawn.
    if (layer != nullptr) {
      if (line == "end") {
        layer = nullptr;
        continue;
      }
      std::vector<uint32_t> points;
      if (!DecodeUtf8(line, points)) { error = Fail(number, "not UTF-8"); return false; }
      // Tested before the push, so the 25th row is accepted and the 26th fails. A second block of
      // the same kind goes on adding to the same layer and shares this limit.
      if (layer->size() == Rows) { error = Fail(number, "more than 25 rows"); return false; }
      layer->push_back(points);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    std::string argument;
    words >> argument;
    if (word == "name") {
      // It names the C++ array the screen is stored in.
      const bool identifier =
          !argument.empty() && !std::isdigit(static_cast<unsigned char>(argument[0])) &&
          argument.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
              std::string::npos;
      if (!identifier) { error = Fail(number, "name: a C++ name"); return false; }
      screen.name = argument;
    } else if (word == "bytes") {
      if (!ParseNumber(argument, 10, screen.bytes) || screen.bytes < 1 || screen.bytes > 0xFFFF) {
        error = Fail(number, "bytes: 1 to 65535");
        return false;
      }
    } else if (word == "cells") {
      if (argument == "trim") {
        trim = true;
      } else if (!ParseNumber(argument, 10, cells) || cells < 1 || cells > Columns) {
        error = Fail(number, "cells: 1 to 80 or trim");
        return false;
      }
    } else if (word == "rows") {
      if (!ParseNumber(argument, 10, rows) || rows > Rows) { error = Fail(number, "rows: 0 to 25"); return false; }
    } else if (word == "key") {
      const std::string& key = argument;
      std::string hex;
      words >> hex;
      std::vector<uint32_t> points;
      // The key was read as a blank-separated word, so a blank cannot be a key. It is counted in
      // code points, so one non-ASCII character is fine.
      if (!DecodeUtf8(key, points) || points.size() != 1) { error = Fail(number, "a key is one character"); return false; }
      int attribute = -1;
      // CompileScreen stores the background as 16 + (attribute >> 4). Attribute 0x80 would give 16
      // + 8 = 24, which is the next-row code.
      if (!ParseNumber(hex, 16, attribute) || attribute > 0x7F) {
        error = Fail(number, "stored screens have no blink: attributes 00 to 7F");
        return false;
      }
      // A key given twice takes its last attribute, for the whole screen.
      keys[points[0]] = attribute;
    } else if (word == "text") {
      layer = &text_layer;
    } else if (word == "colour") {
      layer = &colour_layer;
    } else {
      error = Fail(number, "unknown line '" + word + "'");
      return false;
    }
  }
  if (layer != nullptr) { error = "a layer has no end line"; return false; }
  if (screen.name.empty() || screen.bytes <= 0) { error = "name and bytes are required"; return false; }
  // 0 can stand for "not given" because the cells line refuses values below 1.
  if (!trim && cells == 0) { error = "cells is required"; return false; }

  for (int r = 0; r < Rows; ++r) {
    screen.rows[r].clear();
    if (r >= rows) continue;
    std::vector<uint32_t> chars = r < static_cast<int>(text_layer.size()) ? text_layer[r] : std::vector<uint32_t>{};
    std::vector<uint32_t> colours = r < static_cast<int>(colour_layer.size()) ? colour_layer[r] : std::vector<uint32_t>{};
    int width = cells;
    // A row that trims to nothing has width 0, so the cell loop does not run and the row needs no
    // colour line. With a fixed width even a missing text row becomes blanks, and those need
    // colours.
    if (trim) {
      width = static_cast<int>(chars.size());
      while (width > 0 && chars[width - 1] == ' ') --width;
    }
    // Counts the line as written, so trailing blanks past column 80 are an error even when
    // trimming.
    if (static_cast<int>(chars.size()) > Columns) {
      error = "row " + std::to_string(r + 1) + " has more than 80 characters";
      return false;
    }
    for (int c = 0; c < width; ++c) {
      const uint32_t cp = c < static_cast<int>(chars.size()) ? chars[c] : ' ';
      const int byte = Cp437FromUnicode(cp);
      if (byte < 0) {
        error = "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                ": no code page 437 glyph";
        return false;
      }
      if (colours.empty()) {
        error = "row " + std::to_string(r + 1) + " has no colours";
        return false;
      }
      // With the colour line "ab", the first cell takes a and every later cell takes b.
      const uint32_t key = c < static_cast<int>(colours.size()) ? colours[c] : colours.back();
      const auto found = keys.find(key);
      if (found == keys.end()) {
        error = "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                ": colour key without a key line";
        return false;
      }
      screen.rows[r].push_back(Cell{static_cast<uint8_t>(byte), static_cast<uint8_t>(found->second)});
    }
  }
  return true;
}

bool ReadScreenSource(const std::string& path, ScreenSource& screen, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) { error = path + ": cannot open"; return false; }
  std::stringstream s;
  s << in.rdbuf();
  if (!ParseScreenSource(s.str(), screen, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

namespace {

// These codes follow the colour codes, 0 to 15 for the foreground and 16 to 23 for the background.
// Stored bytes from 32 up are plain characters.
constexpr uint8_t NextRow = 24;
constexpr uint8_t BlankRun = 25;
constexpr uint8_t CharacterRun = 26;
// The count is stored as run - 1 in one byte, so 256 cells are written as 255.
constexpr int MaxRun = 256;

// One piece of the stored form: a colour change, a next-row code, or a
// stretch of equal cells written as `literal` cells and then `run` cells.
struct Piece {
  enum Kind { Colour, Row, Cells } kind;
  uint8_t code;       // Colour
  uint8_t character;  // Cells
  int literal;
  int run;
  // Must agree with what CompileScreen writes for the piece, since the total is checked against
  // `screen.bytes` before any byte is output.
  int Bytes() const {
    if (kind != Cells) return 1;
    int bytes = literal;
    if (run > 0) bytes += character == ' ' ? 2 : 3;
    return bytes;
  }
};

}  // namespace

// Cuts the rows into pieces at their smallest size, adds up the bytes, stretches runs until the
// count matches, and only then writes.
bool CompileScreen(const ScreenSource& screen, std::vector<uint8_t>& out, std::string& error,
                   int* fewest_bytes) {
  std::vector<Piece> pieces;
  // The current colour starts at 0 and carries over from row to row, so a code is written only
  // where a half of the attribute changes.
  uint8_t attribute = 0;
  for (int r = 0; r < Rows; ++r) {
    const std::vector<Cell>& cells = screen.rows[r];
    for (size_t c = 0; c < cells.size();) {
      const Cell cell = cells[c];
      size_t end = c;
      while (end < cells.size() && end - c < MaxRun && cells[end].character == cell.character &&
             cells[end].attribute == cell.attribute) {
        ++end;
      }
      // The two halves change separately: going from 0x00 to 0x71 writes 1 and then 16 + 7 = 23,
      // while going on to 0x74 writes just 4.
      if ((cell.attribute & 0x0F) != (attribute & 0x0F)) {
        pieces.push_back(Piece{Piece::Colour, static_cast<uint8_t>(cell.attribute & 0x0F), 0, 0, 0});
      }
      if ((cell.attribute & 0x70) != (attribute & 0x70)) {
        pieces.push_back(Piece{Piece::Colour, static_cast<uint8_t>(16 + (cell.attribute >> 4)), 0, 0, 0});
      }
      attribute = cell.attribute;
      const int length = static_cast<int>(end - c);
      Piece p{Piece::Cells, 0, cell.character, 0, 0};
      // Bytes below 32 are codes, so such a character needs a run.
      const bool literal_allowed = cell.character >= 32;
      const int run_bytes = cell.character == ' ' ? 2 : 3;
      // Ties go to plain cells: three letters cost 3 bytes either way and stay literal, while a
      // fourth makes the 3-byte run cheaper. For blanks the limit is two.
      if (literal_allowed && length <= run_bytes) {
        p.literal = length;
      } else {
        p.run = length;
      }
      pieces.push_back(p);
      c = end;
    }
    // Every row ends with this code, empty rows and the last one included, so even an empty screen
    // takes 25 bytes.
    pieces.push_back(Piece{Piece::Row, NextRow, 0, 0, 0});
  }

  int total = 0;
  for (const Piece& p : pieces) total += p.Bytes();
  // Set before the size check, so the caller learns the count even when the screen does not fit.
  if (fewest_bytes != nullptr) *fewest_bytes = total;
  if (total > screen.bytes) {
    error = screen.name + " needs " + std::to_string(total) + " bytes, more than its " +
            std::to_string(screen.bytes);
    return false;
  }
  // Grow to the exact count: each cell taken out of a run and written on its
  // own adds one byte (the run keeps at least one cell).
  for (size_t i = pieces.size(); i-- > 0 && total < screen.bytes;) {
    // Goes from the last piece back, so the padding gathers towards the end of the screen.
    // Characters below 32 are passed over because on their own they would read as codes.
    Piece& p = pieces[i];
    if (p.kind != Piece::Cells || p.character < 32) continue;
    // A run of 80 blanks can grow from 2 bytes to 81: 79 plain blanks and a run of one. Taking the
    // last cell as well would remove the run's own bytes, and the total would no longer rise by
    // one.
    while (p.run > 1 && total < screen.bytes) {
      --p.run;
      ++p.literal;
      ++total;
    }
  }
  // Reached with too few bytes when every run that may be stretched is down to one cell.
  if (total != screen.bytes) {
    error = screen.name + " reaches only " + std::to_string(total) + " of its " +
            std::to_string(screen.bytes) + " bytes";
    return false;
  }

  // `out` is first touched here, so a failed compile leaves the caller's bytes as they were.
  out.clear();
  for (const Piece& p : pieces) {
    if (p.kind != Piece::Cells) {
      out.push_back(p.code);
      continue;
    }
    for (int k = 0; k < p.literal; ++k) out.push_back(p.character);
    if (p.run > 0) {
      if (p.character == ' ') {
        out.push_back(BlankRun);
        // 80 blanks in one run become the two bytes 25 and 79.
        out.push_back(static_cast<uint8_t>(p.run - 1));
      } else {
        out.push_back(CharacterRun);
        out.push_back(static_cast<uint8_t>(p.run - 1));
        // The character comes after the count, so 10 equal letters A are stored as 26, 9, 'A'.
        out.push_back(p.character);
      }
    }
  }
  return true;
}

}  // namespace screencc
