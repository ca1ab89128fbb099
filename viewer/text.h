// Length-prefixed texts: one length byte, then up to Capacity characters.
#pragma once

#include <cstdint>

template <uint8_t Capacity>
struct Text {
  uint8_t length = 0;
  char chars[Capacity] = {};

  static constexpr uint8_t capacity = Capacity;

  // Storing a longer text keeps its first characters.
  void Assign(const char* from, uint16_t count) {
    length = count < Capacity ? static_cast<uint8_t>(count) : Capacity;
    for (uint8_t i = 0; i < length; ++i) chars[i] = from[i];
  }
  template <uint8_t Other>
  void Assign(const Text<Other>& other) { Assign(other.chars, other.length); }
  void Append(char c) {
    if (length < Capacity) chars[length++] = c;
  }
};
