// The console's rules on the virtual PC: each case runs a few console calls
// inside the machine and looks at video memory, the BIOS data area, the
// keyboard ring, standard output and the exit code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/pc.h"
#include "viewer/display/console.h"
#include "viewer/runtime_error.h"

void pc::ProgramMain() {}

namespace {

// Records what the machine hands a front end; can press Ctrl-Break when the
// program waits for a key.
class RecordingFrontEnd : public host::NullFrontEnd {
 public:
  void Beep() override { ++beeps; }
  void StandardOutput(const char* bytes, size_t count) override { out.append(bytes, count); }
  void KeyboardPolledEmpty() override {
    if (break_when_waiting) {
      break_when_waiting = false;
      host::BreakKey();
    }
  }
  int beeps = 0;
  std::string out;
  bool break_when_waiting = false;
};

RecordingFrontEnd* Front;
std::function<void()> Body;
void RunBody() { Body(); }

struct Machine {
  RecordingFrontEnd front;
  explicit Machine(host::Adapter adapter = host::Adapter::Vga) {
    Front = &front;
    host::RunOptions options;
    options.front_end = &front;
    options.adapter = adapter;
    options.clock = host::ClockKind::Virtual;
    host::ResetMachine(options);
    host::ResetDos();  // standard handles 0-4
  }
  int Run(std::function<void()> body) {
    Body = std::move(body);
    return host::RunInMachine(RunBody);
  }
  static uint16_t Cell(int column, int row, uint16_t segment = 0xB800) {  // 1-based
    const uint8_t* at = host::Memory() + segment * 16 + ((row - 1) * 80 + (column - 1)) * 2;
    return static_cast<uint16_t>(at[0] | at[1] << 8);
  }
  static std::string RowText(int row, int from = 1, int count = 80) {
    std::string text;
    for (int c = from; c < from + count; ++c) text += static_cast<char>(Cell(c, row) & 0xFF);
    return text;
  }
  static void Keys(std::initializer_list<uint16_t> codes) {
    for (uint16_t code : codes) host::PushKey(code);
  }
};

// Where the hardware cursor is (0-based, from the BIOS data area).
std::pair<int, int> BiosCursor() {
  const uint16_t word = host::BdaWord(host::bda::CursorPositions);
  return {(word & 0xFF) + 1, (word >> 8) + 1};
}

struct WriteCase {
  const char* name;
  uint8_t column, row;  // where the cursor starts
  std::vector<uint8_t> bytes;
  uint8_t end_column, end_row;
  int beeps;
};

TEST(ConsoleWrite, ControlBytesAndPlainBytesMoveTheCursorByTheRules) {
  const WriteCase cases[] = {
      {"plain byte", 1, 1, {'A'}, 2, 1, 0},
      {"26 is drawn", 10, 3, {26}, 11, 3, 0},
      {"bell beeps, cursor stays", 10, 3, {7}, 10, 3, 1},
      {"backspace moves left", 10, 3, {8}, 9, 3, 0},
      {"backspace in column 1 stays", 1, 3, {8}, 1, 3, 0},
      {"line feed keeps the column", 10, 3, {10}, 10, 4, 0},
      {"return goes to column 1", 10, 3, {13}, 1, 3, 0},
      {"column 80 wraps at once", 80, 3, {'X'}, 1, 4, 0},
      {"line end", 10, 3, {'a', 13, 10}, 1, 4, 0},
      {"line feed on the last row stays there", 7, 25, {10}, 7, 25, 0},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    uint8_t column = 0, row = 0;
    m.Run([&] {
      console::Start();
      console::MoveCursor(c.column, c.row);
      for (uint8_t b : c.bytes) console::WriteChar(b);
      column = console::CursorColumn();
      row = console::CursorRow();
    });
    EXPECT_EQ(column, c.end_column);
    EXPECT_EQ(row, c.end_row);
    EXPECT_EQ(BiosCursor(), std::make_pair(int{c.end_column}, int{c.end_row}));
    EXPECT_EQ(m.front.beeps, c.beeps);
  }
}

TEST(ConsoleWrite, CellsTakeTheCurrentAttributeAndControlBytesDrawNothing) {
  Machine m;
  m.Run([] {
    console::Start();
    console::SetForeground(14);
    console::SetBackground(1);
    const char text[] = {'H', 'i', 26, 7, 8, 8, 'Y', 13, 10};
    console::WriteText(text, sizeof text);
  });
  EXPECT_EQ(Machine::Cell(1, 1), 0x1E48);  // 'H' yellow on blue
  EXPECT_EQ(Machine::Cell(2, 1), 0x1E59);  // 'i' overwritten by 'Y' after two backspaces
  EXPECT_EQ(Machine::Cell(3, 1), 0x1E1A);  // 26 drawn, not erased by the backspace
  EXPECT_EQ(Machine::Cell(4, 1), 0x0720);  // the bell drew nothing
  EXPECT_EQ(BiosCursor(), std::make_pair(1, 2));
}

TEST(ConsoleWrite, BelowTheLastRowTheWindowScrollsAndTheNewRowIsBlankInTheAttribute) {
  Machine m;
  m.Run([] {
    console::Start();
    for (int row = 1; row <= 25; ++row) {
      console::MoveCursor(1, static_cast<uint8_t>(row));
      console::WriteChar(static_cast<uint8_t>('A' + row - 1));
    }
    console::SetBackground(4);
    console::MoveCursor(80, 25);
    console::WriteChar('Z');  // the last cell: wraps and scrolls at once
  });
  EXPECT_EQ(Machine::Cell(1, 1) & 0xFF, 'B');
  EXPECT_EQ(Machine::Cell(1, 24) & 0xFF, 'Y');
  EXPECT_EQ(Machine::Cell(80, 24), 0x475A);  // the Z moved up with its row
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(Machine::Cell(c, 25), 0x4720) << c;
  EXPECT_EQ(BiosCursor(), std::make_pair(1, 25));
}

TEST(ConsoleColour, SettersChangeOnlyTheirBits) {
  struct Case {
    const char* name;
    std::function<void()> act;
    uint8_t attribute;
  };
  const Case cases[] = {
      {"foreground", [] { console::SetForeground(4); }, 0x04},
      {"foreground 16 and above blinks", [] { console::SetForeground(20); }, 0x84},
      {"foreground 31", [] { console::SetForeground(31); }, 0x8F},
      {"foreground below 16 clears blink", [] { console::SetForeground(20); console::SetForeground(2); }, 0x02},
      {"background mod 8 keeps blink", [] { console::SetForeground(17); console::SetBackground(12); }, 0xC1},
      {"bright", [] { console::SetForeground(1); console::Bright(); }, 0x09},
      {"background keeps foreground", [] { console::SetBackground(7); }, 0x77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    uint8_t attribute = 0;
    m.Run([&] {
      console::Start();  // normal attribute 07h from the cell under the cursor
      c.act();
      attribute = console::Attribute();
    });
    EXPECT_EQ(attribute, c.attribute);
  }
}

TEST(ConsoleColour, NormalAttributeComesFromTheCellUnderTheCursorWithoutBlink) {
  Machine m;
  uint8_t attribute = 0;
  m.Run([&] {
    pc::Poke16(pc::FarPtr{0xB800, (2 * 80 + 4) * 2}, 0x9E41);  // blinking yellow on blue
    pc::bios::SetCursorPosition(2, 4);
    console::Start();
    attribute = console::Attribute();
    console::Clear();
  });
  EXPECT_EQ(attribute, 0x1E);
  EXPECT_EQ(Machine::Cell(80, 25), 0x1E20);
}

TEST(ConsoleCursor, MovesOnlyInsideTheWindowWithoutClamping) {
  struct Case {
    uint8_t column, row;
    bool moves;
  };
  const Case cases[] = {{1, 1, true},   {80, 25, true}, {0, 5, false},  {5, 0, false},
                        {81, 5, false}, {5, 26, false}, {255, 255, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.column} << "," << int{c.row});
    Machine m;
    uint8_t column = 0, row = 0;
    m.Run([&] {
      console::Start();
      console::MoveCursor(10, 10);
      console::MoveCursor(c.column, c.row);
      column = console::CursorColumn();
      row = console::CursorRow();
    });
    EXPECT_EQ(column, c.moves ? c.column : 10);
    EXPECT_EQ(row, c.moves ? c.row : 10);
  }
}

TEST(ConsoleMode, SwitchGivesTheRowCountOfTheAdapterAndResetsTheConsole) {
  struct Case {
    host::Adapter adapter;
    uint16_t asked;
    uint16_t mode_value;
    uint8_t rows;
  };
  const Case cases[] = {
      {host::Adapter::Vga, 3, 3, 25},     {host::Adapter::Vga, 259, 259, 50},
      {host::Adapter::Ega, 259, 259, 43}, {host::Adapter::Ega, 3, 3, 25},
      {host::Adapter::Vga, 0x13, 3, 25},  {host::Adapter::Vga, 256 + 0x13, 259, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.asked << " adapter " << int(c.adapter));
    Machine m(c.adapter);
    uint16_t value = 0;
    uint8_t rows = 0, attribute = 0, column = 0, row = 0, last_row_move = 0;
    m.Run([&] {
      console::Start();
      console::SetForeground(12);
      console::WriteText("text", 4);
      console::SwitchMode(c.asked);
      value = console::ModeValue();
      rows = console::Rows();
      attribute = console::Attribute();
      column = console::CursorColumn();
      row = console::CursorRow();
      console::MoveCursor(1, rows);
      last_row_move = console::CursorRow();
    });
    EXPECT_EQ(value, c.mode_value);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(host::BdaByte(host::bda::RowsMinus1) + 1, c.rows);
    EXPECT_EQ(host::BdaByte(host::bda::VideoMode), c.mode_value & 0xFF);
    EXPECT_EQ(attribute, 0x07);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(last_row_move, c.rows);
    EXPECT_EQ(Machine::Cell(1, 1), 0x0720);
    EXPECT_EQ(host::BdaWord(host::bda::CursorShape), 0x0607);
  }
}

TEST(ConsoleMode, StartKeepsTextModesAndSetsColourTextOtherwise) {
  struct Case {
    host::Adapter adapter;
    uint8_t mode;
    uint16_t mode_value;
  };
  const Case cases[] = {{host::Adapter::Vga, 3, 3},
                        {host::Adapter::Vga, 1, 1},
                        {host::Adapter::Vga, 0x13, 3},
                        {host::Adapter::Mda, 7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    Machine m(c.adapter);
    uint16_t value = 0;
    m.Run([&] {
      pc::bios::SetVideoMode(c.mode);
      console::Start();
      value = console::ModeValue();
      console::WriteChar('M');
    });
    EXPECT_EQ(value, c.mode_value);
    EXPECT_EQ(host::BdaByte(host::bda::VideoMode), c.mode_value);
    EXPECT_EQ(Machine::Cell(1, 1, c.mode == 7 ? 0xB000 : 0xB800) & 0xFF, 'M');
  }
}

TEST(ConsoleKeys, KeysWithoutACharacterGiveZeroThenTheScanCode) {
  Machine m;
  std::vector<int> got;
  m.Run([&] {
    console::Start();
    Machine::Keys({0x3B00, 0x1E61, 0x4800, 0x011B, 0x1C0D});
    while (console::KeyWaiting()) got.push_back(console::ReadKey());
    got.push_back(console::KeyWaiting());
  });
  EXPECT_EQ(got, (std::vector<int>{0, 0x3B, 'a', 0, 0x48, 27, 13, 0}));
}

TEST(ConsoleKeys, APendingScanCodeCountsAsWaitingAndIsNotConsumedByTheCheck) {
  Machine m;
  std::vector<int> got;
  m.Run([&] {
    console::Start();
    Machine::Keys({0x5000});
    got.push_back(console::ReadKey());
    got.push_back(console::KeyWaiting());
    got.push_back(console::KeyWaiting());
    got.push_back(console::ReadKey());
    got.push_back(console::KeyWaiting());
  });
  EXPECT_EQ(got, (std::vector<int>{0, 1, 1, 0x50, 0}));
}

constexpr uint16_t Backspace = 0x0E08, Enter = 0x1C0D, Esc = 0x011B, F1 = 0x3B00, Up = 0x4800;

uint16_t Char(char c) { return static_cast<uint16_t>(static_cast<uint8_t>(c)); }

TEST(ConsoleReadLine, EditingKeysAndEcho) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    std::string line;
    std::string echo;  // row 3 from column 5
  };
  const Case cases[] = {
      {"plain", {Char('a'), Char('b'), Enter}, "ab", "ab  "},
      {"backspace deletes one", {Char('a'), Char('b'), Char('c'), Backspace, Char('d'), Enter}, "abd", "abd "},
      {"backspace on empty", {Backspace, Char('x'), Enter}, "x", "x   "},
      {"esc deletes all", {Char('a'), Char('b'), Esc, Char('z'), Enter}, "z", "z   "},
      {"keys without a character dropped", {Char('a'), F1, Up, Char('b'), Enter}, "ab", "ab  "},
      {"control characters dropped", {Char('a'), 0x0F09, 0x1E01, Char('b'), Enter}, "ab", "ab  "},
      {"empty", {Enter}, "", "    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    char chars[200] = {};
    uint8_t length = 0, column = 0, row = 0;
    m.Run([&] {
      console::Start();
      console::MoveCursor(5, 3);
      for (uint16_t k : c.keys) host::PushKey(k);
      length = console::ReadLine(chars);
      column = console::CursorColumn();
      row = console::CursorRow();
    });
    EXPECT_EQ(std::string(chars, length), c.line);
    EXPECT_EQ(Machine::RowText(3, 5, 4), c.echo);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 4);
  }
}

TEST(ConsoleReadLine, StopsAt126AndErasesAnEchoThatWrapped) {
  char chars[260] = {};
  uint8_t first = 0, second = 0;
  // A front end that types the line when the program waits.
  struct Typist : RecordingFrontEnd {
    std::vector<uint16_t> keys;
    size_t next = 0;
    void KeyboardPolledEmpty() override {
      if (next < keys.size()) host::PushKey(keys[next++]);
    }
  };
  Typist typist;
  for (int i = 0; i < 130; ++i) typist.keys.push_back(Char(static_cast<char>('a' + i % 26)));
  typist.keys.push_back(Backspace);
  typist.keys.push_back(Backspace);
  typist.keys.push_back(Enter);
  // Again, with Esc after the line wrapped.
  for (int i = 0; i < 90; ++i) typist.keys.push_back(Char('q'));
  typist.keys.push_back(Esc);
  typist.keys.push_back(Char('k'));
  typist.keys.push_back(Enter);
  host::RunOptions options;
  options.front_end = &typist;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  Body = [&] {
    console::Start();
    console::MoveCursor(1, 10);
    first = console::ReadLine(chars);
    second = console::ReadLine(chars + 130);
  };
  host::RunInMachine(RunBody);
  EXPECT_EQ(first, 124);  // 126 stored, then two deleted
  EXPECT_EQ(Machine::RowText(10), std::string(chars, 80));
  EXPECT_EQ(Machine::RowText(11, 1, 46), std::string(chars + 80, 44) + "  ");
  EXPECT_EQ(second, 1);
  EXPECT_EQ(chars[130], 'k');
  EXPECT_EQ(Machine::RowText(12, 1, 3), "k  ");
  EXPECT_EQ(Machine::RowText(13, 1, 12), std::string(12, ' '));  // the wrapped q's erased
}

TEST(ConsoleBreak, AtTheNextWriteTheConsoleShowsCaretCAndEndsWith255) {
  Machine m;
  static bool action_ran;
  action_ran = false;
  const int code = m.Run([] {
    console::Start();
    pc::AddExitAction([] { action_ran = true; });
    console::MoveCursor(5, 2);
    Machine::Keys({Char('a'), Char('b')});
    host::BreakKey();  // the BIOS keyboard handler calls INT 1Bh
    Machine::Keys({Char('c')});
    console::WriteChar('x');
    ADD_FAILURE() << "the program went on after Ctrl-Break";
  });
  EXPECT_EQ(code, 255);
  EXPECT_TRUE(action_ran);
  EXPECT_EQ(Machine::RowText(2, 5, 3), "^C ");
  EXPECT_EQ(BiosCursor(), std::make_pair(1, 3));
  EXPECT_TRUE(host::KeyRingEmpty());
}

TEST(ConsoleBreak, WhileWaitingForAKeyEndsTheReadWith255) {
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE(line ? "read line" : "read key");
    Machine m;
    m.front.break_when_waiting = true;
    const int code = m.Run([line] {
      console::Start();
      console::WriteText("> ", 2);
      char chars[130];
      if (line) {
        console::ReadLine(chars);
      } else {
        console::ReadKey();
      }
      ADD_FAILURE() << "the read returned after Ctrl-Break";
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(Machine::RowText(1, 1, 5), "> ^C ");
    EXPECT_EQ(BiosCursor(), std::make_pair(1, 2));
  }
}

TEST(ConsoleBreak, TheBreakVectorsAreHookedAndRestoredAtExit) {
  for (uint8_t vector : {uint8_t{0x1B}, uint8_t{0x23}}) {
    SCOPED_TRACE(int{vector});
    Machine m;
    pc::Vector before{}, during{}, after{};
    m.Run([&] {
      before = pc::GetVector(vector);
      console::Start();
      during = pc::GetVector(vector);
      pc::RunExitActions();
      after = pc::GetVector(vector);
    });
    EXPECT_NE(during.value, before.value);
    EXPECT_EQ(after.value, before.value);
  }
}

// DOS's Ctrl-C check calls INT 23h; the console treats it as the break key.
TEST(ConsoleBreak, DosCtrlCIsTheBreakKeyToo) {
  Machine m;
  const int code = m.Run([] {
    console::Start();
    pc::Regs regs{};
    pc::Interrupt(0x23, regs);
    console::WriteChar('x');
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(Machine::RowText(1, 1, 3), "^C ");
}

TEST(ConsoleDelay, WaitsOnTheMachineClock) {
  Machine m;
  uint64_t zero = 1, hundred = 0;
  m.Run([&] {
    console::Start();
    uint64_t t0 = host::NowNs();
    console::Delay(0);
    zero = host::NowNs() - t0;
    t0 = host::NowNs();
    console::Delay(100);
    hundred = host::NowNs() - t0;
  });
  EXPECT_EQ(zero, 0u);
  EXPECT_GE(hundred, 100'000'000u);
  EXPECT_LT(hundred, 110'000'000u);
}

TEST(RunTimeError, ReportsAfterTheExitActionsAndEndsWithTheCode) {
  struct Case {
    uint8_t code;
    viewer::CodeLocation where;
    const char* text;
  };
  const Case cases[] = {
      {2, {0, 0}, "Runtime error 002 at 0000:0000.\r\n"},
      {5, {0x1A2B, 0x00FF}, "Runtime error 005 at 1A2B:00FF.\r\n"},
      {255, {0xFFFF, 0xC0DE}, "Runtime error 255 at FFFF:C0DE.\r\n"},
      {100, {0x0010, 0xABCD}, "Runtime error 100 at 0010:ABCD.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Machine m;
    const int code = m.Run([&] {
      console::Start();
      pc::AddExitAction([] { Front->out += "[exit action]"; });
      viewer::RunTimeError(c.code, c.where);
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(m.front.out, std::string("[exit action]") + c.text);
  }
}

}  // namespace
