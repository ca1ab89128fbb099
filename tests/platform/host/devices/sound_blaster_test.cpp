// The virtual PC's sound devices: the DSP at 220h, the 8237's channel 1,
// IRQ 7 through the 8259, and the samples handed to the front end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/host/machine.h"

namespace {

using pc::Port;

class RecordingFrontEnd : public host::NullFrontEnd {
 public:
  void Sound(const uint8_t* samples, size_t count, uint32_t rate_hz) override {
    played.insert(played.end(), samples, samples + count);
    rate = rate_hz;
  }
  std::vector<uint8_t> played;
  uint32_t rate = 0;
};

RecordingFrontEnd* recorder = nullptr;
int interrupts_seen = 0;
bool acknowledge = true;

void CardHandler() {
  ++interrupts_seen;
  if (acknowledge) pc::In8(Port(0x22E));
}

uint8_t ring[2048];

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { PowerOn(host::ClockKind::Virtual); }

  void PowerOn(host::ClockKind clock) {
    recorder = &front_end;
    front_end.played.clear();
    host::RunOptions options;
    options.front_end = &front_end;
    options.clock = clock;
    host::ResetMachine(options);
    interrupts_seen = 0;
    acknowledge = true;
    for (int i = 0; i < 2048; ++i) ring[i] = static_cast<uint8_t>(i * 7 + i / 256);
  }

  // Reads `port` until its bit 7 is `set`, as a program's polling loop
  // does: the reads it took (each one 1 us of machine time).
  static int PollUntil(uint16_t port, bool set) {
    for (int polls = 1; polls <= 1000; ++polls) {
      if (((pc::In8(Port(port)) & 0x80) != 0) == set) return polls;
    }
    ADD_FAILURE() << std::hex << "bit 7 of " << port << " never " << (set ? "set" : "clear");
    return -1;
  }

  // Each byte written, then 22Ch polled until the DSP has taken it.
  static void Dsp(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
      pc::Out8(Port(0x22C), b);
      PollUntil(0x22C, false);
    }
  }

  static std::vector<int> Answers() {
    std::vector<int> out;
    while (pc::In8(Port(0x22E)) & 0x80) out.push_back(pc::In8(Port(0x22A)));
    return out;
  }

  // A reset, then 22Eh polled until its answer is there.
  static void ResetDsp() {
    pc::Out8(Port(0x226), 1);
    pc::Out8(Port(0x226), 0);
    PollUntil(0x22E, true);
  }

  static void HookIrq7() {
    pc::SetVector(0x0F, pc::MakeHandler(0, CardHandler, pc::HandlerEnd::EoiMaster));
    pc::Out8(Port(0x21), pc::In8(Port(0x21)) & 0x7F);
  }

  static uint16_t CountLeft() {
    pc::Out8(Port(0x0C), 0);
    uint8_t low = pc::In8(Port(0x03));
    uint8_t high = pc::In8(Port(0x03));
    return static_cast<uint16_t>(low | high << 8);
  }

  // Channel 1 over `ring`, auto-initialise (mode 59h) or single (49h).
  static void ProgramDma(uint8_t mode, uint16_t bytes) {
    uint32_t at = pc::LinearAddress(ring);
    pc::Out8(Port(0x0A), 0x05);
    pc::Out8(Port(0x0C), 0);
    pc::Out8(Port(0x0B), mode);
    pc::Out8(Port(0x02), static_cast<uint8_t>(at));
    pc::Out8(Port(0x02), static_cast<uint8_t>(at >> 8));
    pc::Out8(Port(0x83), static_cast<uint8_t>(at >> 16));
    pc::Out8(Port(0x03), static_cast<uint8_t>(bytes - 1));
    pc::Out8(Port(0x03), static_cast<uint8_t>((bytes - 1) >> 8));
    pc::Out8(Port(0x0A), 0x01);
  }

  // Auto-initialise over the 2048-byte ring in 1024-byte blocks at time
  // constant 211 (45 us a sample).
  static void StartAutoInit() {
    HookIrq7();
    ProgramDma(0x59, 2048);
    ResetDsp();
    Answers();
    Dsp({0xD1, 0x40, 211, 0x48, 0xFF, 0x03, 0x1C});
  }

  static void WaitMs(int ms) {
    for (int i = 0; i < ms; ++i) host::Wait(1000);
  }

  static std::vector<uint8_t> RingFrom(size_t start, size_t count) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) out.push_back(ring[(start + i) % 2048]);
    return out;
  }

  RecordingFrontEnd front_end;
};

TEST_F(SoundTest, DspAnswersResetVersionAndIdentification) {
  EXPECT_EQ(pc::In8(Port(0x22E)) & 0x80, 0);  // nothing to read before a reset
  ResetDsp();
  EXPECT_EQ(Answers(), std::vector<int>{0xAA});
  Dsp({0xE1});
  EXPECT_EQ(Answers(), (std::vector<int>{4, 5}));
  Dsp({0xE0, 0x5A, 0xD8});
  EXPECT_EQ(Answers(), (std::vector<int>{0xA5, 0x00}));  // speaker off after reset
  Dsp({0xD1, 0xD8});
  EXPECT_EQ(Answers(), std::vector<int>{0xFF});
  // Held in reset, the DSP takes no commands; released, it answers again.
  pc::Out8(Port(0x226), 1);
  pc::Out8(Port(0x22C), 0xE1);
  pc::Out8(Port(0x226), 0);
  PollUntil(0x22E, true);
  EXPECT_EQ(Answers(), std::vector<int>{0xAA});
  // No card at 210h: the bus floats.
  pc::Out8(Port(0x216), 1);
  pc::Out8(Port(0x216), 0);
  EXPECT_EQ(pc::In8(Port(0x21A)), 0xFF);
}

TEST_F(SoundTest, F2RaisesOneIrq7ThroughThePicMask) {
  pc::SetVector(0x0F, pc::MakeHandler(0, CardHandler, pc::HandlerEnd::EoiMaster));
  ASSERT_NE(pc::In8(Port(0x21)) & 0x80, 0);  // the BIOS leaves IRQ 7 masked
  ResetDsp();
  Answers();
  Dsp({0xF2});
  WaitMs(2);
  EXPECT_EQ(interrupts_seen, 0);
  pc::Out8(Port(0x21), pc::In8(Port(0x21)) & 0x7F);  // the request waited in the 8259
  EXPECT_EQ(interrupts_seen, 1);
  WaitMs(2);
  EXPECT_EQ(interrupts_seen, 1);
  Dsp({0xF2});
  WaitMs(1);
  EXPECT_EQ(interrupts_seen, 2);
  // Not acknowledged at 22Eh, the line stays up: no new edge, no interrupt.
  acknowledge = false;
  Dsp({0xF2});
  WaitMs(1);
  Dsp({0xF2});
  WaitMs(1);
  EXPECT_EQ(interrupts_seen, 3);
  pc::In8(Port(0x22E));
  Dsp({0xF2});
  WaitMs(1);
  EXPECT_EQ(interrupts_seen, 4);
  // The mixer tells the resources.
  pc::Out8(Port(0x224), 0x80);
  EXPECT_EQ(pc::In8(Port(0x225)), 0x04);
  pc::Out8(Port(0x224), 0x81);
  EXPECT_EQ(pc::In8(Port(0x225)), 0x22);
}

// The DSP takes time as a card does, so a program must poll for it: a reset
// answers 100 us after its release, a byte waits 8 us in the latch (22Ch
// busy), and F2h's interrupt comes 10 us after the command is taken. Every
// read of the card is 1 us of machine time.
TEST_F(SoundTest, TheDspTakesItsTimeAndAWriterThatDoesNotWaitLosesBytes) {
  HookIrq7();
  pc::Out8(Port(0x226), 1);
  pc::Out8(Port(0x226), 0);
  const uint64_t released = host::NowNs();
  EXPECT_NE(pc::In8(Port(0x22C)) & 0x80, 0);  // busy while it initialises
  EXPECT_EQ(PollUntil(0x22E, true), 99);
  EXPECT_EQ(host::NowNs() - released, 100'000u);
  EXPECT_EQ(pc::In8(Port(0x22A)), 0xAA);

  pc::Out8(Port(0x22C), 0xE1);
  EXPECT_EQ(PollUntil(0x22C, false), 8);
  EXPECT_EQ(Answers(), (std::vector<int>{4, 5}));
  // A byte written while the latch is still full replaces the one there.
  pc::Out8(Port(0x22C), 0xE0);
  pc::Out8(Port(0x22C), 0xE1);
  PollUntil(0x22C, false);
  EXPECT_EQ(Answers(), (std::vector<int>{4, 5}));

  pc::Out8(Port(0x22C), 0xF2);
  EXPECT_EQ(interrupts_seen, 0);  // not inside the write
  PollUntil(0x22C, false);
  host::Wait(9);
  EXPECT_EQ(interrupts_seen, 0);
  host::Wait(1);
  EXPECT_EQ(interrupts_seen, 1);
}

TEST_F(SoundTest, AutoInitPlaysTheRingInOrderWithAnIrqPerBlock) {
  StartAutoInit();
  EXPECT_EQ(CountLeft(), 2047);
  // 45 us a sample: 23 ms give 511 samples; the count read is itself a
  // wait of 2 us.
  WaitMs(23);
  EXPECT_EQ(front_end.played.size(), 511u);
  EXPECT_EQ(front_end.rate, 22222u);
  EXPECT_EQ(CountLeft(), 2047 - 511);
  EXPECT_EQ(interrupts_seen, 0);
  // Block 1 ends at sample 1024 (46.08 ms): one interrupt, the second half playing.
  WaitMs(24);
  EXPECT_EQ(front_end.played.size(), 1044u);
  EXPECT_EQ(interrupts_seen, 1);
  uint16_t left = CountLeft();
  EXPECT_LT(left, 1024);
  EXPECT_EQ(left, 2047 - 1044);
  // Past the end of the ring the channel reloads and the first half plays again.
  WaitMs(60);
  size_t played = front_end.played.size();
  EXPECT_EQ(played, 107000u / 45);
  EXPECT_EQ(interrupts_seen, 2);
  left = CountLeft();  // the read is a wait too: the count is of what played by its end
  EXPECT_EQ(left, 2047 - (front_end.played.size() - 2048));
  // What was played is the ring's bytes in order, wrapping around, and a
  // byte written into a half before it plays is heard.
  size_t changed = played % 2048 + 100;
  uint8_t before = ring[changed];
  ring[changed] = static_cast<uint8_t>(before + 1);
  WaitMs(400);
  size_t total = front_end.played.size();
  // The count reads (2 us) and the handler's acknowledges (1 us) are waits too.
  EXPECT_EQ(total, (507000u + 4 * 2 + 11 * 1) / 45);
  EXPECT_EQ(interrupts_seen, static_cast<int>(total / 1024));
  std::vector<uint8_t> expected = RingFrom(0, total);
  expected[changed] = before;  // its first pass came before the change
  EXPECT_EQ(front_end.played, expected);
}

TEST_F(SoundTest, HaltHoldsTheCountAndContinueGoesOn) {
  StartAutoInit();
  WaitMs(10);
  Dsp({0xD0});
  size_t played = front_end.played.size();
  uint16_t left = CountLeft();
  WaitMs(100);
  EXPECT_EQ(front_end.played.size(), played);
  EXPECT_EQ(CountLeft(), left);
  EXPECT_EQ(interrupts_seen, 0);
  Dsp({0xD4});
  WaitMs(40);
  EXPECT_EQ(front_end.played.size(), played + 40000 / 45);
  EXPECT_EQ(interrupts_seen, 1);
  EXPECT_EQ(front_end.played, RingFrom(0, front_end.played.size()));
  // Exit auto-initialise: this block ends with its interrupt, then nothing.
  Dsp({0xDA});
  WaitMs(200);
  EXPECT_EQ(front_end.played.size(), 2048u);
  EXPECT_EQ(interrupts_seen, 2);
}

TEST_F(SoundTest, SpeakerOffGivesSilenceWhileTheTransferRuns) {
  StartAutoInit();
  Dsp({0xD3});
  WaitMs(20);
  uint16_t left = CountLeft();
  EXPECT_EQ(left, 2047 - front_end.played.size());
  ASSERT_FALSE(front_end.played.empty());
  EXPECT_EQ(front_end.played, std::vector<uint8_t>(front_end.played.size(), 128));
  Dsp({0xD1});
  WaitMs(20);
  size_t silent = 20000 / 45;
  std::vector<uint8_t> heard(front_end.played.begin() + silent, front_end.played.end());
  EXPECT_EQ(heard, RingFrom(silent, heard.size()));
}

TEST_F(SoundTest, SingleCycleBlocksAndAStalledChannel) {
  HookIrq7();
  ProgramDma(0x49, 2048);  // single transfer: masks itself at terminal count
  ResetDsp();
  Answers();
  Dsp({0xD1, 0x40, 156});  // 100 us a sample: 10000 Hz
  Dsp({0x14, 99, 0});      // 100 samples
  WaitMs(50);
  EXPECT_EQ(front_end.played.size(), 100u);
  EXPECT_EQ(front_end.rate, 10000u);
  EXPECT_EQ(interrupts_seen, 1);
  EXPECT_EQ(CountLeft(), 2047 - 100);
  // The next block, as a handler would start it, goes on in memory.
  Dsp({0x14, 199, 0});
  WaitMs(10);
  pc::Out8(Port(0x0A), 0x05);  // masked: the DSP waits for its bytes
  WaitMs(50);
  EXPECT_EQ(front_end.played.size(), 200u);
  pc::Out8(Port(0x0A), 0x01);
  WaitMs(50);
  EXPECT_EQ(front_end.played.size(), 300u);
  EXPECT_EQ(interrupts_seen, 2);
  EXPECT_EQ(front_end.played, RingFrom(0, 300));
}

TEST_F(SoundTest, DmaRegistersReadBackThroughTheFlipFlop) {
  pc::Out8(Port(0x0C), 0);
  pc::Out8(Port(0x02), 0x34);
  pc::Out8(Port(0x02), 0x12);
  pc::Out8(Port(0x03), 0xFF);
  pc::Out8(Port(0x03), 0x07);
  pc::Out8(Port(0x83), 0x05);
  pc::Out8(Port(0x0C), 0);
  EXPECT_EQ(pc::In8(Port(0x02)), 0x34);
  EXPECT_EQ(pc::In8(Port(0x02)), 0x12);
  EXPECT_EQ(pc::In8(Port(0x03)), 0xFF);
  EXPECT_EQ(pc::In8(Port(0x03)), 0x07);
  EXPECT_EQ(pc::In8(Port(0x83)), 0x05);
  // Without a flip-flop clear the next read is a high byte.
  pc::Out8(Port(0x0C), 0);
  pc::In8(Port(0x03));
  EXPECT_EQ(pc::In8(Port(0x02)), 0x12);
  // A transfer from real-mode memory: 1000:FFFE runs on to 1000:0000 (the
  // address wraps inside its page).
  uint8_t* memory = host::Memory();
  memory[0x1FFFE] = 1;
  memory[0x1FFFF] = 2;
  memory[0x10000] = 3;
  HookIrq7();
  pc::Out8(Port(0x0A), 0x05);
  pc::Out8(Port(0x0B), 0x59);
  pc::Out8(Port(0x0C), 0);
  pc::Out8(Port(0x02), 0xFE);
  pc::Out8(Port(0x02), 0xFF);
  pc::Out8(Port(0x83), 0x01);
  pc::Out8(Port(0x03), 2);
  pc::Out8(Port(0x03), 0);
  pc::Out8(Port(0x0A), 0x01);
  ResetDsp();
  Dsp({0xD1, 0x40, 156, 0x48, 2, 0, 0x1C});
  WaitMs(1);
  EXPECT_EQ(front_end.played, (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(interrupts_seen, 3);
  EXPECT_EQ(pc::In8(Port(0x08)) & 0x02, 0x02);  // terminal count of channel 1
  EXPECT_EQ(pc::In8(Port(0x08)) & 0x02, 0);     // cleared by the read
}

TEST_F(SoundTest, ResetStopsOutput) {
  StartAutoInit();
  WaitMs(10);
  ResetDsp();
  EXPECT_EQ(Answers(), std::vector<int>{0xAA});
  size_t played = front_end.played.size();
  WaitMs(100);
  EXPECT_EQ(front_end.played.size(), played);
  EXPECT_EQ(interrupts_seen, 0);
}

// On the wall clock a host that was busy elsewhere (a loaded machine) must
// not make the card play on through ring halves the program had no chance
// to refill: after a long stall one step plays 20 ms of samples, the next
// ones in order, and the rest of the stall is skipped.
TEST_F(SoundTest, AStallOnTheWallClockSkipsInsteadOfReplayingTheRing) {
  PowerOn(host::ClockKind::Real);
  StartAutoInit();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // 3333 samples due
  // The first idle call that reads the clock (the set-up's polls may have
  // spaced the reads out, see clock.cpp) is the one step.
  for (int i = 0; i < 1024 && front_end.played.empty(); ++i) host::Idle();
  EXPECT_EQ(front_end.played, RingFrom(0, 20'000'000 / 45'000));
  EXPECT_EQ(interrupts_seen, 0);
}

// While the card plays on the wall clock, a program's waits last what they
// cost on the virtual clock: a loop of key checks sleeps instead of
// spinning, 1 ms a check.
TEST_F(SoundTest, KeyChecksWhileTheCardPlaysOnTheWallClockTakeTheirTime) {
  PowerOn(host::ClockKind::Real);
  StartAutoInit();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 30; ++i) {
    pc::Regs regs{};
    regs.ah = 0x01;
    pc::Interrupt(0x16, regs);
    ASSERT_TRUE(regs.flags & pc::Regs::ZeroFlag);  // no key
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));
  EXPECT_FALSE(front_end.played.empty());
}

}  // namespace
