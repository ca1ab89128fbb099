// Reads the current drive and directory into the menu state.
#include "viewer/current_path.h"

#include "platform/pc.h"

namespace viewer {

void ReadCurrentPath(MenuState& menu) {
  Text<255>& path = menu.CurrentPath;
  path.length = 0;
  path.Append(static_cast<char>('A' + pc::dos::CurrentDrive()));
  path.Append(':');
  path.Append('\\');
  char directory[64] = {};
  // The default drive always has a current directory; should the call fail
  // the path shows the drive's root.
  if (pc::dos::CurrentDirectory(0, directory).Ok()) {
    for (uint8_t i = 0; i < sizeof directory && directory[i] != 0; ++i) path.Append(directory[i]);
  }
}

}  // namespace viewer
