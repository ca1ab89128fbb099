// Terminal key sequences to PC key codes.
#include "platform/host/terminal/terminal_keys.h"

#include "platform/host/code_page_437.h"

namespace host {

namespace {

constexpr uint8_t Esc = 0x1B;

// US layout scan codes of the printable ASCII characters 20h-7Eh.
constexpr uint8_t AsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

enum class Named : uint8_t {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, None,
};

// Key codes plain, with Shift, with Ctrl, with Alt (the BIOS's extended codes).
struct NamedCodes {
  uint16_t plain, shift, ctrl, alt;
};

constexpr NamedCodes NamedKeyCodes[] = {
    {0x4800, 0x4800, 0x8D00, 0x9800},  // Up
    {0x5000, 0x5000, 0x9100, 0xA000},  // Down
    {0x4B00, 0x4B00, 0x7300, 0x9B00},  // Left
    {0x4D00, 0x4D00, 0x7400, 0x9D00},  // Right
    {0x4700, 0x4700, 0x7700, 0x9700},  // Home
    {0x4F00, 0x4F00, 0x7500, 0x9F00},  // End
    {0x4900, 0x4900, 0x8400, 0x9900},  // PgUp
    {0x5100, 0x5100, 0x7600, 0xA100},  // PgDn
    {0x5200, 0x5200, 0x9200, 0xA200},  // Insert
    {0x5300, 0x5300, 0x9300, 0xA300},  // Delete
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},
    {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00},
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},
    {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00},
    {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
};

// Terminal modifier parameters are 1 + (1 Shift, 2 Alt, 4 Ctrl).
struct Modifiers {
  bool shift, alt, ctrl;
};

Modifiers FromParameter(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

uint16_t NamedCode(Named key, Modifiers mods) {
  const NamedCodes& codes = NamedKeyCodes[static_cast<int>(key)];
  if (mods.ctrl) return codes.ctrl;
  if (mods.alt) return codes.alt;
  if (mods.shift) return codes.shift;
  return codes.plain;
}

// ESC [ n ~ (and urxvt's ^ $ @ endings).
Named TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Named::Home;
    case 2: return Named::Insert;
    case 3: return Named::Delete;
    case 4: case 8: return Named::End;
    case 5: return Named::PageUp;
    case 6: return Named::PageDown;
    case 11: return Named::F1;
    case 12: return Named::F2;
    case 13: return Named::F3;
    case 14: return Named::F4;
    case 15: return Named::F5;
    case 17: return Named::F6;
    case 18: return Named::F7;
    case 19: return Named::F8;
    case 20: return Named::F9;
    case 21: return Named::F10;
    case 23: return Named::F11;
    case 24: return Named::F12;
    default: return Named::None;
  }
}

// The final byte of ESC [ ... or ESC O ... for the cursor and function keys.
Named LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': case 'a': return Named::Up;
    case 'B': case 'b': return Named::Down;
    case 'C': case 'c': return Named::Right;
    case 'D': case 'd': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    default: return Named::None;
  }
}

uint16_t AltCode(uint8_t character) {
  if (character >= 'A' && character <= 'Z') character = static_cast<uint8_t>(character - 'A' + 'a');
  if (character >= 'a' && character <= 'z') return static_cast<uint16_t>(AsciiScan[character - 0x20] << 8);
  if (character >= '1' && character <= '9') return static_cast<uint16_t>((0x78 + character - '1') << 8);
  if (character == '0') return 0x8100;
  if (character == '-') return 0x8200;
  if (character == '=') return 0x8300;
  return 0;
}

// A control byte typed with Ctrl: the letter's scan code and the byte.
uint16_t ControlCode(uint8_t byte) {
  switch (byte) {
    case 0x00: return 0x0300;  // Ctrl-@ / Ctrl-Space
    case 0x08: case 0x7F: return 0x0E08;  // Backspace, in both forms
    case 0x09: return 0x0F09;  // Tab
    case 0x0A: return 0x1C0A;  // Ctrl-Enter
    case 0x0D: return 0x1C0D;  // Enter
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
  }
  if (byte >= 0x01 && byte <= 0x1A) {
    return static_cast<uint16_t>((AsciiScan['a' + byte - 1 - 0x20] << 8) | byte);
  }
  return 0;
}

struct Parameters {
  int values[4];
  int count;
  bool private_marker;  // ? < > = : replies and mouse reports, not keys
};

Parameters ParseParameters(const uint8_t* from, size_t count) {
  Parameters p{{0, 0, 0, 0}, 0, false};
  bool digits = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = from[i];
    if (b >= '0' && b <= '9') {
      // Key parameters are small; longer numbers stop growing.
      if (p.count < 4 && p.values[p.count] < 100000) {
        p.values[p.count] = p.values[p.count] * 10 + (b - '0');
      }
      digits = true;
    } else if (b == ';') {
      if (p.count < 4) ++p.count;
      digits = false;
    } else {
      p.private_marker = true;
    }
  }
  if (digits || p.count > 0) {
    if (p.count < 4) ++p.count;
  }
  return p;
}

void Push(std::vector<TerminalKey>& keys, uint16_t code) {
  if (code != 0) keys.push_back(TerminalKey{code, false});
}

void PushBreak(std::vector<TerminalKey>& keys) { keys.push_back(TerminalKey{0, true}); }

// A character with the modifiers of kitty's ESC [ code ; mods u form.
void PushUnicodeKey(std::vector<TerminalKey>& keys, int code_point, Modifiers mods) {
  if (code_point == 27) return Push(keys, 0x011B);
  if (code_point == 13) return Push(keys, 0x1C0D);
  if (code_point == 9) return Push(keys, 0x0F09);
  if (code_point == 127 || code_point == 8) return Push(keys, 0x0E08);
  if (code_point >= 0x20 && code_point < 0x7F) {
    uint8_t c = static_cast<uint8_t>(code_point);
    if (mods.ctrl) {
      if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
      if (c == 'c') return PushBreak(keys);
      if (c >= 'a' && c <= 'z') return Push(keys, ControlCode(static_cast<uint8_t>(c - 'a' + 1)));
      return;
    }
    if (mods.alt) return Push(keys, AltCode(c));
    return Push(keys, AsciiKeyCode(c));
  }
  const int byte = Cp437FromCodePoint(static_cast<char32_t>(code_point));
  if (byte > 0) Push(keys, static_cast<uint16_t>(byte));
}

void DecodeCsi(const Parameters& p, uint8_t final_byte, std::vector<TerminalKey>& keys) {
  if (p.private_marker) return;
  const int first = p.count > 0 ? p.values[0] : 0;
  const Modifiers mods = FromParameter(p.count > 1 ? p.values[1] : 0);
  switch (final_byte) {
    case '~':
    case '^':  // urxvt: with Ctrl
    case '$':  // urxvt: with Shift
    case '@': {  // urxvt: with Ctrl and Shift
      const Named key = TildeKey(first);
      if (key == Named::None) return;
      Modifiers m = mods;
      if (final_byte == '^' || final_byte == '@') m.ctrl = true;
      if (final_byte == '$') m.shift = true;
      return Push(keys, NamedCode(key, m));
    }
    case 'Z':
      return Push(keys, 0x0F00);  // Shift-Tab
    case 'u':
      return PushUnicodeKey(keys, first, mods);
    case 'P':
      // st's Delete is ESC [ P; F1 comes as ESC [ P only with modifiers.
      if (p.count == 0) return Push(keys, NamedCode(Named::Delete, mods));
      return Push(keys, NamedCode(Named::F1, mods));
    case 'h':
      if (p.count == 1 && first == 4) return Push(keys, NamedCode(Named::Insert, mods));  // st
      return;
    default: {
      const Named key = LetterKey(final_byte);
      if (key != Named::None) Push(keys, NamedCode(key, mods));
      return;
    }
  }
}

void DecodeSs3(const Parameters& p, uint8_t final_byte, std::vector<TerminalKey>& keys) {
  // urxvt sends Ctrl + arrow as ESC O a..d.
  if (final_byte >= 'a' && final_byte <= 'd') {
    return Push(keys, NamedCode(LetterKey(final_byte), Modifiers{false, false, true}));
  }
  if (final_byte == 'M') return Push(keys, 0x1C0D);  // keypad Enter
  // The application keypad: j..y are * + , - . / 0..9, X is =.
  static constexpr char Keypad[] = "*+,-./0123456789";
  if (final_byte >= 'j' && final_byte <= 'y') {
    return Push(keys, AsciiKeyCode(static_cast<uint8_t>(Keypad[final_byte - 'j'])));
  }
  if (final_byte == 'X') return Push(keys, AsciiKeyCode('='));
  const Named key = LetterKey(final_byte);
  const int mods = p.count > 1 ? p.values[1] : (p.count == 1 ? p.values[0] : 0);
  if (key != Named::None) Push(keys, NamedCode(key, FromParameter(mods)));
}

size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

uint16_t AsciiKeyCode(uint8_t character) {
  if (character < 0x20 || character > 0x7E) return character;
  return static_cast<uint16_t>((AsciiScan[character - 0x20] << 8) | character);
}

void KeyDecoder::Drop(size_t count) {
  if (count > length_) count = length_;
  for (size_t i = count; i < length_; ++i) pending_[i - count] = pending_[i];
  length_ -= count;
}

bool KeyDecoder::DecodeOne(std::vector<TerminalKey>& keys) {
  const uint8_t* p = pending_;
  const uint8_t b = p[0];
  if (b == Esc) {
    if (length_ < 2) return false;
    const uint8_t next = p[1];
    if (next == '[') {
      if (length_ < 3) return false;
      if (p[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
        if (length_ < 4) return false;
        if (p[3] >= 'A' && p[3] <= 'E') {
          Push(keys, NamedCode(static_cast<Named>(static_cast<int>(Named::F1) + (p[3] - 'A')),
                               Modifiers{false, false, false}));
        }
        Drop(4);
        return true;
      }
      size_t i = 2;
      while (i < length_ && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
      // '$' ends urxvt's Shift + function key form; elsewhere it is an
      // intermediate byte of a longer sequence.
      if (i < length_ && p[i] == '$' && i > 2 && p[2] >= '0' && p[2] <= '9') {
        DecodeCsi(ParseParameters(p + 2, i - 2), '$', keys);
        Drop(i + 1);
        return true;
      }
      while (i < length_ && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
      if (i == length_) return false;
      if (p[i] >= 0x40 && p[i] <= 0x7E) {
        DecodeCsi(ParseParameters(p + 2, i - 2), p[i], keys);
        Drop(i + 1);
      } else {
        Drop(i);  // malformed: the stray byte is decoded on its own
      }
      return true;
    }
    if (next == 'O') {
      size_t i = 2;
      while (i < length_ && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
      if (i == length_) return false;
      DecodeSs3(ParseParameters(p + 2, i - 2), p[i], keys);
      Drop(i + 1);
      return true;
    }
    if (next == Esc) {
      // The first is the Esc key, whatever follows: an Esc typed just before
      // a cursor or function key arrives in the same read as that key's
      // sequence (so does urxvt's Alt + cursor key, ESC ESC [ A, which thus
      // gives Esc and the key; no key is lost either way).
      Push(keys, 0x011B);
      Drop(1);
      return true;
    }
    const uint16_t alt = next >= 0x20 && next < 0x7F ? AltCode(next) : 0;
    if (alt != 0) {
      Push(keys, alt);
      Drop(2);
    } else {
      Push(keys, 0x011B);  // Esc, then the next byte as itself
      Drop(1);
    }
    return true;
  }
  if (b == 0x03) {
    PushBreak(keys);
    Drop(1);
    return true;
  }
  if (b < 0x20 || b == 0x7F) {
    Push(keys, ControlCode(b));
    Drop(1);
    return true;
  }
  if (b < 0x7F) {
    Push(keys, AsciiKeyCode(b));
    Drop(1);
    return true;
  }
  const size_t need = Utf8Length(b);
  if (need == 0) {
    Drop(1);  // not a UTF-8 lead byte
    return true;
  }
  if (length_ < need) {
    for (size_t i = 1; i < length_; ++i) {
      if ((p[i] & 0xC0) != 0x80) {
        Drop(1);
        return true;
      }
    }
    return false;
  }
  char32_t code_point = b & (0x7F >> need);
  for (size_t i = 1; i < need; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      Drop(1);
      return true;
    }
    code_point = (code_point << 6) | (p[i] & 0x3F);
  }
  const int byte = Cp437FromCodePoint(code_point);
  if (byte > 0) Push(keys, static_cast<uint16_t>(byte));  // scan code 0, as Alt + keypad gives
  Drop(need);
  return true;
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, uint64_t now_ms,
                      std::vector<TerminalKey>& keys) {
  if (count == 0) return;
  // Bytes that come after the Esc timeout start afresh: an Esc read alone
  // earlier is the Esc key even if nobody asked in between.
  Expire(now_ms, keys);
  last_byte_ms_ = now_ms;
  for (size_t i = 0; i < count; ++i) {
    if (length_ == MaxPending) Drop(MaxPending);  // an endless sequence: give up on it
    pending_[length_++] = bytes[i];
    while (length_ > 0 && DecodeOne(keys)) {
    }
  }
}

void KeyDecoder::Expire(uint64_t now_ms, std::vector<TerminalKey>& keys) {
  if (length_ == 0 || now_ms - last_byte_ms_ < EscTimeoutMs) return;
  if (pending_[0] == Esc) {
    // Esc alone is the Esc key (an Esc followed by another was decoded at
    // once). A longer unfinished sequence is dropped.
    if (length_ == 1) {
      Push(keys, 0x011B);
    } else if (length_ == 2) {
      // Esc O or Esc [ and nothing more: Alt + O, or Esc and [.
      const uint16_t alt = AltCode(pending_[1]);
      if (alt != 0) {
        Push(keys, alt);
      } else {
        Push(keys, 0x011B);
        Push(keys, AsciiKeyCode(pending_[1]));
      }
    }
  }
  length_ = 0;
}

}  // namespace host
