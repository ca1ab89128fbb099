// The Sound Blaster 16's DSP at 220h on IRQ 7 and DMA channel 1, as the rest
// of the virtual PC sees it.
#pragma once

#include <cstdint>

namespace host {

constexpr uint16_t SoundBlasterBase = 0x220;
constexpr uint8_t SoundBlasterIrq = 7;
constexpr uint8_t SoundBlasterDma = 1;

// Power-on state: the DSP idle, speaker off, nothing playing.
void ResetSoundBlaster();

// Plays the samples that fall due by `now_ns`: takes them from DMA, hands
// them to the front end (FrontEnd::Sound) and raises IRQ 7 at the end of
// every block. Called by every idle step of the machine.
void SoundBlasterAdvance(uint64_t now_ns);

}  // namespace host
