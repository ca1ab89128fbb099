// The intro's own file from outside: whatever its bytes, reading the module
// out of it and loading it as a program image end without a crash, leave
// LoadFailed set or a module whose blocks FreeModule returns, and give
// back all of DOS memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "intro/data.h"
#include "intro/player.h"
#include "platform/host/machine.h"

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
  const char* temporary = std::getenv("TMPDIR");
  std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") +
                       "/intro_load_fuzz_XXXXXX";
  if (!::mkdtemp(folder.data())) std::abort();
  const std::string path = folder + "/FUZZ.EXE";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  host::RunOptions options;
  options.clock = host::ClockKind::Virtual;
  host::ResetMachine(options);
  host::ResetDos();
  if (!host::MountDriveC("/") || !host::SetDosCurrentDirectory(folder.c_str())) std::abort();
  host::RunInMachine(Body);
  if (::unlink(path.c_str()) != 0 || ::rmdir(folder.c_str()) != 0) std::abort();
  return 0;
}
