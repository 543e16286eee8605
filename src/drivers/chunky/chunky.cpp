// chunky: the screen library of display method 6, VGA mode 13h (320 x 200 in
// 256 colours), drawn directly in display memory at A0000h.
#include "drivers/scrlib.h"

using namespace scrlib;

extern "C" {

void OpenScreen(ScreenRecord* s) {
    Bios(s, kSetMode13);
    s->DrawBase = Vga(s, kVgaWindow);
}

void ShowPage(ScreenRecord*) {}

void SetPalette(ScreenRecord* s) { PaletteAfterRetrace(s); }

int32_t PlotPixel(ScreenRecord* s, uint32_t x, uint32_t y, uint32_t colour) {
    return ExchangeAt(s, s->DrawBase, x, y, colour);
}

bool CopyLastPage(ScreenRecord*, uint8_t*, int32_t, int32_t) { return false; }

void CloseScreen(ScreenRecord* s) { s->DrawBase = nullptr; }

}  // extern "C"
