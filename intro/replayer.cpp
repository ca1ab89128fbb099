// Row reading, the effects and the song clock of the module replayer.
#include "intro/replayer.h"

#include "intro/period_table.h"

namespace intro {
namespace {

constexpr uint8_t RowsPerPattern = 64;
constexpr uint16_t LowestPeriod = 113;
constexpr uint16_t HighestPeriod = 856;

constexpr uint8_t VibratoTable[32] = {
    0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
    255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

constexpr uint8_t FunkTable[16] = {0,  5,  6,  7,  8,  10, 11, 13,
                                   16, 19, 22, 26, 32, 43, 64, 128};

// One step of a row's work on a channel: the state, its voice, the player.
struct Step {
  ReplayerState& player;
  ChannelState& ch;
  Voice& voice;
};

const uint16_t* FinetuneRow(const ChannelState& ch) {
  return PeriodTable + ch.finetune * PeriodRowWords;
}

uint8_t Low(const ChannelState& ch) { return ch.parameter & 0x0F; }
uint8_t High(const ChannelState& ch) { return ch.parameter >> 4; }

void RestartVoice(Step s) {
  StartVoice(s.voice, s.ch.start, s.ch.length);
  s.voice.period = s.ch.period;
  SetVoiceRepeat(s.voice, s.ch.loop_start, s.ch.repeat_length);
}

// ------------------------------------------------------------ slides
// Slides stop at 113 (B-3) and 856 (C-1), however far they would go.
void SlideUp(Step s, uint8_t amount) {
  const int32_t period = static_cast<int32_t>(s.ch.period) - amount;
  s.ch.period = static_cast<uint16_t>(period < LowestPeriod ? LowestPeriod : period);
  s.voice.period = s.ch.period;
}

void SlideDown(Step s, uint8_t amount) {
  const int32_t period = static_cast<int32_t>(s.ch.period) + amount;
  s.ch.period = static_cast<uint16_t>(period > HighestPeriod ? HighestPeriod : period);
  s.voice.period = s.ch.period;
}

void PortaUp(Step s) {
  const uint8_t amount = s.ch.parameter & s.player.low_mask;
  s.player.low_mask = 0xFF;
  SlideUp(s, amount);
}

void PortaDown(Step s) {
  const uint8_t amount = s.ch.parameter & s.player.low_mask;
  s.player.low_mask = 0xFF;
  SlideDown(s, amount);
}

void VolumeUp(Step s, uint8_t amount) {
  s.ch.volume = static_cast<uint8_t>(s.ch.volume + amount > 64 ? 64 : s.ch.volume + amount);
  s.voice.volume = s.ch.volume;
}

void VolumeDown(Step s, uint8_t amount) {
  s.ch.volume = static_cast<uint8_t>(amount > s.ch.volume ? 0 : s.ch.volume - amount);
  s.voice.volume = s.ch.volume;
}

// The up nibble wins when both are set.
void VolumeSlide(Step s) {
  if (High(s.ch) != 0) VolumeUp(s, High(s.ch));
  else VolumeDown(s, Low(s.ch));
}

// ------------------------------------------------------------ arpeggio
// The note `offset` half-tones above the channel's period, found in the
// period table as the Amiga does (searching from the row's start).
void ArpeggioNote(Step s, uint8_t offset) {
  const uint16_t* row = FinetuneRow(s.ch);
  const uint16_t* end = PeriodTable + PeriodTableWords;
  for (uint8_t i = 0; i <= NotesPerFinetune; ++i, ++row) {
    if (row + offset >= end) return;
    if (s.ch.period >= row[0]) {
      s.voice.period = row[offset];
      return;
    }
  }
}

void Arpeggio(Step s) {
  switch (s.player.counter % 3) {
    case 0: s.voice.period = s.ch.period; return;
    case 1: ArpeggioNote(s, High(s.ch)); return;
    default: ArpeggioNote(s, Low(s.ch)); return;
  }
}

// The earliest 15-instrument files' arpeggio and pitch bend (effects 1 and 2
// there, see PlaceModuleData).
void OldArpeggio(Step s) { Arpeggio(s); }

void OldPitchBend(Step s) {
  if (High(s.ch) != 0) {
    s.ch.period = static_cast<uint16_t>(s.ch.period + High(s.ch));
  } else if (Low(s.ch) != 0) {
    s.ch.period = static_cast<uint16_t>(s.ch.period - Low(s.ch));
  }
  s.voice.period = s.ch.period;
}

// ------------------------------------------------------------ tone portamento
void SetTonePorta(Step s) {
  const uint16_t note = s.ch.note;
  const uint16_t* row = FinetuneRow(s.ch);
  uint8_t i = 0;
  while (i < PeriodRowWords && note < row[i]) ++i;
  if (i == PeriodRowWords) i = NotesPerFinetune - 1;
  // A negative finetune's row sits one note lower.
  if ((s.ch.finetune & 8) != 0 && i != 0) --i;
  const uint16_t wanted = row[i];
  s.ch.wanted_period = wanted;
  s.ch.tone_up = false;
  if (wanted == s.ch.period) {
    s.ch.wanted_period = 0;
  } else if (wanted < s.ch.period) {
    s.ch.tone_up = true;
  }
}

void TonePortaSlide(Step s) {
  if (s.ch.wanted_period == 0) return;
  if (s.ch.tone_up) {
    s.ch.period = static_cast<uint16_t>(s.ch.period - s.ch.tone_speed);
    if (static_cast<int16_t>(s.ch.period) <= static_cast<int16_t>(s.ch.wanted_period)) {
      s.ch.period = s.ch.wanted_period;
      s.ch.wanted_period = 0;
    }
  } else {
    s.ch.period = static_cast<uint16_t>(s.ch.period + s.ch.tone_speed);
    if (static_cast<int16_t>(s.ch.period) >= static_cast<int16_t>(s.ch.wanted_period)) {
      s.ch.period = s.ch.wanted_period;
      s.ch.wanted_period = 0;
    }
  }
  uint16_t heard = s.ch.period;
  if ((s.ch.gliss_funk & 0x0F) != 0) {  // glissando: whole half-tones
    const uint16_t* row = FinetuneRow(s.ch);
    uint8_t i = 0;
    while (i < PeriodRowWords && heard < row[i]) ++i;  // a period above B-3 finds the 0
    if (i == PeriodRowWords) i = NotesPerFinetune - 1;
    heard = row[i];
  }
  s.voice.period = heard;
}

void TonePortamento(Step s) {
  if (s.ch.parameter != 0) {
    s.ch.tone_speed = s.ch.parameter;
    s.ch.parameter = 0;
  }
  TonePortaSlide(s);
}

// ------------------------------------------------------------ waveforms
// The waveform value 0-255 at `position` (6 bits used) for control bits
// `shape`: 0 sine, 1 ramp down, else square. The ramp's sign follows
// `sign_position`: the vibrato's own position; the tremolo's ramp reads
// the vibrato position too, as the Amiga replayer does.
uint8_t Waveform(uint8_t position, uint8_t shape, uint8_t sign_position) {
  const uint8_t index = (position >> 2) & 0x1F;
  if ((shape & 3) == 0) return VibratoTable[index];
  const uint8_t ramp = static_cast<uint8_t>(index << 3);
  if ((shape & 3) == 1) return (sign_position & 0x80) ? static_cast<uint8_t>(255 - ramp) : ramp;
  return 255;
}

uint8_t MergeNibbles(uint8_t old, uint8_t parameter) {
  if ((parameter & 0x0F) != 0) old = (old & 0xF0) | (parameter & 0x0F);
  if ((parameter & 0xF0) != 0) old = (old & 0x0F) | (parameter & 0xF0);
  return old;
}

void VibratoStep(Step s) {
  const uint8_t wave = Waveform(s.ch.vibrato_position, s.ch.wave_control, s.ch.vibrato_position);
  const uint16_t delta = static_cast<uint16_t>((wave * (s.ch.vibrato & 0x0F)) >> 7);
  s.voice.period = (s.ch.vibrato_position & 0x80) ? static_cast<uint16_t>(s.ch.period - delta)
                                                   : static_cast<uint16_t>(s.ch.period + delta);
  s.ch.vibrato_position = static_cast<uint8_t>(s.ch.vibrato_position + ((s.ch.vibrato >> 2) & 0x3C));
}

void Vibrato(Step s) {
  if (s.ch.parameter != 0) s.ch.vibrato = MergeNibbles(s.ch.vibrato, s.ch.parameter);
  VibratoStep(s);
}

void Tremolo(Step s) {
  if (s.ch.parameter != 0) s.ch.tremolo = MergeNibbles(s.ch.tremolo, s.ch.parameter);
  const uint8_t wave = Waveform(s.ch.tremolo_position, s.ch.wave_control >> 4, s.ch.vibrato_position);
  const int16_t delta = static_cast<int16_t>((wave * (s.ch.tremolo & 0x0F)) >> 6);
  int16_t volume = (s.ch.tremolo_position & 0x80) ? s.ch.volume - delta : s.ch.volume + delta;
  if (volume < 0) volume = 0;
  if (volume > 64) volume = 64;
  s.voice.volume = static_cast<uint8_t>(volume);
  s.ch.tremolo_position = static_cast<uint8_t>(s.ch.tremolo_position + ((s.ch.tremolo >> 2) & 0x3C));
}

// ------------------------------------------------------------ loop inversion
// EFx turns the loop's bytes over one at a time, in the sample itself.
void UpdateFunk(Step s) {
  const uint8_t speed = s.ch.gliss_funk >> 4;
  if (speed == 0) return;
  s.ch.funk_offset = static_cast<uint8_t>(s.ch.funk_offset + FunkTable[speed]);
  if ((s.ch.funk_offset & 0x80) == 0) return;
  s.ch.funk_offset = 0;
  LinearAddress at = s.ch.wave_start + 1;
  if (at >= s.ch.loop_start + s.ch.repeat_length) at = s.ch.loop_start;
  s.ch.wave_start = at;
  if (at < s.ch.sample_end) WriteModuleByte(at, static_cast<uint8_t>(~ReadModuleByte(at)));
}

// ------------------------------------------------------------ row effects
void SampleOffset(Step s) {
  if (s.ch.parameter != 0) s.ch.sample_offset = s.ch.parameter;
  const uint32_t offset = static_cast<uint32_t>(s.ch.sample_offset) << 8;
  if (offset < s.ch.length) {
    s.ch.length -= offset;
    s.ch.start += offset;
  } else if (s.ch.length > 2) {
    s.ch.length = 2;  // past the end: the first word, then the loop
  }
}

void PositionJump(Step s) {
  s.player.song_position = static_cast<uint8_t>(s.ch.parameter - 1);
  s.player.break_row = 0;
  s.player.jump_flag = true;
}

void PatternBreak(Step s) {
  const uint8_t row = static_cast<uint8_t>(High(s.ch) * 10 + Low(s.ch));
  s.player.break_row = row > 63 ? 0 : row;
  s.player.jump_flag = true;
}

void SetVolume(Step s) {
  s.ch.volume = s.ch.parameter > 64 ? 64 : s.ch.parameter;
  s.voice.volume = s.ch.volume;
}

void SetSpeed(Step s) {
  const uint8_t value = s.ch.parameter;
  if (value == 0) {
    s.player.stopped = true;
  } else if (value < 0x20) {
    s.player.speed = value;
    s.player.counter = 0;
  } else {
    s.player.tempo = value;
  }
}

// ------------------------------------------------------------ Ex effects
void FinePortaUp(Step s) {
  if (s.player.counter != 0) return;
  s.player.low_mask = 0x0F;
  PortaUp(s);
}

void FinePortaDown(Step s) {
  if (s.player.counter != 0) return;
  s.player.low_mask = 0x0F;
  PortaDown(s);
}

void JumpLoop(Step s) {
  if (s.player.counter != 0) return;
  const uint8_t count = Low(s.ch);
  if (count == 0) {
    s.ch.loop_row = s.player.row;
    return;
  }
  if (s.ch.loop_count == 0) {
    s.ch.loop_count = count;
  } else if (--s.ch.loop_count == 0) {
    return;
  }
  s.player.break_row = s.ch.loop_row;
  s.player.break_flag = true;
}

void RetrigNote(Step s) {
  const uint8_t every = Low(s.ch);
  if (every == 0) return;
  if (s.player.counter == 0 && s.ch.note != 0) return;  // the row started it
  if (s.player.counter % every != 0) return;
  RestartVoice(s);
}

void FineVolumeUp(Step s) {
  if (s.player.counter == 0) VolumeUp(s, Low(s.ch));
}

void FineVolumeDown(Step s) {
  if (s.player.counter == 0) VolumeDown(s, Low(s.ch));
}

void NoteCut(Step s) {
  if (s.player.counter != Low(s.ch)) return;
  s.ch.volume = 0;
  s.voice.volume = 0;
}

void NoteDelay(Step s) {
  if (s.player.counter != Low(s.ch)) return;
  if (s.ch.note == 0 && (s.ch.instrument_given & 0xF0) == 0) return;
  RestartVoice(s);
}

void PatternDelay(Step s) {
  if (s.player.counter != 0 || s.player.delay_left != 0) return;
  s.player.delay_rows = static_cast<uint8_t>(Low(s.ch) + 1);
}

void FunkIt(Step s) {
  if (s.player.counter != 0) return;
  s.ch.gliss_funk = static_cast<uint8_t>((Low(s.ch) << 4) | (s.ch.gliss_funk & 0x0F));
  if (Low(s.ch) != 0) UpdateFunk(s);
}

void ExtendedEffect(Step s) {
  const uint8_t value = Low(s.ch);
  switch (High(s.ch)) {
    case 0x0: return;  // the Amiga's audio filter
    case 0x1: FinePortaUp(s); return;
    case 0x2: FinePortaDown(s); return;
    case 0x3: s.ch.gliss_funk = (s.ch.gliss_funk & 0xF0) | value; return;
    case 0x4: s.ch.wave_control = (s.ch.wave_control & 0xF0) | value; return;
    case 0x5: s.ch.finetune = value; return;
    case 0x6: JumpLoop(s); return;
    case 0x7: s.ch.wave_control = static_cast<uint8_t>((s.ch.wave_control & 0x0F) | (value << 4)); return;
    case 0x8: return;  // no sound change
    case 0x9: RetrigNote(s); return;
    case 0xA: FineVolumeUp(s); return;
    case 0xB: FineVolumeDown(s); return;
    case 0xC: NoteCut(s); return;
    case 0xD: NoteDelay(s); return;
    case 0xE: PatternDelay(s); return;
    default: FunkIt(s); return;
  }
}

// Tick-0 effects, after the row's note.
void RowEffects(Step s) {
  UpdateFunk(s);
  switch (s.ch.command) {
    case 0x9: SampleOffset(s); return;
    case 0xB: PositionJump(s); return;
    case 0xD: PatternBreak(s); return;
    case 0xE: ExtendedEffect(s); return;
    case 0xF: SetSpeed(s); return;
    case 0xC: SetVolume(s); return;
    default: s.voice.period = s.ch.period; return;
  }
}

// Effects of the other ticks (and of the repeats of a delayed row).
void TickEffects(Step s) {
  s.voice.volume = s.ch.volume;  // the plain volume unless tremolo acts below
  UpdateFunk(s);
  if (s.ch.command == 0 && s.ch.parameter == 0) {
    s.voice.period = s.ch.period;
    return;
  }
  const bool old_effects = s.player.module->old_effects;
  switch (s.ch.command) {
    case 0x0: Arpeggio(s); return;
    case 0x1: old_effects ? OldArpeggio(s) : PortaUp(s); return;
    case 0x2: old_effects ? OldPitchBend(s) : PortaDown(s); return;
    case 0x3: TonePortamento(s); return;
    case 0x4: Vibrato(s); return;
    case 0x5: TonePortaSlide(s); VolumeSlide(s); return;
    case 0x6: VibratoStep(s); VolumeSlide(s); return;
    case 0xE: ExtendedEffect(s); return;
    default: break;
  }
  s.voice.period = s.ch.period;
  if (s.ch.command == 0x7) Tremolo(s);
  if (s.ch.command == 0xA) VolumeSlide(s);
}

// ------------------------------------------------------------ row start
void TakeInstrument(Step s, uint8_t number) {
  const Module& module = *s.player.module;
  SampleHeader empty{};
  empty.start = module.patterns;
  empty.repeat_length = 2;
  const SampleHeader& sample = number <= module.instrument_count ? module.samples[number - 1] : empty;
  s.ch.instrument = number;
  s.ch.start = sample.start;
  s.ch.length = sample.length;
  s.ch.sample_end = sample.start + sample.length;
  s.ch.finetune = sample.finetune;
  s.ch.volume = sample.volume;
  s.ch.loop_start = sample.start + sample.repeat;
  s.ch.wave_start = s.ch.loop_start;
  s.ch.repeat_length = sample.repeat_length;
  // A looped sample's first block ends with the loop.
  if (sample.repeat != 0) s.ch.length = sample.repeat + sample.repeat_length;
  s.voice.volume = s.ch.volume;
}

void SetPeriod(Step s) {
  // The row's note is looked up in the finetune 0 row, the period taken
  // from the channel's own row at the same place.
  uint8_t i = 0;
  while (i < PeriodRowWords && s.ch.note < PeriodTable[i]) ++i;
  s.ch.period = FinetuneRow(s.ch)[i];
  if (s.ch.command == 0xE && High(s.ch) == 0xD) {  // the delay starts it
    RowEffects(s);
    return;
  }
  if ((s.ch.wave_control & 0x04) == 0) s.ch.vibrato_position = 0;
  if ((s.ch.wave_control & 0x40) == 0) s.ch.tremolo_position = 0;
  StartVoice(s.voice, s.ch.start, s.ch.length);
  s.voice.period = s.ch.period;
  RowEffects(s);
}

void PlayRow(Step s, const uint8_t* cell) {
  // Tremolo acts on the other ticks only: the chip gets the plain volume
  // on every row's first tick.
  s.voice.volume = s.ch.volume;
  if (s.ch.row_empty) s.voice.period = s.ch.period;
  s.ch.note = static_cast<uint16_t>(((cell[0] & 0x0F) << 8) | cell[1]);
  const uint8_t number = static_cast<uint8_t>((cell[0] & 0xF0) | (cell[2] >> 4));
  s.ch.command = cell[2] & 0x0F;
  s.ch.parameter = cell[3];
  s.ch.row_empty = cell[0] == 0 && cell[1] == 0 && cell[2] == 0 && cell[3] == 0;
  s.ch.instrument_given = number;
  if (number != 0) TakeInstrument(s, number);
  if (s.ch.note == 0) {
    RowEffects(s);
    return;
  }
  if (s.ch.command == 0xE && High(s.ch) == 0x5) {
    s.ch.finetune = Low(s.ch);
  } else if (s.ch.command == 0x3 || s.ch.command == 0x5) {
    SetTonePorta(s);
    RowEffects(s);
    return;
  } else if (s.ch.command == 0x9) {
    RowEffects(s);  // the offset applies before the note starts, and again after
  }
  SetPeriod(s);
}

void ReadRow(ReplayerState& p) {
  const Module& module = *p.module;
  const uint8_t pattern = module.orders[p.song_position];
  uint8_t cells[VoiceCount * 4];
  ReadModuleBytes(cells,
                  module.patterns + static_cast<uint32_t>(pattern) * PatternBytes +
                      static_cast<uint32_t>(p.next_row) * sizeof cells,
                  sizeof cells);
  p.position = p.song_position;
  p.row = p.next_row;
  p.row_tick = 0;
  for (uint8_t c = 0; c < VoiceCount; ++c) {
    PlayRow(Step{p, p.channels[c], p.mixer.voices[c]}, cells + c * 4);
  }
  // Every voice takes its channel's loop as the block to repeat, so a new
  // instrument without a note sounds once the playing block ends.
  for (uint8_t c = 0; c < VoiceCount; ++c) {
    SetVoiceRepeat(p.mixer.voices[c], p.channels[c].loop_start, p.channels[c].repeat_length);
  }
}

void AllTickEffects(ReplayerState& p) {
  for (uint8_t c = 0; c < VoiceCount; ++c) {
    TickEffects(Step{p, p.channels[c], p.mixer.voices[c]});
  }
}

void NextPosition(ReplayerState& p) {
  p.next_row = p.break_row;
  p.break_row = 0;
  p.jump_flag = false;
  p.song_position = static_cast<uint8_t>((p.song_position + 1) & 0x7F);
  if (p.song_position >= p.module->song_length) p.song_position = 0;
}

}  // namespace

void InitReplayer(ReplayerState& player, const Module& module, uint16_t rate_hz) {
  player = ReplayerState{};
  InitMixer(player.mixer, rate_hz);
  player.module = &module;
  player.rate_hz = rate_hz;
  player.speed = 6;
  player.tempo = 125;
  player.counter = player.speed - 1;  // the first tick starts row 0
  player.low_mask = 0xFF;
  for (ChannelState& ch : player.channels) {
    ch.row_empty = true;
    ch.start = ch.loop_start = ch.sample_end = ch.wave_start = module.patterns;
    ch.repeat_length = 2;
  }
}

uint16_t TickSamples(const ReplayerState& player) {
  return static_cast<uint16_t>(static_cast<uint32_t>(player.rate_hz) * 5 / (2u * player.tempo));
}

void ReplayerTick(ReplayerState& p) {
  if (p.stopped) return;
  ++p.row_tick;
  if (++p.counter >= p.speed) {
    p.counter = 0;
    if (p.delay_left == 0) ReadRow(p);
    else AllTickEffects(p);
    // The row is done with; find the next one.
    p.next_row = static_cast<uint8_t>(p.next_row + 1);
    if (p.delay_rows != 0) {
      p.delay_left = p.delay_rows;
      p.delay_rows = 0;
    }
    if (p.delay_left != 0 && --p.delay_left != 0) --p.next_row;
    if (p.break_flag) {
      p.break_flag = false;
      p.next_row = p.break_row;
      p.break_row = 0;
    }
    if (p.next_row >= RowsPerPattern) NextPosition(p);
  } else {
    AllTickEffects(p);
  }
  if (p.jump_flag) NextPosition(p);
  if (p.stopped) {
    for (Voice& voice : p.mixer.voices) StopVoice(voice);
  }
}

void RenderOutput(ReplayerState& p, uint8_t* out, uint16_t count) {
  while (count > 0) {
    if (p.samples_left == 0) {
      p.samples_left = TickSamples(p);  // the tempo as it stood before the tick
      ReplayerTick(p);
    }
    const uint16_t span = count < p.samples_left ? count : p.samples_left;
    MixVoices(p.mixer, out, span);
    out += span;
    count -= span;
    p.samples_left = static_cast<uint16_t>(p.samples_left - span);
  }
}

}  // namespace intro
