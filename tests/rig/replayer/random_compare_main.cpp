// Made-up modules through our replayer and libxmp, a range of seeds at a
// time: for each, the ticks that differ by field, the first difference and
// the correlation of the loudness envelopes.
//   replayer_random FIRST LAST [mk|flt4|old] [all] [struck] [seconds=N] [dump=DIR]
// "show" prints the ticks T1 to T2 of both traces. "all" keeps what the two players knowingly do differently; "struck" uses
// struck samples only; "dump" writes each module to DIR/seed-N.mod.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/rig/replayer/harness.h"
#include "tests/rig/replayer/random_module.h"

using namespace replayer_test;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FIRST LAST [mk|flt4|old] [all] [struck] [seconds=N] [dump=DIR] [show=T1-T2]\n",
                 argv[0]);
    return 2;
  }
  RandomModuleOptions options;
  int seconds = 60;
  std::string dump;
  long show_from = 0, show_to = -1;  // ticks to print in full
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "mk") options.form = Form::MK;
    else if (a == "flt4") options.form = Form::FLT4;
    else if (a == "old") options.form = Form::Old15;
    else if (a == "all") options.known_differences = true;
    else if (a == "struck") options.struck_samples_only = true;
    else if (a.rfind("seconds=", 0) == 0) seconds = std::atoi(a.c_str() + 8);
    else if (a.rfind("dump=", 0) == 0) dump = a.substr(5);
    else if (a.rfind("show=", 0) == 0) std::sscanf(a.c_str() + 5, "%ld-%ld", &show_from, &show_to);
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  int faulty = 0;
  double lowest = 1.0;
  for (long seed = std::atol(argv[1]); seed <= std::atol(argv[2]); ++seed) {
    const std::vector<uint8_t> module = RandomModule(static_cast<uint32_t>(seed), options);
    if (!dump.empty()) {
      if (FILE* f = std::fopen((dump + "/seed-" + std::to_string(seed) + ".mod").c_str(), "wb")) {
        std::fwrite(module.data(), 1, module.size(), f);
        std::fclose(f);
      }
    }
    const Run ours = RunOurs(module, seconds * 50);
    const Run theirs = RunLibxmp(module, seconds * 50);
    if (!ours.loaded || !theirs.loaded) {
      std::printf("seed %ld: loaded ours %d, libxmp %d\n", seed, ours.loaded, theirs.loaded);
      ++faulty;
      continue;
    }
    const size_t n = std::min(ours.ticks.size(), theirs.ticks.size());
    int place = 0, periods = 0, volumes = 0, samples = 0;
    std::string first;
    const std::vector<TickDifference> differences = AudibleDifferences(ours, theirs);
    for (size_t i = 0; i < n; ++i) {
      const TickDifference d = differences[i];
      place += d.place;
      periods += d.periods != 0;
      volumes += d.volumes != 0;
      samples += d.samples != 0;
      if (static_cast<long>(i) >= show_from && static_cast<long>(i) <= show_to) {
        std::printf("%5zu %c ours %s\n        xmp  %s\n", i, d.Any() ? '*' : ' ',
                    Describe(ours.ticks[i]).c_str(), Describe(theirs.ticks[i]).c_str());
      }
      if (d.Any() && first.empty()) {
        first = "  first at tick " + std::to_string(i) + " (periods " + std::to_string(d.periods) +
                " volumes " + std::to_string(d.volumes) + " samples " + std::to_string(d.samples) +
                ")\n  ours " + Describe(ours.ticks[i]) + "\n  xmp  " + Describe(theirs.ticks[i]) + "\n";
        if (i > 0) first += "  before: ours " + Describe(ours.ticks[i - 1]) + "\n";
      }
    }
    const double correlation = EnvelopeCorrelation(ours.audio, theirs.audio);
    const bool short_run = ours.ticks.size() < theirs.ticks.size();
    if (!first.empty() || short_run) ++faulty;
    if (correlation < lowest) lowest = correlation;
    std::printf("seed %ld: %zu bytes, ticks ours %zu libxmp %zu, differing place %d period %d volume %d "
                "sample %d, envelope %.4f\n%s",
                seed, module.size(), ours.ticks.size(), theirs.ticks.size(), place, periods, volumes,
                samples, correlation, first.c_str());
  }
  std::printf("modules with differences: %d; lowest envelope correlation %.4f\n", faulty, lowest);
  return 0;
}
