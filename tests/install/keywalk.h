// Test support for the install program's screens by the keys: Tab goes
// round every element a key may stop on, and each shows its focus. A mark
// counts as shown when pixels of the element's rectangle (its outline just
// beyond included) differ, with the focus and without it, by a contrast of
// 3 or more, and at least as many of them as half the rectangle's outline:
// a frame, a fill or a heavier text, not a speck.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "H/codes.h"
#include "platform/display.h"
#include "ui/forms.h"

namespace keywalk {

inline constexpr double kLeastMarkContrast = 3.0;
inline constexpr uint8_t kTab = 0x0F;

// WCAG relative luminance of a 0xRRGGBB colour, and the contrast of two.
inline double Luminance(uint32_t rgb) {
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = ((rgb >> (16 - 8 * i)) & 0xFF) / 255.0;
        sum += weight[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}
inline double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the focus changes in a rectangle of pixels (left, top, right,
// bottom, the edges included): the pixels 3:1 apart, and how many it takes.
struct Mark {
    int strong = 0;
    int needed = 0;
};
inline Mark MarkOf(const platform::Image& focused, const platform::Image& unfocused, std::array<int, 4> r) {
    Mark m;
    const int left = std::max(r[0], 0), top = std::max(r[1], 0);
    const int right = std::min(r[2], focused.width - 1), bottom = std::min(r[3], focused.height - 1);
    m.needed = std::max(0, right - left) + std::max(0, bottom - top);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const uint32_t a = focused.Rgb(x, y), b = unfocused.Rgb(x, y);
            m.strong += a != b && Contrast(a, b) >= kLeastMarkContrast;
        }
    return m;
}

// The elements of a sheet a key may stop on: focusable, of some size, not
// for the pointer alone.
inline size_t KeyStops(const Sheet* sheet) {
    size_t n = 0;
    for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
        n += e->w > 0 && e->h > 0 && !(e->flags & forms::kPointerOnly);
    return n;
}

}  // namespace keywalk

// Tab round the focus sheet from where its focus stands, `tab` pressing
// the key and running frames, `pixels` giving an element's rectangle on
// the screen and `image` the screen: every stop is passed once before the
// focus comes round, and each shows its focus. A lone stop keeps the focus:
// it is drawn once without it (`frame` runs a frame) to compare. The stops'
// places, in the order Tab reached them.
template <typename Tab, typename Frame, typename Pixels, typename Picture>
std::vector<std::pair<int, int>> ExpectEveryStopShowsItsFocus(const std::string& what, Tab tab, Frame frame,
                                                              Pixels pixels, Picture image) {
    SCOPED_TRACE(what);
    std::vector<std::pair<int, int>> places;
    Sheet* sheet = FocusSheet;
    if (sheet == nullptr || sheet->current == nullptr) {
        ADD_FAILURE() << "no focus";
        return places;
    }
    const size_t n = keywalk::KeyStops(sheet);
    UiElement* start = sheet->current;
    if (n == 1) {
        const platform::Image focused = image();
        sheet->Redraw(kRedrawPlain, start);
        frame();
        const keywalk::Mark m = keywalk::MarkOf(focused, image(), pixels(sheet, start));
        sheet->Redraw(kRedrawHighlighted, start);
        frame();
        EXPECT_GE(m.strong, m.needed) << "the lone stop at " << start->x << ", " << start->y << " shows " << m.strong
                                      << " pixels 3:1 apart of the " << m.needed << " it takes";
        places.push_back({start->x, start->y});
        return places;
    }
    std::vector<UiElement*> seen;
    for (size_t i = 0; i < n; ++i) {
        UiElement* e = sheet->current;
        const platform::Image focused = image();
        tab();
        EXPECT_EQ(FocusSheet, sheet) << "Tab left the sheet";
        const keywalk::Mark m = keywalk::MarkOf(focused, image(), pixels(sheet, e));
        EXPECT_GE(m.strong, m.needed) << "the focus on " << e->x << ", " << e->y << " shows " << m.strong
                                      << " pixels 3:1 apart of the " << m.needed << " it takes";
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), e) == seen.end()) << e->x << ", " << e->y << " passed twice";
        seen.push_back(e);
        places.push_back({e->x, e->y});
    }
    EXPECT_EQ(sheet->current, start) << "Tab does not come round in " << n << " steps";
    return places;
}
