// RIG.EXE: runs one program under a script in DOSBox and records the run.
//
//   RIG.EXE D:\SCRIPT.BIN
//
// The compiled script (tests/rig/README.md) names the program, its command
// tail, the results folder, the timeout and the steps. The helper hooks
// INT 16h (the steps happen at the program's keyboard polls that find the
// BIOS ring empty) and INT 08h (the timeout), runs the program with its
// standard output in STDOUT.TXT, puts the machine back, and then writes
// NAME.SNP per snapshot, EXIT.TXT, and RIG.ERR if anything went wrong.
// Snapshots are kept in memory during the run (the program may be inside
// DOS when it polls the keyboard): in an extended memory block when an XMS
// driver is there, else in a DOS memory block, which the program then
// cannot have.
#include <cstddef>
#include <cstdint>

#include "platform/dos/runtime.h"
#include "platform/pc.h"

// The entries in rig_entries.S.
DOS_ASM_ENTRY void rig_keyboard_entry();
DOS_ASM_ENTRY void rig_timer_entry();
DOS_ASM_ENTRY uint32_t rig_exec(const char* path, const void* parameter_block);
DOS_ASM_ENTRY void rig_keyboard_poll(uint32_t function);
DOS_ASM_ENTRY void rig_far_call(uint32_t target, pc::Regs* regs);
extern "C" char rig_code_data[];  // in the code segment
extern "C" char __stack_top[];    // linker: the top of DGROUP

namespace {

using pc::FarPtr;
using pc::Port;

// ------------------------------------------------------ The compiled script
struct ScriptHeader {
  char magic[4];  // "RIGS"
  uint8_t version;  // 1
  uint8_t reserved;
  uint16_t timeout_ticks;
  uint16_t pool_kb;
  uint16_t step_count;
  char program[80];  // NUL-terminated DOS path
  char tail[80];     // the command tail's text, NUL-terminated
  char out[64];      // results folder with its final '\', NUL-terminated
  uint8_t unused[20];
} __attribute__((packed));
static_assert(sizeof(ScriptHeader) == 256);

enum class StepKind : uint8_t { Snap = 1, Key = 2, Break = 3, Polls = 4 };

struct Step {
  StepKind kind;
  uint8_t reserved;
  uint16_t code;   // Key
  uint32_t count;  // Polls
  char name[8];    // Snap, NUL-padded
} __attribute__((packed));
static_assert(sizeof(Step) == 16);

// rig_code_data in rig_entries.S.
struct RigCodeData {
  uint32_t old_keyboard;
  uint32_t old_timer;
  uint32_t indos;  // offset, segment
  uint32_t saved_esp;
  uint16_t saved_ss;
  uint16_t ticks_left;
  uint8_t armed;
  uint8_t timed_out;
  uint8_t busy;
  uint8_t reserved;
  uint32_t exec_esp;
  uint16_t exec_ss;
  uint16_t reserved2;
} __attribute__((packed));
static_assert(sizeof(RigCodeData) == 32);

struct ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tail_offset, tail_segment;
  uint16_t fcb1_offset, fcb1_segment;
  uint16_t fcb2_offset, fcb2_segment;
} __attribute__((packed));

// XMS function 0Bh: move between extended memory blocks and conventional
// memory (handle 0, offset = segment:offset).
struct XmsMove {
  uint32_t bytes;  // even
  uint16_t from_handle;
  uint32_t from_offset;
  uint16_t to_handle;
  uint32_t to_offset;
} __attribute__((packed));

constexpr uint16_t MaxSteps = 1536;
// Conventional memory is what the program runs in: a pool there is capped.
constexpr uint16_t MaxConventionalPoolKb = 256;
constexpr uint16_t BounceBytes = 0x8000;
constexpr uint8_t MaxSnapshots = 64;

struct Snapshot {
  char name[9];
  uint32_t start;  // in the pool
  uint32_t bytes;
};

struct RigState {
  ScriptHeader header;
  Step steps[MaxSteps];
  uint16_t next_step;
  uint32_t polls_to_skip;

  bool pool_in_xms;
  uint32_t xms_entry;
  uint16_t xms_handle;
  XmsMove move;
  uint16_t pool_segment;  // conventional pool, or the bounce buffer for XMS
  uint32_t pool_bytes;
  uint32_t pool_used;
  bool pool_full;
  Snapshot snapshots[MaxSnapshots];
  uint8_t snapshot_count;
  uint8_t snapshot_header[16];
  uint8_t dac[768];

  uint8_t vectors[1024];  // the interrupt table before the run
  uint8_t pic_master_mask;
  uint8_t pic_slave_mask;
  char left[256 * 9 + 64];  // LEFT.TXT: what the program did not put back
  uint16_t left_length;

  ExecBlock exec;
  char tail[128];
  uint8_t fcb[2][16];
  char path[96];
  char error[120];
};

RigState Rig;


constexpr uint16_t Bios = pc::bios::DataSegment;
constexpr uint16_t RingHead = 0x1A, RingTail = 0x1C, RingStart = 0x80, RingEnd = 0x82;

// ------------------------------------------------------------ Small helpers
FarPtr CodeData(size_t field) {
  return FarPtr{dos_runtime::CodeSegment(),
                static_cast<uint16_t>(dos_runtime::Offset(rig_code_data) + field)};
}

template <typename Entry>
uint32_t FarPointerOf(Entry* entry) {
  return static_cast<uint32_t>(dos_runtime::CodeSegment()) << 16 |
         static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry));
}

char* Append(char* to, const char* text) {
  while (*text != 0) *to++ = *text++;
  *to = 0;
  return to;
}

char* AppendNumber(char* to, uint32_t value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *to++ = digits[--n];
  *to = 0;
  return to;
}

char* AppendHex2(char* to, uint8_t value) {
  constexpr char Digits[] = "0123456789ABCDEF";
  *to++ = Digits[value >> 4];
  *to++ = Digits[value & 15];
  *to = 0;
  return to;
}

void SetError(const char* what, uint32_t number) {
  if (Rig.error[0] != 0) return;  // the first fault is the one that matters
  char* at = Append(Rig.error, what);
  at = Append(at, ": ");
  AppendNumber(at, number);
}

// The results folder's file `name` (+ `extension`) in Rig.path.
const char* OutPath(const char* name, const char* extension) {
  char* at = Append(Rig.path, Rig.header.out);
  at = Append(at, name);
  Append(at, extension);
  return Rig.path;
}

pc::dos::Result WriteFar(uint16_t handle, FarPtr from, uint16_t bytes) {
  pc::Regs r{};
  r.ah = 0x40;
  r.bx = handle;
  r.cx = bytes;
  r.ds = from.segment;
  r.dx = from.offset;
  pc::Interrupt(0x21, r);
  if (r.Carry()) return pc::dos::Result{0, r.ax};
  return pc::dos::Result{r.ax, 0};
}

bool WriteNearFile(const char* path, const void* bytes, uint16_t count) {
  pc::dos::Result file = pc::dos::Create(path, 0);
  if (!file.Ok()) return false;
  auto handle = static_cast<uint16_t>(file.value);
  pc::dos::Result written = pc::dos::Write(handle, bytes, count);
  pc::dos::Close(handle);
  return written.Ok() && written.value == count;
}

// ------------------------------------------------------------ The BIOS ring
uint16_t NextSlot(uint16_t slot) {
  slot = static_cast<uint16_t>(slot + 2);
  return slot >= pc::Peek16(FarPtr{Bios, RingEnd}) ? pc::Peek16(FarPtr{Bios, RingStart}) : slot;
}

bool RingEmpty() {
  return pc::Peek16(FarPtr{Bios, RingHead}) == pc::Peek16(FarPtr{Bios, RingTail});
}

// As the keyboard interrupt stores a key: a full ring drops it.
void PushKey(uint16_t code) {
  uint16_t tail = pc::Peek16(FarPtr{Bios, RingTail});
  uint16_t next = NextSlot(tail);
  if (next == pc::Peek16(FarPtr{Bios, RingHead})) return;
  pc::Poke16(FarPtr{Bios, tail}, code);
  pc::Poke16(FarPtr{Bios, RingTail}, next);
}

// Ctrl-Break as the BIOS keyboard handler gives it: the ring emptied, bit 7
// of 0040:0071 set, INT 1Bh through its vector, then a 0000h key.
void BreakKey() {
  uint16_t start = pc::Peek16(FarPtr{Bios, RingStart});
  pc::Poke16(FarPtr{Bios, RingHead}, start);
  pc::Poke16(FarPtr{Bios, RingTail}, start);
  FarPtr flag{Bios, 0x71};
  pc::Poke8(flag, static_cast<uint8_t>(pc::Peek8(flag) | 0x80));
  pc::Regs r{};
  pc::Interrupt(0x1B, r);
  PushKey(0x0000);
}

// --------------------------------------------------------------- Snapshots
FarPtr PoolAt(uint32_t position) {
  return FarPtr{static_cast<uint16_t>(Rig.pool_segment + (position >> 4)),
                static_cast<uint16_t>(position & 15)};
}

FarPtr Near(const void* object) {
  return FarPtr{dos_runtime::DataSegment(), dos_runtime::Offset(object)};
}

uint32_t XmsAddress(FarPtr at) { return static_cast<uint32_t>(at.segment) << 16 | at.offset; }

bool XmsCall(pc::Regs& r) {
  rig_far_call(Rig.xms_entry, &r);
  return r.ax == 1;
}

bool XmsMoveBlock() {
  pc::Regs r{};
  r.ah = 0x0B;
  r.ds = dos_runtime::DataSegment();
  r.esi = dos_runtime::Offset(&Rig.move);
  return XmsCall(r);
}

// Conventional memory into the pool at `position` (`bytes` even).
bool PoolStore(uint32_t position, FarPtr from, uint16_t bytes) {
  if (bytes == 0) return true;
  if (!Rig.pool_in_xms) {
    pc::MoveFar(PoolAt(position), from, bytes);
    return true;
  }
  Rig.move = XmsMove{bytes, 0, XmsAddress(from), Rig.xms_handle, position};
  return XmsMoveBlock();
}

// Where `bytes` of the pool from `position` can be read in conventional
// memory: the pool itself, or the bounce buffer they were copied into.
bool PoolView(uint32_t position, uint16_t bytes, FarPtr& view) {
  if (!Rig.pool_in_xms) {
    view = PoolAt(position);
    return true;
  }
  view = FarPtr{Rig.pool_segment, 0};
  Rig.move = XmsMove{static_cast<uint32_t>((bytes + 1) & ~1), Rig.xms_handle, position, 0,
                     XmsAddress(view)};
  return XmsMoveBlock();
}

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// The machine as it is now, in the snapshot format, into the pool.
void TakeSnapshot(const char* name) {
  uint8_t mode = pc::Peek8(FarPtr{Bios, 0x49});
  bool graphics = mode == 0x13;
  uint8_t columns = pc::Peek8(FarPtr{Bios, 0x4A});
  uint8_t rows = graphics ? 25 : static_cast<uint8_t>(pc::Peek8(FarPtr{Bios, 0x84}) + 1);
  uint16_t cursor = pc::Peek16(FarPtr{Bios, 0x50});
  uint16_t text_bytes = graphics ? 0 : static_cast<uint16_t>(rows * columns * 2);
  uint32_t frame_bytes = graphics ? 64000 : 0;
  uint32_t total = 16 + text_bytes + 768 + frame_bytes;
  if (Rig.snapshot_count >= MaxSnapshots || Rig.pool_used + total > Rig.pool_bytes) {
    Rig.pool_full = true;
    return;
  }
  Snapshot& snapshot = Rig.snapshots[Rig.snapshot_count++];
  for (int i = 0; i < 8; ++i) snapshot.name[i] = name[i];
  snapshot.name[8] = 0;
  snapshot.start = Rig.pool_used;
  snapshot.bytes = total;

  uint8_t* h = Rig.snapshot_header;
  h[0] = 'S', h[1] = 'N', h[2] = 'A', h[3] = 'P', h[4] = 1;
  h[5] = mode, h[6] = columns, h[7] = rows;
  h[8] = static_cast<uint8_t>(cursor);       // column
  h[9] = static_cast<uint8_t>(cursor >> 8);  // row
  Put16(h + 10, pc::Peek16(FarPtr{Bios, 0x60}));
  Put16(h + 12, text_bytes);
  Put16(h + 14, graphics ? 0x0003 : 0x0001);  // DAC follows; frame follows
  uint32_t at = Rig.pool_used;
  bool ok = PoolStore(at, Near(h), 16);
  at += 16;
  FarPtr page{static_cast<uint16_t>(mode == 7 ? 0xB000 : 0xB800), 0};
  ok = PoolStore(at, page, text_bytes) && ok;
  at += text_bytes;
  pc::Out8(pc::ports::DacReadIndex, 0);
  for (uint8_t& value : Rig.dac) value = pc::In8(pc::ports::DacData);
  ok = PoolStore(at, Near(Rig.dac), sizeof Rig.dac) && ok;
  at += sizeof Rig.dac;
  if (graphics) ok = PoolStore(at, FarPtr{0xA000, 0}, 64000) && ok;
  if (!ok) Rig.pool_full = true;  // reported after the run
  Rig.pool_used += (total + 15) & ~uint32_t{15};
}

// ------------------------------------------------------------------- Steps
bool StepsLeft() { return Rig.next_step < Rig.header.step_count || Rig.polls_to_skip > 0; }

// One empty poll: the steps up to the next one that gives the program
// something (a key, a break) or lets polls pass.
void TakeSteps() {
  if (Rig.polls_to_skip > 0) {
    --Rig.polls_to_skip;
    return;
  }
  while (Rig.next_step < Rig.header.step_count) {
    const Step& step = Rig.steps[Rig.next_step++];
    switch (step.kind) {
      case StepKind::Snap:
        TakeSnapshot(step.name);
        continue;  // more steps at the same poll
      case StepKind::Key:
        PushKey(step.code);
        return;
      case StepKind::Break:
        BreakKey();
        return;
      case StepKind::Polls:
        if (step.count == 0) continue;
        Rig.polls_to_skip = step.count - 1;  // this poll is the first of them
        return;
    }
  }
}

// After a normal end: the snapshots the script asks for next show the
// screen the program left.
void TakeSnapsAtEnd() {
  while (Rig.next_step < Rig.header.step_count &&
         Rig.steps[Rig.next_step].kind == StepKind::Snap) {
    TakeSnapshot(Rig.steps[Rig.next_step++].name);
  }
}

// --------------------------------------------------------------- The run
bool LoadScript() {
  // The command tail: " D:\SCRIPT.BIN\r".
  uint16_t psp = pc::dos::PspSegment();
  uint8_t length = pc::Peek8(FarPtr{psp, 0x80});
  char* name = Rig.path;
  for (uint16_t i = 0; i < length && i < sizeof Rig.path - 1; ++i) {
    char c = static_cast<char>(pc::Peek8(FarPtr{psp, static_cast<uint16_t>(0x81 + i)}));
    if (c == '\r') break;
    if (c == ' ' && name == Rig.path) continue;
    if (c == ' ') break;
    *name++ = c;
  }
  *name = 0;
  pc::dos::Result file = pc::dos::Open(Rig.path, 0);
  if (!file.Ok()) {
    pc::dos::PrintString("RIG: cannot open the script\r\n$");
    return false;
  }
  auto handle = static_cast<uint16_t>(file.value);
  pc::dos::Result got = pc::dos::Read(handle, &Rig.header, sizeof Rig.header);
  bool ok = got.Ok() && got.value == sizeof Rig.header && Rig.header.magic[0] == 'R' &&
            Rig.header.magic[1] == 'I' && Rig.header.magic[2] == 'G' &&
            Rig.header.magic[3] == 'S' && Rig.header.version == 1 &&
            Rig.header.step_count <= MaxSteps;
  if (ok) {
    auto bytes = static_cast<uint16_t>(Rig.header.step_count * sizeof(Step));
    got = pc::dos::Read(handle, Rig.steps, bytes);
    ok = got.Ok() && got.value == bytes;
  }
  pc::dos::Close(handle);
  Rig.header.program[sizeof Rig.header.program - 1] = 0;
  Rig.header.tail[sizeof Rig.header.tail - 1] = 0;
  Rig.header.out[sizeof Rig.header.out - 1] = 0;
  if (!ok) pc::dos::PrintString("RIG: the script is not a compiled rig script\r\n$");
  return ok;
}

bool AllocateXmsPool(uint16_t kb) {
  pc::Regs r{};
  r.ax = 0x4300;  // an XMS driver answers 80h
  pc::Interrupt(0x2F, r);
  if (r.al != 0x80) return false;
  r = pc::Regs{};
  r.ax = 0x4310;  // its entry point in ES:BX
  pc::Interrupt(0x2F, r);
  Rig.xms_entry = static_cast<uint32_t>(r.es) << 16 | r.bx;
  r = pc::Regs{};
  r.ah = 0x09;  // allocate DX KB
  r.dx = kb;
  if (!XmsCall(r)) return false;
  Rig.xms_handle = r.dx;
  Rig.pool_in_xms = true;
  Rig.pool_bytes = static_cast<uint32_t>(kb) * 1024;
  return true;
}

bool PrepareMemory() {
  // Keep only our own image (PSP to the top of DGROUP), so the program and
  // the pool get the rest.
  uint16_t psp = pc::dos::PspSegment();
  uint16_t top = static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__stack_top) + 15) >> 4);
  auto own = static_cast<uint16_t>(dos_runtime::DataSegment() - psp + top);
  pc::dos::Result shrunk = pc::dos::Resize(psp, own);
  if (!shrunk.Ok()) {
    SetError("shrinking the helper's memory failed, DOS error", shrunk.error);
    return false;
  }
  uint16_t kb = Rig.header.pool_kb == 0 ? 1 : Rig.header.pool_kb;
  if (AllocateXmsPool(kb)) return true;
  if (kb > MaxConventionalPoolKb) kb = MaxConventionalPoolKb;
  auto paragraphs = static_cast<uint16_t>(kb * 64);
  pc::dos::Result pool = pc::dos::Allocate(paragraphs);
  if (!pool.Ok()) {
    SetError("no memory for the snapshot pool; paragraphs free", pool.value);
    return false;
  }
  Rig.pool_segment = static_cast<uint16_t>(pool.value);
  Rig.pool_bytes = static_cast<uint32_t>(paragraphs) << 4;
  return true;
}

// After the run: the XMS pool's bounce buffer for writing the files.
bool AllocateBounceBuffer() {
  if (!Rig.pool_in_xms) return true;
  pc::dos::Result block = pc::dos::Allocate(BounceBytes / 16);
  if (!block.Ok()) {
    SetError("no memory to write the snapshots; paragraphs free", block.value);
    return false;
  }
  Rig.pool_segment = static_cast<uint16_t>(block.value);
  return true;
}

void FreeXmsPool() {
  if (!Rig.pool_in_xms) return;
  pc::Regs r{};
  r.ah = 0x0A;
  r.dx = Rig.xms_handle;
  XmsCall(r);
  Rig.pool_in_xms = false;
}

void HookInterrupts() {
  pc::Regs r{};
  r.ah = 0x34;  // the InDOS flag's address in ES:BX
  pc::Interrupt(0x21, r);
  RigCodeData data{};
  data.indos = static_cast<uint32_t>(r.es) << 16 | r.bx;
  data.ticks_left = Rig.header.timeout_ticks == 0 ? 1 : Rig.header.timeout_ticks;
  data.armed = 1;
  pc::CopyFromFar(Rig.vectors, FarPtr{0, 0}, sizeof Rig.vectors);
  Rig.pic_master_mask = pc::In8(pc::ports::PicMasterMask);
  Rig.pic_slave_mask = pc::In8(pc::ports::PicSlaveMask);
  pc::DisableInterrupts();
  data.old_keyboard = pc::GetVector(0x16).value;
  data.old_timer = pc::GetVector(0x08).value;
  pc::CopyToFar(CodeData(0), &data, sizeof data);
  pc::SetVector(0x16, pc::Vector{FarPointerOf(rig_keyboard_entry)});
  pc::SetVector(0x08, pc::Vector{FarPointerOf(rig_timer_entry)});
  pc::EnableInterrupts();
}

// What a program that ended by itself left changed, for LEFT.TXT: each
// vector not as before the run ("INT 0Fh"; the rig's own two must still
// enter the rig; 22h-24h are DOS's, put back from the PSP), and each PIC
// mask ("PIC 21h: FEh, was B8h").
void NoteLeftovers() {
  char* at = Rig.left;
  for (uint16_t v = 0; v < 256; ++v) {
    if (v >= 0x22 && v <= 0x24) continue;
    uint32_t before = 0;
    for (int i = 3; i >= 0; --i) before = before << 8 | Rig.vectors[v * 4 + i];
    if (v == 0x16) before = FarPointerOf(rig_keyboard_entry);
    if (v == 0x08) before = FarPointerOf(rig_timer_entry);
    if (pc::GetVector(static_cast<uint8_t>(v)).value == before) continue;
    at = Append(at, "INT ");
    at = AppendHex2(at, static_cast<uint8_t>(v));
    at = Append(at, "h\r\n");
  }
  const struct {
    Port port;
    uint8_t before;
    const char* name;
  } masks[] = {{pc::ports::PicMasterMask, Rig.pic_master_mask, "PIC 21h: "},
               {pc::ports::PicSlaveMask, Rig.pic_slave_mask, "PIC A1h: "}};
  for (const auto& mask : masks) {
    const uint8_t now = pc::In8(mask.port);
    if (now == mask.before) continue;
    at = AppendHex2(Append(at, mask.name), now);
    at = AppendHex2(Append(at, "h, was "), mask.before);
    at = Append(at, "h\r\n");
  }
  Rig.left_length = static_cast<uint16_t>(at - Rig.left);
}

// Whatever the program left behind: its vectors, the PIC masks, the PIT.
void RestoreMachine() {
  pc::DisableInterrupts();
  pc::Poke8(CodeData(offsetof(RigCodeData, armed)), 0);
  pc::CopyToFar(FarPtr{0, 0}, Rig.vectors, sizeof Rig.vectors);
  pc::Out8(pc::ports::PicMasterMask, Rig.pic_master_mask);
  pc::Out8(pc::ports::PicSlaveMask, Rig.pic_slave_mask);
  pc::Out8(pc::ports::PitCommand, 0x36);  // channel 0, low then high byte, mode 3
  pc::Out8(pc::ports::PitChannel0, 0);    // divisor 65536: 18.2 Hz
  pc::Out8(pc::ports::PitChannel0, 0);
  pc::EnableInterrupts();
}

// Standard output into STDOUT.TXT for the run: a duplicate keeps ours.
int RedirectStandardOutput() {
  pc::dos::Result file = pc::dos::Create(OutPath("STDOUT", ".TXT"), 0);
  if (!file.Ok()) {
    SetError("cannot create STDOUT.TXT, DOS error", file.error);
    return -1;
  }
  pc::Regs r{};
  r.ah = 0x45;  // duplicate handle 1
  r.bx = 1;
  pc::Interrupt(0x21, r);
  if (r.Carry()) {
    SetError("cannot duplicate standard output, DOS error", r.ax);
    return -1;
  }
  int saved = r.ax;
  r = pc::Regs{};
  r.ah = 0x46;  // handle 1 := the file
  r.bx = static_cast<uint16_t>(file.value);
  r.cx = 1;
  pc::Interrupt(0x21, r);
  pc::dos::Close(static_cast<uint16_t>(file.value));
  return saved;
}

void RestoreStandardOutput(int saved) {
  if (saved < 0) return;
  pc::Regs r{};
  r.ah = 0x46;
  r.bx = static_cast<uint16_t>(saved);
  r.cx = 1;
  pc::Interrupt(0x21, r);
  pc::dos::Close(static_cast<uint16_t>(saved));
}

// Returns the exit code, or -1 on a timeout, or -2 if the exec failed.
int RunProgram() {
  char* tail = Rig.tail + 1;
  uint8_t length = 0;
  if (Rig.header.tail[0] != 0) {
    *tail++ = ' ';
    ++length;
  }
  for (const char* c = Rig.header.tail; *c != 0 && length < 125; ++c, ++length) *tail++ = *c;
  *tail = '\r';
  Rig.tail[0] = static_cast<char>(length);
  for (auto& fcb : Rig.fcb) {
    fcb[0] = 0;
    for (int i = 1; i < 12; ++i) fcb[i] = ' ';
  }
  uint16_t ds = dos_runtime::DataSegment();
  Rig.exec = ExecBlock{0,
                       dos_runtime::Offset(Rig.tail), ds,
                       dos_runtime::Offset(Rig.fcb[0]), ds,
                       dos_runtime::Offset(Rig.fcb[1]), ds};

  int saved_output = RedirectStandardOutput();
  if (saved_output < 0) return -2;
  HookInterrupts();
  uint32_t error = rig_exec(Rig.header.program, &Rig.exec);
  const bool timed_out = pc::Peek8(CodeData(offsetof(RigCodeData, timed_out))) != 0;
  if (error == 0 && !timed_out) NoteLeftovers();
  RestoreMachine();
  RestoreStandardOutput(saved_output);
  if (error != 0) {
    SetError("the program did not start, DOS error", error);
    return -2;
  }
  if (timed_out) return -1;
  pc::Regs r{};
  r.ah = 0x4D;  // the child's exit code in AL
  pc::Interrupt(0x21, r);
  return r.al;
}

void WriteSnapshots() {
  for (uint8_t i = 0; i < Rig.snapshot_count; ++i) {
    const Snapshot& snapshot = Rig.snapshots[i];
    pc::dos::Result file = pc::dos::Create(OutPath(snapshot.name, ".SNP"), 0);
    if (!file.Ok()) {
      SetError("cannot create a snapshot file, DOS error", file.error);
      return;
    }
    auto handle = static_cast<uint16_t>(file.value);
    uint32_t done = 0;
    while (done < snapshot.bytes) {
      uint32_t chunk = snapshot.bytes - done;
      if (chunk > BounceBytes) chunk = BounceBytes;
      FarPtr view{};
      if (!PoolView(snapshot.start + done, static_cast<uint16_t>(chunk), view)) {
        SetError("reading back the snapshot pool failed", done);
        break;
      }
      pc::dos::Result written = WriteFar(handle, view, static_cast<uint16_t>(chunk));
      if (!written.Ok() || written.value != chunk) {
        SetError("writing a snapshot failed, DOS error", written.error);
        break;
      }
      done += chunk;
    }
    pc::dos::Close(handle);
  }
  if (Rig.pool_full) {
    SetError("snapshots did not fit the pool (--pool-kb); stored", Rig.snapshot_count);
  }
}

void WriteExit(int code) {
  char text[12];
  char* at = code == -1 ? Append(text, "timeout") : AppendNumber(text, static_cast<uint32_t>(code));
  *at++ = '\n';
  if (!WriteNearFile(OutPath("EXIT", ".TXT"), text, static_cast<uint16_t>(at - text))) {
    SetError("cannot write EXIT.TXT", 0);
  }
}

}  // namespace

void rig_keyboard_poll(uint32_t function) {
  // A waiting read (00h, 10h) polls again at once until a key comes or the
  // script has nothing left to give.
  bool waits = function == 0x00 || function == 0x10;
  TakeSteps();
  while (waits && RingEmpty() && StepsLeft()) TakeSteps();
}

void pc::ProgramMain() {
  if (!LoadScript()) pc::Exit(2);
  int code = -2;
  if (PrepareMemory()) code = RunProgram();
  if (code >= 0) TakeSnapsAtEnd();
  if (code != -2) {
    if (AllocateBounceBuffer()) WriteSnapshots();
    WriteExit(code);
    if (Rig.left_length != 0 &&
        !WriteNearFile(OutPath("LEFT", ".TXT"), Rig.left, Rig.left_length)) {
      SetError("cannot write LEFT.TXT", 0);
    }
  }
  FreeXmsPool();
  if (Rig.error[0] != 0) {
    char* at = Rig.error;
    while (*at != 0) ++at;
    *at++ = '\r';
    *at++ = '\n';
    WriteNearFile(OutPath("RIG", ".ERR"), Rig.error, static_cast<uint16_t>(at - Rig.error));
    pc::Exit(1);
  }
  pc::Exit(0);
}
