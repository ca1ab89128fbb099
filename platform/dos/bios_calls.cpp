// The BIOS calls of pc::bios that each machine implements itself: on the
// real machine plain INT 10h and INT 16h calls through the glove box.
#include "platform/pc.h"

namespace pc::bios {

void SetCursorPosition(uint8_t row, uint8_t column) {
  Regs r{};
  r.ah = 0x02;
  r.bh = 0;  // page 0
  r.dx = static_cast<uint16_t>(row << 8 | column);  // DH row, DL column
  Interrupt(0x10, r);
}

bool KeyWaiting() {
  Regs r{};
  r.ah = 0x01;
  Interrupt(0x16, r);
  return !r.Zero();  // ZF clear: a key is waiting
}

}  // namespace pc::bios
