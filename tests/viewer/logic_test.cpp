// The viewer's pure logic: the selection arithmetic, size texts, the
// catalogue and its lookup, the number value of a text.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "viewer/catalogue.h"
#include "viewer/number_value.h"
#include "viewer/selection.h"
#include "viewer/size_text.h"

namespace viewer {
namespace {

// ------------------------------------------------------------ Selection

struct MoveCase {
  const char* name;
  int16_t file_count;
  const char* keys;  // U = MoveUp, D = MoveDown
  int16_t selected, window_row, top_offset;
};

const MoveCase kMoveCases[] = {
    {"seven entries, Down 10 times", 7, "DDDDDDDDDD", 7, 21, 2},
    {"then Up 5 times", 7, "DDDDDDDDDDUUUUU", 2, 17, 1},
    {"three entries, Down 5 times", 3, "DDDDD", 3, 19, 0},
    {"Up at the top, long list", 7, "U", 1, 17, 0},
    {"Up at the top, one entry", 1, "UUU", 1, 17, 0},
    {"Up at the top, empty list", 0, "U", 1, 17, 0},
    {"Down on an empty list stays on row 17", 0, "DDUD", 1, 17, 0},
    {"one entry", 1, "DD", 1, 17, 0},
    {"five entries fill the window without scrolling", 5, "DDDDDDD", 5, 21, 0},
    {"six entries scroll by one", 6, "DDDDDDD", 6, 21, 1},
    {"six entries back to the top", 6, "DDDDDDUUUUUU", 1, 17, 0},
    {"Down then Up inside the window", 7, "DDU", 2, 18, 0},
};

MenuState Start(int16_t file_count) {
  MenuState menu;
  menu.FileCount = file_count;
  return menu;
}

void Press(MenuState& menu, char key) {
  if (key == 'U') MoveUp(menu);
  if (key == 'D') MoveDown(menu);
}

TEST(Selection, Table) {
  for (const MoveCase& c : kMoveCases) {
    MenuState menu = Start(c.file_count);
    for (const char* k = c.keys; *k; ++k) Press(menu, *k);
    EXPECT_EQ(menu.SelectedEntry, c.selected) << c.name;
    EXPECT_EQ(menu.WindowRow, c.window_row) << c.name;
    EXPECT_EQ(menu.TopOffset, c.top_offset) << c.name;
  }
}

TEST(Selection, FullListScrollsToItsEndAndBack) {
  MenuState menu = Start(200);
  for (int i = 0; i < 250; ++i) MoveDown(menu);
  EXPECT_EQ(menu.SelectedEntry, 200);
  EXPECT_EQ(menu.WindowRow, 21);
  EXPECT_EQ(menu.TopOffset, 195);
  for (int i = 0; i < 250; ++i) MoveUp(menu);
  EXPECT_EQ(menu.SelectedEntry, 1);
  EXPECT_EQ(menu.WindowRow, 17);
  EXPECT_EQ(menu.TopOffset, 0);
}

// The invariant after every step of long mixed key sequences.
TEST(Selection, InvariantHoldsForEveryListLength) {
  const int16_t counts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 37, 199, 200};
  for (const int16_t count : counts) {
    MenuState menu = Start(count);
    uint32_t seed = 12345u + static_cast<uint32_t>(count);
    for (int step = 0; step < 3000; ++step) {
      seed = seed * 1103515245u + 12345u;
      // Runs of one direction, so both ends of the list are reached.
      const bool down = ((seed >> 16) % 100) < ((step / 400) % 2 == 0 ? 70 : 30);
      Press(menu, down ? 'D' : 'U');
      ASSERT_EQ(menu.SelectedEntry, menu.WindowRow - 16 + menu.TopOffset) << count << " " << step;
      ASSERT_GE(menu.WindowRow, 17);
      ASSERT_LE(menu.WindowRow, 21);
      ASSERT_GE(menu.TopOffset, 0);
      if (count > 0) {
        ASSERT_LE(menu.SelectedEntry, count);
        ASSERT_LE(menu.WindowRow, 16 + count);
        ASSERT_LE(menu.TopOffset, count > 5 ? count - 5 : 0);
      } else {
        ASSERT_EQ(menu.SelectedEntry, 1);
      }
    }
  }
}

// ------------------------------------------------------------ Size texts

std::string Size(int32_t size) {
  Text<15> text;
  SizeText(size, text);
  return std::string(text.chars, text.length);
}

TEST(SizeText, Table) {
  const struct {
    int32_t size;
    const char* text;
  } cases[] = {
      {0, "0         bytes"},
      {1, "1         bytes"},
      {1234, "1234      bytes"},
      {12345678, "12345678  bytes"},
      {123456789, "123456789 bytes"},
      {1234567890, "1234567890 byte"},
      {2147483647, "2147483647 byte"},
      {-5, "-5        bytes"},
      {-12345678, "-12345678 bytes"},
      {-123456789, "-123456789 byte"},
      {-2147483647 - 1, "-2147483648 byt"},
  };
  for (const auto& c : cases) EXPECT_EQ(Size(c.size), c.text) << c.size;
}

// ------------------------------------------------------------- Catalogue

Text<12> Name(const char* s) {
  Text<12> name;
  name.Assign(s, static_cast<uint16_t>(std::strlen(s)));
  return name;
}

TEST(Catalogue, RowsHaveTheReleaseForm) {
  std::set<std::string> names, descriptions;
  for (const CatalogueRow& row : Catalogue) {
    const std::string name = row.name, description = row.description;
    ASSERT_EQ(name.size(), 12u) << name;
    ASSERT_EQ(description.size(), 28u) << description;
    const std::string file = name.substr(0, name.find(' '));
    EXPECT_EQ(name.substr(file.size()), std::string(12 - file.size(), ' ')) << name;
    const size_t dot = file.find('.');
    ASSERT_NE(dot, std::string::npos) << name;
    EXPECT_GE(dot, 1u) << name;
    EXPECT_LE(dot, 8u) << name;
    EXPECT_EQ(file.substr(dot), ".ANS") << name;
    for (const char c : file) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    // A title from the first character, blanks, a credit to the 28th.
    EXPECT_NE(description.front(), ' ') << description;
    EXPECT_NE(description.back(), ' ') << description;
    EXPECT_NE(description.find(' '), std::string::npos) << description;
    names.insert(name);
    descriptions.insert(description);
  }
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(descriptions.size(), 22u);
  // Two pairs share a description (not three rows one).
  std::map<std::string, int> uses;
  for (const CatalogueRow& row : Catalogue) ++uses[row.description];
  int pairs = 0;
  for (const auto& [description, count] : uses) {
    EXPECT_LE(count, 2) << description;
    if (count == 2) ++pairs;
  }
  EXPECT_EQ(pairs, 2);
}

TEST(Catalogue, LookUp) {
  const char* found = LookUpDescription(Name("KOLVA.ANS   "));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found, 28), "Kolva Logo         by Vexmor");
  EXPECT_EQ(std::string(LookUpDescription(Name("ENDPAGE.ANS "))), "The End        by Kolva & Co");
  // The two pages of a piece share one description.
  EXPECT_EQ(LookUpDescription(Name("KVINFO1.ANS ")), LookUpDescription(Name("KVINFO2.ANS ")));

  EXPECT_EQ(LookUpDescription(Name("kolva.ans   ")), nullptr) << "case differs";
  EXPECT_EQ(LookUpDescription(Name("Kolva.ANS   ")), nullptr) << "case differs";
  EXPECT_EQ(LookUpDescription(Name("KOLVA.ANS")), nullptr) << "not padded";
  EXPECT_EQ(LookUpDescription(Name("NOTHERE.ANS ")), nullptr);
  EXPECT_EQ(LookUpDescription(Name("")), nullptr);
}

// ---------------------------------------------------------- Number value

TEST(NumberValue, Table) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},        {"5", 5},           {"12", 12},       {"007", 7},
      {"  7", 7},     {"7 ", 0},          {"+3", 3},        {"-1", -1},
      {"-", 0},       {"+", 0},           {"  ", 0},        {"$", 0},
      {"$1F", 31},    {"$ff", 255},       {"-$10", -16},    {"$0000000FF", 255},
      {"$FFFFFFFF", -1}, {"$100000000", 0}, {"2147483647", 2147483647},
      {"2147483648", 0}, {"-2147483648", -2147483647 - 1}, {"-2147483649", 0},
      {"99999999999", 0}, {"x", 0},        {"sH", 0},        {"1;2", 0},
      {";5", 0},      {"1 2", 0},         {"$G", 0},        {"12a", 0},
      {"--1", 0},     {"$-1", 0},         {"\t1", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberValue(c.text, static_cast<uint8_t>(std::strlen(c.text))), c.value)
        << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace viewer
