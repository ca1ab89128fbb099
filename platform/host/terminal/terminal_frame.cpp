// Frame diff and colour output for the terminal front end.
//
// Glyphs always go as UTF-8. The VT100 line-drawing set (ESC ( 0, or G1
// with SO/SI) would send the 19 glyphs it shares with code page 437 in one
// byte instead of two or three, and REP would then repeat them in tmux too,
// but the Linux console, GNU screen and luit ignore the set switch in UTF-8
// mode, as PuTTY does unless told otherwise: they would show the lines and
// shades as letters. (On the release's screens it would save at most 187
// bytes of a 7527-byte frame.) tmux does not repeat other glyphs with REP.
#include "platform/host/terminal/terminal_frame.h"

#include <cstring>

#include "platform/host/code_page_437.h"

namespace host {

namespace {

constexpr uint8_t BlinkBit = 0x80;
constexpr uint16_t CursorOffBit = 0x2000;
constexpr uint8_t FullBlock = 0xDB;

// The 16 text colours as a VGA shows them by default, for the 16-colour
// terminal: each DAC colour goes to the nearest of these.
constexpr uint8_t VgaColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
// PC colour order (blue bit 0) to ANSI order (red bit 0).
constexpr uint8_t PcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t CubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(int r1, int g1, int b1, int r2, int g2, int b2) {
  return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

int NearestCubeLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (Distance(v, 0, 0, CubeLevels[i], 0, 0) < Distance(v, 0, 0, CubeLevels[best], 0, 0)) best = i;
  }
  return best;
}

uint8_t Expand6To8(uint8_t v) {
  v &= 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The index in the 256-colour palette's 6x6x6 cube (16-231) that shows
// exactly this colour, or -1: a 24-bit colour that has one is sent in that
// shorter form. (The grey ramp at 232-255 is not the same in every
// terminal: libvterm's steps differ from xterm's.)
int ExactPaletteIndex(uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  auto level = [](int v) {
    for (int i = 0; i < 6; ++i) {
      if (CubeLevels[i] == v) return i;
    }
    return -1;
  };
  const int cr = level(r), cg = level(g), cb = level(b);
  if (cr < 0 || cg < 0 || cb < 0) return -1;
  return 16 + 36 * cr + 6 * cg + cb;
}

bool IsBlank(uint8_t glyph) { return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF; }

bool Contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

bool Equal(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// The decimal digits of a number in a sequence (at most 255 here).
int Digits(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// The bytes of CHA (ESC [ n G) to a 0-based column.
int ColumnMoveBytes(int column) { return 3 + Digits(column + 1); }

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

}  // namespace

ColourDepth ChooseColourDepth(const char* override_value, const char* colorterm, const char* term) {
  if (Equal(override_value, "16")) return ColourDepth::Ansi16;
  if (Equal(override_value, "256")) return ColourDepth::Indexed256;
  if (Equal(override_value, "24bit") || Equal(override_value, "truecolor")) {
    return ColourDepth::Direct24;
  }
  if (Equal(colorterm, "truecolor") || Equal(colorterm, "24bit")) return ColourDepth::Direct24;
  if (Contains(term, "direct")) return ColourDepth::Direct24;
  if (Contains(term, "256")) return ColourDepth::Indexed256;
  return ColourDepth::Ansi16;
}

uint32_t FrameRenderer::TerminalColour(uint8_t r, uint8_t g, uint8_t b) const {
  switch (depth_) {
    case ColourDepth::Direct24:
      return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
    case ColourDepth::Indexed256: {
      const int cr = NearestCubeLevel(r), cg = NearestCubeLevel(g), cb = NearestCubeLevel(b);
      const int cube_distance = Distance(r, g, b, CubeLevels[cr], CubeLevels[cg], CubeLevels[cb]);
      const int average = (r + g + b) / 3;
      int grey = average < 8 ? 0 : (average - 8 + 5) / 10;  // 232 + i shows 8 + 10 i
      if (grey > 23) grey = 23;
      const int grey_level = 8 + 10 * grey;
      const int grey_distance = Distance(r, g, b, grey_level, grey_level, grey_level);
      if (grey_distance < cube_distance) return static_cast<uint32_t>(232 + grey);
      return static_cast<uint32_t>(16 + 36 * cr + 6 * cg + cb);
    }
    case ColourDepth::Ansi16:
    default: {
      int best = 0;
      for (int i = 1; i < 16; ++i) {
        if (Distance(r, g, b, VgaColours[i][0], VgaColours[i][1], VgaColours[i][2]) <
            Distance(r, g, b, VgaColours[best][0], VgaColours[best][1], VgaColours[best][2])) {
          best = i;
        }
      }
      return static_cast<uint32_t>(PcToAnsi[best & 7] + (best & 8));
    }
  }
}

void FrameRenderer::PrepareColours(const ScreenImage& screen) {
  for (int c = 0; c < 16; ++c) {
    uint8_t r, g, b;
    if (screen.monochrome || screen.dac == nullptr) {
      // MDA intensities: black, normal (grey), bright (white).
      static constexpr uint8_t Levels[16] = {0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                                             0x55, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      if (screen.monochrome) {
        r = g = b = Levels[c];
      } else {
        r = VgaColours[c][0], g = VgaColours[c][1], b = VgaColours[c][2];
      }
    } else {
      const uint8_t entry = screen.palette[c] & 0x3F;
      r = Expand6To8(screen.dac[entry * 3]);
      g = Expand6To8(screen.dac[entry * 3 + 1]);
      b = Expand6To8(screen.dac[entry * 3 + 2]);
    }
    colours_[c] = TerminalColour(r, g, b);
  }
}

void FrameRenderer::RenderLines(const ScreenImage& screen, std::string& out) {
  if (!screen.text || screen.cells == nullptr) return;
  PrepareColours(screen);
  const uint32_t black = colours_[0];
  for (int row = 0; row < screen.rows; ++row) {
    int end = screen.columns;
    while (end > 0) {
      const Cell cell = Resolve(screen, end - 1, row, true);
      if (cell.foreground != Unknown || cell.background != black) break;
      --end;
    }
    sgr_foreground_ = Unknown;
    sgr_background_ = Unknown;
    for (int column = 0; column < end; ++column) {
      const Cell cell = Resolve(screen, column, row, true);
      AppendColours(cell.foreground, cell.background, out);
      out += Cp437Utf8(cell.glyph);
    }
    out += "\x1b[0m\r\n";
  }
  sgr_foreground_ = Unknown;
  sgr_background_ = Unknown;
}

FrameRenderer::Cell FrameRenderer::Resolve(const ScreenImage& screen, int column, int row,
                                           bool blink_visible) const {
  if (!screen.text || screen.cells == nullptr) return Cell{0x20, Unknown, colours_[0], false};
  const int at = (row * screen.columns + column) * 2;
  uint8_t glyph = screen.cells[at];
  const uint8_t attribute = screen.cells[at + 1];
  uint8_t foreground = attribute & 0x0F;
  uint8_t background = (attribute >> 4) & 0x07;
  if (screen.monochrome) {
    // MDA: 70h is reverse video, x0h with x not 7 is black on black.
    if ((attribute & 0x77) == 0x70) {
      foreground = 0;
      background = 7;
    } else {
      background = 0;
      if ((attribute & 0x07) == 0) foreground = 0;
    }
  }
  if ((attribute & BlinkBit) != 0 && !blink_visible) glyph = 0x20;
  // A blank needs only its background colour, and so does a glyph drawn in
  // that colour. A full block is a blank in its foreground colour.
  if (IsBlank(glyph) || colours_[foreground] == colours_[background]) {
    return Cell{0x20, Unknown, colours_[background], false};
  }
  if (glyph == FullBlock) return Cell{0x20, Unknown, colours_[foreground], true};
  return Cell{glyph, colours_[foreground], colours_[background], false};
}

bool FrameRenderer::Same(const Cell& shown, const Cell& wanted) {
  return shown.glyph == wanted.glyph && shown.background == wanted.background &&
         (wanted.foreground == Unknown || shown.foreground == wanted.foreground);
}

bool FrameRenderer::BlankForm(const Cell& cell) const {
  // A bright full block in 16 colours stays a glyph: the bright background
  // forms (100-107) are not in every terminal.
  return cell.foreground == Unknown &&
         (!cell.block || depth_ != ColourDepth::Ansi16 || cell.background < 8);
}

int FrameRenderer::ColourBytes(uint32_t colour) const {
  auto digits = [](uint32_t v) { return Digits(static_cast<int>(v)); };
  switch (depth_) {
    case ColourDepth::Direct24: {  // 38;2;r;g;b, or 38;5;n where n is exact
      const int index = ExactPaletteIndex(colour);
      if (index >= 0) return 5 + digits(static_cast<uint32_t>(index));
      return 7 + digits((colour >> 16) & 0xFF) + digits((colour >> 8) & 0xFF) + digits(colour & 0xFF);
    }
    case ColourDepth::Indexed256:  // 38;5;n
      return 5 + digits(colour);
    case ColourDepth::Ansi16:
    default:
      return colour < 8 ? 2 : 3;
  }
}

int FrameRenderer::ChangeBytes(uint32_t foreground, uint32_t background, uint32_t to_foreground,
                               uint32_t to_background) const {
  const bool set_foreground = to_foreground != Unknown && to_foreground != foreground;
  const bool set_background = to_background != Unknown && to_background != background;
  if (!set_foreground && !set_background) return 0;
  return 3 + (set_foreground ? ColourBytes(to_foreground) : 0) +
         (set_background ? ColourBytes(to_background) : 0) + (set_foreground && set_background ? 1 : 0);
}

void FrameRenderer::AppendColours(uint32_t foreground, uint32_t background, std::string& out) {
  const bool set_foreground = foreground != Unknown && foreground != sgr_foreground_;
  const bool set_background = background != Unknown && background != sgr_background_;
  if (!set_foreground && !set_background) return;
  out += "\x1b[";
  auto append = [&](uint32_t colour, bool background) {
    switch (depth_) {
      case ColourDepth::Direct24:
        if (const int index = ExactPaletteIndex(colour); index >= 0) {
          out += background ? "48;5;" : "38;5;";
          AppendNumber(out, static_cast<unsigned>(index));
          break;
        }
        out += background ? "48;2;" : "38;2;";
        AppendNumber(out, (colour >> 16) & 0xFF);
        out += ';';
        AppendNumber(out, (colour >> 8) & 0xFF);
        out += ';';
        AppendNumber(out, colour & 0xFF);
        break;
      case ColourDepth::Indexed256:
        out += background ? "48;5;" : "38;5;";
        AppendNumber(out, colour);
        break;
      case ColourDepth::Ansi16:
        AppendNumber(out, (colour < 8 ? (background ? 40 : 30) : (background ? 92 : 82)) + colour);
        break;
    }
  };
  if (set_foreground) {
    append(foreground, false);
    sgr_foreground_ = foreground;
  }
  if (set_background) {
    if (set_foreground) out += ';';
    append(background, true);
    sgr_background_ = background;
  }
  out += 'm';
}

FrameRenderer::TerminalState FrameRenderer::State() const {
  return TerminalState{sgr_foreground_, sgr_background_, cursor_y_};
}

void FrameRenderer::Restore(const TerminalState& state) {
  sgr_foreground_ = state.foreground;
  sgr_background_ = state.background;
  cursor_y_ = state.cursor_y;
}

namespace {

// How a cell of a run is sent.
enum RunForm : uint8_t { Painted = 0, AsBlock = 1, Skipped = 2 };

// The colour values a run's choice works with, each with its SGR bytes:
// those in force and those of the run's cells. A text screen has 16
// colours, so there are at most 18.
struct RunColours {
  static constexpr int Max = 20;
  uint32_t values[Max];
  int bytes[Max];
  int count = 0;
  bool full = false;  // more than Max: the run is painted as it is

  // The index of a value, added with the bytes `bytes_of` gives if new.
  template <class BytesOf>
  int IndexOf(uint32_t value, BytesOf bytes_of) {
    for (int i = 0; i < count; ++i) {
      if (values[i] == value) return i;
    }
    if (count == Max) {
      full = true;
      return 0;
    }
    values[count] = value;
    bytes[count] = bytes_of(value);
    return count++;
  }
  // The bytes of the SGR that goes from one pair of indexes to another.
  int Change(int f, int b, int to_f, int to_b) const {
    if (f == to_f && b == to_b) return 0;
    return 3 + (f != to_f ? bytes[to_f] : 0) + (b != to_b ? bytes[to_b] : 0) + (f != to_f && b != to_b ? 1 : 0);
  }
};

// The fewest bytes that reach each state after each cell of a run. The
// state after a cell: the colours in force and whether cells are being
// skipped, (foreground * n + background) * 2 + skipping. Few states are
// reachable at each cell, so only those are visited. The table keeps, per
// cell and state, the state before and the form chosen; only entries
// written at a cell are read back, so it needs no clearing.
class RunSearch {
 public:
  RunSearch(int values, int start, std::vector<uint16_t>& choices, int count)
      : values_(values), states_(values * values * 2), choices_(choices) {
    if (choices_.size() < static_cast<size_t>(count * states_)) {
      choices_.resize(static_cast<size_t>(count * states_));
    }
    for (int s = 0; s < states_; ++s) cost_[s] = next_cost_[s] = Infinite;
    cost_[start] = 0;
    active_[active_count_++] = start;
  }
  int State(int foreground, int background, bool skipping) const {
    return (foreground * values_ + background) * 2 + (skipping ? 1 : 0);
  }
  static bool Skipping(int state) { return (state & 1) != 0; }
  int Foreground(int state) const { return state / 2 / values_; }
  int Background(int state) const { return state / 2 % values_; }

  // Cell `i`, where painting after skipped cells takes `move_bytes` more.
  void BeginCell(int i, int move_bytes) {
    choice_ = &choices_[static_cast<size_t>(i * states_)];
    move_bytes_ = move_bytes;
    next_count_ = 0;
  }
  int ActiveCount() const { return active_count_; }
  int Active(int a) const { return active_[a]; }
  // From state `from`, the cell in `form` with these colours after it.
  void Offer(int from, int to_foreground, int to_background, int bytes, RunForm form) {
    const int to = State(to_foreground, to_background, form == Skipped);
    const int total = cost_[from] + bytes + (form != Skipped && Skipping(from) ? move_bytes_ : 0);
    if (next_cost_[to] == Infinite) next_active_[next_count_++] = to;
    if (total < next_cost_[to]) {
      next_cost_[to] = total;
      choice_[to] = static_cast<uint16_t>(from << 2 | form);
    }
  }
  void EndCell() {
    for (int a = 0; a < active_count_; ++a) cost_[active_[a]] = Infinite;
    for (int a = 0; a < next_count_; ++a) {
      cost_[next_active_[a]] = next_cost_[next_active_[a]];
      next_cost_[next_active_[a]] = Infinite;
      active_[a] = next_active_[a];
    }
    active_count_ = next_count_;
  }
  // The forms of the cheapest way through the run's `count` cells. The
  // last cell is a changed one, so no run ends skipping.
  void Backtrack(int count, uint8_t* forms) const {
    int state = active_[0];
    for (int a = 1; a < active_count_; ++a) {
      if (cost_[active_[a]] < cost_[state]) state = active_[a];
    }
    for (int i = count - 1; i >= 0; --i) {
      const uint16_t entry = choices_[static_cast<size_t>(i * states_ + state)];
      forms[i] = entry & 3;
      state = entry >> 2;
    }
  }

 private:
  static constexpr int Infinite = 1 << 28;
  static constexpr int MaxStates = RunColours::Max * RunColours::Max * 2;
  int values_, states_;
  std::vector<uint16_t>& choices_;
  uint16_t* choice_ = nullptr;
  int move_bytes_ = 0;
  int cost_[MaxStates], next_cost_[MaxStates];
  int active_[MaxStates], next_active_[MaxStates];
  int active_count_ = 0, next_count_ = 0;
};

}  // namespace

void FrameRenderer::PaintRun(const Cell* cells, const uint8_t* changed, int count, int column,
                             int row, std::string& out) {
  uint8_t forms[MaxRunCells] = {};
  if (count <= MaxRunCells) ChooseRunForms(cells, changed, count, column, forms);
  AppendRun(cells, forms, count, column, row, out);
}

// Each cell is painted in one of its forms, or, if the terminal shows it
// already, skipped over (a column move before the next painted cell).
void FrameRenderer::ChooseRunForms(const Cell* cells, const uint8_t* changed, int count, int column,
                                   uint8_t* forms) {
  RunColours colours;
  auto bytes_of = [&](uint32_t v) { return v == Unknown ? 0 : ColourBytes(v); };
  const int start_foreground = colours.IndexOf(sgr_foreground_, bytes_of);
  const int start_background = colours.IndexOf(sgr_background_, bytes_of);
  for (int i = 0; i < count && !colours.full; ++i) {
    if (cells[i].foreground != Unknown) colours.IndexOf(cells[i].foreground, bytes_of);
    colours.IndexOf(cells[i].background, bytes_of);
  }
  if (colours.full) return;  // all painted

  RunSearch search(colours.count, (start_foreground * colours.count + start_background) * 2, run_choices_,
                   count);
  for (int i = 0; i < count; ++i) {
    const Cell& cell = cells[i];
    const int cell_foreground = cell.foreground == Unknown ? -1 : colours.IndexOf(cell.foreground, bytes_of);
    const int cell_background = colours.IndexOf(cell.background, bytes_of);
    const int glyph_bytes = static_cast<int>(std::strlen(Cp437Utf8(cell.glyph)));
    const bool blank_form = BlankForm(cell);
    search.BeginCell(i, ColumnMoveBytes(column + i));
    for (int a = 0; a < search.ActiveCount(); ++a) {
      const int s = search.Active(a);
      const int f = search.Foreground(s), b = search.Background(s);
      if (!changed[i] && i != 0) search.Offer(s, f, b, 0, Skipped);
      if (cell_foreground >= 0) {  // a glyph: both colours
        search.Offer(s, cell_foreground, cell_background,
                     colours.Change(f, b, cell_foreground, cell_background) + glyph_bytes, Painted);
        continue;
      }
      // A blank in the background colour, whatever the foreground; or a
      // full block in the foreground colour, whatever the background.
      if (blank_form) {
        search.Offer(s, f, cell_background, colours.Change(f, b, f, cell_background) + 1, Painted);
      }
      if (cell.block) {
        search.Offer(s, cell_background, b, colours.Change(f, b, cell_background, b) + 3, AsBlock);
      }
    }
    search.EndCell();
  }
  search.Backtrack(count, forms);
}

void FrameRenderer::AppendRun(const Cell* cells, const uint8_t* forms, int count, int column, int row,
                              std::string& out) {
  bool skipping = false;
  for (int i = 0; i < count; ++i) {
    const Cell& cell = cells[i];
    const uint8_t form = i < MaxRunCells ? forms[i] : uint8_t{Painted};
    if (form == Skipped) {
      skipping = true;
      continue;
    }
    if (skipping) MoveTo(column + i, row, out);
    skipping = false;
    if (cell.foreground != Unknown) {
      AppendColours(cell.foreground, cell.background, out);
      out += Cp437Utf8(cell.glyph);
    } else if (form == AsBlock) {
      AppendColours(cell.background, Unknown, out);
      out += Cp437Utf8(FullBlock);
    } else {
      AppendColours(Unknown, cell.background, out);
      out += ' ';
    }
  }
}

void FrameRenderer::PaintRow(int y, int first, int last, int columns, std::string& out) {
  const size_t row = static_cast<size_t>(y * columns);
  const int tail = tail_start_[y];
  if (last < tail) {
    MoveTo(first, y, out);
    PaintRun(&wanted_[row + first], &changed_[row + first], last - first + 1, first, y, out);
    return;
  }
  // Cells, then the blank end of the row erased: tried against cells alone.
  const TerminalState start = State();
  std::string erased;
  int before = tail - 1;
  while (before >= first && !changed_[row + before]) --before;
  if (before >= first) {
    MoveTo(first, y, erased);
    PaintRun(&wanted_[row + first], &changed_[row + first], before - first + 1, first, y, erased);
  }
  MoveTo(tail, y, erased);
  AppendColours(Unknown, tail_background_[y], erased);
  erased += "\x1b[K";
  const TerminalState after_erase = State();

  Restore(start);
  const size_t out_start = out.size();
  MoveTo(first, y, out);
  PaintRun(&wanted_[row + first], &changed_[row + first], last - first + 1, first, y, out);
  if (erased.size() < out.size() - out_start) {
    out.resize(out_start);
    out += erased;
    Restore(after_erase);
  }
  cursor_x_ = -1;
}

bool FrameRenderer::BlankIn(const Pass& pass, const Cell& cell) const {
  return pass.background == cell.background && BlankForm(cell);
}

bool FrameRenderer::Fits(const Pass& pass, const Cell& cell) const {
  if (cell.foreground != Unknown) {
    return pass.foreground == cell.foreground && pass.background == cell.background;
  }
  if (BlankIn(pass, cell)) return true;
  return cell.block && pass.foreground == cell.background;
}

int FrameRenderer::FindPass(uint32_t foreground, uint32_t background) {
  if (found_pass_ >= 0 && passes_[found_pass_].foreground == foreground &&
      passes_[found_pass_].background == background) {
    return found_pass_;
  }
  for (int p = 0; p < static_cast<int>(passes_.size()); ++p) {
    if (passes_[p].foreground == foreground && passes_[p].background == background) return found_pass_ = p;
  }
  passes_.push_back(Pass{foreground, background, 0, NoCell, NoCell});
  return found_pass_ = static_cast<int>(passes_.size()) - 1;
}

void FrameRenderer::PaintByColour(int columns, int rows, Plan plan, std::string& out) {
  const int size = columns * rows;
  pass_of_.assign(static_cast<size_t>(size), NoCell);
  next_in_pass_.assign(static_cast<size_t>(size), NoCell);
  passes_.clear();
  found_pass_ = -1;
  MakeGlyphPasses(size);
  JoinBlanksToPasses(columns, size, plan);
  OrderPasses(size, plan);
  LinkPasses(size);
  for (int p = 0; p < static_cast<int>(passes_.size()); ++p) PaintPass(p, columns, out);
}

// A pass for each colour pair of the changed glyph cells, the commonest
// pair first.
void FrameRenderer::MakeGlyphPasses(int size) {
  for (int i = 0; i < size; ++i) {
    if (changed_[i] && wanted_[i].foreground != Unknown) {
      ++passes_[FindPass(wanted_[i].foreground, wanted_[i].background)].cells;
    }
  }
  for (size_t a = 1; a < passes_.size(); ++a) {  // stable: ties keep screen order
    const Pass pass = passes_[a];
    size_t b = a;
    for (; b > 0 && passes_[b - 1].cells < pass.cells; --b) passes_[b] = passes_[b - 1];
    passes_[b] = pass;
  }
  for (int i = 0; i < size; ++i) {
    if (changed_[i] && wanted_[i].foreground != Unknown) {
      pass_of_[i] = static_cast<uint16_t>(FindPass(wanted_[i].foreground, wanted_[i].background));
    }
  }
}

// The pass of the cell's left or right neighbour if `fits` takes it, else
// the first pass it takes, else -1.
template <class PassFits>
int FrameRenderer::NeighbourPass(int i, int columns, PassFits fits) const {
  const int x = i % columns;
  if (x > 0 && pass_of_[i - 1] != NoCell && fits(passes_[pass_of_[i - 1]])) return pass_of_[i - 1];
  if (x + 1 < columns && pass_of_[i + 1] != NoCell && fits(passes_[pass_of_[i + 1]])) return pass_of_[i + 1];
  for (int q = 0; q < static_cast<int>(passes_.size()); ++q) {
    if (fits(passes_[q])) return q;
  }
  return -1;
}

// Each changed blank and block joins the pass of a neighbour it fits, else
// the first pass it fits, else a pass of its own after all the others.
void FrameRenderer::JoinBlanksToPasses(int columns, int size, Plan plan) {
  for (int i = 0; i < size; ++i) {
    const Cell& cell = wanted_[i];
    if (!changed_[i] || cell.foreground != Unknown) continue;
    int p;
    if (plan.blocks_as_blanks && cell.block && BlankForm(cell)) {
      // A blank is one byte where the block glyph is three: a pass in the
      // block's colour as a background.
      p = NeighbourPass(i, columns, [&](const Pass& pass) { return pass.background == cell.background; });
      if (p < 0) p = FindPass(Unknown, cell.background);
    } else {
      p = NeighbourPass(i, columns, [&](const Pass& pass) { return Fits(pass, cell); });
      if (p < 0) p = BlankForm(cell) ? FindPass(Unknown, cell.background) : FindPass(cell.background, Unknown);
    }
    pass_of_[i] = static_cast<uint16_t>(p);
  }
}

// The passes in the order that changes the fewest colour bytes between
// them: from the colours in force, each time the pass that is cheapest to
// reach (the earlier one on a tie, so the commonest stay first).
void FrameRenderer::OrderPasses(int size, Plan plan) {
  const int count = static_cast<int>(passes_.size());
  auto glyph_pass = [&](int p) { return passes_[p].foreground != Unknown && passes_[p].background != Unknown; };
  int order[MaxPasses], position[MaxPasses];
  bool taken[MaxPasses] = {};
  int glyph_passes_left = 0;
  for (int p = 0; p < count; ++p) glyph_passes_left += glyph_pass(p);
  uint32_t foreground = sgr_foreground_, background = sgr_background_;
  for (int k = 0; k < count; ++k) {
    int best = -1, best_bytes = 0;
    for (int p = 0; p < count; ++p) {
      if (taken[p] || (plan.glyph_passes_first && glyph_passes_left > 0 && !glyph_pass(p))) continue;
      const int bytes = ChangeBytes(foreground, background, passes_[p].foreground, passes_[p].background);
      if (best < 0 || bytes < best_bytes) best = p, best_bytes = bytes;
    }
    taken[best] = true;
    glyph_passes_left -= glyph_pass(best);
    order[k] = best;
    position[best] = k;
    if (passes_[best].foreground != Unknown) foreground = passes_[best].foreground;
    if (passes_[best].background != Unknown) background = passes_[best].background;
  }
  Pass sorted[MaxPasses];
  for (int k = 0; k < count; ++k) sorted[k] = passes_[order[k]];
  for (int k = 0; k < count; ++k) passes_[k] = sorted[k];
  for (int i = 0; i < size; ++i) {
    if (pass_of_[i] != NoCell) pass_of_[i] = static_cast<uint16_t>(position[pass_of_[i]]);
  }
}

// Each pass's cells chained in screen order.
void FrameRenderer::LinkPasses(int size) {
  for (int i = 0; i < size; ++i) {
    if (pass_of_[i] == NoCell) continue;
    Pass& pass = passes_[pass_of_[i]];
    if (pass.first == NoCell) {
      pass.first = static_cast<uint16_t>(i);
    } else {
      next_in_pass_[pass.last] = static_cast<uint16_t>(i);
    }
    pass.last = static_cast<uint16_t>(i);
  }
}

void FrameRenderer::PaintPass(int p, int columns, std::string& out) {
  const Pass& pass = passes_[p];
  if (pass.first == NoCell) return;
  AppendColours(pass.foreground, pass.background, out);
  int at_x = -1, at_y = -1;  // where the next glyph lands, if known
  for (int i = pass.first; i != NoCell; i = next_in_pass_[i]) {
    const int x = i % columns, y = i / columns;
    if (const int last = RowEndToErase(pass, i, columns); last != NoCell) {
      if (!(y == at_y && x == at_x)) MoveTo(x, y, out);
      out += "\x1b[K";
      at_y = -1;
      i = last;
      continue;
    }
    bool placed = y == at_y && x == at_x;
    if (!placed && y == at_y && x > at_x && BridgesWithBlanks(p, i, x - at_x, x)) {
      out.append(static_cast<size_t>(x - at_x), ' ');
      placed = true;
    }
    if (!placed) MoveTo(x, y, out);
    if (const int last = BlankRunToErase(pass, i, columns); last != NoCell) {
      out += "\x1b[";
      AppendNumber(out, static_cast<unsigned>(last - i + 1));
      out += 'X';
      at_x = x;  // the cursor stays
      at_y = y;
      i = last;
      continue;
    }
    const Cell& cell = wanted_[i];
    if (cell.foreground != Unknown) {
      out += Cp437Utf8(cell.glyph);
    } else if (BlankIn(pass, cell)) {
      out += ' ';
    } else {
      out += Cp437Utf8(FullBlock);
    }
    at_x = x + 1;
    at_y = y;
  }
}

// Where the rest of the pass in this row lies in the row's blank end, it is
// erased to the end of the line when that is shorter than blanks: the
// pass's last cell in the row, else NoCell.
int FrameRenderer::RowEndToErase(const Pass& pass, int i, int columns) const {
  const int x = i % columns, y = i / columns;
  if (x < tail_start_[y] || !BlankIn(pass, wanted_[i])) return NoCell;
  int rest = 1, last = i;
  while (next_in_pass_[last] != NoCell && next_in_pass_[last] / columns == y) {
    last = next_in_pass_[last];
    ++rest;
  }
  return rest > 3 ? last : NoCell;
}

// Writing blanks over the `gap` cells before cell `i` (column `x`) is
// cheaper than a move when every cell there is painted by a later pass
// anyway or is a blank in the background in force.
bool FrameRenderer::BridgesWithBlanks(int p, int i, int gap, int x) const {
  if (gap > ColumnMoveBytes(x)) return false;
  for (int c = i - gap; c < i; ++c) {
    const bool later = pass_of_[c] != NoCell && pass_of_[c] > p;
    const bool blank = wanted_[c].foreground == Unknown && wanted_[c].background == sgr_background_ &&
                       BlankForm(wanted_[c]);
    if (!later && !blank) return false;
  }
  return true;
}

// A run of blanks in the pass's background from cell `i`: ECH erases them
// in that colour without moving the cursor, which is shorter for long runs
// even with the move it may take to go on after them. The run's last cell
// when ECH is shorter, else NoCell.
int FrameRenderer::BlankRunToErase(const Pass& pass, int i, int columns) const {
  if (!BlankIn(pass, wanted_[i])) return NoCell;
  const int x = i % columns, y = i / columns;
  int run = 1, last = i;
  while (next_in_pass_[last] == last + 1 && (last + 1) / columns == y && BlankIn(pass, wanted_[last + 1])) {
    last = next_in_pass_[last];
    ++run;
  }
  const int next = next_in_pass_[last];
  const bool goes_on = next == last + 1 && next / columns == y;
  const int erase_bytes = 3 + Digits(run) + (goes_on ? ColumnMoveBytes(x + run) : 0);
  return erase_bytes < run ? last : NoCell;
}

// Positions the terminal's cursor at a 0-based cell. The column is always
// set absolutely (carriage return or CHA), since glyphs of ambiguous width
// may have put the terminal elsewhere in its row; rows are counted exactly,
// so a row just below may be reached by line feeds (autowrap is off, and
// the row is inside the terminal, so nothing scrolls). Otherwise CUP, with
// a number of 1 left out.
void FrameRenderer::MoveTo(int column, int row, std::string& out) {
  const int cup = 3 + (row != 0 ? Digits(row + 1) : 0) + (column != 0 ? 1 + Digits(column + 1) : 0);
  const int down = row - cursor_y_;
  const int feeds = column == 0 ? 1 + down : down + ColumnMoveBytes(column);  // CR or CHA
  if (cursor_y_ >= 0 && down >= 0 && down <= 3 && feeds < cup) {
    if (column == 0) out += '\r';
    out.append(static_cast<size_t>(down), '\n');
    if (column != 0) {
      out += "\x1b[";
      AppendNumber(out, static_cast<unsigned>(column + 1));
      out += 'G';
    }
  } else {
    out += "\x1b[";
    if (row != 0) AppendNumber(out, static_cast<unsigned>(row + 1));
    if (column != 0) {
      out += ';';
      AppendNumber(out, static_cast<unsigned>(column + 1));
    }
    out += 'H';
  }
  cursor_y_ = row;
  cursor_x_ = -1;
}

void FrameRenderer::Render(const ScreenImage& screen, int terminal_columns, int terminal_rows,
                           bool blink_visible, std::string& out) {
  if (terminal_columns <= 0 || terminal_rows <= 0) return;
  const int columns = screen.columns < terminal_columns ? screen.columns : terminal_columns;
  const int rows = screen.rows < terminal_rows ? screen.rows : terminal_rows;
  const bool clear = TakeTerminalSize(columns, rows, terminal_columns, terminal_rows);
  FollowCursor(screen, columns, rows);
  PrepareColours(screen);
  if (clear) ClearTerminal(screen, columns, rows, blink_visible, out);
  const int changes = DiffCells(screen, columns, rows, blink_visible);
  FindBlankRowEnds(columns, rows);
  PaintChanges(columns, rows, changes, out);
  PlaceCursor(screen, columns, rows, changes != 0, out);
}

// A terminal not known to show the last frame, or of another size, is
// cleared and painted anew: true then.
bool FrameRenderer::TakeTerminalSize(int columns, int rows, int terminal_columns, int terminal_rows) {
  if (valid_ && columns == shown_columns_ && rows == shown_rows_ && terminal_columns == terminal_columns_ &&
      terminal_rows == terminal_rows_) {
    return false;
  }
  shown_columns_ = columns;
  shown_rows_ = rows;
  terminal_columns_ = terminal_columns;
  terminal_rows_ = terminal_rows;
  sgr_foreground_ = sgr_background_ = Unknown;
  cursor_x_ = cursor_y_ = -1;
  cursor_style_ = cursor_visible_ = -1;
  valid_ = true;
  return true;
}

// The viewport keeps the cursor in view and moves no more than it must.
void FrameRenderer::FollowCursor(const ScreenImage& screen, int columns, int rows) {
  const int cursor_column = screen.cursor_column;
  const int cursor_row = screen.cursor_row;
  if (cursor_row < top_) top_ = cursor_row;
  if (cursor_row >= top_ + rows) top_ = cursor_row - rows + 1;
  if (top_ > screen.rows - rows) top_ = screen.rows - rows;
  if (top_ < 0) top_ = 0;
  if (cursor_column < left_) left_ = cursor_column;
  if (cursor_column >= left_ + columns) left_ = cursor_column - columns + 1;
  if (left_ > screen.columns - columns) left_ = screen.columns - columns;
  if (left_ < 0) left_ = 0;
}

// The terminal erases in the background colour in force, so the clear
// paints the commonest blank, and those cells need no bytes of their own.
// Around a screen smaller than the terminal that colour shows too: there
// only black is used.
void FrameRenderer::ClearTerminal(const ScreenImage& screen, int columns, int rows, bool blink_visible,
                                  std::string& out) {
  uint32_t erase = CommonestBlank(screen, columns, rows, blink_visible);
  const bool fills_terminal = columns == terminal_columns_ && rows == terminal_rows_;
  if (!fills_terminal && erase != TerminalColour(0, 0, 0)) erase = Unknown;
  if (depth_ == ColourDepth::Ansi16 && erase != Unknown && erase >= 8) erase = Unknown;
  out += "\x1b[0m";
  AppendColours(Unknown, erase, out);
  out += "\x1b[2J";
  shown_.assign(static_cast<size_t>(columns * rows),
                erase == Unknown ? Cell{0, Unknown, Unknown, false} : Cell{0x20, Unknown, erase, false});
}

// The background of the viewport's commonest blank (of the first 16 kinds
// seen), Unknown if it has none.
uint32_t FrameRenderer::CommonestBlank(const ScreenImage& screen, int columns, int rows,
                                       bool blink_visible) const {
  uint32_t counted[16] = {};
  int counts[16] = {};
  int kinds = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const Cell cell = Resolve(screen, left_ + x, top_ + y, blink_visible);
      if (cell.foreground != Unknown) continue;
      int k = 0;
      while (k < kinds && counted[k] != cell.background) ++k;
      if (k == kinds) {
        if (kinds == 16) continue;
        counted[kinds++] = cell.background;
      }
      ++counts[k];
    }
  }
  int commonest = -1;
  for (int k = 0; k < kinds; ++k) {
    if (commonest < 0 || counts[k] > counts[commonest]) commonest = k;
  }
  return commonest >= 0 ? counted[commonest] : Unknown;
}

// This frame's viewport, and which of its cells the terminal does not show
// yet: their number.
int FrameRenderer::DiffCells(const ScreenImage& screen, int columns, int rows, bool blink_visible) {
  const size_t cells = static_cast<size_t>(columns * rows);
  wanted_.resize(cells);
  changed_.resize(cells);
  int changes = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      const size_t at = static_cast<size_t>(y * columns + x);
      wanted_[at] = Resolve(screen, left_ + x, top_ + y, blink_visible);
      changed_[at] = !Same(shown_[at], wanted_[at]);
      changes += changed_[at];
    }
  }
  return changes;
}

// Erasing to the end of a line reaches the terminal's last column: only
// where that is the screen's too.
void FrameRenderer::FindBlankRowEnds(int columns, int rows) {
  tail_start_.assign(static_cast<size_t>(rows), columns);
  tail_background_.assign(static_cast<size_t>(rows), Unknown);
  for (int y = 0; y < rows && columns == terminal_columns_; ++y) {
    const Cell* row = &wanted_[static_cast<size_t>(y * columns)];
    int x = columns;
    while (x > 0 && BlankForm(row[x - 1]) && row[x - 1].background == row[columns - 1].background) --x;
    tail_start_[y] = x;
    tail_background_[y] = row[columns - 1].background;
  }
}

// Row by row, and, for more than a cell, colour by colour: the shorter is
// sent.
void FrameRenderer::PaintChanges(int columns, int rows, int changes, std::string& out) {
  const size_t start = out.size();
  const TerminalState before = State();
  PaintRows(columns, rows, out);
  if (changes > 1) PaintShortestPlan(columns, rows, before, start, out);
  for (size_t at = 0; at < wanted_.size(); ++at) {
    if (changed_[at]) shown_[at] = wanted_[at];
  }
}

void FrameRenderer::PaintRows(int columns, int rows, std::string& out) {
  for (int y = 0; y < rows; ++y) {
    const size_t row = static_cast<size_t>(y * columns);
    int first = -1, last = -1;
    for (int x = 0; x < columns; ++x) {
      if (changed_[row + x]) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0) PaintRow(y, first, last, columns, out);
  }
}

// Each pass plan from the terminal state `before`, against the rows painted
// into `out` from `start`: the shortest is kept.
void FrameRenderer::PaintShortestPlan(int columns, int rows, const TerminalState& before, size_t start,
                                      std::string& out) {
  TerminalState best = State();
  bool by_colour = false;
  for (const Plan plan : {Plan{false, false}, Plan{false, true}, Plan{true, false}, Plan{true, true}}) {
    Restore(before);
    plan_out_.clear();
    PaintByColour(columns, rows, plan, plan_out_);
    if (plan_out_.size() < (by_colour ? by_colour_.size() : out.size() - start)) {
      by_colour_.swap(plan_out_);
      by_colour = true;
      best = State();
    }
  }
  if (by_colour) {
    out.resize(start);
    out += by_colour_;
  }
  Restore(best);
}

// The cursor: hidden outside the viewport and in graphics modes.
void FrameRenderer::PlaceCursor(const ScreenImage& screen, int columns, int rows, bool painted,
                                std::string& out) {
  const uint8_t start_line = (screen.cursor_shape >> 8) & 0x1F;
  const uint8_t end_line = screen.cursor_shape & 0x1F;
  const int x = screen.cursor_column - left_;
  const int y = screen.cursor_row - top_;
  const bool visible = screen.text && (screen.cursor_shape & CursorOffBit) == 0 && start_line <= end_line &&
                       y >= 0 && y < rows && x >= 0 && x < columns;
  if (!visible) {
    if (cursor_visible_ != 0) out += "\x1b[?25l";
    cursor_visible_ = 0;
    return;
  }
  if (painted || x != cursor_x_ || y != cursor_y_) {
    MoveTo(x, y, out);
    cursor_x_ = x;
  }
  // Lines are counted in the BIOS's 8-line terms unless the shape is taller.
  const int height = end_line < 8 ? 8 : screen.char_height;
  const int style = (end_line - start_line + 1) * 2 > height ? 1 : 3;  // blinking block, underline
  if (style != cursor_style_) {
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(style));
    out += " q";
    cursor_style_ = style;
  }
  if (cursor_visible_ != 1) out += "\x1b[?25h";
  cursor_visible_ = 1;
}

}  // namespace host
