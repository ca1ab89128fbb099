// The release's art files as built: one for every catalogue row, each text
// ended by the byte 26 and followed by its SAUCE record.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "viewer/catalogue.h"

namespace {

using test_support::ReadText;

TEST(Art, EveryCatalogueRowHasItsFile) {
  int tall = 0, positioned = 0, blinking = 0;
  size_t smallest = SIZE_MAX, largest = 0;
  for (const viewer::CatalogueRow& row : viewer::Catalogue) {
    std::string name(row.name);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const std::string data = ReadText(std::string(RELEASE_FOLDER) + "/" + name);
    ASSERT_GT(data.size(), 129u) << name;
    const size_t end = data.size() - 129;
    EXPECT_EQ(data[end], '\x1a') << name << ": the text ends with the byte 26";
    EXPECT_EQ(data.find('\x1a'), end) << name << ": no 26 inside the text";
    const std::string sauce = data.substr(end + 1);
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00") << name;
    const uint32_t size = static_cast<uint8_t>(sauce[90]) | static_cast<uint8_t>(sauce[91]) << 8 |
                          static_cast<uint8_t>(sauce[92]) << 16;
    EXPECT_EQ(size, end) << name << ": the record's file size is the text's";
    const int rows = static_cast<uint8_t>(sauce[98]) | static_cast<uint8_t>(sauce[99]) << 8;
    EXPECT_TRUE(rows == 25 || rows == 50) << name;
    // The title of the record starts as the catalogue's description does.
    const std::string title = sauce.substr(7, 35);
    EXPECT_EQ(std::string(row.description).substr(0, 5), title.substr(0, 5)) << name;
    const std::string text = data.substr(0, end);
    for (unsigned char c : text) {
      // Bytes that would act rather than show, other than line ends and ESC.
      ASSERT_TRUE(c >= 32 || c == 10 || c == 13 || c == 27) << name << ": byte " << int(c);
    }
    if (rows == 50) ++tall;
    if (text.find("H\x1b[") != std::string::npos) ++positioned;
    if (text.find(";5;") != std::string::npos) ++blinking;
    smallest = std::min(smallest, data.size());
    largest = std::max(largest, data.size());
  }
  EXPECT_GE(tall, 3);
  EXPECT_GE(positioned, 3);
  EXPECT_GE(blinking, 3);
  EXPECT_LT(smallest, 2500u);
  EXPECT_GT(largest, 30000u);
  EXPECT_LT(largest, 48000u);
}

}  // namespace
