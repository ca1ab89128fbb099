// The Linux programs' command line: options, usage, version, --list.
#include "platform/host/command_line.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/code_page_437.h"
#include "platform/host/dos/dos_files.h"
#include "platform/host/dos/dos_names.h"
#include "platform/host/machine.h"

#ifndef RELEASE_VERSION
#define RELEASE_VERSION "unknown"
#endif

namespace host {

const ProgramUsage ViewerUsage = {
    "kolvaview",
    "Shows ANSI art files in this terminal, as the DOS viewer shows them.",
    "FOLDER (default: the working folder) is drive C:, so the path field reads C:\\ at\n"
    "start; the whole Linux tree is drive D: (/home/me is D:\\HOME\\ME). The list shows\n"
    "DOS 8.3 names; at F2 and F3 the long Linux names work too, in any case.\n"
    "--list shows which Linux file each listed name is.\n",
    "  Up, Down  choose a file           Enter  show it (a key stops it, another\n"
    "                                          goes back)\n"
    "  F1        help                    F2     change folder (C:\\ART, D:\\TMP, ..)\n"
    "  F3        file mask (*.ANS)       F4     speed: Fast, Medium, Slow\n"
    "  F5        80x25 or 80x50 rows     Esc    leave\n"
    "  Ctrl-C    break off at once\n",
    "  0    left with Esc\n"
    "  1    cannot start (no terminal)\n"
    "  2    wrong command line, or run-time error 2 (file not found)\n"
    "  255  broken off with Ctrl-C\n"
    "  other  a run-time error: its code (3 path not found, 4 too many open files,\n"
    "       5 access denied), reported on standard output\n",
    true,
    nullptr,
};

const ProgramUsage IntroUsage = {
    "zelpix",
    "Plays the music intro in a window, with its picture and sound.",
    "FOLDER (default: the working folder) holds ZELPIX.EXE, which the intro reads\n"
    "its music and picture from; it is drive C:, the whole Linux tree drive D:.\n",
    "  any key   end the music and show the closing text\n"
    "  any key, or closing the window: leave; closing it twice breaks off\n",
    "  0    played (or a message said why not, as on DOS)\n"
    "  1    cannot open a window\n"
    "  2    wrong command line (or FOLDER holds no ZELPIX.EXE)\n"
    "  255  broken off (the window closed twice)\n",
    false,
    "ZELPIX.EXE",
};

namespace {

void PrintUsage(const ProgramUsage& usage, std::FILE* out) {
  std::fprintf(out, "Usage: %s [OPTION]... [FOLDER]\n%s\n\n%s\nOptions:\n", usage.name,
               usage.summary, usage.folder);
  if (usage.viewer_options) {
    std::fputs(
        "  --colours 16|256|24bit  colours of the terminal (default: from COLORTERM\n"
        "                          and TERM)\n"
        "  --bps N                 show files at the pace of a serial line or modem of N\n"
        "                          bits per second (8N1: 10 bits a character)\n"
        "  --full-speed            show files as fast as this computer can\n"
        "                          (default: about as fast as DOSBox at its default\n"
        "                          CPU speed; Medium and Slow add their delays)\n"
        "  --list                  print each listed name of FOLDER and its Linux name\n",
        out);
  }
  std::fprintf(out,
               "  --help                  print this help and leave\n"
               "  --version               print the version and leave\n\n"
               "Keys:\n%s\nExit status:\n%s",
               usage.keys, usage.exit_status);
}

int Wrong(const ProgramUsage& usage, std::FILE* err, const char* what, const char* argument) {
  std::fprintf(err, "%s: %s '%s'\nTry '%s --help'.\n", usage.name, what, argument, usage.name);
  return UsageExitCode;
}

bool Holds(const char* folder, const char* name) {
  DIR* dir = opendir(folder);
  if (!dir) return false;
  bool found = false;
  while (struct dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name) == 0) found = true;
  }
  closedir(dir);
  return found;
}

bool IsFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Splits "--name=value"; `value` is nullptr without '='.
std::string OptionName(const char* argument, const char*& value) {
  const char* equals = std::strchr(argument, '=');
  value = equals ? equals + 1 : nullptr;
  return equals ? std::string(argument, equals) : std::string(argument);
}

}  // namespace

void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

int ParseCommandLine(int argc, char** argv, const ProgramUsage& usage, CommandLine& line,
                     std::FILE* out, std::FILE* err) {
  line = CommandLine{};
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (options_end || argument[0] != '-' || argument[1] == '\0') {
      if (line.folder) return Wrong(usage, err, "one folder only; extra argument", argument);
      line.folder = argument;
      continue;
    }
    const char* value = nullptr;
    const std::string name = OptionName(argument, value);
    // An option that takes a value: "--bps 2400" or "--bps=2400".
    auto take_value = [&]() -> const char* {
      if (value) return value;
      if (i + 1 < argc) return argv[++i];
      return nullptr;
    };
    if (name == "--") {
      options_end = true;
    } else if ((name == "--help" || name == "-h") && !value) {
      PrintUsage(usage, out);
      return 0;
    } else if (name == "--version" && !value) {
      std::fprintf(out, "%s %s\n", usage.name, RELEASE_VERSION);
      return 0;
    } else if (usage.viewer_options && name == "--colours") {
      const char* colours = take_value();
      if (!colours) return Wrong(usage, err, "a value is missing after", argument);
      if (std::strcmp(colours, "16") != 0 && std::strcmp(colours, "256") != 0 &&
          std::strcmp(colours, "24bit") != 0) {
        return Wrong(usage, err, "--colours takes 16, 256 or 24bit, not", colours);
      }
      line.colours = colours;
    } else if (usage.viewer_options && name == "--bps") {
      const char* text = take_value();
      if (!text) return Wrong(usage, err, "a value is missing after", argument);
      char* end = nullptr;
      const unsigned long bps = std::strtoul(text, &end, 10);
      // 10 bits a character: below 10 no character would ever arrive.
      if (*text < '0' || *text > '9' || *end != '\0' || bps < 10 || bps > 100000000) {
        return Wrong(usage, err, "--bps takes bits per second (10 to 100000000), not", text);
      }
      line.bps = static_cast<uint32_t>(bps);
    } else if (usage.viewer_options && name == "--full-speed" && !value) {
      line.full_speed = true;
    } else if (usage.viewer_options && name == "--list" && !value) {
      line.list = true;
    } else {
      return Wrong(usage, err, "unknown option", argument);
    }
  }
  if (line.bps != 0 && line.full_speed) {
    return Wrong(usage, err, "--bps and --full-speed exclude each other:", "--full-speed");
  }
  if (line.folder && !IsFolder(line.folder)) {
    return Wrong(usage, err, "not a folder:", line.folder);
  }
  const char* folder = line.folder ? line.folder : ".";
  // A folder that cannot be listed would only show an empty list.
  if (access(folder, R_OK | X_OK) != 0) {
    const std::string what = std::string("cannot read the folder (") + std::strerror(errno) + "):";
    return Wrong(usage, err, what.c_str(), line.folder ? folder : "the working folder");
  }
  if (usage.needed_file && !Holds(folder, usage.needed_file)) {
    std::string what = std::string("no ") + usage.needed_file + " in";
    return Wrong(usage, err, what.c_str(), line.folder ? folder : "the working folder");
  }
  return RunTheProgram;
}

RunOptions CommandLineRun(const CommandLine& line, FrontEnd& front_end) {
  RunOptions options;
  options.front_end = &front_end;
  options.root = line.folder ? line.folder : ".";
  options.current_directory = options.root;
  options.second_drive = "/";
  options.adapter = Adapter::Vga;
  options.clock = ClockKind::Real;
  return options;
}

void PrintListing(std::FILE* out) {
  std::vector<dosfs::Entry> entries;
  if (!dosfs::ListDirectory("C:\\", entries)) return;
  for (const dosfs::Entry& entry : entries) {
    if (entry.short_name == "." || entry.short_name == "..") continue;
    std::string shown;
    for (const char c : entry.short_name) shown += Cp437Utf8(static_cast<uint8_t>(c));
    std::fprintf(out, "%s%*s  ", shown.c_str(), static_cast<int>(12 - entry.short_name.size()),
                 "");
    // Control characters (C0, DEL, C1) and bytes that are no UTF-8 are
    // written as \xNN, and so is the backslash, so the line is unambiguous.
    const std::string& name = entry.linux_name;
    for (size_t at = 0; at < name.size();) {
      char32_t code_point = 0;
      const int length = dosname::DecodeUtf8(name, at, code_point);
      const bool shown = length > 0 && code_point >= 0x20 && code_point != '\\' &&
                         !(code_point >= 0x7F && code_point < 0xA0);
      for (int i = 0; i < (length > 0 ? length : 1); ++i, ++at) {
        if (shown) {
          std::fputc(name[at], out);
        } else {
          std::fprintf(out, "\\x%02x", static_cast<uint8_t>(name[at]));
        }
      }
    }
    std::fputs(entry.directory ? "/\n" : "\n", out);
  }
}

}  // namespace host
