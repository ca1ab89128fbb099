// The picture, the scope and the end screen, straight to video memory and
// the DAC.
#include "intro/display.h"

#include "intro/data.h"
#include "platform/pc.h"

namespace intro {
namespace {

constexpr uint16_t GraphicsSegment = 0xA000;
constexpr uint16_t TextSegment = 0xB800;

pc::FarPtr InData(uint16_t record_offset) {
  return pc::FarPtr{ImageDataSegment(),
                    static_cast<uint16_t>(layout::DataRecordOffset + record_offset)};
}

}  // namespace

uint16_t PictureSegment() {
  return static_cast<uint16_t>(Intro.image_segment + layout::PictureParagraph);
}

uint16_t ImageDataSegment() {
  return static_cast<uint16_t>(Intro.image_segment + layout::DataParagraph);
}

void SetUpDisplay() {
  pc::bios::SetVideoMode(0x13);  // 320 x 200, 256 colours; cleared to colour 0
  const pc::FarPtr palette = InData(offsetof(DataSegmentRecord, PicturePalette));
  pc::Out8(pc::ports::DacWriteIndex, 0);
  for (uint16_t i = 0; i < PaletteBytes; ++i) pc::Out8(pc::ports::DacData, pc::Peek8(palette + i));
  pc::MoveFar(pc::FarPtr{GraphicsSegment, PictureFirstByte},
              pc::FarPtr{PictureSegment(), PictureFirstByte},
              static_cast<uint16_t>(ScreenBytes - PictureFirstByte));
  for (uint16_t k = 0; k < SampleRows / 2; ++k) {
    const auto offset = static_cast<uint16_t>((ScopeTopRow + k) * 320);
    Data.RowOffsets[2 * k] = offset;
    Data.RowOffsets[2 * k + 1] = offset;
  }
}

// Kept out of line, so the column loop has the registers to itself.
__attribute__((noinline)) void DrawScopeFrame() {
  const uint16_t picture = PictureSegment();
  const uint8_t* ring = OutputRing();
  // Everything a column needs is read before its port and video writes,
  // which the compiler must not move memory accesses across.
  for (uint16_t x = 0; x < ScreenColumns; ++x) {
    const uint16_t p = Data.DotPositions[x];
    const uint8_t v = ring[x];
    const auto q = static_cast<uint16_t>(Data.RowOffsets[v] + x);
    Data.DotPositions[x] = q;
    pc::Poke8(pc::FarPtr{GraphicsSegment, p}, pc::Peek8(pc::FarPtr{picture, p}));
    pc::Out8(pc::ports::DacWriteIndex, 0);
    pc::Out8(pc::ports::DacData, v);  // the DAC keeps the low six bits: red = v mod 64
    pc::Out8(pc::ports::DacData, 0);
    pc::Out8(pc::ports::DacData, 0);
    pc::Poke8(pc::FarPtr{GraphicsSegment, q}, DotColour);
  }
}

void ShowEndScreen() {
  pc::MoveFar(pc::FarPtr{TextSegment, 0}, InData(offsetof(DataSegmentRecord, EndScreen)),
              EndScreenBytes);
  pc::bios::SetCursorPosition(EndCursorRow, 0);
}

}  // namespace intro
