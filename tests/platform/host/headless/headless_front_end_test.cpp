// Scripted runs: the script format, the steps at keyboard polls, and the
// result files, in process and through the headless executable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/headless/headless_front_end.h"
#include "platform/host/machine.h"
#include "tests/support/files.h"

namespace {

using test_support::ReadText;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class ScriptedRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(out.empty()); }

  // Runs the script program on `script`; returns what EXIT.TXT says.
  std::string Run(const std::string& script_text, double timeout_s = 10) {
    host::Script script;
    std::string error;
    EXPECT_TRUE(host::ParseScript(script_text, script, error)) << error;
    host::HeadlessFrontEnd front_end(script, out, timeout_s);
    host::RunOptions options;
    options.front_end = &front_end;
    options.clock = host::ClockKind::Virtual;
    options.root = out.c_str();
    options.current_directory = out.c_str();
    int result = host::RunProgram(options);
    EXPECT_TRUE(front_end.Ok()) << front_end.Error();
    EXPECT_TRUE(host::WriteExitFile(out, result));
    return ReadText(out + "/EXIT.TXT");
  }

  std::string Snapshot(const std::string& name) { return ReadText(out + "/" + name + ".SNP"); }

  test_support::TempFolder folder_{"host_headless"};
  const std::string& out = folder_.Path();
};

uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}

TEST(Script, ParsesEveryStep) {
  host::Script script;
  std::string error;
  ASSERT_TRUE(host::ParseScript("# a comment\n"
                                "snap START   # trailing comment\n"
                                "\n"
                                "key Esc\r\n"
                                "key '#'\n"
                                "key 0x4800\n"
                                "text dir *.ANS # not a comment\n"
                                "break\n"
                                "polls 12\n",
                                script, error))
      << error;
  ASSERT_EQ(script.size(), 7u);
  EXPECT_EQ(script[0].kind, host::ScriptStep::Kind::Snap);
  EXPECT_EQ(script[0].argument, "START");
  EXPECT_EQ(script[1].code, 0x011B);
  EXPECT_EQ(script[2].code, 0x0423);  // '#' with the 3 key's scan code
  EXPECT_EQ(script[3].code, 0x4800);
  EXPECT_EQ(script[4].kind, host::ScriptStep::Kind::Text);
  EXPECT_EQ(script[4].argument, "dir *.ANS # not a comment");
  EXPECT_EQ(script[5].kind, host::ScriptStep::Kind::Break);
  EXPECT_EQ(script[6].count, 12u);
}

TEST(Script, RejectsBadLinesNamingThem) {
  const char* bad[] = {"snap lower",  "snap TOOLONGNAME", "key F11",  "key 'ab'",
                       "key 0x12345", "polls",            "polls -1", "jump 3",
                       "text",        "break now",        "snap CON", "snap LPT1"};
  for (const char* line : bad) {
    host::Script script;
    std::string error;
    EXPECT_FALSE(host::ParseScript(std::string("key Enter\n") + line + "\n", script, error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

TEST(Script, KeyNames) {
  struct Case {
    const char* name;
    uint16_t code;
  };
  const Case cases[] = {{"Enter", 0x1C0D},  {"Backspace", 0x0E08}, {"Tab", 0x0F09},
                        {"F1", 0x3B00},     {"F10", 0x4400},       {"PgDn", 0x5100},
                        {"Delete", 0x5300}, {"'a'", 0x1E61},       {"'A'", 0x1E41},
                        {"' '", 0x3920},    {"'?'", 0x353F},       {"0x1e61", 0x1E61}};
  for (const Case& c : cases) {
    uint16_t code = 0;
    EXPECT_TRUE(host::ParseKeyName(c.name, code)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
  }
}

TEST_F(ScriptedRun, SnapshotsKeysAndExit) {
  EXPECT_EQ(Run("snap FIRST\n"
                "key 'x'\n"
                "text ab\n"
                "snap SECOND\n"
                "key 'q'\n"),
            "7\n");
  std::string first = Snapshot("FIRST");
  ASSERT_EQ(first.size(), 16u + 4000 + 768);
  EXPECT_EQ(first.substr(0, 4), "SNAP");
  EXPECT_EQ(first[4], 1);     // version
  EXPECT_EQ(first[5], 3);     // mode
  EXPECT_EQ(first[6], 80);    // columns
  EXPECT_EQ(first[7], 25);    // rows
  EXPECT_EQ(first[8], 0);     // cursor column
  EXPECT_EQ(first[9], 0);     // cursor row
  EXPECT_EQ(Word(first, 10), 0x0607);
  EXPECT_EQ(Word(first, 12), 4000);
  EXPECT_EQ(Word(first, 14), 1);
  EXPECT_EQ(first.substr(16, 4), std::string("H\x1FI\x1F"));
  EXPECT_EQ(first.substr(20, 2), std::string(" \x07"));
  // The DAC as the text mode loads it: entry 7 is light grey.
  EXPECT_EQ(first.substr(16 + 4000 + 21, 3), std::string("\x2A\x2A\x2A"));
  std::string second = Snapshot("SECOND");
  EXPECT_EQ(second.substr(20, 6), std::string("x\x07" "a\x07" "b\x07"));
  EXPECT_EQ(ReadText(out + "/STDOUT.TXT"), "start\n");
}

TEST_F(ScriptedRun, PollsLetEmptyChecksPass) {
  // Each empty key check is one poll; "polls 5" lets five pass with nothing.
  EXPECT_EQ(Run("key 'p'\n"
                "polls 5\n"
                "key 'p'\n"
                "polls 0\n"
                "key 'p'\n"
                "key 'q'\n"),
            "7\n");
  // A poll that takes a key finds it waiting, so the program counts it as
  // no empty check: nothing before the first 'p', five before the second,
  // none more before the third.
  EXPECT_EQ(ReadText(out + "/STDOUT.TXT"), "start\nempty 0\nempty 5\nempty 5\n");
}

TEST_F(ScriptedRun, WaitingReadTakesStepsToo) {
  EXPECT_EQ(Run("key 'w'\n"
                "polls 3\n"
                "key 'z'\n"
                "snap AFTER\n"
                "key 'q'\n"),
            "7\n");
  EXPECT_EQ(Snapshot("AFTER").substr(20, 2), std::string("z\x07"));
}

TEST_F(ScriptedRun, ModeThirteenSnapshotCarriesTheFrame) {
  EXPECT_EQ(Run("key 'g'\nsnap PIXELS\nkey 'q'\n"), "7\n");
  std::string snap = Snapshot("PIXELS");
  ASSERT_EQ(snap.size(), 16u + 768 + 64000);
  EXPECT_EQ(snap[5], 0x13);
  EXPECT_EQ(snap[6], 40);
  EXPECT_EQ(snap[7], 25);
  EXPECT_EQ(Word(snap, 12), 0);
  EXPECT_EQ(Word(snap, 14), 3);
  EXPECT_EQ(snap[16 + 768], 5);  // pixel 0
  EXPECT_EQ(snap[16 + 768 + 1], 0);
}

TEST_F(ScriptedRun, BreakReachesTheProgramsHandler) {
  EXPECT_EQ(Run("key 'x'\nbreak\n"), "255\n");
}

TEST_F(ScriptedRun, UsedUpScriptEndsInTimeout) {
  EXPECT_EQ(Run("key 'x'\n", 0.2), "timeout\n");
  EXPECT_FALSE(Exists(out + "/NONE.SNP"));
}

// HEADLESS_PROGRAM: the headless executable of the same program (CMake).
TEST_F(ScriptedRun, HeadlessExecutableWritesTheResultsFolder) {
  std::string script = out + "/script.txt";
  std::ofstream(script) << "snap ONE\nkey 'k'\nsnap TWO\nkey 'q'\n";
  std::string results = out + "/results";
  std::string command = std::string(HEADLESS_PROGRAM) + " --script '" + script + "' --out '" +
                        results + "' --root '" + out + "' --cwd '" + out + "' --adapter ega";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadText(results + "/EXIT.TXT"), "7\n");
  EXPECT_EQ(ReadText(results + "/STDOUT.TXT"), "start\n");
  std::string two = ReadText(results + "/TWO.SNP");
  ASSERT_EQ(two.size(), 16u + 4000 + 768);
  EXPECT_EQ(two.substr(20, 2), std::string("k\x07"));
  EXPECT_EQ(two.substr(16 + 4000, 3), std::string("\xFF\xFF\xFF"));  // no DAC on an EGA
  // A script the runner cannot read is refused before anything runs.
  std::ofstream(script) << "key Nowhere\n";
  command = std::string(HEADLESS_PROGRAM) + " --script '" + script + "' --out '" + results +
            "-bad' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_FALSE(Exists(results + "-bad/EXIT.TXT"));
}

TEST_F(ScriptedRun, CrashIsRecordedInTheExitFile) {
  std::string script = out + "/script.txt";
  std::ofstream(script) << "key 'c'\n";
  std::string results = out + "/results";
  // In a subshell, so the shell's own word on the signal stays quiet too.
  std::string command = "(" + std::string(HEADLESS_PROGRAM) + " --script '" + script +
                        "' --out '" + results + "' --root '" + out + "' --cwd '" + out +
                        "') 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadText(results + "/EXIT.TXT"), "crash\n");
  EXPECT_EQ(ReadText(results + "/STDOUT.TXT"), "start\n");
}

}  // namespace
