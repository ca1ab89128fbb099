// The number value of a text, as the cursor handlers read their parameters.
#include "viewer/number_value.h"

namespace viewer {

int32_t NumberValue(const char* t, uint8_t length) {
  uint8_t i = 0;
  while (i < length && t[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < length && t[i] == '$') {
    hex = true;
    ++i;
  }
  if (i == length) return 0;  // no digits
  // Decimal magnitudes may reach 2^31 (for the most negative number); the
  // sign is checked against it at the end.
  uint32_t value = 0;
  for (; i < length; ++i) {
    const char c = t[i];
    uint8_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint8_t>(c - '0');
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint8_t>(c - 'A' + 10);
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint8_t>(c - 'a' + 10);
    } else {
      return 0;
    }
    if (hex) {
      if (value > 0x0FFFFFFFu) return 0;  // more than 32 bits
      value = value * 16 + digit;
    } else {
      if (value > (0x80000000u - digit) / 10) return 0;
      value = value * 10 + digit;
    }
  }
  if (!hex && !negative && value > 0x7FFFFFFFu) return 0;
  return static_cast<int32_t>(negative ? 0u - value : value);
}

}  // namespace viewer
