/* Small memory model for a real-mode MZ program.
 *
 * Code segment: VMA 0, the start-up code first. Data segment (DGROUP): VMA 0
 * too; DS = ES = SS, laid out as a 16-byte guard (no object at address 0),
 * a program's own first record (section .dgroup.first, if any), read-only
 * data, constructors, data, then .bss and the stack on top.
 * The load addresses only keep the sections apart: objcopy extracts the
 * segments one by one and tools/mzwrite places them in the file.
 *
 * .mzmeta tells the MZ writer what the binaries cannot: entry point, data
 * sizes, stack top and the words that hold a segment (see
 * tools/mzwrite/README.md).
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__stack_size = DEFINED(__stack_size) ? __stack_size : 0x2000;

SECTIONS
{
  .text 0 : AT(0) {
    KEEP(*(.start))
    *(.text .text.*)
  }
  __code_end = .;
  ASSERT(__code_end <= 0x10000, "code segment over 64 KB")

  .data 0 : AT(0x100000) {
    . = 16;
    KEEP(*(.dgroup.first))     /* a program's record that must open DGROUP */
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(2);
    __data_stored_end = .;
  }

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __stack_top = ALIGN(__bss_end + __stack_size, 16);
  ASSERT(__stack_top <= 0x10000, "data segment (data, bss and stack) over 64 KB")
  __initial_sp = __stack_top & 0xFFFF;

  .mzmeta 0 : AT(0x200000) {
    LONG(0x314D5A4D)           /* "MZM1" */
    LONG(_start)               /* entry offset in the code segment */
    LONG(__data_stored_end)    /* bytes of the data segment kept in the file */
    LONG(__stack_top)          /* bytes of the data segment in memory; also SP */
    LONG(__bss_start)
    LONG(__bss_end)
    *(.mzreloc .mzreloc.*)     /* 4 bytes each: offset, segment (0 code, 1 data), 0 */
  }

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.interp) *(.dynamic) *(.dynsym) *(.dynstr) *(.hash) *(.gnu.hash)
    *(.got) *(.got.plt) *(.plt) *(.iplt) *(.igot.plt) *(.rel.*)
    *(.fini_array .fini_array.* .dtors)
  }
}
