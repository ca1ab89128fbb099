// The viewer's entry: the start-up code or the host's main calls it, and
// ends the program with exit code 0 when it returns.
#include "platform/pc.h"
#include "viewer/menu.h"

void pc::ProgramMain() { viewer::RunViewer(); }
