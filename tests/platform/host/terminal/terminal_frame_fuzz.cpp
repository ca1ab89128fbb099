// The screen a program leaves is any bytes in any text geometry: frames of
// it for any terminal size must stay inside the screen and the terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/terminal/terminal_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  host::ScreenImage screen;
  screen.columns = data[0] != 0 ? data[0] : 1;
  screen.rows = data[1] != 0 ? data[1] : 1;
  screen.cursor_column = data[2];
  screen.cursor_row = data[3];
  screen.cursor_shape = static_cast<uint16_t>(data[4] | data[5] << 8);
  screen.monochrome = (data[6] & 1) != 0;
  screen.text = (data[6] & 2) == 0;
  const int terminal_columns = data[7] % 200 + 1;
  const int terminal_rows = data[8] % 100 + 1;
  const int depth = data[9] % 3;
  std::vector<uint8_t> cells(static_cast<size_t>(screen.columns) * screen.rows * 2);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = data[12 + i % (size - 12)];
  std::vector<uint8_t> dac(768);
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = data[(i * 7) % size];
  screen.cells = cells.data();
  screen.dac = dac.data();
  host::FrameRenderer renderer(static_cast<host::ColourDepth>(depth));
  std::string out;
  renderer.Render(screen, terminal_columns, terminal_rows, true, out);
  if (renderer.ViewportTop() < 0 || renderer.ViewportLeft() < 0) __builtin_trap();
  // A second frame with the cursor elsewhere and blink off.
  screen.cursor_row = data[10];
  screen.cursor_column = data[11];
  out.clear();
  renderer.Render(screen, terminal_columns, data[10] % 60 + 1, false, out);
  return 0;
}
