// The entry of a Linux terminal program: the program on the virtual PC,
// shown in the terminal it was started from. The folder on the command
// line (else the working folder) is drive C: and C:\ is current, as
// DOSBox's `mount c FOLDER` makes it; the Linux root is the second drive.
// The clock is the wall clock, and the program's work goes at the pace of
// DOSBox's default CPU speed, of a serial line (--bps) or at full speed.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/command_line.h"
#include "platform/host/machine.h"
#include "platform/host/terminal/terminal_front_end.h"

int main(int argc, char** argv) {
  host::OpenClosedStandardStreams();
  host::CommandLine line;
  const int parsed = host::ParseCommandLine(argc, argv, host::ViewerUsage, line, stdout, stderr);
  if (parsed != host::RunTheProgram) return parsed;
  if (line.list) {
    host::MountDriveC(line.folder ? line.folder : ".");
    host::PrintListing(stdout);
    return 0;
  }

  static host::TerminalFrontEnd front_end(line.colours);
  if (!front_end.Open()) {
    std::fprintf(stderr, "%s: needs a terminal (/dev/tty: %s)\n", argv[0], std::strerror(errno));
    return 1;
  }
  host::RunOptions options = host::CommandLineRun(line, front_end);
  options.pace = line.full_speed ? host::FullSpeed
                 : line.bps     ? host::SerialLine(line.bps)
                                : host::DosboxDefaultCpu;
  const int code = host::RunProgram(options);
  front_end.Finish();  // the terminal back, then the program's standard output
  return host::ProcessExitCode(code);
}
