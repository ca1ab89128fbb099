// The MZ writer: header fields, relocation entries, placed blobs and the
// layouts it must refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/mzwrite/mz_image.h"

namespace {

using mzwrite::BuildExe;
using mzwrite::Layout;
using mzwrite::ParseLayout;
using mzwrite::Program;
using mzwrite::WordIn;

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// A program with a segment word in each segment: code offset 1 holds the
// data segment's number, data offset 4 the code segment's.
Program SmallProgram(size_t code_bytes = 35) {
  Program p;
  p.code.assign(code_bytes, 0x90);
  p.code[1] = 1;  // SEGMENT_DATA
  p.code[2] = 0;
  p.data.assign(20, 0xDD);
  p.data[4] = 0;  // SEGMENT_CODE
  p.data[5] = 0;
  p.entry = 2;
  p.data_memory = 0x100;
  p.words = {{1, WordIn::Code}, {4, WordIn::Data}};
  return p;
}

Layout Parsed(const std::string& text) {
  Layout layout;
  std::string error;
  EXPECT_TRUE(ParseLayout(text, layout, error)) << error;
  return layout;
}

TEST(MzWrite, PlainLayoutHeaderAndRelocations) {
  std::vector<uint8_t> exe;
  std::string error;
  ASSERT_TRUE(BuildExe(SmallProgram(), mzwrite::PlainLayout(), exe, error)) << error;

  // Header: 28 bytes of fields + 2 relocations = 36, rounded to 48.
  const size_t header = 48;
  const size_t data_at = header + 48;  // code of 35 bytes ends on the next paragraph
  ASSERT_EQ(exe.size(), data_at + 20);
  EXPECT_EQ(exe[0], 'M');
  EXPECT_EQ(exe[1], 'Z');
  EXPECT_EQ(Word(exe, 0x02), exe.size() % 512);  // bytes in the last page
  EXPECT_EQ(Word(exe, 0x04), 1);                 // pages
  EXPECT_EQ(Word(exe, 0x06), 2);                 // relocations
  EXPECT_EQ(Word(exe, 0x08), 3);                 // header paragraphs
  // Memory: data segment at load paragraph 3 with 0x100 bytes, image 68 bytes.
  const uint16_t extra = (48 + 0x100 - (exe.size() - header) + 15) / 16;
  EXPECT_EQ(Word(exe, 0x0A), extra);
  EXPECT_EQ(Word(exe, 0x0C), extra);  // max = min: DOS leaves the rest free
  EXPECT_EQ(Word(exe, 0x0E), 3);      // SS: the data segment
  EXPECT_EQ(Word(exe, 0x10), 0x100);  // SP: its top
  EXPECT_EQ(Word(exe, 0x12), 0);
  EXPECT_EQ(Word(exe, 0x14), 2);  // IP
  EXPECT_EQ(Word(exe, 0x16), 0);  // CS
  EXPECT_EQ(Word(exe, 0x18), 0x1C);
  EXPECT_EQ(Word(exe, 0x1A), 0);

  // Relocation entries (offset, segment) point at the patched words.
  EXPECT_EQ(Word(exe, 0x1C), 1);
  EXPECT_EQ(Word(exe, 0x1E), 0);
  EXPECT_EQ(Word(exe, 0x20), 4);
  EXPECT_EQ(Word(exe, 0x22), 3);
  EXPECT_EQ(Word(exe, header + 1), 3);   // the data segment's paragraph
  EXPECT_EQ(Word(exe, data_at + 4), 0);  // the code segment's paragraph
  EXPECT_EQ(exe[header], 0x90);
  EXPECT_EQ(exe[header + 34], 0x90);
  EXPECT_EQ(exe[header + 35], 0);  // padding up to the data paragraph
  EXPECT_EQ(exe[data_at], 0xDD);
}

TEST(MzWrite, PageCountOnExactMultiple) {
  Program p = SmallProgram(448);  // 48 + 448 + 16: a file of exactly 512 bytes
  p.data.resize(16);
  std::vector<uint8_t> exe;
  std::string error;
  ASSERT_TRUE(BuildExe(p, mzwrite::PlainLayout(), exe, error)) << error;
  ASSERT_EQ(exe.size(), 512u);
  EXPECT_EQ(Word(exe, 0x02), 0);
  EXPECT_EQ(Word(exe, 0x04), 1);
}

// A fixed layout of the kind a program with embedded resources asks for: a
// big header with the table at 3Eh, code, a blob at an exact offset, a named
// segment that starts inside the blob's tail, a second blob, then data.
TEST(MzWrite, PlacedBlobsAndSegments) {
  Layout layout = Parsed(
      "# fixed layout\n"
      "header 512\n"
      "relocations 0x3E\n"
      "code 512\n"
      "blob module song.mod 600   # after the code\n"
      "segment picture 0x280\n"
      "blob rows rows.raw 0x2A0\n"
      "data 0x300\n"
      "max_extra 0xFFFF\n"
      "stack picture 0x400\n");
  ASSERT_EQ(layout.blobs.size(), 2u);
  layout.blobs[0].bytes.assign(100, 0xAA);  // 600..699
  layout.blobs[1].bytes.assign(16, 0xBB);   // 672..687
  layout.blobs[0].bytes.resize(60);         // 600..659, clear of the rows
  Program p = SmallProgram(80);
  p.code[10] = 2;  // a second segment word: the picture segment
  p.code[11] = 0;
  p.words.push_back({10, WordIn::Code});

  std::vector<uint8_t> exe;
  std::string error;
  ASSERT_TRUE(BuildExe(p, layout, exe, error)) << error;
  ASSERT_EQ(exe.size(), 0x300u + 20);
  EXPECT_EQ(Word(exe, 0x08), 32);  // header paragraphs
  EXPECT_EQ(Word(exe, 0x18), 0x3E);
  EXPECT_EQ(Word(exe, 0x06), 3);
  EXPECT_EQ(Word(exe, 0x3E + 8), 10);  // third entry: code offset 10, segment 0
  EXPECT_EQ(Word(exe, 0x3E + 10), 0);
  EXPECT_EQ(Word(exe, 0x1C), 0);  // the fields' tail stays zero up to the table

  EXPECT_EQ(Word(exe, 512 + 1), (0x300 - 512) / 16);  // data paragraph
  EXPECT_EQ(Word(exe, 512 + 10), (0x280 - 512) / 16);  // picture paragraph
  EXPECT_EQ(exe[599], 0);  // gap after the code
  EXPECT_EQ(exe[600], 0xAA);
  EXPECT_EQ(exe[659], 0xAA);
  EXPECT_EQ(exe[660], 0);
  EXPECT_EQ(exe[0x2A0], 0xBB);
  EXPECT_EQ(exe[0x300], 0xDD);
  EXPECT_EQ(Word(exe, 0x0C), 0xFFFF);
  EXPECT_EQ(Word(exe, 0x0E), (0x280 - 512) / 16);  // SS from the layout
  EXPECT_EQ(Word(exe, 0x10), 0x400);
  EXPECT_EQ(Word(exe, 0x16), 0);  // CS: code at the start of the load image
}

// A stack segment of its own after the data segment's memory: its size
// counts in the memory DOS must give beyond the file.
TEST(MzWrite, DeclaredSegmentMemoryCountsInMinExtra) {
  Layout layout = Parsed(
      "header 64\n"
      "data 128\n"               // memory 128..384, stored 128..148
      "segment stack 384 1024\n"  // 384..1408
      "stack stack 0x400\n");
  std::vector<uint8_t> exe;
  std::string error;
  ASSERT_TRUE(BuildExe(SmallProgram(), layout, exe, error)) << error;
  ASSERT_EQ(exe.size(), 148u);
  EXPECT_EQ(Word(exe, 0x0A), (1408 - 148 + 15) / 16);
  EXPECT_EQ(Word(exe, 0x0E), (384 - 64) / 16);
  EXPECT_EQ(Word(exe, 0x10), 0x400);
}

TEST(MzWrite, ExactFileSize) {
  Layout layout = Parsed("file_size 116\n");  // 48 + 48 + 20
  std::vector<uint8_t> exe;
  std::string error;
  EXPECT_TRUE(BuildExe(SmallProgram(), layout, exe, error)) << error;
  layout = Parsed("file_size 120\n");
  EXPECT_FALSE(BuildExe(SmallProgram(), layout, exe, error));
  EXPECT_NE(error.find("file_size"), std::string::npos);
}

struct Refusal {
  const char* layout;
  size_t blob_bytes;   // for the blob a layout names, if any
  const char* reason;  // part of the message
};

class MzWriteRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(MzWriteRefuses, Layout) {
  const Refusal& c = GetParam();
  Layout layout = Parsed(c.layout);
  for (mzwrite::LayoutBlob& blob : layout.blobs) blob.bytes.assign(c.blob_bytes, 1);
  std::vector<uint8_t> exe;
  std::string error;
  EXPECT_FALSE(BuildExe(SmallProgram(), layout, exe, error)) << c.layout;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MzWriteRefuses,
    testing::Values(
        // The code runs 64..99; the blob starts inside it.
        Refusal{"header 64\nblob b x 90\n", 10, "overlaps"},
        // Data memory (stored part, .bss, stack) runs 128..384.
        Refusal{"header 64\ndata 128\nblob b x 300\n", 4, "overlaps"},
        Refusal{"header 64\nblob b x 60\n", 4, "header"},
        Refusal{"header 100\n", 0, "multiple of 16"},
        Refusal{"header 32\n", 0, "relocations"},
        Refusal{"header 64\ndata 200\n", 0, "paragraph"},
        Refusal{"header 64\ncode 72\n", 0, "paragraph"},
        Refusal{"header 64\nsegment s 70\n", 0, "paragraph"},
        Refusal{"min_extra 1\n", 0, "min_extra"},
        Refusal{"max_extra 1\n", 0, "max_extra"},
        Refusal{"stack nowhere 0x100\n", 0, "nowhere"}));

TEST(MzWrite, RefusesUnknownSegmentNumber) {
  Program p = SmallProgram();
  p.code[1] = 2;  // no layout segment declared
  std::vector<uint8_t> exe;
  std::string error;
  EXPECT_FALSE(BuildExe(p, mzwrite::PlainLayout(), exe, error));
  EXPECT_NE(error.find("segment 2"), std::string::npos) << error;
  p = SmallProgram();
  p.words.push_back({19, WordIn::Data});  // the word would run past the stored data
  EXPECT_FALSE(BuildExe(p, mzwrite::PlainLayout(), exe, error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
}

// Optional words name segments a layout may leave out (the runtime's table
// of layout segments): undeclared ones read 0 and get no relocation entry.
TEST(MzWrite, OptionalSegmentWords) {
  Program p = SmallProgram(64);
  for (uint16_t i = 0; i < 3; ++i) {
    p.code[40 + 2 * i] = static_cast<uint8_t>(2 + i);  // segments 2, 3, 4
    p.code[41 + 2 * i] = 0;
    p.words.push_back({static_cast<uint16_t>(40 + 2 * i), WordIn::Code, true});
  }
  Layout layout = Parsed("segment a 0x80\nsegment b 0x90\ndata 0xA0\n");
  std::vector<uint8_t> exe;
  std::string error;
  ASSERT_TRUE(BuildExe(p, layout, exe, error)) << error;
  const size_t header = 48;  // 28 + 4 relocations * 4 = 44, rounded
  ASSERT_EQ(Word(exe, 0x08), header / 16);
  EXPECT_EQ(Word(exe, 0x06), 4);  // the two built-in words and segments 2, 3
  EXPECT_EQ(Word(exe, header + 40), (0x80 - header) / 16);
  EXPECT_EQ(Word(exe, header + 42), (0x90 - header) / 16);
  EXPECT_EQ(Word(exe, header + 44), 0);
  EXPECT_EQ(Word(exe, 0x1C + 8), 40);  // entries follow the words' order
  EXPECT_EQ(Word(exe, 0x1C + 12), 42);
}

TEST(MzWrite, LayoutSyntaxErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"header 512\nplace x 3\n", "line 2: unknown directive"},
      {"code\n", "line 1: 'code' takes one number"},
      {"code 12abc\n", "line 1"},
      {"header 16\nheader 32\n", "line 2: 'header' given twice"},
      {"blob a b\n", "line 1: blob takes"},
      {"segment data 16\n", "built-in"},
      {"segment s 16\nsegment s 32\n", "declared twice"},
      {"stack s 0x10000\n", "stack takes"},
  };
  for (const Case& c : cases) {
    Layout layout;
    std::string error;
    EXPECT_FALSE(ParseLayout(c.text, layout, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(MzWrite, Metadata) {
  // "MZM1", entry 6, 20 bytes stored, 0x200 in memory, bss 20..40, one word.
  std::vector<uint8_t> meta = {'M', 'Z', 'M', '1', 6, 0, 0, 0, 20, 0, 0, 0, 0, 2, 0, 0,
                               20,  0,   0,   0,   40, 0, 0, 0, 7, 0, 1, 0};
  Program p;
  p.data.assign(20, 0);
  std::string error;
  ASSERT_TRUE(mzwrite::ParseMeta(meta, p, error)) << error;
  EXPECT_EQ(p.entry, 6);
  EXPECT_EQ(p.data_memory, 0x200u);
  ASSERT_EQ(p.words.size(), 1u);
  EXPECT_EQ(p.words[0].offset, 7);
  EXPECT_EQ(p.words[0].in, WordIn::Data);

  p.data.assign(19, 0);  // objcopy output and link disagree
  EXPECT_FALSE(mzwrite::ParseMeta(meta, p, error));
  meta[0] = 'X';
  EXPECT_FALSE(mzwrite::ParseMeta(meta, p, error));
}

}  // namespace
