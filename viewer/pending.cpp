// Stand-ins for the screens, fades, cursor, direct writes and status line
// until their own files take over: each does the least that keeps the menu
// usable (a cleared screen instead of a stored one, no fade, no prompt).
#include "platform/pc.h"
#include "viewer/display/console.h"
#include "viewer/display/cursor.h"
#include "viewer/display/fast_write.h"
#include "viewer/display/palette.h"
#include "viewer/screens/crunched.h"
#include "viewer/screens/help.h"
#include "viewer/screens/stored_screens.h"
#include "viewer/status.h"

namespace viewer {

// ------------------------------------------------------------ Screens
// No stored pictures yet: drawing one leaves the cleared screen.
const CrunchedScreen MainScreen{nullptr, 0};
const CrunchedScreen HelpScreen{nullptr, 0};
const CrunchedScreen ClosingScreen{nullptr, 0};

void DecodeCrunchedScreen(const uint8_t*, pc::FarPtr, uint16_t) {}

void ShowHelpScreen() {
  console::Clear();
  DrawStoredScreen(HelpScreen);
  console::ReadKey();
  console::Clear();
  DrawStoredScreen(MainScreen);
}

// ------------------------------------------------------------ Palette
// No fades: the DAC keeps its colours.
void StartPalette() {}
void ReadPalette(uint8_t (&)[DacBytes]) {}
void FadeIn(uint16_t, const uint8_t (&)[DacBytes]) {}
void FadeOut(uint16_t, const uint8_t (&)[DacBytes]) {}

// ------------------------------------------------------------- Cursor
uint16_t SavedCursorShape = 0;

bool IsMonochrome() { return pc::bios::GetVideoState().mode == 7; }
uint16_t ReadCursorShape() { return pc::bios::GetCursor().shape; }
void WriteCursorShape(uint16_t shape) { pc::bios::SetCursorShape(shape); }

void SetCursor(uint8_t mode) {
  if (mode == CursorHidden) WriteCursorShape(0x2000);
  if (mode == CursorRestore) WriteCursorShape(SavedCursorShape);
}

void RestoreCursorAtExit() { SetCursor(CursorRestore); }

void StartCursor() {
  pc::AddExitAction(RestoreCursorAtExit);
  SavedCursorShape = ReadCursorShape();
}

// ------------------------------------------------------- Direct writes
// Plain stores into the colour text page, no snow wait.
void InitFastWrite() {}
bool IsEgaOrVga() { return true; }

uint8_t MakeAttribute(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>(background * 16 | foreground);
}

void WriteAtAttr(uint8_t column, uint8_t row, uint8_t attribute, const char* chars,
                 uint8_t length) {
  pc::FarPtr at{0xB800, static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2)};
  for (uint8_t i = 0; i < length; ++i, at = at + 2) {
    pc::Poke16(at, static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(chars[i])));
  }
}

void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             const char* chars, uint8_t length) {
  WriteAtAttr(column, row, MakeAttribute(foreground, background), chars,
              length < 80 ? length : 80);
}

void WriteCentred(uint8_t left, uint8_t right, uint8_t row, uint8_t foreground,
                  uint8_t background, const char* chars, uint8_t length) {
  const int16_t cut = length < 80 ? length : 80;
  const int16_t width = static_cast<int16_t>(right - left + 1);
  const uint8_t column =
      cut >= width ? left : static_cast<uint8_t>(left + (width - cut) / 2);
  WriteAt(column, row, foreground, background, chars, static_cast<uint8_t>(cut));
}

// -------------------------------------------------------- Status line
// The fields are written; the prompts take no input yet.
namespace {
constexpr uint8_t FieldForeground = 14;
constexpr uint8_t FieldBackground = 7;
constexpr uint8_t PathColumn = 11;
constexpr uint8_t SpeedColumn = 54;
constexpr uint8_t ResolutionColumn = 75;

void WriteField(uint8_t column, const char* text) {
  uint8_t length = 0;
  while (text[length] != 0) ++length;
  WriteAt(column, StatusRow, FieldForeground, FieldBackground, text, length);
}
}  // namespace

void ShowInitialStatusFields(const MenuState& menu) {
  WriteField(SpeedColumn, "Fast");
  WriteField(ResolutionColumn, "80x25");
  ShowPath(menu);
}

void ShowSpeed(MenuState& menu) {
  if (menu.ScrollDelay == 9) menu.ScrollDelay = 0;
  WriteField(SpeedColumn, menu.ScrollDelay == 3 ? "Medium  " : menu.ScrollDelay == 6 ? "Slow   " : "Fast   ");
}

void ShowPath(const MenuState& menu) {
  WriteAt(PathColumn, StatusRow, FieldForeground, FieldBackground, menu.CurrentPath);
}

void ShowResolution(const MenuState& menu) {
  WriteField(ResolutionColumn, menu.ScreenMode == Resolution80x50 ? "80x50" : "80x25");
}

void RedrawStatusFields(MenuState& menu) {
  ShowSpeed(menu);
  ShowPath(menu);
  ShowResolution(menu);
}

void StepSpeed(MenuState& menu) {
  menu.ScrollDelay = static_cast<uint16_t>(menu.ScrollDelay + 3);
  ShowSpeed(menu);
}

void ToggleResolution(MenuState& menu) {
  if (menu.ScreenMode == Resolution80x50) {
    menu.ScreenMode = Resolution80x25;
  } else if (menu.ScreenMode == Resolution80x25) {
    menu.ScreenMode = Resolution80x50;
  }
  ShowResolution(menu);
}

void PromptPath(MenuState&) {}
void PromptMask(MenuState&) {}

}  // namespace viewer
