// System control port B (61h): bit 0 gates timer channel 2, bit 1 drives
// the speaker; both set is the speaker sounding. Quirk of the model,
// intended: bit 4 toggles on every read (the memory refresh toggles it
// every 15 us), so a loop that waits on it always moves on.
#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint8_t SpeakerOn = 0x03;  // timer 2 gate + speaker data

struct SpeakerState {
  uint8_t value = 0;
  bool refresh = false;
};

uint8_t SpeakerIn(SpeakerState& sp, uint16_t) {
  sp.refresh = !sp.refresh;
  return static_cast<uint8_t>((sp.value & 0x0F) | (sp.refresh ? 0x10 : 0));
}

// True when this write starts the speaker sounding.
bool SpeakerOut(SpeakerState& sp, uint8_t next) {
  const bool was_on = (sp.value & SpeakerOn) == SpeakerOn;
  sp.value = next;
  return !was_on && (sp.value & SpeakerOn) == SpeakerOn;
}

void SpeakerBusOut(SpeakerState& sp, uint16_t, uint8_t value) {
  if (SpeakerOut(sp, value)) CurrentFrontEnd().Beep();
}

SpeakerState speaker;
DevicePorts<SpeakerState, SpeakerIn, SpeakerBusOut> speaker_ports{speaker};

}  // namespace

void ResetSpeaker() {
  speaker = SpeakerState{};
  AttachPorts(pc::ports::SpeakerControl.number, 1, speaker_ports);
}

}  // namespace host
