// The module loader: header checks, instrument table, clipping to the data.
#include "intro/module.h"

namespace intro {
namespace {

constexpr uint16_t SignatureAt = 1080;
constexpr uint16_t TitleBytes = 20;
constexpr uint16_t InstrumentRecordBytes = 30;
constexpr uint8_t HighestPattern = 127;

uint32_t Word16(const uint8_t* at) {  // big-endian, as the Amiga stores it
  return (static_cast<uint32_t>(at[0]) << 8) | at[1];
}

bool HasSignature(const uint8_t* header, uint32_t available) {
  if (available < ModuleHeaderBytes) return false;
  const uint8_t* s = header + SignatureAt;
  auto is = [s](const char* text) {
    return s[0] == text[0] && s[1] == text[1] && s[2] == text[2] &&
           s[3] == text[3];
  };
  return is("M.K.") || is("FLT4");
}

constexpr uint8_t PackedMarkBytes = 5;  // "ADPCM"
constexpr uint8_t PackedTableBytes = 16;
constexpr uint8_t PackedHeadBytes = PackedMarkBytes + PackedTableBytes;

bool IsPacked(LinearAddress at, uint32_t available) {
  if (available < PackedMarkBytes) return false;
  uint8_t mark[PackedMarkBytes];
  ReadModuleBytes(mark, at, sizeof mark);
  return mark[0] == 'A' && mark[1] == 'D' && mark[2] == 'P' && mark[3] == 'C' && mark[4] == 'M';
}

// Copies `bytes` within far memory through a small near buffer, in the
// direction that leaves overlapping bytes intact.
void MoveModuleBytes(LinearAddress to, LinearAddress from, uint32_t bytes) {
  uint8_t piece[64];
  while (bytes > 0) {
    const uint16_t n = static_cast<uint16_t>(bytes < sizeof piece ? bytes : sizeof piece);
    const uint32_t skip = to > from ? bytes - n : 0;  // upwards: from the end
    ReadModuleBytes(piece, from + skip, n);
    WriteModuleBytes(to + skip, piece, n);
    if (to <= from) {
      to += n;
      from += n;
    }
    bytes -= n;
  }
}

// True when a stored pattern holds an effect that only the later trackers
// of the 15-instrument form have (see PlaceModuleData).
bool UsesLaterEffects(const Module& module) {
  uint8_t row[16];  // four cells: note and instrument, effect, parameter
  const uint32_t rows = static_cast<uint32_t>(module.pattern_count) * (PatternBytes / sizeof row);
  for (uint32_t r = 0; r < rows; ++r) {
    ReadModuleBytes(row, module.patterns + r * sizeof row, sizeof row);
    for (uint8_t c = 0; c < sizeof row; c += 4) {
      const uint8_t command = row[c + 2] & 0x0F;
      const uint8_t parameter = row[c + 3];
      if (command >= 3) return true;
      if (command == 2 && (parameter & 0x0F) != 0 && (parameter & 0xF0) != 0) return true;
    }
  }
  return false;
}

}  // namespace

bool ReadModuleHeader(const uint8_t* header, uint32_t available,
                      Module& module, ModuleLayout& layout) {
  module = Module{};
  layout = ModuleLayout{};
  const bool signature = HasSignature(header, available);
  module.form = signature ? ModuleForm::Instruments31 : ModuleForm::Instruments15;
  module.instrument_count = signature ? 31 : 15;
  layout.header_bytes = signature ? ModuleHeaderBytes : OldModuleHeaderBytes;
  if (available < layout.header_bytes) return false;

  const uint8_t* record = header + TitleBytes;
  for (uint8_t i = 0; i < module.instrument_count; ++i, record += InstrumentRecordBytes) {
    SampleHeader& s = module.samples[i];
    s.length = Word16(record + 22) * 2;
    s.finetune = record[24] & 0x0F;
    s.volume = record[25] > 64 ? 64 : record[25];
    // The 15-instrument form counts the loop start in bytes.
    s.repeat = Word16(record + 26) * (signature ? 2 : 1);
    s.repeat_length = Word16(record + 28) * 2;
    layout.sample_bytes += s.length;
  }

  // Song length, restart byte, order table. A song length of 0 plays
  // position 0 over and over, as the replayer comes round after each
  // position at or past the length.
  const uint8_t* song = record;
  module.song_length = song[0] > OrderCount ? OrderCount : song[0];
  // The stored patterns are counted from the order entries up to the first
  // one above 127: trackers have left garbage in the table past the song.
  uint8_t highest = 0;
  uint8_t counted = 0;
  while (counted < OrderCount && song[2 + counted] <= HighestPattern) {
    if (song[2 + counted] > highest) highest = song[2 + counted];
    ++counted;
  }
  module.pattern_count = static_cast<uint8_t>(highest + 1);
  // Every position the song plays must name a stored pattern; the entries
  // past it are never read and are kept as 0.
  const uint8_t played = module.song_length == 0 ? 1 : module.song_length;
  if (counted < played) return false;
  for (uint8_t i = 0; i < counted; ++i) module.orders[i] = song[2 + i];
  layout.pattern_bytes = static_cast<uint32_t>(module.pattern_count) * PatternBytes;
  return true;
}

uint32_t UnpackSamples(const Module& module, LinearAddress data, uint32_t data_bytes,
                       uint32_t block_bytes) {
  const uint32_t patterns = static_cast<uint32_t>(module.pattern_count) * PatternBytes;
  uint32_t unpacked = patterns;
  bool packed = false;
  for (uint32_t i = 0, at = patterns; i < module.instrument_count; ++i) {
    const uint32_t length = module.samples[i].length;
    unpacked += length;
    if (length == 0 || at >= data_bytes) continue;
    const bool this_one = module.form == ModuleForm::Instruments31 &&
                          IsPacked(data + at, data_bytes - at);
    packed |= this_one;
    at += this_one ? PackedHeadBytes + length / 2 : length;
  }
  if (!packed || data_bytes <= patterns || block_bytes < data_bytes) {
    return data_bytes < unpacked ? data_bytes : unpacked;
  }
  // The stored samples go to the end of the block first; then each is put
  // in its place from the front. A packed sample doubles as it unpacks, so
  // its stored bytes must end no earlier than its unpacked bytes will: the
  // spare room behind the samples sees to that.
  MoveModuleBytes(data + patterns + (block_bytes - data_bytes), data + patterns,
                  data_bytes - patterns);
  uint32_t from = patterns + (block_bytes - data_bytes);
  uint32_t to = patterns;
  for (uint8_t i = 0; i < module.instrument_count && from < block_bytes; ++i) {
    const uint32_t length = module.samples[i].length;
    if (length == 0) continue;
    const uint32_t left = block_bytes - from;
    if (!IsPacked(data + from, left)) {
      const uint32_t n = length < left ? length : left;
      if (to > from) break;  // only in a block without the spare room
      MoveModuleBytes(data + to, data + from, n);
      to += n;
      from += n;
      if (n < length) break;
      continue;
    }
    if (left < PackedHeadBytes) break;
    int8_t deltas[PackedTableBytes];
    ReadModuleBytes(deltas, data + from + PackedMarkBytes, sizeof deltas);
    from += PackedHeadBytes;
    uint32_t pairs = length / 2;
    if (pairs > left - PackedHeadBytes) pairs = left - PackedHeadBytes;
    if (to + 2 * pairs > from + pairs) break;  // as above
    uint8_t value = 0;
    for (uint32_t k = 0; k < pairs; ++k) {
      const uint8_t nibbles = ReadModuleByte(data + from + k);
      value = static_cast<uint8_t>(value + deltas[nibbles & 0x0F]);
      WriteModuleByte(data + to + 2 * k, value);
      value = static_cast<uint8_t>(value + deltas[nibbles >> 4]);
      WriteModuleByte(data + to + 2 * k + 1, value);
    }
    to += 2 * pairs;
    from += pairs;
    if (2 * pairs < length) break;
  }
  return to;
}

bool PlaceModuleData(Module& module, LinearAddress data, uint32_t data_bytes) {
  const uint32_t pattern_bytes =
      static_cast<uint32_t>(module.pattern_count) * PatternBytes;
  if (data_bytes < pattern_bytes) return false;
  module.patterns = data;
  module.old_effects = module.form == ModuleForm::Instruments15 && !UsesLaterEffects(module);
  LinearAddress next = data + pattern_bytes;
  uint32_t left = data_bytes - pattern_bytes;
  for (uint8_t i = 0; i < module.instrument_count; ++i) {
    SampleHeader& s = module.samples[i];
    s.start = next;
    if (s.length > left) s.length = left;
    next += s.length;
    left -= s.length;
    // A loop that leaves the sample is cut at its end; one that starts past
    // the end leaves the sample playing once.
    if (s.repeat >= s.length) {
      s.repeat = 0;
      s.repeat_length = 2;
    } else if (s.repeat + s.repeat_length > s.length) {
      s.repeat_length = s.length - s.repeat;
    }
    // There a sample with a loop start plays only its loop: the note
    // starts at the loop, and the bytes before it are never heard.
    if (module.form == ModuleForm::Instruments15 && s.repeat != 0 && s.repeat_length > 2) {
      s.start += s.repeat;
      s.length = s.repeat_length;
      s.repeat = 0;
    }
  }
  return true;
}

bool LoadModuleFromBytes(const uint8_t* bytes, uint32_t size,
                         LinearAddress block, uint32_t block_bytes,
                         Module& module) {
  ModuleLayout layout;
  if (!ReadModuleHeader(bytes, size, module, layout)) return false;
  uint32_t data_bytes = size - layout.header_bytes;
  uint32_t room = layout.pattern_bytes + layout.sample_bytes + PackedSampleSpareBytes;
  if (room > block_bytes) room = block_bytes;
  if (data_bytes > room) data_bytes = room;
  const uint8_t* from = bytes + layout.header_bytes;
  for (uint32_t done = 0; done < data_bytes;) {
    uint32_t piece = data_bytes - done;
    if (piece > MaxFarCopyBytes) piece = MaxFarCopyBytes;
    WriteModuleBytes(block + done, from + done, static_cast<uint16_t>(piece));
    done += piece;
  }
  return PlaceModuleData(module, block, UnpackSamples(module, block, data_bytes, room));
}

}  // namespace intro
