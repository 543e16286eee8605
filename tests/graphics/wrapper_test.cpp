// The screen record and windows: window constructors, point conversion,
// the palette store, fonts and mouse-character sets, and the presentation
// of a frame with the mouse pointer.
#include "graphics/wrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/frametim.h"
#include "graphics/charset.h"
#include "hardware/hardinit.h"
#include "support/drawing.h"
#include "support/screen.h"

namespace wrapper_test {

using testdraw::DrawTest;

constexpr VirtualRect kWholeScreen{0, 25600, 0, 19200};

// --- Windows -------------------------------------------------------------------------

TEST_F(DrawTest, InitRectMustLieInsideItsParent) {
    Window exact;
    exact.InitRect(*screen, kWholeScreen, 1);
    EXPECT_EQ(exact.Width, 640);
    EXPECT_EQ(exact.Bottom, 479);
    EXPECT_EQ(exact.DrawBase, screen->DrawBase);
    EXPECT_EQ(screen->nextWindow, &exact);
    struct Case {
        const char* what;
        VirtualRect rect;
    };
    for (Case c : {Case{"one pixel wider", {0, 25640, 0, 19200}}, Case{"one pixel lower", {0, 25600, 40, 19200}},
                   Case{"left of the parent", {-40, 400, 0, 400}}}) {
        SCOPED_TRACE(c.what);
        Window w;
        FatalExit e = ExpectFatal([&] { w.InitRect(*screen, c.rect, 1); });
        EXPECT_EQ(e.output, "ERROR! C:graphics\\wrapper.cpp148 \n");
    }
    // A child of a child is checked against its own parent's rectangle.
    Window inner;
    inner.InitRect(exact, {4000, 4000, 4000, 4000}, 2);
    EXPECT_EQ(inner.scaleX, 80);
    EXPECT_EQ(inner.Left, 100);
    EXPECT_EQ(inner.virtualX, 8000);
    Window beyond;
    EXPECT_EQ(ExpectFatal([&] { beyond.InitRect(inner, {0, 4000, 0, 4000}, 1); }).line, 148);
}

TEST_F(DrawTest, WindowsLeaveTheListWhenDestroyed) {
    {
        Window a, b;
        a.InitRect(*screen, kWholeScreen, 1);
        b.InitRect(*screen, kWholeScreen, 1);
        b.InitRect(*screen, kWholeScreen, 1);  // made again: listed once
        EXPECT_EQ(screen->nextWindow, &b);
        EXPECT_EQ(b.nextWindow, &a);
        EXPECT_EQ(a.nextWindow, nullptr);
    }
    EXPECT_EQ(screen->nextWindow, nullptr);
}

TEST_F(DrawTest, InitAlignedPlacesTheOrigin) {
    Window parent;
    parent.InitRect(*screen, {4000, 8000, 2000, 4000}, 1);  // pixels 100-299, 50-149
    struct Case {
        int horizontal, vertical;
        int x, y;            // a coordinate of the new window
        int px, py;          // the screen pixel it is
    };
    for (Case c : {Case{3, 3, -1, -1, 299, 149}, Case{2, 2, 0, 0, 200, 100}, Case{1, 1, 0, 0, 100, 50},
                   Case{0, 0, 100, 50, 100, 50}, Case{3, 1, -200, 0, 100, 50}}) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "," << c.vertical);
        Window w;
        w.InitAligned(parent, c.horizontal, c.vertical, 1);
        EXPECT_EQ(w.DrawBase + c.y * w.Pitch + c.x, screen->DrawBase + c.py * screen->Pitch + c.px);
        EXPECT_EQ(w.Width, 200);
        EXPECT_EQ(w.Height, 100);
        // The clip rectangle covers exactly the parent's pixels.
        EXPECT_EQ(w.DrawBase + w.Top * w.Pitch + w.Left, screen->DrawBase + 50 * 640 + 100);
    }
    // Half an odd width is rounded towards minus infinity.
    Window odd, centred;
    odd.InitRect(*screen, {0, 40 * 201, 0, 40 * 3}, 1);
    centred.InitAligned(odd, 2, 1, 1);
    EXPECT_EQ(centred.Left, -101);
}

TEST_F(DrawTest, InitShiftedMovesTheOrigin) {
    Window w;
    w.InitShifted(*screen, {4000, 2000}, 1);  // the screen's (0, 0) is w's (100, 50)
    EXPECT_EQ(w.Left, 100);
    EXPECT_EQ(w.Top, 50);
    EXPECT_EQ(w.Right, 739);
    EXPECT_EQ(w.DrawBase + 50 * w.Pitch + 100, screen->DrawBase);
    w.FillRect(4000, 2000, 40, 40);
    EXPECT_EQ(At(0, 0), w.colour);
}

TEST_F(DrawTest, ConvertingPointsBetweenWindows) {
    Window same, centred;
    same.InitRect(*screen, {400, 4000, 400, 4000}, 1);
    centred.InitAligned(*screen, 2, 2, 1);
    VirtualPoint p{1234, 567}, result{};
    same.ConvertPoint(result, p, *screen);
    EXPECT_EQ(result.x, 1234);  // equal origins: unchanged
    EXPECT_EQ(result.y, 567);
    p = {12800, 9600};
    centred.ConvertPoint(result, p, *screen);
    EXPECT_EQ(result.x, 0);
    EXPECT_EQ(result.y, 0);
    EXPECT_EQ(p.x, 0);  // the point itself follows
    EXPECT_TRUE(centred.PointInRect({12800, 9600}, {-40, -40}, {80, 80}));
    EXPECT_FALSE(centred.PointInRect({12800, 9600}, {40, 0}, {80, 80}));
    EXPECT_TRUE(centred.PointInRect({12840, 9640}, {0, 0}, {40, 40}));  // edges belong to it
}

// The conversion remembered from the last call must not outlive a change of
// the screen's geometry: the same byte difference then means other pixels.
using ResolutionTest = testscreen::ScreenTest;

TEST_F(ResolutionTest, ConvertPointAfterChangeResolution) {
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    Window shifted;
    shifted.InitShifted(*screen, {0, -400}, 1);  // 10 rows of 640 bytes down
    VirtualPoint p{0, 0}, result{};
    shifted.ConvertPoint(result, p, *screen);
    EXPECT_EQ(result.y, -400);
    screen->ChangeResolution(320);
    ASSERT_EQ(screen->scaleY, 80);
    shifted.InitShifted(*screen, {0, -1600}, 1);  // 20 rows of 320 bytes: the same 6400 bytes
    p = {0, 0};
    shifted.ConvertPoint(result, p, *screen);
    EXPECT_EQ(result.y, -1600);
    EXPECT_EQ(result.x, 0);
}

// --- The palette store -----------------------------------------------------------------

TEST_F(DrawTest, StorePaletteCopiesFromTheFirstDifference) {
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 768; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 5);
    screen->StorePalette(p.data(), 768);
    ASSERT_NE(screen->Palette, nullptr);
    EXPECT_EQ(screen->PaletteChanged, 1);
    EXPECT_EQ(std::vector<uint8_t>(screen->Palette, screen->Palette + 768), p);
    screen->PaletteChanged = 0;
    screen->StorePalette(p.data(), 768);  // equal: nothing changes
    EXPECT_EQ(screen->PaletteChanged, 0);
    // Blue of colour 255 is taken too; a count of 769 stops at the palette's end.
    std::vector<uint8_t> q = p;
    q.push_back(0x77);
    q[767] = 1;
    screen->StorePalette(q.data(), 769);
    EXPECT_EQ(screen->PaletteChanged, 1);
    EXPECT_EQ(screen->Palette[767], 1);
    screen->PaletteChanged = 0;
    q[100] = 9;
    screen->StorePalette(q.data(), 50);  // a difference beyond the count is not seen
    EXPECT_EQ(screen->PaletteChanged, 0);
    EXPECT_EQ(screen->Palette[100], p[100]);
}

// --- Character sets ---------------------------------------------------------------------

TEST_F(DrawTest, FontMetricsComeFromTheBlank) {
    int32_t advance = 0, baseline = 0, height = 0;
    EXPECT_TRUE(screen->SetFont(0x6602, &advance, &baseline, &height));
    EXPECT_EQ(screen->currentFont, charset::Font().data);
    charset::Glyph blank = charset::Font().At(0);
    EXPECT_EQ(advance, blank.advance * 40);
    EXPECT_EQ(baseline, -blank.rowOffset * 40);
    EXPECT_EQ(height, 16 * 40);
    EXPECT_EQ(screen->CharWidth('i'), charset::FontGlyph(charset::Font(), 'i').advance * 40);
    // Every window of the screen shares it.
    Window w;
    w.InitRect(*screen, {0, 4000, 0, 4000}, 2);
    w.FontMetrics(&advance, &baseline, &height);
    EXPECT_EQ(height, 16 * 80);
}

// Start-up's step after the screen record: the first font and the pointers.
TEST_F(DrawTest, StartupFontsGoIntoTheScreenRecord) {
    g_ScreenRecord = screen;
    LoadStartupFonts();
    g_ScreenRecord = nullptr;
    ASSERT_NE(screen->currentFont, nullptr);
    EXPECT_EQ(charset::Font().count, 224);  // characters 32-255
    EXPECT_EQ(charset::Font().type, 2);     // drawn in the window's colour
    ASSERT_NE(screen->mouseCharSet, nullptr);
    EXPECT_GE(charset::MouseSet().count, 94);  // every glyph number the screens draw
    EXPECT_EQ(charset::MouseSet().type, 3);
    EXPECT_NE(screen->MouseCharOffset(1), nullptr);
}

// Character sets whose records do not fit their file end in the clean
// fatal path; so does a pointer glyph too long for the save buffers or
// one that uses repeat packets.
TEST_F(DrawTest, CorruptCharacterSetsAreFatal) {
    namespace fs = std::filesystem;
    const fs::path folder = drive / "GRAPHICS" / "FONTS";
    const std::string good = testfiles::ReadBytes(folder / "FONT02.FNT");
    auto withBytes = [&](std::string bytes) {
        testfiles::WriteBytes(folder / "FONT03.FNT", bytes);
        charset::Release(charset::Font());
        g_FileManager.FreeMemory(SIZE_MAX);  // nothing of the file as it was stays cached
    };
    auto put32 = [](std::string& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* detail;
    };
    std::string tooMany = good;
    tooMany[6] = static_cast<char>(0xFF);
    tooMany[7] = static_cast<char>(0x7F);
    std::string offsetOut = good;
    put32(offsetOut, 8 + 8 * 40 + 4, 0x00FFFFFF);
    for (const Case& c : {Case{"empty", "", "it is shorter than its 8-byte header"},
                          Case{"shorter than its header", "abcde", "it is shorter than its 8-byte header"},
                          Case{"more records than the file holds", tooMany,
                               "its 32767 glyph records reach past its end"},
                          Case{"rows beyond the file", offsetOut, "the rows of glyph 40 start past its end"}}) {
        SCOPED_TRACE(c.what);
        withBytes(c.bytes);
        FatalExit e = ExpectFatal([&] { screen->SetFont(0x6603, nullptr, nullptr, nullptr); });
        EXPECT_EQ(e.output, std::string("ERROR! C:graphics\\wrapper.cpp932 \n"
                                        "Data file GRAPHICS\\FONTS\\FONT03.FNT (6603) is damaged: ") +
                                c.detail + "\n");
    }
    withBytes(good);
    EXPECT_TRUE(screen->SetFont(0x6603, nullptr, nullptr, nullptr));
}

TEST_F(DrawTest, MouseCharactersAndTheirSaveBuffers) {
    screen->LoadMouseCharacters(0x660D);
    EXPECT_EQ(screen->mouseCharSet, charset::MouseSet().data);
    for (PointerPage& page : screen->pointerPages) {
        EXPECT_EQ(page.saveSize, 64 * 64);
        EXPECT_NE(page.saveBuffer, nullptr);
    }
    // The pointer's hot spot lies on the position.
    PointerPage& page = screen->pointerPages[0];
    screen->PlaceMouseChar(page, 1, 4000, 2000);
    EXPECT_EQ(page.x, 100);
    EXPECT_EQ(page.y, 50);
    EXPECT_EQ(page.width, 11);
    // Numbers beyond the set are character 2.
    screen->PlaceMouseChar(page, 5000, 4000, 2000);
    EXPECT_EQ(page.width, charset::MouseSet().At(2).width);
    EXPECT_EQ(screen->MouseCharOffset(5000), screen->MouseCharOffset(2));
    EXPECT_EQ(screen->MouseCharOffset(0), charset::MouseSet().At(0).rows);  // the hidden pointer
}

// A hand-made mouse set, written in place of the demo's.
class MouseSetTest : public DrawTest {
protected:
    std::filesystem::path Path() const { return drive / "GRAPHICS" / "FONTS" / "POINTERS.FNT"; }
    // A set of `records` (row offset, advance, height, width) and their rows.
    void Write(const std::vector<std::vector<uint8_t>>& records, const std::vector<uint8_t>& rows) {
        std::string b(5, '\0');
        b += '\3';
        b += static_cast<char>(records.size());
        b += '\0';
        for (const auto& r : records) b.append(r.begin(), r.end());
        b.append(rows.begin(), rows.end());
        testfiles::WriteBytes(Path(), b);
        charset::Release(charset::MouseSet());
        g_FileManager.FreeMemory(SIZE_MAX);
    }
};

TEST_F(MouseSetTest, ASetOfFewerThanThreeDrawsNothingBeyondIt) {
    // Record 0 sizes the buffers (4 x 4); record 1 is a 2 x 1 glyph.
    Write({{0, 4, 4, 0, 0, 0, 0, 0}, {0, 0, 1, 2, 0, 0, 0, 0}}, {0x01, 9, 9});
    screen->LoadMouseCharacters(0x660D);
    EXPECT_EQ(screen->MouseCharOffset(7), nullptr);
    screen->DrawMouseChar(400, 400, 7);
    screen->DrawMouseChar(400, 400, 1);
    EXPECT_EQ(Row(10, 10, 3), (std::vector<uint8_t>{9, 9, 0}));
    screen->PlaceMouseChar(screen->pointerPages[0], 2, 0, 0);
    EXPECT_EQ(screen->pointerPages[0].width, 0);
}

TEST_F(MouseSetTest, PointerGlyphsMustFitAndUseNoRepeats) {
    struct Case {
        const char* what;
        std::vector<uint8_t> rows;
        const char* detail;
    };
    // Buffers of 1 x 2 bytes; glyph 1 is 3 x 1.
    for (const Case& c : {Case{"longer than the save buffer", {0x02, 1, 2, 3},
                               "pointer 1 is larger than the save buffers that the first pointer sizes"},
                          Case{"a repeat packet", {0xFE, 5}, "pointer 1 has a repeat packet"},
                          Case{"rows beyond the file", {0x02, 1}, "the rows of pointer 1 run past its end"}}) {
        SCOPED_TRACE(c.what);
        Write({{0, 1, 2, 0, 0, 0, 0, 0}, {0, 0, 1, 3, 0, 0, 0, 0}, {0, 0, 1, 3, 0, 0, 0, 0}}, c.rows);
        screen->LoadMouseCharacters(0x660D);
        FatalExit e = ExpectFatal([&] { screen->MouseCharOffset(1); });
        EXPECT_EQ(e.output, std::string("ERROR! C:graphics\\wrapper.cpp932 \n"
                                        "Data file GRAPHICS\\FONTS\\POINTERS.FNT (660D) is damaged: ") +
                                c.detail + "\n");
    }
}

// --- Presentation ------------------------------------------------------------------------

class PresentTest : public testscreen::ScreenTest {
protected:
    void Open(VideoMode mode) {
        ASSERT_TRUE(screen->Initialise(mode));
        screen->LoadMouseCharacters(0x660D);
        StorePalette();
    }
    // The frame began long enough ago: no waiting.
    void FrameDue() { g_FrameTimer.frameBase = g_FrameTimer.tickCount - 3; }
    // Whether any pixel of the pointer's box at (x, y) in the page at `base`
    // differs from `colour`.
    bool PointerIn(const uint8_t* base, int x, int y, uint8_t colour) {
        for (int row = 0; row < 17; ++row)
            for (int col = 0; col < 11; ++col)
                if (base[(y + row) * screen->Pitch + x + col] != colour) return true;
        return false;
    }
};

// With one, two or three pages, the pointer is drawn into the page about to
// be shown and taken out of it again before that page is drawn into.
TEST_F(PresentTest, ThePointerIsNeverLeftInThePageBeingDrawn) {
    struct Case {
        const char* what;
        VideoMode mode;
        uint32_t memory;
        int pages;
    };
    for (Case c : {Case{"two pages", {640, 480, 8}, 12u << 16, 2}, Case{"three pages", {640, 480, 8}, 4u << 20, 3},
                   Case{"the engine's own buffer", {-640, 480, 8}, 4u << 20, 1}}) {
        SCOPED_TRACE(c.what);
        platform::VideoConfig config;
        config.memoryBytes = c.memory;
        card.Configure(config);
        Open(c.mode);
        ASSERT_EQ(screen->PageCount, c.pages);
        for (int frame = 0; frame < 7; ++frame) {
            SCOPED_TRACE(frame);
            uint8_t colour = static_cast<uint8_t>(20 + frame);
            screen->Clear(colour);
            FrameDue();
            screen->Present();
            // The page the next frame draws into holds what was last drawn
            // into it, without the pointer that was shown with it.
            int age = c.pages > 1 ? c.pages - 1 : 0;
            if (frame >= age) {
                EXPECT_FALSE(PointerIn(screen->DrawBase, 0, 0, static_cast<uint8_t>(colour - age)));
            }
            const platform::Image& shown = card.ScanOut();
            uint8_t pal[768];
            testscreen::FillPalette(pal);
            auto rgb = [&](uint8_t i) {
                return (testscreen::Shown(pal[3 * i]) << 16) | (testscreen::Shown(pal[3 * i + 1]) << 8) |
                       testscreen::Shown(pal[3 * i + 2]);
            };
            EXPECT_EQ(shown.Rgb(0, 0), rgb(0));   // the pointer's black edge
            EXPECT_EQ(shown.Rgb(1, 2), rgb(15));  // its white inside
            EXPECT_EQ(shown.Rgb(30, 30), rgb(colour));
        }
        screen->RestoreMode();
    }
}

// Between presentations the pointer moves on the page on show, and leaves
// nothing behind where it was.
TEST_F(PresentTest, MovingThePointerOnThePageOnShow) {
    Open({640, 480, 8});
    screen->Clear(33);
    FrameDue();
    screen->Present();
    screen->DrawMousePointer(4000, 4000, 0);
    screen->DrawMousePointer(4400, 4200, 0);  // overlapping the old place
    screen->DrawMousePointer(8000, 8000, 0);
    const platform::Image& shown = card.ScanOut();
    uint8_t pal[768];
    testscreen::FillPalette(pal);
    uint32_t background = (testscreen::Shown(pal[99]) << 16) | (testscreen::Shown(pal[100]) << 8) |
                          testscreen::Shown(pal[101]);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x) ASSERT_EQ(shown.Rgb(x, y), background) << x << "," << y;
    EXPECT_NE(shown.Rgb(201, 202), background);
}

// The engine's own drawing buffer (a banked mode): drawing into every row
// of it leaves the guard bytes around it as they were.
TEST_F(PresentTest, GuardBytesSurviveDrawingIntoEveryRow) {
    Open({-640, 480, 8});
    for (int y = 0; y < 480; ++y) screen->FillRect(-4000, y * 40, 40000, 40);
    screen->Clear(7);
    screen->DrawLine(-100000, -100000, 100000, 100000);
    screen->DrawPicture(0x650D);
    screen->SetFont(0x6605, nullptr, nullptr, nullptr);
    screen->SetTextPos(25000, 19000);
    for (char c : std::string("WWWWgggg")) screen->DrawChar(c);
    screen->DrawMouseChar(25590, 19190, 3);
    FrameDue();
    screen->Present();
    screen->CloseMode();  // checks the guards: no report
    EXPECT_EQ(screen->DrawBase, nullptr);
}

TEST_F(PresentTest, TheWaitKeepsThePointerMoving) {
    Open({640, 480, 8});
    static int calls = 0;
    calls = 0;
    auto previous = screenhooks::UpdateMousePointer;
    screenhooks::UpdateMousePointer = [] { ++g_FrameTimer.tickCount, ++calls; };
    g_FrameTimer.frameBase = g_FrameTimer.tickCount;
    screen->Present();
    screenhooks::UpdateMousePointer = previous;
    EXPECT_EQ(calls, 3);
    // Without the 100 Hz timer the wait gives up after a second.
    g_FrameTimer.frameBase = g_FrameTimer.tickCount;
    platform::Nanos start = platform::TheMachine().Now();
    screen->Present();
    EXPECT_GT(platform::TheMachine().Now() - start, platform::kSecond);
    EXPECT_LT(platform::TheMachine().Now() - start, 2 * platform::kSecond);
}

}  // namespace
