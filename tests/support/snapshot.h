// A snapshot file of the machine (NAME.SNP, as the headless front end and
// the DOS rig write it): a 16-byte header, the visible text page, the DAC,
// and in mode 13h the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

constexpr size_t SnapshotHeaderBytes = 16;
constexpr size_t SnapshotDacBytes = 768;

struct Snapshot {
  bool valid = false;  // the "SNAP" mark, every part the header names, nothing more
  uint8_t mode = 0, columns = 0, rows = 0;
  uint8_t cursor_column = 0, cursor_row = 0;  // 1-based here
  uint16_t cursor_shape = 0;
  uint16_t flags = 0;
  std::vector<uint8_t> text;   // rows * columns cells of character, attribute
  std::vector<uint8_t> dac;    // 256 x R, G, B (0-63) when flags bit 0
  std::vector<uint8_t> frame;  // 320 x 200 pixels when flags bit 1

  uint8_t Char(int column, int row) const;  // 1-based
  uint8_t Attr(int column, int row) const;
  // `length` characters from (column, row).
  std::string Text(int column, int row, int length) const;
  // The whole row without its trailing blanks.
  std::string Row(int row) const;
};

Snapshot ParseSnapshot(const std::vector<uint8_t>& bytes);
// An unreadable file gives a snapshot that is not valid.
Snapshot ReadSnapshot(const std::string& path);

}  // namespace test_support
