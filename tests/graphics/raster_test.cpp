// The drawing calls of a Window: colours, pixels, rectangles, remaps,
// lines, text and icons.
#include "graphics/raster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/charset.h"
#include "support/drawing.h"

namespace {

using testdraw::DrawTest;

TEST_F(DrawTest, ColourRangeCounts) {
    struct Case {
        uint8_t colour;
        int count;
    };
    for (Case c : {Case{15, 1}, Case{16, 16}, Case{252, 16}, Case{253, 1}, Case{0, 1}}) {
        screen->SetColour(c.colour);
        EXPECT_EQ(screen->colourRange, c.count) << int(c.colour);
        EXPECT_EQ(screen->colour, c.colour);
    }
    struct RangeCase {
        uint8_t colour;
        int count, expected;
    };
    for (RangeCase c : {RangeCase{0x37, -1, 9}, RangeCase{0x30, -1, 16}, RangeCase{5, -1, 1},
                        RangeCase{0x37, 4, 4}}) {
        screen->SetColourRange(c.colour, c.count);
        EXPECT_EQ(screen->colourRange, c.expected) << int(c.colour) << " " << c.count;
    }
}

TEST_F(DrawTest, PixelsInsideTheClipRectangleOnly) {
    Window w;
    // Virtual units are 40 to a pixel here, so 400 maps to pixel 10 and a span of 400 units covers
    // ten pixels.
    w.InitRect(*screen, {400, 400, 400, 400}, 1);  // pixels 10-19
    At(10, 10) = 3;
    // PutPixel returns the value the pixel held before, 3 here; a point outside the clip leaves
    // the screen alone and returns 0.
    EXPECT_EQ(w.PutPixel(400, 400, 9), 3);
    EXPECT_EQ(At(10, 10), 9);
    // 799 / 40 = 19.975 truncates to pixel 19, the last one inside.
    EXPECT_EQ(w.PutPixel(799, 799, 8), 0);  // pixel 19: inside
    EXPECT_EQ(At(19, 19), 8);
    // 800 is pixel 20, one past the right and bottom edges, and 399 is pixel 9, one left of the
    // window.
    for (VirtualPoint p : {VirtualPoint{800, 400}, VirtualPoint{399, 400}, VirtualPoint{400, 800}}) {
        EXPECT_EQ(w.PutPixel(p.x, p.y, 7), 0);
    }
    EXPECT_EQ(At(20, 10), 0);
    EXPECT_EQ(At(9, 10), 0);
}

TEST_F(DrawTest, FillRectIsClipped) {
    Window w;
    w.InitRect(*screen, {400, 400, 400, 400}, 1);  // pixels 10-19
    w.SetColour(5);
    // The rectangle ends at 600 / 40 = 15, so pixels 10 to 14 on each axis take colour 5; the row
    // check reads x 9 to 15 and finds both neighbours untouched.
    w.FillRect(0, 0, 600, 600);  // pixels 0-14: only 10-14 inside
    EXPECT_EQ(Row(9, 12, 7), (std::vector<uint8_t>{0, 5, 5, 5, 5, 5, 0}));
    EXPECT_EQ(At(12, 9), 0);
    // Touching edges only: nothing.
    w.SetColour(6);
    // Each rectangle lies against one side of the window and ends or starts exactly on its edge,
    // so the edges count as outside and none of them paints a pixel.
    for (VirtualRect r : {VirtualRect{0, 400, 400, 40}, VirtualRect{400, 40, 0, 400}, VirtualRect{800, 40, 400, 40},
                          VirtualRect{400, 40, 800, 40}}) {
        w.FillRect(r.x, r.y, r.width, r.height);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_NE(At(x, y), 6) << x << "," << y;
    // A window's Clear fills only its own clip, pixels 10 to 19, leaving pixel 20 at 0.
    w.Clear(4);
    EXPECT_EQ(At(19, 19), 4);
    EXPECT_EQ(At(20, 19), 0);
}

TEST_F(DrawTest, RemapRectShiftsOnlyItsRange) {
    for (int i = 0; i < 20; ++i) At(i, 0) = static_cast<uint8_t>(14 + i);  // 14 ... 33
    screen->SetRemapBase(16);
    screen->SetColour(48);  // a ramp: 16 colours from the base
    // 25600 by 40 virtual units is the whole first row of 640 pixels. Pixels from the base up to
    // base plus the range, 16 to 31, move by colour minus base, so 20 becomes 52, while 14, 15, 32
    // and 33 are kept.
    screen->RemapRect(0, 0, 25600, 40);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 20; ++i) {
        int p = 14 + i;
        expected.push_back(static_cast<uint8_t>(p >= 16 && p < 32 ? p - 16 + 48 : p));
    }
    EXPECT_EQ(Row(0, 0, 20), expected);
    EXPECT_EQ(At(18, 0), 32);  // base + count itself stays
}

TEST_F(DrawTest, LinesAreClippedToTheWindow) {
    Window w;
    // 4000 / 40 = 100, so the window spans pixels 100 to 199 on both axes.
    w.InitRect(*screen, {4000, 4000, 4000, 4000}, 1);  // pixels 100-199
    w.SetColour(9);
    auto count = [&] {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += At(x, y) == 9;
        return n;
    };
    struct Case {
        const char* what;
        int x1, y1, x2, y2;  // virtual units
        int pixels;
    };
    // The diagonal runs from pixel 0 to 12000 / 40 = 300 and crosses exactly 100 rows of the
    // window; the last case runs from pixel 110 to 111, and a count of 2 shows both end points are
    // drawn.
    for (Case c : {Case{"both ends left", 0, 0, 3960, 25000, 0}, Case{"both ends above", 0, 0, 25000, 3960, 0},
                   Case{"both ends right", 8000, 4000, 9000, 8000, 0},
                   Case{"crossing the whole window", 0, 6000, 25000, 6000, 100},
                   Case{"a diagonal through it", 0, 0, 12000, 12000, 100},
                   Case{"inside, both ends drawn", 4400, 4400, 4440, 4400, 2}}) {
        SCOPED_TRACE(c.what);
        screen->Clear(0);
        w.DrawLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(count(), c.pixels);
    }
    // The crossing line runs from edge to edge.
    screen->Clear(0);
    w.DrawLine(0, 6000, 25000, 6000);
    EXPECT_EQ(At(100, 150), 9);
    EXPECT_EQ(At(199, 150), 9);
    EXPECT_EQ(At(99, 150), 0);
    // Pixel end points far outside clip without overflowing.
    screen->Clear(0);
    // DrawLinePrecise takes pixel coordinates; ends near the int32_t limits must still clip to the
    // 100 pixels of row 150 inside the window.
    w.DrawLinePrecise(-2000000000, 150, 2000000000, 150);
    EXPECT_EQ(count(), 100);
    screen->Clear(0);
    w.DrawLinePrecise(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(count(), 100);
    EXPECT_EQ(At(100, 100), 9);
}

TEST(ClipLineNearTest, BothEndsBehindThePlane) {
    // A third field of 0xFFFF counts as behind the plane and 0x10000 as in front; ClipLineNear
    // returns 0 when both ends are behind and non-zero when at least one is in front.
    ClipPoint behind{0, 0, 0xFFFF, {}}, front{0, 0, 0x10000, {}};
    EXPECT_EQ(ClipLineNear(behind, behind), 0);
    EXPECT_NE(ClipLineNear(behind, front), 0);
    EXPECT_NE(ClipLineNear(front, front), 0);
}

TEST_F(DrawTest, RampTable) {
    screen->BuildRampTable();
    EXPECT_EQ(screen->rampTable[0][1], 0);
    EXPECT_EQ(screen->rampTable[0][31], 15);
    // The checked entries fit (k * m) >> 8, with m falling by 8 per row: 128 for row 0 gives 31 *
    // 128 >> 8 = 15, then 120 for row 1 and 8 for row 15.
    EXPECT_EQ(screen->rampTable[1][31], (31 * 120) >> 8);
    for (int k = 0; k < 32; ++k) EXPECT_EQ(screen->rampTable[15][k], (k * 8) >> 8);
}

// --- Text --------------------------------------------------------------------------------

// The points of a region drawn in colour `c`, relative to its corner.
class TextTest : public DrawTest {
protected:
    // Scans the half-open box [x0, x1) by [y0, y1) row by row, so the points come in row order and
    // two results compare equal only when the same pixels are inked.
    std::vector<std::pair<int, int>> Inked(uint8_t c, int x0, int y0, int x1, int y1) {
        std::vector<std::pair<int, int>> points;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) == c) points.emplace_back(x - x0, y - y0);
        return points;
    }
};

TEST_F(TextTest, CharactersOutsideTheFontAreQuestionMarks) {
    screen->SetFont(0x6602, nullptr, nullptr, nullptr);
    screen->SetColour(14);
    screen->SetTextPos(400, 1600);
    int32_t advance = screen->DrawChar('?');
    EXPECT_GT(advance, 0);
    // textX is kept in pixels: the position 400 maps to pixel 10, and each drawn character moves
    // it on by its advance.
    EXPECT_EQ(screen->textX, 10 + advance);
    auto question = Inked(14, 10, 20, 40, 60);
    ASSERT_FALSE(question.empty());
    // Codes past 0xFF, control codes, negative values and large values all fall back to the '?'
    // glyph, with its advance and its ink.
    for (int32_t character : {0x100, 31, -5, 1000}) {
        SCOPED_TRACE(character);
        screen->Clear(0);
        screen->SetColour(14);
        screen->SetTextPos(400, 1600);
        EXPECT_EQ(screen->DrawChar(character), advance);
        EXPECT_EQ(screen->textX, 10 + advance);
        EXPECT_EQ(Inked(14, 10, 20, 40, 60), question);
    }
    EXPECT_EQ(screen->CharWidth(1000), screen->CharWidth('?'));
}

TEST_F(TextTest, GlyphsAreClippedAndTransparent) {
    screen->SetFont(0x6602, nullptr, nullptr, nullptr);
    screen->Clear(3);
    screen->SetColour(14);
    screen->SetTextPos(400, 1600);
    screen->DrawChar('M');
    auto whole = Inked(14, 0, 0, 40, 60);
    ASSERT_FALSE(whole.empty());
    // Glyphs write only their inked pixels, so the cleared background of 3 shows between strokes.
    EXPECT_EQ(At(10, 40), 3);  // the background between strokes stays
    // A window whose top cuts the glyph shows only the rows inside it.
    int cut = whole[whole.size() / 2].second;
    Window lower;
    // The window's top sits at pixel row cut, so the glyph's upper rows fall outside it.
    lower.InitRect(*screen, {0, 4000, cut * 40, 4000}, 1);
    screen->Clear(3);
    lower.SetColour(14);
    lower.SetTextPos(400, 1600);
    lower.DrawChar('M');
    std::vector<std::pair<int, int>> expected;
    for (auto p : whole)
        if (p.second >= cut) expected.push_back(p);
    EXPECT_EQ(Inked(14, 0, 0, 40, 60), expected);
    // With no font loaded nothing is drawn.
    charset::Release(charset::Font());
    EXPECT_EQ(screen->DrawChar('M'), 0);
}

TEST_F(TextTest, IconsPlaceTheirHotSpot) {
    screen->LoadMouseCharacters(0x660D);
    screen->Clear(3);
    // The pointer's tip lands on pixel 100,100 and is drawn in colour 0 against the background of
    // 3, with its body below and to the right in colour 15.
    screen->DrawMouseChar(4000, 4000, 1);  // the pointer: hot spot at its tip
    EXPECT_EQ(At(100, 100), 0);
    EXPECT_EQ(At(101, 102), 15);
    EXPECT_EQ(At(99, 100), 3);
    EXPECT_EQ(At(102, 100), 3);  // see-through
    charset::Glyph g = charset::MouseSet().At(3);
    screen->DrawMouseChar(8000, 8000, 3);  // a centred icon
    EXPECT_NE(At(200, 200), 0);
    // Icon 3's advance field is half its width, and the pixel at 200,200 is inked because the icon
    // covers its point from both sides.
    EXPECT_EQ(g.advance, g.width / 2);
    // Beyond the set: character 2.
    screen->Clear(0);
    // Character 500 lies past the loaded set and is drawn exactly as character 2.
    screen->DrawMouseChar(4000, 4000, 500);
    auto beyond = Row(90, 100, 20);
    screen->Clear(0);
    screen->DrawMouseChar(4000, 4000, 2);
    EXPECT_EQ(Row(90, 100, 20), beyond);
    // Clipped at the screen's edge.
    screen->DrawMouseChar(25599, 19199, 1);
    EXPECT_EQ(At(639, 479), 0);
}

}  // namespace
