// The size texts of the file list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "viewer/size_text.h"

namespace viewer {
namespace {

std::string Size(int32_t size) {
  Text<15> text;
  SizeText(size, text);
  return std::string(text.chars, text.length);
}

TEST(SizeText, Table) {
  const struct {
    int32_t size;
    const char* text;
  } cases[] = {
      {0, "0         bytes"},
      {1, "1         bytes"},
      {1234, "1234      bytes"},
      {12345678, "12345678  bytes"},
      {123456789, "123456789 bytes"},
      {1234567890, "1234567890 byte"},
      {2147483647, "2147483647 byte"},
      {-5, "-5        bytes"},
      {-12345678, "-12345678 bytes"},
      {-123456789, "-123456789 byte"},
      {-2147483647 - 1, "-2147483648 byt"},
  };
  for (const auto& c : cases) EXPECT_EQ(Size(c.size), c.text) << c.size;
}

}  // namespace
}  // namespace viewer
