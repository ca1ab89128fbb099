// The number value of a text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "viewer/number_value.h"

namespace viewer {
namespace {

TEST(NumberValue, Table) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},        {"5", 5},           {"12", 12},       {"007", 7},
      {"  7", 7},     {"7 ", 0},          {"+3", 3},        {"-1", -1},
      {"-", 0},       {"+", 0},           {"  ", 0},        {"$", 0},
      {"$1F", 31},    {"$ff", 255},       {"-$10", -16},    {"$0000000FF", 255},
      {"$FFFFFFFF", -1}, {"$100000000", 0}, {"2147483647", 2147483647},
      {"2147483648", 0}, {"-2147483648", -2147483647 - 1}, {"-2147483649", 0},
      {"99999999999", 0}, {"x", 0},        {"sH", 0},        {"1;2", 0},
      {";5", 0},      {"1 2", 0},         {"$G", 0},        {"12a", 0},
      {"--1", 0},     {"$-1", 0},         {"\t1", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberValue(c.text, static_cast<uint8_t>(std::strlen(c.text))), c.value)
        << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace viewer
