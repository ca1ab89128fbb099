// The SDL window front end under SDL's dummy video and disk audio drivers:
// the sound card player's stream in the audio file, the picture drawn from
// video memory, the DAC and the console font, and the key codes. Skipped
// when SDL cannot start here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/host/sdl/sdl_front_end.h"
#include "tests/support/files.h"

#include <SDL2/SDL.h>

namespace {

uint8_t StreamSample(size_t i) {
  auto v = static_cast<uint8_t>(i % 251);
  return v >= 128 ? static_cast<uint8_t>(v + 1) : v;
}

// The player waits for a key once it has played: give it one.
class TestWindow : public host::SdlFrontEnd {
 public:
  void KeyboardPolledEmpty() override { host::PushKey(0x011B); }
};

TEST(SoundSdl, TheWindowPlaysTheCardsStream) {
  const test_support::TempFolder folder("sound_sdl");
  ASSERT_FALSE(folder.Path().empty());
  const std::string audio_file = folder.Path() + "/audio.raw";
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", audio_file.c_str(), 1);
  // Paced as a sound card is: without pacing the disk driver writes
  // silence as fast as the disk takes it whenever the queue runs dry.
  ::unsetenv("SDL_DISKAUDIODELAY");

  TestWindow window;
  if (!window.Open("sound test")) GTEST_SKIP() << "SDL cannot start here: " << window.Error();
  host::RunOptions options;
  options.front_end = &window;
  options.clock = host::ClockKind::Real;
  options.root = "/";
  options.current_directory = "/";
  int result = host::RunProgram(options);  // ends with the window's Finish
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(window.AudioOpen());  // closed by Finish
  EXPECT_EQ(window.AudioRate(), 22222u);

  const std::vector<uint8_t> bytes = test_support::ReadFile(audio_file);
  // Silence (the lead, gaps) aside, the file is the stream from its start.
  std::vector<uint8_t> heard;
  for (uint8_t b : bytes) {
    if (b != 128) heard.push_back(b);
  }
  EXPECT_GE(heard.size(), 8u * 1024) << "file of " << bytes.size() << " bytes";
  size_t wrong = 0;
  for (size_t i = 0; i < heard.size(); ++i) wrong += heard[i] != StreamSample(i);
  EXPECT_EQ(wrong, 0u);
}

// A window on the virtual PC as it is after power-on (text mode 3).
class SdlScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!window.Open("screen test")) GTEST_SKIP() << "SDL cannot start here: " << window.Error();
    host::RunOptions options;
    options.front_end = &window;
    options.clock = host::ClockKind::Virtual;
    host::ResetMachine(options);
  }
  void TearDown() override { window.Finish(); }

  uint32_t Pixel(int x, int y) const { return window.Canvas()[y * window.CanvasWidth() + x]; }

  // A text cell as drawn: 9 pixels a row, the glyph's bits in the
  // foreground, the rest and the ninth column in the background.
  void ExpectCell(int column, int row, const host::BitmapFont& font, uint8_t character,
                  uint32_t fg, uint32_t bg) const {
    for (int y = 0; y < font.height; ++y) {
      uint8_t bits = font.glyphs[character * font.height + y];
      for (int x = 0; x < 9; ++x) {
        uint32_t want = x < 8 && (bits & (0x80 >> x)) ? fg : bg;
        ASSERT_EQ(Pixel(column * 9 + x, row * font.height + y), want)
            << "glyph " << int{character} << " at " << x << "," << y;
      }
    }
  }

  TestWindow window;
};

constexpr uint32_t Yellow = 0xFFFFFF55, Blue = 0xFF0000AA, Black = 0xFF000000;

TEST_F(SdlScreen, TextCellsThroughTheFontAndTheDac) {
  pc::Poke16(pc::FarPtr{0xB800, (1 * 80 + 2) * 2}, 0x1E41);  // 'A', yellow on blue
  pc::Poke16(pc::FarPtr{0xB800, (1 * 80 + 3) * 2}, 0x9E41);  // the same, blinking
  window.Present(true);
  ASSERT_EQ(window.CanvasWidth(), 720);
  ASSERT_EQ(window.CanvasHeight(), 400);
  host::BitmapFont font;
  std::string error;
  ASSERT_TRUE(host::LoadPsfFont(host::Font8x16Path, font, error)) << error;
  ExpectCell(2, 1, font, 'A', Yellow, Blue);
  ExpectCell(3, 1, font, 'A', Yellow, Blue);  // blink phase on at time 0
  // The cursor (0,0), underline shape 0607h: lines 13-14 of the cell.
  EXPECT_EQ(Pixel(4, 13), 0xFFAAAAAAu);
  EXPECT_EQ(Pixel(4, 12), Black);
  // A DAC change shows: blue (attribute colour 1, DAC entry 1) made red.
  pc::Out8(pc::Port(0x3C8), 1);
  pc::Out8(pc::Port(0x3C9), 63);
  pc::Out8(pc::Port(0x3C9), 0);
  pc::Out8(pc::Port(0x3C9), 0);
  window.Present(true);
  ExpectCell(2, 1, font, 'A', Yellow, 0xFFFF0000);
  // 0.8 s on, blinking text shows its background only and the
  // cursor is off.
  for (int i = 0; i < 800; ++i) host::Wait(1000);
  window.Present(true);
  ExpectCell(3, 1, font, ' ', Yellow, 0xFFFF0000);
  EXPECT_EQ(Pixel(4, 13), Black);
}

TEST_F(SdlScreen, FiftyRowsUseTheEightLineFont) {
  pc::bios::Load8x8Font();
  pc::Poke16(pc::FarPtr{0xB800, (49 * 80 + 79) * 2}, 0x1EB0);  // a shade in the last cell
  pc::Poke16(pc::FarPtr{0xB800, (10 * 80) * 2}, 0x1EC4);       // a line graphic
  window.Present(true);
  ASSERT_EQ(window.CanvasHeight(), 400);
  host::BitmapFont font;
  std::string error;
  ASSERT_TRUE(host::LoadPsfFont(host::Font8x8Path, font, error)) << error;
  ExpectCell(79, 49, font, 0xB0, Yellow, Blue);
  // C4h (a horizontal line) runs on through the ninth column.
  for (int y = 0; y < 8; ++y) {
    uint8_t bits = font.glyphs[0xC4 * 8 + y];
    EXPECT_EQ(Pixel(8, 80 + y), bits & 1 ? Yellow : Blue) << y;
  }
}

TEST_F(SdlScreen, Mode13hThroughTheDac) {
  pc::bios::SetVideoMode(0x13);
  pc::Poke8(pc::FarPtr{0xA000, 0}, 1);
  pc::Poke8(pc::FarPtr{0xA000, 63999}, 14);
  window.Present(true);
  ASSERT_EQ(window.CanvasWidth(), 320);
  ASSERT_EQ(window.CanvasHeight(), 200);
  EXPECT_EQ(Pixel(0, 0), Blue);
  EXPECT_EQ(Pixel(319, 199), Yellow);
  EXPECT_EQ(Pixel(1, 0), Black);
  pc::Out8(pc::Port(0x3C8), 14);
  pc::Out8(pc::Port(0x3C9), 0);
  pc::Out8(pc::Port(0x3C9), 32);
  pc::Out8(pc::Port(0x3C9), 63);
  window.Present(true);
  EXPECT_EQ(Pixel(319, 199), 0xFF0082FFu);  // 6-bit 32 is 8-bit 130
}

TestWindow* closing_window = nullptr;

void CloseTwice() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  closing_window->PollInput();
  // The first close is the break key: 0040:0071 bit 7 and the key 0000h.
  EXPECT_NE(host::BdaByte(host::bda::BreakFlag) & 0x80, 0);
  EXPECT_EQ(pc::bios::ReadKey(), 0x0000);
  SDL_PushEvent(&event);
  closing_window->PollInput();  // the second ends the run
  ADD_FAILURE() << "the run went on after a second close";
}

TEST_F(SdlScreen, ClosingTheWindowIsTheBreakKeyThenTheEnd) {
  closing_window = &window;
  EXPECT_EQ(host::RunInMachine(CloseTwice), 255);
}

TEST(SdlKeys, WhatEndsTheLastScreen) {
  struct Case {
    int32_t key;
    bool repeat;
    bool ends;
  };
  const Case cases[] = {
      {'a', false, true},          {SDLK_RETURN, false, true},  {SDLK_ESCAPE, false, true},
      {SDLK_SPACE, false, true},   {SDLK_F1, false, true},      {'a', true, false},
      {SDLK_LALT, false, false},   {SDLK_RSHIFT, false, false}, {SDLK_LCTRL, false, false},
      {SDLK_LGUI, false, false},   {SDLK_CAPSLOCK, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::KeyEndsTheLastScreen(c.key, c.repeat), c.ends) << c.key << " " << c.repeat;
  }
}

TEST(SdlKeys, BiosCodes) {
  struct Case {
    int32_t key;
    uint16_t modifiers;
    uint16_t code;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, 0, 0x011B}, {SDLK_RETURN, 0, 0x1C0D}, {SDLK_UP, 0, 0x4800},
      {SDLK_DOWN, 0, 0x5000},   {SDLK_LEFT, 0, 0x4B00},   {SDLK_RIGHT, 0, 0x4D00},
      {SDLK_F1, 0, 0x3B00},     {SDLK_F10, 0, 0x4400},    {SDLK_BACKSPACE, 0, 0x0E08},
      {'a', KMOD_LCTRL, 0x1E01}, {'x', KMOD_LALT, 0x2D00}, {'1', KMOD_LALT, 0x7800},
      {'a', 0, 0},              {'7', KMOD_LSHIFT, 0},     // characters come as text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::BiosCodeOfKey(c.key, c.modifiers), c.code) << c.key;
  }
}

// The window opens whole on the desktop: 960x720 where that leaves room,
// else 4:3 within nine tenths of the usable area (a laptop's 1366x768 less
// its panel, a small screen).
TEST(SdlPicture, TheFirstWindowFitsTheDesktop) {
  struct Case {
    int usable_w, usable_h, width, height;
  };
  const Case cases[] = {
      {1920, 1080, 960, 720}, {1280, 1024, 960, 720}, {1366, 741, 888, 666},
      {800, 600, 720, 540},   {640, 480, 576, 432},   {2000, 500, 600, 450},
      {0, 0, 960, 720},  // not known
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    host::FirstWindowSize(c.usable_w, c.usable_h, width, height);
    EXPECT_EQ(width, c.width) << c.usable_w << "x" << c.usable_h;
    EXPECT_EQ(height, c.height) << c.usable_w << "x" << c.usable_h;
  }
}

// The picture in the window: the largest centred 4:3 rectangle on black,
// each source pixel a block of whole pixels, blends only where two
// neighbouring source pixels meet.
TEST(SdlPicture, ScaledEvenlyIntoTheLargest4To3Rectangle) {
  // Mode 13h: red all or nothing by row (so a blend of two rows is never
  // mistaken for either), green the row, blue the column.
  constexpr int W = 320, H = 200;
  std::vector<uint32_t> picture(W * H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      picture[y * W + x] = 0xFF000000u | (y & 1 ? 0xFF0000u : 0u) | uint32_t(y) << 8 | (x & 0xFF);
    }
  }
  struct Case {
    int out_w, out_h;
    int left, top, width, height;  // the picture's rectangle
  };
  const Case cases[] = {
      {960, 720, 0, 0, 960, 720},     // the window as it opens
      {1280, 720, 160, 0, 960, 720},  // wider: bars left and right
      {640, 720, 0, 120, 640, 480},   // taller: bars above and below
      {320, 240, 0, 0, 320, 240},
      {200, 100, 33, 0, 133, 100},    // smaller than the picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
    host::PictureScaler scaler;
    std::vector<uint32_t> out(c.out_w * c.out_h, 0x12345678u);
    host::ScalePicture(picture.data(), W, H, out.data(), c.out_w, c.out_h, scaler);
    int outside_not_black = 0;
    for (int y = 0; y < c.out_h; ++y) {
      for (int x = 0; x < c.out_w; ++x) {
        bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
        if (!inside && out[y * c.out_w + x] != 0xFF000000u) ++outside_not_black;
      }
    }
    EXPECT_EQ(outside_not_black, 0);
    if (c.height >= H) {  // enlarged: the corners are the picture's own
      EXPECT_EQ(out[c.top * c.out_w + c.left], picture[0]);
      EXPECT_EQ(out[(c.top + c.height - 1) * c.out_w + c.left + c.width - 1], picture[W * H - 1]);
    }
  }

  // At 960x720 every column is one source column three times over; each
  // source row shows in 2 to 4 whole rows, with at most one blended
  // row between two of them.
  host::PictureScaler scaler;
  std::vector<uint32_t> out(960 * 720);
  host::ScalePicture(picture.data(), W, H, out.data(), 960, 720, scaler);
  std::vector<int> whole_rows(H, 0);
  int blended_run = 0;
  for (int y = 0; y < 720; ++y) {
    const uint32_t* row = &out[y * 960];
    int source_row = -1;
    for (int sy = 0; sy < H && source_row < 0; ++sy) {
      bool same = true;
      for (int x = 0; x < 960 && same; ++x) same = row[x] == picture[sy * W + x / 3];
      if (same) source_row = sy;
    }
    if (source_row >= 0) {
      ++whole_rows[source_row];
      blended_run = 0;
    } else {
      ASSERT_LT(++blended_run, 2) << "row " << y;
    }
  }
  for (int sy = 0; sy < H; ++sy) {
    EXPECT_GE(whole_rows[sy], 2) << "source row " << sy;
    EXPECT_LE(whole_rows[sy], 4) << "source row " << sy;
  }
}

}  // namespace
