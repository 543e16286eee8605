// linsolo: the screen library of display method 4, a VESA mode with a linear
// frame buffer and one page, drawn directly in video memory.
#include "drivers/scrlib.h"

using namespace scrlib;

namespace {
}  // namespace

extern "C" {

void OpenScreen(ScreenRecord* s) {
    LinearDriverArea& a = s->driver.linear;
    s->PageCount = 1;
    if (Bios(s, kVbeSetMode, a.FlipMode).ax() != kVbeOk) return Refuse(s);
    // The scan line must be exactly the drawing page's rows (in bytes, which
    // at 8 bits are its pixels too).
    platform::RealModeRegs r = Bios(s, kVbeScanLine, kScanLineBytes, static_cast<uint16_t>(s->Pitch));
    if (r.ax() != kVbeOk || r.bx() != static_cast<uint16_t>(s->Pitch)) return Refuse(s);
    uintptr_t mapped = s->services->MapPhysical(static_cast<uint32_t>(a.FrameBuffer),
                                                2u * static_cast<uint32_t>(s->Pitch) * s->Height);
    if (mapped == 0) return Refuse(s);
    a.FrameBuffer = mapped;
    s->CurrentPage = 0;
    s->DrawBase = reinterpret_cast<uint8_t*>(mapped);
}

void ShowPage(ScreenRecord*) {}

void SetPalette(ScreenRecord* s) { PaletteAfterRetrace(s); }

int32_t PlotPixel(ScreenRecord* s, uint32_t x, uint32_t y, uint32_t colour) {
    return ExchangeAt(s, s->DrawBase, x, y, colour);
}

bool CopyLastPage(ScreenRecord*, uint8_t*, int32_t, int32_t) { return false; }

// The mapping goes with the mode, as the page-flipping library's does.
void CloseScreen(ScreenRecord* s) {
    if (s->DrawBase != nullptr) s->services->UnmapPhysical(s->driver.linear.FrameBuffer);
    s->DrawBase = nullptr;
}

}  // extern "C"
