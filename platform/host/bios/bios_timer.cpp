// The BIOS timer interrupt (INT 08h): counts ticks at 0040:006C, calls the
// user tick (INT 1Ch), then acknowledges IRQ 0.
#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint32_t TicksPerDay = 0x1800B0;

void TimerTick(pc::Regs&) {
  uint32_t ticks = uint32_t{BdaWord(bda::TickCount)} |
                   uint32_t{BdaWord(bda::TickCount + 2)} << 16;
  if (++ticks >= TicksPerDay) {
    ticks = 0;
    SetBdaByte(bda::TickRollover, 1);  // midnight passed
  }
  SetBdaWord(bda::TickCount, static_cast<uint16_t>(ticks));
  SetBdaWord(bda::TickCount + 2, static_cast<uint16_t>(ticks >> 16));
  pc::Regs user{};
  pc::Interrupt(0x1C, user);
  PicEndOfInterrupt(false);
}

}  // namespace

void InstallBiosTimer() { SetRomRoutine(0x08, TimerTick); }

}  // namespace host
