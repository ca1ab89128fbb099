// The intro's entry: memory, greeting, card, module, then the picture and
// scope until a key, then the end screen.
#include "intro/data.h"
#include "intro/display.h"
#include "intro/player.h"
#include "platform/pc.h"

namespace intro {
namespace {

constexpr uint16_t MixRate_hz = 22000;
constexpr uint8_t TimerTickVector = 0x1C;
constexpr uint8_t TimerLine = 0x01;  // IRQ 0 on the master 8259

// Shrinks the program's block to end at the top of its stack, so the rest
// of memory is free for the module's blocks. The result is not needed.
void ShrinkMemory() {
  Data.psp_segment = pc::dos::PspSegment();
  const pc::FarPtr stack = pc::InitialStack();
  Data.program_paragraphs =
      static_cast<uint16_t>(stack.segment + stack.offset / 16 - Data.psp_segment + 1);
  pc::dos::Resize(Data.psp_segment, Data.program_paragraphs);
}

void SetTimerMasked(bool masked) {
  const uint8_t mask = pc::In8(pc::ports::PicMasterMask);
  pc::Out8(pc::ports::PicMasterMask,
           static_cast<uint8_t>(masked ? mask | TimerLine : mask & ~TimerLine));
}

void Play() {
  Intro.mix_rate_hz = MixRate_hz;
  InitPlayer();
  StartPlayer();
  SetUpDisplay();
  SetTimerMasked(true);  // the time of day stands still while the intro plays
  for (;;) {
    pc::Regs tick{};
    pc::Interrupt(TimerTickVector, tick);  // user timer tick, by software
    PollPlayer();
    DrawScopeFrame();
    if (pc::bios::KeyWaiting()) break;
  }
  pc::bios::ReadKey();  // consumed: it does not reach the DOS prompt
  SetTimerMasked(false);
  pc::bios::SetVideoMode(3);
  StopPlayer();
  ShowEndScreen();
}

}  // namespace
}  // namespace intro

void pc::ProgramMain() {
  using namespace intro;
  ShrinkMemory();
  // A cut or damaged file is refused before anything of its image is used,
  // the card included.
  if (!pc::ImageComplete(Data.own_file_name)) {
    pc::dos::PrintString(Data.load_failed_message.data());
    pc::Exit(0);
  }
  pc::dos::PrintString(Data.credit_message.data());
  DetectCard();
  LoadModule(Data.own_file_name, layout::ModuleFileOffset);
  // The picture, palette and end screen are used where the load image
  // holds them.
  Intro.image_segment = pc::LoadImageSegment(Data.own_file_name);
  if (Intro.image_segment == 0) Data.LoadFailed = 1;
  if (Data.LoadFailed) {
    pc::dos::PrintString(Data.load_failed_message.data());
  } else {
    Play();
  }
  FreeModule();
  pc::Exit(0);
}
