// Showing one file of the list as ANSI art, byte by byte.
#pragma once

#include "viewer/ansi.h"
#include "viewer/file_list.h"
#include "viewer/menu_state.h"

namespace viewer {

// Shows entry SelectedEntry in the text mode of ScreenMode at ScrollDelay ms
// per byte, until the end of its text or a key; then waits for a key and
// brings the menu screen back. Changes none of the menu state.
void ShowFile(MenuState& menu, FileList& files, AnsiState& ansi);

}  // namespace viewer
