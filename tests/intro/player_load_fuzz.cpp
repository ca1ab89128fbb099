// The intro's own file from outside: whatever its bytes, reading the module
// out of it and loading it as a program image end without a crash, leave
// LoadFailed set or a module whose blocks FreeModule returns, and give
// back all of DOS memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "intro/data.h"
#include "intro/player.h"
#include "platform/host/machine.h"
#include "tests/support/files.h"

void pc::ProgramMain() {}

namespace {

void Body() {
  // The largest block before and after: nothing may stay taken but the
  // image the virtual PC keeps for the run.
  const uint32_t before = pc::dos::Allocate(0xFFFF).value;
  intro::LoadModule("fuzz.exe", 0);
  intro::FreeModule();
  if (pc::dos::Allocate(0xFFFF).value != before) __builtin_trap();
  pc::LoadImageSegment("fuzz.exe");
}

}  // namespace

// Each input gets a scratch folder of its own (under TMPDIR), gone before
// the next one starts, so a run leaves nothing behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const test_support::TempFolder scratch("intro_load_fuzz");
  const std::string& folder = scratch.Path();
  if (folder.empty()) std::abort();
  const std::string path = folder + "/FUZZ.EXE";
  test_support::WriteFile(path, std::vector<uint8_t>(data, data + size));
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  host::ResetDos();
  if (!host::MountDriveC("/") || !host::SetDosCurrentDirectory(folder.c_str())) std::abort();
  host::RunInMachine(Body);
  // Nothing was made beside the file, and the file is still there.
  if (std::distance(std::filesystem::directory_iterator(folder), {}) != 1 ||
      !std::filesystem::is_regular_file(path)) {
    std::abort();
  }
  return 0;
}
