// The two players behind one interface, and the envelope comparison.
#include "tests/rig/replayer/harness.h"

#include <xmp.h>

#include <cmath>
#include <cstdio>

#include "intro/replayer.h"
#include "intro/song_libxmp.h"

namespace replayer_test {
namespace {

// The module's patterns and samples go where the intro's DOS blocks would:
// into the virtual PC's memory, below video memory.
constexpr intro::LinearAddress ModuleBlock = 0x10000;
constexpr uint32_t ModuleBlockBytes = 0xA0000 - ModuleBlock;

intro::Module TheModule;
intro::ReplayerState ThePlayer;

}  // namespace

Run RunOurs(const std::vector<uint8_t>& module, int ticks) {
  Run run;
  if (!intro::LoadModuleFromBytes(module.data(), static_cast<uint32_t>(module.size()),
                                  ModuleBlock, ModuleBlockBytes, TheModule)) {
    return run;
  }
  run.loaded = true;
  intro::InitReplayer(ThePlayer, TheModule, MixRate_hz);
  for (int i = 0; i < ticks && !ThePlayer.stopped; ++i) {
    const uint16_t samples = intro::TickSamples(ThePlayer);
    intro::ReplayerTick(ThePlayer);
    if (ThePlayer.stopped) break;
    TickState t{ThePlayer.position, ThePlayer.row, ThePlayer.row_tick, ThePlayer.speed,
                ThePlayer.tempo, {}};
    for (int c = 0; c < 4; ++c) {
      // A voice that ran past its last block is silent whatever its volume
      // register says.
      const intro::Voice& v = ThePlayer.mixer.voices[c];
      t.channels[c] = ChannelTick{static_cast<double>(v.period), static_cast<double>(v.period), v.playing ? v.volume : 0,
                                  ThePlayer.channels[c].instrument - 1};
    }
    run.ticks.push_back(t);
    const size_t at = run.audio.size();
    run.audio.resize(at + samples);
    intro::MixVoices(ThePlayer.mixer, run.audio.data() + at, samples);
  }
  return run;
}

Run RunLibxmp(const std::vector<uint8_t>& module, int ticks, int passes) {
  Run run;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module_from_memory(ctx, module.data(), static_cast<long>(module.size())) != 0) {
    xmp_free_context(ctx);
    return run;
  }
  run.loaded = true;
  intro::StartLibxmpPlayer(ctx, MixRate_hz);
  for (int i = 0; i < ticks; ++i) {
    if (xmp_play_frame(ctx) != 0) break;
    xmp_frame_info info;
    xmp_get_frame_info(ctx, &info);
    if (info.loop_count >= passes) break;
    TickState t{info.pos, info.row, info.frame, info.speed, info.bpm, {}};
    for (int c = 0; c < 4; ++c) {
      const xmp_channel_info& ci = info.channel_info[c];
      // libxmp reports vibrato as a pitch bend in cents beside the period;
      // an arpeggio note is in the period already.
      const double period = ci.period / 4096.0;
      t.channels[c] = ChannelTick{period, period * std::exp2(-ci.pitchbend / 1200.0),
                                  ci.volume, ci.sample == 0xFF ? -1 : ci.sample};
    }
    run.ticks.push_back(t);
    const uint8_t* buffer = static_cast<const uint8_t*>(info.buffer);
    run.audio.insert(run.audio.end(), buffer, buffer + info.buffer_size);
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return run;
}

double EnvelopeCorrelation(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t block = MixRate_hz / 50;
  const size_t blocks = std::min(a.size(), b.size()) / block;
  std::vector<double> ea, eb;
  for (size_t k = 0; k < blocks; ++k) {
    double sa = 0, sb = 0;
    for (size_t i = k * block; i < (k + 1) * block; ++i) {
      sa += (a[i] - 128.0) * (a[i] - 128.0);
      sb += (b[i] - 128.0) * (b[i] - 128.0);
    }
    ea.push_back(std::sqrt(sa / block));
    eb.push_back(std::sqrt(sb / block));
  }
  double ma = 0, mb = 0;
  for (size_t k = 0; k < blocks; ++k) ma += ea[k], mb += eb[k];
  ma /= blocks, mb /= blocks;
  double sab = 0, saa = 0, sbb = 0;
  for (size_t k = 0; k < blocks; ++k) {
    sab += (ea[k] - ma) * (eb[k] - mb);
    saa += (ea[k] - ma) * (ea[k] - ma);
    sbb += (eb[k] - mb) * (eb[k] - mb);
  }
  if (saa == 0 || sbb == 0) return saa == sbb ? 1.0 : 0.0;
  return sab / std::sqrt(saa * sbb);
}

namespace {

bool PeriodsAgree(const ChannelTick& ours, const ChannelTick& theirs) {
  if (ours.period == 0 || theirs.period == 0) return ours.period == theirs.period;
  return std::fabs(Cents(ours.period, theirs.period)) <= CentsTolerance ||
         std::fabs(Cents(ours.period, theirs.bent_period)) <= CentsTolerance;
}

}  // namespace

TickDifference CompareTick(const TickState& a, const TickState& b) {
  TickDifference d{};
  d.place = a.position != b.position || a.row != b.row || a.tick != b.tick ||
            a.speed != b.speed || a.tempo != b.tempo;
  for (int c = 0; c < 4; ++c) {
    const ChannelTick& x = a.channels[c];
    const ChannelTick& y = b.channels[c];
    // The pitch of a channel that neither player sounds is not heard.
    const bool silent = x.volume == 0 && y.volume == 0;
    if (!silent && !PeriodsAgree(x, y)) d.periods |= 1 << c;
    if (x.volume != y.volume) d.volumes |= 1 << c;
    if (x.sample >= 0 && x.sample != y.sample) d.samples |= 1 << c;
  }
  return d;
}

std::vector<TickDifference> AudibleDifferences(const Run& ours, const Run& theirs) {
  const size_t n = std::min(ours.ticks.size(), theirs.ticks.size());
  std::vector<TickDifference> found(n);
  for (size_t i = 0; i < n; ++i) {
    const TickState& a = ours.ticks[i];
    const TickState& b = theirs.ticks[i];
    TickDifference& d = found[i];
    d = CompareTick(a, b);
    for (int c = 0; c < 4; ++c) {
      const ChannelTick& x = a.channels[c];
      const ChannelTick& y = b.channels[c];
      const int bit = 1 << c;
      if (x.volume == 0 && y.volume == 0) d.samples &= ~bit;
      if (std::fabs(x.period - y.period) <= 1.5 || std::fabs(x.period - y.bent_period) <= 1.5) {
        d.periods &= ~bit;
      }
      if ((d.volumes & bit) && (x.volume == 0 || y.volume == 0)) {
        auto same = [&](size_t t) {
          return t < n && ours.ticks[t].channels[c].volume == theirs.ticks[t].channels[c].volume;
        };
        if ((i > 0 && same(i - 1)) || same(i + 1)) {
          d.volumes &= ~bit;
          d.periods &= ~bit;
          d.samples &= ~bit;
        }
      }
    }
  }
  return found;
}

double Cents(double period_a, double period_b) {
  if (period_a <= 0 || period_b <= 0) return period_a == period_b ? 0 : 1e9;
  return 1200.0 * std::log2(period_b / period_a);
}

std::string Describe(const TickState& t) {
  char text[256];
  int n = std::snprintf(text, sizeof text, "pos %d row %d tick %d speed %d tempo %d |", t.position,
                        t.row, t.tick, t.speed, t.tempo);
  for (const ChannelTick& c : t.channels) {
    n += std::snprintf(text + n, sizeof text - n, " %.5g/%d/%d", c.period, c.volume, c.sample);
  }
  return text;
}

}  // namespace replayer_test
