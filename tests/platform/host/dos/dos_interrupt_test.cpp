// INT 21h in register form: pointers are segment:offset into the machine's
// memory, errors come back as carry and AX.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/machine.h"
#include "tests/platform/host/dos/dos_fixture.h"

namespace {

constexpr uint16_t Data = 0x3000;  // a data segment of the program's memory

class Int21 : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.File("a1.ans");
    folder.File("LongFileName.ans");
    ASSERT_TRUE(host::MountDriveC(folder.path().c_str()));
    host::ResetDos();
  }

  uint8_t* At(uint16_t offset) { return host::At(pc::FarPtr{Data, offset}); }

  pc::Regs Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0,
                uint16_t es = 0, uint32_t esi = 0) {
    pc::Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ds = Data;
    r.es = es;
    r.esi = esi;
    r.flags = pc::Regs::CarryFlag;  // every call must set or clear it itself
    host::DosInterrupt(r);
    return r;
  }

  pc::Regs WithName(uint16_t ax, const char* name, uint16_t cx = 0) {
    std::strcpy(reinterpret_cast<char*>(At(0x100)), name);
    return Call(ax, 0, cx, 0x100);
  }

  dostest::Folder folder;
};

TEST_F(Int21, FilesThroughTheProgramsMemory) {
  pc::Regs open = WithName(0x3D00, "NOPE.ANS");
  EXPECT_TRUE(open.Carry());
  EXPECT_EQ(open.ax, pc::dos::FileNotFound);
  open = WithName(0x3D00, "LONGFI~1.ANS");
  ASSERT_FALSE(open.Carry());
  uint16_t handle = open.ax;
  EXPECT_EQ(handle, 5);
  pc::Regs read = Call(0x3F00, handle, 100, 0x200);
  ASSERT_FALSE(read.Carry());
  EXPECT_EQ(read.ax, 16);
  EXPECT_EQ(std::memcmp(At(0x200), "LongFileName.ans", 16), 0);
  pc::Regs seek = Call(0x4202, handle, 0xFFFF, 0xFFFE);  // 2 bytes before the end
  EXPECT_FALSE(seek.Carry());
  EXPECT_EQ(seek.dx, 0);
  EXPECT_EQ(seek.ax, 14);
  EXPECT_FALSE(Call(0x3E00, handle).Carry());
  pc::Regs again = Call(0x3E00, handle);
  EXPECT_TRUE(again.Carry());
  EXPECT_EQ(again.ax, 6);  // invalid handle
}

TEST_F(Int21, SearchIntoTheDta) {
  // Until 1Ah the DTA is the PSP's command tail area.
  pc::Regs first = WithName(0x4E00, "*.ANS");
  ASSERT_FALSE(first.Carry());
  EXPECT_STREQ(reinterpret_cast<char*>(host::At(pc::FarPtr{host::ProgramPsp, 0x80 + 30})),
               "A1.ANS");
  Call(0x1A00, 0, 0, 0x400);
  ASSERT_FALSE(WithName(0x4E00, "*.ANS").Carry());
  EXPECT_STREQ(reinterpret_cast<char*>(At(0x400 + 30)), "A1.ANS");
  EXPECT_EQ(At(0x400)[21], pc::dos::AttrArchive);
  ASSERT_FALSE(Call(0x4F00).Carry());
  EXPECT_STREQ(reinterpret_cast<char*>(At(0x400 + 30)), "LONGFI~1.ANS");
  pc::Regs end = Call(0x4F00);
  EXPECT_TRUE(end.Carry());
  EXPECT_EQ(end.ax, pc::dos::NoMoreFiles);
}

TEST_F(Int21, DrivesDirectoriesAndVersion) {
  EXPECT_EQ(Call(0x1900).al, 2);
  EXPECT_EQ(Call(0x0E05, 0, 0, 0x0005).al, 26);
  EXPECT_EQ(Call(0x1900).al, 2);
  pc::Regs cwd = Call(0x4700, 0, 0, 0, 0, 0x500);
  EXPECT_FALSE(cwd.Carry());
  EXPECT_EQ(cwd.ax, 0x0100);
  EXPECT_EQ(At(0x500)[0], 0);
  pc::Regs bad = Call(0x4700, 0, 0, 0x0004, 0, 0x500);
  EXPECT_TRUE(bad.Carry());
  EXPECT_EQ(bad.ax, 15);  // invalid drive
  pc::Regs cd = WithName(0x3B00, "NOPE");
  EXPECT_TRUE(cd.Carry());
  EXPECT_EQ(cd.ax, pc::dos::PathNotFound);
  EXPECT_EQ(Call(0x3000).ax, 0x0005);  // DOS 5.0
  EXPECT_EQ(Call(0x6200).bx, host::ProgramPsp);
  pc::Regs unknown = Call(0x9900);
  EXPECT_TRUE(unknown.Carry());
  EXPECT_EQ(unknown.ax, 1);
}

TEST_F(Int21, MemoryBlocks) {
  pc::Regs all = Call(0x4800, 0xFFFF);
  EXPECT_TRUE(all.Carry());
  EXPECT_EQ(all.ax, pc::dos::NotEnoughMemory);
  EXPECT_EQ(all.bx, host::DosArenaEnd - host::DosArenaStart - 1);
  pc::Regs block = Call(0x4800, 0x100);
  ASSERT_FALSE(block.Carry());
  EXPECT_EQ(block.ax, host::DosArenaStart + 1);
  pc::Regs grow = Call(0x4A00, 0xFFFF, 0, 0, block.ax);
  EXPECT_TRUE(grow.Carry());
  EXPECT_EQ(grow.bx, all.bx);
  EXPECT_FALSE(Call(0x4A00, 0x10, 0, 0, block.ax).Carry());
  EXPECT_FALSE(Call(0x4900, 0, 0, 0, block.ax).Carry());
  pc::Regs bad = Call(0x4900, 0, 0, 0, static_cast<uint16_t>(block.ax + 1));
  EXPECT_TRUE(bad.Carry());
  EXPECT_EQ(bad.ax, 9);
  // The program shrinks its own block (its PSP's) as a DOS program does.
  EXPECT_FALSE(Call(0x4A00, 0x10, 0, 0, host::ProgramPsp).Carry());
}

// Keeps what the program writes to standard output.
class CapturingFrontEnd : public host::NullFrontEnd {
 public:
  void StandardOutput(const char* bytes, size_t count) override { out.append(bytes, count); }
  std::string out;
};

TEST_F(Int21, PrintStringAndStandardHandles) {
  CapturingFrontEnd front_end;
  host::RunOptions options;
  options.front_end = &front_end;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  host::ResetDos();
  std::strcpy(reinterpret_cast<char*>(At(0x100)), "Hello.\n\r$ not this");
  EXPECT_EQ(Call(0x0900, 0, 0, 0x100).al, '$');
  EXPECT_EQ(Call(0x4000, 1, 3, 0x100).ax, 3);  // handle 1: standard output
  EXPECT_EQ(Call(0x4000, 2, 2, 0x100).ax, 2);  // handle 2 too
  EXPECT_EQ(Call(0x4000, 4, 2, 0x100).ax, 2);  // PRN takes it and prints nothing
  pc::dos::PrintString("typed$");
  EXPECT_EQ(front_end.out, "Hello.\n\rHelHetyped");
  host::ResetMachine(host::RunOptions{});
}

int exit_actions_run = 0;

TEST_F(Int21, TerminateEndsTheRunWithTheCode) {
  exit_actions_run = 0;
  int code = host::RunInMachine([] {
    pc::Regs r{};
    r.ax = 0x4C07;
    host::DosInterrupt(r);
    exit_actions_run = 100;  // not reached
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(exit_actions_run, 0);
}

}  // namespace
