// Input status register 1 (3DAh colour, 3BAh monochrome): bit 3 is the
// vertical retrace, bit 0 is set while the beam is outside the displayed
// area (horizontal or vertical blanking). Both follow the machine clock
// through the adapter's frame timing.
#include "platform/host/internal.h"

namespace host {
namespace {

// One frame: `lines` scan lines, of which `displayed` show the picture; the
// vertical retrace pulse covers `retrace_lines` from `retrace_start`; the
// picture fills `display_percent` of each line.
struct FrameTiming {
  uint32_t frame_hz;
  uint32_t lines;
  uint32_t displayed;
  uint32_t retrace_start;
  uint32_t retrace_lines;
  uint32_t display_percent;
};

// VGA 400-line modes (text and mode 13h): 449 lines at 70 Hz, retrace at
// lines 412-413, 640 of 800 pixel clocks displayed.
constexpr FrameTiming VgaTiming{70, 449, 400, 412, 2, 80};
constexpr FrameTiming EgaTiming{60, 366, 350, 350, 2, 80};
constexpr FrameTiming CgaTiming{60, 262, 200, 224, 16, 78};
constexpr FrameTiming MdaTiming{50, 370, 350, 354, 16, 82};

struct VgaStatusState {
  FrameTiming timing = VgaTiming;
  uint64_t last_read_ns = 0;
};

uint8_t Status(const VgaStatusState& v, uint64_t now_ns) {
  const FrameTiming& timing = v.timing;
  // Position in the frame in units of 1/1e9 frame, then line and column.
  uint64_t phase = (now_ns * timing.frame_hz) % 1'000'000'000ull;
  uint64_t line_phase = phase * timing.lines;
  uint64_t line = line_phase / 1'000'000'000ull;
  uint64_t in_line_percent = (line_phase % 1'000'000'000ull) / 10'000'000ull;
  bool retrace = line >= timing.retrace_start &&
                 line < timing.retrace_start + timing.retrace_lines;
  bool blank = line >= timing.displayed || in_line_percent >= timing.display_percent;
  return static_cast<uint8_t>((retrace ? 0x08 : 0) | (blank ? 0x01 : 0));
}

uint64_t PulseNs(const VgaStatusState& v) {
  const FrameTiming& timing = v.timing;
  return uint64_t{timing.retrace_lines} * 1'000'000'000ull / (uint64_t{timing.lines} * timing.frame_hz);
}

uint64_t SinceRetraceStart(const VgaStatusState& v, uint64_t now_ns) {
  const FrameTiming& timing = v.timing;
  const uint64_t frame = 1'000'000'000ull;  // phase units in one frame
  const uint64_t phase = (now_ns * timing.frame_hz) % frame;
  const uint64_t start = uint64_t{timing.retrace_start} * frame / timing.lines;
  return ((phase + frame - start) % frame) / timing.frame_hz;
}

uint8_t VgaStatusIn(VgaStatusState& v, uint64_t now, bool wall_clock) {
  const uint64_t previous = v.last_read_ns;
  v.last_read_ns = now;
  // Quirk of the model, intended: on the wall clock the host can pause
  // the program (a front end drawing, the page taking its turn) for
  // longer than a retrace pulse lasts. A read after a pause that held a
  // whole pulse sees the retrace, as the program, polling on, would
  // have; so a retrace wait does not lose a frame to the host. On the
  // virtual clock reads are microseconds apart and never skip a pulse.
  if (wall_clock && previous != 0 && now > previous) {
    const uint64_t since = SinceRetraceStart(v, now);
    if (now - previous > since && since >= PulseNs(v)) return 0x08 | 0x01;
  }
  return Status(v, now);
}

uint8_t VgaStatusBusIn(VgaStatusState& v, uint16_t) {
  Wait(StatusReadCostUs);
  return VgaStatusIn(v, NowNs(), CurrentClock() == ClockKind::Real);
}

void FeatureControlOut(VgaStatusState&, uint16_t, uint8_t) {}  // nothing here

VgaStatusState status;
DevicePorts<VgaStatusState, VgaStatusBusIn, FeatureControlOut> status_ports{status};

}  // namespace

uint64_t SinceRetraceStartNs(uint64_t now_ns) { return SinceRetraceStart(status, now_ns); }

uint64_t NextRetraceStartNs(uint64_t at_ns) {
  const uint64_t since = SinceRetraceStart(status, at_ns);
  return since == 0 ? at_ns : at_ns - since + 1'000'000'000ull / status.timing.frame_hz;
}

void ResetVgaStatus(Adapter adapter) {
  status = VgaStatusState{};
  switch (adapter) {
    case Adapter::Vga: status.timing = VgaTiming; break;
    case Adapter::Ega: status.timing = EgaTiming; break;
    case Adapter::Cga: status.timing = CgaTiming; break;
    case Adapter::Mda: status.timing = MdaTiming; break;
  }
  if (adapter != Adapter::Mda) AttachPorts(pc::ports::InputStatusColour.number, 1, status_ports);
  if (adapter != Adapter::Cga) AttachPorts(pc::ports::InputStatusMono.number, 1, status_ports);
}

}  // namespace host
