// Paints a text screen snapshot (the rig's format: a 16-byte header, the
// cells, the DAC) to standard output as the terminal front end would, for a
// real terminal to be read back cell by cell:
//   frame_paint SNAPSHOT [16]
// First the screen with its DAC at half strength, then as it is: the second
// frame repaints every cell over the first, with whatever erases and moves
// the painter chooses for it.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/terminal_frame.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: frame_paint SNAPSHOT [16]\n");
    return 2;
  }
  FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  uint8_t header[16];
  std::vector<uint8_t> cells;
  std::array<uint8_t, 768> dac{};
  bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  if (read) {
    cells.resize(static_cast<size_t>(header[6]) * header[7] * 2);
    read = std::fread(cells.data(), 1, cells.size(), file) == cells.size() &&
           std::fread(dac.data(), 1, dac.size(), file) == dac.size();
  }
  std::fclose(file);
  if (!read || cells.empty()) {
    std::fprintf(stderr, "%s: not a text screen snapshot\n", argv[1]);
    return 1;
  }
  const bool ansi = argc > 2 && std::strcmp(argv[2], "16") == 0;
  std::array<uint8_t, 768> half = dac;
  for (uint8_t& v : half) v = static_cast<uint8_t>(v / 2);

  host::ScreenImage screen;
  screen.cells = cells.data();
  screen.columns = header[6];
  screen.rows = header[7];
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
