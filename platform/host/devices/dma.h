// The 8237 DMA controller as the device models see it: a device asks for
// bytes on its channel and the controller moves them from memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// A device on `channel` (0-3) takes up to `max` bytes of a memory-to-device
// ("read") transfer into `out`. Returns the bytes moved: fewer when the
// channel is masked, is not programmed for a read transfer, or reached its
// terminal count without auto-initialise (the channel then masks itself).
size_t DmaRead(uint8_t channel, uint8_t* out, size_t max);

}  // namespace host
