#include "tests/support/snapshot.h"

#include "tests/support/files.h"

namespace test_support {

namespace {

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

Snapshot ParseSnapshot(const std::vector<uint8_t>& b) {
  Snapshot s;
  if (b.size() < SnapshotHeaderBytes || b[0] != 'S' || b[1] != 'N' || b[2] != 'A' || b[3] != 'P') return s;
  s.mode = b[5];
  s.columns = b[6];
  s.rows = b[7];
  s.cursor_column = static_cast<uint8_t>(b[8] + 1);
  s.cursor_row = static_cast<uint8_t>(b[9] + 1);
  s.cursor_shape = Word(b, 10);
  const size_t text_bytes = Word(b, 12);
  s.flags = Word(b, 14);
  size_t at = SnapshotHeaderBytes;
  if (b.size() < at + text_bytes) return s;
  s.text.assign(b.begin() + at, b.begin() + at + text_bytes);
  at += text_bytes;
  if (s.flags & 1) {
    if (b.size() < at + SnapshotDacBytes) return s;
    s.dac.assign(b.begin() + at, b.begin() + at + SnapshotDacBytes);
    at += SnapshotDacBytes;
  }
  if (s.flags & 2) {
    if (b.size() < at + 64000) return s;
    s.frame.assign(b.begin() + at, b.begin() + at + 64000);
    at += 64000;
  }
  s.valid = b.size() == at;
  return s;
}

Snapshot ReadSnapshot(const std::string& path) { return ParseSnapshot(ReadFile(path)); }

uint8_t Snapshot::Char(int column, int row) const {
  const size_t at = (static_cast<size_t>(row - 1) * columns + (column - 1)) * 2;
  return at < text.size() ? text[at] : 0;
}

uint8_t Snapshot::Attr(int column, int row) const {
  const size_t at = (static_cast<size_t>(row - 1) * columns + (column - 1)) * 2 + 1;
  return at < text.size() ? text[at] : 0;
}

std::string Snapshot::Text(int column, int row, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(Char(column + i, row));
  return out;
}

std::string Snapshot::Row(int row) const {
  std::string out = Text(1, row, columns);
  while (!out.empty() && (out.back() == ' ' || out.back() == 0)) out.pop_back();
  return out;
}

}  // namespace test_support
