// INT 21h of the virtual PC: the register form of the DOS calls, and the
// typed calls that need no file system.
#include <ctime>
#include <string>

#include "platform/host/dos/dos_files.h"
#include "platform/host/dos/dos_memory.h"
#include "platform/host/machine.h"
#include "platform/terminate.h"

namespace host {
namespace {

constexpr uint16_t InvalidFunction = 1;
// What select drive answers: DOSBox reports the 26 letters DOS allows.
constexpr uint8_t DriveLetters = 26;

uint8_t* Linear(uint16_t segment, uint16_t offset) {
  return host::At(pc::FarPtr{segment, offset});
}

// A NUL-terminated name in the program's memory, as DS:DX points at it.
std::string NameAt(uint16_t segment, uint16_t offset) {
  std::string name;
  const uint8_t* at = Linear(segment, offset);
  for (int i = 0; i < 128 && at[i] != 0; ++i) name.push_back(static_cast<char>(at[i]));
  return name;
}

// Carry and AX as DOS returns an error; on success `value` goes to AX.
void Answer(pc::Regs& regs, const pc::dos::Result& result) {
  if (result.Ok()) {
    regs.flags &= static_cast<uint16_t>(~pc::Regs::CarryFlag);
    regs.ax = static_cast<uint16_t>(result.value);
  } else {
    regs.flags |= pc::Regs::CarryFlag;
    regs.ax = result.error;
  }
}

void WritePsp() {
  uint8_t* psp = Linear(ProgramPsp, 0);
  psp[0] = 0xCD;  // INT 20h: a return to offset 0 ends the program
  psp[1] = 0x20;
  psp[2] = static_cast<uint8_t>(DosArenaEnd & 0xFF);  // first segment beyond the program
  psp[3] = static_cast<uint8_t>(DosArenaEnd >> 8);
  psp[0x80] = 0;     // empty command tail
  psp[0x81] = 0x0D;
}

}  // namespace

void DosInterrupt(pc::Regs& regs) {
  switch (regs.ah) {
    case 0x09:  // print string up to '$'
      pc::dos::PrintString(reinterpret_cast<const char*>(Linear(regs.ds, regs.dx)));
      regs.al = '$';
      return;
    case 0x0E:  // select drive
      regs.al = pc::dos::SelectDrive(regs.dl);
      return;
    case 0x19:  // current drive
      regs.al = pc::dos::CurrentDrive();
      return;
    case 0x1A:  // set the disk transfer area
      dosfs::SetDtaPointer(Linear(regs.ds, regs.dx));
      return;
    case 0x2A:
    case 0x2C: {  // date, time
      std::time_t now = std::time(nullptr);
      struct tm t;
      localtime_r(&now, &t);
      if (regs.ah == 0x2A) {
        regs.cx = static_cast<uint16_t>(t.tm_year + 1900);
        regs.dh = static_cast<uint8_t>(t.tm_mon + 1);
        regs.dl = static_cast<uint8_t>(t.tm_mday);
        regs.al = static_cast<uint8_t>(t.tm_wday);
      } else {
        regs.ch = static_cast<uint8_t>(t.tm_hour);
        regs.cl = static_cast<uint8_t>(t.tm_min);
        regs.dh = static_cast<uint8_t>(t.tm_sec);
        regs.dl = 0;
      }
      return;
    }
    case 0x30:  // version: 5.0, as DOSBox reports
      regs.ax = 0x0005;
      regs.bx = 0xFF00;
      regs.cx = 0;
      return;
    case 0x3B:
      Answer(regs, pc::dos::ChangeDirectory(NameAt(regs.ds, regs.dx).c_str()));
      return;
    case 0x3C:
      Answer(regs, pc::dos::Create(NameAt(regs.ds, regs.dx).c_str(), regs.cx));
      return;
    case 0x3D:
      Answer(regs, pc::dos::Open(NameAt(regs.ds, regs.dx).c_str(), regs.al));
      return;
    case 0x3E:
      Answer(regs, pc::dos::Close(regs.bx));
      return;
    case 0x3F:
      Answer(regs, pc::dos::ReadFar(regs.bx, pc::FarPtr{regs.ds, regs.dx}, regs.cx));
      return;
    case 0x40:
      Answer(regs, pc::dos::Write(regs.bx, Linear(regs.ds, regs.dx), regs.cx));
      return;
    case 0x42: {
      uint32_t offset = static_cast<uint32_t>(regs.cx) << 16 | regs.dx;
      pc::dos::Result r = regs.al <= 2
          ? pc::dos::Seek(regs.bx, offset, static_cast<pc::dos::Origin>(regs.al))
          : pc::dos::Result{0, InvalidFunction};
      Answer(regs, r);
      if (r.Ok()) regs.dx = static_cast<uint16_t>(r.value >> 16);
      return;
    }
    case 0x44: {  // IOCTL: only 00h, the device information word in DX
      pc::dos::Result r = regs.al == 0 ? pc::dos::DeviceInformation(regs.bx)
                                       : pc::dos::Result{0, InvalidFunction};
      Answer(regs, r);
      if (r.Ok()) regs.dx = static_cast<uint16_t>(r.value);
      return;
    }
    case 0x47: {
      char buffer[64];
      pc::dos::Result r = pc::dos::CurrentDirectory(regs.dl, buffer);
      if (r.Ok()) {
        std::string path = buffer;
        uint8_t* out = Linear(regs.ds, static_cast<uint16_t>(regs.esi));
        for (size_t i = 0; i <= path.size(); ++i) out[i] = static_cast<uint8_t>(path.c_str()[i]);
        r.value = 0x0100;  // what DOS leaves in AX
      }
      Answer(regs, r);
      return;
    }
    case 0x48: {
      pc::dos::Result r = pc::dos::Allocate(regs.bx);
      Answer(regs, r);
      if (!r.Ok()) regs.bx = static_cast<uint16_t>(r.value);
      return;
    }
    case 0x49:
      Answer(regs, pc::dos::Free(regs.es));
      return;
    case 0x4A: {
      pc::dos::Result r = pc::dos::Resize(regs.es, regs.bx);
      Answer(regs, r);
      if (!r.Ok()) regs.bx = static_cast<uint16_t>(r.value);
      return;
    }
    case 0x4C:  // terminate: the program's exit actions are its own business
      platform::TerminateProgram(regs.al);
    case 0x4E:
      Answer(regs, pc::dos::FindFirst(NameAt(regs.ds, regs.dx).c_str(), regs.cx));
      return;
    case 0x4F:
      Answer(regs, pc::dos::FindNext());
      return;
    case 0x62:
      regs.bx = pc::dos::PspSegment();
      return;
    default:
      Answer(regs, pc::dos::Result{0, InvalidFunction});
      return;
  }
}

bool MountDriveC(const char* linux_folder) { return dosfs::Mount('C', linux_folder); }

bool MountSecondDrive(const char* linux_folder) { return dosfs::Mount(SecondDrive, linux_folder); }

bool SetDosCurrentDirectory(const char* linux_path) {
  return dosfs::SetCurrentFromLinux(linux_path);
}

void ResetDos() {
  dosfs::Reset();
  WritePsp();
  // The program's block holds its PSP; the rest up to video memory is free.
  dosmem::Reset(static_cast<uint16_t>(ProgramPsp - 1), ProgramPsp,
                static_cast<uint16_t>(DosArenaStart - ProgramPsp), DosArenaEnd);
}

}  // namespace host

namespace pc::dos {

void PrintString(const char* dollar_terminated) {
  size_t length = 0;
  while (length < 0xFFFF && dollar_terminated[length] != '$') ++length;
  host::WriteStandardOutput(dollar_terminated, length);
}

Result Allocate(uint16_t paragraphs) { return host::dosmem::Allocate(paragraphs); }
Result Resize(uint16_t segment, uint16_t paragraphs) {
  return host::dosmem::Resize(segment, paragraphs);
}
Result Free(uint16_t segment) { return host::dosmem::Free(segment); }

uint8_t CurrentDrive() { return host::dosfs::CurrentDrive(); }

// The answer is the number of drive letters, whatever was selected.
uint8_t SelectDrive(uint8_t drive) {
  host::dosfs::SelectDrive(drive);
  return host::DriveLetters;
}

uint16_t PspSegment() { return host::ProgramPsp; }

}  // namespace pc::dos
