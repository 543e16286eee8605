// Take-off from the home field and landing there: the leader's ground run,
// rotation and climb-out to its route, its wingman following, and the
// circuit, line-up, touch-down and stop by the parking point.
#include <gtest/gtest.h>

#include <algorithm>

#include "3d/items.h"
#include "movecode/airfield.h"
#include "movecode/automove.h"
#include "support/simfix.h"

namespace {

using testsim::NewAircraft;
using testsim::NewGroundUnit;
using testsim::NewPoint;

class AirfieldTest : public testsim::SimTest {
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
    std::vector<Waypoint*> points;
};

// A leader at rest accelerates on the ground, lifts its nose only above
// speed 200, climbs, and takes to its route above 21336; its wingman takes
// off beside it and joins the route too.
TEST_F(AirfieldTest, TakeOffAndClimbOut) {
    Waypoint* p = NewPoint(0, 200000, 900000, 0);
    points = {p};
    Aircraft* lead = NewAircraft(world->grid, 0, 0, 0, 0, 0);
    Aircraft* wing = NewAircraft(world->grid, 3200, 0, 0, 0, 0);
    wing->formationPosition = 1;
    wing->leader = lead;
    lead->nextWingman = wing;
    for (Aircraft* a : {lead, wing}) {
        a->SetMovecode(4);
        a->waypoint = p;
    }
    world->Loaded();
    bool noseEarly = false, leftGroundSlow = false;
    int32_t lastSpeed = 0;
    bool accelerating = true;
    ASSERT_TRUE(world->RunUntil(20000, [&] {
        if (lead->y <= 0) {
            accelerating = accelerating && lead->speed >= lastSpeed;
            if (lead->speed <= 200 && static_cast<int16_t>(lead->flightPathPitch) > 0) noseEarly = true;
        } else if (lead->speed <= 200 && lead->Movecode() == 4) {
            leftGroundSlow = true;
        }
        lastSpeed = lead->speed;
        return lead->Movecode() == 0;
    }));
    EXPECT_TRUE(accelerating);
    EXPECT_FALSE(noseEarly);
    EXPECT_FALSE(leftGroundSlow);
    EXPECT_GT(lead->y, kClimbOutHeight);
    EXPECT_FALSE(lead->Destroyed());
    ASSERT_TRUE(world->RunUntil(20000, [&] { return wing->Movecode() == 0; }));
    EXPECT_GE(wing->y, kClimbOutHeight);
    EXPECT_FALSE(wing->Destroyed());
    EXPECT_EQ(world->SectorFault(), "");
}

// Without a leader a wingman takes off as a leader would.
TEST_F(AirfieldTest, WingmanWithoutLeader) {
    Aircraft* a = NewAircraft(world->grid, 0, 0, 0, 0, 150);
    a->formationPosition = 2;
    a->SetMovecode(4);
    world->Loaded();
    world->Run(50);
    EXPECT_GT(a->speed, 150);
    EXPECT_EQ(a->y, 0);
}

// From the circuit the aircraft lines up, slows, touches down and stops
// within 20001 of its parking point; without a home item it follows its
// route.
TEST_F(AirfieldTest, LandingAtThePark) {
    GroundItem* home = NewGroundUnit(world->grid, 0, 0, 0);
    home->SetMovecode(1);
    Aircraft* a = NewAircraft(world->grid, 120000, 15000, 40000, 0x8000, 300);
    a->reference = home;
    a->formationPosition = 1 << 5 | 2;
    a->SetMovecode(54);
    world->Loaded();
    ParkingPoint park = ParkingPointOf(a);
    EXPECT_EQ(park.x, 3200);
    EXPECT_EQ(park.y, -100);
    EXPECT_EQ(park.z, 6400);
    // Down means standing on its wheels (the resting height over the
    // flat ground) at speed 0.
    int32_t lowest = a->y;
    bool landed = world->RunUntil(20000, [&] {
        lowest = std::min(lowest, a->y);
        return a->Destroyed() || (a->y < 1000 && a->speed == 0);
    });
    EXPECT_GT(lowest, 0);  // never below the ground
    EXPECT_TRUE(landed);
    EXPECT_FALSE(a->Destroyed());
    EXPECT_LT(RangeAndBearing(a, park.x, park.y, park.z).range, 20001);
    int32_t x = a->x;
    world->Run(100);
    EXPECT_EQ(a->x, x);
    EXPECT_EQ(world->SectorFault(), "");

    Waypoint* p = NewPoint(0, 200000, 900000, 0);
    points = {p};
    Aircraft* lost = NewAircraft(world->grid, 0, 200000, 0, 0, 300);
    lost->SetMovecode(54);
    lost->waypoint = p;
    world->Run(200);
    EXPECT_GT(lost->z, 10000);  // on along its route
    EXPECT_EQ(lost->Movecode(), 54);
}

}  // namespace
