// The five screen libraries on the video card: each opens its mode, shows
// what is drawn through the drawing memory it gives (or the screen record's
// off-screen buffer) over two or three presentations, loads the palette,
// and leaves the card in text mode when the mode is restored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen.h"

namespace scrlibs_test {

using platform::VesaMode;
using platform::VideoConfig;
using testscreen::Shown;

// The pattern of a frame: a byte per pixel component, different each frame.
uint8_t PatternByte(int x, int y, int frame, int byte) {
    return static_cast<uint8_t>(x * 3 + y * 5 + frame * 40 + byte * 77);
}

void DrawPattern(ScreenRecord& s, int frame) {
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            for (int b = 0; b < s.BytesPerPixel; ++b)
                s.DrawBase[y * s.Pitch + x * s.BytesPerPixel + b] = PatternByte(x, y, frame, b);
}

// Colour i of the test palette as the card shows it.
uint32_t PaletteRgb(uint8_t i) {
    uint8_t p[768];
    testscreen::FillPalette(p);
    return (Shown(p[3 * i]) << 16) | (Shown(p[3 * i + 1]) << 8) | Shown(p[3 * i + 2]);
}

uint32_t Expected(int bits, int x, int y, int frame) {
    if (bits == 8) return PaletteRgb(PatternByte(x, y, frame, 0));
    if (bits == 15) {
        uint32_t v = PatternByte(x, y, frame, 0) | (PatternByte(x, y, frame, 1) << 8);
        auto c = [v](int shift) {
            uint32_t f = (v >> shift) & 0x1F;
            return (f << 3) | (f >> 2);
        };
        return (c(10) << 16) | (c(5) << 8) | c(0);
    }
    return (PatternByte(x, y, frame, 2) << 16) | (PatternByte(x, y, frame, 1) << 8) | PatternByte(x, y, frame, 0);
}

// The number of pixels of the record's area that the card shows otherwise.
int Mismatches(const platform::Image& image, const ScreenRecord& s, int bits, int frame) {
    int wrong = 0;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            if (x >= image.width || y >= image.height || image.Rgb(x, y) != Expected(bits, x, y, frame)) ++wrong;
    return wrong;
}

struct Case {
    const char* what;
    VideoMode request;
    int method;
    int pages;
    int bits;
    VideoConfig config = {};
};

VideoConfig WithoutVesa320() {
    VideoConfig c;
    std::erase_if(c.modes, [](const VesaMode& m) { return m.width == 320; });
    return c;
}

VideoConfig BankedOnly() {
    VideoConfig c;
    for (VesaMode& m : c.modes) m.linear = false;
    return c;
}

using ScreenLibraryTest = testscreen::ScreenTest;

TEST_F(ScreenLibraryTest, EachLibraryShowsWhatIsDrawn) {
    VideoConfig twoMegabytes;
    twoMegabytes.memoryBytes = 2u << 20;
    std::vector<Case> cases = {
        {"linflip, three pages", {640, 480, 8}, 3, 3, 8},
        {"linflip, 800 x 600 in 2 MB", {800, 600, 8}, 3, 3, 8, twoMegabytes},
        {"linflip, 15 bits", {640, 480, 15}, 3, 2, 15},
        {"bankwin, banked asked", {-640, 480, 8}, 2, 1, 8},
        {"bankwin, no linear buffer, 24 bits", {800, 600, 24}, 2, 1, 24, BankedOnly()},
        {"linsolo", {640, 480, -8}, 4, 1, 8},
        {"linsolo, 24 bits", {320, 240, -24}, 4, 1, 24},
        {"planex", {320, 240, 8}, 5, 1, 8, WithoutVesa320()},
        {"chunky", {320, 240, -8}, 6, 1, 8, WithoutVesa320()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.Configure(c.config);
        ASSERT_TRUE(screen->Initialise(c.request));
        EXPECT_EQ(screen->DisplayMethod, c.method);
        EXPECT_EQ(screen->PageCount, c.pages);
        ASSERT_NE(screen->DrawBase, nullptr);
        StorePalette();
        for (int frame = 0; frame < 3; ++frame) {
            DrawPattern(*screen, frame);
            screen->ShowPage();
            EXPECT_EQ(Mismatches(card.ScanOut(), *screen, c.bits, frame), 0) << "frame " << frame;
        }
        for (int i = 0; i < 768; ++i) ASSERT_EQ(card.Dac()[i], screen->Palette[i] >> 2) << i;
        screen->RestoreMode();
        EXPECT_FALSE(card.Graphics());
        EXPECT_EQ(screen->DrawBase, nullptr);
        EXPECT_EQ(platform::TheMachine().PhysicalMappings(), 0u);
    }
}

// --- linflip -----------------------------------------------------------------

TEST_F(ScreenLibraryTest, LinflipThreePagesSideBySide) {
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    const LinearDriverArea& a = screen->driver.linear;
    // Rows of 640 rounded to 64, tripled; pages 10 KB apart, 5 rows and 640 pixels on.
    EXPECT_EQ(screen->Pitch, 1920);
    EXPECT_EQ(a.PageSize, 10240u);
    EXPECT_EQ(a.StartRow, 5);
    EXPECT_EQ(a.StartColumn, 640);
    EXPECT_EQ(a.FlipMode, 0);  // the BIOS sets the start at once, fast enough
    EXPECT_EQ(screen->CurrentPage, 1);
    uint8_t* first = screen->DrawBase;
    EXPECT_EQ(first, reinterpret_cast<uint8_t*>(a.FrameBuffer) + a.PageSize);
    // PlotPixel right after opening writes into page 0, the page on display.
    StorePalette();
    EXPECT_EQ(ScreenDriver::PlotPixel(*screen, 7, 9, 200), 0);
    EXPECT_EQ(ScreenDriver::PlotPixel(*screen, 7, 9, 201), 200);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(a.FrameBuffer)[9 * 1920 + 7], 201);
    for (int i = 0; i < 3; ++i) screen->ShowPage();
    EXPECT_EQ(screen->CurrentPage, 1);
    EXPECT_EQ(screen->DrawBase, first);
    EXPECT_EQ(card.DisplayStart(), 0u);  // page 0 again
    screen->ShowPage();
    EXPECT_EQ(card.DisplayStart(), a.PageSize);
}

TEST_F(ScreenLibraryTest, LinflipTwoPagesWhenTheTripledScanLineIsRefused) {
    VideoConfig c;
    c.maxScanLineBytes = 1024;
    card.Configure(c);
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    const LinearDriverArea& a = screen->driver.linear;
    EXPECT_EQ(screen->PageCount, 2);
    EXPECT_EQ(screen->Pitch, 640);
    EXPECT_EQ(a.PageSize, 640u * 480);
    EXPECT_EQ(a.StartRow, 480);
    EXPECT_EQ(a.StartColumn, 0);
    EXPECT_EQ(a.FlipMode, 0x80);  // in retrace: the BIOS waits for it
    screen->ShowPage();
    EXPECT_EQ(card.DisplayStart(), 640u * 480);
    screen->ShowPage();
    EXPECT_EQ(card.DisplayStart(), 0u);
}

TEST_F(ScreenLibraryTest, LinflipWaitsForRetraceItselfWhenTheBiosDoesNot) {
    VideoConfig c;
    c.memoryBytes = 12u << 16;  // two pages of 640 x 480, not three
    c.startWaitsForRetrace = false;
    card.Configure(c);
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    EXPECT_EQ(screen->PageCount, 2);
    EXPECT_EQ(screen->driver.linear.FlipMode, 0x100);
    for (int i = 0; i < 2; ++i) {
        platform::TheMachine().Advance(platform::VideoCard::kFrame / 2);
        screen->ShowPage();
        EXPECT_TRUE(card.InRetrace());
    }
}

// A BIOS slow to set the display start: the CRTC start address is written
// directly, one register a presentation.
TEST_F(ScreenLibraryTest, LinflipDirectCrtcMethod) {
    VideoConfig c;
    c.displayStartCost = 5000000;  // 5 ms a call
    card.Configure(c);
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    const LinearDriverArea& a = screen->driver.linear;
    EXPECT_EQ(a.StartRow, 0);
    EXPECT_EQ(a.StartColumn, 10 * 256);  // 10240 bytes a page: CRTC units of 1 KB
    StorePalette();
    for (int frame = 0; frame < 3; ++frame) {
        DrawPattern(*screen, frame);
        platform::Nanos before = platform::TheMachine().Now();
        screen->ShowPage();
        EXPECT_EQ(card.DisplayStart(), static_cast<uint32_t>(frame % 3 + 1) % 3 * 10240);
        if (frame > 0) { EXPECT_LT(platform::TheMachine().Now() - before, 100000); }  // no BIOS call
        EXPECT_EQ(Mismatches(card.ScanOut(), *screen, 8, frame), 0);
    }
}

// --- bankwin -----------------------------------------------------------------

TEST_F(ScreenLibraryTest, BankwinMovesItsWindowOneWindowAtATime) {
    VideoConfig c;
    c.granularityKB = 4;
    card.Configure(c);
    ASSERT_TRUE(screen->Initialise({-640, 480, 8}));
    EXPECT_EQ(screen->driver.banked.GranulesPerWindow, 16);
    DrawPattern(*screen, 1);
    int moves = card.WindowMoves();
    screen->ShowPage();
    EXPECT_EQ(card.WindowMoves() - moves, 5);  // 307200 bytes: windows 0, 16, 32, 48, 64
    EXPECT_EQ(card.WindowPosition(), 64);
    StorePalette();
    screen->ShowPage();
    EXPECT_EQ(Mismatches(card.ScanOut(), *screen, 8, 1), 0);
    // PlotPixel goes to image page 0 through the window.
    EXPECT_EQ(ScreenDriver::PlotPixel(*screen, 0, 479, 3), PatternByte(0, 479, 1, 0));
    EXPECT_EQ(card.WindowPosition(), 64);
    EXPECT_EQ(ScreenDriver::PlotPixel(*screen, 5, 0, 4), PatternByte(5, 0, 1, 0));
    EXPECT_EQ(card.WindowPosition(), 0);
    EXPECT_EQ(card.ScanOut().Rgb(0, 479), PaletteRgb(3));
    EXPECT_FALSE(ScreenDriver::CopyLastPage(*screen, screen->DrawBase, 4, 1));
}

// A mode whose rows are longer than the drawing page's: each row is copied
// on its own and the rest of the video row is left alone, also where the
// gap between two rows crosses the end of a window.
TEST_F(ScreenLibraryTest, BankwinRowsShorterThanTheScanLine) {
    VideoConfig c;
    c.modes = {{0x151, 320, 240, 8, false, true, 996}};
    card.Configure(c);
    ASSERT_TRUE(screen->Initialise({320, 240, 8}));
    EXPECT_EQ(screen->DisplayMethod, 2);
    EXPECT_EQ(screen->driver.banked.ScanLineBytes, 996);
    EXPECT_EQ(screen->Pitch, 320);
    uint8_t* memory = card.Memory();
    memory[996 + 500] = 0xEE;  // beyond row 1's pixels
    DrawPattern(*screen, 2);
    StorePalette();
    screen->ShowPage();
    EXPECT_EQ(card.ScanLineBytes(), 996u);
    EXPECT_EQ(memory[996 + 500], 0xEE);
    EXPECT_EQ(Mismatches(card.ScanOut(), *screen, 8, 2), 0);
    // Row 66 starts 200 bytes into the second window.
    EXPECT_EQ(memory[66 * 996], PatternByte(0, 66, 2, 0));
}

// --- planex ------------------------------------------------------------------

TEST_F(ScreenLibraryTest, PlanexAlternatesItsTwoPages) {
    card.Configure(WithoutVesa320());
    ASSERT_TRUE(screen->Initialise({320, 240, 8}));
    EXPECT_EQ(card.CurrentMode(), 0x13);
    DrawPattern(*screen, 0);
    screen->ShowPage();
    EXPECT_EQ(screen->CurrentPage, 1);
    EXPECT_EQ(card.Crtc(0x0C), 0x80);  // page 1 at 8000h
    EXPECT_EQ(card.Plane(2, 0x8000 + 80), PatternByte(2 + 0, 1, 0, 0));
    screen->ShowPage();
    EXPECT_EQ(card.Crtc(0x0C), 0x00);
    EXPECT_EQ(card.Plane(1, 0), PatternByte(1, 0, 0, 0));
    // PlotPixel writes one plane of the page on display and changes no page.
    EXPECT_EQ(ScreenDriver::PlotPixel(*screen, 6, 2, 0x55), PatternByte(6, 2, 0, 0));
    EXPECT_EQ(card.Plane(2, 2 * 80 + 1), 0x55);
    EXPECT_EQ(screen->CurrentPage, 0);
}

// --- chunky ------------------------------------------------------------------

TEST_F(ScreenLibraryTest, ChunkyDrawsTheDisplayWindowItself) {
    card.Configure(WithoutVesa320());
    ASSERT_TRUE(screen->Initialise({320, 240, -8}));
    EXPECT_EQ(screen->DrawBase, platform::TheMachine().Linear(0xA0000));
    EXPECT_EQ(screen->Height, 200);  // mode 13h shows 200 rows: the record has them
    EXPECT_EQ(screen->scaleY, 96);
    EXPECT_EQ(screen->Bottom, 199);
    EXPECT_EQ(ScreenDriver::PlotPixel(*screen, 319, 199, 9), 0);
    EXPECT_EQ(card.ScanOut().Rgb(319, 199), 0x5555FFu);  // the BIOS palette's colour 9
}

}  // namespace
