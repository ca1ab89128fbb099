// A test program that touches each machine service once and shows what it
// got on the text screen, so that a snapshot of the screen is the result:
// video memory, the DAC, the retrace bit, keys and Ctrl-Break, find first /
// find next, file reads, DOS error numbers, standard output, the exit code.
// It shows only facts that are the same on every PC (no counts that depend
// on speed). Keys: 0-9 end with that exit code, g shows a mode 13h frame,
// f switches to the 8x8 font (50 rows), t back to 25 rows, m to the
// monochrome mode 7 (text at B000h), h hangs (reads the status port for
// ever, never polling the keyboard: for timeouts).
#include <cstdint>

#include "platform/pc.h"

namespace {

using pc::FarPtr;
using pc::Port;

constexpr Port DacReadIndex{0x3C7};
constexpr Port DacWriteIndex{0x3C8};
constexpr Port DacData{0x3C9};
constexpr Port InputStatus{0x3DA};
constexpr uint8_t VerticalRetrace = 0x08;  // 3DAh bit 3
constexpr uint8_t DisplayDisabled = 0x01;  // 3DAh bit 0

constexpr uint8_t Title = 0x1F, Normal = 0x07, Label = 0x0E, Value = 0x0B, Bad = 0x4F;
constexpr uint8_t KeyLogSize = 10;
constexpr uint16_t NoChecks = 0xFFFF;

struct ExerciserState {
  uint16_t text_segment;  // B000h in mode 7, else B800h
  uint8_t columns;
  uint8_t rows;
  uint16_t key_log[KeyLogSize];
  // Per key: the empty key checks (INT 16h 01h) before it came, or
  // NoChecks for a waiting read. A script decides these, not the speed.
  uint16_t check_log[KeyLogSize];
  uint8_t keys_logged;
  uint16_t empty_checks;
  uint16_t reads;
  bool retrace_measured;
  bool retrace_ok;
  bool enable_moves;
  volatile uint16_t breaks;
  pc::Vector old_break;
  pc::dos::FindData dta;
  uint8_t bytes[16];
  uint8_t row_pixels[320];
  char text[24];
};

ExerciserState Ex;

// ------------------------------------------------------------ Text output
void Put(uint8_t row, uint8_t column, uint8_t attribute, const char* text) {
  if (row >= Ex.rows) return;
  for (; *text != 0 && column < Ex.columns; ++text, ++column) {
    auto offset = static_cast<uint16_t>((row * Ex.columns + column) * 2);
    pc::Poke16(FarPtr{Ex.text_segment, offset},
               static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(*text)));
  }
}

const char* Hex(uint32_t value, int digits) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) {
    Ex.text[i] = Digits[value & 15];
    value >>= 4;
  }
  Ex.text[digits] = 0;
  return Ex.text;
}

const char* Decimal(uint32_t value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int i = 0;
  while (n > 0) Ex.text[i++] = digits[--n];
  Ex.text[i] = 0;
  return Ex.text;
}

// Writes label then value; returns the column after them.
uint8_t Field(uint8_t row, uint8_t column, const char* label, const char* value) {
  Put(row, column, Label, label);
  while (*label != 0) ++label, ++column;
  Put(row, column, Value, value);
  while (*value != 0) ++value, ++column;
  return static_cast<uint8_t>(column + 1);
}

void ClearScreen() {
  pc::bios::VideoState state = pc::bios::GetVideoState();
  Ex.text_segment = state.mode == 7 ? 0xB000 : 0xB800;
  Ex.columns = state.columns;
  Ex.rows = static_cast<uint8_t>(pc::Peek8(pc::bios::ScreenRowsMinus1) + 1);
  pc::Fill16Far(FarPtr{Ex.text_segment, 0}, 0x0720, static_cast<uint16_t>(Ex.rows * Ex.columns));
}

// ------------------------------------------------------------------ Tests
void ShowScreenFacts(uint8_t row) {
  pc::bios::VideoState state = pc::bios::GetVideoState();
  uint8_t column = Field(row, 0, "mode ", Hex(state.mode, 2));
  column = Field(row, column, "columns ", Decimal(state.columns));
  column = Field(row, column, "rows ", Decimal(Ex.rows));
  // Every background and foreground colour, and the shade characters.
  for (uint8_t c = 0; c < 16; ++c) {
    char cell[3] = {static_cast<char>(0xB0 + c % 3), static_cast<char>(0xDB), 0};
    Put(row, static_cast<uint8_t>(40 + c * 2), static_cast<uint8_t>(c << 4 | (15 - c)), cell);
  }
}

// Writes DAC entries and reads them back: auto-increment after blue, the
// write index and the read index apart, and the wrap from 255 to 0.
void ShowDac(uint8_t row) {
  static constexpr uint8_t Written[9] = {10, 20, 30, 63, 0, 33, 5, 6, 7};
  pc::Out8(DacWriteIndex, 1);
  for (uint8_t v : Written) pc::Out8(DacData, v);
  pc::Out8(DacWriteIndex, 254);
  for (uint8_t i = 0; i < 6; ++i) pc::Out8(DacData, static_cast<uint8_t>(40 + i));
  uint8_t column = Field(row, 0, "dac 1-3:", "");
  pc::Out8(DacReadIndex, 1);
  for (int i = 0; i < 9; ++i) {
    Put(row, column, Value, Hex(pc::In8(DacData), 2));
    column = static_cast<uint8_t>(column + 3);
  }
  column = Field(row, column, " 255,0:", "");
  pc::Out8(DacReadIndex, 255);
  for (int i = 0; i < 6; ++i) {
    Put(row, column, Value, Hex(pc::In8(DacData), 2));
    column = static_cast<uint8_t>(column + 3);
  }
}

// Counts vertical retrace starts over four timer ticks (about 15 at 70 Hz)
// and whether the display-enable bit moves; only the verdict is shown.
// Measured once: it takes a quarter of a second.
void MeasureRetrace() {
  uint16_t start = pc::Peek16(pc::bios::TickCount);
  while (pc::Peek16(pc::bios::TickCount) == start) {
  }
  start = pc::Peek16(pc::bios::TickCount);
  uint16_t edges = 0;
  uint8_t seen_or = 0, seen_and = 0xFF;
  uint8_t last = pc::In8(InputStatus);
  while (static_cast<uint16_t>(pc::Peek16(pc::bios::TickCount) - start) < 4) {
    for (int i = 0; i < 500; ++i) {
      uint8_t status = pc::In8(InputStatus);
      if ((status & VerticalRetrace) != 0 && (last & VerticalRetrace) == 0) ++edges;
      seen_or |= status;
      seen_and &= status;
      last = status;
    }
  }
  Ex.retrace_ok = edges >= 8 && edges <= 30;
  Ex.enable_moves = ((seen_or ^ seen_and) & DisplayDisabled) != 0;
  Ex.retrace_measured = true;
}

void ShowRetrace(uint8_t row) {
  if (!Ex.retrace_measured) MeasureRetrace();
  Put(row, 0, Label, "retrace:");
  Put(row, 9, Ex.retrace_ok ? Value : Bad, Ex.retrace_ok ? "70 Hz" : "wrong");
  Put(row, 16, Label, "display enable:");
  Put(row, 32, Ex.enable_moves ? Value : Bad, Ex.enable_moves ? "toggles" : "stuck");
}

void ShowKeys(uint8_t row) {
  uint8_t column = Field(row, 0, "breaks ", Decimal(Ex.breaks));
  Put(row, column, Label, "keys");
  column = static_cast<uint8_t>(column + 5);
  Put(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column - 7), Label, "checks");
  for (uint8_t i = 0; i < Ex.keys_logged; ++i) {
    Put(row, column, Value, Hex(Ex.key_log[i], 4));
    uint16_t checks = Ex.check_log[i];
    Put(static_cast<uint8_t>(row + 1), column, Value, checks == NoChecks ? "-" : Decimal(checks));
    column = static_cast<uint8_t>(column + 5);
  }
}

// One entry a row: name, size, attribute byte.
uint8_t ShowListing(uint8_t row, const char* mask, uint8_t last_row) {
  pc::dos::SetDta(&Ex.dta);
  Field(row, 0, "find ", mask);
  ++row;
  pc::dos::Result found = pc::dos::FindFirst(mask, pc::dos::AttrDirectory | pc::dos::AttrHidden |
                                                       pc::dos::AttrSystem);
  while (found.Ok() && row <= last_row) {
    Put(row, 2, Value, Ex.dta.name);
    // A folder's size is whatever the file system says; DOS shows none.
    bool folder = (Ex.dta.attribute & pc::dos::AttrDirectory) != 0;
    Put(row, 16, Value, folder ? "<DIR>" : Decimal(Ex.dta.size));
    Put(row, 26, Value, Hex(Ex.dta.attribute, 2));
    ++row;
    found = pc::dos::FindNext();
  }
  Field(row, 2, "end: error ", Decimal(found.error));
  return static_cast<uint8_t>(row + 1);
}

// The first bytes of a file, in hex, or the error number.
void ShowFile(uint8_t row, const char* name) {
  uint8_t column = Field(row, 38, name, "");
  pc::dos::Result file = pc::dos::Open(name, 0);
  if (!file.Ok()) {
    Field(row, column, "error ", Decimal(file.error));
    return;
  }
  auto handle = static_cast<uint16_t>(file.value);
  pc::dos::Result got = pc::dos::Read(handle, Ex.bytes, 6);
  pc::dos::Result size = pc::dos::Seek(handle, 0, pc::dos::Origin::End);
  pc::dos::Close(handle);
  for (uint32_t i = 0; got.Ok() && i < got.value; ++i) {
    Put(row, column, Value, Hex(Ex.bytes[i], 2));
    column = static_cast<uint8_t>(column + 3);
  }
  Field(row, column, "size ", Decimal(size.value));
}

void ShowErrors(uint8_t row) {
  Field(row, 38, "open NOSUCH.TXT ", Decimal(pc::dos::Open("NOSUCH.TXT", 0).error));
  Field(static_cast<uint8_t>(row + 1), 38, "open NODIR\\A.TXT ",
        Decimal(pc::dos::Open("NODIR\\A.TXT", 0).error));
  Field(static_cast<uint8_t>(row + 2), 38, "cd NODIR ",
        Decimal(pc::dos::ChangeDirectory("NODIR").error));
  pc::dos::SetDta(&Ex.dta);
  Field(static_cast<uint8_t>(row + 3), 38, "find *.XYZ ",
        Decimal(pc::dos::FindFirst("*.XYZ", 0).error));
  pc::dos::Result block = pc::dos::Allocate(64);
  bool freed = block.Ok() && pc::dos::Free(static_cast<uint16_t>(block.value)).Ok();
  Field(static_cast<uint8_t>(row + 4), 38, "allocate, free ", freed ? "ok" : "failed");
}

void ShowDirectory(uint8_t row) {
  char path[64];
  pc::dos::Result got = pc::dos::CurrentDirectory(0, path);
  char drive[4] = {static_cast<char>('A' + pc::dos::CurrentDrive()), ':', '\\', 0};
  uint8_t column = Field(row, 38, "current ", drive);
  Put(row, column - 1, Value, got.Ok() ? path : "?");
}

void DrawMain() {
  ClearScreen();
  Put(0, 0, Title, " exerciser: the machine as this program sees it                                 ");
  ShowScreenFacts(1);
  ShowDac(2);
  ShowRetrace(3);
  ShowKeys(4);
  uint8_t row = ShowListing(6, "*.*", 16);
  ShowListing(row, "SUB\\*.*", 22);
  ShowFile(6, "HELLO.TXT");
  ShowFile(7, "LONGFI~1.ANS");
  ShowFile(8, "ANOTHE~1.ANS");
  ShowFile(9, "SUB\\INNER.TXT");
  ShowErrors(11);
  ShowDirectory(17);
  Put(static_cast<uint8_t>(Ex.rows - 1), 0, Normal,
      "0-9: exit code  g: mode 13h frame  f: 8x8 font  t: 25 rows  m: mode 7  h: hang");
  pc::bios::SetCursorPosition(static_cast<uint8_t>(Ex.rows - 1), 75);
}

// Mode 13h: a pattern straight into A000h, DAC entries 128-255 set to a
// ramp (0-127 stay as the mode set left them), until a key.
void ShowFrame() {
  pc::bios::SetVideoMode(0x13);
  for (uint16_t y = 0; y < 200; ++y) {
    for (uint16_t x = 0; x < 320; ++x) {
      Ex.row_pixels[x] = static_cast<uint8_t>(x < 160 ? (x ^ y) & 0x7F : 128 + ((x + y) & 0x7F));
    }
    pc::CopyToFar(FarPtr{0xA000, static_cast<uint16_t>(y * 320)}, Ex.row_pixels, 320);
  }
  pc::Out8(DacWriteIndex, 128);
  for (uint16_t i = 0; i < 128; ++i) {
    pc::Out8(DacData, static_cast<uint8_t>(i >> 1));
    pc::Out8(DacData, static_cast<uint8_t>(63 - (i >> 1)));
    pc::Out8(DacData, static_cast<uint8_t>((i * 3) & 63));
  }
  Ex.key_log[0] = pc::bios::ReadKey();  // shown on the next text screen
  Ex.check_log[0] = NoChecks;
  Ex.keys_logged = 1;
}

void CountBreak() { Ex.breaks = static_cast<uint16_t>(Ex.breaks + 1); }

void RestoreBreak() { pc::SetVector(0x1B, Ex.old_break); }

void Say(const char* text) {
  uint16_t length = 0;
  while (text[length] != 0) ++length;
  pc::dos::Write(1, text, length);
}

// Keys alternate between a check loop (INT 16h 01h) and a waiting read
// (00h), so both ways of polling are exercised.
uint16_t NextKey() {
  Ex.empty_checks = NoChecks;
  if ((Ex.reads++ & 1) == 0) {
    Ex.empty_checks = 0;
    while (!pc::bios::KeyWaiting()) ++Ex.empty_checks;
  }
  return pc::bios::ReadKey();
}

void LogKey(uint16_t key) {
  if (Ex.keys_logged == KeyLogSize) {
    for (uint8_t i = 1; i < KeyLogSize; ++i) {
      Ex.key_log[i - 1] = Ex.key_log[i];
      Ex.check_log[i - 1] = Ex.check_log[i];
    }
    --Ex.keys_logged;
  }
  Ex.check_log[Ex.keys_logged] = Ex.empty_checks;
  Ex.key_log[Ex.keys_logged++] = key;
}

}  // namespace

void pc::ProgramMain() {
  pc::dos::PrintString("exerciser: start\r\n$");
  Ex.old_break = pc::GetVector(0x1B);
  pc::AddExitAction(RestoreBreak);
  pc::SetVector(0x1B, pc::MakeHandler(0, CountBreak, pc::HandlerEnd::Return));
  pc::bios::SetVideoMode(3);
  DrawMain();
  for (;;) {
    uint16_t key = NextKey();
    LogKey(key);
    auto character = static_cast<char>(key & 0xFF);
    if (character >= '0' && character <= '9') {
      Say("exerciser: exit code ");
      char code[3] = {character, '\r', 0};
      Say(code);
      Say("\n");
      pc::Exit(static_cast<uint8_t>(character - '0'));
    }
    if (character == 'h') {
      for (;;) pc::In8(InputStatus);
    }
    if (character == 'g' || character == 'f' || character == 't' || character == 'm') {
      if (character == 'g') ShowFrame();
      pc::bios::SetVideoMode(character == 'm' ? 7 : 3);
      if (character == 'f') pc::bios::Load8x8Font();
      DrawMain();
      continue;
    }
    ShowKeys(4);
  }
}
