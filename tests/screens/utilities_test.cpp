// The screen utilities on the virtual PC: the fades' frames and their
// pacing by the vertical retrace, the cursor group, and the direct writers
// on each adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "viewer/display/cursor.h"
#include "viewer/display/fast_write.h"
#include "viewer/display/palette.h"

namespace {

void Reset(host::Adapter adapter = host::Adapter::Vga) {
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  options.adapter = adapter;
  host::ResetMachine(options);
}

// ---------------------------------------------------------------- Fades
// Stands in for the DAC write ports and the input status register: counts
// the starts of vertical retrace that the program sees and records each
// upload with the retrace starts seen before it.
class FadeRecorder : public host::PortDevice {
 public:
  struct Frame {
    std::vector<uint8_t> values;
    int retrace_starts_before = 0;
    bool began_at_retrace_start = false;
  };
  std::vector<Frame> frames;
  int retrace_starts = 0;

  uint8_t In8(uint16_t port) override {
    if (port != 0x3DA) return 0xFF;
    // 5 reads outside the retrace, then 3 inside, over and over.
    const bool retrace = reads_++ % 8 >= 5;
    if (retrace && !last_retrace_) ++retrace_starts;
    last_read_started_retrace_ = retrace && !last_retrace_;
    last_retrace_ = retrace;
    return retrace ? 0x08 : 0x00;
  }
  void Out8(uint16_t port, uint8_t value) override {
    if (port == 0x3C8) {
      frames.push_back(Frame{{}, retrace_starts, last_read_started_retrace_});
      EXPECT_EQ(value, 0);
    } else if (port == 0x3C9 && !frames.empty()) {
      frames.back().values.push_back(value);
    }
  }

 private:
  int reads_ = 0;
  bool last_retrace_ = true;  // starts inside a retrace: the fade must wait it out
  bool last_read_started_retrace_ = false;
};

std::vector<FadeRecorder::Frame> Fade(bool in, uint16_t steps, const uint8_t (&palette)[768]) {
  Reset();
  FadeRecorder recorder;
  host::AttachPorts(0x3C8, 2, recorder);
  host::AttachPorts(0x3DA, 1, recorder);
  if (in) viewer::FadeIn(steps, palette); else viewer::FadeOut(steps, palette);
  Reset();  // detaches the recorder
  return recorder.frames;
}

TEST(Fade, ThirtyStepsGiveThirtyOneFramesEachAtARetraceStart) {
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 3 == 0 ? 63 : i % 3 == 1 ? 1 : i % 64);
  const auto frames = Fade(true, 30, palette);
  ASSERT_EQ(frames.size(), 31u);
  for (size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(frames[k].values.size(), 768u) << k;
    EXPECT_TRUE(frames[k].began_at_retrace_start) << "frame " << k;
    EXPECT_EQ(frames[k].retrace_starts_before, static_cast<int>(k) + 1) << "one retrace a frame";
    for (int i = 0; i < 768; ++i) {
      ASSERT_EQ(frames[k].values[i], palette[i] * k / 30) << "frame " << k << " value " << i;
    }
  }
  // The cases a person would pick out: 63 and 1 through the fade.
  const struct { int step; uint8_t of63, of1; } points[] = {
      {0, 0, 0}, {1, 2, 0}, {15, 31, 0}, {29, 60, 0}, {30, 63, 1}};
  for (const auto& p : points) {
    EXPECT_EQ(frames[p.step].values[0], p.of63) << p.step;
    EXPECT_EQ(frames[p.step].values[1], p.of1) << p.step;
  }
  EXPECT_EQ(std::vector<uint8_t>(palette, palette + 768), frames.back().values);
}

TEST(Fade, OutRunsFromThePaletteToBlack) {
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(63 - i % 64);
  const auto frames = Fade(false, 30, palette);
  ASSERT_EQ(frames.size(), 31u);
  EXPECT_EQ(std::vector<uint8_t>(palette, palette + 768), frames.front().values);
  EXPECT_EQ(std::vector<uint8_t>(768, 0), frames.back().values);
  EXPECT_EQ(frames[29].values[0], 63 * 1 / 30);
  // One step: two frames, the ends.
  const auto two = Fade(false, 1, palette);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].values, std::vector<uint8_t>(768, 0));
}

TEST(Fade, NoStepsShowOnlyTheLastFrame) {
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  const auto in = Fade(true, 0, palette);
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].values, std::vector<uint8_t>(palette, palette + 768));
  const auto out = Fade(false, 0, palette);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].values, std::vector<uint8_t>(768, 0));
}

TEST(Fade, ReadPaletteAndTheRealDac) {
  Reset();
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 7) % 64);
  viewer::StartPalette();
  viewer::FadeIn(30, palette);
  EXPECT_EQ(0, std::memcmp(host::DacEntries(), palette, 768));
  uint8_t read[768] = {};
  viewer::ReadPalette(read);
  EXPECT_EQ(0, std::memcmp(read, palette, 768));
  viewer::FadeOut(30, palette);
  EXPECT_EQ(std::vector<uint8_t>(host::DacEntries(), host::DacEntries() + 768), std::vector<uint8_t>(768, 0));
}

// --------------------------------------------------------------- Cursor
uint16_t BiosShape() { return host::BdaWord(host::bda::CursorShape); }

TEST(Cursor, ModesOnColourAndMonochrome) {
  const struct { host::Adapter adapter; uint16_t underline, block; } cases[] = {
      {host::Adapter::Vga, 0x0607, 0x0007},
      {host::Adapter::Ega, 0x0607, 0x0007},
      {host::Adapter::Cga, 0x0607, 0x0007},
      {host::Adapter::Mda, 0x0C0D, 0x000D},
  };
  for (const auto& k : cases) {
    Reset(k.adapter);
    EXPECT_EQ(viewer::IsMonochrome(), k.adapter == host::Adapter::Mda);
    viewer::WriteCursorShape(0x0105);
    viewer::StartCursor();
    EXPECT_EQ(viewer::SavedCursorShape, 0x0105);
    viewer::SetCursor(viewer::CursorUnderline);
    EXPECT_EQ(BiosShape(), k.underline);
    viewer::SetCursor(viewer::CursorBlock);
    EXPECT_EQ(BiosShape(), k.block);
    viewer::SetCursor(viewer::CursorHidden);
    EXPECT_EQ(BiosShape(), 0x2000);
    viewer::SetCursor(4);
    EXPECT_EQ(BiosShape(), 0x2000) << "mode 4 changes nothing";
    viewer::SetCursor(viewer::CursorRestore);
    EXPECT_EQ(BiosShape(), 0x0105);
  }
}

TEST(Cursor, MonochromeColourDefaultIsReadAsTheMonoLines) {
  Reset(host::Adapter::Mda);
  viewer::WriteCursorShape(0x0607);
  EXPECT_EQ(viewer::ReadCursorShape(), 0x0C0D);
  Reset(host::Adapter::Vga);
  viewer::WriteCursorShape(0x0607);
  EXPECT_EQ(viewer::ReadCursorShape(), 0x0607);
}

void HideAndExit() {
  viewer::StartCursor();
  viewer::SetCursor(viewer::CursorHidden);
  pc::Exit(7);
}

TEST(Cursor, RestoredAtExitHoweverTheProgramEnds) {
  Reset();
  viewer::WriteCursorShape(0x0E0F);
  EXPECT_EQ(host::RunInMachine(HideAndExit), 7);
  EXPECT_EQ(BiosShape(), 0x0E0F);
}

// --------------------------------------------------------- Direct writes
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
    Reset();
  }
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
