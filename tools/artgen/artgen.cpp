// artgen: paints the release's ANSI art files from a description of each
// piece (pieces.txt) and a block-letter font (font5x5.txt).
//
//   artgen --pieces pieces.txt --font font5x5.txt --out DIR [--cells DIR]
//
// Each piece is a canvas of 80 columns of code page 437 cells, painted by
// the layer commands of its block (mostly one picture of cells, painted
// beforehand by sketches.py, with text over it), then written as ANSI
// text in one of a few drawing orders (some position the cursor, so that
// the piece builds up visibly at the slower speeds), then an optional
// animation, then the end-of-text byte 26 and a 128-byte SAUCE record.
//
// With --cells, each picture's cells as painted go to DIR/NAME.CEL as well
// (a character and an attribute a cell, row by row), so that a test can
// check what the ANSI text draws against what was meant.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Width = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

struct Canvas {
  int rows = 25;
  std::vector<Cell> cells;
  Cell& At(int col, int row) { return cells[(row - 1) * Width + (col - 1)]; }
  bool In(int col, int row) const { return col >= 1 && col <= Width && row >= 1 && row <= rows; }
  void Put(int col, int row, uint8_t ch, uint8_t attr) {
    if (In(col, row)) At(col, row) = Cell{ch, attr};
  }
};

// A small deterministic generator (the same numbers on every machine).
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

using Font = std::map<char, std::vector<std::string>>;

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "artgen: %s\n", why.c_str());
  std::exit(1);
}

// Words of a command line; "quoted text" is one word.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') { ++i; continue; }
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) Die("unclosed quote in: " + line);
      words.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = line.find_first_of(" \t", i);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

int Num(const std::vector<std::string>& w, size_t i) {
  if (i >= w.size()) Die("missing number in command " + w[0]);
  return std::stoi(w[i], nullptr, 0);
}

constexpr uint8_t Light = 0xB0, Medium = 0xB1, Dark = 0xB2, Full = 0xDB;
constexpr uint8_t Upper = 0xDF, Lower = 0xDC;
const uint8_t Shades[4] = {Light, Medium, Dark, Full};

uint8_t Attr(int fg, int bg) { return static_cast<uint8_t>((bg & 7) << 4 | (fg & 15)); }

// Rows top..bottom blend through the colours: each row is one band, and
// each step from one colour to the next passes through the three shade
// characters, so the sky goes down in clean horizontal bands.
void Gradient(Canvas& c, int top, int bottom, const std::vector<int>& colours) {
  const int spans = static_cast<int>(colours.size()) - 1;
  for (int row = top; row <= bottom; ++row) {
    // Eighths of the way through the colour list.
    const int at = spans <= 0 ? 0 : spans * 8 * (row - top) / std::max(1, bottom - top);
    const int step = std::min(at / 8, std::max(0, spans - 1));
    const int from = colours[step];
    const int to = colours[std::min<size_t>(step + 1, colours.size() - 1)];
    const int part = at - step * 8;  // 0..8
    uint8_t ch;
    int fg, bg;
    if (part <= 0 || from == to) {
      ch = from > 7 ? Full : ' ';
      fg = from; bg = from & 7;
    } else if (part >= 8) {
      ch = to > 7 ? Full : ' ';
      fg = to; bg = to & 7;
    } else if (from <= 7) {
      // The new colour over the old background, thickening.
      ch = Shades[std::min(2, (part - 1) * 3 / 7)];
      fg = to; bg = from;
    } else if (to <= 7) {
      // A bright colour can only be the foreground: thin it out.
      ch = Shades[2 - std::min(2, (part - 1) * 3 / 7)];
      fg = from; bg = to;
    } else {
      ch = Shades[std::min(2, (part - 1) * 3 / 7)];
      fg = to; bg = from & 7;
    }
    for (int col = 1; col <= Width; ++col) c.Put(col, row, ch, Attr(fg, bg));
  }
}

// Painted cells: each line one text row from COL on, each cell three
// characters (its shape: blank, l m d for the three shades, # _ ^ [ ] for
// the full, lower, upper, left and right blocks, . : ~ o for small marks,
// any other character itself; then the foreground and background as hex
// digits, a background of 8 to f also setting the blink bit), "@N" after a cell
// repeats it N times in all, and a shape of ',' leaves the cell as it was.
uint8_t ShapeOf(char key) {
  switch (key) {
    case ' ': return ' ';
    case 'l': return Light;
    case 'm': return Medium;
    case 'd': return Dark;
    case '#': return Full;
    case '_': return Lower;
    case '^': return Upper;
    case '[': return 0xDD;
    case ']': return 0xDE;
    case '.': return 0xFA;
    case ':': return 0xF9;
    case '~': return 0xF7;
    case 'o': return 0xFE;
    default: return static_cast<uint8_t>(key);
  }
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

void Cells(Canvas& c, int col, int row, const std::vector<std::string>& lines) {
  for (size_t y = 0; y < lines.size(); ++y) {
    const std::string& line = lines[y];
    int x = col;
    size_t i = 0;
    while (i + 3 <= line.size()) {
      const int fg = HexDigit(line[i + 1]), bg = HexDigit(line[i + 2]);
      if (fg < 0 || bg < 0) Die("bad cell '" + line.substr(i, 3) + "' in: " + line);
      const char shape = line[i];
      i += 3;
      int count = 1;
      if (i < line.size() && line[i] == '@') {
        size_t end = i + 1;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (end == i + 1) Die("a repeat without a count in: " + line);
        count = std::stoi(line.substr(i + 1, end - i - 1));
        i = end;
      }
      const uint8_t attr = static_cast<uint8_t>((bg & 8) << 4 | (bg & 7) << 4 | fg);
      for (int k = 0; k < count; ++k, ++x)
        if (shape != ',') c.Put(x, row + static_cast<int>(y), ShapeOf(shape), attr);
    }
    if (i != line.size()) Die("a cell cut short in: " + line);
  }
}

void Stars(Canvas& c, int seed, int count, int top, int bottom) {
  Random r(seed);
  const uint8_t kinds[] = {'.', 0xFA, '*', '+', 0xF9};
  for (int i = 0; i < count; ++i) {
    const int col = 1 + r.Below(Width), row = top + r.Below(bottom - top + 1);
    Cell& cell = c.At(col, row);
    const int fg = r.Below(3) == 0 ? 15 : 7;
    // On a shade the star takes the colour the cell shows most as its ground.
    const int ground = cell.ch == Dark || cell.ch == Full ? cell.attr & 7 : cell.attr >> 4 & 7;
    uint8_t a = static_cast<uint8_t>(ground << 4 | fg);
    if (r.Below(6) == 0) a |= 0x80;  // some twinkle
    cell = Cell{kinds[r.Below(5)], a};
  }
}

// Block letters, each pixel `scale` cells wide and, from scale 2 on, two
// rows high. The colours go down the rows (each change passes through a
// shade row); from scale 2 the right side of every stroke is bevelled; a
// shadow falls right and down; an outline colour (if not -1) rings the
// letters with half blocks.
void Word(Canvas& c, const Font& font, const std::string& word, int col, int row, int scale,
          const std::vector<int>& colours, int shadow, int outline = -1) {
  const int tall = scale >= 2 ? 2 : 1;
  const int rows = 5 * tall;
  const int gap = outline >= 0 ? 1 : 0;  // room between letters for the ring
  const int width = static_cast<int>(word.size()) * (6 * scale + gap) + 2;
  // The letters' cells, with a border of two for the outline and shadow.
  std::vector<uint8_t> mask(static_cast<size_t>((width + 4) * (rows + 4)), 0);
  auto M = [&](int x, int y) -> uint8_t& { return mask[static_cast<size_t>((y + 2) * (width + 4) + x + 2)]; };
  auto Set = [&](int x, int y) {
    return x >= -2 && x < width + 2 && y >= -2 && y < rows + 2 && M(x, y) != 0;
  };
  int x = 0;
  for (char letter : word) {
    if (letter == ' ') { x += 3 * scale; continue; }
    const auto found = font.find(letter);
    if (found == font.end()) Die(std::string("no letter '") + letter + "' in the font");
    for (int py = 0; py < 5; ++py)
      for (int px = 0; px < 5; ++px)
        if (found->second[py][px] == 'X')
          for (int k = 0; k < scale; ++k)
            for (int t = 0; t < tall; ++t) M(x + px * scale + k, py * tall + t) = 1;
    x += 6 * scale + gap;
  }
  auto ColourOf = [&](int line) { return colours[line * colours.size() / static_cast<size_t>(rows)]; };
  auto BgAt = [&](int cx, int cy) { return c.At(cx, cy).attr >> 4 & 7; };
  // Shadow first, then the outline over it, then the letters.
  if (shadow >= 0) {
    for (int y = 0; y < rows + 1; ++y)
      for (int xx = 0; xx < width + 1; ++xx) {
        const int cx = col + xx, cy = row + y;
        if (!c.In(cx, cy) || Set(xx, y) || !Set(xx - 1, y - 1)) continue;
        c.At(cx, cy) = Cell{Medium, Attr(shadow, BgAt(cx, cy))};
      }
  }
  if (outline >= 0) {
    for (int y = -1; y <= rows; ++y)
      for (int xx = -1; xx <= width; ++xx) {
        const int cx = col + xx, cy = row + y;
        if (!c.In(cx, cy) || Set(xx, y)) continue;
        const bool up = Set(xx, y - 1), down = Set(xx, y + 1), left = Set(xx - 1, y), right = Set(xx + 1, y);
        const int n = up + down + left + right;
        uint8_t ch = 0;
        if (n >= 2) ch = Full;
        else if (up) ch = Upper;
        else if (down) ch = Lower;
        else if (left) ch = 0xDD;   // left half
        else if (right) ch = 0xDE;  // right half
        else if (Set(xx - 1, y - 1) || Set(xx + 1, y - 1)) ch = Upper;
        else if (Set(xx - 1, y + 1) || Set(xx + 1, y + 1)) ch = Lower;
        if (ch != 0) c.At(cx, cy) = Cell{ch, Attr(outline, BgAt(cx, cy))};
      }
  }
  for (int y = 0; y < rows; ++y)
    for (int xx = 0; xx < width; ++xx) {
      const int cx = col + xx, cy = row + y;
      if (!Set(xx, y) || !c.In(cx, cy)) continue;
      const int fg = ColourOf(y);
      const int above = y > 0 ? ColourOf(y - 1) : fg;
      Cell cell{Full, Attr(fg, 0)};
      if (above != fg && Set(xx, y - 1)) {
        // A colour change inside a stroke: a half step between the two.
        if (above <= 7) cell = Cell{Lower, Attr(fg, above)};
        else if (fg <= 7) cell = Cell{Upper, Attr(above, fg)};
        else cell = Cell{Dark, Attr(fg, above & 7)};
      }
      if (scale >= 2 && !Set(xx + 1, y) && fg > 7 && cell.ch == Full)
        cell = Cell{Dark, Attr(fg, fg & 7)};
      c.At(cx, cy) = cell;
    }
}

int WordWidth(const std::string& word, int scale, int gap) {
  int w = 0;
  for (char ch : word) w += ch == ' ' ? 3 * scale : 6 * scale + gap;
  return w - scale - gap;
}

uint8_t Cp437Of(unsigned char ch) { return ch; }

void Text(Canvas& c, int col, int row, int fg, int bg, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    c.Put(col + static_cast<int>(i), row, Cp437Of(static_cast<unsigned char>(text[i])),
          bg < 0 ? static_cast<uint8_t>((c.In(col + static_cast<int>(i), row) ? c.At(col + static_cast<int>(i), row).attr & 0x70 : 0) | fg)
                 : Attr(fg, bg));
  }
}

void Blink(Canvas& c, int c1, int r1, int c2, int r2) {
  for (int row = r1; row <= r2; ++row)
    for (int col = c1; col <= c2; ++col)
      if (c.In(col, row) && c.At(col, row).ch != ' ') c.At(col, row).attr |= 0x80;
}

// ------------------------------------------------------------- Writing
struct Writer {
  std::string out;
  int attr = -1;  // -1: not known, the next change starts from "0"
  void Colour(uint8_t a) {
    if (a == attr) return;
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC colour -> ANSI number
    const std::string fg = "3" + std::to_string(ansi[a & 7]);
    const std::string bg = "4" + std::to_string(ansi[a >> 4 & 7]);
    // A foreground code keeps the brightness and the blinking that the last
    // full change chose; while those stay, only what differs is sent.
    if (attr >= 0 && ((attr ^ a) & 0x88) == 0) {
      out += "\x1b[";
      if ((attr ^ a) & 7) out += fg + ((attr ^ a) & 0x70 ? ";" : "");
      if ((attr ^ a) & 0x70) out += bg;
      out += "m";
    } else {
      out += "\x1b[0;";
      if (a & 8) out += "1;";
      if (a & 0x80) out += "5;";
      out += fg + ";" + bg + "m";
    }
    attr = a;
  }
  void Goto(int col, int row) { out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }
  void Put(const Cell& cell) {
    Colour(cell.attr);
    uint8_t ch = cell.ch;
    if (ch < 32) ch = 0xFA;  // control bytes would act, not show
    out += static_cast<char>(ch);
  }
};

bool Plain(const Cell& cell) { return cell.ch == ' ' && (cell.attr & 0x70) == 0; }

// The last column of a row worth writing; the bottom row stops at 79, so
// that the cursor never moves below the last row and scrolls the screen.
// A tall picture scrolls on 25 rows, and a row scrolled in is not always
// blank in the normal colours, so there every row but the last is written
// to its end.
int LastColumn(Canvas& c, int row) {
  int last = Width;
  if (c.rows > 25 && row < c.rows) return last;
  while (last > 0 && Plain(c.At(last, row))) --last;
  if (row == c.rows && last == Width) last = Width - 1;
  return last;
}

void WriteRows(Canvas& c, Writer& w) {
  for (int row = 1; row <= c.rows; ++row) {
    const int last = LastColumn(c, row);
    for (int col = 1; col <= last; ++col) {
      // On a picture that never scrolls the screen starts blank, so a
      // long run of blanks is stepped over.
      int run = 0;
      while (c.rows <= 25 && col + run <= last && Plain(c.At(col + run, row))) ++run;
      if (run >= 5) {
        w.out += "\x1b[" + std::to_string(run) + "C";
        col += run - 1;
        continue;
      }
      w.Put(c.At(col, row));
    }
    if (row < c.rows && last < Width) {
      w.Colour(0x07);
      w.out += "\r\n";
    }
  }
}

// Vertical strips from left to right, each row of a strip placed with the
// cursor: a wipe.
void WriteStrips(Canvas& c, Writer& w, int strip) {
  for (int left = 1; left <= Width; left += strip) {
    for (int row = 1; row <= c.rows; ++row) {
      const int last = std::min(left + strip - 1, LastColumn(c, row));
      int col = left;
      while (col <= last && Plain(c.At(col, row))) ++col;
      if (col > last) continue;
      w.Goto(col, row);
      for (; col <= last; ++col) w.Put(c.At(col, row));
    }
  }
}

// Blocks of 8x2 cells in a shuffled order.
void WriteScatter(Canvas& c, Writer& w, int seed) {
  std::vector<std::pair<int, int>> blocks;
  for (int row = 1; row <= c.rows; row += 2)
    for (int col = 1; col <= Width; col += 8) blocks.push_back({col, row});
  Random r(seed);
  for (size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[r.Below(static_cast<int>(i))]);
  for (auto [left, top] : blocks) {
    for (int row = top; row <= std::min(top + 1, c.rows); ++row) {
      const int last = std::min(left + 7, LastColumn(c, row));
      int col = left;
      while (col <= last && Plain(c.At(col, row))) ++col;
      if (col > last) continue;
      w.Goto(col, row);
      for (; col <= last; ++col) w.Put(c.At(col, row));
    }
  }
}

// A cell put at (col, row) of the picture. A tall picture is seen through
// 25 rows after it has scrolled as well as whole on 50, so there the
// cursor moves only relative to the last row, where it stands before and
// after, and only within the last 25 rows.
void PutAt(Canvas& c, Writer& w, int col, int row, const Cell& cell) {
  if (c.rows <= 25) {
    w.Goto(col, row);
    w.Put(cell);
    return;
  }
  const int up = c.rows - row;
  w.out += "\r";
  if (up > 0) w.out += "\x1b[" + std::to_string(up) + "A";
  if (col > 1) w.out += "\x1b[" + std::to_string(col - 1) + "C";
  w.Put(cell);
  w.out += "\r";
  if (up > 0) w.out += "\x1b[" + std::to_string(up) + "B";
}

// Drops that fall down the picture and leave it as it was; on a tall
// picture they fall in its last 25 rows.
void Rain(Canvas& c, Writer& w, int seed, int drops, int colour) {
  Random r(seed);
  const int top = c.rows <= 25 ? 1 : c.rows - 24;
  const int span = c.rows - top + 1;
  for (int d = 0; d < drops; ++d) {
    const int col = 1 + r.Below(Width - 1), start = top + r.Below(span / 2);
    const int length = 3 + r.Below(span / 2);
    const int end = std::min(c.rows, start + length) - 1;
    for (int row = start; row <= end; ++row) {
      PutAt(c, w, col, row, Cell{'|', static_cast<uint8_t>((c.At(col, row).attr & 0x70) | colour)});
      if (row > start) PutAt(c, w, col, row - 1, c.At(col, row - 1));
    }
    PutAt(c, w, col, end, c.At(col, end));
  }
}

// A row written, erased to its end and written again: a flashing line.
void Flash(Canvas& c, Writer& w, int row, int times) {
  for (int t = 0; t < times; ++t) {
    w.Goto(1, row);
    w.Colour(0x07);
    w.out += "\x1b[K";
    w.Goto(1, row);
    for (int col = 1; col <= LastColumn(c, row); ++col) w.Put(c.At(col, row));
  }
}

void Sauce(std::string& out, const std::string& title, const std::string& author,
           const std::string& group, const std::string& date, int rows) {
  const uint32_t size = static_cast<uint32_t>(out.size());
  out += '\x1a';
  auto field = [&](const std::string& s, size_t n) {
    std::string f = s.substr(0, n);
    f.resize(n, ' ');
    out += f;
  };
  auto word = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  out += "SAUCE00";
  field(title, 35);
  field(author, 20);
  field(group, 20);
  field(date, 8);
  word(size, 4);
  word(1, 1);  // character data
  word(1, 1);  // ANSI
  word(Width, 2);
  word(static_cast<uint32_t>(rows), 2);
  word(0, 2);
  word(0, 2);
  word(0, 1);  // no comment lines
  word(0, 1);
  out += std::string(22, '\0');
}

std::vector<int> Numbers(const std::vector<std::string>& w, size_t from) {
  std::vector<int> v;
  for (size_t i = from; i < w.size(); ++i) v.push_back(std::stoi(w[i], nullptr, 0));
  if (v.empty()) Die("a colour list is empty in command " + w[0]);
  return v;
}

Font ReadFont(const std::string& path) {
  std::ifstream in(path);
  if (!in) Die("cannot read " + path);
  Font font;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string letter;
    s >> letter;
    std::vector<std::string> rows(5);
    for (auto& r : rows) s >> r;
    if (letter.size() != 1 || rows[4].size() != 5) Die("bad font line: " + line);
    font[letter[0]] = rows;
  }
  return font;
}

struct Piece {
  std::string name;
  std::vector<std::vector<std::string>> commands;
};

// The picture as painted, cell by cell (character, attribute), for checking
// what the written text draws against it.
std::string g_cells;

std::string Render(const Piece& piece, const Font& font) {
  Canvas c;
  std::string title, author, group = "Kolva", date = "19960101", order = "rows";
  int order_arg = 8;
  std::vector<std::vector<std::string>> after;
  for (const auto& w : piece.commands) {
    if (w[0] == "rows") c.rows = Num(w, 1);
  }
  c.cells.assign(static_cast<size_t>(Width * c.rows), Cell{' ', 0x07});
  int outline = -1;
  for (size_t i = 0; i < piece.commands.size(); ++i) {
    const auto& w = piece.commands[i];
    const std::string& k = w[0];
    if (k == ";") {
      Die(piece.name + ": cell lines without a cells command");
    } else if (k == "cells") {
      // cells COL ROW, then ';' lines
      std::vector<std::string> lines;
      while (i + 1 < piece.commands.size() && piece.commands[i + 1][0] == ";")
        lines.push_back(piece.commands[++i][1]);
      Cells(c, Num(w, 1), Num(w, 2), lines);
    } else if (k == "outline") {
      outline = Num(w, 1);
    } else if (k == "rows") {
    } else if (k == "sauce") {
      if (w.size() < 5) Die(piece.name + ": sauce TITLE AUTHOR GROUP DATE");
      title = w[1]; author = w[2]; group = w[3]; date = w[4];
    } else if (k == "order") {
      order = w.at(1);
      if (w.size() > 2) order_arg = Num(w, 2);
    } else if (k == "gradient") {
      Gradient(c, Num(w, 1), Num(w, 2), Numbers(w, 3));
    } else if (k == "stars") {
      Stars(c, Num(w, 1), Num(w, 2), Num(w, 3), Num(w, 4));
    } else if (k == "word") {
      // word TEXT ROW SCALE SHADOW COLOURS...: centred
      const std::string text = w.at(1);
      const int scale = Num(w, 3);
      Word(c, font, text, 1 + (Width - WordWidth(text, scale, outline >= 0 ? 1 : 0)) / 2, Num(w, 2), scale, Numbers(w, 5), Num(w, 4),
           outline);
    } else if (k == "text") {
      Text(c, Num(w, 1), Num(w, 2), Num(w, 3), Num(w, 4), w.at(5));
    } else if (k == "centre") {
      const std::string& t = w.at(4);
      Text(c, 1 + (Width - static_cast<int>(t.size())) / 2, Num(w, 1), Num(w, 2), Num(w, 3), t);
    } else if (k == "blink") {
      Blink(c, Num(w, 1), Num(w, 2), Num(w, 3), Num(w, 4));
    } else if (k == "rain" || k == "flash") {
      after.push_back(w);
    } else {
      Die(piece.name + ": unknown command " + k);
    }
  }
  Writer w;
  w.out = "\x1b[0m\x1b[2J";
  if (order == "rows") WriteRows(c, w);
  else if (order == "strips") WriteStrips(c, w, order_arg);
  else if (order == "scatter") WriteScatter(c, w, order_arg);
  else Die(piece.name + ": unknown order " + order);
  for (const auto& a : after) {
    if (a[0] == "rain") Rain(c, w, Num(a, 1), Num(a, 2), Num(a, 3));
    if (a[0] == "flash") Flash(c, w, Num(a, 1), Num(a, 2));
  }
  // Park the cursor on the last row, in the normal colours.
  w.Colour(0x07);
  w.Goto(1, c.rows);
  w.out += "\x1b[0m";
  Sauce(w.out, title, author, group, date, c.rows);
  g_cells.clear();
  for (const Cell& cell : c.cells) {
    g_cells += static_cast<char>(cell.ch < 32 ? 0xFA : cell.ch);
    g_cells += static_cast<char>(cell.attr);
  }
  return w.out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pieces_path, font_path, out_dir, cells_dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--pieces") pieces_path = argv[i + 1];
    else if (a == "--font") font_path = argv[i + 1];
    else if (a == "--out") out_dir = argv[i + 1];
    else if (a == "--cells") cells_dir = argv[i + 1];
  }
  if (pieces_path.empty() || font_path.empty() || out_dir.empty()) {
    std::fprintf(stderr, "usage: artgen --pieces FILE --font FILE --out DIR [--cells DIR]\n");
    return 2;
  }
  const Font font = ReadFont(font_path);
  std::ifstream in(pieces_path);
  if (!in) Die("cannot read " + pieces_path);
  std::vector<Piece> pieces;
  std::string line;
  while (std::getline(in, line)) {
    const size_t data = line.find_first_not_of(" \t");
    if (data != std::string::npos && line[data] == ';') {
      // A line of cells for the command before it, kept as it is.
      if (pieces.empty()) Die("cells before the first piece");
      pieces.back().commands.push_back({";", line.substr(data + 1)});
      continue;
    }
    const size_t hash = line.find('#');
    if (hash != std::string::npos && line.find('"') > hash) line.resize(hash);
    std::vector<std::string> words = Split(line);
    if (words.empty()) continue;
    if (words[0] == "piece") {
      pieces.push_back(Piece{words.at(1), {}});
    } else {
      if (pieces.empty()) Die("a command before the first piece");
      pieces.back().commands.push_back(words);
    }
  }
  for (const Piece& p : pieces) {
    const std::string data = Render(p, font);
    std::ofstream out(out_dir + "/" + p.name, std::ios::binary);
    out << data;
    if (!out) Die("cannot write " + out_dir + "/" + p.name);
    if (!cells_dir.empty()) {
      // NAME.CEL, kept out of the release folder: the painted cells.
      const std::string path = cells_dir + "/" + p.name.substr(0, p.name.find('.')) + ".CEL";
      std::ofstream cells(path, std::ios::binary);
      cells << g_cells;
      if (!cells) Die("cannot write " + path);
    }
  }
  return 0;
}
