// The same folder as DOSBox shows it: its DIR /B listing of a mounted
// fixture equals ours, and each of our aliases opens the file DOSBox opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/dos/dos_files.h"
#include "platform/host/machine.h"
#include "tests/platform/host/dos/dos_fixture.h"

namespace {

bool HaveDosbox() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Long, mixed-case, colliding names, names with spaces and odd characters.
const char* const FixtureNames[] = {
    "another long one.ans", "LongFileName.ans", "LongFileName2.ans", "longfilenamex.ANS",
    "LONGFI~1.ANS", "LongFile.txt", "readme.txt", "README.TXT", "b.ans", "A2.ANS",
    "a1.ans", ".hidden", ".profile.ans", "..dots", "x.y.z", "noext", "ext.ansi",
    "plus+.ans", "com,ma.ans", "semi;.ans", "eq=.ans", "br[a].ans", "sp ace.ans",
    "trail.", "UPPER.ANS", "12345678.123", "123456789.12", "a.b.c.d.ans", "tilde~x.ans",
    "LongFileName.ansi", "Mixed.Ans", "mixed.ans", "MIXED.ANS", "twelvechars.a",
    "x.abcd", "x.abce", "ab cd.ans", "abcd~1.txt", "ab cd.txt",
};

// Names the DOSBox shell cannot take as a TYPE argument.
bool ShellSafe(const std::string& name) {
  return name.find_first_of(" ;,=+[]") == std::string::npos;
}

class DosboxListing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDosbox()) GTEST_SKIP() << "dosbox is not installed";
    // Each file holds its Linux name as a line, so TYPE tells which it is.
    for (const char* name : FixtureNames) Line(name);
    for (int i = 1; i <= 12; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "LongFileName%02d.ans", i);
      Line(name);
    }
    fixture.Directory("long directory");
    fixture.Directory("SUB");
    fixture.Directory("Mixed Case Dir");
    Line("SUB/Long Name Here.txt");
    Line("SUB/file.txt");
    Line("SUB/LONGNA~1.TXT");
    fixture.Directory("SUB/inner dir");
  }

  void Line(const std::string& name) {
    test_support::WriteText(fixture.At(name), name.substr(name.rfind('/') + 1) + "\r\n");
  }

  // Runs the batch lines in DOSBox with the fixture as C: and the output
  // folder as D:.
  void RunDosbox(const std::vector<std::string>& lines) {
    std::string conf = output.At("run.conf");
    std::ofstream out(conf);
    out << "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[autoexec]\n"
        << "mount c \"" << fixture.path() << "\"\n"
        << "mount d \"" << output.path() << "\"\nc:\n";
    for (const std::string& line : lines) out << line << "\n";
    out << "exit\n";
    out.close();
    std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME='" + output.path() +
                          "' timeout 60 dosbox -conf '" + conf + "' -exit >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Our listing as DIR /B shows it: no "." and "..".
  std::vector<host::dosfs::Entry> Ours(const char* dos_dir) {
    std::vector<host::dosfs::Entry> entries, shown;
    EXPECT_TRUE(host::dosfs::ListDirectory(dos_dir, entries));
    for (const auto& e : entries) {
      if (e.short_name != "." && e.short_name != "..") shown.push_back(e);
    }
    return shown;
  }

  dostest::Folder fixture;
  dostest::Folder output;
};

TEST_F(DosboxListing, DirectoryListingsAndAliasesAgree) {
  ASSERT_TRUE(host::MountDriveC(fixture.path().c_str()));
  host::ResetDos();
  std::vector<host::dosfs::Entry> root = Ours("C:\\");
  std::vector<host::dosfs::Entry> sub = Ours("C:\\SUB");

  std::vector<std::string> batch = {"dir /b > d:\\root.txt", "dir /b sub > d:\\sub.txt"};
  std::vector<std::string> typed;  // the Linux names our aliases should open
  for (const auto& e : root) {
    if (e.directory || !ShellSafe(e.short_name)) continue;
    batch.push_back("type " + e.short_name + " >> d:\\types.txt");
    // A listed name we cannot open (X.Y.Z) is one DOSBox cannot open either.
    pc::dos::Result open = pc::dos::Open(e.short_name.c_str(), 0);
    typed.push_back(open.Ok() ? e.linux_name : "File " + e.short_name + " not found.");
    if (open.Ok()) pc::dos::Close(static_cast<uint16_t>(open.value));
  }
  RunDosbox(batch);

  // DOSBox's number search can miss and show two files under one name;
  // this DOS takes the next number there, so such a reading order cannot
  // be compared name for name.
  std::vector<std::string> dosbox_root = Lines(output.At("ROOT.TXT"));
  std::vector<std::string> sorted = dosbox_root;
  std::sort(sorted.begin(), sorted.end());
  auto repeated = std::adjacent_find(sorted.begin(), sorted.end());
  if (repeated != sorted.end()) GTEST_SKIP() << "DOSBox shows " << *repeated << " twice";

  std::vector<std::string> ours_root, ours_sub;
  for (const auto& e : root) ours_root.push_back(e.short_name);
  for (const auto& e : sub) ours_sub.push_back(e.short_name);
  EXPECT_EQ(dosbox_root, ours_root);
  EXPECT_EQ(Lines(output.At("SUB.TXT")), ours_sub);
  std::vector<std::string> opened = Lines(output.At("TYPES.TXT"));
  ASSERT_EQ(opened.size(), typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(opened[i], typed[i]) << "what DOSBox opened as " << batch[i + 2];
  }
}

}  // namespace
