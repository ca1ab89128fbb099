// A scratch folder mounted as drive C: for the tests of the virtual DOS.
#pragma once

#include <sys/stat.h>

#include <string>

#include "tests/support/files.h"

namespace dostest {

class Folder {
 public:
  const std::string& path() const { return folder_.Path(); }
  std::string At(const std::string& relative) const { return path() + "/" + relative; }
  // Files are written with their own name as content, so a test can tell
  // which Linux file an alias opened.
  void File(const std::string& relative) {
    test_support::WriteText(At(relative), relative.substr(relative.rfind('/') + 1));
  }
  void Directory(const std::string& relative) { mkdir(At(relative).c_str(), 0755); }

 private:
  test_support::TempFolder folder_{"host_dos"};
};

}  // namespace dostest
