// Made-up modules of the kind trackers write (random_module.h) against
// libxmp: many instruments with loops and finetunes, dense effects, breaks,
// jumps, loops, delays, speed and tempo changes, odd but legal headers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rig/replayer/harness.h"
#include "tests/rig/replayer/random_module.h"

namespace replayer_test {
namespace {

constexpr int Ticks = 3000;  // a minute at tempo 125

std::string FirstDifference(const Run& ours, const Run& theirs) {
  const std::vector<TickDifference> d = AudibleDifferences(ours, theirs);
  for (size_t i = 0; i < d.size(); ++i) {
    if (d[i].Any()) {
      return "tick " + std::to_string(i) + "\n  ours " + Describe(ours.ticks[i]) + "\n  xmp  " +
             Describe(theirs.ticks[i]);
    }
  }
  if (ours.ticks.size() < theirs.ticks.size()) return "ours ended first";
  return "";
}

// Without the constructs the two players knowingly play apart, every tick
// agrees. The seeds are a fixed sample of the generator's songs. The
// loudness is compared for struck samples in the 31-instrument form only:
// tonal samples make it follow how two voices beat, and the older form's
// struck samples are only their quiet loops, a flat loudness.
TEST(RandomModules, TracesMatchLibxmp) {
  struct { Form form; bool struck; std::vector<uint32_t> seeds; } cases[] = {
      {Form::MK, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {Form::MK, true, {1, 2, 3, 5, 6, 8, 9, 10}},
      {Form::Old15, false, {1, 2, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    for (uint32_t seed : c.seeds) {
      RandomModuleOptions options;
      options.form = c.form;
      options.struck_samples_only = c.struck;
      const std::vector<uint8_t> module = RandomModule(seed, options);
      const replayer_test::Run ours = RunOurs(module, Ticks);
      const replayer_test::Run theirs = RunLibxmp(module, Ticks);
      const std::string name = "seed " + std::to_string(seed) + (c.struck ? " struck" : "") +
                               (c.form == Form::Old15 ? " 15 instruments" : "");
      ASSERT_TRUE(ours.loaded && theirs.loaded) << name;
      EXPECT_EQ(FirstDifference(ours, theirs), "") << name;
      if (c.struck && c.form == Form::MK) {
        EXPECT_GE(EnvelopeCorrelation(ours.audio, theirs.audio), 0.98) << name;
      }
    }
  }
}

// With everything in (tremolo, glissando, empty instruments, F00, every
// form), the songs still load and play through without a fault; under the
// sanitizer build this is where a read outside the module would show.
TEST(RandomModules, EveryConstructPlays) {
  for (Form form : {Form::MK, Form::FLT4, Form::Old15}) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      RandomModuleOptions options;
      options.form = form;
      options.known_differences = true;
      const std::vector<uint8_t> module = RandomModule(seed, options);
      const replayer_test::Run ours = RunOurs(module, Ticks);
      ASSERT_TRUE(ours.loaded) << "seed " << seed;
      EXPECT_FALSE(ours.ticks.empty()) << "seed " << seed;
    }
  }
}

}  // namespace
}  // namespace replayer_test
