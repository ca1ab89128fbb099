// The run-length coded form of an 80-column colour text screen, expanded
// straight into video memory.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace viewer {

// Expands `count` bytes from `source` into text video memory from
// `destination`; a count of 0 writes nothing.
void DecodeCrunchedScreen(const uint8_t* source, pc::FarPtr destination, uint16_t count);

}  // namespace viewer
