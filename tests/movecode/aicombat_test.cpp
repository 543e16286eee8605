// Air combat: the control laws, the manoeuvre programmes of both executors,
// the tactic choice and gunnery, on aircraft built by hand over flat ground
// with the geometry set by placing them.
#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "H/settings.h"
#include "bfields/flightob.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "ai/msgai.h"
#include "movecode/aicombat.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "platform/soundout.h"
#include "support/random.h"
#include "3d/imagemap.h"
#include "support/dogfight.h"
#include "support/golden.h"
#include "support/random.h"
#include "support/simfix.h"
#include "support/simframe.h"  // after simfix.h, which brings the screen record
#include "support/simworld.h"

namespace aicombat_test {

using testsim::NewAircraft;

class CombatTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        g_BattleField.Reset();
        settings_ = g_Settings;
        g_Settings.optionSetA = 0;
        g_Settings.optionSetB = 0;
        g_FrameTimer.accelerateFlag = 0;
        flight_ = std::make_unique<Flight>(&grid, g_FrameTimer.totalTicks);
        g_FlightModel.grid = &grid;
        InitAirCombatModule();
    }
    void TearDown() override {
        DoneAirCombatModule();
        g_BattleField.Reset();
        flight_.reset();
        g_Settings = settings_;
        SimTest::TearDown();
    }
    // A fighter flying north at 200 and 100000 high, with the flight state
    // set from its attitude.
    Aircraft* Fighter(int32_t x = 0, int32_t y = 100000, int32_t z = 0, uint16_t heading = 0) {
        Aircraft* a = NewAircraft(grid, x, y, z, heading, 200);
        a->track = heading;
        a->morale = 200;
        a->skill = 8;
        g_FlightModel.HandOver(a);
        return a;
    }
    // Launcher slot `slot`'s rounds (slots 0 and 1 the guns, 2 the bomb
    // rack of the demo fighter).
    static int Rounds(Aircraft* a, int slot) {
        return ItemState(a).U16(anim::kFirstSlot + anim::kSlotSize * slot + anim::kSlotRounds);
    }
    static void SetRounds(Aircraft* a, int slot, uint16_t n) {
        ItemState(a).Set16(anim::kFirstSlot + anim::kSlotSize * slot + anim::kSlotRounds, n);
    }
    static int Bullets() {
        int n = 0;
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink) n += t->shape == 50;
        return n;
    }
    void Engage(Aircraft* a, Aircraft* t) {
        a->target = t;
        a->SetMovecode(55);
        to_ = RangeAndBearing(a, t->x, t->y, t->z);
    }

    Steering to_;  // the steering record of the fight's tick, as the last engagement measured it

    SectorGrid grid;
    std::unique_ptr<Flight> flight_;
    SettingsRecord settings_{};
};

// The control laws by case: sign and size for small and large errors, the
// gain forced to 1 near the stall, inverted flight, damping at its limits;
// an error near half a turn with a high gain deflects the right way.
TEST_F(CombatTest, ControlLawsTable) {
    struct Case {
        const char* what;
        int32_t wanted, path, lastError, gain;
        uint16_t bank, aoa;
        int16_t pitchRate;
        int32_t elevator;
    };
    const Case cases[] = {
        {"small climb pulls", 100, 0, 100, 1, 0, 0, 0, -228},
        {"small dive pushes", -100, 0, -100, 1, 0, 0, 0, 228},
        {"large error at full", 10923, 0, 10923, 1, 0, 0, 0, -25000},
        {"half turn, high gain, no wrap", 32000, 0, 32000, 8, 0, 0, 0, -25000},
        {"half turn down, high gain", -32000, 0, -32000, 8, 0, 0, 0, 25000},
        {"near the stall gain 1", 1000, 0, 1000, 8, 0, 2500, 0, -2288},
        {"near the stall, nose dropping keeps gain", 1000, 0, 1000, 8, 0, 2500, -5, -18309},
        {"inverted flips", 1000, 0, 1000, 1, 0x8000, 0, 0, 2288},
        {"damping within 1820", 1000, 0, 0, 1, 0, 0, 0, -2288 - 13736},
        {"damping beyond 1820 is full", 5000, 0, 0, 1, 0, 0, 0, -25000},
        {"damping against the error", 1000, 0, 2000, 1, 0, 0, 0, -2288 + 13736},
    };
    Aircraft* a = Fighter();
    for (const Case& c : cases) {
        a->flightPathPitch = static_cast<uint16_t>(c.path);
        a->lastPitchError = static_cast<int16_t>(c.lastError);
        a->bank = c.bank;
        a->angleOfAttack = c.aoa;
        a->rates[0] = c.pitchRate;
        ElevatorLaw(a, c.wanted, c.gain);
        EXPECT_EQ(a->elevator, c.elevator) << c.what;
        EXPECT_EQ(a->rawElevator, c.elevator) << c.what;
    }

    struct Roll {
        const char* what;
        int32_t wanted, gain;
        uint16_t bank;
        int16_t lastError;
        int32_t aileron;
    };
    const Roll rolls[] = {
        {"small right", 1024, 1, 0, 1024, 2047},
        {"small left", -1024, 1, 0, -1024, -2047},
        {"half turn, high gain, no wrap", 0x7F00, 6, 0, 0x7F00, 32767},
        {"half turn left", -0x7F00, 6, 0, -0x7F00, -32767},
        {"damping adds", 1024, 1, 0, 0, 2047 + 4095},
        {"damping beyond its reach is full", 1024, 8, 0, 0, 32767},
    };
    for (const Roll& r : rolls) {
        a->bank = r.bank;
        a->lastBankError = r.lastError;
        AileronLaw(a, r.wanted, r.gain);
        EXPECT_EQ(a->aileron, r.aileron) << r.what;
    }

    // The rudder slews by 3000 at most; the trim steps 240 and 120.
    a->rudderInput = 0;
    RudderSlew(a, 32767);
    EXPECT_EQ(a->rudderInput, 3000);
    RudderSlew(a, 4000);
    EXPECT_EQ(a->rudderInput, 4000);
    a->angleOfAttack = 1000;
    a->elevator = 24759;
    ElevatorTrim(a, 500);
    EXPECT_EQ(a->elevator, 24999);
    ElevatorTrim(a, 500);
    EXPECT_EQ(a->elevator, 24999);
    a->elevator = -24879;
    ElevatorTrim(a, 2000);
    EXPECT_EQ(a->elevator, -24999);
    ElevatorTrim(a, 2000);
    EXPECT_EQ(a->elevator, -24999);

    // The throttle's special values, and the kinematic 80.
    a->throttle = 0;
    SetThrottle(a, -100);
    EXPECT_EQ(a->throttle, 100);
    SetThrottle(a, -1);
    EXPECT_EQ(a->throttle, 0);
    SetThrottle(a, -1);
    EXPECT_EQ(a->throttle, 0);
    KinematicThrottle(a, -100);
    EXPECT_EQ(a->throttle, 80);
    KinematicThrottle(a, 100);
    EXPECT_EQ(a->throttle, 80);
}

// The bank table turns towards the wanted heading, steepest by the skill.
TEST_F(CombatTest, AiBankTurnsTowardsTheHeading) {
    Aircraft* a = Fighter();
    a->skill = 0;
    EXPECT_EQ(AiBankFor(a, 0), 0);
    EXPECT_EQ(AiBankFor(a, 2000), -5461);   // track right of the heading: bank left
    EXPECT_EQ(AiBankFor(a, -364), 909);
    a->skill = 15;
    EXPECT_EQ(AiBankFor(a, -32767), 12197 + 15 * 364 / 3);
    EXPECT_EQ(AiBankFor(a, static_cast<int16_t>(-32768)), 12743);
}

// Every programme of both executors ends by its timer or its condition,
// started level, banked, inverted and slow, against a target ahead.
TEST_F(CombatTest, EveryProgrammeEnds) {
    struct Start {
        const char* what;
        uint16_t roll;
        int16_t speed;
    };
    const Start starts[] = {{"level", 0, 200}, {"banked", 8192, 200}, {"inverted", 0x8000, 200}, {"slow", 0, 120}};
    for (bool kinematic : {false, true}) {
        const Programme* table = kinematic ? g_KinematicProgrammes : g_FullProgrammes;
        for (int n = 1; n < kManoeuvres; ++n) {
            if (table[n] == nullptr) continue;
            for (const Start& s : starts) {
                grid.DeleteAllItems();
                g_MovementLists.Clear();
                g_MovementLists.currentGrid = &grid;
                Aircraft* a = Fighter();
                Aircraft* t = Fighter(0, 100000, 20000);
                a->roll = a->bank = s.roll;
                a->speed = s.speed;
                g_FlightModel.HandOver(a);
                Engage(a, t);
                a->reference = t;  // home, for the flight
                if (kinematic) a->phase |= kKinematicPhase;
                SetManoeuvre(a, n);
                int calls = 0;
                while (ManoeuvreOf(a) == n || (n == 16 && ManoeuvreOf(a) == 11)) {
                    ASSERT_LT(++calls, 6000) << (kinematic ? "kinematic " : "full ") << n << " " << s.what;
                    table[ManoeuvreOf(a)](a, to_);
                    if (kinematic) {
                        a->heading = static_cast<uint16_t>(a->heading + TurnRate(a));
                        CombatSpeed(a, to_);
                        VelocityFromPath(a);
                        MoveItem(a);
                        AfterMove(a);
                    } else {
                        g_FlightModel.StepAircraft(a);
                    }
                    if (n == 1 && PhaseOf(a) == 0) break;  // the search starts again
                }
            }
        }
    }
}

// Each programme's first tick in each executor, flown level at 100000 with
// the target 20000 ahead on the same heading: the throttle it sets (-1: left
// as it was; the kinematic throttle stops at 80) and the timer running after
// the tick (0: none), which the tick may already have counted down by 3.
// Where the first phase is over at once (8, 18 and 29 of the full model, 20
// and 22: the target neither comes head-on nor lies below), the next phase's.
TEST_F(CombatTest, ProgrammesStartWithTheirThrottleAndTimer) {
    struct Case {
        int n;
        int full[2];
        int kinematic[2];
    };
    const Case cases[] = {
        {1, {100, 1500}, {80, 6000}}, {2, {100, 6000}, {80, 6000}}, {3, {100, 1000}, {80, 1500}},
        {4, {100, 1500}, {80, 1500}}, {5, {100, 1500}, {80, 1500}}, {6, {100, 1500}, {80, 1500}},
        {7, {100, 1500}, {80, 0}},    {8, {0, 200}, {0, 500}},      {9, {80, 2000}, {80, 2000}},
        {10, {-1, 1000}, {80, 1500}}, {11, {1, 1000}, {1, 600}},    {13, {100, 1000}, {80, 1000}},
        {15, {100, 2000}, {80, 2000}}, {16, {0, 1500}, {1, 600}},   {17, {100, 1000}, {80, 1000}},
        {18, {100, 3000}, {80, 1000}}, {19, {100, 0}, {80, 0}},    {20, {100, 1000}, {80, 1000}},
        {21, {100, 1500}, {80, 1500}}, {22, {100, 2000}, {80, 2000}}, {24, {100, 1000}, {80, 1000}},
        {25, {90, 2000}, {80, 2000}}, {26, {100, 800}, {80, 800}},  {27, {100, 200}, {80, 200}},
        {28, {100, 2000}, {80, 2000}}, {29, {100, 800}, {80, 1500}},
    };
    constexpr int16_t kUnset = 9;
    for (bool kinematic : {false, true}) {
        const Programme* table = kinematic ? g_KinematicProgrammes : g_FullProgrammes;
        for (const Case& c : cases) {
            grid.DeleteAllItems();
            g_MovementLists.Clear();
            g_MovementLists.currentGrid = &grid;
            Aircraft* a = Fighter();
            Engage(a, Fighter(0, 100000, 20000));
            a->throttle = 50;
            a->thinkDelay = kUnset;
            SetManoeuvre(a, c.n);
            table[c.n](a, to_);
            const int* want = kinematic ? c.kinematic : c.full;
            const std::string what = (kinematic ? "kinematic " : "full ") + std::to_string(c.n);
            EXPECT_EQ(a->throttle, want[0] < 0 ? 50 : want[0]) << what;
            if (want[1] == 0) {
                EXPECT_LE(a->thinkDelay, kUnset) << what;
            } else {
                EXPECT_TRUE(a->thinkDelay == want[1] || a->thinkDelay == want[1] - 3)
                    << what << ": " << a->thinkDelay;
            }
        }
    }
}

// The spin and its recovery bring the yaw rate within 249.
TEST_F(CombatTest, SpinRecoveryStopsTheYaw) {
    for (int n : {11, 16, 29}) {
        Aircraft* a = Fighter();
        a->rates[1] = n == 29 ? 900 : 0;
        a->rudderInput = 32767;
        SetManoeuvre(a, n);
        int calls = 0;
        bool levelled = false;
        while (ManoeuvreOf(a) != 0 && ++calls < 6000) {
            g_FullProgrammes[ManoeuvreOf(a)](a, to_);
            int phase = PhaseOf(a);
            if ((ManoeuvreOf(a) == 11 && phase == 4) || (ManoeuvreOf(a) == 29 && phase == 2)) {
                EXPECT_LE(std::abs(a->rates[1]), 249) << n;
                levelled = true;
            }
            g_FlightModel.StepAircraft(a);
        }
        EXPECT_LT(calls, 6000) << n;
        EXPECT_TRUE(levelled) << n;
    }
}

// A manoeuvre without a programme (14, 23, above 29) ends at once.
TEST_F(CombatTest, ManoeuvreWithoutProgrammeEnds) {
    for (int n : {14, 23, 30}) {
        Aircraft* a = Fighter();
        SetManoeuvre(a, n);
        a->phase |= kKinematicPhase;
        KinematicExecutor(a, to_);
        EXPECT_NE(ManoeuvreOf(a), n);
    }
}

// The choice by morale, skill and geometry.
TEST_F(CombatTest, ChooseManoeuvreTable) {
    struct Case {
        const char* what;
        uint8_t morale, skill, style;
        int32_t tx, tz;         // target position; we fly north from the origin
        uint16_t targetTrack;
        int expected;
        uint8_t flags;
    };
    const Case cases[] = {
        {"low morale levels off", 30, 8, 0, 0, 20000, 0, 9, 0},
        {"low skill levels off", 200, 2, 0, 0, 20000, 0, 9, 0},
        {"astern and heading at us: offensive", 200, 8, 0, 0, -20000, 0, -1, kAttacking},
        {"ahead: defensive", 200, 8, 0, 0, 20000, 0x8000, -1, kDefending},
        {"abeam, kind 1: zoom", 200, 8, 0, 20000, 0, 0, 28, 0},
        {"abeam, style 2: pursuit", 200, 8, 2, 20000, 0, 0, 6, 0},
    };
    for (const Case& c : cases) {
        Aircraft* a = Fighter();
        Aircraft* t = Fighter(c.tx, 100000, c.tz, c.targetTrack);
        a->morale = c.morale;
        a->skill = c.skill;
        a->manoeuvre = c.style;
        Engage(a, t);
        ChooseManoeuvre(a, to_);
        if (c.expected >= 0) {
            EXPECT_EQ(ManoeuvreOf(a), c.expected) << c.what;
        } else {
            EXPECT_NE(ManoeuvreOf(a), 0) << c.what;
        }
        EXPECT_EQ(a->formationFlags2 & (kAttacking | kDefending), c.flags) << c.what;
        EXPECT_EQ(AttackStyle(a), c.style) << c.what;
        // Computer aircraft fighting each other use the kinematic executor.
        EXPECT_NE(a->phase & kKinematicPhase, 0) << c.what;
    }
    // Middling morale draws among 16, 12, 25 and 5.
    for (int i = 0; i < 16; ++i) {
        Aircraft* a = Fighter();
        Engage(a, Fighter(0, 100000, 20000));
        a->morale = 60;
        ChooseManoeuvre(a, to_);
        int n = ManoeuvreOf(a);
        EXPECT_TRUE(n == 16 || n == 12 || n == 25 || n == 5) << n;
    }
}

// Breaking off: far away, badly damaged, the leader going home, low morale
// with the target astern; styles 2 and 3 stay.
TEST_F(CombatTest, BreakOffTable) {
    Aircraft* a = Fighter();
    Aircraft* t = Fighter(0, 100000, 260000);
    Engage(a, t);
    EXPECT_TRUE(BreakOffTest(a, to_)) << "beyond 250000";
    t->z = 20000;
    Engage(a, t);
    a->manoeuvre = 2;
    EXPECT_FALSE(BreakOffTest(a, to_)) << "style 2 stays";
    // The formation's leader going home takes it along; its element's
    // leader does not.
    Aircraft* leader = Fighter(0, 100000, -5000);
    SetManoeuvre(leader, 2);
    a->leader = leader;
    EXPECT_FALSE(BreakOffTest(a, to_)) << "element leader going home";
    a->leader = nullptr;
    a->formationLeader = leader;
    EXPECT_TRUE(BreakOffTest(a, to_)) << "formation leader going home";
    a->formationLeader = nullptr;
    t->z = -40000;
    Engage(a, t);
    a->morale = 100;
    EXPECT_TRUE(BreakOffTest(a, to_)) << "low morale, target astern";
    a->morale = 200;
    EXPECT_FALSE(BreakOffTest(a, to_));
    // Retreat far away drops the target and searches.
    t->z = 300000;
    Engage(a, t);
    Retreat(a, to_);
    EXPECT_EQ(ManoeuvreOf(a), 1);
    EXPECT_EQ(a->target, nullptr);
}

// A fight without the player: a pursuer of the same type behind a target
// that only levels off (skill below 3) and flies straight away from it
// comes within its guns' reach (200 m) in two minutes, from straight behind or
// off to one side; before, at the fight's one steady speed for both, it
// stayed 200-280 m behind for minutes and the squadron's leader chased on.
TEST_F(CombatTest, APursuerBehindATargetFlyingAwayComesWithinItsGunsReach) {
    struct Case {
        int32_t behind;  // cm
        int32_t aside;   // cm
    };
    const Case cases[] = {{28000, 0}, {66000, 0}, {90000, 15000}};
    constexpr int kTicks = 120 * 33;  // two minutes
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.behind << " behind, " << c.aside << " aside");
        Aircraft* a = Fighter(c.aside, 100000, 0, 0);
        Aircraft* b = Fighter(0, 100000, c.behind, 0);
        b->skill = 2;
        b->morale = 120;
        Engage(a, b);
        Engage(b, a);
        a->manoeuvre = 2;  // style 2: it stays in its fight by the other rules
        int32_t nearest = INT32_MAX;
        for (int tick = 0; tick < kTicks && a->target == b; ++tick) {
            MoveByMovecode(a, &grid);
            MoveByMovecode(b, &grid);
            nearest = std::min(nearest, RangeAndBearing(a, b->x, b->y, b->z).range);
        }
        EXPECT_LT(nearest, 20000) << "not come within its guns' reach; manoeuvre " << ManoeuvreOf(a);
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// A fight without the player that goes nowhere ends: two pilots of one
// skill turning after each other at one speed, 300-600 m apart, and a
// pursuer 1.5 km behind an enemy as fast as it that only levels off, each
// come to a burst of their guns or turn away from their enemy (manoeuvre
// 15) or leave it within two and a half minutes. Before, each pair circled
// or chased on for minutes without a shot, every choice a new pursuit.
TEST_F(CombatTest, AFightThatGoesNowhereComesToABurstOrABreak) {
    struct Case {
        const char* what;
        int32_t bx, bz;     // the second fighter's place (cm)
        uint16_t heading;   // and its heading
        int skillA, skillB;
        uint8_t moraleB;
    };
    const Case cases[] = {
        {"a circle 300 m across", 30000, 0, 0x8000, 5, 5, 189},
        {"a circle 600 m across", 60000, 0, 0x8000, 5, 5, 189},
        {"a circle of poor pilots", 45000, 0, 0x8000, 3, 3, 120},
        {"a chase 1.5 km behind", 0, 150000, 0, 5, 2, 120},
    };
    constexpr int kTicks = 150 * 33;  // two and a half minutes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At 40 m/s, as a fight's pursuit flies.
        auto fighter = [&](int32_t x, int32_t z, uint16_t heading) {
            Aircraft* f = NewAircraft(grid, x, 100000, z, heading, 400);
            f->track = heading;
            g_FlightModel.HandOver(f);
            return f;
        };
        Aircraft* a = fighter(0, 0, 0);
        Aircraft* b = fighter(c.bx, c.bz, c.heading);
        b->SetSide(2);
        a->morale = 189, a->skill = c.skillA;
        b->morale = c.moraleB, b->skill = c.skillB;
        for (Aircraft* x : {a, b}) g_ShapeInterpreter.NewAnimData(x, 0);
        const int loaded = Rounds(a, 0);
        KnownAircraftTable::Engage(a, b, false);
        KnownAircraftTable::Engage(b, a, false);
        bool fired = false, broke[2] = {false, false};
        for (int tick = 0; tick < kTicks && !fired; ++tick) {
            MoveByMovecode(a, &grid);
            MoveByMovecode(b, &grid);
            fired = Rounds(a, 0) < loaded || Rounds(b, 0) < loaded;
            for (int i = 0; i < 2; ++i) {
                const Aircraft* x = i == 0 ? a : b;
                broke[i] = broke[i] || ManoeuvreOf(x) == 15 || x->target == nullptr || x->Movecode() != 55;
            }
        }
        EXPECT_TRUE(fired || (broke[0] && broke[1]))
            << "no burst, and broke off: " << broke[0] << ", " << broke[1] << "; manoeuvres " << ManoeuvreOf(a) << ", "
            << ManoeuvreOf(b) << " " << RangeAndBearing(a, b->x, b->y, b->z).range / 100 << " m apart";
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// Offensive rules from their entries.
TEST_F(CombatTest, OffensiveRulesByEntry) {
    Aircraft* a = Fighter();
    Aircraft* t = Fighter(0, 100000, -10000);
    Engage(a, t);
    a->skill = 8;
    a->manoeuvre = 1;  // style 1
    EXPECT_TRUE(OffensiveTactic(a, 0, to_));
    EXPECT_EQ(ManoeuvreOf(a), 3) << "a: close and skilled";
    EXPECT_TRUE(OffensiveTactic(a, 2, to_));
    EXPECT_EQ(ManoeuvreOf(a), 7) << "b: high";
    a->y = 50000;
    EXPECT_TRUE(OffensiveTactic(a, 2, to_));
    EXPECT_EQ(ManoeuvreOf(a), 8) << "d after b and c fail";
    EXPECT_FALSE(OffensiveTactic(a, 9, to_));
    EXPECT_FALSE(OffensiveTactic(a, 12, to_));
    a->morale = 100;
    EXPECT_TRUE(OffensiveTactic(a, 6, to_));
    EXPECT_EQ(ManoeuvreOf(a), 12) << "f: close with low morale";
}

// Gunnery: nothing beyond 19999 or off the track; one volley every fifth
// call once aimed.
TEST_F(CombatTest, GunneryGatesAndVolleys) {
    Aircraft* a = Fighter();
    Aircraft* t = Fighter(0, 100000, 25000);
    Engage(a, t);
    a->gunDelay = 0;
    Gunnery(a, true);
    EXPECT_EQ(a->gunDelay, 0) << "beyond 19999";
    t->z = 10000;
    t->x = 8000;
    Gunnery(a, true);
    EXPECT_EQ(a->gunDelay, 0) << "off the track";
    t->x = 0;
    std::vector<int> delays;
    for (int i = 0; i < 6; ++i) {
        Gunnery(a, true);
        delays.push_back(a->gunDelay);
    }
    EXPECT_EQ(delays, (std::vector<int>{12, 9, 6, 3, 0, 12}));
}

// During time acceleration air combat moves nothing, and a searching
// aircraft leaves the fight.
TEST_F(CombatTest, AccelerationFreezesTheFight) {
    Aircraft* a = Fighter();
    Aircraft* t = Fighter(0, 100000, 20000);
    Engage(a, t);
    SetManoeuvre(a, 6);
    g_FrameTimer.accelerateFlag = 1;
    int32_t z = a->z;
    AirCombatMove(a, &grid);
    EXPECT_EQ(a->z, z);
    EXPECT_EQ(a->Movecode(), 55);
    SetManoeuvre(a, 1);
    AirCombatMove(a, &grid);
    EXPECT_EQ(a->Movecode(), 0);
    g_FrameTimer.accelerateFlag = 0;
}

// Two computer fighters fight each other kinematically, through the
// dispatcher, for a simulated minute without leaving the air.
TEST_F(CombatTest, ComputerDogfightStaysKinematic) {
    Aircraft* a = Fighter(0, 100000, 0, 0);
    Aircraft* b = Fighter(0, 100000, 15000, 0x8000);
    Engage(a, b);
    Engage(b, a);
    for (int tick = 0; tick < 1200; ++tick) {
        MoveByMovecode(a, &grid);
        MoveByMovecode(b, &grid);
        for (Aircraft* x : {a, b}) {
            if (x->Movecode() == 55) {
                EXPECT_NE(x->phase & kKinematicPhase, 0);
            }
        }
    }
    EXPECT_GT(a->y, 0);
    EXPECT_GT(b->y, 0);
}

// Movecode 11's draw mapping, and its fight against the next wingman: it
// starts levelling off, chooses by height and range, and counts its ranges.
TEST_F(CombatTest, FullModelCombatChoices) {
    struct Map {
        int drawn;
        int32_t speed;
        int manoeuvre;
    };
    const Map maps[] = {{3, 300, 3},   {6, 300, 4},   {14, 300, 4},  {30, 300, 4},  {13, 300, 19}, {21, 300, 19},
                        {22, 300, 19}, {15, 300, 18}, {16, 300, 18}, {17, 300, 10}, {20, 300, 10}, {23, 300, 3},
                        {25, 300, 3},  {18, 446, 9},  {18, 447, 18}, {12, 300, 12}, {9, 300, 9}};
    for (const Map& m : maps) EXPECT_EQ(CombatDrawManoeuvre(m.drawn, m.speed), m.manoeuvre) << m.drawn;

    Aircraft* a = Fighter(0, 50000, 0);
    Aircraft* w = Fighter(0, 50000, 40000);
    a->nextWingman = w;
    a->SetMovecode(11);
    g_CombatStatistics = {};
    MoveByMovecode(a, &grid);
    EXPECT_EQ(a->target, w);
    EXPECT_EQ(ManoeuvreOf(a), 9);
    EXPECT_LE(a->throttle, 80);
    EXPECT_EQ(g_CombatStatistics.count, 1);
    EXPECT_EQ(g_CombatStatistics.rangeSum, 40000);
    int calls = 0;
    while (ManoeuvreOf(a) == 9 && ++calls < 2000) MoveByMovecode(a, &grid);
    EXPECT_EQ(ManoeuvreOf(a), 31) << "low down it climbs";
    EXPECT_EQ(a->Movecode(), 11);

    // Without a wingman it follows its route.
    Aircraft* b = Fighter(0, 50000, 0);
    b->SetMovecode(11);
    MoveByMovecode(b, &grid);
    EXPECT_EQ(b->target, nullptr);
    EXPECT_EQ(ManoeuvreOf(b), 0);
}

// An aircraft flown by the full flight model in a fight moves out of its
// sector: its mover says so, and the dispatcher re-links it into the new
// sector (else it stays listed where it was and a later move is fatal).
TEST_F(CombatTest, AFullModelFighterCrossingIntoAnotherSectorIsRelinked) {
    constexpr int32_t kEdge = 1 << SectorGrid::kSectorShift;
    for (int movecode : {11, 55}) {
        SCOPED_TRACE(movecode);
        Aircraft* a = Fighter(kEdge - 200, 100000, kEdge - 200);
        Aircraft* w = Fighter(kEdge + 30000, 100000, kEdge + 30000);
        a->nextWingman = w;
        if (movecode == 55) a->target = w;
        a->SetMovecode(movecode);
        const int32_t start = SectorGrid::SectorOf(a);
        int ticks = 0;
        while (SectorGrid::SectorOf(a) == start && ++ticks < 3000) {
            a->SetMoved(false);
            MoveByMovecode(a, &grid);
        }
        ASSERT_NE(SectorGrid::SectorOf(a), start) << "it never left its sector";
        EXPECT_TRUE(a->Moved());
        a->SetMovecode(0);
        w->SetMovecode(0);
    }
}

// Defensive rules from their entries.
TEST_F(CombatTest, DefensiveRulesByEntry) {
    struct Case {
        const char* what;
        int entry;
        uint8_t skill, style;
        int32_t ty, tz;
        uint16_t targetTrack, targetWing;
        int expected;  // -1: no rule holds
    };
    const Case cases[] = {
        {"b: head-on, style 1", 2, 8, 1, 100000, 20000, 0x8000, 0, 20},
        {"b: not for style 0", 2, 8, 0, 100000, 20000, 0x8000, 0, -1},
        {"c: target's wing near the stall", 3, 8, 2, 100000, 20000, 0, 3000, 21},
        {"d: far above the target", 4, 8, 0, 60000, 20000, 0, 0, 22},
        {"f: behind a target going away", 6, 8, 0, 100000, 30000, 0, 0, 27},
        {"f: not for a skilled pilot", 6, 9, 0, 100000, 30000, 0, 0, -1},
        {"entries above 6 try nothing", 7, 8, 1, 100000, 20000, 0x8000, 0, -1},
    };
    for (const Case& c : cases) {
        Aircraft* a = Fighter();
        Aircraft* t = Fighter(0, c.ty, c.tz, c.targetTrack);
        t->wingAngles[0] = c.targetWing;
        a->skill = c.skill;
        a->manoeuvre = c.style;
        Engage(a, t);
        bool chose = DefensiveTactic(a, c.entry, to_);
        EXPECT_EQ(chose, c.expected >= 0) << c.what;
        EXPECT_EQ(ManoeuvreOf(a), c.expected >= 0 ? c.expected : 0) << c.what;
    }
}

// A type without air-combat ability fights by range and skill alone,
// always kinematically; out of range it leaves the fight.
TEST_F(CombatTest, SimpleCombatByRangeAndSkill) {
    static ItemType plain = ItemTypeOf(0);
    plain.airCombatKind = 0;
    struct Case {
        int32_t range;
        uint8_t skill;
        int expected;
    };
    const Case cases[] = {{10000, 12, 6}, {10000, 5, 5}, {10000, 8, 4}, {30000, 8, 12}, {30000, 9, 24}, {60000, 8, 0}};
    for (const Case& c : cases) {
        Aircraft* a = Fighter();
        a->itemType = &plain;
        a->skill = c.skill;
        Engage(a, Fighter(0, 100000, c.range));
        AirCombatMove(a, &grid);
        EXPECT_EQ(ManoeuvreOf(a), c.expected) << c.range << " " << int{c.skill};
        EXPECT_NE(a->phase & kKinematicPhase, 0);
        EXPECT_EQ(a->Movecode(), c.expected == 0 ? 0 : 55) << c.range;
    }
}

// The head-on pass breaks away close in.
TEST_F(CombatTest, HeadOnPassBreaksCloseIn) {
    for (bool kinematic : {false, true}) {
        Aircraft* a = Fighter();
        Aircraft* t = Fighter(0, 100000, 7000, 0x8000);
        Engage(a, t);
        if (kinematic) a->phase |= kKinematicPhase;
        SetManoeuvre(a, 20);
        (kinematic ? g_KinematicProgrammes : g_FullProgrammes)[20](a, to_);
        EXPECT_EQ(PhaseOf(a), 2) << kinematic;
        EXPECT_EQ(a->wantedHeading, 21845) << kinematic;
    }
}

// The dive attack dives at a target far below and pursues it once close.
TEST_F(CombatTest, DiveAttackDivesThenPursues) {
    Aircraft* a = Fighter();
    Aircraft* t = Fighter(0, 50000, 60000);
    Engage(a, t);
    a->phase |= kKinematicPhase;
    SetManoeuvre(a, 22);
    for (int i = 0; i < 50; ++i) KinematicExecutor(a, to_);
    EXPECT_EQ(ManoeuvreOf(a), 22);
    EXPECT_EQ(PhaseOf(a), 1);
    EXPECT_LT(static_cast<int16_t>(a->flightPathPitch), -1000);
    t->y = a->y;
    t->z = a->z + 20000;
    KinematicExecutor(a, to_);
    EXPECT_EQ(PhaseOf(a), 2);
}

// A leader going home with no one left fighting takes its formation out of
// the fight.
TEST_F(CombatTest, GoingHomeDisengagesTheFormation) {
    Aircraft* a = Fighter();
    Aircraft* w = Fighter(0, 100000, -2000);
    a->nextWingman = w;
    w->leader = a;
    for (Aircraft* x : {a, w}) {
        Engage(x, Fighter(0, 100000, 300000));
        x->phase |= kKinematicPhase;
        SetManoeuvre(x, 2);
    }
    int calls = 0;
    while (a->Movecode() == 55 && ++calls < 5000) {
        KinematicExecutor(a, to_);
        KinematicExecutor(w, to_);
    }
    EXPECT_EQ(a->Movecode(), 0);
    EXPECT_EQ(w->Movecode(), 0);
    EXPECT_EQ(ManoeuvreOf(w), 0);
}

// A member of a formation going home keeps its height against the
// formation's leader while that leader fights on; a formation leader back
// on its route has left the fight for its formation, and the member leaves
// it too (it went home that way for ever, its route never going on).
TEST_F(CombatTest, AMemberGoingHomeLeavesWithItsFormationLeader) {
    Aircraft* lead = Fighter();
    Aircraft* member = Fighter(0, 100000, -140000);
    member->formationLeader = lead;
    Engage(lead, Fighter(0, 100000, 300000));
    member->SetMovecode(55);
    member->target = nullptr;
    SetManoeuvre(member, 2);
    member->phase = static_cast<uint8_t>(2 | kKinematicPhase);   // past the climb away
    member->thinkDelay = 0;
    KinematicExecutor(member, to_);
    EXPECT_EQ(member->Movecode(), 55);
    EXPECT_EQ(ManoeuvreOf(member), 2);
    lead->SetMovecode(0);
    KinematicExecutor(member, to_);
    EXPECT_EQ(member->Movecode(), 0);
    EXPECT_EQ(ManoeuvreOf(member), 0);
}

// The player's aircraft keeps the air-combat movecode after a fight (no
// programme of the computer's runs it): it holds its formation's leader in
// the fight only while it has a target. Before, a leader whose wingman was
// the player searched on and climbed over the player for good, and the
// flight never went on with its route.
TEST_F(CombatTest, ThePlayersAircraftHoldsItsLeaderInTheFightOnlyWithATarget) {
    struct Case {
        bool playerHasTarget;
        bool leaderStays;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        Aircraft* a = Fighter(0, 100000, 40000 * (c.playerHasTarget ? 1 : 2));
        Aircraft* p = Fighter(0, 100000, a->z - 2000);
        a->nextWingman = p;
        p->leader = a;
        Engage(a, Fighter(0, 100000, 300000));
        a->phase |= kKinematicPhase;
        SetManoeuvre(a, 2);
        p->SetMovecode(55);
        p->target = c.playerHasTarget ? Fighter(0, 100000, a->z + 5000) : nullptr;
        g_FlightModel.player = p;
        int calls = 0;
        while (a->Movecode() == 55 && ++calls < 5000) KinematicExecutor(a, to_);
        EXPECT_EQ(a->Movecode() == 55, c.leaderStays) << c.playerHasTarget;
        g_FlightModel.player = nullptr;
    }
}

// No aircraft engages itself: one of a formation whose leader turned on a
// friend of the same formation (a friend's hit, one time in sixteen) is no
// target of its own, nor is an aircraft hit by its own fire. An aircraft
// that was its own target flew on straight in air combat for good.
TEST_F(CombatTest, NoAircraftEngagesItself) {
    Aircraft* a = Fighter();
    a->SetSide(1);
    KnownAircraftTable::Engage(a, a);
    EXPECT_EQ(a->target, nullptr);
    EXPECT_NE(a->Movecode(), 55);
    testrandom::SetNextDraws({0});
    KnownAircraftTable::ReactToHit(a, a);
    EXPECT_EQ(a->target, nullptr);
    EXPECT_NE(a->Movecode(), 55);
}

}  // namespace

namespace aicombat_test {

// Guns loaded as a mission loads them: each gun launcher with rounds fires
// one bullet a volley and loses a round, the bomb rack is no gun, the
// target hears it is under fire; a gun run dry fires no more and breaks
// the fight off at the next choice, while an empty bomb rack does not.
TEST_F(CombatTest, GunsFromTheLaunchersAndBreakOffWhenDry) {
    Aircraft* a = Fighter();
    Aircraft* t = Fighter(0, 100000, 10000);
    t->SetSide(2);
    g_ShapeInterpreter.NewAnimData(a, 0);
    const int full = Rounds(a, 0);
    ASSERT_GT(full, 1);
    ASSERT_EQ(Rounds(a, 1), full);
    EXPECT_EQ(Rounds(a, 2), 0) << "no bombs";
    Engage(a, t);
    EXPECT_FALSE(BreakOffTest(a, to_)) << "an empty bomb rack is no dry gun";
    const int base = Bullets();

    a->gunDelay = 0;
    FireGuns(a);
    EXPECT_EQ(Bullets() - base, 2);
    EXPECT_EQ(Rounds(a, 0), full - 1);
    EXPECT_EQ(Rounds(a, 1), full - 1);
    EXPECT_EQ(a->gunDelay, 12);
    EXPECT_EQ(t->target, a) << "the target turns on its attacker";
    FireGuns(a);
    EXPECT_EQ(Bullets() - base, 2) << "the gun delay holds the next volley";

    SetRounds(a, 0, 0);
    a->gunDelay = 0;
    FireGuns(a);
    EXPECT_EQ(Bullets() - base, 3) << "only the gun with rounds fires";
    EXPECT_EQ(Rounds(a, 0), 0);
    EXPECT_EQ(Rounds(a, 1), full - 2);
    EXPECT_TRUE(BreakOffTest(a, to_));
    // The next choice breaks off: flags cleared, the retreat's manoeuvre.
    a->formationFlags2 = kAttacking;
    ChooseManoeuvre(a, to_);
    EXPECT_EQ(a->formationFlags2 & (kAttacking | kDefending), 0);
    EXPECT_EQ(ManoeuvreOf(a), 15) << "a keen pilot not faced turns away";
}

// The tunes of the fight against the player, heard through the sound kit:
// the defending, attacking and neutral layers on a change of the flags and
// nothing without one; the spin's stinger, the flight's phrase and the aim
// stinger; nothing at all when the target is another computer aircraft.
TEST_F(CombatTest, TunesWhenThePlayerIsTheTarget) {
    struct Sound {
        platform::RecordingSink sink;
        Sound() {
            platform::SetSoundSink(&sink);
            InitSoundModule();
            g_SoundManager.Init();
        }
        ~Sound() {
            SetPlayerAircraft(nullptr);
            DoneSoundModule();
            platform::SetSoundSink(nullptr);
        }
    } sound;
    ASSERT_NE(g_Sound.music, nullptr);
    Aircraft* player = Fighter(0, 100000, 20000, 0x8000);
    SetPlayerAircraft(player);
    Aircraft* a = Fighter();
    Engage(a, player);

    ChooseManoeuvre(a, to_);  // ahead, heading at us: defending
    EXPECT_EQ(a->formationFlags2 & (kAttacking | kDefending), kDefending);
    EXPECT_EQ(g_Music.currentSlot, 1) << "0x7302";
    g_Music.flags = 0;
    ChooseManoeuvre(a, to_);
    EXPECT_EQ(g_Music.flags & MusicState::kChange, 0) << "no change, no tune";

    player->z = -20000;  // astern, heading at us: attacking
    player->heading = player->track = 0;
    Engage(a, player);
    ChooseManoeuvre(a, to_);
    EXPECT_EQ(a->formationFlags2 & (kAttacking | kDefending), kAttacking);
    EXPECT_EQ(g_Music.currentSlot, 2) << "0x7303";

    player->z = 0, player->x = 20000;  // abeam, style 2: neither
    a->manoeuvre = 2;
    Engage(a, player);
    ChooseManoeuvre(a, to_);
    EXPECT_EQ(a->formationFlags2 & (kAttacking | kDefending), 0);
    EXPECT_EQ(g_Music.currentSlot, 3) << "0x7304";

    // Rule e: low, close, damaged or unskilled, by the draws: the spin.
    player->x = 0, player->z = -8000;
    a->y = 70000, player->y = 70000;
    a->skill = 4;
    Engage(a, player);
    testrandom::SetNextDraws({1});
    ASSERT_TRUE(OffensiveTactic(a, 5, to_));
    EXPECT_EQ(ManoeuvreOf(a), 11);
    EXPECT_EQ(g_Music.pendingSlot, 5) << "0x7306";
    // Rule f: close with low morale: flee, with the flight's phrase.
    a->morale = 100;
    ASSERT_TRUE(OffensiveTactic(a, 6, to_));
    EXPECT_EQ(ManoeuvreOf(a), 12);
    EXPECT_NE(g_Music.flags & MusicState::kPhrasePending, 0) << "phrase 3 queued";
    // Gunnery in range but off the aim: the aim stinger.
    g_Music.pendingSlot = -1;
    player->x = 3000, player->z = 10000;
    Engage(a, player);
    Gunnery(a, true);
    EXPECT_EQ(g_Music.pendingSlot, 6) << "0x7307";

    // Another computer aircraft as the target: no tune.
    Aircraft* other = Fighter(0, 100000, 20000, 0x8000);
    Aircraft* b = Fighter();
    Engage(b, other);
    g_Music.flags = 0;
    ChooseManoeuvre(b, to_);
    EXPECT_EQ(b->formationFlags2 & (kAttacking | kDefending), kDefending);
    EXPECT_EQ(g_Music.flags & MusicState::kChange, 0);
}

// Movecode 11's close-in draw in eleven bands: the lowest gives 4, the
// others 3 + the band; a run draws through the generator.
TEST_F(CombatTest, FullModelCombatDrawBands) {
    struct Band {
        uint16_t word;
        int drawn;
    };
    const Band bands[] = {{0, 4},     {5957, 4},  {5958, 4},  {11915, 4},  {11916, 5},
                          {17873, 5}, {17874, 6}, {32768, 8}, {59578, 12}, {59579, 13}, {65535, 13}};
    for (const Band& b : bands) EXPECT_EQ(CombatDrawNumber(b.word), b.drawn) << b.word;
    int count[14] = {};
    for (int w = 0; w < 65536; ++w) ++count[CombatDrawNumber(static_cast<uint16_t>(w))];
    EXPECT_EQ(count[3], 0);
    EXPECT_GT(count[4], count[5] + count[5] / 2) << "4 takes the lowest band and its own";

    // Close in, high and fast: the draw decides (16-bit word 0 -> 4).
    Aircraft* a = Fighter(0, 100000, 0);
    Aircraft* w = Fighter(0, 100000, 5000);
    a->nextWingman = w;
    a->SetMovecode(11);
    SetManoeuvre(a, 9);
    SetPhase(a, 1);
    a->thinkDelay = 3;
    testrandom::SetNextDraws({0, 0, 0, 0});
    MoveByMovecode(a, &grid);
    EXPECT_EQ(ManoeuvreOf(a), 4);
}

}  // namespace

namespace aicombat_test {

using DogfightTest = testsim::SimTest;

// The demo's enemy pair against the player's flight for a simulated
// minute: a head-on pass, the guns, the pursuits; the per-second log of
// every fighter and the world's checksum is its golden record.
TEST_F(DogfightTest, MinuteMatchesItsRecord) {
    InitAirCombatModule();
    testsim::Dogfight fight(*world);
    ASSERT_TRUE(fight.Start());
    auto rounds = [&] {
        int sum = 0;
        for (uint16_t uid : fight.fighters)
            if (Aircraft* a = testsim::SimWorld::AircraftByUid(uid)) sum += ItemState(a).U16(anim::kFirstSlot + anim::kSlotRounds);
        return sum;
    };
    const int loaded = rounds();
    fight.Run(testsim::kDogfightSeconds);
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
    EXPECT_LT(rounds(), loaded) << "shots were fired";
    CheckGolden("dogfight", fight.log);
}

}  // namespace

namespace aicombat_test {

// The dogfight seen: ten seconds of the same fight over the streamed demo
// region, then the view from behind and above the first enemy fighter.
TEST_F(DogfightTest, ChaseView) {
    InitImageMapModule();
    InitAirCombatModule();
    const FrameTimer savedTimer = g_FrameTimer;
    g_ShapeInterpreter.ticks = 0;
    world->landscape = true;
    testsim::Dogfight fight(*world);
    ASSERT_TRUE(fight.Start());
    world->Start3D();
    {
        testsim::SimFrame frame(*world);
        fight.Run(10);
        Aircraft* e = testsim::SimWorld::AircraftByUid(testsim::kEnemyPair[0]);
        ASSERT_NE(e, nullptr);
        const SinCosPair h = Maths::SinCos(e->heading);
        testsim::FixView(e->x - (3000 * h.sin >> 15), e->y + 600, e->z - (3000 * h.cos >> 15), e->heading, -0x0300);
        frame.Draw(253);
        testgolden::CheckImage(frame.Image(), "dogfight_chase", BRV_SOURCE_DIR "/tests/movecode/golden", "images.txt");
        EXPECT_LT(frame.Count(253), 200) << "the frame left the window unpainted";
    }
    world->Stop3D();
    testsim::EndFrameRun(savedTimer);
}

}  // namespace
