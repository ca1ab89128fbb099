// The selection arithmetic of the list window, in signed 16-bit numbers.
#include "viewer/selection.h"

namespace viewer {

void MoveUp(MenuState& menu) {
  menu.WindowRow = static_cast<int16_t>(menu.WindowRow - 1);
  menu.SelectedEntry = static_cast<int16_t>(menu.SelectedEntry - 1);
  if (menu.WindowRow < FirstListRow) menu.TopOffset = static_cast<int16_t>(menu.TopOffset - 1);
  if (menu.SelectedEntry < 1) menu.SelectedEntry = 1;
  if (menu.WindowRow < FirstListRow) menu.WindowRow = FirstListRow;
  if (menu.TopOffset < 1) menu.TopOffset = 0;
}

void MoveDown(MenuState& menu) {
  // An empty list has no entry below the first row to move to: the
  // highlight stays on row 17.
  if (menu.FileCount < 1) return;
  menu.WindowRow = static_cast<int16_t>(menu.WindowRow + 1);
  menu.SelectedEntry = static_cast<int16_t>(menu.SelectedEntry + 1);
  if (menu.FileCount > ListWindowRows) {
    if (menu.WindowRow > LastListRow) menu.TopOffset = static_cast<int16_t>(menu.TopOffset + 1);
    if (menu.WindowRow > LastListRow) menu.WindowRow = LastListRow;
    if (menu.SelectedEntry >= menu.FileCount) menu.SelectedEntry = menu.FileCount;
    if (menu.TopOffset > menu.FileCount - ListWindowRows) {
      menu.TopOffset = static_cast<int16_t>(menu.FileCount - ListWindowRows);
    }
  } else {
    const int16_t last_row = static_cast<int16_t>(menu.FileCount + FirstListRow - 1);
    if (menu.WindowRow > last_row) menu.TopOffset = static_cast<int16_t>(menu.TopOffset + 1);
    if (menu.WindowRow > last_row) menu.WindowRow = last_row;
    if (menu.SelectedEntry > menu.FileCount) menu.SelectedEntry = menu.FileCount;
    if (menu.TopOffset > 0) menu.TopOffset = 0;
  }
}

}  // namespace viewer
