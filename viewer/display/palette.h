// Palette fades on the VGA DAC.
#pragma once

#include <cstdint>

namespace viewer {

constexpr uint16_t DacBytes = 768;  // 256 colours, red, green, blue, 6 bits each

// Start-up of the group.
void StartPalette();

void ReadPalette(uint8_t (&palette)[DacBytes]);
// steps + 1 frames, each started at a vertical retrace; steps >= 1.
void FadeIn(uint16_t steps, const uint8_t (&palette)[DacBytes]);
void FadeOut(uint16_t steps, const uint8_t (&palette)[DacBytes]);

}  // namespace viewer
