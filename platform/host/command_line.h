// The Linux programs' own command line, in the Linux tools' conventions:
// a folder, --help, --version and, for the terminal viewer, its display and
// pace options. The DOS programs read no command line; this one only sets
// up the virtual PC around them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/host/machine.h"

namespace host {

// What a program's usage says besides the common options.
struct ProgramUsage {
  const char* name;          // "kolvaview"
  const char* summary;       // what the program does, one line
  const char* folder;        // what FOLDER is
  const char* keys;          // the keys, lines of text
  const char* exit_status;   // the exit codes, lines of text
  bool viewer_options;       // --colours, --bps, --full-speed, --list
  const char* needed_file;   // a file FOLDER must hold (any case), or nullptr
};

extern const ProgramUsage ViewerUsage;
extern const ProgramUsage IntroUsage;

struct CommandLine {
  const char* folder = nullptr;   // nullptr: the working folder
  const char* colours = nullptr;  // "16", "256" or "24bit"; nullptr: from TERM
  uint32_t bps = 0;               // 0: the PC's own pace
  bool full_speed = false;
  bool list = false;
};

// Opens /dev/null on each of standard input, output and error that the
// program was started without (`>&-`): else the first file or connection
// opened (the display's) takes its number, and the program's output goes
// into it. Called first thing.
void OpenClosedStandardStreams();

// The exit code of a command line that was wrong.
constexpr int UsageExitCode = 2;
// What ParseCommandLine returns when the program is to run.
constexpr int RunTheProgram = -1;

// Reads argv. Returns RunTheProgram, or the exit code to end with at once:
// 0 after --help or --version (printed to `out`), UsageExitCode after a
// wrong command line (a message on `err`). A FOLDER that is not a folder,
// or (the working folder too) lacks the program's needed file, is wrong too.
int ParseCommandLine(int argc, char** argv, const ProgramUsage& usage, CommandLine& line,
                     std::FILE* out, std::FILE* err);

// --list: each entry of drive C:'s root (mounted already) as the program
// lists it, its 8.3 name, then its Linux name; a directory's ends in '/'.
// Bytes of a Linux name that a terminal would act on are written as \xNN.
void PrintListing(std::FILE* out);

// The run a Linux program's command line asks for: FOLDER (else the working
// folder) as drive C: with C:\ current, as DOSBox's `mount c FOLDER` makes
// it, the Linux root as the second drive, VGA and the wall clock, shown by
// `front_end`.
RunOptions CommandLineRun(const CommandLine& line, FrontEnd& front_end);

}  // namespace host
