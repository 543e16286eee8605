// The demo's reinforcements (battlefield 7905), loaded during the patrol
// mission by the trigger of the squadron's second route point: the depot's
// proximity trigger, the two-seater's gunner and the second convoy's
// lorries (their first launcher a machine gun) join the flight's gun rings,
// as the first convoy's did at the start, so the trigger fires when an
// aircraft comes near and the guns shoot; the enemy pair flies a route of
// its own in the air and home.
#include <gtest/gtest.h>

#include <cmath>

#include "3d/grndalt.h"
#include "3d/transite.h"
#include "ai/gunai.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "movecode/automove.h"
#include "movecode/movelist.h"
#include "support/simfix.h"

namespace reinforce_test {

constexpr uint16_t kPatrolMission = 0x7901;
constexpr uint16_t kReinforcements = 0x7905;
constexpr uint16_t kSquadronLeader = 1152;
constexpr uint16_t kSecondPoint = 0x101;
constexpr uint16_t kFirstRoad = 0x105;       // the first convoy's road, in the mission
constexpr uint16_t kSecondRoad = 0x1F0;      // the second convoy's, in the reinforcements
constexpr uint16_t kEnemyAerodrome = 0xC7D;
constexpr int kLorryType = 21;
constexpr int kTwoSeaterType = 20;
constexpr int kEnemyScoutType = 7;
constexpr int16_t kDepotShape = 65;
constexpr int kGlobalSecondEndCode = 84;

class ReinforcementsTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world->LoadMission(kPatrolMission);
        ASSERT_NE(g_GunList, nullptr);
        // The squadron's leader reaches its second point: the point's
        // trigger names the reinforcements, which the flight's next trigger
        // poll loads.
        Aircraft* lead = testsim::SimWorld::AircraftByUid(kSquadronLeader);
        ASSERT_NE(lead, nullptr);
        auto* point = static_cast<Waypoint*>(testsim::SimWorld::ByUid(kSecondPoint));
        lead->waypoint = point;
        ArriveAtWaypoint(lead);
        ASSERT_EQ(g_BattleField.pendingFile, kReinforcements);
        depotsBefore_ = Depots();
        world->Step();
        ASSERT_EQ(g_BattleField.pendingFile, 0);
    }
    static bool InRings(const Item* item) {
        return g_GunList->sleeping.Contains(item) || g_GunList->awake.Contains(item);
    }
    static Aircraft* OfType(int type) {
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            auto* a = static_cast<Aircraft*>(m);
            if (a->itemType == &ItemTypeOf(type)) return a;
        }
        return nullptr;
    }
    // The subjects of the trigger list that are depots.
    static std::vector<Item*> Depots() {
        std::vector<Item*> found;
        for (Trigger* t = BattleField::TriggerList(); t != nullptr; t = t->next)
            if (t->subject != nullptr && t->subject->TypeCode() == item_type::kShapeItem &&
                static_cast<ShapeItem*>(t->subject)->shape == kDepotShape)
                found.push_back(t->subject);
        return found;
    }
    // The lorries of a convoy: those on a point of its road.
    static std::vector<GroundItem*> Lorries(uint16_t road) {
        std::vector<GroundItem*> found;
        for (MobileItem* m = g_MovementLists.groundList; m != nullptr; m = m->mobileLink) {
            auto* g = static_cast<GroundItem*>(m);
            int steps = 0;
            for (auto* w = static_cast<Waypoint*>(BattleField::ItemByUID(road)); w != nullptr && steps < 16;
                 w = w->next, ++steps)
                if (g->itemType == &ItemTypeOf(kLorryType) && g->waypoint == w) found.push_back(g);
        }
        return found;
    }
    static void HoldStill(MobileItem* m) {
        m->SetMovecode(1);
        m->vx = m->vy = m->vz = 0;
        m->speed = m->horizontalSpeed = 0;
    }
    static bool Fired(const Item* gun) {
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
            if (t->launcher == gun) return true;
        return false;
    }
    std::vector<Item*> depotsBefore_;
};

// The new depot's trigger is in the rings at once; an aircraft comes within
// 400000 of it (the two-seater passes it on its way home), the trigger
// fires and the depot leaves the rings.
TEST_F(ReinforcementsTest, TheDepotsProximityTriggerFires) {
    Item* depot = nullptr;
    for (Item* d : Depots())
        if (std::find(depotsBefore_.begin(), depotsBefore_.end(), d) == depotsBefore_.end()) depot = d;
    ASSERT_NE(depot, nullptr);
    EXPECT_TRUE(InRings(depot));
    SetGlobal(kGlobalSecondEndCode, 0);
    ASSERT_TRUE(world->RunUntil(6000, [&] { return !InRings(depot); }));
    EXPECT_EQ(GetGlobal(kGlobalSecondEndCode), 3);
}

// The two-seater's first launcher is its gunner's gun: it joins the rings
// as it is built, and with an enemy scout 150 m behind and a little above
// it (both held still) the gunner turns and fires.
TEST_F(ReinforcementsTest, TheTwoSeatersGunnerFires) {
    Aircraft* two = OfType(kTwoSeaterType);
    Aircraft* enemy = OfType(kEnemyScoutType);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(enemy, nullptr);
    EXPECT_TRUE(InRings(two));
    EXPECT_FALSE(InRings(enemy));  // a scout's guns fire ahead, by the air-combat AI
    for (Aircraft* a : {two, enemy}) {
        a->SetMovecode(1);
        a->vx = a->vy = a->vz = 0;
        a->speed = a->horizontalSpeed = 0;
    }
    two->heading = 0;
    world->grid.RemoveItem(enemy);
    enemy->x = two->x, enemy->y = two->y + 2000, enemy->z = two->z - 15000;
    enemy->heading = 0;
    world->grid.AddToSector(enemy);
    auto fired = [&] {
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
            if (t->launcher == two) return true;
        return false;
    };
    EXPECT_TRUE(world->RunUntil(5000, fired));
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
}

// The second convoy's lorries join the rings as they are built, as the
// first convoy's did when the rings were made; with an aircraft of ours
// 150 m behind a lorry and 80 m up (both held still: the gun on its bed
// covers the half behind it) its machine gun turns and fires.
TEST_F(ReinforcementsTest, TheSecondConvoysLorriesJoinTheRingsAndFire) {
    const std::vector<GroundItem*> first = Lorries(kFirstRoad), second = Lorries(kSecondRoad);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(second.size(), 2u);
    for (GroundItem* g : first) EXPECT_TRUE(InRings(g)) << g->Uid();
    for (GroundItem* g : second) EXPECT_TRUE(InRings(g)) << g->Uid();
    GroundItem* lorry = second.front();
    Aircraft* ours = testsim::SimWorld::AircraftByUid(kSquadronLeader);
    ASSERT_NE(ours, nullptr);
    for (GroundItem* g : second) HoldStill(g);
    HoldStill(ours);
    world->grid.RemoveItem(ours);
    const double heading = lorry->heading * 2 * M_PI / 65536;
    ours->x = lorry->x - static_cast<int32_t>(15000 * std::sin(heading));
    ours->z = lorry->z - static_cast<int32_t>(15000 * std::cos(heading));
    ours->y = lorry->y + 8000;
    world->grid.AddToSector(ours);
    EXPECT_TRUE(world->RunUntil(5000, [&] { return Fired(lorry); }));
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;
}

// The enemy pair flies a route of its own, every point of it well up in
// the air, ending held over its aerodrome; a minute on, both are still up
// (on the convoy's road they hung over its first point and sank).
TEST_F(ReinforcementsTest, TheEnemyPairFliesItsOwnRouteHome) {
    std::vector<Aircraft*> pair;
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        auto* a = static_cast<Aircraft*>(m);
        if (a->itemType == &ItemTypeOf(kEnemyScoutType) && a->waypoint != nullptr &&
            a->waypoint->Uid() >= kSecondRoad && a->waypoint->Uid() < kSecondRoad + 16)
            pair.push_back(a);
    }
    ASSERT_EQ(pair.size(), 2u);
    const Waypoint* last = nullptr;
    int points = 0;
    for (Waypoint* w = pair.front()->waypoint; w != nullptr && points < 16; w = w->next, ++points) {
        EXPECT_NE(w->Uid(), kSecondRoad) << "the convoy's road";
        int32_t x, y, z;
        WaypointPosition(w, &x, &y, &z);
        EXPECT_GT(y - GroundAltitude::AltitudeAt(x, y, z), 50000) << w->Uid();
        last = w;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->action, wpaction::kHold);
    ASSERT_NE(last->reference, nullptr);
    EXPECT_EQ(last->reference->Uid(), kEnemyAerodrome);
    world->Run(2000);
    for (Aircraft* a : pair) {
        if (a->Destroyed()) continue;  // shot down by the squadron is no sinking
        EXPECT_GT(a->y - GroundAltitude::AltitudeAt(a->x, a->y, a->z), 30000) << a->Uid();
    }
}

}  // namespace
