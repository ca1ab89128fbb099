// A small program for the scripted-run tests: it shows what it is told on
// the screen and reports on standard output.
//
// Keys: 'q' ends with exit code 7; 'g' switches to mode 13h and paints
// pixel 0 with colour 5; 'p' reports the number of empty key checks so far
// (key checks through INT 16h 01h); 'w' waits for a key with INT 16h 00h;
// any other key is written to the next text cell. A Ctrl-Break ends the
// program with exit code 255 through its INT 1Bh handler. 'c' crashes it.
#include <csignal>
#include <cstdio>

#include "platform/host/machine.h"
#include "platform/pc.h"

namespace {

struct ScriptProgramState {
  uint16_t next_cell;
  uint32_t empty_checks;
  bool break_seen;
};

ScriptProgramState state;

void OnBreak() { state.break_seen = true; }

void Report(const char* text) {
  size_t length = 0;
  while (text[length]) ++length;
  host::WriteStandardOutput(text, length);
}

}  // namespace

void pc::ProgramMain() {
  state = ScriptProgramState{};
  pc::bios::SetVideoMode(0x03);
  pc::Poke16(pc::FarPtr{0xB800, 0}, 0x1F48);  // 'H', white on blue
  pc::Poke16(pc::FarPtr{0xB800, 2}, 0x1F49);  // 'I'
  state.next_cell = 4;
  pc::SetVector(0x1B, pc::MakeHandler(0, OnBreak, pc::HandlerEnd::Return));
  Report("start\n");
  for (;;) {
    if (state.break_seen) pc::Exit(255);
    if (!pc::bios::KeyWaiting()) {
      ++state.empty_checks;
      continue;
    }
    uint16_t key = pc::bios::ReadKey();
    char character = static_cast<char>(key & 0xFF);
    if (key == 0) continue;  // the code the BIOS stores after Ctrl-Break
    if (character == 'q') pc::Exit(7);
    if (character == 'c') std::raise(SIGSEGV);
    if (character == 'g') {
      pc::bios::SetVideoMode(0x13);
      pc::Poke8(pc::FarPtr{0xA000, 0}, 5);
    } else if (character == 'p') {
      char line[32];
      std::snprintf(line, sizeof line, "empty %u\n", static_cast<unsigned>(state.empty_checks));
      Report(line);
    } else if (character == 'w') {
      uint16_t next = pc::bios::ReadKey();
      pc::Poke16(pc::FarPtr{0xB800, state.next_cell}, static_cast<uint16_t>(0x0700 | (next & 0xFF)));
      state.next_cell = static_cast<uint16_t>(state.next_cell + 2);
    } else {
      pc::Poke16(pc::FarPtr{0xB800, state.next_cell}, static_cast<uint16_t>(0x0700 | (key & 0xFF)));
      state.next_cell = static_cast<uint16_t>(state.next_cell + 2);
    }
  }
}
