// Interpretation throughput: the viewer's interpreter into the virtual text
// screen at delay 0 with a key poll after every byte (as the showing does),
// against libvterm fed the same bytes into an 80x25 screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

extern "C" {
#include <vterm.h>
}

#include "platform/host/machine.h"
#include "platform/pc.h"
#include "viewer/ansi.h"
#include "viewer/display/console.h"

void pc::ProgramMain() {}

namespace {

// ANSI art as drawing programs write it: colour changes, block characters,
// cursor moves and line ends; about 64 KB.
std::string MakeArt() {
  std::string art;
  const char blocks[] = {'\xDB', '\xB2', '\xB1', '\xB0', '\xDC', '\xDF', ' '};
  uint32_t seed = 1;
  while (art.size() < 65536) {
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80;) {
        seed = seed * 1103515245u + 12345u;
        const int run = 1 + static_cast<int>((seed >> 16) % 8);
        art += "\x1b[" + std::to_string((seed >> 8) % 2) + ";3" + std::to_string((seed >> 4) % 8) +
               ";4" + std::to_string((seed >> 12) % 8) + "m";
        if ((seed >> 20) % 9 == 0) art += "\x1b[" + std::to_string(1 + (seed >> 24) % 3) + "C";
        for (int i = 0; i < run && column < 80; ++i, ++column) art += blocks[(seed >> (i + 3)) % 7];
      }
      art += "\r\n";
    }
    art += "\x1b[0m\x1b[2J";
  }
  return art;
}

const std::string& Art() {
  static const std::string art = MakeArt();
  return art;
}

benchmark::State* g_state;
bool g_poll;

void ShowLoop() {
  console::Start();
  viewer::AnsiState ansi;
  const std::string& art = Art();
  bool stopped = false;
  for (auto _ : *g_state) {
    for (const char c : art) {
      viewer::InterpretByte(ansi, static_cast<uint8_t>(c));
      if (g_poll) {
        console::Delay(0);
        if (console::KeyWaiting()) stopped = true;
      }
    }
  }
  benchmark::DoNotOptimize(stopped);
}

void RunViewer(benchmark::State& state, bool poll) {
  Art();  // made before the measured loop
  host::RunOptions options;
  options.clock = host::ClockKind::Real;
  host::ResetMachine(options);
  g_state = &state;
  g_poll = poll;
  host::RunInMachine(ShowLoop);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Art().size()));
}

// As the showing runs at Fast: delay 0 and a key poll after every byte.
void BM_ViewerInterpreter(benchmark::State& state) { RunViewer(state, true); }
BENCHMARK(BM_ViewerInterpreter)->Unit(benchmark::kMillisecond);

// The interpreter and the console alone, to tell their share from the poll's.
void BM_ViewerInterpreterWithoutPoll(benchmark::State& state) { RunViewer(state, false); }
BENCHMARK(BM_ViewerInterpreterWithoutPoll)->Unit(benchmark::kMillisecond);

void BM_Libvterm(benchmark::State& state) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  const std::string& art = Art();
  for (auto _ : state) {
    vterm_input_write(vt, art.data(), art.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
  vterm_free(vt);
}
BENCHMARK(BM_Libvterm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
