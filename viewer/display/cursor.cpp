// The text cursor through the BIOS: the shape in force at start-up is saved
// and put back by an exit action, however the program ends.
#include "viewer/display/cursor.h"

#include "platform/pc.h"

namespace viewer {

uint16_t SavedCursorShape = 0;

namespace {
constexpr uint16_t HiddenShape = 0x2000;
constexpr uint16_t ColourUnderline = 0x0607;
constexpr uint16_t MonoUnderline = 0x0C0D;
}  // namespace

bool IsMonochrome() { return pc::bios::GetVideoState().mode == 7; }

uint16_t ReadCursorShape() {
  const uint16_t shape = pc::bios::GetCursor().shape;
  // Some monochrome BIOSes report the colour default; the real lines are
  // 12 and 13 on the 14-line cell.
  if (shape == ColourUnderline && IsMonochrome()) return MonoUnderline;
  return shape;
}

void WriteCursorShape(uint16_t shape) { pc::bios::SetCursorShape(shape); }

void SetCursor(uint8_t mode) {
  const uint16_t lines = IsMonochrome() ? 13 : 7;
  switch (mode) {
    case CursorUnderline:
      WriteCursorShape(static_cast<uint16_t>((lines - 1) * 256 + lines));
      break;
    case CursorBlock:
      WriteCursorShape(lines);
      break;
    case CursorHidden:
      WriteCursorShape(HiddenShape);
      break;
    case CursorRestore:
      WriteCursorShape(SavedCursorShape);
      break;
    default:
      break;
  }
}

// The exit actions registered before this one run after it.
void RestoreCursorAtExit() { SetCursor(CursorRestore); }

void StartCursor() {
  pc::AddExitAction(RestoreCursorAtExit);
  SavedCursorShape = ReadCursorShape();
}

}  // namespace viewer
