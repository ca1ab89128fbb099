// The compiled-in catalogue: its rows and the lookup by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "viewer/catalogue.h"

namespace viewer {
namespace {

Text<12> Name(const char* s) {
  Text<12> name;
  name.Assign(s, static_cast<uint16_t>(std::strlen(s)));
  return name;
}

TEST(Catalogue, RowsHaveTheReleaseForm) {
  std::set<std::string> names, descriptions;
  for (const CatalogueRow& row : Catalogue) {
    const std::string name = row.name, description = row.description;
    ASSERT_EQ(name.size(), 12u) << name;
    ASSERT_EQ(description.size(), 28u) << description;
    const std::string file = name.substr(0, name.find(' '));
    EXPECT_EQ(name.substr(file.size()), std::string(12 - file.size(), ' ')) << name;
    const size_t dot = file.find('.');
    ASSERT_NE(dot, std::string::npos) << name;
    EXPECT_GE(dot, 1u) << name;
    EXPECT_LE(dot, 8u) << name;
    EXPECT_EQ(file.substr(dot), ".ANS") << name;
    for (const char c : file) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    // A title from the first character, blanks, a credit to the 28th.
    EXPECT_NE(description.front(), ' ') << description;
    EXPECT_NE(description.back(), ' ') << description;
    EXPECT_NE(description.find(' '), std::string::npos) << description;
    names.insert(name);
    descriptions.insert(description);
  }
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(descriptions.size(), 22u);
  // Two pairs share a description (not three rows one).
  std::map<std::string, int> uses;
  for (const CatalogueRow& row : Catalogue) ++uses[row.description];
  int pairs = 0;
  for (const auto& [description, count] : uses) {
    EXPECT_LE(count, 2) << description;
    if (count == 2) ++pairs;
  }
  EXPECT_EQ(pairs, 2);
}

TEST(Catalogue, LookUp) {
  const char* found = LookUpDescription(Name("KOLVA.ANS   "));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found, 28), "Kolva Logo         by Vexmor");
  EXPECT_EQ(std::string(LookUpDescription(Name("ENDPAGE.ANS "))), "The End        by Kolva & Co");
  // The two pages of a piece share one description.
  EXPECT_EQ(LookUpDescription(Name("KVINFO1.ANS ")), LookUpDescription(Name("KVINFO2.ANS ")));

  EXPECT_EQ(LookUpDescription(Name("kolva.ans   ")), nullptr) << "case differs";
  EXPECT_EQ(LookUpDescription(Name("Kolva.ANS   ")), nullptr) << "case differs";
  EXPECT_EQ(LookUpDescription(Name("KOLVA.ANS")), nullptr) << "not padded";
  EXPECT_EQ(LookUpDescription(Name("NOTHERE.ANS ")), nullptr);
  EXPECT_EQ(LookUpDescription(Name("")), nullptr);
}

}  // namespace
}  // namespace viewer
