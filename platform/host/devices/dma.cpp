// The first 8237 DMA controller (channels 0-3, ports 00h-0Fh) and its page
// registers (87h, 83h, 81h, 82h). Memory comes through host::DmaView, so a
// transfer reaches the real-mode memory and the program objects mapped by
// pc::LinearAddress alike.
#include "platform/host/devices/dma.h"

#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint8_t ModeDecrement = 0x20;     // bit 5: addresses count down
constexpr uint8_t ModeAutoInit = 0x10;      // bit 4: reload at terminal count
constexpr uint8_t ModeTypeBits = 0x0C;      // bits 3-2: transfer type
constexpr uint8_t ModeTypeRead = 0x08;      // memory to device

struct DmaChannel {
  uint16_t base_address = 0;
  uint16_t base_count = 0;  // transfers - 1, as written
  uint16_t address = 0;
  uint16_t count = 0;
  uint8_t page = 0;
  uint8_t mode = 0;
  bool masked = true;
};

struct DmaState {
  DmaChannel channels[4];
  bool high_byte = false;  // the byte-pointer flip-flop shared by all channels
  uint8_t status = 0;      // bits 0-3: terminal count reached, cleared on read
};

// The byte-pointer flip-flop: which byte of a 16-bit register the next
// access of any channel gives or takes.
bool NextByteIsHigh(DmaState& d) {
  bool high = d.high_byte;
  d.high_byte = !d.high_byte;
  return high;
}

int PageChannel(uint16_t port) {
  for (int i = 0; i < 4; ++i) {
    if (pc::ports::DmaPage[i].number == port) return i;
  }
  return -1;
}

uint8_t DmaIn(DmaState& d, uint16_t port) {
  if (port < pc::ports::DmaStatusCommand.number) {
    const DmaChannel& c = d.channels[port >> 1];
    uint16_t value = port & 1 ? c.count : c.address;
    return static_cast<uint8_t>(NextByteIsHigh(d) ? value >> 8 : value);
  }
  if (port == pc::ports::DmaStatusCommand.number) {
    uint8_t status = d.status;
    d.status = 0;
    return status;
  }
  if (port == pc::ports::DmaWriteAllMasks.number) {
    uint8_t masks = 0xF0;
    for (int i = 0; i < 4; ++i) masks = static_cast<uint8_t>(masks | (d.channels[i].masked << i));
    return masks;
  }
  const int channel = PageChannel(port);
  return channel < 0 ? 0xFF : d.channels[channel].page;
}

void DmaOut(DmaState& d, uint16_t port, uint8_t value) {
  if (port < pc::ports::DmaStatusCommand.number) {
    DmaChannel& c = d.channels[port >> 1];
    // Writing sets the base and the current register together.
    uint16_t& base = port & 1 ? c.base_count : c.base_address;
    base = NextByteIsHigh(d) ? static_cast<uint16_t>((base & 0x00FF) | value << 8)
                             : static_cast<uint16_t>((base & 0xFF00) | value);
    (port & 1 ? c.count : c.address) = base;
    return;
  }
  switch (port) {
    case pc::ports::DmaSingleMask.number:
      d.channels[value & 3].masked = (value & 0x04) != 0;  // bit 2: set mask
      return;
    case pc::ports::DmaMode.number:
      d.channels[value & 3].mode = value;
      return;
    case pc::ports::DmaClearFlipFlop.number:
      d.high_byte = false;
      return;
    case pc::ports::DmaMasterClear.number:
      d = DmaState{};
      return;
    case pc::ports::DmaClearMasks.number:
      for (DmaChannel& c : d.channels) c.masked = false;
      return;
    case pc::ports::DmaWriteAllMasks.number:
      for (int i = 0; i < 4; ++i) d.channels[i].masked = (value >> i) & 1;
      return;
    default: {  // command (08h) and request (09h) registers: not modelled
      const int channel = PageChannel(port);
      if (channel >= 0) d.channels[channel].page = value;
      return;
    }
  }
}

// Reading the count is how a program follows a transfer: a wait. Quirk of
// the model, intended: only the low byte waits, so the pair read after a
// flip-flop clear is one consistent value.
uint8_t DmaBusIn(DmaState& d, uint16_t port) {
  if (port < pc::ports::DmaStatusCommand.number && !d.high_byte) Wait(StatusReadCostUs);
  return DmaIn(d, port);
}

DmaState dma;
// Controller and page registers: one device on two port ranges.
DevicePorts<DmaState, DmaBusIn, DmaOut> dma_ports{dma};

}  // namespace

void ResetDma() {
  dma = DmaState{};
  AttachPorts(pc::ports::DmaAddress[0].number, 16, dma_ports);
  for (pc::Port page : pc::ports::DmaPage) AttachPorts(page.number, 1, dma_ports);
}

size_t DmaRead(uint8_t channel, uint8_t* out, size_t max) {
  if (channel > 3) return 0;
  DmaChannel& c = dma.channels[channel];
  size_t done = 0;
  while (done < max && !c.masked && (c.mode & ModeTypeBits) == ModeTypeRead) {
    // One run: up to the terminal count, and within the 64 KB page (the
    // address counter wraps inside it; the page register does not count).
    bool down = (c.mode & ModeDecrement) != 0;
    uint32_t run = uint32_t{c.count} + 1;
    if (run > max - done) run = static_cast<uint32_t>(max - done);
    uint32_t to_page_edge = down ? uint32_t{c.address} + 1 : 0x10000u - c.address;
    if (run > to_page_edge) run = to_page_edge;
    uint32_t linear = uint32_t{c.page} << 16 | c.address;
    if (down) {
      const uint8_t* memory = DmaView(linear - (run - 1), run);
      for (uint32_t i = 0; i < run; ++i) out[done + i] = memory ? memory[run - 1 - i] : 0xFF;
      c.address = static_cast<uint16_t>(c.address - run);
    } else {
      const uint8_t* memory = DmaView(linear, run);
      for (uint32_t i = 0; i < run; ++i) out[done + i] = memory ? memory[i] : 0xFF;
      c.address = static_cast<uint16_t>(c.address + run);
    }
    done += run;
    bool terminal = c.count < run;  // the count passes 0 to FFFFh
    c.count = static_cast<uint16_t>(c.count - run);
    if (terminal) {
      dma.status = static_cast<uint8_t>(dma.status | 1u << channel);
      if (c.mode & ModeAutoInit) {
        c.address = c.base_address;
        c.count = c.base_count;
      } else {
        c.masked = true;
      }
    }
  }
  return done;
}

}  // namespace host
