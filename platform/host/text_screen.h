// The visible text screen of the virtual PC, as every front end shows it.
#pragma once

#include <cstdint>

namespace host {

// The VGA attribute controller's palette after a text mode set: text colour
// to DAC entry (colour 6 is brown, DAC 14h; 8-15 are 38h-3Fh).
inline constexpr uint8_t DefaultAttributePalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                       0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The PC's screen at one moment, as the video hardware holds it.
struct ScreenImage {
  const uint8_t* cells = nullptr;  // character, attribute pairs, row by row
  uint8_t mode = 3;         // the BIOS mode, without its keep-memory bit
  uint8_t columns = 80;
  uint8_t rows = 25;
  bool text = true;         // false in graphics modes: shown blank
  bool monochrome = false;  // mode 7: attributes are MDA intensities
  bool blink_enabled = true;  // attribute bit 7 blinks (else a bright background)
  const uint8_t* dac = nullptr;      // 256 entries of 6-bit red, green, blue, as shown (DacShown)
  const uint8_t* palette = DefaultAttributePalette;  // 16 attribute palette entries
  uint8_t cursor_column = 0;  // 0-based, on the active page
  uint8_t cursor_row = 0;
  uint16_t cursor_shape = 0x0607;  // start line high, end line low; bit 13 hides
  uint8_t char_height = 16;
};

// The screen the video hardware shows now, from the BIOS data area: the
// active page of B800h (B000h in mode 7), its columns and rows (odd values
// read as 80 and 25), the cursor of the active page, the DAC.
ScreenImage VisibleScreen();

}  // namespace host
