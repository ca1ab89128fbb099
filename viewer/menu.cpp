// The menu: start-up, the key loop with its dispatch, and the exit sequence.
#include "viewer/menu.h"

#include "viewer/ansi.h"
#include "viewer/current_path.h"
#include "viewer/display/console.h"
#include "viewer/display/cursor.h"
#include "viewer/display/fast_write.h"
#include "viewer/display/palette.h"
#include "viewer/file_list.h"
#include "viewer/screens/help.h"
#include "viewer/screens/stored_screens.h"
#include "viewer/show_file.h"
#include "viewer/status.h"

namespace viewer {

MenuState Menu;

namespace {

constexpr uint16_t FadeSteps = 30;
constexpr uint8_t MaskColumn = 39;
constexpr uint8_t ListColour = 15;
constexpr uint8_t HighlightColour = 1;
constexpr char DefaultMask[] = "*.ANS";

void SetDefaultMask(MenuState& menu) { menu.FileMask.Assign(DefaultMask, sizeof DefaultMask - 1); }

}  // namespace

void SetStartValues(MenuState& menu) {
  menu.Running = true;
  menu.SelectedEntry = 1;
  menu.WindowRow = FirstListRow;
  menu.TopOffset = 0;
  menu.FileCount = 0;
  menu.ScreenMode = Resolution80x25;
  menu.ScrollDelay = 0;
  SetDefaultMask(menu);
  menu.CurrentPath.length = 0;
}

void RunViewer() {
  console::Start();
  InitFastWrite();
  StartCursor();
  StartPalette();

  SetStartValues(Menu);
  ReadCurrentPath(Menu);

  ShowInitialScreen(Menu);
  while (Menu.Running) {
    RedrawMenu(Menu);
    DispatchKey(Menu, console::ReadKey());
  }
  LeaveViewer(Menu);
}

void ShowInitialScreen(MenuState& menu) {
  SetCursor(CursorHidden);
  ReadPalette(menu.SavedPalette);
  FadeOut(FadeSteps, menu.SavedPalette);
  ScanFiles(menu, Files);
  console::Clear();
  DrawStoredScreen(MainScreen);
  FadeIn(FadeSteps, menu.SavedPalette);
  ShowInitialStatusFields(menu);
}

void RedrawMenu(MenuState& menu) {
  SetCursor(CursorHidden);
  // Unpadded: a longer mask runs over the text that follows it.
  WriteAt(MaskColumn, StatusRow, 14, 7, menu.FileMask);
  console::SetForeground(ListColour);
  console::SetBackground(0);
  const int16_t last_row = menu.FileCount > ListWindowRows
                               ? LastListRow
                               : static_cast<int16_t>(FirstListRow - 1 + menu.FileCount);
  for (int16_t row = FirstListRow; row <= last_row; ++row) {
    DrawListRow(Files, row, static_cast<int16_t>(row - (FirstListRow - 1) + menu.TopOffset),
                ListColour);
  }
  console::SetForeground(HighlightColour);
  console::SetBackground(0);
  DrawListRow(Files, menu.WindowRow, menu.SelectedEntry, HighlightColour);
}

void DispatchKey(MenuState& menu, uint8_t code) {
  // A function or cursor key comes as 0, then its scan code: the 0 only
  // causes one more pass, and the scan code acts by its value, so "H", "P",
  // ";" to "?" typed as characters act as the keys themselves.
  switch (code) {
    case KeyUp:
      MoveUp(menu);
      break;
    case KeyDown:
      MoveDown(menu);
      break;
    case KeyEnter:
      ShowFile(menu, Files, Ansi);
      break;
    case KeyF1:
      SetCursor(CursorHidden);
      ShowHelpScreen();
      RedrawStatusFields(menu);
      break;
    case KeyF5:
      ToggleResolution(menu);
      break;
    case KeyF2:
      PromptPath(menu);
      RescanFiles(menu, Files);
      break;
    case KeyF4:
      StepSpeed(menu);
      break;
    case KeyF3:
      PromptMask(menu);
      if (menu.FileMask.length == 0) SetDefaultMask(menu);
      RescanFiles(menu, Files);
      break;
    case KeyEsc:
      menu.Running = false;
      break;
    default:
      break;
  }
}

void LeaveViewer(MenuState& menu) {
  ReadPalette(menu.SavedPalette);
  FadeOut(FadeSteps, menu.SavedPalette);
  console::Clear();
  DrawStoredScreen(ClosingScreen);
  FadeIn(FadeSteps, menu.SavedPalette);
  // The caller ends the program with exit code 0; the cursor exit action
  // puts the start-up shape back.
}

}  // namespace viewer
