// DOS memory blocks: a chain of memory control blocks in the virtual PC.
#include "platform/host/dos/dos_memory.h"

#include <cstring>

#include "platform/host/machine.h"

namespace host::dosmem {
namespace {

struct ChainState {
  uint16_t first_mcb = 0;
  uint16_t psp = 0;
};
ChainState Chain;

uint8_t* Mcb(uint16_t segment) { return host::Memory() + (static_cast<uint32_t>(segment) << 4); }
uint8_t Kind(uint16_t mcb) { return Mcb(mcb)[0]; }
uint16_t Owner(uint16_t mcb) { return static_cast<uint16_t>(Mcb(mcb)[1] | Mcb(mcb)[2] << 8); }
uint16_t Size(uint16_t mcb) { return static_cast<uint16_t>(Mcb(mcb)[3] | Mcb(mcb)[4] << 8); }

void Write(uint16_t mcb, uint8_t kind, uint16_t owner, uint16_t size) {
  uint8_t* m = Mcb(mcb);
  m[0] = kind;
  m[1] = static_cast<uint8_t>(owner);
  m[2] = static_cast<uint8_t>(owner >> 8);
  m[3] = static_cast<uint8_t>(size);
  m[4] = static_cast<uint8_t>(size >> 8);
  std::memset(m + 5, 0, 11);
}

bool Valid(uint16_t mcb) { return Kind(mcb) == 'M' || Kind(mcb) == 'Z'; }
uint16_t Next(uint16_t mcb) { return static_cast<uint16_t>(mcb + 1 + Size(mcb)); }

// Joins the free blocks that follow a free block `mcb` into it.
void MergeFollowing(uint16_t mcb) {
  while (Kind(mcb) == 'M' && Valid(Next(mcb)) && Owner(Next(mcb)) == 0) {
    uint16_t next = Next(mcb);
    Write(mcb, Kind(next), Owner(mcb), static_cast<uint16_t>(Size(mcb) + 1 + Size(next)));
  }
}

// Cuts `mcb` to `paragraphs`; the rest becomes a free block after it.
void Split(uint16_t mcb, uint16_t paragraphs) {
  if (Size(mcb) <= paragraphs) return;
  uint16_t rest = static_cast<uint16_t>(mcb + 1 + paragraphs);
  Write(rest, Kind(mcb), 0, static_cast<uint16_t>(Size(mcb) - paragraphs - 1));
  Write(mcb, 'M', Owner(mcb), paragraphs);
  if (Kind(rest) == 'M') MergeFollowing(rest);
}

// The control block of the block at `segment`, if the chain has it.
// `broken` tells a walk that met a bad control block.
bool Find(uint16_t segment, uint16_t& found, bool& broken) {
  broken = false;
  for (uint16_t mcb = Chain.first_mcb;; mcb = Next(mcb)) {
    if (!Valid(mcb)) {
      broken = true;
      return false;
    }
    if (static_cast<uint16_t>(mcb + 1) == segment) {
      found = mcb;
      return true;
    }
    if (Kind(mcb) == 'Z') return false;
  }
}

}  // namespace

void Reset(uint16_t first_mcb, uint16_t psp, uint16_t program_paragraphs,
           uint16_t end_segment) {
  Chain = ChainState{first_mcb, psp};
  uint16_t free_mcb = static_cast<uint16_t>(first_mcb + 1 + program_paragraphs);
  Write(first_mcb, 'M', psp, program_paragraphs);
  Write(free_mcb, 'Z', 0, static_cast<uint16_t>(end_segment - free_mcb - 1));
}

pc::dos::Result Allocate(uint16_t paragraphs) {
  uint16_t largest = 0;
  for (uint16_t mcb = Chain.first_mcb;; mcb = Next(mcb)) {
    if (!Valid(mcb)) return {largest, ChainDestroyed};
    if (Owner(mcb) == 0) {
      MergeFollowing(mcb);
      if (Size(mcb) >= paragraphs) {
        Split(mcb, paragraphs);
        Write(mcb, Kind(mcb), Chain.psp, Size(mcb));
        return {static_cast<uint32_t>(mcb + 1), 0};
      }
      if (Size(mcb) > largest) largest = Size(mcb);
    }
    if (Kind(mcb) == 'Z') return {largest, pc::dos::NotEnoughMemory};
  }
}

pc::dos::Result Free(uint16_t segment) {
  uint16_t mcb = 0;
  bool broken = false;
  if (!Find(segment, mcb, broken)) return {0, broken ? ChainDestroyed : InvalidBlock};
  Write(mcb, Kind(mcb), 0, Size(mcb));
  return {0, 0};
}

pc::dos::Result Resize(uint16_t segment, uint16_t paragraphs) {
  uint16_t mcb = 0;
  bool broken = false;
  if (!Find(segment, mcb, broken)) return {0, ChainDestroyed};
  // Take in the free blocks that follow, then give back what is not needed.
  uint16_t owner = Owner(mcb);
  uint16_t size = Size(mcb);
  while (Kind(mcb) == 'M' && Valid(Next(mcb)) && Owner(Next(mcb)) == 0) {
    uint16_t next = Next(mcb);
    Write(mcb, Kind(next), owner, static_cast<uint16_t>(Size(mcb) + 1 + Size(next)));
  }
  if (Size(mcb) < paragraphs) {
    uint16_t largest = Size(mcb);
    Split(mcb, size);  // the block keeps its size
    return {largest, pc::dos::NotEnoughMemory};
  }
  Split(mcb, paragraphs);
  return {static_cast<uint32_t>(segment), 0};
}

}  // namespace host::dosmem
