// The module's patterns and samples in far memory, addressed linearly.
//
// The blocks the load takes from DOS hold the module's data on both
// machines (the virtual PC keeps them in its own memory), so the replayer
// and the mixer reach them only through these few calls.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace intro {

// A physical address below 1 MB + 64 KB: segment * 16 + offset.
using LinearAddress = uint32_t;

// The far pointer with the largest segment for a linear address, so that
// up to 65520 bytes from it stay inside one segment.
inline pc::FarPtr FarFromLinear(LinearAddress at) {
  return pc::FarPtr{static_cast<uint16_t>(at >> 4),
                    static_cast<uint16_t>(at & 0x0F)};
}

// At most this many bytes move in one call, so the offset never wraps.
constexpr uint16_t MaxFarCopyBytes = 0xFFF0;

inline void ReadModuleBytes(void* to, LinearAddress from, uint16_t bytes) {
  pc::CopyFromFar(to, FarFromLinear(from), bytes);
}

inline void WriteModuleBytes(LinearAddress to, const void* from,
                             uint16_t bytes) {
  pc::CopyToFar(FarFromLinear(to), from, bytes);
}

inline uint8_t ReadModuleByte(LinearAddress at) {
  return pc::Peek8(FarFromLinear(at));
}

inline void WriteModuleByte(LinearAddress at, uint8_t value) {
  pc::Poke8(FarFromLinear(at), value);
}

}  // namespace intro
