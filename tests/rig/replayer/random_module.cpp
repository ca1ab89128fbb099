// The made-up modules: instruments, a song of bass, lead, chords and drums
// on shuffled channels, effects laid on densely, then the song's flow
// (breaks, jumps, loops, delays, speed and tempo) and the header's oddities.
#include "tests/rig/replayer/random_module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "intro/period_table.h"

namespace replayer_test {
namespace {

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) { Next(); }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint32_t state_;
};

// One instrument as the header states it (words may point past the data,
// as in real files) and its data.
struct RawSample {
  std::vector<int8_t> data;
  uint16_t length_words = 0;
  uint16_t repeat_words = 0;
  uint16_t repeat_length_words = 1;
  uint8_t volume = 64;
  uint8_t finetune = 0;
};

enum class Kind { Empty, Tiny, Drum, Tone, Struck, OddLoop };

std::vector<int8_t> Noise(Random& r, uint32_t bytes, int from, int to) {
  std::vector<int8_t> d(bytes);
  for (uint32_t i = 0; i < bytes; ++i) {
    const int amplitude = from + (to - from) * static_cast<int>(i) / static_cast<int>(bytes);
    d[i] = static_cast<int8_t>(r.Below(2 * amplitude + 1) - amplitude);
  }
  return d;
}

// A few harmonics over one cycle of `cycle` bytes, repeated `cycles` times,
// with a louder attack before it.
std::vector<int8_t> Tone(Random& r, uint32_t cycle, uint32_t attack_cycles, uint32_t cycles) {
  double weight[4];
  for (double& w : weight) w = r.Below(100) / 100.0;
  weight[0] = 1.0;
  std::vector<int8_t> d;
  const uint32_t total = cycle * (attack_cycles + cycles);
  for (uint32_t i = 0; i < total; ++i) {
    const double phase = 2 * M_PI * (i % cycle) / cycle;
    double v = 0;
    for (int h = 0; h < 4; ++h) v += weight[h] * std::sin((h + 1) * phase);
    const double level = i < cycle * attack_cycles ? 1.0 - 0.5 * i / (cycle * attack_cycles) : 0.5;
    d.push_back(static_cast<int8_t>(std::lround(std::clamp(v * 50 * level, -127.0, 127.0))));
  }
  return d;
}

RawSample MakeSample(Random& r, Kind kind, bool struck_only) {
  RawSample s;
  s.volume = static_cast<uint8_t>(r.Chance(10) ? r.Between(0, 64) : r.Between(32, 64));
  s.finetune = static_cast<uint8_t>(r.Chance(50) ? 0 : r.Between(0, 15));
  if (struck_only && kind != Kind::Empty && kind != Kind::Tiny) kind = Kind::Struck;
  switch (kind) {
    case Kind::Empty:
      break;
    case Kind::Tiny: {  // one or two words, looping or not
      s.length_words = static_cast<uint16_t>(r.Between(1, 2));
      s.data = Noise(r, s.length_words * 2u, 100, 100);
      s.repeat_length_words = static_cast<uint16_t>(r.Between(1, s.length_words));
      break;
    }
    case Kind::Drum: {
      const uint32_t bytes = 2u * r.Between(400, 3000);
      s.data = Noise(r, bytes, 127, 2);
      s.data[0] = s.data[1] = 0;
      s.length_words = static_cast<uint16_t>(bytes / 2);
      s.repeat_words = 0;  // plays once
      s.repeat_length_words = 1;
      break;
    }
    case Kind::Tone: {
      const uint32_t cycle = 2u * r.Between(8, 64);
      s.data = Tone(r, cycle, r.Between(4, 40), r.Between(1, 8));
      s.length_words = static_cast<uint16_t>(s.data.size() / 2);
      const uint32_t loop_bytes = s.data.size() - cycle * (s.data.size() / cycle / 2);
      s.repeat_words = r.Chance(20) ? 0 : static_cast<uint16_t>((s.data.size() - loop_bytes) / 2);
      s.repeat_length_words = static_cast<uint16_t>(s.length_words - s.repeat_words);
      break;
    }
    case Kind::Struck: {
      const uint32_t bytes = 2u * r.Between(500, 3000);
      const uint32_t tail = 2u * r.Between(16, 64);
      s.data = Noise(r, bytes, 120, 20);
      std::vector<int8_t> quiet = Noise(r, tail, 20, 20);
      s.data.insert(s.data.end(), quiet.begin(), quiet.end());
      s.length_words = static_cast<uint16_t>(s.data.size() / 2);
      s.repeat_words = static_cast<uint16_t>(bytes / 2);
      s.repeat_length_words = static_cast<uint16_t>(tail / 2);
      break;
    }
    case Kind::OddLoop: {  // loops that leave the data, or start past it
      const uint32_t bytes = 2u * r.Between(200, 2000);
      s.data = Noise(r, bytes, 90, 40);
      s.length_words = static_cast<uint16_t>(bytes / 2);
      if (r.Chance(50)) {
        s.repeat_words = static_cast<uint16_t>(r.Between(0, s.length_words - 1));
        s.repeat_length_words = static_cast<uint16_t>(s.length_words - s.repeat_words + r.Between(1, 300));
      } else {
        s.repeat_words = static_cast<uint16_t>(s.length_words + r.Between(0, 100));
        s.repeat_length_words = static_cast<uint16_t>(r.Between(2, 200));
      }
      break;
    }
  }
  return s;
}

enum class Role { Drums, Bass, Lead, Chords };

struct Pattern {
  std::array<Cell, 256> cells{};
  Cell& at(int row, int channel) { return cells[row * 4 + channel]; }
};

uint16_t NotePeriod(int index) { return intro::PeriodTable[std::clamp(index, 0, 35)]; }

int NoteIndex(uint16_t period) {
  for (int i = 0; i < 36; ++i) {
    if (intro::PeriodTable[i] == period) return i;
  }
  return -1;
}

// Row commands that leave a vibrated or arpeggiated period sounding on the
// row after (the Amiga replayer writes the plain period only for the others).
bool KeepsPeriod(const Cell& c) {
  return c.command == 0x9 || c.command == 0xB || c.command == 0xC || c.command == 0xD ||
         c.command == 0xE || c.command == 0xF;
}

bool Modulates(const Cell& c) {
  return (c.command == 0x0 && c.parameter != 0) || c.command == 0x4 || c.command == 0x6;
}

bool Slides(const Cell& c) {
  switch (c.command) {
    case 0x0: return c.parameter != 0;
    case 0x1: case 0x2: case 0x3: case 0x4: case 0x5: case 0x6: case 0x7: case 0xA: return true;
    case 0xE: {  // fine slides too: each repeat of a delayed row runs them again
      const int x = c.parameter >> 4;
      return x == 0x1 || x == 0x2 || x == 0x9 || x == 0xA || x == 0xB || x == 0xC || x == 0xD;
    }
    default: return false;
  }
}

bool Flow(const Cell& c) {
  return c.command == 0xB || c.command == 0xD || (c.command == 0xE && (c.parameter >> 4) == 0x6);
}

class SongMaker {
 public:
  SongMaker(Random& r, const RandomModuleOptions& o, int instruments) : r_(r), o_(o) {
    // Each role draws on a few instruments; the drums on the one-shots.
    for (int i = 1; i <= instruments; ++i) pool_.push_back(i);
  }

  void SetKinds(const std::vector<Kind>& kinds) { kinds_ = kinds; }
  void SetFinetunes(const std::vector<int>& finetunes) { finetunes_ = finetunes; }
  void SetLoops(const std::vector<bool>& loops) { loops_ = loops; }

  Pattern MakePattern(const std::array<Role, 4>& roles, int key) {
    Pattern p;
    for (int c = 0; c < 4; ++c) {
      const Role role = roles[c];
      const int step = role == Role::Drums ? r_.Between(1, 2) * 2 : role == Role::Bass ? 4 : role == Role::Chords ? 8 : 1;
      const std::vector<int> own = Instruments(role);
      fallback_[c] = own[0];
      int last_note = -1;
      for (int row = 0; row < 64; ++row) {
        Cell& cell = p.at(row, c);
        const bool on_grid = row % step == 0;
        const int percent = role == Role::Lead ? 35 : on_grid ? 85 : 5;
        if (r_.Chance(percent)) {
          int index = key + Scale(role);
          if (role == Role::Bass) index = std::clamp(index - 12, 0, 23);
          if (role == Role::Drums) index = r_.Between(10, 30);
          cell.period = NotePeriod(index);
          last_note = index;
          if (!r_.Chance(15)) cell.instrument = static_cast<uint8_t>(own[r_.Below(static_cast<int>(own.size()))]);
        }
        if (r_.Chance(o_.form == Form::Old15 ? 30 : 55)) Effect(cell, role, last_note);
      }
    }
    if (o_.form != Form::Old15 || o_.known_differences) LayFlow(p);
    return p;
  }

  // Takes out what the two players knowingly do differently, once the
  // whole song is laid out.
  void TidyAll(std::vector<Pattern>& patterns) {
    if (o_.known_differences) return;
    for (Pattern& p : patterns) {
      for (const Cell& cell : p.cells) {
        if (cell.command == 0xD) {
          const int to = (cell.parameter >> 4) * 10 + (cell.parameter & 0x0F);
          break_targets_ |= 1ull << (to > 63 ? 0 : to);
        }
      }
    }
    for (Pattern& p : patterns) Tidy(p);
  }

 private:
  std::vector<int> Instruments(Role role) {
    std::vector<int> own;
    for (int tries = 0; tries < 3; ++tries) {
      int pick = pool_[r_.Below(static_cast<int>(pool_.size()))];
      // An empty instrument silences a note in ours; libxmp plays the last
      // sample on.
      for (int n = 0; !o_.known_differences && n < 8 && kinds_[pick - 1] == Kind::Empty; ++n) {
        pick = pool_[r_.Below(static_cast<int>(pool_.size()))];
      }
      if (role == Role::Drums) {
        for (int i = 0; i < static_cast<int>(kinds_.size()); ++i) {
          if (kinds_[i] == Kind::Drum && r_.Chance(60)) { pick = i + 1; break; }
        }
      }
      own.push_back(pick);
    }
    return own;
  }

  int Scale(Role role) {
    static const int minor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int octave = role == Role::Lead ? r_.Between(1, 2) : r_.Between(0, 1);
    return octave * 12 + minor[r_.Below(7)];
  }

  uint8_t Nibbles(int high_lo, int high_hi, int low_lo, int low_hi) {
    return static_cast<uint8_t>((r_.Between(high_lo, high_hi) << 4) | r_.Between(low_lo, low_hi));
  }

  void Effect(Cell& c, Role role, int last_note) {
    if (o_.form == Form::Old15 && !o_.known_differences) {
      // The oldest trackers know only arpeggio (1) and pitch bend (2).
      c.command = static_cast<uint8_t>(r_.Between(1, 2));
      const int room = last_note < 0 ? 0 : std::min(12, 35 - last_note);
      if (c.command == 1 && room <= 0) c.command = 2;
      c.parameter = c.command == 1 ? Nibbles(0, room, 0, room)
                                   : static_cast<uint8_t>(r_.Chance(50) ? r_.Between(1, 15) << 4 : r_.Between(1, 15));
      return;
    }
    const bool all = o_.known_differences;
    int pick = r_.Below(100);
    switch (role) {
      case Role::Drums: pick = pick < 30 ? 0xC : pick < 50 ? 0x9 : pick < 62 ? 0xEC : pick < 72 ? 0xE9 : pick < 82 ? 0xED : pick < 90 ? 0xA : 0x8; break;
      case Role::Bass: pick = pick < 20 ? 0x3 : pick < 35 ? 0x1 : pick < 50 ? 0x2 : pick < 65 ? 0xA : pick < 75 ? 0x5 : pick < 85 ? 0xE1 : pick < 95 ? 0xE2 : 0xE5; break;
      case Role::Lead: pick = pick < 20 ? 0x4 : pick < 30 ? 0x6 : pick < 40 ? 0x3 : pick < 50 ? 0xA : pick < 58 ? 0xEA : pick < 66 ? 0xEB : pick < 74 ? 0x7 : pick < 80 ? 0xE3 : pick < 86 ? 0xE4 : pick < 90 ? 0xE7 : pick < 94 ? 0xEF : pick < 97 ? 0xE0 : 0xE8; break;
      case Role::Chords: pick = pick < 55 ? 0x0 : pick < 75 ? 0xC : pick < 88 ? 0xA : 0x9; break;
    }
    switch (pick) {
      case 0x0: {
        uint8_t x = static_cast<uint8_t>(r_.Between(0, 12)), y = static_cast<uint8_t>(r_.Between(1, 12));
        if (!all) {  // keep arpeggio notes inside the table
          const int room = last_note < 0 ? 0 : 35 - last_note;
          if (room <= 0) return;
          x = static_cast<uint8_t>(std::min<int>(x, room));
          y = static_cast<uint8_t>(std::min<int>(y, room));
        }
        c.command = 0x0;
        c.parameter = static_cast<uint8_t>(x << 4 | y);
        return;
      }
      case 0x1: case 0x2:
        c.command = static_cast<uint8_t>(pick);
        c.parameter = static_cast<uint8_t>(r_.Chance(15) ? r_.Between(0x20, 0xFF) : r_.Between(0, 12));
        return;
      case 0x3:
        c.command = 0x3;
        c.parameter = static_cast<uint8_t>(r_.Chance(30) ? 0 : r_.Chance(10) ? r_.Between(0x40, 0xFF) : r_.Between(1, 0x30));
        return;
      case 0x4:
        c.command = 0x4;
        c.parameter = r_.Chance(30) ? 0 : static_cast<uint8_t>(r_.Chance(20) ? Nibbles(0, 15, 0, 15) : Nibbles(2, 8, 1, 8));
        return;
      case 0x5: case 0x6: case 0xA:
        c.command = static_cast<uint8_t>(pick);
        c.parameter = r_.Chance(10) ? Nibbles(1, 15, 1, 15) : r_.Chance(50) ? Nibbles(1, 8, 0, 0) : Nibbles(0, 0, 1, 8);
        if (r_.Chance(5)) c.parameter = 0;
        return;
      case 0x7:
        if (!all) return;
        c.command = 0x7;
        c.parameter = r_.Chance(30) ? 0 : Nibbles(1, 12, 1, 15);
        return;
      case 0x8:
        c.command = 0x8;
        c.parameter = static_cast<uint8_t>(r_.Next());
        return;
      case 0x9:
        c.command = 0x9;
        c.parameter = static_cast<uint8_t>(r_.Chance(25) ? 0 : r_.Chance(15) ? r_.Between(0x40, 0xFF) : r_.Between(1, 0x20));
        return;
      case 0xC:
        c.command = 0xC;
        c.parameter = static_cast<uint8_t>(r_.Chance(10) ? r_.Between(65, 255) : r_.Between(0, 64));
        return;
      default: {  // Ex
        int x = pick & 0x0F, y = r_.Between(0, 15);
        if (x == 0x3 || x == 0x7 || x == 0xF) {
          if (!all) return;
          if (x == 0xF) y = r_.Between(0, 15);
        }
        if (x == 0x4 && !all) {  // the sine only; the draw keeps the seeds' songs
          r_.Next();
          y = 0;
        }
        if (x == 0x9 || x == 0xD) y = r_.Between(0, 7);
        if (x == 0xC) y = r_.Between(0, 8);
        c.command = 0xE;
        c.parameter = static_cast<uint8_t>(x << 4 | y);
        return;
      }
    }
  }

  // Breaks, jumps, loops, delays, speed and tempo, each on a cell of its own
  // channel, as trackers place them.
  void LayFlow(Pattern& p) {
    const bool all = o_.known_differences;
    if (r_.Chance(35)) {  // speed at the top
      // (a speed of 3 or more where a note cut may not reach past the row)
      const int slowest = all ? 1 : 3;
      Cell& c = p.at(0, r_.Below(4));
      c.command = 0xF;
      c.parameter = static_cast<uint8_t>(r_.Chance(15) ? r_.Between(slowest, 31) : r_.Between(slowest, 8));
    }
    if (r_.Chance(20)) {  // tempo somewhere
      const int row = r_.Below(64);
      Cell& c = p.at(row, r_.Below(4));
      c.command = 0xF;
      c.parameter = static_cast<uint8_t>(r_.Chance(15) ? r_.Between(0x20, 0xFF) : r_.Between(0x60, 0xA0));
    }
    if (r_.Chance(20)) {  // a loop of a few rows
      const int from = r_.Between(0, 56);
      const int to = from + r_.Between(0, 7);
      const int c = r_.Below(4);
      p.at(from, c).command = 0xE;
      p.at(from, c).parameter = 0x60;
      p.at(to, c).command = 0xE;
      p.at(to, c).parameter = static_cast<uint8_t>(0x60 | r_.Between(1, 3));
    }
    if (r_.Chance(12)) {
      Cell& c = p.at(r_.Below(64), r_.Below(4));
      c.command = 0xE;
      c.parameter = static_cast<uint8_t>(0xE0 | r_.Between(1, 4));
    }
    if (r_.Chance(30)) {  // break, often not to row 0, sometimes not decimal
      Cell& c = p.at(r_.Between(16, 63), r_.Below(4));
      c.command = 0xD;
      c.parameter = static_cast<uint8_t>(r_.Chance(60) ? 0 : r_.Chance(15) ? r_.Between(0, 0xFF) : Nibbles(0, 6, 0, 9));
    }
    if (r_.Chance(8)) {  // a jump
      Cell& c = p.at(r_.Between(16, 63), r_.Below(4));
      c.command = 0xB;
      c.parameter = static_cast<uint8_t>(r_.Chance(10) ? r_.Between(0, 0x7F) : r_.Between(0, song_length_ - 1));
    }
    if (all && r_.Chance(2)) {
      Cell& c = p.at(r_.Between(32, 63), r_.Below(4));
      c.command = 0xF;
      c.parameter = 0;
    }
  }

  // Takes out what the two players knowingly do differently, walking the
  // rows in order. Every row that leaves its pattern row order (break,
  // jump, loop end, row 63) is kept free of vibrato and arpeggio, so the
  // rows a jump lands on follow a plain period; what a row knows about the
  // row before holds only from a row that is not such a target.
  // The older form's arpeggio only on a table note, with its notes in the
  // table, and pitch bends that stay inside 113-856 (at its fixed speed 6):
  // outside these the two players go different ways.
  static void TidyOldEffect(Cell& cell, int& plain_note, int& period) {
    if (cell.period != 0) {
      plain_note = NoteIndex(cell.period);
      period = cell.period;
    }
    const int high = cell.parameter >> 4, low = cell.parameter & 0x0F;
    if (cell.command == 0x1) {
      if (plain_note < 0 || plain_note + std::max(high, low) > 35) cell.command = cell.parameter = 0;
    } else if (cell.command == 0x2) {
      const int moved = period + 5 * (high != 0 ? high : -low);
      if (period == 0 || moved < 113 || moved > 856) {
        cell.command = cell.parameter = 0;
      } else {
        period = moved;
        plain_note = -1;
      }
    }
  }

  void Tidy(Pattern& p) {
    bool target[64] = {};
    target[0] = true;
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < 4; ++c) {
        if (p.at(row, c).command == 0xE && p.at(row, c).parameter == 0x60) target[row] = true;
      }
    }
    std::array<bool, 4> modulated{};
    std::array<int, 4> instrument{};
    std::array<bool, 4> porta_target{};  // the last note was beside 3xx or 5xx
    std::array<int, 4> finetune{};  // -1: not known here
    finetune.fill(-1);
    std::array<int, 4> plain_note{};  // the note index the period stands on, -1 off it
    std::array<int, 4> bent{};  // the older form: the period, 0 where not known
    plain_note.fill(-1);
    for (int row = 0; row < 64; ++row) {
      // (the rows that jump are kept unmodulated, so what `modulated` says
      // of the row before holds on a target too)
      if (target[row] || (break_targets_ >> row & 1)) {
        instrument.fill(0);
        plain_note.fill(-1);
        finetune.fill(-1);
        porta_target.fill(false);
      }
      bool delay_row = false, flow_row = row == 63, loop_row = false;
      for (int c = 0; c < 4; ++c) {
        const Cell& cell = p.at(row, c);
        if (cell.command == 0xE && (cell.parameter >> 4) == 0xE) delay_row = true;
        if (Flow(cell) || (cell.command == 0xE && cell.parameter > 0x60 && cell.parameter <= 0x6F)) flow_row = true;
        if (cell.command == 0xE && (cell.parameter >> 4) == 0x6) loop_row = true;
      }
      bool loop_back = false;
      for (int c = 0; c < 4; ++c) {
        const Cell& cell = p.at(row, c);
        loop_back |= cell.command == 0xE && (cell.parameter >> 4) == 0x6 && (cell.parameter & 0x0F) != 0;
      }
      for (int c = 0; c < 4; ++c) {
        Cell& cell = p.at(row, c);
        // A loop's jump back beside a break or a jump: libxmp takes the
        // loop again at the start of the next pattern.
        if (loop_back && (cell.command == 0xB || cell.command == 0xD)) {
          cell.command = 0;
          cell.parameter = 0;
        }
        if (delay_row) {  // the repeats of the row slide once more in ours
          const bool is_delay = cell.command == 0xE && (cell.parameter >> 4) == 0xE;
          if ((Slides(cell) && !is_delay) || (loop_row && cell.command == 0xE && (cell.parameter >> 4) == 0x6)) {
            cell.command = 0;
            cell.parameter = 0;
          }
          if (cell.command == 0xE && (cell.parameter >> 4) == 0xE && (loop_row)) cell.parameter = 0;
        }
        if (flow_row && Modulates(cell)) {
          cell.command = 0;
          cell.parameter = 0;
        }
        if (cell.period == 0 && modulated[c] && KeepsPeriod(cell)) {
          cell.command = 0;
          cell.parameter = 0;
        }
        // A retrigger on tick 0 without a note, or of a one-shot sample that
        // has run out: libxmp does not restart either.
        if (cell.command == 0xE && (cell.parameter >> 4) == 0x9 &&
            (cell.period == 0 || cell.instrument == 0 || !loops_[cell.instrument - 1])) {
          cell.command = 0;
          cell.parameter = 0;
        }
        // libxmp repeats the last fine slide for E10, E20, EA0, EB0, and moves
        // the sounding period at once for E5x without a note.
        if (cell.command == 0xE) {
          const int x = cell.parameter >> 4;
          if (((x == 0x1 || x == 0x2 || x == 0xA || x == 0xB) && (cell.parameter & 0x0F) == 0) ||
              (x == 0x5 && cell.period == 0)) {
            cell.command = 0;
            cell.parameter = 0;
          }
        }
        // A delayed note: libxmp goes on with the last row's slides until
        // it starts, and changes the sample only then.
        if (cell.command == 0xE && (cell.parameter >> 4) == 0xD) {
          cell.command = 0;
          cell.parameter = 0;
        }
        // A sample offset stays with the channel in ours until an
        // instrument number is given again; libxmp starts the next note
        // from the sample's start. So every plain note names its instrument.
        if (cell.period != 0 && cell.instrument == 0 && cell.command != 0x3 && cell.command != 0x5) {
          cell.instrument = static_cast<uint8_t>(instrument[c] != 0 ? instrument[c] : fallback_[c]);
        }
        // Beside a tone portamento an instrument number sets its finetune
        // and loop in ours, not in libxmp.
        if ((cell.command == 0x3 || cell.command == 0x5) && cell.period != 0) cell.instrument = 0;
        if (cell.period != 0 && cell.instrument != 0) finetune[c] = finetunes_[cell.instrument - 1];
        if (cell.command == 0xE && (cell.parameter >> 4) == 0x5) finetune[c] = cell.parameter & 0x0F;
        const bool period_slide = cell.command == 0x1 || cell.command == 0x2 ||
            (cell.command == 0xE && ((cell.parameter >> 4) == 1 || (cell.parameter >> 4) == 2));
        if (period_slide && finetune[c] != 0) {  // the limits move with the finetune in libxmp
          cell.command = 0;
          cell.parameter = 0;
        }
        const bool tone_porta = cell.command == 0x3 || cell.command == 0x5;
        // A tone portamento without a note goes on towards the target of the
        // last one beside a note: ours keeps that target over plain notes
        // and drops it once reached, libxmp does neither.
        if (tone_porta && cell.period == 0 && !porta_target[c]) {
          cell.command = 0;
          cell.parameter = 0;
        }
        if (cell.period == 0 && cell.instrument != 0 && cell.instrument != instrument[c]) {
          cell.instrument = static_cast<uint8_t>(instrument[c]);  // no swap without a new note
        }
        // A note cut or delay counts ticks in the row in ours; libxmp's cut
        // goes on into the next rows, and a delay past the row differs too.
        if (cell.command == 0xE && ((cell.parameter >> 4) == 0xC || (cell.parameter >> 4) == 0xD) &&
            (cell.parameter & 0x0F) > 2) {
          cell.parameter = static_cast<uint8_t>((cell.parameter & 0xF0) | 2);
        }
        // Vibrato that would leave 113-856 is clamped by libxmp.
        if (cell.command == 0x4 || cell.command == 0x6) {
          const int note = cell.period != 0 ? NoteIndex(cell.period) : plain_note[c];
          if (note < 6 || note > 28) {
            cell.command = 0;
            cell.parameter = 0;
          }
        }
        if (o_.form == Form::Old15) {  // effects 1 and 2 are arpeggio and pitch bend there
          TidyOldEffect(cell, plain_note[c], bent[c]);
          continue;
        }
        if (cell.command == 0x0 && cell.parameter != 0) {
          const int base = cell.period != 0 ? NoteIndex(cell.period) : plain_note[c];
          const int top = std::max(cell.parameter >> 4, cell.parameter & 0x0F);
          if (base < 0 || base + top > 35) cell.parameter = 0;
        }
        // What the next row can count on.
        if (cell.period != 0) porta_target[c] = cell.command == 0x3 || cell.command == 0x5;
        if (period_slide) porta_target[c] = false;
        if (cell.instrument != 0) instrument[c] = cell.instrument;
        if (cell.period != 0 && cell.command != 0x3 && cell.command != 0x5) {
          plain_note[c] = NoteIndex(cell.period);
        }
        if (cell.command == 0x1 || cell.command == 0x2 || cell.command == 0x3 || cell.command == 0x5 ||
            (cell.command == 0xE && ((cell.parameter >> 4) == 1 || (cell.parameter >> 4) == 2 ||
                                     (cell.parameter >> 4) == 5))) {
          if (!(cell.command == 0xE && (cell.parameter >> 4) == 5)) plain_note[c] = -1;
        }
        modulated[c] = Modulates(cell) || (modulated[c] && KeepsPeriod(cell) && cell.period == 0);
      }
    }
  }

 public:
  int song_length_ = 1;

 private:
  Random& r_;
  const RandomModuleOptions& o_;
  std::vector<int> pool_;
  std::vector<Kind> kinds_;
  std::vector<int> finetunes_;
  std::vector<bool> loops_;  // the instrument has a loop inside its data
  std::array<int, 4> fallback_{1, 1, 1, 1};  // each channel's first instrument
  uint64_t break_targets_ = 1;  // rows any break of the song may land on
};

}  // namespace

std::vector<uint8_t> RandomModule(uint32_t seed, const RandomModuleOptions& o) {
  Random r(seed);
  const bool old = o.form == Form::Old15;
  const int instruments = old ? 15 : 31;
  const int used = r.Chance(30) ? instruments : r.Between(4, instruments);

  std::vector<RawSample> samples(instruments);
  std::vector<Kind> kinds(instruments, Kind::Empty);
  for (int i = 0; i < used; ++i) {
    const int k = r.Below(100);
    kinds[i] = k < 6 ? Kind::Empty : k < 12 ? Kind::Tiny : k < 40 ? Kind::Drum : k < 65 ? Kind::Tone
               : k < 92 ? Kind::Struck : Kind::OddLoop;
    // libxmp refuses an older-form file whose loop leaves its sample.
    if (old && !o.known_differences && kinds[i] == Kind::OddLoop) kinds[i] = Kind::Struck;
    samples[i] = MakeSample(r, kinds[i], o.struck_samples_only);
    // The oldest form has a volume word where the finetune byte is now.
    if (old && !o.known_differences) samples[i].finetune = 0;
  }

  // The song: positions over a few patterns, repeats and all.
  const int k = r.Below(100);
  const int song_length = k < 8 ? 1 : k < 14 ? 128 : r.Between(2, 32);
  const int distinct = std::min(song_length, r.Between(1, 16));
  std::vector<uint8_t> orders(128, 0);
  for (int i = 0; i < song_length; ++i) {
    orders[i] = static_cast<uint8_t>(i < distinct ? i : r.Below(distinct));
  }
  int highest = distinct - 1;
  if (r.Chance(15)) {  // leftovers past the song's end count for the pattern count
    for (int i = song_length; i < 128; ++i) {
      if (r.Chance(10)) orders[i] = static_cast<uint8_t>(r.Below(distinct + 2));
      highest = std::max<int>(highest, orders[i]);
    }
  }

  std::array<Role, 4> roles = {Role::Drums, Role::Bass, Role::Lead, Role::Chords};
  for (int i = 3; i > 0; --i) std::swap(roles[i], roles[r.Below(i + 1)]);
  SongMaker maker(r, o, used);
  maker.SetKinds(kinds);
  std::vector<int> finetunes;
  for (const RawSample& s : samples) finetunes.push_back(s.finetune);
  maker.SetFinetunes(finetunes);
  std::vector<bool> loops;
  for (const RawSample& s : samples) {
    loops.push_back(s.repeat_length_words > 1 && s.repeat_words < s.length_words);
  }
  maker.SetLoops(loops);
  maker.song_length_ = song_length;
  std::vector<Pattern> patterns;
  const int key = r.Between(0, 11);
  for (int p = 0; p <= highest; ++p) patterns.push_back(maker.MakePattern(roles, key + (p % 3 == 2 ? 5 : 0)));
  maker.TidyAll(patterns);

  // The header.
  std::vector<uint8_t> out(old ? 600 : 1084, 0);
  for (int i = 0; i < 20; ++i) out[i] = static_cast<uint8_t>(i < 12 ? 'a' + r.Below(26) : 0);
  auto word = [&](size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
  };
  for (int i = 0; i < instruments; ++i) {
    const RawSample& s = samples[i];
    const size_t at = 20 + 30 * i;
    for (int n = 0; n < 22; ++n) out[at + n] = static_cast<uint8_t>(n < 8 && s.length_words ? 'A' + r.Below(26) : 0);
    word(at + 22, s.length_words);
    out[at + 24] = s.finetune;
    out[at + 25] = s.volume;
    word(at + 26, old ? s.repeat_words * 2u : s.repeat_words);  // the older form counts bytes
    word(at + 28, s.repeat_length_words);
  }
  const size_t song = 20 + 30 * instruments;
  out[song] = static_cast<uint8_t>(song_length);
  const uint8_t restarts[] = {0x00, 0x7F, 0x78, 0x7F, static_cast<uint8_t>(r.Below(song_length)), 0xFF};
  uint8_t restart = restarts[r.Below(6)];
  // libxmp comes round to a restart position below the song length; ours
  // (as the Amiga replayer) always to position 0.
  if (!o.known_differences && restart != 0 && restart < song_length) restart = 0x7F;
  out[song + 1] = old ? 0x7D : restart;
  for (int i = 0; i < 128; ++i) out[song + 2 + i] = orders[i];
  if (!old) std::memcpy(out.data() + 1080, o.form == Form::FLT4 ? "FLT4" : "M.K.", 4);
  for (const Pattern& p : patterns) {
    for (const Cell& c : p.cells) {
      out.push_back(static_cast<uint8_t>((c.instrument & 0xF0) | ((c.period >> 8) & 0x0F)));
      out.push_back(static_cast<uint8_t>(c.period));
      out.push_back(static_cast<uint8_t>(((c.instrument & 0x0F) << 4) | (c.command & 0x0F)));
      out.push_back(c.parameter);
    }
  }
  for (const RawSample& s : samples) {
    for (int8_t b : s.data) out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

}  // namespace replayer_test
