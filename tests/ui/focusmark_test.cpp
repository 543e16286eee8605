// The gallery's measure of a focus mark (tests/gallery/focus.h) on small
// pictures of a button on a panel: a mark must change strongly and stand
// out from the pixels beside it where it is drawn.
#include "gallery/focus.h"

#include <gtest/gtest.h>

#include <array>

namespace focusmark_test {

using Colour = std::array<uint8_t, 3>;
using gallery::PixelRect;
constexpr Colour kYellow = {232, 200, 64}, kBeige = {236, 220, 180}, kBlack = {0, 0, 0}, kWhite = {255, 255, 255};
constexpr Colour kDarkPanel = {64, 40, 24}, kGreyPanel = {128, 128, 128}, kLightPanel = {236, 236, 236};
constexpr Colour kNavy = {16, 24, 88}, kDarkOutline = {72, 56, 16};

constexpr int kSize = 40;
constexpr PixelRect kButton = {10, 10, 30, 30};

void Paint(platform::Image& image, const PixelRect& r, const Colour& c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            for (int k = 0; k < 3; ++k) image.At(x, y)[k] = c[static_cast<size_t>(k)];
}

// A frame of one pixel just inside a rectangle.
void Frame(platform::Image& image, const PixelRect& r, const Colour& c) {
    Paint(image, {r.left, r.top, r.right, r.top + 1}, c);
    Paint(image, {r.left, r.bottom - 1, r.right, r.bottom}, c);
    Paint(image, {r.left, r.top, r.left + 1, r.bottom}, c);
    Paint(image, {r.right - 1, r.top, r.right, r.bottom}, c);
}

platform::Image Button(const Colour& panel, const Colour& fill, const Colour& outline) {
    platform::Image image;
    image.Resize(kSize, kSize);
    Paint(image, {0, 0, kSize, kSize}, panel);
    Paint(image, kButton, fill);
    Frame(image, kButton, outline);
    return image;
}

TEST(FocusMarkTest, AMarkIsSeenOnlyWhereItStandsOutFromThePixelsBesideIt) {
    struct Case {
        const char* what;
        Colour panel, fill, outline;   // unfocused
        Colour focusFill, outer, inner;   // focused: the fill, then a frame at the edge and one inside it
        bool seen;
    };
    const Case cases[] = {
        // The common button's old mark: beige fill and a black outline. On a
        // dark panel the outline melts into the panel and the fill hardly
        // changes.
        {"black outline, dark panel", kDarkPanel, kYellow, kDarkOutline, kBeige, kBlack, kBeige, false},
        {"black outline, navy sheet", kNavy, kYellow, kYellow, kYellow, kBlack, kYellow, false},
        // Only the outline changing, on grey: 2.8:1 at most.
        {"outline on grey", kGreyPanel, kYellow, kYellow, kYellow, kDarkOutline, kYellow, false},
        // The same outline on a light panel stands out on both its sides.
        {"black outline, light panel", kLightPanel, kYellow, kYellow, kBeige, kBlack, kBeige, true},
        // A ring in two tones, each against the side it touches.
        {"light and dark ring, dark panel", kDarkPanel, kYellow, kDarkOutline, kBeige, kWhite, kBlack, true},
        {"light and dark ring, navy sheet", kNavy, kYellow, kDarkOutline, kYellow, kWhite, kBlack, true},
        {"dark ring, light panel", kLightPanel, kYellow, kYellow, kBeige, kBlack, kBlack, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::Image before = Button(c.panel, c.fill, c.outline);
        platform::Image after = Button(c.panel, c.focusFill, c.outer);
        Frame(after, {kButton.left + 1, kButton.top + 1, kButton.right - 1, kButton.bottom - 1}, c.inner);
        const gallery::Mark m = gallery::MeasureMark(before, after, kButton);
        EXPECT_EQ(m.Seen(), c.seen) << m.standing << " of " << m.strong << " strong, " << m.needed << " needed";
    }
}

}  // namespace
