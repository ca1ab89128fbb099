// Handler entry points on a foreign stack: an interrupt that arrives while
// SS is not DGROUP (inside DOS or the BIOS) must run its handler on a
// private stack in DGROUP, also when handlers nest that way. And a handler
// reads and changes the interrupted registers through its frame.
#include <cstddef>
#include <cstdint>

#include "platform/dos/runtime.h"
#include "platform/pc.h"

namespace {

struct StackSwitchState {
  volatile uint16_t* volatile probe;  // a local's address, read back through DS
  uint16_t inner_stack;               // segment of the second foreign stack
  uint16_t good;
  uint16_t bad;
  char line[24];
};

StackSwitchState Switch;

constexpr uint8_t OuterVector = 0x60;
constexpr uint8_t InnerVector = 0x61;
constexpr uint8_t ServiceVector = 0x62;
constexpr uint8_t ExitCode = 42;

// A local written through a DS pointer and read back from the stack (SS)
// agrees only if SS = DS.
void CheckStack(uint16_t mark) {
  volatile uint16_t local = 0;
  Switch.probe = &local;
  *Switch.probe = mark;
  if (local == mark) {
    ++Switch.good;
  } else {
    ++Switch.bad;
  }
}

void Inner() {
  CheckStack(0x2222);
  // The frame is where the interrupted registers went: the foreign stack.
  if (dos_runtime::CurrentHandlerFrame().segment == Switch.inner_stack) {
    ++Switch.good;
  } else {
    ++Switch.bad;
  }
}

void Outer() {
  volatile uint16_t mine = 0x1111;
  CheckStack(0x1111);
  // Nested: the inner handler enters on another foreign stack.
  dos_interrupt_on_stack(InnerVector, Switch.inner_stack, 0x400);
  if (mine == 0x1111) {
    ++Switch.good;  // the outer handler's stack survived
  } else {
    ++Switch.bad;
  }
}

// A software interrupt service: AH in, AX = AH * 2 and carry set out.
void Service() {
  pc::FarPtr frame = dos_runtime::CurrentHandlerFrame();
  uint8_t ah = pc::Peek8(frame + (offsetof(dos_runtime::HandlerFrame, eax) + 1));
  pc::Poke16(frame + offsetof(dos_runtime::HandlerFrame, eax), static_cast<uint16_t>(ah * 2));
  uint16_t flags = pc::Peek16(frame + offsetof(dos_runtime::HandlerFrame, flags));
  pc::Poke16(frame + offsetof(dos_runtime::HandlerFrame, flags), flags | pc::Regs::CarryFlag);
}

void Print(const char* name, uint16_t value) {
  char* out = Switch.line;
  while (*name != 0) *out++ = *name++;
  *out++ = '=';
  *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  *out++ = '\r';
  *out++ = '\n';
  *out = '$';
  pc::dos::PrintString(Switch.line);
}

}  // namespace

void pc::ProgramMain() {
  pc::dos::Result outer_stack = pc::dos::Allocate(64);  // 1 KB each
  pc::dos::Result inner_stack = pc::dos::Allocate(64);
  if (!outer_stack.Ok() || !inner_stack.Ok()) pc::Exit(1);
  Switch.inner_stack = static_cast<uint16_t>(inner_stack.value);

  pc::Vector old_outer = pc::GetVector(OuterVector);
  pc::Vector old_inner = pc::GetVector(InnerVector);
  pc::SetVector(OuterVector, pc::MakeHandler(0, Outer, pc::HandlerEnd::Return));
  pc::SetVector(InnerVector, pc::MakeHandler(1, Inner, pc::HandlerEnd::Return));
  for (int i = 0; i < 2; ++i) {
    dos_interrupt_on_stack(OuterVector, outer_stack.value, 0x400);
  }
  pc::SetVector(OuterVector, old_outer);
  pc::SetVector(InnerVector, old_inner);
  CheckStack(0x3333);  // and the program's own stack is back

  pc::Vector old_service = pc::GetVector(ServiceVector);
  pc::SetVector(ServiceVector, pc::MakeHandler(2, Service, pc::HandlerEnd::Return));
  pc::Regs r{};
  r.ah = 0x21;
  r.ebx = 0x55AA;
  pc::Interrupt(ServiceVector, r);
  pc::SetVector(ServiceVector, old_service);
  Print("service", r.ax == 0x42 && r.Carry() && r.ebx == 0x55AA ? 1 : 0);

  Print("good", Switch.good);  // 2 x (outer, inner, inner frame, outer after) + 1
  Print("bad", Switch.bad);
  pc::dos::Free(inner_stack.value);
  pc::dos::Free(outer_stack.value);
  pc::Exit(ExitCode);
}
