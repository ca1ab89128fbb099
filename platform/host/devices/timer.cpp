// The 8253/8254 timer's channel 0 (IRQ 0, 18.2 Hz as the BIOS sets it) on
// ports 40h-43h; channel 2, the speaker's tone, keeps its count only.
#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint64_t InputHz = 1193182;

struct Channel {
  uint16_t reload = 0;      // 0 counts 65536
  uint8_t access = 3;       // 1 low byte, 2 high byte, 3 low then high
  bool high_next = false;   // the low/high flip-flop
  uint8_t low_written = 0;
  bool latched = false;
  uint16_t latch = 0;
};

struct TimerState {
  Channel channels[3];
  uint64_t period_start_ns = 0;  // where channel 0's count was last loaded
  uint64_t periods = 0;          // periods ended since then
  uint64_t next_end_ns = 0;      // PeriodEndNs(periods + 1): the idle polls' one compare
};

uint32_t Divisor(const TimerState& t) { return t.channels[0].reload ? t.channels[0].reload : 0x10000u; }

uint64_t PeriodEndNs(const TimerState& t, uint64_t k) {
  return t.period_start_ns + k * Divisor(t) * 1'000'000'000ull / InputHz;
}

void Restart(TimerState& t, uint64_t now_ns) {
  t.period_start_ns = now_ns;
  t.periods = 0;
  t.next_end_ns = PeriodEndNs(t, 1);
}

uint16_t Count(const TimerState& t, uint64_t now_ns) {
  uint64_t elapsed = (now_ns - t.period_start_ns) * InputHz / 1'000'000'000ull;
  return static_cast<uint16_t>(Divisor(t) - elapsed % Divisor(t));
}

uint8_t TimerIn(TimerState& t, uint16_t port, uint64_t now_ns) {
  if (port == pc::ports::PitCommand.number) return 0xFF;
  Channel& c = t.channels[port - pc::ports::PitChannel0.number];
  const bool channel0 = port == pc::ports::PitChannel0.number;
  uint16_t value = c.latched ? c.latch : (channel0 ? Count(t, now_ns) : c.reload);
  bool high = c.access == 2;
  if (c.access == 3) {
    high = c.high_next;
    c.high_next = !c.high_next;
  }
  if (c.access != 3 || high) c.latched = false;
  return static_cast<uint8_t>(high ? value >> 8 : value);
}

void TimerOut(TimerState& t, uint16_t port, uint8_t value, uint64_t now_ns) {
  if (port == pc::ports::PitCommand.number) {
    uint8_t channel = value >> 6;
    if (channel == 3) return;  // read-back: not modelled
    Channel& c = t.channels[channel];
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch
      c.latched = true;
      c.latch = channel == 0 ? Count(t, now_ns) : c.reload;
      return;
    }
    c.access = access;
    c.high_next = false;
    return;
  }
  uint8_t channel = static_cast<uint8_t>(port - pc::ports::PitChannel0.number);
  Channel& c = t.channels[channel];
  bool done = true;
  if (c.access == 1) {
    c.reload = value;
  } else if (c.access == 2) {
    c.reload = static_cast<uint16_t>(value << 8);
  } else if (!c.high_next) {
    c.low_written = value;
    c.high_next = true;
    done = false;
  } else {
    c.reload = static_cast<uint16_t>(c.low_written | value << 8);
    c.high_next = false;
  }
  if (done && channel == 0) Restart(t, now_ns);
}

uint8_t TimerBusIn(TimerState& t, uint16_t port) {
  // Reading the count is how programs time things.
  if (port != pc::ports::PitCommand.number) Wait(StatusReadCostUs);
  return TimerIn(t, port, NowNs());
}

void TimerBusOut(TimerState& t, uint16_t port, uint8_t value) { TimerOut(t, port, value, NowNs()); }

TimerState timer;
DevicePorts<TimerState, TimerBusIn, TimerBusOut> timer_ports{timer};

}  // namespace

void ResetTimer() {
  timer = TimerState{};
  Restart(timer, 0);
  AttachPorts(pc::ports::PitChannel0.number, 4, timer_ports);
}

uint64_t TimerNextTickNs() { return timer.next_end_ns; }

void TimerAdvance(uint64_t now_ns) {
  if (now_ns < timer.next_end_ns) return;
  // Quirk of the model, intended: a stalled wall clock (a debugger, a
  // suspended terminal) brings one tick, not a flood: the 8259 would merge
  // them anyway.
  if (now_ns > PeriodEndNs(timer, timer.periods + 64)) {
    Restart(timer, now_ns);
    RaiseIrq(0);
    return;
  }
  while (now_ns >= timer.next_end_ns) {
    ++timer.periods;
    timer.next_end_ns = PeriodEndNs(timer, timer.periods + 1);
    RaiseIrq(0);
  }
}

}  // namespace host
