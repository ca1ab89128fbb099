// Whole-program sessions of the viewer on the virtual PC: a folder, a script
// of keys and snapshots, and what the run left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace viewer_test {

struct Snapshot {
  uint8_t mode = 0, columns = 0, rows = 0;
  uint8_t cursor_column = 0, cursor_row = 0;  // 1-based here
  uint16_t cursor_shape = 0;
  std::vector<uint8_t> text;  // rows * columns cells of character, attribute

  uint8_t Char(int column, int row) const;
  uint8_t Attr(int column, int row) const;
  // `length` characters from (column, row).
  std::string Text(int column, int row, int length) const;
  // The whole row without its trailing blanks.
  std::string Row(int row) const;
};

struct Session {
  std::string exit;  // "0", "2", "timeout", ...
  std::string standard_output;
  std::map<std::string, Snapshot> snaps;
  const Snapshot& Snap(const std::string& name) const;
};

// Runs the headless viewer with `folder` as drive C: and as the current
// directory, or its subfolder `cwd` when one is given.
Session RunSession(const std::string& folder, const std::string& script_path,
                   const std::string& cwd = "");

// A fresh folder under the test's own scratch space.
std::string ScratchFolder(const std::string& name);

}  // namespace viewer_test
