// Damaged aircraft: the descent by destroyed part, the run-out to a stop
// and the tip-over by the wing that is gone, with the wreck, the fire and
// the player's end reason.
#include <gtest/gtest.h>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "H/acparts.h"
#include "bfields/globals.h"
#include "movecode/damaged.h"
#include "movecode/flightmd.h"
#include "support/simfix.h"

namespace {

using testsim::NewAircraft;

class DamagedTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world->Begin();
        SetGlobal(kGlobalFlightEndReason, 0);
    }
    void TearDown() override {
        g_FlightModel.ClearPlayer();
        SimTest::TearDown();
    }
    static void Destroy(Aircraft* a, int bit) {
        acpart::SetPart(a->animData, AnimBlockSize(a->animData), bit, acpart::kDestroyed);
    }
    static void MakePlayer(Aircraft* a) {
        SetPlayerAircraft(a);
        g_FlightModel.SetPlayer(a, false);
    }
};

// Each destroyed part turns the aircraft its own way and sets its dive:
// a turn beyond 3641 rolls by 3/16 of it a tick, a smaller one banks
// towards twice it.
TEST_F(DamagedTest, DescentByDestroyedPart) {
    struct Case {
        int part;            // index 0-4, -1 none
        int32_t firstRoll;   // after one tick; 0: only its sign is known
        int sign;
        int16_t pitch;
    };
    const Case cases[] = {
        {-1, 0, 1, -2731}, {0, -1365, -1, -5462}, {1, 0, -1, -909},
        {2, 1365, 1, -2731}, {3, 0, 1, -909},    {4, 0, 1, -15474},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("part " + std::to_string(c.part));
        world->Begin();
        Aircraft* a = NewAircraft(world->grid, 0, 3000000, 0, 0, 300);
        if (c.part >= 0) Destroy(a, acpart::PartOfIndex(c.part));
        a->SetMovecode(9);
        world->Loaded();
        world->Run(1);
        const int32_t roll = static_cast<int16_t>(a->roll);
        if (c.firstRoll != 0) {
            EXPECT_EQ(roll, c.firstRoll);
        }
        EXPECT_EQ(roll > 0 ? 1 : -1, c.sign);
        EXPECT_TRUE(world->RunUntil(2000, [&] { return static_cast<int16_t>(a->flightPathPitch) == c.pitch; }));
        EXPECT_FALSE(a->Destroyed());
        EXPECT_EQ(world->SectorFault(), "");
    }
}

// Running out: speed, throttle and height drop by 3 a tick; once stopped a
// burning aircraft (shape 128) burns out as shape 39, and the player's
// flight ends: 6 for the burnt wreck, 7 otherwise; it stays stopped.
TEST_F(DamagedTest, RunOutToAStop) {
    struct Case {
        int16_t shape;
        bool player;
        int16_t endShape;
        int32_t endReason;
    };
    const Case cases[] = {
        {kBurningShape, true, kBurntShape, 6},
        {130, true, 130, 7},
        {kBurningShape, false, kBurntShape, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape) + (c.player ? " player" : ""));
        world->Begin();
        SetGlobal(kGlobalFlightEndReason, 0);
        Aircraft* a = NewAircraft(world->grid, 0, 0, 0, 0, 60);
        a->shape = c.shape;
        a->throttle = 50;
        a->SetMovecode(12);
        if (c.player) MakePlayer(a);
        world->Loaded();
        int32_t last = a->speed;
        bool steady = true;
        ASSERT_TRUE(world->RunUntil(100, [&] {
            if (a->speed != last) steady = steady && (a->speed == last - 3 || (last < 3 && a->speed <= 0));
            last = a->speed;
            return a->speed < 1 && a->Movecode() == 1;
        }));
        EXPECT_TRUE(steady);
        EXPECT_EQ(a->shape, c.endShape);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.endReason);
        EXPECT_EQ(a->throttle, 0);
        const int32_t x = a->x, z = a->z;
        world->Run(20);
        EXPECT_EQ(a->x, x);
        EXPECT_EQ(a->z, z);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.endReason);
        g_FlightModel.ClearPlayer();
        SetPlayerAircraft(nullptr);
    }
}

// Tipping over: with the wings beyond part 1 intact it rolls on over to the
// left only once a part of 0-1 is gone; with one of them damaged it rolls
// over to the right; a nose past 20 degrees goes on over. Settled, it is a
// destroyed, burning wreck that stops (the player's flight ends, 6); a
// burning aircraft burns out at once without an end reason.
TEST_F(DamagedTest, TipOverByTheWingThatIsGone) {
    struct Case {
        const char* name;
        int destroyedBit;  // -1 none
        uint16_t roll, pitch;
        int16_t shape;
        int rollStep;      // the roll's change a tick while tipping
        int32_t ticks;     // to settle
        int32_t endReason;
    };
    const Case cases[] = {
        {"intact", -1, 40000, 0, 130, 0, 1, 6},
        {"part 0 gone, over to the left", 0, 40000, 0, 130, -1092, 10, 6},
        {"part 2 gone, over to the right", 4, 2000, 0, 130, 1092, 28, 6},
        {"part 2 gone, on its back already", 4, 32000, 0, 130, 0, 1, 6},
        {"nose over", -1, 0, 5000, 130, 0, 12, 6},
        {"burning", 0, 40000, 0, kBurningShape, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->Begin();
        SetGlobal(kGlobalFlightEndReason, 0);
        // Clear of the ground, whose contact would level it: the mover's own
        // steps alone.
        Aircraft* a = NewAircraft(world->grid, 0, 10000, 0, 0, 0);
        a->shape = c.shape;
        a->roll = c.roll;
        a->pitch = c.pitch;
        if (c.destroyedBit >= 0) Destroy(a, c.destroyedBit);
        a->SetMovecode(13);
        MakePlayer(a);
        world->Loaded();
        int32_t ticks = 0;
        bool steady = true;
        uint16_t last = a->roll;
        ASSERT_TRUE(world->RunUntil(200, [&] {
            if (a->Movecode() == 1) return true;
            if (ticks > 0) steady = steady && static_cast<int16_t>(a->roll - last) == c.rollStep;
            last = a->roll;
            ++ticks;
            return false;
        }));
        EXPECT_TRUE(steady);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.endReason);
        if (c.shape == kBurningShape) {
            EXPECT_EQ(a->shape, kBurntShape);
        } else {
            EXPECT_EQ(ItemState(a).Damage(), anim::kDestroyedState);
            EXPECT_EQ(a->shape, c.shape);
        }
        if (c.pitch != 0) {
            EXPECT_EQ(a->pitch, 0x4000);
        }
        g_FlightModel.ClearPlayer();
        SetPlayerAircraft(nullptr);
    }
}

}  // namespace
