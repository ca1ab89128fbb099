// Writes each stored screen, decoded onto a cleared page, as a snapshot
// (NAME.SNP in the rig's format) for looking at: render_png.py turns them
// into pictures.
//
//   snap_screens OUTDIR
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/machine.h"
#include "viewer/screens/stored_screens.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: snap_screens OUTDIR\n");
    return 2;
  }
  const struct { const char* name; const viewer::CrunchedScreen* screen; } screens[] = {
      {"MAIN", &viewer::MainScreen}, {"HELP", &viewer::HelpScreen}, {"CLOSING", &viewer::ClosingScreen}};
  for (const auto& s : screens) {
    host::RunOptions options;
    options.clock = host::ClockKind::Virtual;
    host::ResetMachine(options);
    uint8_t* page = host::At(viewer::TextPage());
    for (int i = 0; i < 4000; i += 2) {
      page[i] = ' ';
      page[i + 1] = 0x07;
    }
    viewer::DrawStoredScreen(*s.screen);
    const std::string path = std::string(argv[1]) + "/" + s.name + ".SNP";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
      std::perror(path.c_str());
      return 1;
    }
    // Header: mode 3, 80x25, cursor at (0,0) hidden, text and the DAC.
    const uint8_t header[16] = {'S', 'N', 'A', 'P', 1, 3, 80, 25, 0, 0, 0x00, 0x20, 4000 & 0xFF, 4000 >> 8, 1, 0};
    std::fwrite(header, 1, sizeof header, f);
    std::fwrite(page, 1, 4000, f);
    std::fwrite(host::DacEntries(), 1, 768, f);
    std::fclose(f);
  }
  return 0;
}
