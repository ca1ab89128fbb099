// A small console program for the terminal and machine tests: a coloured
// title, blinking text, then every key read shown as its codes.
//   q ends (exit 0), r ends with run-time error 42, l reads a line,
//   e writes at the bottom row, Ctrl-Break ends with 255.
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
