// The flight model's physics step, ground contact and the player's
// controls, on aircraft built by hand over flat ground.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "3d/3dcom.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/settings.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "movecode/physstep.h"
#include "movecode/playctl.h"
#include "support/simfix.h"
#include "support/simworld.h"

namespace {

using testsim::NewAircraft;

class PhysicsTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (g_KeyboardHandler == nullptr) {
            InitKeyboardModule();
            ownKeyboard_ = true;
        }
        g_BattleField.Reset();
        settings_ = g_Settings;
        g_Settings.optionSetA = 0;
        g_Settings.optionSetB = 0;
        g_FrameTimer.accelerateFlag = 0;
        endReason_ = GetGlobal(kGlobalFlightEndReason);
        SetGlobal(kGlobalFlightEndReason, 0);
        g_MovementLists.currentGrid = &grid;
        g_ControlRamps = kStartingRamps;
    }
    void TearDown() override {
        g_FlightModel.ClearPlayer();
        g_BattleField.Reset();
        grid.DeleteAllItems();
        g_MovementLists.currentGrid = nullptr;
        g_Settings = settings_;
        SetGlobal(kGlobalFlightEndReason, endReason_);
        g_ControlRamps = kStartingRamps;
        if (ownKeyboard_) DoneKeyboardModule();
        SimTest::TearDown();
    }

    // The player's aircraft flown by the player, level at speed and height.
    Aircraft* Player(int32_t y, int16_t speed, int type = 0) {
        Aircraft* a = NewAircraft(grid, 0, y, 0, 0, speed);
        a->itemType = &ItemTypeOf(type);
        a->throttle = 100;
        g_FlightModel.grid = &grid;
        g_FlightModel.SetPlayer(a, true);
        g_FlightModel.FuelAndWeight(a);
        return a;
    }
    // A world tick of the flight model; `keys` are held through it.
    void Tick(std::initializer_list<int> keys = {}) {
        for (int k : keys) Press(k);
        g_FlightModel.Tick();
        for (int k : keys) Release(k);
    }
    static void Press(int key) {
        g_KeyboardHandler->SetKeyCode(key, true, true);
    }
    static void Release(int key) {
        g_KeyboardHandler->SetKeyCode(key, false, false);
    }
    static void SetPart(Aircraft* a, int bit, uint8_t state) {
        acpart::SetPart(a->animData, AnimBlockSize(a->animData), bit, state);
    }
    static uint8_t Part(Aircraft* a, int bit) { return acpart::GetPart(a->animData, AnimBlockSize(a->animData), bit); }

    SectorGrid grid;
    SettingsRecord settings_{};
    int32_t endReason_ = 0;
    bool ownKeyboard_ = false;
};

// The helpers against their formulas: deflection ends (45 degrees stops at
// the table's last entry), folding, and a surface's lift coefficient
// peaking, falling beyond the stall and never past +-140.
TEST_F(PhysicsTest, Helpers) {
    using physics::DeflectionCoefficient;
    using physics::Surface;
    EXPECT_EQ(DeflectionCoefficient(0, Surface::kRudder), 0);
    EXPECT_EQ(DeflectionCoefficient(32767, Surface::kRudder), 190);   // 45 degrees: the last entry
    EXPECT_EQ(DeflectionCoefficient(-32767, Surface::kRudder), -190);
    EXPECT_EQ(DeflectionCoefficient(32767, Surface::kElevator), 50 + (17 - 15) * 30 / 5 - 8);  // 17 degrees
    EXPECT_EQ(DeflectionCoefficient(-32767, Surface::kElevator), -190 - 8);
    EXPECT_EQ(physics::Fold(0x4000), 0x4000);
    EXPECT_EQ(physics::Fold(0x4001), 0x3FFF);  // seen from behind
    EXPECT_EQ(physics::Fold(0x6000), 0x2000);
    EXPECT_EQ(physics::Fold(0xA000), -0x2000);
    Aircraft* a = Player(200000, 490);
    int32_t best = -1000, at = 0;
    for (int32_t angle = -0x4000; angle <= 0x4000; angle += 91) {
        int32_t c = physics::LiftCoefficient(a, 0, angle);
        EXPECT_LE(std::abs(c), 140) << angle;
        if (c > best) best = c, at = angle;
    }
    EXPECT_GT(at, 0);
    EXPECT_LT(physics::LiftCoefficient(a, 0, 8000), best);
    EXPECT_GT(physics::LiftCoefficient(a, 32767, 0), physics::LiftCoefficient(a, 0, 0));
    // Tables read within their ends: the thrust curve carries on straight.
    int16_t table[3] = {0, 10, 30};
    EXPECT_EQ(physics::Interpolate(table, 3, 5, 10), 5);
    EXPECT_EQ(physics::Interpolate(table, 3, 25, 10), 40);
    EXPECT_EQ(physics::Interpolate(table, 3, -10, 10), -10);
}

// Wing lift rises to the stall angle 2731 and falls beyond; the cap holds
// the curve there unless option bit 6 lifts it.
TEST_F(PhysicsTest, WingLiftPeaksAtTheStall) {
    Aircraft* a = Player(200000, 490);
    physics::AirData(a);
    int32_t atStall = physics::WingLift(a, 2731, 4900);
    EXPECT_GT(atStall, physics::WingLift(a, 1820, 4900));
    EXPECT_EQ(physics::WingLift(a, 4000, 4900), atStall);  // capped
    g_Settings.optionSetA = 0x40;
    EXPECT_LT(physics::WingLift(a, 4000, 4900), atStall);
    EXPECT_LT(physics::WingLift(a, -2731, 4900), 0);
}

// Full throttle holds the aircraft higher than throttle 0, which glides
// down; neither leaves the air in ten seconds from 3 km.
TEST_F(PhysicsTest, ThrottleClimbsAndGlides) {
    auto fly = [&](uint8_t throttle) {
        Aircraft* a = Player(300000, 490);
        a->throttle = a->steadyThrottle = throttle;
        for (int i = 0; i < 330; ++i) Tick();
        int32_t y = a->y;
        EXPECT_GT(y, 0);
        g_FlightModel.ClearPlayer();
        return y;
    };
    int32_t full = fly(100), idle = fly(0);
    EXPECT_LT(idle, 300000);
    EXPECT_GT(full, idle);
}

// The yaw rate never passes 4000 while pitch and roll may reach 6284; a
// pitch through the vertical turns heading and bank by half a turn.
TEST_F(PhysicsTest, RatesAndTheVertical) {
    Aircraft* a = Player(300000, 490);
    a->rates[1] = 6000;
    a->rudderInput = 32767;
    physics::AirData(a);
    physics::AngularRates(a);
    EXPECT_LE(std::abs(a->rates[1]), 4000);
    a->pitch = 0x3F00;
    a->heading = 0x1000;
    a->bank = 0;
    a->rates[0] = 6284;
    a->rates[1] = a->rates[2] = 0;
    physics::RotateAttitude(a);
    EXPECT_LT(static_cast<int16_t>(a->pitch), 0x4000);
    EXPECT_GT(static_cast<int16_t>(a->pitch), 0x3000);
    EXPECT_NEAR(static_cast<int16_t>(a->heading - 0x9000), 0, 64);
    EXPECT_NEAR(static_cast<int16_t>(a->bank - 0x8000), 0, 64);
}

// The tail gone: its forces stay those of the aircraft's own last step,
// whatever another aircraft's step leaves in the shared working values.
TEST_F(PhysicsTest, LostTailKeepsItsOwnForces) {
    Aircraft* a = Player(300000, 490);
    a->elevator = 20000;
    for (int i = 0; i < 3; ++i) Tick();
    int32_t kept = a->keptTail[0];
    SetPart(a, 8, acpart::kDestroyed);  // the tail: part 4
    Aircraft* other = NewAircraft(grid, 900000, 300000, 0, 0, 300);
    other->elevator = -32767;
    g_FlightModel.FuelAndWeight(other);
    physics::PhysicsStep(other);
    EXPECT_NE(g_FlightModel.work.tailLift, kept);
    Tick();
    EXPECT_EQ(a->keptTail[0], kept);
    EXPECT_EQ(g_FlightModel.work.tailLift, kept);
}

// At rest on the ground with the engine idle the aircraft never rolls
// backwards.
TEST_F(PhysicsTest, NoRollingBackwardsAtRest) {
    Aircraft* a = Player(0, 0);
    a->throttle = a->steadyThrottle = 0;
    a->flightFlags = 0x80;
    for (int i = 0; i < 50; ++i) {
        Tick();
        EXPECT_GE(a->speed, 0);
        EXPECT_GE(a->airspeed100, 0);
    }
    EXPECT_EQ(a->z, 0);
}

// Past the never-exceed speed in a dive the outer wing panels (bit
// positions 6 and 2) fail; above the dive limit the thrust adds nothing.
TEST_F(PhysicsTest, OverSpeed) {
    Aircraft* a = Player(300000, 830);
    a->pitch = a->flightPathPitch = static_cast<uint16_t>(0x10000 - 0x3000);
    physics::AirData(a);
    physics::Thrust(a);
    physics::Wings(a);
    g_FlightModel.work.totalDrag = 0;
    int32_t before = a->airspeed100 = 83000;
    physics::FlightPath(a);
    EXPECT_EQ(Part(a, 6), acpart::kDestroyed);
    EXPECT_EQ(Part(a, 2), acpart::kDestroyed);
    EXPECT_GE(a->airspeed100, before);  // gravity still pulls
    g_Settings.optionSetA = 0x02;       // easy flight: no failure
    Aircraft* b = Player(300000, 830);
    physics::AirData(b);
    physics::FlightPath(b);
    EXPECT_EQ(Part(b, 6), acpart::kIntact);
}

// Held keys against the ramps: the Left arrow's starting ramp and the one
// of setting 3; both elevator keys give the negative ramp, and Up goes on at
// its third step when Down is released; no key: 0.
TEST_F(PhysicsTest, KeyRamps) {
    using namespace flightkey;
    Aircraft* a = Player(300000, 490);
    g_FlightModel.mode = FlightModel::kComputer;  // the controls alone, no physics
    struct Case {
        const char* what;
        int response;                       // -1: the starting ramps
        std::vector<std::vector<int>> held;  // keys held, tick by tick
        int16_t Aircraft::*control;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {"left arrow", -1, {{kAileronLeft}, {kAileronLeft}, {kAileronLeft}, {kAileronLeft}, {}},
         &Aircraft::aileron, {-3448, -20688, -25860, -25860, 0}},
        {"left arrow at 3", 3, {{kAileronLeft}, {kAileronLeft}, {kAileronLeft}},
         &Aircraft::aileron, {-17240, -20688, -32767}},
        {"right arrow", -1, {{kAileronRight}, {kAileronRight}}, &Aircraft::aileron, {3448, 20688}},
        {"both elevator keys", -1, {{kElevatorUp, kElevatorDown}, {kElevatorUp, kElevatorDown}},
         &Aircraft::elevator, {-17550, -20475}},
        {"up, then down too, then up alone", -1,
         {{kElevatorUp}, {kElevatorUp}, {kElevatorUp}, {kElevatorUp, kElevatorDown}, {kElevatorUp}},
         &Aircraft::elevator, {17550, 23400, 28080, -17550, 28080}},
        {"rudder", -1, {{kRudderRight}, {kRudderRight}, {kRudderRight}, {kRudderLeft}}, &Aircraft::rudderInput,
         {8000, 16000, 32767, -8000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_ControlRamps = c.response < 0 ? kStartingRamps : kResponseRows[c.response];
        for (int16_t& h : g_FlightModel.keyHolds) h = 0;
        for (size_t t = 0; t < c.held.size(); ++t) {
            for (int k : c.held[t]) g_KeyboardHandler->SetKeyCode(k, true, true);
            ReadPlayerControls(g_FlightModel, a);
            for (int k : c.held[t]) g_KeyboardHandler->SetKeyCode(k, false, false);
            EXPECT_EQ(a->*c.control, c.expected[t]) << "tick " << t;
            EXPECT_EQ(g_FlightModel.keyboardControl, 1);
        }
    }
}

// The response keys stop at their ends; the throttle keys act only with
// fuel, 5 and 0 together leave 100, the steps stay within 0-100.
TEST_F(PhysicsTest, ResponseAndThrottleKeys) {
    using namespace flightkey;
    Aircraft* a = Player(300000, 490);
    auto hit = [&](std::initializer_list<int> keys) {
        for (int k : keys) g_KeyboardHandler->SetKeyCode(k, false, true);
        ReadPlayerControls(g_FlightModel, a);
    };
    EXPECT_EQ(g_FlightModel.controlResponse, 2);
    hit({kResponseUp});
    EXPECT_EQ(g_FlightModel.controlResponse, 3);
    EXPECT_EQ(g_ControlRamps.aileron[2], 32767);
    hit({kResponseUp});
    EXPECT_EQ(g_FlightModel.controlResponse, 3);
    for (int i = 0; i < 4; ++i) hit({kResponseDown});
    EXPECT_EQ(g_FlightModel.controlResponse, 0);
    EXPECT_EQ(g_ControlRamps.elevatorUp[2], 22230);
    struct Case {
        int before;
        std::initializer_list<int> keys;
        int after;
    };
    const Case cases[] = {
        {50, {kThrottle10 + 8, kThrottle100}, 100}, {50, {kThrottleFull}, 100}, {50, {kThrottleCut}, 0},
        {95, {kThrottleUp10}, 100},                 {5, {kThrottleDown10}, 0},  {100, {kThrottleUp1}, 100},
        {0, {kThrottleDown1}, 0},                   {50, {kThrottle10}, 10},    {50, {kThrottle10 + 16}, 90},
    };
    for (const Case& c : cases) {
        a->throttle = static_cast<uint8_t>(c.before);
        hit(c.keys);
        EXPECT_EQ(a->throttle, c.after) << c.before;
    }
    a->fuel = 0;
    a->throttle = 40;
    hit({kThrottleFull});
    EXPECT_EQ(a->throttle, 40);
}

// Touching the ground: realistic landings x speed either side of 357 x
// player or computer -> parts, movecode, mode; with the option off even a
// fast touch-down is one.
TEST_F(PhysicsTest, ContactTable) {
    struct Case {
        bool player, realistic;
        int16_t speed;
        uint8_t movecode;
        uint8_t mode;
        uint8_t part10, part12;
    };
    const Case cases[] = {
        {true, false, 400, 0, FlightModel::kManual, 0, 0},
        {true, true, 300, 0, FlightModel::kManual, 0, 0},
        {true, true, 400, 12, FlightModel::kLocked, 3, 3},
        // A computer aircraft touches down at 447: with realistic landings
        // always a hard one; the player's mode stays.
        {false, true, 300, 12, FlightModel::kManual, 3, 3},
        {false, false, 400, 12, FlightModel::kManual, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << c.realistic << " " << c.speed);
        g_Settings.optionSetA = c.realistic ? 0x80 : 0;
        Aircraft* p = Player(200000, 490);
        Aircraft* a = c.player ? p : NewAircraft(grid, 500000, 0, 0, 0, c.speed);
        g_FlightModel.mode = FlightModel::kManual;
        a->x = 500000, a->z = 0;
        a->y = 20;
        a->speed = c.speed;
        a->vy = a->previousVelocity[1] = -200;
        a->thinkDelay = 0;
        g_FlightModel.restingHeight = 2;
        physics::ContactAndDamage(a);
        EXPECT_NE(a->flightFlags & 0x80, 0);
        EXPECT_EQ(a->Movecode(), c.movecode);
        EXPECT_EQ(g_FlightModel.mode, c.mode);
        EXPECT_EQ(Part(a, 10), c.part10);
        EXPECT_EQ(Part(a, 12), c.part12);
        if (c.player && c.movecode == 0) EXPECT_EQ(a->thinkDelay, 500);
        if (!c.player) EXPECT_EQ(a->speed, 447);
        g_FlightModel.ClearPlayer();
    }
}

// A stop within 40000 of home ends the flight with 11, farther with 10;
// never in the first 3000 ticks nor within 3000 ticks of the last check.
TEST_F(PhysicsTest, StopsOnTheGround) {
    struct Case {
        int32_t homeX;
        uint32_t clock;
        int32_t lastCheck;
        int32_t reason;
    };
    const Case cases[] = {
        {30000, 5000, 0, 11}, {60000, 5000, 0, 10}, {30000, 2000, 0, 0}, {30000, 5000, 3000, 0}, {30000, 7000, 3000, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.homeX << " " << c.clock << " " << c.lastCheck);
        SetGlobal(kGlobalFlightEndReason, 0);
        Aircraft* a = Player(0, 0);
        Aircraft* home = NewAircraft(grid, c.homeX, 0, 0, 0, 0);
        a->reference = home;
        a->flightFlags = 0x80;
        a->thinkDelay = 50;
        a->y = 0;
        g_FlightModel.restingHeight = 2;
        g_FlightModel.lastLandingCheck = c.lastCheck;
        g_FrameTimer.totalTicks = c.clock;
        physics::ContactAndDamage(a);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.reason);
        g_FlightModel.ClearPlayer();
    }
    g_FrameTimer.totalTicks = 0;
}

// With realistic landings a dive into the ground is a crash: wreck shape,
// stopped, flight model locked, end reason 6; without them the same dive
// is a touch-down.
TEST_F(PhysicsTest, DiveIntoTheGround) {
    for (bool realistic : {true, false}) {
        SCOPED_TRACE(realistic);
        SetGlobal(kGlobalFlightEndReason, 0);
        g_Settings.optionSetA = realistic ? 0x80 : 0;
        Aircraft* a = Player(10, 400);
        a->x = 700000;
        a->pitch = static_cast<uint16_t>(0x10000 - 0x2000);
        a->vy = a->previousVelocity[1] = -300;
        g_FlightModel.restingHeight = 2;
        a->y = -900;  // the nose reaches well below the item's point
        physics::ContactAndDamage(a);
        if (realistic) {
            EXPECT_TRUE(a->Destroyed());
            EXPECT_EQ(a->shape, 129);
            EXPECT_EQ(a->Movecode(), 1);
            EXPECT_EQ(g_FlightModel.mode, FlightModel::kLocked);
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 6);
        } else {
            EXPECT_FALSE(a->Destroyed());
            EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
            EXPECT_EQ(a->thinkDelay, 500);
        }
        g_FlightModel.ClearPlayer();
    }
}

}  // namespace
