// The player's use of the ring on the virtual PC: where OutputRing goes in
// its reserve for every physical address the program may load at, and which
// half PollPlayer refills for each DMA position.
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

}  // namespace
