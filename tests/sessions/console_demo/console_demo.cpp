// A small console program for the terminal and machine tests: a coloured
// title, blinking text, then every key read shown as its codes.
//   q ends (exit 0), r ends with run-time error 42, l reads a line,
//   e writes at the bottom row, m switches between 25 and 50 rows,
//   w writes control bytes and a wrapping line, s scrolls, c sets colours,
//   g tries cursor moves; Ctrl-Break ends with 255.
#include "platform/pc.h"
#include "viewer/display/console.h"
#include "viewer/runtime_error.h"

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void WriteHex(uint8_t value) {
  console::WriteChar(static_cast<uint8_t>(HexDigits[value >> 4]));
  console::WriteChar(static_cast<uint8_t>(HexDigits[value & 0x0F]));
}

void Title() {
  console::SetForeground(14);
  console::SetBackground(1);
  console::Clear();
  console::WriteText("Console demo", 12);
  console::MoveCursor(1, 2);
  console::SetForeground(16 + 12);  // blinking light red
  console::SetBackground(0);
  console::WriteText("blink", 5);
  console::SetForeground(7);
  console::WriteText(" \x01\x02\x03\xB0\xB1\xB2\xDB\xDC\xDF", 10);
  console::MoveCursor(1, 4);
  console::SetForeground(15);
  console::WriteText("> ", 2);
}

void Newline() { console::WriteLine("", 0); }

void WriteControlBytes() {
  Newline();
  console::SetForeground(7);
  const char bytes[] = {'A', 8, 'B', 7, 26, 'C', 13, 'D', 10, 'E', 8, 8, 'F'};
  console::WriteText(bytes, sizeof bytes);
  Newline();
  for (uint8_t i = 0; i < 100; ++i) console::WriteChar(static_cast<uint8_t>('0' + i % 10));
}

void ScrollLines() {
  Newline();
  for (uint8_t i = 0; i < 30; ++i) {
    if (i == 28) console::SetBackground(4);
    console::WriteText("line ", 5);
    WriteHex(i);
    Newline();
  }
}

void SetColours() {
  console::SetForeground(20);
  console::SetBackground(13);
  console::WriteChar('X');
  WriteHex(console::Attribute());
  console::Bright();
  console::WriteChar('Y');
  WriteHex(console::Attribute());
  console::SetForeground(3);
  console::WriteChar('Z');
  WriteHex(console::Attribute());
}

void TryMoves() {
  console::MoveCursor(0, 5);
  console::MoveCursor(81, 1);
  console::MoveCursor(1, 200);
  console::MoveCursor(5, 0);
  console::WriteChar('.');
  WriteHex(console::CursorColumn());
  WriteHex(console::CursorRow());
  console::MoveCursor(40, console::Rows());
  console::WriteChar('*');
  WriteHex(console::CursorColumn());
  WriteHex(console::CursorRow());
}

void SwitchRows() {
  console::SwitchMode(console::Rows() > 25 ? console::ModeColour : console::ModeColour8x8);
  Title();
  const uint16_t mode = console::ModeValue();
  WriteHex(static_cast<uint8_t>(mode >> 8));
  WriteHex(static_cast<uint8_t>(mode & 0xFF));
  console::WriteChar(' ');
  WriteHex(console::Rows());
  console::WriteChar(' ');
}

void ShowKey(uint8_t character) {
  console::SetForeground(10);
  console::WriteChar('[');
  WriteHex(character);
  if (character == 0) {
    console::WriteChar(' ');
    WriteHex(console::ReadKey());
  }
  console::WriteChar(']');
}

}  // namespace

void pc::ProgramMain() {
  console::Start();
  Title();
  for (;;) {
    const uint8_t character = console::ReadKey();
    switch (character) {
      case 'q':
        return;
      case 'r':
        viewer::RunTimeError(42, viewer::CodeLocation{0x1234, 0x5678});
      case 'l': {
        char line[console::MaxLine];
        console::SetForeground(11);
        console::WriteLine("", 0);
        console::WriteText("line? ", 6);
        const uint8_t length = console::ReadLine(line);
        console::WriteChar('=');
        console::WriteLine(line, length);
        break;
      }
      case 'w':
        WriteControlBytes();
        break;
      case 's':
        ScrollLines();
        break;
      case 'c':
        SetColours();
        break;
      case 'g':
        TryMoves();
        break;
      case 'm':
        SwitchRows();
        break;
      case 'e':
        console::MoveCursor(1, console::Rows());
        console::SetForeground(12);
        console::WriteText("bottom", 6);
        break;
      default:
        ShowKey(character);
        break;
    }
  }
}
