// The song rendered by libxmp (the Linux build): the module's bytes are
// gathered from the data segment and DOS memory into one buffer, libxmp
// plays it in ProTracker mode as unsigned 8-bit mono at the mix rate.
#include "intro/song_libxmp.h"

#include <cstring>

#include "intro/song.h"

namespace intro {
namespace {

// Room for the largest four-channel module: header, 128 patterns and 31
// samples of 128 KB.
constexpr uint32_t MaxModuleBytes = 1084 + 128 * 1024 + 31 * 131072;

struct SongState {
  xmp_context context;
  bool loaded;
  bool playing;
  uint8_t bytes[MaxModuleBytes];
};
SongState Song;

void Release() {
  if (Song.playing) xmp_end_player(Song.context);
  if (Song.loaded) xmp_release_module(Song.context);
  Song.playing = false;
  Song.loaded = false;
}

}  // namespace

bool StartSong(const uint8_t* header, uint16_t header_bytes, LinearAddress data,
               uint32_t data_bytes, uint16_t rate_hz) {
  Release();
  if (uint32_t{header_bytes} + data_bytes > MaxModuleBytes) return false;
  std::memcpy(Song.bytes, header, header_bytes);
  for (uint32_t done = 0; done < data_bytes;) {
    uint32_t piece = data_bytes - done;
    if (piece > MaxFarCopyBytes) piece = MaxFarCopyBytes;
    ReadModuleBytes(Song.bytes + header_bytes + done, data + done, static_cast<uint16_t>(piece));
    done += piece;
  }
  if (!Song.context) Song.context = xmp_create_context();
  if (xmp_load_module_from_memory(Song.context, Song.bytes,
                                  static_cast<long>(header_bytes + data_bytes)) != 0) {
    return false;
  }
  Song.loaded = true;
  if (StartLibxmpPlayer(Song.context, rate_hz) != 0) {
    Release();
    return false;
  }
  Song.playing = true;
  return true;
}

void RenderSong(uint8_t* out, uint16_t count) {
  if (!Song.playing || xmp_play_buffer(Song.context, out, count, 0) != 0) {
    std::memset(out, 128, count);
  }
}

void EndSong() { Release(); }

}  // namespace intro
