// The virtual PC as the display tests start it: a virtual clock and the
// adapter the case needs.
#pragma once

#include "platform/host/machine.h"

namespace display_test {

inline void Reset(host::Adapter adapter = host::Adapter::Vga) {
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  options.adapter = adapter;
  host::ResetMachine(options);
}

}  // namespace display_test
