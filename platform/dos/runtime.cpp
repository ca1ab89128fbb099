// C runtime pieces GCC expects even when freestanding, and the step from
// the start-up code into the program.
#include <cstddef>
#include <cstdint>

#include "platform/dos/runtime.h"

// The string helpers use string instructions in inline asm, so GCC cannot
// recognise a copy loop in them and turn it back into a call to itself.
// Pointers are DS-relative offsets (ES = DS in C++ code, DF = 0).
extern "C" {

void* memcpy(void* to, const void* from, size_t bytes) {
  void* d = to;
  size_t dwords = bytes >> 2;
  asm volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
               : "+D"(d), "+S"(from), "+c"(dwords)
               : "r"(bytes & 3u)
               : "memory");
  return to;
}

void* memset(void* to, int value, size_t bytes) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(bytes) : "a"(value) : "memory");
  return to;
}

void* memmove(void* to, const void* from, size_t bytes) {
  uintptr_t t = reinterpret_cast<uintptr_t>(to);
  uintptr_t f = reinterpret_cast<uintptr_t>(from);
  if (t <= f || t >= f + bytes) return memcpy(to, from, bytes);
  // Overlap with the target above the source: copy from the top down.
  void* d = static_cast<char*>(to) + bytes - 1;
  const void* s = static_cast<const char*>(from) + bytes - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(bytes) : : "memory");
  return to;
}

int memcmp(const void* a, const void* b, size_t bytes) {
  if (bytes == 0) return 0;
  // repe cmpsb stops after the first difference; compare that pair.
  asm volatile("repe cmpsb" : "+D"(b), "+S"(a), "+c"(bytes) : : "memory", "cc");
  uint8_t x = static_cast<const uint8_t*>(a)[-1];
  uint8_t y = static_cast<const uint8_t*>(b)[-1];
  return static_cast<int>(x) - static_cast<int>(y);
}

size_t strlen(const char* text) {
  size_t n = 0;
  while (text[n] != 0) {
    asm volatile("" : "+r"(n));  // keeps GCC from calling strlen here
    ++n;
  }
  return n;
}

// Static objects with destructors register them; nothing runs them: a DOS
// program ends through pc::Exit and its exit actions.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void __cxa_pure_virtual() { pc::Exit(255); }

extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

// Entered from the start-up code with DS = ES = SS = DGROUP and .bss clear.
DOS_ASM_ENTRY [[noreturn]] void dos_program_start();
void dos_program_start() {
  for (void (**ctor)() = __init_array_start; ctor != __init_array_end; ++ctor) {
    (*ctor)();
  }
  pc::ProgramMain();
  pc::Exit(0);
}

}  // extern "C"
