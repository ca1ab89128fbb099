// A program in a fixed file layout that finds its pieces: the named
// segments through pc::LayoutSegment, a blob both in its load image and at
// its offset in its own file.
#include <cstdint>

#include "platform/dos/runtime.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t CodeFileOffset = 512;  // as layout_check.layout says
constexpr uint16_t NoteFileOffset = 0x1000;
constexpr uint16_t AfterFileOffset = 0x1100;
constexpr uint8_t ExitCode = 42;
constexpr char Expected[] = "A blob placed";
constexpr uint16_t ExpectedBytes = sizeof Expected - 1;

struct LayoutCheckState {
  char from_file[16];
  char from_memory[16];
};

LayoutCheckState Check;

bool Same(const char* a, const char* b, uint16_t bytes) {
  for (uint16_t i = 0; i < bytes; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void Report(const char* ok_text, const char* bad_text, bool ok) {
  pc::dos::PrintString(ok ? ok_text : bad_text);
}

}  // namespace

void pc::ProgramMain() {
  const uint16_t code = dos_runtime::CodeSegment();
  const uint16_t note = pc::LayoutSegment(2);
  Report("note segment ok\r\n$", "note segment wrong\r\n$",
         note == code + (NoteFileOffset - CodeFileOffset) / 16);
  Report("after segment ok\r\n$", "after segment wrong\r\n$",
         pc::LayoutSegment(3) == code + (AfterFileOffset - CodeFileOffset) / 16);
  Report("no segment 4\r\n$", "segment 4 not 0\r\n$", pc::LayoutSegment(4) == 0);

  pc::CopyFromFar(Check.from_memory, pc::FarPtr{note, 0}, ExpectedBytes);
  Report("blob in memory\r\n$", "blob not in memory\r\n$",
         Same(Check.from_memory, Expected, ExpectedBytes));

  pc::dos::Result file = pc::dos::Open("LAYOUT.EXE", 0);
  bool read = file.Ok() &&
              pc::dos::Seek(static_cast<uint16_t>(file.value), NoteFileOffset,
                            pc::dos::Origin::Start).value == NoteFileOffset &&
              pc::dos::Read(static_cast<uint16_t>(file.value), Check.from_file, ExpectedBytes).value ==
                  ExpectedBytes;
  if (file.Ok()) pc::dos::Close(static_cast<uint16_t>(file.value));
  Report("blob in file\r\n$", "blob not in file\r\n$",
         read && Same(Check.from_file, Expected, ExpectedBytes));
  pc::Exit(ExitCode);
}
