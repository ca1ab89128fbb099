// Synthesis of the module's instruments: drums from noise and swept sines,
// melodic voices as band-limited single-cycle and multi-cycle loops.
//
// Pitch conventions (PAL clock 3546895 Hz, rate = clock / period):
//   32-byte cycle  (lead, chip, bell): C-2 sounds C4 (259 Hz), C-3 sounds C5
//   64-byte cycle  (pad):              C-2 sounds C3, C-3 sounds C4
//   128-byte cycle (bass):             C-2 sounds C2 (65 Hz), A-2 sounds A2
// Every loop holds a whole number of cycles of every partial, so it repeats
// without a click. Everything is computed from fixed parameters and a fixed
// noise seed, so the bytes are the same on every run.
#include "tools/modgen/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace modgen {
namespace {

constexpr double Pi = 3.14159265358979323846;

// xorshift32 with a fixed seed per instrument: reproducible white noise.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  double Next() {  // -1 .. 1
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// Scale to the full 8-bit range (peak `peak` of 127) and round.
std::vector<int8_t> Quantise(const std::vector<double>& x, double peak) {
  double m = 1e-9;
  for (double v : x) m = std::max(m, std::fabs(v));
  std::vector<int8_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    long q = std::lround(x[i] / m * peak * 127.0);
    out[i] = static_cast<int8_t>(std::clamp(q, -127L, 127L));
  }
  return out;
}

// Short linear fade at the end of a one-shot sample so it stops at zero.
void FadeTail(std::vector<double>& x, size_t n) {
  n = std::min(n, x.size());
  for (size_t i = 0; i < n; ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / n;
}

// A one-shot starts with two zero bytes, as the hardware convention for
// unlooped samples expects (the replayer idles on the first word).
void ZeroStart(std::vector<double>& x) {
  x[0] = 0;
  x[1] = 0;
}

std::vector<double> Kick(size_t n) {
  std::vector<double> x(n);
  Noise noise(0x1234567u);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = i / DrumRate_hz;
    double f = 48.0 + 190.0 * std::exp(-t / 0.028);
    phase += 2 * Pi * f / DrumRate_hz;
    double body = std::sin(phase) * std::exp(-t / 0.13);
    double click = noise.Next() * std::exp(-t / 0.0025) * 0.5;
    x[i] = std::tanh(1.8 * (body + click));
  }
  FadeTail(x, 400);
  ZeroStart(x);
  return x;
}

// One-pole high-pass noise: bright, with the low rumble taken out.
struct HighPass {
  double a, prev_in = 0, prev_out = 0;
  explicit HighPass(double cutoff_hz) : a(1.0 / (1.0 + 2 * Pi * cutoff_hz / DrumRate_hz)) {}
  double Step(double in) {
    prev_out = a * (prev_out + in - prev_in);
    prev_in = in;
    return prev_out;
  }
};

std::vector<double> Snare(size_t n) {
  std::vector<double> x(n);
  Noise noise(0xBEEF01u);
  HighPass hp(900);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = i / DrumRate_hz;
    double f = 180.0 + 60.0 * std::exp(-t / 0.01);
    phase += 2 * Pi * f / DrumRate_hz;
    double tone = std::sin(phase) * std::exp(-t / 0.045) * 0.8;
    double rattle = hp.Step(noise.Next()) * std::exp(-t / 0.085);
    x[i] = std::tanh(1.5 * (tone + rattle));
  }
  FadeTail(x, 600);
  ZeroStart(x);
  return x;
}

std::vector<double> Hat(size_t n, double decay_s, uint32_t seed) {
  std::vector<double> x(n);
  Noise noise(seed);
  HighPass hp1(5000), hp2(5000);
  for (size_t i = 0; i < n; ++i) {
    double t = i / DrumRate_hz;
    x[i] = hp2.Step(hp1.Step(noise.Next())) * std::exp(-t / decay_s);
  }
  FadeTail(x, n / 6);
  ZeroStart(x);
  return x;
}

std::vector<double> Crash(size_t n) {
  std::vector<double> x(n);
  Noise noise(0xC0FFEEu);
  HighPass hp(2500);
  for (size_t i = 0; i < n; ++i) {
    double t = i / DrumRate_hz;
    double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.30);
    x[i] = hp.Step(noise.Next()) * env;
  }
  FadeTail(x, n / 4);
  ZeroStart(x);
  return x;
}

std::vector<double> Tom(size_t n) {
  std::vector<double> x(n);
  Noise noise(0x70B0u);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = i / DrumRate_hz;
    double f = 95.0 + 70.0 * std::exp(-t / 0.06);
    phase += 2 * Pi * f / DrumRate_hz;
    x[i] = std::tanh(1.4 * (std::sin(phase) + noise.Next() * 0.3 * std::exp(-t / 0.004))) *
           std::exp(-t / 0.16);
  }
  FadeTail(x, 500);
  ZeroStart(x);
  return x;
}

// Bass: a saw/pulse blend whose brightness closes over the attack cycles,
// then a steady loop. Additive, so it is band-limited and each cycle joins
// the next without a step.
std::vector<double> Bass(size_t attack_cycles, size_t loop_cycles, uint32_t* loop_start) {
  const size_t cycle = 128;
  const size_t n = (attack_cycles + loop_cycles) * cycle;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double c = std::min(static_cast<double>(i) / cycle, static_cast<double>(attack_cycles));
    double bright = 4.0 + 14.0 * std::exp(-c / 4.0);  // harmonics that pass
    double v = 0;
    for (int h = 1; h <= 24; ++h) {
      double gain = 1.0 / (1.0 + std::pow(h / bright, 4.0));
      double saw = 1.0 / h;
      double pulse = (2.0 / (h * Pi)) * std::sin(Pi * h * 0.3);
      v += gain * (0.6 * saw + 0.8 * pulse) * std::sin(2 * Pi * h * i / cycle);
    }
    x[i] = v;
  }
  *loop_start = static_cast<uint32_t>(attack_cycles * cycle);
  return x;
}

// Pad: three band-limited saws at 63, 64 and 65 cycles per 4096 bytes (the
// middle one in tune, the others about 27 cents off each side), so the loop
// beats slowly like an ensemble and still closes exactly.
std::vector<double> Pad() {
  const size_t n = 4096;
  std::vector<double> x(n);
  const int cycles[3] = {63, 64, 65};
  const double level[3] = {0.7, 1.0, 0.7};
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    for (int o = 0; o < 3; ++o) {
      for (int h = 1; h <= 14; ++h) {
        double gain = 1.0 / (h * (1.0 + std::pow(h / 7.0, 2.0)));
        v += level[o] * gain * std::sin(2 * Pi * h * cycles[o] * i / n + o * 1.3 + h * 0.7);
      }
    }
    x[i] = v;
  }
  return x;
}

// Band-limited pulse with duty `w`, harmonics up to `top`, at phase p (0..1).
double Pulse(double p, double w, int top) {
  double v = 0;
  for (int h = 1; h <= top; ++h) {
    double fade = 1.0 / (1.0 + std::pow(h / (0.7 * top), 4.0));
    v += fade * (2.0 / (h * Pi)) * std::sin(Pi * h * w) * std::cos(2 * Pi * h * (p - w / 2));
  }
  return v;
}

// Lead: a 32-byte pulse whose width sweeps 12% -> 50% -> 12% over 64
// cycles (pulse-width modulation at about 8 Hz on C5), plus a little saw.
std::vector<double> Lead() {
  const size_t cycle = 32, cycles = 64, n = cycle * cycles;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double pos = static_cast<double>(i) / n;                  // 0..1 over the loop
    double tri = pos < 0.5 ? pos * 2 : 2 - pos * 2;           // 0..1..0
    double w = 0.12 + 0.38 * tri;
    double p = static_cast<double>(i % cycle) / cycle;
    double saw = 0;
    for (int h = 1; h <= 10; ++h) saw += std::sin(2 * Pi * h * p) / h;
    x[i] = Pulse(p, w, 11) + 0.25 * saw;
  }
  return x;
}

// Chip: a plain square-ish 32-byte voice for arpeggio chords, slight width
// wobble over 16 cycles so fast arpeggios do not sound static.
std::vector<double> Chip() {
  const size_t cycle = 32, cycles = 16, n = cycle * cycles;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double pos = static_cast<double>(i) / n;
    double w = 0.40 + 0.10 * std::sin(2 * Pi * pos);
    x[i] = Pulse(static_cast<double>(i % cycle) / cycle, w, 12);
  }
  return x;
}

// Bell: two-operator FM on a 32-byte cycle (modulator at twice the carrier,
// so the partials stay harmonic and the loop closes), index and level
// falling over the attack, then a quiet steady loop that volume slides fade.
std::vector<double> Bell(size_t attack_cycles, size_t loop_cycles, uint32_t* loop_start) {
  const size_t cycle = 32;
  const size_t n = (attack_cycles + loop_cycles) * cycle;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double c = std::min(static_cast<double>(i) / cycle, static_cast<double>(attack_cycles));
    double index = 0.5 + 2.5 * std::exp(-c / 18.0);
    double level = 0.35 + 0.65 * std::exp(-c / 40.0);
    double p = 2 * Pi * static_cast<double>(i % cycle) / cycle;
    x[i] = level * std::sin(p + index * std::sin(2 * p));
  }
  x[0] = 0;
  *loop_start = static_cast<uint32_t>(attack_cycles * cycle);
  return x;
}

Instrument OneShot(const char* name, std::vector<double> x, uint8_t volume, double peak = 0.98) {
  return Instrument{name, Quantise(x, peak), volume, 0, 0};
}

Instrument Looped(const char* name, std::vector<double> x, uint8_t volume, uint32_t loop_start,
                  double peak = 0.98) {
  uint32_t len = static_cast<uint32_t>(x.size());
  return Instrument{name, Quantise(x, peak), volume, loop_start, len - loop_start};
}

}  // namespace

std::vector<Instrument> MakeInstruments(uint32_t sample_total_bytes) {
  std::vector<Instrument> set;
  uint32_t bass_loop = 0, bell_loop = 0;
  set.push_back(OneShot("kick", Kick(3400), 64));
  set.push_back(OneShot("snare", Snare(4600), 56));
  set.push_back(OneShot("closed hat", Hat(1200, 0.014, 0x4A7u), 40));
  set.push_back(OneShot("open hat", Hat(3200, 0.09, 0x0BE7u), 34));
  set.push_back(OneShot("crash", {0, 0}, 36));  // placeholder: length fixed below
  set.push_back(OneShot("tom", Tom(2400), 56));
  auto bass = Bass(16, 4, &bass_loop);
  set.push_back(Looped("bass", bass, 50, bass_loop));
  set.push_back(Looped("ensemble pad", Pad(), 40, 0));
  set.push_back(Looped("pwm lead", Lead(), 50, 0));
  set.push_back(Looped("chip", Chip(), 30, 0));
  auto bell = Bell(152, 8, &bell_loop);
  set.push_back(Looped("fm bell", bell, 48, bell_loop));

  uint32_t used = 0;
  for (const Instrument& s : set) used += static_cast<uint32_t>(s.data.size());
  used -= 2;  // the placeholder
  if (used >= sample_total_bytes || (sample_total_bytes - used) % 2 != 0) {
    std::fprintf(stderr, "modgen: instruments do not fit %u sample bytes\n", sample_total_bytes);
    std::exit(1);
  }
  set[4] = OneShot("crash", Crash(sample_total_bytes - used), 36);
  return set;
}

}  // namespace modgen
