// A program run in the virtual PC from a script, with no person:
//   PROGRAM --script FILE --out DIR [--root DIR] [--cwd DIR]
//           [--adapter vga|ega|cga|mda] [--timeout SECONDS] [--sound-card on|off|PORT,IRQ]
// DIR receives NAME.SNP per snapshot, STDOUT.TXT and EXIT.TXT (the exit
// code, "timeout" when the run outlived the timeout, "crash" when the
// program faulted).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/headless/headless_front_end.h"
#include "platform/host/machine.h"

namespace {

// Filled before the run, so the signal handlers only write.
char exit_path[4096];

void WriteExitFromSignal(const char* text) {
  int fd = ::open(exit_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  ssize_t ignored = ::write(fd, text, std::strlen(text));
  (void)ignored;
  ::close(fd);
}

void OnCrash(int signal_number) {
  WriteExitFromSignal("crash\n");
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// A program that stops calling into the machine at all never reaches the
// front end's timeout check; the alarm catches it.
void OnAlarm(int) {
  WriteExitFromSignal("timeout\n");
  ::_exit(0);
}

// "240,5": the card at port 240h (hexadecimal, as on its jumpers), IRQ 5.
bool ParseCardPlace(const std::string& value, host::RunOptions& options) {
  unsigned base = 0, irq = 0;
  char end = 0;
  if (std::sscanf(value.c_str(), "%x,%u%c", &base, &irq, &end) != 2) return false;
  if (base < 0x200 || base > 0x3F0 || (base & 0xF) != 0 || irq > 15) return false;
  options.sound_card = true;
  options.sound_card_base = static_cast<uint16_t>(base);
  options.sound_card_irq = static_cast<uint8_t>(irq);
  return true;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --script FILE --out DIR [--root DIR] [--cwd DIR]"
               " [--adapter vga|ega|cga|mda] [--timeout SECONDS] [--sound-card on|off|PORT,IRQ]\n",
               program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script_path, out_folder, root = "/", cwd;
  double timeout_s = 20;
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Usage(argv[0]);
    std::string value = argv[++i];
    if (option == "--script") {
      script_path = value;
    } else if (option == "--out") {
      out_folder = value;
    } else if (option == "--root") {
      root = value;
    } else if (option == "--cwd") {
      cwd = value;
    } else if (option == "--timeout") {
      char* end = nullptr;
      timeout_s = std::strtod(value.c_str(), &end);
      if (*end != '\0' || timeout_s <= 0) return Usage(argv[0]);
    } else if (option == "--sound-card") {
      if (value == "on") options.sound_card = true;
      else if (value == "off") options.sound_card = false;
      else if (!ParseCardPlace(value, options)) return Usage(argv[0]);
    } else if (option == "--adapter") {
      if (value == "vga") options.adapter = host::Adapter::Vga;
      else if (value == "ega") options.adapter = host::Adapter::Ega;
      else if (value == "cga") options.adapter = host::Adapter::Cga;
      else if (value == "mda") options.adapter = host::Adapter::Mda;
      else return Usage(argv[0]);
    } else {
      return Usage(argv[0]);
    }
  }
  if (script_path.empty() || out_folder.empty()) return Usage(argv[0]);

  std::ifstream file(script_path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], script_path.c_str());
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  host::Script script;
  std::string error;
  if (!host::ParseScript(text.str(), script, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], script_path.c_str(), error.c_str());
    return 2;
  }
  if (::mkdir(out_folder.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "%s: cannot make %s: %s\n", argv[0], out_folder.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::string exit_file = out_folder + "/EXIT.TXT";
  if (exit_file.size() >= sizeof exit_path) return Usage(argv[0]);
  std::memcpy(exit_path, exit_file.c_str(), exit_file.size() + 1);
  ::unlink(exit_path);  // a stale result must not pass for this run's

  host::HeadlessFrontEnd front_end(std::move(script), out_folder, timeout_s);
  if (!front_end.Ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], front_end.Error().c_str());
    return 1;
  }
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    ::signal(signal_number, OnCrash);
  }
  ::signal(SIGALRM, OnAlarm);
  ::alarm(static_cast<unsigned>(timeout_s) + 10);

  options.front_end = &front_end;
  options.root = root.c_str();
  options.current_directory = cwd.empty() ? nullptr : cwd.c_str();
  int result = host::RunProgram(options);
  ::alarm(0);
  if (!host::WriteExitFile(out_folder, result)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], exit_path);
    return 1;
  }
  if (!front_end.Ok()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], front_end.Error().c_str());
    return 1;
  }
  return 0;
}
