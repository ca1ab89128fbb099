// Real-mode memory, the far-memory calls, and program objects seen by DMA.
#include <cstring>

#include "platform/host/internal.h"

namespace host {

alignas(16) uint8_t memory_bytes[MemoryBytes];

namespace {

struct MemoryState {
  // Program objects mapped for DMA: the host address of each slot's start.
  uintptr_t object_base[ObjectSlots];
  uint32_t objects_mapped;
};

MemoryState memory;

constexpr uint32_t TickLinear = (uint32_t{bda::Segment} << 4) + bda::TickCount;

// Reading the BIOS tick is how a program waits for time to pass.
void NoteRead(uint32_t linear, uint32_t bytes) {
  if (linear < TickLinear + 4 && linear + bytes > TickLinear) {
    Wait(TickReadCostUs);
  }
}

// Offsets are 16-bit: a block that runs past FFFFh continues at offset 0 of
// the same segment, so no access leaves the segment (or the array).
template <typename Step>
void ForEachRun(pc::FarPtr at, uint32_t bytes, Step step) {
  uint32_t done = 0;
  uint16_t offset = at.offset;
  while (done < bytes) {
    uint32_t run = 0x10000u - offset;
    if (run > bytes - done) run = bytes - done;
    step(pc::FarPtr{at.segment, offset}.Linear(), done, run);
    done += run;
    offset = static_cast<uint16_t>(offset + run);
  }
}

}  // namespace

void ResetMemory() {
  std::memset(memory_bytes, 0, sizeof memory_bytes);
  // Mapped objects stay: a program's objects keep their addresses.
}

uint8_t* DmaView(uint32_t linear, uint32_t bytes) {
  if (linear < MemoryBytes && bytes <= MemoryBytes - linear) {
    return memory_bytes + linear;
  }
  if (linear < ObjectWindowBase) return nullptr;
  uint32_t slot = (linear - ObjectWindowBase) / ObjectSlotBytes;
  uint32_t offset = (linear - ObjectWindowBase) % ObjectSlotBytes;
  if (slot >= memory.objects_mapped || bytes > ObjectSlotBytes - offset) {
    return nullptr;
  }
  return reinterpret_cast<uint8_t*>(memory.object_base[slot] + offset);
}

}  // namespace host

namespace pc {

using host::memory;
using host::memory_bytes;

uint8_t Peek8(FarPtr at) {
  host::NoteRead(at.Linear(), 1);
  return memory_bytes[at.Linear()];
}

uint16_t Peek16(FarPtr at) {
  host::NoteRead(at.Linear(), 2);
  uint8_t low = memory_bytes[at.Linear()];
  uint8_t high = memory_bytes[(at + 1).Linear()];
  return static_cast<uint16_t>(low | high << 8);
}

void Poke8(FarPtr at, uint8_t value) { memory_bytes[at.Linear()] = value; }

void Poke16(FarPtr at, uint16_t value) {
  uint8_t* low = memory_bytes + at.Linear();
  // The high byte follows the low one unless the offset wraps to 0.
  uint8_t* high = at.offset != 0xFFFF ? low + 1 : memory_bytes + (at + 1).Linear();
  *low = static_cast<uint8_t>(value);
  *high = static_cast<uint8_t>(value >> 8);
}

void CopyToFar(FarPtr to, const void* from, uint16_t bytes) {
  const uint8_t* source = static_cast<const uint8_t*>(from);
  host::ForEachRun(to, bytes, [&](uint32_t linear, uint32_t done, uint32_t run) {
    std::memcpy(memory_bytes + linear, source + done, run);
  });
}

void CopyFromFar(void* to, FarPtr from, uint16_t bytes) {
  host::NoteRead(from.Linear(), bytes);
  uint8_t* target = static_cast<uint8_t*>(to);
  host::ForEachRun(from, bytes, [&](uint32_t linear, uint32_t done, uint32_t run) {
    std::memcpy(target + done, memory_bytes + linear, run);
  });
}

void MoveFar(FarPtr to, FarPtr from, uint16_t bytes) {
  host::ChargeWork(uint64_t{bytes} * host::CurrentPace().far_byte_ns);
  bool wraps = to.offset + uint32_t{bytes} > 0x10000u ||
               from.offset + uint32_t{bytes} > 0x10000u;
  if (!wraps) {
    std::memmove(memory_bytes + to.Linear(), memory_bytes + from.Linear(), bytes);
    return;
  }
  // Rare: either block wraps within its segment. Go byte by byte in the
  // direction that keeps an overlapping source intact.
  if (to.Linear() <= from.Linear()) {
    for (uint32_t i = 0; i < bytes; ++i) {
      uint16_t step = static_cast<uint16_t>(i);
      memory_bytes[(to + step).Linear()] = memory_bytes[(from + step).Linear()];
    }
  } else {
    for (uint32_t i = bytes; i-- > 0;) {
      uint16_t step = static_cast<uint16_t>(i);
      memory_bytes[(to + step).Linear()] = memory_bytes[(from + step).Linear()];
    }
  }
}

void Fill16Far(FarPtr to, uint16_t value, uint16_t count) {
  host::ChargeWork(2 * uint64_t{count} * host::CurrentPace().far_byte_ns);
  if (to.offset + 2 * uint32_t{count} <= 0x10000u) {  // no wrap: one run of cells
    if (count == 0) return;
    // The first cell, then the filled part copied onto the rest, doubling.
    uint8_t* cells = memory_bytes + to.Linear();
    cells[0] = static_cast<uint8_t>(value);
    cells[1] = static_cast<uint8_t>(value >> 8);
    const uint32_t bytes = 2 * uint32_t{count};
    for (uint32_t filled = 2; filled < bytes; filled *= 2) {
      std::memcpy(cells + filled, cells, filled < bytes - filled ? filled : bytes - filled);
    }
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    Poke16(to + static_cast<uint16_t>(2 * i), value);
  }
}

uint32_t LinearAddress(const volatile void* object) {
  uintptr_t at = reinterpret_cast<uintptr_t>(object);
  uintptr_t array = reinterpret_cast<uintptr_t>(memory_bytes);
  if (at >= array && at < array + host::MemoryBytes) {
    return static_cast<uint32_t>(at - array);
  }
  for (uint32_t slot = 0; slot < memory.objects_mapped; ++slot) {
    uintptr_t base = memory.object_base[slot];
    if (at >= base && at - base < host::ObjectSlotBytes) {
      return host::ObjectWindowBase + slot * host::ObjectSlotBytes +
             static_cast<uint32_t>(at - base);
    }
  }
  if (memory.objects_mapped == host::ObjectSlots) return 0;
  uint32_t slot = memory.objects_mapped++;
  memory.object_base[slot] = at;
  return host::ObjectWindowBase + slot * host::ObjectSlotBytes;
}

}  // namespace pc
