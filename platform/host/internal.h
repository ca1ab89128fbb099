// How the parts of the virtual PC reach each other; not for front ends.
#pragma once

#include <cstdint>

#include "platform/host/machine.h"

namespace host {

// Power-on state of each part, in the order ResetMachine calls them.
void ResetClock(ClockKind kind, const Pace& pace);
void ResetMemory();
void ResetPorts();
void ResetInterrupts();
void ResetPic();
void ResetTimer();
void ResetSpeaker();
void ResetDac(Adapter adapter);
void ResetVgaStatus(Adapter adapter);
void ResetVideoBios(Adapter adapter);
void ResetKeyboard();
void InstallBiosTimer();

// ---------------------------------------------------------------- Clock
ClockKind CurrentClock();
// Gives the CPU back while the program waits for a person (real clock).
void PauseIfReal(uint32_t us);
// The program's own work took `ns` on the PC imitated (see Pace): on the
// real clock the machine lets that time pass, a millisecond or more at a
// time, before the program goes on.
const Pace& CurrentPace();
void ChargeWork(uint64_t ns);

// ------------------------------------------------------------ Interrupts
// Native routines behind the BIOS's and DOS's vectors.
using RomRoutine = void (*)(pc::Regs& regs);
void SetRomRoutine(uint8_t vector, RomRoutine routine);
pc::Vector RomVector(uint8_t vector);
// Enters what a vector's contents point at (a ROM routine or a handler slot).
void CallVector(pc::Vector contents, pc::Regs& regs);
bool InterruptsEnabled();
void SetInterruptsEnabled(bool enabled);
// Delivers the pending hardware interrupts the 8259s and IF let through.
void DeliverInterrupts();

// ------------------------------------------------------------------ 8259s
// The highest-priority request that may be taken now: marks it in service
// and gives its vector. False when none may.
bool PicAcknowledge(uint8_t& vector);
// True when any line has a request, masked or not: the cheap test that lets
// the many idle polls skip the priority resolution.
bool PicRequested();
void PicEndOfInterrupt(bool slave_too);

// ---------------------------------------------------------------- Timer
// Raises IRQ 0 for every period of channel 0 that ended by `now_ns`.
void TimerAdvance(uint64_t now_ns);

// ------------------------------------------------------------------ DAC
void DacLoadDefaults(uint8_t mode);
void DacSet(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void DacGet(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

}  // namespace host
