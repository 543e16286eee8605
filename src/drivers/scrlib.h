// What every screen driver library shares: its head block (HEADCODE marker,
// the ScreenDriver entry table, REALCODE marker), its end (EXITOVER marker
// and the screen keycode), the six entries it defines, and small helpers
// over the machine services handed to it in the screen record.
//
// A library includes this header once, in its one source file.
#pragma once
#include <stdint.h>

#include "H/codelib.h"
#include "H/pcio.h"
#include "drivers/libhead.h"
#include "graphics/wrapper.h"
#include "platform/regs.h"

// The six entries; the head block jumps to them.
extern "C" {
void CloseScreen(ScreenRecord* s);
void OpenScreen(ScreenRecord* s);
void ShowPage(ScreenRecord* s);
void SetPalette(ScreenRecord* s);
int32_t PlotPixel(ScreenRecord* s, uint32_t x, uint32_t y, uint32_t colour);
bool CopyLastPage(ScreenRecord* s, uint8_t* destination, int32_t bytesPerRow, int32_t rows);
}

// The head block; PlotPixel first clears the upper 16 bits of x and y.
asm(LIBRARY_HEAD_START
    LIBRARY_JUMP(CloseScreen)
    LIBRARY_JUMP(OpenScreen)
    LIBRARY_JUMP(ShowPage)
    LIBRARY_JUMP(SetPalette)
    "    .byte 0x81, 0xE6, 0xFF, 0xFF, 0x00, 0x00\n"
    "    .byte 0x81, 0xE2, 0xFF, 0xFF, 0x00, 0x00\n"
    LIBRARY_JUMP(PlotPixel)
    LIBRARY_JUMP(CopyLastPage)
    LIBRARY_HEAD_END);

LIBRARY_KEYCODE(codelib::kScreenKeycode);

namespace scrlib {

using vga::kVideoBios;
using vga::kVbeOk;
using platform::kStackTop;
using vga::kInputStatus;
inline constexpr uint8_t kRetrace = 0x08;
// Video BIOS and VBE functions and CRTC registers of more than one driver.
inline constexpr uint16_t kSetMode13 = 0x0013;
using vga::kVbeSetMode;
inline constexpr uint16_t kVbeScanLine = 0x4F06;
inline constexpr uint16_t kScanLineBytes = 0x02;   // 4F06h: set the scan line length in bytes
using vga::kCrtcData;
using vga::kCrtcIndex;
using vga::kDacData;
using vga::kDacWriteIndex;
using vga::kGcIndex;
using vga::kMapMask;
using vga::kMemoryMode;
using vga::kReadMap;
using vga::kSeqData;
using vga::kSeqIndex;
using vga::kStartHigh;
using vga::kStartLow;
inline constexpr uint32_t kVgaWindow = 0xA0000;
inline constexpr int kPaletteBytes = 768;

// The video BIOS, with the real-mode stack at the top of the DOS buffer.
inline platform::RealModeRegs Bios(ScreenRecord* s, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                                   uint16_t dx = 0) {
    platform::RealModeRegs r;
    r.eax = ax;
    r.ebx = bx;
    r.ecx = cx;
    r.edx = dx;
    uint16_t segment = static_cast<uint16_t>((s->DosBuffer - s->services->conventional) >> 4);
    r.es = r.ss = segment;
    r.sp = kStackTop;
    s->services->RealModeInterrupt(kVideoBios, &r);
    return r;
}

inline uint8_t In(ScreenRecord* s, uint16_t port) { return s->services->PortIn8(port); }
inline void Out(ScreenRecord* s, uint16_t port, uint8_t value) { s->services->PortOut8(port, value); }
// A word write of an index and its value.
inline void OutIndexed(ScreenRecord* s, uint16_t port, uint8_t index, uint8_t value) {
    s->services->PortOut16(port, static_cast<uint16_t>(index | (value << 8)));
}

inline bool InRetrace(ScreenRecord* s) { return (In(s, kInputStatus) & kRetrace) != 0; }
inline void WaitRetraceStart(ScreenRecord* s) {
    while (!InRetrace(s)) {
    }
}
inline void WaitRetraceEnd(ScreenRecord* s) {
    while (InRetrace(s)) {
    }
}

// The 768 palette bytes, 8 bits each, into the DAC's 6 bits.
inline void LoadDac(ScreenRecord* s) {
    if (s->Palette == nullptr) return;
    Out(s, kDacWriteIndex, 0);
    for (int i = 0; i < kPaletteBytes; ++i) Out(s, kDacData, static_cast<uint8_t>(s->Palette[i] >> 2));
}

// The palette routine of the banked, single-buffer and VGA libraries: after
// a retrace has ended.
inline void PaletteAfterRetrace(ScreenRecord* s) {
    WaitRetraceEnd(s);
    LoadDac(s);
}

inline uint8_t* Vga(ScreenRecord* s, uint32_t address) { return s->services->conventional + address; }

// Copies in 4-byte units, and any bytes beyond the last whole unit.
inline void Copy4(uint8_t* to, const uint8_t* from, uint32_t bytes) {
    uint32_t words = bytes / 4;
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t w;
        __builtin_memcpy(&w, from + 4 * i, 4);
        __builtin_memcpy(to + 4 * i, &w, 4);
    }
    for (uint32_t i = words * 4; i < bytes; ++i) to[i] = from[i];
}

// A pixel's byte: returns what was there and stores the colour.
inline int32_t Exchange(uint8_t* p, uint32_t colour) {
    uint8_t old = *p;
    *p = static_cast<uint8_t>(colour);
    return old;
}

// Pixel (x, y) of a linear page: returns what was there and stores the colour.
inline int32_t ExchangeAt(ScreenRecord* s, uint8_t* page, uint32_t x, uint32_t y, uint32_t colour) {
    return Exchange(page + y * static_cast<uint32_t>(s->Pitch) + x * static_cast<uint32_t>(s->BytesPerPixel), colour);
}

// The BIOS refused the mode: no method is left behind, so the screen
// record reports that the mode could not be opened.
inline void Refuse(ScreenRecord* s) { s->DisplayMethod = 0; }

}  // namespace scrlib
