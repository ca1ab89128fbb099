// Short names, aliases and masks, against what DOSBox 0.74 shows for the
// same Linux names read in the same order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/dos/dos_names.h"

namespace {

using host::dosname::ComponentKind;
using host::dosname::Matches;
using host::dosname::NormalizeComponent;
using host::dosname::ParseMask;
using host::dosname::Pattern;
using host::dosname::ShortNames;

using Names = std::vector<std::pair<const char*, const char*>>;

// Each table is one directory in the order readdir gave it, with the names
// DOSBox showed (DIR /B, and TYPE of each to see which file it opens).
void ExpectAliases(const Names& directory) {
  ShortNames names;
  for (const auto& [linux_name, shown] : directory) {
    EXPECT_EQ(names.Add(linux_name), shown) << "for \"" << linux_name << '"';
  }
}

TEST(ShortNames, ValidNamesOddCharactersAndFirstAliases) {
  ExpectAliases({
      {"readme.txt", "README.TXT"},
      {"README.TXT", "README~1.TXT"},  // the first reader keeps the name
      {"trail.", "TRAIL"},
      {".hidden", "HIDDEN~1"},
      {"SubDir", "SUBDIR"},
      {"br[a].ans", "BR[A].ANS"},
      {"LongFile.txt", "LONGFILE.TXT"},
      {"123456789.12", "123456~1.12"},
      {"longfilenamex.ANS", "LONGFI~1.ANS"},
      {"ext.ansi", "EXT~1.ANS"},
      {"UPPER.ANS", "UPPER.ANS"},
      {".", "."},
      {"A2.ANS", "A2.ANS"},
      {"long directory", "LONGDI~1"},
      {"LongFileName.ansi", "LONGFI~2.ANS"},
      {".profile.ans", "PROFIL~1.ANS"},
      {"LongFileName2.ans", "LONGFI~3.ANS"},
      {"another long one.ans", "ANOTHE~1.ANS"},
      {"sp ace.ans", "SPACE~1.ANS"},
      {"a.b.c.d.ans", "A~1.ANS"},
      {"plus+.ans", "PLUS+.ANS"},
      {"semi;.ans", "SEMI;.ANS"},
      {"sub", "SUB"},
      {"b.ans", "B.ANS"},
      {"..", ".."},
      {"eq=.ans", "EQ=.ANS"},
      {"x.y.z", "X.Y.Z"},
      {"LONGFI~1.ANS", "LONGFI~4.ANS"},  // its own name is an alias already
      {"tilde~x.ans", "TILDE~X.ANS"},
      {"12345678.123", "12345678.123"},
      {"com,ma.ans", "COM,MA.ANS"},
      {"noext", "NOEXT"},
      {"LongFileName.ans", "LONGFI~5.ANS"},
      {"a1.ans", "A1.ANS"},
      {"..dots", "DOTS~1"},
  });
}

TEST(ShortNames, NumbersPastNineAndAcrossExtensions) {
  ExpectAliases({
      {"LongFileName09.ans", "LONGFI~1.ANS"},
      {"LongFileName07.ans", "LONGFI~2.ANS"},
      {"LongFileName02.ans", "LONGFI~3.ANS"},
      {"mixed.ans", "MIXED.ANS"},
      {"LongFileName05.ans", "LONGFI~4.ANS"},
      {".", "."},
      {"MIXED.ANS", "MIXED~1.ANS"},
      {"x.abcd", "X~1.ABC"},
      {"LongFileName08.ans", "LONGFI~5.ANS"},
      {"twelvechars.a", "TWELVE~1.A"},
      {"LongFileName10.ans", "LONGFI~6.ANS"},
      {"x.abce", "X~2.ABC"},
      {"LongFileB.ans", "LONGFI~7.ANS"},
      {"Mixed.Ans", "MIXED~2.ANS"},
      {"LongFileName11.ans", "LONGFI~8.ANS"},
      {"LongFileName01.ans", "LONGFI~9.ANS"},
      {"LongFileName12.ans", "LONGF~10.ANS"},
      {"LongFileName03.ans", "LONGF~11.ANS"},
      {"LongFileC.ans", "LONGF~12.ANS"},
      {"ab cd.ans", "ABCD~1.ANS"},
      {"..", ".."},
      {"LongFileName04.ans", "LONGF~13.ANS"},
      {"abcd~1.txt", "ABCD~1.TXT"},
      {"ab cd.txt", "ABCD~2.TXT"},
      {"LongFileName06.ans", "LONGF~14.ANS"},
      {"LongFileA.txt", "LONGF~15.TXT"},  // one sequence for every extension
  });
}

// Families that share first characters, numbers that the name brought with
// it ("TEST~1 25.ANS"), dots in front and inside: DOSBox finds the number to
// follow by a binary search over the aliases sorted by name.
TEST(ShortNames, CollidingFamiliesNumberedAsDosboxNumbersThem) {
  ExpectAliases({
      {"test~2 58.text", "TEST~2~1.TEX"},
      {"ABCDE_a.ansi", "ABCDE_~1.ANS"},
      {"readme.Ans", "README.ANS"},
      {"readme30.txt", "README30.TXT"},
      {"LongFile.part", "LONGFI~1.PAR"},
      {"Readme 2.txt", "README~1.TXT"},
      {".Readme.part.ansi", "README~2.ANS"},
      {"My Picture.txt", "MYPICT~1.TXT"},
      {"a b.part.txt", "AB~1.TXT"},
      {"TEST~1_y.text", "TEST~1~2.TEX"},
      {"My Picture.ANS", "MYPICT~2.ANS"},
      {"ab14.ANS", "AB14.ANS"},
      {"ab 89.a", "AB89~2.A"},
      {"longfi_y.txt", "LONGFI_Y.TXT"},
      {"abcdef30.ANS", "ABCDEF30.ANS"},
      {"readme 40.ans", "README~3.ANS"},
      {"abcdef7.ansi", "ABCDEF~1.ANS"},
      {"readme.ans", "README~4.ANS"},
      {"TEST~1 25.ANS", "TEST~1~2.ANS"},
      {"Readme 48.Ans", "README~5.ANS"},
      {"a b.part", "AB~2.PAR"},
      {"a b 37.text", "AB37~3.TEX"},
      {"My Picture 63.ANS", "MYPICT~3.ANS"},
      {"LONGFA 95.a", "LONGFA~1.A"},
      {"LongFile 8.ansi", "LONGFI~2.ANS"},
      {"ab5.Ans", "AB5.ANS"},
      {"test~2_a", "TEST~2_A"},
      {"x_x.ans", "X_X.ANS"},
      {".x_c.Ans", "X_C~1.ANS"},
      {"longfi 41.text", "LONGFI~3.TEX"},
      {"LongFile.part.ANS", "LONGFI~4.ANS"},
      {"longfi_b", "LONGFI_B"},
      {"LongFz28.ANS", "LONGFZ28.ANS"},
      {"LongFile.part.Ans", "LONGFI~5.ANS"},
      {"abcdef23.text", "ABCDEF~2.TEX"},
      {"abcdef_b.ans", "ABCDEF_B.ANS"},
      {"readme19.text", "README~6.TEX"},
      {".readme.txt", "README~7.TXT"},
      {"x_b", "X_B"},
      {"LongFz_z.text", "LONGFZ~1.TEX"},
      {".LONGFA8.txt", "LONGFA~2.TXT"},
      {"longfi.a", "LONGFI.A"},
      {"longfi26.ANS", "LONGFI26.ANS"},
      {"abcdef.part.ansi", "ABCDEF~3.ANS"},
      {"My Picture_x.Ans", "MYPICT~4.ANS"},
      {"My Picture6.Ans", "MYPICT~5.ANS"},
      {"ab.Ans", "AB.ANS"},
      {"ab_c.ans", "AB_C.ANS"},
      {"readme_c.Ans", "README_C.ANS"},
      {"abcdef_x", "ABCDEF_X"},
      {".", "."},
      {"..", ".."},
  });
}

TEST(ShortNames, AnAliasNeverRepeatsAShownName) {
  ShortNames names;
  EXPECT_EQ(names.Add("LONGFI~1.ANS"), "LONGFI~1.ANS");
  EXPECT_EQ(names.Add("LongFileName.ans"), "LONGFI~2.ANS");
  EXPECT_TRUE(names.Has("LONGFI~1.ANS"));
}

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

TEST(Masks, DosWildcardRules) {
  const MaskCase cases[] = {
      {"*.*", "A1.ANS", true},
      {"*.*", "NOEXT", true},
      {"*.*", "X.Y.Z", true},
      {"*", "NOEXT", true},
      {"*", "A1.ANS", false},  // no dot in the mask: no extension
      {"*.", "NOEXT", true},
      {"*.", "A1.ANS", false},
      {"????????", "HIDDEN~1", true},
      {"????????", "A1.ANS", false},
      {"?????.*", "TRAIL", true},
      {"?????.*", "A1.ANS", true},     // '?' also stands for no character
      {"?????.*", "ANOTHE~1.ANS", false},
      {"A?.ANS", "A1.ANS", true},
      {"A?.ANS", "A.ANS", true},
      {"A?.ANS", "ABC.ANS", false},
      {"A*.A", "A1.ANS", false},
      {"A*.A", "A1.A", true},
      {"*.ANSI", "B.ANS", true},       // the extension is cut to 3
      {"*A.ANS", "B.ANS", true},       // what follows '*' does not count
      {"A*1.ANS", "A2.ANS", true},
      {"LONG*.*", "LONGFI~3.ANS", true},
      {"LONGFILENAME.ANS", "LONGFILE.ANS", true},  // cut to 8
      {"longfi~3.ans", "LONGFI~3.ANS", true},
      {"*.Z", "X.Y.Z", true},          // a name splits at its last dot
      {"X.*", "X.Y.Z", false},
      {"NOEXT.", "NOEXT", true},
      {"*.*", ".", true},
      {"???.ANS", "A~1.ANS", true},
      {"C_DRIVE", "C_DRIVE", true},
      {"*.ANS", "C_DRIVE", false},
  };
  for (const MaskCase& c : cases) {
    Pattern p;
    ASSERT_TRUE(ParseMask(c.mask, p)) << c.mask;
    EXPECT_EQ(Matches(p, c.name), c.matches) << c.mask << " against " << c.name;
  }
}

TEST(Masks, ThoseDosRejects) {
  Pattern p;
  for (const char* mask : {"", "X.Y.Z", "*.Y.Z", "*.*.*", "A1.ANS."}) {
    EXPECT_FALSE(ParseMask(mask, p)) << '"' << mask << '"';
  }
}

TEST(Components, AsProgramsWriteThem) {
  struct Case {
    const char* text;
    ComponentKind kind;
    const char* name;
  };
  const Case cases[] = {
      {"a1.ans", ComponentKind::Name, "A1.ANS"},
      {"12345678.1234", ComponentKind::Name, "12345678.123"},
      {"123456789.123", ComponentKind::Name, "12345678.123"},
      {"A1 .ANS", ComponentKind::Name, "A1.ANS"},
      {"A1.ANS ", ComponentKind::Name, "A1.ANS"},
      {"NOEXT.", ComponentKind::Name, "NOEXT"},
      {"longfi~2.ans", ComponentKind::Name, "LONGFI~2.ANS"},
      {".", ComponentKind::Dot, ""},
      {"..", ComponentKind::DotDot, ""},
      {"A*.ANS", ComponentKind::Wildcard, ""},
      {"A?.ANS", ComponentKind::Wildcard, ""},
      {"A1.ANS.", ComponentKind::Invalid, ""},
      {"X.Y.Z", ComponentKind::Invalid, ""},
      {"", ComponentKind::Invalid, ""},
      {"   ", ComponentKind::Invalid, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(NormalizeComponent(c.text, out), c.kind) << '"' << c.text << '"';
    if (c.kind == ComponentKind::Name) {
      EXPECT_EQ(out, c.name) << c.text;
    }
  }
}

// Names no DOS name can hold: control bytes, the characters DOS refuses,
// characters outside code page 437 and bytes that are not UTF-8 become '_'
// and force an alias; characters code page 437 has become its bytes, in
// DOS's upper case.
TEST(ShortNames, ControlBytesForbiddenAndForeignCharacters) {
  ExpectAliases({
      {"c\rr.ANS", "C_R~1.ANS"},
      {"line\nfeed.ans", "LINE_F~1.ANS"},
      {"bell\a.ans", "BELL_~1.ANS"},
      {"tab\there.ans", "TAB_HE~1.ANS"},
      {"esc\x1b[2J.ans", "ESC_[2~1.ANS"},
      {"del\x7f.ans", "DEL_~1.ANS"},
      {"a:b.ans", "A_B~1.ANS"},
      {"back\\slash.ans", "BACK_S~1.ANS"},
      {"q?.ans", "Q_~1.ANS"},
      {"star*.ans", "STAR_~1.ANS"},
      {"pipe|<>\".ans", "PIPE__~1.ANS"},
      {"C_R.ANS", "C_R.ANS"},  // the real name stays its own
      {"\xc3\x84 long n\xc3\xa4me.ANS", "\x8eLONGN~1.ANS"},  // Ä, ä: 8Eh
      {"n\xc3\xa4me.ans", "N\x8eME.ANS"},  // fits 8.3: no alias
      {"caf\xc3\xa9.ans", "CAF\x90.ANS"},  // é: É
      {"\xc3\xa0 la.ans", "ALA~1.ANS"},     // à has no capital: A, as DOS has it
      {"\xe6\x97\xa5\xe6\x9c\xac.ans", "__~1.ANS"},  // not in code page 437
      {"\xe2\x98\xba.ans", "_~1.ANS"},  // a glyph of the control bytes
      {"bad\xff\xc3.ans", "BAD__~1.ANS"},  // not UTF-8
      {"\xc0\xaf.ans", "__~2.ANS"},  // an overlong '/'
  });
}

TEST(ShortNames, TenThousandLongNamesGetDistinctAliases) {
  ShortNames names;
  std::set<std::string> seen;
  std::string alias;
  for (int i = 0; i < 10000; ++i) {
    alias = names.Add("Long File Name " + std::to_string(i) + ".ans");
    EXPECT_TRUE(seen.insert(alias).second) << alias;
  }
  EXPECT_EQ(alias, "LO~10000.ANS");  // the prefix gives way to the number
}

}  // namespace
