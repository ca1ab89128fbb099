// picgen: draws the intro's picture (rows 10 to 199 of the 320 x 200 screen,
// one palette index per pixel) and its 256-entry 6-bit palette.
// Usage: picgen LOGO.txt PICTURE.bin PALETTE.bin [PREVIEW.png]
//
// The scene: a slanted chrome logo in a starry sky, a striped sun setting
// behind two ranges of mountains, and a perspective grid on the ground.
// The sky and the gaps of the grid and sun are colour 0, which the intro
// flashes red with the music; nothing uses colour 15, the scope's white, and
// the band the scope crosses (screen rows 36 to 163) holds only mid-bright
// colours so the white trace stands out. Drawn from fixed parameters and a
// fixed random seed: the same bytes every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/picgen/png.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 190;      // picture rows; screen row = picture row + 10
constexpr int ScreenTop = 10;

// Palette plan (index ranges).
constexpr int Stars = 1;         // 1..6 dim to bright star colours
constexpr int White = 15;        // the scope; not used by the picture
constexpr int ChromeTop = 16;    // 16..31 sky half of the logo, dark to light
constexpr int ChromeLow = 32;    // 32..47 ground half of the logo
constexpr int Sun = 48;          // 48..79 top (yellow) to bottom (magenta)
constexpr int FarHills = 80;     // 80..87
constexpr int NearHills = 88;    // 88..95
constexpr int Grid = 96;         // 96..111 far to near
constexpr int Outline = 112;     // logo outline
constexpr int Shadow = 113;      // logo drop shadow
constexpr int Rim = 114;         // logo top highlight
constexpr int Caption = 120;     // 120..127 caption text, dark to light

struct Rgb {
  double r, g, b;  // 0..63
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Palette {
  uint8_t rgb[256][3] = {};
  void Set(int i, Rgb c) {
    rgb[i][0] = static_cast<uint8_t>(std::clamp<long>(std::lround(c.r), 0, 63));
    rgb[i][1] = static_cast<uint8_t>(std::clamp<long>(std::lround(c.g), 0, 63));
    rgb[i][2] = static_cast<uint8_t>(std::clamp<long>(std::lround(c.b), 0, 63));
  }
  void Ramp(int first, int count, Rgb a, Rgb b) {
    for (int i = 0; i < count; ++i) Set(first + i, Mix(a, b, count > 1 ? i / double(count - 1) : 0));
  }
};

Palette MakePalette() {
  Palette p;
  p.Set(0, {0, 0, 0});
  p.Ramp(Stars, 6, {8, 8, 16}, {38, 40, 52});
  for (int i = 7; i < 15; ++i) p.Set(i, {i * 3.0, i * 3.0, i * 3.0});
  p.Set(White, {63, 63, 63});
  p.Ramp(ChromeTop, 10, {6, 14, 40}, {34, 48, 63});
  p.Ramp(ChromeTop + 10, 6, {34, 48, 63}, {52, 58, 63});
  p.Ramp(ChromeLow, 5, {20, 6, 20}, {44, 14, 30});
  p.Ramp(ChromeLow + 5, 11, {44, 14, 30}, {63, 44, 20});
  p.Ramp(Sun, 12, {63, 58, 16}, {63, 34, 8});
  p.Ramp(Sun + 12, 20, {63, 34, 8}, {46, 6, 36});
  p.Ramp(FarHills, 8, {10, 4, 22}, {30, 12, 42});
  p.Ramp(NearHills, 8, {3, 1, 8}, {14, 5, 24});
  p.Ramp(Grid, 16, {14, 2, 22}, {54, 12, 60});
  p.Set(Outline, {22, 6, 44});
  p.Set(Shadow, {5, 2, 12});
  p.Set(Rim, {58, 62, 63});
  p.Ramp(Caption, 8, {6, 20, 28}, {22, 54, 60});
  // The rest: a quiet spare ramp so every entry is defined.
  p.Ramp(128, 128, {0, 0, 8}, {32, 32, 40});
  return p;
}

struct Picture {
  std::vector<uint8_t> px = std::vector<uint8_t>(Width * Height, 0);
  uint8_t& At(int x, int y) { return px[y * Width + x]; }
  bool In(int x, int y) const { return x >= 0 && x < Width && y >= 0 && y < Height; }
  void Put(int x, int y, int c) {
    if (In(x, y)) px[y * Width + x] = static_cast<uint8_t>(c);
  }
};

uint32_t Rand(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// Geometry of the scene (picture rows).
constexpr int Horizon = 132;
constexpr int SunX = 160, SunY = 128, SunR = 50;
constexpr int LogoX = 4, LogoY = 4, Cell = 5, Slant = 4;  // one pixel right per Slant rows up

void DrawStars(Picture& pic) {
  uint32_t seed = 0x5EED5u;
  for (int i = 0; i < 170; ++i) {
    int x = static_cast<int>(Rand(seed) % Width);
    int y = static_cast<int>(Rand(seed) % (Horizon - 6));
    int bright = static_cast<int>(Rand(seed) % 6);
    // Stars thin out towards the glow of the horizon.
    if (y > 90 && Rand(seed) % 3 != 0) continue;
    pic.Put(x, y, Stars + bright);
    if (bright == 5 && i % 3 == 0) {  // a few bright ones get a small cross
      pic.Put(x - 1, y, Stars + 2);
      pic.Put(x + 1, y, Stars + 2);
      pic.Put(x, y - 1, Stars + 2);
      pic.Put(x, y + 1, Stars + 2);
    }
  }
}

void DrawSun(Picture& pic) {
  for (int y = SunY - SunR; y < Horizon; ++y) {
    int d = SunY - y;  // height above the horizon
    // Stripes cut into the lower part, widening towards the horizon.
    int from_top = y - (SunY - SunR);
    if (from_top > SunR * 0.40) {
      int band = (from_top - static_cast<int>(SunR * 0.40));
      int period = 7;
      int gap = 1 + band / 9;
      if (band % period < gap) continue;
    }
    double half = std::sqrt(std::max(0.0, double(SunR) * SunR - double(d) * d));
    int colour = Sun + std::clamp(from_top * 32 / SunR, 0, 31);
    for (int x = static_cast<int>(SunX - half); x <= static_cast<int>(SunX + half); ++x) pic.Put(x, y, colour);
  }
}

// Ridge height at column x: a few fixed sines, so the line is smooth and
// the same every run.
double Ridge(double x, double base, double amp, double phase) {
  double t = x / Width * 2 * 3.14159265358979;
  return base - amp * (0.55 * std::sin(t * 1.3 + phase) + 0.3 * std::sin(t * 3.1 + phase * 2) +
                       0.15 * std::sin(t * 7.7 + phase * 3) + 0.08 * std::sin(t * 17.0 + phase));
}

void DrawHills(Picture& pic) {
  for (int x = 0; x < Width; ++x) {
    // Both ranges open into a valley where the sun sets.
    double valley = std::exp(-std::pow((x - SunX) / 70.0, 2));
    int top = static_cast<int>(Ridge(x, 114 + 12 * valley, 12 * (1 - 0.6 * valley), 0.7));
    for (int y = std::max(0, top); y < Horizon; ++y) {
      int shade = std::clamp(7 - (y - top) / 3, 0, 7);  // lit ridge, darker below
      pic.Put(x, y, FarHills + shade);
    }
  }
  for (int x = 0; x < Width; ++x) {
    // The near range dips in the middle so the sun shows.
    double valley = std::exp(-std::pow((x - SunX) / 60.0, 2));
    int top = static_cast<int>(Ridge(x, 124 + 8 * valley, 9 * (1 - valley), 2.1));
    for (int y = std::max(0, top); y < Horizon; ++y) {
      int shade = std::clamp(5 - (y - top), 0, 7);
      pic.Put(x, y, NearHills + shade);
    }
  }
}

void DrawGrid(Picture& pic) {
  // The horizon line, then rows of a floor receding to the vanishing point.
  for (int x = 0; x < Width; ++x) pic.Put(x, Horizon, Grid + 10);
  const double eye = 6.0;
  int last = Height;
  for (int k = 0; k < 40; ++k) {
    double z = 1.0 + k * 0.5;  // distance of the floor line
    int y = Horizon + static_cast<int>(eye * 9.5 / z);
    // Far lines would merge into a band: keep them at least 3 rows apart.
    if (y >= Height || y <= Horizon + 2 || last - y < 3) continue;
    last = y;
    int colour = Grid + std::clamp(static_cast<int>((y - Horizon) * 16 / (Height - Horizon)), 0, 15);
    for (int x = 0; x < Width; ++x) pic.Put(x, y, colour);
  }
  const double spacing = 38.0;  // between the lines' feet on the bottom row
  for (int i = -24; i <= 24; ++i) {
    double foot = SunX + i * spacing;
    for (int y = Horizon + 1; y < Height; ++y) {
      double t = double(y - Horizon) / (Height - 1 - Horizon);
      // Near the horizon the lines would run together: start them where
      // they are 4 pixels apart.
      if (t * spacing < 4.0) continue;
      int x = static_cast<int>(std::lround(SunX + (foot - SunX) * t));
      int colour = Grid + std::clamp(static_cast<int>(t * 15), 0, 15);
      pic.Put(x, y, colour);
    }
  }
}

std::vector<std::string> ReadLogo(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "picgen: cannot read %s\n", path);
    std::exit(1);
  }
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == ';') continue;
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().find('#') == std::string::npos) rows.pop_back();
  return rows;
}

void DrawLogo(Picture& pic, const std::vector<std::string>& grid) {
  const int rows = static_cast<int>(grid.size());
  auto filled = [&](int cx, int cy) {
    return cy >= 0 && cy < rows && cx >= 0 && cx < static_cast<int>(grid[cy].size()) && grid[cy][cx] == '#';
  };
  const int h = rows * Cell;
  // Mask of the logo in picture pixels, slanted and bevelled.
  std::vector<uint8_t> mask(Width * Height, 0);
  for (int cy = 0; cy < rows; ++cy) {
    for (int cx = 0; cx < static_cast<int>(grid[cy].size()); ++cx) {
      if (!filled(cx, cy)) continue;
      bool up = filled(cx, cy - 1), down = filled(cx, cy + 1);
      bool left = filled(cx - 1, cy), right = filled(cx + 1, cy);
      for (int py = 0; py < Cell; ++py) {
        for (int px = 0; px < Cell; ++px) {
          // Bevel an outer corner: cut the triangle beyond the diagonal.
          int cut = Cell - 2;
          if (!up && !left && px + py < cut) continue;
          if (!up && !right && (Cell - 1 - px) + py < cut) continue;
          if (!down && !left && px + (Cell - 1 - py) < cut) continue;
          if (!down && !right && (Cell - 1 - px) + (Cell - 1 - py) < cut) continue;
          int ly = cy * Cell + py;
          int x = LogoX + cx * Cell + px + (h - ly) / Slant;
          int y = LogoY + ly;
          if (pic.In(x, y)) mask[y * Width + x] = 1;
        }
      }
    }
  }
  auto in_logo = [&](int x, int y) { return pic.In(x, y) && mask[y * Width + x]; };
  // Drop shadow, then the outline, then the chrome face.
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (in_logo(x - 3, y - 3) && !in_logo(x, y)) pic.Put(x, y, Shadow);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (in_logo(x, y)) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) edge = edge || in_logo(x + dx, y + dy);
      if (edge) pic.Put(x, y, Outline);
    }
  }
  const int mid = LogoY + h / 2;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (!in_logo(x, y)) continue;
      int c;
      if (!in_logo(x, y - 1)) {
        c = Rim;  // light catches the top edges
      } else if (y < mid) {
        c = ChromeTop + std::clamp((y - LogoY) * 16 / (mid - LogoY), 0, 15);
      } else {
        c = ChromeLow + std::clamp((y - mid) * 16 / (LogoY + h - mid), 0, 15);
      }
      pic.Put(x, y, c);
    }
  }
}

// 5 x 7 capitals for the caption.
const char* Glyph(char ch) {
  switch (ch) {
    case 'A': return " ### " "#   #" "#   #" "#####" "#   #" "#   #" "#   #";
    case 'E': return "######    #### #    #    #    #####";
    case 'K': return "#   ##  # # #  ##   # #  #  # #   #";
    case 'N': return "#   ###  ## # ##  ###   ##   ##   #";
    case 'P': return "#### #   ##   ##### #    #    #    ";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'S': return " #####    #     ###     #    ##### ";
    case 'Y': return "#   ##   # # #   #    #    #    #  ";
    default: return "                                   ";
  }
}

void DrawCaption(Picture& pic, const char* text, int y) {
  int n = 0;
  while (text[n]) ++n;
  int x0 = (Width - n * 6) / 2;
  for (int i = 0; i < n; ++i) {
    const char* g = Glyph(text[i]);
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx)
        if (g[gy * 5 + gx] == '#') pic.Put(x0 + i * 6 + gx, y + gy, Caption + 7 - gy / 2);
  }
}

bool WriteFile(const char* path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path, "wb");
  bool ok = f && std::fwrite(data, 1, size, f) == size;
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "picgen: cannot write %s\n", path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: picgen LOGO.txt PICTURE.bin PALETTE.bin [PREVIEW.png]\n");
    return 2;
  }
  std::vector<std::string> logo = ReadLogo(argv[1]);
  if (logo.empty()) {
    std::fprintf(stderr, "picgen: %s holds no logo\n", argv[1]);
    return 1;
  }
  Palette pal = MakePalette();
  Picture pic;
  DrawStars(pic);
  DrawSun(pic);
  DrawHills(pic);
  DrawGrid(pic);
  DrawLogo(pic, logo);
  DrawCaption(pic, "PRESS ANY KEY", 72);
  pic.At(0, 0) = 0;

  if (!WriteFile(argv[2], pic.px.data(), pic.px.size())) return 1;
  if (!WriteFile(argv[3], &pal.rgb[0][0], 768)) return 1;
  if (argc == 5) {
    // Preview: the whole mode 13h screen (rows 0 to 9 black), 3x enlarged.
    const int scale = 3;
    std::vector<uint8_t> rgb(Width * scale * 200 * scale * 3);
    for (int y = 0; y < 200 * scale; ++y) {
      for (int x = 0; x < Width * scale; ++x) {
        int sy = y / scale - ScreenTop;
        int idx = sy >= 0 ? pic.At(x / scale, sy) : 0;
        for (int k = 0; k < 3; ++k) rgb[(y * Width * scale + x) * 3 + k] = static_cast<uint8_t>(pal.rgb[idx][k] * 255 / 63);
      }
    }
    if (!picgen::WritePng(argv[4], Width * scale, 200 * scale, rgb)) {
      std::fprintf(stderr, "picgen: cannot write %s\n", argv[4]);
      return 1;
    }
  }
  return 0;
}
