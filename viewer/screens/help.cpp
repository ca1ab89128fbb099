// The help page of F1.
#include "viewer/screens/help.h"

#include "viewer/display/console.h"
#include "viewer/screens/stored_screens.h"

namespace viewer {

void ShowHelpScreen() {
  console::Clear();
  DrawStoredScreen(HelpScreen);
  // One read: a function or cursor key gives its 0 here, and its scan code
  // is left for the menu loop.
  console::ReadKey();
  console::Clear();
  DrawStoredScreen(MainScreen);
}

}  // namespace viewer
