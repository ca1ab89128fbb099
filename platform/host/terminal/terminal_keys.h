// Bytes a terminal sends for keys, decoded into PC BIOS key codes.
//
// Pure: the caller reads the terminal and supplies the time, so a table of
// byte forms tests it without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

struct TerminalKey {
  uint16_t code;  // BIOS key code: scan code high, character low
  bool is_break;  // Ctrl-C, which the PC sees as Ctrl-Break (code unused)
  bool operator==(const TerminalKey&) const = default;
};

// The union of the forms xterm, urxvt, st, kitty, tmux and the Linux
// console send: CSI and SS3 sequences, the Linux console's ESC [ [ A..E,
// Esc alone after a quiet time, Esc + key as Alt + key, UTF-8 text mapped
// back to code page 437.
class KeyDecoder {
 public:
  // An Esc with nothing after it for this long is the Esc key.
  static constexpr uint64_t EscTimeoutMs = 30;

  // Decodes the bytes read at `now_ms`; an unfinished sequence waits for
  // more bytes or for Expire.
  void Feed(const uint8_t* bytes, size_t count, uint64_t now_ms, std::vector<TerminalKey>& keys);
  // Ends a sequence that has waited EscTimeoutMs: a lone Esc is the Esc key,
  // an unfinished longer sequence is dropped.
  void Expire(uint64_t now_ms, std::vector<TerminalKey>& keys);
  bool Waiting() const { return length_ != 0; }

 private:
  // Decodes what is buffered; false when the start of the buffer is an
  // unfinished sequence.
  bool DecodeOne(std::vector<TerminalKey>& keys);
  void Drop(size_t count);

  static constexpr size_t MaxPending = 32;
  uint8_t pending_[MaxPending] = {};
  size_t length_ = 0;
  uint64_t last_byte_ms_ = 0;
};

// The PC key code of a printable ASCII character, with its US scan code.
uint16_t AsciiKeyCode(uint8_t character);

}  // namespace host
