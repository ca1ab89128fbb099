// The sound card player in the SDL window front end, under SDL's dummy video
// and disk audio drivers: the audio file must hold the stream the player
// played. Skipped when SDL cannot start here.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/host/sdl_front_end.h"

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
  char folder[] = "/tmp/sound_sdl_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  std::string audio_file = std::string(folder) + "/audio.raw";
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

  std::ifstream file(audio_file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  // Silence (the lead, gaps) aside, the file is the stream from its start.
  std::vector<uint8_t> heard;
  for (uint8_t b : bytes) {
    if (b != 128) heard.push_back(b);
  }
  EXPECT_GE(heard.size(), 8u * 1024) << "file of " << bytes.size() << " bytes";
  size_t wrong = 0;
  for (size_t i = 0; i < heard.size(); ++i) wrong += heard[i] != StreamSample(i);
  EXPECT_EQ(wrong, 0u);
  std::system((std::string("rm -rf '") + folder + "'").c_str());
}

}  // namespace
