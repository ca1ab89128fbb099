// Busy-wait delays measured on the timer itself: the count of the 8254's
// channel 0, which the BIOS runs from the 1.193182 MHz input with the
// divisor 65536 (one IRQ 0, 54.9254 ms, per period). A wait reads the count
// until the time has run down, so it holds at any CPU speed and through a
// change of speed (turbo switches, power saving, DOSBox's cycles=max).
#include "platform/pc.h"

namespace {

constexpr uint8_t LatchChannel0 = 0x00;  // counter 0, counter latch command

// How far the count runs down in one period: once in mode 2 (rate
// generator), twice in mode 3 (square wave, the BIOS's: it counts by two
// and reloads at each half). Calibration tells the two apart.
constexpr uint32_t CountPerSweep = 65536;
constexpr uint8_t SquareWaveSweeps = 2;

// A BIOS tick comes at least once in two sweeps. With IRQ 0 masked or
// stopped it never comes, and then the BIOS's own mode is the best guess;
// the bound on reads covers a timer that does not count at all.
constexpr uint32_t MaxTickWaitCount = 4 * CountPerSweep;
constexpr uint32_t MaxTickWaitReads = 1000000;

struct DelayCalibration {
  uint32_t count_per_ms_16;  // count run down per millisecond, 16.16 fixed point
};

DelayCalibration Delay;

uint16_t ReadCount() {
  pc::DisableInterrupts();  // the latch and its two reads belong together
  pc::Out8(pc::ports::PitCommand, LatchChannel0);
  const uint8_t low = pc::In8(pc::ports::PitChannel0);
  const uint8_t high = pc::In8(pc::ports::PitChannel0);
  pc::EnableInterrupts();
  return static_cast<uint16_t>(high << 8 | low);
}

uint16_t TickLow() { return pc::Peek16(pc::bios::TickCount); }

// The count run down per millisecond for `sweeps` sweeps a period:
// sweeps * 65536 per 54.9254 ms, in 16.16 fixed point.
uint32_t CountPerMs16(uint8_t sweeps) {
  return static_cast<uint32_t>(uint64_t{sweeps} * CountPerSweep * 10000u * 65536u / 549254u);
}

// Reads the count until the BIOS tick moves; the count run down meanwhile,
// or 0 if the tick did not move.
uint32_t CountUntilTick() {
  const uint16_t start = TickLow();
  uint16_t previous = ReadCount();
  uint32_t counted = 0;
  for (uint32_t reads = 0; reads < MaxTickWaitReads; ++reads) {
    const uint16_t now = ReadCount();
    counted += static_cast<uint16_t>(previous - now);  // it runs down; wraps at 0
    previous = now;
    if (TickLow() != start) return counted;
    if (counted > MaxTickWaitCount) break;
  }
  return 0;
}

}  // namespace

namespace pc {

// One whole tick, from one BIOS tick to the next, measured in counts: about
// 65536 in mode 2, 131072 in mode 3.
void CalibrateDelay() {
  uint8_t sweeps = SquareWaveSweeps;
  if (CountUntilTick() != 0) {  // now at the start of a tick
    const uint32_t per_tick = CountUntilTick();
    const uint32_t measured = (per_tick + CountPerSweep / 2) / CountPerSweep;
    if (measured == 1 || measured == 2) sweeps = static_cast<uint8_t>(measured);
  }
  Delay.count_per_ms_16 = CountPerMs16(sweeps);
}

void DelayMs(uint16_t ms) {
  if (Delay.count_per_ms_16 == 0) CalibrateDelay();
  uint32_t left = static_cast<uint32_t>((uint64_t{ms} * Delay.count_per_ms_16) >> 16);
  uint16_t previous = ReadCount();
  while (left > 0) {
    const uint16_t now = ReadCount();
    const uint16_t passed = static_cast<uint16_t>(previous - now);
    previous = now;
    if (passed >= left) return;
    left -= passed;
  }
}

}  // namespace pc
