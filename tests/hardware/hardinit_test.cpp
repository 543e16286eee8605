// Screen hardware set-up: probing and matching VESA modes, the VGA match,
// the library of each method, opening, changing, closing and restoring
// modes, the guard bytes, the page base and DOS memory.
#include "hardware/hardinit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "general/getset.h"
#include "support/screen.h"

namespace hardinit_test {

using platform::VesaMode;
using platform::VideoConfig;

// Starts from a default VideoConfig and replaces only its mode list, so memory, VBE version and
// the VESA flag keep their defaults and the card offers just the modes given.
VideoConfig Modes(std::vector<VesaMode> modes) {
    VideoConfig c;
    c.modes = std::move(modes);
    return c;
}

using HardInitTest = testscreen::ScreenTest;

// Each case configures the card, matches its request on a fresh record and checks the chosen
// method, page count and driver file, then the geometry derived from the size: for 800 x 600 x 8,
// BytesPerPixel is (8 + 7) / 8 = 1, Pitch 800, scaleX 25600 / 800 = 32 and scaleY 19200 / 600 =
// 32.
TEST_F(HardInitTest, MatchingVesaModes) {
    VideoConfig twoMegabytes;
    // 2 MB of card memory; VideoMemory is expected in 64 KB units, so 2 << 20 >> 16 = 32.
    twoMegabytes.memoryBytes = 2u << 20;
    VideoConfig vbe12;
    // The version word keeps the major number in its high byte and the minor in its low byte, as
    // VBE reports it.
    vbe12.vbeVersion = 0x0102;
    struct Case {
        const char* what;
        VideoConfig config;
        VideoMode request;
        int method;
        int pages;
        uint16_t file;
    };
    // A negative width or depth is a request for another method rather than a size: the expected
    // width and depth below use the magnitudes.
    std::vector<Case> cases = {
        {"800 x 600 x 8 in 2 MB on VBE 2.0", twoMegabytes, {800, 600, 8}, 3, 3, 0xC904},
        {"banked asked", twoMegabytes, {-800, 600, 8}, 2, 1, 0xC903},
        {"depth given negative", {}, {640, 480, -8}, 4, 3, 0xC906},
        {"two screens only", Modes({{0x101, 640, 480, 8}}), {640, 480, 8}, 3, 3, 0xC904},
        {"VBE 1.2: no linear frame buffer", vbe12, {640, 480, 8}, 2, 1, 0xC903},
        {"101h without extended information", Modes({{0x101, 640, 480, 8, true, false}}), {640, 480, 8}, 3, 3,
         0xC904},
        {"15 bits", {}, {1024, 768, 15}, 3, 2, 0xC904},
        {"24 bits", {}, {1024, 768, 24}, 2, 1, 0xC903},
    };
    // Twelve 64 KB units are 786432 bytes; a 640 x 480 x 8 page takes 307200, so two pages fit
    // (614400) and a third (921600) does not.
    cases[3].config.memoryBytes = 12u << 16;
    cases[3].pages = 2;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.Configure(c.config);
        ScreenRecord s;
        // The match is given a copy, so c.request stays as written for the expected width and
        // depth.
        VideoMode request = c.request;
        ASSERT_TRUE(s.MatchVesaMode(request));
        EXPECT_EQ(s.DisplayMethod, c.method);
        EXPECT_EQ(s.PageCount, c.pages);
        EXPECT_EQ(s.VesaDriverFile(), c.file);
        int width = c.request.width < 0 ? -c.request.width : c.request.width;
        int depth = c.request.depth < 0 ? -c.request.depth : c.request.depth;
        EXPECT_EQ(s.Width, width);
        // The depth rounds up to whole bytes: 15 bits give 2 bytes and 24 bits give 3, so a
        // 1024-wide 15-bit pitch is 2048.
        EXPECT_EQ(s.BytesPerPixel, (depth + 7) / 8);
        EXPECT_EQ(s.Pitch, width * s.BytesPerPixel);
        EXPECT_EQ(s.scaleX, 25600 / width);
        EXPECT_EQ(s.scaleY, 19200 / s.Height);
        EXPECT_EQ(s.virtualWidth, 25600);
        EXPECT_EQ(s.VideoMemory, c.config.memoryBytes >> 16);
        // The banked method draws through one 64 KB window at real address A0000h and has no
        // direct DrawBase; the window covers the whole screen height.
        if (c.method == 2) {
            EXPECT_EQ(s.DrawBase, nullptr);
            EXPECT_EQ(s.driver.banked.BankHeight, s.Height);
            EXPECT_EQ(s.driver.banked.GranulesPerWindow, 1);
            EXPECT_EQ(s.driver.banked.WindowSize, 65536u);
            EXPECT_EQ(s.driver.banked.WindowAddress, platform::TheMachine().Linear(0xA0000));
        } else {
            // Bit 14 of the flip mode is the VBE request for the linear frame buffer; drawing
            // starts one page down, at row Height.
            EXPECT_EQ(s.driver.linear.FrameBuffer, platform::VideoCard::kFrameBuffer);
            EXPECT_EQ(s.driver.linear.FlipMode & 0x4000, 0x4000);
            EXPECT_EQ(s.driver.linear.StartRow, s.Height);
        }
    }
}

// A mode wider than asked keeps its own rows, so the picture does not shear.
TEST_F(HardInitTest, WiderModeTakesItsScanLine) {
    // A single 800 x 480 mode in 1 MB: each page is 384000 bytes, so two fit in 1048576 and three
    // (1152000) do not.
    VideoConfig c = Modes({{0x170, 800, 480, 8}});
    c.memoryBytes = 1u << 20;  // two pages
    card.Configure(c);
    VideoMode request{640, 480, 8};
    ASSERT_TRUE(screen->MatchVesaMode(request));
    // The screen stays 640 wide while each row steps by the mode's 800-byte scan line.
    EXPECT_EQ(screen->Width, 640);
    EXPECT_EQ(screen->Pitch, 800);
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    StorePalette();
    // Rows are written at the pitch stride; a stride of 640 would shift each row left by 160 bytes
    // and shear the picture.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) screen->DrawBase[y * screen->Pitch + x] = static_cast<uint8_t>(x + y);
    screen->ShowPage();
    const platform::Image& image = card.ScanOut();
    for (int y : {0, 100, 479})
        for (int x : {0, 5, 639}) {
            uint8_t i = static_cast<uint8_t>(x + y);
            // The expected colour packs red, green and blue as 0xRRGGBB from the three channels
            // StorePalette gives index i.
            uint32_t rgb = (testscreen::Shown(i) << 16) | (testscreen::Shown(255 - i) << 8) |
                           testscreen::Shown(static_cast<uint8_t>(i * 7));
            EXPECT_EQ(image.Rgb(x, y), rgb) << x << "," << y;
        }
}

// The card's 320-wide modes are removed, so the VESA match must fail and the VGA match takes over:
// a depth of -8 selects method 6 at 200 rows, a plain 8 selects method 5 at 240; scaleX is 25600 /
// 320 = 80.
TEST_F(HardInitTest, VgaMatchAfterTheVesaMatchFails) {
    struct Case {
        const char* what;
        bool vesa;
        VideoMode request;
        int method;
        int height;
    };
    for (Case c : {Case{"320 x 240", true, {320, 240, 8}, 5, 240}, Case{"depth -8", true, {320, 240, -8}, 6, 200},
                   Case{"no VESA BIOS", false, {320, 240, 8}, 5, 240},
                   Case{"no VESA BIOS, depth -8", false, {320, 240, -8}, 6, 200}}) {
        SCOPED_TRACE(c.what);
        VideoConfig config;
        config.vesa = c.vesa;
        std::erase_if(config.modes, [](const VesaMode& m) { return m.width == 320; });
        card.Configure(config);
        ScreenRecord s;
        VideoMode request = c.request;
        EXPECT_FALSE(s.MatchVesaMode(request));
        // A failed VESA match must leave the request's depth as it was, so the VGA match sees the
        // negative depth.
        EXPECT_EQ(request.depth, c.request.depth);
        ASSERT_TRUE(s.MatchVgaMode(request));
        EXPECT_EQ(s.DisplayMethod, c.method);
        EXPECT_EQ(s.VgaDriverFile(), c.method == 6 ? 0xC902 : 0xC901);
        EXPECT_EQ(s.Height, c.height);
        EXPECT_EQ(s.Pitch, 320);
        EXPECT_EQ(s.PageCount, 1);
        EXPECT_EQ(s.scaleX, 80);
    }
    // VGA offers only 320-wide modes, so 640 is refused.
    VideoMode wide{640, 480, 8};
    EXPECT_FALSE(screen->MatchVgaMode(wide));
}

// The display options of a command line, as the reports name them.
void ReadOptions(std::vector<std::string> args) {
    // The program name goes first, where argv[0] belongs; the other arguments follow as options.
    args.insert(args.begin(), "brv");
    std::vector<char*> argv;
    // The pointers point into the strings of args, which live until the function returns.
    for (std::string& a : args) argv.push_back(a.data());
    GetSet settings;
    // Whatever reading the command line prints is captured and dropped.
    testing::internal::CaptureStdout();
    GetSet::ReadCommandLine(settings, static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
}

// Widths that give no whole number of virtual units per pixel are refused
// with the system's report, never divided by; its second line says what
// was asked and which widths the card shows.
TEST_F(HardInitTest, WidthNotDividingTheVirtualResolution) {
    // No options, so the report's second line begins with "The display" rather than naming an
    // option.
    ReadOptions({});
    // 25600 / 600 leaves a remainder and a width of 0 would be a division by zero; both must end
    // in the report.
    for (VesaMode m : {VesaMode{0x160, 600, 450, 8}, VesaMode{0x161, 0, 0, 8}}) {
        card.Configure(Modes({m}));
        VideoMode request{m.width, m.height, 8};
        FatalExit e = ExpectFatal([&] { screen->MatchVesaMode(request); });
        EXPECT_EQ(e.output, "ERROR! C:hardware\\hardinit.cpp: Input width is not divisible by virtual resolution!\n"
                            "The display: " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                            " pixels in 8 bits, a display the video card cannot show; in 8 bits it shows 320 "
                            "pixels wide\n");
    }
    // 500 leaves a remainder too (25600 / 500 = 51.2), and with no method left the fatal exit
    // comes from the wrapper, not from the match.
    FatalExit e = ExpectFatal([&] { screen->Initialise({500, 375, 8}); });  // no method at all
    EXPECT_EQ(e.location, "C:graphics\\wrapper.cpp");
    EXPECT_EQ(e.line, 446);
}

// A request no mode can show ends in the report of line 446, whose second
// line names the options, the size and depth asked, and the widths the card
// shows in that depth (a mode of the depth as high as the width asks, or
// any mode exactly as high, and VGA's 320 in 8 bits).
TEST_F(HardInitTest, ARequestNoModeShowsNamesTheWidthsThereAre) {
    // Without a VESA BIOS only VGA's 320 in 8 bits remains, so a 15-bit request has no width to
    // list.
    VideoConfig noVesa;
    noVesa.vesa = false;
    const struct {
        std::vector<std::string> options;
        VideoConfig config;
        VideoMode request;
        const char* note;
    } cases[] = {
        {{"-m1281"}, {}, {1281, 960, 8},
         "Option -m1281: 1281 x 960 pixels in 8 bits, a display the video card cannot show; in 8 bits it shows "
         "320, 640, 800, 1024 and 1280 pixels wide"},
        {{"-mh", "/f", "-m1280"}, {}, {1280, 960, 15},
         "Options -mh -m1280: 1280 x 960 pixels in 15 bits, a display the video card cannot show; in 15 bits it "
         "shows 320, 640, 800 and 1024 pixels wide"},
        {{"-msd1"}, {}, {-1, 0, -8},
         "Option -msd1: 1 x 0 pixels in 8 bits, a display the video card cannot show; in 8 bits it shows 320, "
         "640, 800, 1024 and 1280 pixels wide"},
        {{"-mh640"}, noVesa, {640, 480, 15},
         "Option -mh640: 640 x 480 pixels in 15 bits, a display the video card cannot show; in 15 bits it shows "
         "nothing"},
        {{}, Modes({{0x170, 800, 480, 24}}), {400, 300, 8},
         "The display: 400 x 300 pixels in 8 bits, a display the video card cannot show; in 8 bits it shows 320 "
         "and 640 pixels wide"},
    };
    // Each case reads its options first, because the report names the options read last; "/f" is
    // expected to be left out of the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ReadOptions(c.options);
        card.Configure(c.config);
        FatalExit e = ExpectFatal([&] { screen->Initialise(c.request); });
        EXPECT_EQ(e.output, std::string("ERROR! C:graphics\\wrapper.cpp446 \n") + c.note + "\n");
    }
    // Clears the options so later tests report "The display".
    ReadOptions({});
}

// Negative entries are expected for banked modes and positive ones for linear: VBE 1.2 gives only
// negatives, no VESA BIOS leaves just VGA's -320, and at 1 MB the linear 1024 and 1280 entries
// drop out.
TEST_F(HardInitTest, ProbingTheVesaModes) {
    VideoConfig vbe12;
    vbe12.vbeVersion = 0x0102;
    VideoConfig none;
    none.vesa = false;
    VideoConfig small;
    small.memoryBytes = 1u << 20;
    VideoConfig many;
    many.modes.clear();
    // 150 copies of one 640 mode are expected to yield 20 entries, alternating -640 and 640.
    for (int i = 0; i < 150; ++i) many.modes.push_back({static_cast<uint16_t>(0x200 + i), 640, 480, 8});
    struct Case {
        const char* what;
        VideoConfig config;
        std::vector<int16_t> list;
    };
    std::vector<Case> cases = {
        {"the card's own list", {}, {-640, 640, -800, 800, -1024, 1024, -1280, 1280, -320, 320}},
        {"VBE 1.2", vbe12, {-640, -800, -1024, -1280, -320}},
        {"no VESA BIOS", none, {-320}},
        {"1 MB", small, {-640, 640, -800, 800, -1024, -1280, -320, 320}},
        {"no 320 mode", Modes({{0x101, 640, 480, 8}}), {-640, 640, -320}},
        {"more modes than fit", many, std::vector<int16_t>(20)},
    };
    for (int i = 0; i < 20; ++i) cases[5].list[i] = static_cast<int16_t>(i % 2 ? 640 : -640);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card.Configure(c.config);
        int16_t list[ScreenRecord::kVesaModes];
        // The 99 filler shows any entry the probe leaves unwritten; the expected list is padded
        // with zeros to kVesaModes.
        std::fill(std::begin(list), std::end(list), 99);
        screen->ProbeVesaModes(list);
        std::vector<int16_t> expected = c.list;
        expected.resize(ScreenRecord::kVesaModes, 0);
        EXPECT_EQ(std::vector<int16_t>(std::begin(list), std::end(list)), expected);
    }
}

// RestoreAx and RestoreBx record how to return to the start-up mode: function 00h with mode 3 for
// text, or 4F02h with the start-up mode number.
TEST_F(HardInitTest, RestoringTheModeOfStartUp) {
    // Text mode at start: function 00h with mode 3.
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    EXPECT_EQ(screen->RestoreAx, 0x0003);
    EXPECT_EQ(screen->RestoreBx, 0xFFFF);
    screen->RestoreMode();
    EXPECT_EQ(card.CurrentMode(), 0x03);
    // A VESA mode at start: 4F02h with that mode.
    platform::RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(0x4103);
    // Sets mode 103h through INT 10h with bit 14 set, the linear frame buffer request, before the
    // second record opens.
    platform::TheMachine().RealModeInterrupt(0x10, r);
    ScreenRecord other;
    ASSERT_TRUE(other.Initialise({640, 480, 8}));
    EXPECT_EQ(other.RestoreAx, 0x4F02);
    EXPECT_EQ(other.RestoreBx, 0x4103);
    other.RestoreMode();
    EXPECT_EQ(card.CurrentMode(), 0x4103);
    // Restoring also clears the drawing pointer.
    EXPECT_EQ(other.DrawBase, nullptr);
}

// The off-screen buffer of a library that gives no drawing memory: each row
// starts with its number, and the 500 bytes on either side are checked when
// the mode closes.
TEST_F(HardInitTest, GuardBytesOfTheOffScreenBuffer) {
    // The first four bytes of each 640-byte row hold its row number as a 32-bit value.
    ASSERT_TRUE(screen->Initialise({-640, 480, 8}));
    for (int row : {0, 1, 479}) EXPECT_EQ(*reinterpret_cast<uint32_t*>(screen->DrawBase + row * 640), row);
    screen->CloseMode();  // untouched: no report
    struct Case {
        int at;
        const char* output;
    };
    // After the screen, positions count from its end (640 * 480 + 3 is 3); before it, they count
    // from the block's start, 500 bytes back, so -3 is 497 and -500 is 0.
    for (Case c : {Case{640 * 480 + 3, "ERROR! C:hardware\\hardinit.cpp: Off screen write after screen at 3\n"},
                   Case{640 * 480 + 499, "ERROR! C:hardware\\hardinit.cpp: Off screen write after screen at 499\n"},
                   Case{-3, "ERROR! C:hardware\\hardinit.cpp: Off screen write before screen at 497\n"},
                   Case{-500, "ERROR! C:hardware\\hardinit.cpp: Off screen write before screen at 0\n"}}) {
        ASSERT_TRUE(screen->Initialise({-640, 480, 8}));
        // The block starts 500 guard bytes before DrawBase; the fatal exit leaves it allocated, so
        // the test frees it from that start.
        uint8_t* block = screen->DrawBase - 500;
        screen->DrawBase[c.at] = 0;
        FatalExit e = ExpectFatal([&] { screen->RestoreMode(); });
        EXPECT_EQ(e.output, c.output);
        ::operator delete(block);
    }
    // While a fatal report puts the screen back, nothing is checked.
    ASSERT_TRUE(screen->Initialise({-640, 480, 8}));
    screen->DrawBase[-1] = 0;
    // While a fatal report is in progress RestoreMode skips the guard check, yet still clears
    // DrawBase.
    g_ErrorReporter.reporting = true;
    screen->RestoreMode();
    g_ErrorReporter.reporting = false;
    EXPECT_EQ(screen->DrawBase, nullptr);
}

// With no library loaded, RestoreMode leaves DrawBase at the caller's buffer, and loading 0xFFFF
// leaves the code slot without a base.
TEST_F(HardInitTest, ClosingBeforeAnyLibraryLeavesThePlaceholdersAlone) {
    CodeSlot::Unlock(ScreenCodeSlot());
    uint8_t buffer[4];
    screen->DrawBase = buffer;
    screen->RestoreMode();
    EXPECT_EQ(screen->DrawBase, buffer);
    screen->DrawBase = nullptr;
    screen->LoadDriver(0xFFFF);
    EXPECT_EQ(ScreenCodeSlot().Base, nullptr);
}

TEST_F(HardInitTest, RefusedModeFailsTheOpening) {
    VideoConfig c;
    // A 512-byte scan line limit is below the 640 bytes a row needs, so opening must return false
    // rather than exit.
    c.maxScanLineBytes = 512;
    card.Configure(c);
    EXPECT_FALSE(screen->Initialise({640, 480, -8}));  // linsolo: the BIOS refuses the scan line
}

// SelectPage steps from CurrentPage modulo the three pages, wrapping negatives: 1 + 7 = 8, and 8
// mod 3 = 2. CurrentPage itself stays 1 throughout.
TEST_F(HardInitTest, SelectPageWrapsAroundThePages) {
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    const LinearDriverArea& a = screen->driver.linear;
    auto* frame = reinterpret_cast<uint8_t*>(a.FrameBuffer);
    ASSERT_EQ(screen->PageCount, 3);
    ASSERT_EQ(screen->CurrentPage, 1);
    struct Case {
        int step, page;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{-1, 0}, Case{-2, 2}, Case{7, 2}}) {
        screen->SelectPage(c.step);
        EXPECT_EQ(screen->DrawBase, frame + c.page * a.PageSize) << c.step;
    }
    EXPECT_EQ(screen->CurrentPage, 1);
}

// A resolution change carries every window over: its origin, scale and
// pixel rectangle follow the new screen.
TEST_F(HardInitTest, ChangeResolutionCarriesTheWindowsOver) {
    // The window is linked at the head of the screen's list so ChangeResolution reaches it.
    ASSERT_TRUE(screen->Initialise({640, 480, 8}));
    Window w;
    w.screen = screen;
    w.nextWindow = screen->nextWindow;
    screen->nextWindow = &w;
    w.DrawBase = screen->DrawBase + 10 * screen->Pitch + 20;
    w.scaleX = w.scaleY = 40;
    w.virtualX = 4000;
    w.virtualWidth = 8000;
    w.virtualY = 2000;
    w.virtualHeight = 4000;
    // Halving the width halves the window's pixel offset: row 10, column 20 become row 5, column
    // 10. The numbers fit 80 units per pixel: Left 4000 / 80 = 50, Width 8000 / 80 = 100, Right 50
    // + 100 - 1 = 149, Top 2000 / 80 = 25, Bottom 25 + 50 - 1 = 74.
    screen->ChangeResolution(320);
    EXPECT_EQ(screen->Width, 320);
    EXPECT_EQ(screen->scaleX, 80);
    EXPECT_EQ(w.DrawBase, screen->DrawBase + 5 * screen->Pitch + 10);
    EXPECT_EQ(w.Pitch, screen->Pitch);
    EXPECT_EQ(w.PageCount, screen->PageCount);
    EXPECT_EQ(w.scaleX, 80);
    EXPECT_EQ(w.Left, 50);
    EXPECT_EQ(w.Width, 100);
    EXPECT_EQ(w.Right, 149);
    EXPECT_EQ(w.Top, 25);
    EXPECT_EQ(w.Bottom, 74);
    // Unlinks the window so the screen's list holds no pointer to w once it leaves scope.
    screen->nextWindow = w.nextWindow;
    w.screen = nullptr;
}

TEST_F(HardInitTest, RefusedDosMemoryIsReported) {
    DosBlock block;
    // 1048576 bytes is more than real-mode memory can hold, so the request ends in the report.
    FatalExit e = ExpectFatal([&] { ScreenRecord::AllocDosBlock(block, 0x100000, 0); });
    EXPECT_EQ(e.output, "ERROR! C:hardware\\hardinit.cpp: DOS mem request failed for 1048576\n");
    ASSERT_TRUE(ScreenRecord::AllocDosBlock(block, 100, 0));
    EXPECT_EQ(block.size, 100u);
    // A real-mode segment times 16 is the linear address of the block.
    EXPECT_EQ(block.linear, platform::TheMachine().Linear(block.segment * 16u));
    ScreenRecord::FreeDosBlock(block);
    // Take all the DOS memory: the screen record's transfer buffer is refused.
    std::vector<platform::DosBlock> taken;
    platform::DosBlock b;
    while (platform::TheMachine().DosAlloc(0x100, &b)) taken.push_back(b);
    e = ExpectFatal([&] { ScreenRecord s; });
    EXPECT_EQ(e.output, "ERROR! C:hardware\\hardinit.cpp: DOS mem request failed for 5120\n");
    for (const platform::DosBlock& t : taken) platform::TheMachine().DosFree(t.selector);
}

}  // namespace

namespace hardinit_test {

// The game program from a shell, on the headless machine: each display
// option starts the game, whose title the machine writes when it powers
// off; the front end shows at 640 x 480 whatever width the option asks
// (that width is the flights').
TEST(DisplayProgramTest, EachOptionOpensItsMode) {
    // Runs the built program through the shell on the headless back end and reads the size of the
    // PNG it writes; every option is expected to give 640 x 480.
    struct Case {
        const char* option;
        int width, height;
    };
    for (Case c : {Case{"-mh800", 640, 480}, Case{"-msd640", 640, 480}, Case{"-m320", 640, 480},
                   Case{"", 640, 480}}) {
        SCOPED_TRACE(c.option);
        std::string png = std::string(BRV_BINARY_DIR "/display-test") + c.option + ".png";
        // Removes any old picture so a file left from an earlier run cannot pass.
        std::remove(png.c_str());
        std::string command = std::string("cd " BRV_BINARY_DIR "/demo/game && BRV_BACKEND=headless BRV_POWER_OFF=5 ") +
                              "BRV_SCREEN_OUT=" + png + " ../../brv " + c.option + " >/dev/null 2>&1";
        // std::system returns 0 only when the shell command succeeds.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::FILE* f = std::fopen(png.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        unsigned char header[24] = {};
        EXPECT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
        std::fclose(f);
        std::remove(png.c_str());
        // A PNG holds its width and height big-endian at bytes 16 to 23, after the 8-byte
        // signature and the IHDR chunk's length and type.
        EXPECT_EQ((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19], c.width);
        EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], c.height);
    }
}

}  // namespace
