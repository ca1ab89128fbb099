// The three full-screen pictures stored in the viewer.
#pragma once

#include <cstdint>

#include "platform/pc.h"
#include "viewer/display/fast_write.h"
#include "viewer/screens/crunched.h"

namespace viewer {

struct CrunchedScreen {
  const uint8_t* bytes;
  uint16_t count;
};

// The menu frame with the list window and the status line.
extern const CrunchedScreen MainScreen;
extern const CrunchedScreen HelpScreen;
extern const CrunchedScreen ClosingScreen;

// Draws a stored screen at the start of the text page of the mode in force,
// where the direct writes go: a monochrome adapter shows only B000h.
inline void DrawStoredScreen(const CrunchedScreen& screen) {
  DecodeCrunchedScreen(screen.bytes, TextPage(), screen.count);
}

}  // namespace viewer
