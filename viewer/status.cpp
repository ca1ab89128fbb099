// The status line (row 23 of the menu screen) and the prompts of F2 and F3.
// Field texts are written as they are: a text longer than its field runs
// over what follows on the row, and a shorter one leaves the rest.
#include "viewer/status.h"

#include "platform/pc.h"
#include "viewer/current_path.h"
#include "viewer/display/console.h"
#include "viewer/display/cursor.h"
#include "viewer/display/fast_write.h"

namespace viewer {

namespace {

constexpr uint8_t FieldForeground = 14;  // yellow
constexpr uint8_t FieldBackground = 7;   // on light grey
constexpr uint8_t PathColumn = 11;
constexpr uint8_t MaskColumn = 39;
constexpr uint8_t SpeedColumn = 54;
constexpr uint8_t ResolutionColumn = 75;

constexpr uint16_t MediumDelay = 3;
constexpr uint16_t SlowDelay = 6;
constexpr uint16_t DelayStep = 3;
constexpr uint16_t DelayPastSlow = 9;

// What the path prompt hands to the system: its first 127 characters.
constexpr uint8_t PathCallLength = 127;

struct PromptState {
  Text<255> PathInput;  // what was typed at the path prompt
};

PromptState Prompts;

template <uint16_t N>
void WriteField(uint8_t column, const char (&text)[N]) {
  WriteAt(column, StatusRow, FieldForeground, FieldBackground, text, N - 1);
}

void SetFieldColours() {
  console::SetForeground(FieldForeground);
  console::SetBackground(FieldBackground);
}

template <uint16_t N>
void WriteConsoleText(const char (&text)[N]) {
  console::WriteText(text, N - 1);
}

uint8_t UpperCase(char c) {
  return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// True when the current directory became what `path` names.
bool ChangeDirectory(const Text<255>& path) {
  if (path.length == 0) return true;
  char call[PathCallLength + 1];
  const uint8_t length = path.length < PathCallLength ? path.length : PathCallLength;
  for (uint8_t i = 0; i < length; ++i) call[i] = path.chars[i];
  call[length] = 0;

  if (length >= 2 && call[1] == ':') {
    // Not a letter: a drive number no system has, so the check below fails.
    const uint8_t drive = static_cast<uint8_t>(UpperCase(call[0]) - 'A');
    pc::dos::SelectDrive(drive);
    if (pc::dos::CurrentDrive() != drive) return false;
    if (length == 2) return true;
  }
  return pc::dos::ChangeDirectory(call).Ok();
}

}  // namespace

void ShowInitialStatusFields(const MenuState& menu) {
  WriteField(SpeedColumn, "Fast");
  WriteField(ResolutionColumn, "80x25");
  ShowPath(menu);
}

void ShowSpeed(MenuState& menu) {
  if (menu.ScrollDelay == DelayPastSlow) menu.ScrollDelay = 0;
  // Each label covers the letters of the others.
  if (menu.ScrollDelay == MediumDelay) {
    WriteField(SpeedColumn, "Medium  ");
  } else if (menu.ScrollDelay == SlowDelay) {
    WriteField(SpeedColumn, "Slow   ");
  } else {
    WriteField(SpeedColumn, "Fast   ");
  }
}

void ShowPath(const MenuState& menu) {
  WriteAt(PathColumn, StatusRow, FieldForeground, FieldBackground, menu.CurrentPath);
}

void ShowResolution(const MenuState& menu) {
  if (menu.ScreenMode == Resolution80x25) WriteField(ResolutionColumn, "80x25");
  if (menu.ScreenMode == Resolution80x50) WriteField(ResolutionColumn, "80x50");
}

void RedrawStatusFields(MenuState& menu) {
  ShowSpeed(menu);
  ShowPath(menu);
  ShowResolution(menu);
}

void StepSpeed(MenuState& menu) {
  menu.ScrollDelay = static_cast<uint16_t>(menu.ScrollDelay + DelayStep);
  ShowSpeed(menu);
}

void ToggleResolution(MenuState& menu) {
  if (menu.ScreenMode == Resolution80x50) {
    menu.ScreenMode = Resolution80x25;
    WriteField(ResolutionColumn, "80x25");
  } else if (menu.ScreenMode == Resolution80x25) {
    menu.ScreenMode = Resolution80x50;
    WriteField(ResolutionColumn, "80x50");
  }
}

void PromptMask(MenuState& menu) {
  // Only five blanks: the rest of a longer earlier mask stays on screen.
  WriteField(MaskColumn, "     ");
  SetFieldColours();
  console::MoveCursor(MaskColumn, StatusRow);
  SetCursor(CursorRestore);
  char line[console::MaxLine];
  const uint8_t length = console::ReadLine(line);
  menu.FileMask.Assign(line, length);
  console::SetForeground(7);
  console::SetBackground(0);
  // The cursor stays visible until the menu loop hides it.
}

void PromptPath(MenuState& menu) {
  SetFieldColours();
  console::MoveCursor(PathColumn, StatusRow);
  WriteConsoleText("             ");  // the 13 columns of the field
  console::MoveCursor(PathColumn, StatusRow);
  char line[console::MaxLine];
  const uint8_t length = console::ReadLine(line);
  Prompts.PathInput.Assign(line, length);

  // Every step is tried; a refusal shows the message until a key.
  if (!ChangeDirectory(Prompts.PathInput)) {
    console::MoveCursor(PathColumn, StatusRow);
    WriteConsoleText("Cannot find directory");
    console::ReadKey();
    console::MoveCursor(PathColumn, StatusRow);
    WriteConsoleText("                     ");
  }

  ReadCurrentPath(menu);
  ShowPath(menu);
  console::SetBackground(0);
  console::SetForeground(7);
}

}  // namespace viewer
