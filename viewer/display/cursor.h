// The text cursor: hidden in the menu, the start-up shape back at exit.
#pragma once

#include <cstdint>

namespace viewer {

// SetCursor modes.
constexpr uint8_t CursorUnderline = 0;
constexpr uint8_t CursorBlock = 1;
constexpr uint8_t CursorHidden = 2;
constexpr uint8_t CursorRestore = 3;  // the shape found at start-up

// Start line in the high byte, end line in the low byte; 0x2000 hides it.
extern uint16_t SavedCursorShape;

bool IsMonochrome();
uint16_t ReadCursorShape();
void WriteCursorShape(uint16_t shape);
// Any other mode changes nothing.
void SetCursor(uint8_t mode);

// Start-up of the group: registers RestoreCursorAtExit as an exit action,
// then saves the shape in force.
void StartCursor();
void RestoreCursorAtExit();

}  // namespace viewer
