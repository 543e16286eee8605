// Escorts and interceptors: the interception point by style with the
// offset approach on and off, the engagement ranges and ceiling, the
// style-0 heading test, and the player's automatic climb-out.
#include <gtest/gtest.h>

#include <cstdlib>

#include "3d/items.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "bfields/globals.h"
#include "general/keyboard.h"
#include "movecode/airfield.h"
#include "movecode/escort.h"
#include "movecode/flightmd.h"
#include "support/simfix.h"

namespace {

using testsim::NewAircraft;

class EscortTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world->Begin();
    }
    // An escort with a target aircraft of its own side.
    Aircraft* Escort(int32_t x, int32_t y, int32_t z, Aircraft* target, int style) {
        Aircraft* a = NewAircraft(world->grid, x, y, z, 0, 300);
        a->target = target;
        a->manoeuvre = static_cast<uint8_t>(style);
        a->SetMovecode(53);
        return a;
    }
};

// Option set B bit 3 off: the target itself whatever the style; on: the
// offset of each style (style 3 has none).
TEST_F(EscortTest, InterceptPointByStyle) {
    struct Case {
        int style;
        bool offset;
        uint16_t targetHeading;
        uint8_t side;
        int32_t dx, dy, dz;
    };
    const Case cases[] = {
        {0, false, 0, 0, 0, 0, 0},
        {1, false, 0, 0, 0, 0, 0},
        {2, false, 0, 1, 0, 0, 0},
        {3, false, 0, 0, 0, 0, 0},
        // Style 0, target coming head-on: behind it, 50000 out (close in:
        // 80000 more) and 100000 up.
        {0, true, 0x8000, 0, 0, 100000, 130000},
        // Style 0, target flying away: the half-angle round to its side,
        // 6 x 32768 + 50000 (+80000) out.
        {0, true, 0, 0, 326608, 100000, 0},
        {1, true, 0, 0, 0, 50000, -50000},
        {2, true, 0, 1, 35355, 100000, 35355},
        {2, true, 0, 2, -35355, 100000, -35355},
        {3, true, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Aircraft* t = NewAircraft(world->grid, 0, 100000, 200000, c.targetHeading, 300);
        Aircraft* a = Escort(0, 100000, 0, t, c.style);
        a->movecode = static_cast<uint8_t>(53 | c.side << 6);
        world->SetOptions(0, c.offset ? kOffsetApproach : 0);
        const InterceptTarget p = InterceptPoint(a);
        SCOPED_TRACE("style " + std::to_string(c.style) + (c.offset ? " offset" : "") + " side " +
                     std::to_string(c.side) + " heading " + std::to_string(c.targetHeading));
        EXPECT_NEAR(p.x, t->x + c.dx, 16);
        EXPECT_EQ(p.y, t->y + c.dy);
        EXPECT_NEAR(p.z, t->z + c.dz, 16);
    }
}

// One tick of the escort: it engages (movecode 55) by range, by the target
// attacking it, by the escort ceiling, and at its interception point.
TEST_F(EscortTest, EngagementRangesAndCeiling) {
    struct Case {
        const char* name;
        int32_t targetY;
        int32_t dy, dz;  // the escort's place from the target
        bool attacked;   // the target's target is the escort
        int style;
        bool offset;
        uint8_t movecode;
    };
    const Case cases[] = {
        {"close", 100000, 0, -20000, false, 0, false, 55},
        {"between, not attacked", 100000, 0, -60000, false, 0, false, 53},
        {"between, attacked", 100000, 0, -60000, true, 0, false, 55},
        {"between, above the ceiling", 400000, 0, -60000, false, 0, false, 55},
        {"far", 100000, 0, -150000, true, 0, false, 53},
        {"far, above the ceiling", 400000, 0, -150000, false, 0, false, 55},
        // At the interception point of style 1 (50000 out towards the
        // escort and 50000 up): the attack goes ahead.
        {"style 1 at its point", 100000, 50000, 50000, false, 1, true, 55},
        {"style 1 short of its point", 100000, 50000, 70000, false, 1, true, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->Begin();
        world->SetOptions(0, c.offset ? kOffsetApproach : 0);
        Aircraft* t = NewAircraft(world->grid, 0, c.targetY, 0, 0, 300);
        Aircraft* a = Escort(0, c.targetY + c.dy, c.dz, t, c.style);
        if (c.attacked) t->target = a;
        world->Loaded();
        world->Run(1);
        EXPECT_EQ(a->Movecode(), c.movecode);
    }
}

// Far out and on course it flies on without looking for 3000 ticks; without
// a target it disengages to its route.
TEST_F(EscortTest, WaitsFarOutAndDisengages) {
    Aircraft* t = NewAircraft(world->grid, 0, 100000, 400000, 0, 200);
    Aircraft* a = Escort(0, 100000, 0, t, 1);
    a->speed = a->itemType->maxSpeed + 100;
    world->Loaded();
    ASSERT_TRUE(world->RunUntil(2000, [&] { return a->thinkDelay > 0; }));
    EXPECT_GT(a->thinkDelay, 2900);
    a->target = nullptr;
    a->thinkDelay = 0;
    world->Run(1);
    EXPECT_EQ(a->Movecode(), 0);
}

// The player's climb-out circles up 150 a tick and hands over at 304800,
// or at the first press of Q.
TEST_F(EscortTest, PlayerClimbOut) {
    const bool ownKeyboard = g_KeyboardHandler == nullptr;
    if (ownKeyboard) InitKeyboardModule();
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "Q pressed" : "to 304800");
        world->Begin();
        Aircraft* a = NewAircraft(world->grid, 0, 280000, 0, 0, 300);
        a->SetMovecode(8);
        SetPlayerAircraft(a);
        g_FlightModel.SetPlayer(a, false);
        world->Loaded();
        world->script = [&](int32_t tick) {
            if (key && tick == 10) g_KeyboardHandler->SetKeyCode(flightkey::kTakeOver, true, true);
        };
        int32_t lastY = a->y;
        uint16_t lastHeading = a->heading;
        bool steady = true;
        int32_t ticks = 0;
        ASSERT_TRUE(world->RunUntil(1000, [&] {
            if (a->Movecode() != 8) return true;
            if (ticks > 0) {
                steady = steady && a->y == lastY + 150 && a->heading == static_cast<uint16_t>(lastHeading + 728);
                EXPECT_EQ(g_FlightModel.mode, FlightModel::kLocked);
            }
            lastY = a->y, lastHeading = a->heading;
            ++ticks;
            return false;
        }));
        world->script = nullptr;
        EXPECT_TRUE(steady);
        EXPECT_EQ(a->Movecode(), 0);
        EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
        if (key) {
            EXPECT_EQ(ticks, 11);
        } else {
            EXPECT_GE(a->y, kClimbOutAltitude);
            EXPECT_LT(a->y, kClimbOutAltitude + 150);
        }
        g_KeyboardHandler->SetKeyCode(flightkey::kTakeOver, false, false);
        g_FlightModel.ClearPlayer();
    }
    if (ownKeyboard) DoneKeyboardModule();
}

}  // namespace
