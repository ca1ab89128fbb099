// The module replayer: the song's clock, rows and effects of the
// four-channel tracker, driving the mixer's voice registers.
//
// One tick is mix rate * 5 / (2 * tempo) output samples. Row work happens on
// tick 0, slides on the other ticks. The whole player, mixer included, is
// one record with no memory outside it but the module's own blocks.
#pragma once

#include <cstdint>

#include "intro/mixer.h"
#include "intro/module.h"

namespace intro {

// What the replayer keeps for one channel besides the voice it drives.
struct ChannelState {
  uint16_t note;       // period written in the row, 0 for none
  uint8_t instrument;  // the last instrument number given, 0 for none
  uint8_t instrument_given;  // the number in this row, 0 for none
  uint8_t command;     // 0-F
  uint8_t parameter;
  bool row_empty;      // the row had neither note, instrument nor effect

  LinearAddress start;       // where a started note begins
  uint32_t length;           // bytes of its first block
  LinearAddress loop_start;  // the block repeated after it
  uint32_t repeat_length;
  LinearAddress sample_end;  // the instrument's data ends here
  LinearAddress wave_start;  // the byte the loop inversion reached

  uint8_t finetune;
  uint8_t volume;  // 0-64
  uint16_t period;
  uint16_t wanted_period;  // tone portamento's target, 0 when reached
  bool tone_up;
  uint8_t tone_speed;
  uint8_t vibrato;          // speed in the high nibble, depth low
  uint8_t vibrato_position;
  uint8_t tremolo;
  uint8_t tremolo_position;
  uint8_t wave_control;  // vibrato waveform low nibble, tremolo high
  uint8_t gliss_funk;    // glissando low nibble, loop inversion speed high
  uint8_t sample_offset;
  uint8_t loop_row;
  uint8_t loop_count;
  uint8_t funk_offset;
};

struct ReplayerState {
  const Module* module;
  MixerState mixer;
  ChannelState channels[VoiceCount];

  uint16_t rate_hz;
  uint8_t speed;      // ticks per row
  uint8_t tempo;      // beats per minute
  uint8_t counter;    // tick within the row's pass
  uint8_t song_position;  // order being read
  uint8_t next_row;       // row the next row start reads
  uint8_t break_row;
  bool break_flag;        // E6x: go to break_row in this pattern
  bool jump_flag;         // Bxx/Dxx: go to the next position
  uint8_t low_mask;       // FFh, or 0Fh for a fine slide
  uint8_t delay_rows;     // EEx as set on this row
  uint8_t delay_left;     // repeats of the row still to come
  bool stopped;           // F00

  // The row being played, for a listener: its order, row and the ticks
  // since it started (counting the repeats of a delayed row).
  uint8_t position;
  uint8_t row;
  uint16_t row_tick;
  uint16_t samples_left;  // of the current tick
};

// Song to the start, speed 6, tempo 125, the mixer set for `rate_hz`.
void InitReplayer(ReplayerState& player, const Module& module, uint16_t rate_hz);

// One tick of the song: rows, effects, voice registers.
void ReplayerTick(ReplayerState& player);

// Output samples of one tick at the current tempo.
uint16_t TickSamples(const ReplayerState& player);

// Fills `out` with `count` samples, running ticks as they fall due.
void RenderOutput(ReplayerState& player, uint8_t* out, uint16_t count);

}  // namespace intro
