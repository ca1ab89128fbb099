// Interpretation throughput on art files: the viewer's path at Fast (each
// file on a freshly switched text screen, every byte through the
// interpreter into the virtual PC's video memory, then a delay of 0 and a
// key check through the BIOS, up to the end-of-text mark) against libvterm
// fed the same bytes into a screen of the same size, one byte at a time as
// the viewer gets them and in one block. The sides take turns, round after
// round, and the best round of each counts, so both see the same load.
//
//   viewer_ansi_benchmark [--rows=50] [--rounds=N] FILE...
//       ours, libvterm and the ratios, in MB/s
//   viewer_ansi_benchmark --passes=N --side=ours|vterm|vterm-block FILE...
//       only that side, N passes, for an instruction count:
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=OUT \
//       viewer_ansi_benchmark --passes=5 --side=ours FILE...
//       collects only the passes; instructions per byte = Ir / (5 * bytes).
//
// Art to run it on: the release folder's *.ANS,
// tests/sessions/viewer/fixtures/art, or a folder written by
// tests/bench/make_bench_art.py.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

extern "C" {
#include <vterm.h>
}

#include "platform/host/machine.h"
#include "platform/pc.h"
#include "tests/support/files.h"
#include "viewer/ansi.h"
#include "viewer/display/console.h"

void pc::ProgramMain() {}

namespace {

constexpr char EndOfText = 26;

// Each file's text as the viewer reads it: up to the end-of-text mark.
std::vector<std::string> g_texts;
size_t g_bytes = 0;
int g_rows = 25;

bool AddText(const char* path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::string text = test_support::ReadText(path);
  text.resize(std::min(text.find(EndOfText), text.size()));
  g_bytes += text.size();
  g_texts.push_back(std::move(text));
  return true;
}

// ---------------------------------------------------------------- ours
viewer::AnsiState g_ansi;
bool g_poll = true;
int g_passes = 1;
bool g_stopped = false;

[[gnu::noinline]] void OursPass() {
  for (const std::string& text : g_texts) {
    console::SwitchMode(g_rows == 50 ? console::ModeColour8x8 : console::ModeColour);
    for (const char c : text) {
      viewer::InterpretByte(g_ansi, static_cast<uint8_t>(c));
      if (g_poll) {
        console::Delay(0);
        if (console::KeyWaiting()) g_stopped = true;
      }
    }
  }
}

double TimeOurs(bool poll) {
  g_poll = poll;
  const auto start = std::chrono::steady_clock::now();
  OursPass();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

void StartMachine() {
  host::RunOptions options;
  options.clock = host::ClockKind::Real;  // as the viewer runs for a person
  host::ResetMachine(options);
}

// ------------------------------------------------------------- libvterm
VTerm* g_vt;
VTermScreen* g_screen;

void StartVterm() {
  g_vt = vterm_new(g_rows, 80);
  vterm_set_utf8(g_vt, 0);
  g_screen = vterm_obtain_screen(g_vt);
}

[[gnu::noinline]] void VtermPass(bool bytewise) {
  for (const std::string& text : g_texts) {
    vterm_screen_reset(g_screen, 1);
    if (bytewise) {
      for (const char& c : text) vterm_input_write(g_vt, &c, 1);
    } else {
      vterm_input_write(g_vt, text.data(), text.size());
    }
  }
}

double TimeVterm(bool bytewise) {
  const auto start = std::chrono::steady_clock::now();
  VtermPass(bytewise);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

int g_rounds = 15;
double g_best_ours = 1e9, g_best_no_poll = 1e9, g_best_vterm = 1e9, g_best_block = 1e9;

// The sides in turn, in the machine (libvterm does not touch it).
void Rounds() {
  console::Start();
  for (int r = 0; r < g_rounds; ++r) {
    g_best_ours = std::min(g_best_ours, TimeOurs(true));
    g_best_no_poll = std::min(g_best_no_poll, TimeOurs(false));
    g_best_vterm = std::min(g_best_vterm, TimeVterm(true));
    g_best_block = std::min(g_best_block, TimeVterm(false));
  }
  benchmark::DoNotOptimize(g_stopped);
}

void OursPasses() {
  console::Start();
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < g_passes; ++i) OursPass();
  CALLGRIND_TOGGLE_COLLECT;
  benchmark::DoNotOptimize(g_stopped);
}

double MBps(double seconds) { return static_cast<double>(g_bytes) / seconds / 1e6; }

int Usage() {
  std::fprintf(stderr,
               "usage: viewer_ansi_benchmark [--rows=25|50] [--rounds=N] FILE...\n"
               "       viewer_ansi_benchmark --passes=N --side=ours|vterm|vterm-block FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  int passes = 0;
  std::string side;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--rows=", 7) == 0) {
      g_rows = std::atoi(a + 7);
      if (g_rows != 25 && g_rows != 50) return Usage();
    } else if (std::strncmp(a, "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(a + 9));
    } else if (std::strncmp(a, "--passes=", 9) == 0) {
      passes = std::max(1, std::atoi(a + 9));
    } else if (std::strncmp(a, "--side=", 7) == 0) {
      side = a + 7;
    } else if (std::strncmp(a, "--", 2) == 0) {
      return Usage();
    } else if (!AddText(a)) {
      std::fprintf(stderr, "viewer_ansi_benchmark: cannot read %s\n", a);
      return 1;
    }
  }
  if (g_texts.empty() || g_bytes == 0) return Usage();

  if (passes > 0) {  // one side alone, for callgrind
    if (side == "ours") {
      StartMachine();
      g_passes = passes;
      host::RunInMachine(OursPasses);
    } else if (side == "vterm" || side == "vterm-block") {
      StartVterm();
      CALLGRIND_TOGGLE_COLLECT;
      for (int i = 0; i < passes; ++i) VtermPass(side == "vterm");
      CALLGRIND_TOGGLE_COLLECT;
      vterm_free(g_vt);
    } else {
      return Usage();
    }
    std::printf("%s: %d passes over %zu files, %zu bytes each pass, %zu bytes in all\n",
                side.c_str(), passes, g_texts.size(), g_bytes, g_bytes * passes);
    return 0;
  }

  g_rounds = rounds;
  StartMachine();
  StartVterm();
  host::RunInMachine(Rounds);
  vterm_free(g_vt);

  const double ours = MBps(g_best_ours);
  std::printf("%zu files, %zu bytes, %d rows, best of %d rounds\n", g_texts.size(), g_bytes,
              g_rows, rounds);
  std::printf("ours (key check per byte)   %8.1f MB/s\n", ours);
  std::printf("ours without the key check  %8.1f MB/s\n", MBps(g_best_no_poll));
  std::printf("libvterm, byte at a time    %8.1f MB/s   ours / libvterm  %.2f\n",
              MBps(g_best_vterm), ours / MBps(g_best_vterm));
  std::printf("libvterm, whole file        %8.1f MB/s   ours / libvterm  %.2f\n",
              MBps(g_best_block), ours / MBps(g_best_block));
  return 0;
}
