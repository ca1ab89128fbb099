// Drive C: over a Linux folder: listing order, the search, paths, handles
// and the error numbers DOS gives (as DOSBox 0.74 answered them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host/dos/dos_files.h"
#include "platform/host/machine.h"
#include "tests/platform/host/dos/dos_fixture.h"

namespace {

using namespace pc::dos;

class DriveC : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a1.ans", "A2.ANS", "b.ans", "another long one.ans",
                             "LongFileName.ans", "noext", "x.y.z", "ext.ansi"}) {
      folder.File(name);
    }
    folder.Directory("SubDir");
    folder.Directory("long directory");
    folder.File("SubDir/file.txt");
    folder.File("SubDir/Long Name Here.txt");
    folder.Directory("SubDir/inner");
    ASSERT_TRUE(host::MountDriveC(folder.path().c_str()));
    host::ResetDos();
    SetDta(&dta);
  }

  // Names a search returns, in order.
  std::vector<std::string> Search(const char* mask, uint16_t attributes, uint16_t* error = nullptr) {
    std::vector<std::string> names;
    Result r = FindFirst(mask, attributes);
    while (r.Ok()) {
      names.push_back(dta.name);
      r = FindNext();
    }
    if (error) *error = r.error;
    return names;
  }

  std::string ReadAll(const char* name) {
    Result open = Open(name, 0);
    if (!open.Ok()) return "error " + std::to_string(open.error);
    char buffer[100] = {};
    Result read = Read(static_cast<uint16_t>(open.value), buffer, sizeof buffer - 1);
    Close(static_cast<uint16_t>(open.value));
    return std::string(buffer, read.value);
  }

  std::string Cwd() {
    char buffer[64];
    EXPECT_TRUE(CurrentDirectory(0, buffer).Ok());
    return buffer;
  }

  dostest::Folder folder;
  FindData dta{};
};

using Names = std::vector<std::string>;

// The first name of a search, or "" when it found none (a failed search
// must fail the test, not crash it).
std::string First(const Names& names) { return names.empty() ? std::string() : names.front(); }

TEST_F(DriveC, ListsDotEntriesThenDirectoriesThenFilesByShortName) {
  EXPECT_EQ(Search("*.*", AttrDirectory),
            (Names{".", "..", "LONGDI~1", "SUBDIR", "A1.ANS", "A2.ANS", "ANOTHE~1.ANS",
                   "B.ANS", "EXT~1.ANS", "LONGFI~1.ANS", "NOEXT", "X.Y.Z"}));
  std::vector<host::dosfs::Entry> entries;
  ASSERT_TRUE(host::dosfs::ListDirectory("C:\\SUBDIR", entries));
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[2].short_name, "INNER");
  EXPECT_EQ(entries[4].short_name, "LONGNA~1.TXT");
  EXPECT_EQ(entries[4].linux_name, "Long Name Here.txt");
}

TEST_F(DriveC, AttributesFilterAsDosDoes) {
  uint16_t error = 0;
  // Without the directory bit only files come back.
  EXPECT_EQ(Search("*.ANS", 0, &error),
            (Names{"A1.ANS", "A2.ANS", "ANOTHE~1.ANS", "B.ANS", "EXT~1.ANS", "LONGFI~1.ANS"}));
  EXPECT_EQ(error, NoMoreFiles);
  // The label: for the volume bit alone always first; with other bits only
  // in C:\ and when the mask matches it.
  EXPECT_EQ(First(Search("*.ANS", AttrVolume)), "C_DRIVE");
  EXPECT_EQ(Search("C*", AttrVolume), (Names{"C_DRIVE"}));
  EXPECT_EQ(First(Search("*.*", 0x3F)), "C_DRIVE");
  EXPECT_EQ(First(Search("*.ANS", 0x3F)), "A1.ANS");
  EXPECT_EQ(Search("SUBDIR\\*.*", 0x3F), (Names{".", "..", "INNER", "FILE.TXT", "LONGNA~1.TXT"}));
  EXPECT_EQ(Search("SUBDIR\\*.*", AttrVolume), (Names{"C_DRIVE", "FILE.TXT", "LONGNA~1.TXT"}));
}

TEST_F(DriveC, SearchFillsTheDta) {
  std::string path = folder.At("b.ans");
  struct tm t = {};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 22;
  t.tm_hour = 11;
  t.tm_min = 37;
  t.tm_sec = 44;
  t.tm_isdst = -1;
  struct utimbuf times = {mktime(&t), mktime(&t)};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
  ASSERT_TRUE(FindFirst("b.ans", 0).Ok());
  EXPECT_STREQ(dta.name, "B.ANS");
  EXPECT_EQ(dta.attribute, AttrArchive);
  EXPECT_EQ(dta.size, 5u);
  EXPECT_EQ(dta.time, 11 << 11 | 37 << 5 | 22);
  EXPECT_EQ(dta.date, (2026 - 1980) << 9 | 12 << 5 | 22);
  ASSERT_TRUE(FindFirst("SUBDIR", AttrDirectory).Ok());
  EXPECT_EQ(dta.attribute, AttrDirectory);
}

TEST_F(DriveC, SearchPathsAndErrors) {
  struct Case {
    const char* mask;
    uint16_t attributes;
    size_t found;
    uint16_t error;  // how the search ends
  };
  const Case cases[] = {
      {"C:\\SUBDIR\\*.*", AttrDirectory, 5, NoMoreFiles},
      {"C:SUBDIR\\*.*", AttrDirectory, 5, NoMoreFiles},
      {"\\SUBDIR\\*.*", 0, 2, NoMoreFiles},
      {"SUBDIR/*.*", 0, 2, NoMoreFiles},
      {"subdir\\long*.txt", 0, 1, NoMoreFiles},
      {"SUBDIR\\..\\A1.ANS", 0, 1, NoMoreFiles},
      {".\\a1.ans", 0, 1, NoMoreFiles},
      {"NOPE.*", 0, 0, NoMoreFiles},     // no match at all: 18, not 2
      {"SUBDIR\\", AttrDirectory, 0, NoMoreFiles},
      {"NODIR\\*.*", 0, 0, PathNotFound},
      {"A1.ANS\\*.*", 0, 0, PathNotFound},
      {"D:\\*.*", 0, 0, PathNotFound},   // no other drive exists
      {"", 0, 0, FileNotFound},
      {"X.Y.Z", 0, 0, FileNotFound},     // two dots: not a mask DOS takes
      {"*.*.*", 0, 0, FileNotFound},
      {".", AttrDirectory, 1, NoMoreFiles},
  };
  for (const Case& c : cases) {
    uint16_t error = 0;
    EXPECT_EQ(Search(c.mask, c.attributes, &error).size(), c.found) << c.mask;
    EXPECT_EQ(error, c.error) << c.mask;
  }
}

TEST_F(DriveC, OpenByShortNameAliasOrDosSpelling) {
  EXPECT_EQ(ReadAll("A1.ANS"), "a1.ans");
  EXPECT_EQ(ReadAll("c:\\a1.ans"), "a1.ans");
  EXPECT_EQ(ReadAll("ANOTHE~1.ANS"), "another long one.ans");
  EXPECT_EQ(ReadAll("LONGFI~1.ANS"), "LongFileName.ans");
  EXPECT_EQ(ReadAll("EXT~1.ANS"), "ext.ansi");
  EXPECT_EQ(ReadAll("SUBDIR\\INNER\\..\\LONGNA~1.TXT"), "Long Name Here.txt");
  EXPECT_EQ(ReadAll("A1.ANSI"), "a1.ans");   // the extension is cut to 3
  EXPECT_EQ(ReadAll("A1.ANS\\"), "a1.ans");  // as DOSBox takes it
}

TEST_F(DriveC, OpenErrors) {
  struct Case {
    const char* name;
    uint8_t access;
    uint16_t error;
  };
  const Case cases[] = {
      {"NOPE.ANS", 0, FileNotFound},
      {"another long on.ans", 0, FileNotFound},  // neither a long name nor an 8.3 one
      {"NODIR\\A1.ANS", 0, PathNotFound},
      {"A1.ANS\\X", 0, PathNotFound},
      {"D:\\A1.ANS", 0, PathNotFound},
      {"SUBDIR", 0, AccessDenied},  // a directory
      {".", 0, AccessDenied},
      {"..", 0, AccessDenied},
      {"A*.ANS", 0, FileNotFound},
      {"A?.ANS", 0, FileNotFound},
      {"", 0, FileNotFound},
      {"A1.ANS.", 0, FileNotFound},
      {"X.Y.Z", 0, FileNotFound},
      {"A1.ANS", 3, AccessDenied},  // no such access code
  };
  for (const Case& c : cases) {
    Result r = Open(c.name, c.access);
    EXPECT_EQ(r.error, c.error) << '"' << c.name << '"';
    if (r.Ok()) Close(static_cast<uint16_t>(r.value));
  }
}

// DOS opens its devices for these names, with any extension, in any
// directory that exists (DOSBox: CON, NUL, AUX, PRN, COM1, COM2, LPT1 and
// its EMS driver); a file of that name on the disk is listed but cannot be
// opened. A device reads no bytes here.
TEST_F(DriveC, DeviceNamesOpenDevices) {
  folder.File("con.ans");
  folder.File("COM3.ANS");
  const struct {
    const char* name;
    uint16_t error;
    bool device;
  } cases[] = {
      {"CON.ANS", 0, true},
      {"con", 0, true},
      {"NUL.XYZ", 0, true},
      {"SUBDIR\\AUX.TXT", 0, true},
      {"EMMXXXX0.ANS", 0, true},
      {"PRN", 0, true},
      {"COM1.ANS", 0, true},
      {"LPT1", 0, true},
      {"NODIR\\CON.ANS", PathNotFound, false},
      {"COM3.ANS", 0, false},  // no third serial port: the file
      {"LPT2.ANS", FileNotFound, false},
      {"CONX.ANS", FileNotFound, false},
      {"A1.ANS", 0, false},
  };
  for (const auto& c : cases) {
    Result open = Open(c.name, 0);
    EXPECT_EQ(open.error, c.error) << c.name;
    if (!open.Ok()) continue;
    const uint16_t handle = static_cast<uint16_t>(open.value);
    Result info = DeviceInformation(handle);
    ASSERT_TRUE(info.Ok()) << c.name;
    EXPECT_EQ((info.value & InfoIsDevice) != 0, c.device) << c.name;
    char byte;
    if (c.device) {
      EXPECT_EQ(Read(handle, &byte, 1).value, 0u) << c.name;
    }
    Close(handle);
  }
  EXPECT_EQ(DeviceInformation(19).error, host::dosfs::InvalidHandle);
  // The search lists the file of a device's name like any other.
  EXPECT_EQ(Search("CON.*", 0), (std::vector<std::string>{"CON.ANS"}));
}

// A Linux file of 4 GiB or more: DOS sizes are 32 bits, and the search
// gives the low 32 bits, as DOSBox does.
TEST_F(DriveC, SizesPast4GiBKeepTheirLow32Bits) {
  folder.File("big.ans");
  ASSERT_EQ(truncate(folder.At("big.ans").c_str(), (1ll << 32) + 5), 0);  // sparse
  ASSERT_TRUE(FindFirst("BIG.ANS", 0).Ok());
  EXPECT_EQ(dta.size, 5u);
}

TEST_F(DriveC, NoReadPermissionIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  chmod(folder.At("b.ans").c_str(), 0);
  EXPECT_EQ(Open("B.ANS", 0).error, AccessDenied);
}

// Files Linux refuses to open, as root too: a link to nowhere is not found,
// a link that leads to itself is access denied.
TEST_F(DriveC, LinksThatCannotOpenGiveDosErrors) {
  ASSERT_EQ(symlink("nowhere.ans", folder.At("gone.ans").c_str()), 0);
  ASSERT_EQ(symlink("loop.ans", folder.At("loop.ans").c_str()), 0);
  EXPECT_EQ(Open("GONE.ANS", 0).error, FileNotFound);
  EXPECT_EQ(Open("LOOP.ANS", 0).error, AccessDenied);
}

// Only plain files open: a FIFO (idle, or with a writer that has written
// nothing yet), a link to a device, also for a create, are access denied,
// and the open neither blocks nor takes a handle.
TEST_F(DriveC, OnlyPlainFilesOpen) {
  ASSERT_EQ(mkfifo(folder.At("pipe.ans").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(folder.At("written.ans").c_str(), 0644), 0);
  const int writer = open(folder.At("written.ans").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(symlink("/dev/zero", folder.At("zero.ans").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", folder.At("null.ans").c_str()), 0);
  for (const char* name : {"PIPE.ANS", "WRITTEN.ANS", "ZERO.ANS", "NULL.ANS"}) {
    EXPECT_EQ(Open(name, 0).error, AccessDenied) << name;
    EXPECT_EQ(Open(name, 2).error, AccessDenied) << name;
  }
  EXPECT_EQ(Create("NULL.ANS", 0).error, AccessDenied);
  close(writer);
  const Result file = Open("B.ANS", 0);
  ASSERT_TRUE(file.Ok());
  EXPECT_EQ(file.value, 5u);  // the first free handle: none was kept
}

TEST_F(DriveC, TwentyHandlesWithTheFiveStandardOnes) {
  std::vector<uint16_t> open;
  for (;;) {
    Result r = Open("A1.ANS", 0);
    if (!r.Ok()) {
      EXPECT_EQ(r.error, TooManyOpenFiles);
      break;
    }
    open.push_back(static_cast<uint16_t>(r.value));
  }
  ASSERT_EQ(open.size(), 15u);
  EXPECT_EQ(open.front(), 5);
  EXPECT_EQ(open.back(), 19);
  EXPECT_TRUE(Close(open[3]).Ok());
  EXPECT_EQ(Open("A1.ANS", 0).value, open[3]);  // the lowest free one
  for (uint16_t h : open) Close(h);
  EXPECT_EQ(Close(open[0]).error, host::dosfs::InvalidHandle);
  EXPECT_EQ(Close(20).error, host::dosfs::InvalidHandle);
  char byte;
  EXPECT_EQ(Read(7, &byte, 1).error, host::dosfs::InvalidHandle);
}

TEST_F(DriveC, ReadSeekWriteAndAccessModes) {
  Result h = Open("A2.ANS", 2);
  ASSERT_TRUE(h.Ok());
  uint16_t handle = static_cast<uint16_t>(h.value);
  EXPECT_EQ(Seek(handle, 0, Origin::End).value, 6u);
  EXPECT_EQ(Seek(handle, static_cast<uint32_t>(-2), Origin::Current).value, 4u);
  char two[2];
  EXPECT_EQ(Read(handle, two, 2).value, 2u);
  EXPECT_EQ(std::string(two, 2), "NS");
  EXPECT_EQ(Read(handle, two, 2).value, 0u);  // at the end
  EXPECT_EQ(Seek(handle, 1, Origin::Start).value, 1u);
  EXPECT_EQ(Write(handle, "XY", 2).value, 2u);
  EXPECT_EQ(Write(handle, "", 0).value, 0u);  // ends the file here
  Close(handle);
  EXPECT_EQ(ReadAll("A2.ANS"), "AXY");

  Result ro = Open("A1.ANS", 0);
  EXPECT_EQ(Write(static_cast<uint16_t>(ro.value), "x", 1).error, AccessDenied);
  Close(static_cast<uint16_t>(ro.value));
  Result wo = Open("A1.ANS", 1);
  char byte;
  EXPECT_EQ(Read(static_cast<uint16_t>(wo.value), &byte, 1).error, AccessDenied);
  Close(static_cast<uint16_t>(wo.value));

  // ReadFar lands in the machine's memory.
  Result far = Open("B.ANS", 0);
  EXPECT_EQ(ReadFar(static_cast<uint16_t>(far.value), pc::FarPtr{0x2000, 0x0010}, 5).value, 5u);
  EXPECT_EQ(std::memcmp(host::Memory() + 0x20010, "b.ans", 5), 0);
  Close(static_cast<uint16_t>(far.value));
}

TEST_F(DriveC, CreateMakesUpperCaseDosNamesAndKeepsAliases) {
  Result h = Create("newlongname.text", 0);
  ASSERT_TRUE(h.Ok());
  EXPECT_EQ(Write(static_cast<uint16_t>(h.value), "hello", 5).value, 5u);
  Close(static_cast<uint16_t>(h.value));
  struct stat st;
  EXPECT_EQ(stat(folder.At("NEWLONGN.TEX").c_str(), &st), 0);
  EXPECT_EQ(ReadAll("newlongn.tex"), "hello");
  EXPECT_EQ(Search("*.*", 0).size(), 9u);
  // A create through an alias truncates the Linux file behind it.
  Result again = Create("LONGFI~1.ANS", 0);
  ASSERT_TRUE(again.Ok());
  Close(static_cast<uint16_t>(again.value));
  EXPECT_EQ(stat(folder.At("LongFileName.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(Create("NODIR\\X.TXT", 0).error, PathNotFound);
  EXPECT_EQ(Create("A*.TXT", 0).error, FileNotFound);
  EXPECT_EQ(Create("SUBDIR", 0).error, FileNotFound);  // as DOSBox answers
}

TEST_F(DriveC, ChangeAndReadTheCurrentDirectory) {
  struct Step {
    const char* path;
    uint16_t error;
    const char* current;
  };
  const Step steps[] = {
      {"SUBDIR", 0, "SUBDIR"},
      {"inner", 0, "SUBDIR\\INNER"},
      {"..", 0, "SUBDIR"},
      {"\\", 0, ""},
      {"..", 0, ""},
      {"LONGDI~1", 0, "LONGDI~1"},
      {"\\SUBDIR\\INNER\\", 0, "SUBDIR\\INNER"},
      {"..\\..", 0, ""},
      {"C:SUBDIR", 0, "SUBDIR"},
      {"C:", 0, "SUBDIR"},
      {"NOPE", PathNotFound, "SUBDIR"},
      {"\\A1.ANS", PathNotFound, "SUBDIR"},
      {"D:\\", PathNotFound, "SUBDIR"},
      {"long directory", PathNotFound, "SUBDIR"},
      {"C:\\", 0, ""},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ChangeDirectory(s.path).error, s.error) << s.path;
    EXPECT_EQ(Cwd(), s.current) << s.path;
  }
  ChangeDirectory("SUBDIR");
  EXPECT_EQ(ReadAll("FILE.TXT"), "file.txt");
  EXPECT_EQ(ReadAll("..\\A1.ANS"), "a1.ans");
  char buffer[64];
  EXPECT_TRUE(CurrentDirectory(3, buffer).Ok());
  EXPECT_EQ(CurrentDirectory(4, buffer).error, host::dosfs::InvalidDrive);
  EXPECT_EQ(CurrentDirectory(1, buffer).error, host::dosfs::InvalidDrive);
}

TEST_F(DriveC, OnlyMountedDrivesCanBeSelected) {
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_EQ(SelectDrive(3), 26);  // no D: yet
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_EQ(SelectDrive(0), 26);
  EXPECT_EQ(CurrentDrive(), 2);
  ASSERT_TRUE(host::MountSecondDrive(folder.At("SubDir").c_str()));
  EXPECT_EQ(SelectDrive(3), 26);
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(SelectDrive(4), 26);  // E: does not exist
  EXPECT_EQ(CurrentDrive(), 3);
  // A new C: is a fresh start: the second drive goes.
  ASSERT_TRUE(host::MountDriveC(folder.path().c_str()));
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_EQ(ReadAll("D:\\FILE.TXT"), "error 3");
}

// The second drive beside C:, as the Linux programs mount the Linux root:
// its own root, current directory and label; ".." in a root stays there.
TEST_F(DriveC, SecondDriveHasItsOwnRootAndCurrentDirectory) {
  ASSERT_TRUE(host::MountSecondDrive(folder.At("SubDir").c_str()));
  EXPECT_EQ(ReadAll("D:\\FILE.TXT"), "file.txt");
  EXPECT_EQ(ChangeDirectory("D:\\INNER").error, 0);
  EXPECT_EQ(Cwd(), "") << "C:'s current directory stays";
  char buffer[64];
  ASSERT_TRUE(CurrentDirectory(4, buffer).Ok());
  EXPECT_EQ(std::string(buffer), "INNER");
  EXPECT_EQ(CurrentDirectory(5, buffer).error, 15);  // E:: invalid drive
  SelectDrive(3);
  EXPECT_EQ(ReadAll("..\\FILE.TXT"), "file.txt");
  EXPECT_EQ(ChangeDirectory("..\\..\\..").error, 0);
  ASSERT_TRUE(CurrentDirectory(0, buffer).Ok());
  EXPECT_EQ(std::string(buffer), "") << "\"..\" in D:\\ stays in D:\\";
  EXPECT_EQ(Search("*.*", AttrVolume).front(), "D_DRIVE");  // the label first, then files
  EXPECT_EQ(Search("C:\\*.*", AttrVolume).front(), "C_DRIVE");
  EXPECT_EQ(Search("C:\\A*.ANS", 0), (Names{"A1.ANS", "A2.ANS", "ANOTHE~1.ANS"}));
  EXPECT_EQ(ChangeDirectory("C:\\..").error, 0);
  EXPECT_EQ(ReadAll("C:A1.ANS"), "a1.ans");
}

// Odd Linux names list under aliases that hold no byte a program would
// act on or parse, and every listed name opens its own file.
TEST(OddNames, EveryListedNameIsSafeAndOpensItsFile) {
  dostest::Folder odd;
  const char* names[] = {"c\rr.ANS", "line\nfeed.ans", "bell\a.ans", "a:b.ans",
                         "back\\slash.ans", "q?.ans", "star*.ans", "C_R.ANS",
                         "\xc3\x84 long n\xc3\xa4me.ANS", "n\xc3\xa4me.ans",
                         "\xe6\x97\xa5\xe6\x9c\xac.ans", "bad\xff\xc3.ans"};
  for (const char* name : names) odd.File(name);
  ASSERT_TRUE(host::MountDriveC(odd.path().c_str()));
  host::ResetDos();
  std::vector<host::dosfs::Entry> entries;
  ASSERT_TRUE(host::dosfs::ListDirectory("C:\\", entries));
  ASSERT_EQ(entries.size(), std::size(names) + 2);
  for (const host::dosfs::Entry& e : entries) {
    if (e.directory) continue;
    for (const char c : e.short_name) {
      EXPECT_TRUE(static_cast<uint8_t>(c) >= 0x20 && std::strchr("\"*/:<>?\\|\x7f", c) == nullptr)
          << e.short_name;
    }
    Result open = Open(e.short_name.c_str(), 0);
    ASSERT_TRUE(open.Ok()) << e.short_name;
    char buffer[64] = {};
    Result read = Read(static_cast<uint16_t>(open.value), buffer, sizeof buffer - 1);
    Close(static_cast<uint16_t>(open.value));
    EXPECT_EQ(std::string(buffer, read.value), e.linux_name) << e.short_name;
  }
}

// A name is accepted wherever its alias is: as written, in any case, in
// every part of a path, in a search without wildcards. An 8.3 name as
// written is the listed entry of that name; other names fall back to the
// 8.3 name DOS makes of them by cutting.
TEST_F(DriveC, LongNamesWorkWhereAliasesDo) {
  folder.File("long directory/Inner Piece.ANS");
  struct Case {
    const char* written;
    const char* opens;  // the Linux file, or "error N"
  } const cases[] = {
      {"another long one.ans", "another long one.ans"},
      {"ANOTHER LONG ONE.ANS", "another long one.ans"},
      {"longfilename.ANS", "LongFileName.ans"},
      {"ext.ansi", "ext.ansi"},
      {"EXT~1.ANS", "ext.ansi"},
      {"A1.ANSI", "a1.ans"},  // no such long name: cut to A1.ANS
      {"subdir\\LONG NAME HERE.TXT", "Long Name Here.txt"},
      {"C:\\Long Directory\\inner piece.ans", "Inner Piece.ANS"},
      {"long directory\\..\\b.ans", "b.ans"},
      {"LONGDI~1\\INNERP~1.ANS", "Inner Piece.ANS"},
      {"long director\\inner piece.ans", "error 3"},
      {"another  long one.ans", "error 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.written), c.opens) << c.written;
  EXPECT_EQ(ChangeDirectory("Long Directory").error, 0);
  EXPECT_EQ(Cwd(), "LONGDI~1");
  EXPECT_EQ(Search("\\another long one.ans", 0), (Names{"ANOTHE~1.ANS"}));
  EXPECT_EQ(Search("inner piece.ans", 0), (Names{"INNERP~1.ANS"}));
}

TEST_F(DriveC, CurrentDirectoryFromALinuxPath) {
  EXPECT_TRUE(host::SetDosCurrentDirectory(folder.At("SubDir/inner").c_str()));
  EXPECT_EQ(Cwd(), "SUBDIR\\INNER");
  EXPECT_TRUE(host::SetDosCurrentDirectory(folder.At("long directory").c_str()));
  EXPECT_EQ(Cwd(), "LONGDI~1");
  EXPECT_TRUE(host::SetDosCurrentDirectory("/"));  // outside C:: the root
  EXPECT_EQ(Cwd(), "");
  EXPECT_FALSE(host::SetDosCurrentDirectory(folder.At("a1.ans").c_str()));
  EXPECT_FALSE(host::MountDriveC(folder.At("a1.ans").c_str()));
}

TEST_F(DriveC, ListingFollowsChangesOnDisk) {
  EXPECT_EQ(Search("NEW*.*", 0).size(), 0u);
  test_support::WriteText(folder.At("new.ans"), "x");
  // A listing is read again when the directory's time changed.
  struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 5, 0}};
  utimensat(AT_FDCWD, folder.path().c_str(), later, 0);
  EXPECT_EQ(Search("NEW*.*", 0), (Names{"NEW.ANS"}));
}

TEST_F(DriveC, SearchesWithTheirOwnDtasInterleave) {
  FindData other{};
  ASSERT_TRUE(FindFirst("*.ANS", 0).Ok());
  SetDta(&other);
  ASSERT_TRUE(FindFirst("SUBDIR\\*.*", 0).Ok());
  EXPECT_STREQ(other.name, "FILE.TXT");
  SetDta(&dta);
  ASSERT_TRUE(FindNext().Ok());
  EXPECT_STREQ(dta.name, "A2.ANS");
  SetDta(&other);
  ASSERT_TRUE(FindNext().Ok());
  EXPECT_STREQ(other.name, "LONGNA~1.TXT");
  // Searches of many other directories later, the first one ends rather
  // than going on in a directory it never searched.
  for (int i = 0; i < 40; ++i) {
    std::string dir = "D" + std::to_string(i);
    folder.Directory(dir);
    folder.File(dir + "/f.txt");
    ASSERT_TRUE(FindFirst((dir + "\\*.*").c_str(), 0).Ok());
  }
  SetDta(&dta);
  EXPECT_EQ(FindNext().error, NoMoreFiles);
}

TEST_F(DriveC, RootOfLinuxAsDriveC) {
  ASSERT_TRUE(host::MountDriveC("/"));
  std::string linux_path;
  ASSERT_TRUE(host::dosfs::LinuxPath("C:\\TMP", linux_path));
  EXPECT_EQ(linux_path, "/tmp");
  // The scratch folder by its whole Linux path (under TMPDIR, /tmp when
  // unset), the long names as they are.
  std::string dos = folder.path();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  EXPECT_EQ(ChangeDirectory(dos.c_str()).error, 0) << "the long name";
  EXPECT_TRUE(host::SetDosCurrentDirectory(folder.path().c_str()));
  std::string top = folder.path().substr(1, folder.path().find('/', 1));  // "tmp/"
  std::transform(top.begin(), top.end(), top.begin(),
                 [](unsigned char c) { return c == '/' ? '\\' : std::toupper(c); });
  EXPECT_EQ(Cwd().substr(0, top.size()), top);
  EXPECT_EQ(ReadAll("A1.ANS"), "a1.ans");
}

}  // namespace
