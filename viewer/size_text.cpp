// The size column's text of a directory entry.
#include "viewer/size_text.h"

namespace viewer {

namespace {
constexpr uint8_t SizeDigitsWidth = 9;
}  // namespace

void SizeText(int32_t size, Text<15>& out) {
  char digits[11];
  uint8_t count = 0;
  // The magnitude as unsigned, so the most negative size has one too.
  uint32_t magnitude = size < 0 ? 0u - static_cast<uint32_t>(size) : static_cast<uint32_t>(size);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  out.length = 0;
  if (size < 0) out.Append('-');
  while (count > 0) out.Append(digits[--count]);
  while (out.length < SizeDigitsWidth) out.Append(' ');
  for (const char c : " bytes") {
    if (c != 0) out.Append(c);  // Append keeps the first 15 characters
  }
}

}  // namespace viewer
