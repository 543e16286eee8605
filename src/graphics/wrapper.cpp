// The screen record and windows: the record's construction, opening a
// display mode through the screen library, and showing a finished page.
#include "graphics/wrapper.h"

#include <algorithm>
#include <cstring>

#include "H/codelib.h"
#include "files/fileblk.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "graphics/charset.h"
#include "graphics/picture.h"
#include "hardware/hardinit.h"
#include "hardware/hardpub.h"
#include "platform/machine.h"

namespace {

constexpr char kWhere[] = "C:graphics\\wrapper.cpp";
constexpr int kLineOutsideParent = 148;  // a window rectangle outside its parent
constexpr int kLineNoMethod = 446;       // no display method applies
// A mouse character longer than the pointer save buffers; also a
// character set whose records do not fit its file.
constexpr int kLineCharSet = 932;

constexpr int kPaletteBytes = 768;
constexpr uint32_t kPresentTicks = 3;    // a frame is shown at most every 3 ticks
constexpr uint16_t kPointerCharMask = 0xFFFF;

// Alignment codes of InitAligned.
constexpr int32_t kAlignStart = 1;
constexpr int32_t kAlignCentre = 2;
constexpr int32_t kAlignEnd = 3;

// Virtual units to pixels; a window without a scale has no pixels.
int32_t ToPixels(int32_t value, int32_t scale) { return scale != 0 ? value / scale : 0; }

void EmptyPointerUpdate() {}
void EmptyVideoIdle(void*) {}

// The last point conversion, with everything its offsets depend on.
struct Conversion {
    intptr_t difference = 0;
    int32_t pitch = 0;
    int32_t bytesPerPixel = 0;
    int32_t scaleX = 0;
    int32_t scaleY = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    bool known = false;
};
Conversion g_lastConversion;

void SetEdges(Window& w) {
    w.Right = static_cast<int16_t>(w.Left + w.Width - 1);
    w.Bottom = static_cast<int16_t>(w.Top + w.Height - 1);
}

void SetVirtualRect(Window& w) {
    w.virtualX = w.Left * w.scaleX;
    w.virtualWidth = w.Width * w.scaleX;
    w.virtualY = w.Top * w.scaleY;
    w.virtualHeight = w.Height * w.scaleY;
}

void Unlink(Window& w) {
    if (w.screen == nullptr || w.screen == &w) return;
    for (Window** link = &w.screen->nextWindow; *link != nullptr; link = &(*link)->nextWindow)
        if (*link == &w) {
            *link = w.nextWindow;
            break;
        }
    w.screen = nullptr;
    w.nextWindow = nullptr;
}

// Step 1 of every window constructor: into the screen's list (after the
// screen record) with the parent's drawing state.
void TakeFromParent(Window& w, Window& parent) {
    Unlink(w);  // a window made again is listed once
    ScreenRecord* s = parent.screen;
    w.screen = s;
    w.nextWindow = s->nextWindow;
    s->nextWindow = &w;
    w.SetSharedState({parent.fontSlot, parent.mouseSetSlot, parent.rampSlot, parent.paletteChangedSlot,
                      parent.paletteSlot, parent.workAreaSlot});
    w.pictureNumber = parent.pictureNumber;
    w.cachedRow = parent.cachedRow;
    w.cachedOffset = parent.cachedOffset;
    w.DrawBase = parent.DrawBase;
    w.BytesPerPixel = parent.BytesPerPixel;
    w.Pitch = parent.Pitch;
    w.remapBase = parent.remapBase;
    w.colour = parent.colour;
    w.colourRange = parent.colourRange;
    w.textX = parent.textX;
    w.textY = parent.textY;
    w.texture = parent.texture;
    w.textureUMask = parent.textureUMask;
    w.textureVMask = parent.textureVMask;
    w.textureShift = parent.textureShift;
    w.workAreaSlot = parent.workAreaSlot;
    w.PageCount = parent.PageCount;
}

void CopyClip(Window& w, const Window& parent) {
    w.Left = parent.Left;
    w.Width = parent.Width;
    w.Top = parent.Top;
    w.Height = parent.Height;
    SetEdges(w);
}

void ScaleBy(Window& w, const Window& parent, int32_t multiplier) {
    w.scaleX = static_cast<int16_t>(multiplier * parent.scaleX);
    w.scaleY = static_cast<int16_t>(multiplier * parent.scaleY);
    SetVirtualRect(w);
}

uint8_t* Offset(uint8_t* base, intptr_t bytes) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(bytes));
}

}  // namespace

namespace screenhooks {
void (*UpdateMousePointer)() = EmptyPointerUpdate;
void (*VideoIdle)(void* video) = EmptyVideoIdle;
}  // namespace screenhooks

// --- Windows ---------------------------------------------------------------------

Window::~Window() { Unlink(*this); }

void Window::SetSharedState(const SharedSlots& slots) {
    fontSlot = slots.font;
    mouseSetSlot = slots.mouseSet;
    rampSlot = slots.ramp;
    paletteChangedSlot = slots.paletteChanged;
    paletteSlot = slots.palette;
}

void Window::InitRoot(const SharedSlots& slots) {
    SetSharedState(slots);
    workAreaSlot = slots.workArea;
    nextWindow = nullptr;
    screen = static_cast<ScreenRecord*>(this);
}

void Window::RebaseAll(ScreenRecord& screen, uint8_t* oldBase, uint8_t* newBase) {
    uintptr_t difference = reinterpret_cast<uintptr_t>(newBase) - reinterpret_cast<uintptr_t>(oldBase);
    for (Window* w = screen.nextWindow; w != nullptr; w = w->nextWindow) {
        w->DrawBase = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(w->DrawBase) + difference);
        w->Pitch = screen.Pitch;
    }
}

// --- The screen record ---------------------------------------------------------------

ScreenRecord::ScreenRecord() {
    InitRoot({&currentFont, &mouseCharSet, &rampTable[0][0], &PaletteChanged, &Palette, workArea});
    for (PointerPage& page : pointerPages) page.save = &page;
    dosBufferSelector = AllocDosMemory(&DosBuffer, kDosBufferBytes);
    services = &platform::TheMachineServices();
}

ScreenRecord::~ScreenRecord() {
    if (DosBuffer != nullptr) FreeDosMemory(dosBufferSelector);
    delete[] Palette;
}

bool ScreenRecord::Initialise(const VideoMode& asked) {
    VideoMode request = asked;
    uint16_t file = codelib::kNoLibrary;
    if (MatchVesaMode(request)) file = VesaDriverFile();
    else if (MatchVgaMode(request)) file = VgaDriverFile();
    else FatalLine(kWhere, kLineNoMethod);
    LoadDriver(file);
    ScreenDriver::OpenScreen(*this);
    // A library whose BIOS refused the mode leaves no method behind.
    if (DisplayMethod == kMethodNone) return false;
    if (DrawBase == nullptr && !AllocOffScreen()) return false;
    Right = static_cast<int16_t>(Left + Width - 1);
    Bottom = static_cast<int16_t>(Top + Height - 1);
    return true;
}

void ScreenRecord::ShowPage() {
    uint8_t* old = DrawBase;
    ScreenDriver::ShowPage(*this);
    if (PaletteChanged) ScreenDriver::SetPalette(*this);
    PaletteChanged = 0;
    Window::RebaseAll(*this, old, DrawBase);
}
