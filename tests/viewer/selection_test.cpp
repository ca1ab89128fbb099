// The menu's selection arithmetic: Up and Down over lists of every length,
// the window row and the top offset.
#include <gtest/gtest.h>

#include <cstdint>

#include "viewer/selection.h"

namespace viewer {
namespace {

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

}  // namespace
}  // namespace viewer
