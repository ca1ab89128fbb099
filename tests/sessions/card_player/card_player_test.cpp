// The sound card player in the virtual PC with the headless front end: what
// it finds, what it shows, and SOUND.RAW holding the stream it played.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/headless/headless_front_end.h"
#include "platform/host/machine.h"
#include "tests/support/files.h"
#include "tests/support/snapshot.h"

namespace {

using test_support::ReadFile;

// Sample i of the player's stream.
uint8_t StreamSample(size_t i) {
  auto v = static_cast<uint8_t>(i % 251);
  return v >= 128 ? static_cast<uint8_t>(v + 1) : v;
}

TEST(SoundPlayer, PlaysTheStreamAndShowsTheCard) {
  const test_support::TempFolder folder("sound_player");
  const std::string& out = folder.Path();
  ASSERT_FALSE(out.empty());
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
  EXPECT_EQ(test_support::ReadText(out + "/STDOUT.TXT"),
            "Sound Blaster found at Address 220h, IRQ 7.\n\r");

  const test_support::Snapshot snapshot = test_support::ReadSnapshot(out + "/DONE.SNP");
  ASSERT_TRUE(snapshot.valid && snapshot.text.size() == 4000 && snapshot.frame.empty());
  EXPECT_EQ(snapshot.Row(4), "  Card at                     220");
  EXPECT_EQ(snapshot.Row(5), "  IRQ                         7");
  EXPECT_EQ(snapshot.Row(6), "  Interrupts from F2          1");
  EXPECT_EQ(snapshot.Row(7), "  DSP version                 4.05");
  EXPECT_EQ(snapshot.Row(9), "  Halves refilled             16");
  EXPECT_EQ(snapshot.Row(10), "  An interrupt per block      yes");
  EXPECT_EQ(snapshot.Row(11), "  Halt holds the count        yes");

  // Everything played is the stream in order: the first two halves, then
  // each half refilled while the other played, up to the halt as the
  // seventeenth begins.
  std::vector<uint8_t> sound = ReadFile(out + "/SOUND.RAW");
  EXPECT_GE(sound.size(), 16u * 1024);
  EXPECT_LT(sound.size(), 17u * 1024);
  size_t wrong = 0;
  for (size_t i = 0; i < sound.size(); ++i) wrong += sound[i] != StreamSample(i);
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
