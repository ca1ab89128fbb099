// Frames read back through a terminal emulator (libvterm): after every
// frame each cell must look as the PC shows it, whichever of its equal
// forms the frame chose (a blank, a full block, a skipped cell).
#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/terminal/terminal_frame.h"
#include "platform/host/code_page_437.h"
#include "tests/platform/host/terminal/text_dac.h"
#include "tests/support/snapshot.h"

namespace {

using terminal_test::DefaultDac;

// What a cell looks like: one solid colour, or a glyph in two.
struct Look {
  uint32_t glyph;  // 0: solid
  uint32_t foreground;
  uint32_t background;
  bool operator==(const Look&) const = default;
};

class Terminal {
 public:
  Terminal(int columns, int rows) : columns_(columns), rows_(rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  void Write(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // The terminal's own colour for an ANSI colour number 0-15.
  uint32_t PaletteRgb(int index) {
    VTermColor colour;
    vterm_state_get_palette_color(vterm_obtain_state(vt_), index, &colour);
    return Rgb(colour);
  }
  Look At(int column, int row) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    const uint32_t fg = Rgb(cell.fg), bg = Rgb(cell.bg);
    const uint32_t c = cell.chars[0];
    if (c == 0 || c == ' ' || fg == bg) return Look{0, 0, bg};
    if (c == 0x2588) return Look{0, 0, fg};
    return Look{c, fg, bg};
  }

 private:
  uint32_t Rgb(VTermColor colour) {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return static_cast<uint32_t>(colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
  }
  int columns_, rows_;
  VTerm* vt_;
  VTermScreen* screen_;
};

uint32_t PcColour(const std::array<uint8_t, 768>& dac, int colour) {
  const int entry = host::DefaultAttributePalette[colour];
  auto expand = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return expand(dac[entry * 3]) << 16 | expand(dac[entry * 3 + 1]) << 8 | expand(dac[entry * 3 + 2]);
}

// The colour a terminal shows for a PC colour: the DAC's in 24-bit colour;
// in 16 colours (default DAC only) the ANSI colour of that number.
struct Colours {
  const std::array<uint8_t, 768>* dac = nullptr;
  Terminal* ansi = nullptr;
  uint32_t operator()(int colour) const {
    static constexpr int PcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (ansi != nullptr) return ansi->PaletteRgb(PcToAnsi[colour & 7] + (colour & 8));
    return PcColour(*dac, colour);
  }
};

Look Expected(const std::vector<uint8_t>& cells, const Colours& colour, int at, bool blink_visible) {
  uint8_t glyph = cells[at * 2];
  const uint8_t attribute = cells[at * 2 + 1];
  const uint32_t fg = colour(attribute & 0x0F), bg = colour((attribute >> 4) & 7);
  if ((attribute & 0x80) != 0 && !blink_visible) glyph = ' ';
  if (glyph == 0 || glyph == ' ' || glyph == 0xFF || fg == bg) return Look{0, 0, bg};
  if (glyph == 0xDB) return Look{0, 0, fg};
  return Look{static_cast<uint32_t>(host::Cp437CodePoint(glyph)), fg, bg};
}

TEST(FrameThroughATerminal, EveryCellLooksAsOnThePcAfterEachFrame) {
  for (int run = 0; run < 3; ++run) {
    const bool big = run == 1, ansi = run == 2;
    SCOPED_TRACE(big ? "terminal bigger than the screen" : ansi ? "16 colours" : "terminal of the screen's size");
    const int columns = big ? 100 : 80, rows = big ? 30 : 25;
    std::vector<uint8_t> cells(80 * 25 * 2);
    std::array<uint8_t, 768> dac = DefaultDac();
    // Art: runs of blanks, blocks, shades, half blocks, letters; colours
    // changing every few cells, some blinking, some glyphs in their own
    // background colour.
    static const uint8_t glyphs[] = {' ', 0xDB, 0xB0, 0xB1, 0xB2, 0xDC, 0xDF, 'a', 0xDB, ' ', 0x00, 0xFF};
    uint32_t seed = 99;
    auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 16;
    };
    for (int at = 0; at < 80 * 25;) {
      const int run = 1 + static_cast<int>(next() % 9);
      const uint8_t attribute = static_cast<uint8_t>(next() & 0xFF);
      for (int i = 0; i < run && at < 80 * 25; ++i, ++at) {
        cells[at * 2] = glyphs[next() % sizeof glyphs];
        cells[at * 2 + 1] = (next() % 5 == 0) ? static_cast<uint8_t>((attribute & 0x70) | ((attribute >> 4) & 7))
                                              : attribute;
      }
    }
    // Rows that end in blanks of one colour, as drawn screens do, from a
    // column that moves.
    auto blank_tail = [&](int row) {
      const uint8_t attribute = static_cast<uint8_t>(next() & 0x7F);
      for (int column = static_cast<int>(next() % 80); column < 80; ++column) {
        cells[(row * 80 + column) * 2] = ' ';
        cells[(row * 80 + column) * 2 + 1] = attribute;
      }
    };
    for (int row = 0; row < 25; row += 3) blank_tail(row);
    // Long runs of blanks or full blocks in one colour inside rows (erased
    // in that colour, the row going on after them), some reaching the last
    // column.
    auto blank_run = [&](int row) {
      const uint8_t attribute = static_cast<uint8_t>(next() & 0x7F);
      const uint8_t glyph = next() % 3 == 0 ? 0xDB : ' ';
      const int length = 5 + static_cast<int>(next() % 30);
      const int start = next() % 4 == 0 ? 80 - length : static_cast<int>(next() % (80 - length));
      for (int column = start; column < start + length; ++column) {
        cells[(row * 80 + column) * 2] = glyph;
        cells[(row * 80 + column) * 2 + 1] = attribute;
      }
    };
    for (int row = 1; row < 25; row += 2) blank_run(row);
    host::ScreenImage image;
    image.cells = cells.data();
    image.dac = dac.data();
    host::FrameRenderer renderer(ansi ? host::ColourDepth::Ansi16 : host::ColourDepth::Direct24);
    Terminal terminal(columns, rows);
    const Colours colours{&dac, ansi ? &terminal : nullptr};
    for (int frame = 0; frame < 40; ++frame) {
      SCOPED_TRACE(frame);
      const bool blink_visible = frame % 3 != 1;
      std::string out;
      renderer.Render(image, columns, rows, blink_visible, out);
      terminal.Write(out);
      for (int at = 0; at < 80 * 25; ++at) {
        ASSERT_EQ(terminal.At(at % 80, at / 80), Expected(cells, colours, at, blink_visible))
            << "cell " << at % 80 << "," << at / 80;
      }
      // Around the screen the terminal stays black, whatever the rows end in.
      for (int y = 0; y < rows; ++y) {
        for (int x = y < 25 ? 80 : 0; x < columns; ++x) {
          ASSERT_EQ(terminal.At(x, y), (Look{0, 0, 0})) << "outside cell " << x << "," << y;
        }
      }
      if (frame % 4 == 3) blank_tail(static_cast<int>(next() % 25));
      if (frame % 4 == 1) blank_run(static_cast<int>(next() % 25));
      // A few cells change, a fade step now and then (not in 16 colours,
      // where a faded colour shows as the nearest of the 16).
      const int changes = 1 + static_cast<int>(next() % 40);
      for (int i = 0; i < changes; ++i) {
        const int at = static_cast<int>(next() % (80 * 25));
        cells[at * 2] = glyphs[next() % sizeof glyphs];
        cells[at * 2 + 1] = static_cast<uint8_t>(next());
      }
      if (frame % 10 == 9 && !ansi) {
        for (int i = 0; i < 64 * 3; ++i) dac[i] = static_cast<uint8_t>(dac[i] * 3 / 4);
      }
    }
  }
}

// The viewer's menu screen (frames, shaded logo, labels): painted whole,
// through a fade of the DAC to black and back, and with its list rows
// changing, as the viewer shows it.
TEST(FrameThroughATerminal, TheMenuScreenThroughAFadeAndItsListChanging) {
  const test_support::Snapshot snapshot = test_support::ReadSnapshot(MENU_SNAPSHOT);
  ASSERT_TRUE(snapshot.valid) << MENU_SNAPSHOT;
  ASSERT_EQ(snapshot.columns, 80);
  ASSERT_EQ(snapshot.rows, 25);
  std::vector<uint8_t> cells = snapshot.text;
  const std::array<uint8_t, 768> original = DefaultDac();
  std::array<uint8_t, 768> dac = original;
  host::ScreenImage image;
  image.cells = cells.data();
  image.dac = dac.data();
  host::FrameRenderer renderer(host::ColourDepth::Direct24);
  Terminal terminal(80, 25);
  for (int step = 0; step < 24; ++step) {
    SCOPED_TRACE(step);
    const int level = step < 8 ? 8 - step : step < 16 ? step - 8 : 8;  // fade out, in
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(original[i] * level / 8);
    if (step >= 16) {  // the highlight moves down the list
      for (int column = 3; column < 76; ++column) {
        for (int row = 15; row < 20; ++row) {
          cells[(row * 80 + column) * 2 + 1] = row == step - 1 ? 0x1F : 0x07;
          cells[(row * 80 + column) * 2] = static_cast<uint8_t>(row == step - 1 ? 'A' + column % 26 : ' ');
        }
      }
    }
    std::string out;
    renderer.Render(image, 80, 25, true, out);
    terminal.Write(out);
    for (int at = 0; at < 80 * 25; ++at) {
      ASSERT_EQ(terminal.At(at % 80, at / 80), Expected(cells, Colours{&dac}, at, true))
          << "cell " << at % 80 << "," << at / 80;
    }
  }
}

}  // namespace
