// The text console: its own cursor and colours, cells poked straight into
// video memory, the BIOS for the mode, the hardware cursor and the keys.
#include "viewer/display/console.h"

#include "platform/pc.h"

namespace console {

namespace {

constexpr uint16_t ColourTextSegment = 0xB800;
constexpr uint16_t MonoTextSegment = 0xB000;
constexpr uint8_t DefaultRows = 25;
constexpr uint8_t DefaultColumns = 80;
constexpr uint8_t BlankChar = ' ';
constexpr uint8_t BlinkBit = 0x80;
constexpr uint8_t BrightBit = 0x08;
constexpr uint8_t BackgroundBits = 0x70;
constexpr uint16_t NormalCursorShape8x8 = 0x0607;  // lines 6-7 of an 8-line cell

constexpr uint8_t BellChar = 7;
constexpr uint8_t BackspaceChar = 8;
constexpr uint8_t LineFeedChar = 10;
constexpr uint8_t ReturnChar = 13;
constexpr uint8_t EscapeChar = 27;
constexpr uint8_t DeleteChar = 127;

// Ctrl-Break reaches us through INT 1Bh, which the BIOS keyboard handler
// calls. DOS's Ctrl-C check (INT 23h, when it finds a Ctrl-C typed during
// one of its calls) is routed to the same handler, so DOS never ends the
// program behind the exit actions' back. Handler slot 0 belongs to the
// console; both vectors enter it.
constexpr uint8_t BreakVector = 0x1B;
constexpr uint8_t DosBreakVector = 0x23;
constexpr uint8_t BreakHandlerSlot = 0;
constexpr uint8_t BreakExitCode = 255;

// The speaker: PIT channel 2 gated through port 61h.
constexpr uint8_t PitChannel2SquareWave = 0xB6;  // channel 2, lo/hi byte, mode 3
constexpr uint8_t SpeakerGateAndData = 0x03;     // bit 0 gate, bit 1 speaker on
constexpr uint32_t PitInputHz = 1193182;
constexpr uint32_t BeepHz = 800;
constexpr uint16_t BeepMs = 100;

struct ConsoleState {
  uint16_t segment;     // B800h, B000h in mode 7
  uint16_t mode_value;  // video mode, +256 with more than 25 rows
  uint8_t columns;
  uint8_t rows;
  uint8_t column;  // 0-based cursor
  uint8_t attribute;
  // Kept apart from the column: placing the cursor reads both just after a
  // write has stored one, and a word read over two byte stores stalls.
  uint8_t row;
  uint8_t normal_attribute;
  uint8_t pending_scan;  // second code of a key without a character
  bool scan_pending;
  pc::Vector saved_break_vector;
  pc::Vector saved_dos_break_vector;
  bool break_hooked;
};

ConsoleState Console;

// Set by the INT 1Bh handler; acted on at the next write or key read.
volatile bool BreakSeen;

void OnBreak() { BreakSeen = true; }

void RestoreBreakVectors() {
  if (Console.break_hooked) {
    pc::SetVector(BreakVector, Console.saved_break_vector);
    pc::SetVector(DosBreakVector, Console.saved_dos_break_vector);
    Console.break_hooked = false;
  }
}

// The handler returns with iret: for INT 23h that tells DOS to go on.
void HookBreak() {
  if (Console.break_hooked) return;
  BreakSeen = false;
  Console.saved_break_vector = pc::GetVector(BreakVector);
  Console.saved_dos_break_vector = pc::GetVector(DosBreakVector);
  const pc::Vector entry =
      pc::MakeHandler(BreakHandlerSlot, OnBreak, pc::HandlerEnd::Return);
  pc::SetVector(BreakVector, entry);
  pc::SetVector(DosBreakVector, entry);
  Console.break_hooked = true;
  pc::AddExitAction(RestoreBreakVectors);
}

pc::FarPtr CellAt(uint8_t column, uint8_t row) {
  const uint16_t cell = static_cast<uint16_t>(row * Console.columns + column);
  return pc::FarPtr{Console.segment, static_cast<uint16_t>(cell * 2)};
}

uint16_t BlankCell() {
  return static_cast<uint16_t>((Console.attribute << 8) | BlankChar);
}

inline void PlaceHardwareCursor() { pc::bios::SetCursorPosition(Console.row, Console.column); }

bool IsTextMode(uint8_t mode) { return mode <= 3 || mode == ModeMono; }

// Reads the geometry the BIOS set up for the mode in force.
void TakeScreenGeometry() {
  const pc::bios::VideoState video = pc::bios::GetVideoState();
  const uint8_t mode = video.mode & 0x7F;  // bit 7: "screen not cleared"
  Console.segment = mode == ModeMono ? MonoTextSegment : ColourTextSegment;
  Console.columns = video.columns != 0 ? video.columns : DefaultColumns;
  // CGA and MDA BIOSes leave the row count at 0.
  const uint8_t rows_minus_1 = pc::Peek8(pc::bios::ScreenRowsMinus1);
  Console.rows = rows_minus_1 != 0 ? static_cast<uint8_t>(rows_minus_1 + 1) : DefaultRows;
  Console.mode_value = static_cast<uint16_t>(mode + (Console.rows > DefaultRows ? Font8x8 : 0));
}

void ScrollUp() {
  const uint16_t row_bytes = static_cast<uint16_t>(Console.columns * 2);
  pc::MoveFar(CellAt(0, 0), CellAt(0, 1),
              static_cast<uint16_t>(row_bytes * (Console.rows - 1)));
  pc::Fill16Far(CellAt(0, static_cast<uint8_t>(Console.rows - 1)), BlankCell(),
                Console.columns);
}

void LineFeed() {
  if (Console.row + 1 < Console.rows) {
    ++Console.row;
  } else {
    ScrollUp();
  }
}

void Beep() {
  const uint16_t divisor = static_cast<uint16_t>(PitInputHz / BeepHz);
  pc::Out8(pc::ports::PitCommand, PitChannel2SquareWave);
  pc::Out8(pc::ports::PitChannel2, static_cast<uint8_t>(divisor & 0xFF));
  pc::Out8(pc::ports::PitChannel2, static_cast<uint8_t>(divisor >> 8));
  const uint8_t control = pc::In8(pc::ports::SpeakerControl);
  pc::Out8(pc::ports::SpeakerControl, control | SpeakerGateAndData);  // speaker on
  pc::DelayMs(BeepMs);
  pc::Out8(pc::ports::SpeakerControl, static_cast<uint8_t>(control & ~SpeakerGateAndData));  // off
}

bool IsControl(uint8_t byte) {
  return byte == BellChar || byte == BackspaceChar || byte == LineFeedChar ||
         byte == ReturnChar;
}

void PutControl(uint8_t byte) {
  switch (byte) {
    case BellChar:
      Beep();
      return;
    case BackspaceChar:
      if (Console.column > 0) --Console.column;
      return;
    case LineFeedChar:
      LineFeed();
      return;
    case ReturnChar:
      Console.column = 0;
      return;
  }
}

// One byte by the console's rules, without the break check and without
// moving the hardware cursor. A character cell is the common case.
inline void PutByte(uint8_t byte) {
  if (byte <= ReturnChar && IsControl(byte)) {
    PutControl(byte);
    return;
  }
  pc::Poke16(CellAt(Console.column, Console.row),
             static_cast<uint16_t>((Console.attribute << 8) | byte));
  if (++Console.column >= Console.columns) {
    Console.column = 0;
    LineFeed();
  }
}

void DropWaitingKeys() {
  while (pc::bios::KeyWaiting()) pc::bios::ReadKey();
  Console.scan_pending = false;
}

// Ctrl-Break: the keys typed ahead go, "^C" and a line end are shown, and
// the program ends through its exit actions.
void CheckBreak() {
  if (!BreakSeen) return;
  BreakSeen = false;
  DropWaitingKeys();
  PutByte('^');
  PutByte('C');
  PutByte(ReturnChar);
  PutByte(LineFeedChar);
  PlaceHardwareCursor();
  pc::Exit(BreakExitCode);
}

// The next BIOS key code, with the break honoured before and after the wait
// (the BIOS stores 0000h for Ctrl-Break, which is never handed on).
uint16_t NextKeyCode() {
  CheckBreak();
  const uint16_t code = pc::bios::ReadKey();
  CheckBreak();
  return code;
}

void EraseLastEcho() {
  if (Console.column > 0) {
    --Console.column;
  } else if (Console.row > 0) {  // the echo had wrapped onto this row
    Console.column = static_cast<uint8_t>(Console.columns - 1);
    --Console.row;
  }
  pc::Poke16(CellAt(Console.column, Console.row), BlankCell());
}

}  // namespace

void Start() {
  const uint8_t mode = pc::bios::GetVideoState().mode & 0x7F;
  if (!IsTextMode(mode)) pc::bios::SetVideoMode(ModeColour);
  TakeScreenGeometry();
  const pc::bios::CursorState cursor = pc::bios::GetCursor();
  Console.column = cursor.column < Console.columns ? cursor.column : 0;
  Console.row = cursor.row < Console.rows ? cursor.row : 0;
  Console.normal_attribute =
      static_cast<uint8_t>(pc::Peek8(CellAt(Console.column, Console.row) + 1) & ~BlinkBit);
  Console.attribute = Console.normal_attribute;
  Console.scan_pending = false;
  pc::CalibrateDelay();
  HookBreak();
}

void SwitchMode(uint16_t mode_value) {
  uint8_t mode = static_cast<uint8_t>(mode_value & 0xFF);
  if (!IsTextMode(mode)) mode = ModeColour;
  pc::bios::SetVideoMode(mode);
  if ((mode_value & Font8x8) != 0) {
    pc::bios::Load8x8Font();  // 50 rows on VGA, 43 on EGA
    pc::bios::SetCursorShape(NormalCursorShape8x8);
  }
  TakeScreenGeometry();
  Console.attribute = Console.normal_attribute;
  Clear();
}

uint16_t ModeValue() { return Console.mode_value; }
uint8_t Rows() { return Console.rows; }

void MoveCursor(uint8_t column, uint8_t row) {
  if (column == 0 || row == 0 || column > Console.columns || row > Console.rows) return;
  Console.column = static_cast<uint8_t>(column - 1);
  Console.row = static_cast<uint8_t>(row - 1);
  PlaceHardwareCursor();
}

uint8_t CursorColumn() { return static_cast<uint8_t>(Console.column + 1); }
uint8_t CursorRow() { return static_cast<uint8_t>(Console.row + 1); }

void SetForeground(uint8_t colour) {
  uint8_t attribute = static_cast<uint8_t>((Console.attribute & BackgroundBits) | (colour & 0x0F));
  if (colour >= 16) attribute |= BlinkBit;
  Console.attribute = attribute;
}

void SetBackground(uint8_t colour) {
  Console.attribute =
      static_cast<uint8_t>((Console.attribute & ~BackgroundBits) | ((colour & 0x07) << 4));
}

void Bright() { Console.attribute |= BrightBit; }
uint8_t Attribute() { return Console.attribute; }

void Clear() {
  pc::Fill16Far(CellAt(0, 0), BlankCell(), static_cast<uint16_t>(Console.columns * Console.rows));
  Console.column = 0;
  Console.row = 0;
  PlaceHardwareCursor();
}

void WriteChar(uint8_t byte) {
  CheckBreak();
  PutByte(byte);
  PlaceHardwareCursor();
}

void WriteText(const char* chars, uint16_t length) {
  CheckBreak();
  for (uint16_t i = 0; i < length; ++i) PutByte(static_cast<uint8_t>(chars[i]));
  PlaceHardwareCursor();
}

void WriteLine(const char* chars, uint16_t length) {
  WriteText(chars, length);
  PutByte(ReturnChar);
  PutByte(LineFeedChar);
  PlaceHardwareCursor();
}

void Delay(uint16_t ms) {
  if (ms != 0) pc::DelayMs(ms);
}

bool KeyWaiting() { return Console.scan_pending || pc::bios::KeyWaiting(); }

uint8_t ReadKey() {
  if (Console.scan_pending) {
    CheckBreak();
    Console.scan_pending = false;
    return Console.pending_scan;
  }
  const uint16_t code = NextKeyCode();
  const uint8_t character = static_cast<uint8_t>(code & 0xFF);
  if (character == 0) {
    Console.pending_scan = static_cast<uint8_t>(code >> 8);
    Console.scan_pending = true;
  }
  return character;
}

uint8_t ReadLine(char* chars) {
  uint8_t length = 0;
  Console.scan_pending = false;  // the rest of a key without a character: dropped
  for (;;) {
    const uint8_t character = static_cast<uint8_t>(NextKeyCode() & 0xFF);
    if (character == ReturnChar) break;
    if (character == BackspaceChar) {
      if (length > 0) {
        --length;
        EraseLastEcho();
      }
    } else if (character == EscapeChar) {
      for (; length > 0; --length) EraseLastEcho();
    } else if (character >= ' ' && character != DeleteChar) {
      if (length < MaxLine) {
        chars[length++] = static_cast<char>(character);
        PutByte(character);
      }
    }
    PlaceHardwareCursor();
  }
  PutByte(ReturnChar);
  PutByte(LineFeedChar);
  PlaceHardwareCursor();
  return length;
}

}  // namespace console
