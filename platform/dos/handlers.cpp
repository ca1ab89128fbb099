// Interrupt handler slots behind the entry points of handler_stubs.S.
#include "platform/dos/runtime.h"
#include "platform/pc.h"

// The record the entry points read; handler_stubs.S knows these offsets.
struct DosHandlerSlot {
  uint32_t function;  // near pointer to the C++ function
  uint32_t next;      // chain target: offset in the low word, segment high
  uint32_t end;       // pc::HandlerEnd
};
static_assert(sizeof(DosHandlerSlot) == 12);

extern "C" {
DosHandlerSlot dos_handler_slots[pc::HandlerSlots];
extern pc::FarPtr dos_handler_frame;  // handler_stubs.S
}

pc::FarPtr dos_runtime::CurrentHandlerFrame() { return dos_handler_frame; }

namespace {
constexpr uint16_t EntrySize = 8;  // each entry point is aligned to 8 bytes
}

namespace pc {

// An entry for a slot that is not filled would call address 0; callers only
// install the vector MakeHandler returns, after the slot is written.
Vector MakeHandler(uint8_t slot, HandlerFunction function, HandlerEnd end, Vector next) {
  // No such slot: a vector that leads to an iret, and no slot is touched.
  if (slot >= HandlerSlots) {
    return Vector{(static_cast<uint32_t>(dos_runtime::CodeSegment()) << 16) |
                  static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&dos_handler_iret))};
  }
  DosHandlerSlot& s = dos_handler_slots[slot];
  // The slot may be live (an installed vector): change it with IRQs off.
  uint16_t flags;
  asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(flags) : : "memory");
  s.function = reinterpret_cast<uintptr_t>(function);
  s.next = next.value;
  s.end = static_cast<uint32_t>(end);
  if (flags & 0x0200) asm volatile("sti" : : : "memory");
  uint16_t entry = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&dos_handler_entries) +
                                         slot * EntrySize);
  return Vector{(static_cast<uint32_t>(dos_runtime::CodeSegment()) << 16) | entry};
}

}  // namespace pc
