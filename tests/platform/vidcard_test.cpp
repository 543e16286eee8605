// The video card: video BIOS and VBE calls, the A0000h window in its three
// uses (chained, planar, banked), the linear frame buffer, the DAC, the CRTC
// start address, the retrace bit on the virtual clock, and the scan-out.
#include "platform/vidcard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/fatal.h"

namespace {

using platform::RealModeRegs;
using platform::TheMachine;
using platform::TheVideoCard;
using platform::VideoCard;
using platform::VideoConfig;

constexpr uint16_t kBuffer = 0x9000;  // a real-mode segment for the BIOS's data blocks

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }

RealModeRegs Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    RealModeRegs r;
    r.setAx(ax);
    r.setBx(bx);
    r.setCx(cx);
    r.setDx(dx);
    r.es = kBuffer;
    TheMachine().RealModeInterrupt(0x10, r);
    return r;
}
uint8_t* Buffer() { return TheMachine().Linear(static_cast<uint32_t>(kBuffer) << 4); }

void SetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    TheMachine().PortOut8(0x3C8, index);
    for (uint8_t c : {r, g, b}) TheMachine().PortOut8(0x3C9, c);
}
void Out16(uint16_t port, uint8_t index, uint8_t value) {
    TheMachine().PortOut8(port, index);
    TheMachine().PortOut8(static_cast<uint16_t>(port + 1), value);
}
uint8_t CrtcIn(uint8_t index) {
    TheMachine().PortOut8(0x3D4, index);
    return TheMachine().PortIn8(0x3D5);
}

class VideoCardTest : public MachineTest {
protected:
    VideoCard& card = TheVideoCard();
    uint8_t* window = TheMachine().Linear(VideoCard::kWindowA);
};

TEST_F(VideoCardTest, PowersOnInTextModeWithTheVesaInformation) {
    RealModeRegs r = Call(0x0F00);
    EXPECT_EQ(r.al(), 0x03);
    EXPECT_EQ(Call(0x4F03).bx(), 0x0003);
    EXPECT_FALSE(card.Graphics());

    std::memcpy(Buffer(), "VBE2", 4);
    r = Call(0x4F00);
    EXPECT_EQ(r.ax(), 0x004F);
    EXPECT_EQ(std::memcmp(Buffer(), "VESA", 4), 0);
    EXPECT_EQ(Get16(Buffer() + 4), 0x0200);
    EXPECT_EQ(Get16(Buffer() + 0x12), 64);  // 4 MB in 64 KB units
    const uint8_t* list = TheMachine().Linear((Get16(Buffer() + 0x10) << 4) + Get16(Buffer() + 0x0E));
    size_t n = 0;
    for (; Get16(list + 2 * n) != 0xFFFF; ++n) EXPECT_EQ(Get16(list + 2 * n), card.Config().modes[n].number);
    EXPECT_EQ(n, card.Config().modes.size());

    VideoConfig none;
    none.vesa = false;
    card.Configure(none);
    std::memcpy(Buffer(), "VBE2", 4);
    EXPECT_EQ(Call(0x4F00).ax(), 0x4F00);  // nobody answers
}

TEST_F(VideoCardTest, ModeInformation) {
    VideoConfig c;
    c.memoryBytes = 1u << 20;
    c.modes = {{0x101, 640, 480, 8, true, true}, {0x103, 800, 600, 8, false, true},
               {0x105, 1024, 768, 8, true, false}, {0x118, 1024, 768, 24}};
    card.Configure(c);
    struct Case {
        uint16_t mode;
        uint16_t attributes;
        uint16_t width, height;
        uint8_t bits;
        uint32_t frameBuffer;
    };
    for (Case k : {Case{0x101, 0x9B, 640, 480, 8, VideoCard::kFrameBuffer}, Case{0x103, 0x1B, 800, 600, 8, 0},
                   Case{0x105, 0x99, 0, 0, 0, VideoCard::kFrameBuffer},
                   Case{0x118, 0x9A, 1024, 768, 24, VideoCard::kFrameBuffer}}) {
        SCOPED_TRACE(k.mode);
        ASSERT_EQ(Call(0x4F01, 0, k.mode).ax(), 0x004F);
        const uint8_t* b = Buffer();
        EXPECT_EQ(Get16(b), k.attributes);
        EXPECT_EQ(Get16(b + 0x12), k.width);
        EXPECT_EQ(Get16(b + 0x14), k.height);
        EXPECT_EQ(b[0x19], k.bits);
        EXPECT_EQ(Get32(b + 0x28), k.frameBuffer);
        EXPECT_EQ(Get16(b + 0x08), 0xA000);
    }
    EXPECT_EQ(Call(0x4F01, 0, 0x555).ax(), 0x014F);
    EXPECT_EQ(Call(0x4F02, 0x4103).ax(), 0x014F);  // no linear frame buffer there
    EXPECT_EQ(Call(0x4F02, 0x4118).ax(), 0x014F);  // too big for 1 MB
}

TEST_F(VideoCardTest, LinearModeScansOutThroughThePaletteFromTheDisplayStart) {
    ASSERT_EQ(Call(0x4F02, 0x4101).ax(), 0x004F);
    EXPECT_EQ(Call(0x4F03).bx(), 0x4101);
    uint8_t* fb = TheMachine().MapPhysical(VideoCard::kFrameBuffer, 640 * 480 * 2);
    ASSERT_NE(fb, nullptr);
    SetDac(1, 63, 0, 0);
    SetDac(2, 0, 63, 32);
    fb[0] = 1;
    fb[640 * 479 + 639] = 2;
    fb[640 * 480 + 5] = 2;  // the second page
    const platform::Image& image = card.ScanOut();
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(image.Rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(image.Rgb(639, 479), 0x00FF82u);
    EXPECT_EQ(image.Rgb(1, 0), 0u);
    ASSERT_EQ(Call(0x4F07, 0x0000, 0, 480).ax(), 0x004F);
    EXPECT_EQ(card.DisplayStart(), 640u * 480);
    EXPECT_EQ(card.ScanOut().Rgb(5, 0), 0x00FF82u);
    RealModeRegs r = Call(0x4F07, 0x0001);
    EXPECT_EQ(r.cx(), 0);
    EXPECT_EQ(r.dx(), 480);
    // The CRTC start address counts 4-byte units.
    EXPECT_EQ(CrtcIn(0x0C), (640 * 480 / 4) >> 8 & 0xFF);
    EXPECT_EQ(CrtcIn(0x0D), (640 * 480 / 4) & 0xFF);
    Out16(0x3D4, 0x0C, 0);
    Out16(0x3D4, 0x0D, 0);
    EXPECT_EQ(card.DisplayStart(), (640u * 480 / 4 & ~0xFFFFu) * 4);
    EXPECT_TRUE(TheMachine().UnmapPhysical(fb));
}

TEST_F(VideoCardTest, ScanLineLength) {
    ASSERT_EQ(Call(0x4F02, 0x4101).ax(), 0x004F);
    RealModeRegs r = Call(0x4F06, 0x0002, 2112);
    EXPECT_EQ(r.ax(), 0x004F);
    EXPECT_EQ(r.bx(), 2112);
    EXPECT_EQ(r.cx(), 2112);
    EXPECT_EQ(card.ScanLineBytes(), 2112u);
    EXPECT_EQ(Call(0x4F06, 0x0002, 9000).ax(), 0x024F);
    EXPECT_EQ(Call(0x4F06, 0x0002, 320).ax(), 0x024F);  // shorter than the screen
    EXPECT_EQ(card.ScanLineBytes(), 2112u);
    ASSERT_EQ(Call(0x4F02, 0x4110).ax(), 0x004F);       // 15 bits
    r = Call(0x4F06, 0x0000, 700);
    EXPECT_EQ(r.bx(), 1400);
    EXPECT_EQ(r.cx(), 700);
}

TEST_F(VideoCardTest, DirectColourModes) {
    ASSERT_EQ(Call(0x4F02, 0x4110).ax(), 0x004F);
    uint8_t* fb = TheMachine().MapPhysical(VideoCard::kFrameBuffer, 640 * 480 * 3);
    fb[0] = 0x1F;         // blue 31
    fb[1] = 0x7C;         // red 31
    fb[2] = 0xE0;
    fb[3] = 0x03;         // green 31
    EXPECT_EQ(card.ScanOut().Rgb(0, 0), 0xFF00FFu);
    EXPECT_EQ(card.ScanOut().Rgb(1, 0), 0x00FF00u);
    ASSERT_EQ(Call(0x4F02, 0x4112).ax(), 0x004F);
    fb[0] = 0x11;
    fb[1] = 0x22;
    fb[2] = 0x33;
    EXPECT_EQ(card.ScanOut().Rgb(0, 0), 0x332211u);
}

// The banked window shows the bank of its position; what the program wrote
// through it lands in video memory when the window moves.
TEST_F(VideoCardTest, BankedWindow) {
    VideoConfig c;
    c.granularityKB = 4;
    card.Configure(c);
    ASSERT_EQ(Call(0x4F02, 0x0101).ax(), 0x004F);
    SetDac(7, 63, 63, 63);
    window[0] = 7;
    ASSERT_EQ(Call(0x4F05, 0x0000, 0, 16).ax(), 0x004F);  // 64 KB further
    EXPECT_EQ(Call(0x4F05, 0x0100).dx(), 16);
    EXPECT_EQ(window[0], 0);
    window[0x100] = 7;  // pixel 65792: row 102, column 512
    const platform::Image& image = card.ScanOut();
    EXPECT_EQ(image.Rgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.Rgb(512, 102), 0xFFFFFFu);
    EXPECT_EQ(card.Memory()[65536 + 0x100], 7);
    EXPECT_EQ(Call(0x4F05, 0x0000, 0, 1).ax(), 0x004F);
    EXPECT_EQ(window[0xF100], 7);  // the same byte seen through another position
    EXPECT_EQ(Call(0x4F05, 0x0001).ax(), 0x014F);  // there is no window B
}

TEST_F(VideoCardTest, Mode13hShowsTheWindow) {
    Call(0x0013);
    EXPECT_EQ(Call(0x0F00).al(), 0x13);
    SetDac(9, 0, 0, 63);
    window[320 * 199 + 319] = 9;
    const platform::Image& image = card.ScanOut();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.Rgb(319, 199), 0x0000FFu);
}

// Mode 13h unchained and reprogrammed for 240 rows: four planes through
// the map mask, read back through the read map, two pages by the CRTC start.
TEST_F(VideoCardTest, PlanarMode) {
    Call(0x0013);
    Out16(0x3C4, 0x04, 0x06);
    Out16(0x3D4, 0x11, 0x0E);
    for (auto [index, value] : {std::pair{0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0xAE}, {0x12, 0xDF},
                                {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}})
        Out16(0x3D4, static_cast<uint8_t>(index), static_cast<uint8_t>(value));
    for (int p = 0; p < 4; ++p) SetDac(static_cast<uint8_t>(10 + p), static_cast<uint8_t>(p * 20), 0, 0);
    for (int p = 0; p < 4; ++p) {
        Out16(0x3C4, 0x02, static_cast<uint8_t>(1 << p));
        window[0] = static_cast<uint8_t>(10 + p);          // page 0, row 0, pixels 0-3
        window[0x8000 + 80] = static_cast<uint8_t>(10 + p);  // page 1, row 1
        window[5] = 10;  // the same value in every plane still reaches each one
    }
    Out16(0x3CE, 0x04, 2);
    Out16(0x3C4, 0x02, 0x04);
    EXPECT_EQ(window[0], 12);
    const platform::Image& image = card.ScanOut();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.Rgb(x, 0), static_cast<uint32_t>((x * 20 << 2 | x * 20 >> 4) << 16));
    for (int x = 20; x < 24; ++x) EXPECT_EQ(card.Plane(x & 3, 5), 10);
    Out16(0x3D4, 0x0C, 0x80);
    Out16(0x3D4, 0x0D, 0x00);
    EXPECT_EQ(card.ScanOut().Rgb(3, 1), static_cast<uint32_t>((60 << 2 | 60 >> 4) << 16));
}

TEST_F(VideoCardTest, PaletteReadsBackAndScansOutInEightBits) {
    SetDac(200, 63, 32, 1);
    TheMachine().PortOut8(0x3C7, 200);
    EXPECT_EQ(TheMachine().PortIn8(0x3C9), 63);
    EXPECT_EQ(TheMachine().PortIn8(0x3C9), 32);
    EXPECT_EQ(TheMachine().PortIn8(0x3C9), 1);
    TheMachine().PortOut8(0x3C8, 255);
    for (int i = 0; i < 3; ++i) TheMachine().PortOut8(0x3C9, 0xFF);  // six bits are kept
    EXPECT_EQ(card.Dac()[765], 63);
    Call(0x0013);  // a mode set loads the BIOS palette again
    EXPECT_EQ(card.Dac()[600], 0);
    window[0] = 15;
    EXPECT_EQ(card.ScanOut().Rgb(0, 0), 0xFFFFFFu);
}

// The retrace bit follows the 70 Hz frame of the virtual clock; waiting
// for it by reading the port moves the clock on.
TEST_F(VideoCardTest, RetraceBitOnTheVirtualClock) {
    TheMachine().Advance(VideoCard::kRetrace);
    int reads = 0;
    while ((TheMachine().PortIn8(0x3DA) & 0x08) == 0) ++reads;
    platform::Nanos t = TheMachine().Now();
    EXPECT_LT(t % VideoCard::kFrame, card.Config().statusReadCost);
    EXPECT_GT(reads, 1000);
    while (TheMachine().PortIn8(0x3DA) & 0x08) {
    }
    EXPECT_GE(TheMachine().Now() - t, VideoCard::kRetrace);
    EXPECT_LT(TheMachine().Now() - t, VideoCard::kRetrace + 2000);
    // 4F07h sub-function 80h waits for the next retrace, 00h does not.
    ASSERT_EQ(Call(0x4F02, 0x4101).ax(), 0x004F);
    t = TheMachine().Now();
    Call(0x4F07, 0x0000);
    EXPECT_EQ(TheMachine().Now() - t, card.Config().displayStartCost);
    Call(0x4F07, 0x0080);
    EXPECT_EQ(TheMachine().Now() % VideoCard::kFrame, card.Config().displayStartCost);
}

TEST_F(VideoCardTest, TextModeKeepsTheLastPicture) {
    Call(0x0013);
    window[0] = 15;
    Call(0x0003);
    EXPECT_FALSE(card.Graphics());
    EXPECT_EQ(card.LastImage().width, 320);
    EXPECT_EQ(card.ScanOut().Rgb(0, 0), 0xFFFFFFu);
}

TEST_F(VideoCardTest, WritesAPng) {
    Call(0x0013);
    window[0] = 15;
    const platform::Image& image = card.ScanOut();
    std::filesystem::path path = std::filesystem::temp_directory_path() / "brv_vidcard_test.png";
    ASSERT_TRUE(platform::WritePng(image, path.string()));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(bytes[19], 320 & 0xFF);  // the width in the header
    EXPECT_EQ(bytes[23], 200);
    std::filesystem::remove(path);
    EXPECT_FALSE(platform::WritePng(image, "/nonexistent-folder/x.png"));
}

}  // namespace

// On the host's clock (the sdl backend) the machine's time runs on while the
// host shows a picture or does other work: the reads of a program's loops
// may lie far apart. The host's clock here is the test's own, moved by the
// loop's steps and the display's work, so the figures never hang on the
// load of the machine that runs the test.
class HostClockTest : public VideoCardTest {
protected:
    static inline int64_t hostNow = 0;
public:
    static int64_t& HostNow() { return hostNow; }
protected:
    static constexpr int64_t kLoopStep = 100'000;   // a service loop's turn: 0.1 ms
    void SetUp() override {
        VideoCardTest::SetUp();
        hostNow = 1'000'000'000;
        platform::UseHostClock([] { return hostNow; });
        TheMachine().Reset(platform::MachineSettings{}, platform::ClockKind::Host);
    }
    void TearDown() override {
        card.AttachDisplay(nullptr);
        platform::UseHostClock(nullptr);
        // The machine back on its own clock, without the timers a test
        // added: theirs count into the test's own variables, gone now.
        TheMachine().Reset(platform::MachineSettings{}, platform::ClockKind::Virtual);
        VideoCardTest::TearDown();
    }
    // Services the machine until its clock has passed `t`.
    static void ServiceUntil(platform::Nanos t) {
        while (TheMachine().Now() <= t) {
            hostNow += kLoopStep;
            TheMachine().Service();
        }
    }
};

// A retrace that began between two reads of the status port is seen by the
// second read, whatever the time between them; the read after it shows the
// retrace only while one lasts.
TEST_F(HostClockTest, AWaitForTheRetraceNeverMissesIt) {
    ServiceUntil(VideoCard::kRetrace);   // the first read between two retraces
    EXPECT_EQ(TheMachine().PortIn8(0x3DA) & 0x08, 0);
    for (int k = 0; k < 3; ++k) {
        // The next frame's retrace over before the next read.
        const platform::Nanos frame = TheMachine().Now() / VideoCard::kFrame;
        ServiceUntil((frame + 1) * VideoCard::kFrame + VideoCard::kRetrace);
        EXPECT_EQ(TheMachine().PortIn8(0x3DA) & 0x08, 0x08);
        const uint8_t after = TheMachine().PortIn8(0x3DA) & 0x08;
        EXPECT_EQ(after, TheMachine().Now() % VideoCard::kFrame < VideoCard::kRetrace ? 8 : 0);
    }
}

// A window whose pictures take the host a time of their own: the test's
// host clock moves on by it with each picture shown.
struct TimedDisplay : platform::Display {
    int64_t cost = 0;
    int shown = 0;
    int64_t spent = 0;
    void Show(const platform::Image&) override {
        ++shown;
        hostNow() += cost;
        spent += cost;
    }
    static int64_t& hostNow();
};
int64_t& TimedDisplay::hostNow() { return HostClockTest::HostNow(); }

// A flight in a window: frames of 8 ms of the host's, the world ticks due
// every 30 ms by the 100 Hz timer's ticks (as the frame timer counts them),
// and the host's time for each picture at the mode's size. A minute of the
// host's is a minute of the machine's clock and 2,000 world ticks, with a
// picture at least 40 times a second, at 640 and at 1024 alike.
TEST_F(HostClockTest, AMinuteOfTheFlightIsAMinuteOfTheHosts) {
    struct Case {
        int width;
        uint16_t mode;
        int64_t pictureCost;   // the host's time to show one picture
    };
    const Case cases[] = {{640, 0x4101, 3'000'000}, {1024, 0x4105, 5'000'000}};
    constexpr int64_t kFrame = 8'000'000;
    constexpr platform::Nanos kMinute = 60 * platform::kSecond;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " wide");
        TheMachine().Reset(platform::MachineSettings{}, platform::ClockKind::Host);
        ASSERT_EQ(Call(0x4F02, c.mode).ax(), 0x004F);
        int timerTicks = 0;
        TheMachine().AddTimer(platform::kSecond / 100, platform::kSecond / 100, [&] { ++timerTicks; });
        TimedDisplay display;
        display.cost = c.pictureCost;
        card.AttachDisplay(&display);
        const int64_t hostStart = hostNow;
        const platform::Nanos clockStart = TheMachine().Now();
        int worldTicks = 0;
        int due = 0;
        while (hostNow - hostStart < kMinute) {
            hostNow += kFrame;
            TheMachine().Service();
            for (; timerTicks >= due; due += 3) ++worldTicks;
        }
        TheMachine().Service();
        const int64_t hostTime = hostNow - hostStart;
        EXPECT_NEAR(static_cast<double>(TheMachine().Now() - clockStart), static_cast<double>(hostTime),
                    platform::kSecond / 100);
        EXPECT_NEAR(worldTicks, 2000, 2);
        EXPECT_GE(display.shown, 40 * 60);
        card.AttachDisplay(nullptr);
    }
}

// A picture that takes the host three refresh periods (a large mode on a
// busy host): the clock keeps the host's time, the program has at least
// half of it between pictures, a picture still comes several times a
// second, and a loop that runs until it has caught up with the clock (the
// flight's start drops its world ticks so) ends.
TEST_F(HostClockTest, ASlowPictureLeavesTheProgramHalfTheHostsTime) {
    TimedDisplay display;
    display.cost = 3 * VideoCard::kHostRefresh;
    ASSERT_EQ(Call(0x4F02, 0x4107).ax(), 0x004F);
    card.AttachDisplay(&display);
    const int64_t hostStart = hostNow;
    const platform::Nanos clockStart = TheMachine().Now();
    int64_t programTime = 0;
    while (hostNow - hostStart < 2 * platform::kSecond) {
        hostNow += kLoopStep;
        programTime += kLoopStep;
        TheMachine().Service();
    }
    EXPECT_NEAR(static_cast<double>(TheMachine().Now() - clockStart), static_cast<double>(hostNow - hostStart),
                static_cast<double>(display.cost));
    EXPECT_GE(programTime + display.cost, display.spent);
    EXPECT_GE(display.shown, 2 * 5);
    constexpr platform::Nanos kWorldTick = 30'000'000;
    platform::Nanos due = TheMachine().Now() - platform::kSecond;   // a second behind the clock
    int turns = 0;
    for (; turns < 100'000; ++turns) {
        hostNow += kLoopStep;
        TheMachine().Service();
        if (TheMachine().Now() < due) break;
        due += kWorldTick;
    }
    EXPECT_LT(turns, 100'000);
}
