// The loader's checks and clipping, and the mixer's voice model.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "intro/mixer.h"
#include "intro/module.h"
#include "intro/replayer.h"
#include "platform/host/machine.h"
#include "tests/rig/replayer/module_builder.h"

namespace replayer_test {
namespace {

constexpr intro::LinearAddress Block = 0x20000;
constexpr uint32_t BlockBytes = 0x60000;

std::vector<uint8_t> SmallModule(Form form) {
  ModuleBuilder b(form);
  TestSample looped = OneShot(1000, 70);  // volume above 64 is clipped
  looped.repeat = 200;
  looped.repeat_length = 400;
  looped.finetune = 0x1F;
  b.AddSample(looped);
  b.AddSample(OneShot(300, 20));
  b.SetOrders({0, 2, 1});
  b.Set(0, 0, 0, {Note(2, 0), 1, 0, 0});
  return b.Build();
}

TEST(ModuleLoad, FormsAndLayout) {
  struct { Form form; intro::ModuleForm expected; uint16_t header; } cases[] = {
      {Form::MK, intro::ModuleForm::Instruments31, 1084},
      {Form::FLT4, intro::ModuleForm::Instruments31, 1084},
      {Form::Old15, intro::ModuleForm::Instruments15, 600},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = SmallModule(c.form);
    intro::Module m;
    ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
    EXPECT_EQ(m.form, c.expected);
    EXPECT_EQ(m.song_length, 3);
    EXPECT_EQ(m.pattern_count, 3);  // highest order entry + 1
    EXPECT_EQ(m.patterns, Block);
    const intro::SampleHeader& s = m.samples[0];
    EXPECT_EQ(s.volume, 64);
    EXPECT_EQ(s.finetune, 0x0F);
    if (c.form == Form::Old15) {
      // The older form counts the loop start in bytes, and a sample with a
      // loop start is only its loop.
      EXPECT_EQ(s.start, Block + 3 * 1024 + 200);
      EXPECT_EQ(s.length, 400u);
      EXPECT_EQ(s.repeat, 0u);
    } else {
      EXPECT_EQ(s.start, Block + 3 * 1024);
      EXPECT_EQ(s.length, 1000u);
      EXPECT_EQ(s.repeat, 200u);
    }
    EXPECT_EQ(s.repeat_length, 400u);
    EXPECT_EQ(m.samples[1].start, Block + 3 * 1024 + 1000);
    // The sample bytes are where the header says.
    EXPECT_EQ(std::memcmp(host::Memory() + m.samples[1].start,
                          bytes.data() + c.header + 3 * 1024 + 1000, 300), 0);
  }
}

TEST(ModuleLoad, OrdersPastTheSongLengthCountForPatterns) {
  std::vector<uint8_t> bytes = SmallModule(Form::MK);
  bytes[952 + 100] = 4;  // an entry after the song's end
  bytes.insert(bytes.begin() + 1084, 2 * 1024, 0);
  intro::Module m;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  EXPECT_EQ(m.pattern_count, 5);
  EXPECT_EQ(m.samples[0].start, Block + 5 * 1024);
  bytes[950] = 200;  // a song longer than the order table: all 128 entries
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  EXPECT_EQ(m.song_length, 128);
}

TEST(ModuleLoad, RefusesWhatIsNoModule) {
  const std::vector<uint8_t> good = SmallModule(Form::MK);
  struct { const char* what; size_t size; size_t at; uint8_t value; } cases[] = {
      {"shorter than the old header", 599, 0, 0},
      {"patterns cut short", 1084 + 3 * 1024 - 1, 0, 0},
      {"an order above 127 in the song", good.size(), 952 + 2, 128},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + c.size);
    if (c.at) bytes[c.at] = c.value;
    intro::Module m;
    EXPECT_FALSE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m))
        << c.what;
  }
}

// Samples packed as 4-bit ADPCM unpack in place, whatever their sizes (a
// packed one-word sample is longer than unpacked), to what the packing
// stands for and to what libxmp unpacks; the plain samples between them
// keep their bytes. A file that ends inside a packed sample clips it.
TEST(ModuleLoad, PackedSamplesUnpackInPlace) {
  ModuleBuilder b;
  std::vector<TestSample> samples = {OneShot(1000, 64), OneShot(300, 40), OneShot(2, 64),
                                     NoiseLoop(500, 50, 9), OneShot(2, 30), OneShot(64, 64)};
  for (int i : {0, 2, 3, 5}) samples[i].packed = true;
  samples[2].data = {-3, 77};
  std::vector<std::vector<int8_t>> expected;
  for (const TestSample& s : samples) {
    b.AddSample(s);
    std::vector<int8_t> unpacked = s.data;
    if (s.packed) PackSample(s.data, &unpacked);
    expected.push_back(unpacked);
  }
  b.Set(0, 0, 0, {Note(2, 0), 1, 0, 0});
  std::vector<uint8_t> bytes = b.Build();

  intro::Module m;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  xmp_context ctx = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(ctx, bytes.data(), static_cast<long>(bytes.size())), 0);
  xmp_module_info info;
  xmp_get_module_info(ctx, &info);
  for (size_t i = 0; i < samples.size(); ++i) {
    const intro::SampleHeader& s = m.samples[i];
    ASSERT_EQ(s.length, expected[i].size()) << "sample " << i;
    const auto* ours = reinterpret_cast<const int8_t*>(host::Memory() + s.start);
    EXPECT_EQ(std::vector<int8_t>(ours, ours + s.length), expected[i]) << "sample " << i;
    const xmp_sample& theirs = info.mod->xxs[i];
    ASSERT_EQ(theirs.len, static_cast<int>(s.length)) << "sample " << i;
    EXPECT_EQ(std::memcmp(theirs.data, ours, s.length), 0) << "sample " << i;
    if (i > 0) {
      EXPECT_EQ(s.start, m.samples[i - 1].start + m.samples[i - 1].length);
    }
  }
  xmp_release_module(ctx);
  xmp_free_context(ctx);

  // Without the last two samples and 8 bytes (16 nibbles) of sample 4.
  bytes.resize(bytes.size() - (5 + 16 + 32) - 2 - 8);
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  EXPECT_EQ(m.samples[2].length, 2u);
  EXPECT_EQ(m.samples[3].length, expected[3].size() - 16);
  EXPECT_EQ(std::memcmp(host::Memory() + m.samples[3].start, expected[3].data(), m.samples[3].length), 0);
  EXPECT_EQ(m.samples[4].length, 0u);
  EXPECT_EQ(m.samples[5].length, 0u);
}

// Headers as trackers have left them: garbage in the order table past the
// song, a song length of 0. The patterns are counted up to the first entry
// above 127.
TEST(ModuleLoad, LooseHeadersLoadWhatThePatternsHold) {
  struct { const char* what; std::vector<std::pair<size_t, uint8_t>> bytes;
           bool loads; uint8_t song_length, pattern_count; } cases[] = {
      {"song length 0", {{950, 0}}, true, 0, 3},
      {"garbage past the song", {{952 + 3, 0xFF}, {952 + 70, 0x93}}, true, 3, 3},
      {"entries after the garbage are not counted", {{952 + 3, 0xC0}, {952 + 4, 9}}, true, 3, 3},
      {"garbage right after a song of length 0", {{950, 0}, {952 + 1, 0xFF}}, true, 0, 1},
      {"garbage at position 0 of a song of length 0", {{950, 0}, {952, 0x80}}, false, 0, 0},
      {"garbage inside the song", {{952 + 1, 0x80}}, false, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = SmallModule(Form::MK);
    for (const auto& [at, value] : c.bytes) bytes[at] = value;
    intro::Module m;
    ASSERT_EQ(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m), c.loads)
        << c.what;
    if (!c.loads) continue;
    EXPECT_EQ(m.song_length, c.song_length) << c.what;
    EXPECT_EQ(m.pattern_count, c.pattern_count) << c.what;
    EXPECT_EQ(m.samples[0].start, Block + c.pattern_count * 1024u) << c.what;
    for (int i = 3; i < 128; ++i) ASSERT_LE(m.orders[i], c.pattern_count - 1) << c.what;
  }
}

TEST(ModuleLoad, ClipsSamplesToTheData) {
  std::vector<uint8_t> bytes = SmallModule(Form::MK);
  bytes[20 + 30 + 26] = 0x7F;  // instrument 2: loop start far past its end
  bytes[20 + 30 + 29] = 0x40;
  bytes.resize(bytes.size() - 300 - 500);  // the file ends inside sample 1
  intro::Module m;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  EXPECT_EQ(m.samples[0].length, 500u);
  EXPECT_EQ(m.samples[0].repeat, 200u);
  EXPECT_EQ(m.samples[0].repeat_length, 300u);  // cut at the end
  EXPECT_EQ(m.samples[1].length, 0u);
  EXPECT_EQ(m.samples[1].repeat_length, 2u);  // plays once
  // A block smaller than the file keeps the loader inside it.
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, 3 * 1024 + 100, m));
  EXPECT_EQ(m.samples[0].length, 100u);
  EXPECT_EQ(m.samples[0].repeat, 0u);  // the loop starts past the data
  EXPECT_EQ(m.samples[0].repeat_length, 2u);
}

// ---------------------------------------------------------------- mixer
class MixerTest : public testing::Test {
 protected:
  void SetUp() override { intro::InitMixer(mixer_, 22000); }
  // A 64-byte block of `value` in far memory.
  intro::LinearAddress Block64(int8_t value, uint32_t at) {
    std::memset(host::Memory() + at, static_cast<uint8_t>(value), 64);
    return at;
  }
  intro::MixerState mixer_;
};

TEST_F(MixerTest, SilenceIsMidScaleAndTheBufferIsFilledExactly) {
  uint8_t out[101];
  std::memset(out, 0xEE, sizeof out);
  intro::MixVoices(mixer_, out, 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], 128);
  EXPECT_EQ(out[100], 0xEE);
}

TEST_F(MixerTest, FourFullVoicesNeitherWrapNorClip) {
  for (int v = 0; v < 4; ++v) {
    intro::Voice& voice = mixer_.voices[v];
    intro::StartVoice(voice, Block64(-128, 0x30000 + v * 64), 64);
    intro::SetVoiceRepeat(voice, 0x30000 + v * 64, 64);
    voice.period = 428;
    voice.volume = 64;
  }
  uint8_t out[500];
  intro::MixVoices(mixer_, out, sizeof out);
  for (uint8_t b : out) ASSERT_EQ(b, 0);
  for (int v = 0; v < 4; ++v) Block64(127, 0x30000 + v * 64);
  intro::MixVoices(mixer_, out, sizeof out);
  for (uint8_t b : out) ASSERT_EQ(b, 255);  // 128 + 4 * 127 * 64 / 256
}

TEST_F(MixerTest, OneWordRepeatEndsTheSoundAndALaterRepeatResumesIt) {
  intro::Voice& voice = mixer_.voices[0];
  intro::StartVoice(voice, Block64(100, 0x31000), 64);
  intro::SetVoiceRepeat(voice, 0x31000, 2);
  voice.period = 214;  // 0.75 bytes per sample: the block lasts 86 samples
  voice.volume = 64;
  uint8_t out[200];
  intro::MixVoices(mixer_, out, sizeof out);
  EXPECT_EQ(out[0], 128 + 25);
  EXPECT_EQ(out[84], 128 + 25);
  EXPECT_EQ(out[87], 128);
  EXPECT_EQ(out[199], 128);
  EXPECT_FALSE(voice.playing);
  // The chip still runs over its silent word: a new repeat block sounds.
  intro::SetVoiceRepeat(voice, Block64(-100, 0x31100), 64);
  intro::MixVoices(mixer_, out, 10);
  EXPECT_EQ(out[0], 128 - 25);
}

TEST_F(MixerTest, StepFollowsThePeriod) {
  // Period 161 at 22000 Hz: 3546895 / 161 / 22000 = 1.0014 bytes per sample.
  uint8_t* ramp = host::Memory() + 0x32000;
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint8_t>(i - 128);
  intro::Voice& voice = mixer_.voices[1];
  intro::StartVoice(voice, 0x32000, 256);
  intro::SetVoiceRepeat(voice, 0x32000, 256);
  voice.period = 161;
  voice.volume = 64;
  uint8_t out[200];
  intro::MixVoices(mixer_, out, sizeof out);
  EXPECT_EQ(voice.position, 200u);  // 200 * 1.0014, nearest byte below
}

TEST(Replayer, TickLengthAndRenderAcrossTicks) {
  const std::vector<uint8_t> bytes = SmallModule(Form::MK);
  static intro::Module m;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  static intro::ReplayerState a, b;
  intro::InitReplayer(a, m, 22000);
  EXPECT_EQ(intro::TickSamples(a), 440);
  intro::InitReplayer(b, m, 22000);
  // One call over many ticks and many calls of odd sizes give one output.
  std::vector<uint8_t> whole(5000), pieces(5000);
  intro::RenderOutput(a, whole.data(), 5000);
  for (uint16_t done = 0; done < 5000;) {
    const uint16_t n = static_cast<uint16_t>(std::min(5000 - done, 333));
    intro::RenderOutput(b, pieces.data() + done, n);
    done += n;
  }
  EXPECT_EQ(whole, pieces);
  EXPECT_EQ(a.row, 1);  // 5000 samples = 11.4 ticks: row 1, tick 5
}

TEST(Replayer, SongStartsAgainAfterTheLastOrderAndF00Stops) {
  ModuleBuilder b;
  const uint8_t tone = static_cast<uint8_t>(b.AddSample(NoiseLoop(256, 64, 5)));
  b.SetOrders({0, 1});
  b.Set(0, 0, 0, {Note(2, 0), tone, 0, 0});
  b.Set(1, 2, 1, {0, 0, 0xB, 0x05});  // past the song's end: position 0
  b.Set(0, 10, 2, {0, 0, 0xF, 0x00});
  std::vector<uint8_t> bytes = b.Build();
  static intro::Module m;
  static intro::ReplayerState p;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  intro::InitReplayer(p, m, 22000);
  for (int i = 0; i < 6 * 10; ++i) intro::ReplayerTick(p);
  EXPECT_EQ(p.row, 9);
  intro::ReplayerTick(p);  // row 10: F00
  EXPECT_TRUE(p.stopped);
  uint8_t out[300];
  intro::RenderOutput(p, out, sizeof out);
  for (uint8_t s : out) ASSERT_EQ(s, 128);

  bytes[1084 + 10 * 16 + 2 * 4 + 2] = 0;  // no F00: play on
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  intro::InitReplayer(p, m, 22000);
  for (int i = 0; i < 6 * (64 + 3) + 1; ++i) intro::ReplayerTick(p);
  EXPECT_EQ(p.position, 0);  // B05 at position 1, row 2: beyond the song
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(p.row_tick, 0);

  bytes[950] = 0;  // song length 0: position 0 again and again
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  intro::InitReplayer(p, m, 22000);
  for (int i = 0; i < 6 * (64 + 3) + 1; ++i) intro::ReplayerTick(p);
  EXPECT_EQ(p.position, 0);
  EXPECT_EQ(p.row, 3);
}

// 9xx past the end keeps at most the first word: of an empty instrument,
// nothing, so no byte after the module is ever fetched.
TEST(Replayer, OffsetPastAnEmptyInstrumentPlaysNothing) {
  ModuleBuilder b;
  b.AddSample(OneShot(64, 64));
  b.Set(0, 0, 0, {Note(2, 0), 5, 0x9, 0x10});  // instrument 5 has no data
  b.Set(0, 0, 1, {Note(2, 0), 1, 0x9, 0x10});  // past the end of a one-shot
  const std::vector<uint8_t> bytes = b.Build();
  static intro::Module m;
  static intro::ReplayerState p;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  intro::InitReplayer(p, m, 22000);
  intro::ReplayerTick(p);
  EXPECT_FALSE(p.mixer.voices[0].playing);
  EXPECT_EQ(p.mixer.voices[1].block_length, 2u);
  EXPECT_EQ(p.mixer.voices[1].block, m.samples[0].start);
}

// EFx turns the loop's bytes over in the sample itself, one byte each time
// the running sum of the speed's table value passes 128 (EF8: 16 a tick, so
// every 8th tick), going round the loop; the bytes outside it stay.
TEST(Replayer, LoopInversionTurnsLoopBytesOverInPlace) {
  ModuleBuilder b;
  TestSample looped = OneShot(64, 64);
  looped.repeat = 32;
  looped.repeat_length = 4;
  b.AddSample(looped);
  b.Set(0, 0, 0, {Note(2, 0), 1, 0xE, 0xF8});
  const std::vector<uint8_t> bytes = b.Build();
  static intro::Module m;
  static intro::ReplayerState p;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  const uint8_t* sample = host::Memory() + m.samples[0].start;
  const std::vector<uint8_t> before(sample, sample + 64);
  intro::InitReplayer(p, m, 22000);
  // 48 ticks: six turns, at loop bytes 1, 2, 3, 0, 1, 2.
  for (int i = 0; i < 48; ++i) intro::ReplayerTick(p);
  for (int i = 0; i < 64; ++i) {
    const bool turned = i == 32 || i == 35;
    EXPECT_EQ(sample[i], turned ? static_cast<uint8_t>(~before[i]) : before[i]) << "byte " << i;
  }
}

// A player at the start of the song in `bytes`, which must load.
intro::ReplayerState& SongStart(const std::vector<uint8_t>& bytes) {
  static intro::Module m;
  static intro::ReplayerState p;
  EXPECT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  intro::InitReplayer(p, m, 22000);
  return p;
}

// A recording of a tremolo followed by plain rows: on the first tick of
// each later row the channel sounds at its plain volume again (the same
// loudness as the note without tremolo), while on the tremolo row's other
// ticks it does not.
TEST(Replayer, PlainVolumeOnTheFirstTickAfterATremolo) {
  auto render = [](bool tremolo) {
    ModuleBuilder b;
    const uint8_t tone = static_cast<uint8_t>(b.AddSample(SquareLoop(64, 40)));
    if (tremolo) {
      b.Set(0, 0, 0, {Note(2, 0), tone, 0x7, 0x4F});
      b.Set(0, 1, 0, {0, 0, 0x7, 0x00});
    } else {
      b.Set(0, 0, 0, {Note(2, 0), tone, 0, 0});
    }
    intro::ReplayerState& p = SongStart(b.Build());
    std::vector<uint8_t> out(8 * 6 * 440);
    intro::RenderOutput(p, out.data(), static_cast<uint16_t>(out.size()));
    return out;
  };
  // The loudness of tick `tick` of row `row` (440 samples a tick).
  auto rms = [](const std::vector<uint8_t>& out, int row, int tick) {
    double sum = 0;
    const size_t from = static_cast<size_t>(row * 6 + tick) * 440;
    for (size_t i = from; i < from + 440; ++i) sum += (out[i] - 128.0) * (out[i] - 128.0);
    return std::sqrt(sum / 440);
  };
  const std::vector<uint8_t> plain = render(false), trembling = render(true);
  ASSERT_GT(rms(plain, 3, 0), 5.0);
  int trembled = 0;
  for (int tick = 1; tick < 6; ++tick) {
    trembled += std::fabs(rms(trembling, 1, tick) - rms(plain, 1, tick)) > 1.0;
  }
  EXPECT_GE(trembled, 3);
  for (int row = 2; row < 8; ++row) {
    EXPECT_NEAR(rms(trembling, row, 0), rms(plain, row, 0), 0.05) << "row " << row;
    EXPECT_NEAR(rms(trembling, row, 1), rms(plain, row, 1), 0.05) << "row " << row;
  }
}

// How a 15-instrument file plays 1xx and 2xx is decided by the effects its
// stored patterns hold: 106 on C-2 is an arpeggio (F#-2 on the third tick)
// in a file of the earliest kind, a slide up by 6 a tick in a later one.
TEST(Replayer, FifteenInstrumentFilesTakeEffectsOneAndTwoFromWhatTheyUse) {
  constexpr uint16_t Arpeggio = 302, Slide = 428 - 2 * 6;
  struct { const char* what; Form form; Cell other; bool past_the_song; uint16_t period; } cases[] = {
      {"only 1xx", Form::Old15, {}, false, Arpeggio},
      {"a bend down beside it", Form::Old15, {0, 0, 0x2, 0x30}, false, Arpeggio},
      {"a 0xy arpeggio beside it", Form::Old15, {0, 0, 0x0, 0x47}, false, Arpeggio},
      {"a bend both ways", Form::Old15, {0, 0, 0x2, 0x12}, false, Slide},
      {"a tone portamento without a parameter", Form::Old15, {0, 0, 0x3, 0x00}, false, Slide},
      {"a vibrato", Form::Old15, {0, 0, 0x4, 0x46}, false, Slide},
      {"a panning", Form::Old15, {0, 0, 0x8, 0x80}, false, Slide},
      {"a volume", Form::Old15, {0, 0, 0xC, 0x20}, false, Slide},
      {"E00", Form::Old15, {0, 0, 0xE, 0x00}, false, Slide},
      {"a speed", Form::Old15, {0, 0, 0xF, 0x06}, false, Slide},
      {"a volume in a stored pattern the song never plays", Form::Old15, {0, 0, 0xC, 0x20}, true, Slide},
      {"the 31-instrument form", Form::MK, {}, false, Slide},
  };
  for (const auto& c : cases) {
    ModuleBuilder b(c.form);
    const uint8_t tone = static_cast<uint8_t>(b.AddSample(SquareLoop(64, 40)));
    b.Set(0, 0, 0, {Note(2, 0), tone, 0x1, 0x06});
    b.Set(c.past_the_song ? 1 : 0, 5, 1, c.other);
    if (c.past_the_song) b.SetOrders({0, 1});
    std::vector<uint8_t> bytes = b.Build();
    if (c.past_the_song) bytes[470] = 1;  // the song is position 0 alone
    intro::ReplayerState& p = SongStart(bytes);
    for (int i = 0; i < 3; ++i) intro::ReplayerTick(p);
    EXPECT_EQ(p.mixer.voices[0].period, c.period) << c.what;
  }
}

// E6x and EEx on one row: the jump back wins over the repeat, and the
// repeat pass runs the row's E6x once more, where the loop's first row would
// have been read. That pass uses up the count, the next pass starts it
// again: the loop never ends, as with the Amiga replayer.
TEST(Replayer, LoopAndDelayOnOneRow) {
  ModuleBuilder b;
  const uint8_t tone = static_cast<uint8_t>(b.AddSample(NoiseLoop(256, 64, 6)));
  b.Set(0, 0, 0, {Note(2, 0), tone, 0xE, 0x60});
  b.Set(0, 2, 0, {0, 0, 0xE, 0x61});
  b.Set(0, 2, 1, {Note(2, 4), tone, 0xE, 0xE1});
  const std::vector<uint8_t> bytes = b.Build();
  static intro::Module m;
  static intro::ReplayerState p;
  ASSERT_TRUE(intro::LoadModuleFromBytes(bytes.data(), bytes.size(), Block, BlockBytes, m));
  intro::InitReplayer(p, m, 22000);
  std::vector<int> rows;
  for (int i = 0; i < 6 * 14; ++i) {
    intro::ReplayerTick(p);
    if (p.row_tick == 0) rows.push_back(p.row);
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 1, 2, 1, 2, 1, 2, 1}));
}

}  // namespace
}  // namespace replayer_test
