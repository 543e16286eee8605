// Smaller rules of the simulation, one row each, on the demo patrol
// mission (7901) loaded afresh for every row: its convoy (640-642 on the
// road 105h-109h), its enemy patrol (1340 leading wingman 1280, the second
// element 1281 with wingman 1282) and the squadron.
#include <gtest/gtest.h>

#include <functional>

#include "3d/transite.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/evaluate.h"
#include "bfields/formtab.h"
#include "movecode/aicombat.h"
#include "movecode/automove.h"
#include "movecode/formkeep.h"
#include "movecode/manoeuvr.h"
#include "movecode/physstep.h"
#include "support/simfix.h"

namespace rules_test {

using testsim::SimWorld;

constexpr uint16_t kPatrolMission = 0x7901;
constexpr uint16_t kConvoyLeader = 640, kConvoySecond = 641;
constexpr uint16_t kConvoyEnd = 0x109;
constexpr uint16_t kEnemyLeader = 1340, kEnemyWingman = 1280, kSecondElement = 1281, kSecondWingman = 1282;
constexpr uint8_t kKeeping = 6, kColumn = 5, kAirCombat = 55;
constexpr int kSearch = 1, kGoingHome = 2;

class SmallerRulesTest : public testsim::SimTest {};

// The static cast does no type check, so this helper is only called with uids of convoy ground
// units.
Aircraft* Plane(uint16_t uid) { return SimWorld::AircraftByUid(uid); }
GroundItem* Unit(uint16_t uid) { return static_cast<GroundItem*>(SimWorld::ByUid(uid)); }

// An aircraft in air combat running the last tick of a manoeuvre's phase.
void InManoeuvre(Aircraft* a, int manoeuvre, int phase) {
    a->SetMovecode(kAirCombat);
    SetManoeuvre(a, manoeuvre);
    // The phase number is OR-ed with kKinematicPhase before being stored in the 8-bit field.
    a->phase = static_cast<uint8_t>(phase | kKinematicPhase);
    // A zero delay puts the aircraft on its phase's last tick, so the next kinematic programme
    // call makes its end-of-phase choice.
    a->thinkDelay = 0;
}

// Moves an item, keeping the sector grid right.
void MoveTo(SimWorld& w, ShapeItem* item, int32_t x, int32_t y, int32_t z) {
    // Taking the item out of its sector before changing its coordinates and adding it back after
    // keeps the grid's sector lists matching the item's new position.
    w.grid.RemoveItem(item);
    item->x = x, item->y = y, item->z = z;
    w.grid.AddToSector(item);
}

// One named check per row. The name goes to SCOPED_TRACE, so a failed expectation reports the rule
// it came from.
struct Rule {
    const char* name;
    std::function<void(SimWorld&)> check;
};

const Rule kRules[] = {
    {"a ground unit in movecode 6 drives back to its slot behind its leader and keeps it",
     [](SimWorld& w) {
         GroundItem* second = Unit(kConvoySecond);
         ASSERT_NE(second, nullptr);
         second->SetMovecode(kKeeping);
         const SlotPoint slot = GroundFormationSlot(second);
         // The unit starts 30000 off in x and 20000 off in z from its slot, so the 1500-tick run
         // must close about 36000 to get within 1000.
         MoveTo(w, second, slot.x + 30000, slot.y, slot.z - 20000);
         w.Run(1500);
         SlotPoint now = GroundFormationSlot(second);
         // The range is measured at the unit's own height, so only the horizontal distance to the
         // slot counts.
         EXPECT_LT(RangeAndBearing(second, now.x, second->y, now.z).range, 1001);
         w.Run(300);  // it keeps the slot as the column drives on
         now = GroundFormationSlot(second);
         EXPECT_LT(RangeAndBearing(second, now.x, second->y, now.z).range, 1001);
         // Once in its slot, the unit must drive at the leader's speed to stay there.
         EXPECT_EQ(second->speed, Unit(kConvoyLeader)->speed);
     }},
    {"manoeuvre 1: a leader whose formation has done fighting goes home; one still fighting searches on",
     [](SimWorld&) {
         Aircraft* lead = Plane(kEnemyLeader);
         Aircraft* wingman = Plane(kEnemyWingman);
         // With no aircraft of the formation fighting, the end of the search phase turns the
         // leader to going home.
         InManoeuvre(lead, kSearch, 1);
         Steering steering;
         g_KinematicProgrammes[kSearch](lead, steering);
         EXPECT_EQ(ManoeuvreOf(lead), kGoingHome);
         // The leader is reset because the first call already moved it to going home.
         InManoeuvre(lead, kSearch, 1);
         InManoeuvre(wingman, 6, 1);  // its wingman still fights beside it
         g_KinematicProgrammes[kSearch](lead, steering);
         EXPECT_EQ(ManoeuvreOf(lead), kSearch);
     }},
    {"the break-off test follows the formation leader going home, not the element's leader",
     [](SimWorld&) {
         Aircraft* lead = Plane(kEnemyLeader);
         Aircraft* second = Plane(kSecondElement);
         Aircraft* wingman = Plane(kSecondWingman);
         Aircraft* target = Plane(1152);
         for (Aircraft* a : {second, wingman}) {
             KnownAircraftTable::Engage(a, target);
             a->manoeuvre = 2;  // attack style 2: it stays unless told otherwise
         }
         // A steering aimed 20000 ahead in z stands for a near target in every break-off call
         // below.
         const Steering near = RangeAndBearing(wingman, wingman->x, wingman->y, wingman->z + 20000);  // the target near
         EXPECT_FALSE(BreakOffTest(wingman, near));
         // The element leader going home is not enough to make its wingman break off.
         SetManoeuvre(second, kGoingHome);  // the wingman's element leader
         EXPECT_FALSE(BreakOffTest(wingman, near));
         SetManoeuvre(lead, kGoingHome);  // the formation's leader
         // Once the formation leader goes home, both the wingman and its element leader break off.
         EXPECT_TRUE(BreakOffTest(wingman, near));
         EXPECT_TRUE(BreakOffTest(second, near));
     }},
    {"going home: an element leader keeps its height against the formation leader, which alone ends the fight",
     [](SimWorld&) {
         Aircraft* lead = Plane(kEnemyLeader);
         Aircraft* second = Plane(kSecondElement);
         for (uint16_t uid : {kEnemyLeader, kEnemyWingman, kSecondElement, kSecondWingman})
             InManoeuvre(Plane(uid), kGoingHome, 2);
         Steering steering;
         // Running the element leader's programme alone leaves both second-element aircraft in air
         // combat.
         g_KinematicProgrammes[kGoingHome](second, steering);
         EXPECT_EQ(second->Movecode(), kAirCombat);
         EXPECT_EQ(Plane(kSecondWingman)->Movecode(), kAirCombat);
         // Nobody fighting near it: the whole formation, both elements,
         // leaves the fight with its leader.
         for (uint16_t uid : {kEnemyWingman, kSecondElement, kSecondWingman}) SetManoeuvre(Plane(uid), kGoingHome);
         g_KinematicProgrammes[kGoingHome](lead, steering);
         for (uint16_t uid : {kEnemyLeader, kEnemyWingman, kSecondElement, kSecondWingman})
             EXPECT_NE(Plane(uid)->Movecode(), kAirCombat) << uid;
     }},
    {"the end of a route (action 3) takes a ground column's route point away, and the column stops",
     [](SimWorld& w) {
         auto* end = static_cast<Waypoint*>(SimWorld::ByUid(kConvoyEnd));
         GroundItem* lead = Unit(kConvoyLeader);
         // Every member of the column is pointed at the end point, so the action has the same
         // point to clear on each.
         for (FormationItem* m = lead; m != nullptr; m = m->nextWingman) m->waypoint = end;
         ApplyWaypointAction(lead, kColumn, end, wpaction::kEndOfRoute);
         // The action must clear the point from every member, not just from the leader it was
         // given.
         for (FormationItem* m = lead; m != nullptr; m = m->nextWingman) EXPECT_EQ(m->waypoint, nullptr);
         // Two ticks let the members act on the cleared route and come to speed zero.
         w.Run(2);
         for (FormationItem* m = lead; m != nullptr; m = m->nextWingman) EXPECT_EQ(m->speed, 0);
     }},
    {"the column table's entries 14-19 read the career record, 62 bytes each",
     [](SimWorld&) {
         CareerRecord& c = g_Career.live;
         for (int k = 0; k < 6; ++k) {
             const FormationSlotRecord s = FormationSlotOf(FormationTableKind::Column, 14 + k, 1);
             // Entry 14+k reads from record offset 12 + 62*k. For example, k = 2 reads entry 16
             // from offset 136, with kind at +0, distance at +2, bearing at +6 and height at +8.
             const ByteView at(c.Data() + 62 * k + 12);
             EXPECT_EQ(s.kind, at.U16(0)) << k;
             EXPECT_EQ(s.distance, at.I32(2)) << k;
             EXPECT_EQ(s.bearing, at.U16(6)) << k;
             EXPECT_EQ(s.height, at.I32(8)) << k;
         }
         // A slot past the record's end reads zeros.
         EXPECT_EQ(FormationSlotOf(FormationTableKind::Column, 19, 300).distance, 0);
     }},
    {"the score: only sums of 65536 and more become 0xFFFE",
     [](SimWorld&) {
         // 64785 + 750 = 65535 still fits and is kept as it is. One more makes 65536, which is
         // stored as 0xFFFE instead of wrapping round to 0.
         g_Career.live.SetU16(career::kScore, 64785);
         AddScore(750);
         EXPECT_EQ(g_Career.live.Score(), 65535);
         AddScore(1);
         EXPECT_EQ(g_Career.live.Score(), 0xFFFE);
     }},
    {"a nose-in crash of a wreck stores its fire as the deferred kill",
     [](SimWorld&) {
         Aircraft* lead = Plane(kEnemyLeader);
         g_Settings.optionSetA = 0x80;
         g_FlightModel.restingHeight = 2;
         lead->shape = 128;
         lead->SetDestroyed(true);
         // The wreck is placed 900 below zero, pitched 0x2000 below level, and sinking at 300 in
         // both the current and the previous velocity.
         lead->y = -900;
         lead->pitch = static_cast<uint16_t>(0x10000 - 0x2000);
         lead->vy = lead->previousVelocity[1] = -300;
         physics::ContactAndDamage(lead);
         // The crash does not act at once: the manager keeps the wreck's uid and the wreck kind
         // for later.
         EXPECT_EQ(g_TransientManager.deferredUid, uint32_t{kEnemyLeader});
         EXPECT_EQ(g_TransientManager.deferredKind, TransientManager::kKillWreck);
     }},
    {"a mission event naming a route point not loaded yet is handed out; one naming no such point is not",
     [](SimWorld&) {
         const uint8_t mode = g_GameMode;
         g_GameMode = 3;
         CareerRecord& c = g_Career.live;
         c.Event(0).Set(0x1F8, 31287, 2);  // a route point no file has defined yet
         uint16_t marker = 0x300;
         // The marker is set back to 0x300 before each call, because the machine gets it by
         // pointer and can change it.
         EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 31287);
         c.Event(0).Set(1290, 31287, 2);   // an aircraft of an earlier flight
         marker = 0x300;
         EXPECT_EQ(g_BattleField.MissionEventMachine(&marker), 0);
         c.Event(0).Set(0, 0, 0);
         g_GameMode = mode;
     }},
};

// A failed ASSERT inside a row's lambda returns only from that lambda, so the rows after it still
// run.
TEST_F(SmallerRulesTest, OneRowEach) {
    for (const Rule& rule : kRules) {
        SCOPED_TRACE(rule.name);
        // Each row starts from a freshly loaded mission, so positions, movecodes and manoeuvres
        // set by one row do not carry into the next.
        world->LoadMission(kPatrolMission);
        rule.check(*world);
    }
}

}  // namespace
