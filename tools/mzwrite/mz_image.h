// The MZ writer's model: a linked program, a file layout, and the .EXE image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mzwrite {

// Where a segment word lies: in the code or in the data segment.
enum class WordIn : uint8_t { Code = 0, Data = 1 };

struct SegmentWord {
  uint16_t offset;
  WordIn in;
  // An optional word names a segment the layout may leave out: it is then
  // set to 0 and gets no relocation entry.
  bool optional = false;
};

// Segment numbers a segment word may hold; layout segments follow from 2.
constexpr uint16_t SegmentCode = 0;
constexpr uint16_t SegmentData = 1;
constexpr uint16_t FirstLayoutSegment = 2;

// What the linker produced: the two segments' stored bytes and .mzmeta.
struct Program {
  std::vector<uint8_t> code;
  std::vector<uint8_t> data;   // the stored part of the data segment
  uint16_t entry = 0;          // IP, in the code segment
  uint32_t data_memory = 0;    // the data segment's size in memory (data, bss, stack)
  uint32_t bss_start = 0;
  uint32_t bss_end = 0;
  std::vector<SegmentWord> words;
};

// Reads .mzmeta (see README.md) into `program`; code and data stay as given.
bool ParseMeta(const std::vector<uint8_t>& meta, Program& program, std::string& error);

struct LayoutBlob {
  std::string name;
  std::string path;            // as written in the layout file
  uint32_t file_offset = 0;
  std::vector<uint8_t> bytes;  // filled by LoadBlobs (or by a test)
};

struct LayoutSegment {
  std::string name;
  uint32_t file_offset = 0;
  uint32_t memory_bytes = 0;   // 0: only an address
};

// A file layout. Offsets are file offsets; -1 means "not given".
struct Layout {
  int64_t header_bytes = -1;
  int64_t relocation_table = -1;  // offset of the table in the header
  int64_t code_offset = -1;
  int64_t data_offset = -1;
  int64_t min_extra = -1;         // paragraphs
  int64_t max_extra = -1;
  int64_t file_bytes = -1;        // the exact file size, if the layout fixes it
  std::string stack_segment;      // empty: the data segment
  int64_t stack_pointer = -1;
  std::vector<LayoutBlob> blobs;
  std::vector<LayoutSegment> segments;
};

// Parses the text form (README.md). Errors name the line.
bool ParseLayout(std::string_view text, Layout& layout, std::string& error);

// Reads each blob's file, relative to `base_dir` unless absolute.
bool LoadBlobs(Layout& layout, const std::string& base_dir, std::string& error);

// The plain layout: smallest header, code, then data on the next paragraph.
Layout PlainLayout();

// Builds the .EXE file. Checks that the pieces fit, do not overlap and that
// every segment starts on a paragraph of the load image.
bool BuildExe(const Program& program, const Layout& layout, std::vector<uint8_t>& exe,
              std::string& error);

}  // namespace mzwrite
