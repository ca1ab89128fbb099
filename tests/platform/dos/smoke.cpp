// A small DOS program that touches each piece of the DOS runtime: '$'
// output, a static constructor, far memory, handler slots of every kind,
// a DOS error, the delay against the timer, 64-bit division, exit actions
// and the exit code.
#include <cstdint>

#include "platform/pc.h"

namespace {

struct SmokeState {
  volatile uint16_t calls;
  volatile uint16_t user_ticks;
  volatile uint16_t timer_irqs;
  volatile uint16_t clock_irqs;
  uint16_t constructed;
  char line[40];
};

SmokeState Smoke;

struct Constructed {
  Constructed() { Smoke.constructed = 0x1234; }
};
Constructed RunsBeforeMain;

constexpr uint8_t ExitCode = 42;
constexpr uint8_t SoftwareVector = 0x60;
constexpr uint8_t NestedVector = 0x61;
constexpr uint8_t UserTickVector = 0x1C;
constexpr uint8_t TimerIrqVector = 0x08;
constexpr uint8_t ClockIrqVector = 0x70;

constexpr pc::Port CmosIndex{0x70};
constexpr pc::Port CmosData{0x71};
constexpr pc::Port SlavePicMask{0xA1};
constexpr uint8_t CmosStatusB = 0x0B;
constexpr uint8_t CmosStatusC = 0x0C;
constexpr uint8_t PeriodicEnable = 0x40;  // status B bit 6: periodic interrupt
constexpr uint32_t MaxSpins = 100000000u;  // gives up on an interrupt that never comes

// Writes "name=value" with the value in decimal.
void PrintValue(const char* name, uint32_t value) {
  char* out = Smoke.line;
  while (*name != 0) *out++ = *name++;
  *out++ = '=';
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *out++ = digits[--n];
  *out++ = '\r';
  *out++ = '\n';
  *out = '$';
  pc::dos::PrintString(Smoke.line);
}

void FirstAction() { pc::dos::PrintString("first action\r\n$"); }

// Runs first (registered last) and exits again from inside: the first
// action must still run, once.
void SecondAction() {
  pc::dos::PrintString("second action\r\n$");
  pc::Exit(ExitCode);
}

bool FarMemoryWorks() {
  pc::dos::Result block = pc::dos::Allocate(2);  // 32 bytes from DOS
  if (!block.Ok()) return false;
  pc::FarPtr at{static_cast<uint16_t>(block.value), 0};
  pc::Fill16Far(at, 0x0741, 16);
  static const char text[] = "far!";
  pc::CopyToFar(at + 4, text, 4);
  pc::MoveFar(at + 5, at + 4, 4);  // overlapping, upwards: "ffar!"
  char back[8] = {};
  pc::CopyFromFar(back, at + 4, 6);
  bool ok = pc::Peek16(at) == 0x0741 && back[0] == 'f' && back[1] == 'f' && back[2] == 'a' &&
            back[3] == 'r' && back[4] == '!' && pc::Peek8(at + 9) == 0x07;
  pc::MoveFar(at + 4, at + 5, 4);  // overlapping, downwards: "far!!"
  pc::CopyFromFar(back, at + 4, 5);
  ok = ok && back[0] == 'f' && back[3] == '!' && back[4] == '!';
  pc::Poke8(at, 0x5A);
  pc::Poke16(at + 2, 0xBEEF);
  ok = ok && pc::Peek8(at) == 0x5A && pc::Peek16(at + 2) == 0xBEEF;
  ok = ok && pc::LinearAddress(&Smoke) != 0;
  return pc::dos::Free(at.segment).Ok() && ok;
}

void CountCall() { Smoke.calls = Smoke.calls + 1; }

// A handler that raises another: the inner one runs on the outer's stack.
void CallNested() {
  pc::Regs r{};
  pc::Interrupt(NestedVector, r);
}

void CheckSoftwareHandlers() {
  pc::Vector old = pc::GetVector(SoftwareVector);
  pc::Vector old_nested = pc::GetVector(NestedVector);
  pc::SetVector(SoftwareVector, pc::MakeHandler(0, CountCall, pc::HandlerEnd::Return));
  for (int i = 0; i < 3; ++i) {
    pc::Regs r{};
    r.eax = 0x12345678;
    r.esi = 0x9ABCDEF0;
    pc::Interrupt(SoftwareVector, r);
    if (r.eax != 0x12345678 || r.esi != 0x9ABCDEF0) PrintValue("clobbered", i);
  }
  PrintValue("calls", Smoke.calls);

  pc::SetVector(NestedVector, pc::MakeHandler(3, CountCall, pc::HandlerEnd::Return));
  pc::SetVector(SoftwareVector, pc::MakeHandler(0, CallNested, pc::HandlerEnd::Return));
  pc::Regs r{};
  pc::Interrupt(SoftwareVector, r);
  PrintValue("nested", Smoke.calls);

  // A slot number past the last gives an entry that only returns, and the
  // last slot keeps its handler.
  pc::SetVector(NestedVector, pc::MakeHandler(pc::HandlerSlots - 1, CountCall,
                                              pc::HandlerEnd::Return));
  pc::SetVector(SoftwareVector, pc::MakeHandler(pc::HandlerSlots, CallNested,
                                                pc::HandlerEnd::Return));
  pc::Interrupt(SoftwareVector, r);
  PrintValue("no_slot", Smoke.calls);
  pc::Interrupt(NestedVector, r);
  PrintValue("last_slot", Smoke.calls);
  pc::SetVector(SoftwareVector, old);
  pc::SetVector(NestedVector, old_nested);
}

void CountUserTick() { Smoke.user_ticks = Smoke.user_ticks + 1; }
void CountTimerIrq() { Smoke.timer_irqs = Smoke.timer_irqs + 1; }

void WaitTicks(uint16_t ticks) {
  uint16_t start = pc::Peek16(pc::bios::TickCount);
  for (uint32_t spin = 0; spin < MaxSpins; ++spin) {
    if (static_cast<uint16_t>(pc::Peek16(pc::bios::TickCount) - start) >= ticks) return;
  }
}

void CheckTimerHandlers() {
  // The BIOS timer raises INT 1Ch each tick; ours counts and chains on.
  pc::Vector old = pc::GetVector(UserTickVector);
  pc::SetVector(UserTickVector, pc::MakeHandler(1, CountUserTick, pc::HandlerEnd::Chain, old));
  WaitTicks(3);
  pc::SetVector(UserTickVector, old);
  PrintValue("ticked", Smoke.user_ticks >= 2 && Smoke.user_ticks <= 4 ? 1 : 0);

  // IRQ 0 taken over for a moment: our handler acknowledges the 8259 itself.
  old = pc::GetVector(TimerIrqVector);
  pc::SetVector(TimerIrqVector, pc::MakeHandler(2, CountTimerIrq, pc::HandlerEnd::EoiMaster));
  for (uint32_t spin = 0; Smoke.timer_irqs < 3 && spin < MaxSpins; ++spin) {
  }
  pc::SetVector(TimerIrqVector, old);
  PrintValue("irqs", Smoke.timer_irqs >= 3 ? 1 : 0);

  // A delay lasts its milliseconds of the machine's own clock, whatever the
  // CPU did meanwhile: 330 ms are six BIOS ticks (5 to 7 with the phase).
  pc::CalibrateDelay();
  WaitTicks(4);  // DOSBox's cycles=max speeds up after a start
  const uint16_t before = pc::Peek16(pc::bios::TickCount);
  pc::DelayMs(330);
  const auto ticks = static_cast<uint16_t>(pc::Peek16(pc::bios::TickCount) - before);
  PrintValue("delay", ticks >= 5 && ticks <= 7 ? 1 : ticks + 100);
}

// IRQ 8: the clock chip's periodic interrupt; reading status C re-arms it.
void CountClockIrq() {
  pc::Out8(CmosIndex, CmosStatusC);
  pc::In8(CmosData);
  Smoke.clock_irqs = Smoke.clock_irqs + 1;
}

void SetPeriodic(bool on) {
  pc::DisableInterrupts();
  pc::Out8(CmosIndex, CmosStatusB);
  uint8_t b = pc::In8(CmosData);
  b = on ? (b | PeriodicEnable) : (b & ~PeriodicEnable);
  pc::Out8(CmosIndex, CmosStatusB);
  pc::Out8(CmosData, b);
  pc::Out8(CmosIndex, CmosStatusC);
  pc::In8(CmosData);
  pc::EnableInterrupts();
}

// An IRQ through the slave 8259: without the EOI to both, only one comes.
void CheckSlaveIrq() {
  pc::Vector old = pc::GetVector(ClockIrqVector);
  uint8_t slave_mask = pc::In8(SlavePicMask);
  pc::SetVector(ClockIrqVector, pc::MakeHandler(4, CountClockIrq, pc::HandlerEnd::EoiBoth));
  pc::Out8(SlavePicMask, slave_mask & ~0x01);  // unmask IRQ 8
  SetPeriodic(true);
  for (uint32_t spin = 0; Smoke.clock_irqs < 3 && spin < MaxSpins; ++spin) {
  }
  SetPeriodic(false);
  pc::Out8(SlavePicMask, slave_mask);
  pc::SetVector(ClockIrqVector, old);
  PrintValue("clock_irqs", Smoke.clock_irqs >= 3 ? 1 : 0);
}

void CheckDivision() {
  volatile uint64_t big = 0x123456789ABCull;
  volatile uint64_t divisor = 1000;
  volatile int64_t negative = -20015998343869ll;
  volatile int64_t signed_divisor = 1000;
  PrintValue("quotient", static_cast<uint32_t>(big / divisor));  // low 32 bits
  PrintValue("remainder", static_cast<uint32_t>(big % divisor));
  PrintValue("signed", static_cast<uint32_t>(-(negative / signed_divisor) - 20015000000ll));
  PrintValue("signed_rest", static_cast<uint32_t>(-(negative % signed_divisor)));
}

// The start-up code answers DOS's critical errors itself: INT 24h points
// into our code segment (DOSBox's own handler fails the call too, so the
// answer alone would prove nothing) and says "fail" (3).
void CheckCriticalErrorHandler() {
  constexpr uint8_t CriticalErrorVector = 0x24;
  const uint32_t our_code = pc::MakeHandler(pc::HandlerSlots, CountCall, pc::HandlerEnd::Return).value;
  PrintValue("critical_ours", pc::GetVector(CriticalErrorVector).value >> 16 == our_code >> 16 ? 1 : 0);
  pc::Regs r{};
  r.ax = 0x0000;  // a read error on drive A:
  pc::Interrupt(CriticalErrorVector, r);
  PrintValue("critical", r.al);
}

}  // namespace

void pc::ProgramMain() {
  pc::AddExitAction(FirstAction);
  pc::AddExitAction(SecondAction);
  pc::dos::PrintString("dos smoke\r\n$");
  PrintValue("constructed", Smoke.constructed);
  PrintValue("far", FarMemoryWorks() ? 1 : 0);
  CheckSoftwareHandlers();

  // A failing DOS call comes back with carry and the error number.
  PrintValue("open_error", pc::dos::Open("NO_SUCH.FIL", 0).error);
  CheckCriticalErrorHandler();

  CheckTimerHandlers();
  CheckSlaveIrq();
  CheckDivision();
  PrintValue("psp", pc::dos::PspSegment() != 0 ? 1 : 0);
  pc::Exit(7);  // SecondAction turns this into ExitCode
}
