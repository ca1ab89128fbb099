// The direct writers on the virtual PC: the text segment and the snow wait
// on each adapter (the stored screens too), attributes, centred and cut texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/internal.h"
#include "platform/host/machine.h"
#include "tests/viewer/display/reset.h"
#include "viewer/display/fast_write.h"
#include "viewer/screens/stored_screens.h"

namespace {

using display_test::Reset;

// Counts reads of the colour status register and answers as a CGA would,
// a horizontal retrace every few reads.
class StatusCounter : public host::PortDevice {
 public:
  int reads = 0;
  uint8_t In8(uint16_t) override { return (reads++ % 4 == 3) ? 0x01 : 0x00; }
  void Out8(uint16_t, uint8_t) override {}
};

struct Adapted {
  host::Adapter adapter;
  const char* name;
  uint16_t segment;
  bool ega_or_vga;
  bool snow;
};

TEST(Writers, SegmentAndSnowWaitOnEachAdapter) {
  const Adapted cases[] = {
      {host::Adapter::Vga, "VGA", 0xB800, true, false},
      {host::Adapter::Ega, "EGA", 0xB800, true, false},
      {host::Adapter::Cga, "CGA", 0xB800, false, true},
      {host::Adapter::Mda, "MDA", 0xB000, false, false},
  };
  for (const Adapted& k : cases) {
    Reset(k.adapter);
    if (k.adapter != host::Adapter::Mda) {
      EXPECT_EQ(viewer::IsEgaOrVga(), k.ega_or_vga) << k.name;
    }
    viewer::InitFastWrite();
    StatusCounter counter;
    host::AttachPorts(0x3DA, 1, counter);
    viewer::WriteAt(10, 3, 14, 1, "Hi!", 3);
    const uint8_t* cell = host::At(pc::FarPtr{k.segment, (3 - 1) * 160 + (10 - 1) * 2});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cell), 6), std::string("H\x1Ei\x1E!\x1E", 6)) << k.name;
    if (k.snow) {
      EXPECT_GE(counter.reads, 3 * 2) << k.name << ": each cell waits for a retrace";
    } else {
      EXPECT_EQ(counter.reads, 0) << k.name << ": no snow wait";
    }
    // The stored screens go to the same page: the menu's "SPEED:" label,
    // columns 47-52 of row 23.
    viewer::DrawStoredScreen(viewer::MainScreen);
    const uint8_t* label = host::At(pc::FarPtr{k.segment, (23 - 1) * 160 + (47 - 1) * 2});
    std::string chars;
    for (int i = 0; i < 6; ++i) chars += static_cast<char>(label[2 * i]);
    EXPECT_EQ(chars, "SPEED:") << k.name;
    Reset();
  }
}

// The snow wait cell by cell on a CGA: a cell that starts in a blank waits
// it out and then waits for the next horizontal retrace, one that starts in
// a vertical retrace is stored at once, one that starts in the display
// waits for the next retrace. Interrupts stay masked while a cell waits.
class SnowStatus : public host::PortDevice {
 public:
  // What the status register shows at each read, in turn.
  std::vector<uint8_t> pattern;
  std::vector<int> stored_at_read;  // cells already stored when each read came
  bool interrupts_masked_at_every_read = true;
  const uint8_t* cells = nullptr;

  uint8_t In8(uint16_t) override {
    int stored = 0;
    for (int i = 0; i < 3; ++i) stored += cells[2 * i] == 'a' + i;
    stored_at_read.push_back(stored);
    if (host::InterruptsEnabled()) interrupts_masked_at_every_read = false;
    const size_t k = stored_at_read.size() - 1;
    return k < pattern.size() ? pattern[k] : 0x09;  // then any wait ends
  }
  void Out8(uint16_t, uint8_t) override {}
};

TEST(Writers, SnowWaitCellByCell) {
  Reset(host::Adapter::Cga);
  viewer::InitFastWrite();
  SnowStatus status;
  //                blank in progress, display, retrace | vertical | display, retrace
  status.pattern = {0x01, 0x01, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x01};
  status.cells = host::At(pc::FarPtr{0xB800, 4 * 160});
  host::AttachPorts(0x3DA, 1, status);
  viewer::WriteAt(1, 5, 7, 0, "abc", 3);
  EXPECT_EQ(status.stored_at_read, (std::vector<int>{0, 0, 0, 0, 0, 1, 2, 2, 2}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(status.cells), 6), std::string("a\x07" "b\x07" "c\x07", 6));
  EXPECT_TRUE(status.interrupts_masked_at_every_read);
  EXPECT_TRUE(host::InterruptsEnabled()) << "unmasked after the last cell";
  Reset();
}

TEST(Writers, MakeAttributeIsUnmasked) {
  const struct { uint8_t fg, bg, attr; } cases[] = {
      {15, 0, 0x0F}, {0, 7, 0x70}, {15, 9, 0x9F}, {17, 0, 0x11}, {1, 16, 0x01}};
  for (const auto& k : cases) EXPECT_EQ(viewer::MakeAttribute(k.fg, k.bg), k.attr) << int(k.fg) << "," << int(k.bg);
}

int FirstWritten(int row) {
  const uint8_t* line = host::At(pc::FarPtr{0xB800, static_cast<uint16_t>((row - 1) * 160)});
  for (int column = 1; column <= 80; ++column) {
    if (line[(column - 1) * 2] != ' ' || line[(column - 1) * 2 + 1] != 0x07) return column;
  }
  return 0;
}

int LastWritten(int row) {
  const uint8_t* line = host::At(pc::FarPtr{0xB800, static_cast<uint16_t>((row - 1) * 160)});
  for (int column = 80; column >= 1; --column) {
    if (line[(column - 1) * 2] != ' ' || line[(column - 1) * 2 + 1] != 0x07) return column;
  }
  return 0;
}

TEST(Writers, CentredAndCut) {
  const struct { int length; int first, last; } cases[] = {
      {5, 29, 33}, {14, 25, 38}, {15, 25, 39}, {20, 25, 44}, {1, 31, 31}};
  for (const auto& k : cases) {
    Reset();
    viewer::InitFastWrite();
    const std::string text(static_cast<size_t>(k.length), 'x');
    viewer::WriteCentred(25, 38, 17, 15, 0, text.data(), static_cast<uint8_t>(text.size()));
    EXPECT_EQ(FirstWritten(17), k.first) << k.length;
    EXPECT_EQ(LastWritten(17), k.last) << k.length;
  }
  // 100 characters to WriteAt: only the first 80 land.
  Reset();
  viewer::InitFastWrite();
  const std::string hundred(100, 'y');
  viewer::WriteAt(1, 5, 7, 1, hundred.data(), 100);
  EXPECT_EQ(LastWritten(5), 80);
  EXPECT_EQ(FirstWritten(6), 0);
  // An empty text writes nothing.
  viewer::WriteAtAttr(1, 7, 0x1F, "", 0);
  EXPECT_EQ(FirstWritten(7), 0);
}

}  // namespace
