// The flight model's ground contact on the demo mission's aircraft: a
// nose-in crash takes the wreck out of its formation, its state from its
// shape, and a wreck that fell from the sky burns through the deferred
// kill; a touch-down makes the aircraft whole again, one that can no
// longer fly comes down as a wreck however slowly, and rolling with the
// part behind the undercarriage lost trails smoke. How the player's flight
// ends (a crash, brought down in the air, a stop at home) is logged for the
// combat report; one brought down in the air that stops on the ground came
// down, it did not land.
#include <gtest/gtest.h>

#include <cmath>

#include "3d/3dcom.h"
#include "3d/transite.h"
#include "H/acparts.h"
#include "H/settings.h"
#include "bfields/globals.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/physstep.h"
#include "bfields/persons.h"
#include "support/simfix.h"

namespace contact_test {

constexpr uint16_t kPatrolMission = 0x7901;
constexpr uint16_t kEnemyLeader = 1340;      // the enemy patrol: two elements of two
constexpr uint16_t kRealisticLanding = 0x80;
constexpr int16_t kAircraftRepair = 2;       // the demo aircraft shape's repair count
constexpr int16_t kFallenWreck = 128;
constexpr int16_t kBurntWreck = 39;
constexpr int16_t kBurningWreck = 41;        // the deferred kill's fire
constexpr int16_t kTrailPuff = 115;
constexpr int kTrailPart = 10;               // part 5, counted by index

class GroundContactTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world->LoadMission(kPatrolMission);
        world->SetOptions(kRealisticLanding, 0);
        SetGlobal(kGlobalFlightEndReason, 0);
        g_FlightModel.restingHeight = 2;
    }
    // The aircraft nose down into the flat ground of the harness.
    static void NoseIn(Aircraft* a) {
        a->y = -900;
        a->pitch = static_cast<uint16_t>(0x10000 - 0x2000);
        a->roll = 0;
        a->vy = a->previousVelocity[1] = -300;
        a->flightFlags = 0;
    }
    // The crashed leader has left its formation: its wingman leads, the
    // second element follows the wingman, and nobody keeps station on the
    // wreck or has it as a target; the formation flies on without it.
    void ExpectLeftItsFormation(Aircraft* lead, Aircraft* wingman, Aircraft* element) {
        EXPECT_EQ(wingman->formationPosition, 0);
        EXPECT_EQ(wingman->leader, nullptr);
        EXPECT_EQ(wingman->nextFlight, element);
        EXPECT_EQ(element->formationLeader, wingman);
        for (MobileItem* m : testsim::SimWorld::Mobiles()) {
            Aircraft* a = testsim::SimWorld::AircraftByUid(m->Uid());
            if (a == nullptr || a == lead) continue;
            EXPECT_NE(a->leader, lead) << a->Uid();
            EXPECT_NE(a->formationLeader, lead) << a->Uid();
            EXPECT_NE(a->target, lead) << a->Uid();
        }
        world->Run(300);
        EXPECT_GT(RangeAndBearing(wingman, lead->x, lead->y, lead->z).range, 50000);
        EXPECT_EQ(lead->Movecode(), 1);
    }
    static int Transients(int16_t shape) {
        int n = 0;
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
            n += t->shape == shape && !g_TransientManager.OnKillList(t);
        return n;
    }
};

// The enemy patrol's leader flies into the ground: the wreck takes the
// repair state of its shape (whatever its state byte held), every part is
// destroyed, and it leaves its formation: its wingman leads, the second
// element follows the wingman, and nobody keeps station on the wreck.
TEST_F(GroundContactTest, ACrashLeavesItsFormation) {
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kEnemyLeader);
    ASSERT_NE(lead, nullptr);
    auto* wingman = static_cast<Aircraft*>(lead->nextWingman);
    Aircraft* element = lead->nextFlight;
    ASSERT_NE(wingman, nullptr);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->formationLeader, lead);
    lead->SetRepairUnit(3);
    NoseIn(lead);
    physics::ContactAndDamage(lead);

    EXPECT_TRUE(lead->Destroyed());
    EXPECT_EQ(lead->RepairCount(), kAircraftRepair);
    EXPECT_EQ(lead->RepairUnit(), 0);
    EXPECT_EQ(lead->shape, 129);
    EXPECT_EQ(lead->Movecode(), 1);
    EXPECT_EQ(ItemState(lead).I32(anim::kPartFields), -1);
    EXPECT_EQ(ItemState(lead).Damage(), anim::kDestroyedState);
    EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 0);  // not the player's
    ExpectLeftItsFormation(lead, wingman, element);
}

// The same leader flown on the simple movement model meets the ground too
// fast: the wreck leaves its formation the same way (a wingman, the
// player among them, kept station beside the wreck for good before, and
// the route hint led the player to it).
TEST_F(GroundContactTest, AKinematicCrashLeavesItsFormationToo) {
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kEnemyLeader);
    ASSERT_NE(lead, nullptr);
    auto* wingman = static_cast<Aircraft*>(lead->nextWingman);
    Aircraft* element = lead->nextFlight;
    ASSERT_NE(wingman, nullptr);
    ASSERT_NE(element, nullptr);
    lead->y = 100;
    lead->vy = -2000;
    lead->flightFlags = 0;
    MoveItem(lead);
    EXPECT_TRUE(lead->Destroyed());
    EXPECT_EQ(lead->shape, 129);
    ExpectLeftItsFormation(lead, wingman, element);
}

// A wreck destroyed in the air (shape 128) that noses into the ground
// becomes the burnt wreck; its fire comes from the deferred kill at the end
// of the next transient tick: a burning wreck at it.
TEST_F(GroundContactTest, AFallenWreckBurnsThroughTheDeferredKill) {
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kEnemyLeader);
    ASSERT_NE(lead, nullptr);
    lead->shape = kFallenWreck;
    lead->SetDestroyed(true);
    NoseIn(lead);
    physics::ContactAndDamage(lead);
    EXPECT_EQ(lead->shape, kBurntWreck);
    EXPECT_EQ(g_TransientManager.deferredUid, uint32_t{kEnemyLeader});
    EXPECT_EQ(g_TransientManager.deferredKind, TransientManager::kKillWreck);
    EXPECT_EQ(Transients(kBurningWreck), 0);
    world->Step();
    EXPECT_EQ(g_TransientManager.deferredUid, 0u);
    EXPECT_EQ(Transients(kBurningWreck), 1);
    EXPECT_EQ(lead->Movecode(), 1);
}

// The player on the ground: a touch-down, soft or hard, clears the
// destroyed flag and the damage state of the item; rolling with part 5
// lost trails a puff of smoke each step.
TEST_F(GroundContactTest, TouchDownsAndRolling) {
    Aircraft* p = g_FlightModel.player;
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* what;
        int16_t speed;
        int16_t rolling;      // the rolling counter (think delay)
        bool trailPartLost;
        int puffs;
    };
    const Case cases[] = {
        {"soft touch-down", 300, 0, false, 0},
        {"hard touch-down", 400, 0, false, 0},
        {"rolling, part 5 lost", 200, 50, true, 1},
        {"rolling, whole", 200, 50, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_FlightModel.SetMode(FlightModel::kManual);
        p->SetDestroyed(true);
        p->SetRepairCount(5);
        acpart::SetPart(p->animData, AnimBlockSize(p->animData), kTrailPart,
                        c.trailPartLost ? acpart::kDestroyed : acpart::kIntact);
        p->y = 20;
        p->pitch = p->roll = 0;
        p->speed = p->horizontalSpeed = c.speed;
        p->vy = p->previousVelocity[1] = c.rolling != 0 ? 0 : -200;
        p->flightFlags = c.rolling != 0 ? 0x80 : 0;
        p->thinkDelay = c.rolling;
        const int before = Transients(kTrailPuff);
        physics::ContactAndDamage(p);
        EXPECT_EQ(Transients(kTrailPuff) - before, c.puffs);
        if (c.rolling == 0) {
            EXPECT_FALSE(p->Destroyed());
            EXPECT_EQ(p->RepairCount(), 0);
        }
    }
}

// A slow, level touch-down: a sound aircraft lands on its wheels and rolls
// (with or without realistic landings), and so does one whose engine has
// stopped; one that can no longer fly (a wing panel or the tail gone, its
// pilot dead) comes down as a wreck whatever its speed, and the flight ends.
TEST_F(GroundContactTest, OnlyAnAircraftThatCanFlyLandsOnItsWheels) {
    struct Case {
        const char* what;
        int lost;            // the part destroyed, -1 none
        uint16_t options;    // option set A
        bool crashes;
    };
    const Case cases[] = {
        {"sound", -1, kRealisticLanding, false},
        {"sound, easy landings", -1, 0, false},
        {"engine stopped", acpart::kEngine, kRealisticLanding, false},
        {"a wing panel shot away", 0, kRealisticLanding, true},
        {"an upper wing panel broken", 6, kRealisticLanding, true},
        {"the tail shot away", 8, kRealisticLanding, true},
        {"the tail shot away, easy landings", 8, 0, true},
        {"the pilot dead", acpart::kPilot, kRealisticLanding, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->LoadMission(kPatrolMission);
        world->SetOptions(c.options, 0);
        SetGlobal(kGlobalFlightEndReason, 0);
        Aircraft* p = g_FlightModel.player;
        ASSERT_NE(p, nullptr);
        g_FlightModel.SetMode(FlightModel::kManual);
        if (c.lost >= 0) acpart::SetPart(p->animData, AnimBlockSize(p->animData), c.lost, acpart::kDestroyed);
        p->y = 20;
        p->pitch = p->roll = 0;
        p->speed = p->horizontalSpeed = 250;   // well below a hard landing
        p->vy = p->previousVelocity[1] = -150;
        p->flightFlags = 0;
        p->thinkDelay = 0;
        physics::ContactAndDamage(p);
        if (c.crashes) {
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 6);
            EXPECT_EQ(g_FlightModel.mode, FlightModel::kLocked);
            EXPECT_EQ(p->Movecode(), 1);
            EXPECT_EQ(g_BattleField.flightLog->level, 11);
        } else {
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 0);
            EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
            EXPECT_EQ(p->thinkDelay, 500);   // rolling after a soft touch-down
            EXPECT_NE(p->Movecode(), 1);
        }
    }
}

// Each way the player's flight ends puts one entry of its own at the head
// of the flight log, at the level the combat report's log prints as that
// event (11 crashed, 16 brought down, 15 landed at home), with the end
// reason it comes with. Brought down is told once, whatever hits follow.
TEST_F(GroundContactTest, EachEndOfThePlayersFlightIsLogged) {
    struct Case {
        const char* what;
        void (*end)(Aircraft* p, SectorGrid* grid);
        int32_t reason;
        uint8_t level;
    };
    const Case cases[] = {
        {"flown into the ground", [](Aircraft* p, SectorGrid*) {
             NoseIn(p);
             physics::ContactAndDamage(p);
         }, 6, 11},
        {"a wing shot away, then the tail", [](Aircraft* p, SectorGrid* grid) {
             g_TransientManager.SetPartDamage(p, grid, 0, acpart::kDestroyed);
             g_TransientManager.SetPartDamage(p, grid, 8, acpart::kDestroyed);
         }, 0, FlightLogEntry::kBroughtDown},
        {"the pilot killed", [](Aircraft* p, SectorGrid* grid) {
             g_TransientManager.PartDamageEffect(p, acpart::kPilot, acpart::kDestroyed, grid);
         }, 6, FlightLogEntry::kBroughtDown},
        {"stopped at home after a landing", [](Aircraft* p, SectorGrid*) {
             const Item* home = p->reference;
             p->x = home->x, p->z = home->z + 10000, p->y = 20;
             p->pitch = p->roll = 0;
             p->speed = p->horizontalSpeed = 0;
             p->vx = p->vy = p->vz = 0;
             p->previousVelocity[0] = p->previousVelocity[1] = p->previousVelocity[2] = 0;
             p->flightFlags = 0x80;   // rolling out on its wheels
             p->thinkDelay = 50;
             g_FlightModel.leftGround = true;
             g_FlightModel.flightStart = g_FrameTimer.totalTicks - 10000;
             g_FlightModel.lastLandingCheck = 0;
             physics::ContactAndDamage(p);
         }, 11, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->LoadMission(kPatrolMission);
        SetGlobal(kGlobalFlightEndReason, 0);
        Aircraft* p = g_FlightModel.player;
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->reference, nullptr);
        g_FlightModel.SetMode(FlightModel::kManual);
        const FlightLogEntry* before = g_BattleField.flightLog;
        c.end(p, &world->grid);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.reason);
        const FlightLogEntry* e = g_BattleField.flightLog;
        ASSERT_NE(e, before);
        EXPECT_EQ(e->next, before);   // one entry of its own
        EXPECT_EQ(e->level, c.level);
        EXPECT_EQ(e->kind, FlightLogEntry::kNoSide);
        EXPECT_EQ(e->timeStamp, static_cast<int32_t>(g_FrameTimer.totalTicks));
    }
}

// The player's aircraft meets the ground on a wing: rolled less than the
// vertical, or slow on its back, it tips over on to the wing; on its back
// at speed it crashes, as into the nose: the wreck is destroyed and lost,
// the flight ended crashed (a tip-over left the aircraft undestroyed and
// the pilot whole).
TEST_F(GroundContactTest, OnItsBackAtSpeedTheAircraftCrashes) {
    constexpr double kDegrees = 65536.0 / 360.0;
    constexpr double kMph = 4.47;
    struct Case {
        double roll, mph;
        bool crash;
    };
    const Case cases[] = {
        {180, 110, true},
        {120, 90, true},
        {180, 60, false},
        {-60, 110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rolled " << c.roll << " degrees at " << c.mph << " mph");
        world->LoadMission(kPatrolMission);
        SetGlobal(kGlobalFlightEndReason, 0);
        Aircraft* p = g_FlightModel.player;
        ASSERT_NE(p, nullptr);
        g_FlightModel.SetMode(FlightModel::kManual);
        p->y = -300;
        p->pitch = 0;
        p->roll = static_cast<uint16_t>(std::lround(c.roll * kDegrees));
        p->speed = static_cast<int16_t>(std::lround(c.mph * kMph));
        p->vy = p->previousVelocity[1] = -200;
        p->flightFlags = 0;
        physics::ContactAndDamage(p);
        EXPECT_EQ(p->Destroyed(), c.crash);
        EXPECT_EQ(p->Movecode(), c.crash ? movecode::kStopped : movecode::kTipOver);
        if (c.crash) {
            EXPECT_EQ(p->shape, 129);
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 6);
        }
        EXPECT_EQ(g_FlightModel.mode, FlightModel::kLocked);
    }
}

// A player brought down in the air (its fuel shot away: the aircraft is
// lost, the log tells it) who still puts it down and stops came down, at
// home or away: end reason 7, and the log tells no landing after it. A
// sound aircraft that stops away from home landed there.
TEST_F(GroundContactTest, APilotBroughtDownWhoStopsCameDown) {
    constexpr int kFuelPart = 20;
    constexpr int32_t kFarAway = 1000000;   // 10 km
    struct Case {
        const char* what;
        bool broughtDown;
        bool atHome;
        int32_t reason;
        uint8_t level;   // of the log's newest entry
    };
    const Case cases[] = {
        {"brought down, stopped at home", true, true, 7, FlightLogEntry::kBroughtDown},
        {"brought down, stopped away", true, false, 7, FlightLogEntry::kBroughtDown},
        {"landed away", false, false, 10, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world->LoadMission(kPatrolMission);
        SetGlobal(kGlobalFlightEndReason, 0);
        Aircraft* p = g_FlightModel.player;
        ASSERT_NE(p, nullptr);
        g_FlightModel.SetMode(FlightModel::kManual);
        if (c.broughtDown) g_TransientManager.SetPartDamage(p, &world->grid, kFuelPart, acpart::kDestroyed);
        const Item* home = p->reference;
        ASSERT_NE(home, nullptr);
        p->x = home->x + (c.atHome ? 0 : kFarAway), p->z = home->z + 10000, p->y = 20;
        p->pitch = p->roll = 0;
        p->speed = p->horizontalSpeed = 0;
        p->vx = p->vy = p->vz = 0;
        p->previousVelocity[0] = p->previousVelocity[1] = p->previousVelocity[2] = 0;
        p->flightFlags = 0x80;   // rolling out on its wheels
        p->thinkDelay = 50;
        g_FlightModel.leftGround = true;
        g_FlightModel.flightStart = g_FrameTimer.totalTicks - 10000;
        g_FlightModel.lastLandingCheck = 0;
        physics::ContactAndDamage(p);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.reason);
        ASSERT_NE(g_BattleField.flightLog, nullptr);
        EXPECT_EQ(g_BattleField.flightLog->level, c.level);
    }
}

}  // namespace
