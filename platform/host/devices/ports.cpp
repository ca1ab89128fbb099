// The I/O bus: each port goes to the device model attached to it.
#include <array>

#include "platform/host/internal.h"

namespace host {
namespace {

struct Bus {
  std::array<PortDevice*, 0x10000> devices;
};

Bus bus;

}  // namespace

void ResetPorts() { bus.devices.fill(nullptr); }

void AttachPorts(uint16_t first, uint16_t count, PortDevice& device) {
  for (uint32_t port = first; port < uint32_t{first} + count && port < 0x10000; ++port) {
    bus.devices[port] = &device;
  }
}

}  // namespace host

namespace pc {

uint8_t In8(Port port) {
  host::PortDevice* device = host::bus.devices[port.number];
  return device ? device->In8(port.number) : 0xFF;  // nobody drives the bus
}

void Out8(Port port, uint8_t value) {
  host::PortDevice* device = host::bus.devices[port.number];
  if (device) device->Out8(port.number, value);
}

// A 16-bit access on the 8-bit bus: the low byte at the port, the high byte
// at the next one.
uint16_t In16(Port port) {
  uint8_t low = In8(port);
  uint8_t high = In8(Port(static_cast<uint16_t>(port.number + 1)));
  return static_cast<uint16_t>(low | high << 8);
}

void Out16(Port port, uint16_t value) {
  Out8(port, static_cast<uint8_t>(value));
  Out8(Port(static_cast<uint16_t>(port.number + 1)), static_cast<uint8_t>(value >> 8));
}

}  // namespace pc
