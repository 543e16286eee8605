// bankwin: the screen library of display method 2, a VESA mode seen through
// a banked window. The engine draws into its off-screen buffer; each
// presentation copies that buffer into video memory window by window.
#include "drivers/scrlib.h"

using namespace scrlib;

namespace {

constexpr uint16_t kVbeWindow = 0x4F05;
constexpr uint16_t kScanLinePixels = 0x00;
constexpr uint16_t kNoWindow = 0xFFFF;

BankedDriverArea& Area(ScreenRecord* s) { return s->driver.banked; }

void PlaceWindow(ScreenRecord* s, uint16_t position) {
    Bios(s, kVbeWindow, Area(s).WindowNumber, 0, position);
    s->BankedMode = position;
}

// Copies runs of `run` bytes from the buffer, each followed by `skip` bytes
// of video memory left alone, starting at the window position and offset
// of the presentation; a run that crosses the window's end is split there.
void CopyRuns(ScreenRecord* s, int32_t runs, uint32_t run, uint32_t skip) {
    BankedDriverArea& a = Area(s);
    const uint8_t* from = s->DrawBase;
    uint16_t window = a.FirstWindow;
    uint32_t at = a.FirstOffset;
    PlaceWindow(s, window);
    for (int32_t r = 0; r < runs; ++r) {
        uint32_t left = run;
        while (at + left > a.WindowSize) {
            if (at < a.WindowSize) {
                uint32_t part = a.WindowSize - at;
                Copy4(a.WindowAddress + at, from, part);
                from += part;
                left -= part;
                at = a.WindowSize;
            }
            // A skip may have carried the position past the window's end:
            // the next window begins that much further in.
            at -= a.WindowSize;
            window = static_cast<uint16_t>(window + a.GranulesPerWindow);
            PlaceWindow(s, window);
        }
        Copy4(a.WindowAddress + at, from, left);
        from += left;
        at += left + skip;
    }
}

}  // namespace

extern "C" {

void OpenScreen(ScreenRecord* s) {
    BankedDriverArea& a = Area(s);
    if (Bios(s, kVbeSetMode, s->BankedMode).ax() != kVbeOk) return Refuse(s);
    s->BankedMode = kNoWindow;
    Bios(s, kVbeScanLine, kScanLinePixels, static_cast<uint16_t>(a.ScanLineBytes / a.BankBytesPerPixel));
}

// Every presentation writes image page 0, the page on display: the BIOS is
// never asked to show another image page.
void ShowPage(ScreenRecord* s) {
    BankedDriverArea& a = Area(s);
    a.ImagePage = 0;
    uint32_t offset = static_cast<uint32_t>(a.ImagePage) * a.ScanLineBytes * a.BankHeight;
    a.FirstWindow = static_cast<uint16_t>(offset / a.WindowSize * a.GranulesPerWindow);
    a.FirstOffset = static_cast<uint16_t>(offset % a.WindowSize);
    uint32_t pitch = static_cast<uint32_t>(s->Pitch);
    if (a.ScanLineBytes == pitch) CopyRuns(s, 1, pitch * static_cast<uint32_t>(s->Height), 0);
    else CopyRuns(s, s->Height, pitch, a.ScanLineBytes - pitch);
}

void SetPalette(ScreenRecord* s) { PaletteAfterRetrace(s); }

int32_t PlotPixel(ScreenRecord* s, uint32_t x, uint32_t y, uint32_t colour) {
    BankedDriverArea& a = Area(s);
    uint32_t offset = y * a.ScanLineBytes + x * a.BankBytesPerPixel;
    uint16_t window = static_cast<uint16_t>(offset / a.WindowSize * a.GranulesPerWindow);
    if (window != s->BankedMode) PlaceWindow(s, window);
    return Exchange(a.WindowAddress + offset % a.WindowSize, colour);
}

bool CopyLastPage(ScreenRecord*, uint8_t*, int32_t, int32_t) { return false; }

void CloseScreen(ScreenRecord*) {}

}  // extern "C"
