// Showing a file that cannot be opened, on the virtual PC: the run-time error
// report with the DOS error number, on the blank screen of the showing mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/host/machine.h"
#include "platform/pc.h"
#include "tests/support/files.h"
#include "viewer/ansi.h"
#include "viewer/display/console.h"
#include "viewer/file_list.h"
#include "viewer/menu_state.h"
#include "viewer/show_file.h"

void pc::ProgramMain() {}

namespace viewer {
namespace {

class CapturingFrontEnd : public host::NullFrontEnd {
 public:
  void StandardOutput(const char* bytes, size_t count) override { output.append(bytes, count); }
  std::string output;
};

const char* g_name;
uint16_t g_screen_mode;
uint8_t g_rows_at_failure;
uint16_t g_menu_mode = console::ModeColour;
uint16_t g_mode_after;
bool g_blank_at_failure;
int16_t g_listed;
std::string g_remove;  // a Linux file removed between the scan and the showing

// Read as the exit actions run, before the report is written: the showing
// mode's rows, and whether its screen is still blank.
void NoteScreenAtExit() {
  g_rows_at_failure = console::Rows();
  const uint8_t* page = host::At(pc::FarPtr{0xB800, 0});
  g_blank_at_failure = true;
  for (int cell = 0; cell < g_rows_at_failure * 80; ++cell) {
    if (page[cell * 2] != ' ' || page[cell * 2 + 1] != 0x07) g_blank_at_failure = false;
  }
}

void ShowOneEntry() {
  console::Start();
  if (g_menu_mode != console::ModeValue()) console::SwitchMode(g_menu_mode);
  SetStartValues(Menu);
  Menu.FileCount = 1;
  Menu.ScreenMode = g_screen_mode;
  Files.names[1].Assign(g_name, NameWidth);
  pc::AddExitAction(NoteScreenAtExit);
  ShowFile(Menu, Files, Ansi);
  g_mode_after = console::ModeValue();
}

// The folder is scanned as the menu does it, then the listed file goes
// away before Enter opens it.
void ScanRemoveAndShow() {
  console::Start();
  SetStartValues(Menu);
  ScanFiles(Menu, Files);
  g_listed = Menu.FileCount;
  unlink(g_remove.c_str());
  pc::AddExitAction(NoteScreenAtExit);
  ShowFile(Menu, Files, Ansi);
}

struct Failure {
  int exit;
  std::string output;
};

Failure Show(const char* padded_name, uint16_t screen_mode, void (*body)() = ShowOneEntry) {
  const test_support::TempFolder scratch("show_file");
  const std::string& folder = scratch.Path();
  mkdir((folder + "/SUBDIR.ANS").c_str(), 0755);
  test_support::WriteText(folder + "/ART.ANS", "ART");
  CapturingFrontEnd front_end;
  host::RunOptions options;
  options.front_end = &front_end;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  host::ResetDos();
  EXPECT_TRUE(host::MountDriveC(folder.c_str()));
  EXPECT_TRUE(host::SetDosCurrentDirectory(folder.c_str()));
  g_name = padded_name;
  g_screen_mode = screen_mode;
  g_rows_at_failure = 0;
  g_mode_after = 0;
  g_blank_at_failure = false;
  g_remove = folder + "/ART.ANS";
  host::PushKey(0x011B);  // Esc, waiting already: one byte is shown
  const int exit = host::RunInMachine(body);
  return Failure{exit, front_end.output};
}

TEST(ShowFile, MissingFileGivesRunTimeError2) {
  const Failure f = Show("NOFILE.ANS  ", Resolution80x25);
  EXPECT_EQ(f.exit, 2);
  EXPECT_EQ(f.output, "Runtime error 002 at 0005:0041.\r\n");
  EXPECT_EQ(g_rows_at_failure, 25);
}

TEST(ShowFile, FailureStandsOnTheScreenOfTheShowingMode) {
  const Failure f = Show("NOFILE.ANS  ", Resolution80x50);
  EXPECT_EQ(f.exit, 2);
  EXPECT_EQ(g_rows_at_failure, 50);
  EXPECT_TRUE(g_blank_at_failure);
}

// Listed by the scan, gone when it is opened: "file not found".
TEST(ShowFile, FileRemovedAfterTheScanGivesRunTimeError2) {
  const Failure f = Show("", Resolution80x25, ScanRemoveAndShow);
  EXPECT_EQ(g_listed, 1) << "the plain directory SUBDIR.ANS is not listed";
  EXPECT_EQ(f.exit, 2);
  EXPECT_EQ(f.output, "Runtime error 002 at 0005:0041.\r\n");
  EXPECT_EQ(g_rows_at_failure, 25);
  EXPECT_TRUE(g_blank_at_failure);
}

// A directory listed like a file (hidden or read-only ones are): DOS refuses
// to open it as a file with "access denied", as DOSBox does.
TEST(ShowFile, DirectoryGivesAccessDeniedInTheReport) {
  const Failure f = Show("SUBDIR.ANS  ", Resolution80x25);
  EXPECT_EQ(f.exit, 5);
  EXPECT_EQ(f.output, "Runtime error 005 at 0005:0041.\r\n");
}

// The viewer started in the 50-row mode: after a showing in 80x25 the menu
// is in the 50-row mode again.
TEST(ShowFile, RestoresTheModeTheMenuWasIn) {
  g_menu_mode = console::ModeColour8x8;
  const Failure f = Show("ART.ANS     ", Resolution80x25);
  g_menu_mode = console::ModeColour;
  EXPECT_EQ(f.exit, 0);
  EXPECT_EQ(g_mode_after, console::ModeColour8x8);
  const Failure g = Show("ART.ANS     ", Resolution80x50);
  EXPECT_EQ(g.exit, 0);
  EXPECT_EQ(g_mode_after, console::ModeColour);
}

}  // namespace
}  // namespace viewer
