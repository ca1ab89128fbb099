// The sound card player in the virtual PC with the headless front end: what
// it finds, what it shows, and SOUND.RAW holding the stream it played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/headless_front_end.h"
#include "platform/host/machine.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Sample i of the player's stream.
uint8_t StreamSample(size_t i) {
  auto v = static_cast<uint8_t>(i % 251);
  return v >= 128 ? static_cast<uint8_t>(v + 1) : v;
}

std::string ScreenRow(const std::vector<uint8_t>& snapshot, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) text += static_cast<char>(snapshot[16 + (row * 80 + column) * 2]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(SoundPlayer, PlaysTheStreamAndShowsTheCard) {
  char folder[] = "/tmp/sound_player_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  std::string out = folder;
  host::Script script;
  std::string error;
  ASSERT_TRUE(host::ParseScript("snap DONE\nkey Esc\n", script, error)) << error;
  int result;
  {
    host::HeadlessFrontEnd front_end(script, out, 20);
    host::RunOptions options;
    options.front_end = &front_end;
    options.clock = host::ClockKind::Virtual;
    options.root = "/";
    options.current_directory = "/";
    result = host::RunProgram(options);
    EXPECT_TRUE(front_end.Ok()) << front_end.Error();
  }
  EXPECT_EQ(result, 0);
  std::vector<uint8_t> stdout_bytes = ReadFile(out + "/STDOUT.TXT");
  EXPECT_EQ(std::string(stdout_bytes.begin(), stdout_bytes.end()),
            "Sound Blaster found at Address 220h, IRQ 7.\n\r");

  std::vector<uint8_t> snapshot = ReadFile(out + "/DONE.SNP");
  ASSERT_EQ(snapshot.size(), 4784u);
  EXPECT_EQ(ScreenRow(snapshot, 3), "  Card at                     220");
  EXPECT_EQ(ScreenRow(snapshot, 4), "  IRQ                         7");
  EXPECT_EQ(ScreenRow(snapshot, 5), "  Interrupts from F2          1");
  EXPECT_EQ(ScreenRow(snapshot, 6), "  DSP version                 4.05");
  EXPECT_EQ(ScreenRow(snapshot, 8), "  Halves refilled             16");
  EXPECT_EQ(ScreenRow(snapshot, 9), "  An interrupt per block      yes");
  EXPECT_EQ(ScreenRow(snapshot, 10), "  Halt holds the count        yes");

  // Everything played is the stream in order: the first two halves, then
  // each half refilled while the other played, up to the halt as the
  // seventeenth begins.
  std::vector<uint8_t> sound = ReadFile(out + "/SOUND.RAW");
  EXPECT_GE(sound.size(), 16u * 1024);
  EXPECT_LT(sound.size(), 17u * 1024);
  size_t wrong = 0;
  for (size_t i = 0; i < sound.size(); ++i) wrong += sound[i] != StreamSample(i);
  EXPECT_EQ(wrong, 0u);
  std::system(("rm -rf '" + out + "'").c_str());
}

}  // namespace
