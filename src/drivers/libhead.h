// The head block every driver library shares: the HEADCODE marker and the
// code's first bytes, the entry table's jump slots (each E9 and a
// displacement from its end, then the filler 8D 40 00), the REALCODE marker
// behind the table, the code's own first bytes (00 C3) and the EXITOVER
// marker, which the library's keycode follows. A library's header builds
// its head asm from these pieces around its own entries.
#pragma once

#include "H/codelib.h"

#define LIBRARY_HEAD_START                            \
    "    .pushsection .mervo.head, \"ax\", @progbits\n" \
    "    .ascii \"MERVOLIBHEADCODE\"\n"                \
    "    .byte 0x00, 0xC3, 0x8B, 0xC0\n"

#define LIBRARY_JUMP(entry)                \
    "    .byte 0xE9\n"                      \
    "    .long " #entry " - . - 4\n"         \
    "    .byte 0x8D, 0x40, 0x00\n"

#define LIBRARY_HEAD_END                              \
    "    .ascii \"MERVOLIBREALCODE\"\n"                \
    "    .popsection\n"                                 \
    "    .pushsection .mervo.code, \"ax\", @progbits\n" \
    "    .byte 0x00, 0xC3\n"                            \
    "    .popsection\n"                                 \
    "    .pushsection .mervo.exit, \"a\", @progbits\n"  \
    "    .ascii \"MERVOLIBEXITOVER\"\n"                \
    "    .popsection\n"

// The keycode, behind the EXITOVER marker.
#define LIBRARY_KEYCODE(keycode) \
    __attribute__((section(".mervo.keycode"), used)) static const codelib::Keycode kKeycode = keycode
