// planex: the screen library of display method 5, VGA 320 x 240 in 256
// colours, unchained (four planes), with two pages at A0000h and A8000h.
// The engine draws into its off-screen buffer; each presentation copies it
// plane by plane into the hidden page, which is then shown.
#include "drivers/scrlib.h"

using namespace scrlib;

namespace {

constexpr uint16_t kMiscOutput = 0x3C2;
constexpr uint32_t kPageBytes = 0x8000;
constexpr uint8_t kPageStart = 0x80;   // CRTC start high byte of page 1

// Mode 13h unchained and set for 480 scan lines (240 rows, each twice).
struct Register {
    uint8_t index, value;
};
constexpr Register kCrtc[] = {{0x11, 0x0E}, {0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0xAE},
                              {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}};

uint8_t* Page(ScreenRecord* s) { return Vga(s, kVgaWindow + (s->CurrentPage & 1) * kPageBytes); }

}  // namespace

extern "C" {

void OpenScreen(ScreenRecord* s) {
    Bios(s, kSetMode13);
    OutIndexed(s, kSeqIndex, kMemoryMode, 0x06);
    Out(s, kMiscOutput, 0xE3);
    for (const Register& r : kCrtc) OutIndexed(s, kCrtcIndex, r.index, r.value);
}

void ShowPage(ScreenRecord* s) {
    s->CurrentPage = static_cast<int16_t>(s->CurrentPage ^ 1);
    uint8_t* page = Page(s);
    Out(s, kGcIndex, kReadMap);
    Out(s, kSeqIndex, kMapMask);
    uint32_t groups = static_cast<uint32_t>(s->Pitch) * static_cast<uint32_t>(s->Height) / 16;
    for (int plane = 0; plane < 4; ++plane) {
        Out(s, kSeqData, static_cast<uint8_t>(1 << plane));
        const uint8_t* from = s->DrawBase + plane;
        uint8_t* to = page;
        for (uint32_t g = 0; g < groups; ++g, from += 16, to += 4) {
            uint32_t word = from[0] | (from[4] << 8) | (from[8] << 16) | (static_cast<uint32_t>(from[12]) << 24);
            __builtin_memcpy(to, &word, 4);
        }
    }
    OutIndexed(s, kCrtcIndex, kStartHigh, static_cast<uint8_t>((s->CurrentPage & 1) * kPageStart));
    OutIndexed(s, kCrtcIndex, kStartLow, 0);
}

void SetPalette(ScreenRecord* s) { PaletteAfterRetrace(s); }

// Into the page on display: one plane, selected for reading and writing.
int32_t PlotPixel(ScreenRecord* s, uint32_t x, uint32_t y, uint32_t colour) {
    uint32_t column = x * static_cast<uint32_t>(s->BytesPerPixel);
    uint8_t plane = static_cast<uint8_t>(column % 4);
    uint32_t offset = column / 4 + y * static_cast<uint32_t>(s->Pitch) / 4;
    OutIndexed(s, kGcIndex, kReadMap, plane);
    OutIndexed(s, kSeqIndex, kMapMask, static_cast<uint8_t>(1 << plane));
    return Exchange(Page(s) + offset, colour);
}

bool CopyLastPage(ScreenRecord*, uint8_t*, int32_t, int32_t) { return false; }

void CloseScreen(ScreenRecord*) {}

}  // extern "C"
