// The directory scan's rules against a scripted directory search: which
// entries are listed, their padded names and size texts, the 200-entry stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "viewer/display/console.h"
#include "viewer/display/fast_write.h"
#include "viewer/file_list.h"

namespace {

struct DirectoryEntry {
  std::string name;
  uint8_t attribute;
  uint32_t size;
};

// The search the scan sees: these entries in this order, then error 18.
std::vector<DirectoryEntry> g_directory;
size_t g_next;
pc::dos::FindData* g_dta;
std::string g_mask;
uint16_t g_attributes;
int g_calls_after_failure;

pc::dos::Result Found() {
  if (g_next >= g_directory.size()) {
    if (g_next++ > g_directory.size()) ++g_calls_after_failure;
    return pc::dos::Result{0, pc::dos::NoMoreFiles};
  }
  const DirectoryEntry& e = g_directory[g_next++];
  std::memset(g_dta, 0, sizeof *g_dta);
  g_dta->attribute = e.attribute;
  g_dta->size = e.size;
  std::strncpy(g_dta->name, e.name.c_str(), sizeof g_dta->name - 1);
  return pc::dos::Result{0, 0};
}

}  // namespace

// The machine as the scan uses it.
void pc::dos::SetDta(FindData* dta) { g_dta = dta; }
pc::dos::Result pc::dos::FindFirst(const char* mask, uint16_t attributes) {
  g_mask = mask;
  g_attributes = attributes;
  g_next = 0;
  return Found();
}
pc::dos::Result pc::dos::FindNext() { return Found(); }

// Drawing is not part of these tests.
void console::MoveCursor(uint8_t, uint8_t) {}
void console::WriteText(const char*, uint16_t) {}
namespace viewer {
void WriteCentred(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, const char*, uint8_t) {}
}  // namespace viewer

namespace viewer {
namespace {

struct Listed {
  std::string name, size;
};

std::vector<Listed> Scan(const std::vector<DirectoryEntry>& directory, MenuState& menu) {
  g_directory = directory;
  g_calls_after_failure = 0;
  static FileList files;
  files = FileList{};
  menu.FileCount = 0;
  ScanFiles(menu, files);
  std::vector<Listed> listed;
  for (int16_t i = 1; i <= menu.FileCount; ++i) {
    listed.push_back({std::string(files.names[i].chars, files.names[i].length),
                      std::string(files.sizes[i].chars, files.sizes[i].length)});
  }
  return listed;
}

MenuState Menu(const char* mask = "*.ANS") {
  MenuState menu;
  menu.FileMask.Assign(mask, static_cast<uint16_t>(std::strlen(mask)));
  return menu;
}

TEST(ScanFiles, AttributeRules) {
  MenuState menu = Menu();
  const std::vector<Listed> listed = Scan(
      {
          {"ART.ANS", 0x20, 1234},      // a file
          {"PLAIN.ANS", 0x10, 0},       // a directory and nothing else: not listed
          {"HIDDEN.ANS", 0x12, 0},      // hidden directory: listed like a file
          {"RDONLY.ANS", 0x11, 0},      // read-only directory
          {"SYSTEM.ANS", 0x14, 0},      // system directory
          {"ARCHDIR.ANS", 0x30, 0},     // directory marked for archive
          {"LABEL.ANS", 0x08, 0},       // a volume label the search returned
          {"BARE.ANS", 0x00, 7},        // a file with no attribute at all
          {"12345678.ANS", 0x21, 99},   // read-only file, a full 8.3 name
      },
      menu);
  ASSERT_EQ(listed.size(), 8u);
  const char* names[] = {"ART.ANS     ", "HIDDEN.ANS  ", "RDONLY.ANS  ", "SYSTEM.ANS  ",
                         "ARCHDIR.ANS ", "LABEL.ANS   ", "BARE.ANS    ", "12345678.ANS"};
  for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].name, names[i]);
  EXPECT_EQ(listed[0].size, "1234      bytes");
  EXPECT_EQ(listed[1].size, "0         bytes");
  EXPECT_EQ(listed[7].size, "99        bytes");
  EXPECT_EQ(g_attributes, 0x3F);
  EXPECT_EQ(g_mask, "*.ANS");
  EXPECT_EQ(g_calls_after_failure, 0) << "the search ends at its first failure";
}

TEST(ScanFiles, StopsAt200Entries) {
  std::vector<DirectoryEntry> directory;
  for (int i = 0; i < 250; ++i) {
    directory.push_back({"F" + std::to_string(10000 + i) + ".ANS", 0x20, static_cast<uint32_t>(i)});
  }
  // Plain directories among them take no place in the list.
  directory.insert(directory.begin() + 10, {"SUB.ANS", 0x10, 0});
  MenuState menu = Menu();
  const std::vector<Listed> listed = Scan(directory, menu);
  ASSERT_EQ(listed.size(), 200u);
  EXPECT_EQ(menu.FileCount, 200);
  EXPECT_EQ(listed.front().name, "F10000.ANS  ");
  EXPECT_EQ(listed.back().name, "F10199.ANS  ");
}

TEST(ScanFiles, NothingFound) {
  MenuState menu = Menu();
  EXPECT_TRUE(Scan({}, menu).empty());
  EXPECT_EQ(menu.FileCount, 0);
}

TEST(ScanFiles, MaskIsCutTo79Characters) {
  const std::string mask(100, 'M');
  MenuState menu = Menu(mask.c_str());
  Scan({}, menu);
  EXPECT_EQ(g_mask, std::string(79, 'M'));
}

}  // namespace
}  // namespace viewer
