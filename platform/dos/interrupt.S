// The INT glove box: every BIOS and DOS call goes through here.
//
// void dos_interrupt(uint32_t vector, pc::Regs* regs)   (cdecl, 32-bit call)
//
// Loads the registers from the record, enters the handler the way INT does
// (flags, CS, IP pushed; IF clear) through the vector read from 0:vector*4,
// and stores every register and the flags it returns. Nothing is patched,
// so a handler may call it again. The record layout is pc::Regs:
//   eax 0, ebx 4, ecx 8, edx 12, esi 16, edi 20, ebp 24, ds 28, es 30, flags 32

        .code16
        .text
        .globl  dos_interrupt
dos_interrupt:
        pushal                          // 32 bytes
        pushw   %ds                     // frame+6
        pushw   %es                     // frame+4
        pushw   %fs                     // frame+2
        pushw   %gs                     // frame+0
        movw    %sp, %bp                // frame; arguments at frame+44, +48

        movzbw  44(%bp), %bx            // vector
        shlw    $2, %bx
        xorw    %ax, %ax
        movw    %ax, %fs                // interrupt vector table at 0000:0000

        pushfw                          // the frame INT would push
        pushw   %cs
        pushw   $2f
        pushl   %fs:(%bx)               // handler offset, segment: lret target

        movw    48(%bp), %si            // the record, in DS
        movl    0(%si), %eax
        movl    4(%si), %ebx
        movl    8(%si), %ecx
        movl    12(%si), %edx
        movl    20(%si), %edi
        movl    24(%si), %ebp
        movw    30(%si), %es
        pushw   28(%si)
        movl    16(%si), %esi
        popw    %ds
        cli                             // as INT clears IF
        lret                            // into the handler
2:
        pushfw                          // results: flags, DS, ESI
        pushw   %ds
        pushl   %esi
        movw    %sp, %bp                // frame - 8
        movw    8+6(%bp), %ds           // our DGROUP
        movw    8+48(%bp), %si          // the record again
        popl    16(%si)
        popw    28(%si)
        popw    32(%si)
        movl    %eax, 0(%si)
        movl    %ebx, 4(%si)
        movl    %ecx, 8(%si)
        movl    %edx, 12(%si)
        movl    %edi, 20(%si)
        movl    %ebp, 24(%si)
        movw    %es, 30(%si)

        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        cld                             // C++ relies on DF = 0
        retl

        .section .note.GNU-stack, "", @progbits
