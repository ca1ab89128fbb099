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
#define RELOC_REQUIRED 0
#define RELOC_OPTIONAL 1  // the layout may leave the segment out: word = 0

#ifdef __ASSEMBLER__
// Lists the word at `label` (in the code segment) as a segment word. Each
// entry gets a section of its own that the word's code refers to (an
// R_386_NONE relocation), so --gc-sections keeps the entry exactly when it
// keeps the code.
        .macro  segment_reloc_entry label, in, flags
        .pushsection .mzreloc.\@, "a"
9999:   .word   \label
        .byte   \in, \flags
        .popsection
        .reloc  \label, R_386_NONE, 9999b
        .endm
#define SEGMENT_RELOC_CODE(label) segment_reloc_entry label, RELOC_IN_CODE, RELOC_REQUIRED
#define SEGMENT_RELOC_CODE_OPTIONAL(label) \
        segment_reloc_entry label, RELOC_IN_CODE, RELOC_OPTIONAL
#endif
