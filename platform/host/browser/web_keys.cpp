// KeyboardEvent.key to PC BIOS key codes.
#include "platform/host/browser/web_keys.h"

#include "platform/host/dos_names.h"
#include "platform/host/headless_front_end.h"
#include "platform/host/terminal_glyphs.h"

namespace host {
namespace {

struct NamedKey {
  const char* name;
  uint16_t code;
};

constexpr NamedKey NamedKeys[] = {
    {"Escape", 0x011B},  {"Enter", 0x1C0D},     {"Backspace", 0x0E08}, {"Tab", 0x0F09},
    {"ArrowUp", 0x4800}, {"ArrowDown", 0x5000}, {"ArrowLeft", 0x4B00}, {"ArrowRight", 0x4D00},
    {"Home", 0x4700},    {"End", 0x4F00},       {"PageUp", 0x4900},    {"PageDown", 0x5100},
    {"Insert", 0x5200},  {"Delete", 0x5300},    {"F1", 0x3B00},        {"F2", 0x3C00},
    {"F3", 0x3D00},      {"F4", 0x3E00},        {"F5", 0x3F00},        {"F6", 0x4000},
    {"F7", 0x4100},      {"F8", 0x4200},        {"F9", 0x4300},        {"F10", 0x4400},
    {"F11", 0x8500},     {"F12", 0x8600},
};

}  // namespace

uint16_t BiosCodeOfWebKey(const std::string& key, bool ctrl, bool alt) {
  for (const NamedKey& named : NamedKeys) {
    if (key == named.name) return named.code;
  }
  char32_t code_point = 0;
  if (key.empty() || dosname::DecodeUtf8(key, 0, code_point) != static_cast<int>(key.size())) {
    return 0;  // key names (Shift, Dead, ...) and anything that is not one character
  }
  if (code_point >= 0x80) {
    const int byte = Cp437FromCodePoint(code_point);
    return byte > 0 ? static_cast<uint16_t>(byte) : 0;
  }
  const char c = static_cast<char>(code_point);
  if (c < 0x20 || c > 0x7E) return 0;
  // Ctrl and Alt together are AltGr on some systems: the character it typed.
  if (ctrl && alt) return KeyCodeOfCharacter(c);
  if (ctrl || alt) {
    const char letter = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (letter < 'a' || letter > 'z') return 0;
    const uint16_t scan = static_cast<uint16_t>(KeyCodeOfCharacter(letter) & 0xFF00);
    return ctrl ? static_cast<uint16_t>(scan | (letter - 'a' + 1)) : scan;
  }
  return KeyCodeOfCharacter(c);
}

bool IsBreakWebKey(const std::string& key, bool ctrl) {
  return ctrl && (key == "c" || key == "C" || key == "Pause" || key == "Cancel");
}

}  // namespace host
