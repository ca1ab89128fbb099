// The intro's visuals: the picture in mode 13h with an oscilloscope of
// OutputRing over it and colour 0 following the signal, and the end screen.
#pragma once

#include <cstdint>

namespace intro {

constexpr uint16_t ScopeTopRow = 36;
constexpr uint16_t PictureFirstByte = 3200;  // rows 0 to 9 are not picture
constexpr uint16_t ScreenBytes = 64000;
constexpr uint8_t DotColour = 15;
constexpr uint8_t EndCursorRow = 10;

// The picture's segment, the program's data segment: where the load image
// holds them.
uint16_t PictureSegment();
uint16_t ImageDataSegment();

// Mode 13h, the palette, the picture (rows 10 to 199), RowOffsets.
void SetUpDisplay();

// One frame of the scope from the first 320 bytes of OutputRing: each
// column's previous dot put back from the picture, DAC entry 0 set to the
// column's sample, the new dot drawn in colour 15.
void DrawScopeFrame();

// The end screen into text mode 3's screen memory, the cursor to row 10.
void ShowEndScreen();

}  // namespace intro
