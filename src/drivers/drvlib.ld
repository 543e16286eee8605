/* The flat image of a driver library: the head block (HEADCODE marker,
   entry table, REALCODE marker), then all code, constants and variables,
   then the EXITOVER marker and the keycode behind it. The image is linked
   at 0 and copied byte for byte; it must need no relocation. */
SECTIONS
{
    . = 0;
    .image : {
        KEEP(*(.mervo.head))
        KEEP(*(.mervo.code))
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data.rel.ro .data.rel.ro.*)
        *(.data .data.*)
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        KEEP(*(.mervo.exit))
        KEEP(*(.mervo.keycode))
    }
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
