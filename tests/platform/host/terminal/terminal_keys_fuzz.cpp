// Terminal input is whatever the terminal (or a paste) sends: the decoder
// must take any bytes, split anywhere, at any times, without failing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/terminal/terminal_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::KeyDecoder decoder;
  std::vector<host::TerminalKey> keys;
  uint64_t now_ms = 0;
  size_t at = 0;
  // Each chunk: a length byte (low 4 bits), a time step byte, then the bytes.
  while (at + 2 <= size) {
    const size_t length = data[at] & 0x0F;
    now_ms += data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    decoder.Feed(data + at, take, now_ms, keys);
    at += take;
    decoder.Expire(now_ms, keys);
  }
  decoder.Expire(now_ms + host::KeyDecoder::EscTimeoutMs, keys);
  if (decoder.Waiting()) __builtin_trap();  // the timeout always empties it
  for (const host::TerminalKey& key : keys) {
    if (!key.is_break && key.code == 0) __builtin_trap();  // no empty key codes
  }
  return 0;
}
