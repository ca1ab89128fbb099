// The two 8259 interrupt controllers: master at 20h/21h, slave at A0h/A1h
// on the master's line 2. Requests are edge-triggered; line 0 has the
// highest priority; a request waits while one of equal or higher priority
// is in service.
#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint8_t CascadeLine = 2;

struct Controller {
  uint8_t request = 0;      // IRR
  uint8_t in_service = 0;   // ISR
  uint8_t mask = 0;         // IMR
  uint8_t vector_base = 0;
  uint8_t init_step = 0;    // 0: working; 2-4: the next ICW expected
  bool expect_icw4 = false;
  bool read_in_service = false;  // OCW3 chooses what a command-port read gives

  // The lowest line that is requested, unmasked and not blocked by one in
  // service at equal or higher priority; 8 if none. `extra` adds requests
  // (the slave's output on the master's cascade line).
  uint8_t Pending(uint8_t extra) const {
    uint8_t ready = static_cast<uint8_t>((request | extra) & ~mask);
    for (uint8_t line = 0; line < 8; ++line) {
      if (in_service & (1u << line)) return 8;
      if (ready & (1u << line)) return line;
    }
    return 8;
  }

  void EndOfInterrupt() {  // non-specific: the highest-priority one in service
    for (uint8_t line = 0; line < 8; ++line) {
      if (in_service & (1u << line)) {
        in_service = static_cast<uint8_t>(in_service & ~(1u << line));
        return;
      }
    }
  }
};

struct PicState {
  Controller master;
  Controller slave;
};

void PicCommand(Controller& c, uint8_t value) {
  if (value & 0x10) {  // ICW1: start of initialisation
    c.init_step = 2;
    c.expect_icw4 = value & 0x01;
    c.mask = 0;
    c.in_service = 0;
    c.request = 0;
    return;
  }
  if (value & 0x08) {  // OCW3
    if (value & 0x02) c.read_in_service = value & 0x01;
    return;
  }
  // OCW2
  uint8_t kind = value & 0xE0;
  if (kind == 0x20) c.EndOfInterrupt();  // non-specific EOI
  if (kind == 0x60) c.in_service = static_cast<uint8_t>(c.in_service & ~(1u << (value & 7)));
}

void PicData(Controller& c, uint8_t value) {
  switch (c.init_step) {
    case 2:  // ICW2: vector base
      c.vector_base = value & 0xF8;
      c.init_step = 3;
      return;
    case 3:  // ICW3: cascade wiring
      c.init_step = c.expect_icw4 ? 4 : 0;
      return;
    case 4:  // ICW4: mode
      c.init_step = 0;
      return;
    default:  // OCW1: the mask
      c.mask = value;
      return;
  }
}

Controller& Addressed(PicState& p, uint16_t port) { return port & 0x80 ? p.slave : p.master; }

uint8_t PicIn(PicState& p, uint16_t port) {
  Controller& c = Addressed(p, port);
  if (port & 1) return c.mask;
  return c.read_in_service ? c.in_service : c.request;
}

void PicOut(PicState& p, uint16_t port, uint8_t value) {
  Controller& c = Addressed(p, port);
  if ((port & 1) == 0) {
    PicCommand(c, value);
  } else {
    PicData(c, value);
  }
}

// A write may end an interrupt or unmask a line: requests are looked at again.
void PicBusOut(PicState& p, uint16_t port, uint8_t value) {
  PicOut(p, port, value);
  DeliverInterrupts();
}

PicState pic;
DevicePorts<PicState, PicIn, PicBusOut> pic_ports{pic};

// As the BIOS leaves them: vectors 08h and 70h; timer, keyboard, cascade
// and floppy enabled.
PicState PicPowerOn() {
  PicState p;
  p.master.vector_base = 0x08;
  p.slave.vector_base = 0x70;
  p.master.mask = 0xB8;
  p.slave.mask = 0x9D;
  return p;
}

void PicRequest(PicState& p, uint8_t irq) {
  if (irq < 8) {
    p.master.request = static_cast<uint8_t>(p.master.request | 1u << irq);
  } else if (irq < 16) {
    p.slave.request = static_cast<uint8_t>(p.slave.request | 1u << (irq - 8));
  }
}

// The CPU's acknowledge cycle: the request taken into service, its vector.
bool PicTake(PicState& p, uint8_t& vector) {
  uint8_t slave_line = p.slave.Pending(0);
  uint8_t cascade = slave_line < 8 ? uint8_t{1u << CascadeLine} : uint8_t{0};
  uint8_t line = p.master.Pending(cascade);
  if (line == 8) return false;
  p.master.in_service = static_cast<uint8_t>(p.master.in_service | 1u << line);
  p.master.request = static_cast<uint8_t>(p.master.request & ~(1u << line));
  if (line == CascadeLine && slave_line < 8) {
    p.slave.in_service = static_cast<uint8_t>(p.slave.in_service | 1u << slave_line);
    p.slave.request = static_cast<uint8_t>(p.slave.request & ~(1u << slave_line));
    vector = static_cast<uint8_t>(p.slave.vector_base + slave_line);
  } else {
    vector = static_cast<uint8_t>(p.master.vector_base + line);
  }
  return true;
}

}  // namespace

void ResetPic() {
  pic = PicPowerOn();
  AttachPorts(pc::ports::PicMasterCommand.number, 2, pic_ports);
  AttachPorts(pc::ports::PicSlaveCommand.number, 2, pic_ports);
}

void RaiseIrq(uint8_t irq) {
  PicRequest(pic, irq);
  DeliverInterrupts();
}

bool PicRequested() { return (pic.master.request | pic.slave.request) != 0; }

bool PicAcknowledge(uint8_t& vector) { return PicTake(pic, vector); }

void PicEndOfInterrupt(bool slave_too) {
  if (slave_too) pic.slave.EndOfInterrupt();
  pic.master.EndOfInterrupt();
  DeliverInterrupts();
}

}  // namespace host
