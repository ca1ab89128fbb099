// The screen utilities on the virtual PC: the fades' frames and their
// pacing by the vertical retrace, the cursor group, and the direct writers
// on each adapter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/internal.h"
#include "platform/host/machine.h"
#include "viewer/display/cursor.h"
#include "viewer/display/fast_write.h"
#include "viewer/display/palette.h"
#include "viewer/menu.h"
#include "viewer/screens/stored_screens.h"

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

// The longest fade the signed step counters allow ends, with all its frames.
class FrameCounter : public host::PortDevice {
 public:
  int frames = 0;
  std::vector<uint8_t> last;
  uint8_t In8(uint16_t) override { return static_cast<uint8_t>(reads_++ % 2 == 0 ? 0x00 : 0x08); }
  void Out8(uint16_t port, uint8_t value) override {
    if (port == 0x3C8) {
      // A fade that never ends would run on here: stop it well past its last frame.
      if (++frames > 40000) pc::Exit(99);
      last.clear();
    } else if (port == 0x3C9) {
      last.push_back(value);
    }
  }

 private:
  int reads_ = 0;
};

uint8_t long_fade_palette[768];
void LongestFadeIn() { viewer::FadeIn(32767, long_fade_palette); }
void LongestFadeOut() { viewer::FadeOut(32767, long_fade_palette); }

TEST(Fade, TheLongestFadeEnds) {
  uint8_t (&palette)[768] = long_fade_palette;
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  for (bool in : {true, false}) {
    Reset();
    FrameCounter counter;
    host::AttachPorts(0x3C8, 2, counter);
    host::AttachPorts(0x3DA, 1, counter);
    EXPECT_EQ(host::RunInMachine(in ? LongestFadeIn : LongestFadeOut), 0) << (in ? "in" : "out");
    EXPECT_EQ(counter.frames, 32768) << (in ? "in" : "out");
    EXPECT_EQ(counter.last, in ? std::vector<uint8_t>(palette, palette + 768) : std::vector<uint8_t>(768, 0));
    Reset();
  }
}

// The whole viewer, start to Esc, on the virtual PC's own 70 Hz retrace:
// four fades of 31 uploads, each begun just after a retrace has started and
// one frame after the one before; the menu frame is drawn before the first
// fade-in, the closing screen before the second.
class DacRecorder : public host::PortDevice {
 public:
  struct Upload {
    uint64_t at_ns;
    std::vector<uint8_t> values;
    std::string row15;  // what row 15 of the text page showed
  };
  std::vector<Upload> uploads;
  uint8_t entries[768];

  DacRecorder() { std::memcpy(entries, host::DacEntries(), 768); }
  uint8_t In8(uint16_t port) override {
    if (port != 0x3C9) return 0;
    const uint8_t v = entries[read_];
    read_ = (read_ + 1) % 768;
    return v;
  }
  void Out8(uint16_t port, uint8_t value) override {
    if (port == 0x3C7) read_ = value * 3;
    if (port == 0x3C8) {
      write_ = value * 3;
      const uint8_t* page = host::At(pc::FarPtr{0xB800, 14 * 160});
      std::string row;
      for (int c = 0; c < 80; ++c) row += static_cast<char>(page[2 * c]);
      uploads.push_back(Upload{host::NowNs(), {}, row});
    }
    if (port == 0x3C9) {
      entries[write_] = value;
      write_ = (write_ + 1) % 768;
      if (!uploads.empty()) uploads.back().values.push_back(value);
    }
  }

 private:
  int read_ = 0;
  int write_ = 0;
};

class EscFrontEnd : public host::NullFrontEnd {
 public:
  void KeyboardPolledEmpty() override {
    if (!sent_) host::PushKey(0x011B);
    sent_ = true;
  }

 private:
  bool sent_ = false;
};

void RunTheViewer() { viewer::RunViewer(); }

// Row 15 of a stored screen drawn on a cleared page.
std::string Row15Of(const viewer::CrunchedScreen& screen) {
  Reset();
  uint8_t* page = host::At(viewer::ColourTextPage);
  for (int i = 0; i < 4000; i += 2) page[i] = ' ';
  viewer::DrawStoredScreen(screen);
  std::string row;
  for (int c = 0; c < 80; ++c) row += static_cast<char>(page[14 * 160 + 2 * c]);
  return row;
}

TEST(Fade, WholeViewerFadesOnTheRetrace) {
  EscFrontEnd front_end;
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  options.front_end = &front_end;
  host::ResetMachine(options);
  host::ResetDos();
  ASSERT_TRUE(host::MountDriveC(SCREENS_FIXTURES "/paths"));
  ASSERT_TRUE(host::SetDosCurrentDirectory(SCREENS_FIXTURES "/paths"));
  uint8_t start[768];
  std::memcpy(start, host::DacEntries(), 768);
  DacRecorder dac;
  host::AttachPorts(0x3C7, 3, dac);
  EXPECT_EQ(host::RunInMachine(RunTheViewer), 0);
  Reset();

  ASSERT_EQ(dac.uploads.size(), 4u * 31);
  // One frame at 70 Hz, and where in it the retrace starts (line 412 of 449).
  const double frame_ns = 1e9 / 70;
  const double retrace_ns = frame_ns * 412 / 449;
  for (size_t k = 0; k < dac.uploads.size(); ++k) {
    const DacRecorder::Upload& u = dac.uploads[k];
    const int fade = static_cast<int>(k / 31);
    const int frame = static_cast<int>(k % 31);
    const int step = fade % 2 == 0 ? 30 - frame : frame;  // out, in, out, in
    ASSERT_EQ(u.values.size(), 768u) << k;
    for (int i = 0; i < 768; ++i) ASSERT_EQ(u.values[i], start[i] * step / 30) << "upload " << k << " value " << i;
    const double into_frame = std::fmod(static_cast<double>(u.at_ns), frame_ns);
    EXPECT_GE(into_frame, retrace_ns - 1) << "upload " << k;
    EXPECT_LT(into_frame, retrace_ns + 5000) << "upload " << k << ": within 5 us of the retrace start";
    if (frame > 0) {
      const double gap = static_cast<double>(u.at_ns - dac.uploads[k - 1].at_ns);
      EXPECT_NEAR(gap, frame_ns, 5000) << "upload " << k << ": one retrace after the one before";
    }
  }
  const std::string menu = Row15Of(viewer::MainScreen), closing = Row15Of(viewer::ClosingScreen);
  EXPECT_EQ(dac.uploads[0].row15, dac.uploads[30].row15) << "the screen stays while it fades out";
  for (int k = 31; k < 93; ++k) EXPECT_EQ(dac.uploads[k].row15, menu) << "upload " << k;
  for (int k = 93; k < 124; ++k) EXPECT_EQ(dac.uploads[k].row15, closing) << "upload " << k;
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
  viewer::StartCursor();
  EXPECT_EQ(viewer::SavedCursorShape, 0x0C0D) << "and that is the shape put back at exit";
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
