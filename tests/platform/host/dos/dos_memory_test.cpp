// The DOS memory block chain: first fit, splitting and joining, errors.
#include <gtest/gtest.h>

#include "platform/host/dos/dos_memory.h"
#include "platform/host/machine.h"

namespace {

namespace mem = host::dosmem;
using pc::dos::Allocate;
using pc::dos::Free;
using pc::dos::Resize;

constexpr uint16_t Psp = 0x0800;
constexpr uint16_t End = 0xA000;

class Blocks : public ::testing::Test {
 protected:
  void SetUp() override { mem::Reset(Psp - 1, Psp, 0x10, End); }
  static constexpr uint16_t FirstFree = Psp + 0x10 + 1;  // after its control block
  static constexpr uint16_t AllFree = End - (Psp + 0x10) - 1;
};

TEST_F(Blocks, AllocateSplitsFirstFitAndReportsTheLargest) {
  auto a = Allocate(0x10);
  ASSERT_TRUE(a.Ok());
  EXPECT_EQ(a.value, FirstFree);
  auto b = Allocate(0x10);
  EXPECT_EQ(b.value, FirstFree + 0x11);
  auto too_big = Allocate(0xFFFF);
  EXPECT_EQ(too_big.error, pc::dos::NotEnoughMemory);
  EXPECT_EQ(too_big.value, AllFree - 2 * 0x11);
  // The freed first block is found first again, and neighbours join.
  EXPECT_TRUE(Free(static_cast<uint16_t>(a.value)).Ok());
  EXPECT_EQ(Allocate(0x08).value, FirstFree);
  EXPECT_TRUE(Free(static_cast<uint16_t>(FirstFree)).Ok());
  EXPECT_TRUE(Free(static_cast<uint16_t>(b.value)).Ok());
  EXPECT_EQ(Allocate(0xFFFF).value, AllFree);
  EXPECT_EQ(Allocate(AllFree).value, FirstFree);
}

TEST_F(Blocks, ErrorsForSegmentsThatAreNoBlock) {
  auto a = Allocate(0x10);
  EXPECT_EQ(Free(static_cast<uint16_t>(a.value + 1)).error, mem::InvalidBlock);
  EXPECT_EQ(Resize(static_cast<uint16_t>(a.value + 1), 4).error, mem::ChainDestroyed);
  // DOSBox frees a free block again without complaint.
  EXPECT_TRUE(Free(static_cast<uint16_t>(a.value)).Ok());
  EXPECT_TRUE(Free(static_cast<uint16_t>(a.value)).Ok());
}

TEST_F(Blocks, ResizeGrowsIntoFreeSpaceShrinksAndFailsWithTheLimit) {
  auto a = Allocate(0x10);
  auto b = Allocate(0x10);
  // a is boxed in by b: it cannot grow, and says how big it can be.
  auto grow = Resize(static_cast<uint16_t>(a.value), 0xFFFF);
  EXPECT_EQ(grow.error, pc::dos::NotEnoughMemory);
  EXPECT_EQ(grow.value, 0x10u);
  EXPECT_EQ(Allocate(0xFFFF).value, AllFree - 2 * 0x11);  // nothing was lost
  // b grows to the end, then shrinks and gives the rest back.
  EXPECT_TRUE(Resize(static_cast<uint16_t>(b.value), AllFree - 0x11).Ok());
  EXPECT_EQ(Resize(static_cast<uint16_t>(b.value), AllFree - 0x10).value, AllFree - 0x11u);
  EXPECT_EQ(Allocate(1).error, pc::dos::NotEnoughMemory);
  EXPECT_TRUE(Resize(static_cast<uint16_t>(b.value), 0x20).Ok());
  EXPECT_EQ(Allocate(0xFFFF).value, AllFree - 0x11 - 0x21);
  // The program's own block (its PSP) resizes like any other.
  EXPECT_EQ(Resize(Psp, 0x40).error, pc::dos::NotEnoughMemory);
}

TEST_F(Blocks, ABrokenChainIsReported) {
  auto a = Allocate(0x10);
  host::Memory()[(a.value - 1) << 4] = 'X';
  EXPECT_EQ(Allocate(0x8000).error, mem::ChainDestroyed);
  EXPECT_EQ(Free(static_cast<uint16_t>(a.value)).error, mem::ChainDestroyed);
}

}  // namespace

// The machine library runs a program; these tests run none.
void pc::ProgramMain() {}
