// The Sound Blaster DSP, DMA channel 1 and the IRQ search.
#include "intro/sound_card.h"

namespace intro::card {
namespace {

constexpr uint8_t ResetAnswer = 0xAA;

constexpr uint8_t DmaMaskChannel1 = 0x05;    // bit 2: mask; channel 1
constexpr uint8_t DmaUnmaskChannel1 = 0x01;
constexpr uint8_t DmaPlayAutoInit1 = 0x59;   // single, auto-init, read from memory, channel 1

constexpr uint8_t CandidateIrqs[4] = {2, 3, 5, 7};

// The search's state: what the temporary handlers see.
struct IrqSearch {
  uint16_t base;
  volatile uint8_t seen;
};
IrqSearch Search;

template <uint8_t Irq>
void SearchHandler() {
  Search.seen = Irq;
  AcknowledgeDsp(Search.base);
}

constexpr pc::HandlerFunction SearchHandlers[4] = {SearchHandler<2>, SearchHandler<3>,
                                                   SearchHandler<5>, SearchHandler<7>};

}  // namespace

bool WriteDsp(uint16_t base, uint8_t value) {
  for (uint32_t i = 0; i < 65536; ++i) {
    if ((pc::In8(pc::ports::SoundBlaster(base, pc::ports::SbDspWrite)) & 0x80) == 0) {
      pc::Out8(pc::ports::SoundBlaster(base, pc::ports::SbDspWrite), value);
      return true;
    }
  }
  return false;
}

bool ReadDsp(uint16_t base, uint8_t& value) {
  for (uint32_t i = 0; i < 65536; ++i) {
    if (pc::In8(pc::ports::SoundBlaster(base, pc::ports::SbDspReadStatus)) & 0x80) {
      value = pc::In8(pc::ports::SoundBlaster(base, pc::ports::SbDspReadData));
      return true;
    }
  }
  return false;
}

bool ResetDsp(uint16_t base) {
  pc::Out8(pc::ports::SoundBlaster(base, pc::ports::SbDspReset), 1);
  for (int i = 0; i < 8; ++i) {
    pc::In8(pc::ports::SoundBlaster(base, pc::ports::SbDspReset));  // hold reset a few microseconds
  }
  pc::Out8(pc::ports::SoundBlaster(base, pc::ports::SbDspReset), 0);
  for (int tries = 0; tries < 100; ++tries) {
    uint8_t answer = 0;
    if (!ReadDsp(base, answer)) return false;
    if (answer == ResetAnswer) return true;
  }
  return false;
}

void AcknowledgeDsp(uint16_t base) {
  pc::In8(pc::ports::SoundBlaster(base, pc::ports::SbDspReadStatus));
}

uint16_t FindDsp() {
  for (uint16_t base = FirstBase; base <= LastBase; base = static_cast<uint16_t>(base + BaseStep)) {
    if (ResetDsp(base)) return base;
  }
  return 0;
}

uint8_t FindIrq(uint16_t base) {
  pc::Vector old_vectors[4];
  const uint8_t old_mask = pc::In8(pc::ports::PicMasterMask);
  uint8_t lines = 0;
  Search.base = base;
  Search.seen = 0;
  pc::DisableInterrupts();
  for (uint8_t i = 0; i < 4; ++i) {
    const uint8_t vector = VectorOf(CandidateIrqs[i]);
    old_vectors[i] = pc::GetVector(vector);
    pc::SetVector(vector, pc::MakeHandler(i, SearchHandlers[i], pc::HandlerEnd::EoiMaster));
    lines = static_cast<uint8_t>(lines | 1u << CandidateIrqs[i]);
  }
  // Unmask the candidates.
  pc::Out8(pc::ports::PicMasterMask, static_cast<uint8_t>(old_mask & ~lines));
  pc::EnableInterrupts();
  if (WriteDsp(base, DspRaiseIrq)) {
    for (uint32_t i = 0; i < IrqWaitPolls && Search.seen == 0; ++i) {
      // A poll: lets a slow card's interrupt arrive.
      pc::In8(pc::ports::SoundBlaster(base, pc::ports::SbDspWrite));
    }
  }
  pc::DisableInterrupts();
  pc::Out8(pc::ports::PicMasterMask, old_mask);
  for (uint8_t i = 0; i < 4; ++i) pc::SetVector(VectorOf(CandidateIrqs[i]), old_vectors[i]);
  pc::EnableInterrupts();
  return Search.seen;
}

void StartDma(uint32_t linear, uint16_t bytes) {
  const auto count = static_cast<uint16_t>(bytes - 1);
  pc::Out8(pc::ports::DmaSingleMask, DmaMaskChannel1);
  pc::Out8(pc::ports::DmaClearFlipFlop, 0);
  pc::Out8(pc::ports::DmaMode, DmaPlayAutoInit1);
  pc::Out8(pc::ports::DmaAddress[1], static_cast<uint8_t>(linear));
  pc::Out8(pc::ports::DmaAddress[1], static_cast<uint8_t>(linear >> 8));
  pc::Out8(pc::ports::DmaPage[1], static_cast<uint8_t>(linear >> 16));  // bits 16-23
  pc::Out8(pc::ports::DmaClearFlipFlop, 0);
  pc::Out8(pc::ports::DmaCount[1], static_cast<uint8_t>(count));
  pc::Out8(pc::ports::DmaCount[1], static_cast<uint8_t>(count >> 8));
  pc::Out8(pc::ports::DmaSingleMask, DmaUnmaskChannel1);
}

void StopDma() { pc::Out8(pc::ports::DmaSingleMask, DmaMaskChannel1); }

namespace {

uint16_t ReadCount1() {
  pc::Out8(pc::ports::DmaClearFlipFlop, 0);
  const uint8_t low = pc::In8(pc::ports::DmaCount[1]);
  const uint8_t high = pc::In8(pc::ports::DmaCount[1]);
  return static_cast<uint16_t>(low | high << 8);
}

}  // namespace

// The count runs on while its two bytes are read one after the other: a
// step from 0400h to 03FFh between them reads 0300h, a quarter of the ring
// off. Read until two readings agree.
uint16_t DmaCountLeft() {
  uint16_t count = ReadCount1();
  for (uint16_t again = ReadCount1(); again != count; again = ReadCount1()) count = again;
  return count;
}

uint32_t RingStartInside(uint32_t area_linear, uint16_t bytes) {
  if ((area_linear & 0xFFFF) + bytes > 0x10000) return (area_linear + 0xFFFF) & ~uint32_t{0xFFFF};
  return area_linear;
}

}  // namespace intro::card
