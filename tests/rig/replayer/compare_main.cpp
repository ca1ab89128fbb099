// Plays a module file with our replayer and with libxmp and tells how far
// they agree: ticks that differ by field, the first differences, and the
// correlation of the loudness envelopes. With REPLAYER_AUDIO=PREFIX set it
// also writes both outputs (unsigned 8-bit mono at the mix rate) to
// PREFIX.ours.u8 and PREFIX.xmp.u8, e.g. for envelope_match.py.
//   replayer_compare FILE [seconds]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/rig/replayer/harness.h"

using namespace replayer_test;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [seconds]\n", argv[0]);
    return 2;
  }
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<uint8_t> module;
  for (int c; (c = std::fgetc(f)) != EOF;) module.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
  const int ticks = seconds * 50;  // at tempo 125; libxmp stops at the song's end
  const Run ours = RunOurs(module, ticks);
  const Run theirs = RunLibxmp(module, ticks);
  if (!ours.loaded || !theirs.loaded) {
    std::printf("loaded: ours %d, libxmp %d\n", ours.loaded, theirs.loaded);
    return 1;
  }
  if (const char* prefix = std::getenv("REPLAYER_AUDIO")) {
    for (auto [run, name] : {std::pair{&ours, ".ours.u8"}, std::pair{&theirs, ".xmp.u8"}}) {
      FILE* out = std::fopen((std::string(prefix) + name).c_str(), "wb");
      if (!out || std::fwrite(run->audio.data(), 1, run->audio.size(), out) != run->audio.size()) {
        std::perror(prefix);
        return 1;
      }
      std::fclose(out);
    }
  }
  const size_t n = std::min(ours.ticks.size(), theirs.ticks.size());
  int place = 0, periods = 0, volumes = 0, samples = 0, agree = 0, shown = 0;
  for (size_t i = 0; i < n; ++i) {
    const TickDifference d = CompareTick(ours.ticks[i], theirs.ticks[i]);
    place += d.place;
    periods += d.periods != 0;
    volumes += d.volumes != 0;
    samples += d.samples != 0;
    agree += !d.Any();
    if (d.Any() && shown < 12) {
      ++shown;
      std::printf("tick %zu\n  ours %s\n  xmp  %s\n", i, Describe(ours.ticks[i]).c_str(),
                  Describe(theirs.ticks[i]).c_str());
    }
  }
  // libxmp's trace ends where its song comes round; ours plays on from
  // position 0, so a longer run shows ours past that point.
  for (size_t i = 1; i < ours.ticks.size(); ++i) {
    const TickState& t = ours.ticks[i];
    if (t.position == 0 && t.row == 0 && t.tick == 0) {
      std::printf("ours back at position 0, row 0 at tick %zu\n", i);
      break;
    }
  }
  std::printf("ticks: ours %zu, libxmp %zu; differing: place %d, period %d, volume %d, "
              "sample %d; agreeing in everything %d of %zu\nenvelope correlation %.4f\n",
              ours.ticks.size(), theirs.ticks.size(), place, periods, volumes, samples, agree, n,
              EnvelopeCorrelation(ours.audio, theirs.audio));
  return 0;
}
