// modgen: builds the intro's four-channel module from its song text and the
// synthesised instruments. Usage: modgen SONG.txt OUT.mod
//
// The song text (see intro/resources/song.txt for the full description):
//   title TEXT                  module title, up to 20 characters
//   alias NAME CELL             a name for a cell, e.g. "alias k C-3@1"
//   block NAME INSTRUMENT       16 cells follow (any number of lines; '|' is
//                               only a visual separator)
//   pattern N                   four lines follow, one per channel, each
//                               naming four blocks ('-' is an empty bar)
//   order N N N ...             the song's positions
// A cell is "." (empty) or [NOTE][@INSTRUMENT][:EFFECT], NOTE like C-2 or
// F#3 (octaves 1 to 3), INSTRUMENT in decimal, EFFECT three hex digits.
// '#' after a blank starts a comment.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/modgen/instruments.h"

namespace {

constexpr uint32_t SampleTotal_bytes = 38118;
constexpr int PatternCount = 16;
constexpr int RowsPerBlock = 16;
constexpr int Channels = 4;

struct Cell {
  uint16_t period = 0;
  uint8_t instrument = 0;
  uint8_t effect = 0;
  uint8_t param = 0;
};

using Block = std::vector<Cell>;  // 16 rows of one channel

struct Song {
  std::string title;
  std::map<std::string, std::string> aliases;
  std::map<std::string, Block> blocks;
  std::map<int, std::vector<std::vector<std::string>>> patterns;  // [channel][bar]
  std::vector<int> order;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  std::fprintf(stderr, "modgen: line %d: %s\n", line, what.c_str());
  std::exit(1);
}

// Periods of octaves 1 to 3 at finetune 0.
constexpr uint16_t Periods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

int NoteIndex(const std::string& s) {
  static const char* names[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                  "F#", "G-", "G#", "A-", "A#", "B-"};
  if (s.size() != 3 || s[2] < '1' || s[2] > '3') return -1;
  for (int i = 0; i < 12; ++i) {
    if (s.compare(0, 2, names[i]) == 0) return (s[2] - '1') * 12 + i;
  }
  return -1;
}

Cell ParseCell(const Song& song, std::string token, int default_instrument, int line) {
  Cell cell;
  if (token == "." || token == "...") return cell;
  // An alias may start the token; what follows it is appended.
  size_t head_end = token.find_first_of("@:");
  std::string head = token.substr(0, head_end);
  auto alias = song.aliases.find(head);
  if (alias != song.aliases.end()) {
    token = alias->second + (head_end == std::string::npos ? "" : token.substr(head_end));
    head_end = token.find_first_of("@:");
    head = token.substr(0, head_end);
  }
  std::string rest = head_end == std::string::npos ? "" : token.substr(head_end);
  bool has_note = !(head.empty() || head == "." || head == "...");
  if (has_note) {
    int note = NoteIndex(head);
    if (note < 0) Fail(line, "bad note '" + head + "' in '" + token + "'");
    cell.period = Periods[note];
    cell.instrument = static_cast<uint8_t>(default_instrument);
  }
  bool seen_effect = false;
  while (!rest.empty()) {
    size_t next = rest.find_first_of("@:", 1);
    std::string part = rest.substr(1, next == std::string::npos ? std::string::npos : next - 1);
    if (rest[0] == '@') {
      char* end = nullptr;
      long n = std::strtol(part.c_str(), &end, 10);
      if (part.empty() || *end != 0 || n < 1 || n > 31) Fail(line, "bad instrument in '" + token + "'");
      cell.instrument = static_cast<uint8_t>(n);
    } else {
      if (seen_effect) Fail(line, "two effects in '" + token + "'");
      char* end = nullptr;
      long v = std::strtol(part.c_str(), &end, 16);
      if (part.size() != 3 || *end != 0) Fail(line, "bad effect in '" + token + "'");
      cell.effect = static_cast<uint8_t>(v >> 8);
      cell.param = static_cast<uint8_t>(v & 0xFF);
      seen_effect = true;
    }
    rest = next == std::string::npos ? "" : rest.substr(next);
  }
  return cell;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) {
    if (w != "|") words.push_back(w);
  }
  return words;
}

Song ReadSong(const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "modgen: cannot read %s\n", path);
    std::exit(1);
  }
  Song song;
  std::string raw;
  int line = 0;
  // Open block or pattern that the following lines fill.
  std::string block_name;
  int block_instrument = 0;
  std::vector<std::string> block_tokens;
  int pattern = -1;
  int block_line = 0;
  auto finish_block = [&]() {
    if (block_name.empty()) return;
    if (block_tokens.size() != RowsPerBlock) {
      Fail(block_line, "block '" + block_name + "' has " + std::to_string(block_tokens.size()) +
                           " cells, not 16");
    }
    Block b;
    for (const std::string& t : block_tokens) b.push_back(ParseCell(song, t, block_instrument, block_line));
    song.blocks[block_name] = b;
    block_name.clear();
  };
  while (std::getline(in, raw)) {
    ++line;
    // '#' starts a comment at the start of a line or after a blank; inside a
    // word it is a sharp (G#1).
    std::string text = raw;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        text = raw.substr(0, i);
        break;
      }
    }
    std::vector<std::string> w = Words(text);
    if (w.empty()) continue;
    const std::string& key = w[0];
    if (key == "title" || key == "alias" || key == "block" || key == "pattern" || key == "order") {
      finish_block();
      pattern = -1;
    }
    if (key == "title") {
      song.title = text.substr(text.find("title") + 6);
      while (!song.title.empty() && std::isspace(static_cast<unsigned char>(song.title.back()))) song.title.pop_back();
      if (song.title.size() > 20) Fail(line, "title longer than 20 characters");
    } else if (key == "alias") {
      if (w.size() != 3) Fail(line, "alias NAME CELL");
      song.aliases[w[1]] = w[2];
    } else if (key == "block") {
      if (w.size() != 3) Fail(line, "block NAME INSTRUMENT");
      if (song.blocks.count(w[1])) Fail(line, "block '" + w[1] + "' defined twice");
      block_name = w[1];
      block_instrument = std::atoi(w[2].c_str());
      if (block_instrument < 0 || block_instrument > 31) Fail(line, "bad instrument");
      block_tokens.clear();
      block_line = line;
    } else if (key == "pattern") {
      if (w.size() != 2) Fail(line, "pattern N");
      pattern = std::atoi(w[1].c_str());
      if (pattern < 0 || pattern >= PatternCount || song.patterns.count(pattern)) Fail(line, "bad or repeated pattern number");
      song.patterns[pattern];
    } else if (key == "order") {
      for (size_t i = 1; i < w.size(); ++i) song.order.push_back(std::atoi(w[i].c_str()));
    } else if (!block_name.empty()) {
      for (const std::string& t : w) block_tokens.push_back(t);
    } else if (pattern >= 0) {
      auto& channels = song.patterns[pattern];
      if (!w.empty() && w[0].back() == ':') w.erase(w.begin());  // "ch1:" label
      if (channels.size() == Channels) Fail(line, "pattern has more than four channels");
      if (w.size() != 4) Fail(line, "a channel line names four blocks");
      channels.push_back(w);
    } else {
      Fail(line, "unexpected '" + key + "'");
    }
  }
  finish_block();
  return song;
}

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: modgen SONG.txt OUT.mod\n");
    return 2;
  }
  Song song = ReadSong(argv[1]);
  if (song.order.empty() || song.order.size() > 128) Fail(0, "order needs 1 to 128 positions");
  for (int p = 0; p < PatternCount; ++p) {
    if (!song.patterns.count(p) || song.patterns[p].size() != Channels) {
      Fail(0, "pattern " + std::to_string(p) + " missing or not four channels");
    }
  }
  int highest = 0;
  for (int p : song.order) {
    if (p < 0 || p >= PatternCount) Fail(0, "order names a pattern that does not exist");
    highest = std::max(highest, p);
  }
  if (highest != PatternCount - 1) Fail(0, "the order must reach every pattern");

  std::vector<modgen::Instrument> instruments = modgen::MakeInstruments(SampleTotal_bytes);
  std::vector<uint8_t> out(1084, 0);
  for (size_t i = 0; i < song.title.size(); ++i) out[i] = static_cast<uint8_t>(song.title[i]);
  for (size_t s = 0; s < 31; ++s) {
    size_t at = 20 + s * 30;
    if (s >= instruments.size()) {
      // Empty slot: no data, repeat length one word. It keeps volume 64:
      // libxmp takes a module whose restart byte is not 127 and whose empty
      // slots are all silent for a Noisetracker file and then ignores the
      // E commands; with a volume there it plays ProTracker semantics.
      out[at + 25] = 64;
      Put16(out, at + 28, 1);
      continue;
    }
    const modgen::Instrument& ins = instruments[s];
    for (size_t i = 0; i < ins.name.size() && i < 22; ++i) out[at + i] = static_cast<uint8_t>(ins.name[i]);
    Put16(out, at + 22, static_cast<uint32_t>(ins.data.size() / 2));
    out[at + 24] = 0;  // finetune
    out[at + 25] = ins.volume;
    Put16(out, at + 26, ins.loop_length ? ins.loop_start / 2 : 0);
    Put16(out, at + 28, ins.loop_length ? ins.loop_length / 2 : 1);
  }
  out[950] = static_cast<uint8_t>(song.order.size());
  out[951] = 0;  // restart position
  for (size_t i = 0; i < song.order.size(); ++i) out[952 + i] = static_cast<uint8_t>(song.order[i]);
  out[1080] = 'M';
  out[1081] = '.';
  out[1082] = 'K';
  out[1083] = '.';

  for (int p = 0; p < PatternCount; ++p) {
    const auto& channels = song.patterns[p];
    std::vector<uint8_t> data(1024, 0);
    for (int c = 0; c < Channels; ++c) {
      for (int bar = 0; bar < 4; ++bar) {
        const std::string& name = channels[c][bar];
        if (name == "-") continue;
        auto b = song.blocks.find(name);
        if (b == song.blocks.end()) Fail(0, "pattern " + std::to_string(p) + " uses unknown block '" + name + "'");
        for (int r = 0; r < RowsPerBlock; ++r) {
          const Cell& cell = b->second[r];
          size_t at = ((bar * RowsPerBlock + r) * Channels + c) * 4;
          data[at] = static_cast<uint8_t>((cell.instrument & 0xF0) | (cell.period >> 8));
          data[at + 1] = static_cast<uint8_t>(cell.period & 0xFF);
          data[at + 2] = static_cast<uint8_t>(((cell.instrument & 0x0F) << 4) | cell.effect);
          data[at + 3] = cell.param;
        }
      }
    }
    out.insert(out.end(), data.begin(), data.end());
  }
  for (const modgen::Instrument& ins : instruments) {
    for (int8_t v : ins.data) out.push_back(static_cast<uint8_t>(v));
  }
  const size_t expected = 1084 + PatternCount * 1024 + SampleTotal_bytes;
  if (out.size() != expected) {
    std::fprintf(stderr, "modgen: module is %zu bytes, not %zu\n", out.size(), expected);
    return 1;
  }
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "modgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
