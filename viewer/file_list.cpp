// The file list: filled by a directory search, drawn one row at a time.
#include "viewer/file_list.h"

#include "platform/pc.h"
#include "viewer/catalogue.h"
#include "viewer/display/console.h"
#include "viewer/display/fast_write.h"
#include "viewer/size_text.h"

namespace viewer {

FileList Files;

namespace {

constexpr uint8_t NameColumn = 6;
// The size column: 14 columns for a 15-character text, so it starts at 25.
constexpr uint8_t SizeLeft = 25;
constexpr uint8_t SizeRight = 38;
constexpr uint8_t DescriptionColumn = 48;
constexpr uint8_t MaskLimit = 79;  // the directory search takes a mask of 79 characters

constexpr char Blanks[] = "                              ";  // 30
static_assert(sizeof(Blanks) - 1 >= DescriptionWidth);

pc::dos::FindData SearchRecord;

}  // namespace

void ScanFiles(MenuState& menu, FileList& files) {
  char mask[MaskLimit + 1];
  const uint8_t length = menu.FileMask.length < MaskLimit ? menu.FileMask.length : MaskLimit;
  for (uint8_t i = 0; i < length; ++i) mask[i] = menu.FileMask.chars[i];
  mask[length] = 0;

  pc::dos::SetDta(&SearchRecord);
  // The search ends at its first failure, whatever the cause.
  for (pc::dos::Result found = pc::dos::FindFirst(mask, SearchAttributes); found.Ok();
       found = pc::dos::FindNext()) {
    if (menu.FileCount >= MaxEntries) break;
    if (SearchRecord.attribute == pc::dos::AttrDirectory) continue;  // a plain directory
    const int16_t entry = ++menu.FileCount;
    Text<12>& name = files.names[entry];
    name.length = 0;
    for (uint8_t i = 0; i < NameWidth && SearchRecord.name[i] != 0; ++i) {
      name.Append(SearchRecord.name[i]);
    }
    while (name.length < NameWidth) name.Append(' ');
    SizeText(static_cast<int32_t>(SearchRecord.size), files.sizes[entry]);
  }
}

void RescanFiles(MenuState& menu, FileList& files) {
  for (int16_t entry = 1; entry <= MaxEntries; ++entry) {
    files.names[entry].length = 0;
    files.sizes[entry].length = 0;
    files.descriptions[entry].length = 0;
  }
  for (uint8_t row = FirstListRow; row <= LastListRow; ++row) {
    console::MoveCursor(NameColumn, row);
    console::WriteText(Blanks, NameWidth);
    WriteCentred(SizeLeft, SizeRight, row, 0, 0, Blanks, SizeTextWidth);
    console::MoveCursor(DescriptionColumn, row);
    console::WriteText(Blanks, DescriptionWidth);
  }
  menu.SelectedEntry = 1;
  menu.WindowRow = FirstListRow;
  menu.TopOffset = 0;
  menu.FileCount = 0;
  ScanFiles(menu, files);
}

void DrawListRow(FileList& files, int16_t row, int16_t entry, uint8_t colour) {
  if (entry < 1 || entry > MaxEntries) return;  // no such entry: nothing to draw
  const uint8_t screen_row = static_cast<uint8_t>(row);
  console::MoveCursor(NameColumn, screen_row);
  console::WriteText(files.names[entry].chars, files.names[entry].length);

  WriteCentred(SizeLeft, SizeRight, screen_row, colour, 0, files.sizes[entry]);

  Text<30>& description = files.descriptions[entry];
  if (const char* found = LookUpDescription(files.names[entry])) {
    description.Assign(found, DescriptionWidth);
  }
  console::MoveCursor(DescriptionColumn, screen_row);
  console::WriteText(description.chars, description.length);
  if (description.length < DescriptionWidth) {
    console::WriteText(Blanks, static_cast<uint16_t>(DescriptionWidth - description.length));
  }
}

}  // namespace viewer
