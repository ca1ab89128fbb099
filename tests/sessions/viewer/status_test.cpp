// The status line and the prompts in whole viewer sessions on the virtual
// PC: keys from a script, the screen from snapshots.
#include <gtest/gtest.h>

#include <string>

#include "tests/sessions/viewer/session.h"

namespace {

using viewer_test::RunSession;
using viewer_test::Session;
using viewer_test::Snapshot;

const std::string kFixtures = VIEWER_FIXTURES;
const std::string kSessions = VIEWER_SESSIONS;
constexpr uint8_t kField = 0x7E;  // yellow on light grey

Session RunScript(const std::string& script) {
  return RunSession(kFixtures + "/paths", kSessions + "/status_" + script + ".script");
}

void ExpectField(const Snapshot& s, int column, const std::string& text, const std::string& what) {
  EXPECT_EQ(s.Text(column, 23, static_cast<int>(text.size())), text) << what;
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(s.Attr(column + static_cast<int>(i), 23), kField) << what;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(StatusLine, SpeedAndResolutionSteps) {
  const Session s = RunScript("options");
  ASSERT_EQ(s.exit, "0");
  ExpectField(s.Snap("START"), 54, "Fast", "start");
  ExpectField(s.Snap("START"), 75, "80x25", "start");
  ExpectField(s.Snap("START"), 11, "C:\\", "start");
  ExpectField(s.Snap("S1"), 54, "Medium  ", "F4 once");
  ExpectField(s.Snap("S2"), 54, "Slow   ", "F4 twice");
  ExpectField(s.Snap("S3"), 54, "Fast   ", "F4 three times: the 9 wraps to 0");
  ExpectField(s.Snap("R1"), 75, "80x50", "F5 once");
  ExpectField(s.Snap("R2"), 75, "80x25", "F5 twice");
  EXPECT_EQ(s.Snap("HELP").Text(17, 16, 32), "F1 Button: Brings up this screen");
  const Snapshot& after = s.Snap("AFTER");
  ExpectField(after, 54, "Medium  ", "after the help page");
  ExpectField(after, 75, "80x50", "after the help page");
  ExpectField(after, 11, "C:\\", "after the help page");
  EXPECT_EQ(after.Text(47, 23, 6), "SPEED:");
}

TEST(Prompts, Mask) {
  const Session s = RunScript("mask");
  ASSERT_EQ(s.exit, "0");
  const Snapshot& prompt = s.Snap("PROMPT");
  EXPECT_EQ(prompt.Text(39, 23, 5), "     ");
  EXPECT_NE(prompt.cursor_shape, 0x2000) << "the cursor is visible while typing the mask";
  EXPECT_EQ(prompt.cursor_column, 39);
  EXPECT_EQ(prompt.cursor_row, 23);
  const Snapshot& k = s.Snap("KMASK");
  ExpectField(k, 39, "K*.*", "typed mask");
  EXPECT_EQ(Trim(k.Text(6, 17, 12)), "KOLVA.ANS");
  EXPECT_EQ(Trim(k.Text(6, 18, 12)), "") << "one match";
  const Snapshot& empty = s.Snap("EMPTY");
  ExpectField(empty, 39, "*.ANS", "Enter alone puts the default back");
  EXPECT_NE(Trim(empty.Text(6, 18, 12)), "") << "listed again";
  const Snapshot& escaped = s.Snap("ESCAPED");
  ExpectField(escaped, 39, "R*.*", "Esc erased what was typed before it");
  EXPECT_EQ(Trim(escaped.Text(6, 17, 12)), "README.ANS");
}

TEST(Prompts, Path) {
  const Session s = RunScript("path");
  ASSERT_EQ(s.exit, "0");
  const Snapshot& prompt = s.Snap("PROMPT");
  ExpectField(prompt, 11, "             ", "13 blanks");
  EXPECT_EQ(prompt.cursor_shape, 0x2000) << "the cursor stays hidden at the path prompt";
  const Snapshot& empty = s.Snap("EMPTY");
  ExpectField(empty, 11, "C:\\          ", "Enter alone: no message");
  EXPECT_NE(Trim(empty.Text(6, 17, 12)), "") << "searched again";

  // A path longer than the field runs over the frame.
  ExpectField(s.Snap("LONG"), 11, "C:\\LONGDIR1\\LONGDIR2", "long path");
  EXPECT_EQ(Trim(s.Snap("LONG").Text(6, 17, 12)), "DEEP.ANS");
  // The shorter path leaves what the longer one wrote from column 24 on;
  // the typed ".." was shorter than the field's old text.
  const Snapshot& up = s.Snap("UP");
  EXPECT_EQ(up.Text(11, 23, 20), "C:\\LONGDIR1  ONGDIR2");
  EXPECT_EQ(Trim(up.Text(6, 17, 12)), "MID.ANS");

  const Snapshot& bad = s.Snap("NOTFOUND");
  ExpectField(bad, 11, "Cannot find directory", "bad path");
  // F1 dismissed the message with its 0; its scan code opened the help.
  EXPECT_EQ(s.Snap("HELP").Text(17, 16, 32), "F1 Button: Brings up this screen");
  const Snapshot& back = s.Snap("BACK");
  ExpectField(back, 11, "C:\\", "path shown again");
  EXPECT_EQ(back.Text(11, 23, 11), "C:\\LONGDIR1");

  ExpectField(s.Snap("DRIVE"), 11, "C:\\LONGDIR1", "a drive letter alone keeps that drive's directory");
  ExpectField(s.Snap("NODRIVE"), 11, "Cannot find directory", "a drive that does not exist");
  const Snapshot& menu = s.Snap("MENU");
  ExpectField(menu, 11, "C:\\LONGDIR1", "the drive stays");
  EXPECT_EQ(menu.Text(22, 23, 10), "          ") << "the message's 21 blanks";
  EXPECT_EQ(menu.cursor_shape, 0x2000);
}

// Row 23 after each step of the harder path prompts: what the message, the
// blanks and the paths leave of each other, as the prompt writes them
// without padding or cutting.
TEST(Prompts, PathEdges) {
  const Session s = RunScript("path_edges");
  ASSERT_EQ(s.exit, "0");
  const struct { const char* snap; int column; const char* text; } rows[] = {
      {"ESCTYPED", 11, "             "},  // Esc erased the echo
      {"ESCEMPTY", 11, "C:\\          "},
      {"ABSOLUTE", 11, "C:\\LONGDIR1\\LONGDIR2"},
      {"DRIVEREL", 11, "C:\\LONGDIR1  ONGDIR2"},
      {"BADONC", 11, "Cannot find directory"},
      {"DISMISS", 11, "C:\\LONGDIR1          "},  // F4 took the message away
      {"DISMISS", 54, "Medium  "},                // and then acted
      {"NOLETTER", 11, "Cannot find directory"},
      {"AFTERF5", 75, "80x50"},
      {"OVERMSG", 11, "Cannot find directory\\ANYWHEREANS"},
      {"OVERTAIL", 11, "C:\\LONGDIR1          \\ANYWHE*.ANS"},
      {"WRAPMSG", 11, "Cannot find directoryCDEFGHIJ"},
      {"KEYSDROP", 11, "LONGDIR2     "},  // keys without a character dropped
      {"KEYSDONE", 11, "C:\\LONGDIR1\\LONGDIR2"},
      {"TRAIL", 11, "C:\\LONGDIR1  "},
      {"OVERLONG", 11, "C:\\LONGDIR1  "},  // the name part cut to eight
      {"AFILE", 11, "Cannot find directory"},
      {"MENU", 11, "C:\\LONGDIR1          "},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(s.Snap(r.snap).Text(r.column, 23, static_cast<int>(std::string(r.text).size())), r.text)
        << r.snap;
  }
  // 126 characters at most, from column 11 on into row 24.
  const Snapshot& wrapped = s.Snap("WRAPPED");
  EXPECT_EQ(wrapped.Text(1, 24, 56), "BCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFG");
  EXPECT_EQ(wrapped.Char(57, 24), 0xDF) << "the bottom edge after the last typed character";
  EXPECT_EQ(wrapped.cursor_column, 57);
  EXPECT_EQ(Trim(s.Snap("KEYSDONE").Text(6, 17, 12)), "DEEP.ANS");
  EXPECT_EQ(s.Snap("AFILE").cursor_shape, 0x2000);
}

TEST(Prompts, MaskEdges) {
  const Session s = RunScript("mask_edges");
  ASSERT_EQ(s.exit, "0");
  // A long mask runs over the speed label; the next prompt blanks only five
  // columns of it; the help page brings the label back.
  ExpectField(s.Snap("LONGMASK"), 39, "????????.???", "long mask");
  EXPECT_EQ(s.Snap("BLANKED").Text(39, 23, 12), "     ???.???");
  EXPECT_EQ(s.Snap("SHORTER").Text(39, 23, 12), "*.*  ???.???");
  EXPECT_EQ(s.Snap("AFTERHLP").Text(39, 23, 14), "*.*     SPEED:");
  // Keys without a character are dropped while typing.
  ExpectField(s.Snap("MDONE"), 39, "K*.* ", "typed around F5, Home and Ctrl+A");
  EXPECT_EQ(Trim(s.Snap("MDONE").Text(6, 17, 12)), "KOLVA.ANS");
}

}  // namespace
