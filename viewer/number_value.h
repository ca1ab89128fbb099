// The number value of a text: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, up to the end of the text.
#pragma once

#include <cstdint>

namespace viewer {

// Anything else, an empty text, a decimal value outside the signed 32-bit
// range and a hexadecimal value of more than 32 bits give 0.
int32_t NumberValue(const char* t, uint8_t length);

}  // namespace viewer
