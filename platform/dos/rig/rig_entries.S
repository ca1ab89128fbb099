// The helper's own interrupt entries: the keyboard hook (INT 16h), the
// timeout hook (INT 08h) and the exec call.
//
// The hooks keep their state in the code segment (struct RigCodeData in
// rig.cpp mirrors it), so they find it whatever DS the program has loaded.

        .code16
        .text

// Offsets into rig_code_data.
#define OLD_KEYBOARD 0
#define OLD_TIMER 4
#define INDOS 8
#define SAVED_ESP 12
#define SAVED_SS 16
#define TICKS_LEFT 18
#define ARMED 20
#define TIMED_OUT 21
#define BUSY 22
#define EXEC_ESP 24
#define EXEC_SS 28

        .balign 4
        .globl  rig_code_data
rig_code_data:
        .skip   32

// INT 16h. Functions 00h/01h/10h/11h that find the BIOS ring empty are the
// program waiting for a key: the script takes its steps (on our stack, with
// DS = ES = our DGROUP), then the call goes on to the BIOS with the
// program's registers as they came.
        .globl  rig_keyboard_entry
rig_keyboard_entry:
        cmpb    $0x00, %ah
        je      1f
        cmpb    $0x01, %ah
        je      1f
        cmpb    $0x10, %ah
        je      1f
        cmpb    $0x11, %ah
        je      1f
chain_keyboard:
        ljmp    *%cs:rig_code_data+OLD_KEYBOARD

1:      cmpb    $0, %cs:rig_code_data+BUSY
        jne     chain_keyboard          // a step's own INT 16h (from INT 1Bh)
        pushw   %ds
        pushw   %bx
        movw    $0x40, %bx              // BIOS data area
        movw    %bx, %ds
        movw    0x1A, %bx               // ring head
        cmpw    0x1C, %bx               // ring tail: empty when equal
        popw    %bx
        popw    %ds
        jne     chain_keyboard

        movb    $1, %cs:rig_code_data+BUSY
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %cs:rig_code_data+SAVED_SS
        movl    %esp, %cs:rig_code_data+SAVED_ESP
        movw    %cs:dos_dgroup_segment, %bx
        movw    %bx, %ds
        movw    %bx, %es
        movw    %bx, %ss                // the next instruction runs before any IRQ
        movl    $rig_stack_top, %esp
        cld
        movzbl  %ah, %eax
        pushl   %eax                    // the function, for rig_keyboard_poll
        calll   rig_keyboard_poll
        cli
        movw    %cs:rig_code_data+SAVED_SS, %ss
        movl    %cs:rig_code_data+SAVED_ESP, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movb    $0, %cs:rig_code_data+BUSY
        jmp     chain_keyboard

// INT 08h. The BIOS handler runs first (it counts the tick and sends the
// EOI); then, once the time is up and DOS is not busy, the program is ended
// as if it had called INT 21h 4Ch. DOS takes us back to the exec call.
        .globl  rig_timer_entry
rig_timer_entry:
        pushfw
        lcall   *%cs:rig_code_data+OLD_TIMER
        cmpb    $0, %cs:rig_code_data+ARMED
        je      9f
        decw    %cs:rig_code_data+TICKS_LEFT
        jnz     9f
        cmpb    $0, %cs:rig_code_data+BUSY
        jne     1f                      // a step is under way: not now
        pushw   %ds
        pushw   %bx
        ldsw    %cs:rig_code_data+INDOS, %bx
        cmpb    $0, (%bx)
        popw    %bx
        popw    %ds
        je      2f
1:      incw    %cs:rig_code_data+TICKS_LEFT   // inside DOS: try at the next tick
        jmp     9f
2:      movb    $0, %cs:rig_code_data+ARMED
        movb    $1, %cs:rig_code_data+TIMED_OUT
        movw    $0x4CFF, %ax
        int     $0x21                   // does not come back
9:      iret

// uint32_t rig_exec(const char* path, const void* parameter_block)
// INT 21h 4B00h. Older DOS versions keep no register but CS:IP across an
// exec, so the stack is put back from the code segment. Returns 0 or the
// DOS error number.
        .globl  rig_exec
rig_exec:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %sp, %bp
        movw    44(%bp), %dx            // DS:DX the program's name
        movw    48(%bp), %bx            // ES:BX the parameter block
        movw    %ss, %cs:rig_code_data+EXEC_SS
        movl    %esp, %cs:rig_code_data+EXEC_ESP
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs:rig_code_data+EXEC_SS, %ss
        movl    %cs:rig_code_data+EXEC_ESP, %esp
        sti
        jc      1f
        xorw    %ax, %ax
1:      movw    %sp, %bp
        movzwl  %ax, %eax
        movl    %eax, 36(%bp)           // the saved EAX: our result
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        cld
        retl

// void rig_far_call(uint32_t target, pc::Regs* regs)
// A far call into a driver's entry point (the XMS driver's): AX, BX, DX,
// SI and DS from the record; AX, BX and DX come back into it.
        .globl  rig_far_call
rig_far_call:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %sp, %bp
        pushl   44(%bp)                 // the target, at -4(%bp)
        movw    48(%bp), %si            // the record, in DS
        movl    0(%si), %eax
        movl    4(%si), %ebx
        movl    12(%si), %edx
        pushw   28(%si)
        movl    16(%si), %esi
        popw    %ds
        lcall   *-4(%bp)                // SS-relative: BP addresses the stack
        movw    %sp, %bp                // the driver need not keep BP
        addw    $4, %bp
        movw    %cs:dos_dgroup_segment, %si
        movw    %si, %ds
        movw    48(%bp), %si
        movl    %eax, 0(%si)
        movl    %ebx, 4(%si)
        movl    %edx, 12(%si)
        addw    $4, %sp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        cld
        retl

        .bss
        .balign 4
rig_stack:
        .skip   4096
rig_stack_top:

        .section .note.GNU-stack, "", @progbits
