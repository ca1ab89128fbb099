// Screen sources: an 80-column text screen as two layers of text, the
// characters (UTF-8, code page 437 glyphs) and the colours (one key letter
// per cell, each key a text attribute), plus the byte count the stored form
// must have. screencc compiles them; the tests read them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screencc {

constexpr int Columns = 80;
constexpr int Rows = 25;

struct Cell {
  uint8_t character;
  uint8_t attribute;
};

struct ScreenSource {
  std::string name;            // the C++ name of the stored screen
  int bytes = 0;               // the count the stored form must have exactly
  // The cells written on each row, from column 1; an empty row is skipped.
  std::vector<Cell> rows[Rows];
};

// Parses the text of a source file. On failure returns false and says why
// in `error` (with the line number).
bool ParseScreenSource(const std::string& text, ScreenSource& screen, std::string& error);
bool ReadScreenSource(const std::string& path, ScreenSource& screen, std::string& error);

// The code page 437 byte of a Unicode character, or -1 if it has none.
int Cp437FromUnicode(uint32_t code_point);
uint32_t UnicodeFromCp437(uint8_t byte);

// The stored form with the fewest bytes, then grown to `screen.bytes` by
// writing cells of runs one by one. Fails when the fewest bytes are more.
bool CompileScreen(const ScreenSource& screen, std::vector<uint8_t>& out, std::string& error,
                   int* fewest_bytes = nullptr);

}  // namespace screencc
