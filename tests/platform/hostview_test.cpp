// The sdl backend's window: its size for a mode, and a window that takes
// each new mode's size (with SDL's dummy video driver, no display needed).
#include "platform/hostview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "platform/machine.h"
#include "platform/regs.h"
#include "support/fatal.h"

namespace platform {
void PrintTo(const ScreenBox& b, std::ostream* out) {
    *out << b.width << " x " << b.height << " at " << b.x << "," << b.y;
}
}  // namespace platform

namespace {

using platform::WindowSize;

TEST(HostWindowTest, AModeShowsInAWindowOfItsOwnSize) {
    struct Case {
        int imageHeight, scale;
        int width, height;
    };
    const Case cases[] = {
        {480, 0, 640, 480},     {600, 0, 800, 600},     {768, 0, 1024, 768},
        {240, 0, 640, 480},     // a low mode doubled to at least 480 rows
        {200, 0, 800, 600},     // mode 13h's 200 rows, tripled
        {600, 2, 1600, 1200},   // BRV_SCALE: times the mode's height
        {480, 1, 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.imageHeight) + " rows, scale " + std::to_string(c.scale));
        const WindowSize w = platform::WindowFor(c.imageHeight, c.scale);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
    }
}

// Each mode's window stands centred on the screen it is shown on, and one
// larger than that screen is the largest 4:3 box that fits it.
TEST(HostWindowTest, AWindowStandsCentredOnItsScreenAndFitsIt) {
    using platform::ScreenBox;
    const ScreenBox small{0, 0, 1024, 768};
    struct Case {
        int imageHeight, scale;
        ScreenBox screen, window;
    };
    const Case cases[] = {
        {480, 0, small, {192, 144, 640, 480}},
        {600, 0, small, {112, 84, 800, 600}},
        {768, 0, small, {0, 0, 1024, 768}},
        {1024, 0, small, {0, 0, 1024, 768}},             // 1280 x 1024, scaled down
        {1024, 0, {0, 0, 1920, 1080}, {277, 28, 1365, 1024}},
        {1024, 0, {1920, 0, 1280, 1024}, {1920, 32, 1280, 960}},   // a second screen, narrower than the window
        {480, 0, {0, 27, 1024, 741}, {192, 157, 640, 480}},       // a panel at the top
        {600, 2, {0, 0, 1920, 1080}, {240, 0, 1440, 1080}},        // BRV_SCALE's 1600 x 1200 fitted
        {480, 0, {}, {0, 0, 640, 480}},                            // a host that does not say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.imageHeight) + " rows on " + std::to_string(c.screen.width) + " x " +
                     std::to_string(c.screen.height));
        const ScreenBox w = platform::PlaceWindow(c.imageHeight, c.scale, c.screen);
        EXPECT_EQ(w, c.window);
    }
}

// Sets a VESA mode through the video BIOS, as the screen library does.
bool SetMode(uint16_t mode) {
    platform::RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(mode);
    platform::TheMachine().RealModeInterrupt(0x10, r);
    return r.ax() == 0x004F;
}

// On the dummy driver's 1024 x 768 screen, as a game started with -m1280
// does: the window opens for the 1280 x 1024 mode scaled down to the
// screen, stands centred at 640 x 480 for the menus, grows to 800 x 600 and
// 1024 x 768 with those modes (a flight's), and comes back with 640.
// The number of steps where the window had another place or size.
int WindowMisses() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::MachineSettings s;
    s.backend = platform::Backend::Sdl;
    platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
    platform::AttachHostDisplay(s);
    struct Step {
        uint16_t mode;
        platform::ScreenBox window;
    };
    const Step steps[] = {{0x107, {0, 0, 1024, 768}},   {0x101, {192, 144, 640, 480}}, {0x103, {112, 84, 800, 600}},
                          {0x105, {0, 0, 1024, 768}},   {0x107, {0, 0, 1024, 768}},    {0x101, {192, 144, 640, 480}}};
    int misses = 0;
    for (const Step& step : steps) {
        platform::ScreenBox w;
        if (!SetMode(step.mode) || !platform::HostWindowBox(&w) || !(w == step.window)) {
            std::fprintf(stderr, "mode %x: window %d x %d at %d,%d, not %d x %d at %d,%d\n", step.mode, w.width,
                         w.height, w.x, w.y, step.window.width, step.window.height, step.window.x, step.window.y);
            ++misses;
        }
    }
    return misses;
}

// Run in a child process: the window and SDL stay for the process's life.
TEST(HostWindowDeathTest, TheWindowFollowsTheModeCentredOnTheScreen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(WindowMisses() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
