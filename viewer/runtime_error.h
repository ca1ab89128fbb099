// The run-time error report: the one way the viewer ends on a failed
// file or console operation.
#pragma once

#include <cstdint>

namespace viewer {

// Where a failure was found, shown in the report as SSSS:OOOO. The viewer
// numbers the places itself, so the report is the same on every machine.
struct CodeLocation {
  uint16_t segment;
  uint16_t offset;
};

// Runs the exit actions, then writes "Runtime error NNN at SSSS:OOOO." and
// a line end to standard output, and ends the program with exit code `code`.
[[noreturn]] void RunTimeError(uint8_t code, CodeLocation where = CodeLocation{0, 0});

// The report's text, line end included, into `out`; returns its length.
constexpr uint16_t RunTimeErrorTextBytes = 33;
uint16_t FormatRunTimeError(uint8_t code, CodeLocation where, char* out);

}  // namespace viewer
