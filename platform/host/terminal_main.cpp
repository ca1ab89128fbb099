// The entry of a Linux terminal program: the program on the virtual PC,
// shown in the terminal it was started from. Drive C: is the Linux root and
// the current directory is the Linux one; the clock is the wall clock.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/machine.h"
#include "platform/host/terminal_front_end.h"

int main(int, char** argv) {
  static host::TerminalFrontEnd front_end;
  if (!front_end.Open()) {
    std::fprintf(stderr, "%s: needs a terminal (/dev/tty: %s)\n", argv[0], std::strerror(errno));
    return 1;
  }
  host::RunOptions options;
  options.front_end = &front_end;
  options.root = "/";
  options.current_directory = nullptr;  // the Linux current directory
  options.adapter = host::Adapter::Vga;
  options.clock = host::ClockKind::Real;
  const int code = host::RunProgram(options);
  front_end.Finish();  // the terminal back, then the program's standard output
  return code == host::RunTimedOut ? 255 : code;
}
