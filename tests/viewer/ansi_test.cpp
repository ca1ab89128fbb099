// The ANSI interpreter on the virtual PC with the real console: byte strings
// against the screen cells, the attribute and the cursor they leave, each
// also fed in two parts as two files would be.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/pc.h"
#include "viewer/ansi.h"
#include "viewer/display/console.h"

// The interpreter is tested without the program's own entry.
void pc::ProgramMain() {}

namespace viewer {
namespace {

struct Cell {
  uint8_t column, row;
  uint8_t character;
  uint8_t attribute;
};

struct Outcome {
  std::vector<uint8_t> page;  // 80x25 cells
  uint8_t column = 0, row = 0, attribute = 0;
  bool in_escape = false, normal_intensity = false, blink_on = false;
  std::string remembered;
};

// The run's input and result: RunInMachine takes a plain function.
std::string g_first, g_second;
Outcome g_outcome;

void Feed(AnsiState& state, const std::string& bytes) {
  for (const char c : bytes) InterpretByte(state, static_cast<uint8_t>(c));
}

void RunBody() {
  console::Start();
  console::Clear();
  AnsiState first;  // zero, as at the start of the program
  Feed(first, g_first);
  // The second part goes on from a copy of what the first left, so nothing
  // of the interpreter may live outside its state record.
  AnsiState state = first;
  first = AnsiState{};
  Feed(state, g_second);
  Outcome& o = g_outcome;
  const uint8_t* page = host::At(pc::FarPtr{0xB800, 0});
  o.page.assign(page, page + 4000);
  o.column = console::CursorColumn();
  o.row = console::CursorRow();
  o.attribute = console::Attribute();
  o.in_escape = state.InEscape;
  o.normal_intensity = state.NormalIntensity;
  o.blink_on = state.BlinkOn;
  o.remembered.assign(state.RememberedColour.chars, state.RememberedColour.length);
}

Outcome Interpret(const std::string& first, const std::string& second = "") {
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  g_first = first;
  g_second = second;
  g_outcome = Outcome{};
  host::RunInMachine(RunBody);
  return g_outcome;
}

uint8_t CharAt(const Outcome& o, int column, int row) {
  return o.page[((row - 1) * 80 + (column - 1)) * 2];
}
uint8_t AttrAt(const Outcome& o, int column, int row) {
  return o.page[((row - 1) * 80 + (column - 1)) * 2 + 1];
}

const std::string E = "\x1b";

struct Case {
  std::string name;
  std::string bytes;
  uint8_t column, row;  // cursor afterwards
  uint8_t attribute;    // current attribute afterwards
  std::vector<Cell> cells;
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// A row of x from column 1 to 80 on row 5, a y at column 1 of row 6, green
// background, cursor at column 10 of row 5: the stage of the erase cases.
const std::string kEraseStage =
    E + "[5;1H" + Repeat('x', 80) + "y" + E + "[42m" + E + "[5;10H";

std::vector<Case> Cases() {
  const uint8_t G = 0x27;  // a blank of the erase stage
  return {
      // Plain bytes go to the console.
      {"plain text", "AB\r\nC", 2, 2, 0x07, {{1, 1, 'A', 0x07}, {2, 1, 'B', 0x07}, {1, 2, 'C', 0x07}}},
      {"26 is drawn", "A\x1a" "B", 4, 1, 0x07, {{2, 1, 26, 0x07}}},
      {"80 characters then 13 10 leave the next row empty",
       Repeat('x', 80) + "\r\ny", 2, 3, 0x07, {{80, 1, 'x', 0x07}, {1, 2, ' ', 0x07}, {1, 3, 'y', 0x07}}},

      // Colours.
      {"bright until the first 0", E + "[31mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"0;1;34", E + "[0;1;34mA", 2, 1, 0x09, {{1, 1, 'A', 0x09}}},
      {"normal after 0", E + "[0m" + E + "[31mA", 2, 1, 0x04, {{1, 1, 'A', 0x04}}},
      {"5 recalls the colour after 0", E + "[31m" + E + "[0m" + E + "[5mA", 2, 1, 0x84, {{1, 1, 'A', 0x84}}},
      {"5 with nothing remembered", E + "[5mA", 2, 1, 0x07, {{1, 1, 'A', 0x07}}},
      {"5 then a colour blinks", E + "[5m" + E + "[32mA", 2, 1, 0x8A, {{1, 1, 'A', 0x8A}}},
      {"1 keeps the blink bit", E + "[37m" + E + "[5;1mA", 2, 1, 0x8F, {{1, 1, 'A', 0x8F}}},
      {"the next colour clears it", E + "[37m" + E + "[5;1m" + E + "[33mB", 2, 1, 0x0E, {{1, 1, 'B', 0x0E}}},
      {"7 is black on grey", E + "[44;33m" + E + "[7mA", 2, 1, 0x70, {{1, 1, 'A', 0x70}}},
      {"empty parameter is not 0", E + "[31m" + E + "[mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"backgrounds", E + "[41mA" + E + "[47;30mB", 3, 1, 0x78, {{1, 1, 'A', 0x47}, {2, 1, 'B', 0x78}}},
      {"parameters that do nothing", E + "[31m" + E + "[2;4;22;39;49;01;001;300;3mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"5 in one list", E + "[0;31;5mA", 2, 1, 0x84, {{1, 1, 'A', 0x84}}},
      {"1 after 0 makes the codes bright again", E + "[0m" + E + "[1m" + E + "[31mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"1 brightens the colour in force", E + "[0m" + E + "[32m" + E + "[1mA", 2, 1, 0x0A, {{1, 1, 'A', 0x0A}}},
      {"1 ends BlinkOn", E + "[0m" + E + "[5m" + E + "[1m" + E + "[31mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"7 leaves NormalIntensity", E + "[0m" + E + "[7m" + E + "[31mA", 2, 1, 0x74, {{1, 1, 'A', 0x74}}},
      {"7 leaves BlinkOn", E + "[5m" + E + "[7m" + E + "[32mA", 2, 1, 0xFA, {{1, 1, 'A', 0xFA}}},
      {"a remembered 39 recalls nothing", E + "[39m" + E + "[0m" + E + "[5mA" + E + "[32mB", 3, 1, 0x82,
       {{1, 1, 'A', 0x07}, {2, 1, 'B', 0x82}}},
      {"three characters are not remembered", E + "[31m" + E + "[310m" + E + "[0m" + E + "[5mA", 2, 1, 0x84,
       {{1, 1, 'A', 0x84}}},
      {"5 recalls with the flags in force", E + "[0m" + E + "[31m" + E + "[1m" + E + "[5mA", 2, 1, 0x8C,
       {{1, 1, 'A', 0x8C}}},
      {"a background keeps the blink bit", E + "[5m" + E + "[31m" + E + "[44mA", 2, 1, 0x9C, {{1, 1, 'A', 0x9C}}},
      {"0 clears blink and background", E + "[5;31;44m" + E + "[0mA", 2, 1, 0x07, {{1, 1, 'A', 0x07}}},
      {"empty pieces around a colour", E + "[0m" + E + "[;;32;;mA", 2, 1, 0x02, {{1, 1, 'A', 0x02}}},

      // Cursor position, from column 4, row 3.
      {"H alone", E + "[3;4H" + E + "[H", 1, 1, 0x07, {}},
      {"one digit row", E + "[3;4H" + E + "[5H", 1, 5, 0x07, {}},
      {"two digit row", E + "[3;4H" + E + "[12H", 1, 12, 0x07, {}},
      {"three digit row does nothing", E + "[3;4H" + E + "[123H", 4, 3, 0x07, {}},
      {"row and column", E + "[3;4H" + E + "[10;20H", 20, 10, 0x07, {}},
      {"5;5", E + "[3;4H" + E + "[5;5H", 5, 5, 0x07, {}},
      {"f is H", E + "[3;4H" + E + "[10;20f", 20, 10, 0x07, {}},
      {"row and empty column", E + "[3;4H" + E + "[10;H", 1, 10, 0x07, {}},
      {";5 does nothing", E + "[3;4H" + E + "[;5H", 4, 3, 0x07, {}},
      {"; does nothing", E + "[3;4H" + E + "[;H", 4, 3, 0x07, {}},
      {"three fields set the row only", E + "[3;4H" + E + "[1;2;3H", 1, 1, 0x07, {}},
      {"0;0 does nothing", E + "[3;4H" + E + "[0;0H", 4, 3, 0x07, {}},
      {"row below the screen", E + "[3;4H" + E + "[26;1H", 4, 3, 0x07, {}},
      {"column past the screen", E + "[3;4H" + E + "[5;81H", 1, 5, 0x07, {}},
      {"positions modulo 256", E + "[3;4H" + E + "[2;261H", 5, 2, 0x07, {}},
      {"hexadecimal and blanks", E + "[3;4H" + E + "[$a; 20H", 20, 10, 0x07, {}},
      {"A ends a sequence even inside a number", E + "[3;4H" + E + "[$A; 20H", 9, 3, 0x07, {{4, 3, 0x3B, 0x07}, {8, 3, 0x48, 0x07}}},
      {"negative row", E + "[3;4H" + E + "[-1H", 4, 3, 0x07, {}},
      {"signs", E + "[3;4H" + E + "[+5;+5H", 5, 5, 0x07, {}},
      {"leading blanks", E + "[3;4H" + E + "[ 7; 9H", 9, 7, 0x07, {}},
      {"a trailing blank spoils the row", E + "[3;4H" + E + "[5 ;5H", 4, 3, 0x07, {}},
      {"two characters with the ; read as one row", E + "[3;4H" + E + "[5;H", 4, 3, 0x07, {}},
      {"the bottom-right cell", E + "[3;4H" + E + "[25;80H", 80, 25, 0x07, {}},
      {"hexadecimal row and column", E + "[3;4H" + E + "[$19;$50H", 80, 25, 0x07, {}},
      {"row modulo 256", E + "[3;4H" + E + "[257;3H", 3, 1, 0x07, {}},

      // Moves, from column 10, row 10.
      {"up 1", E + "[10;10H" + E + "[A", 10, 9, 0x07, {}},
      {"up 9", E + "[10;10H" + E + "[9A", 10, 1, 0x07, {}},
      {"up off the screen", E + "[10;10H" + E + "[10A", 10, 10, 0x07, {}},
      {"up 99 at row 10", E + "[10;10H" + E + "[99A", 10, 10, 0x07, {}},
      {"three digits do nothing", E + "[10;10H" + E + "[200A", 10, 10, 0x07, {}},
      {"up 0", E + "[10;10H" + E + "[0A", 10, 10, 0x07, {}},
      {"up -2 moves down", E + "[10;10H" + E + "[-2A", 10, 12, 0x07, {}},
      {"up at row 1", E + "[1;1H" + E + "[A", 1, 1, 0x07, {}},
      {"down to the last row", E + "[10;10H" + E + "[15B", 10, 25, 0x07, {}},
      {"down past it", E + "[10;10H" + E + "[16B", 10, 10, 0x07, {}},
      {"forward to column 80", E + "[10;10H" + E + "[70C", 80, 10, 0x07, {}},
      {"forward past it", E + "[10;10H" + E + "[71C", 10, 10, 0x07, {}},
      {"back 1", E + "[10;10H" + E + "[D", 9, 10, 0x07, {}},
      {"back to column 1", E + "[10;10H" + E + "[9D", 1, 10, 0x07, {}},
      {"back past it", E + "[10;10H" + E + "[10D", 10, 10, 0x07, {}},
      {"hexadecimal count", E + "[10;10H" + E + "[$5D", 5, 10, 0x07, {}},
      {"ESC A does nothing", E + "[10;10H" + E + "A", 10, 10, 0x07, {}},
      {"down -1 moves up", E + "[10;10H" + E + "[-1B", 10, 9, 0x07, {}},
      {"forward -1 moves back", E + "[10;10H" + E + "[-1C", 9, 10, 0x07, {}},
      {"back -9 moves forward", E + "[10;10H" + E + "[-9D", 19, 10, 0x07, {}},
      {"a lone sign is 0", E + "[10;10H" + E + "[-A", 10, 10, 0x07, {}},
      {"plus sign", E + "[10;10H" + E + "[+3B", 10, 13, 0x07, {}},
      {"leading blank", E + "[10;10H" + E + "[ 3A", 10, 7, 0x07, {}},
      {"leading zero", E + "[10;10H" + E + "[01A", 10, 9, 0x07, {}},
      {"hexadecimal down", E + "[10;10H" + E + "[$FB", 10, 25, 0x07, {}},
      {"two fields move nothing", E + "[10;10H" + E + "[3;4A", 10, 10, 0x07, {}},
      {"forward at column 80 does not wrap", E + "[10;80H" + E + "[C", 80, 10, 0x07, {}},
      {"back at column 1", E + "[10;1H" + E + "[D", 1, 10, 0x07, {}},
      {"down at the last row does not scroll", "top" + E + "[25;1H" + E + "[Bx", 2, 25, 0x07,
       {{1, 1, 't', 0x07}, {1, 25, 'x', 0x07}, {1, 24, ' ', 0x07}}},

      // Erases, on the stage row 5 at column 10.
      {"K blanks to column 79", kEraseStage + E + "[K", 10, 5, G,
       {{9, 5, 'x', 0x07}, {10, 5, ' ', G}, {79, 5, ' ', G}, {80, 5, 'x', 0x07}, {1, 6, 'y', 0x07}}},
      {"0K as K", kEraseStage + E + "[0K", 10, 5, G, {{10, 5, ' ', G}, {79, 5, ' ', G}, {80, 5, 'x', 0x07}}},
      {"1K blanks from column 1", kEraseStage + E + "[1K", 10, 5, G,
       {{1, 5, ' ', G}, {10, 5, ' ', G}, {11, 5, 'x', 0x07}}},
      {"2K does nothing", kEraseStage + E + "[2K", 10, 5, G, {{10, 5, 'x', 0x07}, {1, 5, 'x', 0x07}}},
      {"3K does nothing", kEraseStage + E + "[3K", 10, 5, G, {{10, 5, 'x', 0x07}}},
      {"ESC K does nothing", kEraseStage + E + "K", 10, 5, G, {{10, 5, 'x', 0x07}}},
      {"J blanks the row only", kEraseStage + E + "[J", 10, 5, G,
       {{10, 5, ' ', G}, {79, 5, ' ', G}, {80, 5, 'x', 0x07}, {1, 6, 'y', 0x07}}},
      {"ESC J as ESC [ J", kEraseStage + E + "J", 10, 5, G, {{10, 5, ' ', G}, {80, 5, 'x', 0x07}}},
      {"1J", kEraseStage + E + "[1J", 10, 5, G, {{1, 5, ' ', G}, {11, 5, 'x', 0x07}}},
      {"0J does nothing", kEraseStage + E + "[0J", 10, 5, G, {{10, 5, 'x', 0x07}}},
      {"5J does nothing", kEraseStage + E + "[5J", 10, 5, G, {{10, 5, 'x', 0x07}}},
      {"2J clears", kEraseStage + E + "[2J", 1, 1, G, {{10, 5, ' ', G}, {80, 5, ' ', G}, {1, 6, ' ', G}}},
      {"K in column 80", kEraseStage + E + "[5;80H" + E + "[K", 80, 5, G, {{80, 5, 'x', 0x07}, {79, 5, 'x', 0x07}}},
      {"1K in column 80", kEraseStage + E + "[5;80H" + E + "[1K", 80, 5, G,
       {{1, 5, ' ', G}, {80, 5, ' ', G}, {1, 6, 'y', 0x07}}},
      {"1K at the bottom-right cell does not scroll",
       E + "[24;1Hw" + E + "[25;1H" + Repeat('z', 79) + E + "[25;80H" + E + "[1K", 80, 25, 0x07,
       {{1, 24, 'w', 0x07}, {1, 25, ' ', 0x07}, {80, 25, ' ', 0x07}}},
      {"1J in column 80 blanks the whole row", kEraseStage + E + "[5;80H" + E + "[1J", 80, 5, G,
       {{1, 5, ' ', G}, {80, 5, ' ', G}, {1, 6, 'y', 0x07}}},
      {"J from column 1", kEraseStage + E + "[5;1H" + E + "[J", 1, 5, G,
       {{1, 5, ' ', G}, {79, 5, ' ', G}, {80, 5, 'x', 0x07}}},
      {"02J does nothing", kEraseStage + E + "[02J", 10, 5, G, {{10, 5, 'x', 0x07}, {1, 5, 'x', 0x07}}},
      {"K reads only the first character: 10K as 1K", kEraseStage + E + "[10K", 10, 5, G,
       {{1, 5, ' ', G}, {10, 5, ' ', G}, {11, 5, 'x', 0x07}}},
      {"01K as 0K", kEraseStage + E + "[01K", 10, 5, G, {{9, 5, 'x', 0x07}, {10, 5, ' ', G}, {80, 5, 'x', 0x07}}},
      {";K does nothing", kEraseStage + E + "[;K", 10, 5, G, {{10, 5, 'x', 0x07}}},
      {"ESC 2 J: the 2 is dropped, so J alone", kEraseStage + E + "2J", 10, 5, G,
       {{9, 5, 'x', 0x07}, {10, 5, ' ', G}, {80, 5, 'x', 0x07}, {1, 1, ' ', 0x07}, {1, 6, 'y', 0x07}}},

      // Sequences that swallow text.
      {"ESC [ s Hello", E + "[3;4H" + E + "[sHello", 8, 3, 0x07,
       {{4, 3, 'e', 0x07}, {7, 3, 'o', 0x07}}},
      {"an unknown final byte does not end it", E + "[3;4H" + E + "[?25lAB", 5, 3, 0x07, {{4, 3, 'B', 0x07}}},
      {"ESC m does nothing", E + "[31m" + E + "mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"ESC H does nothing", E + "[3;4H" + E + "HA", 5, 3, 0x07, {{4, 3, 'A', 0x07}}},
      {"ESC restarts an open sequence", E + "[1" + E + "[31mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"the byte after ESC is dropped", E + "31mA", 2, 1, 0x0F, {{1, 1, 'A', 0x0F}}},
      {"8 and 13 inside a sequence are collected", E + "[3;4HAB" + E + "[\b\r31mC", 7, 3, 0x07,
       {{4, 3, 'A', 0x07}, {5, 3, 'B', 0x07}, {6, 3, 'C', 0x07}}},
      {"bytes past 255 are lost",
       E + "[" + Repeat(';', 252) + "1;XYZ;31mA", 2, 1, 0x0F, {{1, 1, 'A', 0x0F}}},
      {"an open sequence shows nothing", E + "[31xyz", 1, 1, 0x07, {{1, 1, ' ', 0x07}}},
      {"ESC [ u Hello", E + "[3;4H" + E + "[uHello", 8, 3, 0x07, {{4, 3, 'e', 0x07}}},
      {"ESC [ ? 7 h swallows up to a final letter", E + "[3;4H" + E + "[?7hxyzHAB", 6, 3, 0x07,
       {{4, 3, 'A', 0x07}, {5, 3, 'B', 0x07}}},
      {"lower-case letters other than m and f do not end it",
       E + "[5;5H" + E + "[1abcdeghijklnopqrstuvwxyzmQ", 6, 5, 0x07, {{5, 5, 'Q', 0x07}}},
      {"upper-case letters other than the seven do not end it",
       E + "[5;5H" + E + "[1EFGILMNOPQRSTUVWXYZmQ", 6, 5, 0x07, {{5, 5, 'Q', 0x07}}},
      {"10 and 7 inside a sequence are collected", E + "[3;4HAB" + E + "[\n\a31mC", 7, 3, 0x07,
       {{6, 3, 'C', 0x07}, {4, 4, ' ', 0x07}}},
      {"ESC ESC", E + E + "[31mA", 2, 1, 0x0C, {{1, 1, 'A', 0x0C}}},
      {"255 bytes kept, the m the last of them",
       E + "[" + Repeat(';', 251) + "32mA", 2, 1, 0x0A, {{1, 1, 'A', 0x0A}}},
      {"one more and the m is lost, its piece loses the 2",
       E + "[" + Repeat(';', 252) + "32mA", 2, 1, 0x07, {{1, 1, 'A', 0x07}}},
      {"a final letter past 255 ends the sequence",
       E + "[3;4H" + E + "[" + Repeat('x', 254) + "HZ", 5, 3, 0x07, {{4, 3, 'Z', 0x07}}},
      {"every other byte is drawn", std::string("\xdb\xff\t\x0c") + '\0', 6, 1, 0x07,
       {{1, 1, 0xDB, 0x07}, {2, 1, 0xFF, 0x07}, {3, 1, 0x09, 0x07}, {4, 1, 0x0C, 0x07}, {5, 1, 0x00, 0x07}}},
  };
}

TEST(Interpreter, Table) {
  for (const Case& c : Cases()) {
    const Outcome o = Interpret(c.bytes);
    EXPECT_EQ(o.column, c.column) << c.name;
    EXPECT_EQ(o.row, c.row) << c.name;
    EXPECT_EQ(o.attribute, c.attribute) << c.name;
    for (const Cell& cell : c.cells) {
      EXPECT_EQ(CharAt(o, cell.column, cell.row), cell.character)
          << c.name << " at " << int(cell.column) << "," << int(cell.row);
      EXPECT_EQ(AttrAt(o, cell.column, cell.row), cell.attribute)
          << c.name << " at " << int(cell.column) << "," << int(cell.row);
    }
  }
}

// Foreground codes as the four states of the flags give them.
TEST(Interpreter, ForegroundTable) {
  const uint8_t normal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int n = 0; n < 8; ++n) {
    const std::string code = E + "[3" + std::to_string(n) + "mA";
    const struct {
      std::string prefix;
      uint8_t attribute;
    } states[] = {
        {E + "[0m", normal[n]},                                  // normal
        {"", static_cast<uint8_t>(normal[n] + 8)},               // bright (start-up)
        {E + "[0m" + E + "[5m", static_cast<uint8_t>(normal[n] + 0x80)},  // normal, blink
        {E + "[5m", static_cast<uint8_t>(normal[n] + 8 + 0x80)},          // bright, blink
    };
    for (const auto& s : states) {
      const Outcome o = Interpret(s.prefix + code);
      EXPECT_EQ(AttrAt(o, 1, 1), s.attribute) << n << " " << int(s.attribute);
    }
  }
  for (int n = 0; n < 8; ++n) {
    const Outcome o = Interpret(E + "[4" + std::to_string(n) + "mA");
    EXPECT_EQ(AttrAt(o, 1, 1), 0x07 | normal[n] << 4) << n;
  }
}

TEST(Interpreter, FlagsAndRememberedColour) {
  Outcome o = Interpret(E + "[31m" + E + "[0m" + E + "[5m");
  EXPECT_TRUE(o.normal_intensity);
  EXPECT_TRUE(o.blink_on);
  EXPECT_EQ(o.remembered, "31");
  EXPECT_FALSE(o.in_escape);
  o = Interpret(E + "[31");
  EXPECT_TRUE(o.in_escape);
}

// Two files in a row: the second starts with the flags and the open sequence
// the first left; any split point gives the same screen and state.
TEST(Interpreter, SplitAtEveryPositionGivesTheSameResult) {
  for (const Case& c : Cases()) {
    const Outcome whole = Interpret(c.bytes);
    for (size_t at = 0; at <= c.bytes.size(); ++at) {
      const Outcome split = Interpret(c.bytes.substr(0, at), c.bytes.substr(at));
      ASSERT_EQ(split.page, whole.page) << c.name << " split at " << at;
      ASSERT_EQ(split.column, whole.column) << c.name << " split at " << at;
      ASSERT_EQ(split.row, whole.row) << c.name << " split at " << at;
      ASSERT_EQ(split.attribute, whole.attribute) << c.name << " split at " << at;
      ASSERT_EQ(split.in_escape, whole.in_escape) << c.name << " split at " << at;
      ASSERT_EQ(split.normal_intensity, whole.normal_intensity) << c.name;
      ASSERT_EQ(split.blink_on, whole.blink_on) << c.name;
      ASSERT_EQ(split.remembered, whole.remembered) << c.name;
    }
  }
}

}  // namespace
}  // namespace viewer
