// Runs the headless viewer on a folder with a script and reads back the
// results folder: EXIT.TXT, STDOUT.TXT and the NAME.SNP snapshots.
#include "tests/viewer/session.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef VIEWER_HEADLESS
#error "VIEWER_HEADLESS names the headless viewer"
#endif

namespace viewer_test {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

uint16_t Word(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

Snapshot ParseSnapshot(const std::string& b) {
  Snapshot s;
  if (b.size() < 16 || b.compare(0, 4, "SNAP") != 0) return s;
  s.mode = static_cast<uint8_t>(b[5]);
  s.columns = static_cast<uint8_t>(b[6]);
  s.rows = static_cast<uint8_t>(b[7]);
  s.cursor_column = static_cast<uint8_t>(b[8] + 1);
  s.cursor_row = static_cast<uint8_t>(b[9] + 1);
  s.cursor_shape = Word(b, 10);
  const uint16_t text_bytes = Word(b, 12);
  if (b.size() >= 16u + text_bytes) s.text.assign(b.begin() + 16, b.begin() + 16 + text_bytes);
  return s;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

uint8_t Snapshot::Char(int column, int row) const {
  const size_t at = (static_cast<size_t>(row - 1) * columns + (column - 1)) * 2;
  return at < text.size() ? text[at] : 0;
}

uint8_t Snapshot::Attr(int column, int row) const {
  const size_t at = (static_cast<size_t>(row - 1) * columns + (column - 1)) * 2 + 1;
  return at < text.size() ? text[at] : 0;
}

std::string Snapshot::Text(int column, int row, int length) const {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(Char(column + i, row));
  return out;
}

std::string Snapshot::Row(int row) const {
  std::string out = Text(1, row, columns);
  while (!out.empty() && (out.back() == ' ' || out.back() == 0)) out.pop_back();
  return out;
}

const Snapshot& Session::Snap(const std::string& name) const {
  static const Snapshot missing;
  const auto found = snaps.find(name);
  return found == snaps.end() ? missing : found->second;
}

std::string ScratchFolder(const std::string& name) {
  const std::string path = std::string(VIEWER_SCRATCH) + "/" + name;
  std::system(("rm -rf " + Quote(path) + " && mkdir -p " + Quote(path)).c_str());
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
  session.exit = ReadAll(out + "/EXIT.TXT");
  while (!session.exit.empty() && (session.exit.back() == '\n' || session.exit.back() == '\r')) {
    session.exit.pop_back();
  }
  session.standard_output = ReadAll(out + "/STDOUT.TXT");
  if (DIR* dir = opendir(out.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".SNP") == 0) {
        session.snaps[name.substr(0, name.size() - 4)] = ParseSnapshot(ReadAll(out + "/" + name));
      }
    }
    closedir(dir);
  }
  return session;
}

}  // namespace viewer_test
