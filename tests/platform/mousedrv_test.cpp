// The mouse driver's INT 33h services, and the host mouse feeding it.
#include "platform/mousedrv.h"

#include <gtest/gtest.h>

#include "platform/hostinp.h"
#include "support/fatal.h"

namespace {

using platform::MouseDriver;
using platform::RealModeRegs;

class MouseDriverTest : public MachineTest {
protected:
    RealModeRegs Call(uint16_t function) {
        RealModeRegs r;
        r.eax = function;
        platform::TheMachine().RealModeInterrupt(mousefn::kVector, r);
        return r;
    }
    std::pair<int, int> Motion() {
        RealModeRegs r = Call(mousefn::kMotion);
        return {static_cast<int16_t>(r.cx()), static_cast<int16_t>(r.dx())};
    }
    MouseDriver& mouse() { return platform::TheMouseDriver(); }
};

TEST_F(MouseDriverTest, ResetAnswersWhenTheDriverIsThere) {
    RealModeRegs r = Call(mousefn::kReset);
    EXPECT_EQ(r.ax(), 0xFFFF);
    EXPECT_EQ(r.bx(), 3);
    mouse().Remove();
    EXPECT_FALSE(mouse().Installed());
    EXPECT_EQ(Call(mousefn::kReset).ax(), 0);  // nobody serves INT 33h
}

TEST_F(MouseDriverTest, MotionIsCountedSinceTheLastCall) {
    mouse().Move(5, -3);
    mouse().Move(2, 1);
    EXPECT_EQ(Motion(), std::make_pair(7, -2));
    EXPECT_EQ(Motion(), std::make_pair(0, 0));
    // The counters are 16-bit: they stop at their ends.
    mouse().Move(30000, -30000);
    mouse().Move(30000, -30000);
    EXPECT_EQ(Motion(), std::make_pair(32767, -32768));
    mouse().Move(4, 4);
    Call(mousefn::kReset);
    EXPECT_EQ(Motion(), std::make_pair(0, 0));
}

TEST_F(MouseDriverTest, ButtonsAndPosition) {
    struct Step {
        int button;  // 0: a move of 10 across, 10 down
        bool down;
        int bits;
        int x;
        int y;
    };
    const Step steps[] = {
        {0, false, 0, 330, 105}, {1, true, 1, 330, 105}, {3, true, 5, 330, 105},
        {2, true, 7, 330, 105},  {1, false, 6, 330, 105}, {4, true, 6, 330, 105},  // no fourth button
    };
    Call(mousefn::kReset);
    for (const Step& s : steps) {
        if (s.button == 0) mouse().Move(10, 10);
        else mouse().Button(s.button, s.down);
        RealModeRegs r = Call(mousefn::kButtonsAndPosition);
        EXPECT_EQ(r.bx(), s.bits);
        EXPECT_EQ(r.cx(), s.x);
        EXPECT_EQ(r.dx(), s.y);
    }
    mouse().Move(-5000, 5000);  // the position stays in 640 x 200
    RealModeRegs r = Call(mousefn::kButtonsAndPosition);
    EXPECT_EQ(r.cx(), 0);
    EXPECT_EQ(r.dx(), 199);
}

// The host cursor's place in the picture, in mickeys of 50 virtual units:
// what is left of a mickey is kept for the next move.
TEST_F(MouseDriverTest, HostCursorMovesTheMouseByItsPlaceInThePicture) {
    const platform::HostBox box{80, 0, 640, 480};  // bars left and right
    platform::HostPointerTo(0, 0, box);
    Motion();
    struct Step {
        int x;
        int y;
        std::pair<int, int> mickeys;
    };
    const Step steps[] = {
        {400, 240, {256, 192}},   // the picture's middle: 12800, 9600 virtual units
        {401, 240, {0, 0}},       // 40 units: less than a mickey
        {402, 240, {1, 0}},       // 80 units: one mickey and 30 left
        {2000, 2000, {254, 191}}, // beyond the picture: its last unit, 49 left
        {0, 0, {-511, -383}},
    };
    for (const Step& s : steps) {
        platform::HostPointerTo(s.x, s.y, box);
        EXPECT_EQ(Motion(), s.mickeys) << s.x;
    }
}

}  // namespace
