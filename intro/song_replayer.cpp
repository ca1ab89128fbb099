// The song rendered by the intro's own replayer and mixer (the DOS build).
#include "intro/replayer.h"
#include "intro/song.h"

namespace intro {
namespace {

struct SongState {
  bool bound;
  Module module;
  ReplayerState player;
};
SongState Song;

}  // namespace

bool StartSong(const uint8_t* header, uint16_t header_bytes, LinearAddress data,
               uint32_t data_bytes, uint16_t rate_hz) {
  Song.bound = false;
  ModuleLayout layout;
  if (!ReadModuleHeader(header, header_bytes, Song.module, layout)) return false;
  if (!PlaceModuleData(Song.module, data, data_bytes)) return false;
  InitReplayer(Song.player, Song.module, rate_hz);
  Song.bound = true;
  return true;
}

void RenderSong(uint8_t* out, uint16_t count) {
  if (!Song.bound) {
    for (uint16_t i = 0; i < count; ++i) out[i] = 128;
    return;
  }
  RenderOutput(Song.player, out, count);
}

void EndSong() { Song.bound = false; }

}  // namespace intro
