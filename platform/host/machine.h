// The virtual PC: memory, devices, BIOS, clock and the run of one program.
//
// The programs see this machine only through platform/pc.h. This header is
// the host side of it: what the front ends, the virtual DOS (dos_*.cpp),
// the device models and the tests use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host/devices/sound_blaster.h"
#include "platform/host/front_end.h"
#include "platform/pc.h"

namespace host {

// ------------------------------------------------------------------ Memory
// 1 MB + 64 KB, so that every segment:offset (up to FFFF:FFFF) is in bounds.
constexpr uint32_t MemoryBytes = 0x110000;
// The machine's memory itself; reached through Memory(), inline, because
// the BIOS calls a program makes after every byte it draws read it.
extern uint8_t memory_bytes[MemoryBytes];
inline uint8_t* Memory() { return memory_bytes; }

inline uint8_t* At(pc::FarPtr at) { return Memory() + at.Linear(); }

// BIOS data area fields, as offsets into segment 0040h.
namespace bda {
constexpr uint16_t Segment = 0x0040;
constexpr uint16_t KeyboardFlags = 0x0017;    // shift state
constexpr uint16_t KeyboardHead = 0x001A;     // word: offset of the next key
constexpr uint16_t KeyboardTail = 0x001C;     // word: offset of the next free slot
constexpr uint16_t KeyboardBuffer = 0x001E;   // 16 words, 001E..003D
constexpr uint16_t VideoMode = 0x0049;        // byte
constexpr uint16_t Columns = 0x004A;          // word
constexpr uint16_t PageBytes = 0x004C;        // word: bytes of one page
constexpr uint16_t PageStart = 0x004E;        // word: offset of the active page
constexpr uint16_t CursorPositions = 0x0050;  // 8 words: column low, row high
constexpr uint16_t CursorShape = 0x0060;      // word: end line low, start line high
constexpr uint16_t ActivePage = 0x0062;       // byte
constexpr uint16_t CrtcPort = 0x0063;         // word: 3D4h colour, 3B4h mono
constexpr uint16_t ModeControl = 0x0065;      // byte: CGA mode register copy
constexpr uint16_t Palette = 0x0066;          // byte: CGA palette register copy
constexpr uint16_t TickCount = 0x006C;        // dword, 18.2 per second
constexpr uint16_t TickRollover = 0x0070;     // byte: midnight passed
constexpr uint16_t BreakFlag = 0x0071;        // byte: bit 7 = Ctrl-Break seen
constexpr uint16_t BufferStart = 0x0080;      // word: 001Eh
constexpr uint16_t BufferEnd = 0x0082;        // word: 003Eh
constexpr uint16_t RowsMinus1 = 0x0084;       // byte
constexpr uint16_t CharHeight = 0x0085;       // word: scan lines per character
constexpr uint16_t EgaInfo = 0x0087;          // byte
constexpr uint16_t EgaSwitches = 0x0088;      // byte
constexpr uint16_t VgaFlags = 0x0089;         // byte
constexpr uint16_t DisplayCombination = 0x008A;  // byte: index of the DCC entry
}  // namespace bda

inline uint8_t BdaByte(uint16_t offset) { return memory_bytes[0x400 + offset]; }
inline uint16_t BdaWord(uint16_t offset) {
  return static_cast<uint16_t>(memory_bytes[0x400 + offset] | memory_bytes[0x401 + offset] << 8);
}
inline void SetBdaByte(uint16_t offset, uint8_t value) { memory_bytes[0x400 + offset] = value; }
inline void SetBdaWord(uint16_t offset, uint16_t value) {
  memory_bytes[0x400 + offset] = static_cast<uint8_t>(value);
  memory_bytes[0x401 + offset] = static_cast<uint8_t>(value >> 8);
}

// The memory the virtual DOS hands out (INT 21h 48h/49h/4Ah): the program's
// PSP sits at ProgramPsp, its 256 bytes end where the arena starts, and the
// arena runs up to (not including) DosArenaEnd, the start of video memory.
constexpr uint16_t ProgramPsp = 0x0800;
constexpr uint16_t DosArenaStart = 0x0810;
constexpr uint16_t DosArenaEnd = 0xA000;

// Program objects seen by DMA. pc::LinearAddress maps a program object (it
// lives in host memory, not in the array above) into a window of 64 KB
// slots above the real-mode memory but inside the 16 MB a DMA controller
// reaches. A pointer within 64 KB above an object already mapped shares
// that object's slot, so addresses inside one object stay consistent.
constexpr uint32_t ObjectWindowBase = 0x200000;
constexpr uint32_t ObjectSlotBytes = 0x10000;
constexpr uint32_t ObjectSlots = 16;

// What a DMA transfer of `bytes` at physical `linear` reads or writes: the
// real-mode memory below MemoryBytes, or a mapped program object. nullptr
// when the range is neither (or crosses the end of its area).
uint8_t* DmaView(uint32_t linear, uint32_t bytes);

// -------------------------------------------------------------------- Ports
// A device model on a range of I/O ports. Ports nobody attached read FFh
// and ignore writes, as on an ISA bus.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
};

// Later attachments of the same port replace earlier ones. ResetMachine
// clears the bus, and each device attaches its ports at power-on.
void AttachPorts(uint16_t first, uint16_t count, PortDevice& device);

// -------------------------------------------------------------------- Clock
enum class ClockKind : uint8_t {
  Real,     // time passes as on the wall clock: for a person
  Virtual,  // time passes only when the program waits: for tests
};

// The pace of a program's own work on the wall clock. The host runs a
// program's code far faster than a PC, so a program that works flat out
// (the viewer showing a file at Fast) would be done at once. With a pace,
// the services such work calls cost the time they take on the PC imitated
// and the machine sleeps it off, as DOSBox runs a program at so many
// cycles a millisecond. Waits (retrace, timer, delays, key reads) are real
// time anyway and cost nothing more.
struct Pace {
  uint32_t key_check_ns = 0;    // an INT 16h key check that finds no key
  uint32_t cursor_move_ns = 0;  // INT 10h 02h, the cursor placed
  uint32_t far_byte_ns = 0;     // each byte a far move or fill writes
};
// As fast as the host can.
constexpr Pace FullSpeed{};
// As DOSBox 0.74 at its default CPU setting (cycles=auto: 3000 cycles a
// millisecond for a real-mode program), measured with the viewer's DOS
// build at Fast: a byte of an escape sequence 68 us (its key check and
// the interpreter's work), a character 40 us more (its cell and the
// cursor), a scroll of the 80x25 screen 1.1 ms (4000 bytes moved and
// filled).
constexpr Pace DosboxDefaultCpu{68'000, 40'000, 274};
// A serial line or modem of `bps` bits a second, 8N1: ten bits a character,
// each shown when it has come in (the program's key check after each).
constexpr Pace SerialLine(uint32_t bps) {
  return Pace{static_cast<uint32_t>(10'000'000'000ull / (bps ? bps : 1)), 0, 0};
}

// Machine time since power-on, in nanoseconds.
uint64_t NowNs();

// The program waits. On the virtual clock time moves on by `cost_us`; on the
// real clock nothing is added (the wall clock moves by itself). Then Idle.
// What each wait costs on the virtual clock:
constexpr uint32_t StatusReadCostUs = 2;      // a read of 3DAh / 3BAh or of a timer count
constexpr uint32_t EmptyKeyCheckCostUs = 1000;  // INT 16h 01h/11h, nothing waiting
constexpr uint32_t KeyWaitStepCostUs = 1000;  // one round of INT 16h 00h/10h waiting
constexpr uint32_t TickReadCostUs = 1000;     // a Peek of the BIOS tick count
constexpr uint32_t CardReadCostUs = 1;        // a read of a sound card port: one ISA cycle
void Wait(uint32_t cost_us);

// Called by every wait: delivers the timer tick and other due interrupts,
// and gives the front end its chance to present and to deliver keys.
void Idle();

// Hardware interrupt request on line `irq` (0-15) through the two 8259s.
// Delivered to its vector (08h+irq, 70h+irq-8) when unmasked, nothing of
// higher priority is in service and the program's IF is set.
void RaiseIrq(uint8_t irq);

// ---------------------------------------------------------------- Keyboard
// Puts a BIOS key code (scan code high, character low) into the keyboard
// ring; a full ring drops it, as the BIOS does.
void PushKey(uint16_t code);
// Ctrl-Break as the BIOS keyboard handler gives it: empties the ring, sets
// bit 7 of 0040:0071, calls INT 1Bh through its vector, then stores 0000h.
void BreakKey();
bool KeyRingEmpty();
bool KeyRingFull();

// ------------------------------------------------------------------- Video
enum class Adapter : uint8_t { Vga, Ega, Cga, Mda };

// The DAC as the hardware holds it: 256 entries of 6-bit red, green, blue.
const uint8_t* DacEntries();  // 768 bytes
// The DAC as the screen shows it: the colour of pixel (or attribute) value
// i is entry i AND the PEL mask (3C6h), as the VGA looks it up. The entries
// themselves while the mask is FFh (after every mode set).
const uint8_t* DacShown();  // 768 bytes

// Machine time since the last vertical retrace began. A front end whose
// drawing takes milliseconds draws just after a retrace, so that a
// program's retrace wait (the pulse lasts about 64 us) does not miss it.
uint64_t SinceRetraceStartNs(uint64_t now_ns);
// The first start of a vertical retrace at or after `at_ns`.
uint64_t NextRetraceStartNs(uint64_t at_ns);

// ---------------------------------------------------------- Standard output
// The program's standard output (DOS handle 1 and function 09h), handed to
// the front end.
void WriteStandardOutput(const char* bytes, size_t count);

// ------------------------------------------------------------ Running a run
struct RunOptions {
  FrontEnd* front_end = nullptr;           // nullptr: the Null front end
  const char* root = "/";                  // the Linux folder shown as C:\ .
  const char* current_directory = nullptr;  // Linux path; nullptr: getcwd()
  const char* second_drive = nullptr;      // the Linux folder shown as D:\ ; nullptr: none
  Adapter adapter = Adapter::Vga;
  ClockKind clock = ClockKind::Real;
  Pace pace = FullSpeed;  // on the real clock only
  bool sound_card = true;  // false: no Sound Blaster, its ports read FFh
  // Where the Sound Blaster sits: base port (210h-260h) and IRQ line, as its
  // jumpers set them.
  uint16_t sound_card_base = SoundBlasterBase;
  uint8_t sound_card_irq = SoundBlasterIrq;
};

// Exit codes are 0-255; a run ended by the front end (timeout) gives this.
constexpr int RunTimedOut = -1;
// The process's exit code for what RunProgram returned: 255 for a run the
// front end ended.
constexpr int ProcessExitCode(int run_result) {
  return run_result == RunTimedOut ? 255 : run_result;
}

// Power-on: memory cleared, BIOS data area, interrupt vector table, devices,
// clock at zero, text mode 3 (7 on MDA). Used by RunProgram and by tests.
void ResetMachine(const RunOptions& options);
FrontEnd& CurrentFrontEnd();

// Sets the machine up, starts the DOS on options.root / current_directory,
// calls pc::ProgramMain and then pc::Exit(0); returns the exit code (or
// RunTimedOut). A start that fails (root not a folder) prints why on
// stderr and returns 255 without running the program.
int RunProgram(const RunOptions& options);

// Ends the running program at once from anywhere inside the run (a front
// end's timeout): RunProgram returns `result`. Only valid during RunProgram.
[[noreturn]] void EndRun(int result);

// Runs `body` as RunProgram runs the program (so pc::Exit and EndRun come
// back here) on the machine as it is; returns the exit code. For tests.
int RunInMachine(void (*body)());

// ------------------------------------------------- The DOS (dos_*.cpp)
// INT 21h. Every call the program makes through pc::Interrupt(0x21) or the
// typed pc::dos:: functions comes here or into the same code.
void DosInterrupt(pc::Regs& regs);
// Drive C: shows this Linux folder; false if it is not a folder. It forgets
// the second drive and makes C:\ current.
bool MountDriveC(const char* linux_folder);
// The second drive, SecondDrive:, shows this Linux folder (the terminal and
// window programs give it the Linux root); false if it is not a folder.
constexpr char SecondDrive = 'D';
bool MountSecondDrive(const char* linux_folder);
// The current directory as a Linux path, which must lie inside the mounted
// folder (else C:\ is current); false if it is not a folder.
bool SetDosCurrentDirectory(const char* linux_path);
// Closes every file, frees every block, forgets the DTA: a fresh DOS.
void ResetDos();

}  // namespace host
