// The entry of a program in the web page. The page starts it as
//   PROGRAM --root DIR [--cwd DIR] [--pace dosbox] a person at the page
//   PROGRAM --root DIR [--cwd DIR] --script FILE --out DIR
//                                                 a scripted run (tests)
// and hears of its end through Module.programEnded(exit code). With
// `--pace dosbox` the program's work goes at the pace of DOSBox's default
// CPU speed, as the terminal viewer's does; else at full speed.
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/host/browser/browser_front_end.h"
#include "platform/host/machine.h"

// The program yields no more: its channel to itself is closed first, since
// a port that listens keeps the whole program alive after its end.
EM_JS(void, js_program_ended, (int code), {
  if (Module.yieldChannel) {
    Module.yieldChannel.port1.close();
    Module.yieldChannel = null;
  }
  if (Module.programEnded) Module.programEnded(code);
});

namespace {

int Scripted(const std::string& script_path, const std::string& out_folder,
             host::RunOptions& options) {
  std::ifstream file(script_path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  host::Script script;
  std::string error;
  if (!file || !host::ParseScript(text.str(), script, error)) {
    std::fprintf(stderr, "%s: cannot run the script: %s\n", script_path.c_str(), error.c_str());
    return 2;
  }
  if (::mkdir(out_folder.c_str(), 0755) != 0 && errno != EEXIST) return 1;
  static host::ScriptedBrowserFrontEnd* front_end = nullptr;
  delete front_end;
  front_end = new host::ScriptedBrowserFrontEnd(std::move(script), out_folder, 120);
  options.front_end = front_end;
  options.clock = host::ClockKind::Virtual;
  const int result = host::RunProgram(options);
  return host::WriteExitFile(out_folder, result) && front_end->Ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = "/", cwd, script, out, pace;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--root") root = value;
    else if (option == "--cwd") cwd = value;
    else if (option == "--script") script = value;
    else if (option == "--out") out = value;
    else if (option == "--pace") pace = value;
  }
  host::RunOptions options;
  options.root = root.c_str();
  options.current_directory = cwd.empty() ? root.c_str() : cwd.c_str();
  options.adapter = host::Adapter::Vga;
  int code;
  if (!script.empty()) {
    code = Scripted(script, out, options);
  } else {
    static host::BrowserFrontEnd front_end;
    options.front_end = &front_end;
    options.clock = host::ClockKind::Real;
    options.pace = pace == "dosbox" ? host::DosboxDefaultCpu : host::FullSpeed;
    code = host::RunProgram(options);
    front_end.Finish();
  }
  js_program_ended(host::ProcessExitCode(code));
  return code;
}
