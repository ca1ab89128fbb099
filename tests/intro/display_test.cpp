// The picture and scope display on the virtual PC, from a load image made
// up in memory: the row table, where each sample's dot goes, the red level
// of colour 0, what a frame puts back, and the end screen.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "intro/data.h"
#include "intro/display.h"
#include "platform/host/machine.h"

namespace {

using intro::Data;

constexpr uint16_t ImageSegment = 0x1000;
constexpr uint8_t PictureByte = 0x21;  // the made-up picture's colour
constexpr uint8_t RowsZeroToNineByte = 0x55;  // what lies under rows 0-9 (module tail)

uint8_t* ScreenAt(uint16_t offset) { return host::At(pc::FarPtr{0xA000, offset}); }
uint8_t* PictureAt(uint16_t offset) {
  return host::At(pc::FarPtr{static_cast<uint16_t>(ImageSegment + intro::layout::PictureParagraph),
                             offset});
}
uint8_t* ImageData(size_t record_offset) {
  return host::At(pc::FarPtr{static_cast<uint16_t>(ImageSegment + intro::layout::DataParagraph),
                             static_cast<uint16_t>(intro::layout::DataRecordOffset + record_offset)});
}

// The picture shows column x in colour 0x21 + x % 3, so a restore that takes
// a byte from the wrong place shows.
uint8_t PictureColour(uint16_t offset) {
  return static_cast<uint8_t>(PictureByte + offset % 320 % 3);
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::RunOptions options;
    options.clock = host::ClockKind::Virtual;
    host::ResetMachine(options);
    for (uint16_t x = 0; x < intro::ScreenColumns; ++x) Data.DotPositions[x] = 0;
    for (uint16_t v = 0; v < intro::SampleRows; ++v) Data.RowOffsets[v] = 0;
    Data.output_ring_start = static_cast<uint16_t>(
        intro::layout::DataRecordOffset + offsetof(intro::DataSegmentRecord, ring_reserve));
    intro::Intro.image_segment = ImageSegment;
    for (uint32_t k = 0; k < intro::ScreenBytes; ++k) {
      *PictureAt(static_cast<uint16_t>(k)) =
          k < intro::PictureFirstByte ? RowsZeroToNineByte : PictureColour(static_cast<uint16_t>(k));
    }
    *PictureAt(0) = 0;
    for (int i = 0; i < intro::PaletteBytes; ++i) {
      *ImageData(offsetof(intro::DataSegmentRecord, PicturePalette) + i) = static_cast<uint8_t>(i % 64);
    }
    for (int i = 0; i < intro::EndScreenBytes; ++i) {
      *ImageData(offsetof(intro::DataSegmentRecord, EndScreen) + i) = static_cast<uint8_t>(i * 7);
    }
    host::RunInMachine(intro::SetUpDisplay);
  }

  void FillRing(uint8_t sample) { std::memset(intro::OutputRing(), sample, 320); }
  static void Frame() { host::RunInMachine(intro::DrawScopeFrame); }

  // The rows of column x that hold colour 15 within the scope's band.
  static int DotRow(uint16_t x) {
    int found = -1;
    for (int row = 0; row < 200; ++row) {
      if (*ScreenAt(static_cast<uint16_t>(row * 320 + x)) == intro::DotColour) {
        if (found >= 0) return -2;  // two dots in one column
        found = row;
      }
    }
    return found;
  }
};

TEST_F(DisplayTest, SetUpShowsThePictureBelowRowTenAndFillsTheRowTable) {
  EXPECT_EQ(host::BdaByte(host::bda::VideoMode), 0x13);
  int wrong_rows_0_9 = 0, wrong_picture = 0;
  for (uint32_t k = 0; k < intro::ScreenBytes; ++k) {
    const uint8_t shown = *ScreenAt(static_cast<uint16_t>(k));
    if (k < intro::PictureFirstByte) wrong_rows_0_9 += shown != 0;
    else wrong_picture += shown != PictureColour(static_cast<uint16_t>(k));
  }
  EXPECT_EQ(wrong_rows_0_9, 0) << "rows 0 to 9 stay colour 0";
  EXPECT_EQ(wrong_picture, 0);
  EXPECT_EQ(std::memcmp(host::DacEntries(),
                        ImageData(offsetof(intro::DataSegmentRecord, PicturePalette)), 768), 0);
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(Data.RowOffsets[v], (36 + v / 2) * 320) << "sample " << v;
  }
}

// Where each sample puts its dot, and the red level it gives colour 0.
TEST_F(DisplayTest, EachSampleHasItsRowAndRedLevel) {
  struct Case {
    uint8_t sample;
    int row;
    uint8_t red;
  };
  const Case cases[] = {{0, 36, 0},     {1, 36, 1},    {63, 67, 63},  {64, 68, 0},
                        {127, 99, 63},  {128, 100, 0}, {129, 100, 1}, {191, 131, 63},
                        {192, 132, 0},  {254, 163, 62}, {255, 163, 63}};
  for (const Case& c : cases) {
    FillRing(c.sample);
    Frame();
    for (uint16_t x : {0, 1, 160, 319}) {
      EXPECT_EQ(DotRow(x), c.row) << "sample " << int{c.sample} << ", column " << x;
    }
    const uint8_t* dac = host::DacEntries();
    EXPECT_EQ(dac[0], c.red) << "sample " << int{c.sample};
    EXPECT_EQ(dac[1], 0);
    EXPECT_EQ(dac[2], 0);
  }
}

TEST_F(DisplayTest, SilenceIsAStraightBlackLineOnRowOneHundred) {
  FillRing(intro::Silence);
  Frame();
  int off_line = 0;
  for (uint32_t k = 0; k < intro::ScreenBytes; ++k) {
    const uint8_t shown = *ScreenAt(static_cast<uint16_t>(k));
    if (k / 320 == 100) {
      off_line += shown != intro::DotColour;
    } else if (k >= intro::PictureFirstByte) {
      off_line += shown != PictureColour(static_cast<uint16_t>(k));
    }
  }
  EXPECT_EQ(off_line, 0);
  EXPECT_EQ(host::DacEntries()[0], 0);
  EXPECT_EQ(*ScreenAt(0), 0) << "the first frame restores byte 0 from the picture's byte 0";
}

// A frame puts back the picture under the previous frame's dots, and a
// column's dot never erases another column's dot of the same frame.
TEST_F(DisplayTest, AFrameRestoresThePreviousDotsFromThePicture) {
  uint8_t* ring = intro::OutputRing();
  for (uint16_t x = 0; x < 320; ++x) ring[x] = static_cast<uint8_t>(x * 13);  // a jagged wave
  Frame();
  for (uint16_t x = 0; x < 320; ++x) ring[x] = static_cast<uint8_t>(255 - x * 13);
  Frame();
  int wrong = 0;
  for (uint16_t x = 0; x < 320; ++x) {
    const int row = 36 + static_cast<uint8_t>(255 - x * 13) / 2;
    wrong += DotRow(x) != row;
    const uint16_t old = static_cast<uint16_t>((36 + static_cast<uint8_t>(x * 13) / 2) * 320 + x);
    if (old / 320 != row) wrong += *ScreenAt(old) != PictureColour(old);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(host::DacEntries()[0], static_cast<uint8_t>(255 - 319 * 13) % 64)
      << "colour 0 ends on the last column's sample";
}

TEST_F(DisplayTest, EndScreenCopiesTheStoredCellsAndPutsTheCursorOnRowTen) {
  host::RunInMachine([] {
    pc::bios::SetVideoMode(3);
    intro::ShowEndScreen();
  });
  EXPECT_EQ(std::memcmp(host::At(pc::FarPtr{0xB800, 0}),
                        ImageData(offsetof(intro::DataSegmentRecord, EndScreen)), 4000), 0);
  EXPECT_EQ(host::BdaByte(host::bda::CursorPositions + 1), 10);  // row
  EXPECT_EQ(host::BdaByte(host::bda::CursorPositions), 0);       // column
}

}  // namespace
