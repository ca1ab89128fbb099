// Fuzz target: any bytes as a module file, loaded and played for two
// seconds. The far memory here is exactly the block the load was given, and
// every access outside it stops the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "intro/replayer.h"

namespace {

constexpr intro::LinearAddress Base = 0x10000;
std::vector<uint8_t> far_block;

uint8_t* At(pc::FarPtr at, uint32_t bytes) {
  const uint32_t linear = at.Linear();
  if (linear < Base || linear - Base + bytes > far_block.size() || at.offset + bytes > 0x10000) {
    std::fprintf(stderr, "far access %04X:%04X + %u outside the module block\n", at.segment,
                 at.offset, bytes);
    std::abort();
  }
  return far_block.data() + (linear - Base);
}

intro::Module module;
intro::ReplayerState player;

}  // namespace

namespace pc {
uint8_t Peek8(FarPtr at) { return *At(at, 1); }
void Poke8(FarPtr at, uint8_t value) { *At(at, 1) = value; }
void CopyToFar(FarPtr to, const void* from, uint16_t bytes) {
  if (bytes) std::memcpy(At(to, bytes), from, bytes);
}
void CopyFromFar(void* to, FarPtr from, uint16_t bytes) {
  if (bytes) std::memcpy(to, At(from, bytes), bytes);
}
}  // namespace pc

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x90000) return 0;
  // Room for what the header asks for, as the intro allocates it.
  intro::ModuleLayout layout;
  if (!intro::ReadModuleHeader(data, static_cast<uint32_t>(size), module, layout)) return 0;
  uint32_t wanted = layout.pattern_bytes + layout.sample_bytes + intro::PackedSampleSpareBytes;
  if (wanted > 0x90000) wanted = 0x90000;
  far_block.assign(wanted, 0);
  if (!intro::LoadModuleFromBytes(data, static_cast<uint32_t>(size), Base, wanted, module)) {
    return 0;
  }
  intro::InitReplayer(player, module, 22000);
  uint8_t out[1024];
  for (int i = 0; i < 43; ++i) intro::RenderOutput(player, out, sizeof out);
  return 0;
}
