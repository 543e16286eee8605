// The demo's reinforcements (battlefield 7905), loaded during the patrol
// mission by the trigger of the squadron's second route point: the depot's
// proximity trigger and the two-seater's gunner join the flight's gun
// rings, so the trigger fires when an aircraft comes near and the gunner
// shoots at an enemy behind it.
#include <gtest/gtest.h>

#include "3d/transite.h"
#include "ai/gunai.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "movecode/automove.h"
#include "movecode/movelist.h"
#include "support/simfix.h"

namespace {

constexpr uint16_t kPatrolMission = 0x7901;
constexpr uint16_t kReinforcements = 0x7905;
constexpr uint16_t kSquadronLeader = 1152;
constexpr uint16_t kSecondPoint = 0x101;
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

}  // namespace
