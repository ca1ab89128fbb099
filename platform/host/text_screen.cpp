// The visible text screen, read from the BIOS data area and video memory.
#include "platform/host/text_screen.h"

#include "platform/host/machine.h"

namespace host {

namespace {
constexpr uint8_t KeepMemoryBit = 0x80;  // mode byte bit 7: the mode set kept video memory
constexpr uint8_t BlinkEnabledBit = 0x20;  // 0040:0065 bit 5
constexpr uint8_t MaxRows = 60;
}  // namespace

ScreenImage VisibleScreen() {
  ScreenImage screen;
  screen.mode = BdaByte(bda::VideoMode) & static_cast<uint8_t>(~KeepMemoryBit);
  screen.text = screen.mode <= 3 || screen.mode == 7;
  screen.monochrome = screen.mode == 7;
  const uint16_t columns = BdaWord(bda::Columns);
  screen.columns = columns != 0 && columns <= 132 ? static_cast<uint8_t>(columns) : 80;
  const uint8_t rows_minus_1 = BdaByte(bda::RowsMinus1);
  screen.rows = rows_minus_1 != 0 && rows_minus_1 < MaxRows ? static_cast<uint8_t>(rows_minus_1 + 1) : 25;
  const uint16_t segment = screen.monochrome ? 0xB000 : 0xB800;
  screen.cells = Memory() + pc::FarPtr{segment, BdaWord(bda::PageStart)}.Linear();
  screen.blink_enabled = (BdaByte(bda::ModeControl) & BlinkEnabledBit) != 0;
  const uint8_t page = BdaByte(bda::ActivePage) & 7;
  const uint16_t position = BdaWord(static_cast<uint16_t>(bda::CursorPositions + page * 2));
  screen.cursor_column = static_cast<uint8_t>(position & 0xFF);
  screen.cursor_row = static_cast<uint8_t>(position >> 8);
  screen.cursor_shape = BdaWord(bda::CursorShape);
  const uint16_t height = BdaWord(bda::CharHeight);
  screen.char_height = height != 0 && height <= 32 ? static_cast<uint8_t>(height) : 16;
  screen.dac = DacShown();
  return screen;
}

}  // namespace host
