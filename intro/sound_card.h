// A Sound Blaster-compatible DSP, the 8237's channel 1 and the 8259's mask,
// as the intro's player drives them: reset, commands, IRQ finding, 8-bit
// auto-initialise output over a ring.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace intro::card {

constexpr uint16_t FirstBase = 0x210;
constexpr uint16_t LastBase = 0x260;
constexpr uint16_t BaseStep = 0x10;
constexpr uint32_t IrqWaitPolls = 65536;

constexpr uint8_t DspHalt = 0xD0;
constexpr uint8_t DspSpeakerOn = 0xD1;
constexpr uint8_t DspSpeakerOff = 0xD3;
constexpr uint8_t DspTimeConstant = 0x40;
constexpr uint8_t DspBlockSize = 0x48;
constexpr uint8_t DspAutoInitOutput = 0x1C;  // 8-bit, auto-initialise DMA
constexpr uint8_t DspRaiseIrq = 0xF2;

// The DSP's time constant for a rate: 256 - 1000000 / rate (211 for 22000,
// which plays at 1000000 / 45, about 22222 Hz).
constexpr uint8_t TimeConstantFor(uint16_t rate_hz) {
  return static_cast<uint8_t>(256 - 1000000u / rate_hz);
}

constexpr uint8_t VectorOf(uint8_t irq) { return static_cast<uint8_t>(0x08 + irq); }

bool WriteDsp(uint16_t base, uint8_t value);
bool ReadDsp(uint16_t base, uint8_t& value);
// True when the DSP at `base` answers a reset with AAh.
bool ResetDsp(uint16_t base);
// Reading the read-status port acknowledges the DSP's 8-bit interrupt.
void AcknowledgeDsp(uint16_t base);

// The first base from 210h to 260h whose DSP answers a reset, or 0.
uint16_t FindDsp();

// Makes the DSP at `base` raise one interrupt (F2h) with temporary handlers
// on IRQ 2, 3, 5 and 7 (handler slots 0 to 3); the old vectors and the mask
// are put back. The line that fired, or 0 when none did within
// IrqWaitPolls polls.
uint8_t FindIrq(uint16_t base);

// Channel 1: single mode, auto-initialise, memory to the card, over `bytes`
// at physical `linear` (which must not cross a 64 KB page).
void StartDma(uint32_t linear, uint16_t bytes);
void StopDma();
// Bytes still to go in the current pass, minus one (FFFFh at the end).
uint16_t DmaCountLeft();

// The physical start of `bytes` inside `area` (which has room for twice
// that) such that they do not cross a 64 KB page: the area's start, or the
// page boundary inside it.
uint32_t RingStartInside(uint32_t area_linear, uint16_t bytes);

}  // namespace intro::card
