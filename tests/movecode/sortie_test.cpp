// The demo sortie (7920) from take-off to parking as a golden trace, on the
// landscape's own ground (every ground query reads its blocks, as while a
// flight is set up): the squadron's leader takes off from the flat
// aerodrome and strafes the column's leader, which drives over the hills
// on the ground; the heavy bombers, their racks loaded by their type, drop
// their bombs on the depot, fly home, fly the circuit, land and stop by
// their parking places on the field. The computer keeps the player's
// aircraft throughout (an attack's start would hand it to the player).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "movecode/airfield.h"
#include "movecode/automove.h"
#include "support/simfix.h"

namespace sortie_test {

constexpr uint16_t kSortie = 0x7920;
constexpr uint16_t kSquadronLeader = 1152;
constexpr int kHeavyBomber = 19;             // the bombers' item type
constexpr uint16_t kField = 0x50;
constexpr uint16_t kColumnLeader = 0x150;
constexpr int kBombSlot = 2;                 // the demo aircraft's bomb rack
constexpr int32_t kOnRoad = 600;             // the column's height over its road, at most
constexpr int32_t kHillRise = 1500;          // the road's climb over the hills, at least

class SortieTest : public testsim::SimTest {};

// The bombers' leader: the first heavy bomber on the aircraft list.
Aircraft* LeadBomber() {
    for (MobileItem* m : testsim::SimWorld::Mobiles()) {
        auto* a = testsim::SimWorld::AircraftByUid(m->Uid());
        if (a != nullptr && a->itemType == &ItemTypeOf(kHeavyBomber) && a->leader == nullptr) return a;
    }
    return nullptr;
}

int Bombs(Aircraft* a) { return ItemState(a).U16(anim::kFirstSlot + anim::kSlotSize * kBombSlot + anim::kSlotRounds); }
int32_t Ground(const Item* i) { return GroundAltitude::AltitudeAt(i->x, 0, i->z); }

TEST_F(SortieTest, TakeOffToParking) {
    // Every ground query reads the landscape's blocks: the squadron is cut
    // to its leader and one wingman to keep the run short.
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    plan.SetFlightCount(0, 2);
    for (int f = 1; f < kFlights; ++f) plan.SetFlightCount(f, 0);
    world->landscapeGround = true;
    world->LoadMission(kSortie);
    world->script = [](int32_t) { testsim::SimWorld::Autopilot(); };
    Aircraft* lead = testsim::SimWorld::AircraftByUid(kSquadronLeader);
    Aircraft* bomber = LeadBomber();
    ASSERT_NE(bomber, nullptr);
    world->traced = {kSquadronLeader, bomber->Uid(), kColumnLeader};
    world->traceEvery = 500;
    Item* field = testsim::SimWorld::ByUid(kField);
    auto* column = static_cast<MobileItem*>(testsim::SimWorld::ByUid(kColumnLeader));
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(bomber, nullptr);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(lead->Movecode(), 4);
    // The loader fills the racks from the aircraft's type: the heavy
    // bomber's six bombs (80 of load each), none for the squadron's type.
    EXPECT_EQ(Bombs(bomber), 6);
    EXPECT_EQ(bomber->load, 6 * 80);
    EXPECT_EQ(Bombs(lead), 0);
    const int32_t fieldGround = Ground(field);
    EXPECT_GT(fieldGround, 0) << "the field stands on the landscape";

    std::set<int> leadCodes, bomberCodes;
    std::set<int> releasedIn;           // the bomber's movecodes while its rack emptied
    int32_t roadLow = INT32_MAX, roadHigh = INT32_MIN, worstOffRoad = 0, worstTakeOffGround = 0;
    int previousBombs = Bombs(bomber);
    int32_t lowestLead = INT32_MAX;
    const bool parked = world->RunUntil(24000, [&] {
        leadCodes.insert(lead->Movecode());
        bomberCodes.insert(bomber->Movecode());
        if (Bombs(bomber) != previousBombs) releasedIn.insert(bomber->Movecode());
        previousBombs = Bombs(bomber);
        if (lead->Movecode() == 4 && lead->y < fieldGround + 1000)
            worstTakeOffGround = std::max(worstTakeOffGround, std::abs(Ground(lead) - fieldGround));
        lowestLead = std::min(lowestLead, lead->y - Ground(lead));
        if (column->Movecode() == 5 && !column->Destroyed()) {
            const int32_t ground = Ground(column);
            worstOffRoad = std::max(worstOffRoad, std::abs(column->y - ground));
            roadLow = std::min(roadLow, ground), roadHigh = std::max(roadHigh, ground);
        }
        return bomber->Movecode() == 54 && bomber->speed == 0;
    });
    ASSERT_TRUE(parked);
    EXPECT_TRUE(leadCodes.count(0) && leadCodes.count(16)) << "take-off, route, ground attack";
    EXPECT_TRUE(bomberCodes.count(14) && bomberCodes.count(54)) << "bombing run, landing";
    // Every bomb went on the run over the depot.
    EXPECT_EQ(Bombs(bomber), 0);
    EXPECT_EQ(bomber->load, 0);
    EXPECT_EQ(releasedIn, std::set<int>{14});
    // The take-off roll runs on the flat field; the column keeps to its
    // road over the hills.
    EXPECT_EQ(worstTakeOffGround, 0);
    EXPECT_GE(lowestLead, 0) << "the squadron's leader stays above the hills";
    EXPECT_LE(worstOffRoad, kOnRoad);
    EXPECT_GE(roadHigh - roadLow, kHillRise);
    // Parked on the field's ground, by its parking point.
    EXPECT_EQ(Ground(bomber), fieldGround);
    EXPECT_LT(std::abs(bomber->y - fieldGround), 1000);
    const ParkingPoint p = ParkingPointOf(bomber);
    EXPECT_LT(RangeAndBearing(bomber, p.x, p.y, p.z).range, 20001);
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
    CheckGolden("sortie7920", world->TraceText() + std::to_string(world->ticks) + " " +
                                  std::to_string(testsim::SimWorld::Checksum()) + "\n");
}

}  // namespace
