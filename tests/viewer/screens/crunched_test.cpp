// The crunched screen decoder on the virtual PC's memory, and the three
// stored screens against their sources and their layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "tools/screencc/screen_source.h"
#include "viewer/screens/crunched.h"
#include "viewer/screens/stored_screens.h"

namespace {

constexpr uint16_t Fill = 0xEEEE;  // what the page holds before a decode
constexpr pc::FarPtr Page{0xB800, 0};

// The page as cells after decoding `bytes` with `count`; the decode runs on
// a page filled with Fill, with the 64 KB around it watched.
struct Decoded {
  std::vector<uint16_t> cells;  // 80 x 26: one row more, to see overflow
  bool outside_touched = false;
  uint16_t Cell(int column, int row) const { return cells[(row - 1) * 80 + (column - 1)]; }
  uint8_t Char(int column, int row) const { return Cell(column, row) & 0xFF; }
  uint8_t Attr(int column, int row) const { return Cell(column, row) >> 8; }
};

Decoded Decode(const std::vector<uint8_t>& bytes, uint16_t count, pc::FarPtr at = Page) {
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  uint8_t* segment = host::Memory() + at.segment * 16u;
  for (uint32_t i = 0; i < 0x10000; i += 2) std::memcpy(segment + i, &Fill, 2);
  // A copy exactly `count` long: reading past it is caught by the sanitizers.
  std::vector<uint8_t> source(bytes.begin(), bytes.begin() + count);
  viewer::DecodeCrunchedScreen(source.data(), at, count);
  Decoded d;
  for (int i = 0; i < 80 * 26; ++i) {
    uint16_t cell;
    std::memcpy(&cell, segment + static_cast<uint16_t>(at.offset + 2 * i), 2);
    d.cells.push_back(cell);
  }
  for (uint32_t i = 0; i < 0x10000; i += 2) {
    const uint16_t off = static_cast<uint16_t>(i);
    const bool in_page = static_cast<uint16_t>(off - at.offset) < 4000;
    uint16_t v;
    std::memcpy(&v, segment + off, 2);
    if (!in_page && v != Fill) d.outside_touched = true;
  }
  return d;
}

Decoded Decode(const std::vector<uint8_t>& bytes) {
  return Decode(bytes, static_cast<uint16_t>(bytes.size()));
}

uint16_t C(uint8_t ch, uint8_t attr) { return static_cast<uint16_t>(attr << 8 | ch); }

struct Expect {
  int column, row;
  uint16_t cell;
};

struct DecoderCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::vector<Expect> cells;
};

TEST(Decoder, Cases) {
  const std::vector<uint8_t> run256 = {15, 26, 255, 'x'};
  const DecoderCase cases[] = {
      {"characters before any colour are black on black", {'A', 'B'}, {{1, 1, C('A', 0)}, {2, 1, C('B', 0)}, {3, 1, Fill}}},
      {"foreground keeps background", {20, 9, 'A', 3, 'B'}, {{1, 1, C('A', 0x49)}, {2, 1, C('B', 0x43)}}},
      {"background keeps blink and foreground", {14, 27, 17, 'A', 23, 'B'}, {{1, 1, C('A', 0x9E)}, {2, 1, C('B', 0xFE)}}},
      {"two blink toggles cancel", {7, 27, 27, 'A'}, {{1, 1, C('A', 0x07)}}},
      {"blank run of 1", {7, 25, 0, 'Z'}, {{1, 1, C(' ', 7)}, {2, 1, C('Z', 7)}}},
      {"character run of 256 (16-bit count)", run256, {{1, 1, C('x', 15)}, {80, 3, C('x', 15)}, {16, 4, C('x', 15)}, {17, 4, Fill}}},
      {"run character 7 is a character", {12, 26, 10, 7, 'E'}, {{1, 1, C(7, 12)}, {11, 1, C(7, 12)}, {12, 1, C('E', 12)}}},
      {"codes 28-31 do nothing but count", {9, 28, 29, 30, 31, 'Q'}, {{1, 1, C('Q', 9)}, {2, 1, Fill}}},
      {"a next-row code first leaves row 1 alone", {24, 7, 'R'}, {{1, 1, Fill}, {1, 2, C('R', 7)}}},
      {"the attribute carries across rows", {19, 10, 'a', 24, 'b'}, {{1, 1, C('a', 0x3A)}, {1, 2, C('b', 0x3A)}}},
      {"row start moves from the row start", {7, 'a', 'b', 24, 'c'}, {{1, 2, C('c', 7)}, {3, 1, Fill}}},
  };
  for (const DecoderCase& k : cases) {
    const Decoded d = Decode(k.bytes);
    for (const Expect& e : k.cells) {
      EXPECT_EQ(d.Cell(e.column, e.row), e.cell) << k.what << " at " << e.column << "," << e.row;
    }
    EXPECT_FALSE(d.outside_touched) << k.what;
  }
}

TEST(Decoder, CountZeroWritesNothing) {
  const Decoded d = Decode({'A', 'B'}, 0);
  for (uint16_t cell : d.cells) ASSERT_EQ(cell, Fill);
}

TEST(Decoder, RowsOfEightyAndMoreCells) {
  // 80 cells then a next-row code: no blank row between.
  std::vector<uint8_t> bytes = {7, 26, 79, '#', 24, 'n'};
  Decoded d = Decode(bytes);
  EXPECT_EQ(d.Cell(80, 1), C('#', 7));
  EXPECT_EQ(d.Cell(1, 2), C('n', 7));
  // 85 cells run into row 2; the next row is written over the overflow.
  bytes = {7, 26, 84, '#', 24, 'n'};
  d = Decode(bytes);
  EXPECT_EQ(d.Cell(1, 2), C('n', 7));
  EXPECT_EQ(d.Cell(2, 2), C('#', 7));
  EXPECT_EQ(d.Cell(5, 2), C('#', 7));
  EXPECT_EQ(d.Cell(6, 2), Fill);
}

TEST(Decoder, NeverReadsPastTheCountNorWritesOutsideThePage) {
  // Run codes cut off by the count: nothing is written for them.
  Decoded d = Decode({7, 'a', 26, 5}, 4);
  EXPECT_EQ(d.Cell(1, 1), C('a', 7));
  EXPECT_EQ(d.Cell(2, 1), Fill);
  d = Decode({7, 'a', 25}, 3);
  EXPECT_EQ(d.Cell(2, 1), Fill);
  // Runs and rows past row 25 are dropped at the page's end.
  std::vector<uint8_t> bytes = {7};
  for (int i = 0; i < 30; ++i) bytes.insert(bytes.end(), {24});
  bytes.insert(bytes.end(), {26, 255, '!'});
  d = Decode(bytes);
  EXPECT_FALSE(d.outside_touched);
  bytes = {7};
  for (int i = 0; i < 20; ++i) bytes.insert(bytes.end(), {26, 255, '!'});
  d = Decode(bytes);
  EXPECT_EQ(d.Cell(80, 25), C('!', 7));
  EXPECT_FALSE(d.outside_touched);
  // At the end of the segment too: the page is the 4000 bytes from there.
  d = Decode(bytes, static_cast<uint16_t>(bytes.size()), pc::FarPtr{0xB800, 0xF800});
  EXPECT_FALSE(d.outside_touched);
}

// ------------------------------------------------------- Stored screens
struct Stored {
  const char* source;
  const viewer::CrunchedScreen* screen;
  uint16_t count;
};

const Stored kStored[] = {
    {SCREEN_SOURCES "/main.screen", &viewer::MainScreen, 1723},
    {SCREEN_SOURCES "/help.screen", &viewer::HelpScreen, 1069},
    {SCREEN_SOURCES "/closing.screen", &viewer::ClosingScreen, 710},
};

std::vector<uint8_t> BytesOf(const viewer::CrunchedScreen& s) {
  return std::vector<uint8_t>(s.bytes, s.bytes + s.count);
}

TEST(StoredScreens, DecodeToTheirSourcesCellForCell) {
  for (const Stored& s : kStored) {
    ASSERT_EQ(s.screen->count, s.count) << s.source;
    screencc::ScreenSource source;
    std::string error;
    ASSERT_TRUE(screencc::ReadScreenSource(s.source, source, error)) << error;
    const Decoded d = Decode(BytesOf(*s.screen));
    EXPECT_FALSE(d.outside_touched);
    for (int row = 1; row <= 26; ++row) {
      const std::vector<screencc::Cell> none;
      const auto& cells = row <= 25 ? source.rows[row - 1] : none;
      for (int column = 1; column <= 80; ++column) {
        const size_t i = static_cast<size_t>(column - 1);
        const uint16_t want = i < cells.size() ? C(cells[i].character, cells[i].attribute) : Fill;
        ASSERT_EQ(d.Cell(column, row), want) << s.source << " at " << column << "," << row;
      }
    }
  }
}

// Walks the codes as the decoder does: the stored screens use only colour,
// next-row, run and character codes, every run is whole, there are 25
// next-row codes and the last leaves the write position at row 26.
TEST(StoredScreens, UseOnlyTheStoredCodesAndEndAtRow26) {
  for (const Stored& s : kStored) {
    const std::vector<uint8_t> b = BytesOf(*s.screen);
    int rows = 0;
    uint32_t position = 0, row_start = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const uint8_t code = b[i];
      ASSERT_FALSE(code >= 27 && code <= 31) << s.source << ": code " << int(code) << " at " << i;
      if (code == 24) {
        ++rows;
        row_start += 160;
        position = row_start;
      } else if (code == 25 || code == 26) {
        const size_t operands = code == 25 ? 1 : 2;
        ASSERT_LE(i + operands, b.size() - 1) << s.source << ": a run cut off";
        position += 2 * (b[i + 1] + 1u);
        i += operands;
      } else if (code >= 32) {
        position += 2;
      }
      ASSERT_LE(position, 4000u) << s.source;
    }
    EXPECT_EQ(rows, 25) << s.source;
    EXPECT_EQ(b.back(), 24) << s.source;
    EXPECT_EQ(position, 25u * 160) << s.source;
  }
}

// The screen compiler on small sources: characters below 32 go into runs
// (a lone byte would be a colour code), the count is met exactly, and bad
// sources are refused with the line that is wrong.
TEST(ScreenCompiler, SmallSources) {
  const std::string head = "name Tiny\nbytes ";
  const std::string body = "\ncells trim\nkey a 1E\nkey b 70\ntext\n\u263A\u266A  x\n\u2588\u2588\u2588\u2588\u2588\nend\ncolour\naaaab\nb\nend\n";
  for (int bytes : {41, 45}) {  // the fewest, and the most the runs can grow to
    screencc::ScreenSource source;
    std::string error;
    ASSERT_TRUE(screencc::ParseScreenSource(head + std::to_string(bytes) + body, source, error)) << error;
    std::vector<uint8_t> out;
    ASSERT_TRUE(screencc::CompileScreen(source, out, error)) << bytes << ": " << error;
    ASSERT_EQ(out.size(), static_cast<size_t>(bytes));
    const Decoded d = Decode(out);
    EXPECT_EQ(d.Cell(1, 1), C(1, 0x1E));
    EXPECT_EQ(d.Cell(2, 1), C(13, 0x1E));
    EXPECT_EQ(d.Cell(4, 1), C(' ', 0x1E));
    EXPECT_EQ(d.Cell(5, 1), C('x', 0x70));
    EXPECT_EQ(d.Cell(6, 1), Fill);
    for (int column = 1; column <= 5; ++column) EXPECT_EQ(d.Cell(column, 2), C(0xDB, 0x70));
    EXPECT_EQ(d.Cell(1, 3), Fill);
  }
  screencc::ScreenSource source;
  std::string error;
  for (int bytes : {40, 46}) {
    ASSERT_TRUE(screencc::ParseScreenSource(head + std::to_string(bytes) + body, source, error));
    std::vector<uint8_t> out;
    EXPECT_FALSE(screencc::CompileScreen(source, out, error)) << bytes << " bytes cannot be met";
  }

  const struct { const char* text; const char* error; } bad[] = {
      {"name Tiny\nbytes many\n", "line 2"},
      {"name Tiny\nbytes 70000\n", "line 2"},
      {"name Tiny\nbytes 9\ncells 81\n", "line 3"},
      {"name Tiny\nbytes 9\ncells x\n", "line 3"},
      {"name Tiny\nbytes 9\nrows -1\n", "line 3"},
      {"name Tiny\nbytes 9\nkey a 80\n", "blink"},
      {"name Tiny\nbytes 9\nkey a zz\n", "line 3"},
      {"name 9lives\n", "line 1"},
      {"name Tiny\nbytes 9\ncells 80\nwhat\n", "line 4"},
      {"name Tiny\nbytes 9\ncells 80\ntext\nA\n", "no end"},
      {"name Tiny\nbytes 9\ncells 80\nkey a 07\ntext\nA\nend\ncolour\nz\nend\n", "colour key"},
      {"name Tiny\nbytes 9\ncells 80\nkey a 07\ntext\n\u00A4\nend\ncolour\na\nend\n", "437"},
  };
  for (const auto& b : bad) {
    screencc::ScreenSource s;
    std::string why;
    EXPECT_FALSE(screencc::ParseScreenSource(b.text, s, why)) << b.text;
    EXPECT_NE(why.find(b.error), std::string::npos) << b.text << " gave: " << why;
  }
}

std::string TextAt(const Decoded& d, int column, int row, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(d.Char(column + i, row));
  return s;
}

void ExpectText(const Decoded& d, int column, int row, const std::string& text, int attr,
                const char* what) {
  EXPECT_EQ(TextAt(d, column, row, static_cast<int>(text.size())), text) << what;
  if (attr < 0) return;
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(d.Attr(column + static_cast<int>(i), row), attr) << what << " column " << column + i;
  }
}

TEST(StoredScreens, MainScreenLayout) {
  const Decoded d = Decode(BytesOf(viewer::MainScreen));
  ExpectText(d, 3, 2, "-OPTIONS-", 0x71, "legend heading");
  const char caps[] = "?PMSR";
  for (int k = 0; k < 5; ++k) {
    const int row = 4 + 2 * k;
    ExpectText(d, 4, row, "F" + std::to_string(k + 1), 0x01, "key name");
    ExpectText(d, 8, row, std::string(1, caps[k]), 0x71, "key cap");
  }
  ExpectText(d, 68, 13, "VIEW v1.0", -1, "version");
  ExpectText(d, 8, 15, "-FILES-", 0x71, "files heading");
  ExpectText(d, 27, 15, "-ATTRIBUTES-", 0x71, "attributes heading");
  ExpectText(d, 54, 15, "-DESCRIPTION-", 0x71, "description heading");
  for (int row = 17; row <= 21; ++row) {
    for (auto [from, to] : {std::pair{5, 18}, {24, 41}, {47, 76}}) {
      for (int column = from; column <= to; ++column) {
        EXPECT_EQ(d.Cell(column, row), C(' ', 0x08)) << "list interior " << column << "," << row;
      }
    }
  }
  ExpectText(d, 5, 23, "PATH:              ", 0x71, "path label and field");
  ExpectText(d, 33, 23, "MASK:", 0x71, "mask label");
  ExpectText(d, 47, 23, "SPEED:", 0x71, "speed label");
  ExpectText(d, 63, 23, "RESOLUTION:", 0x71, "resolution label");
  for (int column = 33; column <= 79; ++column) EXPECT_EQ(d.Attr(column, 23), 0x71) << column;
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(d.Cell(column, 24), C(0xDF, 0x0F)) << "bottom edge " << column;
    EXPECT_EQ(d.Cell(column, 25), Fill) << "row 25 is not written";
    EXPECT_EQ(d.Char(column, 14), 0xDC) << "divider, across the frame too: column " << column;
  }
}

TEST(StoredScreens, HelpScreenLayout) {
  const Decoded d = Decode(BytesOf(viewer::HelpScreen));
  const struct { int column, row; const char* text; } rows[] = {
      {17, 13, "The following options are available in Kolvaview(tm)"},
      {17, 14, "v1.0 are as follows:"},
      {17, 16, "F1 Button: Brings up this screen"},
      {17, 17, "F2 Button: Changed the current path"},
      {17, 18, "F3 Button: Changes the current file mask"},
      {17, 19, "F4 Button: Changes the speed at which the ansi scrolls"},
      {20, 20, "Button: Change the resolution (ie. 50/25)"},
      {27, 21, "This is a KOLVA(tm) production"},
  };
  for (const auto& r : rows) ExpectText(d, r.column, r.row, r.text, 0x70, r.text);
  ExpectText(d, 17, 20, "F5", 0x70, "F5");
  // The credits line is a text row too: black on light grey from 15 to 69.
  for (int column = 15; column <= 69; ++column) EXPECT_EQ(d.Attr(column, 22), 0x70) << column;
  EXPECT_NE(TextAt(d, 15, 22, 55).find_first_not_of(' '), std::string::npos) << "credits";
  EXPECT_EQ(d.Cell(19, 20), C(219, 0x07));
  ExpectText(d, 36, 10, "VIEW(tm) v1.0", -1, "title");
  ExpectText(d, 36, 11, "-HELP SCREEN-", -1, "subtitle");
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 10; ++column) EXPECT_EQ(d.Char(column, row), ' ') << row;
    for (int column = 73; column <= 80; ++column) EXPECT_EQ(d.Cell(column, row), Fill) << row;
  }
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(d.Cell(column, 24), Fill);
    EXPECT_EQ(d.Cell(column, 25), Fill);
  }
}

TEST(StoredScreens, ClosingScreenLayout) {
  const Decoded d = Decode(BytesOf(viewer::ClosingScreen));
  for (int row : {1, 9, 12, 20, 24, 25}) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(d.Cell(column, row), Fill) << "row " << row << " is not written";
    }
  }
  for (int row = 10; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const uint16_t cell = d.Cell(column, row);
      if (cell != Fill) {
        EXPECT_EQ(cell >> 8, 0x08) << column << "," << row;
      }
    }
  }
  bool green = false;
  for (int row = 2; row <= 8; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const uint16_t cell = d.Cell(column, row);
      if (cell == Fill) continue;
      const int fg = (cell >> 8) & 0x0F;
      EXPECT_TRUE(fg == 2 || fg == 10 || fg == 8) << "logo colours " << column << "," << row;
      green = green || fg == 2 || fg == 10;
      // Each row is written up to its last non-blank cell.
      if (column == 80 || d.Cell(column + 1, row) == Fill) {
        EXPECT_NE(cell & 0xFF, ' ');
      }
    }
  }
  EXPECT_TRUE(green) << "the logo is green and dark grey";
}

}  // namespace
