// Arbitrary bytes through the interpreter into the console on the virtual
// PC: no crash, the cursor always inside the window, nothing written past
// the text page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/host/machine.h"
#include "platform/pc.h"
#include "viewer/ansi.h"
#include "viewer/display/console.h"

void pc::ProgramMain() {}

namespace {

const uint8_t* g_data;
size_t g_size;

constexpr uint32_t kPage = 0xB8000;
constexpr uint32_t kTextMemory = 0x8000;  // the colour text memory
constexpr uint8_t kGuard = 0xA5;

void Body() {
  console::Start();
  // An odd first byte shows the bytes in the 50-row mode, as 80x50 does.
  if (g_size > 0 && (g_data[0] & 1) != 0) console::SwitchMode(console::ModeColour8x8);
  console::Clear();
  const uint32_t page_bytes = 80u * console::Rows() * 2;
  const uint32_t guard_bytes = kTextMemory - page_bytes;
  std::memset(host::Memory() + kPage + page_bytes, kGuard, guard_bytes);
  viewer::AnsiState state;
  for (size_t i = 0; i < g_size; ++i) {
    viewer::InterpretByte(state, g_data[i]);
    const uint8_t column = console::CursorColumn(), row = console::CursorRow();
    if (column < 1 || column > 80 || row < 1 || row > console::Rows()) std::abort();
  }
  const uint8_t* guard = host::Memory() + kPage + page_bytes;
  for (uint32_t i = 0; i < guard_bytes; ++i) {
    if (guard[i] != kGuard) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes 7 beep; the Null front end makes that silent.
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  g_data = data;
  g_size = size;
  host::RunInMachine(Body);
  return 0;
}
