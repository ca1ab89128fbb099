// pc::LayoutSegment on the real machine: a word of the table in
// layout_segments.S, read through CS.
#include "platform/dos/runtime.h"

extern "C" {
extern const uint16_t dos_layout_segments[];  // in the code segment
}

namespace pc {

uint16_t LayoutSegment(uint8_t number) {
  if (number < 2 || number >= 2 + dos_runtime::LayoutSegmentSlots) return 0;
  uint32_t at = dos_runtime::Offset(dos_layout_segments) + 2u * (number - 2u);
  uint16_t paragraph;
  asm volatile("movw %%cs:(%1), %0" : "=r"(paragraph) : "r"(at));
  return paragraph;
}

}  // namespace pc
