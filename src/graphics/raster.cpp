// The drawing calls of a Window: colours, remaps and textures, pixels,
// rectangles, lines, text and icons. Coordinates are virtual units, divided
// by the window's scale (towards zero) to give pixels of the window's
// coordinates; every pixel is one byte (a palette index) at DrawBase +
// row x Pitch + column, and nothing is written outside the clip rectangle.
#include "graphics/raster.h"

#include <algorithm>
#include <cstring>

#include "files/wcaches.h"
#include "graphics/charset.h"
#include "graphics/picture.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"

namespace {

// Colours 16-252 form ramps of 16; the colours around them stand alone.
constexpr uint8_t kFirstRamp = 16;
constexpr uint8_t kLastRamp = 252;
constexpr int32_t kRampColours = 16;
constexpr int32_t kTextureLog2 = 2;     // a plain colour's span source: 4 x 4
constexpr int kRampRows = 16;
constexpr int kRampEntries = 32;
constexpr int32_t kWholeUnit = 0x10000; // 1.0 in 16.16
constexpr int kClipRounds = 8;          // an outcode clip settles in at most four

bool StandsAlone(uint8_t colour) { return colour < kFirstRamp || colour > kLastRamp; }

int32_t ToPixels(int32_t value, int32_t scale) { return scale != 0 ? value / scale : 0; }

uint8_t* PixelRow(const Window& w, int32_t y) {
    return w.DrawBase + static_cast<intptr_t>(y) * w.Pitch;
}

// A rectangle of pixels cut to the clip rectangle; false when nothing is left.
bool ClipRect(const Window& w, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    x0 = std::max<int32_t>(x0, w.Left);
    y0 = std::max<int32_t>(y0, w.Top);
    x1 = std::min<int32_t>(x1, w.Left + w.Width);
    y1 = std::min<int32_t>(y1, w.Top + w.Height);
    return x0 < x1 && y0 < y1;
}

// The rectangle of a call in virtual units, in pixels, clipped.
bool PixelRect(const Window& w, int32_t x, int32_t y, int32_t width, int32_t height, int32_t& x0, int32_t& y0,
               int32_t& x1, int32_t& y1) {
    x0 = ToPixels(x, w.scaleX);
    y0 = ToPixels(y, w.scaleY);
    x1 = x0 + ToPixels(width, w.scaleX);
    y1 = y0 + ToPixels(height, w.scaleY);
    return ClipRect(w, x0, y0, x1, y1);
}

// Draws a glyph's packed rows with its top-left pixel at (x, y), clipped to
// the window: rows above the top are skipped in the data, rows below the
// bottom are not read.
void DrawGlyph(Window& w, const charset::Glyph& g, const uint8_t* end, int32_t x, int32_t y, uint8_t add) {
    if (g.rows == nullptr) return;
    const uint8_t* p = g.rows;
    int32_t row = 0;
    for (; row < g.height && y + row < w.Top && p != nullptr; ++row) p = SkipPackedRow(p, end, g.width);
    for (; row < g.height && y + row <= w.Bottom && p != nullptr; ++row)
        p = UnpackRow(PixelRow(w, y + row), p, end, g.width, x, w.Left, w.Right, add);
}

}  // namespace

// --- Colour and texture -----------------------------------------------------------

void Window::SetColour(uint8_t c) {
    colour = c;
    colourRange = static_cast<int16_t>(StandsAlone(c) ? 1 : kRampColours);
    SetSpanSource(c, kTextureLog2, kTextureLog2, texture);
}

void Window::SetColourRange(uint8_t c, int32_t count) {
    colour = c;
    if (count == -1) count = StandsAlone(c) ? 1 : kRampColours - (c & 0x0F);
    colourRange = static_cast<int16_t>(count);
    SetSpanSource(c, kTextureLog2, kTextureLog2, texture);
}

void Window::SetRemapBase(uint8_t c) { remapBase = c; }

void Window::SetTexture(const uint8_t* image) {
    int32_t log2Width = image[0] >> 4;
    int32_t log2Height = image[0] & 0x0F;
    textureUMask = ((1u << log2Width) - 1) << 16;
    textureVMask = ((1u << log2Height) - 1) << 16;
    textureShift = static_cast<uint32_t>(16 - log2Width);
    texture = const_cast<uint8_t*>(image + 1);
    SetSpanSource(colour, log2Width, log2Height, texture);
}

void Window::SetTextureImageMap(int32_t number) {
    const uint8_t* image = TheWorldCaches().ImageMap(number, 0);
    if (image != nullptr) SetTexture(image);
}

void Window::SwapFillMode(int16_t* mode) { *mode = SetFillMode(*mode); }

void Window::SetSmokeMode(int16_t value) { SetSmokeWord(value); }

void Window::SwapFadeLevel(uint8_t* level) { *level = static_cast<uint8_t>(SetFadeLevel(*level)); }

void Window::SelectTint(int32_t mode) { SelectTintColour(mode); }

void Window::SwapTintLevel(uint8_t* level) { *level = static_cast<uint8_t>(SetTintLevel(*level)); }

SpanFill Window::SpanFiller(int32_t kind) {
    // The filler writes into this window: its units stop at its columns.
    spanfill::SetSpanClip(Left, Right);
    return ::SpanFiller(kind);
}

void Window::BuildRampTable() {
    for (int r = 0; r < kRampRows; ++r)
        for (int k = 0; k < kRampEntries; ++k)
            rampSlot[r * kRampEntries + k] = static_cast<uint16_t>((k * (128 - 8 * r)) >> 8);
}

// --- Pixels and rectangles ------------------------------------------------------------

uint8_t Window::PutClippedPixel(int32_t x, int32_t y, uint8_t c) {
    if (x < Left || x > Right || y < Top || y > Bottom) return 0;
    uint8_t* p = PixelRow(*this, y) + x;
    uint8_t previous = *p;
    *p = c;
    return previous;
}

uint8_t Window::PutPixel(int32_t x, int32_t y, uint8_t c) {
    return PutClippedPixel(ToPixels(x, scaleX), ToPixels(y, scaleY), c);
}

void Window::Clear(uint8_t c) {
    SetColour(c);
    int32_t x0 = Left, y0 = Top, x1 = Left + Width, y1 = Top + Height;
    if (!ClipRect(*this, x0, y0, x1, y1)) return;
    for (int32_t y = y0; y < y1; ++y) std::memset(PixelRow(*this, y) + x0, colour, static_cast<size_t>(x1 - x0));
}

void Window::FillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t x0, y0, x1, y1;
    if (!PixelRect(*this, x, y, w, h, x0, y0, x1, y1)) return;
    for (int32_t row = y0; row < y1; ++row)
        std::memset(PixelRow(*this, row) + x0, colour, static_cast<size_t>(x1 - x0));
}

void Window::RemapRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t x0, y0, x1, y1;
    if (!PixelRect(*this, x, y, w, h, x0, y0, x1, y1)) return;
    const uint8_t base = remapBase;
    const uint8_t limit = static_cast<uint8_t>(remapBase + colourRange);
    for (int32_t row = y0; row < y1; ++row) {
        uint8_t* p = PixelRow(*this, row);
        for (int32_t col = x0; col < x1; ++col)
            if (p[col] >= base && p[col] < limit) p[col] = static_cast<uint8_t>(p[col] - base + colour);
    }
}

// --- Lines ---------------------------------------------------------------------------

namespace {

enum Outcode : int { kLeftOf = 1, kRightOf = 2, kAbove = 4, kBelow = 8 };

int OutcodeOf(const Window& w, int64_t x, int64_t y) {
    int code = 0;
    if (x < w.Left) code |= kLeftOf;
    else if (x > w.Right) code |= kRightOf;
    if (y < w.Top) code |= kAbove;
    else if (y > w.Bottom) code |= kBelow;
    return code;
}

// Bresenham between two pixels inside the window, both ends included.
void Bresenham(Window& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int32_t error = dx + dy;
    for (;;) {
        w.PutClippedPixel(x1, y1, w.colour);
        if (x1 == x2 && y1 == y2) return;
        int32_t e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

}  // namespace

void Window::DrawClippedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Intersections in 64 bits: end points may lie far outside.
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    int codeA = OutcodeOf(*this, ax, ay), codeB = OutcodeOf(*this, bx, by);
    for (int round = 0; round < kClipRounds && (codeA | codeB) != 0; ++round) {
        if ((codeA & codeB) != 0) return;
        bool moveA = codeA != 0;
        int code = moveA ? codeA : codeB;
        int64_t x, y;
        if (code & kAbove) {
            y = Top;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (code & kBelow) {
            y = Bottom;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (code & kLeftOf) {
            x = Left;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        } else {
            x = Right;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        }
        if (moveA) {
            ax = x;
            ay = y;
            codeA = OutcodeOf(*this, ax, ay);
        } else {
            bx = x;
            by = y;
            codeB = OutcodeOf(*this, bx, by);
        }
    }
    if ((codeA | codeB) != 0) return;
    Bresenham(*this, static_cast<int32_t>(ax), static_cast<int32_t>(ay), static_cast<int32_t>(bx),
              static_cast<int32_t>(by));
}

void Window::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawClippedLine(ToPixels(x1, scaleX), ToPixels(y1, scaleY), ToPixels(x2, scaleX), ToPixels(y2, scaleY));
}

void Window::DrawLinePrecise(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { DrawClippedLine(x1, y1, x2, y2); }

int32_t ClipLineNear(ClipPoint a, ClipPoint b) {
    // The clipped ends would be worked out on these copies; the caller only
    // learns whether anything is in front.
    return (a.z < kWholeUnit && b.z < kWholeUnit) ? 0 : 1;
}

// --- Text and icons ------------------------------------------------------------------

int32_t Window::DrawChar(int32_t character) {
    const charset::CharSet& font = charset::Font();
    if (font.data == nullptr || fontSlot == nullptr || *fontSlot != font.data) return 0;
    charset::Glyph g = charset::FontGlyph(font, character);
    if (font.type == charset::kAddColour || font.type == charset::kAsStored)
        DrawGlyph(*this, g, font.end, textX, textY + g.rowOffset, font.type == charset::kAddColour ? colour : 0);
    textX = static_cast<int16_t>(textX + g.advance);
    return g.advance;
}

void Window::DrawMouseChar(int32_t x, int32_t y, int32_t character) {
    const charset::CharSet& set = charset::MouseSet();
    charset::Glyph g = charset::MouseGlyph(set, character);
    DrawGlyph(*this, g, set.end, ToPixels(x, scaleX) - g.advance, ToPixels(y, scaleY) + g.rowOffset, 0);
}
