// DOS memory blocks (INT 21h 48h/49h/4Ah): a chain of memory control blocks
// in the virtual PC's memory, as DOS keeps it.
//
// Each block is preceded by a one-paragraph control block: byte 0 'M' (more
// follow) or 'Z' (the last), word 1 the owner's PSP (0 = free), word 3 the
// size in paragraphs, bytes 8-15 the owner's name. The chain starts with the
// program's own block (its PSP) and runs to the start of video memory.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace host::dosmem {

constexpr uint16_t InvalidBlock = 9;     // not the start of a block
constexpr uint16_t ChainDestroyed = 7;  // a control block is not 'M' / 'Z'

// The chain from `first_mcb` (the program's block, owned by `psp`, of
// `program_paragraphs`) to `end_segment`, the rest one free block.
void Reset(uint16_t first_mcb, uint16_t psp, uint16_t program_paragraphs,
           uint16_t end_segment);

// First fit. value = the block's segment; on error 8 value = the largest
// free block.
pc::dos::Result Allocate(uint16_t paragraphs);
// Error 9 for a segment that is no block of the chain.
pc::dos::Result Free(uint16_t segment);
// Grows into free blocks that follow, or shrinks and frees the rest. Error
// 7 for a segment that is no block (as DOSBox answers), 8 with the largest
// size this block can have.
pc::dos::Result Resize(uint16_t segment, uint16_t paragraphs);

}  // namespace host::dosmem
