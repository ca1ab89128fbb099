// The virtual DOS's drive C:, a Linux folder: paths, directory listings,
// file handles and the directory search.
//
// Drive C: shows one Linux folder ("/" unless another is mounted, as
// DOSBox's `mount c DIR` does); a second drive, D:, may show another (the
// terminal and window programs mount the Linux root there). Each drive has
// its own current directory; ".." in a drive's root stays in the root. Each directory is
// listed once and kept (a change of its modification time lists it anew):
// "." and "..", then the subdirectories, then the files, each sorted by
// short name, as DOSBox lists a mounted folder. Files show the archive
// attribute only, directories the directory attribute; their sizes and
// times are the Linux ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace host::dosfs {

// DOS error numbers this part gives besides those in pc.h.
constexpr uint16_t InvalidHandle = 6;
constexpr uint16_t InvalidDrive = 15;
constexpr uint16_t SeekError = 25;

// The label a search with the volume attribute finds in a drive's root:
// "C_DRIVE" for C:, as DOSBox names a mounted folder.
std::string VolumeLabel(char drive_letter);

// A DOS program has 20 handles; 0-4 are the standard devices.
constexpr uint16_t Handles = 20;

// Shows `linux_folder` as drive `letter` (C or D); false when it is not a
// folder. Mounting C: forgets every other drive and makes C:\ current.
bool Mount(char letter, const char* linux_folder);
// INT 21h 19h and 0Eh: 0 is A:. Selecting a drive that is not mounted
// changes nothing.
uint8_t CurrentDrive();
void SelectDrive(uint8_t drive);
// The current directory from a Linux path: false when it is not a folder;
// a folder outside the mounted one makes C:\ current.
bool SetCurrentFromLinux(const char* linux_path);
// Closes every file and forgets searches and listings; the mount and the
// current directory stay.
void Reset();

// One entry of a directory as DOS shows it.
struct Entry {
  std::string short_name;  // upper case 8.3, or "." / ".."
  std::string linux_name;
  bool directory;
};

// The entries of the DOS directory `dos_path` ("C:\\SUB", "SUB", ...) in the
// order the search returns them; false when it is no directory.
bool ListDirectory(const char* dos_path, std::vector<Entry>& entries);

// The Linux path a DOS path names (for tests); false when a directory on the
// way does not exist. The last component need not exist.
bool LinuxPath(const char* dos_path, std::string& linux_path);

// The DTA as INT 21h 1Ah sets it (DS:DX of the register form).
void SetDtaPointer(uint8_t* dta);

}  // namespace host::dosfs
