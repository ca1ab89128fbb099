// Ports, far memory, interrupt vectors and the INT call on the real machine.
//
// Far accesses load FS (GCC never uses it) or, for string instructions that
// write, ES, which is put back at once: C++ code runs with ES = DS.
#include <cstddef>

#include "platform/dos/runtime.h"
#include "platform/pc.h"

// interrupt.S loads and stores pc::Regs at these offsets.
static_assert(offsetof(pc::Regs, eax) == 0 && offsetof(pc::Regs, ebx) == 4 &&
              offsetof(pc::Regs, ecx) == 8 && offsetof(pc::Regs, edx) == 12 &&
              offsetof(pc::Regs, esi) == 16 && offsetof(pc::Regs, edi) == 20 &&
              offsetof(pc::Regs, ebp) == 24 && offsetof(pc::Regs, ds) == 28 &&
              offsetof(pc::Regs, es) == 30 && offsetof(pc::Regs, flags) == 32,
              "pc::Regs no longer matches the glove box");

extern "C" {
uint16_t dos_psp_segment;
}

namespace pc {

uint8_t In8(Port port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port.number));
  return value;
}

void Out8(Port port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port.number));
}

uint16_t In16(Port port) {
  uint16_t value;
  asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port.number));
  return value;
}

void Out16(Port port, uint16_t value) {
  asm volatile("outw %0, %1" : : "a"(value), "Nd"(port.number));
}

uint8_t Peek8(FarPtr at) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(at.segment), "r"(static_cast<uint32_t>(at.offset))
               : "memory");
  return value;
}

uint16_t Peek16(FarPtr at) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(at.segment), "r"(static_cast<uint32_t>(at.offset))
               : "memory");
  return value;
}

void Poke8(FarPtr at, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(at.segment), "r"(static_cast<uint32_t>(at.offset)), "q"(value)
               : "memory");
}

void Poke16(FarPtr at, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(at.segment), "r"(static_cast<uint32_t>(at.offset)), "r"(value)
               : "memory");
}

void CopyToFar(FarPtr to, const void* from, uint16_t bytes) {
  uint32_t di = to.offset;
  uint32_t si = dos_runtime::Offset(from);
  uint32_t cx = bytes;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%es\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+D"(di), "+S"(si), "+c"(cx)
      : "r"(to.segment)
      : "memory");
}

// Dwords, then the last one to three bytes: the mixer's sample fetches go
// through here while the intro plays.
void CopyFromFar(void* to, FarPtr from, uint16_t bytes) {
  uint32_t di = dos_runtime::Offset(to);
  uint32_t si = from.offset;
  uint32_t cx = bytes >> 2;
  asm volatile(
      "movw %w3, %%fs\n\t"
      "rep movsl %%fs:(%%si), %%es:(%%di)\n\t"
      "movl %4, %%ecx\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)"
      : "+D"(di), "+S"(si), "+c"(cx)
      : "r"(from.segment), "r"(static_cast<uint32_t>(bytes & 3u))
      : "memory");
}

void MoveFar(FarPtr to, FarPtr from, uint16_t bytes) {
  if (bytes == 0) return;
  uint32_t t = to.Linear();
  uint32_t f = from.Linear();
  uint32_t di = to.offset;
  uint32_t si = from.offset;
  uint32_t cx = bytes;
  if (t > f && t < f + bytes) {
    // The target overlaps the source from above: copy from the last byte down.
    di += bytes - 1u;
    si += bytes - 1u;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%fs\n\t"
        "movw %w4, %%es\n\t"
        "std\n\t"
        "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
        "cld\n\t"
        "popw %%es"
        : "+D"(di), "+S"(si), "+c"(cx)
        : "r"(from.segment), "r"(to.segment)
        : "memory");
    return;
  }
  // Forward, dwords first: each is read before anything at or above it is
  // written, so a target below an overlapping source comes out right too.
  cx = bytes >> 2;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w3, %%fs\n\t"
      "movw %w4, %%es\n\t"
      "rep movsl %%fs:(%%si), %%es:(%%di)\n\t"
      "movl %5, %%ecx\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
      "popw %%es"
      : "+D"(di), "+S"(si), "+c"(cx)
      : "r"(from.segment), "r"(to.segment), "r"(static_cast<uint32_t>(bytes & 3u))
      : "memory");
}

void Fill16Far(FarPtr to, uint16_t value, uint16_t count) {
  uint32_t di = to.offset;
  uint32_t cx = count;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w2, %%es\n\t"
      "rep stosw\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx)
      : "r"(to.segment), "a"(value)
      : "memory");
}

uint32_t LinearAddress(const volatile void* object) {
  return (static_cast<uint32_t>(dos_runtime::DataSegment()) << 4) + dos_runtime::Offset(object);
}

void Interrupt(uint8_t vector, Regs& regs) { dos_interrupt(vector, &regs); }

void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
void EnableInterrupts() { asm volatile("sti" : : : "memory"); }

// The vector table at 0000:0000 holds offset then segment: read and written
// as one dword with interrupts off, so no IRQ sees half a vector.
Vector GetVector(uint8_t vector) {
  uint32_t value;
  asm volatile(
      "xorw %%ax, %%ax\n\t"
      "movw %%ax, %%fs\n\t"
      "movl %%fs:(%1), %0"
      : "=r"(value)
      : "r"(static_cast<uint32_t>(vector) * 4)
      : "ax", "memory");
  return Vector{value};
}

void SetVector(uint8_t vector, Vector contents) {
  asm volatile(
      "pushfw\n\t"
      "cli\n\t"
      "xorw %%ax, %%ax\n\t"
      "movw %%ax, %%fs\n\t"
      "movl %1, %%fs:(%0)\n\t"
      "popfw"
      :
      : "r"(static_cast<uint32_t>(vector) * 4), "r"(contents.value)
      : "ax", "memory");
}

namespace dos {

uint16_t PspSegment() { return dos_psp_segment; }

}  // namespace dos

}  // namespace pc
