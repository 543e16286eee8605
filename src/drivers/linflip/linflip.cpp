// linflip: the screen library of display method 3, a VESA mode with a linear
// frame buffer drawn directly in video memory and shown by page flipping
// over two or three pages.
//
// Two pages lie one above the other. Three lie side by side in a tripled
// scan line, each starting a little lower than the one before, so that every
// page starts on a 1024-byte boundary: then one CRTC register is enough to
// show a page, if the card allows it directly.
#include "drivers/scrlib.h"

using namespace scrlib;

namespace {

constexpr uint16_t kVbeDisplayStart = 0x4F07;
constexpr uint16_t kStartNow = 0x00, kStartGet = 0x01, kStartInRetrace = 0x80;
constexpr uint16_t kStartThenWait = 0x100;
constexpr uint16_t kSideBySide = 1;
constexpr uint32_t kRowRound = 64;
constexpr uint32_t kPageRound = 1024;
constexpr int kTimedTicks = 3;
constexpr int32_t kFast = 500;
constexpr int kSpareRows = 5;

LinearDriverArea& Area(ScreenRecord* s) { return s->driver.linear; }

// Calls of one display-start sub-function that fit in three BIOS ticks.
int32_t CountCalls(ScreenRecord* s, uint16_t subFunction, int32_t counter) {
    uint32_t first = s->services->BiosTick();
    while (s->services->BiosTick() - first < kTimedTicks) {
        uint16_t low = static_cast<uint16_t>(counter & 0xFF);
        Bios(s, kVbeDisplayStart, subFunction, low, low);
        counter += 8;
    }
    return counter;
}

uint8_t Crtc(ScreenRecord* s, uint8_t index) {
    Out(s, kCrtcIndex, index);
    return In(s, kCrtcData);
}

void StartInRetrace(ScreenRecord* s, uint32_t column, uint32_t row) {
    Bios(s, kVbeDisplayStart, kStartInRetrace, static_cast<uint16_t>(column), static_cast<uint16_t>(row));
    WaitRetraceStart(s);
}

// Does writing the CRTC start address directly move the display as the BIOS
// would? If so, each presentation is two port writes.
void TryDirectCrtc(ScreenRecord* s) {
    LinearDriverArea& a = Area(s);
    StartInRetrace(s, 0, 0);
    if (Crtc(s, kStartHigh) != 0 || Crtc(s, kStartLow) != 0) return;
    StartInRetrace(s, a.StartColumn, a.StartRow);
    uint32_t v = Crtc(s, kStartHigh);
    if (Crtc(s, kStartLow) != 0 || v == 0) return;
    StartInRetrace(s, 2u * a.StartColumn, 2u * a.StartRow);
    if (Crtc(s, kStartLow) != 0 || Crtc(s, kStartHigh) != 2 * v) return;
    OutIndexed(s, kCrtcIndex, kStartLow, 0);
    OutIndexed(s, kCrtcIndex, kStartHigh, static_cast<uint8_t>(v));
    WaitRetraceStart(s);
    platform::RealModeRegs r = Bios(s, kVbeDisplayStart, kStartGet);
    if (r.cx() == a.StartColumn && r.dx() == a.StartRow) {
        a.StartRow = 0;
        a.StartColumn = static_cast<uint16_t>(v * 256);
    }
}

// Three pages side by side, when the BIOS takes the tripled scan line.
bool LayOutSideBySide(ScreenRecord* s) {
    LinearDriverArea& a = Area(s);
    uint32_t row = (static_cast<uint32_t>(s->Pitch) + kRowRound - 1) / kRowRound * kRowRound;
    uint32_t pitch = 3 * row;
    platform::RealModeRegs r = Bios(s, kVbeScanLine, kScanLineBytes, static_cast<uint16_t>(pitch));
    if (r.ax() != kVbeOk || r.cx() != pitch) return false;
    s->Pitch = static_cast<int16_t>(pitch);
    uint32_t pageSize = 4 * row;
    while (pageSize % kPageRound != 0) pageSize += pitch;
    a.PageSize = pageSize;
    uint32_t step = pageSize / static_cast<uint32_t>(s->BytesPerPixel);
    a.StartRow = static_cast<uint16_t>(step / pitch);
    a.StartColumn = static_cast<uint16_t>(step % pitch);
    a.FlipMode = kSideBySide;
    return true;
}

void LayOutStacked(ScreenRecord* s, int16_t pitch) {
    LinearDriverArea& a = Area(s);
    s->PageCount = 2;
    s->Pitch = pitch;
    a.PageSize = static_cast<uint32_t>(pitch) * static_cast<uint32_t>(s->Height);
    a.StartRow = static_cast<uint16_t>(s->Height);
    a.StartColumn = 0;
    Bios(s, kVbeScanLine, kScanLineBytes, static_cast<uint16_t>(pitch));  // the answer is not used
    a.FlipMode = 0;
}

// The fastest way to set the display start that still avoids tearing.
void ChooseFlip(ScreenRecord* s) {
    LinearDriverArea& a = Area(s);
    bool sideBySide = a.FlipMode == kSideBySide;
    uint32_t first = s->services->BiosTick();
    while (s->services->BiosTick() == first) {
    }
    int32_t now = CountCalls(s, kStartNow, 80);
    int32_t inRetrace = CountCalls(s, kStartInRetrace, 0);
    if (sideBySide) {
        a.FlipMode = now > kFast ? 0 : (inRetrace >= kFast ? kStartInRetrace : 0);
        if (now < kFast && inRetrace < kFast) TryDirectCrtc(s);
    } else {
        a.FlipMode = (now >= kFast && inRetrace <= kFast) ? kStartInRetrace : 0;
        if (now > kFast && inRetrace > kFast) a.FlipMode = kStartThenWait;
    }
}

uint8_t* ShownPage(ScreenRecord* s) {
    LinearDriverArea& a = Area(s);
    uint8_t* page = s->DrawBase - a.PageSize;
    if (s->CurrentPage == 0) page += static_cast<uintptr_t>(s->PageCount) * a.PageSize;
    return page;
}

}  // namespace

extern "C" {

void OpenScreen(ScreenRecord* s) {
    LinearDriverArea& a = Area(s);
    int16_t pitch = s->Pitch;
    if (Bios(s, kVbeSetMode, a.FlipMode).ax() != kVbeOk) return Refuse(s);
    if (s->PageCount != 3 || !LayOutSideBySide(s)) LayOutStacked(s, pitch);
    ChooseFlip(s);
    Bios(s, kVbeDisplayStart, kStartNow, 0, 0);
    uint32_t bytes = s->PageCount == 3
                         ? static_cast<uint32_t>(s->Pitch) * s->Height + 2 * a.PageSize
                         : (static_cast<uint32_t>(s->Height) + kSpareRows) * s->Pitch * 2;
    uintptr_t mapped = s->services->MapPhysical(static_cast<uint32_t>(a.FrameBuffer), bytes);
    if (mapped == 0) return Refuse(s);
    a.FrameBuffer = mapped;
    s->DrawBase = reinterpret_cast<uint8_t*>(mapped) + a.PageSize;
    s->CurrentPage = 1;
}

void ShowPage(ScreenRecord* s) {
    LinearDriverArea& a = Area(s);
    uint32_t shown = static_cast<uint32_t>(s->CurrentPage);
    s->DrawBase += a.PageSize;
    if (++s->CurrentPage >= s->PageCount) {
        s->CurrentPage = 0;
        s->DrawBase = reinterpret_cast<uint8_t*>(a.FrameBuffer);
    }
    if (a.StartRow == 0) {
        uint32_t v = a.StartColumn >> 8;
        OutIndexed(s, kCrtcIndex, kStartHigh, static_cast<uint8_t>(shown * v));
        OutIndexed(s, kCrtcIndex, kStartLow, 0);
        return;
    }
    Bios(s, kVbeDisplayStart, static_cast<uint16_t>(a.FlipMode & 0xFF),
         static_cast<uint16_t>(shown * a.StartColumn), static_cast<uint16_t>(shown * a.StartRow));
    if (a.FlipMode > kStartInRetrace) WaitRetraceStart(s);
}

void SetPalette(ScreenRecord* s) {
    WaitRetraceStart(s);
    LoadDac(s);
}

int32_t PlotPixel(ScreenRecord* s, uint32_t x, uint32_t y, uint32_t colour) {
    return ExchangeAt(s, ShownPage(s), x, y, colour);
}

bool CopyLastPage(ScreenRecord* s, uint8_t* destination, int32_t bytesPerRow, int32_t rows) {
    const uint8_t* from = ShownPage(s) + (destination - s->DrawBase);
    uint32_t words = static_cast<uint32_t>(bytesPerRow) / 4 * 4;
    for (int32_t row = 0; row < rows; ++row) {
        Copy4(destination, from, words);
        destination += s->Pitch;
        from += s->Pitch;
    }
    return true;
}

void CloseScreen(ScreenRecord* s) {
    s->services->UnmapPhysical(Area(s).FrameBuffer);
    s->DrawBase = nullptr;
}

}  // extern "C"
