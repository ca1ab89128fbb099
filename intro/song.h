// The music as output samples: the module that LoadModule read (its header
// in the data segment, patterns and samples in DOS memory, in file order)
// rendered as unsigned 8-bit mono at the mix rate. One of two renderers is
// linked: the intro's own replayer on DOS, libxmp on Linux.
#pragma once

#include <cstdint>

#include "intro/sample_memory.h"

namespace intro {

// Binds the renderer to the module and puts the song at its start (speed
// 6, tempo 125, tables for the rate). False if the renderer cannot take it.
bool StartSong(const uint8_t* header, uint16_t header_bytes, LinearAddress data,
               uint32_t data_bytes, uint16_t rate_hz);

// The next `count` samples of the song (128 is silence); silence when no
// song is bound.
void RenderSong(uint8_t* out, uint16_t count);

// Forgets the module (its memory is about to be freed).
void EndSong();

}  // namespace intro
