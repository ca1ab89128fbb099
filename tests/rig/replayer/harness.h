// Runs a module through our replayer and through libxmp, tick by tick,
// recording the state after each tick and the output samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replayer_test {

constexpr uint16_t MixRate_hz = 22000;

struct ChannelTick {
  // As heard. libxmp's periods are kept unrounded: its equal-tempered
  // period for D-3 is 190.65 where the Amiga's table has 190, and rounding
  // it first would turn that 5.9 cents into 9.1.
  double period;       // libxmp: its period without the pitch bend
  double bent_period;  // libxmp: the period with its pitch bend; ours: = period
  int volume;  // as heard, 0-64
  int sample;  // 0-based, -1 before the first
};

struct TickState {
  int position, row, tick, speed, tempo;
  ChannelTick channels[4];
};

struct Run {
  bool loaded = false;
  std::vector<TickState> ticks;
  std::vector<uint8_t> audio;  // unsigned 8-bit mono at MixRate_hz
};

Run RunOurs(const std::vector<uint8_t>& module, int ticks);
// libxmp ends the run where the song would start its pass number
// `passes` + 1 (it notices the song coming back to a place it has played).
Run RunLibxmp(const std::vector<uint8_t>& module, int ticks, int passes = 1);

// What differs between our tick and libxmp's: the song's place (position,
// row, tick, speed, tempo), and for each channel c bit c of
// `periods` (more than 7 cents apart, where either player sounds the
// channel), `volumes`, `samples`. A sample is compared once ours has one.
struct TickDifference {
  bool place;
  uint8_t periods, volumes, samples;
  bool Any() const { return place || periods || volumes || samples; }
};
constexpr double CentsTolerance = 7.0;
TickDifference CompareTick(const TickState& ours, const TickState& theirs);
// The differences of two whole traces, tick by tick, as a listener would
// count them: the sample of a channel that neither player sounds is not
// compared (an empty instrument, a note that never started); periods within
// 1.5 of each other agree (the table's integer periods against libxmp's
// exact ones: 109 against 108.56 at the top of a finetuned row is 7 cents,
// and a slide carries such an offset on to higher notes);
// and a one-shot sample that ends one tick earlier in one player (its
// period a few cents off) is not a difference.
std::vector<TickDifference> AudibleDifferences(const Run& ours, const Run& theirs);

// The correlation of the two outputs' loudness envelopes (RMS of 20 ms
// blocks), over the blocks both have.
double EnvelopeCorrelation(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Cents between two periods (positive: a is higher in pitch).
double Cents(double period_a, double period_b);

std::string Describe(const TickState& t);

}  // namespace replayer_test
