// System control port B (61h): bit 0 gates timer channel 2, bit 1 drives
// the speaker; both set is the speaker sounding. Bit 4 toggles on every
// read, as the memory refresh does, for the loops that wait on it.
#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint16_t PortB = 0x61;
constexpr uint8_t SpeakerOn = 0x03;  // timer 2 gate + speaker data

class Speaker : public PortDevice {
 public:
  uint8_t value = 0;
  bool refresh = false;

  uint8_t In8(uint16_t) override {
    refresh = !refresh;
    return static_cast<uint8_t>((value & 0x0F) | (refresh ? 0x10 : 0));
  }

  void Out8(uint16_t, uint8_t next) override {
    bool was_on = (value & SpeakerOn) == SpeakerOn;
    value = next;
    if (!was_on && (value & SpeakerOn) == SpeakerOn) CurrentFrontEnd().Beep();
  }
};

Speaker speaker;

}  // namespace

void ResetSpeaker() {
  speaker = Speaker{};
  AttachPorts(PortB, 1, speaker);
}

}  // namespace host
