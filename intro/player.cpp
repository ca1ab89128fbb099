// The module player and sound card services.
#include "intro/player.h"

#include "intro/data.h"
#include "intro/module.h"
#include "intro/sound_card.h"
#include "intro/song.h"
#include "platform/pc.h"

namespace intro {
namespace {

constexpr uint8_t CardHandlerSlot = 4;
constexpr uint8_t MaxBlocks = 1;  // patterns and samples share one block
constexpr uint16_t ReadPieceBytes = 0x8000;
constexpr char HexDigits[] = "0123456789ABCDEF";

// The player's state outside the stored data: the blocks taken from DOS,
// the module's extent in them, and what StartPlayer changed.
struct PlayerState {
  uint16_t blocks[MaxBlocks];
  uint8_t block_count;
  uint16_t header_bytes;
  LinearAddress data;
  uint32_t data_bytes;
  bool started;
  bool line_was_masked;
  Module module;  // the header as read, for its sizes (too big for the 1 KB stack)
};
PlayerState Player;

// The card's interrupt: the end of a block. Auto-initialise output goes on
// by itself, so the handler only acknowledges the DSP; the stub sends the
// end of interrupt.
void CardInterrupt() { card::AcknowledgeDsp(Data.CardPort); }

bool TakeBlock(uint32_t bytes, uint16_t& segment) {
  const uint32_t paragraphs = (bytes + 15) / 16;
  if (paragraphs == 0 || paragraphs > 0xFFFF || Player.block_count == MaxBlocks) return false;
  pc::dos::Result r = pc::dos::Allocate(static_cast<uint16_t>(paragraphs));
  if (!r.Ok()) return false;
  segment = static_cast<uint16_t>(r.value);
  Player.blocks[Player.block_count++] = segment;
  return true;
}

// Reads `bytes` of the file into DOS memory from `to`; the bytes read.
uint32_t ReadToBlock(uint16_t handle, LinearAddress to, uint32_t bytes, bool& failed) {
  uint32_t done = 0;
  while (done < bytes) {
    const uint32_t left = bytes - done;
    const auto piece = static_cast<uint16_t>(left < ReadPieceBytes ? left : ReadPieceBytes);
    pc::dos::Result r = pc::dos::ReadFar(handle, FarFromLinear(to + done), piece);
    if (!r.Ok()) {
      failed = true;
      return done;
    }
    done += r.value;
    if (r.value < piece) break;  // the end of the file
  }
  return done;
}

// The open file at `offset`: header, then patterns and samples in one block.
bool ReadModule(uint16_t handle, uint32_t offset) {
  if (!pc::dos::Seek(handle, offset, pc::dos::Origin::Start).Ok()) return false;
  pc::dos::Result r = pc::dos::Read(handle, Data.module_header, ModuleHeaderBufferBytes);
  if (!r.Ok()) return false;
  ModuleLayout layout;
  if (!ReadModuleHeader(Data.module_header, r.value, Player.module, layout)) return false;
  // The 15-instrument form's patterns follow its 600-byte header.
  if (!pc::dos::Seek(handle, offset + layout.header_bytes, pc::dos::Origin::Start).Ok()) {
    return false;
  }
  // Room for packed samples to unpack in (see UnpackSamples).
  const uint32_t room = layout.pattern_bytes + layout.sample_bytes + PackedSampleSpareBytes;
  uint16_t segment = 0;
  if (!TakeBlock(room, segment)) return false;
  const LinearAddress data = LinearAddress{segment} << 4;
  bool failed = false;
  const uint32_t got = ReadToBlock(handle, data, room, failed);
  if (failed || got < layout.pattern_bytes) return false;
  Player.header_bytes = layout.header_bytes;
  Player.data = data;
  Player.data_bytes = UnpackSamples(Player.module, data, got, room);
  return true;
}

void FillRing(uint8_t value) {
  uint8_t* ring = OutputRing();
  for (uint16_t i = 0; i < RingBytes; ++i) ring[i] = value;
}

}  // namespace

void DetectCard() {
  const uint16_t base = card::FindDsp();
  const uint8_t irq = base ? card::FindIrq(base) : 0;
  if (irq == 0) {
    pc::dos::PrintString(Data.not_found_message.data());
    pc::Exit(0);
  }
  Data.CardPort = base;
  Data.CardIrq = irq;
  Data.found_message[FoundPortDigit] = HexDigits[(base >> 4) & 0x0F];
  Data.found_message[FoundIrqDigit] = static_cast<char>('0' + irq);
  pc::dos::PrintString(Data.found_message.data());
}

void LoadModule(const char* name, uint32_t offset) {
  Data.LoadFailed = 1;
  pc::dos::Result r = pc::dos::Open(name, 0);  // read only
  if (!r.Ok()) return;
  Data.file_handle = static_cast<uint16_t>(r.value);
  const bool read = ReadModule(Data.file_handle, offset);
  pc::dos::Close(Data.file_handle);
  if (read) Data.LoadFailed = 0;
}

void InitPlayer() {
  StartSong(Data.module_header, Player.header_bytes, Player.data, Player.data_bytes,
            Intro.mix_rate_hz);
}

void StartPlayer() {
  InitPlayer();
  const uint32_t reserve = pc::LinearAddress(Data.ring_reserve);
  const uint32_t start = card::RingStartInside(reserve, RingBytes);
  Data.output_ring_start = static_cast<uint16_t>(layout::DataRecordOffset +
                                                 offsetof(DataSegmentRecord, ring_reserve) +
                                                 (start - reserve));
  Data.refill_half = 1;  // the first half plays silence while the second fills
  FillRing(Silence);
  card::StartDma(start, RingBytes);

  const uint8_t vector = card::VectorOf(static_cast<uint8_t>(Data.CardIrq));
  const auto line = static_cast<uint8_t>(1u << Data.CardIrq);
  pc::DisableInterrupts();
  Data.saved_card_vector = pc::GetVector(vector);
  pc::SetVector(vector, pc::MakeHandler(CardHandlerSlot, CardInterrupt, pc::HandlerEnd::EoiMaster));
  Player.line_was_masked = (pc::In8(pc::ports::PicMasterMask) & line) != 0;
  Player.started = true;
  pc::EnableInterrupts();

  const uint16_t base = Data.CardPort;
  if (!card::ResetDsp(base)) return;  // no answer: no output, the ring stays silent
  card::WriteDsp(base, card::DspSpeakerOn);
  card::WriteDsp(base, card::DspTimeConstant);
  card::WriteDsp(base, card::TimeConstantFor(Intro.mix_rate_hz));
  card::WriteDsp(base, card::DspBlockSize);  // one interrupt per half
  card::WriteDsp(base, static_cast<uint8_t>(HalfBytes - 1));
  card::WriteDsp(base, static_cast<uint8_t>((HalfBytes - 1) >> 8));
  card::WriteDsp(base, card::DspAutoInitOutput);
  pc::DisableInterrupts();
  pc::Out8(pc::ports::PicMasterMask,
           static_cast<uint8_t>(pc::In8(pc::ports::PicMasterMask) & ~line));  // unmask the IRQ
  pc::EnableInterrupts();
}

void PollPlayer() {
  const auto played = static_cast<uint16_t>(RingBytes - 1 - card::DmaCountLeft());
  const uint16_t playing_half = played < HalfBytes ? 0 : 1;
  if (playing_half == Data.refill_half) return;  // the half to fill is still playing
  RenderSong(OutputRing() + Data.refill_half * HalfBytes, HalfBytes);
  Data.refill_half = static_cast<uint16_t>(Data.refill_half ^ 1);
}

void StopPlayer() {
  if (!Player.started) return;
  const uint16_t base = Data.CardPort;
  card::WriteDsp(base, card::DspHalt);
  card::WriteDsp(base, card::DspSpeakerOff);
  card::StopDma();
  const auto line = static_cast<uint8_t>(1u << Data.CardIrq);
  pc::DisableInterrupts();
  const uint8_t mask = pc::In8(pc::ports::PicMasterMask);
  pc::Out8(pc::ports::PicMasterMask,
           static_cast<uint8_t>(Player.line_was_masked ? mask | line : mask & ~line));
  pc::SetVector(card::VectorOf(static_cast<uint8_t>(Data.CardIrq)), Data.saved_card_vector);
  pc::EnableInterrupts();
  Player.started = false;
}

void FreeModule() {
  EndSong();
  for (uint8_t i = 0; i < Player.block_count; ++i) pc::dos::Free(Player.blocks[i]);
  Player = PlayerState{};
}

}  // namespace intro
