// DOS names over Linux names: 8.3 short names, their aliases, wildcard masks.
#include "platform/host/dos/dos_names.h"

#include <algorithm>
#include <cstring>

#include "platform/host/code_page_437.h"

namespace host::dosname {

char Upper(char c) {
  // DOS's upper-case table for code page 437 (its country information):
  // accented small letters become their capitals where the code page has
  // them, else the plain letter.
  static constexpr uint8_t High[0x26] = {
      0x80, 0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49,
      0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99,
      0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5};
  const uint8_t byte = static_cast<uint8_t>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  if (byte >= 0x80 && byte < 0x80 + sizeof High) return static_cast<char>(High[byte - 0x80]);
  return c;
}

int DecodeUtf8(std::string_view text, size_t at, char32_t& code_point) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(at);
  if (first < 0x80) {
    code_point = first;
    return 1;
  }
  int length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (first >= 0xF5) length = 0;
  if (length == 0 || at + length > text.size()) return 0;
  char32_t value = first & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are no characters.
  static constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < Least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code_point = value;
  return length;
}

std::string DosForm(std::string_view linux_name, bool& lossy) {
  std::string out;
  lossy = false;
  for (size_t at = 0; at < linux_name.size();) {
    char32_t code_point = 0;
    const int length = DecodeUtf8(linux_name, at, code_point);
    int byte = -1;
    if (length == 0) {
      at += 1;  // not UTF-8: a byte no character is
    } else {
      at += static_cast<size_t>(length);
      if (code_point >= 0x20 && code_point < 0x7F) {
        // Characters DOS refuses in a name: path and drive separators,
        // wildcards, redirection and quotes.
        if (std::strchr("\"*/:<>?\\|", static_cast<int>(code_point)) == nullptr) {
          byte = static_cast<int>(code_point);
        }
      } else if (code_point >= 0x80) {
        // Only the code page's upper half: its glyphs below 20h are the
        // control bytes, which never go into a name.
        const int cp437 = Cp437FromCodePoint(code_point);
        if (cp437 >= 0x80 && cp437 != 0xFF) byte = cp437;
      }
    }
    if (byte < 0) {
      byte = '_';
      lossy = true;
    }
    out.push_back(Upper(static_cast<char>(byte)));
  }
  return out;
}

namespace {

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
  // A name that had to change to be a DOS name gets an alias, so that it
  // cannot take the name of a file that really has it.
  bool alias = false;
  for (char c : DosForm(linux_name, alias)) {
    if (c == ' ') {
      alias = true;
    } else {
      base.push_back(c);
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
