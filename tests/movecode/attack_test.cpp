// Attack runs on ground targets: the bomber's wait with its target behind,
// the release test dropping its bombs and moving on, the diving pass that
// drops one bomb and re-arms only after climbing away, the guns at the gun
// delay's pace, a damaged column target handing over to the next vehicle,
// and the runs without a target going back to the route.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "general/maths.h"
#include "movecode/attack.h"
#include "support/simfix.h"

namespace attack_test {

using testsim::NewAircraft;
using testsim::NewGroundUnit;
using testsim::NewPoint;

constexpr int kBombSlot = 2;  // the demo aircraft's bomb rack

class AttackTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world->Begin();
    }
    void TearDown() override {
        world.reset();
        for (Waypoint* w : points) delete w;
        SimTest::TearDown();
    }
    // A new world for the next case of a table, with no route points.
    void FreshWorld() {
        world.reset();
        world = std::make_unique<testsim::SimWorld>();
        world->Begin();
        for (Waypoint* w : points) delete w;
        points.clear();
    }
    // A ground target standing at (0, y, 0) (above the flat ground, so a
    // diving pass has room) and a route point on it followed by another.
    GroundItem* Target(int32_t y) {
        GroundItem* g = NewGroundUnit(world->grid, 0, 0, 0);
        g->y = y;
        g->SetMovecode(1);
        target = NewPoint(0, 0, 0, 8);
        target->reference = g;
        after = NewPoint(0, 200000, 900000, 0, target);
        points = {target, after};
        return g;
    }
    // An attacker with its launchers loaded: guns and `bombs` bombs.
    Aircraft* Attacker(int32_t y, int32_t z, uint16_t heading, int bombs, uint8_t movecode) {
        Aircraft* a = NewAircraft(world->grid, 0, y, z, heading, 300);
        g_ShapeInterpreter.NewAnimData(a, bombs);
        a->waypoint = target;
        a->SetMovecode(movecode);
        return a;
    }
    static int Rounds(Aircraft* a, int slot) {
        return ItemState(a).U16(anim::kFirstSlot + anim::kSlotSize * slot + anim::kSlotRounds);
    }
    static int Phase(const Aircraft* a) { return a->phase & attack::kPhaseMask; }

    Waypoint* target = nullptr;
    Waypoint* after = nullptr;
    std::vector<Waypoint*> points;
};

// Within range and facing it, the bomber drops a bomb a tick until the
// release finds none left, then takes its next point and the route.
TEST_F(AttackTest, BombingReleasesAndMovesOn) {
    Target(0);
    Aircraft* a = Attacker(30000, -200000, 0, 2, 14);
    world->Loaded();
    std::vector<int> drops;
    ASSERT_TRUE(world->RunUntil(3000, [&] {
        if (drops.empty() || Rounds(a, kBombSlot) != drops.back()) drops.push_back(Rounds(a, kBombSlot));
        return a->Movecode() == 0;
    }));
    EXPECT_EQ(drops, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(a->waypoint, after);
    EXPECT_FALSE(a->Destroyed());
    EXPECT_EQ(world->SectorFault(), "");
}

// A target in the other half-circle: straight on for 3000 ticks, then the
// turn.
TEST_F(AttackTest, BombingTargetBehindFliesOn) {
    Target(0);
    Aircraft* a = Attacker(30000, 100000, 0, 2, 14);
    world->Loaded();
    world->Run(1);
    EXPECT_GT(a->thinkDelay, 2990);
    bool straight = true;
    for (int t = 0; t < 990; ++t) {
        world->Step();
        straight = straight && a->heading == 0 && a->roll == 0;
    }
    EXPECT_TRUE(straight);
    EXPECT_GT(a->z, 100000 + 80000);
    EXPECT_TRUE(world->RunUntil(200, [&] { return a->heading != 0; }));
    EXPECT_EQ(Rounds(a, kBombSlot), 2);
}

// A diving pass with bombs: one bomb goes (phase 3), none more until the
// climb away has returned the phase to 0 and the check re-armed it.
TEST_F(AttackTest, GroundAttackOneBombAPass) {
    Target(30000);
    Aircraft* a = Attacker(75000, -150000, 0, 2, 16);
    world->Loaded();
    world->Run(1);
    EXPECT_EQ(Phase(a), attack::kBombs);
    ASSERT_TRUE(world->RunUntil(3000, [&] { return Rounds(a, kBombSlot) < 2 || a->Destroyed(); }));
    EXPECT_EQ(Phase(a), attack::kDropped);
    EXPECT_EQ(Rounds(a, kBombSlot), 1);
    bool rearmed = false, extra = false;
    ASSERT_TRUE(world->RunUntil(3000, [&] {
        extra = extra || (!rearmed && Rounds(a, kBombSlot) != 1);
        if (Phase(a) == attack::kUnarmed) rearmed = true;
        return rearmed || a->Movecode() != 16;
    }));
    EXPECT_TRUE(rearmed);
    EXPECT_FALSE(extra);
    world->Run(1);
    EXPECT_EQ(Phase(a), attack::kBombs);
    EXPECT_FALSE(a->Destroyed());
    EXPECT_GT(a->y, 30000);
    EXPECT_EQ(world->SectorFault(), "");
}

// Without bombs the pass is a gun run: every gun with rounds fires one shot
// a burst, a burst every fourth tick (gun delay 10, minus 3 a tick).
TEST_F(AttackTest, GroundAttackGunsAtTheirPace) {
    Target(30000);
    Aircraft* a = Attacker(75000, -150000, 0, 0, 16);
    world->Loaded();
    world->Run(1);
    EXPECT_EQ(Phase(a), attack::kGuns);
    const int full = Rounds(a, 0);
    ASSERT_GT(full, 0);
    std::vector<int> bursts;
    bool even = true;
    for (int t = 0; t < 3000 && a->Movecode() == 16; ++t) {
        const int before = Rounds(a, 0);
        world->Step();
        if (Rounds(a, 0) != before) {
            bursts.push_back(t);
            even = even && Rounds(a, 0) == before - 1 && Rounds(a, 1) == Rounds(a, 0);
        }
    }
    ASSERT_GE(bursts.size(), 2u);
    EXPECT_TRUE(even);
    for (size_t i = 1; i < bursts.size(); ++i) EXPECT_GE(bursts[i] - bursts[i - 1], 4);
    EXPECT_EQ(bursts[1] - bursts[0], 4);
    EXPECT_EQ(Rounds(a, kBombSlot), 0);
}

// A gun pass with an aircraft of the attacker's own side in the line of its
// guns puts no round into it; an enemy there is hit, and a friend clear of
// the line does not stop the guns. Before, the wingmen of a flight strafing a balloon in line astern
// shot their leader down over it.
TEST_F(AttackTest, AGunPassPutsNoRoundIntoAFriend) {
    constexpr uint16_t kAttackerUid = 77;
    struct Case {
        const char* name;
        int32_t aside;       // off the line, to the right
        uint8_t side;        // the other's; the attacker flies side 1
        bool fires;
        bool hit;            // the other aircraft
    };
    const Case cases[] = {
        {"a friend in the line", 0, 1, false, false},
        {"a friend 60 m off the line", 6000, 1, true, false},
        {"an enemy in the line", 0, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        g_Maths.RestoreRandomTable();
        Target(30000);
        Aircraft* a = Attacker(75000, -150000, 0, 0, 16);
        a->SetSide(1);
        a->SetUid(kAttackerUid);
        // Standing 100 m ahead of the attacker where its guns open fire.
        Aircraft* o = NewAircraft(world->grid, c.aside, 42992, -11691, 0, 0);
        g_ShapeInterpreter.NewAnimData(o, 0);
        o->SetSide(c.side);
        o->SetMovecode(1);
        world->Loaded();
        const int full = Rounds(a, 0);
        for (int t = 0; t < 3000 && a->Movecode() == 16 && a->z < o->z; ++t) world->Step();
        world->Run(100);   // the last rounds on their way
        if (c.fires) EXPECT_LT(Rounds(a, 0), full);
        // A hit marks its shooter in the aircraft's state.
        EXPECT_EQ((ItemState(o).U16(anim::kWord91) & 0x0FFF) == kAttackerUid, c.hit);
        for (Waypoint* w : points) delete w;
        points.clear();
    }
}

// Past its target the attacker climbs away straight on, no slower than its
// type climbs: its speed figured from its nose, which rose as it slowed,
// it fell to 15-17 m/s for half a minute, slower than it can fly, and a
// player in its flight could not stay with it.
TEST_F(AttackTest, AClimbAwayKeepsTheClimbingSpeed) {
    Target(0);
    Aircraft* a = Attacker(30000, 20000, 0, 0, 16);
    world->Loaded();
    const int32_t from = a->y;
    int32_t slowest = a->speed;
    ASSERT_TRUE(world->RunUntil(3000, [&] {
        slowest = std::min<int32_t>(slowest, a->speed);
        return a->z > 80000 || a->Movecode() != 16 || a->Destroyed();
    }));
    EXPECT_EQ(a->Movecode(), 16);
    EXPECT_GE(slowest, a->itemType->climbSpeed);
    EXPECT_GT(a->y, from + 10000) << "it climbs";
    EXPECT_EQ(world->SectorFault(), "");
}

// The diving pass climbs to its height, dives, pulls up close in over its
// target and flies on past it at a flying speed: zoomed up at 60 degrees
// to its height, it ran its speed off to 17 m/s, and a player in its
// flight passed it by. From above, at and below the pass's height, down to
// where the target lies behind it.
TEST_F(AttackTest, ADivingPassKeepsAFlyingSpeed) {
    struct Case {
        const char* name;
        int32_t y, z;
    } const cases[] = {
        {"at the pass's height", 45000, -150000},
        {"above it", 90000, -150000},
        {"below it: climbing up to it", 20000, -70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        Target(0);
        Aircraft* a = Attacker(c.y, c.z, 0, 0, 16);
        world->Loaded();
        int32_t slowest = a->speed;
        ASSERT_TRUE(world->RunUntil(3000, [&] {
            slowest = std::min<int32_t>(slowest, a->speed);
            return a->z > 20000 || a->Movecode() != 16 || a->Destroyed();
        }));
        EXPECT_EQ(a->Movecode(), 16);
        EXPECT_FALSE(a->Destroyed());
        EXPECT_GE(slowest, a->itemType->climbSpeed);
    }
}

// A target that goes down ends the pass at once, wherever the pass is (its
// dive, the pull-up over the target, the climb away past it, a wait of the
// pass): kept at a target already down, the aircraft dived, pulled up and
// climbed a kilometre away from it at its climbing speed, 70 s away from
// its flight, which had turned home. A column's next vehicle takes the
// attack over at once.
TEST_F(AttackTest, ATargetDownEndsThePassAtOnce) {
    struct Case {
        const char* name;
        int32_t y, z;       // where the attacker is, heading north over the target at (0, 0, 0)
        int16_t wait;       // the pass's wait still to run
        bool column;        // a next vehicle stands in the target's column
    } const cases[] = {
        {"diving at it", 20000, -30000, 0, false},
        {"just past it, pulling up", 8000, 1000, 0, false},
        {"climbing away past it", 20000, 40000, 0, false},
        {"in the climb away's wait", 20000, 40000, 500, false},
        {"a column: diving at the first", 20000, -30000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        GroundItem* lead = Target(0);
        GroundItem* next = nullptr;
        if (c.column) {
            next = NewGroundUnit(world->grid, 3000, 0, 0);
            next->SetMovecode(1);
            lead->nextWingman = next;
        }
        Aircraft* a = Attacker(c.y, c.z, 0, 0, 16);
        world->Loaded();
        world->Run(1);
        ASSERT_EQ(a->Movecode(), 16);
        a->thinkDelay = c.wait;
        lead->SetDestroyed(true);
        if (c.column) {
            world->Run(1);
            EXPECT_EQ(target->reference, next);
            EXPECT_EQ(a->Movecode(), 16);
            continue;
        }
        // Diving, it pulls out first (a few seconds): handed to its route in
        // the dive, it flew on down to the route point on the target. Else
        // it is back on its route at the next tick, its wait dropped.
        const int32_t ticks = c.y > 10000 && c.z < 0 ? 150 : 1;
        const bool ended = world->RunUntil(ticks, [&] { return a->Movecode() != 16 || a->Destroyed(); });
        EXPECT_TRUE(ended) << "the pass goes on at a target down";
        if (!ended) continue;
        EXPECT_EQ(a->Movecode(), 0);
        EXPECT_EQ(a->thinkDelay, 0);
        EXPECT_FALSE(a->Destroyed());
        EXPECT_GT(static_cast<int16_t>(a->flightPathPitch), -546) << "handed to the route in its dive (3 degrees down)";
    }
}

// Far behind a damaged column vehicle the attack passes to the next one;
// with none left, or without a target at all, back to the route.
TEST_F(AttackTest, DamagedTargetAndNoTarget) {
    GroundItem* lead = Target(0);
    GroundItem* next = NewGroundUnit(world->grid, 3000, 0, 0);
    next->SetMovecode(1);
    lead->nextWingman = next;
    lead->SetDestroyed(true);
    Aircraft* a = Attacker(45000, 150000, 0, 0, 16);
    world->Loaded();
    world->Run(1);
    EXPECT_EQ(target->reference, next);
    EXPECT_EQ(a->Movecode(), 16);

    next->SetDestroyed(true);
    a->thinkDelay = 0;
    a->x = 0, a->z = 160000, a->heading = 0;
    world->Run(1);
    EXPECT_EQ(a->Movecode(), 0);

    for (uint8_t code : {14, 16}) {
        Aircraft* lost = Attacker(45000, 0, 0, 0, code);
        lost->waypoint = nullptr;
        Aircraft* blind = Attacker(45000, 0, 0, 0, code);
        blind->waypoint = after;  // no reference item
        world->Run(1);
        EXPECT_EQ(lost->Movecode(), 0);
        EXPECT_EQ(blind->Movecode(), 0);
    }
}

}  // namespace
