// The bytes that bring a terminal from the last frame shown to the PC's
// text screen now: a cell diff painted through the DAC.
//
// Pure: it reads a ScreenImage and appends escape sequences to a string,
// so tests can look at the exact bytes of a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/text_screen.h"

namespace host {

enum class ColourDepth : uint8_t {
  Ansi16,      // SGR 30-37/90-97 on 40-47/100-107
  Indexed256,  // SGR 38;5;n with n in 16-255 (0-15 follow the user's theme)
  Direct24,    // SGR 38;2;r;g;b
};

// From the override (if set and valid), COLORTERM and TERM: truecolor or
// 24bit, or a TERM with "direct", is 24-bit; a TERM with "256" is 256
// colours; anything else 16. nullptr means unset.
ColourDepth ChooseColourDepth(const char* override_value, const char* colorterm, const char* term);

class FrameRenderer {
 public:
  explicit FrameRenderer(ColourDepth depth) : depth_(depth) {}

  ColourDepth Depth() const { return depth_; }
  // The terminal's contents are unknown (start, resize, resume): the next
  // frame clears it and paints every cell.
  void Invalidate() { valid_ = false; }

  // Appends to `out` the bytes that make a terminal of the given size show
  // `screen`, nothing if it already does. `blink_visible`: the phase of
  // blinking text. When the terminal is smaller than the screen, a viewport
  // that follows the cursor is shown.
  void Render(const ScreenImage& screen, int terminal_columns, int terminal_rows,
              bool blink_visible, std::string& out);

  // Appends the text screen as plain lines for the terminal's main screen:
  // each row in its colours up to its last cell that is not a black blank,
  // then the colours reset and a line end. No cursor moves, so the lines
  // land wherever the shell's cursor is and scroll like any output.
  void RenderLines(const ScreenImage& screen, std::string& out);

  // The first shown row and column of the screen (0-based).
  int ViewportTop() const { return top_; }
  int ViewportLeft() const { return left_; }

 private:
  static constexpr uint32_t Unknown = 0xFFFFFFFF;
  // A cell as it looks: every cell of one solid colour (a blank, a full
  // block, a glyph in its own background colour) is a blank in that colour.
  struct Cell {
    uint8_t glyph;  // code page 437 byte; blanks are 20h
    uint32_t foreground;  // terminal colour value; Unknown on a blank
    uint32_t background;
    bool block;  // a full block: may be drawn as one in the foreground colour
  };
  static bool Same(const Cell& shown, const Cell& wanted);
  // A cell that can be drawn as a blank in its background colour.
  bool BlankForm(const Cell& cell) const;
  // What the painter knows of the terminal and a painting it tries and
  // throws away must give back: the colours in force and the cursor's row.
  struct TerminalState {
    uint32_t foreground;
    uint32_t background;
    int cursor_y;
  };
  TerminalState State() const;
  void Restore(const TerminalState& state);

  // The terminal: its size taken (true if it must be cleared), the viewport
  // moved to the cursor, the clear, the cells to paint, their painting and
  // the cursor.
  bool TakeTerminalSize(int columns, int rows, int terminal_columns, int terminal_rows);
  void FollowCursor(const ScreenImage& screen, int columns, int rows);
  void ClearTerminal(const ScreenImage& screen, int columns, int rows, bool blink_visible, std::string& out);
  uint32_t CommonestBlank(const ScreenImage& screen, int columns, int rows, bool blink_visible) const;
  int DiffCells(const ScreenImage& screen, int columns, int rows, bool blink_visible);
  void FindBlankRowEnds(int columns, int rows);
  void PaintChanges(int columns, int rows, int changes, std::string& out);
  void PaintRows(int columns, int rows, std::string& out);
  void PaintShortestPlan(int columns, int rows, const TerminalState& before, size_t start, std::string& out);
  void PlaceCursor(const ScreenImage& screen, int columns, int rows, bool painted, std::string& out);

  // The run of changed cells of row `y` from `first` to `last`, row by row;
  // where the row ends in blanks of one colour, erasing them may be shorter.
  void PaintRow(int y, int first, int last, int columns, std::string& out);
  void AppendColours(uint32_t foreground, uint32_t background, std::string& out);
  int ColourBytes(uint32_t colour) const;
  // The bytes of the colour change from one pair to another (Unknown: kept).
  int ChangeBytes(uint32_t foreground, uint32_t background, uint32_t to_foreground,
                  uint32_t to_background) const;
  // Paints `count` cells of `row` from `column`, where the cursor is: each
  // in the form (a blank with a background, a full block with a
  // foreground) or skipped if not `changed`, whichever takes the fewest
  // bytes over the run.
  void PaintRun(const Cell* cells, const uint8_t* changed, int count, int column, int row,
                std::string& out);
  static constexpr int MaxRunCells = 256;  // longer runs are painted as they are
  void ChooseRunForms(const Cell* cells, const uint8_t* changed, int count, int column, uint8_t* forms);
  void AppendRun(const Cell* cells, const uint8_t* forms, int count, int column, int row, std::string& out);
  void MoveTo(int column, int row, std::string& out);

  // How PaintByColour groups and orders its passes; Render tries each and
  // keeps the shortest frame.
  struct Plan {
    bool blocks_as_blanks;    // full blocks go to passes of their colour as a background
    bool glyph_passes_first;  // passes of glyph cells before those of blanks and blocks
  };
  // The changed cells of the viewport painted colour by colour: one pass
  // for each colour pair, each pass visiting its cells in screen order with
  // cursor moves in between. Where short runs of different colours
  // alternate (shaded logos, frames), this takes fewer bytes than painting
  // row by row, which changes colours at every run.
  void PaintByColour(int columns, int rows, Plan plan, std::string& out);
  static constexpr uint16_t NoCell = 0xFFFF;
  // A pass paints in one colour pair; Unknown: whatever is in force. Glyph
  // cells need both colours, blanks only a background, full blocks either
  // a background (as a blank) or a foreground (as the block glyph).
  struct Pass {
    uint32_t foreground;
    uint32_t background;
    int cells;
    uint16_t first;  // its cells, chained through next_in_pass_
    uint16_t last;
  };
  // The cells hold at most the 16 colours of this frame: at most one pass
  // for each pair, and one for each colour alone.
  static constexpr int MaxPasses = 16 * 16 + 2 * 16;
  bool BlankIn(const Pass& pass, const Cell& cell) const;
  bool Fits(const Pass& pass, const Cell& cell) const;
  // The pass of this colour pair, added after the others if there is none.
  int FindPass(uint32_t foreground, uint32_t background);
  void MakeGlyphPasses(int size);
  template <class PassFits>
  int NeighbourPass(int i, int columns, PassFits fits) const;
  void JoinBlanksToPasses(int columns, int size, Plan plan);
  void OrderPasses(int size, Plan plan);
  void LinkPasses(int size);
  void PaintPass(int p, int columns, std::string& out);
  int RowEndToErase(const Pass& pass, int i, int columns) const;
  bool BridgesWithBlanks(int p, int i, int gap, int x) const;
  int BlankRunToErase(const Pass& pass, int i, int columns) const;

  Cell Resolve(const ScreenImage& screen, int column, int row, bool blink_visible) const;
  void PrepareColours(const ScreenImage& screen);
  uint32_t TerminalColour(uint8_t r8, uint8_t g8, uint8_t b8) const;

  ColourDepth depth_;
  bool valid_ = false;
  int shown_columns_ = 0;  // the painted area of the terminal
  int shown_rows_ = 0;
  int terminal_columns_ = 0;
  int terminal_rows_ = 0;
  int top_ = 0;
  int left_ = 0;
  std::vector<Cell> shown_;
  uint32_t sgr_foreground_ = Unknown;
  uint32_t sgr_background_ = Unknown;
  int cursor_x_ = -1;  // where the terminal's cursor is, -1 unknown
  int cursor_y_ = -1;
  int cursor_style_ = -1;  // DECSCUSR value in force, -1 unknown
  int cursor_visible_ = -1;
  uint32_t colours_[16] = {};  // this frame's attribute colours
  std::vector<Cell> wanted_;   // this frame's viewport
  std::vector<uint8_t> changed_;
  std::vector<Pass> passes_;        // PaintByColour: the passes,
  int found_pass_ = -1;             // the last one found (neighbours mostly share one),
  std::vector<uint16_t> pass_of_;   // each changed cell's pass,
  std::vector<uint16_t> next_in_pass_;  // and the next cell of that pass
  std::string by_colour_;
  std::string plan_out_;
  std::vector<uint16_t> run_choices_;  // PaintRun's table: state and form per cell
  // Per viewport row, from where to its end every wanted cell is a blank of
  // one background (tail_background_): "erase to the end of the line" in
  // that colour paints them all. The row's width where there is no such run.
  std::vector<int> tail_start_;
  std::vector<uint32_t> tail_background_;
};

}  // namespace host
