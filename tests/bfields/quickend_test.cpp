// The quick missions, and the campaign's patrol, escort and attacks, send
// the squadron home once their work is done, by their routes alone: a
// patrol's beat goes on until its time, an attack point until its target is
// hit, the escort's wait until the escorted aircraft is back over our lines
// (its trigger loads the escort's return) or down; the campaign patrol's
// beat until the trigger of its hour loads the patrol's end. Then the next
// point, whose kind's name reports it, (in the campaign's missions a point
// back over our lines) and the mission's own end over the home field,
// whose trigger ends the flight: end reason 11 with the work done, 2 with
// the escort lost or the campaign's attack given up.
#include <gtest/gtest.h>

#include <vector>

#include "H/acparts.h"
#include "H/codes.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/playrout.h"
#include "support/simfix.h"

namespace {

constexpr uint16_t kFirstGermanFile = 0x7918;   // the German squadron's half of the list
// The squadron's leader and home field of each half.
constexpr uint16_t kAlliedLeader = 1152, kGermanLeader = 1280;
constexpr uint16_t kAlliedField = 0x50, kGermanField = 0xC7D;
// The route point kinds (action codes) whose names report the work done or
// lost: patrol over, targets hit, escort over our lines, escort lost.
constexpr uint8_t kPatrolOver = 18, kTargetsHit = 19, kEscortHome = 4, kEscortLost = 2;
// The campaign's patrol: its beat's two points, the report, the patrol's
// end its first point's trigger loads after the patrol's hour.
constexpr uint16_t kCampaignPatrol = 0x7901, kBeatStart = 0x102, kBeatEnd = 0x103, kPatrolReport = 0x10F;
constexpr uint16_t kPatrolEnd = 0x7908;
constexpr uint32_t kPatrolHour = 15 * 60 * 100;   // ticks
// The campaign's ground attack and airfield attack.
constexpr uint16_t kGroundAttack = 0x7903, kAirfieldAttack = 0x7904;

class QuickMissionGoalTest : public testsim::SimTest {
protected:
    void Load(uint16_t file) {
        world->LoadMission(file);
        const bool german = file >= kFirstGermanFile;
        homeField = german ? kGermanField : kAlliedField;
        SetGlobal(kGlobalFlightEndReason, 0);
        leader = testsim::SimWorld::AircraftByUid(german ? kGermanLeader : kAlliedLeader);
        ASSERT_NE(leader, nullptr);
    }
    void At(uint16_t point) {
        leader->waypoint = static_cast<Waypoint*>(testsim::SimWorld::ByUid(point));
        ASSERT_NE(leader->waypoint, nullptr);
    }
    // The leader reaches its current point, as its route check has it.
    void Arrive() { ArriveAtWaypoint(leader); }
    Waypoint* Point() const { return leader->waypoint; }
    // On from the report (and `between` points after it) to the end over
    // home: the flight ends there.
    void ArriveHome(uint8_t report, int32_t reason, int between = 0) {
        ASSERT_NE(Point(), nullptr);
        EXPECT_EQ(Point()->action, report);
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 0);
        for (int i = 0; i <= between; ++i) Arrive();
        ASSERT_NE(Point(), nullptr);
        EXPECT_EQ(Point()->action, wpaction::kLand);
        ASSERT_NE(Point()->reference, nullptr);
        EXPECT_EQ(Point()->reference->Uid(), homeField);   // over its home field
        Arrive();
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), reason);
    }

    Aircraft* leader = nullptr;
    uint16_t homeField = kAlliedField;
};

// The patrols' beats (the dawn patrol's and the hold's, from either side):
// the beat's end goes back to its start while the patrol's time lasts; once
// it has passed, on to the report that the patrol is over, and home.
TEST_F(QuickMissionGoalTest, APatrolGoesHomeWhenItsTimeIsUp) {
    struct Case {
        uint16_t file;
        uint16_t start, end, report;   // the beat's two points and the report
    } cases[] = {{0x7910, 0x181, 0x182, 0x183}, {0x7915, 0x181, 0x182, 0x183}, {0x791D, 0x181, 0x182, 0x183}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Load(c.file);
        const auto* report = static_cast<Waypoint*>(testsim::SimWorld::ByUid(c.report));
        ASSERT_NE(report, nullptr);
        ASSERT_NE(report->time, 0);
        At(c.end);
        g_FrameTimer.totalTicks = static_cast<uint32_t>(report->time - 100);
        Arrive();
        ASSERT_NE(Point(), nullptr);
        EXPECT_EQ(Point()->Uid(), c.start);
        Arrive();
        EXPECT_EQ(Point()->Uid(), c.end);
        g_FrameTimer.totalTicks = static_cast<uint32_t>(report->time + 100);
        Arrive();
        EXPECT_EQ(Point(), report);
        ArriveHome(kPatrolOver, kEndHome);
    }
}

// The supply road's attack point stays while its store is whole (the
// leader attacks it); once the store is hit, on to the report and home.
TEST_F(QuickMissionGoalTest, AnAttackGoesHomeWhenItsTargetIsHit) {
    Load(0x7912);
    ASSERT_NE(leader->waypoint, nullptr);
    Waypoint* attack = leader->waypoint->next;
    ASSERT_NE(attack, nullptr);
    ASSERT_EQ(attack->action, 10);
    Item* store = attack->reference;
    ASSERT_NE(store, nullptr);
    At(attack->Uid());
    Arrive();
    EXPECT_EQ(Point(), attack);
    EXPECT_EQ(leader->Movecode(), movecode::kGunAttack);
    store->SetRepairCount(3);
    Arrive();
    EXPECT_EQ(leader->Movecode(), movecode::kRoute);
    ArriveHome(kTargetsHit, kEndHome);
}

// The raids, from either side: the bombing point stays while the enemy's
// aerodrome stands (a player whose bombs missed is not sent home by it;
// he lands at home or leaves); once it is destroyed, on to the report and
// home.
TEST_F(QuickMissionGoalTest, ARaidGoesHomeWhenItsAerodromeIsDestroyed) {
    constexpr uint16_t kBombingPoint = 0x181;
    constexpr uint8_t kBombing = 8;
    for (uint16_t file : {0x7913, 0x791B}) {
        SCOPED_TRACE(file);
        Load(file);
        At(kBombingPoint);
        Waypoint* bombing = Point();
        ASSERT_EQ(bombing->action, kBombing);
        Item* aerodrome = bombing->reference;
        ASSERT_NE(aerodrome, nullptr);
        Arrive();
        EXPECT_EQ(Point(), bombing);
        EXPECT_EQ(leader->Movecode(), movecode::kBombing);
        Arrive();
        EXPECT_EQ(Point(), bombing);
        aerodrome->SetDestroyed(true);
        Arrive();
        ArriveHome(kTargetsHit, kEndHome);
    }
}

// The campaign's ground attack (the convoy's leading lorry) and airfield
// attack (the enemy's aerodrome): the attack point stays while its target
// stands (the leader attacks it); once it is hit, on to the report that the
// targets are hit, back over our lines and home. An attack that cannot go
// on (the leader badly damaged), or one still held 12 minutes into the
// mission (the attack point's time-out loads the attack's time over), is
// given up: the player flying it is told, and the route goes on to the end
// over home with the work not done.
TEST_F(QuickMissionGoalTest, TheCampaignAttacksGoHomeWhenTheirTargetsAreHit) {
    constexpr uint16_t kGivenUpText = 0x2ADE;
    constexpr uint32_t kAttackTime = 12 * 60 * 100;   // ticks: its trigger's delay
    constexpr uint32_t kTimeOut = 10 * 100;           // and time-out after it
    enum class End { kHit, kDamaged, kTimeOver };
    struct Case {
        uint16_t file;
        uint16_t attack;      // the attack point
        uint16_t timeOver;    // the file its time-out loads
        int homeward;         // points between the report and the end over home
    } cases[] = {{kGroundAttack, 0x122, 0x790A, 2}, {kAirfieldAttack, 0x132, 0x790B, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.file);
        for (End end : {End::kHit, End::kDamaged, End::kTimeOver}) {
            SCOPED_TRACE(static_cast<int>(end));
            Load(c.file);
            const uint32_t start = g_FrameTimer.totalTicks;   // when the file was read
            g_FlightModel.player = leader;
            At(c.attack);
            Waypoint* attack = Point();
            ASSERT_EQ(attack->action, 10);
            Item* target = attack->reference;
            ASSERT_NE(target, nullptr);
            Arrive();
            EXPECT_EQ(Point(), attack);
            EXPECT_EQ(leader->Movecode(), movecode::kGunAttack);
            if (end == End::kHit) {
                target->SetDestroyed(true);
                Arrive();
                EXPECT_EQ(leader->Movecode(), movecode::kRoute);
                ArriveHome(kTargetsHit, kEndHome, c.homeward);
                continue;
            }
            if (end == End::kDamaged) {
                acpart::SetPart(leader->animData, AnimBlockSize(leader->animData), 0, 2);
            } else {
                g_FrameTimer.totalTicks = start + kAttackTime - 100;
                g_BattleField.RunTriggers(&world->grid, nullptr, leader);
                Arrive();   // held before the attack's time
                EXPECT_EQ(g_BattleField.pendingFile, 0);
                EXPECT_EQ(Point(), attack);
                g_FrameTimer.totalTicks = start + kAttackTime + kTimeOut + 100;
                g_BattleField.RunTriggers(&world->grid, nullptr, leader);
                EXPECT_EQ(g_BattleField.pendingFile, c.timeOver);
                g_BattleField.RunTriggers(&world->grid, nullptr, leader);
                EXPECT_EQ(g_BattleField.pendingFile, 0);
            }
            g_BattleField.RemoveMessages(0);
            Arrive();
            EXPECT_EQ(leader->Movecode(), movecode::kRoute);
            bool told = false;
            for (const MessageSlot& m : g_BattleField.messages)
                told = told || (m.messageClass == 2 && m.text == kGivenUpText);
            EXPECT_TRUE(told);
            ASSERT_NE(Point(), nullptr);
            EXPECT_EQ(Point()->action, wpaction::kLand);
            ASSERT_NE(Point()->reference, nullptr);
            EXPECT_EQ(Point()->reference->Uid(), homeField);
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 0);
            Arrive();
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 2);
        }
    }
}

// The escort and the bombers, and the campaign's escort: back over our
// lines the squadron waits round the escorted aircraft; its own trigger
// over our lines loads the escort's return, and the wait goes on to the
// report that the escort is home; down before that, the wait goes on to
// the report that it is lost.
TEST_F(QuickMissionGoalTest, AnEscortGoesHomeWithItsAircraftOrWithoutIt) {
    struct Case {
        uint16_t file;
        uint16_t escorted;       // the escorted aircraft
        uint16_t overOurLines;   // its route point whose trigger loads the escort's return
        uint16_t escortReturn;   // that file
        // The squadron's branch: over our lines, the wait, the reports
        // that the escort is lost and that it is home.
        uint16_t over, wait, lost, done;
        int homeward;            // points between the report that it is home and the end
    } cases[] = {{0x7911, 1200, 0x182, 0x7921, 0x1E0, 0x1E1, 0x1E2, 0x1E3, 0},
                 {0x7917, 1210, 0x181, 0x7921, 0x1E0, 0x1E1, 0x1E2, 0x1E3, 0},
                 {0x7902, 1200, 0x1D3, 0x7909, 0x113, 0x1D6, 0x1D8, 0x1D7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (bool lost : {false, true}) {
            SCOPED_TRACE(lost ? "lost" : "home");
            Load(c.file);
            Aircraft* escorted = testsim::SimWorld::AircraftByUid(c.escorted);
            ASSERT_NE(escorted, nullptr);
            At(c.over);
            Arrive();
            EXPECT_EQ(Point()->Uid(), c.wait);
            Arrive();   // round the escorted aircraft, which flies on
            EXPECT_EQ(Point()->Uid(), c.over);
            if (lost) {
                escorted->SetDestroyed(true);
                Arrive();
                EXPECT_EQ(Point()->Uid(), c.wait);
                Arrive();
                EXPECT_EQ(Point()->Uid(), c.lost);
                ArriveHome(kEscortLost, 2);
                continue;
            }
            // Its own arrival there, far from the player (it is not of the
            // player's squadron).
            escorted->waypoint = static_cast<Waypoint*>(testsim::SimWorld::ByUid(c.overOurLines));
            ASSERT_NE(escorted->waypoint, nullptr);
            ArriveAtWaypoint(escorted);
            EXPECT_EQ(g_BattleField.pendingFile, c.escortReturn);
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 0);   // the flight goes on
            // The frame's trigger poll loads it.
            g_BattleField.RunTriggers(&world->grid, nullptr, g_FlightModel.player);
            EXPECT_EQ(g_BattleField.pendingFile, 0);
            Arrive();
            EXPECT_EQ(Point()->Uid(), c.done);
            ArriveHome(kEscortHome, kEndHome, c.homeward);
        }
    }
}

// The campaign's patrol: its beat goes back and forth (the beat's end
// waits round the home field, which stands) until the patrol's hour is
// up; an arrival at the beat's start before then fires nothing, one after
// it loads the patrol's end, and the beat goes on to the report that the
// patrol is over, back over our lines and home.
TEST_F(QuickMissionGoalTest, TheCampaignPatrolGoesHomeAfterItsHour) {
    Load(kCampaignPatrol);
    const uint32_t kStart = g_FrameTimer.totalTicks;   // when the file was read
    At(kBeatStart);
    g_FrameTimer.totalTicks = kStart + 160 * 100;
    for (int round = 0; round < 2; ++round) {
        Arrive();
        EXPECT_EQ(g_BattleField.pendingFile, 0);
        EXPECT_EQ(Point()->Uid(), kBeatEnd);
        Arrive();
        EXPECT_EQ(Point()->Uid(), kBeatStart);
    }
    g_FrameTimer.totalTicks = kStart + kPatrolHour + 100;
    Arrive();
    EXPECT_EQ(g_BattleField.pendingFile, kPatrolEnd);
    g_BattleField.RunTriggers(&world->grid, nullptr, g_FlightModel.player);
    EXPECT_EQ(g_BattleField.pendingFile, 0);
    // The arrival went on by the beat as it stood; round it once more.
    EXPECT_EQ(Point()->Uid(), kBeatEnd);
    Arrive();
    EXPECT_EQ(Point()->Uid(), kBeatStart);
    Arrive();
    EXPECT_EQ(Point()->Uid(), kPatrolReport);
    ArriveHome(kPatrolOver, kEndHome, 1);
}

// A player who keeps a slot in the squadron flies the flight's route under
// a movecode of its own (the take-off's, which the flight model keeps, or
// an interception of an enemy that keeps away), so its own route point
// stays where the route began. The patrol's end goes with the flight's
// point: the time-out of the hour fires with the flight at the beat's
// start, the report that the patrol is over reaches the player, and the
// flight's arrival over home with the player there ends the flight.
TEST_F(QuickMissionGoalTest, APlayerInASlotIsToldAndEndsWithItsFlight) {
    constexpr uint32_t kTimeOut = 10 * 100;
    for (uint8_t code : {movecode::kTakeOff, movecode::kEscort}) {
        SCOPED_TRACE(static_cast<int>(code));
        Load(kCampaignPatrol);
        const uint32_t start = g_FrameTimer.totalTicks;
        auto* player = static_cast<Aircraft*>(leader->nextWingman);
        ASSERT_NE(player, nullptr);
        g_FlightModel.player = player;
        player->SetMovecode(code);
        Waypoint* own = player->waypoint;
        At(kBeatStart);
        ASSERT_NE(own, Point());
        g_FrameTimer.totalTicks = start + kPatrolHour + kTimeOut - 100;
        g_BattleField.RunTriggers(&world->grid, nullptr, player);
        EXPECT_EQ(g_BattleField.pendingFile, 0);
        g_FrameTimer.totalTicks = start + kPatrolHour + kTimeOut + 100;
        g_BattleField.RunTriggers(&world->grid, nullptr, player);
        EXPECT_EQ(g_BattleField.pendingFile, kPatrolEnd);
        g_BattleField.RunTriggers(&world->grid, nullptr, player);
        EXPECT_EQ(g_BattleField.pendingFile, 0);
        Arrive();
        ASSERT_EQ(Point()->Uid(), kPatrolReport);
        Waypoint* home = Point()->next->next;
        int32_t x, y, z;
        WaypointPosition(home, &x, &y, &z);
        player->x = x, player->y = y, player->z = z;
        ArriveHome(kPatrolOver, kEndHome, 1);
        bool told = false;
        for (const MessageSlot& m : g_BattleField.messages)
            told = told || (m.messageClass == 2 && m.text == ReportedName(static_cast<Waypoint*>(
                                                                    testsim::SimWorld::ByUid(kPatrolReport))));
        EXPECT_TRUE(told);
        EXPECT_EQ(player->waypoint, own);
    }
}

// The end over home goes with the player's own arrival. A wingman of the
// player's flight that flies the route ahead of the player (back from its
// fight, say) and reaches the end first neither ends the flight nor uses
// up its trigger; the player's arrival there ends it. A player in a
// wingman's place (the escorts') arrives with its leader, but the end waits
// for the player there too: the leader over home with the player far away
// does not end the flight; the player's coming there does. Every quick
// mission, and the campaign's patrol, escort and attacks.
TEST_F(QuickMissionGoalTest, OnlyThePlayersArrivalOverHomeEndsTheFlight) {
    constexpr int32_t kFarAway = 1000000;   // 10 km
    std::vector<uint16_t> files = {kCampaignPatrol, 0x7902, kGroundAttack, kAirfieldAttack};
    for (uint16_t file = 0x7910; file <= 0x791F; ++file) files.push_back(file);
    for (uint16_t file : files) {
        SCOPED_TRACE(testing::Message() << std::hex << file);
        // The escorts' first end over home is the one without the escort.
        const int32_t reason =
            file == 0x7902 || file == 0x7911 || file == 0x7917 || file == 0x7919 || file == 0x791F ? 2 : kEndHome;
        for (bool playerLeads : {true, false}) {
            SCOPED_TRACE(playerLeads ? "the player leads" : "the player in a wingman's place");
            Load(file);
            Aircraft* wingman = static_cast<Aircraft*>(leader->nextWingman);
            ASSERT_NE(wingman, nullptr);
            Aircraft* player = playerLeads ? leader : wingman;
            Aircraft* other = playerLeads ? wingman : leader;
            g_FlightModel.player = player;
            // The route's end: the point over home (on the escort's branch,
            // the end of the way home without it).
            Waypoint* end = leader->waypoint;
            for (int steps = 0; end != nullptr && end->action != wpaction::kLand && steps < 32; ++steps) end = end->next;
            ASSERT_NE(end, nullptr);
            ASSERT_EQ(end->action, wpaction::kLand);
            int32_t x, y, z;
            WaypointPosition(end, &x, &y, &z);
            player->x = x + kFarAway, player->y = y, player->z = z;

            other->waypoint = player->waypoint = end;
            ArriveAtWaypoint(other);
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 0);
            player->x = x;
            player->waypoint = end;
            if (playerLeads) ArriveAtWaypoint(player);
            else PlayerRouteCheck(player);
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), reason);
        }
    }
}

}  // namespace
