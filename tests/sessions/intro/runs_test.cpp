// Whole runs of the intro on the virtual PC, from the built ZELPIX.EXE:
// the normal run (messages, picture and scope, end screen, sound, exit
// code, the timer unmasked), a key already waiting, the file missing or
// cut short, the card at other ports and IRQs, and no card or no interrupt.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "intro/song_libxmp.h"
#include "intro_layout.h"
#include "platform/host/headless/headless_front_end.h"
#include "platform/host/machine.h"
#include "tests/support/files.h"
#include "tests/support/snapshot.h"

namespace {

using test_support::ReadFile;
using test_support::ReadSnapshot;
using test_support::ReadText;
using test_support::Snapshot;
using test_support::WriteFile;

constexpr char Credit[] = "Thankyou to Quendrix.\n\r";
constexpr char Found[] = "Sound Blaster found at Address 220h, IRQ 7.\n\r";
constexpr char NotFound[] = "Sound Blaster not found or IRQ error.\n\r";
constexpr char Corrupted[] = "EXE File corrupted.\n\r";

// A whole snapshot of an 80 x 25 text screen: the page and the DAC, no frame.
bool TextScreen(const Snapshot& s) {
  return s.valid && s.text.size() == 4000 && s.dac.size() == 768 && s.frame.empty();
}

// The module as the Linux intro's renderer plays it from the start.
std::vector<uint8_t> RenderModule(size_t samples) {
  std::vector<uint8_t> module = ReadFile(MODULE_FILE);
  std::vector<uint8_t> out(samples, 0);
  xmp_context context = xmp_create_context();
  EXPECT_EQ(xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size())), 0);
  intro::StartLibxmpPlayer(context, 22000);
  xmp_play_buffer(context, out.data(), static_cast<int>(out.size()), 0);
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return out;
}

// The Sound Blaster as its jumpers place it, or none.
struct Card {
  bool present = true;
  uint16_t base = 0x220;
  uint8_t irq = 7;
};
constexpr Card NoCard{false};

std::string Where(const Card& card) {
  if (!card.present) return "no card";
  char text[40];
  std::snprintf(text, sizeof text, "card at %Xh, IRQ %d", card.base, card.irq);
  return text;
}

// The vectors of the lines a card may use (IRQ 2, 3, 5, 7) and the master
// 8259's mask.
struct InterruptState {
  pc::Vector vectors[4];
  uint8_t mask;
  bool operator==(const InterruptState& o) const {
    for (int i = 0; i < 4; ++i) {
      if (vectors[i].value != o.vectors[i].value) return false;
    }
    return mask == o.mask;
  }
};
InterruptState ReadInterruptState() {
  InterruptState state;
  const uint8_t lines[4] = {2, 3, 5, 7};
  for (int i = 0; i < 4; ++i) state.vectors[i] = pc::GetVector(static_cast<uint8_t>(8 + lines[i]));
  state.mask = pc::In8(pc::Port{0x21});
  return state;
}

struct RunResult {
  int exit_code = -100;
  std::string out;
  std::string stdout_text;
  uint8_t timer_mask_after = 0xFF;
  bool key_ring_empty_after = false;
  InterruptState before{}, after{};  // as the program found and left them
};

// A folder with the intro's file (under `name`, or none) and a subfolder;
// removed at the end of the test.
class IntroRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    exe_ = ReadFile(ZELPIX_EXE);
    ASSERT_GT(exe_.size(), 100000u) << ZELPIX_EXE;
  }

  // Runs the intro from `script` in root_; `before` runs on the fresh
  // machine just before the program starts.
  RunResult RunIntro(const std::string& script_text, const Card& card = Card{},
                     void (*before)() = nullptr) {
    RunResult run;
    run.out = root_ + "/out";
    std::filesystem::remove_all(run.out);
    EXPECT_EQ(::mkdir(run.out.c_str(), 0755), 0);
    host::Script script;
    std::string error;
    EXPECT_TRUE(host::ParseScript(script_text, script, error)) << error;
    {
      host::HeadlessFrontEnd front_end(script, run.out, 20);
      host::RunOptions options;
      options.front_end = &front_end;
      options.clock = host::ClockKind::Virtual;
      options.root = "/";
      options.current_directory = root_.c_str();
      options.sound_card = card.present;
      options.sound_card_base = card.base;
      options.sound_card_irq = card.irq;
      host::ResetMachine(options);
      host::ResetDos();
      EXPECT_TRUE(host::MountDriveC(options.root));
      EXPECT_TRUE(host::SetDosCurrentDirectory(options.current_directory));
      if (before) before();
      run.before = ReadInterruptState();
      run.exit_code = host::RunInMachine([] { pc::ProgramMain(); });
      front_end.ProgramEnded(run.exit_code);
      front_end.Finish();
      EXPECT_TRUE(front_end.Ok()) << front_end.Error();
    }
    run.timer_mask_after = pc::In8(pc::Port{0x21});
    run.after = ReadInterruptState();
    run.key_ring_empty_after = host::KeyRingEmpty();
    run.stdout_text = ReadText(run.out + "/STDOUT.TXT");
    return run;
  }

  test_support::TempFolder folder_{"intro_runs"};
  const std::string& root_ = folder_.Path();
  std::vector<uint8_t> exe_;
};

TEST_F(IntroRuns, PlaysWithPictureAndScopeThenShowsTheEndScreen) {
  WriteFile(root_ + "/ZELPIX.EXE", exe_);  // found without regard to case
  // The timer's line masked before the start: the intro unmasks it anyway.
  RunResult run = RunIntro("polls 400\nsnap PLAY\nkey 'x'\nsnap END\n", Card{},
                     [] { pc::Out8(pc::Port{0x21}, static_cast<uint8_t>(pc::In8(pc::Port{0x21}) | 1)); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.stdout_text, std::string(Credit) + Found);
  EXPECT_EQ(run.timer_mask_after & 1, 0) << "IRQ 0 runs again after the intro";
  EXPECT_TRUE(run.key_ring_empty_after) << "the key is consumed";

  const Snapshot play = ReadSnapshot(run.out + "/PLAY.SNP");
  ASSERT_TRUE(play.valid);
  ASSERT_EQ(play.dac.size(), 768u);
  ASSERT_EQ(play.frame.size(), 64000u);
  EXPECT_EQ(play.mode, 0x13);
  const uint8_t* dac = play.dac.data();
  const uint8_t* frame = play.frame.data();
  std::vector<uint8_t> palette = ReadFile(PALETTE_FILE);
  std::vector<uint8_t> picture = ReadFile(PICTURE_FILE);
  ASSERT_EQ(palette.size(), 768u);
  ASSERT_EQ(picture.size(), 60800u);
  EXPECT_TRUE(std::equal(palette.begin() + 3, palette.end(), dac + 3)) << "entries 1-255 as stored";
  EXPECT_EQ(dac[1], 0);
  EXPECT_EQ(dac[2], 0);
  // Outside the scope's dots the screen is the picture; each column has one
  // dot in rows 36 to 163.
  int rows_0_9 = 0, off_picture = 0, bad_columns = 0;
  for (int k = 0; k < 3200; ++k) rows_0_9 += frame[k] != 0;
  for (int x = 0; x < 320; ++x) {
    int dots = 0;
    for (int row = 10; row < 200; ++row) {
      const int k = row * 320 + x;
      if (frame[k] == picture[k - 3200]) continue;
      if (frame[k] == 15 && row >= 36 && row <= 163) ++dots;
      else ++off_picture;
    }
    bad_columns += dots > 1;
  }
  EXPECT_EQ(rows_0_9, 0);
  EXPECT_EQ(off_picture, 0);
  EXPECT_EQ(bad_columns, 0);

  const Snapshot end = ReadSnapshot(run.out + "/END.SNP");
  ASSERT_TRUE(TextScreen(end));
  EXPECT_EQ(end.mode, 3);
  EXPECT_EQ(end.cursor_column, 1);
  EXPECT_EQ(end.cursor_row, 11);
  std::vector<uint8_t> end_screen = ReadFile(ENDSCREEN_FILE);
  ASSERT_EQ(end_screen.size(), 4000u);
  EXPECT_EQ(end.text, end_screen);

  // 400 ms: the first half of the ring plays silence, then the module from
  // its start, each half refilled in turn with no gap and no repeat.
  std::vector<uint8_t> sound = ReadFile(run.out + "/SOUND.RAW");
  ASSERT_GT(sound.size(), 8000u);
  EXPECT_TRUE(std::all_of(sound.begin(), sound.begin() + 1024, [](uint8_t v) { return v == 128; }));
  std::vector<uint8_t> music = RenderModule(sound.size() - 1024);
  size_t wrong = 0;
  for (size_t i = 1024; i < sound.size(); ++i) wrong += sound[i] != music[i - 1024];
  EXPECT_EQ(wrong, 0u);
  size_t sounding = 0;
  for (size_t i = 1024; i < sound.size(); ++i) sounding += sound[i] != 128;
  EXPECT_GT(sounding, sound.size() / 2) << "not silent";
}

TEST_F(IntroRuns, AKeyWaitingAtTheStartEndsAfterOneFrame) {
  WriteFile(root_ + "/zelpix.exe", exe_);
  RunResult run = RunIntro("snap END\n", Card{}, [] { host::PushKey(0x1C0D); });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.stdout_text, std::string(Credit) + Found);
  EXPECT_TRUE(run.key_ring_empty_after);
  // One frame of the silent ring: every dot on row 100.
  std::vector<uint8_t> sound = ReadFile(run.out + "/SOUND.RAW");
  EXPECT_LT(sound.size(), 1024u);
  const Snapshot end = ReadSnapshot(run.out + "/END.SNP");
  ASSERT_TRUE(TextScreen(end));
  EXPECT_EQ(end.cursor_row, 11);
}

// No file in the current directory: the module cannot be read, after the
// card was found. A file cut short is refused before anything, the card
// untouched. Text mode stays either way and nothing plays.
TEST_F(IntroRuns, AMissingOrCutFileSaysTheFileIsCorrupted) {
  struct Case {
    const char* what;
    size_t bytes;  // of ZELPIX.EXE to write; 0 for none
    bool card_found;
  };
  constexpr size_t module = intro::layout::ModuleFileOffset;
  for (const Case& c : {Case{"no file", 0, true}, Case{"header only", 600, false},
                        Case{"ends before the module", module - 24, false},
                        Case{"patterns cut", module + 1084 + 5000, false},
                        Case{"one byte short", exe_.size() - 1, false}}) {
    std::filesystem::remove(root_ + "/ZELPIX.EXE");
    if (c.bytes) {
      WriteFile(root_ + "/ZELPIX.EXE",
                std::vector<uint8_t>(exe_.begin(), exe_.begin() + static_cast<long>(c.bytes)));
    }
    RunResult run = RunIntro("snap END\n");
    EXPECT_EQ(run.exit_code, 0) << c.what;
    EXPECT_EQ(run.stdout_text,
              c.card_found ? std::string(Credit) + Found + Corrupted : std::string(Corrupted))
        << c.what;
    const Snapshot end = ReadSnapshot(run.out + "/END.SNP");
    ASSERT_TRUE(TextScreen(end)) << c.what;
    EXPECT_EQ(end.mode, 3) << c.what;
    EXPECT_FALSE(std::ifstream(run.out + "/SOUND.RAW")) << c.what << ": nothing played";
  }
}

// The search finds the card wherever its jumpers put it, says where, and
// plays there; the vectors and the mask are as they were.
TEST_F(IntroRuns, FindsTheCardAtEachPortAndIrq) {
  WriteFile(root_ + "/ZELPIX.EXE", exe_);
  for (const Card& card : {Card{true, 0x210, 3}, Card{true, 0x240, 5}, Card{true, 0x260, 2},
                           Card{true, 0x250, 7}}) {
    const std::string where = Where(card);
    RunResult run = RunIntro("polls 150\nkey Esc\nsnap END\n", card);
    EXPECT_EQ(run.exit_code, 0) << where;
    std::string found = Found;
    found[32] = static_cast<char>('0' + (card.base >> 4 & 0xF));
    found[41] = static_cast<char>('0' + card.irq);
    EXPECT_EQ(run.stdout_text, std::string(Credit) + found) << where;
    EXPECT_TRUE(run.after == run.before) << where << ": vectors or mask not put back";
    std::vector<uint8_t> sound = ReadFile(run.out + "/SOUND.RAW");
    ASSERT_GT(sound.size(), 2048u) << where;
    std::vector<uint8_t> music = RenderModule(sound.size() - 1024);
    EXPECT_TRUE(std::equal(music.begin(), music.end(), sound.begin() + 1024)) << where;
  }
}

// No card, a card at a port the search does not try, or one whose
// interrupt is on a line it does not listen to: the not-found message,
// text mode, and the interrupt table and mask as they were.
TEST_F(IntroRuns, NoCardOrNoInterruptEndsAfterItsMessage) {
  WriteFile(root_ + "/ZELPIX.EXE", exe_);
  for (const Card& card : {NoCard, Card{true, 0x270, 7}, Card{true, 0x220, 10}}) {
    const std::string where = Where(card);
    RunResult run = RunIntro("snap END\n", card);
    EXPECT_EQ(run.exit_code, 0) << where;
    EXPECT_EQ(run.stdout_text, std::string(Credit) + NotFound) << where;
    EXPECT_TRUE(run.after == run.before) << where << ": vectors or mask not put back";
    const Snapshot end = ReadSnapshot(run.out + "/END.SNP");
    ASSERT_TRUE(TextScreen(end)) << where;
    EXPECT_EQ(end.mode, 3) << where;
  }
}

}  // namespace
