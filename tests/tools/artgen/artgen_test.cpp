// The release's art files against the pictures they were painted from: each
// file's text, fed byte by byte to the viewer's ANSI interpreter on the
// virtual PC, must leave exactly the painted cells on the screen
// (animations included, since they end with the picture restored): in the
// screen mode of its height, and a tall one also on 25 rows, scrolled.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/pc.h"
#include "viewer/ansi.h"
#include "viewer/display/console.h"

// The interpreter is run without the program's own entry.
void pc::ProgramMain() {}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string g_text;
int g_rows = 25;
std::vector<uint8_t> g_page;

void Draw() {
  console::Start();
  console::SwitchMode(g_rows == 50 ? 259 : 3);
  console::Clear();
  viewer::AnsiState state{};
  for (const char c : g_text) {
    if (c == '\x1a') break;
    viewer::InterpretByte(state, static_cast<uint8_t>(c));
  }
  const uint8_t* page = host::At(pc::FarPtr{0xB800, 0});
  g_page.assign(page, page + 160 * g_rows);
}

TEST(Drawing, EveryFileDrawsItsPicture) {
  std::vector<std::string> names;
  DIR* dir = opendir(CELLS_FOLDER);
  ASSERT_NE(dir, nullptr) << CELLS_FOLDER;
  while (dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".CEL") names.push_back(n.substr(0, n.size() - 4));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 24u);
  for (const std::string& name : names) {
    const std::string cells = ReadAll(std::string(CELLS_FOLDER) + "/" + name + ".CEL");
    ASSERT_TRUE(cells.size() == 4000 || cells.size() == 8000) << name;
    g_text = ReadAll(std::string(RELEASE_FOLDER) + "/" + name + ".ANS");
    const int rows = static_cast<int>(cells.size() / 160);
    // A tall picture whole in 50 rows, and in 25 rows, where it has
    // scrolled and its last 25 rows stand on the screen.
    for (const int screen : {rows, 25}) {
      g_rows = screen;
      host::RunOptions options;
      options.clock = host::ClockKind::Virtual;
      host::ResetMachine(options);
      host::RunInMachine(Draw);
      ASSERT_EQ(g_page.size(), static_cast<size_t>(160 * screen)) << name;
      const size_t first = static_cast<size_t>(160 * (rows - screen));
      int wrong = 0;
      for (size_t at = 0; at < g_page.size(); at += 2) {
        const int column = static_cast<int>(at / 2 % 80) + 1, row = static_cast<int>(at / 160) + 1;
        // The last cell of the last row is never written: the cursor would
        // leave the screen and scroll it.
        if (row == screen && column == 80) continue;
        const uint8_t want_char = static_cast<uint8_t>(cells[first + at]);
        const uint8_t want_attr = static_cast<uint8_t>(cells[first + at + 1]);
        if (g_page[at] == want_char && g_page[at + 1] == want_attr) continue;
        // A blank shows only its background.
        if (want_char == ' ' && g_page[at] == ' ' && ((g_page[at + 1] ^ want_attr) & 0x70) == 0) continue;
        if (++wrong <= 3)
          ADD_FAILURE() << name << " on " << screen << " rows at column " << column << ", row " << row << ": "
                        << int(g_page[at]) << "/" << int(g_page[at + 1]) << " where " << int(want_char) << "/"
                        << int(want_attr) << " was painted";
      }
      EXPECT_EQ(wrong, 0) << name << " on " << screen << " rows";
      if (rows == 25) break;
    }
  }
}

}  // namespace
