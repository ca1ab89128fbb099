// The menu: start-up screen, the key loop and its dispatch, the selection
// arithmetic and the exit sequence.
#pragma once

#include <cstdint>

#include "viewer/menu_state.h"
#include "viewer/selection.h"

namespace viewer {

// Key codes as the console's key read gives them: a character, or a 0 and
// then the scan code of a function or cursor key.
constexpr uint8_t KeyUp = 0x48;     // also "H"
constexpr uint8_t KeyDown = 0x50;   // also "P"
constexpr uint8_t KeyEnter = 0x0D;  // also Ctrl+M
constexpr uint8_t KeyF1 = 0x3B;     // ";"
constexpr uint8_t KeyF2 = 0x3C;     // "<"
constexpr uint8_t KeyF3 = 0x3D;     // "="
constexpr uint8_t KeyF4 = 0x3E;     // ">"
constexpr uint8_t KeyF5 = 0x3F;     // "?"
constexpr uint8_t KeyEsc = 0x1B;    // also Ctrl+[

// The whole run: start-up, the initial screen, the key loop, the exit
// sequence. Returns when the program is to end with exit code 0.
void RunViewer();

void ShowInitialScreen(MenuState& menu);
void RedrawMenu(MenuState& menu);
// Carries out the action of one key code; a 0 and unknown codes do nothing.
void DispatchKey(MenuState& menu, uint8_t code);
void LeaveViewer(MenuState& menu);

}  // namespace viewer
