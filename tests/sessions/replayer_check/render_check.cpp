// Renders one second of a module built in memory and prints a checksum of
// the output, so the real-mode build can be held against the host build of
// the same code.
#include <cstdint>

#include "intro/replayer.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t Rate_hz = 22000;
constexpr uint16_t LoopBytes = 1024;
constexpr uint16_t ShotBytes = 2000;
constexpr uint16_t ModuleBytes = 1084 + 1024 + LoopBytes + ShotBytes;

struct CheckState {
  uint8_t module_bytes[ModuleBytes];
  uint8_t out[1024];
  intro::Module module;
  intro::ReplayerState player;
  uint32_t seed;
};

CheckState state;

uint8_t Noise(uint16_t amplitude) {
  state.seed = state.seed * 1103515245u + 12345u;
  return static_cast<uint8_t>(static_cast<int>((state.seed >> 16) % (2u * amplitude + 1)) -
                              static_cast<int>(amplitude));
}

void Word16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

void SetCell(uint8_t row, uint8_t channel, uint16_t period, uint8_t instrument,
             uint8_t command, uint8_t parameter) {
  uint8_t* cell = state.module_bytes + 1084 + row * 16 + channel * 4;
  cell[0] = static_cast<uint8_t>((instrument & 0xF0) | (period >> 8));
  cell[1] = static_cast<uint8_t>(period);
  cell[2] = static_cast<uint8_t>((instrument << 4) | command);
  cell[3] = parameter;
}

// One pattern, two instruments: a looped tone and a struck one-shot.
void BuildModule() {
  uint8_t* m = state.module_bytes;
  state.seed = 1;
  uint8_t* record = m + 20;
  Word16(record + 22, LoopBytes / 2);
  record[25] = 48;
  Word16(record + 28, LoopBytes / 2);  // loops from the start
  record += 30;
  Word16(record + 22, ShotBytes / 2);
  record[25] = 64;
  Word16(record + 28, 1);
  m[950] = 1;     // song length
  m[951] = 0x7F;
  m[1080] = 'M', m[1081] = '.', m[1082] = 'K', m[1083] = '.';
  for (uint8_t row = 0; row < 64; row += 2) SetCell(row, 3, 428, 2, 0, 0);
  SetCell(0, 0, 856, 1, 0xA, 0x01);
  SetCell(4, 0, 640, 0, 0x3, 0x08);
  SetCell(1, 1, 428, 1, 0x4, 0x46);
  SetCell(5, 1, 0, 0, 0x6, 0x02);
  SetCell(0, 2, 320, 1, 0x0, 0x37);
  SetCell(6, 2, 254, 2, 0x9, 0x02);
  uint8_t* samples = m + 1084 + 1024;
  for (uint16_t i = 0; i < LoopBytes; ++i) samples[i] = Noise(100);
  for (uint16_t i = 0; i < ShotBytes; ++i) samples[LoopBytes + i] = Noise(static_cast<uint16_t>(120 - i / 20));
}

// "replayer check XXXXXXXX, NNNNN sounding": the hash and how many samples
// were not silence, so a silent run cannot pass for a good one.
void PrintResult(uint32_t hash, uint16_t sounding) {
  char text[] = "replayer check 00000000, 00000 sounding\r\n$";
  for (int i = 0; i < 8; ++i) {
    const uint8_t digit = (hash >> (28 - 4 * i)) & 0x0F;
    text[15 + i] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
  }
  for (int i = 4; i >= 0; --i, sounding /= 10) text[25 + i] = static_cast<char>('0' + sounding % 10);
  pc::dos::PrintString(text);
}

}  // namespace

void pc::ProgramMain() {
  BuildModule();
  const uint16_t paragraphs = (ModuleBytes - 1084 + 15) / 16;
  const pc::dos::Result block = pc::dos::Allocate(paragraphs);
  if (!block.Ok()) {
    pc::dos::PrintString("no memory\r\n$");
    return;
  }
  const intro::LinearAddress at = static_cast<intro::LinearAddress>(block.value) << 4;
  if (!intro::LoadModuleFromBytes(state.module_bytes, ModuleBytes, at,
                                  static_cast<uint32_t>(paragraphs) * 16, state.module)) {
    pc::dos::PrintString("not loaded\r\n$");
  } else {
    intro::InitReplayer(state.player, state.module, Rate_hz);
    uint32_t hash = 2166136261u;  // FNV-1a over the output bytes
    uint16_t sounding = 0;
    for (uint16_t done = 0; done < Rate_hz; done += sizeof state.out) {
      uint16_t n = static_cast<uint16_t>(Rate_hz - done);
      if (n > sizeof state.out) n = sizeof state.out;
      intro::RenderOutput(state.player, state.out, n);
      for (uint16_t i = 0; i < n; ++i) {
        hash = (hash ^ state.out[i]) * 16777619u;
        if (state.out[i] != 128) ++sounding;
      }
    }
    PrintResult(hash, sounding);
  }
  pc::dos::Free(static_cast<uint16_t>(block.value));
}
