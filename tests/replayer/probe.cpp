#include <cstdio>
#include <cmath>
#include <vector>
#include "tests/replayer/harness.h"
using namespace replayer_test;
int main(int argc, char** argv) {
  FILE* f = fopen(argv[1], "rb"); std::vector<uint8_t> m(4 << 20); m.resize(fread(m.data(), 1, m.size(), f)); fclose(f);
  int ticks = argc > 2 ? atoi(argv[2]) : 96;
  Run a = RunOurs(m, ticks), x = RunLibxmp(m, ticks);
  size_t block = 440;
  for (size_t k = 0; (k+1)*block <= std::min(a.audio.size(), x.audio.size()); ++k) {
    double sa=0,sx=0; for (size_t i=k*block;i<(k+1)*block;++i){sa+=(a.audio[i]-128.0)*(a.audio[i]-128.0); sx+=(x.audio[i]-128.0)*(x.audio[i]-128.0);}
    std::printf("%zu %.2f %.2f  %s\n", k, std::sqrt(sa/block), std::sqrt(sx/block), k < a.ticks.size() ? Describe(a.ticks[k]).c_str() : "");
  }
  std::printf("sizes %zu %zu corr %f\n", a.audio.size(), x.audio.size(), EnvelopeCorrelation(a.audio, x.audio));
}
