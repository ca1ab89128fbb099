// The program's own load image on the virtual PC: an MZ file from the
// current directory, loaded and relocated as DOS loads a program, for a
// program that reads what its .EXE carries.
#include <cstring>

#include "platform/host/internal.h"

namespace host {
namespace {

constexpr uint16_t MzHeaderFieldBytes = 28;
constexpr uint16_t ChunkBytes = 0x8000;

struct ImageState {
  bool tried;
  uint16_t segment;  // 0: no image
};
ImageState Image;

uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// Reads `bytes` from the file into far memory, in pieces.
bool ReadToFar(uint16_t handle, uint16_t segment, uint32_t bytes) {
  uint32_t done = 0;
  while (done < bytes) {
    uint32_t left = bytes - done;
    uint16_t piece = static_cast<uint16_t>(left < ChunkBytes ? left : ChunkBytes);
    pc::FarPtr to{static_cast<uint16_t>(segment + (done >> 4)), static_cast<uint16_t>(done & 15)};
    pc::dos::Result r = pc::dos::ReadFar(handle, to, piece);
    if (!r.Ok() || r.value != piece) return false;
    done += piece;
  }
  return true;
}

// The MZ header's fields that place the load image in the file.
struct MzFields {
  uint32_t file_bytes;    // the file's length as the header gives it
  uint32_t header_bytes;
  uint16_t relocations;
  uint16_t min_extra;     // paragraphs
  uint16_t table;         // the relocation table's offset
};

bool ReadFields(uint16_t handle, MzFields& fields) {
  uint8_t header[MzHeaderFieldBytes];
  pc::dos::Result r = pc::dos::Read(handle, header, sizeof header);
  if (!r.Ok() || r.value != sizeof header) return false;
  if (header[0] != 'M' || header[1] != 'Z') return false;
  const uint16_t last_page = Word(header + 2);
  const uint16_t pages = Word(header + 4);
  if (pages == 0 || last_page >= 512) return false;
  fields.file_bytes = uint32_t{pages} * 512 - (last_page ? 512 - last_page : 0);
  fields.header_bytes = uint32_t{Word(header + 8)} * 16;
  fields.relocations = Word(header + 6);
  fields.min_extra = Word(header + 10);
  fields.table = Word(header + 24);
  return fields.file_bytes > fields.header_bytes;
}

uint16_t Load(uint16_t handle) {
  MzFields fields;
  if (!ReadFields(handle, fields)) return 0;
  const uint32_t image_bytes = fields.file_bytes - fields.header_bytes;
  const uint32_t paragraphs = (image_bytes + 15) / 16 + fields.min_extra;
  if (paragraphs > 0xFFFF) return 0;

  pc::dos::Result r = pc::dos::Allocate(static_cast<uint16_t>(paragraphs));
  if (!r.Ok()) return 0;
  const auto segment = static_cast<uint16_t>(r.value);
  std::memset(Memory() + (uint32_t{segment} << 4), 0, paragraphs * 16);
  bool ok = pc::dos::Seek(handle, fields.header_bytes, pc::dos::Origin::Start).Ok() &&
            ReadToFar(handle, segment, image_bytes) &&
            pc::dos::Seek(handle, fields.table, pc::dos::Origin::Start).Ok();
  // Each entry (offset, segment) names a word of the image that holds a
  // paragraph relative to the image: the load segment is added to it.
  for (uint16_t i = 0; ok && i < fields.relocations; ++i) {
    uint8_t entry[4];
    r = pc::dos::Read(handle, entry, sizeof entry);
    if (!r.Ok() || r.value != sizeof entry) {
      ok = false;
      break;
    }
    const uint32_t at = uint32_t{Word(entry + 2)} * 16 + Word(entry);
    if (at + 2 > image_bytes) {
      ok = false;
      break;
    }
    pc::FarPtr word{static_cast<uint16_t>(segment + (at >> 4)), static_cast<uint16_t>(at & 15)};
    pc::Poke16(word, static_cast<uint16_t>(pc::Peek16(word) + segment));
  }
  if (!ok) {
    pc::dos::Free(segment);
    return 0;
  }
  return segment;
}

}  // namespace

// Nothing loaded yet: the run's first LoadImageSegment loads it.
void ResetProgramImage() { Image = ImageState{}; }

}  // namespace host

namespace pc {

uint16_t LoadImageSegment(const char* own_file_name) {
  if (host::Image.tried) return host::Image.segment;
  host::Image.tried = true;
  pc::dos::Result r = pc::dos::Open(own_file_name, 0);  // read only
  if (!r.Ok()) return 0;
  const auto handle = static_cast<uint16_t>(r.value);
  host::Image.segment = host::Load(handle);
  pc::dos::Close(handle);
  return host::Image.segment;
}

// DOS runs the .EXE it was given; here that is the file of this name in the
// current directory, when there is one. No file: nothing was loaded from
// it, and the program's own reads of it fail as they would on DOS started
// from another folder.
bool ImageComplete(const char* own_file_name) {
  pc::dos::Result r = pc::dos::Open(own_file_name, 0);  // read only
  if (!r.Ok()) return true;
  const auto handle = static_cast<uint16_t>(r.value);
  host::MzFields fields;
  bool whole = host::ReadFields(handle, fields);
  r = pc::dos::Seek(handle, 0, pc::dos::Origin::End);
  whole = whole && r.Ok() && r.value >= fields.file_bytes;
  pc::dos::Close(handle);
  return whole;
}

// The program's own block is its PSP alone (the virtual PC keeps the
// program's code, data and stack outside the machine's memory), so the top
// is where that block ends.
FarPtr InitialStack() { return FarPtr{static_cast<uint16_t>(host::DosArenaStart - 1), 0}; }

}  // namespace pc
