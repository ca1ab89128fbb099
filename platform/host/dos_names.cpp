// DOS names over Linux names: 8.3 short names, their aliases, wildcard masks.
#include "platform/host/dos_names.h"

#include <algorithm>
#include <cstring>

namespace host::dosname {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Fills `count` characters of a pattern part from `text`: upper case, '*'
// turns the rest of the part into '?', blanks pad.
void FillPart(std::string_view text, char* out, size_t count) {
  size_t at = 0;
  for (char c : text) {
    if (at == count) break;
    if (c == '*') {
      while (at < count) out[at++] = '?';
      break;
    }
    out[at++] = Upper(c);
  }
  while (at < count) out[at++] = ' ';
}

void RemoveTrailingDot(std::string& name) {
  if (!name.empty() && name.back() == '.') name.pop_back();
}

}  // namespace

bool ParseMask(std::string_view mask, Pattern& pattern) {
  if (mask.empty() || std::count(mask.begin(), mask.end(), '.') > 1) return false;
  size_t dot = mask.find('.');
  FillPart(mask.substr(0, dot), pattern.chars, 8);
  if (dot == std::string_view::npos) {
    // No extension in the mask: only names without one match.
    std::memset(pattern.chars + 8, ' ', 3);
  } else {
    FillPart(mask.substr(dot + 1), pattern.chars + 8, 3);
  }
  return true;
}

bool Matches(const Pattern& pattern, std::string_view short_name) {
  size_t dot = short_name.rfind('.');
  std::string_view name = short_name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{}
                                                         : short_name.substr(dot + 1);
  char padded[11];
  FillPart(name.substr(0, std::min<size_t>(name.size(), 8)), padded, 8);
  FillPart(ext.substr(0, std::min<size_t>(ext.size(), 3)), padded + 8, 3);
  // A '*' inside a listed name is a character, not a wildcard.
  for (size_t i = 0; i < name.size() && i < 8; ++i) padded[i] = Upper(name[i]);
  for (size_t i = 0; i < ext.size() && i < 3; ++i) padded[8 + i] = Upper(ext[i]);
  for (int i = 0; i < 11; ++i) {
    if (pattern.chars[i] != '?' && pattern.chars[i] != padded[i]) return false;
  }
  return true;
}

ComponentKind NormalizeComponent(std::string_view component, std::string& out) {
  out.clear();
  if (component == ".") return ComponentKind::Dot;
  if (component == "..") return ComponentKind::DotDot;
  if (component.find_first_of("*?") != std::string_view::npos) return ComponentKind::Wildcard;
  std::string name;
  for (char c : component) {
    if (c != ' ') name.push_back(Upper(c));
  }
  if (name.empty() || std::count(name.begin(), name.end(), '.') > 1) {
    return ComponentKind::Invalid;
  }
  size_t dot = name.find('.');
  out = name.substr(0, std::min<size_t>(dot, 8));
  if (dot != std::string::npos && dot + 1 < name.size()) {
    out += '.';
    out += name.substr(dot + 1, 3);
  }
  if (out.empty()) return ComponentKind::Invalid;
  return ComponentKind::Name;
}

uint32_t ShortNames::NextNumber(const std::string& base) const {
  // An alias P~N.EXT belongs to the sequence of `base` when the first k
  // characters agree, k = max(|P|, min(8, |base before its dot|) - |~N|).
  size_t base_len = std::min<size_t>(base.find('.'), base.size());
  size_t compare_len = std::min<size_t>(base_len, 8);
  uint32_t highest = 0;
  for (size_t p = 0; p <= std::min<size_t>(base_len, 7); ++p) {
    auto group = aliases_.find(base.substr(0, p));
    if (group == aliases_.end()) continue;
    const Group& aliases = group->second;
    // With |~N| >= compare_len - p only the first p characters count.
    size_t short_number = compare_len > p ? compare_len - p : 0;
    for (size_t n = std::max<size_t>(short_number, 1); n <= 8; ++n) {
      highest = std::max(highest, aliases.highest_by_chars[n]);
    }
    // Otherwise the alias's own '~' must be in `base` too: rare, so scan.
    if (short_number > 1 && p < base.size() && base[p] == '~') {
      for (const Alias& alias : aliases.all) {
        if (alias.number_chars >= short_number) continue;
        size_t k = compare_len - alias.number_chars;
        if (base.compare(p, k - p, alias.short_name, p, k - p) == 0) {
          highest = std::max(highest, alias.number);
        }
      }
    }
  }
  return highest + 1;
}

std::string ShortNames::Add(std::string_view linux_name) {
  if (linux_name == "." || linux_name == "..") {
    std::string name(linux_name);
    shown_.insert(name);
    return name;
  }
  std::string base;
  bool alias = false;
  for (char c : linux_name) {
    if (c == ' ') {
      alias = true;
    } else {
      base.push_back(Upper(c));
    }
  }
  size_t dot = base.find('.');
  if (dot != std::string::npos && base.size() - dot > 4) {
    // The part after the first dot is too long for an extension.
    base.erase(0, base.find_first_not_of('.') == std::string::npos
                      ? base.size()
                      : base.find_first_not_of('.'));
    alias = true;
    dot = base.find('.');
  }
  size_t name_len = dot == std::string::npos ? base.size() : dot;
  if (name_len > 8) alias = true;
  if (!alias) {
    std::string name = base;
    RemoveTrailingDot(name);
    if (!shown_.count(name)) {
      shown_.insert(name);
      return name;
    }
  }

  uint32_t number = NextNumber(base);
  std::string short_name;
  size_t prefix_len = 0;
  for (;; ++number) {
    std::string digits = std::to_string(number);
    prefix_len = name_len + digits.size() + 1 > 8 ? 8 - digits.size() - 1 : name_len;
    short_name = base.substr(0, prefix_len) + "~" + digits;
    if (dot != std::string::npos) short_name += base.substr(base.rfind('.'), 4);
    short_name.resize(std::min<size_t>(short_name.size(), 12));
    RemoveTrailingDot(short_name);
    // A clash with a name shown already takes the next number.
    if (!shown_.count(short_name)) break;
  }
  std::string digits = std::to_string(number);
  Group& group = aliases_[base.substr(0, prefix_len)];
  uint8_t number_chars = static_cast<uint8_t>(std::min<size_t>(digits.size() + 1, 8));
  group.highest_by_chars[number_chars] = std::max(group.highest_by_chars[number_chars], number);
  group.all.push_back(Alias{number, number_chars, short_name});
  shown_.insert(short_name);
  return short_name;
}

}  // namespace host::dosname
