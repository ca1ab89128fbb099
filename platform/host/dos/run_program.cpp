// The run of one program: machine and DOS set up, pc::ProgramMain called.
#include <unistd.h>

#include <cstdio>

#include "platform/host/machine.h"

namespace host {
namespace {

void ProgramBody() { pc::ProgramMain(); }

}  // namespace

int RunProgram(const RunOptions& options) {
  ResetMachine(options);
  ResetDos();
  if (!MountDriveC(options.root)) {
    std::fprintf(stderr, "virtual PC: cannot show %s as drive C: (not a folder)\n",
                 options.root);
    return 255;
  }
  if (options.second_drive && !MountSecondDrive(options.second_drive)) {
    std::fprintf(stderr, "virtual PC: cannot show %s as drive %c: (not a folder)\n",
                 options.second_drive, SecondDrive);
    return 255;
  }
  char here[4096];
  const char* current = options.current_directory;
  if (!current) current = ::getcwd(here, sizeof here) ? here : options.root;
  if (!SetDosCurrentDirectory(current)) {
    std::fprintf(stderr, "virtual PC: cannot make %s the current directory\n", current);
    return 255;
  }
  int result = RunInMachine(ProgramBody);
  CurrentFrontEnd().ProgramEnded(result);
  CurrentFrontEnd().Present(true);
  CurrentFrontEnd().Finish();
  return result;
}

}  // namespace host
