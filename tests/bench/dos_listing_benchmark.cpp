// How long drive C: takes to list a directory of 10,000 long-named files:
// the first search reads and names them all, later ones use the listing.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host/dos/dos_files.h"
#include "platform/host/machine.h"
#include "tests/platform/host/dos/dos_fixture.h"

void pc::ProgramMain() {}

namespace {

constexpr int Files = 10000;

dostest::Folder& BigFolder() {
  static dostest::Folder folder;
  static bool made = false;
  if (!made) {
    for (int i = 0; i < Files; ++i) {
      test_support::WriteText(folder.At("Long File Name " + std::to_string(i) + ".ans"), "x");
    }
    made = true;
  }
  return folder;
}

int SearchAll(const char* mask) {
  pc::dos::FindData dta;
  pc::dos::SetDta(&dta);
  int found = 0;
  for (pc::dos::Result r = pc::dos::FindFirst(mask, 0); r.Ok(); r = pc::dos::FindNext()) ++found;
  return found;
}

void FirstSearch(benchmark::State& state) {
  dostest::Folder& folder = BigFolder();
  for (auto _ : state) {
    host::MountDriveC(folder.path().c_str());  // forgets the listing
    host::ResetDos();
    benchmark::DoNotOptimize(SearchAll("LO~9999.ANS"));
  }
}
BENCHMARK(FirstSearch)->Unit(benchmark::kMillisecond);

void LaterSearchOfEveryFile(benchmark::State& state) {
  dostest::Folder& folder = BigFolder();
  host::MountDriveC(folder.path().c_str());
  host::ResetDos();
  SearchAll("*.*");
  for (auto _ : state) benchmark::DoNotOptimize(SearchAll("*.ANS"));
}
BENCHMARK(LaterSearchOfEveryFile)->Unit(benchmark::kMillisecond);

void LaterSearchOfOneFile(benchmark::State& state) {
  dostest::Folder& folder = BigFolder();
  host::MountDriveC(folder.path().c_str());
  host::ResetDos();
  SearchAll("*.*");
  for (auto _ : state) benchmark::DoNotOptimize(SearchAll("LO~9999.ANS"));
}
BENCHMARK(LaterSearchOfOneFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
