// The mixer: four voices modelled on the Amiga's sound chip, stepped at the
// output rate with the nearest sample, summed to unsigned 8-bit mono.
//
// The replayer writes only a voice's registers (the block to play next,
// period, volume) and starts a voice; the mixer reads them. As on the chip,
// a started voice plays its first block once, then repeats the block held
// in the registers at that time; a repeat block of one word or less means
// the sample does not loop, so the voice falls silent.
#pragma once

#include <cstdint>

#include "intro/sample_memory.h"

namespace intro {

constexpr uint8_t VoiceCount = 4;
constexpr uint32_t AmigaClock_hz = 3546895;  // PAL: period 1 = 1/clock seconds
// Sample bytes fetched per voice at a time into a near window.
constexpr uint16_t MixWindowBytes = 512;

struct Voice {
  // Registers written by the replayer.
  LinearAddress location;  // next block: start
  uint32_t length;         // next block: bytes
  uint16_t period;         // 0: the voice holds still
  uint8_t volume;          // 0-64

  // The block playing now and the position in it (16.16 bytes).
  LinearAddress block;
  uint32_t block_length;
  uint32_t position;
  uint16_t fraction;
  bool playing;
  // Silent on a one-word block but still running, as the chip is after a
  // sample that plays once: a repeat block set now starts sounding.
  bool idle;
};

struct MixerState {
  Voice voices[VoiceCount];
  uint32_t clock_step;  // clock / rate in 16.16: divided by a period, the step
  uint8_t windows[VoiceCount][MixWindowBytes];
};

void InitMixer(MixerState& mixer, uint16_t rate_hz);

// Starts the voice on the block at `start` (the chip's DMA restart); what it
// plays after that block comes from the registers, see SetVoiceRepeat.
void StartVoice(Voice& voice, LinearAddress start, uint32_t length);
void SetVoiceRepeat(Voice& voice, LinearAddress start, uint32_t length);
inline void StopVoice(Voice& voice) {
  voice.playing = false;
  voice.idle = false;
}

// Writes `count` output samples (128 is silence) and moves the voices on.
void MixVoices(MixerState& mixer, uint8_t* out, uint16_t count);

}  // namespace intro
