// Runs the headless viewer on a folder with a script and reads back the
// results folder: EXIT.TXT, STDOUT.TXT and the NAME.SNP snapshots.
#include "tests/sessions/viewer/session.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/files.h"

#ifndef VIEWER_HEADLESS
#error "VIEWER_HEADLESS names the headless viewer"
#endif

namespace viewer_test {

namespace {

using test_support::ReadText;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

const Snapshot& Session::Snap(const std::string& name) const {
  static const Snapshot missing;
  const auto found = snaps.find(name);
  return found == snaps.end() ? missing : found->second;
}

std::string ScratchFolder(const std::string& name) {
  const std::string path = std::string(VIEWER_SCRATCH) + "/" + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

Session RunSession(const std::string& folder, const std::string& script_path,
                   const std::string& cwd) {
  std::string base = script_path.substr(script_path.rfind('/') + 1);
  const std::string out = ScratchFolder("out-" + base);
  const std::string command = std::string(VIEWER_HEADLESS) + " --script " + Quote(script_path) +
                              " --out " + Quote(out) + " --root " + Quote(folder) + " --cwd " +
                              Quote(cwd.empty() ? folder : folder + "/" + cwd) + " > " + Quote(out + ".log") + " 2>&1";
  std::system(command.c_str());

  Session session;
  session.exit = ReadText(out + "/EXIT.TXT");
  while (!session.exit.empty() && (session.exit.back() == '\n' || session.exit.back() == '\r')) {
    session.exit.pop_back();
  }
  session.standard_output = ReadText(out + "/STDOUT.TXT");
  if (DIR* dir = opendir(out.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".SNP") == 0) {
        session.snaps[name.substr(0, name.size() - 4)] = test_support::ReadSnapshot(out + "/" + name);
      }
    }
    closedir(dir);
  }
  return session;
}

}  // namespace viewer_test
