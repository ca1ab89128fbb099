// How the Linux build's libxmp plays the song: ProTracker mode, nearest
// sample (no interpolation), no effects, unsigned 8-bit mono at `rate_hz`.
// The tests that hold music against the intro's own start libxmp the same way.
#pragma once

#include <xmp.h>

namespace intro {

// xmp_start_player's result: 0 once the loaded module is playing.
inline int StartLibxmpPlayer(xmp_context context, int rate_hz) {
  const int result = xmp_start_player(context, rate_hz, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED | XMP_FORMAT_MONO);
  if (result != 0) return result;
  xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  xmp_set_player(context, XMP_PLAYER_DSP, 0);
  xmp_set_player(context, XMP_PLAYER_MODE, XMP_MODE_PROTRACKER);
  return 0;
}

}  // namespace intro
