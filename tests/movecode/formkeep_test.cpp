// Formation keeping: slots by the telling rows, the lock and what breaks
// it, a wingman slower than its leader, and the player's order home.
#include <gtest/gtest.h>

#include <vector>

#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/formkeep.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "support/simfix.h"

namespace {

using testsim::NewAircraft;

class FormationKeepingTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world->Begin();
        world->Loaded();
        g_FrameTimer.accelerateFlag = 0;
    }
    void TearDown() override {
        g_FrameTimer.accelerateFlag = 0;
        for (Waypoint* w : points) delete w;
        SimTest::TearDown();
    }
    Aircraft* Wingman(Aircraft* lead, uint8_t position, int type) {
        Aircraft* w = NewAircraft(world->grid, lead->x + 3000, lead->y, lead->z - 3000, lead->heading, lead->speed);
        w->leader = lead;
        w->formationLeader = lead;
        w->formationPosition = position;
        w->formationFlags = static_cast<uint8_t>(type);
        lead->nextWingman = w;
        return w;
    }
    static int32_t Q15(int32_t d, int16_t s) { return static_cast<int32_t>((int64_t{d} * s + 0x4000) >> 15); }

    std::vector<Waypoint*> points;
};

// Rows of type 0 relative to the leader, columns relative to the formation
// leader, position 0 above it; type 9 gives a new random slot each time.
TEST_F(FormationKeepingTest, SlotsFromTheTellingRows) {
    Aircraft* lead = NewAircraft(world->grid, 1000000, 200000, 1000000, 0x4000, 490);
    struct Case {
        uint8_t position;
        int32_t distance;
        uint16_t bearing;
        int32_t height;
    } cases[] = {
        {1 << 5, 2800, 21845, 500},    {2 << 5, 2800, static_cast<uint16_t>(-21845), 1000},
        {3 << 5, 5600, 21845, 1500},   {5 << 5, 8400, 21845, 2500},
        {1, 10000, 24576, 5000},       {2, 10000, static_cast<uint16_t>(-24576), 10000},
    };
    Aircraft* w = Wingman(lead, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        w->formationPosition = c.position;
        SlotPoint p = FormationSlot(w);
        SinCosPair sc = Maths::SinCosCoarse(static_cast<uint16_t>(0x4000 + c.bearing));
        EXPECT_EQ(p.x, lead->x + Q15(c.distance, sc.sin));
        EXPECT_EQ(p.y, lead->y + c.height);
        EXPECT_EQ(p.z, lead->z + Q15(c.distance, sc.cos));
    }
    w->formationPosition = 0;
    SlotPoint above = FormationSlot(w);
    EXPECT_EQ(above.y, lead->y + 2000);
    EXPECT_EQ(above.x, lead->x);
    // Type 9: scattered, a new place each call.
    w->formationPosition = 2 << 5;
    w->formationFlags = 9;
    SlotPoint a = FormationSlot(w), b = FormationSlot(w);
    EXPECT_TRUE(a.x != b.x || a.z != b.z);
    EXPECT_EQ(a.y, lead->y + 900);
}

// A locked wingman copies its leader; a hard manoeuvre unlocks it unless
// time is accelerated; a wingman slower than its leader never locks.
TEST_F(FormationKeepingTest, LockAndSlowWingman) {
    Aircraft* lead = NewAircraft(world->grid, 1000000, 200000, 1000000, 0, 490);
    Aircraft* w = Wingman(lead, 1 << 5, 0);
    // Locked 200 m off its slot: the lock copies the leader's motion and
    // asks nothing of the range.
    SlotPoint slot = FormationSlot(w);
    w->x = slot.x + 20000, w->y = slot.y, w->z = slot.z;
    w->formationFlags |= 0x80;
    lead->vz = 490;
    FormationKeeping(w);
    EXPECT_EQ(w->vz, 490);
    EXPECT_NE(w->formationFlags & 0x80, 0);
    lead->roll = 5000;  // beyond 20 degrees: unlocked, it steers again
    FormationKeeping(w);
    EXPECT_EQ(w->formationFlags & 0x80, 0);
    // Under time acceleration the lock holds.
    w->x = slot.x + 20000, w->y = slot.y, w->z = slot.z;
    w->formationFlags |= 0x80;
    g_FrameTimer.accelerateFlag = 1;
    FormationKeeping(w);
    EXPECT_NE(w->formationFlags & 0x80, 0);
    g_FrameTimer.accelerateFlag = 0;

    // Slower than the leader: never in position, however near the slot.
    lead->roll = 0;
    w->formationFlags &= 0x7F;
    lead->speed = 545;
    w->speed = 300;
    for (int i = 0; i < 200; ++i) {
        slot = FormationSlot(w);
        w->x = slot.x, w->y = slot.y, w->z = slot.z;
        w->speed = 300;
        w->formationFlags2 = 0;
        FormationKeeping(w);
        ASSERT_EQ(w->formationFlags & 0x80, 0) << i;
    }
}

// The order home: every member of the formation to the route's end (past
// an attack's end point).
TEST_F(FormationKeepingTest, OrderHome) {
    Aircraft* lead = NewAircraft(world->grid, 1000000, 200000, 1000000, 0, 490);
    Aircraft* w = Wingman(lead, 1 << 5, 0);
    Aircraft* next = NewAircraft(world->grid, 1000000, 230000, 860000, 0, 490);
    lead->nextFlight = next;
    next->formationLeader = lead;
    next->formationPosition = 1;
    Waypoint* a = testsim::NewPoint(0, 200000, 100000, 0);
    Waypoint* b = testsim::NewPoint(0, 200000, 200000, 5, a);
    Waypoint* c = testsim::NewPoint(0, 200000, 300000, 3, b);
    points = {a, b, c};
    for (Aircraft* m : {lead, w, next}) m->waypoint = a;
    OrderHome(w);
    EXPECT_EQ(lead->waypoint, c);
    EXPECT_EQ(w->waypoint, c);
    EXPECT_EQ(next->waypoint, c);
}

// The order to break off: an intercepting formation turns back to its
// route, every member dropping its target; a formation leader in air
// combat goes home (manoeuvre 2) without its target.
TEST_F(FormationKeepingTest, OrderBreakOff) {
    Aircraft* lead = NewAircraft(world->grid, 1000000, 200000, 1000000, 0, 490);
    Aircraft* w = Wingman(lead, 1 << 5, 0);
    Aircraft* enemy = NewAircraft(world->grid, 1000000, 200000, 1400000, 0, 490);
    for (Aircraft* m : {lead, w}) {
        m->SetMovecode(53);
        m->target = enemy;
    }
    enemy->attacker = lead;
    OrderBreakOff(w);
    for (Aircraft* m : {lead, w}) {
        EXPECT_EQ(m->Movecode(), 0);
        EXPECT_EQ(m->target, nullptr);
    }
    EXPECT_EQ(enemy->attacker, nullptr);

    lead->SetMovecode(55);
    lead->target = enemy;
    enemy->attacker = lead;
    OrderBreakOff(lead);
    EXPECT_EQ(lead->Movecode(), 55);
    EXPECT_EQ(ManoeuvreOf(lead), 2);
    EXPECT_EQ(lead->target, nullptr);
    EXPECT_EQ(enemy->attacker, nullptr);
}

}  // namespace
