// The four-channel module: its header as the replayer needs it, and the
// loader that checks a header and places patterns and samples in far memory.
#pragma once

#include <cstdint>

#include "intro/sample_memory.h"

namespace intro {

// The form with a signature at byte 1080 ("M.K." or "FLT4") has 31
// instruments and a 1084-byte header; without one the file is the older
// 15-instrument form with a 600-byte header.
enum class ModuleForm : uint8_t { Instruments15, Instruments31 };

constexpr uint16_t ModuleHeaderBytes = 1084;
constexpr uint16_t OldModuleHeaderBytes = 600;
constexpr uint16_t PatternBytes = 1024;  // 64 rows of 4 notes of 4 bytes
constexpr uint8_t MaxInstruments = 31;
constexpr uint8_t OrderCount = 128;

// One instrument, its sizes in bytes and clipped to the data present, so
// start + length never runs past what was loaded. In the 15-instrument form
// a looped sample with a loop start is only its loop (start moved there).
struct SampleHeader {
  LinearAddress start;
  uint32_t length;
  uint32_t repeat;         // loop start, from start
  uint32_t repeat_length;  // 2 or less: plays once
  uint8_t volume;          // 0-64
  uint8_t finetune;        // 0-15; 8-15 are -8..-1
};

struct Module {
  ModuleForm form;
  uint8_t instrument_count;  // 15 or 31
  uint8_t song_length;       // 0-128 orders; 0 plays position 0 alone
  uint8_t pattern_count;     // highest order entry + 1, see ReadModuleHeader
  uint8_t orders[OrderCount];
  // Effects 1 and 2 are the arpeggio and pitch bend of the earliest
  // 15-instrument files rather than the later portamentos; see
  // PlaceModuleData.
  bool old_effects;
  LinearAddress patterns;    // pattern 0; the samples follow the last one
  SampleHeader samples[MaxInstruments];  // instrument n is samples[n - 1]
};

// What a header says about the rest of the file.
struct ModuleLayout {
  uint16_t header_bytes;   // 600 or 1084
  uint32_t pattern_bytes;  // pattern_count * 1024
  uint32_t sample_bytes;   // the instruments' lengths added up
};

// Checks the first `available` bytes of a module and fills `module` and
// `layout` from them. The patterns counted are those of the order entries
// before the first one above 127. False where playing would read past what
// is loaded: too short a header, or a position of the song whose entry is
// above 127 or comes after such an entry.
bool ReadModuleHeader(const uint8_t* header, uint32_t available,
                      Module& module, ModuleLayout& layout);

// Samples packed as 4-bit ADPCM (by later PC trackers) take up to this many
// bytes more in the file than unpacked: the five bytes "ADPCM" and a table
// of 16 deltas each, against half the sample's length saved.
constexpr uint16_t PackedSampleSpareBytes = MaxInstruments * 21;

// Unpacks, in place, the samples of a 31-instrument module that are stored
// packed: each announced by "ADPCM", then 16 signed deltas, then two
// samples a byte (low nibble first), each the sample before it plus the
// delta its nibble picks, starting from 0. `data` holds the `data_bytes`
// bytes that followed the header in the file, in a block of `block_bytes`;
// a block of the layout's size plus PackedSampleSpareBytes holds any such
// module whole (a smaller one ends the samples early). Returns the bytes of
// patterns and samples as they now lie, at most the layout's size.
uint32_t UnpackSamples(const Module& module, LinearAddress data, uint32_t data_bytes,
                       uint32_t block_bytes);

// Binds the module to its patterns and samples, read to `data` (patterns
// first, then the samples in instrument order). `data_bytes` may be less
// than the layout asked for: then the samples that are cut short are clipped
// and the missing ones are empty. False when not all patterns are there.
//
// It also decides how a 15-instrument file's effects 1 and 2 play. The
// earliest trackers of that form had only those two, as arpeggio (1xy) and
// pitch bend (2x0 down, 20y up); the later ones made them the portamentos
// and added the rest. So a file plays them as arpeggio and bend unless one
// of its stored patterns holds an effect from 3 to F (with any parameter)
// or a 2xy with both nibbles set, which a bend cannot mean. Effect 0 does
// not decide: the earliest files have 0xy arpeggios too.
bool PlaceModuleData(Module& module, LinearAddress data, uint32_t data_bytes);

// Loads a whole module file held in ordinary memory: its patterns and
// samples are copied to the far block at `block` of `block_bytes`.
bool LoadModuleFromBytes(const uint8_t* bytes, uint32_t size,
                         LinearAddress block, uint32_t block_bytes,
                         Module& module);

}  // namespace intro
