// Our replayer against libxmp, tick by tick and by loudness, on small
// modules that each exercise one group of effects. The differences that
// are the Amiga replayer's own behaviour are listed in
// tests/rig/replayer/DIFFERENCES.md and excluded here by name, row and
// channel only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/rig/replayer/harness.h"
#include "tests/rig/replayer/module_builder.h"

namespace replayer_test {
namespace {

enum Field : unsigned { Period = 1, Volume = 2, Sample = 4, Flow = 8, Length = 16 };

// A known difference: on these rows (from_row..to_row of one position) and
// this channel (-1: all), the named fields are not compared.
struct Exclusion {
  const char* difference;  // its heading in DIFFERENCES.md
  int position;
  int from_row, to_row;
  int channel;
  unsigned fields;
};

struct Case {
  const char* name;
  std::function<std::vector<uint8_t>()> build;
  int ticks;
  std::vector<Exclusion> exclusions;
  int passes = 1;  // times through the whole song on libxmp's side
};

bool Excluded(const Case& c, const TickState& t, int channel, Field field) {
  for (const Exclusion& e : c.exclusions) {
    if (e.position == t.position && t.row >= e.from_row && t.row <= e.to_row &&
        (e.channel < 0 || e.channel == channel) && (e.fields & field)) {
      return true;
    }
  }
  return false;
}

// The first differences between the two traces, as text.
std::vector<std::string> Compare(const Case& c, const Run& ours, const Run& theirs) {
  std::vector<std::string> found;
  auto report = [&](size_t i, const std::string& what) {
    if (found.size() < 8) {
      found.push_back("tick " + std::to_string(i) + ": " + what + "\n  ours " +
                      Describe(ours.ticks[i]) + "\n  xmp  " + Describe(theirs.ticks[i]));
    }
  };
  // libxmp stops where the song would repeat; ours plays on.
  bool ours_may_end = false;
  for (const Exclusion& e : c.exclusions) ours_may_end |= (e.fields & Length) != 0;
  if (ours.ticks.size() < theirs.ticks.size() && !ours_may_end) {
    found.push_back("length " + std::to_string(ours.ticks.size()) + " vs " +
                    std::to_string(theirs.ticks.size()));
  }
  const size_t n = std::min(ours.ticks.size(), theirs.ticks.size());
  for (size_t i = 0; i < n; ++i) {
    const TickState& a = ours.ticks[i];
    const TickDifference d = CompareTick(a, theirs.ticks[i]);
    if (d.place && !Excluded(c, a, -1, Flow)) {
      report(i, "song position");
      continue;
    }
    for (int ch = 0; ch < 4; ++ch) {
      const std::string name = std::to_string(ch);
      if ((d.periods >> ch & 1) && !Excluded(c, a, ch, Period)) report(i, "period ch" + name);
      if ((d.volumes >> ch & 1) && !Excluded(c, a, ch, Volume)) report(i, "volume ch" + name);
      if ((d.samples >> ch & 1) && !Excluded(c, a, ch, Sample)) report(i, "sample ch" + name);
    }
  }
  return found;
}

// ------------------------------------------------------------ the modules
using B = ModuleBuilder;

// A drum on channel 3 every other row of the patterns given, so that the
// output's loudness has a shape to follow beside the steady tones.
void AddBeat(B& b, int patterns) {
  const uint8_t drum = static_cast<uint8_t>(b.AddSample(OneShot(1600, 64)));
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < 64; row += 2) b.Set(p, row, 3, {Note(2, 0), drum, 0, 0});
  }
}

std::vector<uint8_t> Slides() {
  B b;
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 50, 7919)));
  const uint8_t saw = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 15838)));
  b.Set(0, 0, 0, {Note(2, 0), sq, 0x1, 0x08});   // up
  b.Set(0, 1, 0, {0, 0, 0x1, 0x40});             // up into the 113 limit
  b.Set(0, 3, 0, {0, 0, 0x2, 0x30});
  b.Set(0, 4, 0, {0, 0, 0x2, 0xFF});             // down into the 856 limit
  b.Set(0, 6, 0, {Note(2, 5), sq, 0xE, 0x13});   // fine up
  b.Set(0, 7, 0, {0, 0, 0xE, 0x25});             // fine down
  b.Set(0, 0, 1, {Note(1, 0), saw, 0, 0});
  b.Set(0, 1, 1, {Note(3, 0), 0, 0x3, 0x10});    // the note beside 3xx is the target
  b.Set(0, 3, 1, {0, 0, 0x3, 0x00});             // same speed
  b.Set(0, 5, 1, {Note(1, 7), 0, 0x3, 0x20});    // down again
  b.Set(0, 7, 1, {0, 0, 0x5, 0x02});             // with a volume slide
  b.Set(0, 9, 1, {Note(2, 2), saw, 0xE, 0x31});  // glissando on
  b.Set(0, 10, 1, {Note(1, 2), 0, 0x3, 0x08});
  b.Set(0, 0, 2, {Note(3, 11), sq, 0x1, 0x02});  // already at the top
  b.Set(0, 2, 2, {Note(1, 0), sq, 0x2, 0x04});   // already at the bottom
  AddBeat(b, 1);
  return b.Build();
}

std::vector<uint8_t> Waves() {
  B b;
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 23757)));
  b.Set(0, 0, 0, {Note(2, 0), sq, 0x4, 0x48});
  b.Set(0, 1, 0, {0, 0, 0x4, 0x00});             // goes on
  b.Set(0, 2, 0, {0, 0, 0x4, 0x0C});             // new depth, old speed
  b.Set(0, 3, 0, {0, 0, 0xE, 0x41});             // ramp
  b.Set(0, 4, 0, {Note(2, 4), 0, 0x4, 0x86});
  b.Set(0, 6, 0, {0, 0, 0xE, 0x42});             // square
  b.Set(0, 7, 0, {Note(2, 4), 0, 0x4, 0x37});
  b.Set(0, 9, 0, {0, 0, 0x6, 0x02});             // vibrato with a slide down
  b.Set(0, 10, 0, {0, 0, 0x6, 0x10});
  b.Set(0, 0, 1, {Note(2, 7), sq, 0x7, 0x48});   // tremolo
  b.Set(0, 1, 1, {0, 0, 0x7, 0x00});
  b.Set(0, 2, 1, {0, 0, 0x7, 0xA6});
  b.Set(0, 4, 1, {0, 0, 0xE, 0x72});             // square tremolo
  b.Set(0, 5, 1, {Note(2, 7), sq, 0x7, 0x48});
  b.Set(0, 0, 2, {Note(2, 7), sq, 0xE, 0x44});   // vibrato keeps its place over notes
  b.Set(0, 1, 2, {Note(2, 7), 0, 0x4, 0x46});
  b.Set(0, 2, 2, {Note(2, 9), 0, 0x4, 0x00});
  AddBeat(b, 1);
  return b.Build();
}

std::vector<uint8_t> Volumes() {
  B b;
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 32, 31676)));
  b.Set(0, 0, 0, {Note(2, 0), sq, 0xA, 0x30});
  b.Set(0, 1, 0, {0, 0, 0xA, 0x34});             // both nibbles: up wins
  b.Set(0, 2, 0, {0, 0, 0xA, 0x0F});
  b.Set(0, 4, 0, {0, 0, 0xC, 0x70});             // above 64
  b.Set(0, 5, 0, {0, 0, 0xE, 0xB5});
  b.Set(0, 6, 0, {0, 0, 0xE, 0xA3});
  b.Set(0, 7, 0, {0, 0, 0xE, 0xC3});             // cut on tick 3
  b.Set(0, 8, 0, {Note(2, 0), sq, 0xE, 0xC0});   // cut at once
  b.Set(0, 9, 0, {0, sq, 0, 0});                 // instrument alone: its volume
  b.Set(0, 0, 1, {Note(2, 4), sq, 0xC, 0x10});
  b.Set(0, 1, 1, {0, 0, 0xA, 0xF0});
  b.Set(0, 3, 1, {0, 0, 0xA, 0x0F});
  b.Set(0, 5, 1, {Note(2, 4), 0, 0, 0});         // a note alone keeps the volume
  AddBeat(b, 1);
  return b.Build();
}

std::vector<uint8_t> Arpeggios() {
  B b;
  TestSample low = NoiseLoop(2048, 48, 39595);
  low.finetune = 5;
  TestSample negative = NoiseLoop(2048, 48, 47514);
  negative.finetune = 0xC;
  const uint8_t a = static_cast<uint8_t>(b.AddSample(low));
  const uint8_t n = static_cast<uint8_t>(b.AddSample(negative));
  const uint8_t plain = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 48, 55433)));
  b.Set(0, 0, 0, {Note(2, 0), a, 0x0, 0x47});
  b.Set(0, 1, 0, {0, 0, 0x0, 0x37});
  b.Set(0, 2, 0, {Note(1, 5), n, 0x0, 0x0C});
  b.Set(0, 3, 0, {Note(2, 0), plain, 0xE, 0x53});  // finetune from the row
  b.Set(0, 4, 0, {Note(2, 0), plain, 0x0, 0x35});
  b.Set(0, 0, 1, {Note(3, 9), plain, 0x0, 0x38});   // near the top of the table
  // A tone portamento to B-3 with a negative finetune: that row's top note
  // lies above 113, so the search runs to the row's closing 0 and takes the
  // row's own B-3.
  b.Set(0, 0, 2, {Note(2, 0), n, 0, 0});
  b.Set(0, 1, 2, {Note(3, 11), 0, 0x3, 0x40});
  b.Set(0, 3, 2, {Note(1, 0), 0, 0x3, 0xFF});
  AddBeat(b, 1);
  return b.Build();
}

std::vector<uint8_t> Offsets() {
  B b;
  const uint8_t shot = static_cast<uint8_t>(b.AddSample(OneShot(4096, 64)));
  TestSample looped = OneShot(2048, 50);
  looped.repeat = 1024;
  looped.repeat_length = 1024;
  const uint8_t loop = static_cast<uint8_t>(b.AddSample(looped));
  b.Set(0, 0, 0, {Note(2, 0), shot, 0x9, 0x08});
  b.Set(0, 2, 0, {Note(2, 0), shot, 0x9, 0x00});  // 900: the last offset
  b.Set(0, 4, 0, {Note(2, 0), shot, 0x9, 0x20});  // past the end: silence
  b.Set(0, 6, 0, {Note(2, 0), shot, 0, 0});
  b.Set(0, 0, 1, {Note(2, 0), loop, 0x9, 0x10});  // past the end of a looped one
  b.Set(0, 4, 1, {Note(2, 0), loop, 0x9, 0x02});
  AddBeat(b, 1);
  return b.Build();
}

std::vector<uint8_t> SongFlow() {
  B b;
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 63352)));
  b.SetOrders({0, 1, 2, 1});
  AddBeat(b, 3);
  b.Set(0, 0, 0, {Note(2, 0), sq, 0xF, 0x03});   // speed 3
  b.Set(0, 1, 0, {0, 0, 0xF, 0x96});             // tempo 150
  b.Set(0, 2, 1, {Note(2, 4), sq, 0xE, 0x60});   // loop start
  b.Set(0, 3, 1, {0, 0, 0xE, 0x62});             // twice more
  b.Set(0, 4, 0, {0, 0, 0xD, 0x12});             // break to row 12 of the next
  b.Set(1, 12, 2, {Note(2, 7), sq, 0xE, 0xE2});  // delay: the row three times
  b.Set(1, 13, 2, {0, 0, 0xF, 0x02});
  b.Set(1, 14, 2, {0, 0, 0xB, 0x02});            // jump to position 2
  b.Set(1, 14, 3, {0, 0, 0xD, 0x05});            // beside it: row 5
  b.Set(2, 5, 0, {Note(3, 0), sq, 0xD, 0x70});   // not decimal above 63: row 0
  b.Set(1, 0, 1, {0, 0, 0xF, 0x7D});
  b.Set(1, 1, 1, {0, 0, 0xF, 0x06});
  return b.Build();
}

std::vector<uint8_t> Restarts() {
  B b;
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 71271)));
  const uint8_t shot = static_cast<uint8_t>(b.AddSample(OneShot(8000, 64)));
  b.Set(0, 0, 0, {Note(2, 0), sq, 0xF, 0x02});
  b.Set(0, 1, 0, {0, 0, 0xE, 0x93});             // retrigger every 3 ticks
  b.Set(0, 1, 1, {Note(2, 0), shot, 0xF, 0x06});
  b.Set(0, 2, 1, {Note(2, 7), shot, 0xE, 0x92});
  b.Set(0, 4, 1, {0, 0, 0xE, 0x91});
  b.Set(0, 6, 2, {Note(3, 0), shot, 0xE, 0xD2}); // delayed note
  b.Set(0, 8, 2, {Note(3, 0), shot, 0xE, 0xD9}); // delayed past the row: never
  b.Set(0, 10, 2, {Note(3, 0), 0, 0xE, 0xD0});
  AddBeat(b, 1);
  return b.Build();
}

std::vector<uint8_t> OldForm() {
  B b(Form::Old15);
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 79190)));
  const uint8_t shot = static_cast<uint8_t>(b.AddSample(OneShot(3000, 60)));
  b.Set(0, 0, 0, {Note(2, 0), sq, 0x1, 0x37});   // arpeggio
  b.Set(0, 2, 0, {Note(2, 0), sq, 0x2, 0x03});   // bend up
  b.Set(0, 4, 0, {0, 0, 0x2, 0x20});             // bend down
  b.Set(0, 0, 1, {Note(1, 0), shot, 0, 0});  // only effects 1 and 2 in this form
  b.Set(0, 8, 1, {Note(1, 5), shot, 0, 0});
  AddBeat(b, 1);
  return b.Build();
}

// A 15-instrument file of the later kind: the vibrato and volume effects
// make its 1xx and 2xx the portamentos.
std::vector<uint8_t> LaterOldForm() {
  B b(Form::Old15);
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 79191)));
  b.Set(0, 0, 0, {Note(2, 0), sq, 0x1, 0x06});
  b.Set(0, 2, 0, {Note(2, 0), sq, 0x2, 0x04});
  b.Set(0, 4, 0, {0, 0, 0x2, 0x12});
  b.Set(0, 6, 0, {Note(2, 4), sq, 0x4, 0x46});
  b.Set(0, 8, 0, {0, 0, 0xA, 0x02});
  b.Set(0, 0, 1, {Note(1, 7), sq, 0xC, 0x20});
  AddBeat(b, 1);
  return b.Build();
}

std::vector<uint8_t> Flt4() {
  B b(Form::FLT4);
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 87109)));
  const uint8_t saw = static_cast<uint8_t>(b.AddSample(NoiseLoop(4096, 64, 95028)));
  for (int row = 0; row < 64; row += 4) {
    b.Set(0, row, row / 4 % 3, {Note(1 + row / 16 % 3, row % 12), (row & 4) ? sq : saw, 0xA, 0x01});
  }
  AddBeat(b, 1);
  return b.Build();
}

// Samples packed as 4-bit ADPCM beside plain ones, as later PC trackers
// wrote them into M.K. files.
std::vector<uint8_t> Packed() {
  B b;
  TestSample tone = NoiseLoop(2048, 48, 1111);
  tone.packed = true;
  TestSample shot = OneShot(1000, 60);
  shot.packed = true;
  const uint8_t t = static_cast<uint8_t>(b.AddSample(tone));
  const uint8_t plain = static_cast<uint8_t>(b.AddSample(NoiseLoop(1024, 40, 2222)));
  const uint8_t s = static_cast<uint8_t>(b.AddSample(shot));
  for (int row = 0; row < 64; row += 4) {
    b.Set(0, row, 0, {Note(1 + row / 16 % 3, row % 12), t, 0, 0});
    b.Set(0, row + 2, 1, {Note(2, row % 7), plain, 0, 0});
    b.Set(0, row, 2, {Note(3, 0), s, 0, 0});
  }
  return b.Build();
}

std::vector<uint8_t> Swaps() {
  B b;
  const uint8_t sq = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 102947)));
  const uint8_t shot = static_cast<uint8_t>(b.AddSample(OneShot(1000, 60)));
  b.Set(0, 0, 0, {Note(2, 0), shot, 0, 0});
  b.Set(0, 4, 0, {0, sq, 0, 0});                 // instrument alone after the end
  b.Set(0, 0, 1, {Note(2, 0), sq, 0, 0});
  b.Set(0, 2, 1, {0, shot, 0, 0});               // swap while looping
  AddBeat(b, 1);
  return b.Build();
}

// Something like music: bass, lead, chords and drums over two patterns,
// with the common effects.
std::vector<uint8_t> Song() {
  B b;
  const uint8_t bass = static_cast<uint8_t>(b.AddSample(NoiseLoop(4096, 56, 101)));
  const uint8_t lead = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 44, 202)));
  TestSample chord_sample = NoiseLoop(3072, 36, 303);
  chord_sample.finetune = 3;
  const uint8_t chord = static_cast<uint8_t>(b.AddSample(chord_sample));
  const uint8_t snare = static_cast<uint8_t>(b.AddSample(OneShot(3000, 60)));
  b.SetOrders({0, 1, 0, 1});
  AddBeat(b, 2);
  const int line[8] = {0, 0, 7, 5, 3, 3, 10, 7};
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < 8; ++i) {
      const int row = i * 8;
      b.Set(p, row, 0, {Note(1, line[i]), bass, 0xA, 0x02});
      b.Set(p, row + 4, 0, {Note(1, line[i] + 1 > 11 ? 11 : line[i] + 1), 0, 0x3, 0x06});
      b.Set(p, row + 2, 1, {Note(2 + p, line[(i + 3) % 8]), lead, 0x4, 0x46});
      b.Set(p, row + 3, 1, {0, 0, 0x6, 0x01});
      b.Set(p, row + 6, 1, {0, 0, 0xA, 0x20});
      b.Set(p, row, 2, {Note(2, line[i]), chord, 0x0, 0x47});
      b.Set(p, row + 5, 2, {0, 0, 0xE, 0xA4});
      b.Set(p, row + 6, 2, {0, 0, 0xC, 0x18});
      b.Set(p, row + 4, 3, {Note(2, 0), snare, 0x9, static_cast<uint8_t>(i & 1)});
    }
  }
  b.Set(0, 60, 0, {0, 0, 0xF, 0x05});
  b.Set(1, 0, 0, {Note(1, 0), bass, 0xF, 0x06});
  b.Set(1, 48, 2, {0, 0, 0xD, 0x00});
  return b.Build();
}

// Slides and a pattern loop on rows that EEx repeats.
std::vector<uint8_t> Delays() {
  B b;
  const uint8_t tone = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 505)));
  b.Set(0, 0, 0, {Note(2, 0), tone, 0, 0});
  b.Set(0, 1, 0, {0, 0, 0xA, 0x04});
  b.Set(0, 1, 1, {Note(2, 4), tone, 0xE, 0xE2});
  b.Set(0, 2, 1, {0, 0, 0x1, 0x02});
  b.Set(0, 3, 2, {Note(2, 7), tone, 0xE, 0xE1});
  b.Set(0, 4, 0, {0, 0, 0xE, 0x60});
  b.Set(0, 5, 1, {0, 0, 0xE, 0xE1});
  b.Set(0, 6, 0, {0, 0, 0xE, 0x61});
  AddBeat(b, 1);
  return b.Build();
}

// Odds and ends: Dxx before Bxx on one row, retriggers of 0 and of more
// than the row's ticks, a tone portamento with no note before it.
std::vector<uint8_t> Misc() {
  B b;
  const uint8_t tone = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 40, 707)));
  const uint8_t shot = static_cast<uint8_t>(b.AddSample(OneShot(3000, 64)));
  b.SetOrders({0, 1, 2});
  b.Set(0, 0, 0, {Note(2, 0), tone, 0xE, 0x90});
  b.Set(0, 0, 1, {0, 0, 0x3, 0x10});
  b.Set(0, 1, 1, {Note(2, 4), tone, 0x3, 0x10});
  b.Set(0, 2, 0, {Note(2, 0), shot, 0xE, 0x97});
  b.Set(0, 4, 2, {0, 0, 0xD, 0x03});  // break to row 3 ...
  b.Set(0, 4, 3, {0, 0, 0xB, 0x02});  // ... then a jump after it
  b.Set(2, 3, 0, {Note(1, 9), shot, 0xC, 0x30});
  b.Set(2, 4, 0, {0, 0, 0xB, 0x00});
  return b.Build();
}

// Commands that change nothing in a mono mix: 8xx (panning), E0x (the
// Amiga's filter), E8x; and EFx, which turns over loop bytes in the sample
// itself (checked byte by byte in module_test.cpp) but leaves period, volume
// and the song alone.
std::vector<uint8_t> Inert() {
  B b;
  const uint8_t tone = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 48, 909)));
  b.Set(0, 0, 0, {Note(2, 0), tone, 0x8, 0x80});
  b.Set(0, 1, 0, {0, 0, 0x8, 0xFF});
  b.Set(0, 2, 0, {Note(2, 4), tone, 0xE, 0x01});
  b.Set(0, 3, 0, {0, 0, 0xE, 0x00});
  b.Set(0, 4, 0, {Note(2, 7), tone, 0xE, 0x85});
  b.Set(0, 0, 1, {Note(2, 9), tone, 0x4, 0x46});
  b.Set(0, 1, 1, {0, 0, 0x8, 0x40});             // after a vibrato: the plain period
  b.Set(0, 2, 1, {Note(2, 9), tone, 0xE, 0xF8});
  b.Set(0, 3, 1, {0, 0, 0, 0});
  AddBeat(b, 1);
  return b.Build();
}

// F00 stops the song: both traces end with the row before it.
std::vector<uint8_t> Stop() {
  B b;
  const uint8_t tone = static_cast<uint8_t>(b.AddSample(NoiseLoop(2048, 50, 404)));
  b.Set(0, 0, 0, {Note(2, 0), tone, 0, 0});
  b.Set(0, 3, 1, {0, 0, 0xF, 0x00});
  AddBeat(b, 1);
  return b.Build();
}

// The intro's own module, as tools/modgen builds it for the release.
std::vector<uint8_t> ReleaseModule() {
  std::vector<uint8_t> bytes;
  if (FILE* f = std::fopen(INTRO_MODULE_FILE, "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

// The release module's song takes 9528 ticks (about 190 s); it is played
// twice, so the way back to position 0 is compared too.
constexpr int ReleaseSongTicks = 9528;

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"slides", Slides, 6 * 16, {{"Glissando", 0, 10, 12, 1, Period}}},
      {"waves", Waves, 6 * 16,
       {{"Ramp-down waveform", 0, 4, 5, 0, Period},
        {"Waveform without restart", 0, 1, 2, 2, Period},
        {"Ex commands leave the vibrated period", 0, 3, 3, 0, Period},
        {"Ex commands leave the vibrated period", 0, 6, 6, 0, Period}}},
      {"volumes", Volumes, 6 * 16, {}},
      {"arpeggios", Arpeggios, 6 * 8, {{"Arpeggio past the table", 0, 0, 0, 1, Period}}},
      {"offsets", Offsets, 6 * 12, {}},
      {"flow", SongFlow, 900, {}},
      {"restarts", Restarts, 6 * 16, {{"Note delay", 0, 6, 9, 2, Sample | Volume}}},
      {"old form", OldForm, 6 * 16, {}},
      {"old form, later effects", LaterOldForm, 6 * 16, {}},
      {"FLT4", Flt4, 6 * 64 + 30, {}},
      {"packed samples", Packed, 6 * 64, {}},
      {"song", Song, 6 * 64 * 3, {}},
      {"stop", Stop, 6 * 20, {{"F00", 0, 3, 63, -1, Length}}},
      {"delays", Delays, 6 * 20, {{"Pattern delay", 0, 1, 1, 0, Volume}}},
      {"misc", Misc, 6 * 30, {}},
      {"inert", Inert, 6 * 12, {}},
      {"swaps", Swaps, 6 * 10, {{"Instrument swaps", 0, 2, 9, 1, Sample | Volume},
                                  {"Instrument swaps", 0, 4, 9, 0, Sample | Volume}}},
      {"release module", ReleaseModule, 2 * ReleaseSongTicks + 100,
       {{"Slides keep the table's offset", 14, 63, 63, 0, Period},
        {"Slides keep the table's offset", 15, 63, 63, 0, Period}},
       2},
  };
  return cases;
}

class TraceTest : public testing::TestWithParam<Case> {};

TEST_P(TraceTest, TicksMatchLibxmp) {
  const Case& c = GetParam();
  const std::vector<uint8_t> module = c.build();
  const replayer_test::Run ours = RunOurs(module, c.ticks);
  const replayer_test::Run theirs = RunLibxmp(module, c.ticks, c.passes);
  ASSERT_TRUE(ours.loaded);
  ASSERT_TRUE(theirs.loaded);
  std::string text;
  for (const std::string& s : Compare(c, ours, theirs)) text += s + "\n";
  EXPECT_TRUE(text.empty()) << text;
}

TEST_P(TraceTest, LoudnessFollowsLibxmp) {
  const Case& c = GetParam();
  const std::vector<uint8_t> module = c.build();
  for (const Exclusion& e : c.exclusions) {
    if (e.fields & Flow) GTEST_SKIP() << "the songs take different courses: " << e.difference;
  }
  const replayer_test::Run ours = RunOurs(module, c.ticks);
  const replayer_test::Run theirs = RunLibxmp(module, c.ticks, c.passes);
  if (const char* dir = std::getenv("REPLAYER_DUMP")) {
    FILE* f = std::fopen((std::string(dir) + "/" + c.name + ".mod").c_str(), "wb");
    if (f) { std::fwrite(module.data(), 1, module.size(), f); std::fclose(f); }
  }
  const double correlation = EnvelopeCorrelation(ours.audio, theirs.audio);
  std::printf("%s: envelope correlation %.4f\n", c.name, correlation);
  EXPECT_GE(correlation, 0.98);
}

// One pass of the release song: both players go through the 25 positions in
// order, and where libxmp sees the song come round, ours is back at the
// start of position 0 (ours plays on; libxmp's trace ends there).
TEST(ReleaseModule, SongComesRoundAtTheSameTickInBoth) {
  const std::vector<uint8_t> module = ReleaseModule();
  const replayer_test::Run theirs = RunLibxmp(module, 4 * ReleaseSongTicks);
  ASSERT_TRUE(theirs.loaded);
  const replayer_test::Run ours = RunOurs(module, static_cast<int>(theirs.ticks.size()) + 1);
  ASSERT_TRUE(ours.loaded);
  ASSERT_EQ(ours.ticks.size(), theirs.ticks.size() + 1);
  std::vector<int> positions;
  for (size_t i = 0; i < theirs.ticks.size(); ++i) {
    if (positions.empty() || positions.back() != ours.ticks[i].position) {
      positions.push_back(ours.ticks[i].position);
    }
  }
  std::vector<int> in_order(25);
  for (int i = 0; i < 25; ++i) in_order[i] = i;
  EXPECT_EQ(positions, in_order);
  const TickState& next = ours.ticks.back();
  EXPECT_EQ(next.position, 0);
  EXPECT_EQ(next.row, 0);
  EXPECT_EQ(next.tick, 0);
  EXPECT_EQ(theirs.ticks.size(), static_cast<size_t>(ReleaseSongTicks));
}

INSTANTIATE_TEST_SUITE_P(Modules, TraceTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

}  // namespace
}  // namespace replayer_test
