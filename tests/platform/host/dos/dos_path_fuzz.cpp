// Masks, paths and Linux names from outside: no crash, no hang, and a
// search or open only reports DOS error numbers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/dos/dos_names.h"
#include "platform/host/machine.h"
#include "tests/platform/host/dos/dos_fixture.h"

void pc::ProgramMain() {}

namespace {

dostest::Folder& Fixture() {
  static dostest::Folder folder;
  static bool made = false;
  if (!made) {
    for (const char* name : {"a1.ans", "another long one.ans", "LongFileName.ans", "x.y.z",
                             ".hidden", "noext"}) {
      folder.File(name);
    }
    folder.Directory("SubDir");
    folder.Directory("long directory");
    folder.File("SubDir/file.txt");
    host::MountDriveC(folder.path().c_str());
    host::ResetDos();
    made = true;
  }
  return folder;
}

void CheckError(uint16_t error) {
  if (error != 0 && error != 2 && error != 3 && error != 4 && error != 5 && error != 18) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string path = text.substr(0, text.find('\0'));

  host::dosname::Pattern pattern;
  if (host::dosname::ParseMask(path, pattern)) host::dosname::Matches(pattern, path);
  std::string component;
  host::dosname::NormalizeComponent(path, component);
  host::dosname::ShortNames names;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('/', at);
    if (end == std::string::npos) end = text.size();
    std::string alias = names.Add(text.substr(at, end - at));
    if (alias.size() > 12 && alias.find('~') != std::string::npos) __builtin_trap();
    at = end + 1;
  }

  pc::dos::FindData dta;
  pc::dos::SetDta(&dta);
  pc::dos::Result r = pc::dos::FindFirst(path.c_str(), 0x3F);
  for (int i = 0; r.Ok() && i < 100; ++i) r = pc::dos::FindNext();
  CheckError(r.error);
  pc::dos::Result open = pc::dos::Open(path.c_str(), 0);
  CheckError(open.error);
  if (open.Ok()) pc::dos::Close(static_cast<uint16_t>(open.value));
  if (pc::dos::ChangeDirectory(path.c_str()).Ok()) pc::dos::ChangeDirectory("\\");
  return 0;
}
