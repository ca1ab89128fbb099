// Frame diff and colour output for the terminal front end.
#include "platform/host/terminal_frame.h"

#include <cstring>

#include "platform/host/terminal_glyphs.h"

namespace host {

const uint8_t DefaultAttributePalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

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

bool IsBlank(uint8_t glyph) { return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF; }

bool Contains(const char* text, const char* part) {
  return text != nullptr && std::strstr(text, part) != nullptr;
}

bool Equal(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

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

int FrameRenderer::ColourBytes(uint32_t colour) const {
  auto digits = [](uint32_t v) { return v >= 100 ? 3 : v >= 10 ? 2 : 1; };
  switch (depth_) {
    case ColourDepth::Direct24:  // 38;2;r;g;b
      return 7 + digits((colour >> 16) & 0xFF) + digits((colour >> 8) & 0xFF) + digits(colour & 0xFF);
    case ColourDepth::Indexed256:  // 38;5;n
      return 5 + digits(colour);
    case ColourDepth::Ansi16:
    default:
      return colour < 8 ? 2 : 3;
  }
}

void FrameRenderer::AppendColours(uint32_t foreground, uint32_t background, std::string& out) {
  const bool set_foreground = foreground != Unknown && foreground != sgr_foreground_;
  const bool set_background = background != Unknown && background != sgr_background_;
  if (!set_foreground && !set_background) return;
  out += "\x1b[";
  auto append = [&](uint32_t colour, bool background) {
    switch (depth_) {
      case ColourDepth::Direct24:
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

void FrameRenderer::PaintRun(const Cell* cells, int count, std::string& out) {
  // The colour values that matter: those in force and those of the cells.
  // A text screen has 16 colours, so there are at most 18.
  constexpr int MaxValues = 20;
  constexpr int MaxCells = 256;
  uint32_t values[MaxValues];
  int value_bytes[MaxValues];
  int n = 0;
  bool plain = count > MaxCells;
  auto index_of = [&](uint32_t v) {
    for (int i = 0; i < n; ++i) {
      if (values[i] == v) return i;
    }
    if (n == MaxValues) {
      plain = true;
      return 0;
    }
    values[n] = v;
    value_bytes[n] = v == Unknown ? 0 : ColourBytes(v);
    return n++;
  };
  const int start_foreground = index_of(sgr_foreground_);
  const int start_background = index_of(sgr_background_);
  for (int i = 0; i < count && !plain; ++i) {
    if (cells[i].foreground != Unknown) index_of(cells[i].foreground);
    index_of(cells[i].background);
  }

  // The colours in force after each cell are the state, foreground * n +
  // background. For each state the fewest bytes that reach it, cell by
  // cell; the table keeps the state before and the form chosen.
  uint8_t forms[MaxCells] = {};
  if (!plain) {
    constexpr int Infinite = 1 << 28;
    const int states = n * n;
    int cost[MaxValues * MaxValues], next_cost[MaxValues * MaxValues];
    run_choices_.assign(static_cast<size_t>(count * states), 0);
    for (int s = 0; s < states; ++s) cost[s] = Infinite;
    cost[start_foreground * n + start_background] = 0;
    auto change_bytes = [&](int f, int b, int to_f, int to_b) {
      if (f == to_f && b == to_b) return 0;
      return 3 + (f != to_f ? value_bytes[to_f] : 0) + (b != to_b ? value_bytes[to_b] : 0) +
             (f != to_f && b != to_b ? 1 : 0);
    };
    for (int i = 0; i < count; ++i) {
      const Cell& cell = cells[i];
      for (int s = 0; s < states; ++s) next_cost[s] = Infinite;
      const int cell_foreground = cell.foreground == Unknown ? -1 : index_of(cell.foreground);
      const int cell_background = index_of(cell.background);
      const int glyph_bytes = static_cast<int>(std::strlen(Cp437Utf8(cell.glyph)));
      // A full block as a glyph: in 16 colours only for the dark ones,
      // since a bright background form is not in every terminal.
      const bool block_form = cell.block && (depth_ != ColourDepth::Ansi16 || cell.background < 8);
      uint16_t* choice = &run_choices_[static_cast<size_t>(i * states)];
      auto offer = [&](int from, int to, int bytes, int form) {
        const int total = cost[from] + bytes;
        if (total < next_cost[to]) {
          next_cost[to] = total;
          choice[to] = static_cast<uint16_t>(from << 1 | form);
        }
      };
      for (int s = 0; s < states; ++s) {
        if (cost[s] == Infinite) continue;
        const int f = s / n, b = s % n;
        if (cell_foreground >= 0) {  // a glyph: both colours
          offer(s, cell_foreground * n + cell_background,
                change_bytes(f, b, cell_foreground, cell_background) + glyph_bytes, 0);
          continue;
        }
        // A blank in the background colour, whatever the foreground; or a
        // full block in the foreground colour, whatever the background.
        offer(s, f * n + cell_background, change_bytes(f, b, f, cell_background) + 1, 0);
        if (block_form) offer(s, cell_background * n + b, change_bytes(f, b, cell_background, b) + 3, 1);
      }
      for (int s = 0; s < states; ++s) cost[s] = next_cost[s];
    }
    int state = 0;
    for (int s = 1; s < states; ++s) {
      if (cost[s] < cost[state]) state = s;
    }
    for (int i = count - 1; i >= 0; --i) {
      const uint16_t entry = run_choices_[static_cast<size_t>(i * states + state)];
      forms[i] = entry & 1;
      state = entry >> 1;
    }
  }

  for (int i = 0; i < count; ++i) {
    const Cell& cell = cells[i];
    if (cell.foreground != Unknown) {
      AppendColours(cell.foreground, cell.background, out);
      out += Cp437Utf8(cell.glyph);
    } else if (i < MaxCells && forms[i] == 1) {
      AppendColours(cell.background, Unknown, out);
      out += Cp437Utf8(FullBlock);
    } else {
      AppendColours(Unknown, cell.background, out);
      out += ' ';
    }
  }
}

// Positions the terminal's cursor at a 0-based cell; only absolute moves,
// since glyphs of ambiguous width may have put the terminal elsewhere.
void FrameRenderer::MoveTo(int column, int row, std::string& out) {
  if (column == 0 && cursor_y_ >= 0 && row == cursor_y_ + 1) {
    out += "\r\n";  // autowrap is off, and row + 1 is inside the terminal
  } else if (row == cursor_y_) {
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(column + 1));
    out += 'G';
  } else {
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(row + 1));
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

  if (!valid_ || columns != shown_columns_ || rows != shown_rows_ ||
      terminal_columns != terminal_columns_ || terminal_rows != terminal_rows_) {
    out += "\x1b[0m\x1b[2J";
    shown_columns_ = columns;
    shown_rows_ = rows;
    terminal_columns_ = terminal_columns;
    terminal_rows_ = terminal_rows;
    shown_.assign(static_cast<size_t>(columns * rows), Cell{0, Unknown, Unknown, false});
    sgr_foreground_ = sgr_background_ = Unknown;
    cursor_x_ = cursor_y_ = -1;
    cursor_style_ = cursor_visible_ = -1;
    valid_ = true;
  }

  // The viewport keeps the cursor in view and moves no more than it must.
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

  PrepareColours(screen);
  bool painted = false;
  Cell wanted_row[256];
  // A gap of this many unchanged cells is repainted rather than jumped over.
  constexpr int GapCells = 3;
  for (int y = 0; y < rows; ++y) {
    Cell* shown_row = &shown_[static_cast<size_t>(y * columns)];
    for (int x = 0; x < columns; ++x) wanted_row[x] = Resolve(screen, left_ + x, top_ + y, blink_visible);
    int x = 0;
    while (x < columns) {
      if (Same(shown_row[x], wanted_row[x])) {
        ++x;
        continue;
      }
      // A run from x to the last changed cell with no gap wider than GapCells.
      int end = x + 1;
      int last_changed = x;
      while (end < columns && end - last_changed <= GapCells) {
        if (!Same(shown_row[end], wanted_row[end])) last_changed = end;
        ++end;
      }
      MoveTo(x, y, out);
      PaintRun(&wanted_row[x], last_changed - x + 1, out);
      for (int i = x; i <= last_changed; ++i) shown_row[i] = wanted_row[i];
      painted = true;
      x = last_changed + 1;
    }
  }

  // The cursor: hidden outside the viewport and in graphics modes.
  const uint8_t start_line = (screen.cursor_shape >> 8) & 0x1F;
  const uint8_t end_line = screen.cursor_shape & 0x1F;
  const bool visible = screen.text && (screen.cursor_shape & CursorOffBit) == 0 &&
                       start_line <= end_line && cursor_row >= top_ && cursor_row < top_ + rows &&
                       cursor_column >= left_ && cursor_column < left_ + columns;
  if (!visible) {
    if (cursor_visible_ != 0) out += "\x1b[?25l";
    cursor_visible_ = 0;
    return;
  }
  const int x = cursor_column - left_;
  const int y = cursor_row - top_;
  if (painted || x != cursor_x_ || y != cursor_y_) {
    out += "\x1b[";
    AppendNumber(out, static_cast<unsigned>(y + 1));
    out += ';';
    AppendNumber(out, static_cast<unsigned>(x + 1));
    out += 'H';
    cursor_x_ = x;
    cursor_y_ = y;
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
