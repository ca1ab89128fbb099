// How each machine ends the program, after pc::Exit has run the exit actions.
#pragma once

#include <cstdint>

namespace platform {

// DOS: INT 21h function 4Ch. The virtual PC: ends the run with the code.
[[noreturn]] void TerminateProgram(uint8_t code);

}  // namespace platform
