// Whole-program sessions of the viewer on the virtual PC: a folder, a script
// of keys and snapshots, and what the run left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/snapshot.h"

namespace viewer_test {

using test_support::Snapshot;

struct Session {
  std::string exit;  // "0", "2", "timeout", ...
  std::string standard_output;
  std::map<std::string, Snapshot> snaps;
  const Snapshot& Snap(const std::string& name) const;
};

// Runs the headless viewer with `folder` as drive C: and as the current
// directory, or its subfolder `cwd` when one is given.
Session RunSession(const std::string& folder, const std::string& script_path,
                   const std::string& cwd = "");

// A fresh folder under the test's own scratch space.
std::string ScratchFolder(const std::string& name);

}  // namespace viewer_test
