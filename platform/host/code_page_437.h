// Code page 437 glyphs as Unicode and UTF-8, both ways.
#pragma once

#include <cstdint>

namespace host {

// The UTF-8 bytes of the glyph the PC shows for `byte`.
const char* Cp437Utf8(uint8_t byte);
char32_t Cp437CodePoint(uint8_t byte);
// The code page 437 byte showing `code_point`, or -1 if none does.
int Cp437FromCodePoint(char32_t code_point);

}  // namespace host
