// Palette fades on the VGA DAC: each step scales the whole palette, waits
// for the start of a vertical retrace and uploads the 768 values.
#include "viewer/display/palette.h"

#include "platform/pc.h"
#include "viewer/display/cursor.h"

namespace viewer {

namespace {

constexpr uint8_t VerticalRetrace = 0x08;

struct PaletteGroup {
  uint8_t FadeBuffer[DacBytes];  // the scaled palette of the current fade step
};

PaletteGroup Palette;

// The input status register sits at 3BAh in the monochrome mode and at
// 3DAh otherwise; a monochrome adapter has nothing at 3DAh (the bus reads
// FFh there, retrace for ever).
void WaitForRetraceStart() {
  const pc::Port status = IsMonochrome() ? pc::ports::InputStatusMono : pc::ports::InputStatusColour;
  while ((pc::In8(status) & VerticalRetrace) != 0) {
  }
  while ((pc::In8(status) & VerticalRetrace) == 0) {
  }
}

void ShowStep(int32_t step, uint16_t steps, const uint8_t (&palette)[DacBytes]) {
  for (uint16_t i = 0; i < DacBytes; ++i) {
    const uint32_t product = static_cast<uint32_t>(palette[i]) * static_cast<uint32_t>(step);
    Palette.FadeBuffer[i] = static_cast<uint8_t>(product / steps);  // low byte, rounded down
  }
  WaitForRetraceStart();
  pc::Out8(pc::ports::DacWriteIndex, 0);  // from colour 0; the index moves on by itself
  for (uint16_t i = 0; i < DacBytes; ++i) pc::Out8(pc::ports::DacData, Palette.FadeBuffer[i]);
}

}  // namespace

void StartPalette() {
  for (uint8_t& value : Palette.FadeBuffer) value = 0;
}

void ReadPalette(uint8_t (&palette)[DacBytes]) {
  pc::Out8(pc::ports::DacReadIndex, 0);  // from colour 0, red first
  for (uint16_t i = 0; i < DacBytes; ++i) palette[i] = pc::In8(pc::ports::DacData);
}

// A step count of 0 has no steps to divide by: the fade then shows only its
// last frame. The step count is taken as a signed 16-bit number, so one
// above 32767 makes no frames; the counter itself is wider, so that the
// last step of 32767 ends the loop instead of wrapping round.
void FadeIn(uint16_t steps, const uint8_t (&palette)[DacBytes]) {
  if (steps == 0) {
    ShowStep(1, 1, palette);
    return;
  }
  const int32_t last = static_cast<int16_t>(steps);
  for (int32_t step = 0; step <= last; ++step) ShowStep(step, steps, palette);
}

void FadeOut(uint16_t steps, const uint8_t (&palette)[DacBytes]) {
  if (steps == 0) {
    ShowStep(0, 1, palette);
    return;
  }
  for (int32_t step = static_cast<int16_t>(steps); step >= 0; --step) ShowStep(step, steps, palette);
}

}  // namespace viewer
