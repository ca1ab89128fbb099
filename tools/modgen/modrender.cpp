// modrender: plays a module through libxmp the way the Linux intro does
// (unsigned 8-bit mono at 22000 Hz) and writes the output as a WAV file, so
// the tune can be listened to and measured.
// Usage: modrender IN.mod OUT.wav [CHANNEL]   (CHANNEL 1-4: that one alone)
// It stops when the song loops back to its start and prints each position's
// start time.
#include <xmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int MixRate_hz = 22000;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: modrender IN.mod OUT.wav [CHANNEL]\n");
    return 2;
  }
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, argv[1]) != 0) {
    std::fprintf(stderr, "modrender: libxmp cannot load %s\n", argv[1]);
    return 1;
  }
  if (xmp_start_player(ctx, MixRate_hz, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO) != 0) {
    std::fprintf(stderr, "modrender: libxmp cannot start\n");
    return 1;
  }
  if (argc == 4) {
    int solo = std::atoi(argv[3]);
    for (int c = 0; c < 4; ++c) xmp_channel_mute(ctx, c, c + 1 == solo ? 0 : 1);
  }
  std::vector<uint8_t> pcm;
  int last_pos = -1;
  for (;;) {
    if (xmp_play_frame(ctx) != 0) break;
    xmp_frame_info fi;
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) break;
    if (fi.pos != last_pos) {
      std::fprintf(stderr, "position %2d pattern %2d at %7.2f s\n", fi.pos, fi.pattern,
                   pcm.size() / static_cast<double>(MixRate_hz));
      last_pos = fi.pos;
    }
    const uint8_t* b = static_cast<const uint8_t*>(fi.buffer);
    pcm.insert(pcm.end(), b, b + fi.buffer_size);
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);

  std::vector<uint8_t> wav;
  wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
  Put32(wav, static_cast<uint32_t>(36 + pcm.size()));
  wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, MixRate_hz);
  Put32(wav, MixRate_hz);  // bytes per second
  Put16(wav, 1);           // block align
  Put16(wav, 8);           // bits
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  Put32(wav, static_cast<uint32_t>(pcm.size()));
  wav.insert(wav.end(), pcm.begin(), pcm.end());
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(wav.data(), 1, wav.size(), f) != wav.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "modrender: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(stderr, "%.2f s rendered\n", pcm.size() / static_cast<double>(MixRate_hz));
  return 0;
}
