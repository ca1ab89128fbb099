// The program's own load image and initial stack on the real machine.
#include "platform/dos/runtime.h"

extern "C" {
extern char __initial_sp[];  // linker symbol: SP at entry (small.ld)
}

namespace pc {

uint16_t LoadImageSegment(const char*) {
  return static_cast<uint16_t>(pc::dos::PspSegment() + 0x10);  // 256-byte PSP
}

// The start-up code has refused a cut image (start.S, check_image).
bool ImageComplete(const char*) { return true; }

FarPtr InitialStack() {
  return FarPtr{dos_runtime::DataSegment(), dos_runtime::Offset(__initial_sp)};
}

}  // namespace pc
