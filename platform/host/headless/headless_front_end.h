// The front end of scripted runs: no person, keys from a script given at the
// program's keyboard polls, snapshots and standard output into a folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/front_end.h"

namespace host {

// One line of a script (a text file, one step per line, # starts a comment):
//   snap NAME   write NAME.SNP (NAME: 1-8 of A-Z 0-9), go on at the same poll
//   key K       one key; ends this poll's steps. K: Esc Enter Up Down Left
//               Right Home End PgUp PgDn Insert Delete Backspace Tab F1..F10,
//               a printable character as 'c', or a code as 0x011B
//   text STRING the characters of STRING (the rest of the line), one a poll
//   break       Ctrl-Break; ends this poll's steps
//   polls N     N polls pass with nothing given (polls 0 passes none)
// Steps are taken at keyboard polls (INT 16h 00h/01h/10h/11h) that find the
// BIOS ring empty; when the program ends normally, the snap steps that come
// next are taken then.
struct ScriptStep {
  enum class Kind : uint8_t { Snap, Key, Text, Break, Polls };
  Kind kind;
  uint16_t code = 0;     // Key
  uint32_t count = 0;    // Polls
  std::string argument;  // Snap: the name; Text: the characters
};

using Script = std::vector<ScriptStep>;

// False with `error` naming the line and what is wrong.
bool ParseScript(const std::string& text, Script& script, std::string& error);
// A key as a script names it (see above).
bool ParseKeyName(const std::string& name, uint16_t& code);
// The BIOS code of a printable character typed on a US keyboard.
uint16_t KeyCodeOfCharacter(char character);

// A snapshot of the machine as it is now, in the common format:
// "SNAP", u8 version 1, u8 mode (0040:0049), u8 columns, u8 rows (25 in
// mode 13h), u8 cursor column and row, u16 cursor shape (0060), u16 text
// bytes T, u16 flags (bit 0 DAC follows, bit 1 mode 13h frame follows), T
// bytes of the visible text page (VisibleScreen), 768 DAC bytes read
// through 3C7h/3C9h, and in mode 13h the 64000 bytes of A000:0000.
// Little-endian.
std::vector<uint8_t> TakeSnapshot();

class HeadlessFrontEnd : public FrontEnd {
 public:
  // Results go to `out_folder` (which must exist): NAME.SNP, STDOUT.TXT,
  // and SOUND.RAW (the card's samples, unsigned 8-bit mono at the rate the
  // program set, no header) when the run played any.
  HeadlessFrontEnd(Script script, std::string out_folder, double timeout_s);
  ~HeadlessFrontEnd() override;

  void Present(bool) override {}
  void PollInput() override;
  void Beep() override {}
  void Finish() override;
  // A normal end takes the snap steps that come next in the script, on the
  // screen the program left.
  void ProgramEnded(int exit_code) override;
  void KeyboardPolledEmpty() override;
  void StandardOutput(const char* bytes, size_t count) override;
  // Kept for SOUND.RAW, written by Finish when anything was played.
  void Sound(const uint8_t* samples, size_t count, uint32_t rate_hz) override;

  // False once writing a result failed; `Error` says which.
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  size_t StepsLeft() const { return script_.size() - next_step_; }

 private:
  void CheckTimeout();
  void WriteSnapshot(const std::string& name);

  Script script_;
  size_t next_step_ = 0;
  std::string pending_text_;  // characters of a text step still to give
  size_t pending_at_ = 0;
  uint32_t polls_to_skip_ = 0;
  std::string out_folder_;
  int stdout_fd_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  std::string error_;
  std::vector<uint8_t> sound_;  // unsigned 8-bit mono, as the card played it
  bool sound_written_ = false;
};

// EXIT.TXT: the exit code in decimal, or "timeout", and a newline.
bool WriteExitFile(const std::string& out_folder, int result);

}  // namespace host
