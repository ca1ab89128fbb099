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
bool Poll(uint16_t& code) {
  CurrentFrontEnd().PollInput();
  if (Peek(code)) return true;
  CurrentFrontEnd().KeyboardPolledEmpty();
  return Peek(code);
}

void KeyboardInterrupt(pc::Regs& regs) {
  uint16_t code = 0;
  bool enhanced = regs.ah >= 0x10;
  switch (regs.ah) {
    case 0x00:
    case 0x10:
      while (!Poll(code)) {
        Wait(KeyWaitStepCostUs);
        PauseIfReal(KeyWaitStepCostUs);
      }
      Remove();
      regs.ax = enhanced ? code : Standard(code);
      return;
    case 0x01:
    case 0x11:
      if (Poll(code)) {
        regs.ax = enhanced ? code : Standard(code);
        regs.flags = static_cast<uint16_t>(regs.flags & ~pc::Regs::ZeroFlag);
      } else {
        regs.flags |= pc::Regs::ZeroFlag;
        Wait(EmptyKeyCheckCostUs);
      }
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
  SetBdaWord(bda::BufferStart, bda::KeyboardBuffer);
  SetBdaWord(bda::BufferEnd, bda::KeyboardBuffer + 32);
  SetBdaWord(bda::KeyboardHead, bda::KeyboardBuffer);
  SetBdaWord(bda::KeyboardTail, bda::KeyboardBuffer);
  SetBdaByte(0x0096, 0x10);  // a 101/102-key keyboard
  SetBdaByte(0x0097, 0x10);
  SetRomRoutine(0x16, KeyboardInterrupt);
}

}  // namespace host
