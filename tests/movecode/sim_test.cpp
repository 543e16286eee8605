// Harness runs: flights following their routes in formation over the demo
// front, a hold that circles until the fuel runs short, a route end that
// climbs above home, a golden trace of a demo mission, and hostile worlds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movecode/automove.h"
#include "movecode/formkeep.h"
#include "movecode/movekit.h"
#include "support/simfix.h"

namespace {

using testsim::SimTest;

// A flight of three (a leader and two wingmen in formation type 1) in the
// air over the home field, on a route of three points ending at home.
const char kFlight[] =
    "route {\n"
    "  point { uid 0x100 relative 0x50 position { x 0 y 200000 z 400000 } }\n"
    "  point { uid 0x101 relative 0x50 position { x 400000 y 250000 z 600000 } }\n"
    "  point { uid 0x102 relative 0x50 position { x 400000 y 200000 z 200000 } action 6 }\n"
    "  point { uid 0x103 relative 0x50 position { x 0 y 150000 z 0 } action 3 }\n"
    "}\n"
    "airgroup { count 3 perelement 3 formation 1 route ref 0x100 position { ref 0x50 y 200000 }\n"
    "  aircraft { type 1 side 1 skill 6 reference 0x50 } }\n";

constexpr uint16_t kLeader = kBandAircraftSide1;  // the first aircraft of side 1

// Each campaign's first missions load on the harness as the game loads
// them (simrun's way: the campaign's career record and its area file) and
// fly: the second campaign's lie on a stretch of front of their own.
TEST_F(SimTest, EveryCampaignsMissionsLoadAsTheGameLoadsThem) {
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        for (int step = 0; step < 3; ++step) {
            const uint16_t file = MissionFor(mode, step, 0).battlefield;
            SCOPED_TRACE(testing::Message() << "campaign " << mode + 1 << " mission " << step + 1 << " file " << file);
            const uint16_t area = testsim::UseCampaignOf(file);
            EXPECT_EQ(g_GameMode, mode);
            ASSERT_NO_THROW(world->LoadMission(file, area));
            const auto* player = static_cast<const Aircraft*>(PlayerAircraft());
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(player->Side(), mode == 1 ? 2 : 1);
            testsim::SimWorld::Autopilot();
            ASSERT_NO_THROW(world->Run(300));
            EXPECT_EQ(world->firstSectorFault, "");
        }
    }
}

// The leader reaches its points in order and holds at the third; the
// wingmen keep their slots; every item stays in its sector.
TEST_F(SimTest, FlightFollowsItsRouteInFormation) {
    LoadSource(kFlight);
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kLeader);
    ASSERT_NE(lead, nullptr);
    std::vector<Aircraft*> wingmen;
    for (FormationItem* m = lead->nextWingman; m != nullptr; m = m->nextWingman)
        wingmen.push_back(static_cast<Aircraft*>(m));
    ASSERT_EQ(wingmen.size(), 2u);
    std::vector<int> seen;
    bool inPosition = false;
    auto until = [&](int uid) {
        return [&, uid] {
            int now = lead->waypoint != nullptr ? lead->waypoint->Uid() : -1;
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            for (Aircraft* w : wingmen) inPosition = inPosition || (w->formationFlags & 0x80) != 0;
            return now == uid;
        };
    };
    ASSERT_TRUE(world->RunUntil(20000, until(0x101)));
    // Half-way along the leg: the wingmen in their slots, locked.
    world->Run(1500);
    EXPECT_TRUE(inPosition);
    for (Aircraft* w : wingmen) {
        SlotPoint slot = FormationSlot(w);
        EXPECT_LT(RangeAndBearing(w, slot.x, slot.y, slot.z).range, 5000) << w->Uid();
        EXPECT_EQ(w->waypoint, lead->waypoint);
    }
    ASSERT_TRUE(world->RunUntil(20000, until(0x102)));
    EXPECT_EQ(seen, (std::vector<int>{0x100, 0x101, 0x102}));
    // The hold circles while the fuel lasts.
    world->Run(3000);
    EXPECT_EQ(lead->waypoint->Uid(), 0x102);
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
}

// A hold ends when the fuel runs short; the route's end then leads to
// 80000 above home, where the flight circles.
TEST_F(SimTest, HoldUntilFuelShortThenHome) {
    LoadSource(kFlight);
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kLeader);
    ASSERT_NE(lead, nullptr);
    Waypoint* hold = static_cast<Waypoint*>(testsim::SimWorld::ByUid(0x102));
    for (FormationItem* m = lead; m != nullptr; m = m->nextWingman) m->waypoint = hold;
    int32_t hx, hy, hz;
    WaypointPosition(hold, &hx, &hy, &hz);
    lead->x = hx, lead->y = hy, lead->z = hz + 10000;
    // Fuel for a little over the reserve: the hold lasts a while, then ends.
    const ItemType& t = *lead->itemType;
    auto reserve = [&] {
        RangeAngles r = Maths::RangeHeadingPitch(lead->reference->x - lead->x, lead->reference->y - lead->y,
                                                 lead->reference->z - lead->z);
        return (360000 + r.range * 10 / t.cruiseSpeed) * int32_t{t.rangeFuelFactor};
    };
    lead->fuel = reserve() + 2000 * 3 * t.fuelFlow;
    world->Run(600);
    EXPECT_EQ(lead->waypoint, hold);
    bool left = world->RunUntil(20000, [&] { return lead->waypoint != hold; });
    EXPECT_TRUE(left);
    EXPECT_LT(lead->fuel, reserve() + 1000 * 3 * t.fuelFlow);
    // Home: the last point ends the route, then to 80000 above the field,
    // where the landing begins.
    bool ended = world->RunUntil(30000, [&] { return lead->waypoint == nullptr; });
    ASSERT_TRUE(ended);
    Item* home = lead->reference;
    bool landing = world->RunUntil(30000, [&] { return lead->Movecode() == 54; });
    ASSERT_TRUE(landing);
    EXPECT_LT(RangeAndBearing(lead, home->x, home->y + 80000, home->z).range, 160000 + lead->speed);
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
}

// The demo escort's hold (the enemy fighters' point 11Bh over our lines,
// action 6, then 11Ch), with the squadron's leader there: the
// low-fuel threshold is the reserve of an hour and the way home at
// cruising speed scaled by the type's range fuel factor, a few per cent of
// the tank. The squadron's leader holds there until its fuel falls below
// it, no longer at half a tank.
TEST_F(SimTest, TheDemoHoldLastsDownToTheLowFuelThreshold) {
    world->LoadMission(0x7902);
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kLeader);
    ASSERT_NE(lead, nullptr);
    auto* hold = static_cast<Waypoint*>(testsim::SimWorld::ByUid(0x11B));
    auto* next = static_cast<Waypoint*>(testsim::SimWorld::ByUid(0x11C));
    ASSERT_NE(hold, nullptr);
    ASSERT_EQ(hold->next, next);
    ASSERT_EQ(hold->action, wpaction::kHold);
    int32_t x, y, z;
    WaypointPosition(hold, &x, &y, &z);
    lead->x = x, lead->y = y, lead->z = z;
    const ItemType& t = *lead->itemType;
    const Item* home = lead->reference;
    const RangeAngles r = Maths::RangeHeadingPitch(home->x - x, home->y - y, home->z - z);
    const int32_t threshold = (360000 + r.range * 10 / t.cruiseSpeed) * int32_t{t.rangeFuelFactor};
    EXPECT_LT(threshold, t.fuelCapacity / 20);
    struct Row {
        int32_t fuel;
        bool low;
    };
    const Row rows[] = {
        {t.fuelCapacity, false},
        {t.fuelCapacity / 100 * 46, false},  // where the hold used to end
        {threshold, false},
        {threshold - 1, true},
        {0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fuel);
        lead->fuel = row.fuel;
        EXPECT_EQ(LowFuel(lead, 360000), row.low);
        lead->waypoint = hold;
        ApplyWaypointAction(lead, lead->Movecode(), hold, hold->action);
        EXPECT_EQ(lead->waypoint, row.low ? next : hold);
    }
}

// The demo mission's first minutes as a golden trace: the squadron's
// leaders and a wingman every 250 ticks and the world checksum every 500.
TEST_F(SimTest, DemoMissionGoldenTrace) {
    world->LoadMission(0x7903);
    world->Autopilot();
    world->traced = {kBandAircraftSide1, kBandAircraftSide1 + 1, kBandAircraftSide1 + 6};
    world->traceEvery = 250;
    std::string sums;
    for (int i = 0; i < 8; ++i) {
        world->Run(500);
        sums += std::to_string(world->ticks) + " " + std::to_string(testsim::SimWorld::Checksum()) + "\n";
    }
    CheckGolden("demo7903", world->TraceText() + sums + testsim::SimWorld::FlightLog());
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
    EXPECT_EQ(testsim::SimWorld::EndReason(), 0);
}

// Hostile worlds: a route point chain that refers to itself ends in the
// fatal report; ground units with aircraft movecodes stay; a formation type
// outside the tables reads type 0.
TEST_F(SimTest, HostileWorlds) {
    LoadSource(std::string(kFlight) +
               "groundgroup { count 2 position { ref 0x50 rel { x 30000 z 30000 } y -1 }\n"
               "  unit { type 21 movecode select(4, 55) side 2 } }\n");
    Item* g = g_MovementLists.groundList;  // the last unit built
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(static_cast<MobileItem*>(g)->Movecode(), 55);
    int32_t gx = g->x, gz = g->z;
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kLeader);
    auto* wing = static_cast<Aircraft*>(lead->nextWingman);
    wing->formationFlags = static_cast<uint8_t>((wing->formationFlags & 0x80) | 0x3F);
    world->Run(300);
    EXPECT_EQ(g->x, gx);
    EXPECT_EQ(g->z, gz);
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;

    auto* p = static_cast<Waypoint*>(testsim::SimWorld::ByUid(0x101));
    auto* q = static_cast<Waypoint*>(testsim::SimWorld::ByUid(0x102));
    p->reference = q;
    q->reference = p;
    lead->waypoint = p;
    FatalExit e = ExpectFatal([&] { OrderHome(lead), world->Run(5), WaypointPosition(p, &gx, &gx, &gz); });
    EXPECT_EQ(e.location, "C:movecode\\automove");
    EXPECT_EQ(e.line, 2586);
}

}  // namespace
