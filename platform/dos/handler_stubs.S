// Interrupt handler entry points for pc::MakeHandler.
//
// Each slot's entry reserves a word, pushes its number and joins the common
// code, which saves every register, loads DS/ES from the DGROUP word in the
// code segment, switches to a private handler stack unless the interrupted
// code already ran on a DGROUP stack (ours: the program or a handler), clears
// DF and
// calls the slot's C++ function. It then ends as the slot says: iret, EOI
// to the master 8259, EOI to slave and master, or a jump to the next
// handler with the interrupted registers and the INT frame untouched (the
// two words above the saved registers become the far jump target).
// A handler that calls DOS or the BIOS may be interrupted on their stack;
// the nested handler then takes the next of three 1 KB private stacks.
//
// While the function runs, dos_handler_frame points at the saved registers
// (struct dos_runtime::HandlerFrame); what it changes there is what the
// interrupted code gets back.
//
// The slot record is struct DosHandlerSlot in handlers.cpp:
//   function 0 (32-bit near pointer), next 4 (offset, segment), end 8

        .code16
        .text

#define SLOT_SIZE 12
#define END_RETURN 0
#define END_EOI_MASTER 1
#define END_EOI_BOTH 2
#define END_CHAIN 3
#define STACK_LEVELS 3

        .balign 8
        .globl  dos_handler_entries
dos_handler_entries:
        .irp    n, 0, 1, 2, 3, 4, 5, 6, 7
        .balign 8
        pushw   $0                      // becomes the chain segment
        pushw   $\n                     // slot, then the chain offset
        jmp     handler_common
        .endr

// What MakeHandler gives for a slot number past the last: an entry that
// only returns, as on the virtual PC.
        .globl  dos_handler_iret
dos_handler_iret:
        iret

handler_common:
        pushal                          // frame+8 .. frame+39
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %sp, %bp                // frame: slot at frame+40
        movw    %cs:dos_dgroup_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    40(%bp), %bx
        imulw   $SLOT_SIZE, %bx, %bx
        addw    $dos_handler_slots, %bx // the slot record, in DS

        movw    %ss, %cx                // interrupted stack
        movl    %esp, %edx
        cmpw    %ax, %cx
        je      1f                      // already on one of our stacks
        movw    dos_handler_switches, %si
        cmpw    $STACK_LEVELS-1, %si
        jbe     2f
        movw    $STACK_LEVELS-1, %si
2:      shlw    $10, %si                // 1 KB per level
        negw    %si
        addw    $dos_handler_stack_top, %si
        incw    dos_handler_switches
        movw    %ax, %ss                // the next instruction runs before any IRQ
        movzwl  %si, %esp
1:      pushw   %cx
        pushl   %edx
        pushw   %bx
        pushw   dos_handler_frame+2     // the outer handler's frame, if nested
        pushw   dos_handler_frame
        movw    %cx, dos_handler_frame  // this one: interrupted SS:frame
        movw    %bp, dos_handler_frame+2
        cld
        calll   *0(%bx)
        cli
        popw    dos_handler_frame
        popw    dos_handler_frame+2
        popw    %bx
        popl    %edx
        popw    %cx
        movw    %ds, %ax
        cmpw    %ax, %cx
        je      1f
        decw    dos_handler_switches
1:      movw    %cx, %ss
        movl    %edx, %esp
        movw    %sp, %bp

        movb    8(%bx), %al
        cmpb    $END_CHAIN, %al
        je      4f
        cmpb    $END_EOI_MASTER, %al
        je      3f
        cmpb    $END_EOI_BOTH, %al
        jne     5f
        movb    $0x20, %al              // non-specific EOI to the slave 8259
        outb    %al, $0xA0
3:      movb    $0x20, %al              // non-specific EOI to the master 8259
        outb    %al, $0x20
        jmp     5f
4:      movl    4(%bx), %eax            // chain: far target above the registers
        movl    %eax, 40(%bp)
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        lret

5:      popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        addw    $4, %sp
        iret

        .bss
        .balign 4
dos_handler_stack:
        .skip   STACK_LEVELS*1024
dos_handler_stack_top:
        .balign 2
dos_handler_switches:
        .skip   2
        .globl  dos_handler_frame
dos_handler_frame:                      // pc::FarPtr: segment, offset of the running frame
        .skip   4

        .section .note.GNU-stack, "", @progbits
