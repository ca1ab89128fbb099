// The player's use of the ring on the virtual PC: where OutputRing goes in
// its reserve for every physical address the program may load at, and which
// half PollPlayer refills for each DMA position; the card services' polling
// loops against a DSP that takes its time.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "intro/data.h"
#include "intro/player.h"
#include "intro/sound_card.h"
#include "platform/host/machine.h"

namespace {

using intro::Data;

// DOS may load the program at any paragraph, so the reserve may start at
// any even address (its offset in the data segment is even): the ring must
// lie inside the reserve and inside one 64 KB page of the DMA controller.
TEST(OutputRingPlace, InsideItsReserveAndNeverAcrossAPage) {
  int bad = 0;
  for (uint32_t area = 0x30000 - intro::RingReserveBytes - 2; area < 0x40000; area += 2) {
    const uint32_t start = intro::card::RingStartInside(area, intro::RingBytes);
    const bool inside = start >= area && start + intro::RingBytes <= area + intro::RingReserveBytes;
    const bool one_page = (start >> 16) == ((start + intro::RingBytes - 1) >> 16);
    if (!inside || !one_page) {
      if (++bad <= 5) ADD_FAILURE() << std::hex << "reserve at " << area << ": ring at " << start;
    }
  }
  // At the page's last 2048 bytes the ring still fits where the reserve starts.
  EXPECT_EQ(intro::card::RingStartInside(0x2F800, intro::RingBytes), 0x2F800u);
  EXPECT_EQ(intro::card::RingStartInside(0x2F802, intro::RingBytes), 0x30000u);
}

// The DMA channel's count register set by hand: the card plays nothing,
// so only PollPlayer's reading of the position matters.
void SetPlayed(uint16_t count_left) {
  pc::Out8(pc::Port{0x0C}, 0);  // clear the byte flip-flop
  pc::Out8(pc::Port{0x03}, static_cast<uint8_t>(count_left));
  pc::Out8(pc::Port{0x03}, static_cast<uint8_t>(count_left >> 8));
}

uint16_t count_left;
void PollAt() {
  SetPlayed(count_left);
  intro::PollPlayer();
}

TEST(PollPlayerHalves, RefillsTheHalfTheCardHasLeft) {
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  Data.output_ring_start = static_cast<uint16_t>(intro::layout::DataRecordOffset +
                                                 offsetof(intro::DataSegmentRecord, ring_reserve));
  Data.refill_half = 1;  // as StartPlayer leaves it: half 0 plays first
  struct Step {
    uint16_t count_left;  // FFFFh: the terminal count, just before the reload
    int refilled;         // the half written with samples, -1 for none
  };
  const Step steps[] = {
      {2047, 1}, {2000, -1}, {1024, -1}, {1023, 0}, {600, -1}, {0, -1},
      {0xFFFF, -1}, {2047, 1}, {1023, 0}, {2047, 1},
  };
  for (const Step& step : steps) {
    uint8_t* ring = intro::OutputRing();
    std::memset(ring, 0x55, intro::RingBytes);
    count_left = step.count_left;
    host::RunInMachine(PollAt);
    int refilled = -1, touched = 0;
    for (int half = 0; half < 2; ++half) {
      const uint8_t* h = ring + half * intro::HalfBytes;
      int silent = 0;
      for (int i = 0; i < intro::HalfBytes; ++i) silent += h[i] == intro::Silence;
      if (silent == intro::HalfBytes) refilled = half;
      touched += silent != 0;
    }
    EXPECT_EQ(refilled, step.refilled) << "count left " << step.count_left;
    EXPECT_LE(touched, 1) << "count left " << step.count_left;
  }
}

// The virtual DSP answers a reset 100 us after its release, keeps each byte
// 8 us in its latch and raises F2h's interrupt 10 us after taking it; every
// read of the card is 1 us. So each loop must poll to succeed: a reset that
// read 22Ah at once would get no AAh, a writer that did not wait for 22Ch
// would lose E0h below (and get no A5h), an IRQ search that did not poll
// would find no line.
struct CardRun {
  uint16_t base;
  uint64_t reset_ns;
  uint8_t irq;
  uint64_t irq_ns;
  bool wrote;
  uint8_t answer;
  bool read;
};
CardRun card_run;

void UseTheCard() {
  uint64_t start = host::NowNs();
  card_run.base = intro::card::FindDsp();
  card_run.reset_ns = host::NowNs() - start;
  start = host::NowNs();
  card_run.irq = intro::card::FindIrq(card_run.base);
  card_run.irq_ns = host::NowNs() - start;
  card_run.wrote = intro::card::WriteDsp(card_run.base, 0xE0) &&  // identification
                   intro::card::WriteDsp(card_run.base, 0x5A);
  card_run.read = intro::card::ReadDsp(card_run.base, card_run.answer);
}

TEST(CardServices, PollTheDspThroughItsDelays) {
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  card_run = CardRun{};
  host::RunInMachine(UseTheCard);
  EXPECT_EQ(card_run.base, 0x220);
  EXPECT_GE(card_run.reset_ns, 100'000u);  // about a hundred polls of 22Eh
  EXPECT_EQ(card_run.irq, 7);
  EXPECT_GE(card_run.irq_ns, 18'000u);     // the byte's 8 us, then the interrupt's 10
  EXPECT_TRUE(card_run.wrote);
  EXPECT_TRUE(card_run.read);
  EXPECT_EQ(card_run.answer, 0xA5);
}

}  // namespace
