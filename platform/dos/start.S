// Start-up code: the MZ entry point. Runs before any C++.
//
// DOS enters with CS:IP and SS:SP from the header, DS = ES = the PSP.
// We check that DOS loaded the whole image (check_image, below), keep the
// PSP, switch DS/ES/SS to DGROUP (from a word the MZ writer relocates), put
// the stack on top of DGROUP with the upper half of ESP zero (GCC forms
// 32-bit addresses of locals from ESP), clear .bss and hand over to
// dos_program_start in C++.

#include "platform/dos/segments.h"

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        movw    %ds, %bx                // PSP segment
        .byte   0xB8                    // movw $imm16, %ax
1:      .word   SEGMENT_DATA            // patched: paragraph of DGROUP
        SEGMENT_RELOC_CODE(1b)
        callw   check_image             // keeps AX and BX
        cli                             // SS and SP change together
        movw    %ax, %ss
        movl    $__initial_sp, %esp
        sti
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:dos_dgroup_segment
        pushw   %cs                     // DS:DX: the critical-error handler
        popw    %ds
        movw    $critical_error_fail, %dx
        movw    $0x2524, %ax            // set the INT 24h vector
        int     $0x21
        movw    %ss, %ax
        movw    %ax, %ds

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

// DOS loads a cut .EXE without a word: what the file lacks of the load
// image is whatever memory held, code and data alike. So before anything of
// the image is used, the file DOS loaded (its path follows the
// environment) must be as long as its MZ header says, and the header's
// load image must reach the end of the data segment's stored part. If not,
// the program is refused here, with a message from this code and exit code
// 0; nothing has been changed yet. A DOS that names no file (before 3.0)
// or a file that cannot be opened leave nothing to check against.
// In: AX = DGROUP, BX = PSP = DS, SS:SP as DOS set it (room for the
// header's fields). Keeps AX, BX, DS.
MzFieldBytes = 28
check_image:
        pushw   %ax
        pushw   %bx
        pushw   %ds
        pushw   %bp
        subw    $MzFieldBytes, %sp
        movw    %sp, %bp                // SS:BP: the header's fields
        movw    0x2C, %dx               // PSP:2Ch, the environment's segment
        testw   %dx, %dx
        jz      .Lcheck_done
        movw    %dx, %es
        xorw    %di, %di
.Lenv_scan:                             // the strings end with an empty one
        cmpw    $0, %es:(%di)
        je      .Lenv_end
        incw    %di
        cmpw    $0x7FF0, %di
        jb      .Lenv_scan
        jmp     .Lcheck_done
.Lenv_end:
        cmpw    $1, %es:2(%di)          // one more string: the program's path
        jne     .Lcheck_done
        leaw    4(%di), %dx
        pushw   %es
        popw    %ds
        movw    $0x3D00, %ax            // open, read only
        int     $0x21
        jc      .Lcheck_done
        movw    %ax, %bx                // the handle
        pushw   %ss
        popw    %ds
        movw    %bp, %dx
        movw    $MzFieldBytes, %cx
        movb    $0x3F, %ah              // read the header's fields
        int     $0x21
        jc      .Lclose_done
        cmpw    $MzFieldBytes, %ax
        jne     .Lclose_refuse          // shorter than the fields
        movw    $0x4202, %ax            // seek to the end: DX:AX = its length
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        jc      .Lclose_done
        pushw   %dx
        pushw   %ax
        popl    %edi                    // EDI: the file's length
        movb    $0x3E, %ah              // close
        int     $0x21

        cmpw    $0x5A4D, (%bp)          // "MZ"
        jne     .Lrefuse
        movzwl  4(%bp), %eax            // pages of 512 bytes
        shll    $9, %eax
        movzwl  2(%bp), %ecx            // bytes in the last page, 0 = 512
        jcxz    2f
        subl    $512, %eax
        addl    %ecx, %eax
2:      cmpl    %eax, %edi
        jb      .Lrefuse                // the file ends before the header says
        movzwl  8(%bp), %ecx            // header paragraphs
        shll    $4, %ecx
        subl    %ecx, %eax              // EAX: the load image the header gives
        jb      .Lrefuse
        movzwl  MzFieldBytes+6(%bp), %ecx  // DGROUP, saved above
        movzwl  MzFieldBytes+4(%bp), %edx  // PSP
        addl    $0x10, %edx             // the load image starts after the PSP
        subl    %edx, %ecx
        jb      .Lrefuse
        shll    $4, %ecx
        addl    $__data_stored_end, %ecx
        cmpl    %ecx, %eax
        jb      .Lrefuse                // the image ends inside the stored data
        jmp     .Lcheck_done
.Lclose_refuse:
        movb    $0x3E, %ah
        int     $0x21
.Lrefuse:
        pushw   %cs
        popw    %ds
        movw    $image_refused_message, %dx
        movb    $0x09, %ah              // print string
        int     $0x21
        movw    $0x4C00, %ax            // end, exit code 0
        int     $0x21
.Lclose_done:
        movb    $0x3E, %ah
        int     $0x21
.Lcheck_done:
        addw    $MzFieldBytes, %sp
        popw    %bp
        popw    %ds
        popw    %bx
        popw    %ax
        retw

// DOS's critical-error handler (INT 24h) for the program's life: a drive
// that is not ready, a missing floppy or a disk error fails the DOS call
// (error 83, which the program takes as it takes any failed call) instead
// of asking "Abort, Retry, Fail?". Abort would end the program behind its
// exit actions' back, leaving the break vector pointing into freed memory
// and the cursor hidden. DOS puts the old vector back from the PSP when the
// program ends, whichever way it ends.
critical_error_fail:
        movb    $3, %al                 // fail the call
        iret

// The intro's wording: line feed, then carriage return.
image_refused_message:
        .ascii  "EXE File corrupted.\n\r$"

// DGROUP, kept in the code segment for interrupt handlers: they find DS
// there whatever segments the interrupted code had loaded.
        .balign 2
        .globl  dos_dgroup_segment
dos_dgroup_segment:
        .word   0

        .section .note.GNU-stack, "", @progbits
