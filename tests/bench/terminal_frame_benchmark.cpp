// Bytes and time per terminal frame: a full 80x25 screen and one changed
// cell, for a plain text screen, coloured block art, the viewer's menu and
// help screens and two of the release's pieces, per colour depth.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "platform/host/terminal/terminal_frame.h"
#include "tests/platform/host/terminal/text_dac.h"
#include "tests/support/snapshot.h"

namespace {

using host::ColourDepth;

using terminal_test::DefaultDac;

// A menu-like text screen: a frame of double lines, a title bar, text lines.
std::vector<uint8_t> TextScreen() {
  std::vector<uint8_t> cells(80 * 25 * 2);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      uint8_t glyph = ' ', attribute = 0x17;
      if (row == 0 || row == 24) glyph = 0xCD;
      if (column == 0 || column == 79) glyph = 0xBA;
      if (row == 2 && column > 2 && column < 77) attribute = 0x4F;
      if (row > 4 && row < 20 && column > 3 && column < 60) glyph = static_cast<uint8_t>('a' + (row * 7 + column) % 26);
      if (row == 10) attribute = 0x70;
      cells[(row * 80 + column) * 2] = glyph;
      cells[(row * 80 + column) * 2 + 1] = attribute;
    }
  }
  return cells;
}

// ANSI art: runs of shade and block glyphs, the colours changing every few cells.
std::vector<uint8_t> ArtScreen() {
  static const uint8_t glyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, ' ', 0xDD};
  std::vector<uint8_t> cells(80 * 25 * 2);
  uint32_t seed = 12345;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80;) {
      seed = seed * 1103515245u + 12345u;
      const int run = 4 + static_cast<int>((seed >> 16) % 8);
      const uint8_t attribute = static_cast<uint8_t>((seed >> 8) & 0x7F);
      const uint8_t glyph = glyphs[(seed >> 4) & 7];
      for (int i = 0; i < run && column < 80; ++i, ++column) {
        cells[(row * 80 + column) * 2] = glyph;
        cells[(row * 80 + column) * 2 + 1] = attribute;
      }
    }
  }
  return cells;
}

// A screen as a snapshot of the machine took it: the viewer's menu and
// help screens, and two of the release's pieces as the viewer leaves them on
// the screen.
std::vector<uint8_t> Snapshot(const char* name) {
  const test_support::Snapshot snapshot =
      test_support::ReadSnapshot(std::string(SNAPSHOT_DIR) + "/" + name);
  if (snapshot.text.size() != 80 * 25 * 2) return std::vector<uint8_t>(80 * 25 * 2, 0);
  return snapshot.text;
}

void Frames(benchmark::State& state, std::vector<uint8_t> cells, ColourDepth depth, bool one_cell) {
  const std::array<uint8_t, 768> dac = DefaultDac();
  host::ScreenImage screen;
  screen.cells = cells.data();
  screen.dac = dac.data();
  host::FrameRenderer renderer(depth);
  std::string out;
  size_t bytes = 0, frames = 0;
  uint8_t toggle = 0;
  for (auto _ : state) {
    out.clear();
    if (one_cell) {
      // A keystroke's worth: one cell changes between frames.
      cells[(12 * 80 + 40) * 2] = static_cast<uint8_t>('A' + (toggle & 1));
      cells[(12 * 80 + 40) * 2 + 1] = (toggle & 1) ? 0x1E : 0x4F;
      ++toggle;
    } else {
      renderer.Invalidate();
    }
    renderer.Render(screen, 80, 25, true, out);
    bytes += out.size();
    ++frames;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

void Register() {
  struct Depth {
    const char* name;
    ColourDepth depth;
  };
  const Depth depths[] = {{"24bit", ColourDepth::Direct24},
                          {"256", ColourDepth::Indexed256},
                          {"16", ColourDepth::Ansi16}};
  for (const Depth& d : depths) {
    const struct {
      const char* name;
      std::vector<uint8_t> cells;
    } screens[] = {{"text", TextScreen()},
                   {"art", ArtScreen()},
                   {"menu", Snapshot("menu_screen.snp")},
                   {"help", Snapshot("help_screen.snp")},
                   {"anthill", Snapshot("anthill_screen.snp")},
                   {"duskport", Snapshot("duskport_screen.snp")}};
    for (const auto& screen : screens) {
      for (int one = 0; one < 2; ++one) {
        std::string name = std::string("Frame/") + screen.name + "/" + d.name + "/" +
                           (one ? "one_cell" : "full");
        benchmark::RegisterBenchmark(name.c_str(), Frames, screen.cells, d.depth, one != 0);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
