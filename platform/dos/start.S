// Start-up code: the MZ entry point. Runs before any C++.
//
// DOS enters with CS:IP and SS:SP from the header, DS = ES = the PSP.
// We keep the PSP, switch DS/ES/SS to DGROUP (from a word the MZ writer
// relocates), put the stack on top of DGROUP with the upper half of ESP
// zero (GCC forms 32-bit addresses of locals from ESP), clear .bss and
// hand over to dos_program_start in C++.

#include "platform/dos/segments.h"

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        movw    %ds, %bx                // PSP segment
        .byte   0xB8                    // movw $imm16, %ax
1:      .word   SEGMENT_DATA            // patched: paragraph of DGROUP
        SEGMENT_RELOC_CODE(1b)
        cli                             // SS and SP change together
        movw    %ax, %ss
        movl    $__initial_sp, %esp
        sti
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:dos_dgroup_segment

        cld
        movw    $__bss_start, %di       // clear .bss (the stack needs no clearing)
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %bx, dos_psp_segment

        xorl    %eax, %eax              // clean upper halves for C++
        xorl    %ebx, %ebx
        xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %esi, %esi
        xorl    %edi, %edi
        xorl    %ebp, %ebp
        calll   dos_program_start       // never returns
        hlt

// DGROUP, kept in the code segment for interrupt handlers: they find DS
// there whatever segments the interrupted code had loaded.
        .balign 2
        .globl  dos_dgroup_segment
dos_dgroup_segment:
        .word   0

        .section .note.GNU-stack, "", @progbits
