// The menu state: the selection in the list window, the options of the
// status line, the search mask, the current path and the saved palette.
#pragma once

#include <cstdint>

#include "viewer/text.h"

namespace viewer {

// The list window: five screen rows under the box headings.
constexpr int16_t FirstListRow = 17;
constexpr int16_t LastListRow = 21;
constexpr int16_t ListWindowRows = LastListRow - FirstListRow + 1;

// ScreenMode values.
constexpr uint16_t Resolution80x25 = 1;
constexpr uint16_t Resolution80x50 = 2;

constexpr uint16_t PaletteBytes = 768;

struct MenuState {
  bool Running = true;
  // SelectedEntry = WindowRow - 16 + TopOffset; 17 <= WindowRow <= 21;
  // TopOffset >= 0; with a list, SelectedEntry <= FileCount,
  // WindowRow <= 16 + FileCount and TopOffset <= max(0, FileCount - 5).
  int16_t SelectedEntry = 1;
  int16_t WindowRow = FirstListRow;
  int16_t TopOffset = 0;
  int16_t FileCount = 0;
  uint16_t ScreenMode = Resolution80x25;
  uint16_t ScrollDelay = 0;  // ms per byte shown: 0, 3 or 6
  Text<255> FileMask;
  Text<255> CurrentPath;  // "C:\ART", a root as "C:\"
  uint8_t SavedPalette[PaletteBytes] = {};
};

// The one menu state of the run.
extern MenuState Menu;

// Puts the start values into `menu` (CurrentPath is read separately).
void SetStartValues(MenuState& menu);

}  // namespace viewer
