// The cursor group on the virtual PC: the shapes on colour and monochrome
// adapters, and the start-up shape restored however the program ends.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/machine.h"
#include "tests/viewer/display/reset.h"
#include "viewer/display/cursor.h"

namespace {

using display_test::Reset;

uint16_t BiosShape() { return host::BdaWord(host::bda::CursorShape); }

TEST(Cursor, ModesOnColourAndMonochrome) {
  const struct { host::Adapter adapter; uint16_t underline, block; } cases[] = {
      {host::Adapter::Vga, 0x0607, 0x0007},
      {host::Adapter::Ega, 0x0607, 0x0007},
      {host::Adapter::Cga, 0x0607, 0x0007},
      {host::Adapter::Mda, 0x0C0D, 0x000D},
  };
  for (const auto& k : cases) {
    Reset(k.adapter);
    EXPECT_EQ(viewer::IsMonochrome(), k.adapter == host::Adapter::Mda);
    viewer::WriteCursorShape(0x0105);
    viewer::StartCursor();
    EXPECT_EQ(viewer::SavedCursorShape, 0x0105);
    viewer::SetCursor(viewer::CursorUnderline);
    EXPECT_EQ(BiosShape(), k.underline);
    viewer::SetCursor(viewer::CursorBlock);
    EXPECT_EQ(BiosShape(), k.block);
    viewer::SetCursor(viewer::CursorHidden);
    EXPECT_EQ(BiosShape(), 0x2000);
    viewer::SetCursor(4);
    EXPECT_EQ(BiosShape(), 0x2000) << "mode 4 changes nothing";
    viewer::SetCursor(viewer::CursorRestore);
    EXPECT_EQ(BiosShape(), 0x0105);
  }
}

TEST(Cursor, MonochromeColourDefaultIsReadAsTheMonoLines) {
  Reset(host::Adapter::Mda);
  viewer::WriteCursorShape(0x0607);
  EXPECT_EQ(viewer::ReadCursorShape(), 0x0C0D);
  viewer::StartCursor();
  EXPECT_EQ(viewer::SavedCursorShape, 0x0C0D) << "and that is the shape put back at exit";
  Reset(host::Adapter::Vga);
  viewer::WriteCursorShape(0x0607);
  EXPECT_EQ(viewer::ReadCursorShape(), 0x0607);
}

void HideAndExit() {
  viewer::StartCursor();
  viewer::SetCursor(viewer::CursorHidden);
  pc::Exit(7);
}

TEST(Cursor, RestoredAtExitHoweverTheProgramEnds) {
  Reset();
  viewer::WriteCursorShape(0x0E0F);
  EXPECT_EQ(host::RunInMachine(HideAndExit), 7);
  EXPECT_EQ(BiosShape(), 0x0E0F);
}

}  // namespace
