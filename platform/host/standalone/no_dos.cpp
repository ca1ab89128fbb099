// A machine without a DOS: INT 21h answers "invalid function", except the
// calls a program cannot do without (print, write to standard output, end).
#include "platform/host/machine.h"
#include "platform/terminate.h"

namespace host {

void DosInterrupt(pc::Regs& regs) {
  switch (regs.ah) {
    case 0x4C:  // terminate with exit code
      platform::TerminateProgram(regs.al);
    default:
      regs.ax = 0x0001;  // invalid function
      regs.flags |= pc::Regs::CarryFlag;
      return;
  }
}

bool MountDriveC(const char*) { return true; }
bool MountSecondDrive(const char*) { return true; }
bool SetDosCurrentDirectory(const char*) { return true; }
void ResetDos() {}

}  // namespace host
