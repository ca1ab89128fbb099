// The Sound Blaster 16's DSP (ports 220h-22Fh and IRQ 7 unless placed
// elsewhere, 8-bit DMA on channel 1) and the few mixer registers that tell
// its resources. Samples play as machine time passes: each one is taken
// from DMA when it falls due and handed to the front end; the end of every
// block raises the card's IRQ.
//
// The DSP takes time as a real one does, so a program's polling loops run:
// a read of any of its ports is an ISA bus cycle (CardReadCostUs), a reset
// answers after ResetAnswerNs, a byte written waits in the DSP's input latch
// (22Ch reads busy) for ByteTakeNs before the DSP acts on it, and F2h's
// interrupt comes F2IrqNs after the command is taken.
#include "platform/host/devices/sound_blaster.h"

#include "platform/host/devices/dma.h"
#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint8_t DataAvailable = 0x80;  // 22Eh bit 7
constexpr uint8_t ResetAnswer = 0xAA;
constexpr uint8_t VersionMajor = 4;      // DSP 4.05, as an SB16 answers
constexpr uint8_t VersionMinor = 5;
constexpr uint8_t Silence = 128;
constexpr uint8_t Busy = 0x80;           // 22Ch bit 7: the input latch is full

// Creative's programming guide: "the DSP takes about 100 us to initialise
// itself" after the reset bit is cleared; only then is AAh at 22Ah.
constexpr uint64_t ResetAnswerNs = 100'000;
// How long the DSP's firmware takes to pick a byte off its latch is not
// published; SB16s read busy for about 8 of 16 back-to-back reads of 22Ch
// on a 486 (DOSBox-X's notes on the DSP's busy cycle), about 8 us of ISA
// cycles, which this follows.
constexpr uint64_t ByteTakeNs = 8'000;
// The DSP raises F2h's interrupt a little after taking the command; DOSBox
// waits 10 us, "to emulate the slowness of the DSP" that programs rely on.
constexpr uint64_t F2IrqNs = 10'000;

// Normal: taking commands. ResetHeld: 226h bit 0 set. ResetWait: released,
// initialising (AAh not yet there).
enum class DspState : uint8_t { Normal, ResetHeld, ResetWait };
enum class Output : uint8_t { Stopped, SingleCycle, AutoInit };

// Argument bytes each command takes after its command byte.
constexpr uint8_t ArgumentCount(uint8_t command) {
  if (command >= 0xB0 && command <= 0xCF) return 3;  // SB16 generic DMA
  switch (command) {
    case 0x10: case 0x40: case 0xE0: case 0xE4:
      return 1;
    case 0x14: case 0x24: case 0x41: case 0x42: case 0x48: case 0x80:
      return 2;
    default:
      return 0;
  }
}

struct DspRecord {
  DspState state = DspState::Normal;
  // The card's time: machine time, but at least CardReadCostUs more at each
  // read of its ports. On the wall clock, which may tick coarsely (a web
  // page's), a loop of reads then still sees a delay end after as many
  // reads as on the virtual clock.
  uint64_t card_ns = 0;
  uint64_t reset_done_ns = 0;  // ResetWait: when AAh comes
  // The input latch: a byte written at 22Ch, acted on at latch_due_ns.
  bool latch_full = false;
  uint8_t latch = 0;
  uint64_t latch_due_ns = 0;
  bool f2_pending = false;     // F2h taken, its interrupt due at f2_due_ns
  uint64_t f2_due_ns = 0;
  // The command being collected.
  uint8_t command = 0;
  uint8_t arguments_needed = 0;
  uint8_t arguments_have = 0;
  uint8_t arguments[3] = {};
  bool collecting = false;
  // Bytes for the program at 22Ah.
  uint8_t answer[16] = {};
  uint8_t answer_head = 0;
  uint8_t answer_count = 0;
  uint8_t last_answer = 0xFF;
  uint8_t test_register = 0;
  // Output.
  uint8_t time_constant = 0;
  // Sample k of the run falls due at run_start_ns + k * period_num / period_den.
  uint64_t period_num = 256'000;  // time constant 0: 256 us
  uint64_t period_den = 1;
  uint32_t rate_hz = 3906;
  uint16_t block_length = 0x07FF;  // samples - 1, from 48h
  Output output = Output::Stopped;
  bool paused = false;
  bool exit_auto_init = false;
  bool speaker = false;
  uint32_t block_left = 0;     // samples left in this block
  uint64_t run_start_ns = 0;   // where the current run of samples began
  uint64_t run_samples = 0;    // samples played since then
  bool irq_line = false;       // 8-bit interrupt asserted, until 22Eh is read
  bool advancing = false;
};

// The jumpers: where the card answers and which line it raises.
struct CardPlace {
  uint16_t base = SoundBlasterBase;
  uint8_t irq = SoundBlasterIrq;
};

// The card: its jumpers, its mixer's index and its DSP. A DSP reset powers
// on the DSP alone.
struct SoundBlasterState {
  CardPlace place;
  uint8_t mixer_index = 0;
  DspRecord dsp;
};

// The card's time at machine time `now_ns`.
uint64_t CardTime(DspRecord& dsp, uint64_t now_ns) {
  if (now_ns > dsp.card_ns) dsp.card_ns = now_ns;
  return dsp.card_ns;
}

void Answer(DspRecord& dsp, uint8_t value) {
  if (dsp.answer_count == sizeof dsp.answer) return;
  dsp.answer[(dsp.answer_head + dsp.answer_count) % sizeof dsp.answer] = value;
  ++dsp.answer_count;
}

void SetTimeConstant(DspRecord& dsp, uint8_t value) {
  dsp.time_constant = value;
  dsp.period_num = uint64_t{256u - value} * 1000;  // 1000000 / (256 - tc) Hz
  dsp.period_den = 1;
  dsp.rate_hz = static_cast<uint32_t>(1'000'000u / (256u - value));
}

void SetRate(DspRecord& dsp, uint32_t rate_hz) {
  if (rate_hz < 1) rate_hz = 1;
  dsp.period_num = 1'000'000'000ull;
  dsp.period_den = rate_hz;
  dsp.rate_hz = rate_hz;
}

// Where sample k of the current run falls due.
uint64_t RunTimeNs(DspRecord& dsp, uint64_t k) {
  return dsp.run_start_ns + k * dsp.period_num / dsp.period_den;
}

// A new run of samples starts now: after a start, a continue, or a stall.
void RestartRun(DspRecord& dsp, uint64_t now_ns) {
  dsp.run_start_ns = now_ns;
  dsp.run_samples = 0;
}

void StartOutput(DspRecord& dsp, Output kind, uint16_t length_minus_1, uint64_t now_ns) {
  dsp.output = kind;
  dsp.paused = false;
  dsp.exit_auto_init = false;
  dsp.block_left = uint32_t{length_minus_1} + 1;
  RestartRun(dsp, now_ns);
}

void Execute(DspRecord& dsp, uint64_t now_ns) {
  const uint8_t* a = dsp.arguments;
  switch (dsp.command) {
    case 0x14:  // 8-bit single-cycle DMA output, length - 1
      StartOutput(dsp, Output::SingleCycle, static_cast<uint16_t>(a[0] | a[1] << 8), now_ns);
      return;
    case 0x1C:  // 8-bit auto-initialise DMA output, length from 48h
      StartOutput(dsp, Output::AutoInit, dsp.block_length, now_ns);
      return;
    case 0x40:
      SetTimeConstant(dsp, a[0]);
      return;
    case 0x41:  // SB16 output rate, high byte first
    case 0x42:  // quirk, kept: the input rate sets the one rate too, as on an SB16
      SetRate(dsp, uint32_t{a[0]} << 8 | a[1]);
      return;
    case 0x48:  // block length - 1 for auto-initialise
      dsp.block_length = static_cast<uint16_t>(a[0] | a[1] << 8);
      return;
    case 0xD0:  // halt DMA
      dsp.paused = true;
      return;
    case 0xD4:  // continue DMA
      if (dsp.paused) {
        dsp.paused = false;
        RestartRun(dsp, now_ns);
      }
      return;
    case 0xD1:
      dsp.speaker = true;
      return;
    case 0xD3:
      dsp.speaker = false;
      return;
    case 0xD8:
      Answer(dsp, dsp.speaker ? 0xFF : 0x00);
      return;
    case 0xDA:  // leave auto-initialise at the end of this block
      if (dsp.output == Output::AutoInit) dsp.exit_auto_init = true;
      return;
    case 0xE0:  // identification: the argument inverted
      Answer(dsp, static_cast<uint8_t>(~a[0]));
      return;
    case 0xE1:
      Answer(dsp, VersionMajor);
      Answer(dsp, VersionMinor);
      return;
    case 0xE4:
      dsp.test_register = a[0];
      return;
    case 0xE8:
      Answer(dsp, dsp.test_register);
      return;
    case 0xF2:  // raise the 8-bit interrupt once, a little later
      dsp.f2_pending = true;
      dsp.f2_due_ns = CardTime(dsp, now_ns) + F2IrqNs;
      return;
    default:  // direct output, ADPCM, 16-bit and other commands: no effect
      return;
  }
}

void TakeByte(DspRecord& dsp, uint8_t value, uint64_t now_ns) {
  if (!dsp.collecting) {
    dsp.command = value;
    dsp.arguments_needed = ArgumentCount(value);
    dsp.arguments_have = 0;
    dsp.collecting = dsp.arguments_needed > 0;
    if (!dsp.collecting) Execute(dsp, now_ns);
    return;
  }
  dsp.arguments[dsp.arguments_have++] = value;
  if (dsp.arguments_have == dsp.arguments_needed) {
    dsp.collecting = false;
    Execute(dsp, now_ns);
  }
}

// A byte at 22Ch goes into the latch. Quirk of the model, intended: one
// written while the latch is still full replaces the byte there, which is
// lost (what a card then does is not published; a lost byte makes a
// writer that does not wait for 22Ch fail where a test sees it). A DSP in
// reset takes nothing.
void WriteCommandByte(DspRecord& dsp, uint8_t value, uint64_t now_ns) {
  if (dsp.state != DspState::Normal) return;
  dsp.latch = value;
  if (!dsp.latch_full) dsp.latch_due_ns = CardTime(dsp, now_ns) + ByteTakeNs;
  dsp.latch_full = true;
}

// What fell due by machine time `now_ns` (in the card's time): the end of
// a reset, the byte in the latch, F2h's interrupt, which the caller raises
// when this returns true. Each is marked done before anything acts on it,
// so an interrupt handler that reads the card meanwhile sees it done.
bool CatchUp(DspRecord& dsp, uint64_t now_ns) {
  const uint64_t card_ns = CardTime(dsp, now_ns);
  if (dsp.state == DspState::ResetWait && card_ns >= dsp.reset_done_ns) {
    dsp.state = DspState::Normal;
    Answer(dsp, ResetAnswer);
  }
  if (dsp.latch_full && card_ns >= dsp.latch_due_ns) {
    dsp.latch_full = false;
    TakeByte(dsp, dsp.latch, now_ns);
  }
  if (dsp.f2_pending && card_ns >= dsp.f2_due_ns) {
    dsp.f2_pending = false;
    return true;
  }
  return false;
}

uint8_t MixerRead(const SoundBlasterState& card) {
  switch (card.mixer_index) {
    case 0x80:  // interrupt setup: bit 0 IRQ 2, 1 IRQ 5, 2 IRQ 7, 3 IRQ 10
      switch (card.place.irq) {
        case 2: case 9: return 0x01;
        case 5: return 0x02;
        case 7: return 0x04;
        case 10: return 0x08;
        default: return 0x00;
      }
    case 0x81: return 0x22;  // DMA setup: 8-bit channel 1, 16-bit channel 5
    case 0x82: return card.dsp.irq_line ? 0x01 : 0x00;  // interrupt status
    default: return 0x00;
  }
}

uint8_t SoundBlasterIn(SoundBlasterState& card, uint16_t offset) {
  DspRecord& dsp = card.dsp;
  switch (offset) {
    case pc::ports::SbMixerIndex:
      return card.mixer_index;
    case pc::ports::SbMixerData:
      return MixerRead(card);
    case pc::ports::SbDspReadData:
      if (dsp.answer_count > 0) {
        dsp.last_answer = dsp.answer[dsp.answer_head];
        dsp.answer_head = static_cast<uint8_t>((dsp.answer_head + 1) % sizeof dsp.answer);
        --dsp.answer_count;
      }
      // Quirk of the card, kept: an empty queue repeats the last byte.
      return dsp.last_answer;
    case pc::ports::SbDspWrite: {  // busy: the latch is full, or the DSP is in reset
      const bool busy = dsp.latch_full || dsp.state != DspState::Normal;
      return static_cast<uint8_t>(0x7F | (busy ? Busy : 0));
    }
    case pc::ports::SbDspReadStatus:
      dsp.irq_line = false;  // acknowledges the 8-bit interrupt
      return static_cast<uint8_t>(0x7F | (dsp.answer_count > 0 ? DataAvailable : 0));
    case pc::ports::SbDspAck16:
      return 0xFF;
    default:
      return 0xFF;  // FM and CD ports: nothing here
  }
}

void SoundBlasterOut(SoundBlasterState& card, uint16_t offset, uint8_t value, uint64_t now_ns) {
  switch (offset) {
    case pc::ports::SbMixerIndex:
      card.mixer_index = value;
      return;
    case pc::ports::SbDspReset:
      if (value & 1) {
        card.dsp = DspRecord{};  // the mixer keeps its index
        card.dsp.state = DspState::ResetHeld;
      } else if (card.dsp.state == DspState::ResetHeld) {
        card.dsp.state = DspState::ResetWait;
        card.dsp.reset_done_ns = CardTime(card.dsp, now_ns) + ResetAnswerNs;
      }
      return;
    case pc::ports::SbDspWrite:
      WriteCommandByte(card.dsp, value, now_ns);
      return;
    default:
      return;
  }
}

// The line stays up until the program reads 22Eh: a request that is not
// acknowledged gives no second edge.
void RaiseDspIrq(SoundBlasterState& card) {
  if (card.dsp.irq_line) return;
  card.dsp.irq_line = true;
  RaiseIrq(card.place.irq);
}

void CatchUpAndRaise(SoundBlasterState& card, uint64_t now_ns) {
  if (CatchUp(card.dsp, now_ns)) RaiseDspIrq(card);
}

// A read is a bus cycle: time passes, and the card's time moves on by at
// least the cycle.
uint8_t SoundBlasterBusIn(SoundBlasterState& card, uint16_t port) {
  const uint64_t floor_ns = card.dsp.card_ns + CardReadCostUs * 1000ull;
  Wait(CardReadCostUs);
  if (CardTime(card.dsp, NowNs()) < floor_ns) card.dsp.card_ns = floor_ns;
  CatchUpAndRaise(card, NowNs());
  return SoundBlasterIn(card, static_cast<uint16_t>(port - card.place.base));
}

void SoundBlasterBusOut(SoundBlasterState& card, uint16_t port, uint8_t value) {
  SoundBlasterOut(card, static_cast<uint16_t>(port - card.place.base), value, NowNs());
}

SoundBlasterState card;
DevicePorts<SoundBlasterState, SoundBlasterBusIn, SoundBlasterBusOut> card_ports{card};

constexpr uint32_t BatchSamples = 512;

}  // namespace

void ResetSoundBlaster(bool present, uint16_t base, uint8_t irq) {
  card = SoundBlasterState{};
  card.place = CardPlace{base, irq};
  if (present) AttachPorts(base, 16, card_ports);
}

bool SoundBlasterPlaying() {
  const DspRecord& dsp = card.dsp;
  return dsp.output != Output::Stopped && !dsp.paused && dsp.state == DspState::Normal;
}

void SoundBlasterAdvance(uint64_t now_ns) {
  DspRecord& dsp = card.dsp;
  CatchUpAndRaise(card, now_ns);
  // The front end and an interrupt handler run inside; a wait in a handler
  // must not start a second advance.
  if (dsp.advancing) return;
  dsp.advancing = true;
  uint8_t batch[BatchSamples];
  while (SoundBlasterPlaying()) {
    if (now_ns < dsp.run_start_ns) break;
    if (CurrentClock() == ClockKind::Real && RunTimeNs(dsp, dsp.run_samples) + MaxCatchUpNs < now_ns) {
      // The machine was not served for a while: play only the last part.
      dsp.run_start_ns = now_ns - MaxCatchUpNs;
      dsp.run_samples = 0;
    }
    uint64_t due = (now_ns - dsp.run_start_ns) * dsp.period_den / dsp.period_num;
    if (due <= dsp.run_samples) break;
    uint64_t wanted = due - dsp.run_samples;
    if (wanted > dsp.block_left) wanted = dsp.block_left;
    if (wanted > BatchSamples) wanted = BatchSamples;
    size_t got = DmaRead(SoundBlasterDma, batch, static_cast<size_t>(wanted));
    if (got == 0) {
      // DMA stopped giving bytes: the DSP waits, and plays on from the
      // time the channel serves it again.
      RestartRun(dsp, NowNs());
      break;
    }
    if (!dsp.speaker) {
      for (size_t i = 0; i < got; ++i) batch[i] = Silence;
    }
    dsp.run_samples += got;
    dsp.block_left -= static_cast<uint32_t>(got);
    uint32_t rate_hz = dsp.rate_hz;
    bool block_end = dsp.block_left == 0;
    if (block_end) {
      if (dsp.output == Output::AutoInit && !dsp.exit_auto_init) {
        dsp.block_left = uint32_t{dsp.block_length} + 1;
      } else {
        dsp.output = Output::Stopped;
      }
    }
    CurrentFrontEnd().Sound(batch, got, rate_hz);
    // Last: the handler may program the next block.
    if (block_end) RaiseDspIrq(card);
    if (got < wanted) {
      RestartRun(dsp, NowNs());
      break;
    }
  }
  dsp.advancing = false;
}

}  // namespace host
