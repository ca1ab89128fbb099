// The help page of F1.
#pragma once

namespace viewer {

// Clears, draws the help page, reads one key code, clears and draws the menu
// frame again.
void ShowHelpScreen();

}  // namespace viewer
