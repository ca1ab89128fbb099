// Direct writes into text video memory, with explicit colours; the console's
// cursor and colours are left alone.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "viewer/text.h"

namespace viewer {

// Start-up of the group: picks the video segment and the snow wait.
void InitFastWrite();

// The first cell of the text page the direct writes go to: B000h:0 in the
// monochrome mode, B800h:0 otherwise (B800h:0 before InitFastWrite).
pc::FarPtr TextPage();
bool IsEgaOrVga();
uint8_t MakeAttribute(uint8_t foreground, uint8_t background);
void WriteAtAttr(uint8_t column, uint8_t row, uint8_t attribute, const char* chars,
                 uint8_t length);
// Uses at most the first 80 characters.
void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             const char* chars, uint8_t length);
// Centres the text between the two columns, both included; a text as wide as
// the field or wider starts at the left column.
void WriteCentred(uint8_t left, uint8_t right, uint8_t row, uint8_t foreground,
                  uint8_t background, const char* chars, uint8_t length);

template <uint8_t N>
void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             const Text<N>& text) {
  WriteAt(column, row, foreground, background, text.chars, text.length);
}

template <uint8_t N>
void WriteCentred(uint8_t left, uint8_t right, uint8_t row, uint8_t foreground,
                  uint8_t background, const Text<N>& text) {
  WriteCentred(left, right, row, foreground, background, text.chars, text.length);
}

}  // namespace viewer
