// Modules made up from a seed: songs of the kind trackers write, with many
// instruments, dense effects, odd but legal headers and all three forms.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/rig/replayer/module_builder.h"

namespace replayer_test {

struct RandomModuleOptions {
  Form form = Form::MK;
  // False leaves out, or tidies away, what our replayer and libxmp
  // knowingly play apart (DIFFERENCES.md: tremolo, ramp and square
  // waveforms, glissando, note delay, cuts past the row, swaps without a
  // note, slides into finetuned limits, sticky sample offsets, ...), so that
  // every difference left in a trace is a fault on one side.
  bool known_differences = false;
  // Struck samples (noise dying into a short loop) only, so that the
  // loudness follows notes and volumes rather than how tones beat.
  bool struck_samples_only = false;
};

std::vector<uint8_t> RandomModule(uint32_t seed, const RandomModuleOptions& options);

}  // namespace replayer_test
