// The selection arithmetic of the list window: pure functions of the menu
// state.
#pragma once

#include "viewer/menu_state.h"

namespace viewer {

// The highlight moves within rows 17 to 21 and the list scrolls by one entry
// when it would leave them; at the ends of the list nothing moves.
void MoveUp(MenuState& menu);
void MoveDown(MenuState& menu);

}  // namespace viewer
