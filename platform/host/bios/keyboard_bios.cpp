// The BIOS keyboard: the ring of key codes in the BIOS data area
// (0040:001E-003D, head at 001A, tail at 001C; one slot stays free, so it
// holds 15 keys) and INT 16h over it. Keys come from the front end.
#include "platform/host/internal.h"

namespace host {
namespace {

uint16_t Next(uint16_t slot) {
  slot = static_cast<uint16_t>(slot + 2);
  return slot >= BdaWord(bda::BufferEnd) ? BdaWord(bda::BufferStart) : slot;
}

bool Peek(uint16_t& code) {
  uint16_t head = BdaWord(bda::KeyboardHead);
  if (head == BdaWord(bda::KeyboardTail)) return false;
  code = BdaWord(head);
  return true;
}

void Remove() {
  SetBdaWord(bda::KeyboardHead, Next(BdaWord(bda::KeyboardHead)));
}

// Functions 00h/01h give keys of the enhanced keyboard in the old form:
// the E0h prefix of the grey keys becomes 00h.
uint16_t Standard(uint16_t code) {
  if ((code & 0xFF) == 0xE0 && (code >> 8) != 0) return code & 0xFF00;
  return code;
}

// A key check that finds nothing is the program waiting: the front end gets
// to deliver (a script takes its next step), then the check looks again.
// The keys a person types come in with the front end's input, which the
// waits take once per millisecond of machine time (Idle), not at every check.
bool Poll(uint16_t& code) {
  if (Peek(code)) return true;
  FrontEnd& front_end = CurrentFrontEnd();
  if (front_end.ignores_empty_polls) return false;
  front_end.KeyboardPolledEmpty();
  return Peek(code);
}

// Functions 01h/11h with a key waiting: its code, ZF clear.
[[gnu::noinline]] void KeyFound(pc::Regs& regs, bool enhanced) {
  uint16_t code = 0;
  Peek(code);
  regs.ax = enhanced ? code : Standard(code);
  regs.flags = static_cast<uint16_t>(regs.flags & ~pc::Regs::ZeroFlag);
}

// Is a key waiting? An empty ring is the program waiting: the front end may
// deliver (a script takes its next step), and the check costs machine time.
// Learned at the first empty poll: the front end does nothing with them.
bool empty_polls_ignored;

[[gnu::noinline]] bool KeyInRingAfterPoll() {
  if (!KeyRingEmpty()) return true;
  FrontEnd& front_end = CurrentFrontEnd();
  front_end.KeyboardPolledEmpty();
  empty_polls_ignored = front_end.ignores_empty_polls;
  if (!KeyRingEmpty()) return true;
  ChargeWork(CurrentPace().key_check_ns);
  Wait(EmptyKeyCheckCostUs);
  return false;
}

// The common answer, "none" with a front end that ignores empty polls, is
// kept small enough to be inlined into the programs' loops.
[[gnu::always_inline]] inline bool KeyInRing() {
  if (!KeyRingEmpty() || !empty_polls_ignored) return KeyInRingAfterPoll();
  ChargeWorkIfPaced(CurrentPace().key_check_ns);
  QuickWait(EmptyKeyCheckCostUs);
  return false;
}

// Functions 01h/11h. Programs ask this after every step of their work, so
// it is kept apart from the other functions, and the answer "none" takes
// the shortest way.
void KeyCheck(pc::Regs& regs, bool enhanced) {
  if (KeyInRing()) return KeyFound(regs, enhanced);
  regs.flags |= pc::Regs::ZeroFlag;
}

[[gnu::noinline]] void OtherKeyboardFunction(pc::Regs& regs) {
  uint16_t code = 0;
  bool enhanced = regs.ah >= 0x10;
  switch (regs.ah) {
    case 0x00:
    case 0x10:
      while (!Poll(code)) {
        Wait(KeyWaitStepCostUs);
        AwaitKeyIfReal();
      }
      Remove();
      regs.ax = enhanced ? code : Standard(code);
      return;
    case 0x02:
      regs.al = BdaByte(bda::KeyboardFlags);
      return;
    case 0x05:  // store a key code in the ring
      regs.al = KeyRingFull() ? 1 : 0;
      PushKey(regs.cx);
      return;
    case 0x12:
      regs.al = BdaByte(bda::KeyboardFlags);
      regs.ah = 0;
      return;
    default:
      return;
  }
}

void KeyboardInterrupt(pc::Regs& regs) {
  if (regs.ah == 0x01 || regs.ah == 0x11) {
    KeyCheck(regs, regs.ah == 0x11);
  } else {
    OtherKeyboardFunction(regs);
  }
}

}  // namespace

bool KeyRingEmpty() {
  return BdaWord(bda::KeyboardHead) == BdaWord(bda::KeyboardTail);
}

bool KeyRingFull() {
  return Next(BdaWord(bda::KeyboardTail)) == BdaWord(bda::KeyboardHead);
}

void PushKey(uint16_t code) {
  uint16_t tail = BdaWord(bda::KeyboardTail);
  if (KeyRingFull()) return;  // the BIOS beeps and drops the key
  SetBdaWord(tail, code);
  SetBdaWord(bda::KeyboardTail, Next(tail));
}

void BreakKey() {
  uint16_t start = BdaWord(bda::BufferStart);
  SetBdaWord(bda::KeyboardHead, start);
  SetBdaWord(bda::KeyboardTail, start);
  SetBdaByte(bda::BreakFlag, static_cast<uint8_t>(BdaByte(bda::BreakFlag) | 0x80));
  pc::Regs regs{};
  bool saved = InterruptsEnabled();
  SetInterruptsEnabled(false);  // called from the keyboard interrupt
  CallVector(pc::GetVector(0x1B), regs);
  SetInterruptsEnabled(saved);
  PushKey(0x0000);
}

void ResetKeyboard() {
  empty_polls_ignored = false;
  SetBdaWord(bda::BufferStart, bda::KeyboardBuffer);
  SetBdaWord(bda::BufferEnd, bda::KeyboardBuffer + 32);
  SetBdaWord(bda::KeyboardHead, bda::KeyboardBuffer);
  SetBdaWord(bda::KeyboardTail, bda::KeyboardBuffer);
  SetBdaByte(0x0096, 0x10);  // a 101/102-key keyboard
  SetBdaByte(0x0097, 0x10);
  SetRomRoutine(0x16, KeyboardInterrupt);
}

}  // namespace host

namespace pc::bios {

namespace {

// A program hooked INT 16h: the check goes through its vector.
[[gnu::noinline]] bool KeyWaitingThroughVector() {
  Regs r{};
  r.ah = 0x01;
  Interrupt(0x16, r);
  return !r.Zero();
}

}  // namespace

// INT 16h 01h, straight to the routine while the vector leads to it, as an
// INT would (the routine keeps IF; what became pending is delivered after).
// Inlined into the programs' loops at link time; GCC, compiling this file
// alone, cannot promise that and says so.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
[[gnu::always_inline]] bool KeyWaiting() {
  if (!host::RomVectorInPlace(0x16)) return KeyWaitingThroughVector();
  const bool waiting = host::KeyInRing();
  if (host::PicRequested()) host::DeliverInterrupts();
  return waiting;
}
#pragma GCC diagnostic pop

}  // namespace pc::bios
