// The sdl backend's window: its size for a mode, and a window that takes
// each new mode's size (with SDL's dummy video driver, no display needed).
#include "platform/hostview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"
#include "platform/regs.h"
#include "support/fatal.h"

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

// Sets a VESA mode through the video BIOS, as the screen library does.
bool SetMode(uint16_t mode) {
    platform::RealModeRegs r;
    r.setAx(0x4F02);
    r.setBx(mode);
    platform::TheMachine().RealModeInterrupt(0x10, r);
    return r.ax() == 0x004F;
}

// The window opens at 640 x 480 for the menus' mode, grows to 800 x 600
// and 1024 x 768 with those modes (a flight's), and comes back with 640.
// The number of steps where the window had another size.
int WindowMisses() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::MachineSettings s;
    s.backend = platform::Backend::Sdl;
    platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
    platform::AttachHostDisplay(s);
    struct Step {
        uint16_t mode;
        int width, height;
    };
    const Step steps[] = {{0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x101, 640, 480}};
    int misses = 0;
    for (const Step& step : steps) {
        WindowSize w;
        if (!SetMode(step.mode) || !platform::HostWindowSize(&w) || w.width != step.width || w.height != step.height) {
            std::fprintf(stderr, "mode %x: window %d x %d, not %d x %d\n", step.mode, w.width, w.height, step.width,
                         step.height);
            ++misses;
        }
    }
    return misses;
}

// Run in a child process: the window and SDL stay for the process's life.
TEST(HostWindowDeathTest, TheWindowFollowsTheMode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(WindowMisses() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
