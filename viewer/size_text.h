// The size column's text: "1234      bytes".
#pragma once

#include <cstdint>

#include "viewer/text.h"

namespace viewer {

// The size as a signed 32-bit number in decimal, blanks up to 9 characters,
// then " bytes"; cut to 15 characters.
void SizeText(int32_t size, Text<15>& out);

}  // namespace viewer
