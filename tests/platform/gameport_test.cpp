// The game port: axis one-shots counted in bus accesses, buttons, and the
// digital pad's serial protocol on the button lines.
#include "platform/gameport.h"

#include <gtest/gtest.h>

#include "support/fatal.h"

namespace {

using platform::GamePort;

class GamePortTest : public MachineTest {
protected:
    GamePort& port() { return platform::TheGamePort(); }
    uint8_t In() { return platform::TheMachine().PortIn8(GamePort::kPort); }
    void Fire() { platform::TheMachine().PortOut8(GamePort::kPort, 0); }
    // Reads after a write until the axis bit falls: the reads that saw it high.
    int HighReads(int axis) {
        Fire();
        int n = 0;
        while ((In() >> axis & 1) != 0 && n < 10000) ++n;
        return n;
    }
};

TEST_F(GamePortTest, NothingPluggedReadsAllOnes) {
    EXPECT_EQ(In(), 0xFF);
    Fire();
    EXPECT_EQ(In(), 0xFF);
}

TEST_F(GamePortTest, AxisOneShotsLastLongerFurtherAlong) {
    struct Case {
        int32_t position;
        int reads;
    };
    for (Case c : {Case{-32768, 23}, Case{0, 574}, Case{32767, 1123}, Case{-40000, 23}, Case{16384, 849}}) {
        SCOPED_TRACE(c.position);
        for (int axis = 0; axis < joyport::kAxes; ++axis) {
            port().SetAxis(axis, c.position);
            EXPECT_EQ(HighReads(axis), c.reads) << axis;
        }
    }
    EXPECT_EQ(port().Plugged(), GamePort::Device::Stick);
}

TEST_F(GamePortTest, EachAccessTakesAMicrosecondOfTheClock) {
    platform::Machine& m = platform::TheMachine();
    port().SetAxis(0, 0);
    platform::Nanos before = m.Now();
    EXPECT_EQ(HighReads(0), 574);
    EXPECT_EQ(m.Now() - before, 576 * GamePort::kAccessTime);  // the write and 575 reads
}

TEST_F(GamePortTest, ButtonsReadZeroWhileDown) {
    port().SetStickButton(1, true);
    port().SetStickButton(4, true);
    EXPECT_EQ(In() & 0xF0, 0x60);
    port().SetStickButton(1, false);
    port().SetStickButton(5, true);  // there is no fifth
    EXPECT_EQ(In() & 0xF0, 0x70);
    EXPECT_EQ(In() & 0x0F, 0);  // not fired: the axes are low
}

// After a write the pad's clock (bit 4) is low, then high; after each of
// 14 falling edges its next button stands on bit 5, 0 for down.
TEST_F(GamePortTest, PadClocksOutItsButtons) {
    for (int b : {1, 3, 14}) port().SetPadButton(b, true);
    EXPECT_EQ(port().Plugged(), GamePort::Device::Pad);
    EXPECT_EQ(In(), 0xF0);
    Fire();
    std::vector<int> down;
    uint8_t last = In();
    EXPECT_EQ(last & 0x10, 0);
    int edges = 0;
    for (int i = 0; i < 1000; ++i) {
        uint8_t now = In();
        if ((last & 0x10) != 0 && (now & 0x10) == 0) {
            ++edges;
            if ((now & 0x20) == 0) down.push_back(edges);
        }
        last = now;
    }
    EXPECT_EQ(edges, 14);
    EXPECT_EQ(down, (std::vector<int>{1, 3, 14}));
    EXPECT_EQ(In(), 0xF0);  // both lines idle after the last button
}

}  // namespace
