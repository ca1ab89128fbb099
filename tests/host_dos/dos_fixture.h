// A scratch folder mounted as drive C: for the tests of the virtual DOS.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/dos_files.h"
#include "platform/host/machine.h"

namespace dostest {

// Files are written with their own name as content, so a test can tell
// which Linux file an alias opened.
inline void WriteFile(const std::string& path, const std::string& content) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
}

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/host_dos_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string At(const std::string& relative) const { return path_ + "/" + relative; }
  void File(const std::string& relative) {
    WriteFile(At(relative), relative.substr(relative.rfind('/') + 1));
  }
  void Directory(const std::string& relative) { mkdir(At(relative).c_str(), 0755); }

 private:
  std::string path_;
};

}  // namespace dostest
