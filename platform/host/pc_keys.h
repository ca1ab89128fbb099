// The PC's named keys (the ones that are not a typed character) with their
// BIOS codes, scan code high and character low, and the names the scripted
// runs and a web page's KeyboardEvent.key give them.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

struct PcKey {
  const char* script_name;  // as a headless script writes it; "" for none
  const char* web_name;     // KeyboardEvent.key
  uint16_t code;
};

inline constexpr PcKey PcKeys[] = {
    {"Esc", "Escape", 0x011B},        {"Enter", "Enter", 0x1C0D},
    {"Backspace", "Backspace", 0x0E08}, {"Tab", "Tab", 0x0F09},
    {"Up", "ArrowUp", 0x4800},        {"Down", "ArrowDown", 0x5000},
    {"Left", "ArrowLeft", 0x4B00},    {"Right", "ArrowRight", 0x4D00},
    {"Home", "Home", 0x4700},         {"End", "End", 0x4F00},
    {"PgUp", "PageUp", 0x4900},       {"PgDn", "PageDown", 0x5100},
    {"Insert", "Insert", 0x5200},     {"Delete", "Delete", 0x5300},
    {"F1", "F1", 0x3B00},             {"F2", "F2", 0x3C00},
    {"F3", "F3", 0x3D00},             {"F4", "F4", 0x3E00},
    {"F5", "F5", 0x3F00},             {"F6", "F6", 0x4000},
    {"F7", "F7", 0x4100},             {"F8", "F8", 0x4200},
    {"F9", "F9", 0x4300},             {"F10", "F10", 0x4400},
    {"", "F11", 0x8500},              {"", "F12", 0x8600},
};

// The code of the named key a web page calls `web_name`; 0 for none.
constexpr uint16_t PcKeyCode(std::string_view web_name) {
  for (const PcKey& key : PcKeys) {
    if (web_name == key.web_name) return key.code;
  }
  return 0;
}

}  // namespace host
