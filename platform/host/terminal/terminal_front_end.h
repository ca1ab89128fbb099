// The terminal front end: the virtual PC's text screen in the terminal the
// program was started from, and that terminal's keys as PC keys.
//
// Raw mode on /dev/tty, the alternate screen, a cell diff written once per
// frame. The terminal is restored on every way out: Finish, exit, the
// termination and crash signals, suspend (and set up again on resume).
// The program's standard output is held while the screen is ours and
// written to the real standard output once the terminal is restored.
//
// Colours: 24-bit, 256 or 16, chosen from COLORTERM and TERM, or forced
// by the program's --colours 16|256|24bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host/front_end.h"
#include "platform/host/terminal/terminal_frame.h"
#include "platform/host/terminal/terminal_keys.h"

namespace host {

// The one-line notice a terminal smaller than the PC's screen shows on its
// last row, saying how to see the whole screen; empty when it is big enough.
std::string SizeNotice(int screen_columns, int screen_rows, int terminal_columns,
                       int terminal_rows);

class TerminalFrontEnd : public FrontEnd {
 public:
  // `colours`: "16", "256" or "24bit" to force a depth; nullptr to choose.
  explicit TerminalFrontEnd(const char* colours = nullptr);
  ~TerminalFrontEnd() override;

  // Takes over the terminal; false (with errno) when there is none.
  bool Open();

  void Present(bool force) override;
  void PollInput() override;
  void Beep() override;
  void Finish() override;
  // Whatever the exit code (a normal end, Ctrl-Break's "^C", a run-time
  // error), the last screen stays in the terminal's main screen, where DOS
  // would have left it on the display; a run that timed out leaves nothing.
  void ProgramEnded(int exit_code) override { leave_screen_ = exit_code >= 0; }
  void StandardOutput(const char* bytes, size_t count) override;

  ColourDepth Depth() const { return renderer_.Depth(); }
  // Bytes written to the terminal for frames so far, and the frames.
  uint64_t Frames() const { return frames_; }

 private:
  void TakeTerminalSize();

  FrameRenderer renderer_;
  KeyDecoder decoder_;
  std::string frame_;
  std::vector<TerminalKey> keys_;
  // Keys decoded but not yet in the BIOS ring, which holds only 15: a
  // paste or fast typing waits here instead of being dropped.
  std::deque<uint16_t> typed_ahead_;
  int columns_ = 80;
  int rows_ = 25;
  uint64_t last_present_ms_ = 0;
  uint64_t last_poll_ms_ = 0;
  bool presented_ = false;
  std::string notice_;  // the size notice in force, empty when none
  bool notice_due_ = true;  // the terminal was cleared since it was drawn
  bool leave_screen_ = false;
  uint64_t frames_ = 0;
};

}  // namespace host
