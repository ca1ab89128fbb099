// Instructions per output sample, ours against libxmp, for a module whose
// four voices play all the time. Run it under callgrind twice with different
// lengths; the difference of the two counts over the difference of the
// sample counts is the cost of one sample, without the start-up:
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null replayer_bench ours 5
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null replayer_bench ours 15
// and the same with "xmp" for libxmp at the intro's settings (its buffer
// call, as an output ring is filled) or "xmp-frames" (tick by tick).
#include <xmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "intro/replayer.h"
#include "intro/song_libxmp.h"
#include "tests/rig/replayer/module_builder.h"

using namespace replayer_test;

namespace {

std::vector<uint8_t> FourVoices() {
  ModuleBuilder b;
  const uint8_t bass = static_cast<uint8_t>(b.AddSample(NoiseLoop(3000, 56, 11)));
  const uint8_t lead = static_cast<uint8_t>(b.AddSample(NoiseLoop(2000, 48, 22)));
  const uint8_t pad = static_cast<uint8_t>(b.AddSample(NoiseLoop(4000, 40, 33)));
  const uint8_t drum = static_cast<uint8_t>(b.AddSample(NoiseLoop(1500, 64, 44)));
  const int line[8] = {0, 3, 7, 5, 10, 7, 3, 2};
  for (int row = 0; row < 64; ++row) {
    if (row % 8 == 0) b.Set(0, row, 0, {Note(1, line[row / 8]), bass, 0xA, 0x01});
    if (row % 4 == 2) b.Set(0, row, 1, {Note(2, line[(row / 4) % 8]), lead, 0x4, 0x36});
    if (row % 16 == 0) b.Set(0, row, 2, {Note(2, line[row / 16]), pad, 0x0, 0x37});
    if (row % 2 == 0) b.Set(0, row, 3, {Note(3, 0), drum, 0, 0});
  }
  return b.Build();
}

intro::Module module;
intro::ReplayerState player;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ours|xmp|xmp-frames seconds\n", argv[0]);
    return 2;
  }
  const bool ours = std::strcmp(argv[1], "ours") == 0;
  const long samples = std::atol(argv[2]) * 22000L;
  const std::vector<uint8_t> bytes = FourVoices();
  uint8_t out[1024];
  unsigned sum = 0;
  if (ours) {
    if (!intro::LoadModuleFromBytes(bytes.data(), bytes.size(), 0x10000, 0x80000, module)) return 1;
    intro::InitReplayer(player, module, 22000);
    for (long done = 0; done < samples; done += sizeof out) {
      intro::RenderOutput(player, out, sizeof out);
      sum += out[17];
    }
  } else {
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())) != 0) return 1;
    intro::StartLibxmpPlayer(ctx, 22000);
    if (std::strcmp(argv[1], "xmp-frames") == 0) {  // one tick at a time, no copy
      for (long done = 0; done < samples;) {
        xmp_play_frame(ctx);
        xmp_frame_info info;
        xmp_get_frame_info(ctx, &info);
        done += info.buffer_size;
        sum += static_cast<const uint8_t*>(info.buffer)[17];
      }
    } else {
      for (long done = 0; done < samples; done += sizeof out) {
        xmp_play_buffer(ctx, out, sizeof out, 0);
        sum += out[17];
      }
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
  }
  std::printf("%ld samples, check %u\n", samples, sum);
  return 0;
}
