// Busy-wait delays, calibrated against the BIOS tick (IRQ 0, 54.9254 ms).
#include "platform/pc.h"

namespace {

struct DelayCalibration {
  uint32_t loops_per_ms;
};

DelayCalibration Delay;

// The unit of waiting: `loops` turns of a loop GCC cannot remove.
void SpinLoops(uint32_t loops) {
  if (loops == 0) return;
  asm volatile(
      "1:\n\t"
      "decl %0\n\t"
      "jnz 1b"
      : "+r"(loops)
      :
      : "cc");
}

uint16_t TickLow() { return pc::Peek16(pc::bios::TickCount); }

constexpr uint32_t ChunkLoops = 1024;  // long enough that the tick checks cost <1%
// Bounds the wait for a tick: with IRQ 0 masked or stopped the tick never
// moves, and a plain guess is better than hanging.
constexpr uint32_t MaxChunks = 1000000;
constexpr uint32_t FallbackLoopsPerMs = 20000;

}  // namespace

namespace pc {

void CalibrateDelay() {
  uint16_t start = TickLow();
  uint32_t chunks = 0;
  while (TickLow() == start) {  // to the beginning of a tick
    SpinLoops(ChunkLoops);  // bounded in time, not in reads, on any CPU
    if (++chunks > MaxChunks) {
      Delay.loops_per_ms = FallbackLoopsPerMs;
      return;
    }
  }
  start = TickLow();
  chunks = 0;
  while (TickLow() == start && chunks < MaxChunks) {  // one whole tick
    SpinLoops(ChunkLoops);
    ++chunks;
  }
  uint32_t loops_per_ms = static_cast<uint32_t>(
      static_cast<uint64_t>(chunks) * ChunkLoops * 10000u / 549254u);
  Delay.loops_per_ms = loops_per_ms != 0 ? loops_per_ms : 1;
}

void DelayMs(uint16_t ms) {
  if (Delay.loops_per_ms == 0) CalibrateDelay();
  for (uint16_t i = 0; i < ms; ++i) SpinLoops(Delay.loops_per_ms);
}

}  // namespace pc
