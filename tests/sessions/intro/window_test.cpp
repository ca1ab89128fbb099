// The intro as the Linux window program runs it, under SDL's dummy video and
// disk audio drivers: the music reaches the audio device, closing the window
// ends the intro as a key does (exit code 0, end screen), and the end
// screen's rows above the cursor are what the terminal is left with; a
// failed start leaves no screen.
// Skipped when SDL cannot start here.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "intro/song_libxmp.h"
#include "platform/host/machine.h"
#include "platform/host/sdl/sdl_front_end.h"
#include "tests/support/files.h"

namespace {

using test_support::ReadFile;

// The first `count` samples of the module that are not 128, as libxmp
// plays it for the intro.
std::vector<uint8_t> MusicHeard(size_t count) {
  std::vector<uint8_t> module = ReadFile(MODULE_FILE);
  xmp_context context = xmp_create_context();
  EXPECT_EQ(xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size())), 0);
  intro::StartLibxmpPlayer(context, 22000);
  std::vector<uint8_t> heard;
  uint8_t buffer[1024];
  while (heard.size() < count) {
    xmp_play_buffer(context, buffer, sizeof buffer, 0);
    for (uint8_t b : buffer) {
      if (b != 128 && heard.size() < count) heard.push_back(b);
    }
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return heard;
}

// The bytes of a sound file that are not silence (128).
size_t SoundHeard(const std::string& path) {
  const std::vector<uint8_t> samples = ReadFile(path);
  return static_cast<size_t>(std::count_if(samples.begin(), samples.end(), [](uint8_t b) { return b != 128; }));
}

// Once the audio device has written `enough` bytes of music to its file,
// the person closes the window (at the latest after a minute, however slow
// the machine).
class ClosedWindow : public host::SdlFrontEnd {
 public:
  ClosedWindow(std::string audio_file, size_t enough) : audio_file_(std::move(audio_file)), enough_(enough) {}

  void KeyboardPolledEmpty() override {
    const auto now = std::chrono::steady_clock::now();
    if (polls_++ == 0) first_poll_ = last_look_ = now;
    if (closed_ || now - last_look_ < std::chrono::milliseconds(20)) return;
    last_look_ = now;
    if (SoundHeard(audio_file_) < enough_ && now - first_poll_ < std::chrono::seconds(60)) return;
    closed_ = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }

 private:
  std::string audio_file_;
  size_t enough_;
  long polls_ = 0;
  bool closed_ = false;
  std::chrono::steady_clock::time_point first_poll_;
  std::chrono::steady_clock::time_point last_look_;
};

std::string WithoutEscapes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
      continue;  // the final letter too
    }
    out += text[i];
  }
  return out;
}

std::string Alphanumerics(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

TEST(IntroWindow, PlaysUntilTheWindowClosesThenLeavesTheEndScreen) {
  const test_support::TempFolder folder("intro_window");
  const std::string& root = folder.Path();
  ASSERT_FALSE(root.empty());
  test_support::WriteFile(root + "/ZELPIX.EXE", ReadFile(ZELPIX_EXE));
  const std::string audio_file = root + "/audio.raw";
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", audio_file.c_str(), 1);
  ::unsetenv("SDL_DISKAUDIODELAY");  // paced as a card plays

  constexpr size_t MusicCompared = 4096;
  ClosedWindow window(audio_file, MusicCompared);
  if (!window.Open("intro test")) GTEST_SKIP() << "SDL cannot start here: " << window.Error();
  host::RunOptions options;
  options.front_end = &window;
  options.clock = host::ClockKind::Real;
  options.root = "/";
  options.current_directory = root.c_str();
  EXPECT_EQ(host::RunProgram(options), 0) << "the close is a keystroke to the intro";
  EXPECT_EQ(window.AudioRate(), 22222u);

  // Silence aside (the ring's first half, the device's lead), the device
  // got the module from its start.
  std::vector<uint8_t> heard;
  for (uint8_t b : ReadFile(audio_file)) {
    if (b != 128) heard.push_back(b);
  }
  ASSERT_GE(heard.size(), MusicCompared);
  const std::vector<uint8_t> music = MusicHeard(MusicCompared);
  EXPECT_TRUE(std::equal(music.begin(), music.end(), heard.begin()));

  // The end screen with the cursor on row 10: rows 0 to 9 stay in the terminal.
  const std::string lines = host::TextAboveCursor(host::ColourDepth::Direct24);
  const std::vector<uint8_t> end_screen = ReadFile(ENDSCREEN_FILE);
  ASSERT_EQ(end_screen.size(), 4000u);
  const std::string plain = WithoutEscapes(lines);
  size_t at = 0;
  for (int row = 0; row < 10; ++row) {
    const size_t line_end = plain.find("\r\n", at);
    ASSERT_NE(line_end, std::string::npos) << "row " << row;
    std::string stored;
    for (int column = 0; column < 80; ++column) stored += static_cast<char>(end_screen[(row * 80 + column) * 2]);
    EXPECT_EQ(Alphanumerics(plain.substr(at, line_end - at)), Alphanumerics(stored)) << "row " << row;
    at = line_end + 2;
  }
  EXPECT_EQ(at, plain.size()) << "nothing below the cursor's row";
  EXPECT_FALSE(host::BlankTextScreen()) << "the end screen stays up in the window";
}

// Shift, Ctrl, Alt and the lock keys alone give the BIOS no keystroke, so
// they do not end the intro.
TEST(IntroWindow, ModifierKeysAloneGiveNoKeystroke) {
  for (SDL_Keycode key : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT,
                          SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR}) {
    EXPECT_EQ(host::BiosCodeOfKey(key, KMOD_LSHIFT | KMOD_LCTRL | KMOD_LALT), 0) << key;
  }
}

// Started where its file is not: the messages are in the terminal, the
// window's text screen is blank, so it is not kept up and leaves nothing.
TEST(IntroWindow, AFailedStartLeavesNoScreen) {
  const test_support::TempFolder folder("intro_window");
  ASSERT_FALSE(folder.Path().empty());
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  host::SdlFrontEnd window;
  if (!window.Open("intro test")) GTEST_SKIP() << "SDL cannot start here: " << window.Error();
  host::RunOptions options;
  options.front_end = &window;
  options.clock = host::ClockKind::Real;
  options.root = "/";
  options.current_directory = folder.Path().c_str();
  EXPECT_EQ(host::RunProgram(options), 0);
  EXPECT_TRUE(host::BlankTextScreen());
  EXPECT_EQ(host::TextAboveCursor(host::ColourDepth::Direct24), "");
}

// What the process writes to stderr while it lives.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    char name[] = "/tmp/intro_stderr_XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    ::dup2(fd, 2);
    file_ = fd;
  }
  ~StderrCapture() { Text(); }
  std::string Text() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
      ::lseek(file_, 0, SEEK_SET);
      char buffer[4096];
      ssize_t got;
      while ((got = ::read(file_, buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<size_t>(got));
      ::close(file_);
    }
    return text_;
  }

 private:
  int saved_ = -1;
  int file_ = -1;
  std::string text_;
};

// Without a display SDL would fall back to a window nobody sees, and the
// intro would wait for a key that can never come: the window refuses, and
// says which display it could not reach and why, in its one line.
TEST(IntroWindow, NoDisplayIsRefusedWithAReason) {
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct Case {
    const char* display;  // nullptr: unset
    const char* said;
  };
  for (const Case& c : {Case{nullptr, "DISPLAY and WAYLAND_DISPLAY are not set"},
                        Case{":9999", "no display at DISPLAY=:9999 (x11 not available)"}}) {
    if (c.display) {
      ::setenv("DISPLAY", c.display, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    host::SdlFrontEnd window;
    StderrCapture stderr_text;
    if (window.Open("intro test")) GTEST_SKIP() << "a display is reachable here";
    EXPECT_NE(std::string(window.Error()).find(c.said), std::string::npos) << window.Error();
    EXPECT_EQ(std::string(window.Error()).find('\n'), std::string::npos);
    EXPECT_EQ(stderr_text.Text(), "");  // no library's own complaints
  }
}

// With no audio device the sound library's own errors stay unsaid: one line
// of ours, and the program goes on without sound.
TEST(IntroWindow, NoAudioDeviceIsOneLine) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("ALSA_CONFIG_PATH", "/dev/null", 1);  // an ALSA that knows no device
  host::SdlFrontEnd window;
  if (!window.Open("intro test")) GTEST_SKIP() << "SDL cannot start here: " << window.Error();
  StderrCapture stderr_text;
  const uint8_t samples[512] = {};
  window.Sound(samples, sizeof samples, 22222);
  window.Sound(samples, sizeof samples, 22222);
  const bool opened = window.AudioOpen();
  window.Finish();
  ::unsetenv("ALSA_CONFIG_PATH");
  const std::string text = stderr_text.Text();
  if (opened) GTEST_SKIP() << "an audio device is there";
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(text.rfind("intro_window_test: no sound, playing on silently: ", 0), 0u) << text;
}

}  // namespace
