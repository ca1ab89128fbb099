// Palette fades on the VGA DAC: each step scales the whole palette, waits
// for the start of a vertical retrace and uploads the 768 values.
#include "viewer/display/palette.h"

#include "platform/pc.h"

namespace viewer {

namespace {

const pc::Port DacReadIndex{0x3C7};
const pc::Port DacWriteIndex{0x3C8};
const pc::Port DacData{0x3C9};
const pc::Port InputStatus{0x3DA};
constexpr uint8_t VerticalRetrace = 0x08;

// The scaled palette of the current fade step.
uint8_t FadeBuffer[DacBytes];

void WaitForRetraceStart() {
  while ((pc::In8(InputStatus) & VerticalRetrace) != 0) {
  }
  while ((pc::In8(InputStatus) & VerticalRetrace) == 0) {
  }
}

void ShowStep(int16_t step, uint16_t steps, const uint8_t (&palette)[DacBytes]) {
  for (uint16_t i = 0; i < DacBytes; ++i) {
    const uint32_t product = static_cast<uint32_t>(palette[i]) * static_cast<uint16_t>(step);
    FadeBuffer[i] = static_cast<uint8_t>(product / steps);
  }
  WaitForRetraceStart();
  pc::Out8(DacWriteIndex, 0);
  for (uint16_t i = 0; i < DacBytes; ++i) pc::Out8(DacData, FadeBuffer[i]);
}

}  // namespace

void StartPalette() {
  for (uint8_t& value : FadeBuffer) value = 0;
}

void ReadPalette(uint8_t (&palette)[DacBytes]) {
  pc::Out8(DacReadIndex, 0);
  for (uint16_t i = 0; i < DacBytes; ++i) palette[i] = pc::In8(DacData);
}

void FadeIn(uint16_t steps, const uint8_t (&palette)[DacBytes]) {
  const int16_t last = static_cast<int16_t>(steps);
  for (int16_t step = 0; step <= last; ++step) ShowStep(step, steps, palette);
}

void FadeOut(uint16_t steps, const uint8_t (&palette)[DacBytes]) {
  for (int16_t step = static_cast<int16_t>(steps); step >= 0; --step) ShowStep(step, steps, palette);
}

}  // namespace viewer
