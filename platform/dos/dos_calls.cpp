// The INT 21h calls of pc::dos. Buffers in the program are passed as
// DS:offset; on error (carry set) AX holds the DOS error number.
#include "platform/dos/runtime.h"
#include "platform/pc.h"

namespace pc::dos {

namespace {

Result Call(Regs& r) {
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{r.ax, 0};
}

// For calls whose AX on success means nothing: value 0, as on the virtual PC.
Result Status(Regs& r) {
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{0, 0};
}

void Point(Regs& r, const volatile void* buffer) {  // DS:DX
  r.ds = dos_runtime::DataSegment();
  r.es = r.ds;
  r.dx = dos_runtime::Offset(buffer);
}

}  // namespace

void PrintString(const char* dollar_terminated) {
  Regs r{};
  r.ah = 0x09;
  Point(r, dollar_terminated);
  Interrupt(0x21, r);
}

Result Open(const char* name, uint8_t access) {
  Regs r{};
  r.ah = 0x3D;
  r.al = access;
  Point(r, name);
  return Call(r);
}

Result Create(const char* name, uint16_t attributes) {
  Regs r{};
  r.ah = 0x3C;
  r.cx = attributes;
  Point(r, name);
  return Call(r);
}

Result Read(uint16_t handle, void* buffer, uint16_t bytes) {
  Regs r{};
  r.ah = 0x3F;
  r.bx = handle;
  r.cx = bytes;
  Point(r, buffer);
  return Call(r);
}

Result ReadFar(uint16_t handle, FarPtr buffer, uint16_t bytes) {
  Regs r{};
  r.ah = 0x3F;
  r.bx = handle;
  r.cx = bytes;
  r.ds = buffer.segment;
  r.es = dos_runtime::DataSegment();
  r.dx = buffer.offset;
  return Call(r);
}

Result Write(uint16_t handle, const void* buffer, uint16_t bytes) {
  Regs r{};
  r.ah = 0x40;
  r.bx = handle;
  r.cx = bytes;
  Point(r, buffer);
  return Call(r);
}

Result Seek(uint16_t handle, uint32_t offset, Origin origin) {
  Regs r{};
  r.ah = 0x42;
  r.al = static_cast<uint8_t>(origin);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(offset >> 16);
  r.dx = static_cast<uint16_t>(offset);
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{(static_cast<uint32_t>(r.dx) << 16) | r.ax, 0};  // new position in DX:AX
}

Result DeviceInformation(uint16_t handle) {
  Regs r{};
  r.ax = 0x4400;
  r.bx = handle;
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{r.dx, 0};  // the information word comes in DX
}

Result Close(uint16_t handle) {
  Regs r{};
  r.ah = 0x3E;
  r.bx = handle;
  return Status(r);
}

Result Allocate(uint16_t paragraphs) {
  Regs r{};
  r.ah = 0x48;
  r.bx = paragraphs;
  Interrupt(0x21, r);
  if (r.Carry()) return Result{r.bx, r.ax};  // BX: the largest block there is
  return Result{r.ax, 0};
}

Result Resize(uint16_t segment, uint16_t paragraphs) {
  Regs r{};
  r.ah = 0x4A;
  r.bx = paragraphs;
  r.ds = dos_runtime::DataSegment();
  r.es = segment;
  Interrupt(0x21, r);
  if (r.Carry()) return Result{r.bx, r.ax};  // BX: the most it can grow to
  return Result{segment, 0};
}

Result Free(uint16_t segment) {
  Regs r{};
  r.ah = 0x49;
  r.ds = dos_runtime::DataSegment();
  r.es = segment;
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{0, 0};
}

void SetDta(FindData* dta) {
  Regs r{};
  r.ah = 0x1A;
  Point(r, dta);
  Interrupt(0x21, r);
}

Result FindFirst(const char* mask, uint16_t attributes) {
  Regs r{};
  r.ah = 0x4E;
  r.cx = attributes;
  Point(r, mask);
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{0, 0};
}

Result FindNext() {
  Regs r{};
  r.ah = 0x4F;
  r.ds = dos_runtime::DataSegment();
  r.es = r.ds;
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{0, 0};
}

uint8_t CurrentDrive() {
  Regs r{};
  r.ah = 0x19;
  Interrupt(0x21, r);
  return r.al;
}

uint8_t SelectDrive(uint8_t drive) {
  Regs r{};
  r.ah = 0x0E;
  r.dl = drive;
  Interrupt(0x21, r);
  return r.al;
}

Result CurrentDirectory(uint8_t drive, char* buffer64) {
  Regs r{};
  r.ah = 0x47;
  r.dl = drive;
  r.ds = dos_runtime::DataSegment();
  r.es = r.ds;
  r.esi = dos_runtime::Offset(buffer64);  // DS:SI
  Interrupt(0x21, r);
  if (r.Carry()) return Result{0, r.ax};
  return Result{0, 0};
}

Result ChangeDirectory(const char* path) {
  Regs r{};
  r.ah = 0x3B;
  Point(r, path);
  return Status(r);
}

}  // namespace pc::dos
