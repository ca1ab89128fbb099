// The VGA DAC: 256 entries of 6-bit red, green and blue behind 3C7h-3C9h.
//
// Writing 3C8h sets the write index; writing 3C7h sets the read index and
// puts the write index one above it. 3C9h then takes or gives red, green,
// blue in turn; after blue the index in use moves on to the next entry
// (255 wraps to 0). One component counter serves both directions and
// restarts when either index is set. A written component lands in its
// entry at once, so an unfinished triplet changes the components it got.
// 3C8h reads back the write index; 3C7h reads 3 after a read index was set,
// 0 after a write index. Entries hold 6 bits: the top two bits of a write
// are lost. (Measured against DOSBox, port by port.) The PEL mask at 3C6h
// is ANDed with every pixel value before the look-up; it does not change
// what 3C9h reads.
#include <cstring>

#include "platform/host/internal.h"

namespace host {
namespace {

enum class DacMode : uint8_t { Write, Read };

struct DacState {
  uint8_t entries[768] = {};
  uint8_t shown[768] = {};  // entries through the PEL mask, made when asked for
  uint8_t read_index = 0;
  uint8_t write_index = 0;
  uint8_t component = 0;  // 0 red, 1 green, 2 blue
  uint8_t pel_mask = 0xFF;
  DacMode mode = DacMode::Write;
};

uint8_t DacIn(DacState& d, uint16_t port) {
  switch (port) {
    case pc::ports::DacPelMask.number:
      return d.pel_mask;
    // Quirk of the VGA, kept: 3 after a read index, 0 after a write index.
    case pc::ports::DacReadIndex.number:
      return d.mode == DacMode::Read ? 0x03 : 0x00;
    case pc::ports::DacWriteIndex.number:
      return d.write_index;
    case pc::ports::DacData.number: {
      uint8_t value = d.entries[d.read_index * 3 + d.component];
      if (++d.component == 3) {
        d.component = 0;
        ++d.read_index;
      }
      return value;
    }
    default:
      return 0xFF;
  }
}

void DacOut(DacState& d, uint16_t port, uint8_t value) {
  switch (port) {
    case pc::ports::DacPelMask.number:
      d.pel_mask = value;
      return;
    case pc::ports::DacReadIndex.number:  // quirk of the VGA, kept: the write index goes one above
      d.read_index = value;
      d.write_index = static_cast<uint8_t>(value + 1);
      d.component = 0;
      d.mode = DacMode::Read;
      return;
    case pc::ports::DacWriteIndex.number:
      d.write_index = value;
      d.component = 0;
      d.mode = DacMode::Write;
      return;
    case pc::ports::DacData.number:  // lands at once: an unfinished triplet changes what it got
      d.entries[d.write_index * 3 + d.component] = value & 0x3F;
      if (++d.component == 3) {
        d.component = 0;
        ++d.write_index;
      }
      return;
    default:
      return;
  }
}


DacState dac;
DevicePorts<DacState, DacIn, DacOut> dac_ports{dac};

// The 64 colours of the EGA palette: index bits 5-0 are r g b R G B, the
// capitals worth 2Ah and the small ones 15h.
void EgaColour(uint8_t i, uint8_t out[3]) {
  out[0] = static_cast<uint8_t>((i & 0x04 ? 0x2A : 0) + (i & 0x20 ? 0x15 : 0));
  out[1] = static_cast<uint8_t>((i & 0x02 ? 0x2A : 0) + (i & 0x10 ? 0x15 : 0));
  out[2] = static_cast<uint8_t>((i & 0x01 ? 0x2A : 0) + (i & 0x08 ? 0x15 : 0));
}

// The VGA BIOS's 256-colour palette: the 16 CGA colours, 16 greys, then
// 9 rings of 24 hues (3 intensities times 3 saturations), then black.
void Mode13Palette(uint8_t* out) {
  static constexpr uint8_t Cga[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
      {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
      {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
      {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
  static constexpr uint8_t Greys[16] = {0, 5, 8, 11, 14, 17, 20, 24,
                                        28, 32, 36, 40, 45, 50, 56, 63};
  // Per ring: the five levels from the darkest component to the brightest.
  static constexpr uint8_t Levels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // The hue wheel as level numbers of red, green, blue: blue, magenta, red,
  // yellow, green, cyan and back.
  static constexpr uint8_t Wheel[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
      {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
      {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
      {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  std::memset(out, 0, 768);
  std::memcpy(out, Cga, sizeof Cga);
  for (int i = 0; i < 16; ++i) std::memset(out + (16 + i) * 3, Greys[i], 3);
  for (int ring = 0; ring < 9; ++ring) {
    for (int hue = 0; hue < 24; ++hue) {
      uint8_t* entry = out + (32 + ring * 24 + hue) * 3;
      for (int c = 0; c < 3; ++c) entry[c] = Levels[ring][Wheel[hue][c]];
    }
  }
}

}  // namespace

void ResetDac(Adapter adapter) {
  dac = DacState{};
  DacLoadDefaults(adapter == Adapter::Mda ? 0x07 : 0x03);
  // Only a VGA has the DAC on the bus; the others' colours are fixed, which
  // the entries still describe for the front ends.
  if (adapter == Adapter::Vga) AttachPorts(pc::ports::DacPelMask.number, 4, dac_ports);
}

// A text mode loads the first 64 entries only; the rest keep what they held.
// The mode set also opens the PEL mask again (FFh), as the VGA BIOS does.
void DacLoadDefaults(uint8_t mode) {
  dac.pel_mask = 0xFF;
  if (mode == 0x13) {
    Mode13Palette(dac.entries);
    return;
  }
  for (uint8_t i = 0; i < 64; ++i) {
    uint8_t* entry = &dac.entries[i * 3];
    if (mode == 0x07) {  // monochrome greys: bits 3 and 4 each raise the level
      static constexpr uint8_t Levels[3] = {0x00, 0x2A, 0x3F};
      std::memset(entry, Levels[((i >> 3) & 1) + ((i >> 4) & 1)], 3);
    } else {
      EgaColour(i, entry);
    }
  }
}

void DacSet(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  dac.entries[index * 3] = red & 0x3F;
  dac.entries[index * 3 + 1] = green & 0x3F;
  dac.entries[index * 3 + 2] = blue & 0x3F;
}

void DacGet(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = dac.entries[index * 3];
  green = dac.entries[index * 3 + 1];
  blue = dac.entries[index * 3 + 2];
}

const uint8_t* DacEntries() { return dac.entries; }

const uint8_t* DacShown() {
  if (dac.pel_mask == 0xFF) return dac.entries;
  for (int i = 0; i < 256; ++i) std::memcpy(dac.shown + i * 3, dac.entries + (i & dac.pel_mask) * 3, 3);
  return dac.shown;
}

}  // namespace host
