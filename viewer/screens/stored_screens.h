// The three full-screen pictures stored in the viewer.
#pragma once

#include <cstdint>

#include "platform/pc.h"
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

constexpr pc::FarPtr ColourTextPage{0xB800, 0};

// Draws a stored screen at the start of the colour text page.
inline void DrawStoredScreen(const CrunchedScreen& screen) {
  DecodeCrunchedScreen(screen.bytes, ColourTextPage, screen.count);
}

}  // namespace viewer
