// The file list of the menu: the directory search that fills it, the
// drawing of one list window row, and the size texts.
#pragma once

#include <cstdint>

#include "viewer/menu_state.h"
#include "viewer/size_text.h"
#include "viewer/text.h"

namespace viewer {

constexpr int16_t MaxEntries = 200;
constexpr uint8_t NameWidth = 12;
constexpr uint8_t SizeTextWidth = 15;
constexpr uint8_t DescriptionWidth = 28;

// Entries are numbered from 1; index 0 of each array is never used.
struct FileList {
  Text<12> names[MaxEntries + 1];
  Text<15> sizes[MaxEntries + 1];
  Text<30> descriptions[MaxEntries + 1];
};

// The one file list of the run.
extern FileList Files;

// Search attributes: read-only, hidden, system, volume label, directory,
// archive, so every kind of entry is returned.
constexpr uint16_t SearchAttributes = 0x3F;

// Adds the entries a directory search for FileMask returns, after entry
// FileCount, up to 200.
void ScanFiles(MenuState& menu, FileList& files);
// Empties the list, blanks the list window, selects the first row, scans.
void RescanFiles(MenuState& menu, FileList& files);
// Draws entry `entry` on screen row `row` in foreground `colour` on 0; the
// console colours are already set to it.
void DrawListRow(FileList& files, int16_t row, int16_t entry, uint8_t colour);

}  // namespace viewer
