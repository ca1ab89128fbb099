// The status line (row 23 of the menu screen) and the option prompts.
#pragma once

#include "viewer/menu_state.h"

namespace viewer {

constexpr uint8_t StatusRow = 23;

// "Fast", "80x25" and CurrentPath, as the start-up screen writes them.
void ShowInitialStatusFields(const MenuState& menu);
void ShowSpeed(MenuState& menu);
void ShowPath(const MenuState& menu);
void ShowResolution(const MenuState& menu);
// ShowSpeed, ShowPath, ShowResolution.
void RedrawStatusFields(MenuState& menu);

void StepSpeed(MenuState& menu);         // F4
void ToggleResolution(MenuState& menu);  // F5
void PromptPath(MenuState& menu);        // F2; the caller rescans
void PromptMask(MenuState& menu);        // F3; the caller rescans

}  // namespace viewer
