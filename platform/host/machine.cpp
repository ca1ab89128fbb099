// Power-on of the whole machine, and the frame of a run: every way out of
// the program (pc::Exit, DOS function 4Ch, the front end ending the run)
// comes back to the RunInMachine that started it.
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/host/internal.h"
#include "platform/terminate.h"

namespace host {
namespace {

constexpr uint16_t EquipmentWord = 0x0010;
constexpr uint16_t MemoryKb = 0x0013;

struct RunState {
  NullFrontEnd null_front_end;
  FrontEnd* front_end = &null_front_end;
  std::jmp_buf* landing = nullptr;
  int result = 0;
};

RunState run;

void DosEntry(pc::Regs& regs) { DosInterrupt(regs); }

void Equipment(pc::Regs& regs) { regs.ax = BdaWord(EquipmentWord); }
void MemorySize(pc::Regs& regs) { regs.ax = BdaWord(MemoryKb); }

}  // namespace

void FrontEnd::Pause(uint32_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
void FrontEnd::AwaitKey(uint32_t) { Pause(1000); }

void FrontEnd::StandardOutput(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, count);
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

FrontEnd& CurrentFrontEnd() { return *run.front_end; }

void WriteStandardOutput(const char* bytes, size_t count) {
  run.front_end->StandardOutput(bytes, count);
}

// Power-on, in one order: the clock, memory and the bus first, then each
// device (its record at its power-on value, its ports attached), then the
// BIOS over them, and last what the program's run starts from.
void ResetMachine(const RunOptions& options) {
  run.front_end = options.front_end ? options.front_end : &run.null_front_end;
  ResetClock(options.clock);
  ResetMemory();
  ResetPorts();
  ResetInterrupts();
  ResetPic();
  ResetTimer();
  InstallBiosTimer();
  ResetSpeaker();
  ResetDac(options.adapter);
  ResetVgaStatus(options.adapter);
  ResetDma();
  ResetSoundBlaster(options.sound_card, options.sound_card_base, options.sound_card_irq);
  ResetKeyboard();
  // Equipment: 80x25 colour (or monochrome) initial video, coprocessor,
  // pointing device, three printers, as DOSBox reports it.
  SetBdaWord(EquipmentWord, options.adapter == Adapter::Mda ? 0xD436 : 0xD426);
  SetBdaWord(MemoryKb, 640);
  SetRomRoutine(0x11, Equipment);
  SetRomRoutine(0x12, MemorySize);
  SetRomRoutine(0x21, DosEntry);
  ResetVideoBios(options.adapter);
  ResetProgramImage();
  // The program's work is paced from its first instruction; power-on is
  // not the program's (and must not wait on the front end).
  SetPace(options.pace);
}

int RunInMachine(void (*body)()) {
  std::jmp_buf landing;
  std::jmp_buf* outer = run.landing;
  run.landing = &landing;
  if (setjmp(landing) == 0) {
    body();
    pc::Exit(0);
  }
  run.landing = outer;
  return run.result;
}

void EndRun(int result) {
  if (!run.landing) {
    std::fprintf(stderr, "virtual PC: the program ended (%d) outside a run\n", result);
    std::abort();
  }
  run.result = result;
  std::longjmp(*run.landing, 1);
}

}  // namespace host

namespace platform {

void TerminateProgram(uint8_t code) { host::EndRun(code); }

}  // namespace platform
