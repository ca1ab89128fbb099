// Segment words for the MZ writer, shared by the assembly files.
//
// A word that must hold a segment at run time is written with the number of
// a segment (below) and listed in .mzreloc. tools/mzwrite replaces the
// number with the segment's paragraph in the load image and adds an MZ
// relocation entry for it, so DOS adds the load segment.
#pragma once

#define SEGMENT_CODE 0
#define SEGMENT_DATA 1
// Segments 2, 3, ... are those a layout file declares, in its order.

#define RELOC_IN_CODE 0
#define RELOC_IN_DATA 1

#ifdef __ASSEMBLER__
// Lists the word at `label` (in the code segment) as a segment word.
#define SEGMENT_RELOC_CODE(label) \
        .pushsection .mzreloc, "a"; .word label; .byte RELOC_IN_CODE, 0; .popsection
#endif
