// KeyboardEvent.key to PC BIOS key codes.
#include "platform/host/browser/web_keys.h"

#include "platform/host/code_page_437.h"
#include "platform/host/dos/dos_names.h"
#include "platform/host/headless/headless_front_end.h"
#include "platform/host/pc_keys.h"

namespace host {

uint16_t BiosCodeOfWebKey(const std::string& key, bool ctrl, bool alt) {
  if (const uint16_t named = PcKeyCode(key)) return named;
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

bool IsBrowserWebKey(const std::string& key, bool ctrl, bool alt, bool shift, bool meta) {
  if (meta || (ctrl && shift && !alt)) return true;  // Ctrl, Alt and Shift: AltGr and Shift
  if (key == "Tab" || key == "F11" || key == "F12") return true;
  return alt && (key == "ArrowLeft" || key == "ArrowRight" || key == "Home");
}

}  // namespace host
