// The gallery's focus walk: after a picture is taken, Tab goes round every
// stop of the screen as a player's keys do, until the focus comes back to
// where it stood. Each stop must show that it has the focus, and every text
// drawn on the way is judged by the legibility checks as the picture's are,
// so each is judged in its focused and its unfocused state.
//
// A stop's focus mark is what changes where the stop lies (its rectangle
// and a margin round it) when it takes the focus, between the screen before
// (the focus on the stop before it) and after: the pixels that change by a
// contrast of at least 3 (WCAG's ratio for what is not text) between the
// colour each had and the colour it takes. A mark pixel stands out where it
// stands when it also differs by that contrast from every pixel beside it
// (left, right, above, below) that is not part of the mark, in the picture
// drawn: a black outline on a dark panel changes strongly but does not
// stand out from the panel. The mark is seen when enough of its pixels at
// its edge stand out: as many as a frame of one pixel round the stop,
// or a line four pixels thick along its shorter side, whichever is less
// (the area WCAG's minimum focus appearance asks). A lone stop, which Tab
// does not move, is measured by its own focus handlers: taken off, then
// given back; one that shows the focus for good, framed (a one-pixel frame
// in one colour all round just inside it, at the least contrast against
// what lies inside the frame) or ringed (the focus ring's two lines, each
// pixel standing out from what lies beside it), needs nothing more. The
// letters of every text a stop shows must keep clear of its mark: no line
// of the mark runs along them without a pixel between.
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
    int standing = 0;  // of those at the mark's edge, standing out from every pixel beside them
    int needed = 0;    // standing pixels that make a mark
    double best = 1.0; // the largest change's contrast
    double beside = 0; // the edge's best contrast against the pixels beside it
    bool Seen() const { return standing > 0 && standing >= needed; }
};

// Whether a pixel is part of the mark: changed by the least contrast or
// more. A pixel that changed less (a plate recoloured a shade) is what the
// mark is seen against.
inline bool StrongChange(const platform::Image& before, const platform::Image& after, int x, int y) {
    return Contrast(before.At(x, y), after.At(x, y)) >= kLeastMarkContrast;
}

// The least contrast of a mark pixel against the pixels beside it that are
// not part of the mark; 0 when there is none (a pixel inside the mark).
inline double ContrastBeside(const platform::Image& before, const platform::Image& after, const PixelRect& screen,
                             int x, int y) {
    static constexpr int kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    double least = 0;
    for (const auto& d : kSides) {
        const int nx = x + d[0], ny = y + d[1];
        if (nx < screen.left || ny < screen.top || nx >= screen.right || ny >= screen.bottom) continue;
        if (StrongChange(before, after, nx, ny)) continue;
        const double c = Contrast(after.At(x, y), after.At(nx, ny));
        least = least == 0 ? c : std::min(least, c);
    }
    return least;
}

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
            if (c < kLeastMarkContrast) continue;
            ++m.strong;
            const double beside = ContrastBeside(before, after, screen, x, y);
            m.beside = std::max(m.beside, beside);
            if (beside >= kLeastMarkContrast) ++m.standing;
        }
    return m;
}

// Whether the focus mark runs along a text's letters: a line of pixels
// changed by the least contrast or more just outside the letters' cell (the
// row above or below it, the column left or right of it), over half the
// cell's side or more and on past both its ends (a line of the mark, not
// the letters redrawn in another font), while the cell keeps most of what
// lay behind the letters (its pixels not in the letters' colour `ink`,
// 0xRRGGBB: a fill behind them, as a plate lit by the focus, is no line
// against them). A ring a pixel off the letters leaves that row or column
// as it was.
inline bool MarkTouchesLetters(const platform::Image& before, const platform::Image& after, const PixelRect& cell,
                               uint32_t ink) {
    const PixelRect screen{0, 0, std::min(before.width, after.width), std::min(before.height, after.height)};
    auto changed = [&](int x, int y) {
        return x >= screen.left && y >= screen.top && x < screen.right && y < screen.bottom &&
               StrongChange(before, after, x, y);
    };
    const int w = cell.right - cell.left, h = cell.bottom - cell.top;
    if (w < 2 || h < 2) return false;
    int behind = 0, filled = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            if (after.Rgb(x, y) != ink) {
                ++behind;
                filled += changed(x, y);
            }
    if (2 * filled > behind) return false;
    for (int y : {cell.top - 1, cell.bottom}) {
        int n = 0;
        for (int x = cell.left; x < cell.right; ++x) n += changed(x, y);
        if (2 * n >= w && changed(cell.left - 2, y) && changed(cell.right + 1, y)) return true;
    }
    for (int x : {cell.left - 1, cell.right}) {
        int n = 0;
        for (int y = cell.top; y < cell.bottom; ++y) n += changed(x, y);
        if (2 * n >= h && changed(x, cell.top - 2) && changed(x, cell.bottom + 1)) return true;
    }
    return false;
}

// Whether a lone stop is framed for good: its edge pixels, `thickness`
// lines of them, all of one colour, and the pixels just inside them at the
// least contrast from it.
inline bool FramedForGood(const platform::Image& image, PixelRect r, int thickness = 1) {
    const PixelRect screen{0, 0, image.width, image.height};
    const int t = thickness;
    if (r.Cut(screen).Area() != r.Area() || r.right - r.left < 2 * t + 1 || r.bottom - r.top < 2 * t + 1) return false;
    const uint8_t* frame = image.At(r.left, r.top);
    auto same = [frame](const uint8_t* p) { return p[0] == frame[0] && p[1] == frame[1] && p[2] == frame[2]; };
    for (int k = 0; k < t; ++k) {
        for (int x = r.left + k; x < r.right - k; ++x)
            if (!same(image.At(x, r.top + k)) || !same(image.At(x, r.bottom - 1 - k))) return false;
        for (int y = r.top + k; y < r.bottom - k; ++y)
            if (!same(image.At(r.left + k, y)) || !same(image.At(r.right - 1 - k, y))) return false;
    }
    for (int x = r.left + t; x < r.right - t; ++x)
        if (Contrast(frame, image.At(x, r.top + t)) < kLeastMarkContrast ||
            Contrast(frame, image.At(x, r.bottom - 1 - t)) < kLeastMarkContrast)
            return false;
    for (int y = r.top + t; y < r.bottom - t; ++y)
        if (Contrast(frame, image.At(r.left + t, y)) < kLeastMarkContrast ||
            Contrast(frame, image.At(r.right - 1 - t, y)) < kLeastMarkContrast)
            return false;
    return true;
}

// Whether a lone stop shows the focus ring for good, the two lines round
// the rectangle `r` that the ring draws (on the element's edge, or a pixel
// inside it): each pixel of the outer line stands out from the pixel just
// outside it, each of the inner line from the pixel just inside it (the
// corners, set against the pixels diagonally beside them, are left out).
inline bool RingedForGood(const platform::Image& image, PixelRect r) {
    if (r.left < 1 || r.top < 1 || r.right + 1 > image.width || r.bottom + 1 > image.height ||
        r.right - r.left < 6 || r.bottom - r.top < 6)
        return false;
    auto standsOut = [&image](int x, int y, int dx, int dy) {
        return Contrast(image.At(x, y), image.At(x + dx, y + dy)) >= kLeastMarkContrast;
    };
    for (int line = 0; line < 2; ++line) {
        const int out = line == 0 ? 1 : -1;   // the outer line against outside, the inner against inside
        const int left = r.left + line, top = r.top + line, right = r.right - 1 - line, bottom = r.bottom - 1 - line;
        for (int x = left + 1; x < right; ++x)
            if (!standsOut(x, top, 0, -out) || !standsOut(x, bottom, 0, out)) return false;
        for (int y = top + 1; y < bottom; ++y)
            if (!standsOut(left, y, -out, 0) || !standsOut(right, y, out, 0)) return false;
    }
    return true;
}

}  // namespace gallery
