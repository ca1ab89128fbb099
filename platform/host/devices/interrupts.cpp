// The interrupt vector table at 0000:0000 and what its entries lead to.
//
// Every vector holds a far pointer, as on the real machine. The BIOS's and
// the DOS's entries point into the ROM segment F000h, where each 16-byte
// step of offsets E000h-EFF0h stands for the native routine of one vector;
// the program's handler slots sit at F000:F000 + 16 * slot. Anything else
// (a vector the program filled with its own value) leads nowhere: an iret.
#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint16_t SlotEntries = 0xF000;
constexpr uint16_t EntryBytes = RomEntryBytes;

struct HandlerSlot {
  pc::HandlerFunction function;
  pc::HandlerEnd end;
  pc::Vector next;
};

struct InterruptState {
  RomRoutine routines[256];
  HandlerSlot slots[pc::HandlerSlots];
  bool interrupts_enabled;  // the program's IF
  bool delivering;
};

InterruptState interrupts;

constexpr pc::Vector Entry(uint16_t offset) {
  return pc::Vector{uint32_t{RomSegment} << 16 | offset};
}

// The BIOS's handler for hardware interrupts nobody claimed: acknowledge.
void UnclaimedMaster(pc::Regs&) { PicEndOfInterrupt(false); }
void UnclaimedSlave(pc::Regs&) { PicEndOfInterrupt(true); }

void RunSlot(const HandlerSlot& slot, pc::Regs& regs) {
  if (slot.function) slot.function();
  switch (slot.end) {
    case pc::HandlerEnd::Return:
      return;
    case pc::HandlerEnd::EoiMaster:
      PicEndOfInterrupt(false);
      return;
    case pc::HandlerEnd::EoiBoth:
      PicEndOfInterrupt(true);
      return;
    case pc::HandlerEnd::Chain:
      CallVector(slot.next, regs);
      return;
  }
}

}  // namespace

void ResetInterrupts() {
  interrupts = InterruptState{};
  interrupts.interrupts_enabled = true;
  for (uint16_t vector = 0; vector < 256; ++vector) {
    pc::SetVector(static_cast<uint8_t>(vector), RomVector(static_cast<uint8_t>(vector)));
  }
  for (uint8_t irq = 1; irq < 8; ++irq) {
    SetRomRoutine(static_cast<uint8_t>(0x08 + irq), UnclaimedMaster);
    SetRomRoutine(static_cast<uint8_t>(0x70 + irq), UnclaimedSlave);
  }
  SetRomRoutine(0x70, UnclaimedSlave);
}

void SetRomRoutine(uint8_t vector, RomRoutine routine) {
  interrupts.routines[vector] = routine;
}

void CallVector(pc::Vector contents, pc::Regs& regs) {
  uint16_t segment = static_cast<uint16_t>(contents.value >> 16);
  uint16_t offset = static_cast<uint16_t>(contents.value);
  if (segment != RomSegment || offset % EntryBytes != 0) return;
  if (offset >= SlotEntries) {
    uint16_t slot = (offset - SlotEntries) / EntryBytes;
    if (slot < pc::HandlerSlots) RunSlot(interrupts.slots[slot], regs);
    return;
  }
  if (offset >= RomRoutines) {
    RomRoutine routine = interrupts.routines[(offset - RomRoutines) / EntryBytes];
    if (routine) routine(regs);
  }
}

bool InterruptsEnabled() { return interrupts.interrupts_enabled; }

void SetInterruptsEnabled(bool enabled) { interrupts.interrupts_enabled = enabled; }

void DeliverInterrupts() {
  if (interrupts.delivering || !interrupts.interrupts_enabled || !PicRequested()) return;
  interrupts.delivering = true;
  uint8_t vector = 0;
  while (interrupts.interrupts_enabled && PicAcknowledge(vector)) {
    // The CPU clears IF on the way in; iret brings it back.
    interrupts.interrupts_enabled = false;
    pc::Regs regs{};
    CallVector(pc::GetVector(vector), regs);
    interrupts.interrupts_enabled = true;
  }
  interrupts.delivering = false;
}

}  // namespace host

namespace pc {

void Interrupt(uint8_t vector, Regs& regs) {
  const uint32_t contents = GetVector(vector).value;
  // INT clears IF for the handler (the ROM routines enable it again, as the
  // BIOS does with sti), and iret restores the caller's.
  const bool saved = host::interrupts.interrupts_enabled;
  if (contents == host::RomVector(vector).value) {
    // The vector still leads to the BIOS's or the DOS's own routine for it:
    // the calls a program makes most, straight to the routine.
    const host::RomRoutine routine = host::interrupts.routines[vector];
    if (routine) routine(regs);
  } else {
    if (contents >> 16 == host::RomSegment &&
        static_cast<uint16_t>(contents) >= host::SlotEntries) {
      host::interrupts.interrupts_enabled = false;
    }
    host::CallVector(Vector{contents}, regs);
  }
  host::interrupts.interrupts_enabled = saved;
  if (saved && host::PicRequested()) host::DeliverInterrupts();
}

void DisableInterrupts() { host::interrupts.interrupts_enabled = false; }

void EnableInterrupts() {
  host::interrupts.interrupts_enabled = true;
  host::DeliverInterrupts();
}

Vector GetVector(uint8_t vector) {
  const uint8_t* entry = host::Memory() + vector * 4;
  return Vector{uint32_t{entry[0]} | uint32_t{entry[1]} << 8 |
                uint32_t{entry[2]} << 16 | uint32_t{entry[3]} << 24};
}

void SetVector(uint8_t vector, Vector contents) {
  uint8_t* entry = host::Memory() + vector * 4;
  for (int i = 0; i < 4; ++i) entry[i] = static_cast<uint8_t>(contents.value >> (8 * i));
}

Vector MakeHandler(uint8_t slot, HandlerFunction function, HandlerEnd end, Vector next) {
  if (slot >= HandlerSlots) return host::RomVector(0xFF);  // leads to an iret
  host::interrupts.slots[slot] = host::HandlerSlot{function, end, next};
  return host::Entry(static_cast<uint16_t>(host::SlotEntries + slot * host::EntryBytes));
}

}  // namespace pc
