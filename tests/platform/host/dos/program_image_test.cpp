// The virtual PC's loader of a program's own MZ file: the load image in a
// block of its own, relocated to it, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "tests/support/files.h"

namespace {

// A 32-byte header with one relocation (the word at image offset 0x12 of
// segment 1, i.e. byte 0x22), then 80 image bytes.
std::vector<uint8_t> SmallExe() {
  std::vector<uint8_t> exe(32 + 80, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    exe[at] = static_cast<uint8_t>(v);
    exe[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  exe[0] = 'M';
  exe[1] = 'Z';
  put16(2, static_cast<uint16_t>(exe.size() % 512));
  put16(4, 1);      // pages
  put16(6, 1);      // relocations
  put16(8, 2);      // header paragraphs
  put16(10, 4);     // min extra
  put16(24, 0x1C);  // table
  put16(0x1C, 0x12);
  put16(0x1E, 1);
  for (size_t i = 0; i < 80; ++i) exe[32 + i] = static_cast<uint8_t>(i + 1);
  put16(32 + 0x22, 0x0003);  // a paragraph of the image: 3
  return exe;
}

struct Loaded {
  uint16_t segment;
  uint16_t again;
};
Loaded loaded;

class ImageLoader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.empty()); }

  void Write(const std::vector<uint8_t>& bytes) { test_support::WriteFile(folder_ + "/OWN.EXE", bytes); }
  void Load() {
    host::RunOptions options;
    options.clock = host::ClockKind::Virtual;
    host::ResetMachine(options);
    host::ResetDos();
    ASSERT_TRUE(host::MountDriveC("/"));
    ASSERT_TRUE(host::SetDosCurrentDirectory(folder_.c_str()));
    host::RunInMachine([] {
      loaded.segment = pc::LoadImageSegment("own.exe");
      loaded.again = pc::LoadImageSegment("own.exe");
    });
  }
  test_support::TempFolder temp_{"intro_image"};
  const std::string& folder_ = temp_.Path();
};

TEST_F(ImageLoader, LoadsAndRelocatesTheImageOnce) {
  Write(SmallExe());
  Load();
  ASSERT_NE(loaded.segment, 0);
  EXPECT_EQ(loaded.again, loaded.segment);
  const uint8_t* image = host::At(pc::FarPtr{loaded.segment, 0});
  for (int i = 0; i < 80; ++i) {
    if (i == 0x22 || i == 0x23) continue;
    EXPECT_EQ(image[i], i + 1) << i;
  }
  EXPECT_EQ(image[0x22] | image[0x23] << 8, loaded.segment + 3);
}

TEST_F(ImageLoader, RefusesWhatIsNoLoadableImage) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"not MZ", [](std::vector<uint8_t>& e) { e[0] = 'X'; }},
      {"shorter than its header says", [](std::vector<uint8_t>& e) { e.resize(60); }},
      {"relocation outside the image", [](std::vector<uint8_t>& e) { e[0x1E] = 0x40; }},
      {"header only", [](std::vector<uint8_t>& e) { e.resize(20); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> exe = SmallExe();
    c.spoil(exe);
    Write(exe);
    Load();
    EXPECT_EQ(loaded.segment, 0) << c.what;
  }
  std::filesystem::remove(folder_ + "/OWN.EXE");
  Load();
  EXPECT_EQ(loaded.segment, 0) << "no file";
}

}  // namespace
