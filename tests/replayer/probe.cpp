#include <cstdio>
#include "tests/replayer/harness.h"
#include "tests/replayer/module_builder.h"
using namespace replayer_test;
int main() {
  ModuleBuilder b;
  int sq = b.AddSample(SquareLoop(32, 48));
  int sh = b.AddSample(OneShot(2000, 64));
  b.Set(0, 0, 0, {Note(2, 0), (uint8_t)sq, 0, 0});
  b.Set(0, 0, 1, {Note(2, 4), (uint8_t)sh, 0xA, 0x02});
  b.Set(0, 1, 0, {0, 0, 0, 0x37});
  b.Set(0, 2, 2, {Note(1, 0), (uint8_t)sq, 4, 0x48});
  auto m = b.Build();
  Run a = RunOurs(m, 20), x = RunLibxmp(m, 20);
  for (size_t i = 0; i < a.ticks.size() || i < x.ticks.size(); ++i) {
    if (i < a.ticks.size()) std::printf("ours %s\n", Describe(a.ticks[i]).c_str());
    if (i < x.ticks.size()) std::printf("xmp  %s\n", Describe(x.ticks[i]).c_str());
  }
  int maxa=0,maxx=0; for (auto v: a.audio) maxa = std::max(maxa, std::abs(v-128)); for (auto v: x.audio) maxx = std::max(maxx, std::abs(v-128));
  std::printf("audio %zu %zu peak %d %d corr %f\n", a.audio.size(), x.audio.size(), maxa, maxx, EnvelopeCorrelation(a.audio, x.audio));
}
