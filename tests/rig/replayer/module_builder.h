// Small modules built in memory for the replayer tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace replayer_test {

enum class Form { Old15, MK, FLT4 };

struct TestSample {
  std::vector<int8_t> data;  // even length
  uint8_t volume = 64;
  uint8_t finetune = 0;
  uint32_t repeat = 0;         // bytes, even
  uint32_t repeat_length = 2;  // bytes, even; 2 plays once
  bool packed = false;         // stored as 4-bit ADPCM (see PackSample)
};

// A sample as a later PC tracker packs it: "ADPCM", 16 signed deltas, then
// two nibbles a byte, low first, each picking the delta from the sample
// before (starting at 0). Each nibble picks the delta that comes nearest
// the data; `unpacked` gets what the packing stands for.
std::vector<uint8_t> PackSample(const std::vector<int8_t>& data, std::vector<int8_t>* unpacked = nullptr);

struct Cell {
  uint16_t period = 0;
  uint8_t instrument = 0;
  uint8_t command = 0;
  uint8_t parameter = 0;
};

// The finetune 0 period of a note: octave 1-3, half-tone 0-11 from C.
uint16_t Note(int octave, int half_tone);

// A one-cycle looped wave of `bytes` bytes: square, saw or a noise burst.
TestSample SquareLoop(uint32_t bytes, uint8_t volume = 64);
TestSample SawLoop(uint32_t bytes, uint8_t volume = 64);
TestSample OneShot(uint32_t bytes, uint8_t volume = 64);
// A struck note: noise that dies away over `bytes` bytes, then loops its
// quiet last 64 bytes. Two voices playing such notes add up in power
// whatever their phases, so the output's loudness shows the notes and
// volumes and not how two pure tones happen to cancel.
TestSample NoiseLoop(uint32_t bytes, uint8_t volume, uint32_t seed);

class ModuleBuilder {
 public:
  explicit ModuleBuilder(Form form = Form::MK) : form_(form) {}
  int AddSample(const TestSample& sample);  // returns the instrument number
  void Set(int pattern, int row, int channel, Cell cell);
  void SetOrders(std::vector<uint8_t> orders) { orders_ = std::move(orders); }
  std::vector<uint8_t> Build() const;

 private:
  Form form_;
  std::vector<TestSample> samples_;
  std::vector<std::array<Cell, 256>> patterns_;
  std::vector<uint8_t> orders_{0};
};

}  // namespace replayer_test
