// The crunched screen decoder: one pass over the bytes, cells stored
// straight into text video memory.
//
// The stored screens are well formed, but the decoder holds to two limits
// whatever the bytes say: it reads no byte past the count (a run code whose
// operands are cut off by the count ends the screen), and it stores no cell
// outside the 80x25 page that starts at the destination (such cells are
// dropped, the write position still moves on).
#include "viewer/screens/crunched.h"

namespace viewer {

namespace {

constexpr uint16_t RowBytes = 160;
constexpr uint16_t PageBytes = 80 * 25 * 2;

constexpr uint8_t FirstCharacter = 32;
constexpr uint8_t LastForeground = 15;
constexpr uint8_t FirstBackground = 16;
constexpr uint8_t LastBackground = 23;
constexpr uint8_t NextRow = 24;
constexpr uint8_t BlankRun = 25;
constexpr uint8_t CharacterRun = 26;
constexpr uint8_t BlinkToggle = 27;

// The decoder's state for one call. Positions are byte offsets from the
// destination, kept in 32 bits so that no run can wrap them back into the
// page.
struct Decoder {
  uint32_t row_start;
  uint32_t position;
  uint8_t attribute;
};

void StoreCells(pc::FarPtr page, Decoder& d, uint8_t character, uint16_t cells) {
  const uint16_t cell = static_cast<uint16_t>(d.attribute << 8 | character);
  for (uint16_t i = 0; i < cells; ++i) {
    if (d.position + 2 <= PageBytes) {
      pc::Poke16(page + static_cast<uint16_t>(d.position), cell);
    }
    d.position += 2;
  }
}

}  // namespace

void DecodeCrunchedScreen(const uint8_t* source, pc::FarPtr destination, uint16_t count) {
  Decoder d{0, 0, 0};
  uint16_t remaining = count;
  const uint8_t* next = source;
  while (remaining > 0) {
    const uint8_t b = *next++;
    --remaining;
    if (b >= FirstCharacter) {
      StoreCells(destination, d, b, 1);
    } else if (b <= LastForeground) {
      d.attribute = static_cast<uint8_t>((d.attribute & 0xF0) | b);
    } else if (b <= LastBackground) {
      d.attribute = static_cast<uint8_t>((d.attribute & 0x8F) | ((b - FirstBackground) << 4));
    } else if (b == NextRow) {
      // From where the row began, not from where the writing got to.
      d.row_start += RowBytes;
      d.position = d.row_start;
    } else if (b == BlankRun || b == CharacterRun) {
      const uint16_t operands = b == BlankRun ? 1 : 2;
      if (remaining < operands) return;  // cut off by the count
      const uint16_t cells = static_cast<uint16_t>(next[0] + 1);
      const uint8_t character = b == BlankRun ? ' ' : next[1];
      next += operands;
      remaining = static_cast<uint16_t>(remaining - operands);
      StoreCells(destination, d, character, cells);
    } else if (b == BlinkToggle) {
      d.attribute ^= 0x80;
    }
    // 28-31: consumed and counted, nothing else.
  }
}

}  // namespace viewer
