// The DOS runtime's own seams: assembly entry points and start-up state.
//
// Assembly entry points use the plain stack convention whatever -mregparm
// the C++ is built with, so they are declared cdecl, regparm(0).
#pragma once

#include <cstdint>

#include "platform/pc.h"

#define DOS_ASM_ENTRY extern "C" __attribute__((cdecl, regparm(0)))

DOS_ASM_ENTRY void dos_interrupt(uint32_t vector, pc::Regs* regs);
DOS_ASM_ENTRY void dos_handler_entries();
DOS_ASM_ENTRY void dos_handler_iret();

extern "C" {
extern uint16_t dos_dgroup_segment;  // in the code segment
extern uint16_t dos_psp_segment;
}

namespace pc {
// The run-time paragraph of segment `number` (2, 3, ... in the order the
// program's file layout declares them); 0 if the layout has no such segment.
uint16_t LayoutSegment(uint8_t number);
}  // namespace pc

namespace dos_runtime {

constexpr uint8_t LayoutSegmentSlots = 6;  // segments 2 to 7

// The interrupted code's registers as a handler entry point saves them (on
// the interrupted stack). handler_stubs.S pushes them in this order.
struct HandlerFrame {
  uint16_t gs, fs, es, ds;
  uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;  // pushal
  uint16_t slot;
  uint16_t chain_segment;
  uint16_t ip, cs, flags;  // the INT frame
} __attribute__((packed));
static_assert(sizeof(HandlerFrame) == 50);

// Inside a function run by a pc::MakeHandler slot: where its interrupted
// registers are. Read them with the far helpers (AH of an INT 16h call, say);
// what the function writes there is what the interrupted code gets back
// (with HandlerEnd::Chain, what the next handler gets).
pc::FarPtr CurrentHandlerFrame();

inline uint16_t CodeSegment() {
  uint16_t cs;
  asm volatile("movw %%cs, %0" : "=r"(cs));
  return cs;
}

inline uint16_t DataSegment() {
  uint16_t ds;
  asm volatile("movw %%ds, %0" : "=r"(ds));
  return ds;
}

// The offset of an object in DGROUP (pointers are 32-bit, upper half 0).
inline uint16_t Offset(const volatile void* object) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace dos_runtime

// Test aid (foreign_stack.S): INT `vector` with SS:SP = segment:sp.
DOS_ASM_ENTRY void dos_interrupt_on_stack(uint32_t vector, uint32_t segment, uint32_t sp);
