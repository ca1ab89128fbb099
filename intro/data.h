// The intro's data segment: every message, table and buffer at its fixed
// place, in one record that opens the data segment on the real machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "intro_layout.h"
#include "platform/pc.h"

namespace intro {

constexpr uint16_t RingBytes = 2048;  // OutputRing: two halves played by DMA
constexpr uint16_t HalfBytes = 1024;
constexpr uint16_t RingReserveBytes = 2 * RingBytes;  // room to dodge a 64 KB page
constexpr uint16_t ModuleHeaderBufferBytes = 1084;
constexpr uint16_t ScreenColumns = 320;
constexpr uint16_t SampleRows = 256;  // one screen offset per sample value
constexpr uint16_t PaletteBytes = 768;
constexpr uint16_t EndScreenBytes = 4000;  // 80 x 25 cells
constexpr uint8_t Silence = 128;

// Offsets of the found-message's digits: the port's middle hex digit and
// the IRQ number.
constexpr uint8_t FoundPortDigit = 32;
constexpr uint8_t FoundIrqDigit = 41;

// A message as DOS function 09h takes it: the text up to its '$', no NUL.
template <size_t N>
constexpr std::array<char, N - 1> Message(const char (&text)[N]) {
  std::array<char, N - 1> stored{};
  for (size_t i = 0; i + 1 < N; ++i) stored[i] = text[i];
  return stored;
}

struct DataSegmentRecord {
  std::array<char, 24> credit_message;  // each '$'-terminated, no NUL
  std::array<char, 22> load_failed_message;
  std::array<char, 40> not_found_message;
  std::array<char, 46> found_message;
  char own_file_name[11];
  uint16_t psp_segment;
  uint16_t program_paragraphs;
  uint16_t DotPositions[ScreenColumns];  // where each column's dot was drawn
  uint16_t RowOffsets[SampleRows];       // screen offset of each sample's row
  uint8_t PicturePalette[PaletteBytes];  // 6-bit red, green, blue
  uint8_t EndScreen[EndScreenBytes];     // character, attribute
  uint8_t padding;
  uint16_t CardPort;
  uint16_t CardIrq;
  uint16_t refill_half;           // the half PollPlayer fills next
  uint16_t output_ring_start;     // data-segment offset of OutputRing
  pc::Vector saved_card_vector;   // the card's IRQ vector before StartPlayer
  pc::Vector saved_timer_tick_vector;  // INT 1Ch: left alone, kept for its place
  uint8_t ring_reserve[RingReserveBytes];
  uint16_t file_handle;
  uint16_t LoadFailed;
  uint8_t module_header[ModuleHeaderBufferBytes];
} __attribute__((packed));

static_assert(offsetof(DataSegmentRecord, found_message) == 86);
static_assert(offsetof(DataSegmentRecord, DotPositions) == 147);
static_assert(offsetof(DataSegmentRecord, PicturePalette) == 1299);
static_assert(offsetof(DataSegmentRecord, EndScreen) == 2067);
static_assert(offsetof(DataSegmentRecord, CardPort) == 6068);
static_assert(offsetof(DataSegmentRecord, ring_reserve) == 6084);
static_assert(offsetof(DataSegmentRecord, LoadFailed) == 10182);
static_assert(sizeof(DataSegmentRecord) == 11268);

extern DataSegmentRecord Data;

// The data segment's items that live outside the stored record.
struct IntroState {
  uint16_t mix_rate_hz;    // set by the driver before InitPlayer
  uint16_t image_segment;  // the program's load image, where DOS put it
};
extern IntroState Intro;

// OutputRing: the 2048 bytes of the reserve from the start-address word,
// which holds a data-segment offset.
inline uint8_t* OutputRing() {
  return reinterpret_cast<uint8_t*>(&Data) + (Data.output_ring_start - layout::DataRecordOffset);
}

}  // namespace intro
