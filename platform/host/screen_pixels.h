// The virtual PC's screen as pixels: text modes from a bitmap font in
// 9-pixel cells, mode 13h through the DAC. For the window and the browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/text_screen.h"

namespace host {

// A bitmap font of 256 glyphs, 8 pixels wide, one byte a row.
struct BitmapFont {
  int height = 0;
  std::vector<uint8_t> glyphs;  // 256 * height bytes
};

// A PSF1 or PSF2 console font (uncompressed bytes) of glyphs 8 pixels wide;
// false with `error` saying why (`name` names the font in it).
bool ParsePsfFont(const std::vector<uint8_t>& data, const char* name, BitmapFont& font,
                  std::string& error);

// The two fonts the text modes use: 16 lines (25 rows) and 8 lines (50).
struct TextFonts {
  BitmapFont font16, font8;
};

// Makes `fonts` usable whatever was loaded: an 8x16 font that is missing
// or of another height becomes blank glyphs; the 8x8 one, when missing, is
// the 8x16 one squeezed, and otherwise takes 9Bh, 9Dh and AFh from it (no
// installed 8x8 font is CP437 throughout: these three differ).
void CompleteFonts(TextFonts& fonts);

// 0xFFRRGGBB of DAC entry `index` (6-bit components widened to 8 bits).
uint32_t DacColour(const uint8_t* dac, uint8_t index);

// The picture of the screen, 0xFFRRGGBB pixels row by row.
struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

// Mode 13h: the 320x200 frame at A000:0000 through the DAC.
void PaintGraphics(const uint8_t* frame, const uint8_t* dac, Picture& picture);

// A text screen: 9-pixel cells of the font's height (8 or 16 lines),
// line graphics (C0h-DFh) repeating their eighth column into the ninth,
// colours through the attribute palette and the DAC, blinking text and the
// cursor at `now_ns` in the VGA's rhythm (32 and 16 frames at 70 Hz).
void PaintText(const ScreenImage& screen, const TextFonts& fonts, uint64_t now_ns, Picture& picture);

// The cursor's phase (bit 0) and blinking text's (bit 1) at `now_ns`: the
// text picture changes with them and with nothing else of the clock.
unsigned BlinkPhases(uint64_t now_ns);
// Which of those phases `screen` shows: bit 0 while its cursor is drawn
// (not switched off, on the screen), bit 1 while blinking is on and a
// cell has the blink bit.
unsigned BlinkingParts(const ScreenImage& screen);
// When BlinkPhases next changes after `now_ns`.
uint64_t NextBlinkChangeNs(uint64_t now_ns);

}  // namespace host
