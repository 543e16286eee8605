// The demo sortie (7920) from take-off to parking as a golden trace: the
// squadron's leader takes off from the aerodrome and strafes the column's
// leader, the bombers run in on the depot, fly home, fly the circuit, land
// and stop by their parking places. The computer keeps the player's
// aircraft throughout (an attack's start would hand it to the player).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "3d/items.h"
#include "movecode/airfield.h"
#include "movecode/automove.h"
#include "support/simfix.h"

namespace {

constexpr uint16_t kSortie = 0x7920;
constexpr uint16_t kSquadronLeader = 1152;
constexpr uint16_t kBomber = 1170;

class SortieTest : public testsim::SimTest {};

TEST_F(SortieTest, TakeOffToParking) {
    world->LoadMission(kSortie);
    world->script = [](int32_t) { testsim::SimWorld::Autopilot(); };
    world->traced = {kSquadronLeader, kBomber};
    world->traceEvery = 500;
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kSquadronLeader);
    Aircraft* bomber = testsim::SimWorld::AircraftByUid(kBomber);
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(bomber, nullptr);
    EXPECT_EQ(lead->Movecode(), 4);
    std::set<int> leadCodes, bomberCodes;
    const bool parked = world->RunUntil(24000, [&] {
        leadCodes.insert(lead->Movecode());
        bomberCodes.insert(bomber->Movecode());
        return bomber->Movecode() == 54 && bomber->speed == 0;
    });
    ASSERT_TRUE(parked);
    EXPECT_TRUE(leadCodes.count(0) && leadCodes.count(16)) << "take-off, route, ground attack";
    EXPECT_TRUE(bomberCodes.count(14) && bomberCodes.count(54)) << "bombing run, landing";
    const ParkingPoint p = ParkingPointOf(bomber);
    RangeAndBearing(bomber, p.x, p.y, p.z);
    EXPECT_LT(g_Steering.range, 20001);
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
    CheckGolden("sortie7920", world->TraceText() + std::to_string(world->ticks) + " " +
                                  std::to_string(testsim::SimWorld::Checksum()) + "\n");
}

}  // namespace
