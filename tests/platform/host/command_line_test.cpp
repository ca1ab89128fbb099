// The Linux programs' command line: what runs, what ends at once with which
// exit code, and what a person is told.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/command_line.h"
#include "platform/host/machine.h"
#include "platform/pc.h"
#include "tests/support/files.h"

void pc::ProgramMain() {}

namespace {

struct Outcome {
  int code;
  std::string out, err;
  host::CommandLine line;
};

Outcome Parse(const host::ProgramUsage& usage, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  std::string name = usage.name;
  argv.push_back(name.data());
  for (std::string& a : arguments) argv.push_back(a.data());
  Outcome o;
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0, err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  o.code = host::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), usage, o.line, out,
                                  err);
  std::fclose(out);
  std::fclose(err);
  o.out = out_text;
  o.err = err_text;
  std::free(out_text);
  std::free(err_text);
  return o;
}

TEST(CommandLine, WhatRunsAndWhatEndsAtOnce) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    const char* message;  // in the output (code 0) or the error (code 2)
  } const cases[] = {
      {{}, host::RunTheProgram, ""},
      {{"/"}, host::RunTheProgram, ""},
      {{"--colours", "256", "--bps=2400", "/tmp"}, host::RunTheProgram, ""},
      {{"--full-speed", "--", "-"}, host::UsageExitCode, "not a folder: '-'"},
      {{"--help"}, 0, "Usage: kolvaview [OPTION]... [FOLDER]"},
      {{"-h", "--bogus"}, 0, "Exit status:"},
      {{"--version"}, 0, "kolvaview "},
      {{"--bogus"}, host::UsageExitCode, "unknown option '--bogus'"},
      {{"-x"}, host::UsageExitCode, "unknown option '-x'"},
      {{"--help=yes"}, host::UsageExitCode, "unknown option '--help=yes'"},
      {{"/", "/tmp"}, host::UsageExitCode, "one folder only"},
      {{"/no/such/folder"}, host::UsageExitCode, "not a folder: '/no/such/folder'"},
      {{"/etc/passwd"}, host::UsageExitCode, "not a folder"},
      {{"--colours"}, host::UsageExitCode, "a value is missing after '--colours'"},
      {{"--colours", "8"}, host::UsageExitCode, "16, 256 or 24bit, not '8'"},
      {{"--bps", "9"}, host::UsageExitCode, "not '9'"},
      {{"--bps", "-2400"}, host::UsageExitCode, "not '-2400'"},
      {{"--bps", "2400x"}, host::UsageExitCode, "not '2400x'"},
      {{"--bps=99999999999"}, host::UsageExitCode, "not '99999999999'"},
      {{"--bps", "2400", "--full-speed"}, host::UsageExitCode, "exclude each other"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    const Outcome o = Parse(host::ViewerUsage, c.arguments);
    EXPECT_EQ(o.code, c.code) << shown;
    const std::string& text = c.code == host::UsageExitCode ? o.err : o.out;
    EXPECT_NE(text.find(c.message), std::string::npos) << shown << ": " << text;
    if (c.code == host::UsageExitCode) {
      EXPECT_EQ(o.out, "") << shown;
      EXPECT_NE(o.err.find("Try 'kolvaview --help'."), std::string::npos) << shown;
    } else if (c.code == host::RunTheProgram) {
      EXPECT_EQ(o.out + o.err, "") << shown;
    }
  }
  const Outcome o = Parse(host::ViewerUsage, {"--colours", "256", "--bps=2400", "/tmp"});
  EXPECT_STREQ(o.line.colours, "256");
  EXPECT_EQ(o.line.bps, 2400u);
  EXPECT_STREQ(o.line.folder, "/tmp");
  EXPECT_TRUE(Parse(host::ViewerUsage, {"--full-speed", "--list"}).line.full_speed);
}

// A folder the user may not read ends the start with why, instead of an
// empty list. Root reads every folder, so as root the parse runs in a child
// that has become the user nobody.
TEST(CommandLine, AnUnreadableFolderIsNamed) {
  const test_support::TempFolder scratch("command_line");
  ASSERT_FALSE(scratch.Path().empty());
  const std::string folder = scratch.Path() + "/locked";
  ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    const Outcome o = Parse(host::ViewerUsage, {folder});
    const bool named = o.err.find("cannot read the folder (Permission denied): '" + folder + "'") !=
                       std::string::npos;
    if (!named) std::fprintf(stderr, "%s", o.err.c_str());
    _exit(o.code == host::UsageExitCode && named ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The intro has the folder, --help and --version; the viewer's options are
// unknown to it.
TEST(CommandLine, TheIntroTakesOnlyItsFolder) {
  const test_support::TempFolder scratch("command_line");
  const std::string& folder = scratch.Path();
  ASSERT_FALSE(folder.empty());
  const Outcome empty = Parse(host::IntroUsage, {folder});
  EXPECT_EQ(empty.code, host::UsageExitCode);
  EXPECT_NE(empty.err.find("no ZELPIX.EXE in '" + folder + "'"), std::string::npos) << empty.err;
  test_support::WriteText(folder + "/zelpix.exe", "MZ");  // any case
  EXPECT_EQ(Parse(host::IntroUsage, {folder}).code, host::RunTheProgram);
  EXPECT_EQ(Parse(host::IntroUsage, {"--bps", "2400"}).code, host::UsageExitCode);
  EXPECT_EQ(Parse(host::IntroUsage, {"--list"}).code, host::UsageExitCode);
  const Outcome help = Parse(host::IntroUsage, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: zelpix [OPTION]... [FOLDER]"), std::string::npos);
  EXPECT_NE(help.out.find("ZELPIX.EXE"), std::string::npos);
  EXPECT_EQ(help.out.find("--bps"), std::string::npos);
}

// Every option the usage names is in the manual page, and the other way
// round, so the two cannot drift apart.
TEST(CommandLine, UsageAndManualPageNameTheSameOptions) {
  for (const host::ProgramUsage* usage : {&host::ViewerUsage, &host::IntroUsage}) {
    const std::string page_path = std::string(RELEASE_FOLDER "/") + usage->name + ".1";
    const std::string page = test_support::ReadText(page_path);
    ASSERT_FALSE(page.empty()) << page_path;
    const std::string help = Parse(*usage, {"--help"}).out;
    for (const char* option : {"--colours", "--bps", "--full-speed", "--list", "--help", "--version"}) {
      std::string in_page;  // roff writes each '-' of an option as "\-"
      for (const char* c = option; *c; ++c) in_page += *c == '-' ? std::string("\\-") : std::string(1, *c);
      EXPECT_EQ(help.find(option) != std::string::npos, page.find(in_page) != std::string::npos)
          << usage->name << " " << option;
    }
  }
}

// --list: each listed name, then the Linux name it stands for, with the
// bytes a terminal would act on written out instead of sent.
TEST(CommandLine, ListingNamesEachAliasItsFileSafely) {
  const test_support::TempFolder scratch("command_line");
  const std::string& root = scratch.Path();
  ASSERT_FALSE(root.empty());
  const char* names[] = {"c\rr.ANS", "\xc3\x84.ans", "Long Name.ans", "esc\x1b[2J",
                         "csi\xc2\x9b.ans", "raw\x9b.ans"};
  for (const char* name : names) test_support::WriteText(root + "/" + name, "x");
  ::mkdir((root + "/Sub Folder").c_str(), 0755);
  ASSERT_TRUE(host::MountDriveC(root.c_str()));
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  host::PrintListing(out);
  std::fclose(out);
  const std::string listing = text;
  std::free(text);
  EXPECT_EQ(listing,
            "SUBFOL~1      Sub Folder/\n"
            "CSI_~1.ANS    csi\\xc2\\x9b.ans\n"
            "C_R~1.ANS     c\\x0dr.ANS\n"
            "ESC_[2~1      esc\\x1b[2J\n"
            "LONGNA~1.ANS  Long Name.ans\n"
            "RAW_~1.ANS    raw\\x9b.ans\n"
            "\xc3\x84.ANS         \xc3\x84.ans\n");  // 8Eh shown as its glyph
}

}  // namespace
