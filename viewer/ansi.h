// The ANSI interpreter: plain bytes to the console, and a fixed subset of
// escape sequences (colours, cursor position and moves, erases) carried out
// through the console. Resumable at any byte.
#pragma once

#include <cstdint>

#include "viewer/text.h"

namespace viewer {

struct AnsiState {
  bool InEscape = false;
  // The bytes since the ESC that began the sequence, that ESC not included.
  Text<255> Collector;
  // true: foreground codes give colours 0-7; false: the bright 8-15.
  bool NormalIntensity = false;
  // Foreground codes also set the blink bit.
  bool BlinkOn = false;
  // The last SGR parameter of two characters starting with "3".
  Text<255> RememberedColour;
};

// The one interpreter state of the run: zero at start, never reset.
extern AnsiState Ansi;

void InterpretByte(AnsiState& state, uint8_t b);

// Handlers: each gets the sequence's text after the byte that followed ESC,
// the final letter included ("1;37m").
void ApplySgrList(AnsiState& state, const char* t, uint8_t length);
void ApplySgrParameter(AnsiState& state, const char* p, uint8_t length);
void CursorPosition(const char* t, uint8_t length);
void CursorUp(const char* t, uint8_t length);
void CursorDown(const char* t, uint8_t length);
void CursorForward(const char* t, uint8_t length);
void CursorBack(const char* t, uint8_t length);
void EraseInDisplay(const char* t, uint8_t length);
void EraseInLine(const char* t, uint8_t length);

}  // namespace viewer
