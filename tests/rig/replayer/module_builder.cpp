// The test modules' writer: header, patterns and sample data.
#include "tests/rig/replayer/module_builder.h"

#include <cstdlib>

#include "intro/period_table.h"

namespace replayer_test {

uint16_t Note(int octave, int half_tone) {
  return intro::PeriodTable[(octave - 1) * 12 + half_tone];
}

TestSample SquareLoop(uint32_t bytes, uint8_t volume) {
  TestSample s;
  for (uint32_t i = 0; i < bytes; ++i) s.data.push_back(i < bytes / 2 ? 100 : -100);
  s.volume = volume;
  s.repeat = 0;
  s.repeat_length = bytes;
  return s;
}

TestSample SawLoop(uint32_t bytes, uint8_t volume) {
  TestSample s;
  for (uint32_t i = 0; i < bytes; ++i) s.data.push_back(static_cast<int8_t>(-120 + 240 * i / bytes));
  s.volume = volume;
  s.repeat = 0;
  s.repeat_length = bytes;
  return s;
}

TestSample OneShot(uint32_t bytes, uint8_t volume) {
  TestSample s;
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < bytes; ++i) {
    seed = seed * 1103515245 + 12345;
    const int amplitude = 127 - static_cast<int>(120 * i / bytes);
    s.data.push_back(static_cast<int8_t>(static_cast<int>((seed >> 16) % (2 * amplitude + 1)) - amplitude));
  }
  s.data[0] = s.data[1] = 0;
  s.volume = volume;
  return s;
}

TestSample NoiseLoop(uint32_t bytes, uint8_t volume, uint32_t seed) {
  TestSample s;
  bytes += 64;
  for (uint32_t i = 0; i < bytes; ++i) {
    seed = seed * 1103515245 + 12345;
    const int amplitude = 120 - static_cast<int>(100 * (i < bytes - 64 ? i : bytes - 64) / (bytes - 64));
    s.data.push_back(static_cast<int8_t>(static_cast<int>((seed >> 16) % (2 * amplitude + 1)) - amplitude));
  }
  s.volume = volume;
  s.repeat = bytes - 64;
  s.repeat_length = 64;
  return s;
}

std::vector<uint8_t> PackSample(const std::vector<int8_t>& data, std::vector<int8_t>* unpacked) {
  static constexpr int8_t Deltas[16] = {0, 1, 2, 4, 8, 16, 32, 64, -1, -2, -4, -8, -16, -32, -64, -128};
  std::vector<uint8_t> out = {'A', 'D', 'P', 'C', 'M'};
  for (int8_t d : Deltas) out.push_back(static_cast<uint8_t>(d));
  if (unpacked) unpacked->clear();
  int value = 0;
  auto pick = [&](int8_t wanted) {
    int best = 0;
    for (int n = 1; n < 16; ++n) {
      const int v = value + Deltas[n];
      if (v >= -128 && v <= 127 && std::abs(v - wanted) < std::abs(value + Deltas[best] - wanted)) best = n;
    }
    value += Deltas[best];
    if (unpacked) unpacked->push_back(static_cast<int8_t>(value));
    return static_cast<uint8_t>(best);
  };
  for (size_t i = 0; i < data.size(); i += 2) {
    const uint8_t low = pick(data[i]);
    const uint8_t high = pick(data[i + 1]);
    out.push_back(static_cast<uint8_t>(low | (high << 4)));
  }
  return out;
}

int ModuleBuilder::AddSample(const TestSample& sample) {
  samples_.push_back(sample);
  return static_cast<int>(samples_.size());
}

void ModuleBuilder::Set(int pattern, int row, int channel, Cell cell) {
  while (static_cast<int>(patterns_.size()) <= pattern) patterns_.push_back({});
  patterns_[pattern][row * 4 + channel] = cell;
}

std::vector<uint8_t> ModuleBuilder::Build() const {
  const bool old = form_ == Form::Old15;
  const int instruments = old ? 15 : 31;
  std::vector<uint8_t> out(old ? 600 : 1084, 0);
  std::memcpy(out.data(), "test module", 11);
  auto word = [&](size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
  };
  for (int i = 0; i < instruments && i < static_cast<int>(samples_.size()); ++i) {
    const TestSample& s = samples_[i];
    const size_t at = 20 + 30 * i;
    out[at] = static_cast<uint8_t>('a' + i);
    word(at + 22, static_cast<uint32_t>(s.data.size() / 2));
    out[at + 24] = s.finetune;
    out[at + 25] = s.volume;
    word(at + 26, old ? s.repeat : s.repeat / 2);  // the older form counts bytes
    word(at + 28, s.repeat_length / 2);
  }
  const size_t song = 20 + 30 * instruments;
  out[song] = static_cast<uint8_t>(orders_.size());
  out[song + 1] = old ? 0x7D : 0x7F;  // the older form: a tempo byte, 125
  for (size_t i = 0; i < orders_.size(); ++i) out[song + 2 + i] = orders_[i];
  if (!old) std::memcpy(out.data() + 1080, form_ == Form::FLT4 ? "FLT4" : "M.K.", 4);
  uint8_t highest = 0;
  for (uint8_t o : orders_) highest = o > highest ? o : highest;
  for (int p = 0; p <= highest; ++p) {
    for (int i = 0; i < 256; ++i) {
      Cell c = p < static_cast<int>(patterns_.size()) ? patterns_[p][i] : Cell{};
      out.push_back(static_cast<uint8_t>((c.instrument & 0xF0) | ((c.period >> 8) & 0x0F)));
      out.push_back(static_cast<uint8_t>(c.period));
      out.push_back(static_cast<uint8_t>(((c.instrument & 0x0F) << 4) | (c.command & 0x0F)));
      out.push_back(c.parameter);
    }
  }
  for (int i = 0; i < instruments && i < static_cast<int>(samples_.size()); ++i) {
    if (samples_[i].packed) {
      for (uint8_t b : PackSample(samples_[i].data)) out.push_back(b);
      continue;
    }
    for (int8_t b : samples_[i].data) out.push_back(static_cast<uint8_t>(b));
  }
  return out;
}

}  // namespace replayer_test
