// The flight model's physics step, ground contact and the player's
// controls, on aircraft built by hand over flat ground.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "3d/3dcom.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "bfields/flightob.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "movecode/physstep.h"
#include "movecode/playctl.h"
#include "support/fltcard.h"
#include "support/simfix.h"
#include "support/simworld.h"

namespace {

using testsim::NewAircraft;

// The types a player flies (the flight-test card's): the auto-trim of the
// keys is theirs.
const std::vector<int> kPlayerTypes = [] {
    std::vector<int> types;
    for (const flightcard::CardType& c : flightcard::kCardTypes) types.push_back(c.type);
    return types;
}();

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
        g_FrameTimer.totalTicks = 0;  // the flight starts with the clock
        flight_ = std::make_unique<Flight>(&grid, g_FrameTimer.totalTicks);
        g_ControlRamps = kStartingRamps;
        beside_ = NewAircraft(grid, 5000000, 300000, 5000000, 0, 490);
        g_FlightModel.InitFlightState(beside_);
    }
    void TearDown() override {
        g_BattleField.Reset();
        flight_.reset();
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
    // A world tick of the flight model; `keys` are held through it. As in a
    // fight, a computer aircraft on the full flight model is stepped first.
    void Tick(std::initializer_list<int> keys = {}) {
        StepBeside();
        for (int k : keys) Press(k);
        g_FlightModel.Tick();
        for (int k : keys) Release(k);
    }
    // The computer aircraft beside the player: in a climbing turn at full
    // throttle, handed to its air-combat AI afresh every 10 s (a fight hands
    // its aircraft over again and again) and put back where it began.
    void StepBeside() {
        Aircraft* b = beside_;
        if (besideTicks_++ % 330 == 0) {
            b->x = b->z = 5000000, b->y = 300000;
            b->heading = b->pitch = b->roll = b->bank = b->smoothedBank = b->track = 0;
            b->flightPathPitch = 0;
            b->speed = 490, b->airspeed100 = 49000;
            b->angleOfAttack = 704;
            b->flightFlags = 0;
            b->throttle = 100;
            g_FlightModel.HandOver(b);
        }
        b->elevator = -6000;
        b->aileron = 1500;
        b->rudderInput = 0;
        g_FlightModel.StepAircraft(b);
    }
    // A world tick of the flight model with a stick served: the stick's
    // aileron and elevator (keyboard control off, so no auto-trim), shaped
    // and stepped as the player's tick does.
    void StickTick(int16_t aileron, int16_t elevator) {
        Aircraft* a = g_FlightModel.player;
        g_FlightModel.keyboardControl = 0;
        a->aileron = aileron;
        a->elevator = a->rawElevator = elevator;
        a->rudderInput = 0;
        g_FlightModel.ApplyControlDamage(a);
        auto cube = [](int16_t v) { return static_cast<int16_t>(int64_t{v} * v * v / (int64_t{1} << 30)); };
        a->aileron = cube(a->aileron);
        a->elevator = cube(a->elevator);
        g_FlightModel.FuelAndWeight(a);
        g_FlightModel.PhysicsSteps(a);
        g_FlightModel.AnimateControls(a);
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

    // Level flight at a speed and height: the angle of attack at which the
    // wings first carry the weight (-1 when not even at the stall angle),
    // and the full-throttle thrust and the drag there.
    struct Balance {
        int32_t aoa = -1;
        int32_t thrust = 0, drag = 0;
    };
    static Balance LevelAt(Aircraft* a, int16_t speed, int32_t y) {
        g_FlightModel.restingHeight = 0;
        a->y = y;
        a->speed = speed;
        a->airspeed100 = speed * 100;
        a->sideslip = 0;
        a->aileron = a->elevator = a->rudderInput = 0;
        a->throttle = 100;
        for (int32_t& sum : a->accumulators) sum = 0;
        for (int16_t& rate : a->rates) rate = 0;
        Balance b;
        for (int32_t aoa = 0; aoa <= a->itemType->stallAngle; aoa += 4) {
            a->angleOfAttack = static_cast<uint16_t>(aoa);
            const FlightWork w = physics::Forces(a);
            if (w.wings.totalLift >= a->weight) {
                b.aoa = aoa;
                b.thrust = w.thrust;
                b.drag = w.drag.totalDrag;
                break;
            }
        }
        return b;
    }
    // The player's aircraft of a type in level flight at a speed and height,
    // its attitude the one that carries it there.
    Aircraft* Level(int type, int16_t speed, int32_t y, uint8_t throttle) {
        Aircraft* a = Player(y, speed, type);
        Balance b = LevelAt(a, speed, y);
        EXPECT_GE(b.aoa, 0) << "type " << type << " at " << speed;
        a->y = y;
        a->pitch = static_cast<uint16_t>(b.aoa - a->itemType->wingIncidence);
        a->flightPathPitch = 0;
        a->angleOfAttack = static_cast<uint16_t>(b.aoa);
        a->throttle = throttle;
        return a;
    }
    // The throttle (per cent, rounded up) that holds a type level at its
    // cruising speed at a height.
    uint8_t CruisingThrottle(int type, int32_t y) {
        const int16_t cruise = ItemTypeOf(type).cruiseSpeed;
        Balance b = LevelAt(Player(y, cruise, type), cruise, y);
        g_FlightModel.ClearPlayer();
        return static_cast<uint8_t>((b.drag * 100 + b.thrust - 1) / b.thrust);
    }

    // Speeds in mph, as the flight screen shows them (447 speed units are
    // 100 mph).
    static int32_t Mph(int32_t speed) { return speed * 100 / 447; }
    static int16_t SpeedOf(int32_t mph) { return static_cast<int16_t>(mph * 447 / 100); }

    // A take-off as a player flies it, with a new game's options: the
    // aircraft stands on the field with its bombs aboard, the full stop key
    // opens the throttle, and at `pullAt` mph the grey Down arrow is held
    // for half a second, then let go. Flies on until the wheels leave the
    // ground and the aircraft is a metre up (or 60 s have gone): returns
    // the ticks from the pull's start, -1 when it never got there.
    struct TakeOffRun {
        Aircraft* a = nullptr;
        int ticks = -1;
    };
    TakeOffRun TakeOff(int type, int32_t pullAt) {
        g_Settings.optionSetA = option::kSetADefaults;
        g_Settings.optionSetB = option::kSetBDefaults;
        TakeOffRun run;
        Aircraft* a = run.a = Player(0, 0, type);
        a->load = static_cast<int16_t>(a->itemType->bombs * launcher::kBombWeight);
        a->throttle = 0;
        a->flightFlags = 0x80;  // on the ground
        a->thinkDelay = 50;
        Tick({flightkey::kThrottleFull});
        int pulled = -1;
        for (int tick = 0; tick < 2000; ++tick) {
            if (pulled < 0 && a->speed >= SpeedOf(pullAt)) pulled = tick;
            if (pulled >= 0 && tick < pulled + kShortPull)
                Tick({flightkey::kElevatorDown});
            else
                Tick();
            if (pulled >= 0 && (a->flightFlags & 0x80) == 0 && a->y > 100) {
                run.ticks = tick - pulled;
                break;
            }
        }
        return run;
    }
    static constexpr int kShortPull = 17;  // half a second of world ticks

    // The widest angle of attack of either wing half.
    static int32_t WidestWing(const Aircraft* a) {
        return std::max(static_cast<int16_t>(a->wingAngles[0]), static_cast<int16_t>(a->wingAngles[1]));
    }

    SectorGrid grid;
    Aircraft* beside_ = nullptr;
    int besideTicks_ = 0;
    std::unique_ptr<Flight> flight_;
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
    EXPECT_EQ(DeflectionCoefficient(32767, Surface::kRudder), 80);   // the rudder's 20 degrees
    EXPECT_EQ(DeflectionCoefficient(-32767, Surface::kRudder), -80);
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
    const int16_t density = physics::AirData(a).density;
    int32_t atStall = physics::WingLift(a, density, 2731, 4900);
    EXPECT_GT(atStall, physics::WingLift(a, density, 1820, 4900));
    EXPECT_EQ(physics::WingLift(a, density, 4000, 4900), atStall);  // capped
    g_Settings.optionSetA = 0x40;
    EXPECT_LT(physics::WingLift(a, density, 4000, 4900), atStall);
    EXPECT_LT(physics::WingLift(a, density, -2731, 4900), 0);
}

// Full throttle holds the aircraft higher than throttle 0, which glides
// down once the speed has run off; neither leaves the air in half a minute
// from 3 km.
TEST_F(PhysicsTest, ThrottleClimbsAndGlides) {
    auto fly = [&](uint8_t throttle) {
        Aircraft* a = Player(300000, 490);
        a->throttle = throttle;
        for (int i = 0; i < 1000; ++i) Tick();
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
    physics::AngularRates(a, physics::Forces(a));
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
// whatever another aircraft's tail does between.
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
    EXPECT_NE(physics::Forces(other).tail.tailLift, kept);
    Tick();
    EXPECT_EQ(a->keptTail[0], kept);
    EXPECT_EQ(physics::Forces(a).tail.tailLift, kept);
}

// At rest on the ground with the engine idle the aircraft never rolls
// backwards.
TEST_F(PhysicsTest, NoRollingBackwardsAtRest) {
    Aircraft* a = Player(0, 0);
    a->throttle = 0;
    a->flightFlags = 0x80;
    for (int i = 0; i < 50; ++i) {
        Tick();
        EXPECT_GE(a->speed, 0);
        EXPECT_GE(a->airspeed100, 0);
    }
    EXPECT_EQ(a->z, 0);
}

// The rate hold (bits 0-6 of the flight flags, left by the in-flight map):
// in the air the pitching moment moves the pitch rate only once a control
// has passed 1000 either way; on the wheels (the on-ground bit, which
// stays) the hold ends at once and the moment moves the rate.
TEST_F(PhysicsTest, TheRateHoldStandsUntilAControlMoves) {
    Aircraft* a = Player(300000, 490);
    auto rates = [a](uint8_t flags, int16_t elevator) {
        a->flightFlags = flags;
        a->elevator = elevator;
        a->aileron = a->rudderInput = 0;
        a->angleOfAttack = 0x0400;
        for (int16_t& r : a->rates) r = 0;
        physics::AngularRates(a, physics::Forces(a));
        return a->rates[0];
    };
    const int16_t free = rates(0, 0);
    ASSERT_NE(free, 0) << "no pitching moment to hold";
    struct Case {
        uint8_t flags;
        int16_t elevator;
        int16_t pitchRate;
        uint8_t after;
    };
    for (const Case& c : {Case{0x01, 0, 0, 0x01}, Case{0x01, 1000, 0, 0x01}, Case{0x7F, -1000, 0, 0x7F},
                          Case{0x01, 1001, 0, 0x00}, Case{0x7F, -1001, 0, 0x00}, Case{0x81, 0, free, 0x80},
                          Case{0x81, 1000, free, 0x80}}) {
        SCOPED_TRACE(testing::Message() << int{c.flags} << " " << c.elevator);
        EXPECT_EQ(rates(c.flags, c.elevator), c.pitchRate);
        EXPECT_EQ(a->flightFlags, c.after);
    }
    // Released, the next step moves the rate again.
    EXPECT_EQ(rates(0x80, 0), free);
}

// Past the never-exceed speed in a dive the outer wing panels (bit
// positions 6 and 2) fail; above the dive limit the thrust adds nothing.
TEST_F(PhysicsTest, OverSpeed) {
    Aircraft* a = Player(300000, 830);
    a->pitch = a->flightPathPitch = static_cast<uint16_t>(0x10000 - 0x3000);
    FlightWork dive = physics::Forces(a);
    dive.drag.totalDrag = 0;
    int32_t before = a->airspeed100 = 83000;
    physics::FlightPath(a, dive);
    EXPECT_EQ(Part(a, 6), acpart::kDestroyed);
    EXPECT_EQ(Part(a, 2), acpart::kDestroyed);
    EXPECT_GE(a->airspeed100, before);  // gravity still pulls
    g_Settings.optionSetA = 0x02;       // easy flight: no failure
    Aircraft* b = Player(300000, 830);
    FlightWork level = physics::Forces(b);
    level.drag.totalDrag = 0;
    physics::FlightPath(b, level);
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
        if (c.player && c.movecode == 0) { EXPECT_EQ(a->thinkDelay, 500); }
        if (!c.player) { EXPECT_EQ(a->speed, 447); }
        g_FlightModel.ClearPlayer();
    }
}

// A stop within 40000 of home, or anywhere on the home aerodrome's grounds
// (the airfield's shape box, 1.6 km square, turned by its heading), ends the
// flight with 11, farther with 10; never in the first 3000 ticks of the
// flight, counted from its start (the clock starts at the mission's time of
// day: 07:00 is 2520000), nor within 3000 ticks of the last check, nor
// before the aircraft has once left the ground (a ground start waits on
// its field).
TEST_F(PhysicsTest, StopsOnTheGround) {
    constexpr int16_t kAirfield = 60;
    struct Case {
        int32_t homeX;
        uint32_t clock;
        int32_t lastCheck;
        int32_t reason;
        uint32_t start = 0;
        bool flown = true;
        int16_t shape = 130;  // an aircraft's: a home item of no grounds
        uint16_t heading = 0;
    };
    constexpr uint32_t kSeven = 2520000;
    const Case cases[] = {
        {30000, 5000, 0, 11},
        {60000, 5000, 0, 10},
        {30000, 2000, 0, 0},
        {30000, 5000, 3000, 0},
        {30000, 7000, 3000, 11},
        {30000, kSeven + 130, 0, 0, kSeven},
        {30000, kSeven + 3000, 0, 0, kSeven},
        {30000, kSeven + 3001, 0, 11, kSeven},
        {30000, kSeven + 6000, 0, 0, kSeven, false},
        {60000, 5000, 0, 11, 0, true, kAirfield},
        {79000, 5000, 0, 11, 0, true, kAirfield},
        {81000, 5000, 0, 10, 0, true, kAirfield},
        {110000, 5000, 0, 11, 0, true, kAirfield, 0x2000},  // turned, its corner lies this way
        {116000, 5000, 0, 10, 0, true, kAirfield, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.homeX << " " << c.clock << " " << c.lastCheck << " " << c.start << " shape "
                                        << c.shape << " heading " << c.heading);
        g_FlightModel.StartFlight(c.start);
        g_FlightModel.leftGround = c.flown;
        SetGlobal(kGlobalFlightEndReason, 0);
        Aircraft* a = Player(0, 0);
        Aircraft* home = NewAircraft(grid, c.homeX, 0, 0, c.heading, 0);
        home->shape = c.shape;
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
    g_FlightModel.StartFlight(0);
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

// Type 0 at 1.5 km: level cruise at its cruising speed takes the throttle
// well open but not full, full throttle holds level between the cruising and the
// maximum speed, and the slowest speed the wings carry the weight at lies
// between the landing speed 165 and the hard-landing limit 357.
TEST_F(PhysicsTest, TypeZeroPerformance) {
    constexpr int32_t kHeight = 150000;
    const ItemType& t = ItemTypeOf(0);
    Aircraft* a = Player(kHeight, static_cast<int16_t>(t.cruiseSpeed));
    Balance cruise = LevelAt(a, static_cast<int16_t>(t.cruiseSpeed), kHeight);
    ASSERT_GE(cruise.aoa, 0);
    EXPECT_GT(cruise.thrust, cruise.drag);
    EXPECT_GT(cruise.drag * 100 / cruise.thrust, 55);  // the throttle that holds it: well open, not full
    EXPECT_LT(cruise.drag * 100 / cruise.thrust, 95);
    int32_t fastest = 0, slowest = 0;
    for (int16_t v = 150; v <= 700; v += 5) {
        Balance b = LevelAt(a, v, kHeight);
        if (b.aoa < 0) continue;
        if (slowest == 0) slowest = v;
        if (b.thrust >= b.drag) fastest = v;
    }
    EXPECT_GT(fastest, t.cruiseSpeed);
    EXPECT_LT(fastest, t.maxSpeed);
    EXPECT_GT(slowest, 165);
    EXPECT_LT(slowest, 357);
}

// Under auto-trim at the throttle that balances the drag, type 0 holds its
// height and speed for a minute; the trim settles instead of swinging
// between its ends from tick to tick.
TEST_F(PhysicsTest, HoldsLevelCruise) {
    constexpr int32_t kHeight = 150000;
    const int16_t cruise = static_cast<int16_t>(ItemTypeOf(0).cruiseSpeed);
    Aircraft* probe = Player(kHeight, cruise);
    Balance b = LevelAt(probe, cruise, kHeight);
    g_FlightModel.ClearPlayer();
    uint8_t throttle = static_cast<uint8_t>((b.drag * 100 + b.thrust - 1) / b.thrust);
    Aircraft* a = Level(0, cruise, kHeight, throttle);
    int32_t lastTrim = 0, swing = 0;
    for (int i = 0; i < 2000; ++i) {
        Tick();
        if (i >= 1000) swing = std::max(swing, std::abs(g_FlightModel.trimMoment - lastTrim));
        lastTrim = g_FlightModel.trimMoment;
    }
    EXPECT_NEAR(a->y, kHeight, 10000);
    EXPECT_NEAR(a->speed, cruise, 20);
    EXPECT_LT(std::abs(static_cast<int16_t>(a->flightPathPitch)), 182);
    EXPECT_LT(swing, 300);  // the moment of a few thousandths of a radian a second of the rate, not its authority's ends
    EXPECT_LT(std::abs(a->rates[0]), 50);
}

// Every aircraft type, from level flight at its cruising speed at full
// throttle under auto-trim, neither stalls nor passes its never-exceed
// speed in a minute.
TEST_F(PhysicsTest, EveryTypeFlies) {
    for (int type = 0; type <= 20; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const ItemType& t = ItemTypeOf(type);
        Aircraft* a = Level(type, static_cast<int16_t>(t.cruiseSpeed), 150000, 100);
        int32_t fastest = 0, steepest = 0, lowest = a->y;
        for (int i = 0; i < 2000; ++i) {
            Tick();
            fastest = std::max<int32_t>(fastest, a->speed);
            steepest = std::max<int32_t>(
                {steepest, static_cast<int16_t>(a->wingAngles[0]), static_cast<int16_t>(a->wingAngles[1])});
            lowest = std::min(lowest, a->y);
        }
        EXPECT_LT(fastest, t.neverExceedSpeed);
        EXPECT_LT(steepest, t.stallAngle);
        EXPECT_GT(lowest, 100000);
        EXPECT_FALSE(a->Destroyed());
        g_FlightModel.ClearPlayer();
    }
}

// A slow pull-up on the grey Down arrow at the sharpest response setting:
// as the climb bleeds the speed the wing angles rise, and while one lies
// between 2549 and 2731 the view shows the stall alert 3; below that band
// it shows none.
TEST_F(PhysicsTest, StallWarningOnASlowPullUp) {
    Aircraft* a = Level(0, 400, 150000, 20);
    g_ControlRamps = kResponseRows[3];
    bool warned = false;
    for (int i = 0; i < 400 && !warned; ++i) {
        g_ViewSelector.state = 0;
        Tick({flightkey::kElevatorDown});
        int32_t high = std::max(static_cast<int16_t>(a->wingAngles[0]), static_cast<int16_t>(a->wingAngles[1]));
        int alert = (g_ViewSelector.state >> 4) & 7;
        if (high > 2549 && high < 2731)
            warned = alert == 3;
        else if (high <= 2549) {
            EXPECT_EQ(alert, 0) << i;
        }
    }
    EXPECT_TRUE(warned);
}

// A held bank turns the track to the bank's side by the increment of the
// formula: (weight x cos(path pitch) x sin(bank) + fin side force) x 312 /
// (airspeed x mass / 10).
TEST_F(PhysicsTest, HeldBankTurns) {
    for (int16_t bank : {5461, -5461}) {
        SCOPED_TRACE(bank);
        Aircraft* a = Level(0, 490, 150000, 100);
        a->bank = a->smoothedBank = a->roll = static_cast<uint16_t>(bank);
        const FlightWork w = physics::Forces(a);
        uint16_t before = a->track;
        physics::FlightPath(a, w);
        int64_t weight = a->weight, mass = weight / 10;
        int64_t side = ((weight * 32767 + 0x4000) >> 15) * (bank > 0 ? 16384 : -16384);
        side = ((side + 0x4000) >> 15) + w.finSideForce;
        int32_t expected = static_cast<int32_t>(side * 312 / (490 * mass / 10));
        EXPECT_NEAR(static_cast<int16_t>(a->track - before), expected, 2);
        // Held for five seconds the turn goes on to the same side.
        for (int i = 0; i < 170; ++i) {
            a->bank = a->smoothedBank = static_cast<uint16_t>(bank);
            a->rates[2] = 0;
            Tick();
        }
        int16_t turned = static_cast<int16_t>(a->track - before);
        EXPECT_GT(bank > 0 ? turned : -turned, 2000);
        g_FlightModel.ClearPlayer();
    }
}

// Flights on the stick. From the maximum speed the stick pulled well back
// (not quite as far as the table of the tuned type 0 once took: its nose-up
// pitching moment now adds to the pull) takes the aircraft through a loop: the attitude passes the vertical
// twice (each time heading and bank turn by half a turn) and it comes out
// flying, within 20 degrees of the heading it went in on (over the top,
// slow, a wing nears the stall and the loop leans). (Fully back, the tail
// holds the wing far beyond its stall and the aircraft falls off the top
// instead.) The stick fully to the right then rolls it through half a turn
// of bank and back to level.
TEST_F(PhysicsTest, LoopAndRoll) {
    Aircraft* a = Level(0, 545, 150000, 100);
    uint16_t start = a->heading, heading = start;
    int flips = 0;
    for (int i = 0; i < 1000 && !(flips == 2 && static_cast<int16_t>(a->pitch) >= 0); ++i) {
        StickTick(0, -26500);
        if (std::abs(static_cast<int16_t>(a->heading - heading)) > 0x6000) ++flips, heading = a->heading;
    }
    EXPECT_EQ(flips, 2);
    EXPECT_NEAR(static_cast<int16_t>(a->heading - start), 0, 3641);
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_GT(a->y, 100000);
    EXPECT_GT(a->speed, 200);
    EXPECT_LT(std::abs(static_cast<int16_t>(a->bank)), 0x1000);
    bool inverted = false;
    int i = 0;
    for (; i < 500; ++i) {
        StickTick(32767, 0);
        int32_t bank = std::abs(static_cast<int16_t>(a->bank));
        if (bank > 0x7000) inverted = true;
        if (inverted && bank < 0x800) break;
    }
    EXPECT_TRUE(inverted);
    EXPECT_LT(i, 500);
    EXPECT_GT(a->y, 100000);
    EXPECT_FALSE(a->Destroyed());
}

// Coming down on the wheels near home: a gentle touch-down rolls out and
// ends the flight with 11; the same at 400 with realistic landings is a
// hard landing that locks the flight model.
TEST_F(PhysicsTest, TouchDownAndHardLanding) {
    struct Case {
        int16_t speed;
        bool realistic;
        int32_t reason;
        uint8_t mode;
        bool hard;
    };
    const Case cases[] = {
        {200, false, 11, FlightModel::kManual, false},
        {200, true, 11, FlightModel::kManual, false},
        {400, true, 0, FlightModel::kLocked, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.realistic);
        SetGlobal(kGlobalFlightEndReason, 0);
        g_Settings.optionSetA = c.realistic ? 0x80 : 0;
        g_FrameTimer.totalTicks = 5000;
        Aircraft* a = Player(400, c.speed);
        a->throttle = 0;
        // Slow with the tail down, or fast and flat on a shallow descent.
        a->pitch = c.speed < 300 ? 910 : 0;
        a->flightPathPitch = static_cast<uint16_t>(c.speed < 300 ? -182 : -600);
        Aircraft* home = NewAircraft(grid, 20000, 0, 0, 0, 0);
        a->reference = home;
        bool ended = false;
        for (int i = 0; i < 3000 && !ended; ++i) {
            Tick();
            ended = GetGlobal(kGlobalFlightEndReason) != 0 || g_FlightModel.mode != FlightModel::kManual;
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.reason);
        EXPECT_EQ(g_FlightModel.mode, c.mode);
        EXPECT_EQ(Part(a, 12), c.hard ? acpart::kDestroyed : acpart::kIntact);
        EXPECT_EQ(Part(a, 10), c.hard ? acpart::kDestroyed : acpart::kIntact);
        EXPECT_NE(a->flightFlags & 0x80, 0);
        if (c.reason == 11) { EXPECT_EQ(a->speed, 0); }
        g_FlightModel.ClearPlayer();
    }
    g_FrameTimer.totalTicks = 0;
}

// The load factor crossing 40 upward with part 0 or part 2 already failed
// breaks all four wing panels (bit positions 6, 2, 4 and 0); not when the
// wing is only damaged or the load was already above 40.
TEST_F(PhysicsTest, OverloadBreaksADamagedWing) {
    struct Case {
        int bit;
        uint8_t state;
        int32_t before;
        bool breaks;
    };
    const Case cases[] = {
        {0, acpart::kDestroyed, 10, true}, {2, acpart::kDestroyed, 10, true},
        {0, 2, 10, false},                 {2, acpart::kDestroyed, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bit << " " << int{c.state} << " " << c.before);
        Aircraft* a = Level(0, 490, 150000, 100);
        SetPart(a, c.bit, c.state);
        FlightWork pull;
        pull.air = physics::AirData(a);
        pull.thrust = physics::Thrust(a, pull.air);
        pull.wings.totalLift = a->weight * 5;  // about 5 g
        a->loadFactor = c.before;
        physics::FlightPath(a, pull);
        EXPECT_GT(a->loadFactor, 40);
        for (int bit : {6, 2, 4, 0})
            if (c.breaks) { EXPECT_EQ(Part(a, bit), acpart::kDestroyed) << bit; }
        if (!c.breaks) { EXPECT_EQ(Part(a, 6), acpart::kIntact); }
        g_FlightModel.ClearPlayer();
    }
}

// A keyboard player pulls out of a dive at any speed short of the
// never-exceed speed: each aircraft type a player can be given, trimmed
// level at its cruising speed at 4 km, pushed (grey Up arrow)
// until it dives at the speed of the row (up to 300 past its maximum
// speed: the slow types 19 and 20 dive no faster; put at it where the
// pushes stop short), then either straight on the grey
// Down arrow or first a second hands off (the auto-trim would hold the
// dive), and the Down arrow held: within 7 s the flight path is level
// again, the wings whole and the speed short of the never-exceed speed.
// The same from a short pull let go just before the push: the auto-trim
// then ran while the nose still rose, and must not keep the nose-down
// moment that damped that rise.
TEST_F(PhysicsTest, KeysPullOutOfAFastDive) {
    g_Settings.optionSetA = 0x40;  // the wing's own curve past the stall, as a new game starts
    constexpr int32_t kHeight = 400000;
    for (int type = 0; type <= kLastAircraftType; ++type) {
        const int16_t cruise = ItemTypeOf(type).cruiseSpeed;
        const uint8_t throttle = CruisingThrottle(type, kHeight);
        for (int16_t speed : {600, 650, 700, 750, 800}) {
            for (auto [pull, handsOff] : {std::pair{0, 0}, {0, 33}, {5, 0}, {5, 33}}) {
                if (pull > 0 && speed > 750) continue;  // pushed from there, the dive settles near 750
                if (speed > ItemTypeOf(type).maxSpeed + 300) continue;
                SCOPED_TRACE(testing::Message() << "type " << type << ", dive at " << speed << ", pulled " << pull
                                                << " ticks first, hands off " << handsOff << " ticks");
                Aircraft* a = Level(type, cruise, kHeight, throttle);
                for (int i = 0; i < 200; ++i) Tick();
                for (int i = 0; i < pull; ++i) Tick({flightkey::kElevatorDown});
                for (int i = 0; i < 2 && pull > 0; ++i) Tick();
                for (int i = 0; i < 1000 && a->speed < speed; ++i) Tick({flightkey::kElevatorUp});
                // A type the pushes and the trim hold short of the row's
                // speed is put at it in the dive they reached.
                if (a->speed < speed) a->speed = speed, a->airspeed100 = speed * 100;
                for (int i = 0; i < handsOff; ++i) Tick();
                int pulledOut = -1, fastest = 0;
                for (int i = 0; i < 233 && pulledOut < 0; ++i) {
                    Tick({flightkey::kElevatorDown});
                    fastest = std::max<int>(fastest, a->speed);
                    if (static_cast<int16_t>(a->flightPathPitch) >= 0) pulledOut = i;
                }
                EXPECT_GE(pulledOut, 0);
                EXPECT_LT(fastest, a->itemType->neverExceedSpeed);
                EXPECT_EQ(Part(a, 6), acpart::kIntact);
                EXPECT_EQ(Part(a, 2), acpart::kIntact);
                EXPECT_GT(a->y, 100000);
                g_FlightModel.ClearPlayer();
            }
        }
    }
}

// The auto-trim does not hold a dive it finds too fast: let go at 20
// degrees down at the type's maximum speed and full throttle, in 10 s the
// path comes up 5 degrees and the speed stays short of the over-speed
// warning.
TEST_F(PhysicsTest, AutoTrimFlattensAFastDive) {
    constexpr int32_t kHeight = 300000, kDive = -3641, kFiveDegrees = 910;
    for (int type : {0, 1, 12}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const ItemType& t = ItemTypeOf(type);
        Aircraft* a = Player(kHeight, static_cast<int16_t>(t.maxSpeed), type);
        a->pitch = a->flightPathPitch = static_cast<uint16_t>(kDive);
        g_FlightModel.HandOver(a);
        a->throttle = 100;
        int32_t fastest = 0;
        for (int i = 0; i < 333; ++i) {
            Tick();
            fastest = std::max<int32_t>(fastest, a->speed);
        }
        EXPECT_GT(static_cast<int16_t>(a->flightPathPitch), kDive + kFiveDegrees);
        EXPECT_LT(fastest, t.neverExceedSpeed - 45);
        g_FlightModel.ClearPlayer();
    }
}

// Standing on its field, every type rolls away on a taxiing throttle (a
// throttle key from 40 % up, new-game settings, flat ground): within 10 s
// it has rolled 10 m and is still rolling, at 5 mph or faster.
TEST_F(PhysicsTest, ATaxiingThrottleMovesTheAircraftFromRest) {
    g_Settings.optionSetA = option::kSetADefaults;
    g_Settings.optionSetB = option::kSetBDefaults;
    constexpr int32_t kRolled = 1000;  // 10 m
    constexpr int32_t kTaxiing = 22;   // 5 mph
    for (int type = 0; type <= kLastAircraftType; ++type) {
        for (int tenths = 4; tenths <= 10; ++tenths) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", throttle " << tenths * 10 << " %");
            Aircraft* a = Player(0, 0, type);
            a->throttle = 0;
            a->flightFlags = 0x80;  // on the ground
            a->thinkDelay = 50;
            Tick({tenths == 10 ? flightkey::kThrottle100 : flightkey::kThrottle10 + 2 * (tenths - 1)});
            for (int i = 0; i < 300; ++i) Tick();
            EXPECT_GT(a->z, kRolled);
            EXPECT_GE(a->speed, kTaxiing) << "no longer rolling";
            g_FlightModel.ClearPlayer();
        }
    }
}

// A squadron type on the keys as a new player flies it (new-game settings,
// full throttle, flat ground). The Down arrow held from 50 mph lifts it off
// near 60 mph; hands off after that, the auto-trim holds the climb it began,
// gaining height short of the maximum speed; and from a level cruise the
// Down arrow held for a second (a zoom of some 40 degrees) leaves it above
// 55 mph (the 1 g stall is near 50), no wing reaching the stall angle in
// the 10 s hands off that follow. A
// row gives a type's highest lift-off speed in mph: the heavy types 2 and 4
// leave the ground a few mph faster than the rest.
TEST_F(PhysicsTest, TakeOffClimbAndPull) {
    constexpr int32_t kMph = 447;  // speed units per 100 mph
    auto speed = [](int32_t mph) { return mph * kMph / 100; };
    struct Row {
        int type;
        int32_t liftOff;
    };
    const Row rows[] = {{0, 65}, {1, 65}, {2, 67}, {3, 65}, {4, 69}, {5, 65}};
    g_Settings.optionSetA = 0xC4;  // full ailerons, the wing's own curve past the stall, realistic landings
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "type " << row.type);
        const ItemType& t = ItemTypeOf(row.type);
        Aircraft* a = Player(0, 0, row.type);
        a->flightFlags = 0x80;  // on the ground
        a->thinkDelay = 50;
        int32_t liftOff = -1;
        for (int tick = 0; tick < 2000 && liftOff < 0; ++tick) {
            if (a->speed >= speed(50))
                Tick({flightkey::kElevatorDown});
            else
                Tick();
            if ((a->flightFlags & 0x80) == 0 && a->y > 100) liftOff = a->speed;
        }
        EXPECT_GE(liftOff, speed(50));
        EXPECT_LE(liftOff, speed(row.liftOff));
        for (int i = 0; i < 330; ++i) Tick();
        const int32_t climbFrom = a->y;
        int32_t slowest = a->speed, fastest = a->speed;
        for (int i = 0; i < 330; ++i) {
            Tick();
            slowest = std::min<int32_t>(slowest, a->speed);
            fastest = std::max<int32_t>(fastest, a->speed);
        }
        EXPECT_GE(slowest, speed(60));
        EXPECT_LT(fastest, t.maxSpeed);
        EXPECT_GT(a->y, climbFrom + 3000) << "10 s of climb at 3 m/s or more";
        EXPECT_FALSE(a->Destroyed());
        g_FlightModel.ClearPlayer();

        const uint8_t throttle = CruisingThrottle(row.type, 150000);
        a = Level(row.type, static_cast<int16_t>(t.cruiseSpeed), 150000, throttle);
        for (int i = 0; i < 100; ++i) Tick();
        int32_t widest = 0;
        auto wings = [&] {
            widest = std::max<int32_t>(
                {widest, static_cast<int16_t>(a->wingAngles[0]), static_cast<int16_t>(a->wingAngles[1])});
        };
        for (int i = 0; i < 33; ++i) Tick({flightkey::kElevatorDown});
        EXPECT_GE(a->speed, speed(55)) << "after the pull";
        for (int i = 0; i < 330; ++i) {
            Tick();
            wings();
        }
        EXPECT_LT(widest, t.stallAngle);
        EXPECT_FALSE(a->Destroyed());
        g_FlightModel.ClearPlayer();
    }
}

// Every aircraft type (the flight-test card flies the ones a player is
// given; a fight steps any of them on the full model), flown as a player
// flies it: a half-second pull on the grey Down arrow at 55 mph, or at 60,
// then hands off. The wheels leave the ground at 55-70 mph within 3 s of
// the pull, and the auto-trim holds the climb the pull began: from 15 s
// after the lift-off, a minute's climb of 1.5 m/s or more, never slower
// than 60 mph, the wings well short of the stall.
TEST_F(PhysicsTest, EachTypeTakesOffOnAShortPull) {
    for (int type : kPlayerTypes) {
        for (int32_t pullAt : {55, 60}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", pulled at " << pullAt << " mph");
            TakeOffRun run = TakeOff(type, pullAt);
            Aircraft* a = run.a;
            ASSERT_GE(run.ticks, 0) << "no lift-off";
            EXPECT_LE(run.ticks, 100) << "the lift-off within 3 s of the pull";
            EXPECT_GE(Mph(a->speed), 55);
            EXPECT_LE(Mph(a->speed), 70);
            for (int i = 0; i < 500; ++i) Tick();
            const int32_t climbFrom = a->y;
            int32_t slowest = a->speed, fastest = a->speed, widest = 0;
            for (int i = 0; i < 1500; ++i) {
                Tick();
                slowest = std::min<int32_t>(slowest, a->speed);
                fastest = std::max<int32_t>(fastest, a->speed);
                widest = std::max(widest, WidestWing(a));
            }
            EXPECT_GE(Mph(slowest), 60);
            EXPECT_LT(fastest, a->itemType->neverExceedSpeed - 45);
            EXPECT_GT(a->y - climbFrom, 45 * 100) << "45 s of climb at 1 m/s or more";
            EXPECT_LT(widest, a->itemType->stallAngle * 3 / 4);
            g_FlightModel.ClearPlayer();
        }
    }
}

// Let go after a pull-out: every type a player flies, at full throttle and
// at its cruising throttle, pushed on the grey Up arrow into a 45-degree
// dive, let go down to 145 mph and pulled out on the Down arrow. Let go as
// the nose comes level, it flies on near level flight, no slower than its
// cruising speed less 5 mph; let go late, the nose 20 degrees into the
// climb that follows, it does not zoom to the stall's edge either: the
// wings stay short of the stall warning's 12 degrees and the speed above
// 54 mph (the 1 g stall is near 50).
TEST_F(PhysicsTest, LetGoAfterAPullOut) {
    g_Settings.optionSetA = option::kSetADefaults;
    constexpr int32_t kHeight = 150000;
    constexpr int32_t kWarning = 2185;  // 12 degrees
    constexpr int32_t kFortyFive = 8192;
    for (int type : kPlayerTypes) {
        const int16_t cruise = ItemTypeOf(type).cruiseSpeed;
        const uint8_t cruising = CruisingThrottle(type, kHeight);
        for (uint8_t throttle : {uint8_t{100}, cruising}) {
            for (int32_t late : {0, 3641}) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", throttle " << int{throttle} << ", let go at a path of "
                                                << late << " units");
                Aircraft* a = Level(type, cruise, kHeight, throttle);
                for (int i = 0; i < 100; ++i) Tick();
                for (int i = 0; i < 300 && static_cast<int16_t>(a->pitch) > -kFortyFive; ++i) Tick({flightkey::kElevatorUp});
                for (int i = 0; i < 3000 && a->speed < SpeedOf(145); ++i) Tick();
                ASSERT_GE(a->speed, SpeedOf(145));
                for (int i = 0; i < 500 && static_cast<int16_t>(a->pitch) < late; ++i) Tick({flightkey::kElevatorDown});
                ASSERT_GE(static_cast<int16_t>(a->pitch), late);
                const int32_t letGo = a->speed;
                int32_t slowest = letGo, widest = 0;
                for (int i = 0; i < 1000; ++i) {
                    Tick();
                    slowest = std::min<int32_t>(slowest, a->speed);
                    widest = std::max(widest, WidestWing(a));
                }
                EXPECT_LT(widest, kWarning);
                EXPECT_GT(Mph(slowest), 54);
                if (late == 0) {
                    EXPECT_GT(Mph(slowest), Mph(cruise) - 5) << "slower than level cruise: a zoom";
                    EXPECT_LT(std::abs(static_cast<int16_t>(a->flightPathPitch)), 546) << "within 3 degrees of level";
                }
                EXPECT_FALSE(a->Destroyed());
                g_FlightModel.ClearPlayer();
            }
        }
    }
}

// A push held on the grey Up arrow lowers the nose below the horizon within
// 3 s: from the hands-off climb after each type's take-off, and from the
// climb the auto-trim settles in after a steep pull-up let go (at the
// safe speed, some 20 degrees nose-up).
TEST_F(PhysicsTest, AHeldPushLowersTheNose) {
    for (int type : kPlayerTypes) {
        for (bool pulledUp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << (pulledUp ? ", after a pull-up" : ", after the take-off"));
            Aircraft* a = TakeOff(type, 55).a;
            for (int i = 0; i < 500; ++i) Tick();
            if (pulledUp) {
                for (int i = 0; i < 500 && static_cast<int16_t>(a->flightPathPitch) < 5461; ++i)
                    Tick({flightkey::kElevatorDown});
                for (int i = 0; i < 1000; ++i) Tick();
            }
            ASSERT_GT(static_cast<int16_t>(a->pitch), 0);
            int lowered = -1;
            for (int i = 0; i < 100 && lowered < 0; ++i) {
                Tick({flightkey::kElevatorUp});
                if (static_cast<int16_t>(a->pitch) < 0) lowered = i;
            }
            EXPECT_GE(lowered, 0);
            EXPECT_LE(lowered, 100);
            g_FlightModel.ClearPlayer();
        }
    }
}

// A tap on the grey Down or Up arrow changes the attitude for good: from
// level flight at the cruising speed and throttle, every type's nose turns
// in the key's direction and the auto-trim holds the new attitude, two
// seconds on still at least 0.15 degrees after a tap of 0.1 s (the climb or
// sink it starts shows on the height within seconds) and 0.75 degrees after
// one of 0.2 s, and at least half of the most it turned.
TEST_F(PhysicsTest, ATapTurnsTheNose) {
    g_Settings.optionSetA = option::kSetADefaults;
    constexpr int32_t kHeight = 150000;
    for (int type : kPlayerTypes) {
        const int16_t cruise = ItemTypeOf(type).cruiseSpeed;
        const uint8_t cruising = CruisingThrottle(type, kHeight);
        for (int key : {flightkey::kElevatorDown, flightkey::kElevatorUp}) {
            for (auto [taps, kept] : {std::pair{3, 27}, {6, 137}}) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", key " << key << ", " << taps << " ticks");
                Aircraft* a = Level(type, cruise, kHeight, cruising);
                for (int i = 0; i < 100; ++i) Tick();
                const int32_t before = static_cast<int16_t>(a->pitch);
                const int32_t sign = key == flightkey::kElevatorDown ? 1 : -1;
                for (int i = 0; i < taps; ++i) Tick({key});
                int32_t most = 0;
                for (int i = 0; i < 10; ++i) {
                    Tick();
                    most = std::max(most, sign * (static_cast<int16_t>(a->pitch) - before));
                }
                for (int i = 10; i < 67; ++i) Tick();
                const int32_t after = sign * (static_cast<int16_t>(a->pitch) - before);
                EXPECT_GE(after, kept);
                EXPECT_GE(after, most / 2);
                g_FlightModel.ClearPlayer();
            }
        }
    }
}


// A tap let go and the throttle moved a moment later, as a player climbing
// out after the take-off taps the nose up and throttles back: every type,
// from the hands-off climb after its take-off and from level flight at its
// cruising throttle, a tap of 0.15 s on the Down or Up arrow and, one to
// five ticks after it, a throttle key (70 %, or 90 % from the cruise). The
// nose does not swing the other way in the throttle's two steady seconds:
// it stays within 3 degrees of where the tap left it on that side, and
// nowhere beyond 15 degrees from where it began (a tap let go with the nose
// still turning swung it to 22 degrees nose-down, or 30 up, before).
TEST_F(PhysicsTest, AThrottleMovedJustAfterATapKeepsTheNose) {
    g_Settings.optionSetA = option::kSetADefaults;
    constexpr int32_t kHeight = 150000;
    constexpr int32_t kThreeDegrees = 546, kFifteenDegrees = 2731;
    for (int type = 0; type <= kLastAircraftType; ++type) {
        for (bool climbOut : {true, false}) {
            for (int key : {flightkey::kElevatorDown, flightkey::kElevatorUp}) {
                for (int after : {1, 2, 3, 5}) {
                    SCOPED_TRACE(testing::Message() << "type " << type << (climbOut ? ", climbing out" : ", level")
                                                    << ", key " << key << ", throttle " << after << " ticks after");
                    Aircraft* a = nullptr;
                    if (climbOut) {
                        a = TakeOff(type, 55).a;
                        for (int i = 0; i < 500; ++i) Tick();
                    } else {
                        a = Level(type, ItemTypeOf(type).cruiseSpeed, kHeight, CruisingThrottle(type, kHeight));
                        for (int i = 0; i < 100; ++i) Tick();
                    }
                    const int throttleKey = a->throttle >= 80 ? flightkey::kThrottle10 + 2 * 6 : flightkey::kThrottle10 + 2 * 8;
                    const int32_t before = static_cast<int16_t>(a->pitch);
                    const int32_t sign = key == flightkey::kElevatorDown ? 1 : -1;
                    for (int i = 0; i < 5; ++i) Tick({key});
                    for (int i = 1; i < after; ++i) Tick();
                    const int32_t left = sign * (static_cast<int16_t>(a->pitch) - before);
                    Tick({throttleKey});
                    int32_t lowest = left, widest = 0;
                    for (int i = 0; i < 67; ++i) {
                        Tick();
                        const int32_t turned = static_cast<int16_t>(a->pitch) - before;
                        lowest = std::min(lowest, sign * turned);
                        widest = std::max(widest, std::abs(turned));
                    }
                    EXPECT_GT(lowest, left - kThreeDegrees);
                    EXPECT_LT(widest, kFifteenDegrees);
                    EXPECT_FALSE(a->Destroyed());
                    g_FlightModel.ClearPlayer();
                }
            }
        }
    }
}

// Coming down to a route point's height on the keys, as a player does it:
// every type a player flies, from level flight at 3,000 ft at full throttle
// and at 70 %, pushed on the grey Up arrow for a quarter of a second every
// 3.6 s comes 1,500 ft down within four minutes, never as fast as the
// over-speed warning; presses on the Down arrow (on the Up arrow past
// level) every two seconds while the height still moves level it off, and
// hands off it then holds that height within 150 ft for a minute. A push held for 1.5 s and let go leaves the aircraft lower
// 15 s on, and a minute later lower still: the auto-trim holds the descent
// the push began and pulls it out short of the warning.
TEST_F(PhysicsTest, PushesBringTheAircraftDown) {
    g_Settings.optionSetA = option::kSetADefaults;
    g_Settings.optionSetB = option::kSetBDefaults;
    constexpr int32_t kStart = 91440;          // 3,000 ft
    constexpr int32_t kDown = 45720;           // 1,500 ft
    constexpr int32_t kHeld = 4572;            // 150 ft
    constexpr int kPushTicks = 8, kPushEvery = 120, kMostPushes = 67;  // 0.25 s every 3.6 s, 4 minutes
    for (int type : kPlayerTypes) {
        const ItemType& t = ItemTypeOf(type);
        const int32_t warning = t.neverExceedSpeed - 45;
        for (uint8_t throttle : {uint8_t{100}, uint8_t{70}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", throttle " << int{throttle});
            Aircraft* a = Level(type, static_cast<int16_t>(t.cruiseSpeed), kStart, throttle);
            for (int i = 0; i < 600; ++i) Tick();
            const int32_t start = a->y;
            int32_t fastest = 0;
            int pushes = 0;
            for (; pushes < kMostPushes && a->y > start - kDown; ++pushes) {
                for (int i = 0; i < kPushEvery; ++i) {
                    if (i < kPushTicks)
                        Tick({flightkey::kElevatorUp});
                    else
                        Tick();
                    fastest = std::max<int32_t>(fastest, a->speed);
                }
            }
            EXPECT_LE(a->y, start - kDown) << "after " << pushes << " pushes";
            EXPECT_LT(fastest, warning);
            // Levelled by presses, each once the path has settled, while the
            // height moves more than a foot a second (until it has not twice
            // running), the longer the faster.
            int taps = 0;
            for (int level = 0; taps < 40 && level < 2; ++taps) {
                for (int k = 0; k < 166; k += 10) {
                    const int32_t path = static_cast<int16_t>(a->flightPathPitch);
                    for (int i = 0; i < 10; ++i) Tick();
                    if (k >= 30 && std::abs(static_cast<int16_t>(a->flightPathPitch) - path) < 18) break;
                }
                const int32_t before = a->y;
                for (int i = 0; i < 33; ++i) Tick();
                const int32_t fell = before - a->y;
                if (std::abs(fell) <= 30) {
                    ++level;
                    continue;
                }
                level = 0;
                const int ticks = std::abs(fell) > 600 ? 8 : std::abs(fell) > 240 ? 5 : std::abs(fell) > 90 ? 3 : 2;
                for (int i = 0; i < ticks; ++i) Tick({fell > 0 ? flightkey::kElevatorDown : flightkey::kElevatorUp});
            }
            EXPECT_LT(taps, 40) << "levelled off";
            const int32_t level = a->y;
            int32_t lowest = level, highest = level;
            for (int i = 0; i < 2000; ++i) {
                Tick();
                lowest = std::min(lowest, a->y);
                highest = std::max(highest, a->y);
            }
            EXPECT_GT(lowest, level - kHeld);
            EXPECT_LT(highest, level + kHeld);
            EXPECT_FALSE(a->Destroyed());
            g_FlightModel.ClearPlayer();
        }
        SCOPED_TRACE(testing::Message() << "type " << type << ", a push held 1.5 s at full throttle");
        Aircraft* a = Level(type, static_cast<int16_t>(t.cruiseSpeed), kStart, 100);
        for (int i = 0; i < 600; ++i) Tick();
        const int32_t start = a->y;
        for (int i = 0; i < 50; ++i) Tick({flightkey::kElevatorUp});
        int32_t fastest = 0;
        for (int i = 0; i < 500; ++i) {
            Tick();
            fastest = std::max<int32_t>(fastest, a->speed);
        }
        const int32_t later = a->y;
        EXPECT_LT(later, start - 6096) << "200 ft down 15 s on";
        for (int i = 0; i < 2000; ++i) {
            Tick();
            fastest = std::max<int32_t>(fastest, a->speed);
        }
        EXPECT_LT(a->y, later);
        EXPECT_LT(fastest, warning);
        g_FlightModel.ClearPlayer();
    }
}

// The propeller's swing on the fin (flight option set A bit 5), for the
// player's aircraft only: the fin angle loses throttle x 6 x the type's
// swing factor at or below 40 mph (u 1790), falling off with the cube of
// the speed beyond; nothing without the option, with the throttle closed,
// for a type without a propeller or for a computer aircraft.
TEST_F(PhysicsTest, ThePropellerSwingsTheFin) {
    struct Case {
        int type;
        bool option, player;
        uint8_t throttle;
        int16_t speed;
        int32_t swing;
    };
    const Case cases[] = {
        {0, true, true, 100, 100, 600},  {1, true, true, 100, 100, 1200}, {0, true, true, 50, 179, 300},
        {0, true, true, 100, 490, 28},   {1, true, true, 100, 490, 56},   {0, true, true, 0, 100, 0},
        {0, false, true, 100, 100, 0},   {0, true, false, 100, 100, 0},   {21, true, true, 100, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", option " << c.option << ", player " << c.player
                                        << ", throttle " << int{c.throttle} << ", speed " << c.speed);
        g_Settings.optionSetA = c.option ? 0x20 : 0;
        Aircraft* a = Player(150000, c.speed, c.type);
        if (!c.player) g_FlightModel.ClearPlayer();
        a->throttle = c.throttle;
        a->sideslip = 0;
        for (int32_t& sum : a->accumulators) sum = 0;
        EXPECT_EQ(physics::TailSurfaces(a, physics::AirData(a)).finAngle, -c.swing);
        g_FlightModel.ClearPlayer();
    }
    // Flown for two seconds at 60 mph and full throttle, the controls
    // free: with the option the nose swings to the side the fin is pushed
    // (the heading falls), without it the aircraft flies straight on.
    int32_t turned[2] = {};
    for (bool option : {false, true}) {
        g_Settings.optionSetA = option ? 0x20 : 0;
        Aircraft* a = Level(0, SpeedOf(60), 150000, 100);
        const uint16_t heading = a->heading;
        for (int i = 0; i < 67; ++i) StickTick(0, 0);
        turned[option] = static_cast<int16_t>(a->heading - heading);
        g_FlightModel.ClearPlayer();
    }
    EXPECT_EQ(turned[0], 0);
    EXPECT_LT(turned[1], -182) << "a degree or more";
}
}  // namespace
