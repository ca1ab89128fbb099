// The end of a DOS program: INT 21h function 4Ch with the exit code.
#include "platform/pc.h"
#include "platform/terminate.h"

namespace platform {

void TerminateProgram(uint8_t code) {
  for (;;) {
    pc::Regs r{};
    r.ah = 0x4C;
    r.al = code;
    pc::Interrupt(0x21, r);  // does not come back
  }
}

}  // namespace platform
