// The paragraphs of the segments a file layout declares (numbers 2 to 7),
// as words in the code segment that the MZ writer fills and relocates.
// A segment the layout does not declare reads as 0.

#include "platform/dos/segments.h"

        .code16
        .section .text.dos_layout_segments, "ax"
        .balign 2
        .globl  dos_layout_segments
dos_layout_segments:
        .irp    n, 2, 3, 4, 5, 6, 7
1:      .word   \n
        SEGMENT_RELOC_CODE_OPTIONAL(1b)
        .endr

        .section .note.GNU-stack, "", @progbits
