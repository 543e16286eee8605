// The steering and motion kit and the flight model's shared routines, on
// aircraft and ground units built by hand over flat ground.
#include <gtest/gtest.h>

#include "3d/3dcom.h"
#include "3d/world.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "support/fatal.h"
#include "support/simfix.h"
#include "support/simworld.h"

namespace {

using testsim::NewAircraft;
using testsim::NewGroundUnit;

class KitTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        g_BattleField.Reset();
        settings_ = g_Settings;
        g_Settings.optionSetA = 0;
        g_Settings.optionSetB = 0;
        g_FrameTimer.accelerateFlag = 0;
        endReason_ = GetGlobal(kGlobalFlightEndReason);
        g_MovementLists.currentGrid = &grid;
    }
    void TearDown() override {
        g_BattleField.Reset();
        grid.DeleteAllItems();
        g_MovementLists.currentGrid = nullptr;
        g_Settings = settings_;
        SetGlobal(kGlobalFlightEndReason, endReason_);
        SimTest::TearDown();
    }
    void SetPart(Aircraft* a, int bit, int state) {
        StateView v{a->animData, AnimBlockSize(a->animData)};
        uint32_t w = static_cast<uint32_t>(v.I32(anim::kPartFields));
        w = (w & ~(3u << bit)) | static_cast<uint32_t>(state) << bit;
        v.Set32(anim::kPartFields, w);
    }

    SectorGrid grid;
    SettingsRecord settings_{};
    int32_t endReason_ = 0;
};

// The bank for a heading error: 12743 at half a turn whatever the skill;
// the steep entries capped by the skill's bank, and by 5461 when badly
// damaged.
TEST_F(KitTest, BankForError) {
    Aircraft* a = NewAircraft(grid, 0, 200000, 0, 0, 490);
    struct Case {
        int skill;
        int16_t error;
        bool damaged;
        int32_t bank;
    } cases[] = {
        {0, static_cast<int16_t>(0x8000), false, 12743},
        {15, static_cast<int16_t>(0x8000), false, 12743},
        {6, 20, false, 0},
        {6, 91, false, 546},
        {6, -183, false, -728},
        {6, 1092, false, 2912},
        {6, 1820, false, 5461 + 6 * 1820 / 3},
        {9, 4005, false, 12197 + 9 * 364 / 3},
        {9, 4005, true, 5461},
        {6, 2000, false, 5461 + 6 * 1820 / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        a->skill = static_cast<uint8_t>(c.skill);
        SetPart(a, 4, c.damaged ? 2 : 0);
        EXPECT_EQ(BankForError(a, c.error), c.bank);
    }
}

// Turning at speed 0 takes the speed as 1; a turn to a bearing half a turn
// away ends on the bearing with level wings; the rudder stays in range.
TEST_F(KitTest, SteeringConvergesAndStaysInRange) {
    Aircraft* a = NewAircraft(grid, 0, 200000, 0, 0, 0);
    a->roll = 2000;
    EXPECT_GT(TurnRate(a), 0);
    EXPECT_EQ(a->speed, 1);

    a->speed = 490;
    a->roll = 0;
    Steering steering;
    steering.heading = 0x8000;
    steering.range = 10000000;
    bool on = false;
    int ticks = 0;
    for (; ticks < 3000 && !on; ++ticks) {
        on = SteerHeading(a, steering);
        EXPECT_GE(a->rudderInput, -32767);
        EXPECT_LE(a->rudderInput, 32767);
    }
    EXPECT_TRUE(on);
    EXPECT_EQ(a->heading, 0x8000);
    EXPECT_EQ(a->roll, 0);
    EXPECT_GT(ticks, 10);

    // Pitch: the elevator from the error, limited.
    SteerPitch(a, static_cast<uint16_t>(-8000));
    EXPECT_EQ(a->elevator, 32767);
}

// Speed towards a wanted value by the type's step; the slow-down request
// lowers the limit by 25 once.
TEST_F(KitTest, SpeedTowards) {
    Aircraft* a = NewAircraft(grid, 0, 200000, 0, 0, 400);
    const ItemType& t = ItemTypeOf(0);
    int32_t step = int32_t{t.accelerationFactor} * 3 / 25600;
    EXPECT_FALSE(SpeedTowards(a, 490));
    EXPECT_EQ(a->speed, 400 + step);
    a->speed = 489;
    EXPECT_TRUE(SpeedTowards(a, 490));
    EXPECT_EQ(a->speed, 490);
    // Level flight reaches at most the maximum speed; with the request 25 less.
    for (int i = 0; i < 200; ++i) {
        a->formationFlags2 = 1;
        SpeedTowards(a, 2000);
        EXPECT_EQ(a->formationFlags2 & 1, 0);
    }
    EXPECT_EQ(a->speed, t.maxSpeed - 25);
}

// Moving: a kinematic aircraft meeting the ground fast crashes (end reason
// 6 for the player); a slow ground unit rolls on; a ground unit meeting the
// ground fast is destroyed too.
TEST_F(KitTest, GroundContact) {
    Aircraft* a = NewAircraft(grid, 50000, 100, 50000, 0, 490);
    a->vy = -2000;
    g_FlightModel.player = a;
    g_FlightModel.mode = FlightModel::kComputer;
    MoveItem(a);
    EXPECT_TRUE(a->Destroyed());
    EXPECT_EQ(a->Movecode(), 1);
    EXPECT_EQ(a->shape, 129);
    EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 6);
    EXPECT_TRUE(BadlyDamaged(a));
    g_FlightModel.ClearPlayer();

    GroundItem* slow = NewGroundUnit(grid, 90000, 90000, 40);
    slow->vz = 40;
    MoveItem(slow);
    EXPECT_FALSE(slow->Destroyed());
    EXPECT_TRUE(slow->Moved());

    GroundItem* fast = NewGroundUnit(grid, 190000, 190000, 400);
    fast->vy = -400;
    fast->vz = 400;
    MoveItem(fast);
    EXPECT_TRUE(fast->Destroyed());
    EXPECT_EQ(fast->Movecode(), 1);
}

// The think delay counts down by 3 and ends at 0.
TEST_F(KitTest, ThinkDelay) {
    GroundItem* g = NewGroundUnit(grid, 0, 0, 0);
    SetThinkDelay(g, 7);
    EXPECT_EQ(ThinkDelayTick(g), 4);
    EXPECT_EQ(ThinkDelayTick(g), 1);
    EXPECT_EQ(ThinkDelayTick(g), 0);
    EXPECT_EQ(ThinkDelayTick(g), 0);
}

// --- The flight model ------------------------------------------------------------------

class FlightModelTest : public KitTest {
protected:
    void TearDown() override {
        g_FlightModel.ClearPlayer();
        KitTest::TearDown();
    }
};

// SetMode 3 toggles and re-initialises; mode 2 stays locked; SetPlayer with
// the same aircraft and a matching mode changes nothing.
TEST_F(FlightModelTest, ModesAndHandOver) {
    Aircraft* a = NewAircraft(grid, 0, 200000, 0, 0, 490);
    g_FlightModel.SetPlayer(a, false);
    EXPECT_EQ(g_FlightModel.mode, FlightModel::kComputer);
    a->rates[0] = 55;
    a->thinkDelay = 900;
    g_FlightModel.SetPlayer(a, false);
    EXPECT_EQ(a->rates[0], 55);
    g_FlightModel.SetMode(FlightModel::kToggle);
    EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
    EXPECT_EQ(a->rates[0], 0);
    EXPECT_EQ(a->thinkDelay, 0);
    a->rates[0] = 55;
    g_FlightModel.SetPlayer(a, true);
    EXPECT_EQ(a->rates[0], 55);
    g_FlightModel.SetMode(FlightModel::kLocked);
    g_FlightModel.SetMode(FlightModel::kToggle);
    EXPECT_EQ(g_FlightModel.mode, FlightModel::kLocked);
    g_FlightModel.SetMode(FlightModel::kComputer);
    EXPECT_EQ(g_FlightModel.mode, FlightModel::kLocked);
}

// Damage to the controls, the over-speed law and the cube shaping.
TEST_F(FlightModelTest, ControlDamageAndShaping) {
    Aircraft* a = NewAircraft(grid, 0, 200000, 0, 0, 400);
    struct Case {
        int bit, state;
        int speed;
        int16_t aileron;
        int16_t wantAileron;
        int throttleMost;
    } cases[] = {
        {16, 3, 400, 32767, 0, 100},   // pilot: the controls dead
        {18, 2, 400, 1000, 1000, 20},  // engine damaged twice
        {18, 3, 400, 1000, 1000, 0},   // engine destroyed
        {12, 1, 400, 1000, 1000, 75},
        {0, 0, 545 * 3 + 1, 32767, 0, 100},  // beyond three times the maximum speed
        {0, 0, 545 * 2, 32767, static_cast<int16_t>(32767 - 545 * 32767 / 1090), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit * 10 + c.state);
        SetPart(a, 16, 0), SetPart(a, 18, 0), SetPart(a, 12, 0);
        SetPart(a, c.bit, c.state);
        a->speed = static_cast<int16_t>(c.speed);
        a->throttle = 100;
        a->aileron = c.aileron;
        FlightModel::ApplyControlDamage(a);
        EXPECT_EQ(a->aileron, c.wantAileron);
        EXPECT_LE(a->throttle, c.throttleMost);
    }
    // The mode-1 tick shapes the controls the keys give by the cube without
    // overflow (the rudder key at its third tick gives full deflection).
    SetPart(a, 16, 0), SetPart(a, 18, 0);
    a->speed = 400;
    g_FlightModel.SetPlayer(a, true);
    bool own = g_KeyboardHandler == nullptr;
    if (own) InitKeyboardModule();
    for (int tick = 0; tick < 3; ++tick) {
        g_KeyboardHandler->SetKeyCode(flightkey::kRudderRight, true, true);
        g_KeyboardHandler->SetKeyCode(flightkey::kElevatorDown, true, true);
        g_FlightModel.Tick();
    }
    g_KeyboardHandler->SetKeyCode(flightkey::kRudderRight, false, false);
    g_KeyboardHandler->SetKeyCode(flightkey::kElevatorDown, false, false);
    EXPECT_GE(a->rudderInput, 32764);
    EXPECT_EQ(a->rawElevator, -23400);
    EXPECT_EQ(a->elevator, static_cast<int16_t>((-23400LL * 23400 * 23400) >> 30));
    if (own) DoneKeyboardModule();
}

// Fuel, weight and the balance arm; an aircraft out of fuel glides with
// throttle 0.
TEST_F(FlightModelTest, FuelAndWeight) {
    Aircraft* a = NewAircraft(grid, 0, 200000, 0, 0, 400);
    const ItemType& t = ItemTypeOf(0);
    a->fuel = t.fuelCapacity;
    FlightModel::FuelAndWeight(a);
    EXPECT_EQ(a->fuel, t.fuelCapacity - 3 * t.fuelFlow);
    EXPECT_EQ(a->weight, a->fuel / 100000 + t.emptyWeight);
    EXPECT_NEAR(a->balanceArm, t.balanceArmFull, 1);
    a->fuel = t.fuelCapacity / 2 - 1000;
    FlightModel::FuelAndWeight(a);
    EXPECT_EQ(a->balanceArm, t.balanceArmHalf);
    a->fuel = 1;
    a->throttle = 80;
    FlightModel::FuelAndWeight(a);
    EXPECT_EQ(a->fuel, 0);
    EXPECT_EQ(a->throttle, 0);
    // The load counts only with option set B bits 5 and 0.
    a->load = 160;
    g_Settings.optionSetB = 0x21;
    FlightModel::FuelAndWeight(a);
    EXPECT_EQ(a->weight, t.emptyWeight + 160);
}

}  // namespace
