// Showing a file: its bytes one at a time through the interpreter, paced by
// ScrollDelay, until the end of its text or a key.
#include "viewer/show_file.h"

#include "platform/pc.h"
#include "viewer/display/console.h"
#include "viewer/display/cursor.h"
#include "viewer/runtime_error.h"
#include "viewer/screens/stored_screens.h"
#include "viewer/status.h"

namespace viewer {

namespace {

constexpr uint8_t EndOfText = 26;  // Ctrl-Z: this byte and all after it are never read
constexpr uint8_t ReadOnly = 0;
constexpr uint16_t ReadBufferBytes = 2048;

// The shown file, read a block at a time.
struct ShownFile {
  uint16_t handle;
  uint16_t next;    // index of the next byte in `buffer`
  uint16_t filled;  // bytes in `buffer`
  uint8_t buffer[ReadBufferBytes];
};

ShownFile Shown;

// The console's mode value when the showing began, 8x8 flag included; the
// menu comes back in it.
uint16_t SavedTextMode;

// The places the showing can fail, as the run-time error report names them.
constexpr CodeLocation OpenFailed{0x0005, 0x0041};
constexpr CodeLocation ReadFailed{0x0005, 0x0087};
constexpr CodeLocation CloseFailed{0x0005, 0x00C2};

[[noreturn]] void Fail(uint16_t error, CodeLocation where) {
  RunTimeError(static_cast<uint8_t>(error), where);
}

// True when a byte is left and it is not the end-of-text mark.
bool MoreText(ShownFile& file) {
  if (file.next == file.filled) {
    const pc::dos::Result read = pc::dos::Read(file.handle, file.buffer, ReadBufferBytes);
    if (!read.Ok()) Fail(read.error, ReadFailed);
    file.filled = static_cast<uint16_t>(read.value);
    file.next = 0;
    if (file.filled == 0) return false;
  }
  return file.buffer[file.next] != EndOfText;
}

}  // namespace

void ShowFile(MenuState& menu, FileList& files, AnsiState& ansi) {
  // An empty list names no file: Enter then does nothing.
  if (menu.FileCount < 1 || menu.SelectedEntry < 1 || menu.SelectedEntry > menu.FileCount) return;

  console::Clear();
  SavedTextMode = console::ModeValue();
  console::SwitchMode(menu.ScreenMode == Resolution80x50 ? console::ModeColour8x8
                                                         : console::ModeColour);

  // The name without the blanks that pad it to 12 characters.
  const Text<12>& padded = files.names[menu.SelectedEntry];
  char name[NameWidth + 1];
  uint8_t length = padded.length;
  while (length > 0 && padded.chars[length - 1] == ' ') --length;
  for (uint8_t i = 0; i < length; ++i) name[i] = padded.chars[i];
  name[length] = 0;

  const pc::dos::Result opened = pc::dos::Open(name, ReadOnly);
  if (!opened.Ok()) Fail(opened.error, OpenFailed);
  Shown.handle = static_cast<uint16_t>(opened.value);
  Shown.next = 0;
  Shown.filled = 0;
  // A listed name such as CON.ANS or NUL.ANS opens a DOS device, never the
  // file: reading the console would wait for typed lines and other drivers
  // refuse the read, so a device has no text to show.
  const pc::dos::Result info = pc::dos::DeviceInformation(Shown.handle);
  const bool device = info.Ok() && (info.value & pc::dos::InfoIsDevice) != 0;

  while (!device && MoreText(Shown)) {
    InterpretByte(ansi, Shown.buffer[Shown.next++]);
    console::Delay(menu.ScrollDelay);
    if (console::KeyWaiting()) break;  // the key is read below
  }

  const pc::dos::Result closed = pc::dos::Close(Shown.handle);
  if (!closed.Ok()) Fail(closed.error, CloseFailed);

  SetCursor(CursorHidden);
  // Takes the key that stopped the showing, or waits for one. A key with
  // two codes gives its 0 here; the menu loop reads the scan code.
  console::ReadKey();
  console::Clear();
  console::SwitchMode(SavedTextMode);
  DrawStoredScreen(MainScreen);
  RedrawStatusFields(menu);
}

}  // namespace viewer
