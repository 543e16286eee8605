// The gallery's focus walk: after a picture is taken, Tab goes round every
// stop of the screen as a player's keys do, until the focus comes back to
// where it stood. Each stop must show that it has the focus, and every text
// drawn on the way is judged by the legibility checks as the picture's are,
// so each is judged in its focused and its unfocused state.
//
// A stop's focus mark is what changes where the stop lies (its rectangle
// and a margin round it) when it takes the focus: the pixels that differ
// between the screen before (the focus on the stop before it) and after.
// The mark is seen when enough of those pixels change by a contrast of at
// least 3 (WCAG's ratio for what is not text), between the colour each had
// and the colour it takes: as many as a frame of one pixel round the stop,
// or a line four pixels thick along its shorter side, whichever is less
// (the area WCAG's minimum focus appearance asks). A lone stop, which Tab
// does not move, is measured by its own focus handlers: taken off, then
// given back; one that shows the focus for good, framed (a one-pixel frame
// in one colour all round just inside it, at the least contrast against
// what lies inside the frame), needs nothing more.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "graphics/wrapper.h"
#include "platform/display.h"
#include "ui/forms.h"
#include "gallery/legible.h"

namespace gallery {

inline constexpr double kLeastMarkContrast = 3.0;
inline constexpr int kMarkMargin = 2;   // pixels round a stop where its mark may lie
inline constexpr int kLineThickness = 4;

// Where the focus stands: a sheet and its element.
struct Stop {
    Sheet* sheet = nullptr;
    UiElement* element = nullptr;
    bool operator==(const Stop&) const = default;
};

inline Stop FocusNow() { return {FocusSheet, FocusSheet != nullptr ? FocusSheet->current : nullptr}; }

// A stop's rectangle in the screen's pixels.
inline PixelRect PixelsOfStop(const Stop& s) {
    const UiElement* e = s.element;
    VirtualPoint p{e->x, e->y};
    VirtualPoint at = p;
    Window* top = TopSheet != nullptr ? TopSheet->window : nullptr;
    if (top != nullptr && s.sheet->window != nullptr) top->ConvertPoint(at, p, *s.sheet->window);
    const int sx = top != nullptr && top->scaleX > 0 ? top->scaleX : 40;
    const int sy = top != nullptr && top->scaleY > 0 ? top->scaleY : 40;
    return {at.x / sx, at.y / sy, (at.x + e->w) / sx, (at.y + e->h) / sy};
}

inline std::string PlaceOf(const Stop& s) {
    return std::to_string(s.element->x) + "," + std::to_string(s.element->y);
}

// What changed where a stop lies, between two pictures of the screen.
struct Mark {
    int changed = 0;   // pixels of another colour
    int strong = 0;    // of those, changed by the least contrast or more
    int needed = 0;    // strong pixels that make a mark
    double best = 1.0; // the largest change's contrast
    bool Seen() const { return strong > 0 && strong >= needed; }
};

inline Mark MeasureMark(const platform::Image& before, const platform::Image& after, PixelRect r) {
    Mark m;
    const int w = std::max(r.right - r.left, 1), h = std::max(r.bottom - r.top, 1);
    m.needed = std::min(2 * (w + h) - 4, kLineThickness * std::min(w, h));
    const PixelRect screen{0, 0, std::min(before.width, after.width), std::min(before.height, after.height)};
    const PixelRect area =
        PixelRect{r.left - kMarkMargin, r.top - kMarkMargin, r.right + kMarkMargin, r.bottom + kMarkMargin}.Cut(screen);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const uint8_t* a = before.At(x, y);
            const uint8_t* b = after.At(x, y);
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
            ++m.changed;
            const double c = Contrast(a, b);
            m.best = std::max(m.best, c);
            if (c >= kLeastMarkContrast) ++m.strong;
        }
    return m;
}

// Whether a lone stop is framed for good: its edge pixels all of one
// colour, and the pixels just inside them at the least contrast from it.
inline bool FramedForGood(const platform::Image& image, PixelRect r) {
    const PixelRect screen{0, 0, image.width, image.height};
    if (r.Cut(screen).Area() != r.Area() || r.right - r.left < 3 || r.bottom - r.top < 3) return false;
    const uint8_t* frame = image.At(r.left, r.top);
    auto same = [frame](const uint8_t* p) { return p[0] == frame[0] && p[1] == frame[1] && p[2] == frame[2]; };
    for (int x = r.left; x < r.right; ++x)
        if (!same(image.At(x, r.top)) || !same(image.At(x, r.bottom - 1))) return false;
    for (int y = r.top; y < r.bottom; ++y)
        if (!same(image.At(r.left, y)) || !same(image.At(r.right - 1, y))) return false;
    for (int x = r.left + 1; x < r.right - 1; ++x)
        if (Contrast(frame, image.At(x, r.top + 1)) < kLeastMarkContrast ||
            Contrast(frame, image.At(x, r.bottom - 2)) < kLeastMarkContrast)
            return false;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        if (Contrast(frame, image.At(r.left + 1, y)) < kLeastMarkContrast ||
            Contrast(frame, image.At(r.right - 2, y)) < kLeastMarkContrast)
            return false;
    return true;
}

}  // namespace gallery
