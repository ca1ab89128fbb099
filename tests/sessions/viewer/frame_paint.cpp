// Paints a text screen snapshot (with its DAC) to standard output as the
// terminal front end would, for a real terminal to be read back cell by cell:
//   frame_paint SNAPSHOT [16]
// First the screen with its DAC at half strength, then as it is: the second
// frame repaints every cell over the first, with whatever erases and moves
// the painter chooses for it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/terminal/terminal_frame.h"
#include "tests/support/snapshot.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: frame_paint SNAPSHOT [16]\n");
    return 2;
  }
  const test_support::Snapshot snapshot = test_support::ReadSnapshot(argv[1]);
  if (!snapshot.valid || snapshot.text.empty() || snapshot.dac.empty()) {
    std::fprintf(stderr, "%s: not a text screen snapshot\n", argv[1]);
    return 1;
  }
  std::array<uint8_t, 768> dac{};
  std::copy(snapshot.dac.begin(), snapshot.dac.end(), dac.begin());
  const bool ansi = argc > 2 && std::strcmp(argv[2], "16") == 0;
  std::array<uint8_t, 768> half = dac;
  for (uint8_t& v : half) v = static_cast<uint8_t>(v / 2);

  host::ScreenImage screen;
  screen.cells = snapshot.text.data();
  screen.columns = snapshot.columns;
  screen.rows = snapshot.rows;
  screen.cursor_shape = 0x2000;  // hidden: the cells alone are compared
  host::FrameRenderer renderer(ansi ? host::ColourDepth::Ansi16 : host::ColourDepth::Direct24);
  std::string out = "\x1b[?7l";  // no autowrap, as the front end sets it
  // In 16 colours a DAC at half strength may map to the same colours: a
  // shifted palette makes the first frame differ there too.
  static constexpr uint8_t Shifted[16] = {7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14};
  uint8_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = host::DefaultAttributePalette[Shifted[i]];
  screen.dac = half.data();
  screen.palette = ansi ? palette : host::DefaultAttributePalette;
  renderer.Render(screen, screen.columns, screen.rows, true, out);
  screen.dac = dac.data();
  screen.palette = host::DefaultAttributePalette;
  renderer.Render(screen, screen.columns, screen.rows, true, out);
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
