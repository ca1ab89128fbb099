// The page's keys: KeyboardEvent.key and modifiers as PC key codes.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/browser/web_keys.h"

namespace {

struct Case {
  const char* key;
  bool ctrl, alt;
  uint16_t code;
};

TEST(WebKeys, KeysAndTypedCharacters) {
  const Case cases[] = {
      {"Enter", false, false, 0x1C0D},
      {"F12", false, false, 0x8600},
      {"a", false, false, 0x1E61},
      {"A", false, false, 0x1E41},
      {"a", true, false, 0x1E01},   // Ctrl+A
      {"A", false, true, 0x1E00},   // Alt+A
      {"1", true, false, 0},        // Ctrl with no letter: nothing the BIOS gives
      {"@", true, true, 0x0340},    // AltGr on systems that report Ctrl+Alt
      // Characters beyond ASCII: their code page 437 byte, scan code 0.
      {"\xC3\xA9", false, false, 0x0082},      // é
      {"\xC3\x84", false, false, 0x008E},      // Ä
      {"\xC2\xA3", false, false, 0x009C},      // £
      {"\xC3\x9F", false, false, 0x00E1},      // ß
      {"\xE2\x96\x91", false, false, 0x00B0},  // ░
      {"\xCF\x80", true, true, 0x00E3},        // π typed with AltGr
      {"\xE2\x82\xAC", false, false, 0},       // € : not in the code page
      {"Shift", false, false, 0},
      {"Dead", false, false, 0},
      {"ab", false, false, 0},
      {"\xC3", false, false, 0},  // a cut character
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::BiosCodeOfWebKey(c.key, c.ctrl, c.alt), c.code) << c.key;
  }
}

TEST(WebKeys, BreakKeys) {
  EXPECT_TRUE(host::IsBreakWebKey("c", true));
  EXPECT_TRUE(host::IsBreakWebKey("Pause", true));
  EXPECT_FALSE(host::IsBreakWebKey("c", false));
  EXPECT_FALSE(host::IsBreakWebKey("x", true));
}

TEST(WebKeys, KeysLeftToTheBrowser) {
  struct Key {
    const char* key;
    bool ctrl, alt, shift, meta, browsers;
  };
  const Key keys[] = {
      {"r", false, false, false, true, true},   // Command-R: reload
      {"=", false, false, false, true, true},   // Command-=: zoom, not F3's "="
      {"I", true, false, true, false, true},    // Ctrl-Shift-I: developer tools
      {"Tab", false, false, false, false, true},
      {"Tab", false, false, true, false, true},
      {"F11", false, false, false, false, true},
      {"F12", false, false, false, false, true},
      {"ArrowLeft", false, true, false, false, true},  // Alt-Left: back
      {"Home", false, true, false, false, true},
      // The programs' keys, and keys a PC gives codes for.
      {"F5", false, false, false, false, false},
      {"F1", false, false, false, false, false},
      {"F10", false, false, false, false, false},
      {"Backspace", false, false, false, false, false},
      {" ", false, false, false, false, false},
      {"ArrowLeft", false, false, false, false, false},
      {"ArrowUp", false, true, false, false, false},
      {"E", false, false, true, false, false},
      {"r", true, false, false, false, false},  // Ctrl-R: its control code
      {"a", false, true, false, false, false},
      {"@", true, true, false, false, false},   // AltGr
      {"\xC2\xBF", true, true, true, false, false},  // ¿ typed with AltGr and Shift
  };
  for (const Key& k : keys) {
    EXPECT_EQ(host::IsBrowserWebKey(k.key, k.ctrl, k.alt, k.shift, k.meta), k.browsers)
        << k.key << (k.ctrl ? " ctrl" : "") << (k.alt ? " alt" : "") << (k.shift ? " shift" : "")
        << (k.meta ? " meta" : "");
  }
}

}  // namespace
