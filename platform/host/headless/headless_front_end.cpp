// Scripted runs: script parsing, the steps at keyboard polls, snapshots.
#include "platform/host/headless/headless_front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/host/machine.h"
#include "platform/host/pc_keys.h"
#include "platform/host/terminal/terminal_keys.h"
#include "platform/host/text_screen.h"

namespace host {
namespace {

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A comment begins at a '#' that is not the character of a quoted key.
std::string StripComment(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
      i += 2;
      continue;
    }
    if (text[i] == '#') return text.substr(0, i);
  }
  return text;
}

bool ValidSnapName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  // DOS opens a device for these names, whatever the extension: the
  // snapshot would never reach the disk in DOSBox.
  static const char* const Devices[] = {"CON", "NUL", "AUX", "PRN", "COM1", "COM2", "COM3",
                                        "COM4", "LPT1", "LPT2", "LPT3", "EMMXXXX0"};
  for (const char* device : Devices) {
    if (name == device) return false;
  }
  return true;
}

bool ParseNumber(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = ::write(fd, bytes, count);
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// Written under a temporary name and renamed, so a result file is whole or
// absent.
bool WriteFileAtomically(const std::string& path, const uint8_t* bytes, size_t count) {
  std::string temporary = path + ".part";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes, count);
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

uint16_t KeyCodeOfCharacter(char character) {
  return AsciiKeyCode(static_cast<uint8_t>(character));
}

bool ParseKeyName(const std::string& name, uint16_t& code) {
  for (const PcKey& key : PcKeys) {
    if (*key.script_name != 0 && name == key.script_name) {
      code = key.code;
      return true;
    }
  }
  if (name.size() == 3 && name[0] == '\'' && name[2] == '\'' && name[1] >= 0x20 &&
      name[1] <= 0x7E) {
    code = KeyCodeOfCharacter(name[1]);
    return true;
  }
  if (name.size() >= 3 && name.size() <= 6 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    uint32_t value = 0;
    for (size_t i = 2; i < name.size(); ++i) {
      char c = name[i];
      uint32_t digit;
      if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
      else return false;
      value = value * 16 + digit;
    }
    code = static_cast<uint16_t>(value);
    return true;
  }
  return false;
}

bool ParseScript(const std::string& text, Script& script, std::string& error) {
  script.clear();
  size_t start = 0;
  for (int line_number = 1; start <= text.size(); ++line_number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    size_t space = trimmed.find_first_of(" \t");
    std::string word = trimmed.substr(0, space);
    std::string rest = space == std::string::npos ? "" : trimmed.substr(space + 1);
    auto fail = [&](const char* what) {
      error = "line " + std::to_string(line_number) + ": " + what + ": " + trimmed;
      return false;
    };
    ScriptStep step{};
    if (word == "text") {
      // The string is the rest of the line as written, one blank after the word.
      std::string raw = line.substr(line.find("text") + 4);
      if (!raw.empty() && (raw[0] == ' ' || raw[0] == '\t')) raw.erase(0, 1);
      if (raw.empty()) return fail("text needs characters");
      step.kind = ScriptStep::Kind::Text;
      step.argument = raw;
      script.push_back(step);
      if (end == text.size()) break;
      continue;
    }
    std::string argument = Trim(StripComment(rest));
    if (word == "snap") {
      if (!ValidSnapName(argument)) return fail("snapshot names are 1-8 of A-Z and 0-9, not a device name");
      step.kind = ScriptStep::Kind::Snap;
      step.argument = argument;
    } else if (word == "key") {
      if (!ParseKeyName(argument, step.code)) return fail("unknown key");
      step.kind = ScriptStep::Kind::Key;
    } else if (word == "break") {
      if (!argument.empty()) return fail("break takes nothing");
      step.kind = ScriptStep::Kind::Break;
    } else if (word == "polls") {
      if (!ParseNumber(argument, step.count)) return fail("polls needs a count");
      step.kind = ScriptStep::Kind::Polls;
    } else {
      return fail("unknown step");
    }
    script.push_back(step);
    if (end == text.size()) break;
  }
  return true;
}

std::vector<uint8_t> TakeSnapshot() {
  const ScreenImage screen = VisibleScreen();
  const uint8_t mode = BdaByte(bda::VideoMode);
  const bool graphics = mode == 0x13;
  const uint8_t rows = graphics ? 25 : screen.rows;
  const uint16_t text_bytes = graphics ? 0 : static_cast<uint16_t>(rows * screen.columns * 2);
  std::vector<uint8_t> out = {'S', 'N', 'A', 'P', 1, mode, screen.columns, rows,
                              screen.cursor_column, screen.cursor_row};
  Put16(out, screen.cursor_shape);
  Put16(out, text_bytes);
  Put16(out, static_cast<uint16_t>(0x0001 | (graphics ? 0x0002 : 0)));
  out.insert(out.end(), screen.cells, screen.cells + text_bytes);
  // Read through the ports, as the program would, so an adapter without a
  // DAC shows what its bus gives.
  pc::Out8(pc::ports::DacReadIndex, 0);
  for (int i = 0; i < 768; ++i) out.push_back(pc::In8(pc::ports::DacData));
  if (graphics) {
    const uint8_t* frame = At(pc::FarPtr{0xA000, 0});
    out.insert(out.end(), frame, frame + 64000);
  }
  return out;
}

HeadlessFrontEnd::HeadlessFrontEnd(Script script, std::string out_folder, double timeout_s)
    : script_(std::move(script)), out_folder_(std::move(out_folder)) {
  deadline_ = std::chrono::steady_clock::now() +
              std::chrono::microseconds(static_cast<int64_t>(timeout_s * 1e6));
  ::unlink((out_folder_ + "/SOUND.RAW").c_str());  // a stale one must not pass for this run's
  std::string path = out_folder_ + "/STDOUT.TXT";
  stdout_fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (stdout_fd_ < 0) error_ = "cannot write " + path + ": " + std::strerror(errno);
}

HeadlessFrontEnd::~HeadlessFrontEnd() { Finish(); }

void HeadlessFrontEnd::ProgramEnded(int exit_code) {
  if (exit_code < 0) return;  // a timeout: the screen is not the program's last
  while (next_step_ < script_.size() && script_[next_step_].kind == ScriptStep::Kind::Snap) {
    WriteSnapshot(script_[next_step_++].argument);
  }
}

void HeadlessFrontEnd::Finish() {
  if (stdout_fd_ >= 0) {
    ::close(stdout_fd_);
    stdout_fd_ = -1;
  }
  if (!sound_.empty() && !sound_written_) {
    sound_written_ = true;
    std::string path = out_folder_ + "/SOUND.RAW";
    if (!WriteFileAtomically(path, sound_.data(), sound_.size())) error_ = "cannot write " + path;
  }
}

void HeadlessFrontEnd::Sound(const uint8_t* samples, size_t count, uint32_t) {
  sound_.insert(sound_.end(), samples, samples + count);
}

void HeadlessFrontEnd::CheckTimeout() {
  if (std::chrono::steady_clock::now() >= deadline_) EndRun(RunTimedOut);
}

void HeadlessFrontEnd::PollInput() { CheckTimeout(); }

void HeadlessFrontEnd::StandardOutput(const char* bytes, size_t count) {
  if (stdout_fd_ < 0) return;
  if (!WriteAll(stdout_fd_, reinterpret_cast<const uint8_t*>(bytes), count)) {
    error_ = "cannot write " + out_folder_ + "/STDOUT.TXT";
  }
}

void HeadlessFrontEnd::WriteSnapshot(const std::string& name) {
  std::vector<uint8_t> bytes = TakeSnapshot();
  std::string path = out_folder_ + "/" + name + ".SNP";
  if (!WriteFileAtomically(path, bytes.data(), bytes.size())) {
    error_ = "cannot write " + path;
  }
}

void HeadlessFrontEnd::KeyboardPolledEmpty() {
  CheckTimeout();
  if (pending_at_ < pending_text_.size()) {
    PushKey(KeyCodeOfCharacter(pending_text_[pending_at_++]));
    return;
  }
  if (polls_to_skip_ > 0) {
    --polls_to_skip_;
    return;
  }
  while (next_step_ < script_.size()) {
    const ScriptStep& step = script_[next_step_++];
    switch (step.kind) {
      case ScriptStep::Kind::Snap:
        WriteSnapshot(step.argument);
        continue;  // more steps at the same poll
      case ScriptStep::Kind::Key:
        PushKey(step.code);
        return;
      case ScriptStep::Kind::Text:
        pending_text_ = step.argument;
        pending_at_ = 1;
        PushKey(KeyCodeOfCharacter(pending_text_[0]));
        return;
      case ScriptStep::Kind::Break:
        BreakKey();
        return;
      case ScriptStep::Kind::Polls:
        if (step.count == 0) continue;
        polls_to_skip_ = step.count - 1;  // this poll is the first of them
        return;
    }
  }
}

bool WriteExitFile(const std::string& out_folder, int result) {
  char text[16];
  int length = result == RunTimedOut ? std::snprintf(text, sizeof text, "timeout\n")
                                     : std::snprintf(text, sizeof text, "%d\n", result);
  return WriteFileAtomically(out_folder + "/EXIT.TXT", reinterpret_cast<uint8_t*>(text),
                             static_cast<size_t>(length));
}

}  // namespace host
