// The current drive and directory as the status line shows them.
#pragma once

#include "viewer/menu_state.h"

namespace viewer {

// CurrentPath := drive letter, colon, backslash, then the directory without
// a trailing backslash.
void ReadCurrentPath(MenuState& menu);

}  // namespace viewer
