// Direct writes into text video memory: the segment of the video mode, and
// on a CGA each cell stored during a horizontal retrace so that the screen
// shows no snow.
#include "viewer/display/fast_write.h"

#include "platform/pc.h"

namespace viewer {

namespace {

constexpr uint8_t DisplayDisabled = 0x01;
constexpr uint8_t VerticalRetrace = 0x08;
constexpr uint16_t RowBytes = 160;
constexpr uint8_t MaxWriteLength = 80;

// Set once by InitFastWrite.
struct FastWriteState {
  uint16_t VideoSegment = 0xB800;
  bool SnowCheck = false;
  pc::FarPtr Target{0xB800, 0};
};

FastWriteState Writes;

uint16_t VideoMode() { return pc::bios::GetVideoState().mode; }

void StoreWithoutSnow(pc::FarPtr at, uint16_t cell) {
  pc::DisableInterrupts();
  for (;;) {
    const uint8_t status = pc::In8(pc::ports::InputStatusColour);
    if ((status & VerticalRetrace) != 0) break;
    if ((status & DisplayDisabled) != 0) continue;  // wait out this blank
    while ((pc::In8(pc::ports::InputStatusColour) & DisplayDisabled) == 0) {
    }
    break;
  }
  pc::Poke16(at, cell);
  pc::EnableInterrupts();
}

}  // namespace

pc::FarPtr TextPage() { return Writes.Target; }

bool IsEgaOrVga() {
  pc::Regs r{};
  r.ax = 0x1C00;  // VGA: size of the save/restore state buffer
  r.cx = 0x0007;
  pc::Interrupt(0x10, r);
  if (r.al == 0x1C) return true;

  r = pc::Regs{};
  r.ax = 0x1200;  // VGA: video addressing
  r.bl = 0x32;
  pc::Interrupt(0x10, r);
  if (r.al == 0x12) return true;

  r = pc::Regs{};
  r.ah = 0x12;  // EGA: information
  r.bl = 0x10;
  r.cx = 0xFFFF;
  pc::Interrupt(0x10, r);
  return r.cx != 0xFFFF;
}

void InitFastWrite() {
  if (VideoMode() == 7) {
    Writes.VideoSegment = 0xB000;
    Writes.SnowCheck = false;
  } else {
    Writes.VideoSegment = 0xB800;
    Writes.SnowCheck = !IsEgaOrVga();
  }
  Writes.Target = pc::FarPtr{Writes.VideoSegment, 0};
}

uint8_t MakeAttribute(uint8_t foreground, uint8_t background) {
  // Unmasked on purpose: a foreground above 15 spills into the background
  // bits, a background of 8-15 sets the blink bit.
  return static_cast<uint8_t>((background * 16) | foreground);
}

void WriteAtAttr(uint8_t column, uint8_t row, uint8_t attribute, const char* chars,
                 uint8_t length) {
  pc::FarPtr at = Writes.Target +
                  static_cast<uint16_t>((row - 1) * RowBytes + (column - 1) * 2);
  for (uint8_t i = 0; i < length; ++i, at = at + 2) {
    const uint16_t cell = static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(chars[i]));
    if (Writes.SnowCheck) {
      StoreWithoutSnow(at, cell);
    } else {
      pc::Poke16(at, cell);
    }
  }
}

void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             const char* chars, uint8_t length) {
  WriteAtAttr(column, row, MakeAttribute(foreground, background), chars,
              length < MaxWriteLength ? length : MaxWriteLength);
}

void WriteCentred(uint8_t left, uint8_t right, uint8_t row, uint8_t foreground,
                  uint8_t background, const char* chars, uint8_t length) {
  const int16_t cut = length < MaxWriteLength ? length : MaxWriteLength;
  const int16_t width = static_cast<int16_t>(right - left + 1);
  // A text as wide as the field or wider is neither centred nor cut.
  const uint8_t column = cut >= width ? left : static_cast<uint8_t>(left + (width - cut) / 2);
  WriteAt(column, row, foreground, background, chars, static_cast<uint8_t>(cut));
}

}  // namespace viewer
