// Builds an MZ executable from the linked segments and a file layout.
#include "tools/mzwrite/mz_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace mzwrite {

namespace {

constexpr uint32_t MetaMagic = 0x314D5A4D;  // "MZM1"
constexpr uint32_t MetaHeaderBytes = 24;
constexpr uint32_t HeaderFieldBytes = 0x1C;  // the fixed fields of an MZ header
constexpr uint32_t MaxFileBytes = 0xFFFF * 512u;

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t value) {
  b[at] = static_cast<uint8_t>(value);
  b[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t RoundUp16(uint32_t n) { return (n + 15u) & ~15u; }

std::string Hex(uint64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(n));
  return text;
}

bool ParseNumber(const std::string& word, int64_t& value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || v < 0 || v > 0xFFFFFFFFll) return false;
  value = v;
  return true;
}

// One stored piece of the file, for the overlap check.
struct Extent {
  std::string what;
  uint32_t start;
  uint32_t end;  // one past the last byte
};

}  // namespace

bool ParseMeta(const std::vector<uint8_t>& meta, Program& program, std::string& error) {
  if (meta.size() < MetaHeaderBytes || Read32(meta, 0) != MetaMagic) {
    error = "metadata section is missing or not MZM1";
    return false;
  }
  if ((meta.size() - MetaHeaderBytes) % 4 != 0) {
    error = "metadata section: segment word list is not a whole number of entries";
    return false;
  }
  uint32_t entry = Read32(meta, 4);
  uint32_t stored = Read32(meta, 8);
  uint32_t memory = Read32(meta, 12);
  if (entry > 0xFFFF || memory > 0x10000 || stored > memory) {
    error = "metadata section: entry or data sizes out of range";
    return false;
  }
  program.entry = static_cast<uint16_t>(entry);
  program.data_memory = memory;
  program.bss_start = Read32(meta, 16);
  program.bss_end = Read32(meta, 20);
  program.words.clear();
  for (size_t at = MetaHeaderBytes; at < meta.size(); at += 4) {
    uint16_t offset = static_cast<uint16_t>(meta[at] | (meta[at + 1] << 8));
    uint8_t in = meta[at + 2];
    uint8_t flags = meta[at + 3];
    if (in > 1 || flags > 1) {
      error = "metadata section: segment word entry with unknown segment or flags";
      return false;
    }
    program.words.push_back(SegmentWord{offset, static_cast<WordIn>(in), (flags & 1) != 0});
  }
  if (program.data.size() != stored) {
    error = "data segment is " + std::to_string(program.data.size()) +
            " bytes but the link says " + std::to_string(stored);
    return false;
  }
  return true;
}

bool ParseLayout(std::string_view text, Layout& layout, std::string& error) {
  layout = Layout{};
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(in), {}};
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "layout line " + std::to_string(number) + ": " + why;
      return false;
    };
    auto number_at = [&](size_t i, int64_t& value) {
      return i < w.size() && ParseNumber(w[i], value);
    };
    auto once = [&](int64_t& field, size_t i) {
      if (field != -1) return fail("'" + w[0] + "' given twice");
      if (w.size() != i + 1 || !number_at(i, field)) return fail("'" + w[0] + "' takes one number");
      return true;
    };
    const std::string& what = w[0];
    if (what == "header") {
      if (!once(layout.header_bytes, 1)) return false;
    } else if (what == "relocations") {
      if (!once(layout.relocation_table, 1)) return false;
    } else if (what == "code") {
      if (!once(layout.code_offset, 1)) return false;
    } else if (what == "data") {
      if (!once(layout.data_offset, 1)) return false;
    } else if (what == "min_extra") {
      if (!once(layout.min_extra, 1)) return false;
    } else if (what == "max_extra") {
      if (!once(layout.max_extra, 1)) return false;
    } else if (what == "file_size") {
      if (!once(layout.file_bytes, 1)) return false;
    } else if (what == "blob") {
      LayoutBlob blob;
      int64_t at;
      if (w.size() != 4 || !number_at(3, at)) return fail("blob takes a name, a file and an offset");
      blob.name = w[1];
      blob.path = w[2];
      blob.file_offset = static_cast<uint32_t>(at);
      layout.blobs.push_back(blob);
    } else if (what == "segment") {
      LayoutSegment segment;
      int64_t at, bytes = 0;
      if ((w.size() != 3 && w.size() != 4) || !number_at(2, at) ||
          (w.size() == 4 && !number_at(3, bytes))) {
        return fail("segment takes a name, an offset and optionally its size in memory");
      }
      if (w[1] == "code" || w[1] == "data") return fail("'" + w[1] + "' is a built-in segment");
      for (const LayoutSegment& s : layout.segments) {
        if (s.name == w[1]) return fail("segment '" + w[1] + "' declared twice");
      }
      segment.name = w[1];
      segment.file_offset = static_cast<uint32_t>(at);
      segment.memory_bytes = static_cast<uint32_t>(bytes);
      layout.segments.push_back(segment);
    } else if (what == "stack") {
      if (layout.stack_pointer != -1) return fail("'stack' given twice");
      int64_t sp;
      if (w.size() != 3 || !number_at(2, sp) || sp > 0xFFFF) {
        return fail("stack takes a segment name and a stack pointer");
      }
      layout.stack_segment = w[1];
      layout.stack_pointer = sp;
    } else {
      return fail("unknown directive '" + what + "'");
    }
  }
  return true;
}

bool LoadBlobs(Layout& layout, const std::string& base_dir, std::string& error) {
  for (LayoutBlob& blob : layout.blobs) {
    std::string path = blob.path;
    if (!path.empty() && path[0] != '/' && !base_dir.empty()) path = base_dir + "/" + path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "blob '" + blob.name + "': cannot read " + path;
      return false;
    }
    blob.bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  return true;
}

Layout PlainLayout() { return Layout{}; }

bool BuildExe(const Program& program, const Layout& layout, std::vector<uint8_t>& exe,
              std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (program.code.size() > 0x10000) return fail("code segment over 64 KB");
  if (program.data_memory > 0x10000) return fail("data segment over 64 KB");
  if (program.data.size() > program.data_memory) return fail("data segment stored part exceeds its size");

  // Segment words that get a relocation entry: all but the optional ones
  // whose segment the layout does not declare. A word's number is in the
  // linked bytes.
  const uint32_t segment_count = FirstLayoutSegment + static_cast<uint32_t>(layout.segments.size());
  auto word_number = [&](const SegmentWord& word, uint16_t& number) {
    const std::vector<uint8_t>& bytes = word.in == WordIn::Code ? program.code : program.data;
    if (word.offset + 2u > bytes.size()) return false;
    number = static_cast<uint16_t>(bytes[word.offset] | (bytes[word.offset + 1] << 8));
    return true;
  };
  uint32_t relocations = 0;
  for (const SegmentWord& word : program.words) {
    uint16_t number = 0;
    if (!word_number(word, number) || !word.optional || number < segment_count) ++relocations;
  }

  // The header: fixed fields, then the relocation table, rounded to paragraphs.
  const uint32_t table = layout.relocation_table >= 0 ? static_cast<uint32_t>(layout.relocation_table)
                                                      : HeaderFieldBytes;
  if (table < HeaderFieldBytes) return fail("relocation table inside the header fields");
  const uint32_t header_needed = RoundUp16(table + 4 * relocations);
  uint32_t header = header_needed;
  if (layout.header_bytes >= 0) {
    header = static_cast<uint32_t>(layout.header_bytes);
    if (header % 16 != 0) return fail("header size " + std::to_string(header) + " is not a multiple of 16");
    if (header < header_needed) {
      return fail("header of " + std::to_string(header) + " bytes cannot hold " +
                  std::to_string(relocations) + " relocations (needs " + std::to_string(header_needed) + ")");
    }
  }
  if (header / 16 > 0xFFFF) return fail("header too large");

  auto check_paragraph = [&](const std::string& what, uint32_t file_offset) {
    if (file_offset < header) {
      return fail(what + " at " + std::to_string(file_offset) + " lies in the header (" +
                  std::to_string(header) + " bytes)");
    }
    if ((file_offset - header) % 16 != 0) {
      return fail(what + " at " + std::to_string(file_offset) + " is not on a paragraph of the load image");
    }
    return true;
  };

  const uint32_t code_at = layout.code_offset >= 0 ? static_cast<uint32_t>(layout.code_offset) : header;
  if (!check_paragraph("code segment", code_at)) return false;

  std::vector<Extent> extents;
  extents.push_back({"code segment", code_at, code_at + static_cast<uint32_t>(program.code.size())});
  for (const LayoutBlob& blob : layout.blobs) {
    if (blob.file_offset < header) {
      return fail("blob '" + blob.name + "' at " + std::to_string(blob.file_offset) + " lies in the header");
    }
    extents.push_back({"blob '" + blob.name + "'", blob.file_offset,
                       blob.file_offset + static_cast<uint32_t>(blob.bytes.size())});
  }
  uint32_t data_at;
  if (layout.data_offset >= 0) {
    data_at = static_cast<uint32_t>(layout.data_offset);
  } else {
    uint32_t end = header;
    for (const Extent& e : extents) end = std::max(end, e.end);
    data_at = header + RoundUp16(end - header);
  }
  if (!check_paragraph("data segment", data_at)) return false;
  // All of the data segment's memory counts: .bss and the stack lie past the
  // stored part, so nothing stored may follow it there.
  extents.push_back({"data segment", data_at, data_at + program.data_memory});

  std::vector<Extent> sorted = extents;
  std::sort(sorted.begin(), sorted.end(), [](const Extent& a, const Extent& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].start < sorted[i - 1].end && sorted[i].start != sorted[i].end &&
        sorted[i - 1].start != sorted[i - 1].end) {
      return fail(sorted[i - 1].what + " (" + std::to_string(sorted[i - 1].start) + ".." +
                  std::to_string(sorted[i - 1].end) + ") overlaps " + sorted[i].what + " (" +
                  std::to_string(sorted[i].start) + ".." + std::to_string(sorted[i].end) + ")");
    }
  }

  // Segment numbers as the segment words hold them: code, data, then ours.
  std::vector<uint32_t> segment_file_offsets = {code_at, data_at};
  uint32_t memory_end = data_at + program.data_memory;  // file offset one past memory use
  for (const LayoutSegment& s : layout.segments) {
    if (!check_paragraph("segment '" + s.name + "'", s.file_offset)) return false;
    segment_file_offsets.push_back(s.file_offset);
    memory_end = std::max(memory_end, s.file_offset + s.memory_bytes);
  }
  auto paragraph_of = [&](uint32_t file_offset) { return (file_offset - header) / 16; };

  uint32_t file_end = data_at + static_cast<uint32_t>(program.data.size());
  for (const Extent& e : extents) {
    if (e.what != "data segment") file_end = std::max(file_end, e.end);
  }
  if (layout.file_bytes >= 0) {
    if (static_cast<uint32_t>(layout.file_bytes) < file_end) {
      return fail("file_size " + std::to_string(layout.file_bytes) + " is smaller than the contents (" +
                  std::to_string(file_end) + " bytes)");
    }
    if (static_cast<uint32_t>(layout.file_bytes) != file_end) {
      return fail("file_size " + std::to_string(layout.file_bytes) + " but the contents end at " +
                  std::to_string(file_end));
    }
  }
  if (file_end > MaxFileBytes) return fail("file larger than an MZ header can describe");
  if (paragraph_of(memory_end > file_end ? memory_end : file_end) > 0xFFFF) {
    return fail("program does not fit in 1 MB");
  }

  exe.assign(file_end, 0);
  std::copy(program.code.begin(), program.code.end(), exe.begin() + code_at);
  std::copy(program.data.begin(), program.data.end(), exe.begin() + data_at);
  for (const LayoutBlob& blob : layout.blobs) {
    std::copy(blob.bytes.begin(), blob.bytes.end(), exe.begin() + blob.file_offset);
  }

  // Segment words: replace the segment number by its paragraph and list the
  // word for DOS, which adds the load segment.
  size_t entry_at = table;
  for (const SegmentWord& word : program.words) {
    const bool in_code = word.in == WordIn::Code;
    const uint32_t base = in_code ? code_at : data_at;
    const uint32_t limit = in_code ? static_cast<uint32_t>(program.code.size())
                                   : static_cast<uint32_t>(program.data.size());
    const char* where = in_code ? "code" : "data";
    if (word.offset + 2u > limit) {
      return fail(std::string("segment word at ") + where + " offset " + Hex(word.offset) +
                  " is outside the stored segment");
    }
    const uint32_t at = base + word.offset;
    const uint16_t number = static_cast<uint16_t>(exe[at] | (exe[at + 1] << 8));
    if (word.optional && number >= segment_file_offsets.size()) {
      Put16(exe, at, 0);
      continue;
    }
    if (number >= segment_file_offsets.size()) {
      return fail(std::string("segment word at ") + where + " offset " + Hex(word.offset) +
                  " names segment " + std::to_string(number) + ", which the layout does not declare");
    }
    Put16(exe, at, paragraph_of(segment_file_offsets[number]));
    Put16(exe, entry_at, word.offset);
    Put16(exe, entry_at + 2, paragraph_of(base));
    entry_at += 4;
  }

  // Memory beyond the load image: the data segment's unstored part and any
  // declared segment sizes.
  const uint32_t image_bytes = file_end - header;
  const uint32_t memory_bytes = memory_end - header;
  const uint32_t needed_extra = memory_bytes > image_bytes ? (memory_bytes - image_bytes + 15) / 16 : 0;
  uint32_t min_extra = needed_extra;
  if (layout.min_extra >= 0) {
    if (layout.min_extra < needed_extra) {
      return fail("min_extra " + std::to_string(layout.min_extra) + " is below the " +
                  std::to_string(needed_extra) + " paragraphs the program needs");
    }
    min_extra = static_cast<uint32_t>(layout.min_extra);
  }
  uint32_t max_extra = min_extra;  // DOS then leaves the rest of memory free
  if (layout.max_extra >= 0) {
    if (layout.max_extra < min_extra) return fail("max_extra is below min_extra");
    max_extra = static_cast<uint32_t>(layout.max_extra);
  }
  if (min_extra > 0xFFFF || max_extra > 0xFFFF) return fail("extra memory over 0xFFFF paragraphs");

  uint32_t ss = paragraph_of(data_at);
  uint32_t sp = program.data_memory & 0xFFFF;
  if (layout.stack_pointer >= 0) {
    sp = static_cast<uint32_t>(layout.stack_pointer);
    if (layout.stack_segment == "data") {
      ss = paragraph_of(data_at);
    } else if (layout.stack_segment == "code") {
      ss = paragraph_of(code_at);
    } else {
      auto it = std::find_if(layout.segments.begin(), layout.segments.end(),
                             [&](const LayoutSegment& s) { return s.name == layout.stack_segment; });
      if (it == layout.segments.end()) return fail("stack segment '" + layout.stack_segment + "' is not declared");
      ss = paragraph_of(it->file_offset);
    }
  }

  exe[0] = 'M';
  exe[1] = 'Z';
  Put16(exe, 0x02, file_end % 512);
  Put16(exe, 0x04, (file_end + 511) / 512);
  Put16(exe, 0x06, relocations);
  Put16(exe, 0x08, header / 16);
  Put16(exe, 0x0A, min_extra);
  Put16(exe, 0x0C, max_extra);
  Put16(exe, 0x0E, ss);
  Put16(exe, 0x10, sp);
  Put16(exe, 0x12, 0);  // checksum: DOS does not check it
  Put16(exe, 0x14, program.entry);
  Put16(exe, 0x16, paragraph_of(code_at));
  Put16(exe, 0x18, table);
  Put16(exe, 0x1A, 0);  // overlay number
  return true;
}

}  // namespace mzwrite
