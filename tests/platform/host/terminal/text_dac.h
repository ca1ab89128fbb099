// The VGA's text-mode DAC as the frame tests expect it: entries 0-63 as
// the EGA's rgbRGB colours (2/3 for the primary bit, 1/3 for the secondary).
#pragma once

#include <array>
#include <cstdint>

namespace terminal_test {

inline std::array<uint8_t, 768> DefaultDac() {
  std::array<uint8_t, 768> dac{};
  for (int i = 0; i < 64; ++i) {
    dac[i * 3] = static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    dac[i * 3 + 1] = static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    dac[i * 3 + 2] = static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
  }
  return dac;
}

}  // namespace terminal_test
