// The virtual PC's devices and BIOS, driven as a program drives them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/host/machine.h"
#include "platform/host/text_screen.h"
#include "platform/pc.h"

namespace {

using pc::Port;

class CountingFrontEnd : public host::NullFrontEnd {
 public:
  int beeps = 0;
  void Beep() override { ++beeps; }
};

class Machine : public ::testing::Test {
 protected:
  void Start(host::Adapter adapter = host::Adapter::Vga) {
    host::RunOptions options;
    options.front_end = &front_end;
    options.adapter = adapter;
    options.clock = host::ClockKind::Virtual;
    host::ResetMachine(options);
  }
  void SetUp() override { Start(); }

  static pc::Regs Call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                       uint16_t dx = 0) {
    pc::Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::Interrupt(vector, r);
    return r;
  }

  CountingFrontEnd front_end;
};

// ------------------------------------------------------------------- DAC

void WriteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  pc::Out8(Port(0x3C8), index);
  pc::Out8(Port(0x3C9), r);
  pc::Out8(Port(0x3C9), g);
  pc::Out8(Port(0x3C9), b);
}

TEST_F(Machine, DacWritesAutoIncrementAndReadBackSixBits) {
  // Two entries in one run of six writes; the top bits of 0xFF are lost.
  pc::Out8(Port(0x3C8), 10);
  for (uint8_t v : {1, 2, 3, 0xFF, 0x40, 0x3F}) pc::Out8(Port(0x3C9), v);
  EXPECT_EQ(pc::In8(Port(0x3C8)), 12);  // the write index moved past both
  pc::Out8(Port(0x3C7), 10);
  EXPECT_EQ(pc::In8(Port(0x3C7)), 3);   // read mode
  EXPECT_EQ(pc::In8(Port(0x3C8)), 11);  // the write index goes one above
  uint8_t got[6];
  for (uint8_t& v : got) v = pc::In8(Port(0x3C9));
  const uint8_t want[6] = {1, 2, 3, 0x3F, 0x00, 0x3F};
  EXPECT_EQ(0, std::memcmp(got, want, 6));
  EXPECT_EQ(pc::In8(Port(0x3C8)), 11);  // reading does not move it
  pc::Out8(Port(0x3C8), 0);
  EXPECT_EQ(pc::In8(Port(0x3C7)), 0);  // write mode
}

TEST_F(Machine, DacIndexRestartsTheComponentCycleAndWraps) {
  // Setting an index in the middle of a triplet starts again at red; the
  // components already written have landed.
  pc::Out8(Port(0x3C8), 20);
  pc::Out8(Port(0x3C9), 9);
  pc::Out8(Port(0x3C9), 9);
  WriteEntry(255, 4, 5, 6);
  pc::Out8(Port(0x3C9), 7);  // the index wrapped to 0: red of entry 0
  pc::Out8(Port(0x3C9), 8);
  pc::Out8(Port(0x3C9), 9);
  pc::Out8(Port(0x3C7), 255);
  uint8_t got[6];
  for (uint8_t& v : got) v = pc::In8(Port(0x3C9));
  const uint8_t want[6] = {4, 5, 6, 7, 8, 9};
  EXPECT_EQ(0, std::memcmp(got, want, 6));
  const uint8_t* entries = host::DacEntries();
  EXPECT_EQ(entries[20 * 3], 9);
  EXPECT_EQ(entries[20 * 3 + 1], 9);
  EXPECT_EQ(entries[20 * 3 + 2], 0x00);  // blue as the mode set left it (brown)
  // A read index set mid-triplet restarts the read at red as well.
  pc::Out8(Port(0x3C7), 255);
  pc::In8(Port(0x3C9));
  pc::Out8(Port(0x3C7), 0);
  EXPECT_EQ(pc::In8(Port(0x3C9)), 7);
}

TEST_F(Machine, DacReadAndWriteIndexesMoveIndependently) {
  pc::Out8(Port(0x3C7), 30);
  pc::In8(Port(0x3C9));
  pc::In8(Port(0x3C9));
  pc::In8(Port(0x3C9));
  WriteEntry(42, 10, 20, 30);
  // Writing through 3C8h leaves the read index where the reads left it.
  uint8_t want[3];
  std::memcpy(want, host::DacEntries() + 31 * 3, 3);
  for (uint8_t v : want) EXPECT_EQ(pc::In8(Port(0x3C9)), v);
  EXPECT_EQ(pc::In8(Port(0x3C8)), 43);
  // Data written after a read index was set goes one entry above it.
  pc::Out8(Port(0x3C7), 50);
  for (uint8_t v : {11, 12, 13}) pc::Out8(Port(0x3C9), v);
  EXPECT_EQ(host::DacEntries()[51 * 3], 11);
  EXPECT_EQ(host::DacEntries()[51 * 3 + 2], 13);
  EXPECT_EQ(pc::In8(Port(0x3C8)), 52);
  // The component counter is shared: a read between writes takes a turn.
  pc::Out8(Port(0x3C8), 60);
  pc::Out8(Port(0x3C9), 21);                     // red of 60
  EXPECT_EQ(pc::In8(Port(0x3C9)), host::DacEntries()[50 * 3 + 1]);  // green of the read entry
  pc::Out8(Port(0x3C9), 22);                     // blue of 60; on to 61
  pc::Out8(Port(0x3C9), 23);
  EXPECT_EQ(host::DacEntries()[60 * 3 + 2], 22);
  EXPECT_EQ(host::DacEntries()[61 * 3], 23);
}

// The PEL mask picks the entry a value is shown with, on every front end's
// screen; the entries and what 3C9h reads stay as written.
TEST_F(Machine, PelMaskAppliesToTheShownColoursOnly) {
  WriteEntry(0x05, 1, 2, 3);
  WriteEntry(0x25, 4, 5, 6);
  EXPECT_EQ(pc::In8(Port(0x3C6)), 0xFF);
  EXPECT_EQ(host::VisibleScreen().dac, host::DacEntries());
  pc::Out8(Port(0x3C6), 0x0F);
  EXPECT_EQ(pc::In8(Port(0x3C6)), 0x0F);
  const uint8_t* shown = host::VisibleScreen().dac;
  EXPECT_EQ(0, std::memcmp(shown + 0x25 * 3, "\x01\x02\x03", 3));
  EXPECT_EQ(0, std::memcmp(shown + 0xF5 * 3, "\x01\x02\x03", 3));
  pc::Out8(Port(0x3C7), 0x25);
  EXPECT_EQ(pc::In8(Port(0x3C9)), 4);
  pc::Out8(Port(0x3C6), 0x00);  // every value shows entry 0
  shown = host::VisibleScreen().dac;
  for (int i = 0; i < 256; ++i) EXPECT_EQ(0, std::memcmp(shown + i * 3, host::DacEntries(), 3)) << i;
  pc::Regs regs{};
  regs.ax = 0x0003;  // a mode set opens the mask again
  pc::Interrupt(0x10, regs);
  EXPECT_EQ(pc::In8(Port(0x3C6)), 0xFF);
}

TEST_F(Machine, DacIsOnlyOnTheVgaBus) {
  Start(host::Adapter::Ega);
  pc::Out8(Port(0x3C7), 0);
  EXPECT_EQ(pc::In8(Port(0x3C9)), 0xFF);
}

// --------------------------------------------------------------- Retrace

TEST_F(Machine, RetraceRunsAt70HzOnTheVirtualClock) {
  int rising_edges = 0, retrace_reads = 0, reads = 0, display_changes = 0;
  uint8_t last = pc::In8(Port(0x3DA));
  uint64_t start = host::NowNs();
  while (host::NowNs() - start < 1'000'000'000ull) {
    uint8_t status = pc::In8(Port(0x3DA));
    ++reads;
    if ((status & 0x08) && !(last & 0x08)) ++rising_edges;
    if (status & 0x08) {
      ++retrace_reads;
      EXPECT_TRUE(status & 0x01) << "retrace lies outside the display";
    }
    if ((status ^ last) & 0x01) ++display_changes;
    last = status;
  }
  EXPECT_EQ(reads, 500000);  // 2 us a read
  EXPECT_EQ(rising_edges, 70);
  // The pulse is 2 of 449 lines: about 0.45% of the reads.
  EXPECT_NEAR(retrace_reads, 500000 * 2 / 449, 200);
  // Bit 0 follows the lines (31.8 us each) far more often than the frames.
  EXPECT_GT(display_changes, 40000);
}

TEST_F(Machine, RetraceFollowsTheAdapterFrameRate) {
  struct Case {
    host::Adapter adapter;
    uint16_t port;
    int frames;
  };
  for (Case c : {Case{host::Adapter::Ega, 0x3DA, 60}, Case{host::Adapter::Cga, 0x3DA, 60},
                 Case{host::Adapter::Mda, 0x3BA, 50}}) {
    Start(c.adapter);
    int edges = 0;
    uint8_t last = 0;
    uint64_t start = host::NowNs();
    while (host::NowNs() - start < 1'000'000'000ull) {
      uint8_t status = pc::In8(Port(c.port));
      if ((status & 0x08) && !(last & 0x08)) ++edges;
      last = status;
    }
    EXPECT_EQ(edges, c.frames) << static_cast<int>(c.adapter);
  }
}

// -------------------------------------------------------------- Video BIOS

TEST_F(Machine, ModeSetClearsTheScreenAndResetsTheBiosFields) {
  struct Case {
    uint8_t mode;
    uint8_t columns;
    uint16_t page_bytes;
    uint16_t crtc;
    uint16_t segment;
    uint16_t blank;
  };
  const Case cases[] = {
      {0x03, 80, 0x1000, 0x3D4, 0xB800, 0x0720}, {0x01, 40, 0x0800, 0x3D4, 0xB800, 0x0720},
      {0x07, 80, 0x1000, 0x3B4, 0xB000, 0x0720}, {0x13, 40, 0x2000, 0x3D4, 0xA000, 0x0000}};
  for (const Case& c : cases) {
    pc::Poke16(pc::FarPtr{c.segment, 0x0F00}, 0x4141);
    pc::bios::SetCursorPosition(5, 9);
    pc::bios::SetVideoMode(c.mode);
    EXPECT_EQ(host::BdaByte(host::bda::VideoMode), c.mode);
    EXPECT_EQ(host::BdaWord(host::bda::Columns), c.columns);
    EXPECT_EQ(host::BdaWord(host::bda::PageBytes), c.page_bytes);
    EXPECT_EQ(host::BdaWord(host::bda::CrtcPort), c.crtc);
    EXPECT_EQ(host::BdaByte(host::bda::RowsMinus1), 24);
    EXPECT_EQ(host::BdaWord(host::bda::CursorPositions), 0);
    EXPECT_EQ(pc::Peek16(pc::FarPtr{c.segment, 0x0F00}), c.blank) << int{c.mode};
    pc::bios::VideoState state = pc::bios::GetVideoState();
    EXPECT_EQ(state.mode, c.mode);
    EXPECT_EQ(state.columns, c.columns);
    EXPECT_EQ(state.page, 0);
  }
  pc::bios::SetVideoMode(0x03);
  EXPECT_EQ(host::BdaWord(host::bda::CursorShape), 0x0607);
  // Bit 7 of the mode keeps video memory and shows in the mode read back.
  pc::Poke16(pc::FarPtr{0xB800, 0}, 0x1E41);
  pc::bios::SetVideoMode(0x83);
  EXPECT_EQ(pc::Peek16(pc::FarPtr{0xB800, 0}), 0x1E41);
  EXPECT_EQ(pc::bios::GetVideoState().mode, 0x83);
}

// Every front end shows the screen VisibleScreen gives: the active page,
// its cursor, the mode without its keep-memory bit, 50 rows after the 8x8
// font, and odd BIOS fields read as 80x25.
TEST_F(Machine, VisibleScreenFollowsTheBiosFields) {
  pc::bios::SetVideoMode(0x83);
  pc::Poke16(pc::FarPtr{0xB800, 0x1000}, 0x1E41);  // page 1, first cell
  pc::Regs r{};
  r.ax = 0x0501;  // select page 1
  pc::Interrupt(0x10, r);
  r = {};
  r.ax = 0x0200;  // cursor of page 1 to column 7, row 3
  r.bx = 0x0100;
  r.dx = 0x0307;
  pc::Interrupt(0x10, r);
  host::ScreenImage screen = host::VisibleScreen();
  EXPECT_EQ(screen.mode, 0x03);
  EXPECT_TRUE(screen.text);
  EXPECT_EQ(screen.cells, host::Memory() + 0xB9000);
  EXPECT_EQ(screen.cells[0], 0x41);
  EXPECT_EQ(screen.cursor_column, 7);
  EXPECT_EQ(screen.cursor_row, 3);
  EXPECT_EQ(screen.dac, host::DacEntries());

  pc::bios::SetVideoMode(0x03);
  r = {};
  r.ax = 0x1112;  // 8x8 font: 50 rows
  pc::Interrupt(0x10, r);
  screen = host::VisibleScreen();
  EXPECT_EQ(screen.rows, 50);
  EXPECT_EQ(screen.char_height, 8);

  host::SetBdaByte(host::bda::RowsMinus1, 0);
  host::SetBdaWord(host::bda::Columns, 0);
  screen = host::VisibleScreen();
  EXPECT_EQ(screen.rows, 25);
  EXPECT_EQ(screen.columns, 80);

  pc::bios::SetVideoMode(0x13);
  EXPECT_FALSE(host::VisibleScreen().text);
  pc::bios::SetVideoMode(0x07);
  screen = host::VisibleScreen();
  EXPECT_TRUE(screen.monochrome);
  EXPECT_EQ(screen.cells, host::Memory() + 0xB0000);
}

TEST_F(Machine, ModeSetLoadsTheDefaultPalettes) {
  const uint8_t* dac = host::DacEntries();
  auto entry = [&](int i) { return std::array<uint8_t, 3>{dac[i * 3], dac[i * 3 + 1], dac[i * 3 + 2]}; };
  using Rgb = std::array<uint8_t, 3>;
  pc::bios::SetVideoMode(0x13);
  EXPECT_EQ(entry(6), (Rgb{0x2A, 0x15, 0x00}));  // brown
  EXPECT_EQ(entry(31), (Rgb{63, 63, 63}));       // end of the grey ramp
  EXPECT_EQ(entry(32), (Rgb{0, 0, 63}));         // first hue: blue
  EXPECT_EQ(entry(40), (Rgb{63, 0, 0}));         // red
  EXPECT_EQ(entry(104), (Rgb{0, 0, 28}));        // the darker ring starts
  EXPECT_EQ(entry(255), (Rgb{0, 0, 0}));
  WriteEntry(100, 1, 2, 3);
  pc::bios::SetVideoMode(0x03);
  EXPECT_EQ(entry(20), (Rgb{0x2A, 0x15, 0x00}));  // EGA brown, where colour 6 points
  EXPECT_EQ(entry(63), (Rgb{63, 63, 63}));
  EXPECT_EQ(entry(100), (Rgb{1, 2, 3}));  // a text mode loads 64 entries only
  pc::bios::SetVideoMode(0x07);
  EXPECT_EQ(entry(7), (Rgb{0, 0, 0}));
  EXPECT_EQ(entry(8), (Rgb{0x2A, 0x2A, 0x2A}));
  EXPECT_EQ(entry(16), (Rgb{0x2A, 0x2A, 0x2A}));
  EXPECT_EQ(entry(24), (Rgb{0x3F, 0x3F, 0x3F}));
}

TEST_F(Machine, EightByEightFontGivesFiftyRowsOnVgaFortyThreeOnEga) {
  struct Case {
    host::Adapter adapter;
    uint8_t rows;
  };
  for (Case c : {Case{host::Adapter::Vga, 50}, Case{host::Adapter::Ega, 43}}) {
    Start(c.adapter);
    pc::bios::Load8x8Font();
    EXPECT_EQ(pc::Peek8(pc::bios::ScreenRowsMinus1) + 1, c.rows);
    EXPECT_EQ(host::BdaWord(host::bda::CharHeight), 8);
    EXPECT_EQ(host::BdaWord(host::bda::PageBytes), 0x1000);  // left as the mode set made it
    pc::bios::SetVideoMode(0x03);
    EXPECT_EQ(pc::Peek8(pc::bios::ScreenRowsMinus1), 24);
  }
  Start(host::Adapter::Cga);
  pc::bios::Load8x8Font();  // no such call on a CGA
  EXPECT_EQ(pc::Peek8(pc::bios::ScreenRowsMinus1), 24);
}

TEST_F(Machine, AdaptersAnswerTheirModesOnly) {
  Start(host::Adapter::Mda);
  EXPECT_EQ(pc::bios::GetVideoState().mode, 7);
  EXPECT_EQ(pc::bios::GetCursor().shape, 0x0607);
  pc::bios::SetVideoMode(0x03);
  EXPECT_EQ(pc::bios::GetVideoState().mode, 7);
  Start(host::Adapter::Ega);
  pc::bios::SetVideoMode(0x13);
  EXPECT_EQ(pc::bios::GetVideoState().mode, 3);
  pc::bios::SetVideoMode(0x07);
  EXPECT_EQ(pc::bios::GetVideoState().mode, 7);
  Start(host::Adapter::Cga);
  pc::bios::SetVideoMode(0x07);
  EXPECT_EQ(pc::bios::GetVideoState().mode, 3);
}

TEST_F(Machine, CursorCallsKeepTheBiosFields) {
  pc::bios::SetCursorPosition(24, 79);
  pc::bios::SetCursorShape(0x2000);
  pc::bios::CursorState cursor = pc::bios::GetCursor();
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 79);
  EXPECT_EQ(cursor.shape, 0x2000);
  EXPECT_EQ(host::BdaWord(host::bda::CursorPositions), 0x184F);
  EXPECT_EQ(host::BdaWord(host::bda::CursorShape), 0x2000);
}

TEST_F(Machine, ScrollAndTeletype) {
  for (uint8_t row = 0; row < 25; ++row) {
    pc::Poke16(pc::FarPtr{0xB800, static_cast<uint16_t>(row * 160)}, static_cast<uint16_t>(0x0700 | ('A' + row)));
  }
  Call(0x10, 0x0602, 0x1E00, 0x0000, 0x184F);  // up 2 lines, fill yellow on blue
  EXPECT_EQ(pc::Peek16(pc::FarPtr{0xB800, 0}), 0x0743);  // 'C' moved to the top
  EXPECT_EQ(pc::Peek16(pc::FarPtr{0xB800, 24 * 160}), 0x1E20);
  pc::bios::SetCursorPosition(24, 78);
  for (uint16_t c : {'x', 'y', 'z'}) Call(0x10, static_cast<uint16_t>(0x0E00 | c));
  EXPECT_EQ(pc::Peek8(pc::FarPtr{0xB800, 23 * 160 + 158}), 'y');  // scrolled up one
  EXPECT_EQ(pc::Peek8(pc::FarPtr{0xB800, 24 * 160}), 'z');
  EXPECT_EQ(pc::bios::GetCursor().column, 1);
  Call(0x10, 0x0E07);
  EXPECT_EQ(front_end.beeps, 1);
}

TEST_F(Machine, AdapterProbes) {
  struct Probe {
    bool vga_state;  // AX=1C00h CX=7 gives AL=1Ch
    bool vga_addressing;  // AX=1200h BL=32h gives AL=12h
    bool ega_info;   // AH=12h BL=10h changes CX=FFFFh
  };
  struct Case {
    host::Adapter adapter;
    Probe want;
  };
  const Case cases[] = {{host::Adapter::Vga, {true, true, true}},
                        {host::Adapter::Ega, {false, false, true}},
                        {host::Adapter::Cga, {false, false, false}},
                        {host::Adapter::Mda, {false, false, false}}};
  for (const Case& c : cases) {
    Start(c.adapter);
    Probe got{Call(0x10, 0x1C00, 0, 0x0007).al == 0x1C, Call(0x10, 0x1200, 0x0032).al == 0x12,
              Call(0x10, 0x1200, 0x0010, 0xFFFF).cx != 0xFFFF};
    EXPECT_EQ(got.vga_state, c.want.vga_state) << static_cast<int>(c.adapter);
    EXPECT_EQ(got.vga_addressing, c.want.vga_addressing) << static_cast<int>(c.adapter);
    EXPECT_EQ(got.ega_info, c.want.ega_info) << static_cast<int>(c.adapter);
  }
}

// ---------------------------------------------------------------- Keyboard

TEST_F(Machine, KeyRingHoldsFifteenKeysInOrder) {
  EXPECT_FALSE(pc::bios::KeyWaiting());
  for (uint16_t i = 1; i <= 16; ++i) host::PushKey(static_cast<uint16_t>(0x1E00 + i));
  EXPECT_TRUE(host::KeyRingFull());
  EXPECT_TRUE(pc::bios::KeyWaiting());
  EXPECT_EQ(pc::bios::ReadKey(), 0x1E01);
  host::PushKey(0x2000);  // goes round the end of the ring
  for (uint16_t i = 2; i <= 15; ++i) EXPECT_EQ(pc::bios::ReadKey(), 0x1E00 + i);
  EXPECT_EQ(pc::bios::ReadKey(), 0x2000);  // the sixteenth key was dropped
  EXPECT_TRUE(host::KeyRingEmpty());
}

TEST_F(Machine, KeyCheckLeavesTheKeyAndSetsZeroOnlyWhenEmpty) {
  pc::Regs r = Call(0x16, 0x0100);
  EXPECT_TRUE(r.Zero());
  host::PushKey(0x011B);
  r = Call(0x16, 0x0100);
  EXPECT_FALSE(r.Zero());
  EXPECT_EQ(r.ax, 0x011B);
  EXPECT_EQ(Call(0x16, 0x0000).ax, 0x011B);
  // A grey-key code keeps its E0h only for the enhanced functions.
  host::PushKey(0x48E0);
  EXPECT_EQ(Call(0x16, 0x0100).ax, 0x4800);
  EXPECT_EQ(Call(0x16, 0x1100).ax, 0x48E0);
  EXPECT_EQ(Call(0x16, 0x1000).ax, 0x48E0);
}

TEST_F(Machine, EmptyKeyChecksAndTickReadsCostVirtualTime) {
  uint64_t start = host::NowNs();
  for (int i = 0; i < 10; ++i) pc::bios::KeyWaiting();
  EXPECT_EQ(host::NowNs() - start, 10 * host::EmptyKeyCheckCostUs * 1000ull);
  host::PushKey(0x3920);
  start = host::NowNs();
  pc::bios::KeyWaiting();
  EXPECT_EQ(host::NowNs(), start);  // a key waiting: no wait
  // A program that waits for the tick to change gets there.
  uint16_t tick = pc::Peek16(pc::bios::TickCount);
  int reads = 0;
  while (pc::Peek16(pc::bios::TickCount) == tick) ++reads;
  EXPECT_LT(reads, 60);
}

int break_calls;
uint16_t ring_head_in_break;
void CountBreak() {
  ++break_calls;
  ring_head_in_break = static_cast<uint16_t>(host::BdaWord(host::bda::KeyboardTail) -
                                             host::BdaWord(host::bda::KeyboardHead));
}

TEST_F(Machine, BreakKeyEmptiesTheRingThenCallsInt1B) {
  break_calls = 0;
  pc::SetVector(0x1B, pc::MakeHandler(1, CountBreak, pc::HandlerEnd::Return));
  host::PushKey(0x1E61);
  host::PushKey(0x1E61);
  host::BreakKey();
  EXPECT_EQ(break_calls, 1);
  EXPECT_EQ(ring_head_in_break, 0);  // emptied before the handler runs
  EXPECT_EQ(host::BdaByte(host::bda::BreakFlag) & 0x80, 0x80);
  EXPECT_EQ(pc::bios::ReadKey(), 0x0000);  // what the BIOS stores after it
  EXPECT_FALSE(pc::bios::KeyWaiting());
}

// ---------------------------------------------------- Timer and interrupts

int user_ticks;
void CountTick() { ++user_ticks; }

TEST_F(Machine, BiosTickRunsAt18HzAndStopsWhileIrq0IsMasked) {
  user_ticks = 0;
  pc::SetVector(0x1C, pc::MakeHandler(0, CountTick, pc::HandlerEnd::Return));
  pc::DelayMs(1000);
  uint32_t ticks = pc::Peek16(pc::bios::TickCount);
  EXPECT_EQ(ticks, 18u);  // 18.2065 per second
  EXPECT_EQ(user_ticks, 18);
  pc::Out8(Port(0x21), static_cast<uint8_t>(pc::In8(Port(0x21)) | 0x01));  // mask IRQ 0
  pc::DelayMs(1000);
  EXPECT_EQ(pc::Peek16(pc::bios::TickCount), ticks);
  pc::Out8(Port(0x21), static_cast<uint8_t>(pc::In8(Port(0x21)) & ~0x01));
  // The one request the 8259 held comes through at once.
  EXPECT_EQ(pc::Peek16(pc::bios::TickCount), ticks + 1);
}

int chained_calls;
void CountChained() { ++chained_calls; }

TEST_F(Machine, HandlersReturnOrChainToTheOldVector) {
  chained_calls = 0;
  pc::Vector bios_video = pc::GetVector(0x10);
  pc::SetVector(0x10, pc::MakeHandler(2, CountChained, pc::HandlerEnd::Chain, bios_video));
  EXPECT_EQ(pc::bios::GetVideoState().mode, 3);  // the BIOS still answers
  EXPECT_EQ(chained_calls, 1);
  pc::SetVector(0x10, bios_video);
  pc::bios::GetVideoState();
  EXPECT_EQ(chained_calls, 1);
  // A vector pointing nowhere known behaves as an iret.
  pc::SetVector(0x60, pc::Vector{0x12345678});
  pc::Regs r{};
  r.ax = 0xBEEF;
  pc::Interrupt(0x60, r);
  EXPECT_EQ(r.ax, 0xBEEF);
  // A slot number past the last gives an entry that only returns, and the
  // last slot keeps its handler.
  pc::SetVector(0x61, pc::MakeHandler(pc::HandlerSlots - 1, CountChained, pc::HandlerEnd::Return));
  pc::SetVector(0x60, pc::MakeHandler(pc::HandlerSlots, CountChained, pc::HandlerEnd::Chain,
                                      bios_video));
  pc::Interrupt(0x60, r);
  EXPECT_EQ(chained_calls, 1);
  pc::Interrupt(0x61, r);
  EXPECT_EQ(chained_calls, 2);
}

int irq_calls;
void CountIrq() { ++irq_calls; }

TEST_F(Machine, IrqHandlersNeedEoiAndWaitForSti) {
  struct Case {
    pc::HandlerEnd end;
    uint8_t irq;
    int second_delivered;
  };
  for (Case c : {Case{pc::HandlerEnd::EoiMaster, 7, 1}, Case{pc::HandlerEnd::Return, 7, 0},
                 Case{pc::HandlerEnd::EoiBoth, 10, 1}, Case{pc::HandlerEnd::EoiMaster, 10, 0}}) {
    Start();
    irq_calls = 0;
    uint8_t vector = static_cast<uint8_t>(c.irq < 8 ? 0x08 + c.irq : 0x70 + c.irq - 8);
    pc::SetVector(vector, pc::MakeHandler(3, CountIrq, c.end));
    pc::Out8(Port(0x21), 0x00);
    pc::Out8(Port(0xA1), 0x00);
    pc::DisableInterrupts();
    host::RaiseIrq(c.irq);
    EXPECT_EQ(irq_calls, 0);
    pc::EnableInterrupts();
    EXPECT_EQ(irq_calls, 1);
    host::RaiseIrq(c.irq);
    EXPECT_EQ(irq_calls, 1 + c.second_delivered) << int{c.irq};
  }
}

TEST_F(Machine, MaskedIrqWaitsForTheUnmask) {
  irq_calls = 0;
  pc::SetVector(0x0F, pc::MakeHandler(4, CountIrq, pc::HandlerEnd::EoiMaster));
  pc::Out8(Port(0x21), 0x80);
  host::RaiseIrq(7);
  EXPECT_EQ(irq_calls, 0);
  pc::Out8(Port(0x21), 0x00);
  EXPECT_EQ(irq_calls, 1);
}

// A host pause longer than a frame holds a whole retrace pulse (64 us): the
// next read sees the retrace, so a retrace wait does not lose the frame.
TEST(RealClock, ARetraceHeldByAHostPauseIsSeenAfterIt) {
  host::RunOptions options;
  options.clock = host::ClockKind::Real;
  host::ResetMachine(options);
  for (int i = 0; i < 5; ++i) {
    pc::In8(Port(0x3DA));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // more than a 70 Hz frame
    EXPECT_NE(pc::In8(Port(0x3DA)) & 0x08, 0) << i;
  }
}

TEST(RealClock, DelaysAndTicksFollowTheWallClock) {
  host::RunOptions options;
  options.clock = host::ClockKind::Real;
  host::ResetMachine(options);
  auto start = std::chrono::steady_clock::now();
  pc::DelayMs(120);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(120));
  EXPECT_GE(pc::Peek16(pc::bios::TickCount), 2);  // 55 ms a tick
}

// A front end that notes how often the machine asks it for input.
class InputCountingFrontEnd : public host::NullFrontEnd {
 public:
  void PollInput() override { ++input_polls; }
  long input_polls = 0;
};

// A program that checks the keyboard after every byte it draws: the front
// end is asked for input on the machine's time (once a millisecond), not at
// every check, and the ticks keep coming when the checks slow down after a
// fast run of them.
TEST(RealClock, KeyChecksFollowTheWallClock) {
  InputCountingFrontEnd front_end;
  host::RunOptions options;
  options.clock = host::ClockKind::Real;
  options.front_end = &front_end;
  host::ResetMachine(options);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100000; ++i) EXPECT_FALSE(pc::bios::KeyWaiting());
  const auto fast_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(front_end.input_polls, fast_ms + 2);

  // The stride the fast run built up is at most 1024 checks: the slow
  // checks reach the clock within them.
  const uint16_t ticks_before = host::BdaWord(host::bda::TickCount);
  for (int i = 0; i < 1100; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    pc::bios::KeyWaiting();
  }
  // At least 220 ms passed: three ticks or more fell due.
  EXPECT_GE(host::BdaWord(host::bda::TickCount) - ticks_before, 2);
}

// ------------------------------------------------------- Memory and ports

TEST_F(Machine, FarBlocksWrapInsideTheirSegment) {
  uint8_t bytes[32];
  for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  pc::CopyToFar(pc::FarPtr{0xFFFF, 0xFFF0}, bytes, 32);
  EXPECT_EQ(pc::Peek8(pc::FarPtr{0xFFFF, 0xFFFF}), 16);
  EXPECT_EQ(pc::Peek8(pc::FarPtr{0xFFFF, 0x0000}), 17);
  uint8_t back[32];
  pc::CopyFromFar(back, pc::FarPtr{0xFFFF, 0xFFF0}, 32);
  EXPECT_EQ(0, std::memcmp(bytes, back, 32));
  pc::Fill16Far(pc::FarPtr{0x2000, 0}, 0x0720, 3);
  pc::MoveFar(pc::FarPtr{0x2000, 2}, pc::FarPtr{0x2000, 0}, 6);  // overlapping
  EXPECT_EQ(pc::Peek16(pc::FarPtr{0x2000, 6}), 0x0720);
}

TEST_F(Machine, ProgramObjectsGetStableDmaAddresses) {
  static uint8_t ring[2048];
  static uint8_t other[16];
  uint32_t at = pc::LinearAddress(ring);
  EXPECT_EQ(pc::LinearAddress(ring + 1024), at + 1024);
  EXPECT_EQ(at % host::ObjectSlotBytes, 0u);  // never across a 64 KB page
  EXPECT_EQ(host::DmaView(at + 100, 10), ring + 100);
  uint32_t elsewhere = pc::LinearAddress(other);
  EXPECT_EQ(host::DmaView(elsewhere, 16), other);
  EXPECT_EQ(host::DmaView(at + host::ObjectSlotBytes - 4, 8), nullptr);
  // Real-mode memory is its own address.
  EXPECT_EQ(pc::LinearAddress(host::At(pc::FarPtr{0x1234, 5})), 0x12345u);
  EXPECT_EQ(host::DmaView(0x12345, 1), host::Memory() + 0x12345);
}

TEST_F(Machine, UnattachedPortsFloatAndWordsSplitIntoBytes) {
  EXPECT_EQ(pc::In8(Port(0x2F8)), 0xFF);
  pc::Out16(Port(0x3C8), 0x0005);  // write index 5, then red 0 into 3C9h
  EXPECT_EQ(pc::In8(Port(0x3C8)), 5);
  EXPECT_EQ(pc::In16(Port(0x20)) >> 8, 0xB8);  // IRR, then the master mask
}

// A second power-on leaves nothing of the run before it in any device,
// whichever file holds the device; a machine without the card leaves its
// ports floating.
TEST_F(Machine, PowerOnResetsEveryDevice) {
  pc::Out8(Port(0x21), 0x00);                  // 8259: all lines unmasked
  pc::Out8(Port(0x0A), 0x01);                  // 8237: channel 1 unmasked
  pc::Out8(Port(0x83), 0x12);                  // its page
  pc::Out8(Port(0x3C6), 0x0F);                 // PEL mask
  pc::Out8(Port(0x226), 1);                    // DSP held in reset
  Start();
  EXPECT_EQ(pc::In8(Port(0x21)), 0xB8);
  EXPECT_EQ(pc::In8(Port(0x0F)) & 0x0F, 0x0F);  // every channel masked
  EXPECT_EQ(pc::In8(Port(0x83)), 0x00);
  EXPECT_EQ(pc::In8(Port(0x3C6)), 0xFF);
  EXPECT_EQ(pc::In8(Port(0x22C)) & 0x80, 0);   // the DSP takes commands
  host::RunOptions options;
  options.sound_card = false;
  host::ResetMachine(options);
  EXPECT_EQ(pc::In8(Port(0x22E)), 0xFF);
  EXPECT_EQ(pc::In8(Port(0x226)), 0xFF);
}

TEST_F(Machine, SpeakerOnBeeps) {
  pc::Out8(Port(0x61), 0x03);
  pc::Out8(Port(0x61), 0x03);
  pc::Out8(Port(0x61), 0x00);
  pc::Out8(Port(0x61), 0x03);
  EXPECT_EQ(front_end.beeps, 2);
}

}  // namespace
