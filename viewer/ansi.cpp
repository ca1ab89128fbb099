// The ANSI interpreter. The parsing is literal: no general parameter parser;
// each final letter's handler takes the collected text apart in its own way.
#include "viewer/ansi.h"

#include "platform/pc.h"
#include "viewer/display/console.h"
#include "viewer/number_value.h"

namespace viewer {

AnsiState Ansi;

namespace {

constexpr uint8_t Escape = 27;
constexpr uint8_t Blank = ' ';
constexpr uint8_t LastErasedColumn = 79;  // the row's erase stops short of column 80
constexpr uint16_t BytesPerRow = 160;

bool IsFinalLetter(uint8_t b) {
  switch (b) {
    case 'm': case 'H': case 'f': case 'A': case 'B': case 'C': case 'D': case 'J': case 'K':
      return true;
    default:
      return false;
  }
}

bool Equals(const char* t, uint8_t length, const char* literal) {
  uint8_t i = 0;
  for (; literal[i] != 0; ++i) {
    if (i >= length || t[i] != literal[i]) return false;
  }
  return i == length;
}

// The PC colour of ANSI colour n (0 black, 1 red, 2 green, 3 yellow, ...).
constexpr uint8_t PcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Blanks columns first..last of the cursor row in the console's attribute,
// straight in video memory: writing through the console would move the
// cursor and scroll at the bottom-right cell.
void BlankCursorRow(uint8_t first, uint8_t last) {
  if (first > last) return;
  const uint16_t segment = (console::ModeValue() & 0xFF) == console::ModeMono ? 0xB000 : 0xB800;
  const uint16_t offset = static_cast<uint16_t>((console::CursorRow() - 1) * BytesPerRow +
                                                (first - 1) * 2);
  const uint16_t cell = static_cast<uint16_t>(console::Attribute() << 8 | Blank);
  pc::Fill16Far(pc::FarPtr{segment, offset}, cell, static_cast<uint16_t>(last - first + 1));
}

void BlankToCursor() { BlankCursorRow(1, console::CursorColumn()); }
void BlankFromCursor() { BlankCursorRow(console::CursorColumn(), LastErasedColumn); }

// n of a cursor move: none means 1, at most two characters are read; any
// longer text moves nothing.
bool MoveCount(const char* t, uint8_t length, int16_t& n) {
  switch (length) {
    case 1: n = 1; return true;
    case 2: n = static_cast<int16_t>(NumberValue(t, 1)); return true;
    case 3: n = static_cast<int16_t>(NumberValue(t, 2)); return true;
    default: return false;
  }
}

// Positions are 16-bit here; the console takes them modulo 256 and ignores
// targets off the screen.
void MoveTo(int16_t column, int16_t row) {
  console::MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

}  // namespace

void InterpretByte(AnsiState& state, uint8_t b) {
  if (b == Escape) {
    state.InEscape = true;
    state.Collector.length = 0;
    return;
  }
  if (!state.InEscape) {
    console::WriteChar(b);
    return;
  }
  state.Collector.Append(static_cast<char>(b));  // past 255 bytes b is lost
  if (!IsFinalLetter(b)) return;

  // The byte after ESC is dropped whatever it is; the handler gets the rest
  // (the collector holds at least the final letter here).
  const Text<255>& c = state.Collector;
  const char* t = c.chars + 1;
  const uint8_t n = static_cast<uint8_t>(c.length - 1);
  switch (b) {
    case 'm': ApplySgrList(state, t, n); break;
    case 'H':
    case 'f': CursorPosition(t, n); break;
    case 'A': CursorUp(t, n); break;
    case 'B': CursorDown(t, n); break;
    case 'C': CursorForward(t, n); break;
    case 'D': CursorBack(t, n); break;
    case 'J': EraseInDisplay(t, n); break;
    case 'K': EraseInLine(t, n); break;
  }
  state.InEscape = false;
}

void ApplySgrList(AnsiState& state, const char* t, uint8_t length) {
  // The pieces between semicolons; the last loses its last character (the m).
  uint16_t pos = 0;
  while (pos < length) {
    uint16_t count = 0;
    bool found = false;
    do {
      ++pos;
      ++count;
      if (t[pos - 1] == ';') found = true;
    } while (!found && pos != length);
    ApplySgrParameter(state, t + (pos - count), static_cast<uint8_t>(count - 1));
  }
}

void ApplySgrParameter(AnsiState& state, const char* p, uint8_t length) {
  if (length == 2 && p[0] == '3') state.RememberedColour.Assign(p, length);

  // The one-character parameters; each is a whole parameter text.
  if (length == 1) {
    switch (p[0]) {
      case '0':
        state.NormalIntensity = true;
        console::SetBackground(0);
        console::SetForeground(7);
        state.BlinkOn = false;
        break;
      case '1':
        state.NormalIntensity = false;
        console::Bright();  // the blink bit already set stays
        state.BlinkOn = false;
        break;
      case '5':
        state.BlinkOn = true;
        // The remembered text is empty or two characters from "3", so this
        // recursion ends at once.
        ApplySgrParameter(state, state.RememberedColour.chars, state.RememberedColour.length);
        break;
      case '7':
        console::SetBackground(15);  // the console keeps 7: light grey
        console::SetForeground(0);
        break;
    }
    return;
  }
  if (length == 2 && p[1] >= '0' && p[1] <= '7') {
    const uint8_t colour = PcColour[p[1] - '0'];
    if (p[0] == '3') {
      const uint8_t foreground = state.NormalIntensity ? colour : colour + 8;
      console::SetForeground(foreground);
      if (state.BlinkOn) console::SetForeground(foreground + 128);
    } else if (p[0] == '4') {
      console::SetBackground(colour);
    }
  }
}

void CursorPosition(const char* t, uint8_t length) {
  // The first number is the row, the second the column.
  if (length == 1) MoveTo(1, 1);
  if (length == 2) MoveTo(1, static_cast<int16_t>(NumberValue(t, 1)));
  if (length == 3) {
    MoveTo(1, static_cast<int16_t>(NumberValue(t, 2)));
    return;
  }
  uint16_t k = 0;
  while (k < length && t[k] != ';') ++k;
  if (k == length) return;
  const int16_t row = static_cast<int16_t>(NumberValue(t, static_cast<uint8_t>(k)));
  MoveTo(1, row);
  uint16_t next = k + 1;
  while (next < length && t[next] != ';') ++next;
  if (next < length) return;  // three or more fields: the column is never set
  // The column is the text between the ";" and the final letter.
  const uint16_t first = k + 1;
  const uint8_t digits = length >= k + 2 ? static_cast<uint8_t>(length - k - 2) : 0;
  MoveTo(static_cast<int16_t>(NumberValue(t + first, digits)), row);
}

void CursorUp(const char* t, uint8_t length) {
  int16_t n;
  if (MoveCount(t, length, n)) {
    MoveTo(console::CursorColumn(), static_cast<int16_t>(console::CursorRow() - n));
  }
}

void CursorDown(const char* t, uint8_t length) {
  int16_t n;
  if (MoveCount(t, length, n)) {
    MoveTo(console::CursorColumn(), static_cast<int16_t>(console::CursorRow() + n));
  }
}

void CursorForward(const char* t, uint8_t length) {
  int16_t n;
  if (MoveCount(t, length, n)) {
    MoveTo(static_cast<int16_t>(console::CursorColumn() + n), console::CursorRow());
  }
}

void CursorBack(const char* t, uint8_t length) {
  int16_t n;
  if (MoveCount(t, length, n)) {
    MoveTo(static_cast<int16_t>(console::CursorColumn() - n), console::CursorRow());
  }
}

void EraseInDisplay(const char* t, uint8_t length) {
  const uint8_t p = length > 0 ? static_cast<uint8_t>(length - 1) : 0;  // without the J
  if (Equals(t, p, "2")) {
    console::Clear();
  } else if (Equals(t, p, "1")) {
    BlankToCursor();
  } else if (p == 0) {
    BlankFromCursor();
  }
}

void EraseInLine(const char* t, uint8_t length) {
  if (length == 0) return;
  if (t[0] == '1') {
    BlankToCursor();
  } else if (t[0] == '0' || t[0] == 'K') {
    BlankFromCursor();
  }
}

}  // namespace viewer
