// The key decoder: the bytes each terminal sends, as PC key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/terminal/terminal_keys.h"

namespace {

using host::KeyDecoder;
using host::TerminalKey;

constexpr uint16_t Up = 0x4800, Down = 0x5000, Left = 0x4B00, Right = 0x4D00;
constexpr uint16_t Home = 0x4700, End = 0x4F00, Insert = 0x5200, Delete = 0x5300;
constexpr uint16_t PgUp = 0x4900, PgDn = 0x5100;
constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00;
constexpr uint16_t Esc = 0x011B, Enter = 0x1C0D, Backspace = 0x0E08;
const TerminalKey Break{0, true};

TerminalKey K(uint16_t code) { return TerminalKey{code, false}; }

// Feeds the whole text at time 0, then lets the Esc timeout pass.
std::vector<TerminalKey> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<TerminalKey> keys;
  decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0, keys);
  decoder.Expire(KeyDecoder::EscTimeoutMs, keys);
  return keys;
}

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<TerminalKey> keys;
};

TEST(KeyDecoder, EveryTerminalsFormGivesThePcKey) {
  const Case cases[] = {
      // F1-F4: SS3 (xterm, st, kitty, tmux), urxvt's CSI 11-14 ~, the Linux console's CSI [ A-D
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {K(F1), K(F2), K(F3), K(F4)}},
      {"urxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {K(F1), K(F2), K(F3), K(F4)}},
      {"linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {K(F1), K(F2), K(F3), K(F4), K(F5)}},
      {"all F5", "\x1b[15~", {K(F5)}},
      {"F6-F10", "\x1b[17~\x1b[21~", {K(0x4000), K(0x4400)}},
      {"arrows normal", "\x1b[A\x1b[B\x1b[C\x1b[D", {K(Up), K(Down), K(Right), K(Left)}},
      {"arrows application", "\x1bOA\x1bOB\x1bOC\x1bOD", {K(Up), K(Down), K(Right), K(Left)}},
      {"ctrl arrows xterm", "\x1b[1;5A\x1b[1;5D", {K(0x8D00), K(0x7300)}},
      {"shift arrow xterm", "\x1b[1;2B", {K(Down)}},
      {"ctrl arrows urxvt", "\x1bOc\x1bOd", {K(0x7400), K(0x7300)}},
      {"shift arrows urxvt", "\x1b[a\x1b[b", {K(Up), K(Down)}},
      {"esc before a key's sequence, urxvt's alt arrow", "\x1b\x1b[A\x1b\x1bOP\x1b\x1b[15~",
       {K(Esc), K(Up), K(Esc), K(F1), K(Esc), K(F5)}},
      {"xterm home end", "\x1b[H\x1b[F", {K(Home), K(End)}},
      {"xterm app home end", "\x1bOH\x1bOF", {K(Home), K(End)}},
      {"urxvt home end", "\x1b[7~\x1b[8~", {K(Home), K(End)}},
      {"st home end", "\x1b[H\x1b[4~", {K(Home), K(End)}},
      {"tmux/linux home end", "\x1b[1~\x1b[4~", {K(Home), K(End)}},
      {"insert delete", "\x1b[2~\x1b[3~", {K(Insert), K(Delete)}},
      {"st insert delete", "\x1b[4h\x1b[P", {K(Insert), K(Delete)}},
      {"page keys", "\x1b[5~\x1b[6~", {K(PgUp), K(PgDn)}},
      {"ctrl delete", "\x1b[3;5~", {K(0x9300)}},
      {"urxvt ctrl F1", "\x1b[11^", {K(0x5E00)}},
      {"urxvt shift F2", "\x1b[12$", {K(0x5500)}},
      {"xterm shift F1", "\x1b[1;2P", {K(0x5400)}},
      {"backspace 7F", "\x7f", {K(Backspace)}},
      {"backspace 08", "\x08", {K(Backspace)}},
      {"enter", "\r", {K(Enter)}},
      {"ctrl enter", "\n", {K(0x1C0A)}},
      {"tab, shift tab", "\t\x1b[Z", {K(0x0F09), K(0x0F00)}},
      {"ctrl-c is break", "\x03", {Break}},
      {"ctrl letters", "\x01\x1a", {K(0x1E01), K(0x2C1A)}},
      {"ascii with scan codes", "aZ1 ~", {K(0x1E61), K(0x2C5A), K(0x0231), K(0x3920), K(0x297E)}},
      {"esc alone", "\x1b", {K(Esc)}},
      {"esc esc", "\x1b\x1b", {K(Esc), K(Esc)}},
      {"alt letters", "\x1b" "a\x1b" "X", {K(0x1E00), K(0x2D00)}},
      {"alt digits", "\x1b" "1\x1b" "0", {K(0x7800), K(0x8100)}},
      {"esc then a control byte", "\x1b\r", {K(Esc), K(Enter)}},
      {"utf-8 latin", "\xc3\xa9\xc3\x87", {K(0x0082), K(0x0080)}},
      {"utf-8 blocks", "\xe2\x96\x91\xe2\x96\x88", {K(0x00B0), K(0x00DB)}},
      {"utf-8 ibm glyph", "\xe2\x98\xba", {K(0x0001)}},
      {"utf-8 not in cp437 dropped", "\xe2\x82\xac" "a", {K(0x1E61)}},
      {"stray continuation dropped", "\x80" "b", {K(0x3062)}},
      {"kitty csi u", "\x1b[97;5u\x1b[27u", {K(0x1E01), K(Esc)}},
      {"focus and mouse reports ignored", "\x1b[I\x1b[<0;3;4M" "a", {K(0x1E61)}},
      {"keypad enter", "\x1bOM", {K(Enter)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    const std::vector<TerminalKey> keys = Decode(c.bytes);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].is_break, c.keys[i].is_break) << i;
      if (!keys[i].is_break) {
        EXPECT_EQ(keys[i].code, c.keys[i].code) << std::hex << i;
      }
    }
  }
}

// A sequence split across reads at any place decodes as one key.
TEST(KeyDecoder, SequencesSplitAtEveryByteDecodeTheSame) {
  const std::string forms[] = {"\x1b[15~", "\x1bOP", "\x1b[[C", "\x1b[1;5A", "\xe2\x96\x93"};
  for (const std::string& form : forms) {
    const std::vector<TerminalKey> whole = Decode(form);
    ASSERT_EQ(whole.size(), 1u);
    for (size_t split = 1; split < form.size(); ++split) {
      KeyDecoder decoder;
      std::vector<TerminalKey> keys;
      decoder.Feed(reinterpret_cast<const uint8_t*>(form.data()), split, 0, keys);
      EXPECT_TRUE(keys.empty());
      decoder.Expire(KeyDecoder::EscTimeoutMs - 1, keys);  // still inside the timeout
      decoder.Feed(reinterpret_cast<const uint8_t*>(form.data()) + split, form.size() - split,
                   KeyDecoder::EscTimeoutMs - 1, keys);
      ASSERT_EQ(keys.size(), 1u) << split;
      EXPECT_EQ(keys[0].code, whole[0].code);
    }
  }
}

TEST(KeyDecoder, EscWaitsForItsTimeoutThenIsTheEscKey) {
  KeyDecoder decoder;
  std::vector<TerminalKey> keys;
  const uint8_t esc = 0x1B;
  decoder.Feed(&esc, 1, 1000, keys);
  decoder.Expire(1000 + KeyDecoder::EscTimeoutMs - 1, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Waiting());
  decoder.Expire(1000 + KeyDecoder::EscTimeoutMs, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, Esc);
  EXPECT_FALSE(decoder.Waiting());
  // After the timeout a letter is a letter, not Alt + letter.
  const uint8_t a = 'a';
  decoder.Feed(&a, 1, 2000, keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].code, 0x1E61);
}

TEST(KeyDecoder, EscReadBeforeAQuietTimeIsTheEscKeyAndAltOIsNotLost) {
  KeyDecoder decoder;
  std::vector<TerminalKey> keys;
  const uint8_t esc = 0x1B, a = 'a';
  decoder.Feed(&esc, 1, 0, keys);
  decoder.Feed(&a, 1, KeyDecoder::EscTimeoutMs + 5, keys);  // no Expire in between
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].code, Esc);
  EXPECT_EQ(keys[1].code, 0x1E61);
  // Alt + O and Alt + [ begin like SS3 and CSI: the timeout settles them.
  keys.clear();
  EXPECT_EQ(Decode("\x1bO").size(), 1u);
  EXPECT_EQ(Decode("\x1bO")[0].code, 0x1800);
  const std::vector<TerminalKey> bracket = Decode("\x1b[");
  ASSERT_EQ(bracket.size(), 2u);
  EXPECT_EQ(bracket[0].code, Esc);
  EXPECT_EQ(bracket[1].code, 0x1A5B);
}

TEST(KeyDecoder, AnUnfinishedSequenceIsDroppedAfterTheTimeout) {
  KeyDecoder decoder;
  std::vector<TerminalKey> keys;
  const std::string partial = "\x1b[1;";
  decoder.Feed(reinterpret_cast<const uint8_t*>(partial.data()), partial.size(), 0, keys);
  decoder.Expire(KeyDecoder::EscTimeoutMs, keys);
  EXPECT_TRUE(keys.empty());
  const std::string next = "\x1b[B";
  decoder.Feed(reinterpret_cast<const uint8_t*>(next.data()), next.size(), 100, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, Down);
}

}  // namespace
