// The frame diff: the exact bytes of whole frames and small changes, colours
// through the DAC, blink, the viewport, and the code page 437 glyphs.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/host/terminal/terminal_frame.h"
#include "platform/host/code_page_437.h"
#include "tests/platform/host/terminal/text_dac.h"

namespace {

using host::ColourDepth;
using host::FrameRenderer;
using host::ScreenImage;

using terminal_test::DefaultDac;

struct Screen {
  std::vector<uint8_t> cells;
  std::array<uint8_t, 768> dac = DefaultDac();
  ScreenImage image;
  explicit Screen(uint8_t rows = 25) : cells(80 * rows * 2) {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    image.rows = rows;
    image.cells = cells.data();
    image.dac = dac.data();
  }
  void Put(int column, int row, uint8_t glyph, uint8_t attribute) {  // 0-based
    cells[(row * 80 + column) * 2] = glyph;
    cells[(row * 80 + column) * 2 + 1] = attribute;
  }
  void Text(int column, int row, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      Put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attribute);
    }
  }
};

std::string Render(FrameRenderer& renderer, const Screen& screen, int columns = 80, int rows = 25,
                   bool blink_visible = true) {
  std::string out;
  renderer.Render(screen.image, columns, rows, blink_visible, out);
  return out;
}

TEST(FrameRenderer, AFullBlankFrameIsOneClearInItsColour) {
  Screen screen;
  FrameRenderer renderer(ColourDepth::Direct24);
  // The terminal erases in the background in force: no cell needs a byte.
  EXPECT_EQ(Render(renderer, screen), "\x1b[0m\x1b[48;5;16m\x1b[2J\x1b[H\x1b[3 q\x1b[?25h");
  EXPECT_EQ(Render(renderer, screen), "");  // nothing changed: nothing written
  // In a bigger terminal only black is the clear colour; blue is painted,
  // each row's 80 cells erased in it (ECH), and no cell beyond them.
  Screen blue;
  for (size_t i = 1; i < blue.cells.size(); i += 2) blue.cells[i] = 0x17;
  FrameRenderer big(ColourDepth::Direct24);
  std::string rows;
  for (int row = 0; row < 25; ++row) rows += row == 0 ? "\x1b[H\x1b[80X" : "\r\n\x1b[80X";
  EXPECT_EQ(Render(big, blue, 100, 30),
            "\x1b[0m\x1b[2J\x1b[48;2;0;0;170m" + rows + "\x1b[H\x1b[3 q\x1b[?25h");
}

TEST(FrameRenderer, OneCellChangeIsAMoveItsColoursAndItsGlyph) {
  Screen screen;
  FrameRenderer renderer(ColourDepth::Direct24);
  Render(renderer, screen);
  screen.Put(4, 2, 'A', 0x1E);  // yellow on blue
  EXPECT_EQ(Render(renderer, screen), "\x1b[3;5H\x1b[38;2;255;255;85;48;2;0;0;170mA\x1b[H");
  screen.Put(5, 2, 0xB1, 0x1E);  // same colours: only the glyph, as UTF-8
  EXPECT_EQ(Render(renderer, screen), "\x1b[3;6H\xe2\x96\x92\x1b[H");
  screen.image.cursor_column = 6;
  screen.image.cursor_row = 2;
  EXPECT_EQ(Render(renderer, screen), "\x1b[3;7H");  // the cursor alone
}

TEST(FrameRenderer, ChangesCloseTogetherAreOneRunAndFarApartAreTwo) {
  Screen screen;
  FrameRenderer renderer(ColourDepth::Direct24);
  Render(renderer, screen);
  screen.Put(10, 5, 'a', 0x07);
  screen.Put(13, 5, 'b', 0x07);  // gap of two: repainted through
  screen.Put(40, 5, 'c', 0x07);  // far: a column move on the same row
  EXPECT_EQ(Render(renderer, screen), "\x1b[6;11H\x1b[38;2;170;170;170ma  b\x1b[41Gc\x1b[H");
}

TEST(FrameRenderer, AlternatingColoursArePaintedOneColourAtATime) {
  Screen screen;
  FrameRenderer renderer(ColourDepth::Direct24);
  Render(renderer, screen);
  for (int x = 0; x < 6; ++x) screen.Put(x, 0, x % 2 ? 'b' : 'a', x % 2 ? 0x0A : 0x0C);
  // The red pass writes blanks over the green cells (they come later);
  // the green pass moves over the red ones.
  EXPECT_EQ(Render(renderer, screen),
            "\x1b[38;2;255;85;85m\ra a a"
            "\x1b[38;2;85;255;85m\x1b[2Gb\x1b[4Gb\x1b[6Gb\r");
}

TEST(FrameRenderer, AFullScreenOfColouredArtFitsTheFrameBudget) {
  Screen screen;
  static const uint8_t glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, ' ', 'A'};
  uint32_t seed = 12345;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80;) {
      seed = seed * 1103515245u + 12345u;
      const int run = 4 + static_cast<int>((seed >> 16) % 8);
      const uint8_t attribute = static_cast<uint8_t>((seed >> 8) & 0x7F);
      for (int i = 0; i < run && column < 80; ++i, ++column) {
        screen.Put(column, row, glyphs[(seed >> (i + 3)) & 7], attribute);
      }
    }
  }
  FrameRenderer renderer(ColourDepth::Direct24);
  const std::string frame = Render(renderer, screen);
  RecordProperty("full_frame_bytes", static_cast<int>(frame.size()));
  EXPECT_GT(frame.size(), 2000u);
  EXPECT_LT(frame.size(), 16000u);
}

TEST(FrameRenderer, CellsArePaintedThroughTheAttributePaletteAndTheDac) {
  Screen screen;
  screen.Text(0, 0, "fade", 0x06);  // brown: palette entry 14h
  FrameRenderer renderer(ColourDepth::Direct24);
  EXPECT_NE(Render(renderer, screen).find("\x1b[38;2;170;85;0mfade"), std::string::npos);
  // Fading DAC entry 14h repaints the brown cells and only those.
  screen.dac[0x14 * 3] = 20;
  screen.dac[0x14 * 3 + 1] = 10;
  screen.dac[0x14 * 3 + 2] = 0;
  EXPECT_EQ(Render(renderer, screen), "\r\x1b[38;2;81;40;0mfade\r");
  // The background black fading repaints every cell: each row ends in
  // blanks of it, erased to the end of the line.
  screen.dac[0] = 8;
  const std::string faded = Render(renderer, screen);
  EXPECT_NE(faded.find("48;2;32;0;0m"), std::string::npos);
  size_t erases = 0;
  for (size_t at = faded.find("\x1b[K"); at != std::string::npos; at = faded.find("\x1b[K", at + 1)) {
    ++erases;
  }
  EXPECT_EQ(erases, 25u);
}

TEST(FrameRenderer, BlinkingCellsShowAndHideWithThePhase) {
  Screen screen;
  screen.Text(2, 1, "on", 0x8C);
  FrameRenderer renderer(ColourDepth::Direct24);
  const std::string shown = Render(renderer, screen, 80, 25, true);
  EXPECT_NE(shown.find("on"), std::string::npos);
  // Hidden, the row is all blank: erased from its start to its end.
  EXPECT_EQ(Render(renderer, screen, 80, 25, false), "\r\n\x1b[K\x1b[H");
  EXPECT_EQ(Render(renderer, screen, 80, 25, true), "\n\x1b[3Gon\x1b[H");  // a row down
}

TEST(FrameRenderer, CursorShapeAndVisibilityFollowTheBios) {
  struct Case {
    uint16_t shape;
    std::string tail;
  };
  const Case cases[] = {{0x0607, "\x1b[H\x1b[3 q\x1b[?25h"},
                        {0x0007, "\x1b[H\x1b[1 q\x1b[?25h"},
                        {0x000F, "\x1b[H\x1b[1 q\x1b[?25h"},
                        {0x0D0E, "\x1b[H\x1b[3 q\x1b[?25h"},
                        {0x2607, "\x1b[?25l"},
                        {0x0706, "\x1b[?25l"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    Screen screen;
    screen.image.cursor_shape = c.shape;
    FrameRenderer renderer(ColourDepth::Direct24);
    const std::string frame = Render(renderer, screen);
    ASSERT_GE(frame.size(), c.tail.size());
    EXPECT_EQ(frame.substr(frame.size() - c.tail.size()), c.tail);
  }
}

TEST(FrameRenderer, ASmallerTerminalShowsAViewportThatFollowsTheCursor) {
  Screen screen(50);
  for (int row = 0; row < 50; ++row) screen.Text(0, row, "row" + std::to_string(row + 1), 0x07);
  screen.Text(70, 0, "right", 0x07);
  FrameRenderer renderer(ColourDepth::Direct24);
  std::string frame = Render(renderer, screen, 80, 24);
  EXPECT_EQ(renderer.ViewportTop(), 0);
  EXPECT_NE(frame.find("row24"), std::string::npos);
  EXPECT_EQ(frame.find("row25"), std::string::npos);
  screen.image.cursor_row = 49;
  Render(renderer, screen, 80, 24);
  EXPECT_EQ(renderer.ViewportTop(), 26);  // rows 27-50 shown
  FrameRenderer fresh(ColourDepth::Direct24);
  frame = Render(fresh, screen, 80, 24);
  EXPECT_NE(frame.find("row27"), std::string::npos);
  EXPECT_NE(frame.find("row50"), std::string::npos);
  EXPECT_EQ(frame.find("row26"), std::string::npos);
  EXPECT_NE(frame.find("row50\r"), std::string::npos);  // the cursor: back along the last line
  screen.image.cursor_row = 30;  // still in view: the viewport stays
  Render(renderer, screen, 80, 24);
  EXPECT_EQ(renderer.ViewportTop(), 26);
  // Narrow: the columns follow too.
  screen.image.cursor_column = 75;
  frame = Render(renderer, screen, 40, 24);
  EXPECT_EQ(renderer.ViewportLeft(), 36);
  EXPECT_EQ(frame.rfind("\x1b[0m\x1b[48;5;16m\x1b[2J", 0), 0u);  // a new size: cleared and repainted
}

TEST(FrameRenderer, FallbackColourDepths) {
  Screen screen;
  screen.Text(0, 0, "b", 0x06);  // brown on black
  screen.Text(1, 0, "w", 0x1F);  // bright white on blue
  FrameRenderer ansi(ColourDepth::Ansi16);
  const std::string frame16 = Render(ansi, screen);
  EXPECT_NE(frame16.find("\x1b[33mb"), std::string::npos);  // brown shows as ANSI yellow
  EXPECT_NE(frame16.find("\x1b[97;44mw"), std::string::npos);
  FrameRenderer indexed(ColourDepth::Indexed256);
  const std::string frame256 = Render(indexed, screen);
  EXPECT_NE(frame256.find("\x1b[38;5;130mb"), std::string::npos);
  EXPECT_NE(frame256.find("\x1b[38;5;231;48;5;19mw"), std::string::npos);
}

TEST(ColourDepth, ChosenFromTheOverrideColortermAndTerm) {
  struct Case {
    const char* override_value;
    const char* colorterm;
    const char* term;
    ColourDepth depth;
  };
  const Case cases[] = {
      {nullptr, "truecolor", "xterm", ColourDepth::Direct24},
      {nullptr, "24bit", nullptr, ColourDepth::Direct24},
      {nullptr, nullptr, "xterm-direct", ColourDepth::Direct24},
      {nullptr, nullptr, "xterm-256color", ColourDepth::Indexed256},
      {nullptr, nullptr, "tmux-256color", ColourDepth::Indexed256},
      {nullptr, nullptr, "xterm", ColourDepth::Ansi16},
      {nullptr, nullptr, "linux", ColourDepth::Ansi16},
      {nullptr, nullptr, nullptr, ColourDepth::Ansi16},
      {"16", "truecolor", "xterm-256color", ColourDepth::Ansi16},
      {"256", "truecolor", nullptr, ColourDepth::Indexed256},
      {"24bit", nullptr, "linux", ColourDepth::Direct24},
      {"bogus", nullptr, "xterm-256color", ColourDepth::Indexed256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::ChooseColourDepth(c.override_value, c.colorterm, c.term), c.depth)
        << (c.override_value ? c.override_value : "-") << " " << (c.term ? c.term : "-");
  }
}

TEST(Cp437, IbmGlyphsForControlBytesAndEveryByteMapsBack) {
  EXPECT_STREQ(host::Cp437Utf8(0x01), "\u263A");
  EXPECT_STREQ(host::Cp437Utf8(0x1F), "\u25BC");
  EXPECT_STREQ(host::Cp437Utf8(0x7F), "\u2302");
  EXPECT_STREQ(host::Cp437Utf8(0xB0), "\u2591");
  EXPECT_STREQ(host::Cp437Utf8(0xDB), "\u2588");
  EXPECT_STREQ(host::Cp437Utf8(0xE1), "\u00DF");
  EXPECT_STREQ(host::Cp437Utf8(0x00), " ");
  EXPECT_STREQ(host::Cp437Utf8(0xFF), " ");
  for (int byte = 1; byte < 0xFF; ++byte) {
    EXPECT_EQ(host::Cp437FromCodePoint(host::Cp437CodePoint(static_cast<uint8_t>(byte))), byte)
        << byte;
  }
}

}  // namespace

namespace {

// The screen left behind in the shell after a normal end: plain lines in
// their colours, trailing black blanks dropped, no cursor moves.
TEST(FrameRenderer, LinesForTheMainScreen) {
  Screen screen(3);
  screen.Text(0, 0, "Hi", 0x1E);  // yellow on blue
  screen.Put(4, 2, 0xDB, 0x04);    // a red full block
  FrameRenderer renderer(ColourDepth::Ansi16);
  std::string out;
  renderer.RenderLines(screen.image, out);
  EXPECT_EQ(out,
            "\x1b[93;44mH" "i\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[40m    \x1b[41m \x1b[0m\r\n");
  EXPECT_EQ(out.find("\x1b[H"), std::string::npos);
}

}  // namespace
