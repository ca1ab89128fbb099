// How the parts of the virtual PC reach each other; not for front ends.
//
// Every device model has one shape: a state record (PicState, DmaState,
// DacState, ...) that holds all the device knows; transitions that take
// that record, and the machine time where the device keeps time, and touch
// nothing else (XIn, XOut and the device's own steps); an adapter that puts
// the record on the bus and adds what the machine does around a transition
// (the wait a read is, interrupts delivered, a beep: DevicePorts with the
// device's bus functions); and ResetX below,
// which gives the record its power-on value and attaches the ports.
// ResetMachine calls them in one order.
#pragma once

#include <cstdint>

#include "platform/host/machine.h"

namespace host {

// Power-on state of each part, in the order ResetMachine calls them.
void ResetClock(ClockKind kind);
// The pace of the program's work from now on (see Pace). Power-on itself
// (the video BIOS's first mode set) runs at full speed.
void SetPace(const Pace& pace);
void ResetMemory();
void ResetPorts();
void ResetInterrupts();
void ResetPic();
void ResetTimer();
void ResetSpeaker();
void ResetDac(Adapter adapter);
void ResetVgaStatus(Adapter adapter);
void ResetDma();
// Absent (`present` false): its ports stay unattached and read FFh.
void ResetSoundBlaster(bool present, uint16_t base, uint8_t irq);
void ResetKeyboard();
void InstallBiosTimer();
void ResetVideoBios(Adapter adapter);
void ResetProgramImage();

// The adapter every device uses: its record on the bus, a read of one of its
// ports to `Read`, a write to `Write` (each the transition plus the
// machine's part).
template <typename State, uint8_t (*Read)(State&, uint16_t), void (*Write)(State&, uint16_t, uint8_t)>
class DevicePorts final : public PortDevice {
 public:
  explicit DevicePorts(State& state) : state_(state) {}
  uint8_t In8(uint16_t port) override { return Read(state_, port); }
  void Out8(uint16_t port, uint8_t value) override { Write(state_, port, value); }

 private:
  State& state_;
};

// ---------------------------------------------------------------- Clock
ClockKind CurrentClock();
// Gives the CPU back while the program waits for a person (real clock).
void PauseIfReal(uint32_t us);
// One round of a key wait (INT 16h 00h/10h) that found no key: on the real
// clock the front end may sleep until a key comes or the machine has
// something to do (the timer's next tick, the sound card while it plays).
void AwaitKeyIfReal();
// The program's own work took `ns` on the PC imitated (see Pace): on the
// real clock the machine lets that time pass, a millisecond or more at a
// time, before the program goes on.
const Pace& CurrentPace();
void ChargeWork(uint64_t ns);
// ChargeWork as the calls a program makes after every byte it draws use
// it: at full speed there is nothing to charge, and no call is made.
inline void ChargeWorkIfPaced(uint32_t ns) {
  if (ns != 0) ChargeWork(ns);
}
// On the wall clock, the idle calls left before the clock is read again (see
// clock.cpp); 1 on the virtual clock, where every wait moves time.
extern uint32_t polls_until_clock_read;
// Wait, with the count-down that needs nothing else inline: for the key
// check a program makes after every byte it draws.
// While the sound card plays, waits are paced (see clock.cpp): those go
// the whole way.
bool SoundBlasterPlaying();
inline void QuickWait(uint32_t cost_us) {
  if (polls_until_clock_read > 1 && !SoundBlasterPlaying()) {
    --polls_until_clock_read;
    return;
  }
  Wait(cost_us);
}
// pc::DelayMs on the real clock.
void OweDelay(uint64_t ns);

// ------------------------------------------------------------ Interrupts
// Native routines behind the BIOS's and DOS's vectors.
using RomRoutine = void (*)(pc::Regs& regs);
void SetRomRoutine(uint8_t vector, RomRoutine routine);

// The ROM segment F000h: each 16-byte step of offsets E000h-EFF0h stands for
// the native routine of one vector.
constexpr uint16_t RomSegment = 0xF000;
constexpr uint16_t RomRoutines = 0xE000;
constexpr uint16_t RomEntryBytes = 16;
constexpr pc::Vector RomVector(uint8_t vector) {
  return pc::Vector{uint32_t{RomSegment} << 16 | (RomRoutines + vector * RomEntryBytes)};
}
// True while `vector` still leads to the BIOS's or the DOS's own routine, so
// that a call the program makes after every byte it draws can be taken
// straight to the routine (pc::bios::KeyWaiting, SetCursorPosition).
inline bool RomVectorInPlace(uint8_t vector) {
  const uint8_t* entry = memory_bytes + vector * 4;
  const uint32_t contents = uint32_t{entry[0]} | uint32_t{entry[1]} << 8 |
                            uint32_t{entry[2]} << 16 | uint32_t{entry[3]} << 24;
  return contents == RomVector(vector).value;
}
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
// When channel 0's next period ends (its next IRQ 0), in machine time.
uint64_t TimerNextTickNs();

// ------------------------------------------------------------------ DAC
void DacLoadDefaults(uint8_t mode);
void DacSet(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void DacGet(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

}  // namespace host
