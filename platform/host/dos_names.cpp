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
  // A '*' inside a listed name is a character, not a wildcard.
  char padded[11];
  std::memset(padded, ' ', sizeof padded);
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

namespace {

// How DOSBox compares a name being shortened with an existing alias P~N.EXT:
// over max(|P|, min(8, |name before its dot|) - |~N|) characters.
// `base_chars` is that min(8, ...) of the name.
int CompareWithAlias(const std::string& base, size_t base_chars, const std::string& alias,
                     size_t prefix_chars, size_t number_chars) {
  size_t count = prefix_chars;
  if (base_chars > count + number_chars) count = base_chars - number_chars;
  return std::strncmp(base.c_str(), alias.c_str(), count);
}

}  // namespace

uint32_t ShortNames::NextNumber(const std::string& base) const {
  // The number after that of the last alias in a run that compares equal,
  // where the binary search lands; 1 when it finds none.
  uint32_t found = 0;
  size_t base_chars = std::min<size_t>(std::min(base.find('.'), base.size()), 8);
  auto compare = [&](uint32_t index) {
    const Alias& a = aliases_[index];
    return CompareWithAlias(base, base_chars, a.short_name, a.prefix_chars, a.number_chars);
  };
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(alias_order_.size()) - 1;
  while (low <= high) {
    int64_t mid = (low + high) / 2;
    int res = compare(alias_order_[mid]);
    if (res > 0) {
      low = mid + 1;
    } else if (res < 0) {
      high = mid - 1;
    } else {
      do {
        found = aliases_[alias_order_[mid]].number;
        ++mid;
      } while (mid < static_cast<int64_t>(alias_order_.size()) &&
               compare(alias_order_[mid]) == 0);
      break;
    }
  }
  return found + 1;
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

  size_t prefix_len = 0;
  auto make = [&](uint32_t number) {
    std::string digits = std::to_string(number);
    prefix_len = name_len + digits.size() + 1 > 8 ? 8 - digits.size() - 1 : name_len;
    std::string made = base.substr(0, prefix_len) + "~" + digits;
    if (dot != std::string::npos) made += base.substr(base.rfind('.'), 4);
    made.resize(std::min<size_t>(made.size(), 12));
    RemoveTrailingDot(made);
    return made;
  };
  uint32_t number = NextNumber(base);
  // The search list keeps the alias DOSBox makes, so later numbers follow
  // DOSBox's even where a clash made this one take another.
  std::string dosbox_name = make(number);
  auto at = std::upper_bound(alias_order_.begin(), alias_order_.end(), dosbox_name,
                             [this](const std::string& name, uint32_t index) {
                               return name < aliases_[index].short_name;
                             });
  alias_order_.insert(at, static_cast<uint32_t>(aliases_.size()));
  // The comparison splits an alias at its first '~', which may be one the
  // name itself brought ("TEST~1~2.TEX").
  size_t tilde = dosbox_name.find('~');
  size_t number_end = std::min(dosbox_name.find('.', tilde), dosbox_name.size());
  aliases_.push_back(Alias{number, dosbox_name, static_cast<uint8_t>(tilde),
                           static_cast<uint8_t>(number_end - tilde)});
  std::string short_name = dosbox_name;
  while (shown_.count(short_name)) short_name = make(++number);
  shown_.insert(short_name);
  return short_name;
}

}  // namespace host::dosname
