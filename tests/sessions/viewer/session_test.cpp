// Whole viewer sessions on the virtual PC: the menu, the list and its
// scrolling, and showing files, from scripts of keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/sessions/viewer/session.h"

namespace viewer_test {
namespace {

const std::string kFixtures = VIEWER_FIXTURES;
const std::string kSessions = VIEWER_SESSIONS;

Session RunFixture(const std::string& fixture, const std::string& script) {
  return RunSession(kFixtures + "/" + fixture, kSessions + "/" + script + ".script");
}

constexpr int kFirstRow = 17, kLastRow = 21;
constexpr uint8_t kHighlight = 0x01, kListColour = 0x0F, kField = 0x7E;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string NameAt(const Snapshot& s, int row) { return Trim(s.Text(6, row, 12)); }

std::vector<std::string> Names(const Snapshot& s) {
  std::vector<std::string> names;
  for (int row = kFirstRow; row <= kLastRow; ++row) names.push_back(NameAt(s, row));
  return names;
}

int HighlightRow(const Snapshot& s) {
  int found = 0;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    if (s.Attr(6, row) == kHighlight && !NameAt(s, row).empty()) found = found ? -1 : row;
  }
  return found;
}

void ExpectMenu(const Snapshot& s, const char* what) {
  EXPECT_EQ(s.mode, 3) << what;
  EXPECT_EQ(s.rows, 25) << what;
  EXPECT_EQ(s.Text(39, 23, 5), "*.ANS") << what;
  EXPECT_EQ(s.Attr(39, 23), kField) << what;
  EXPECT_EQ(s.Text(11, 23, 3), "C:\\") << what;
  EXPECT_EQ(s.cursor_shape, 0x2000) << what << ": the cursor is hidden in the menu";
}

TEST(Menu, DownAndUpScrollSevenEntries) {
  const Session session = RunFixture("list7", "menu7");
  EXPECT_EQ(session.exit, "0");
  const Snapshot& start = session.Snap("START");
  const Snapshot& end = session.Snap("END");
  const Snapshot& up = session.Snap("UP");
  ExpectMenu(start, "start");
  EXPECT_EQ(start.Text(54, 23, 4), "Fast");
  EXPECT_EQ(start.Text(75, 23, 5), "80x25");

  const std::vector<std::string> first = Names(start), last = Names(end);
  EXPECT_EQ(HighlightRow(start), 17);
  EXPECT_EQ(start.Attr(6, 18), kListColour);
  // Ten Downs: entry 7 on row 21, rows show entries 3 to 7.
  EXPECT_EQ(HighlightRow(end), 21);
  EXPECT_EQ(last[0], first[2]);
  EXPECT_EQ(last[1], first[3]);
  EXPECT_EQ(last[2], first[4]);
  // Five Ups: entry 2 on row 17, TopOffset 1.
  EXPECT_EQ(HighlightRow(up), 17);
  EXPECT_EQ(NameAt(up, 17), first[1]);
  EXPECT_EQ(NameAt(up, 21), last[3]);
  EXPECT_EQ(HighlightRow(session.Snap("TYPEDP")), 18);

  // All seven entries, with their sizes and the catalogue's descriptions.
  std::set<std::string> seen(first.begin(), first.end());
  seen.insert(last.begin(), last.end());
  EXPECT_EQ(seen, (std::set<std::string>{"KOLVA.ANS", "VIEWLOGO.ANS", "DUSKPORT.ANS", "IRONLOTS.ANS",
                                         "GLASSEYE.ANS", "UNKNOWN.ANS", "GREETS.ANS"}));
  for (const Snapshot* s : {&start, &end}) {
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      const std::string name = NameAt(*s, row);
      const std::string size = s->Text(25, row, 15), description = s->Text(48, row, 28);
      if (name == "VIEWLOGO.ANS") {
        EXPECT_EQ(size, "1234      bytes");
        EXPECT_EQ(description, "Viewer Logo        by Vexmor");
      } else if (name == "DUSKPORT.ANS") {
        EXPECT_EQ(size, "10        bytes");
      } else if (name == "UNKNOWN.ANS") {
        EXPECT_EQ(description, std::string(28, ' '));
      } else if (name == "GREETS.ANS") {
        EXPECT_EQ(description, "Greetings         by Mothrel");
      }
    }
  }
}

TEST(Menu, ThreeEntriesStopAtRow19) {
  const Session session = RunFixture("three", "three");
  EXPECT_EQ(session.exit, "0");
  const Snapshot& end = session.Snap("END");
  EXPECT_EQ(HighlightRow(end), 19);
  EXPECT_EQ(NameAt(end, 20), "");
  EXPECT_EQ(NameAt(end, 21), "");
  EXPECT_EQ(end.Text(25, 20, 15), std::string(15, ' '));
}

TEST(Menu, NoMatchLeavesAnEmptyWindow) {
  const Session session = RunFixture("nomatch", "nomatch");
  EXPECT_EQ(session.exit, "0");
  for (const char* name : {"START", "AFTER"}) {
    const Snapshot& s = session.Snap(name);
    ExpectMenu(s, name);
    for (int row = kFirstRow; row <= kLastRow; ++row) {
      EXPECT_EQ(Trim(s.Text(6, row, 12)), "") << name << " row " << row;
      EXPECT_EQ(Trim(s.Text(25, row, 15)), "") << name << " row " << row;
      EXPECT_EQ(Trim(s.Text(48, row, 28)), "") << name << " row " << row;
    }
  }
}

TEST(Menu, KeysThatCloseTheHelpActInTheMenu) {
  const Session session = RunFixture("list7", "helpkeys");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(HighlightRow(session.Snap("HELP")), 0) << "no list on the help page";
  EXPECT_EQ(HighlightRow(session.Snap("AFTER")), 18);
  EXPECT_EQ(HighlightRow(session.Snap("HELP2")), 0);
  EXPECT_EQ(HighlightRow(session.Snap("MENU")), 18);
  EXPECT_EQ(HighlightRow(session.Snap("TYPED")), 19);
  EXPECT_EQ(HighlightRow(session.Snap("HELP3")), 0);
  EXPECT_EQ(session.Snap("SHOWN").mode, 3);
  EXPECT_NE(session.Snap("SHOWN").Row(1), "");
  EXPECT_EQ(HighlightRow(session.Snap("SHOWN")), 0);
}

TEST(Menu, NewSearchSelectsTheFirstEntry) {
  const Session session = RunFixture("list7", "rescan");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(HighlightRow(session.Snap("RESCAN")), 17);
  EXPECT_EQ(Names(session.Snap("RESCAN")), Names(session.Snap("START")));
}

TEST(Menu, MaskMatchingTwoFilesBlanksTheRowsBelow) {
  const Session session = RunFixture("list7", "mask");
  EXPECT_EQ(session.exit, "0");
  const Snapshot& two = session.Snap("TWO");
  EXPECT_EQ(two.Text(39, 23, 6), "G*.ANS");
  EXPECT_EQ(NameAt(two, 17), "GLASSEYE.ANS");
  EXPECT_EQ(NameAt(two, 18), "GREETS.ANS");
  EXPECT_EQ(HighlightRow(two), 17);
  for (int row = 19; row <= kLastRow; ++row) {
    EXPECT_EQ(two.Text(6, row, 12), std::string(12, ' ')) << row;
    EXPECT_EQ(two.Text(25, row, 15), std::string(15, ' ')) << row;
    EXPECT_EQ(two.Text(48, row, 28), std::string(28, ' ')) << row;
  }
  EXPECT_EQ(HighlightRow(session.Snap("TWODOWN")), 18) << "two entries: Down stops at row 18";
  const Snapshot& all = session.Snap("ALL");
  EXPECT_EQ(all.Text(39, 23, 5), "*.ANS");
  EXPECT_EQ(Names(all), Names(session.Snap("START")));
  EXPECT_EQ(HighlightRow(all), 17);
}

void MakeFiles(const std::string& folder, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%05d.ANS", i);
    std::ofstream(folder + name) << "file " << i << "\r\n";
  }
}

TEST(Menu, MoreThan200MatchesListTheFirst200) {
  const std::string folder = ScratchFolder("many");
  MakeFiles(folder, 250);
  const Session session = RunSession(folder, kSessions + "/many.script");
  EXPECT_EQ(session.exit, "0");
  // 300 Downs reach entry 200 at row 21; 199 Ups from there are back at the
  // top only if the list holds exactly 200 entries.
  EXPECT_EQ(HighlightRow(session.Snap("END")), 21);
  EXPECT_EQ(Names(session.Snap("BACK")), Names(session.Snap("START")));
  EXPECT_EQ(HighlightRow(session.Snap("BACK")), 17);
}

TEST(Menu, TenThousandFiles) {
  const std::string folder = ScratchFolder("huge");
  MakeFiles(folder, 10000);
  const Session session = RunSession(folder, kSessions + "/huge.script");
  EXPECT_EQ(session.exit, "0");
  for (const std::string& name : Names(session.Snap("START"))) EXPECT_EQ(name.size(), 10u) << name;
}

TEST(Menu, LongLinuxNamesShowAndOpenAsAliases) {
  const Session session = RunFixture("longnames", "longnames");
  EXPECT_EQ(session.exit, "0");
  const std::vector<std::string> names = Names(session.Snap("START"));
  int listed = 0;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    ++listed;
    EXPECT_LE(name.size(), 12u) << name;
    for (const char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    EXPECT_NE(name.find(".ANS"), std::string::npos) << name;
  }
  EXPECT_EQ(listed, 3);
  const std::set<std::string> contents{"LONG ONE", "MIXED", "LONG TWO"};
  EXPECT_EQ(contents.count(session.Snap("SHOWN").Row(1)), 1u) << session.Snap("SHOWN").Row(1);
  EXPECT_EQ(contents.count(session.Snap("SHOWN2").Row(1)), 1u) << session.Snap("SHOWN2").Row(1);
  EXPECT_NE(session.Snap("SHOWN").Row(1), session.Snap("SHOWN2").Row(1));
}

// A long-named Linux folder as the current directory, holding long,
// mixed-case and lower-case names: the path and every name show as
// upper-case 8.3 aliases, and each entry opens through its alias.
TEST(Menu, LongNamedFolderAsCurrentDirectory) {
  const std::string root = ScratchFolder("longcwd");
  const std::string folder = root + "/My Art Folder";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Long Piece Name.ans", "ONE"},  {"Long Piece Name 2.ans", "TWO"},
      {"MixedCase.Ans", "THREE"},      {"lower.ans", "FOUR"},
      {"a.b.c.ans", "FIVE"},           {"very-long-name-number-two.ANS", "SIX"},
      {"notes.txt", "NOT LISTED"}};
  for (const auto& [name, text] : files) std::ofstream(folder + "/" + name) << text;
  const Session session = RunSession(root, kSessions + "/longcwd.script", "My Art Folder");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(session.Snap("START").Text(11, 23, 12), "C:\\MYARTF~1 ");
  std::set<std::string> names;
  for (const char* snap : {"START", "END"}) {
    for (const std::string& name : Names(session.Snap(snap))) names.insert(name);
  }
  EXPECT_EQ(names.size(), 6u);
  for (const std::string& name : names) {
    EXPECT_LE(name.size(), 12u) << name;
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
    for (const char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".ANS") << name;
    const std::string base = name.substr(0, name.size() - 4);
    EXPECT_LE(base.size(), 8u) << name;
    EXPECT_EQ(base.find('.'), std::string::npos) << name;
  }
  EXPECT_EQ(names.count("LOWER.ANS"), 1u) << "an 8.3 name in lower case is its own alias";
  std::set<std::string> shown;
  for (const char* snap : {"S1", "S2", "S3", "S4", "S5", "S6"}) shown.insert(session.Snap(snap).Row(1));
  EXPECT_EQ(shown, (std::set<std::string>{"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"}));
}

// ------------------------------------------------------------- Showing

bool PageBlank(const Snapshot& s) {
  for (int row = 1; row <= s.rows; ++row) {
    if (!s.Row(row).empty()) return false;
  }
  return true;
}

TEST(ShowFile, StopsBeforeTheEndOfTextMark) {
  const Session session = RunFixture("eof", "eof");
  EXPECT_EQ(session.exit, "0");
  const Snapshot& shown = session.Snap("SHOWN");
  EXPECT_EQ(shown.Row(1), "SHOWN");
  EXPECT_EQ(shown.Attr(1, 1), 0x06);
  EXPECT_EQ(shown.cursor_shape, 0x2000);
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(shown.Row(row), "") << row;
  const Snapshot& back = session.Snap("BACK");
  ExpectMenu(back, "back");
  EXPECT_EQ(back.Text(54, 23, 7), "Fast   ");
  EXPECT_EQ(back.Text(75, 23, 5), "80x25");
  EXPECT_EQ(HighlightRow(back), 17);
}

TEST(ShowFile, EmptyFileAndLeading26ShowABlankScreen) {
  const Session session = RunFixture("emptyfile", "emptyfile");
  EXPECT_EQ(session.exit, "0");
  EXPECT_TRUE(PageBlank(session.Snap("FIRST")));
  EXPECT_TRUE(PageBlank(session.Snap("SECOND")));
  EXPECT_EQ(HighlightRow(session.Snap("BACK")), 18);
}

// CON.ANS, EMMXXXX0.ANS and NUL.ANS are listed, but DOS opens its devices
// for those names: nothing is read (the console would wait for typed lines),
// each shows a blank screen, and the session goes on.
TEST(ShowFile, DeviceNamesShowNothing) {
  const Session session = RunFixture("devices", "devices");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(Names(session.Snap("START")),
            (std::vector<std::string>{"CON.ANS", "EMMXXXX0.ANS", "NUL.ANS", "ZZ.ANS", ""}));
  for (const char* name : {"SHOWCON", "SHOWEMS", "SHOWNUL"}) EXPECT_TRUE(PageBlank(session.Snap(name))) << name;
  EXPECT_EQ(session.Snap("AFTER").Row(1), "after the devices");
}

TEST(ShowFile, FiftyRowsScrollAtTheLastRow) {
  const Session session = RunFixture("tall", "tall");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(session.Snap("F5").Text(75, 23, 5), "80x50");
  const Snapshot& shown = session.Snap("SHOWN");
  EXPECT_EQ(shown.rows, 50);
  EXPECT_EQ(shown.Row(1), "LINE12");
  EXPECT_EQ(shown.Row(49), "LINE60");
  EXPECT_EQ(shown.Row(50), "");
  const Snapshot& back = session.Snap("BACK");
  EXPECT_EQ(back.rows, 25);
  ExpectMenu(back, "back");
  EXPECT_EQ(back.Text(75, 23, 5), "80x50");
}

TEST(ShowFile, EightyCharactersThenLineEnd) {
  const Session session = RunFixture("line80", "line80");
  const Snapshot& shown = session.Snap("SHOWN");
  EXPECT_EQ(shown.Row(1), std::string(80, 'x'));
  EXPECT_EQ(shown.Row(2), "");
  EXPECT_EQ(shown.Row(3), "y");
}

TEST(ShowFile, SecondFileContinuesTheOpenSequence) {
  const Session session = RunFixture("openseq", "openseq");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(session.Snap("FIRST").Row(1), "2mQ");
  EXPECT_EQ(session.Snap("FIRST").Attr(1, 1), 0x07);
  const Snapshot& second = session.Snap("SECOND");
  EXPECT_EQ(second.Row(1), "Q");
  EXPECT_EQ(second.Attr(1, 1), 0x02);
}

TEST(ShowFile, DownDuringTheShowingStopsItAndMovesTheSelection) {
  const Session session = RunFixture("slow", "keydown");
  EXPECT_EQ(session.exit, "0");
  const Snapshot& mid = session.Snap("MID");
  EXPECT_EQ(mid.Text(1, 1, 4), "000:");
  EXPECT_EQ(mid.Row(25), "") << "the showing was stopped early";
  const Snapshot& after = session.Snap("AFTER");
  ExpectMenu(after, "after");
  EXPECT_EQ(HighlightRow(after), 18);
}

TEST(ShowFile, F1DuringTheShowingOpensTheHelp) {
  const Session session = RunFixture("slow", "keyhelp");
  EXPECT_EQ(session.exit, "0");
  EXPECT_NE(session.Snap("HELP").Text(1, 1, 4), "000:");
  EXPECT_EQ(HighlightRow(session.Snap("MENU")), 17);
}

TEST(ShowFile, KeyAfterTheFirstByteShowsOneByte) {
  const Session session = RunFixture("slow", "onebyte");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(session.Snap("ONE").Row(1), "0");
  ExpectMenu(session.Snap("MENU"), "menu");
}

TEST(ShowFile, SpeedsCycle) {
  const Session session = RunFixture("slow", "speeds");
  EXPECT_EQ(session.exit, "0");
  EXPECT_EQ(session.Snap("MEDIUM").Text(54, 23, 8), "Medium  ");
  EXPECT_EQ(session.Snap("SLOW").Text(54, 23, 7), "Slow   ");
  EXPECT_EQ(session.Snap("SHOWN").Row(1), "0");
  EXPECT_EQ(session.Snap("FAST").Text(54, 23, 7), "Fast   ");
}

// Pieces in the manner of real art files (make_art_fixtures.py), one after
// the other, in 80x25 and then in 80x50: each is drawn to its end, nothing
// of the SAUCE record after the 26 appears, text after a save-cursor
// sequence is swallowed up to the next final letter, the menu comes back.
TEST(ShowFile, ArtInTheMannerOfRealFiles) {
  const Session session = RunFixture("art", "art");
  EXPECT_EQ(session.exit, "0");
  auto kind = [](const Snapshot& s) -> std::string {
    if (s.Row(1) == " KOLVA BBS") return "bbs";
    if (s.Row(s.rows) == "end of the tall piece") return "tall";
    if (s.Row(22) == "wrapped piece") return "wrapped";
    for (int row = 1; row <= s.rows; ++row) {
      if (s.Row(row).find("-- the kolva crew prese") != std::string::npos) return "logo";
    }
    return "?";
  };
  for (const auto& [group, rows] : {std::pair<std::string, int>{"SHOW", 25}, {"TALL", 50}}) {
    std::set<std::string> kinds;
    for (const char* n : {"1", "2", "3", "4"}) {
      const Snapshot& s = session.Snap(group + n);
      ASSERT_EQ(s.rows, rows) << group << n;
      kinds.insert(kind(s));
      for (int row = 1; row <= s.rows; ++row) {
        const std::string line = s.Row(row);
        for (const char* never : {"SAUCE", "COMNT", "IBM VGA", "Vexmor", "stats"}) {
          EXPECT_EQ(line.find(never), std::string::npos) << group << n << " row " << row << ": " << line;
        }
      }
      if (kind(s) == "bbs") {
        EXPECT_EQ(s.Row(24).rfind("ack to the main menu\x0e", 0), 0u) << s.Row(24);
        EXPECT_EQ(s.Attr(2, 1), 0x1B) << "bright cyan on blue";
        EXPECT_EQ(s.Attr(1, 23), 0x8C) << "bright red, blinking";
      }
      if (kind(s) == "tall") {
        EXPECT_EQ(s.Row(1).substr(0, 2), rows == 25 ? "36" : "11");
      }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"bbs", "tall", "wrapped", "logo"})) << group;
  }
  ExpectMenu(session.Snap("BACK"), "back");
  EXPECT_EQ(session.Snap("BACK").Text(75, 23, 5), "80x50");
}

TEST(ShowFile, ArtAtMediumStoppedByDown) {
  const Session session = RunFixture("art", "artslow");
  EXPECT_EQ(session.exit, "0");
  const Snapshot& mid = session.Snap("MID");
  EXPECT_EQ(mid.Row(1), " KOLVA BBS");
  EXPECT_EQ(mid.Row(23), "") << "the showing was stopped early";
  const Snapshot& after = session.Snap("AFTER");
  ExpectMenu(after, "after");
  EXPECT_EQ(after.Text(54, 23, 6), "Medium");
  EXPECT_EQ(HighlightRow(after), 18);
}

// The volume label the search returns for *.* is listed like a file, with
// the size text of 0; opening it ends the viewer with "file not found".
TEST(ShowFile, VolumeLabelEntryEndsWithRunTimeError2) {
  const Session session = RunFixture("three", "label");
  const Snapshot& all = session.Snap("ALL");
  EXPECT_EQ(NameAt(all, 17), "C_DRIVE");
  EXPECT_EQ(all.Text(25, 17, 15), "0         bytes");
  EXPECT_EQ(session.exit, "2");
  EXPECT_EQ(session.standard_output, "Runtime error 002 at 0005:0041.\r\n");
}

// A listed name whose file is gone by the time it is opened (a dangling
// link lists as a file and opens as "file not found").
TEST(ShowFile, VanishedFileEndsWithRunTimeError2) {
  const std::string folder = ScratchFolder("vanished");
  ASSERT_EQ(symlink((folder + "/missing-target").c_str(), (folder + "/GONE.ANS").c_str()), 0);
  const Session session = RunSession(folder, kSessions + "/vanished.script");
  if (NameAt(session.Snap("START"), 17) != "GONE.ANS") {
    GTEST_SKIP() << "this DOS does not list a dangling link";
  }
  EXPECT_EQ(session.exit, "2");
  EXPECT_EQ(session.standard_output.rfind("Runtime error 002 at 0005:0041.", 0), 0u)
      << session.standard_output;
}

}  // namespace
}  // namespace viewer_test
