// The screen record and windows: the record's construction, opening a
// display mode through the screen library, and showing a finished page.
#include "graphics/wrapper.h"

#include <algorithm>
#include <cstring>

#include "H/codelib.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "graphics/charset.h"
#include "graphics/picture.h"
#include "hardware/hardinit.h"
#include "hardware/hardpub.h"
#include "platform/machine.h"

namespace {

using wrapper::kWhere;
constexpr int kLineOutsideParent = 148;  // a window rectangle outside its parent
constexpr int kLineNoMethod = 446;       // no display method applies
using wrapper::kLineCharSet;

constexpr int kPaletteBytes = 768;
constexpr uint32_t kPresentTicks = 3;    // a frame is shown at most every 3 ticks
constexpr uint16_t kPointerCharMask = 0xFFFF;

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

// The first act of every window constructor: into the screen's list (after the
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

void Window::InitRect(Window& parent, const VirtualRect& r, int32_t multiplier) {
    TakeFromParent(*this, parent);
    Left = static_cast<int16_t>(ToPixels(r.x, parent.scaleX));
    Width = static_cast<int16_t>(ToPixels(r.width, parent.scaleX));
    Top = static_cast<int16_t>(ToPixels(r.y, parent.scaleY));
    Height = static_cast<int16_t>(ToPixels(r.height, parent.scaleY));
    SetEdges(*this);
    if (Left < parent.Left || Top < parent.Top || Right > parent.Right || Bottom > parent.Bottom)
        FatalLine(kWhere, kLineOutsideParent);
    ScaleBy(*this, parent, multiplier);
}

void Window::InitShifted(Window& parent, const VirtualPoint& point, int32_t multiplier) {
    TakeFromParent(*this, parent);
    CopyClip(*this, parent);
    int32_t sx = ToPixels(point.x, parent.scaleX);
    int32_t sy = ToPixels(point.y, parent.scaleY);
    Left = static_cast<int16_t>(Left + sx);
    Top = static_cast<int16_t>(Top + sy);
    SetEdges(*this);
    DrawBase = Offset(parent.DrawBase, -(static_cast<intptr_t>(sy) * Pitch + static_cast<intptr_t>(sx) * BytesPerPixel));
    ScaleBy(*this, parent, multiplier);
}

void Window::InitAligned(Window& parent, int32_t horizontal, int32_t vertical, int32_t multiplier) {
    TakeFromParent(*this, parent);
    CopyClip(*this, parent);
    uint8_t* corner = Offset(parent.DrawBase, static_cast<intptr_t>(parent.Left) * BytesPerPixel +
                                                  static_cast<intptr_t>(parent.Top) * Pitch);
    auto place = [](int32_t code, int32_t size, int32_t parentStart) -> int32_t {
        if (code == kAlignEnd) return -size;
        if (code == kAlignCentre) return -((size + 1) >> 1);  // half the size, towards minus infinity
        if (code == kAlignStart) return 0;
        return parentStart;
    };
    Left = static_cast<int16_t>(place(horizontal, Width, parent.Left));
    Top = static_cast<int16_t>(place(vertical, Height, parent.Top));
    SetEdges(*this);
    DrawBase = Offset(corner, -(static_cast<intptr_t>(Left) * BytesPerPixel + static_cast<intptr_t>(Top) * Pitch));
    ScaleBy(*this, parent, multiplier);
}

VirtualPoint& Window::ConvertPoint(VirtualPoint& result, VirtualPoint& point, const Window& other) {
    intptr_t d = reinterpret_cast<intptr_t>(other.DrawBase) - reinterpret_cast<intptr_t>(DrawBase);
    Conversion& c = g_lastConversion;
    // The offsets depend on the difference and on this window's page
    // geometry and scale, which a resolution change alters.
    if (!c.known || c.difference != d || c.pitch != Pitch || c.bytesPerPixel != BytesPerPixel ||
        c.scaleX != scaleX || c.scaleY != scaleY) {
        c = Conversion{d, Pitch, BytesPerPixel, scaleX, scaleY, 0, 0, true};
        if (d != 0 && Pitch != 0 && BytesPerPixel != 0) {
            c.dy = static_cast<int32_t>(d / Pitch) * scaleY;
            c.dx = static_cast<int32_t>(d % Pitch / BytesPerPixel) * scaleX;
        }
    }
    point.x += c.dx;
    point.y += c.dy;
    result = point;
    return result;
}

bool Window::PointInRect(VirtualPoint p, VirtualPoint position, VirtualPoint size) {
    VirtualPoint converted;
    ConvertPoint(converted, p, *screen);
    return converted.x >= position.x && converted.x <= position.x + size.x && converted.y >= position.y &&
           converted.y <= position.y + size.y;
}

void Window::GetScale(VirtualPoint& out) const { out = {scaleX, scaleY}; }

void Window::ListVesaModes(int16_t* list) { screen->ProbeVesaModes(list); }

// --- Fonts and the text cursor ------------------------------------------------------

bool Window::SetFont(uint16_t fileNumber, int32_t* advance, int32_t* baseline, int32_t* height) {
    charset::CharSet& font = charset::Font();
    charset::Load(font, fileNumber);
    *fontSlot = const_cast<uint8_t*>(font.data);
    FontMetrics(advance, baseline, height);
    return true;
}

void Window::FontMetrics(int32_t* advance, int32_t* baseline, int32_t* height) {
    charset::Glyph blank = charset::Font().At(0);
    if (advance != nullptr) *advance = blank.advance * scaleX;
    if (baseline != nullptr) *baseline = -blank.rowOffset * scaleY;
    if (height != nullptr) *height = blank.height * scaleY;
}

int32_t Window::CharWidth(int32_t character) {
    return charset::FontGlyph(charset::Font(), character).advance * scaleX;
}

void Window::GetTextPos(VirtualPoint& out) const { out = {textX * scaleX, textY * scaleY}; }

int32_t Window::TextX() const { return textX * scaleX; }

void Window::SetTextPos(int32_t x, int32_t y) {
    textX = static_cast<int16_t>(ToPixels(x, scaleX));
    textY = static_cast<int16_t>(ToPixels(y, scaleY));
}

// The palette takes the count bytes given, up to the 768 of a palette (the
// world's time-of-day palettes pass 769): from the first byte that differs
// on, the bytes are copied and the palette is marked for the next
// presentation. Equal bytes change nothing.
void Window::StorePalette(const uint8_t* bytes, int32_t count) {
    uint8_t*& palette = *paletteSlot;
    int32_t n = std::clamp(count, 0, kPaletteBytes);
    if (palette == nullptr) {
        // A palette never loaded differs from whatever the card shows.
        palette = new uint8_t[kPaletteBytes];
        std::memset(palette, 0, kPaletteBytes);
        if (n > 0) *paletteChangedSlot = 1;
    }
    for (int32_t i = 0; i < n; ++i)
        if (palette[i] != bytes[i]) {
            std::memcpy(palette + i, bytes + i, static_cast<size_t>(n - i));
            *paletteChangedSlot = 1;
            return;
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
    for (PointerPage& page : pointerPages) delete[] page.saveBuffer;
    // The character sets are the screen's: their blocks go back to the cache.
    charset::Release(charset::Font());
    charset::Release(charset::MouseSet());
}

bool ScreenRecord::Initialise(const VideoMode& asked) {
    VideoMode request = asked;
    uint16_t file = codelib::kNoLibrary;
    if (MatchVesaMode(request)) file = VesaDriverFile();
    else if (MatchVgaMode(request)) file = VgaDriverFile();
    else FatalLine(kWhere, kLineNoMethod, NoModeNote(*this, asked));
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

// --- Presentation -------------------------------------------------------------------

namespace {

int32_t PointerX() {
    if (g_KeyboardHandler == nullptr) return 0;
    int16_t p[2];
    CopyPoint(p, g_KeyboardHandler->PointerPosition());
    return p[0];
}

int32_t PointerY() {
    if (g_KeyboardHandler == nullptr) return 0;
    int16_t p[2];
    CopyPoint(p, g_KeyboardHandler->PointerPosition());
    return p[1];
}

void Exchange(PointerPage& a, PointerPage& b) { std::swap(a.save, b.save); }

// The presentation wait: the frame is shown once 3 ticks have passed since
// it began, the pointer (and a playing video) kept moving meanwhile. A
// machine whose 100 Hz timer does not run (no sound kit started) or that
// was switched off never gets there, so the wait also ends after a second
// without a tick.
void WaitForFrameTime(ScreenRecord& s) {
    g_FrameTimer.WaitUntilElapsed(kPresentTicks, [&s] {
        if (s.videoHandle != nullptr) screenhooks::VideoIdle(s.videoHandle);
        screenhooks::UpdateMousePointer();
    });
}

}  // namespace

void ScreenRecord::Present() {
    uint8_t* noted = DrawBase;
    int32_t character = mouseCharacter & kPointerCharMask;
    const uint8_t* rows = MouseCharOffset(character);
    auto drawPointer = [&] {
        PointerPage& page = *pointerPages[0].save;
        PlaceMouseChar(page, character, PointerX(), PointerY());
        DrawPointerSaved(rows, page);
    };
    if (PageCount == 0) drawPointer();
    WaitForFrameTime(*this);
    switch (PageCount) {
    case 0:
        break;
    case 1:
        drawPointer();
        break;
    case 2:
        Exchange(pointerPages[0], pointerPages[1]);
        drawPointer();
        break;
    case 3:
        Exchange(pointerPages[0], pointerPages[2]);
        SelectPage(1);
        RestorePointer(*pointerPages[0].save);
        SelectPage(0);
        drawPointer();
        break;
    default:
        return;
    }
    DrawBase = noted;  // SelectPage moved it about; the library starts from here
    ShowPage();
    if (PageCount == 0 || PageCount == 1) RestorePointer(*pointerPages[0].save);
    else if (PageCount == 2) RestorePointer(*pointerPages[1].save);
}

// --- The mouse pointer --------------------------------------------------------------

void ScreenRecord::LoadMouseCharacters(uint16_t fileNumber) {
    charset::CharSet& set = charset::MouseSet();
    charset::Load(set, fileNumber);
    mouseCharSet = const_cast<uint8_t*>(set.data);
    // The first record gives the size of the save buffers: advance x height.
    charset::Glyph sizing = set.At(0);
    int32_t size = sizing.advance > 0 ? sizing.advance * sizing.height : 0;
    // Every page gets its buffer: a later change of resolution may bring a
    // third page, and the presentation then exchanges its record too.
    for (PointerPage& page : pointerPages) {
        delete[] page.saveBuffer;
        page.saveBuffer = size > 0 ? new uint8_t[static_cast<size_t>(size)] : nullptr;
        page.saveSize = static_cast<int16_t>(size);
        page.width = page.height = 0;
    }
}

void ScreenRecord::PlaceMouseChar(PointerPage& page, int32_t character, int32_t x, int32_t y) {
    charset::Glyph g = charset::MouseGlyph(charset::MouseSet(), character);
    page.width = g.rows != nullptr ? g.width : 0;
    page.height = g.rows != nullptr ? g.height : 0;
    page.x = static_cast<int16_t>(ToPixels(x, scaleX) - g.advance);
    page.y = static_cast<int16_t>(ToPixels(y, scaleY) + g.rowOffset);
}

const uint8_t* ScreenRecord::MouseCharOffset(int32_t character) {
    const charset::CharSet& set = charset::MouseSet();
    charset::Glyph g = charset::MouseGlyph(set, character);
    if (g.rows == nullptr) return nullptr;
    // The glyph's packed length, which its saved copy takes; a pointer is
    // made of literal and skip packets only, so its copy has the same form.
    auto refuse = [&](const char* what) {
        RefuseDataFile(kWhere, kLineCharSet, charset::FileOf(set), Formatted(what, character));
    };
    const uint8_t* p = g.rows;
    for (int row = 0; row < g.height; ++row)
        for (int32_t done = 0; done < g.width;) {
            if (set.end - p < 2) refuse("the rows of pointer %d run past its end");
            uint8_t c = *p++;
            if (c == kPackSkip) {
                done += *p++ + 1;
            } else if (c > kPackSkip) {
                refuse("pointer %d has a repeat packet");
            } else if (set.end - p >= c + 1) {
                p += c + 1;
                done += c + 1;
            } else {
                refuse("the rows of pointer %d run past its end");
            }
        }
    if (p - g.rows > pointerPages[0].save->saveSize)
        refuse("pointer %d is larger than the save buffers that the first pointer sizes");
    return g.rows;
}

namespace {

// Walks a pointer glyph (literal and skip packets only) one row at a time:
// each literal pixel goes to `pixel` with its position, and the byte that
// returns is kept in the saved copy (when there is one).
struct PointerRows {
    const uint8_t* cursor;
    uint8_t* out;               // the saved copy, or null
    const PointerPage& at;
    int32_t row = 0;

    bool Done() const { return row >= at.height; }
    int32_t ScreenRow() const { return at.y + row; }

    template <typename PixelFn>
    void Step(PixelFn pixel) {
        int32_t done = 0;
        while (done < at.width) {
            uint8_t c = *cursor++;
            if (out != nullptr) *out++ = c;
            if (c == kPackSkip) {
                uint8_t k = *cursor++;
                if (out != nullptr) *out++ = k;
                done += k + 1;
                continue;
            }
            for (int32_t i = 0; i <= c; ++i) {
                uint8_t b = pixel(at.x + done + i, ScreenRow(), *cursor++);
                if (out != nullptr) *out++ = b;
            }
            done += c + 1;
        }
        ++row;
    }
};

}  // namespace

void ScreenRecord::DrawPointerSaved(const uint8_t* rows, PointerPage& save) {
    if (rows == nullptr || save.saveBuffer == nullptr) return;
    PointerRows walk{rows, save.saveBuffer, save};
    auto put = [this](int32_t x, int32_t y, uint8_t colour) { return PutClippedPixel(x, y, colour); };
    while (!walk.Done()) walk.Step(put);
}

void ScreenRecord::RestorePointer(PointerPage& save) {
    if (save.saveBuffer == nullptr) return;
    PointerRows walk{save.saveBuffer, nullptr, save};
    auto put = [this](int32_t x, int32_t y, uint8_t colour) { return PutClippedPixel(x, y, colour); };
    while (!walk.Done()) walk.Step(put);
}

void ScreenRecord::DrawMousePointer(int32_t x, int32_t y, int32_t character) {
    if (character == 0) character = mouseCharacter & kPointerCharMask;
    const uint8_t* rows = MouseCharOffset(character);
    PointerPage& old = *pointerPages[0].save;
    PointerPage& now = *pointerPages[1].save;
    PlaceMouseChar(now, character, x, y);
    if (rows == nullptr || now.saveBuffer == nullptr) now.width = now.height = 0;
    // On the page on show, through the library: only inside the screen.
    auto plot = [this](int32_t px, int32_t py, uint8_t colour) -> uint8_t {
        if (px < Left || px > Right || py < Top || py > Bottom) return 0;
        return static_cast<uint8_t>(ScreenDriver::PlotPixel(*this, px, py, colour));
    };
    PointerRows restore{old.saveBuffer, nullptr, old};
    PointerRows draw{rows, now.saveBuffer, now};
    if (old.saveBuffer == nullptr) restore.row = old.height;
    // Top to bottom over both: in each screen row the old pointer goes
    // before the new one is drawn, so no row ever shows both.
    while (!restore.Done() || !draw.Done()) {
        bool restoreFirst = draw.Done() || (!restore.Done() && restore.ScreenRow() <= draw.ScreenRow());
        if (restoreFirst) restore.Step(plot);
        else draw.Step(plot);
    }
    Exchange(pointerPages[0], pointerPages[1]);
}
