// The built ZELPIX.EXE byte by byte: the MZ header, its relocations, the
// module, the zero bytes and the picture's rows at their places, and the
// data segment's stored items in order with their contents.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "intro/data.h"
#include "intro_layout.h"
#include "tests/support/files.h"

namespace {

namespace layout = intro::layout;
using intro::DataSegmentRecord;
using test_support::ReadFile;

class ExeLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = ReadFile(ZELPIX_EXE);
    ASSERT_GT(exe_.size(), DataFile() + sizeof(DataSegmentRecord)) << ZELPIX_EXE;
  }
  uint16_t Word(size_t at) const { return static_cast<uint16_t>(exe_[at] | exe_[at + 1] << 8); }
  static size_t DataFile() { return layout::HeaderBytes + layout::DataParagraph * 16u; }
  // Bytes of the stored data record at `field`.
  const uint8_t* Record(size_t field) const {
    return exe_.data() + DataFile() + layout::DataRecordOffset + field;
  }
  std::string RecordText(size_t field, size_t bytes) const {
    return std::string(reinterpret_cast<const char*>(Record(field)), bytes);
  }
  static bool AllZero(const uint8_t* at, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
      if (at[i] != 0) return false;
    }
    return true;
  }
  std::vector<uint8_t> exe_;
};

TEST_F(ExeLayout, HeaderFields) {
  EXPECT_EQ(exe_[0], 'M');
  EXPECT_EQ(exe_[1], 'Z');
  const size_t pages = (exe_.size() + 511) / 512;
  EXPECT_EQ(Word(2), exe_.size() % 512);  // bytes in the last page
  EXPECT_EQ(Word(4), pages);
  EXPECT_EQ(Word(8), 32) << "header of 32 paragraphs";
  EXPECT_EQ(Word(0x0C), 0xFFFF) << "maximum extra memory";
  EXPECT_EQ(Word(0x12), 0) << "checksum";
  EXPECT_EQ(Word(0x14), 0) << "IP";
  EXPECT_EQ(Word(0x16), 0) << "CS";
  EXPECT_EQ(Word(0x18), 0x3E) << "relocation table";
  EXPECT_EQ(Word(0x1A), 0) << "overlay";
  // SS is the data segment (the start-up code keeps its stack on top of it),
  // and the minimum extra memory covers the data segment's memory past the
  // file: at least what the stack needs.
  EXPECT_EQ(Word(0x0E), layout::DataParagraph);
  const uint32_t stored = static_cast<uint32_t>(exe_.size() - DataFile());
  EXPECT_GE(uint32_t{Word(0x0A)} * 16 + stored, uint32_t{Word(0x10)});
  EXPECT_GE(Word(0x10), stored + 1024) << "SP above the stored part and a 1 KB stack";
  EXPECT_TRUE(AllZero(exe_.data() + 0x1C, 0x3E - 0x1C));
}

// Every relocation is a code word holding a paragraph of the load image:
// the data segment's (the start-up code's) or one of the layout's.
TEST_F(ExeLayout, RelocationsPointAtSegmentWordsInTheCode) {
  const uint16_t count = Word(6);
  ASSERT_GE(count, 1);
  ASSERT_LE(0x3E + count * 4u, layout::HeaderBytes);
  int data_words = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t offset = Word(0x3E + i * 4u);
    const uint16_t segment = Word(0x3E + i * 4u + 2);
    EXPECT_EQ(segment, 0) << "in the code segment";
    ASSERT_LT(offset + 2u, layout::CodeBytes);
    const uint16_t value = Word(layout::HeaderBytes + offset);
    EXPECT_TRUE(value == layout::DataParagraph || value == layout::PictureParagraph) << value;
    data_words += value == layout::DataParagraph;
  }
  EXPECT_GE(data_words, 1);
  EXPECT_TRUE(AllZero(exe_.data() + 0x3E + count * 4u, layout::HeaderBytes - 0x3E - count * 4u));
}

TEST_F(ExeLayout, ModuleZerosAndPictureRowsAtTheirPlaces) {
  EXPECT_EQ(layout::ModuleFileOffset, layout::HeaderBytes + layout::CodeBytes);
  EXPECT_EQ(layout::ModuleFileOffset % 16, 0u);
  std::vector<uint8_t> module = ReadFile(MODULE_FILE);
  std::vector<uint8_t> picture = ReadFile(PICTURE_FILE);
  ASSERT_EQ(module.size(), 55586u);
  ASSERT_EQ(picture.size(), 60800u);
  const size_t module_at = layout::ModuleFileOffset;
  EXPECT_EQ(std::memcmp(exe_.data() + module_at, module.data(), module.size()), 0);
  EXPECT_NE(exe_[layout::HeaderBytes], 0) << "the entry is the code's first byte";

  // PictureBuffer: byte k is screen byte k. Its rows 0 to 9 lie over what
  // follows the module, zeros only, so byte 0 (the one the scope's first
  // frame reads) is 0.
  const size_t picture_at = layout::HeaderBytes + layout::PictureParagraph * 16u;
  const size_t module_end = module_at + module.size();
  EXPECT_EQ(picture_at, (module_end + 15) / 16 * 16) << "on the paragraph after the module";
  EXPECT_EQ(exe_[picture_at], 0);
  EXPECT_TRUE(AllZero(exe_.data() + module_end, picture_at + 3200 - module_end));
  EXPECT_EQ(std::memcmp(exe_.data() + picture_at + 3200, picture.data(), picture.size()), 0);
  EXPECT_EQ(picture_at + 64000, DataFile()) << "the data segment follows PictureBuffer";
}

TEST_F(ExeLayout, DataSegmentItemsInOrder) {
  EXPECT_TRUE(AllZero(exe_.data() + DataFile(), layout::DataRecordOffset)) << "the guard";
  EXPECT_EQ(RecordText(0, 24), "Thankyou to Quendrix.\n\r$");
  EXPECT_EQ(RecordText(24, 22), "EXE File corrupted.\n\r$");
  EXPECT_EQ(RecordText(46, 40), "Sound Blaster not found or IRQ error.\n\r$");
  EXPECT_EQ(RecordText(86, 46), "Sound Blaster found at Address 2x0h, IRQ x.\n\r$");
  EXPECT_EQ(RecordText(132, 11), std::string("zelpix.exe", 11));
  EXPECT_TRUE(AllZero(Record(143), 4 + 640 + 512)) << "PSP, size, DotPositions, RowOffsets";
  std::vector<uint8_t> palette = ReadFile(PALETTE_FILE);
  std::vector<uint8_t> end_screen = ReadFile(ENDSCREEN_FILE);
  ASSERT_EQ(palette.size(), 768u);
  ASSERT_EQ(end_screen.size(), 4000u);
  EXPECT_EQ(std::memcmp(Record(1299), palette.data(), 768), 0);
  EXPECT_EQ(std::memcmp(Record(2067), end_screen.data(), 4000), 0);
  // Padding, CardPort, CardIrq, the player's words, the ring's reserve,
  // the file handle, LoadFailed and the module header buffer: all zero.
  EXPECT_TRUE(AllZero(Record(6067), 1 + 2 + 2 + 12 + 4096 + 2 + 2 + 1084));
  EXPECT_EQ(sizeof(DataSegmentRecord), 6067u + 1 + 2 + 2 + 12 + 4096 + 2 + 2 + 1084);
}

}  // namespace
