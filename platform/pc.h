// The PC as the programs see it: ports, far memory, interrupts, BIOS and DOS calls.
//
// The programs (intro/, viewer/) include this header and nothing else of the
// machine. It is implemented twice: platform/dos/ on the real machine (a few
// instructions each) and platform/host/ on the virtual PC.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// ---------------------------------------------------------------- I/O ports
// A port number is its own type, so a port and a value cannot be swapped.
struct Port {
  uint16_t number;
  constexpr explicit Port(uint16_t n) : number(n) {}
};

uint8_t In8(Port port);
void Out8(Port port, uint8_t value);
uint16_t In16(Port port);
void Out16(Port port, uint16_t value);

// The standard PC's ports, each named here once for the programs, the DOS
// rig and the virtual PC's devices alike.
namespace ports {
// The first 8237 DMA controller (channels 0-3). Each channel has an
// address and a count register, a byte at a time through the flip-flop.
constexpr Port DmaAddress[4] = {Port{0x00}, Port{0x02}, Port{0x04}, Port{0x06}};
constexpr Port DmaCount[4] = {Port{0x01}, Port{0x03}, Port{0x05}, Port{0x07}};
constexpr Port DmaStatusCommand{0x08};  // read: status; write: command
constexpr Port DmaSingleMask{0x0A};
constexpr Port DmaMode{0x0B};
constexpr Port DmaClearFlipFlop{0x0C};
constexpr Port DmaMasterClear{0x0D};    // read: temporary register
constexpr Port DmaClearMasks{0x0E};
constexpr Port DmaWriteAllMasks{0x0F};
// Bits 16-23 of each channel's address.
constexpr Port DmaPage[4] = {Port{0x87}, Port{0x83}, Port{0x81}, Port{0x82}};

// The two 8259 interrupt controllers: IRQ 0-7 and, cascaded on IRQ 2, 8-15.
constexpr Port PicMasterCommand{0x20};
constexpr Port PicMasterMask{0x21};
constexpr Port PicSlaveCommand{0xA0};
constexpr Port PicSlaveMask{0xA1};

// The 8254 timer: channel 0 drives IRQ 0, channel 2 the speaker.
constexpr Port PitChannel0{0x40};
constexpr Port PitChannel2{0x42};
constexpr Port PitCommand{0x43};

// Port B: bit 0 gates timer channel 2, bit 1 drives the speaker.
constexpr Port SpeakerControl{0x61};

// The VGA DAC: 256 colours of three 6-bit components.
constexpr Port DacPelMask{0x3C6};
constexpr Port DacReadIndex{0x3C7};
constexpr Port DacWriteIndex{0x3C8};
constexpr Port DacData{0x3C9};

// Input status 1 (bit 0: display disabled, bit 3: vertical retrace) and the
// CRT controller's index, colour and monochrome.
constexpr Port InputStatusColour{0x3DA};
constexpr Port InputStatusMono{0x3BA};
constexpr Port CrtcIndexColour{0x3D4};
constexpr Port CrtcIndexMono{0x3B4};

// A Sound Blaster's registers, as offsets from its base port (220h unless
// its jumpers say otherwise).
constexpr uint16_t SbMixerIndex = 0x4;
constexpr uint16_t SbMixerData = 0x5;
constexpr uint16_t SbDspReset = 0x6;
constexpr uint16_t SbDspReadData = 0xA;
constexpr uint16_t SbDspWrite = 0xC;       // read: bit 7 set while busy
constexpr uint16_t SbDspReadStatus = 0xE;  // bit 7: data available; read acknowledges
constexpr uint16_t SbDspAck16 = 0xF;
constexpr Port SoundBlaster(uint16_t base, uint16_t offset) {
  return Port(static_cast<uint16_t>(base + offset));
}
}  // namespace ports

// -------------------------------------------------------------- Far memory
// A real-mode address. Offsets are 16-bit, so no access can run past 64 KB.
struct FarPtr {
  uint16_t segment;
  uint16_t offset;
  constexpr FarPtr operator+(uint16_t bytes) const {
    return FarPtr{segment, static_cast<uint16_t>(offset + bytes)};
  }
  constexpr uint32_t Linear() const {
    return (static_cast<uint32_t>(segment) << 4) + offset;
  }
};

uint8_t Peek8(FarPtr at);
uint16_t Peek16(FarPtr at);
void Poke8(FarPtr at, uint8_t value);
void Poke16(FarPtr at, uint16_t value);
void CopyToFar(FarPtr to, const void* from, uint16_t bytes);
void CopyFromFar(void* to, FarPtr from, uint16_t bytes);
// Copies between far blocks; overlapping blocks are handled (scrolling).
void MoveFar(FarPtr to, FarPtr from, uint16_t bytes);
// Stores `count` copies of a 16-bit word (a text cell: character, attribute).
void Fill16Far(FarPtr to, uint16_t value, uint16_t count);

// The physical address of an object in the program's data segment, for DMA.
uint32_t LinearAddress(const volatile void* object);

// ------------------------------------------------------------- Interrupts
// The register record of a software interrupt call, as the glove box loads
// and stores it. Byte and word views share the 32-bit registers.
struct Regs {
  union { uint32_t eax; uint16_t ax; struct { uint8_t al, ah; }; };
  union { uint32_t ebx; uint16_t bx; struct { uint8_t bl, bh; }; };
  union { uint32_t ecx; uint16_t cx; struct { uint8_t cl, ch; }; };
  union { uint32_t edx; uint16_t dx; struct { uint8_t dl, dh; }; };
  uint32_t esi;
  uint32_t edi;
  uint32_t ebp;
  uint16_t ds;
  uint16_t es;
  uint16_t flags;

  static constexpr uint16_t CarryFlag = 0x0001;
  static constexpr uint16_t ZeroFlag = 0x0040;
  bool Carry() const { return (flags & CarryFlag) != 0; }
  bool Zero() const { return (flags & ZeroFlag) != 0; }
};

// Calls software interrupt `vector` through the interrupt vector table with
// the registers in `regs`, and stores the registers it returns.
void Interrupt(uint8_t vector, Regs& regs);

void DisableInterrupts();  // cli
void EnableInterrupts();   // sti

// An interrupt vector's contents: a far pointer on the real machine, a
// handle to a native handler on the virtual PC. Only good for SetVector.
struct Vector {
  uint32_t value;
};

Vector GetVector(uint8_t vector);
void SetVector(uint8_t vector, Vector contents);

// How a handler installed by MakeHandler ends.
enum class HandlerEnd : uint8_t {
  Return,      // iret: software interrupts (1Bh, 1Ch, 23h)
  EoiMaster,   // end of interrupt to the master 8259, then iret: IRQ 0-7
  EoiBoth,     // end of interrupt to the slave and the master: IRQ 8-15
  Chain,       // jump on to the vector given as `next`
};

using HandlerFunction = void (*)();

// Handler slots: each holds one C++ function behind an entry point that
// saves the interrupted program's registers, switches to the program's data
// segment and a private stack, calls the function and ends as told.
constexpr uint8_t HandlerSlots = 8;

// Fills slot `slot` and returns the vector contents that enter it.
Vector MakeHandler(uint8_t slot, HandlerFunction function, HandlerEnd end,
                   Vector next = Vector{0});

// ------------------------------------------------------------ Program life
// The program's own entry: start-up code (DOS) or the host's main calls it.
void ProgramMain();

// Exit actions run in the reverse order of registration on every way out:
// normal end, Exit, Halt, a run-time error, the break key.
constexpr uint8_t MaxExitActions = 8;
void AddExitAction(void (*action)());

// Runs the exit actions, then ends the program with the exit code.
[[noreturn]] void Exit(uint8_t code);

// Runs the exit actions now, each once, and leaves the list empty: for a
// report that must come after them (the run-time error), before Exit.
void RunExitActions();

// ------------------------------------------------------ The program's file
// The paragraph where the program's load image starts. DOS loads the image
// of the .EXE it started right after the program segment prefix, so the
// name is not needed there. The virtual PC starts no .EXE: on the first call
// it loads the MZ file of that name from the current directory as DOS
// would (the image in a memory block of its own, relocated to it). 0 when
// the file cannot be loaded.
uint16_t LoadImageSegment(const char* own_file_name);

// Whether the program's load image is whole. DOS runs a cut .EXE without a
// word, and the part the file lacks is whatever memory held; the DOS
// start-up code checks the file DOS loaded against its MZ header and
// refuses a cut one ("EXE File corrupted.", exit code 0) before anything of
// the program runs, so there the answer is always true. The virtual PC
// checks the MZ file of that name in the current directory, if there is
// one: false when it is shorter than its header says.
bool ImageComplete(const char* own_file_name);

// SS:SP as the program found them at its entry: its stack is the last thing
// in its memory, so this is the top of the memory the program needs.
FarPtr InitialStack();

// --------------------------------------------------------------- Delays
// Busy wait for the given milliseconds; CalibrateDelay must have run.
void CalibrateDelay();
void DelayMs(uint16_t ms);

// ------------------------------------------------------------------- BIOS
// Thin typed calls over Interrupt, the same on both machines.
namespace bios {

constexpr uint16_t DataSegment = 0x0040;
constexpr FarPtr TickCount{DataSegment, 0x006C};   // 32-bit, 18.2 per second
constexpr FarPtr ScreenRowsMinus1{DataSegment, 0x0084};

inline void SetVideoMode(uint8_t mode) {
  Regs r{};
  r.ax = mode;  // AH=00h set mode
  Interrupt(0x10, r);
}

struct VideoState {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};

inline VideoState GetVideoState() {
  Regs r{};
  r.ah = 0x0F;
  Interrupt(0x10, r);
  return VideoState{r.al, r.ah, r.bh};
}

// INT 10h 02h on page 0, 0-based. Implemented per machine, like KeyWaiting:
// a program calls it after every byte it draws.
void SetCursorPosition(uint8_t row, uint8_t column);

struct CursorState {
  uint8_t row;  // 0-based
  uint8_t column;
  uint16_t shape;  // start line in the high byte, end line in the low byte
};

inline CursorState GetCursor() {
  Regs r{};
  r.ah = 0x03;
  r.bh = 0;
  Interrupt(0x10, r);
  return CursorState{r.dh, r.dl, r.cx};
}

inline void SetCursorShape(uint16_t shape) {
  Regs r{};
  r.ah = 0x01;
  r.cx = shape;
  Interrupt(0x10, r);
}

// Loads the 8x8 character set into block 0 and recomputes the row count.
inline void Load8x8Font() {
  Regs r{};
  r.ax = 0x1112;
  r.bl = 0;
  Interrupt(0x10, r);
}

// Key codes are the BIOS's: scan code in the high byte, character low.
// INT 16h 01h: is a key waiting? Implemented per machine: programs ask
// after every step of their work, and the virtual PC answers it without a
// register record while the vector still leads to its BIOS.
bool KeyWaiting();

inline uint16_t ReadKey() {
  Regs r{};
  r.ah = 0x00;
  Interrupt(0x16, r);
  return r.ax;
}

}  // namespace bios

// -------------------------------------------------------------------- DOS
// INT 21h calls. Those that take the program's buffers are implemented per
// machine: the real one passes DS:offset, the virtual PC the object itself.
namespace dos {

// error is 0 on success, else the DOS error number (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 8 no memory,
// 18 no more files, ...).
struct Result {
  uint32_t value;
  uint16_t error;
  bool Ok() const { return error == 0; }
};

constexpr uint16_t FileNotFound = 2;
constexpr uint16_t PathNotFound = 3;
constexpr uint16_t TooManyOpenFiles = 4;
constexpr uint16_t AccessDenied = 5;
constexpr uint16_t NotEnoughMemory = 8;
constexpr uint16_t NoMoreFiles = 18;

enum class Origin : uint8_t { Start = 0, Current = 1, End = 2 };

// The disk transfer area as find first / find next fill it.
struct FindData {
  uint8_t reserved[21];
  uint8_t attribute;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // NUL-terminated, upper case 8.3
} __attribute__((packed));
static_assert(sizeof(FindData) == 43);

constexpr uint8_t AttrReadOnly = 0x01;
constexpr uint8_t AttrHidden = 0x02;
constexpr uint8_t AttrSystem = 0x04;
constexpr uint8_t AttrVolume = 0x08;
constexpr uint8_t AttrDirectory = 0x10;
constexpr uint8_t AttrArchive = 0x20;

void PrintString(const char* dollar_terminated);  // 09h
Result Open(const char* name, uint8_t access);      // 3Dh; value = handle
Result Create(const char* name, uint16_t attributes);  // 3Ch
Result Read(uint16_t handle, void* buffer, uint16_t bytes);        // 3Fh
Result ReadFar(uint16_t handle, FarPtr buffer, uint16_t bytes);    // 3Fh
Result Write(uint16_t handle, const void* buffer, uint16_t bytes);  // 40h
Result Seek(uint16_t handle, uint32_t offset, Origin origin);  // 42h; value = position
Result Close(uint16_t handle);                                  // 3Eh
// 4400h: value = the handle's device information word. A name such as CON
// or NUL (any extension, in any existing directory) opens a device, not the
// file of that name: bit 7 tells the two apart.
Result DeviceInformation(uint16_t handle);
constexpr uint16_t InfoIsDevice = 0x0080;
// 48h: value = segment; on error 8, value = the largest block available.
Result Allocate(uint16_t paragraphs);
Result Resize(uint16_t segment, uint16_t paragraphs);  // 4Ah
Result Free(uint16_t segment);                         // 49h
void SetDta(FindData* dta);                            // 1Ah
Result FindFirst(const char* mask, uint16_t attributes);  // 4Eh
Result FindNext();                                        // 4Fh
uint8_t CurrentDrive();  // 19h: 0 = A:
uint8_t SelectDrive(uint8_t drive);  // 0Eh: returns the number of drives
// 47h: drive 0 = default, 1 = A:; fills 64 bytes without drive or leading '\\'.
Result CurrentDirectory(uint8_t drive, char* buffer64);
Result ChangeDirectory(const char* path);  // 3Bh
uint16_t PspSegment();  // the program segment prefix, as found at entry

}  // namespace dos

}  // namespace pc
