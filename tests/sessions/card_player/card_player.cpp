// A test program that plays a known stream through the sound card as a
// music player does: it looks for the DSP at 210h-260h, finds its IRQ among
// 2, 3, 5 and 7 with command F2h and temporary handlers, plays a 2048-byte
// ring by auto-initialise DMA on channel 1 in two 1024-byte blocks, refills
// each half once the card has moved on to the other (by polling the DMA
// count), then halts the card and shows what it found on the text screen.
// Only facts that are the same on every PC are shown. Any key then ends it.
//
// The stream: sample i is i mod 251, skipping 128, so no sample is silence
// and every half differs from the one before. The DSP, the DMA channel and
// the card search are the intro's own sound card services.
#include <cstdint>

#include "intro/sound_card.h"
#include "platform/pc.h"

namespace {

using pc::FarPtr;
using pc::Port;

constexpr uint16_t DspWriteStatus = 0xC;  // read: bit 7 set while busy

constexpr Port PicMask{0x21};

constexpr uint16_t RingBytes = 2048;
constexpr uint16_t HalfBytes = 1024;
constexpr uint8_t TimeConstant = intro::card::TimeConstantFor(22000);  // about 22222 Hz
constexpr uint16_t HalvesToPlay = 16;
// Without a new half for about two seconds (BIOS ticks, 18.2 a second) the
// card is taken to have stopped. The tick is read every so many polls only.
constexpr uint16_t StallTicks = 36;
constexpr uint16_t PollsPerTickCheck = 1024;
constexpr uint32_t IrqWaitPolls = intro::card::IrqWaitPolls;

constexpr uint8_t CandidateIrqs[4] = {2, 3, 5, 7};

constexpr uint8_t Title = 0x1F, Label = 0x07, Value = 0x0E, Bad = 0x4F;

struct PlayerState {
  uint16_t base;
  uint8_t irq;
  volatile uint8_t irq_seen;
  volatile uint16_t f2_interrupts;
  volatile uint16_t block_interrupts;
  uint8_t version_major;
  uint8_t version_minor;
  uint8_t next_sample;  // the stream's phase, 0-250
  uint16_t halves_done;
  bool stalled;
  bool halt_holds;
  pc::Vector old_vectors[4];
  uint8_t* ring;
  uint8_t area[2 * RingBytes];  // the ring is the part that stays in one 64 KB page
  char text[8];
};

PlayerState Player;

Port CardPort(uint16_t offset) { return Port(static_cast<uint16_t>(Player.base + offset)); }

// ------------------------------------------------------------ Text output
void Put(uint8_t row, uint8_t column, uint8_t attribute, const char* text) {
  for (; *text != 0 && column < 80; ++text, ++column) {
    auto offset = static_cast<uint16_t>((row * 80 + column) * 2);
    pc::Poke16(FarPtr{0xB800, offset},
               static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(*text)));
  }
}

const char* Hex(uint16_t value, int digits) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) {
    Player.text[i] = Digits[value & 15];
    value = static_cast<uint16_t>(value >> 4);
  }
  Player.text[digits] = 0;
  return Player.text;
}

const char* Decimal(uint16_t value) {
  char digits[6];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  int i = 0;
  while (n > 0) Player.text[i++] = digits[--n];
  Player.text[i] = 0;
  return Player.text;
}

void Line(uint8_t row, const char* label, const char* value, bool good = true) {
  Put(row, 2, Label, label);
  Put(row, 30, good ? Value : Bad, value);
}

// -------------------------------------------------------------------- DSP
bool WriteDsp(uint8_t value) { return intro::card::WriteDsp(Player.base, value); }
bool ReadDsp(uint8_t& value) { return intro::card::ReadDsp(Player.base, value); }
bool ResetDsp() { return intro::card::ResetDsp(Player.base); }

// ------------------------------------------------------------ Interrupts
using intro::card::VectorOf;

template <uint8_t Irq>
void DetectionHandler() {
  Player.irq_seen = Irq;
  Player.f2_interrupts = static_cast<uint16_t>(Player.f2_interrupts + 1);
  intro::card::AcknowledgeDsp(Player.base);
}

constexpr pc::HandlerFunction DetectionHandlers[4] = {
    DetectionHandler<2>, DetectionHandler<3>, DetectionHandler<5>, DetectionHandler<7>};

void BlockHandler() {
  intro::card::AcknowledgeDsp(Player.base);  // the next block's IRQ can come
  Player.block_interrupts = static_cast<uint16_t>(Player.block_interrupts + 1);
}

bool DetectIrq() {
  uint8_t old_mask = pc::In8(PicMask);
  uint8_t unmask = 0;
  pc::DisableInterrupts();
  for (int i = 0; i < 4; ++i) {
    uint8_t vector = VectorOf(CandidateIrqs[i]);
    Player.old_vectors[i] = pc::GetVector(vector);
    pc::SetVector(vector, pc::MakeHandler(static_cast<uint8_t>(i), DetectionHandlers[i],
                                          pc::HandlerEnd::EoiMaster));
    unmask = static_cast<uint8_t>(unmask | 1u << CandidateIrqs[i]);
  }
  pc::Out8(PicMask, static_cast<uint8_t>(old_mask & ~unmask));
  pc::EnableInterrupts();
  Player.irq_seen = 0;
  Player.f2_interrupts = 0;
  WriteDsp(0xF2);  // raise one interrupt
  for (uint32_t i = 0; i < IrqWaitPolls && Player.irq_seen == 0; ++i) {
  }
  // Long enough for a second interrupt, which must not come.
  for (uint32_t i = 0; i < IrqWaitPolls; ++i) pc::In8(CardPort(DspWriteStatus));
  pc::DisableInterrupts();
  pc::Out8(PicMask, old_mask);
  for (int i = 0; i < 4; ++i) pc::SetVector(VectorOf(CandidateIrqs[i]), Player.old_vectors[i]);
  pc::EnableInterrupts();
  Player.irq = Player.irq_seen;
  return Player.irq != 0;
}

bool DetectCard() {
  Player.base = intro::card::FindDsp();
  return Player.base != 0 && DetectIrq();
}

// ---------------------------------------------------------------- Playing
void FillHalf(uint8_t* half) {
  for (uint16_t i = 0; i < HalfBytes; ++i) {
    uint8_t v = Player.next_sample;
    half[i] = v >= 128 ? static_cast<uint8_t>(v + 1) : v;
    Player.next_sample = static_cast<uint8_t>(v == 250 ? 0 : v + 1);
  }
}

uint16_t DmaCountLeft() { return intro::card::DmaCountLeft(); }

uint8_t PlayingHalf() {
  uint16_t left = DmaCountLeft();
  uint16_t played = static_cast<uint16_t>(RingBytes - 1 - left);
  return played < HalfBytes ? 0 : 1;
}

void SetUpDma() {
  uint32_t linear = pc::LinearAddress(Player.area);
  uint32_t start = intro::card::RingStartInside(linear, RingBytes);
  Player.ring = Player.area + (start - linear);
  FillHalf(Player.ring);
  FillHalf(Player.ring + HalfBytes);
  intro::card::StartDma(start, RingBytes);
}

void Play() {
  SetUpDma();
  uint8_t vector = VectorOf(Player.irq);
  uint8_t line = static_cast<uint8_t>(1u << Player.irq);
  pc::DisableInterrupts();
  pc::Vector old_vector = pc::GetVector(vector);
  pc::SetVector(vector, pc::MakeHandler(4, BlockHandler, pc::HandlerEnd::EoiMaster));
  uint8_t old_mask = pc::In8(PicMask);
  pc::Out8(PicMask, static_cast<uint8_t>(old_mask & ~line));
  pc::EnableInterrupts();

  ResetDsp();
  WriteDsp(0xD1);  // speaker on
  WriteDsp(0x40);
  WriteDsp(TimeConstant);
  WriteDsp(0x48);  // block length - 1
  WriteDsp(static_cast<uint8_t>(HalfBytes - 1));
  WriteDsp(static_cast<uint8_t>((HalfBytes - 1) >> 8));
  Player.block_interrupts = 0;
  WriteDsp(0x1C);  // auto-initialise 8-bit output

  uint8_t last_half = 0;
  uint16_t polls = 0;
  uint16_t change_tick = pc::Peek16(pc::bios::TickCount);
  while (Player.halves_done < HalvesToPlay) {
    if (++polls == PollsPerTickCheck) {
      polls = 0;
      if (static_cast<uint16_t>(pc::Peek16(pc::bios::TickCount) - change_tick) > StallTicks) {
        Player.stalled = true;
        break;
      }
    }
    uint8_t half = PlayingHalf();
    if (half == last_half) continue;
    FillHalf(Player.ring + (last_half ? HalfBytes : 0));  // the half just played
    last_half = half;
    ++Player.halves_done;
    change_tick = pc::Peek16(pc::bios::TickCount);
  }

  WriteDsp(0xD0);  // halt
  uint16_t held = DmaCountLeft();
  bool holds = true;
  for (int i = 0; i < 2000; ++i) {
    if (DmaCountLeft() != held) holds = false;
  }
  Player.halt_holds = holds;
  WriteDsp(0xD3);  // speaker off

  pc::DisableInterrupts();
  pc::Out8(PicMask, static_cast<uint8_t>((pc::In8(PicMask) & ~line) | (old_mask & line)));
  pc::SetVector(vector, old_vector);
  pc::EnableInterrupts();
  intro::card::StopDma();
}

void ShowCard() {
  Line(3, "Card at", Player.base ? Hex(Player.base, 3) : "none", Player.base != 0);
  if (Player.base == 0) return;
  Line(4, "IRQ", Player.irq ? Decimal(Player.irq) : "none", Player.irq != 0);
  Line(5, "Interrupts from F2", Decimal(Player.f2_interrupts), Player.f2_interrupts == 1);
  char version[6] = {static_cast<char>('0' + Player.version_major % 10), '.',
                     static_cast<char>('0' + Player.version_minor / 10 % 10),
                     static_cast<char>('0' + Player.version_minor % 10), 0, 0};
  Line(6, "DSP version", version);
}

void ShowPlay() {
  Line(8, "Halves refilled", Decimal(Player.halves_done), !Player.stalled);
  bool irqs_ok = Player.block_interrupts + 1u >= Player.halves_done;
  Line(9, "An interrupt per block", irqs_ok ? "yes" : "no", irqs_ok);
  Line(10, "Halt holds the count", Player.halt_holds ? "yes" : "no", Player.halt_holds);
}

}  // namespace

void pc::ProgramMain() {
  pc::bios::SetVideoMode(3);
  Put(1, 2, Title, " Sound card player ");
  bool found = DetectCard();
  ShowCard();
  if (found) {
    static char message[] = "Sound Blaster found at Address 2x0h, IRQ x.\n\r$";
    message[32] = Hex(Player.base, 3)[1];
    message[41] = static_cast<char>('0' + Player.irq);
    pc::dos::PrintString(message);
    uint8_t major = 0, minor = 0;
    if (WriteDsp(0xE1) && ReadDsp(major) && ReadDsp(minor)) {
      Player.version_major = major;
      Player.version_minor = minor;
    }
    ShowCard();
    Play();
    ShowPlay();
  } else {
    pc::dos::PrintString("Sound Blaster not found or IRQ error.\n\r$");
  }
  pc::bios::SetCursorPosition(12, 0);
  pc::bios::ReadKey();
}
