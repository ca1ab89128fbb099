// The Sound Blaster 16's DSP (220h, IRQ 7 unless the run options place it
// elsewhere) on DMA channel 1, as the rest of the virtual PC sees it.
#pragma once

#include <cstdint>

namespace host {

constexpr uint16_t SoundBlasterBase = 0x220;  // the usual jumper settings
constexpr uint8_t SoundBlasterIrq = 7;
constexpr uint8_t SoundBlasterDma = 1;

// Plays the samples that fall due by `now_ns`: takes them from DMA, hands
// them to the front end (FrontEnd::Sound) and raises its IRQ at the end of
// every block. Called by every idle step of the machine.
// On the wall clock an advance plays at most MaxCatchUpNs of samples: a
// host that was busy elsewhere for longer (a loaded machine) makes the card
// skip the rest, as a DMA underrun would, rather than play on through
// buffer halves the program has had no chance to refill. A polling loop
// has about two idle steps between its looks at the DMA count (that read
// and its key check), so twice this stays under half of a 2048-byte ring
// at 22 kHz (46 ms).
void SoundBlasterAdvance(uint64_t now_ns);
constexpr uint64_t MaxCatchUpNs = 20'000'000;

// True while the DSP is putting out samples (a DMA transfer running).
bool SoundBlasterPlaying();

}  // namespace host
