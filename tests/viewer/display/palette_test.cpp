// The fades on the virtual PC: their frames, their pacing by the vertical
// retrace, and the whole viewer's four fades on the machine's own 70 Hz
// retrace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "tests/viewer/display/reset.h"
#include "viewer/display/palette.h"
#include "viewer/menu.h"
#include "viewer/screens/stored_screens.h"

namespace {

using display_test::Reset;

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
  uint8_t* page = host::At(viewer::TextPage());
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
  ASSERT_TRUE(host::MountDriveC(VIEWER_FIXTURES "/paths"));
  ASSERT_TRUE(host::SetDosCurrentDirectory(VIEWER_FIXTURES "/paths"));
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

}  // namespace
