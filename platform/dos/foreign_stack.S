// A test aid: raise a software interrupt while running on a stack outside
// DGROUP, as an IRQ finds the machine inside DOS or the BIOS. It lets a test
// check that handler entry points switch to a private stack.
//
// void dos_interrupt_on_stack(uint32_t vector, uint32_t segment, uint32_t sp)
//   (cdecl, 32-bit call; no registers are passed in or out)

        .code16
        .text
        .globl  dos_interrupt_on_stack
dos_interrupt_on_stack:
        pushfw
        pushal
        pushw   %ds
        pushw   %es
        movw    %sp, %bp                // arguments at +42, +46, +50
        movzbw  42(%bp), %bx
        shlw    $2, %bx
        xorw    %ax, %ax
        movw    %ax, %fs
        movl    %fs:(%bx), %eax         // the handler's far address
        movw    46(%bp), %cx
        movzwl  50(%bp), %edx
        movw    %ss, %si
        movl    %esp, %edi
        cli
        movw    %cx, %ss
        movl    %edx, %esp
        pushw   %si                     // our own stack, kept on the foreign one
        pushl   %edi
        pushfw                          // the frame INT would push (IF clear)
        pushw   %cs
        pushw   $1f
        pushl   %eax
        lret
1:      popl    %edi
        popw    %si
        movw    %si, %ss
        movl    %edi, %esp
        popw    %es
        popw    %ds
        popal
        popfw
        cld
        retl

        .section .note.GNU-stack, "", @progbits
