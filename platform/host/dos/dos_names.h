// DOS names over Linux names: 8.3 short names, their aliases, wildcard masks.
//
// The rules follow what DOSBox 0.74 shows for a mounted folder, so that a
// fixture lists the same on both machines:
// - A Linux name is read as UTF-8 and each character becomes its code page
//   437 byte, upper-cased by DOS's table (ä and Ä are 8Eh). A character the
//   code page lacks, a byte that is not UTF-8, a control byte (below 20h,
//   7Fh) and a character DOS refuses in a name (" * / : < > ? \ |) become
//   '_', and the name then always gets an alias; so no listed name can move
//   the cursor, beep or name a path or a wildcard.
// - The name is upper-cased. It keeps its own name when that is a valid
//   8.3 name (at most 8 characters before the first dot, at most 3 after it,
//   no spaces) and no earlier entry of the directory already shows it.
// - Otherwise it gets an alias: spaces dropped, leading dots dropped when the
//   part after the first dot is longer than 3, the first characters of the
//   name, '~', a number, and the first 3 characters after the last dot.
//   Aliases are numbered in the order the directory is read. The number
//   follows the one of an alias with the same first characters (whatever
//   its extension), found by a binary search in the aliases sorted by name,
//   as DOSBox finds it. That search can miss (the order it assumes is not
//   the sorted one), and DOSBox then shows two files under one name; here
//   such a clash takes the next free number instead.
// - A mask is split at its dot into 8 name and 3 extension characters; '*'
//   fills the rest of its part with '?', which matches any character or
//   none. A mask without a dot matches only names without an extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace host::dosname {

// Upper case as DOS makes it, code page 437's accented letters included.
char Upper(char c);

// The length of the UTF-8 character at `at` (1-4) with its code point, or 0
// when the bytes there are no well-formed character.
int DecodeUtf8(std::string_view text, size_t at, char32_t& code_point);

// A Linux name in code page 437, upper case, each character DOS cannot
// keep made '_' (`lossy` then true). Blanks and dots stay.
std::string DosForm(std::string_view linux_name, bool& lossy);

// A mask as the search compares it: 8 name and 3 extension characters,
// blank-padded, '?' for "any".
struct Pattern {
  char chars[11];
};

// False for a mask that DOS rejects (error 2): empty, or more than one dot.
bool ParseMask(std::string_view mask, Pattern& pattern);

// Does the short name (upper case, as listed) match? The name is split at
// its last dot.
bool Matches(const Pattern& pattern, std::string_view short_name);

// One path component as a program writes it, made into the short name it
// names: upper case, spaces dropped, the name cut to 8 characters and the
// extension to 3 (as DOS does: "LONGNAME1.TEXT" names LONGNAME.TEX).
enum class ComponentKind : uint8_t {
  Name,      // `out` holds the short name
  Dot,       // "."
  DotDot,    // ".."
  Wildcard,  // holds '*' or '?'
  Invalid,   // empty, or more than one dot
};
ComponentKind NormalizeComponent(std::string_view component, std::string& out);

// Gives the entries of one directory their short names, in the order the
// directory is read. Add returns the short name of the next Linux name.
class ShortNames {
 public:
  std::string Add(std::string_view linux_name);
  bool Has(const std::string& short_name) const {
    return shown_.count(short_name) != 0;
  }

 private:
  struct Alias {
    uint32_t number;
    std::string short_name;
    uint8_t prefix_chars;  // before the first '~'
    uint8_t number_chars;  // from there to the dot
  };
  uint32_t NextNumber(const std::string& base) const;

  std::unordered_set<std::string> shown_;
  std::vector<Alias> aliases_;         // in the order they were made
  std::vector<uint32_t> alias_order_;  // indices into aliases_, by short name
};

}  // namespace host::dosname
