// The module's synthesised instruments: 8-bit signed sample data and the
// header fields a four-channel module stores for each of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modgen {

struct Instrument {
  std::string name;              // up to 22 characters
  std::vector<int8_t> data;      // even length
  uint8_t volume = 64;           // 0..64
  uint32_t loop_start = 0;       // bytes, even
  uint32_t loop_length = 0;      // bytes, even; 0 means "not looped"
};

// Sample rate that the drums are designed for: note C-3 (period 214) on a
// PAL machine, 3546895 / 214 Hz. Melodic samples are single- or multi-cycle
// loops, so their pitch follows from the cycle length (see instruments.cpp).
constexpr double DrumRate_hz = 3546895.0 / 214.0;

// The instruments in module order (sample 1 first). Their data lengths add up
// to sample_total_bytes exactly; the crash takes what the others leave.
std::vector<Instrument> MakeInstruments(uint32_t sample_total_bytes);

}  // namespace modgen
