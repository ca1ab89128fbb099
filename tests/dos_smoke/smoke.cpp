// A small DOS program that touches each piece of the DOS runtime once:
// '$' output, far memory, a handler slot, 64-bit division, an exit action,
// a static constructor and the exit code.
#include <cstdint>

#include "platform/pc.h"

namespace {

struct SmokeState {
  volatile uint16_t calls;
  volatile uint16_t user_ticks;
  volatile uint16_t timer_irqs;
  uint16_t constructed;
  char line[40];
};

SmokeState Smoke;

struct Constructed {
  Constructed() { Smoke.constructed = 0x1234; }
};
Constructed RunsBeforeMain;

constexpr uint8_t SoftwareVector = 0x60;
constexpr uint8_t ExitCode = 42;

constexpr uint8_t NestedVector = 0x61;

void CountCall() { Smoke.calls = Smoke.calls + 1; }

// A handler that calls another: the inner one runs on the outer's stack.
void CallNested() {
  pc::Regs r{};
  pc::Interrupt(NestedVector, r);
}
void CountUserTick() { Smoke.user_ticks = Smoke.user_ticks + 1; }
void CountTimerIrq() { Smoke.timer_irqs = Smoke.timer_irqs + 1; }

void SayGoodbye() { pc::dos::PrintString("exit action ran\r\n$"); }

// Writes "name=value" with the value in decimal and prints it.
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

bool FarMemoryWorks() {
  // A block from DOS, written and read through far pointers.
  pc::dos::Result block = pc::dos::Allocate(2);  // 32 bytes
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
  pc::Poke8(at, 0x5A);
  pc::Poke16(at + 2, 0xBEEF);
  ok = ok && pc::Peek8(at) == 0x5A && pc::Peek16(at + 2) == 0xBEEF;
  ok = ok && pc::LinearAddress(&Smoke) != 0;
  return pc::dos::Free(at.segment).Ok() && ok;
}

}  // namespace

void pc::ProgramMain() {
  pc::AddExitAction(SayGoodbye);
  pc::dos::PrintString("dos smoke\r\n$");
  PrintValue("constructed", Smoke.constructed);
  PrintValue("far", FarMemoryWorks() ? 1 : 0);

  pc::Vector old = pc::GetVector(SoftwareVector);
  pc::SetVector(SoftwareVector, pc::MakeHandler(0, CountCall, pc::HandlerEnd::Return));
  for (int i = 0; i < 3; ++i) {
    pc::Regs r{};
    r.eax = 0x12345678;
    pc::Interrupt(SoftwareVector, r);
    if (r.eax != 0x12345678) PrintValue("clobbered", i);
  }
  pc::SetVector(SoftwareVector, old);
  PrintValue("calls", Smoke.calls);

  pc::Vector old_nested = pc::GetVector(NestedVector);
  old = pc::GetVector(SoftwareVector);
  pc::SetVector(NestedVector, pc::MakeHandler(3, CountCall, pc::HandlerEnd::Return));
  pc::SetVector(SoftwareVector, pc::MakeHandler(0, CallNested, pc::HandlerEnd::Return));
  pc::Regs nested{};
  pc::Interrupt(SoftwareVector, nested);
  pc::SetVector(SoftwareVector, old);
  pc::SetVector(NestedVector, old_nested);
  PrintValue("nested", Smoke.calls);

  // A failing DOS call comes back with carry and the error number.
  pc::dos::Result missing = pc::dos::Open("NO_SUCH.FIL", 0);
  PrintValue("open_error", missing.error);

  // The BIOS timer calls INT 1Ch each tick; ours counts and chains on.
  constexpr uint8_t UserTick = 0x1C;
  old = pc::GetVector(UserTick);
  pc::SetVector(UserTick, pc::MakeHandler(1, CountUserTick, pc::HandlerEnd::Chain, old));
  pc::CalibrateDelay();
  pc::DelayMs(165);  // three ticks
  pc::SetVector(UserTick, old);
  PrintValue("ticked", Smoke.user_ticks >= 2 && Smoke.user_ticks <= 5 ? 1 : 0);

  // IRQ 0 taken over for a moment: our handler acknowledges the 8259 itself.
  constexpr uint8_t TimerIrq = 0x08;
  old = pc::GetVector(TimerIrq);
  pc::SetVector(TimerIrq, pc::MakeHandler(2, CountTimerIrq, pc::HandlerEnd::EoiMaster));
  for (uint32_t spin = 0; Smoke.timer_irqs < 3 && spin < 100000000u; ++spin) {
  }
  pc::SetVector(TimerIrq, old);
  PrintValue("irqs", Smoke.timer_irqs >= 3 ? 1 : 0);

  volatile uint64_t big = 0x123456789ABCull;
  volatile uint64_t divisor = 1000;
  PrintValue("quotient", static_cast<uint32_t>(big / divisor));
  PrintValue("psp", pc::dos::PspSegment() != 0 ? 1 : 0);

  pc::Exit(ExitCode);
}
