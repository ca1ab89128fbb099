// Voice stepping and the summing loop of the mixer.
#include "intro/mixer.h"

namespace intro {
namespace {

// A voice that sounds in the current span: its place in the windows, its
// step and volume.
struct Lane {
  uint32_t position;  // 16.16 from the first window's first byte
  uint32_t step;
  int32_t volume;
};

// The sounding voices of the span being mixed, and the span's end. At a
// fixed place the mixing loop reads steps and volumes by address, and the
// end (volatile: read at each sample, not held in a register) is compared
// from memory, which leaves the registers for the voices' positions.
Lane SpanLanes[VoiceCount];
uint8_t* volatile SpanEnd;

// All windows lie in one array, so one base register serves every voice and
// each voice needs only its position in a register. Four voices of at most
// 127 * 64 add up to no more than 15 bits plus sign, so the top byte of the
// sum is the output sample and nothing clips.
template <int N>
void MixSpan(const int8_t* windows, uint8_t* out, uint16_t count) {
  const Lane* lanes = SpanLanes;
  uint32_t position[N > 0 ? N : 1];
  for (int v = 0; v < N; ++v) position[v] = lanes[v].position;
  SpanEnd = out + count;
  for (; out != SpanEnd; ++out) {
    // Offset by 128 in the top byte: (sum >> 8) + 128 in 8 bits.
    int32_t sum = 0x8000;
#pragma GCC unroll 4
    for (int v = 0; v < N; ++v) {
      sum += windows[position[v] >> 16] * lanes[v].volume;
      position[v] += lanes[v].step;
    }
    *out = static_cast<uint8_t>(sum >> 8);
  }
}

// Kept out of line: inlined into its callers, the four-voice loop's
// twelve live values came out with a different number of stack spills
// whenever the code around it changed (about one instruction a sample).
__attribute__((noinline)) void MixLanes(const int8_t* windows, uint8_t active, uint8_t* out,
                                        uint16_t count) {
  switch (active) {
    case 0: MixSpan<0>(windows, out, count); return;
    case 1: MixSpan<1>(windows, out, count); return;
    case 2: MixSpan<2>(windows, out, count); return;
    case 3: MixSpan<3>(windows, out, count); return;
    default: MixSpan<4>(windows, out, count); return;
  }
}

// The chip's step for a period: clock / period bytes per output sample.
uint32_t StepFor(const MixerState& mixer, uint16_t period) {
  return mixer.clock_step / period;
}

// Moves a voice on by `count` samples of `step`, going on into the repeat
// block at the end of the playing one, as the chip does.
void Advance(Voice& voice, uint32_t step, uint16_t count) {
  const uint32_t moved = voice.fraction + step * count;
  voice.fraction = static_cast<uint16_t>(moved & 0xFFFF);
  voice.position += moved >> 16;
  if (voice.position < voice.block_length) return;
  const uint32_t beyond = voice.position - voice.block_length;
  voice.block = voice.location;
  voice.block_length = voice.length;
  if (voice.block_length <= 2) {
    voice.playing = false;
    voice.idle = true;
    return;
  }
  voice.position = beyond % voice.block_length;
}

// The voice's next `need` bytes into its window: the rest of the playing
// block, then the repeat block as often as it fits. A short loop is fetched
// once and doubled in the window, so a span can run over many of its turns.
void FillWindow(uint8_t* window, const Voice& voice, uint32_t need) {
  const uint32_t rest = voice.block_length - voice.position;
  uint32_t filled = rest < need ? rest : need;
  ReadModuleBytes(window, voice.block + voice.position, static_cast<uint16_t>(filled));
  if (filled == need) return;
  const uint32_t loop_begin = filled;
  uint32_t first = voice.length < need - filled ? voice.length : need - filled;
  ReadModuleBytes(window + filled, voice.location, static_cast<uint16_t>(first));
  filled += first;
  while (filled < need) {
    uint32_t piece = filled - loop_begin;
    if (piece > need - filled) piece = need - filled;
    __builtin_memcpy(window + filled, window + loop_begin, piece);  // the two never overlap
    filled += piece;
  }
}

}  // namespace

void InitMixer(MixerState& mixer, uint16_t rate_hz) {
  mixer = MixerState{};
  const uint32_t whole = AmigaClock_hz / rate_hz;
  const uint32_t rest = AmigaClock_hz % rate_hz;
  mixer.clock_step = (whole << 16) + (rest << 16) / rate_hz;
}

void StartVoice(Voice& voice, LinearAddress start, uint32_t length) {
  voice.block = start;
  voice.block_length = length;
  voice.position = 0;
  voice.fraction = 0;
  voice.playing = length > 0;
  voice.idle = !voice.playing;
}

void SetVoiceRepeat(Voice& voice, LinearAddress start, uint32_t length) {
  voice.location = start;
  voice.length = length;
  if (voice.idle && length > 2) {
    StartVoice(voice, start, length);
  }
}

void MixVoices(MixerState& mixer, uint8_t* out, uint16_t count) {
  while (count > 0) {
    uint16_t span = count;
    uint32_t steps[VoiceCount];
    // The span ends where a voice's window ends, or where a voice that does
    // not repeat falls silent.
    for (uint8_t v = 0; v < VoiceCount; ++v) {
      Voice& voice = mixer.voices[v];
      steps[v] = 0;
      if (!voice.playing || voice.period == 0) continue;
      steps[v] = StepFor(mixer, voice.period);
      uint32_t limit = MixWindowBytes;
      if (voice.length <= 2) {
        const uint32_t rest = voice.block_length - voice.position;
        if (rest < limit) limit = rest;
      }
      const uint32_t room = (limit << 16) - voice.fraction;
      const uint32_t fits = (room + steps[v] - 1) / steps[v];
      if (fits < span) span = static_cast<uint16_t>(fits);
    }
    uint8_t active = 0;
    for (uint8_t v = 0; v < VoiceCount; ++v) {
      Voice& voice = mixer.voices[v];
      if (steps[v] == 0 || voice.volume == 0) continue;
      const uint32_t need = ((voice.fraction + steps[v] * (span - 1)) >> 16) + 1;
      FillWindow(mixer.windows[v], voice, need);
      SpanLanes[active++] = Lane{(static_cast<uint32_t>(v) * MixWindowBytes << 16) + voice.fraction,
                             steps[v], voice.volume > 64 ? 64 : voice.volume};
    }
    MixLanes(reinterpret_cast<const int8_t*>(mixer.windows[0]), active, out, span);
    for (uint8_t v = 0; v < VoiceCount; ++v) {
      if (steps[v] != 0) Advance(mixer.voices[v], steps[v], span);
    }
    out += span;
    count -= span;
  }
}

}  // namespace intro
