// The entry of a Linux window program: the program on the virtual PC in an
// SDL2 window with sound. The folder on the command line (else the working
// folder) is drive C: and C:\ is current, as DOSBox's `mount c FOLDER`
// makes it; the Linux root is the second drive. The clock is the wall
// clock. The last screen stays up until a key or the window's close; a
// text screen's rows above the cursor then stay in the terminal, as DOS
// would leave them above its prompt.
#include <cstdio>

#include "platform/host/command_line.h"
#include "platform/host/machine.h"
#include "platform/host/sdl/sdl_front_end.h"

int main(int argc, char** argv) {
  host::OpenClosedStandardStreams();
  host::CommandLine line;
  const int parsed = host::ParseCommandLine(argc, argv, host::IntroUsage, line, stdout, stderr);
  if (parsed != host::RunTheProgram) return parsed;

  static host::SdlFrontEnd front_end;
  if (!front_end.Open()) {
    std::fprintf(stderr, "%s: cannot open a window: %s\n", argv[0], front_end.Error());
    return 1;
  }
  front_end.KeepLastScreen(true);
  front_end.LeaveTextInTerminal(true);
  const int code = host::RunProgram(host::CommandLineRun(line, front_end));
  front_end.Finish();
  return host::ProcessExitCode(code);
}
