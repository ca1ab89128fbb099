// The virtual DOS's drive C: over a Linux folder: paths, listings, handles,
// the directory search.
#include "platform/host/dos/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "platform/host/dos/dos_names.h"
#include "platform/host/machine.h"

namespace host::dosfs {
namespace {

using pc::dos::Result;
using namespace host::dosname;

// One directory as listed, with the lookups by both names.
struct Listing {
  struct timespec modified {};
  ino_t inode = 0;
  ShortNames names;
  std::vector<Entry> entries;  // in search order
  std::unordered_map<std::string, size_t> by_short;
  std::unordered_map<std::string, size_t> by_linux;
  // Linux names in DOS's case and code page (those DOS can spell).
  std::unordered_map<std::string, size_t> by_long;

  void Index() {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (a.directory != b.directory) return a.directory;
      return a.short_name < b.short_name;
    });
    by_short.clear();
    by_linux.clear();
    by_long.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
      by_short.emplace(entries[i].short_name, i);
      by_linux.emplace(entries[i].linux_name, i);
      bool lossy = false;
      std::string long_form = DosForm(entries[i].linux_name, lossy);
      if (!lossy) by_long.emplace(std::move(long_form), i);
    }
  }

  // The entry a name a program wrote names. An 8.3 name written as such
  // is the entry's listed name; any other name is a Linux name, matched as
  // written, then in any case; failing those, the 8.3 name DOS makes of it
  // by cutting ("LONGNAME1.TEXT" is LONGNAME.TEX).
  const Entry* Find(std::string_view written, const std::string& short_name) const {
    std::string upper;
    for (const char c : written) upper.push_back(Upper(c));
    const bool written_as_short = upper == short_name;
    auto found = by_short.find(short_name);
    if (written_as_short) return found == by_short.end() ? nullptr : &entries[found->second];
    if (auto linux_name = by_linux.find(std::string(written)); linux_name != by_linux.end()) {
      return &entries[linux_name->second];
    }
    if (auto long_name = by_long.find(upper); long_name != by_long.end()) {
      return &entries[long_name->second];
    }
    return found == by_short.end() ? nullptr : &entries[found->second];
  }
};

enum class HandleKind : uint8_t { Closed, Input, Output, Null, File };

struct Handle {
  HandleKind kind = HandleKind::Closed;
  int fd = -1;
  uint8_t access = 0;  // 0 read, 1 write, 2 both
};

// A directory search between find first and find next. The DTA's reserved
// bytes name the slot and the position, as DOS keeps its search there.
struct Search {
  std::string linux_dir;
  bool used = false;
  uint8_t generation = 0;  // told apart from the slot's earlier searches
};
constexpr size_t SearchSlots = 32;
constexpr uint8_t SearchMagic = 0xB2;

// A drive letter over a Linux folder, with its own current directory.
struct MountedDrive {
  bool mounted = false;
  std::string root = "/";              // the mounted folder, no trailing '/'
  std::vector<std::string> cwd_dos;    // short names from the drive's root down
  std::vector<std::string> cwd_linux;  // the same directories' Linux names
};

// Drive C: and the second drive (FirstDrive + index).
constexpr char FirstDrive = 'C';
constexpr size_t DriveCount = 2;

struct DriveState {
  MountedDrive drives[DriveCount];
  size_t current = 0;  // index into drives
  Handle handles[Handles];
  uint8_t* dta = nullptr;
  Search searches[SearchSlots];
  size_t next_search = 0;
  std::unordered_map<std::string, std::unique_ptr<Listing>> listings;
};
DriveState Drive;

std::string Join(const std::string& dir, const std::string& name) {
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

// The index of the mounted drive `letter` names (either case), or -1.
int DriveIndex(char letter) {
  const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  const int index = upper - FirstDrive;
  if (index < 0 || index >= static_cast<int>(DriveCount) || !Drive.drives[index].mounted) return -1;
  return index;
}

std::string LinuxDir(size_t drive, const std::vector<std::string>& linux_names) {
  std::string path = Drive.drives[drive].root;
  for (const std::string& name : linux_names) path = Join(path, name);
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The listing of a Linux directory, read again when it changed on disk.
Listing* GetListing(const std::string& linux_dir) {
  struct stat st;
  if (stat(linux_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto found = Drive.listings.find(linux_dir);
  if (found != Drive.listings.end()) {
    Listing& l = *found->second;
    if (l.inode == st.st_ino && l.modified.tv_sec == st.st_mtim.tv_sec &&
        l.modified.tv_nsec == st.st_mtim.tv_nsec) {
      return &l;
    }
  }
  DIR* dir = opendir(linux_dir.c_str());
  if (!dir) return nullptr;
  auto listing = std::make_unique<Listing>();
  listing->modified = st.st_mtim;
  listing->inode = st.st_ino;
  // Aliases are numbered in the order the directory reads.
  while (struct dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    bool directory = d->d_type == DT_DIR;
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      directory = IsDirectory(Join(linux_dir, name));
    }
    listing->entries.push_back(Entry{listing->names.Add(name), name, directory});
  }
  closedir(dir);
  listing->Index();
  Listing* result = listing.get();
  Drive.listings[linux_dir] = std::move(listing);
  return result;
}

// A file this DOS made: listed at once, after the entries there were, so
// that their aliases stay.
void Added(const std::string& linux_dir, const std::string& name) {
  auto found = Drive.listings.find(linux_dir);
  if (found == Drive.listings.end()) return;
  Listing& l = *found->second;
  if (!l.by_linux.count(name)) {
    l.entries.push_back(Entry{l.names.Add(name), name, false});
    l.Index();
  }
  struct stat st;
  if (stat(linux_dir.c_str(), &st) == 0) l.modified = st.st_mtim;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A DOS path taken apart: the directory it lies in and its last component.
struct Place {
  size_t drive = 0;  // index into Drive.drives
  std::vector<std::string> dos;
  std::vector<std::string> linux_names;
  std::string last;  // as written
};

// Walks every component but the last. Error 3 when a directory on the way
// does not exist, or the path names another drive.
uint16_t Locate(std::string_view path, Place& place) {
  place.drive = Drive.current;
  if (path.size() >= 2 && path[1] == ':') {
    const int drive = DriveIndex(path[0]);
    if (drive < 0) return pc::dos::PathNotFound;
    place.drive = static_cast<size_t>(drive);
    path.remove_prefix(2);
  }
  if (!path.empty() && IsSeparator(path[0])) {
    place.dos.clear();
    place.linux_names.clear();
  } else {
    place.dos = Drive.drives[place.drive].cwd_dos;
    place.linux_names = Drive.drives[place.drive].cwd_linux;
  }
  size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  place.last = std::string(path.substr(end));
  std::string_view dirs = path.substr(0, end);
  size_t at = 0;
  while (at < dirs.size()) {
    size_t next = at;
    while (next < dirs.size() && !IsSeparator(dirs[next])) ++next;
    std::string_view component = dirs.substr(at, next - at);
    at = next + 1;
    if (component.empty()) continue;
    std::string name;
    switch (NormalizeComponent(component, name)) {
      case ComponentKind::Dot:
        continue;
      case ComponentKind::DotDot:
        if (!place.dos.empty()) {
          place.dos.pop_back();
          place.linux_names.pop_back();
        }
        continue;
      case ComponentKind::Name:
        break;
      default:
        return pc::dos::PathNotFound;
    }
    Listing* listing = GetListing(LinuxDir(place.drive, place.linux_names));
    if (!listing) return pc::dos::PathNotFound;
    const Entry* found = listing->Find(component, name);
    if (!found || !found->directory) return pc::dos::PathNotFound;
    place.dos.push_back(found->short_name);
    place.linux_names.push_back(found->linux_name);
  }
  return 0;
}

// A path whose last component is a file or directory name: "A1.ANS\" names
// A1.ANS as DOSBox takes it, so trailing separators go.
std::string_view WithoutTrailingSeparators(std::string_view path) {
  size_t start = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
  while (path.size() > start + 1 && IsSeparator(path.back())) path.remove_suffix(1);
  return path;
}

// The entry the last component (`place.last`, made into `short_name`)
// names. Sets `error` (2 when absent) and gives nullptr when there is none.
const Entry* FindEntry(const Place& place, const std::string& short_name, uint16_t& error) {
  Listing* listing = GetListing(LinuxDir(place.drive, place.linux_names));
  if (!listing) {
    error = pc::dos::PathNotFound;
    return nullptr;
  }
  const Entry* found = listing->Find(place.last, short_name);
  if (!found) error = pc::dos::FileNotFound;
  return found;
}

uint16_t ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return pc::dos::FileNotFound;
    case ENOTDIR: return pc::dos::PathNotFound;
    case EMFILE:
    case ENFILE: return pc::dos::TooManyOpenFiles;
    default: return pc::dos::AccessDenied;
  }
}

int FreeHandle() {
  for (int h = 0; h < Handles; ++h) {
    if (Drive.handles[h].kind == HandleKind::Closed) return h;
  }
  return -1;
}

// The devices that DOS opens for these names, with any extension and in any
// directory that exists, as DOSBox sets them up (two serial ports, one
// printer port, its EMS driver): the file of that name on the disk cannot
// be opened. The console reads nothing here; the others take everything
// and give nothing.
HandleKind DeviceNamed(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  std::string base;
  for (const char c : name) {
    base.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  if (base == "CON") return HandleKind::Input;
  static constexpr std::string_view Others[] = {"NUL", "AUX", "PRN", "COM1", "COM2", "LPT1", "EMMXXXX0"};
  for (const std::string_view other : Others) {
    if (base == other) return HandleKind::Null;
  }
  return HandleKind::Closed;
}

Result OpenFile(const char* name, uint8_t access, bool create) {
  Place place;
  std::string_view path = WithoutTrailingSeparators(name ? name : "");
  if (uint16_t error = Locate(path, place)) return {0, error};
  if (const HandleKind device = DeviceNamed(place.last); device != HandleKind::Closed) {
    int handle = FreeHandle();
    if (handle < 0) return {0, pc::dos::TooManyOpenFiles};
    Drive.handles[handle] = Handle{device, -1, 2};
    return {static_cast<uint32_t>(handle), 0};
  }
  std::string short_name;
  ComponentKind kind = NormalizeComponent(place.last, short_name);
  if (kind == ComponentKind::Dot || kind == ComponentKind::DotDot) {
    return {0, create ? pc::dos::FileNotFound : pc::dos::AccessDenied};
  }
  if (kind != ComponentKind::Name) return {0, pc::dos::FileNotFound};
  if (!create && access > 2) return {0, pc::dos::AccessDenied};
  int handle = FreeHandle();
  if (handle < 0) return {0, pc::dos::TooManyOpenFiles};

  std::string linux_dir = LinuxDir(place.drive, place.linux_names);
  uint16_t error = 0;
  const Entry* entry = FindEntry(place, short_name, error);
  if (!entry && (!create || error != pc::dos::FileNotFound)) return {0, error};
  if (entry && entry->directory) {
    // A directory opens as access denied; DOSBox answers a create with 2.
    return {0, create ? pc::dos::FileNotFound : pc::dos::AccessDenied};
  }
  // A new file takes its DOS name, upper case, as DOS makes it on disk.
  std::string linux_name = entry ? entry->linux_name : short_name;
  int flags = create ? (O_RDWR | O_CREAT | O_TRUNC)
                     : (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
  // DOS files are plain files. Anything else under the folder (a FIFO, a
  // socket, a link to a device such as the terminal itself) is access
  // denied: such a thing runs dry or blocks at random, takes the keys typed
  // as its text, or acts when opened. So it is never opened, and what the
  // open gave is checked again in case the name changed meanwhile; the open
  // cannot block nor make a terminal the controlling one.
  const std::string linux_path = Join(linux_dir, linux_name);
  struct stat st;
  if (stat(linux_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return {0, pc::dos::AccessDenied};
  int fd = open(linux_path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return {0, ErrorFromErrno(errno)};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {0, pc::dos::AccessDenied};
  }
  if (create) Added(linux_dir, linux_name);
  Drive.handles[handle] = Handle{HandleKind::File, fd, static_cast<uint8_t>(create ? 2 : access)};
  return {static_cast<uint32_t>(handle), 0};
}

Handle* GetHandle(uint16_t handle) {
  if (handle >= Handles || Drive.handles[handle].kind == HandleKind::Closed) return nullptr;
  return &Drive.handles[handle];
}

Result ReadInto(uint16_t handle, uint8_t* buffer, uint16_t bytes) {
  Handle* h = GetHandle(handle);
  if (!h) return {0, InvalidHandle};
  if (h->kind != HandleKind::File) return {0, 0};  // no console input here
  if (h->access == 1) return {0, pc::dos::AccessDenied};
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = read(h->fd, buffer + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {0, pc::dos::AccessDenied};
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return {static_cast<uint32_t>(done), 0};
}

// ------------------------------------------------------------- The search
struct SearchBytes {  // the DTA's 21 reserved bytes as this DOS uses them
  uint8_t drive;       // 3 = C:
  char pattern[11];
  uint8_t attributes;
  uint32_t position;   // 0: the label (when it is due), then entry n-1
  uint8_t label_due;
  uint8_t slot;
  uint8_t magic;
  uint8_t generation;
} __attribute__((packed));
static_assert(sizeof(SearchBytes) == 21);

uint16_t DosTime(const struct tm& t) {
  return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}
uint16_t DosDate(const struct tm& t) {
  int year = std::clamp(t.tm_year + 1900, 1980, 2107);
  return static_cast<uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

void Fill(pc::dos::FindData& out, const char* name, uint8_t attribute, uint32_t size,
          uint16_t time, uint16_t date) {
  out.attribute = attribute;
  out.time = time;
  out.date = date;
  out.size = size;
  std::memset(out.name, 0, sizeof out.name);
  std::strncpy(out.name, name, sizeof out.name - 1);
}

Result Continue(pc::dos::FindData& dta) {
  SearchBytes s;
  std::memcpy(&s, dta.reserved, sizeof s);
  if (s.magic != SearchMagic || s.slot >= SearchSlots || !Drive.searches[s.slot].used ||
      Drive.searches[s.slot].generation != s.generation) {
    return {0, pc::dos::NoMoreFiles};
  }
  Pattern pattern;
  std::memcpy(pattern.chars, s.pattern, 11);
  if (s.label_due) {
    s.label_due = 0;
    std::memcpy(dta.reserved, &s, sizeof s);
    Fill(dta, VolumeLabel(static_cast<char>('A' + s.drive - 1)).c_str(), pc::dos::AttrVolume, 0, 0, 0);
    return {0, 0};
  }
  const std::string& dir = Drive.searches[s.slot].linux_dir;
  Listing* listing = GetListing(dir);
  if (!listing) return {0, pc::dos::NoMoreFiles};
  constexpr uint8_t Special = pc::dos::AttrHidden | pc::dos::AttrSystem | pc::dos::AttrDirectory;
  while (s.position < listing->entries.size()) {
    const Entry& e = listing->entries[s.position++];
    uint8_t attribute = e.directory ? pc::dos::AttrDirectory : pc::dos::AttrArchive;
    // Normal files always; directories only when asked for.
    if (attribute & Special & ~s.attributes) continue;
    if (!Matches(pattern, e.short_name)) continue;
    struct stat st;
    if (stat(Join(dir, e.linux_name).c_str(), &st) != 0) continue;
    struct tm t;
    localtime_r(&st.st_mtime, &t);
    // DOS sizes are 32 bits: a larger Linux file gives the low 32 bits of
    // its size, as DOSBox's local drive does.
    uint32_t size = static_cast<uint32_t>(st.st_size);
    std::memcpy(dta.reserved, &s, sizeof s);
    Fill(dta, e.short_name.c_str(), attribute, size, DosTime(t), DosDate(t));
    return {0, 0};
  }
  std::memcpy(dta.reserved, &s, sizeof s);
  return {0, pc::dos::NoMoreFiles};
}

pc::dos::FindData& CurrentDta() {
  if (!Drive.dta) Drive.dta = host::Memory() + (static_cast<uint32_t>(host::ProgramPsp) << 4) + 0x80;
  return *reinterpret_cast<pc::dos::FindData*>(Drive.dta);
}

}  // namespace

bool Mount(char letter, const char* linux_folder) {
  const int index = letter - FirstDrive;
  if (index < 0 || index >= static_cast<int>(DriveCount)) return false;
  char resolved[PATH_MAX];
  if (!linux_folder || !realpath(linux_folder, resolved) || !IsDirectory(resolved)) return false;
  if (index == 0) {
    // A new drive C: is a fresh start: the other drives go, C:\ is current.
    for (MountedDrive& d : Drive.drives) d = MountedDrive{};
    Drive.current = 0;
    Drive.listings.clear();
    for (Search& s : Drive.searches) s = Search{};
  }
  MountedDrive& drive = Drive.drives[index];
  drive = MountedDrive{};
  drive.mounted = true;
  drive.root = resolved;
  return true;
}

bool SetCurrentFromLinux(const char* linux_path) {
  char resolved[PATH_MAX];
  if (!linux_path || !realpath(linux_path, resolved) || !IsDirectory(resolved)) return false;
  MountedDrive& c = Drive.drives[0];
  Drive.current = 0;
  c.cwd_dos.clear();
  c.cwd_linux.clear();
  std::string path = resolved;
  std::string root = c.root == "/" ? "" : c.root;
  if (path.compare(0, root.size(), root) != 0 ||
      (path.size() > root.size() && path[root.size()] != '/')) {
    return true;  // outside drive C:: the root is current
  }
  std::vector<std::string> dos, linux_names;
  size_t at = root.size();
  while (at < path.size()) {
    size_t next = path.find('/', at + 1);
    if (next == std::string::npos) next = path.size();
    std::string name = path.substr(at + 1, next - at - 1);
    at = next;
    if (name.empty()) continue;
    Listing* listing = GetListing(LinuxDir(0, linux_names));
    auto found = listing ? listing->by_linux.find(name) : decltype(listing->by_linux.end()){};
    if (!listing || found == listing->by_linux.end()) return true;
    dos.push_back(listing->entries[found->second].short_name);
    linux_names.push_back(name);
  }
  c.cwd_dos = dos;
  c.cwd_linux = linux_names;
  return true;
}

void Reset() {
  for (int h = 0; h < Handles; ++h) {
    Handle& handle = Drive.handles[h];
    if (handle.kind == HandleKind::File) close(handle.fd);
    handle = Handle{};
  }
  Drive.handles[0].kind = HandleKind::Input;
  Drive.handles[1].kind = HandleKind::Output;
  Drive.handles[2].kind = HandleKind::Output;
  Drive.handles[3].kind = HandleKind::Null;  // AUX
  Drive.handles[4].kind = HandleKind::Null;  // PRN
  Drive.dta = nullptr;
  for (Search& s : Drive.searches) s = Search{};
  Drive.listings.clear();
}

bool ListDirectory(const char* dos_path, std::vector<Entry>& entries) {
  Place place;
  std::string_view path = WithoutTrailingSeparators(dos_path);
  if (Locate(path, place) != 0) return false;
  if (!place.last.empty()) {
    std::string name;
    ComponentKind kind = NormalizeComponent(place.last, name);
    if (kind == ComponentKind::DotDot && !place.dos.empty()) {
      place.linux_names.pop_back();
    } else if (kind == ComponentKind::Name) {
      uint16_t error = 0;
      const Entry* e = FindEntry(place, name, error);
      if (!e || !e->directory) return false;
      place.linux_names.push_back(e->linux_name);
    } else if (kind != ComponentKind::Dot && kind != ComponentKind::DotDot) {
      return false;
    }
  }
  Listing* listing = GetListing(LinuxDir(place.drive, place.linux_names));
  if (!listing) return false;
  entries = listing->entries;
  return true;
}

bool LinuxPath(const char* dos_path, std::string& linux_path) {
  Place place;
  if (Locate(WithoutTrailingSeparators(dos_path), place) != 0) return false;
  std::string dir = LinuxDir(place.drive, place.linux_names);
  std::string name;
  if (NormalizeComponent(place.last, name) != ComponentKind::Name) {
    linux_path = dir;
    return true;
  }
  uint16_t error = 0;
  const Entry* e = FindEntry(place, name, error);
  linux_path = Join(dir, e ? e->linux_name : name);
  return true;
}

void SetDtaPointer(uint8_t* dta) { Drive.dta = dta; }

std::string VolumeLabel(char drive_letter) { return std::string(1, drive_letter) + "_DRIVE"; }

uint8_t CurrentDrive() { return static_cast<uint8_t>(FirstDrive - 'A' + Drive.current); }

void SelectDrive(uint8_t drive) {
  const int index = DriveIndex(static_cast<char>('A' + drive));
  if (drive < 26 && index >= 0) Drive.current = static_cast<size_t>(index);
}

}  // namespace host::dosfs

// ------------------------------------------------------ The typed DOS calls
namespace pc::dos {

using host::dosfs::Drive;

Result Open(const char* name, uint8_t access) {
  return host::dosfs::OpenFile(name, static_cast<uint8_t>(access & 0x07), false);
}

Result Create(const char* name, uint16_t) { return host::dosfs::OpenFile(name, 2, true); }

Result Read(uint16_t handle, void* buffer, uint16_t bytes) {
  return host::dosfs::ReadInto(handle, static_cast<uint8_t*>(buffer), bytes);
}

Result ReadFar(uint16_t handle, FarPtr buffer, uint16_t bytes) {
  return host::dosfs::ReadInto(handle, host::At(buffer), bytes);
}

Result Write(uint16_t handle, const void* buffer, uint16_t bytes) {
  host::dosfs::Handle* h = host::dosfs::GetHandle(handle);
  if (!h) return {0, host::dosfs::InvalidHandle};
  switch (h->kind) {
    case host::dosfs::HandleKind::Output:
      host::WriteStandardOutput(static_cast<const char*>(buffer), bytes);
      return {bytes, 0};
    case host::dosfs::HandleKind::File:
      break;
    default:
      return {bytes, 0};
  }
  if (h->access == 0) return {0, AccessDenied};
  if (bytes == 0) {
    // DOS: a write of no bytes ends the file at the current position.
    off_t at = lseek(h->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(h->fd, at) != 0) return {0, AccessDenied};
    return {0, 0};
  }
  size_t done = 0;
  const uint8_t* bytes_in = static_cast<const uint8_t*>(buffer);
  while (done < bytes) {
    ssize_t n = write(h->fd, bytes_in + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // disk full: DOS reports the shorter count
    done += static_cast<size_t>(n);
  }
  return {static_cast<uint32_t>(done), 0};
}

Result Seek(uint16_t handle, uint32_t offset, Origin origin) {
  host::dosfs::Handle* h = host::dosfs::GetHandle(handle);
  if (!h) return {0, host::dosfs::InvalidHandle};
  if (h->kind != host::dosfs::HandleKind::File) return {0, 0};
  // From the current position or the end, CX:DX is a signed distance.
  off_t distance = origin == Origin::Start ? static_cast<off_t>(offset)
                                           : static_cast<off_t>(static_cast<int32_t>(offset));
  int whence = origin == Origin::Start ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
  if (static_cast<uint8_t>(origin) > 2) return {0, 1};  // invalid function
  off_t at = lseek(h->fd, distance, whence);
  if (at < 0) return {0, host::dosfs::SeekError};
  return {static_cast<uint32_t>(at), 0};
}

Result DeviceInformation(uint16_t handle) {
  host::dosfs::Handle* h = host::dosfs::GetHandle(handle);
  if (!h) return {0, host::dosfs::InvalidHandle};
  switch (h->kind) {
    case host::dosfs::HandleKind::File:
      return {2, 0};  // a file on drive C: (bits 0-5 the drive, 0 = A:)
    case host::dosfs::HandleKind::Input:
    case host::dosfs::HandleKind::Output:
      return {0x80D3, 0};  // device; console input and output; special
    default:
      return {0x8080, 0};  // a device
  }
}

Result Close(uint16_t handle) {
  host::dosfs::Handle* h = host::dosfs::GetHandle(handle);
  if (!h) return {0, host::dosfs::InvalidHandle};
  if (h->kind == host::dosfs::HandleKind::File) close(h->fd);
  *h = host::dosfs::Handle{};
  return {0, 0};
}

void SetDta(FindData* dta) { host::dosfs::SetDtaPointer(reinterpret_cast<uint8_t*>(dta)); }

Result FindFirst(const char* mask, uint16_t attributes) {
  using namespace host::dosname;
  host::dosfs::Place place;
  std::string_view text = mask ? mask : "";
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return {0, FileNotFound};
  if (host::dosfs::IsSeparator(text.back())) {
    // "DIR\" names no entry: nothing is found, whatever DIR is.
    uint16_t error = host::dosfs::Locate(host::dosfs::WithoutTrailingSeparators(text), place);
    return {0, error ? error : NoMoreFiles};
  }
  if (uint16_t error = host::dosfs::Locate(text, place)) return {0, error};
  host::dosfs::SearchBytes s{};
  s.drive = static_cast<uint8_t>(host::dosfs::FirstDrive - 'A' + 1 + place.drive);  // 1-based: 3 is C:
  s.attributes = static_cast<uint8_t>(attributes);
  s.magic = host::dosfs::SearchMagic;
  Pattern pattern;
  if (place.last == "." || place.last == "..") {
    // The path ends in a directory: the search looks for that directory in
    // its parent, and for the "." entry when it is C:\ itself.
    if (place.last == ".." && !place.dos.empty()) {
      place.dos.pop_back();
      place.linux_names.pop_back();
    }
    std::string name = ".";
    if (!place.dos.empty()) {
      name = place.dos.back();
      place.dos.pop_back();
      place.linux_names.pop_back();
    }
    ParseMask(name, pattern);
  } else {
    // A name without wildcards may be a long name: the search is then for
    // the entry it names, under its 8.3 name.
    std::string mask = place.last;
    std::string short_name;
    if (host::dosname::NormalizeComponent(place.last, short_name) == ComponentKind::Name) {
      uint16_t error = 0;
      if (const host::dosfs::Entry* e = host::dosfs::FindEntry(place, short_name, error)) {
        mask = e->short_name;
      }
    }
    if (!ParseMask(mask, pattern)) return {0, FileNotFound};
  }
  std::memcpy(s.pattern, pattern.chars, 11);
  // The label: always for the volume attribute alone, else when the search
  // asks for it in C:\ and the mask matches it.
  bool root = place.dos.empty();
  s.label_due = (attributes & 0xFF) == AttrVolume ||
                ((attributes & AttrVolume) && root &&
                 Matches(pattern, host::dosfs::VolumeLabel(static_cast<char>(host::dosfs::FirstDrive + place.drive))));
  std::string dir = host::dosfs::LinuxDir(place.drive, place.linux_names);
  if (!host::dosfs::GetListing(dir)) return {0, PathNotFound};
  // One slot per directory searched; the oldest other slot is reused.
  size_t slot = host::dosfs::SearchSlots;
  for (size_t i = 0; i < host::dosfs::SearchSlots; ++i) {
    if (Drive.searches[i].used && Drive.searches[i].linux_dir == dir) slot = i;
  }
  if (slot == host::dosfs::SearchSlots) {
    slot = Drive.next_search;
    Drive.next_search = (Drive.next_search + 1) % host::dosfs::SearchSlots;
    uint8_t generation = static_cast<uint8_t>(Drive.searches[slot].generation + 1);
    Drive.searches[slot] = host::dosfs::Search{dir, true, generation};
  }
  s.slot = static_cast<uint8_t>(slot);
  s.generation = Drive.searches[slot].generation;
  FindData& dta = host::dosfs::CurrentDta();
  std::memcpy(dta.reserved, &s, sizeof s);
  return host::dosfs::Continue(dta);
}

Result FindNext() { return host::dosfs::Continue(host::dosfs::CurrentDta()); }

Result CurrentDirectory(uint8_t drive, char* buffer64) {
  // 0 the current drive, 1 A:, 2 B:, 3 C:, ...
  size_t index = Drive.current;
  if (drive != 0) {
    const int found = host::dosfs::DriveIndex(static_cast<char>('A' + drive - 1));
    if (drive > 26 || found < 0) return {0, host::dosfs::InvalidDrive};
    index = static_cast<size_t>(found);
  }
  std::string path;
  for (const std::string& name : Drive.drives[index].cwd_dos) {
    if (!path.empty()) path += '\\';
    path += name;
  }
  path.resize(std::min<size_t>(path.size(), 63));
  std::memcpy(buffer64, path.c_str(), path.size() + 1);
  return {0, 0};
}

Result ChangeDirectory(const char* path) {
  std::string_view text = host::dosfs::WithoutTrailingSeparators(path ? path : "");
  if (text.empty()) return {0, PathNotFound};
  host::dosfs::Place place;
  if (uint16_t error = host::dosfs::Locate(text, place)) return {0, error};
  std::string name;
  switch (host::dosname::NormalizeComponent(place.last, name)) {
    case host::dosname::ComponentKind::Name: {
      uint16_t error = 0;
      const host::dosfs::Entry* e = host::dosfs::FindEntry(place, name, error);
      if (!e || !e->directory) return {0, PathNotFound};
      place.dos.push_back(e->short_name);
      place.linux_names.push_back(e->linux_name);
      break;
    }
    case host::dosname::ComponentKind::DotDot:
      if (!place.dos.empty()) {
        place.dos.pop_back();
        place.linux_names.pop_back();
      }
      break;
    case host::dosname::ComponentKind::Dot:
      break;
    default:
      // "C:" or "\" alone: nothing after the drive or the root.
      if (!place.last.empty()) return {0, PathNotFound};
  }
  // The drive the path names keeps it as its current directory, as DOS
  // does; the current drive stays.
  Drive.drives[place.drive].cwd_dos = place.dos;
  Drive.drives[place.drive].cwd_linux = place.linux_names;
  return {0, 0};
}

}  // namespace pc::dos
