// Any bytes as a crunched screen: the decoder reads no byte past the count
// (the input is an exact-sized copy, so the address checks catch it) and
// writes nothing outside the 80x25 page.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/machine.h"
#include "viewer/screens/crunched.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    host::RunOptions options;
    options.clock = host::ClockKind::Virtual;
    host::ResetMachine(options);
    ready = true;
  }
  if (size < 2) return 0;
  // The first two bytes place the page within the segment.
  const uint16_t offset = static_cast<uint16_t>((data[0] | data[1] << 8) & 0xFFFE);
  data += 2;
  size -= 2;
  if (size > 0xFFFF) size = 0xFFFF;
  std::vector<uint8_t> source(data, data + size);

  uint8_t* segment = host::Memory() + 0xB800 * 16u;
  std::memset(segment, 0xA5, 0x10000);
  viewer::DecodeCrunchedScreen(source.data(), pc::FarPtr{0xB800, offset}, static_cast<uint16_t>(size));
  for (uint32_t i = 0; i < 0x10000; ++i) {
    const bool in_page = static_cast<uint16_t>(i - offset) < 4000;
    if (!in_page && segment[i] != 0xA5) std::abort();
  }
  return 0;
}
