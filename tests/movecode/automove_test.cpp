// Route following: where the route leads, the waypoint actions on an item
// and its formation, and the hostile routes (reference cycles, ground units
// given aircraft actions).
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "3d/grndalt.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/codes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "ai/msgai.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/aicombat.h"
#include "movecode/airfield.h"
#include "movecode/attack.h"
#include "movecode/automove.h"
#include "movecode/escort.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/physstep.h"
#include "movecode/playrout.h"
#include "support/fatal.h"
#include "support/simfix.h"
#include "support/simworld.h"

namespace {

using testsim::NewAircraft;
using testsim::NewGroundUnit;
using testsim::NewPoint;

class RouteTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        g_BattleField.Reset();
        g_MovementLists.currentGrid = &grid;
        settings_ = g_Settings;
        g_Settings.optionSetA = 0;
        g_FrameTimer.accelerateFlag = 0;
        g_FrameTimer.totalTicks = 0;
    }
    void TearDown() override {
        g_BattleField.Reset();
        grid.DeleteAllItems();
        for (Waypoint* w : points) delete w;
        g_MovementLists.currentGrid = nullptr;
        g_Settings = settings_;
        SimTest::TearDown();
    }
    // The wingman is the player's aircraft, off the ground, while it
    // stands; the player's aircraft and its model's mode as they were
    // after.
    class WingFlownByHand {
    public:
        explicit WingFlownByHand(Aircraft* wing)
            : player_(g_FlightModel.player), aircraft_(g_PlayerAircraft), mode_(g_FlightModel.mode),
              leftGround_(g_FlightModel.leftGround) {
            g_FlightModel.player = wing;
            g_PlayerAircraft = wing;
            g_FlightModel.leftGround = true;
        }
        ~WingFlownByHand() {
            g_FlightModel.player = player_;
            g_PlayerAircraft = aircraft_;
            g_FlightModel.mode = mode_;
            g_FlightModel.leftGround = leftGround_;
        }
        WingFlownByHand(const WingFlownByHand&) = delete;
        WingFlownByHand& operator=(const WingFlownByHand&) = delete;

    private:
        Aircraft* player_;
        Item* aircraft_;
        uint8_t mode_;
        bool leftGround_;
    };
    // A target on the ground at z along the way, the point's to attack.
    static ShapeItem* TargetFor(Waypoint* w, int32_t z) {
        auto* target = new ShapeItem;
        target->shape = 41;
        target->x = 0, target->y = 0, target->z = z;
        w->reference = target;
        return target;
    }
    // Rounds in the first launcher of the aircraft.
    static void Arm(Aircraft* a, int rounds) {
        StateView v{a->animData, AnimBlockSize(a->animData)};
        v.Set8(0, 1);
        v.Set16(1 + 9, static_cast<uint16_t>(rounds));
    }
    // A route of points 100000 apart along z at height 200000, with the
    // given actions.
    std::vector<Waypoint*> Route(std::vector<uint8_t> actions) {
        std::vector<Waypoint*> r;
        for (size_t i = 0; i < actions.size(); ++i) {
            Waypoint* w = NewPoint(0, 200000, 100000 * static_cast<int32_t>(i + 1), actions[i], r.empty() ? nullptr : r.back());
            w->SetUid(static_cast<uint16_t>(0x100 + i));
            r.push_back(w);
            points.push_back(w);
        }
        return r;
    }
    // The flight on its way to a ground target at the point, and the
    // player's aircraft in the slot behind its wingman: the player's place
    // is taken from the wingman.
    Aircraft* PlayerBehindTheWingOverATarget(Waypoint* point) {
        Flight(point);
        GroundItem* g = NewGroundUnit(grid, 0, 0, 0);
        g->z = 100000;
        g->SetMovecode(1);
        point->reference = g;
        return PlayerBehindTheWing();
    }
    // The player's aircraft in the slot behind the flight's wingman, on the
    // wingman's way: its place is taken from the wingman.
    Aircraft* PlayerBehindTheWing() {
        Aircraft* p = NewAircraft(grid, 0, 0, 0, 0, 490);
        p->leader = wing;
        p->formationLeader = wing->formationLeader = lead;
        p->formationPosition = 32;
        p->waypoint = wing->waypoint;
        wing->nextWingman = p;
        return p;
    }
    // A flight of a leader and one wingman on the route's first point, and
    // a second flight of one behind it through the next-flight link.
    void Flight(Waypoint* first) {
        lead = NewAircraft(grid, 0, 200000, 0, 0, 490);
        wing = NewAircraft(grid, 2000, 200500, -2000, 0, 490);
        next = NewAircraft(grid, 0, 230000, -140000, 0, 490);
        wing->leader = lead;
        wing->formationPosition = 32;
        lead->nextWingman = wing;
        lead->nextFlight = next;
        next->formationLeader = lead;
        next->formationPosition = 1;
        for (Aircraft* a : {lead, wing, next}) a->waypoint = first;
    }
    // The flight on a one-point route, its leader in `movecode` with an
    // enemy `targetZ` ahead of it, level, as its target.
    Aircraft* Engaged(uint8_t movecode, int32_t targetZ) {
        Flight(Route({0, 0})[0]);
        Aircraft* enemy = NewAircraft(grid, 0, 200000, targetZ, 0, 490);
        enemy->SetSide(2);
        lead->SetMovecode(movecode);
        lead->target = enemy;
        return enemy;
    }

    SectorGrid grid;
    std::vector<Waypoint*> points;
    Aircraft* lead = nullptr;
    Aircraft* wing = nullptr;
    Aircraft* next = nullptr;
    SettingsRecord settings_{};
};

// Each action on arrival, on the leader and the members after it.
TEST_F(RouteTest, ActionsOnTheFormation) {
    struct Case {
        const char* name;
        std::vector<uint8_t> route;
        int lead, wing, next;      // route point index after arrival, -1 none
        int leadCode, wingCode;    // movecodes after arrival
    } cases[] = {
        {"advance", {0, 0, 0}, 1, 1, 1, 0, 0},
        {"end of route", {3, 0}, -1, -1, -1, 0, 0},
        {"hold, fuel enough", {6, 0}, 0, 0, 0, 0, 0},
        {"first only", {16, 0, 0}, 1, 0, 0, 0, 0},
        {"stop", {17, 0}, 0, 0, 0, 1, 1},
        {"skip the attack", {23, 0, 5, 0}, 3, 3, 3, 0, 0},
        {"attack run without launchers", {14, 0, 5, 0}, 3, 3, 3, 0, 0},
        {"attack without a target", {8, 0}, 1, 1, 1, 0, 0},
        {"land", {25, 0}, 0, 0, 0, 54, 54},
        {"nothing", {22, 0}, 0, 0, 0, 0, 0},
        {"wait without reference", {15, 0}, 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Waypoint*> r = Route(c.route);
        Flight(r[0]);
        lead->reference = r.back();  // the home item
        ArriveAtWaypoint(lead);
        auto at = [&](const Aircraft* a) {
            for (size_t i = 0; i < r.size(); ++i)
                if (a->waypoint == r[i]) return static_cast<int>(i);
            return -1;
        };
        EXPECT_EQ(at(lead), c.lead);
        EXPECT_EQ(at(wing), c.wing);
        EXPECT_EQ(at(next), c.next);
        EXPECT_EQ(lead->Movecode(), c.leadCode);
        EXPECT_EQ(wing->Movecode(), c.wingCode);
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// Hold: fuel short ends it; the end of the route drops the formation leader
// and leads 80000 above home with radius 160000.
TEST_F(RouteTest, HoldAndRouteEnd) {
    std::vector<Waypoint*> r = Route({6, 3});
    Flight(r[0]);
    for (Aircraft* a : {lead, wing, next}) a->reference = r[1];
    lead->fuel = 0;
    wing->fuel = 0;
    next->fuel = 0;
    ArriveAtWaypoint(lead);
    EXPECT_EQ(lead->waypoint, r[1]);
    EXPECT_EQ(wing->waypoint, r[1]);

    ArriveAtWaypoint(next);
    EXPECT_EQ(next->waypoint, nullptr);
    EXPECT_EQ(next->formationLeader, lead);  // a member of a flight: position 1
    ArriveAtWaypoint(lead);
    EXPECT_EQ(lead->waypoint, nullptr);
    EXPECT_EQ(lead->formationLeader, nullptr);
    const std::optional<Steering> home = WaypointTarget(lead);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->targetY, r[1]->y + 80000);
    EXPECT_EQ(home->rangeValue, 160000);
    // Without a home item an aircraft flies on level.
    lead->reference = nullptr;
    EXPECT_FALSE(WaypointTarget(lead));
    int32_t y = lead->y;
    lead->pitch = 0;
    FollowRoute(lead);
    EXPECT_NEAR(lead->y, y, 200);
}

// A jump places the item at the next point, arrives there at once and
// faces the point after; a chain of jumps back to a passed point stops.
TEST_F(RouteTest, Jumps) {
    std::vector<Waypoint*> r = Route({21, 0, 0});
    Flight(r[0]);
    r[1]->desiredSpeed = 300;
    ArriveAtWaypoint(lead);
    EXPECT_EQ(lead->z, r[1]->z);
    EXPECT_EQ(lead->speed, 300);
    EXPECT_EQ(lead->waypoint, r[2]);
    EXPECT_EQ(lead->heading, 0);
    EXPECT_EQ(lead->roll, 0);

    std::vector<Waypoint*> loop = Route({21, 21});
    loop[1]->next = loop[0];  // a cycle of jumps
    lead->waypoint = loop[0];
    lead->SetMovecode(0);
    ArriveAtWaypoint(lead);
    EXPECT_NE(lead->waypoint, nullptr);
}

// Hostile routes: a cycle of references ends in the fatal report; ground
// units stay without a route, take aircraft actions as advances and stop
// at a route's end.
TEST_F(RouteTest, HostileRoutes) {
    std::vector<Waypoint*> r = Route({0, 0});
    r[0]->reference = r[1];
    r[1]->reference = r[0];
    FatalExit e = ExpectFatal([&] {
        int32_t x, y, z;
        WaypointPosition(r[0], &x, &y, &z);
    });
    EXPECT_EQ(e.location, "C:movecode\\automove");
    EXPECT_EQ(e.line, 2586);
    FatalExit none = ExpectFatal([&] {
        int32_t x, y, z;
        WaypointPosition(nullptr, &x, &y, &z);
    });
    EXPECT_EQ(none.line, 2586);

    GroundItem* g = NewGroundUnit(grid, 5000, 5000, 40);
    FollowRoute(g);
    EXPECT_EQ(g->x, 5000);
    EXPECT_EQ(g->z, 5000);
    std::vector<Waypoint*> road = Route({10, 25, 0, 3});
    for (Waypoint* w : road) w->y = 0;
    g->waypoint = road[0];
    for (int i = 1; i < 4; ++i) {
        ArriveAtWaypoint(g);
        EXPECT_EQ(g->waypoint, road[static_cast<size_t>(i)]);
        EXPECT_EQ(g->Movecode(), 0);
    }
    ArriveAtWaypoint(g);
    EXPECT_EQ(g->waypoint, nullptr);
}

// The route check of the player's own aircraft: arrival within radius +
// range value; a steering hint that stands towards the route point, with
// the range that reaches it, facing away and on course alike, and on
// arrival leads on to the next point at once.
TEST_F(RouteTest, PlayerRouteCheck) {
    std::vector<Waypoint*> r = Route({0, 0});
    lead = NewAircraft(grid, 0, 200000, 60000, 0, 490);
    lead->waypoint = r[0];
    PlayerRouteCheck(lead);
    EXPECT_EQ(lead->waypoint, r[1]);
    {
        int32_t x, y, z;
        WaypointPosition(r[1], &x, &y, &z);
        EXPECT_EQ(g_BattleField.steering.kind, SteeringHint::kRoutePoint) << "arrived: the next point";
        EXPECT_EQ(g_BattleField.steering.x, x);
        EXPECT_EQ(g_BattleField.steering.z, z);
    }
    for (uint16_t heading : {uint16_t{0x8000}, uint16_t{0}}) {  // facing away, then on course
        SCOPED_TRACE(heading);
        lead->heading = heading;
        g_BattleField.RemoveMessages(0);
        PlayerRouteCheck(lead);
        const SteeringHint& hint = g_BattleField.steering;
        EXPECT_EQ(hint.kind, SteeringHint::kRoutePoint);
        int32_t x, y, z;
        WaypointPosition(r[1], &x, &y, &z);
        EXPECT_EQ(hint.x, x);
        EXPECT_EQ(hint.z, z);
        EXPECT_EQ(hint.reach, r[1]->rangeValue + 50000);
        for (const MessageSlot& m : g_BattleField.messages) EXPECT_NE(m.messageClass, 1);
    }
    // Movecode 53 without a target: a flight leader goes back to its route.
    lead->SetMovecode(53);
    PlayerRouteCheck(lead);
    EXPECT_EQ(lead->Movecode(), 0);
}

// The player whose aircraft's damage cuts its power (its engine hit, its
// tank holed) is told so once, on the row and in the log: in a slot, that
// its flight keeps to its pace; leading, that its full power is lost. A
// heavier hit later says nothing more; light damage elsewhere says nothing.
// (Its engine hit, a player climbed for minutes after a place it could not
// reach, its throttle held at a fifth, and nothing said why.)
TEST_F(RouteTest, APlayerWhosePowerIsCutIsToldOnce) {
    constexpr int kTank = 12, kTail = 4;
    struct Case {
        const char* name;
        bool inASlot;
        int part;
        uint16_t words;   // 0 none
    } const cases[] = {
        {"in a slot, its engine hit", true, acpart::kEngine, 0x1742},
        {"in a slot, its tank holed", true, kTank, 0x1742},
        {"leading, its engine hit", false, acpart::kEngine, 0x1743},
        {"in a slot, its tail hit", true, kTail, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.Reset();
        g_BattleField.FreeFlightLog();
        Flight(Route({0, 0})[0]);
        Aircraft* p = c.inASlot ? wing : lead;
        const WingFlownByHand byHand(p);
        for (const uint8_t state : {1, 1, 2}) {
            acpart::SetPart(p->animData, AnimBlockSize(p->animData), c.part, state);
            PlayerRouteCheck(p);
            g_FrameTimer.totalTicks += 100 * 60 * 2;   // two minutes on: the log's own repeat rule is past
        }
        int shown = 0, logged = 0, other = 0;
        for (const MessageSlot& m : g_BattleField.messages) shown += m.messageClass != 0 && m.text == c.words ? 1 : 0;
        for (const FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next) {
            if (e->level != FlightLogEntry::kSaid) continue;
            (e->firstText == c.words ? logged : other) += 1;
        }
        EXPECT_EQ(shown, c.words != 0 ? 1 : 0);
        EXPECT_EQ(logged, c.words != 0 ? 1 : 0);
        EXPECT_EQ(other, 0);
        g_BattleField.FreeFlightLog();
        grid.DeleteAllItems();
    }
}

// A player in a slot of its flight: at its place (within the margin, flying
// its flight's way) the hint leads with the flight, to a point 500 m ahead
// of the player's own point abreast of its place on the flight's way, level
// with the place, and tells a player whose place lies more than 100 m
// behind it to slow down (until it is within 30 m); away from it, to the
// place itself; both say how far the place lies and whose it is. The hint
// changes only at two distances well apart: a player behind or beside its
// place, whom its flight waits for beyond 1,500 ft, comes in at 1,000 ft
// and goes out at 1,500 ft; one ahead of it on the flight's way comes in
// at 500 m and goes out at 800 m. A player between them keeps the hint it
// has; one that meets its flight head on is led round to the place. A
// player ahead of its place is told to slow down only while its place comes
// its way faster than the player flies away from it at its type's climbing
// speed (the flight behind it flying its way at its pace), and only until
// its place has fallen back 100 m farther than it came since: a place
// drawing away across the player's way (the player overshot its flight's
// turn) or hardly moving on it (kept by an aircraft zooming over its
// target) is no nearer however slowly the player flies, and is found by
// the flight's way, or from beyond 1,500 ft (not 800 m) by the place
// itself. (Before, each of those was told to slow down.)
TEST_F(RouteTest, AtItsPlaceThePlayerIsLedWithItsFlight) {
    std::vector<Waypoint*> r = Route({0, 0});
    Flight(r[0]);
    const SlotPoint slot = FormationSlot(wing);
    constexpr int32_t kLead = 50000;
    constexpr int16_t kFlightSpeed = 490;   // 10 cm/s, as the flight's aircraft were made
    constexpr int16_t kAwayX = 424, kAwayZ = -245;   // its speed 120 degrees off its way
    struct Case {
        const char* name;
        int32_t across, along;   // the player from its place, to the right and ahead on the flight's way
        uint16_t heading;        // the player's
        uint8_t shown, kind;     // the hint standing, the hint left
        bool slowing = false;    // the hint standing tells it to slow down
        bool slowDown = false;   // the hint left does
        int32_t closest = 0;     // slowing: the nearest its place came since (0: where it is now)
        int16_t vx = 0, vz = kFlightSpeed;   // the flight's velocity; flying its way at its pace
        uint16_t way = 0;        // the hint standing leads along, turning on to the flight's while `joining`
        bool joining = false;
        uint8_t code = movecode::kRoute;   // the flight's leader's
    } cases[] = {
        {"at its place", 0, 0, 0, SteeringHint::kNone, SteeringHint::kFlight},
        {"beside it, 250 m to the right", 25000, 0, 0, SteeringHint::kNone, SteeringHint::kFlight},
        {"beside it, 400 m to the right", 40000, 0, 0, SteeringHint::kNone, SteeringHint::kPlace},
        {"beside it, 400 m to the right, with the flight", 40000, 0, 0, SteeringHint::kFlight, SteeringHint::kFlight},
        {"400 m ahead of it", 0, 40000, 0, SteeringHint::kNone, SteeringHint::kFlight, false, true},
        {"600 m ahead of it, with the flight", 0, 60000, 0, SteeringHint::kFlight, SteeringHint::kFlight, false, true},
        {"80 m ahead of it", 0, 8000, 0, SteeringHint::kFlight, SteeringHint::kFlight},
        {"80 m ahead of it, slowing down", 0, 8000, 0, SteeringHint::kFlight, SteeringHint::kFlight, true, true},
        {"20 m ahead of it, slowing down", 0, 2000, 0, SteeringHint::kFlight, SteeringHint::kFlight, true, false},
        {"400 m behind it, with the flight", 0, -40000, 0, SteeringHint::kFlight, SteeringHint::kFlight},
        {"400 m behind it, led to it", 0, -40000, 0, SteeringHint::kPlace, SteeringHint::kPlace},
        {"250 m behind it, led to it", 0, -25000, 0, SteeringHint::kPlace, SteeringHint::kFlight},
        {"600 m behind it, with the flight, waited for", 0, -60000, 0, SteeringHint::kFlight, SteeringHint::kPlace},
        {"900 m ahead of it, with the flight", 0, 90000, 0, SteeringHint::kFlight, SteeringHint::kPlace},
        {"300 m ahead, head on", 0, 30000, 0x8000, SteeringHint::kPlace, SteeringHint::kPlace},
        // Flying away from its flight, slowing down brings it no nearer.
        {"400 m ahead of it, flying the other way, with the flight", 0, 40000, 0x8000, SteeringHint::kFlight,
         SteeringHint::kFlight},
        {"400 m ahead of it, across the flight's way, slowing down", 0, 40000, 0x4800, SteeringHint::kFlight,
         SteeringHint::kFlight, true, false},
        {"2 km off", 200000, 0, 0, SteeringHint::kNone, SteeringHint::kPlace},
        // Its place behind it and not coming its way: its flight turned away
        // across it.
        {"400 m ahead of it, its flight turned away, with the flight", 0, 40000, 0, SteeringHint::kFlight,
         SteeringHint::kFlight, false, false, 0, kAwayX, kAwayZ},
        {"600 m ahead of it, its flight turned away, with the flight", 0, 60000, 0, SteeringHint::kFlight,
         SteeringHint::kPlace, false, false, 0, kAwayX, kAwayZ},
        {"400 m ahead of it, its flight turned away", 0, 40000, 0, SteeringHint::kNone, SteeringHint::kPlace, false,
         false, 0, kAwayX, kAwayZ},
        {"400 m ahead of it, its flight's leader turned at an enemy", 0, 40000, 0, SteeringHint::kFlight,
         SteeringHint::kFlight, false, false, 0, 0, kFlightSpeed, 0, false, movecode::kEscort},
        // Led round to its place, the way still coming on to the flight's.
        {"400 m ahead of it, with the flight, the way 45 degrees off the flight's and joining", 0, 40000, 0,
         SteeringHint::kFlight, SteeringHint::kFlight, false, false, 0, 0, kFlightSpeed, 0x2000, true},
        // Slowing down, its place falling back all the same (the aircraft
        // it is kept by climbing away slowly after a pass).
        {"300 m ahead of it, slowing down, its place 90 m farther than it came", 0, 30000, 0, SteeringHint::kFlight,
         SteeringHint::kFlight, true, true, 21000},
        {"300 m ahead of it, slowing down, its place fallen back 110 m farther than it came", 0, 30000, 0,
         SteeringHint::kFlight, SteeringHint::kPlace, true, false, 19000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wing->x = slot.x + c.across, wing->y = slot.y, wing->z = slot.z + c.along;
        wing->heading = c.heading;
        g_BattleField.RemoveMessages(0);
        g_BattleField.steering.kind = c.shown;
        g_BattleField.steering.slowDown = c.slowing;
        g_BattleField.steering.closest = c.closest != 0 ? c.closest : static_cast<int32_t>(std::hypot(c.across, c.along));
        g_BattleField.steering.way = c.way, g_BattleField.steering.joining = c.joining;
        g_BattleField.steering.held = false;
        lead->vx = c.vx, lead->vz = c.vz;
        lead->SetMovecode(c.code);
        PlayerRouteCheck(wing);
        lead->SetMovecode(movecode::kRoute);
        const SteeringHint& hint = g_BattleField.steering;
        EXPECT_EQ(hint.kind, c.kind);
        EXPECT_EQ(hint.slowDown, c.slowDown);
        EXPECT_EQ(hint.y, slot.y);
        EXPECT_EQ(hint.whose, SteeringHint::kByLeader);
        EXPECT_NEAR(hint.away, std::hypot(c.across, c.along), 5);
        if (c.kind == SteeringHint::kFlight && c.joining) {
            EXPECT_TRUE(hint.joining);
        } else if (c.kind == SteeringHint::kFlight) {
            // The flight flies north (heading 0): ahead of the player on it.
            EXPECT_NEAR(hint.x, slot.x, 5);
            EXPECT_NEAR(hint.z, wing->z + kLead, 5);
        } else {
            EXPECT_EQ(hint.x, slot.x);
            EXPECT_EQ(hint.z, slot.z);
        }
        EXPECT_EQ(wing->waypoint, r[0]);
    }
    // Come up to its place from afar, off to a side (150 m to its left,
    // 250 m behind it), the player is led with the flight from where the
    // place lay, the hint's way turning on to the flight's within a few
    // seconds: switched at once, it jumped 30 degrees here.
    {
        constexpr int kChecksPerSecond = 33;
        wing->x = slot.x - 15000, wing->y = slot.y, wing->z = slot.z - 25000;
        wing->heading = 0;
        g_BattleField.steering.kind = SteeringHint::kPlace;
        PlayerRouteCheck(wing);
        const SteeringHint& hint = g_BattleField.steering;
        const uint16_t toPlace = Maths::RangeHeadingPitch(slot.x - wing->x, 0, slot.z - wing->z).heading;
        auto toHint = [&] { return Maths::RangeHeadingPitch(hint.x - wing->x, 0, hint.z - wing->z).heading; };
        EXPECT_EQ(hint.kind, SteeringHint::kFlight);
        EXPECT_LE(std::abs(static_cast<int16_t>(toHint() - toPlace)), 182);   // within a degree
        for (int i = 0; i < kChecksPerSecond * 4; ++i) PlayerRouteCheck(wing);
        EXPECT_EQ(hint.kind, SteeringHint::kFlight);
        EXPECT_EQ(hint.way, slot.heading);
        EXPECT_NEAR(hint.x, slot.x, 5);
        EXPECT_NEAR(hint.z, wing->z + kLead, 5);
    }
    // The leader of a flight of its own in the squadron is led to its
    // flight's place by the squadron's leader.
    next->x = lead->x, next->y = lead->y, next->z = lead->z - 300000;
    g_BattleField.RemoveMessages(0);
    PlayerRouteCheck(next);
    EXPECT_EQ(g_BattleField.steering.kind, SteeringHint::kPlace);
    EXPECT_EQ(g_BattleField.steering.whose, SteeringHint::kBySquadronLeader);
}

// A player ahead of its place, flying its flight's way, is told to slow
// down only where slowing to its slowest safe speed (a quarter above its
// climbing speed) lets the place come up. Told so from its lift-off and on
// its flight's climbs, a player at the edge of the stall saw its place go
// 520 ft above it; behind a leader slower than it could fly, the gap grew
// from 400 to 710 ft; on a descent home, from 480 to 600 ft.
TEST_F(RouteTest, APlayerIsToldToSlowDownOnlyWhereSlowingBringsItsPlaceUp) {
    std::vector<Waypoint*> r = Route({0, 0});
    Flight(r[0]);
    const SlotPoint slot = FormationSlot(wing);
    const int32_t climbing = wing->itemType->climbSpeed, slowest = climbing * 5 / 4;
    struct Case {
        const char* name;
        int32_t ahead;           // the player ahead of its place on the flight's way
        int32_t below;           // the player below its place
        int32_t faster;          // the flight's aircraft faster than the player's slowest safe speed (10 cm/s)
        int16_t vy;              // their climb
        bool slowDown;
        uint8_t code = movecode::kRoute;   // the flight's leader's
        bool slowing = false;    // the hint standing tells it to slow down
        int32_t speed = 490;     // the player's (0: its slowest safe speed)
    } cases[] = {
        {"level, its flight at cruise", 15000, 0, 150, 0, true},
        {"its flight climbing out from its field", 11000, 0, 150, 30, false, movecode::kTakeOff},
        {"its place 100 ft above, climbing away", 11000, 3048, 150, 30, false},
        {"its place 100 ft above, level", 11000, 3048, 150, 0, true},
        {"its place below, climbing to the player", 11000, -3048, 150, 30, true},
        {"its flight slower than the player can fly", 12000, 0, -40, 0, false},
        {"its flight slower than the player can fly, slowing", 12000, 0, -40, 0, false, movecode::kRoute, true},
        {"on the descent home, its place below coming up", 15000, -10000, 150, -40, true},
        {"on the descent home, its flight slower than the player can fly", 15000, -10000, -40, -40, false},
        {"the player at its slowest safe speed", 15000, 0, 150, 0, false, movecode::kRoute, false, 0},
        {"the player at its slowest safe speed, slowing", 15000, 0, 150, 0, true, movecode::kRoute, true, 0},
        {"the player at its climbing speed, slowing", 15000, 0, 150, 0, false, movecode::kRoute, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wing->x = slot.x, wing->y = slot.y - c.below, wing->z = slot.z + c.ahead;
        wing->heading = 0;
        wing->speed = static_cast<int16_t>(c.speed > 0 ? c.speed : c.speed == 0 ? slowest : climbing);
        g_BattleField.RemoveMessages(0);
        g_BattleField.steering = SteeringHint{};
        g_BattleField.steering.kind = SteeringHint::kFlight;
        g_BattleField.steering.by = lead;
        g_BattleField.steering.slowDown = c.slowing;
        g_BattleField.steering.closest = c.ahead;
        lead->vx = 0, lead->vy = c.vy, lead->vz = static_cast<int16_t>(slowest + c.faster);
        lead->SetMovecode(c.code);
        PlayerRouteCheck(wing);
        lead->SetMovecode(movecode::kRoute);
        EXPECT_EQ(g_BattleField.steering.kind, SteeringHint::kFlight);
        EXPECT_EQ(g_BattleField.steering.slowDown, c.slowDown);
    }
}

// A player led to its place from far below it (1,450 ft, its flight
// climbing away after an enemy) and nearly under it: the hint leads on the
// flight's way, whichever side of the place the player is, and says how
// far above the place lies; farther off than below, to the place itself.
// (Led to the point straight over it, the turn swung half round as the
// place passed overhead, and the player circled under it.)
TEST_F(RouteTest, APlaceNearlyOverheadIsFoundAlongItsWay) {
    std::vector<Waypoint*> r = Route({0, 0});
    Flight(r[0]);
    const SlotPoint slot = FormationSlot(wing);
    constexpr int32_t kBelow = 44000;
    constexpr int32_t kWithin = 2731;   // 15 degrees
    const struct {
        const char* name;
        int32_t across, along;   // the player from under its place, to the right and ahead on the flight's way
        bool alongTheWay;        // led on the flight's way, not to the place itself
    } cases[] = {
        {"50 m left of it", -5000, 0, true},
        {"50 m right of it", 5000, 0, true},
        {"under it", 0, 0, true},
        {"150 m behind it", 0, -15000, true},
        {"100 m ahead of it", 0, 10000, true},
        {"150 m behind and 150 m to the right", 15000, -15000, true},
        {"600 m behind it", 0, -60000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wing->x = slot.x + c.across, wing->y = slot.y - kBelow, wing->z = slot.z + c.along;
        wing->heading = 0x4000;   // across the flight's way
        g_BattleField.RemoveMessages(0);
        g_BattleField.steering.kind = SteeringHint::kPlace;
        PlayerRouteCheck(wing);
        const SteeringHint& hint = g_BattleField.steering;
        EXPECT_EQ(hint.kind, SteeringHint::kPlace);
        EXPECT_EQ(hint.y, slot.y);
        const uint16_t toHint = Maths::RangeHeadingPitch(hint.x - wing->x, 0, hint.z - wing->z).heading;
        if (c.alongTheWay) {
            EXPECT_LE(std::abs(static_cast<int16_t>(toHint - slot.heading)), kWithin)
                << "led " << toHint * 360 / 65536 << " degrees";
        } else {
            EXPECT_EQ(hint.x, slot.x);
            EXPECT_EQ(hint.z, slot.z);
        }
    }
}

// A player at its place, led with the flight, whose leader turns at an
// enemy for a moment (45 or 70 degrees off its way for 2 s, then back on
// its route and round to its way again at 10 degrees a second, wings level
// or banked round towards it): the hint's way turns no faster than 10
// degrees a second and never swings more than 30 degrees off the flight's
// way; once the leader flies its way again, so does the hint. (Taken from
// the leader's heading at once, it swung the whole 45 degrees out and
// back; coming round to it as it turned back, 35 of the 70.)
TEST_F(RouteTest, WithTheFlightALeadersTurnAtAnEnemyIsNoTurnOfTheWay) {
    constexpr int kChecksPerSecond = 33;
    constexpr int32_t kSwing = 5461;           // 30 degrees
    constexpr int32_t kTickTurn = 55;          // 10 degrees a second
    constexpr int16_t kBanked = 5461;          // 30 degrees, turning back
    const struct {
        uint16_t off;
        int16_t bank;
    } cases[] = {{0x2000, 0}, {0x31C7, kBanked}};
    std::vector<Waypoint*> r = Route({0, 0});
    Flight(r[0]);
    Aircraft* enemy = NewAircraft(grid, 300000, 200000, 300000, 0, 490);
    enemy->SetSide(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off * 360 / 65536);
        lead->SetMovecode(movecode::kRoute);
        lead->heading = 0, lead->roll = 0;
        const SlotPoint slot = FormationSlot(wing);
        wing->x = slot.x, wing->y = slot.y, wing->z = slot.z;
        wing->heading = 0;
        g_BattleField.steering.kind = SteeringHint::kNone;
        PlayerRouteCheck(wing);
        const SteeringHint& hint = g_BattleField.steering;
        ASSERT_EQ(hint.kind, SteeringHint::kFlight);
        ASSERT_EQ(hint.way, 0);
        // The leader's heading each check: turned at the enemy for 2 s,
        // then on its route, turning back at its pace.
        struct Check {
            uint8_t code;
            uint16_t heading;
            int16_t bank;
        };
        std::vector<Check> leader;
        for (int i = 0; i < 2 * kChecksPerSecond; ++i) leader.push_back({movecode::kEscort, c.off, 0});
        for (int32_t h = c.off; h > 0; h -= kTickTurn)
            leader.push_back({movecode::kRoute, static_cast<uint16_t>(h), static_cast<int16_t>(-c.bank)});
        for (int i = 0; i < 2 * kChecksPerSecond; ++i) leader.push_back({movecode::kRoute, 0, 0});
        int32_t swing = 0, fastest = 0;
        uint16_t last = hint.way;
        for (const Check& k : leader) {
            lead->SetMovecode(k.code);
            lead->target = k.code == movecode::kEscort ? enemy : nullptr;
            lead->heading = k.heading;
            lead->roll = static_cast<uint16_t>(k.bank);
            PlayerRouteCheck(wing);
            ASSERT_EQ(hint.kind, SteeringHint::kFlight);
            swing = std::max<int32_t>(swing, std::abs(static_cast<int16_t>(hint.way)));
            fastest = std::max<int32_t>(fastest, std::abs(static_cast<int16_t>(hint.way - last)));
            last = hint.way;
        }
        EXPECT_LE(swing, kSwing) << swing * 360 / 65536 << " degrees";
        EXPECT_LE(fastest, kTickTurn);
        EXPECT_EQ(hint.way, 0);
        EXPECT_FALSE(hint.joining);
    }
}

// A player at its place, led with the flight, whose leader banks round
// for its route point: the hint leads to where the place will be along its
// curved path, round the leader's turn at its rate and speed, 500 m on or
// as far as the flight turns 75 degrees, whichever comes first (less as
// far as the player has turned on past the flight), and straight on once
// the leader faces its point. Round an arc, the place's point lies half as
// far round as the flight turns (at 49 m/s and 30 degrees of bank, 67
// degrees in 500 m: 34 degrees). It leads straight along the flight's way
// while the leader flies level, banks away from its point, is within 1 km
// of it, turns at an enemy, or waits for the player. Nearly reversing, the
// leader goes round the way it banks. (Led along the
// flight's heading alone, a player banking as the hint's turn read held
// its turn 25-35 degrees behind its flight all the way round each
// reversal, and swung 250-320 m wide of its place.)
TEST_F(RouteTest, WithTheFlightTheHintLooksForThePlaceRoundItsFlightsTurn) {
    constexpr int16_t kRight = 5461, kLeft = -5461;   // 30 degrees of bank
    constexpr int32_t kDegree = 182;
    struct Case {
        const char* name;
        int16_t bank;
        int32_t pointX, pointZ;   // the route point from the leader
        int32_t aim;              // the hint's point from the player, from the flight's heading
        int16_t speed = 490;
        uint8_t code = movecode::kRoute;
        bool waited = false;
        int16_t heading = 0;      // the player's
    } cases[] = {
        {"banked towards its point", kRight, 300000, 0, 6120},
        {"banked towards its point, the player turned on 20 degrees past the flight", kRight, 300000, 0, 5004, 490,
         movecode::kRoute, false, 3641},
        {"banked towards its point, 20 degrees to go", kRight, 102606, 281908, 3094},
        {"a slow flight, banked towards its point", kRight, 300000, 0, 6812, 340},
        {"wings level", 0, 300000, 0, 0},
        {"banked away from its point", kLeft, 300000, 0, 0},
        {"within 1 km of its point", kRight, 90000, 0, 0},
        {"turned at an enemy", kRight, 300000, 0, 0, 490, movecode::kEscort},
        {"waiting for the player", kRight, 300000, 0, 0, 490, movecode::kRoute, true},
        {"reversing, banked right", kRight, 52094, -295442, 6120},
        {"reversing, banked left", kLeft, 52094, -295442, -6120},
    };
    std::vector<Waypoint*> r = Route({0, 0});
    Flight(r[0]);
    Aircraft* enemy = NewAircraft(grid, 300000, 200000, 300000, 0, 490);
    enemy->SetSide(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r[0]->x = c.pointX, r[0]->z = c.pointZ;
        lead->heading = 0, lead->roll = static_cast<uint16_t>(c.bank);
        lead->speed = wing->speed = c.speed;
        lead->SetMovecode(c.code);
        lead->target = c.code == movecode::kEscort ? enemy : nullptr;
        g_BattleField.playerWaitedFor = c.waited;
        const SlotPoint slot = FormationSlot(wing);
        wing->x = slot.x, wing->y = slot.y, wing->z = slot.z;
        wing->heading = static_cast<uint16_t>(c.heading);
        g_BattleField.steering.kind = SteeringHint::kNone;
        PlayerRouteCheck(wing);
        const SteeringHint& hint = g_BattleField.steering;
        ASSERT_EQ(hint.kind, SteeringHint::kFlight);
        EXPECT_FALSE(hint.joining);
        EXPECT_EQ(hint.way, 0);
        const uint16_t aim = Maths::RangeHeadingPitch(hint.x - wing->x, 0, hint.z - wing->z).heading;
        EXPECT_NEAR(static_cast<int16_t>(aim), c.aim, kDegree) << static_cast<int16_t>(aim) * 360 / 65536 << " degrees";
    }
    g_BattleField.playerWaitedFor = false;
    lead->SetMovecode(movecode::kRoute);
}

// The player's aircraft, flown by hand, held 15 m beside an aircraft of its
// squadron keeping station (a second): the one the player's place is kept
// by holds its heading and passes below it (turned away, it swung the
// place, and the hint with the flight, 50 degrees out and back); another
// flight's turns away from it as well; the flight's leader on its route
// holds its heading and passes below it too, and so does it on its way to
// an enemy far ahead (flying on level, a player crossing its way to a place
// on the far side of the flight flew into it, and one overtaking it
// climbing to its place).
TEST_F(RouteTest, AnAircraftThePlayerComesCloseToKeepsClearOfIt) {
    constexpr int kTicks = 33;
    constexpr int32_t kBeside = 1500, kAbove = 500;
    constexpr int32_t kHeld = 182;     // a degree
    constexpr int32_t kTurned = 910;   // 5 degrees
    Flight(Route({0, 0})[0]);
    Aircraft* p = PlayerBehindTheWing();
    WingFlownByHand hand(p);
    g_FlightModel.mode = FlightModel::kManual;
    ASSERT_EQ(SlotReference(p), wing);
    Aircraft* enemy = NewAircraft(grid, 0, 200000, 2000000, 0, 490);
    enemy->SetSide(2);
    struct Case {
        const char* what;
        Aircraft* a;
        void (*move)(MobileItem*);
    };
    const Case cases[] = {
        {"the aircraft the place is kept by", wing, [](MobileItem* m) { FormationKeeping(static_cast<Aircraft*>(m)); }},
        {"another flight's", next, [](MobileItem* m) { FormationKeeping(static_cast<Aircraft*>(m)); }},
        {"the leader on its route", lead, FollowRoute},
        {"the leader going for an enemy", lead, EscortMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Aircraft* a = c.a;
        if (c.move == EscortMove) {
            a->SetMovecode(movecode::kEscort);
            a->target = enemy;
            a->pitch = a->flightPathPitch = 0;   // level again after its dodge on its route
            a->vy = 0;
        }
        const uint16_t heading = a->heading;
        const int32_t height = a->y;
        for (int i = 0; i < kTicks; ++i) {
            p->x = a->x + kBeside, p->y = a->y + kAbove, p->z = a->z;
            c.move(a);
        }
        const int32_t turned = std::abs(static_cast<int16_t>(a->heading - heading));
        if (a != next)
            EXPECT_LE(turned, kHeld) << turned * 360 / 65536 << " degrees";
        else
            EXPECT_GE(turned, kTurned) << turned * 360 / 65536 << " degrees";
        EXPECT_LT(a->y, height);
    }
}

// The aircraft the player's place is kept by, keeping station on its group
// leader, which flies straight on at its cruising speed; the player's
// aircraft, flown by hand, 100 m above its place, flies straight on 3 or
// 5 m/s faster: for a minute and a half that aircraft is never more than
// 200 m ahead of its station. (Flying no slower than the pace that brings
// a player ahead of its place back to it, it went on with the player,
// which so stayed at its place: 320 and 500 m ahead of its station by the
// end, and on.)
TEST_F(RouteTest, AFastPlayerCarriesTheAircraftItsPlaceIsKeptByNoFarFromItsStation) {
    constexpr int kTicks = 90 * 33;
    constexpr int32_t kAbovePlace = 10000;      // 100 m
    constexpr int32_t kOffStation = 5000;       // 50 m ahead of it at the start
    constexpr int32_t kFromStation = 20000;     // 200 m
    constexpr int32_t kFaster[] = {30, 50};     // tenths of a metre a second
    for (const int32_t faster : kFaster) {
        SCOPED_TRACE(faster);
        Flight(Route({0, 0})[0]);
        Aircraft* p = PlayerBehindTheWing();
        WingFlownByHand hand(p);
        g_FlightModel.mode = FlightModel::kManual;
        ASSERT_EQ(SlotReference(p), wing);
        const int32_t cruise = lead->itemType->cruiseSpeed;
        lead->heading = 0, lead->pitch = lead->roll = 0;
        lead->speed = lead->horizontalSpeed = lead->vz = static_cast<int16_t>(cruise);
        lead->vx = lead->vy = 0;
        const SlotPoint start = FormationSlot(wing);
        wing->x = start.x, wing->y = start.y, wing->z = start.z + kOffStation;
        const SlotPoint place = FormationSlot(p);
        p->x = place.x, p->y = place.y + kAbovePlace, p->z = place.z;
        p->heading = 0, p->pitch = p->roll = 0;
        p->speed = p->horizontalSpeed = p->vz = static_cast<int16_t>(cruise + faster);
        p->vx = p->vy = 0;
        int32_t farthest = 0;
        for (int i = 0; i < kTicks; ++i) {
            MoveItem(lead);
            FormationKeeping(wing);
            MoveItem(p);
            const SlotPoint station = FormationSlot(wing);
            const SinCosPair h = Maths::SinCos(station.heading);
            const int64_t dx = wrap::Sub32(wing->x, station.x), dz = wrap::Sub32(wing->z, station.z);
            farthest = std::max(farthest, static_cast<int32_t>((dx * h.sin + dz * h.cos) >> 15));
        }
        EXPECT_LE(farthest, kFromStation) << farthest / 100 << " m ahead of its station";
        grid.DeleteAllItems();
        g_BattleField.Reset();
    }
}

// A player at its place, led with the flight while its leader is turned at
// an enemy (the way held), whose place is then taken from another aircraft
// (its leader lost, a new one fighting 200 m off to its right, flying
// east): the hint leads towards the new place at once and on for the next
// two seconds, not on along the old leader's way. (It led straight on while
// the new place drew away to the side, then swung 86 degrees.)
TEST_F(RouteTest, WithTheFlightANewLeadersPlaceIsLedToAtOnce) {
    constexpr int kChecksPerSecond = 33;
    constexpr int32_t kNear = 1820;   // 10 degrees
    std::vector<Waypoint*> r = Route({0, 0});
    Flight(r[0]);
    Aircraft* enemy = NewAircraft(grid, 300000, 200000, 300000, 0, 490);
    enemy->SetSide(2);
    const SlotPoint slot = FormationSlot(wing);
    wing->x = slot.x, wing->y = slot.y, wing->z = slot.z;
    wing->heading = 0;
    g_BattleField.steering.kind = SteeringHint::kNone;
    PlayerRouteCheck(wing);
    lead->SetMovecode(movecode::kEscort);
    lead->target = enemy;
    lead->heading = 0x2000;
    for (int i = 0; i < kChecksPerSecond; ++i) PlayerRouteCheck(wing);
    const SteeringHint& hint = g_BattleField.steering;
    ASSERT_EQ(hint.kind, SteeringHint::kFlight);
    ASSERT_TRUE(hint.held);
    // The new leader: its slot for the player 200 m east of the player.
    Aircraft* successor = NewAircraft(grid, 0, 200000, 0, 0x4000, 490);
    successor->SetMovecode(movecode::kEscort);
    successor->target = enemy;
    wing->leader = successor;
    const SlotPoint moved = FormationSlot(wing);
    successor->x += wing->x + 20000 - moved.x, successor->z += wing->z - moved.z;
    const SlotPoint place = FormationSlot(wing);
    for (int i = 0; i < 2 * kChecksPerSecond; ++i) {
        PlayerRouteCheck(wing);
        ASSERT_EQ(hint.kind, SteeringHint::kFlight) << "check " << i;
        const uint16_t toPlace = Maths::RangeHeadingPitch(place.x - wing->x, 0, place.z - wing->z).heading;
        const uint16_t toHint = Maths::RangeHeadingPitch(hint.x - wing->x, 0, hint.z - wing->z).heading;
        ASSERT_LE(std::abs(static_cast<int16_t>(toHint - toPlace)), kNear)
            << "check " << i << ": the hint " << toHint * 360 / 65536 << ", the place " << toPlace * 360 / 65536;
    }
}

// The player leads a flight of its own in the squadron, at its flight's
// place by the squadron's leader, the squadron in a fight: the leader is
// lost and its wingman leads the squadron, 90 m off the player and turning
// hard in the fight. A player following the hint keeps near the new place:
// led along the new leader's heading as it took over, held there while it
// fought on, the player flew straight on for 16 s while the place drew
// away to 1,466 ft.
TEST_F(RouteTest, ANewSquadronLeaderInAFightIsFollowedByThePlayersFlight) {
    constexpr int kChecksPerSecond = 33;
    constexpr int32_t kStep = 490 * 10 / kChecksPerSecond;   // 49 m/s, a check's way
    constexpr int32_t kTurn = 15 * 65536 / 360 / kChecksPerSecond;   // 15 degrees a second
    std::vector<Waypoint*> r = Route({0, 0});
    Flight(r[0]);
    Aircraft* enemy = NewAircraft(grid, 300000, 200000, 300000, 0, 490);
    enemy->SetSide(2);
    WingFlownByHand flown(next);
    for (Aircraft* a : {lead, wing}) a->SetMovecode(movecode::kEscort), a->target = enemy;
    const SlotPoint before = FormationSlot(next);
    next->x = before.x, next->y = before.y, next->z = before.z;
    next->heading = 0;
    g_BattleField.steering = SteeringHint{};
    PlayerRouteCheck(next);
    for (int i = 0; i < kChecksPerSecond; ++i) PlayerRouteCheck(next);
    const SteeringHint& hint = g_BattleField.steering;
    ASSERT_EQ(hint.kind, SteeringHint::kFlight);
    ASSERT_EQ(hint.whose, SteeringHint::kBySquadronLeader);
    // The wingman, flying east, its slot for the player's flight 90 m
    // behind the player.
    wing->heading = 0x4000;
    wing->y = lead->y;
    KnownAircraftTable::RemoveFromFormations(lead);
    ASSERT_EQ(next->formationLeader, wing);
    const SlotPoint moved = FormationSlot(next);
    wing->x += next->x - moved.x, wing->z += next->z - 9000 - moved.z;
    int32_t farthest = 0;
    for (int i = 0; i < 12 * kChecksPerSecond; ++i) {
        wing->heading = static_cast<uint16_t>(wing->heading - kTurn);   // turning left in the fight
        const SinCosPair w = Maths::SinCos(wing->heading);
        wing->vx = static_cast<int16_t>(490 * w.sin >> 15), wing->vz = static_cast<int16_t>(490 * w.cos >> 15);
        wing->x += kStep * w.sin >> 15, wing->z += kStep * w.cos >> 15;
        PlayerRouteCheck(next);
        ASSERT_EQ(hint.kind, SteeringHint::kFlight) << "check " << i;
        // The player turns to the hint at once and flies on to it.
        next->heading = Maths::RangeHeadingPitch(hint.x - next->x, 0, hint.z - next->z).heading;
        const SinCosPair p = Maths::SinCos(next->heading);
        next->x += kStep * p.sin >> 15, next->z += kStep * p.cos >> 15;
        const SlotPoint place = FormationSlot(next);
        farthest = std::max(farthest, Maths::RangeHeadingPitch(place.x - next->x, 0, place.z - next->z).range);
    }
    EXPECT_LT(farthest, 30480) << "the place drew away to " << farthest * 100 / 3048 << " ft";   // 1,000 ft
}

// On an attack the hint leads to the target once it is near, however high
// the point over it lies: a player come down for its bombing run passes
// under the point (here 1100 m under it, out of its reach). Farther off it
// leads to the point, with its reach and height. The target hit, the
// player's route goes on past the attack point, wherever the player is.
TEST_F(RouteTest, OnAnAttackTheHintLeadsToTheTarget) {
    std::vector<Waypoint*> r = Route({8, 0});
    ShapeItem* target = TargetFor(r[0], 500000);
    r[0]->x = 0, r[0]->y = 140000, r[0]->z = 0;
    lead = NewAircraft(grid, 0, 30000, 420000, 0, 490);
    lead->waypoint = r[0];
    struct Case {
        int32_t z;
        uint8_t kind;
    } cases[] = {{420000, SteeringHint::kObjective}, {560000, SteeringHint::kObjective}, {-800000, SteeringHint::kRoutePoint}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        lead->z = c.z;
        lead->heading = 0;
        g_BattleField.RemoveMessages(0);
        PlayerRouteCheck(lead);
        EXPECT_EQ(g_BattleField.steering.kind, c.kind);
        EXPECT_EQ(g_BattleField.steering.z, c.kind == SteeringHint::kObjective ? target->z : 500000);
        EXPECT_EQ(lead->waypoint, r[0]);
    }
    target->SetDestroyed(true);
    PlayerRouteCheck(lead);
    EXPECT_EQ(lead->waypoint, r[1]);
    EXPECT_EQ(lead->Movecode(), 0);
    r[0]->reference = nullptr;
    delete target;
}

// A player in a slot of a flight whose attack point lies ahead ("The target
// is ahead") is led to the target itself, wherever the flight is, and
// told to use its guns on a strafe; it stays led to it until it has left
// it 3 km beyond the nearest it came, and an attack left is not led to
// again, not even back over the target; the target hit, it is led with its
// flight again.
TEST_F(RouteTest, APlayerInASlotIsLedToItsFlightsTargetUntilItLeavesIt) {
    std::vector<Waypoint*> r = Route({0, 10, 0});
    ShapeItem* target = TargetFor(r[1], 900000);
    Flight(r[0]);
    lead->waypoint = r[1];
    const SlotPoint slot = FormationSlot(wing);
    wing->heading = 0;
    struct Step {
        const char* name;
        int32_t z;          // the player along the flight's way, beside the target
        uint8_t kind;
        bool hit = false;
    } steps[] = {
        {"at its place, the target ahead", slot.z, SteeringHint::kObjective},
        {"over the target", 900000, SteeringHint::kObjective},
        {"2.5 km past it", 1150000, SteeringHint::kObjective},
        {"3.5 km past it: left", 1250000, SteeringHint::kPlace},
        {"back over it: still left", 900000, SteeringHint::kPlace},
        {"the target hit", 900000, SteeringHint::kPlace, true},
    };
    g_BattleField.RemoveMessages(0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        wing->x = slot.x, wing->y = slot.y, wing->z = step.z;
        if (step.hit) target->SetDestroyed(true);
        PlayerRouteCheck(wing);
        const SteeringHint& hint = g_BattleField.steering;
        EXPECT_EQ(hint.kind, step.kind);
        if (step.kind == SteeringHint::kObjective) {
            EXPECT_EQ(hint.x, target->x);
            EXPECT_EQ(hint.z, target->z);
            EXPECT_TRUE(hint.guns) << "a strafe: the guns";
        }
        EXPECT_EQ(hint.attack, step.hit ? nullptr : target);
    }
    // A bombing point: the target, not the guns.
    target->SetDestroyed(false);
    r[1]->action = 8;
    g_BattleField.RemoveMessages(0);
    wing->z = slot.z;
    PlayerRouteCheck(wing);
    EXPECT_EQ(g_BattleField.steering.kind, SteeringHint::kObjective);
    EXPECT_FALSE(g_BattleField.steering.guns);
    r[1]->reference = nullptr;
    delete target;
}

// A player led on ahead of its flight that hits the target before the
// flight comes to the attack point is led straight on to the attack's next
// target, with the guns or bombs of that point, not back to its place for
// the seconds until the flight has reached the point; the last target hit,
// it is led with its flight again.
TEST_F(RouteTest, APlayerWhoHitsItsFlightsTargetIsLedOnToTheNextOne) {
    std::vector<Waypoint*> r = Route({0, 10, 8, 0});
    ShapeItem* first = TargetFor(r[1], 900000);
    ShapeItem* second = TargetFor(r[2], 1400000);
    second->x = 300000;
    Flight(r[0]);
    lead->waypoint = r[1];
    const SlotPoint slot = FormationSlot(wing);
    wing->heading = 0;
    wing->x = slot.x, wing->y = slot.y, wing->z = 850000;   // led on ahead of its flight, near the first target
    g_BattleField.RemoveMessages(0);
    PlayerRouteCheck(wing);
    ASSERT_EQ(g_BattleField.steering.kind, SteeringHint::kObjective);
    ASSERT_EQ(g_BattleField.steering.attack, first);
    first->SetDestroyed(true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        PlayerRouteCheck(wing);
        const SteeringHint& hint = g_BattleField.steering;
        EXPECT_EQ(hint.kind, SteeringHint::kObjective);
        EXPECT_EQ(hint.attack, second);
        EXPECT_EQ(hint.x, second->x);
        EXPECT_EQ(hint.z, second->z);
        EXPECT_FALSE(hint.guns) << "the next point bombs";
    }
    EXPECT_EQ(lead->waypoint, r[1]) << "the flight is still on its way to the first point";
    second->SetDestroyed(true);
    PlayerRouteCheck(wing);
    EXPECT_NE(g_BattleField.steering.kind, SteeringHint::kObjective);
    r[1]->reference = nullptr, r[2]->reference = nullptr;
    delete first;
    delete second;
}

// The place of a player whose slot is stepped up above the aircraft it is
// taken from: on the field while the player has yet to take off, even
// with that aircraft lifted off ahead of it; level with that aircraft
// while it climbs out (a place 100 m above it stayed out of reach of a
// player climbing as steeply); stepped up once the flight is on its way.
TEST_F(RouteTest, ThePlaceOnTheTakeOffIsOneThePlayerReaches) {
    Flight(Route({0, 0})[0]);
    WingFlownByHand byHand(wing);
    const int32_t step = wrap::Sub32(FormationSlot(wing).y, lead->y);
    ASSERT_GT(step, 0) << "a slot stepped up";
    enum Place { kOnTheField, kLevelWithLeader, kStepped };
    struct Case {
        const char* name;
        bool rolling;        // the player on the ground, yet to take off
        int32_t leaderUp;    // the leader's height above the player's start
        uint8_t leaderCode;
        Place place;
    } cases[] = {
        {"rolling, the leader just lifted off", true, 3000, movecode::kTakeOff, kOnTheField},
        {"climbing out behind the leader", false, 8000, movecode::kTakeOff, kLevelWithLeader},
        {"the flight on its way", false, 25000, movecode::kRoute, kStepped},
    };
    const int32_t ground = GroundAltitude::AltitudeAt(wing->x, wing->y, wing->z);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FlightModel.leftGround = !c.rolling;
        wing->flightFlags = static_cast<uint8_t>(c.rolling ? wing->flightFlags | physics::kOnGround
                                                           : wing->flightFlags & ~physics::kOnGround);
        wing->y = c.rolling ? ground : ground + 5000;
        lead->y = ground + c.leaderUp;
        lead->SetMovecode(c.leaderCode);
        const SlotPoint slot = FormationSlot(wing);
        const int32_t expected = c.place == kOnTheField        ? GroundAltitude::AltitudeAt(slot.x, slot.y, slot.z)
                                 : c.place == kLevelWithLeader ? lead->y
                                                               : slot.y;
        const SteeringHint h = PlaceHint(wing, SteeringHint{});
        EXPECT_EQ(h.y, expected) << "the place " << (h.y - wing->y) / 30 << " ft above the player";
    }
    wing->flightFlags = static_cast<uint8_t>(wing->flightFlags & ~physics::kOnGround);
}

// The leader of a player in its slot, the player more than 100 m below its
// place, climbs no higher in a fight or after it: back on its route while
// the player still fights, intercepting an enemy above, searching in its
// fight, pursuing an enemy above, in a half loop, a wingover or a zoom of
// its fight (in three minutes of its fight the squadron's leader rose
// 1,000 ft over a player whose engine was hit), and climbing away past its
// gun pass's target. At the type's best climb it left a player on the same
// type 1,500 ft below it. With the player at its place it climbs as it did, and so it
// does at an enemy above that is after its formation. A player whose
// engine is hit, who cannot climb to its place, it comes down to (the
// enemy above after its formation aside): holding its height, it stayed
// 1,300-2,570 ft above such a player for three and a half minutes.
TEST_F(RouteTest, ALeaderClimbsNoHigherAboveItsPlayerWellBelowItsPlace) {
    constexpr int kTicks = 10 * 33;
    constexpr int32_t kBelow = 30000;     // 300 m below its place
    constexpr int32_t kHeld = 300;        // 3 m: the climb settling as it levels
    constexpr int32_t kClimbed = 3000;    // 30 m in 10 s: a climb
    constexpr int32_t kCameDown = 2000;   // 20 m in 10 s: a descent
    const int32_t pullLimit = g_PullLimit;
    enum Kind { kRouteFighting, kIntercepting, kSearching, kPursuing, kTurning, kClimbingAway };
    struct Case {
        const char* name;
        Kind kind;
        bool afterFormation = false;   // the enemy above goes for the player
        int manoeuvre = 0;             // kTurning: the fight's half loop, wingover or zoom
    } const cases[] = {
        {"on its route, the player fighting", kRouteFighting},
        {"intercepting an enemy above", kIntercepting},
        {"searching in its fight", kSearching},
        {"pursuing an enemy above", kPursuing},
        {"pursuing an enemy above after its formation", kPursuing, true},
        {"in a half loop of its fight", kTurning, false, 18},
        {"in a wingover of its fight", kTurning, false, 19},
        {"in a zoom of its fight", kTurning, false, 28},
        {"climbing away past its target", kClimbingAway},
    };
    enum Player { kAtIt, kWellBelow, kBelowItsEngineHit };
    for (const Case& c : cases) {
        for (const Player player : {kWellBelow, kAtIt, kBelowItsEngineHit}) {
            const bool below = player != kAtIt;
            SCOPED_TRACE(std::string(c.name) + (player == kAtIt      ? ", the player at its place"
                                                : player == kWellBelow ? ", the player well below its place"
                                                                       : ", the player well below it, its engine hit"));
            std::vector<Waypoint*> r = Route({0, 0});
            if (c.kind == kIntercepting || c.kind == kPursuing || c.kind == kTurning) {
                Aircraft* enemy =
                    Engaged(c.kind == kIntercepting ? movecode::kEscort : movecode::kAirCombat, 250000);
                enemy->y = c.kind == kTurning ? lead->y : lead->y + 80000;   // level with it in the turns
                if (c.afterFormation) enemy->target = wing;
            } else {
                Flight(r[0]);
            }
            WingFlownByHand byHand(wing);
            g_FlightModel.mode = FlightModel::kManual;
            wing->flightFlags = static_cast<uint8_t>(wing->flightFlags & ~physics::kOnGround);
            wing->SetMovecode(c.kind == kRouteFighting ? movecode::kAirCombat : movecode::kRoute);
            if (player == kBelowItsEngineHit)
                acpart::SetPart(wing->animData, AnimBlockSize(wing->animData), acpart::kEngine, 2);
            lead->speed = 400;
            void (*move)(MobileItem*) = FollowRoute;
            switch (c.kind) {
            case kRouteFighting:
                r[0]->y = lead->y + 100000;   // its route point far above
                break;
            case kIntercepting: move = EscortMove; break;
            case kSearching:
                lead->y = wing->y = 60000;   // below the type's ceiling for a search
                lead->SetMovecode(movecode::kAirCombat);
                SetManoeuvre(lead, 1);
                lead->phase = kKinematicPhase;
                InitAirCombatModule();   // its pull limit, as in a flight
                move = [](MobileItem* m) { AirCombatMove(m, nullptr); };
                break;
            case kTurning:
                SetManoeuvre(lead, c.manoeuvre);
                SetThinkDelay(lead, 1000);   // the wingover runs on its chooser's timer
                lead->phase = kKinematicPhase;
                InitAirCombatModule();
                move = [](MobileItem* m) { AirCombatMove(m, nullptr); };
                break;
            case kPursuing:
                SetManoeuvre(lead, 6);
                lead->phase = kKinematicPhase;
                InitAirCombatModule();
                move = [](MobileItem* m) { AirCombatMove(m, nullptr); };
                break;
            case kClimbingAway: {
                GroundItem* g = NewGroundUnit(grid, 0, 0, 0);
                g->y = lead->y - 20000, g->z = lead->z - 30000;   // just behind it, below
                g->SetMovecode(1);
                r[0]->reference = g;
                r[0]->action = 10;
                g_ShapeInterpreter.NewAnimData(lead, 0);
                lead->SetMovecode(movecode::kGunAttack);
                move = GroundAttack;
                break;
            }
            }
            const int32_t from = lead->y;
            for (int t = 0; t < kTicks; ++t) {
                const SlotPoint slot = FormationSlot(wing);
                wing->x = slot.x, wing->y = below ? slot.y - kBelow : slot.y, wing->z = slot.z;
                move(lead);
            }
            const int32_t climbed = wrap::Sub32(lead->y, from);
            if (player == kBelowItsEngineHit && !c.afterFormation)
                EXPECT_LE(climbed, -kCameDown) << "climbed " << climbed / 100 << " m";
            else if (below && !c.afterFormation)
                EXPECT_LE(climbed, kHeld) << "climbed " << climbed / 100 << " m";
            else
                EXPECT_GE(climbed, kClimbed) << "climbed " << climbed / 100 << " m";
            r[0]->reference = nullptr;
            g_BattleField.Reset();
            grid.DeleteAllItems();
        }
    }
    g_PullLimit = pullLimit;
}

// The squadron's leader going home from its fight flies level until its
// formation has done fighting; with its player, leading a flight of its
// own, sent back to its place and more than 1,500 ft from it, it circles
// meanwhile. Flying on, it drew away from a player at full throttle for
// three minutes, 2 miles off its place.
TEST_F(RouteTest, ALeaderGoingHomeFromItsFightCirclesForItsPlayerFarFromItsPlace) {
    constexpr int kTicks = 30 * 33;
    const int32_t pullLimit = g_PullLimit;
    for (const bool far : {true, false}) {
        SCOPED_TRACE(far ? "the player 3 km behind its place" : "the player at its place");
        Aircraft* enemy = Engaged(movecode::kAirCombat, 250000);
        wing->SetMovecode(movecode::kAirCombat);   // its wingman still fights
        wing->target = enemy;
        SetManoeuvre(wing, 6);
        WingFlownByHand byHand(next);
        g_FlightModel.mode = FlightModel::kManual;
        next->flightFlags = static_cast<uint8_t>(next->flightFlags & ~physics::kOnGround);
        next->SetMovecode(movecode::kRoute);
        lead->heading = 0;
        lead->speed = 450;
        SetManoeuvre(lead, 2);
        SetPhase(lead, 2);
        SetThinkDelay(lead, 6000);
        lead->phase |= kKinematicPhase;
        InitAirCombatModule();
        const SlotPoint slot = FormationSlot(next);
        next->x = slot.x, next->y = slot.y, next->z = far ? slot.z - 300000 : slot.z;
        const int32_t from = Maths::RangeHeadingPitch(lead->x - next->x, 0, lead->z - next->z).range;
        for (int t = 0; t < kTicks; ++t) {
            if (!far) {
                const SlotPoint at = FormationSlot(next);
                next->x = at.x, next->y = at.y, next->z = at.z;
            }
            AirCombatMove(lead, nullptr);
        }
        ASSERT_EQ(lead->Movecode(), movecode::kAirCombat);
        ASSERT_EQ(ManoeuvreOf(lead), 2);
        if (far) {
            const int32_t to = Maths::RangeHeadingPitch(lead->x - next->x, 0, lead->z - next->z).range;
            EXPECT_LT(to, from + 50000) << "drew away from " << from / 100 << " m to " << to / 100 << " m";
        } else {
            EXPECT_LE(std::abs(static_cast<int16_t>(lead->heading)), 182) << "turned " << lead->heading * 360 / 65536;
        }
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
    g_PullLimit = pullLimit;
}

// The squadron's leader whose attack point's target is down goes on along
// its route in a chase or a fight too, past the goal over the target, and
// going home lets go an enemy beyond the climbing range that is after none
// of its formation: held in its chase, it kept the attack's point for six
// minutes, its flight never went home, and it drew its player on after it.
// While the player's own route still goes for the target the leader waits
// for the player to move on first.
TEST_F(RouteTest, ALeaderWhoseTargetIsDownGoesHomeFromAChaseOrAFight) {
    enum Ends { kHeldAtTheAttack, kHomeStillFighting, kHomeOnItsRoute };
    const struct {
        const char* name;
        uint8_t code;
        bool down;             // the attack's target hit
        int32_t enemyZ;        // the enemy ahead of the leader
        bool afterFormation;   // the enemy goes for the player's wingman
        bool playerOnItsWay;   // the player's own route still goes for the target
        Ends ends;
    } cases[] = {
        {"chasing a far enemy, the target standing", movecode::kEscort, false, 400000, false, false, kHeldAtTheAttack},
        {"chasing a far enemy, the target down", movecode::kEscort, true, 400000, false, false, kHomeOnItsRoute},
        {"chasing a far enemy after its formation", movecode::kEscort, true, 400000, true, false, kHomeStillFighting},
        {"chasing, the player not yet past the target", movecode::kEscort, true, 400000, false, true, kHeldAtTheAttack},
        {"fighting a near enemy, the target down", movecode::kAirCombat, true, 30000, false, false, kHomeStillFighting},
        {"fighting a far enemy, the target down", movecode::kAirCombat, true, 400000, false, false, kHomeOnItsRoute},
    };
    FlightLogEntry squadron{};
    squadron.level = FlightLogEntry::kPlayerSquadron;
    InitAirCombatModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On to the attack, the goal over its target, and home.
        std::vector<Waypoint*> r = Route({0, 10, 4, 0});
        ShapeItem* target = TargetFor(r[1], 200000);
        r[2]->reference = target;
        Flight(r[1]);
        Aircraft* enemy = NewAircraft(grid, 0, 200000, c.enemyZ, 0, 490);
        enemy->SetSide(2);
        if (c.afterFormation) enemy->target = wing;
        for (Aircraft* a : {lead, wing, next}) {
            Arm(a, 100);
            a->logEntry = &squadron;
        }
        WingFlownByHand byHand(wing);
        g_FlightModel.mode = FlightModel::kManual;
        wing->waypoint = c.playerOnItsWay ? r[1] : r[3];
        lead->SetMovecode(c.code);
        lead->target = enemy;
        target->SetDestroyed(c.down);
        if (c.code == movecode::kEscort)
            EscortMove(lead);
        else
            AirCombatMove(lead, nullptr);
        if (c.ends == kHeldAtTheAttack) {
            EXPECT_EQ(lead->waypoint, r[1]);
        } else {
            EXPECT_TRUE(PastGoal(lead->waypoint)) << "at point " << lead->waypoint->Uid();
        }
        if (c.ends == kHomeOnItsRoute) {
            EXPECT_EQ(lead->target, nullptr);
            EXPECT_LT(int{lead->Movecode()}, int{movecode::kEscort});
        } else {
            EXPECT_EQ(lead->target, enemy);
        }
        for (Aircraft* a : {lead, wing, next}) a->logEntry = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
        delete target;
    }
}

// While the aircraft the player's place is taken from (its element's
// leader) makes its gun pass, zoomed up and turned round over its target,
// the place is taken from that aircraft's own station on its leader: led
// to a place on the zooming aircraft, the player circled with it,
// 1,100-1,300 ft below. On its way, the place is its own slot by it.
TEST_F(RouteTest, APlaceKeptByAnAircraftInItsGunPassIsTakenFromItsStation) {
    std::vector<Waypoint*> r = Route({10, 0});
    Aircraft* p = PlayerBehindTheWingOverATarget(r[0]);
    WingFlownByHand hand(p);
    g_FlightModel.mode = FlightModel::kManual;
    ASSERT_EQ(SlotReference(p), wing);
    struct Case {
        const char* name;
        uint8_t code;
        bool fromStation;
    } const cases[] = {
        {"in its gun pass", movecode::kGunAttack, true},
        {"on its way", movecode::kRoute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Where the place lies with that aircraft at its station.
        const SlotPoint station = FormationSlot(wing);
        wing->x = station.x, wing->y = station.y, wing->z = station.z, wing->heading = station.heading;
        const SlotPoint atStation = FormationSlot(p);
        // Zoomed 400 m up and turned 120 degrees, 300 m off its station.
        wing->y += 40000, wing->x += 30000;
        wing->heading = static_cast<uint16_t>(wing->heading + 21845);
        wing->SetMovecode(c.code);
        const SlotPoint own = FormationSlot(p);
        p->x = own.x + 200000, p->y = own.y - 30000, p->z = own.z;   // 2 km off to one side
        const SteeringHint h = PlaceHint(p, SteeringHint{});
        ASSERT_EQ(h.kind, SteeringHint::kPlace);
        const SlotPoint want = c.fromStation ? atStation : own;
        const int32_t off = Maths::RangeHeadingPitch(wrap::Sub32(h.x, want.x), wrap::Sub32(h.y, want.y),
                                                     wrap::Sub32(h.z, want.z)).range;
        EXPECT_LE(off, 100) << "the place " << off / 100 << " m from "
                            << (c.fromStation ? "its slot by the station" : "its own slot");
    }
    r[0]->reference = nullptr;
}

// Its gun pass over, the aircraft the player's place is taken from flies
// back to its station, and the place goes over to it smoothly, by the
// share of the way back it has flown: switched back to it at once, the
// place jumped 2,000 ft in a moment. Back at its station (or within 30 m),
// the place is its own slot by it.
TEST_F(RouteTest, APlaceComesBackFromTheStationAsThePassEnds) {
    std::vector<Waypoint*> r = Route({10, 0});
    Aircraft* p = PlayerBehindTheWingOverATarget(r[0]);
    WingFlownByHand hand(p);
    g_FlightModel.mode = FlightModel::kManual;
    ASSERT_EQ(SlotReference(p), wing);
    const SlotPoint station = FormationSlot(wing);
    wing->x = station.x, wing->y = station.y, wing->z = station.z, wing->heading = station.heading;
    const SlotPoint atStation = FormationSlot(p);
    // The place, with the player 2 km off to one side of it.
    auto place = [&](const SteeringHint& shown) {
        const SlotPoint own = FormationSlot(p);
        p->x = own.x + 200000, p->y = own.y, p->z = own.z;
        const SteeringHint h = PlaceHint(p, shown);
        EXPECT_EQ(h.kind, SteeringHint::kPlace);
        return h;
    };
    auto apart = [](const SteeringHint& h, const SlotPoint& s) {
        return Maths::RangeHeadingPitch(wrap::Sub32(h.x, s.x), wrap::Sub32(h.y, s.y), wrap::Sub32(h.z, s.z)).range;
    };
    // In its pass, 600 m off its station, turned 120 degrees.
    auto offStation = [&](int32_t metres) {
        wing->x = station.x + metres * 100, wing->y = station.y, wing->z = station.z;
        wing->heading = static_cast<uint16_t>(station.heading + 21845);
    };
    offStation(600);
    wing->SetMovecode(movecode::kGunAttack);
    SteeringHint shown = place(SteeringHint{});
    ASSERT_LE(apart(shown, atStation), 100);
    wing->SetMovecode(movecode::kRoute);
    struct Case {
        const char* name;
        int32_t off;          // metres off its station
        int32_t fromStation;  // at most this far from the place by the station (m)
        int32_t fromOwn;      // and from its own slot by the aircraft
    } const cases[] = {
        {"the pass just over", 600, 1, 2000},
        {"a third of the way back", 400, 200, 2000},
        {"two thirds back", 200, 300, 2000},
        {"20 m off: its own slot", 20, 2000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offStation(c.off);
        const SteeringHint h = place(shown);
        const SlotPoint own = FormationSlot(p);
        EXPECT_LE(apart(h, atStation), c.fromStation * 100) << apart(h, atStation) / 100 << " m from it by the station";
        EXPECT_LE(apart(h, own), c.fromOwn * 100) << apart(h, own) / 100 << " m from its own slot";
        shown = h;
    }
    r[0]->reference = nullptr;
}

// At the climb-out's end a slot stepped up above the aircraft the place is
// taken from comes back over 15 s to a player with its flight,
// not at once: back in a tick, the place read "518 ft above you" a moment
// after "level with you", to a player climbing as steeply as its flight.
// A player led to its place from afar is led to where it is. The player
// flies level with that aircraft throughout; the place's height above it
// is read each second.
TEST_F(RouteTest, AtTheClimbOutsEndThePlacesStepComesBackGradually) {
    Flight(Route({0, 0})[0]);
    WingFlownByHand byHand(next);   // a flight's leader: its place is its flight's in the squadron
    constexpr int kTicksPerSecond = 33;
    const int32_t ground = GroundAltitude::AltitudeAt(next->x, next->y, next->z);
    g_FlightModel.leftGround = true;
    next->flightFlags = static_cast<uint8_t>(next->flightFlags & ~physics::kOnGround);
    struct Case {
        const char* name;
        int32_t off;      // the player beside its place
        uint8_t kind;     // the hint as the climb-out ends
        bool gradual;
    } const cases[] = {
        {"with its flight", 0, SteeringHint::kFlight, true},
        {"led to its place from afar", 100000, SteeringHint::kPlace, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lead->y = ground + 15000;
        const SlotPoint slot = FormationSlot(next);
        next->x = slot.x + c.off, next->y = lead->y, next->z = slot.z;
        const int32_t step = wrap::Sub32(slot.y, lead->y);
        ASSERT_GE(step, 5000) << "a slot stepped up";
        SteeringHint h;
        lead->SetMovecode(movecode::kTakeOff);
        for (int t = 0; t < kTicksPerSecond; ++t) h = PlaceHint(next, h);
        EXPECT_EQ(h.y, lead->y) << "climbing out: level with its leader";
        ASSERT_EQ(h.kind, c.kind);
        lead->SetMovecode(movecode::kRoute);
        std::vector<int32_t> above{0};   // the place above the leader, a second at a time
        for (int t = 1; t <= 40 * kTicksPerSecond; ++t) {
            h = PlaceHint(next, h);
            if (t % kTicksPerSecond == 0) above.push_back(wrap::Sub32(h.y, lead->y));
        }
        if (c.gradual) {
            const int32_t kSecondsStep = step / 10;   // a second's rise of the place, no more
            for (size_t s = 1; s < above.size(); ++s)
                EXPECT_LE(above[s] - above[s - 1], kSecondsStep)
                    << "second " << s << ": " << above[s - 1] / 30 << " to " << above[s] / 30 << " ft above the leader";
            EXPECT_LT(above[12], step) << "12 s on its way: not yet all back";
        } else {
            EXPECT_EQ(above[1], step) << "a second on its way: stepped up";
        }
        EXPECT_EQ(above.back(), step) << "40 s on its way: stepped up";
    }
}

// While the squadron's leader wheels in an air fight the player is not
// sent into (at 45 degrees of bank and 28 m/s, for two minutes), the place
// of a player leading a flight of its own goes where a player can fly:
// over each 3 s its path turns no more than a turn of 30 degrees of bank
// at the route's pace does, and it ends within 1 km of the fight. Once the
// fight is over it comes back to the flight's slot by the leader without
// a jump, and is that slot again within four minutes. Taken from the
// wheeling leader itself, it swung round at 18 degrees a second.
TEST_F(RouteTest, WhileTheLeaderWheelsInAFightThePlaceGoesAsAPlayerCanFly) {
    Flight(Route({0, 0})[0]);
    WingFlownByHand byHand(next);   // a flight's leader: its place is its flight's in the squadron
    g_FlightModel.mode = FlightModel::kManual;
    next->flightFlags = static_cast<uint8_t>(next->flightFlags & ~physics::kOnGround);
    constexpr int kTicksPerSecond = 33, kFight = 120, kAfter = 240, kSpan = 3;
    constexpr int32_t kHoldBank = 5461;    // 30 degrees
    constexpr int32_t kFromFight = 100000;   // 1 km
    constexpr int32_t kLetGo = 3000;       // a step beyond its pace, no more (30 m)
    const int32_t pace = lead->itemType->cruiseSpeed;
    // The most its path may turn in 3 s (16-bit angle), a degree spare: the
    // slot's own coarse sines move it a few metres about.
    const int32_t mostTurn = TurnRateAt(kHoldBank, pace) * kTicksPerSecond * kSpan + 182;
    SteeringHint h;
    std::vector<SlotPoint> places;
    auto fly = [&](int seconds, bool fights) {
        for (int t = 0; t < seconds * kTicksPerSecond; ++t) {
            lead->heading = static_cast<uint16_t>(lead->heading + (fights ? TurnRateAt(lead->roll, lead->speed) : 0));
            const SinCosPair d = Maths::SinCos(lead->heading);
            lead->x += lead->speed * 3 / 10 * d.sin >> 15;
            lead->z += lead->speed * 3 / 10 * d.cos >> 15;
            h = PlaceHint(next, h);
            g_BattleField.steering = h;
            if ((t + 1) % kTicksPerSecond == 0) places.push_back(PlayerPlace(next));
        }
    };
    auto heading = [&](size_t s) {   // over the 3 s to second s
        return Maths::RangeHeadingPitch(places[s].x - places[s - kSpan].x, 0, places[s].z - places[s - kSpan].z).heading;
    };
    lead->SetMovecode(movecode::kAirCombat);
    lead->speed = 280;
    lead->roll = 8192;   // 45 degrees
    fly(kFight, true);
    for (size_t s = 2 * kSpan; s < places.size(); ++s) {
        const int32_t turned = std::abs(static_cast<int16_t>(heading(s) - heading(s - kSpan)));
        EXPECT_LE(turned, mostTurn) << "second " << s << ": turned " << turned * 360 / 65536 << " degrees";
        const int32_t off = Maths::RangeHeadingPitch(places[s].x - lead->x, 0, places[s].z - lead->z).range;
        if (s + 1 == places.size()) EXPECT_LE(off, kFromFight) << off / 100 << " m from the fight";
    }
    lead->SetMovecode(movecode::kRoute);
    lead->roll = 0;
    lead->speed = static_cast<int16_t>(pace);
    const size_t fought = places.size();
    fly(kAfter, false);
    const int32_t fastest = lead->itemType->maxSpeed * 10 + kLetGo;   // a second at its top speed (cm)
    for (size_t s = fought; s < places.size(); ++s) {
        const int32_t moved = Maths::RangeHeadingPitch(places[s].x - places[s - 1].x, places[s].y - places[s - 1].y,
                                                       places[s].z - places[s - 1].z)
                                  .range;
        EXPECT_LE(moved, fastest) << "second " << s << ": moved " << moved / 100 << " m";
    }
    const SlotPoint slot = FormationSlot(next);
    EXPECT_FALSE(h.hold.on) << "the flight not yet back together";
    EXPECT_EQ(places.back().x, slot.x);
    EXPECT_EQ(places.back().z, slot.z);
}

// A player itself sent at an enemy, or fighting one, while the leader its
// place is taken from fights too, is not given a place over that fight:
// begun in a second's pause of its own fight, the hold flew on round its
// circle faster than the player could, 400-570 m ahead of it for 100 s.
TEST_F(RouteTest, APlayerInAFightOfItsOwnGetsNoPlaceOverItsLeadersFight) {
    for (uint8_t own : {movecode::kEscort, movecode::kAirCombat}) {
        SCOPED_TRACE(own);
        Flight(Route({0, 0})[0]);
        WingFlownByHand byHand(next);
        g_FlightModel.mode = FlightModel::kManual;
        next->flightFlags = static_cast<uint8_t>(next->flightFlags & ~physics::kOnGround);
        next->SetMovecode(own);
        lead->SetMovecode(movecode::kAirCombat);
        lead->speed = 280;
        lead->roll = 8192;   // 45 degrees
        SteeringHint h;
        for (int t = 0; t < 99; ++t) {
            lead->heading = static_cast<uint16_t>(lead->heading + TurnRateAt(lead->roll, lead->speed));
            h = PlaceHint(next, h);
            g_BattleField.steering = h;
        }
        EXPECT_FALSE(h.hold.on);
        const SlotPoint place = PlayerPlace(next), slot = FormationSlot(next);
        EXPECT_EQ(place.x, slot.x);
        EXPECT_EQ(place.z, slot.z);
        next->SetMovecode(movecode::kRoute);
    }
}

// At the climb-out's end the group leader of a player in a slot turns on
// to its route as the flight turns on its way, banked no more than 30
// degrees: at its full bank it swung 140 degrees in 4 s, and the hint
// "with the flight" swung with it.
TEST_F(RouteTest, AtTheClimbOutsEndTheFlightTurnsOnToItsRouteAsOnItsWay) {
    Flight(Route({0, 0})[0]);
    WingFlownByHand byHand(wing);
    g_FlightModel.mode = FlightModel::kManual;
    constexpr int kTicksPerSecond = 33;
    constexpr int32_t kBank = 5461;            // 30 degrees
    constexpr int32_t kBankStep = 1000;        // a tick's bank past it before it is held
    const uint16_t away = 25486;               // 140 degrees from the route point ahead
    lead->heading = away;
    lead->y = GroundAltitude::AltitudeAt(lead->x, lead->y, lead->z) + kClimbOutHeight + 2000;
    lead->speed = wing->speed = 224;
    lead->SetMovecode(movecode::kTakeOff);
    int ticks = 0;
    int32_t steepest = 0;
    for (; ticks < 30 * kTicksPerSecond && lead->Movecode() == movecode::kTakeOff; ++ticks) {
        const SlotPoint slot = FormationSlot(wing);
        wing->x = slot.x, wing->y = slot.y, wing->z = slot.z;
        wing->heading = lead->heading;
        TakeOff(lead);
        steepest = std::max<int32_t>(steepest, std::abs(static_cast<int16_t>(lead->roll)));
    }
    EXPECT_EQ(lead->Movecode(), movecode::kRoute) << "on its route";
    EXPECT_LE(steepest, kBank + kBankStep) << steepest * 360 / 65536 << " degrees of bank";
    EXPECT_GE(ticks, 8 * kTicksPerSecond) << "140 degrees in " << ticks / kTicksPerSecond << " s";
}

// A player led to its flight's target that turns from it and flies on
// away is led back to its place in the flight within seconds, and not
// to the target again while it keeps away; one that circles near the
// target for another pass, or turns away for a few seconds far out, stays
// led to the target.
TEST_F(RouteTest, APlayerThatTurnsFromItsTargetIsLedBackToItsFlight) {
    std::vector<Waypoint*> r = Route({0, 10, 0});
    ShapeItem* target = TargetFor(r[1], 900000);
    Flight(r[0]);
    lead->waypoint = r[1];
    constexpr int kChecksPerSecond = 33;
    constexpr int32_t kStep = 136;               // 45 m/s, a check's flight
    constexpr int16_t kTurn = 15 * 65536 / 360 / kChecksPerSecond;  // 15 degrees a second
    struct Leg {
        int16_t turn;  // each check
        int seconds;
    };
    struct Case {
        const char* name;
        int32_t z;                   // the player's start, heading for the target
        std::vector<Leg> legs;
        bool givenUp;
        int within = 0;              // seconds from the start it is led back by
    } cases[] = {
        {"turned 135 degrees from it 3.4 km out, 40 s", 560000, {{0, 5}, {kTurn, 9}, {0, 40}}, true, 35},
        {"circling over it for another pass", 880000, {{0, 10}, {static_cast<int16_t>(kTurn * 4 / 5), 60}}, false},
        {"a turn away of a few seconds far out", 560000, {{0, 5}, {kTurn, 9}, {0, 5}, {static_cast<int16_t>(-kTurn), 9},
                                                            {0, 20}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.Reset();
        wing->x = 0, wing->y = 150000, wing->z = c.z;
        wing->heading = 0;
        int checks = 0, ledBack = -1;
        for (const Leg& leg : c.legs) {
            for (int i = 0; i < leg.seconds * kChecksPerSecond; ++i, ++checks) {
                wing->heading = static_cast<uint16_t>(wing->heading + leg.turn);
                const SinCosPair way = Maths::SinCos(wing->heading);
                wing->x += kStep * way.sin >> 15;
                wing->z += kStep * way.cos >> 15;
                PlayerRouteCheck(wing);
                const SteeringHint& hint = g_BattleField.steering;
                if (hint.kind == SteeringHint::kObjective) {
                    ASSERT_EQ(ledBack, -1) << "led to the target again " << checks / kChecksPerSecond << " s in";
                } else if (ledBack == -1) {
                    ledBack = checks;
                    EXPECT_EQ(hint.kind, SteeringHint::kPlace) << "to its place in the flight";
                }
            }
        }
        if (c.givenUp) {
            ASSERT_NE(ledBack, -1) << "still led to the target";
            EXPECT_LE(ledBack, c.within * kChecksPerSecond) << ledBack / kChecksPerSecond << " s";
        } else {
            EXPECT_EQ(ledBack, -1) << "led away from the target " << ledBack / kChecksPerSecond << " s in";
        }
    }
    r[1]->reference = nullptr;
    delete target;
}

// A flight that reports its goal done ("targets hit, return home") goes
// home: a player still led to the target, who never made the attack, is
// led back to its flight at once, even while the point its flight flies
// to is still the attack's, and is not led to the target again.
TEST_F(RouteTest, APlayerToldToReturnHomeIsLedBackToItsFlight) {
    std::vector<Waypoint*> r = Route({0, 10, 19, 0});
    ShapeItem* target = TargetFor(r[1], 900000);
    Flight(r[0]);
    lead->waypoint = r[1];
    g_FlightModel.player = wing;
    const SlotPoint slot = FormationSlot(wing);
    wing->x = slot.x, wing->y = slot.y, wing->z = slot.z;
    wing->heading = 0;
    g_BattleField.RemoveMessages(0);
    PlayerRouteCheck(wing);
    ASSERT_EQ(g_BattleField.steering.kind, SteeringHint::kObjective);
    // The report reaches the player with a member of its flight past the
    // attack point; its leader still flies to it.
    ApplyWaypointAction(wing, wing->Movecode(), r[2], r[2]->action);
    ASSERT_EQ(g_BattleField.messages[0].messageClass, 2);
    for (const int32_t z : {slot.z, int32_t{900000}}) {
        SCOPED_TRACE(z == slot.z ? "at its place" : "over the target");
        wing->z = z;
        PlayerRouteCheck(wing);
        EXPECT_EQ(lead->waypoint, r[1]);
        EXPECT_NE(g_BattleField.steering.kind, SteeringHint::kObjective);
        EXPECT_EQ(g_BattleField.steering.attack, target) << "the attack stays given up";
    }
    g_FlightModel.player = nullptr;
    r[1]->reference = nullptr;
    delete target;
}

// A player in a slot whose flight's target another brought down is done
// with the attack point as its flight is: its route moves on past it and
// past the goal over the target, it hears "targets hit, return home", and
// the hint leads it to its place, though its leader is held in a fight
// over the target and its flight's point stays the attack's. Before, only
// its flight's own arrival there moved it on: with its leader fighting for
// minutes, it never heard of the goal.
TEST_F(RouteTest, APlayerInASlotWhoseTargetAnotherDownedMovesOnWithItsFlight) {
    std::vector<Waypoint*> r = Route({0, 10, 19, 0});
    ShapeItem* target = TargetFor(r[1], 900000);
    r[2]->reference = target;   // the goal over the target
    const uint16_t goalReport = ReportedName(r[2]);
    struct Case {
        const char* name;
        bool ownFlight;    // the player leads a flight of its own in the squadron
        uint8_t code;      // the player's movecode
        bool hit;
    } cases[] = {
        {"a wingman, the target downed by a mate", false, movecode::kRoute, true},
        {"leading its own flight in the squadron", true, movecode::kRoute, true},
        {"a wingman that took its leader's attack run", false, movecode::kGunAttack, true},
        {"the target standing", false, movecode::kRoute, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.Reset();
        Flight(r[0]);
        for (Aircraft* a : {lead, wing, next}) a->waypoint = r[1];
        lead->SetMovecode(movecode::kAirCombat);
        Aircraft* player = c.ownFlight ? next : wing;
        WingFlownByHand byHand(player);
        g_FlightModel.mode = FlightModel::kManual;
        player->SetMovecode(c.code);
        const SlotPoint slot = FormationSlot(player);
        player->x = slot.x + 20000, player->y = slot.y, player->z = slot.z;
        player->heading = 0;
        target->SetDestroyed(c.hit);
        constexpr int kFewSeconds = 5 * 33;
        for (int i = 0; i < kFewSeconds; ++i) PlayerRouteCheck(player);
        EXPECT_EQ(lead->waypoint, r[1]) << "the flight's point is still the attack's";
        EXPECT_EQ(player->waypoint->Uid(), (c.hit ? r[3] : r[1])->Uid()) << "the player's route point";
        const SteeringHint& h = g_BattleField.steering;
        if (c.hit)
            EXPECT_TRUE(h.kind == SteeringHint::kPlace || h.kind == SteeringHint::kFlight) << "hint " << int{h.kind};
        else
            EXPECT_EQ(h.kind, SteeringHint::kObjective);
        int logged = 0;
        for (const FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next)
            logged += e->level == FlightLogEntry::kReported && e->firstText == goalReport;
        EXPECT_EQ(logged, c.hit ? 1 : 0) << "\"targets hit, return home\" logged";
        grid.DeleteAllItems();
    }
    r[1]->reference = nullptr;
    r[2]->reference = nullptr;
    delete target;
}

// Intercepting: the interception ends in air combat once the target is
// within 50000; farther off the check steers at the target itself, with
// the computer pilots' offset approach on too (led to the point off the
// enemy, which stands on the player's own bearing to it, the hint ran
// round as the player turned to it); a target that got away beyond sight
// (5 km) is given up, its attacker link too, and the hint leads on along
// the route at once.
TEST_F(RouteTest, PlayerInterceptionEndsInTheFight) {
    struct Case {
        int32_t targetZ;
        uint8_t movecode;
        bool kept;
        uint8_t hint;
    } cases[] = {{40000, 55, true, SteeringHint::kTarget},
                 {300000, 53, true, SteeringHint::kTarget},
                 {490000, 53, true, SteeringHint::kTarget},
                 {510000, 0, false, SteeringHint::kRoutePoint}};
    const uint16_t options = g_Settings.optionSetB;
    for (const bool offset : {false, true}) {
        g_Settings.optionSetB = static_cast<uint16_t>(offset ? options | kOffsetApproach : options & ~kOffsetApproach);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.targetZ) + (offset ? ", offset approach" : ""));
            Aircraft* enemy = Engaged(53, c.targetZ);
            enemy->attacker = lead;
            enemy->heading = 0x4000;  // crossing: the offset point stands well off it
            Waypoint* point = lead->waypoint;
            lead->heading = 0x8000;  // facing away: a far target gets a hint
            g_BattleField.RemoveMessages(0);
            PlayerRouteCheck(lead);
            EXPECT_EQ(lead->Movecode(), c.movecode);
            EXPECT_EQ(lead->target, c.kept ? enemy : nullptr);
            EXPECT_EQ(enemy->attacker, c.kept ? lead : nullptr);
            EXPECT_EQ(lead->waypoint, point);
            const SteeringHint& hint = g_BattleField.steering;
            EXPECT_EQ(hint.kind, c.hint);
            if (c.hint == SteeringHint::kTarget) {
                EXPECT_EQ(hint.x, enemy->x) << "led to the enemy itself";
                EXPECT_EQ(hint.z, enemy->z) << "led to the enemy itself";
            }
            if (c.hint != SteeringHint::kRoutePoint) {
                EXPECT_EQ(hint.reach, 0) << "an interception is not reached by a range";
            }
            g_BattleField.Reset();
            grid.DeleteAllItems();
        }
    }
    g_Settings.optionSetB = options;
}

// In air combat: a wingman follows its leader out of the fight and home; a
// flight leader without a target leaves the fight (message 937) and its
// route goes on, or, while a wingman still fights near it, goes home.
TEST_F(RouteTest, PlayerLeavesTheFightAndTheRouteGoesOn) {
    auto messaged = [](uint16_t text) {
        for (const MessageSlot& m : g_BattleField.messages)
            if (m.messageClass == 8 && m.text == text) return true;
        return false;
    };
    std::vector<Waypoint*> r = Route({0, 0, 0});
    Flight(r[0]);
    Aircraft* enemy = NewAircraft(grid, 0, 200000, 400000, 0, 490);
    enemy->SetSide(2);

    // The wingman's leader is back on its route: so is the wingman.
    wing->SetMovecode(55);
    wing->target = enemy;
    PlayerRouteCheck(wing);
    EXPECT_EQ(wing->Movecode(), 0);

    // Intercepting without a target: the wingman keeps its slot while its
    // leader intercepts, and goes on with the route once the leader has
    // done (it intercepted for good, and the route never went on).
    lead->SetMovecode(53);
    wing->SetMovecode(53);
    wing->target = nullptr;
    PlayerRouteCheck(wing);
    EXPECT_EQ(wing->Movecode(), 53);
    lead->SetMovecode(0);
    PlayerRouteCheck(wing);
    EXPECT_EQ(wing->Movecode(), 0);

    // The leader goes home: the wingman follows, drops its target.
    lead->SetMovecode(55);
    SetManoeuvre(lead, 2);
    wing->SetMovecode(55);
    wing->target = enemy;
    enemy->attacker = wing;
    PlayerRouteCheck(wing);
    EXPECT_EQ(ManoeuvreOf(wing), 2);
    EXPECT_EQ(wing->target, nullptr);
    EXPECT_EQ(enemy->attacker, nullptr);
    EXPECT_TRUE(messaged(550));

    // A leader without a target whose wingman still fights near it: home.
    g_BattleField.RemoveMessages(0);
    SetManoeuvre(lead, 0);
    SetManoeuvre(wing, 5);
    wing->target = enemy;
    PlayerRouteCheck(lead);
    EXPECT_EQ(lead->Movecode(), 55);
    EXPECT_EQ(ManoeuvreOf(lead), 2);
    EXPECT_FALSE(messaged(937));

    // Nobody fights near it any more: it leaves the fight, and the next
    // check arrives at its route point and moves on along the route.
    wing->SetMovecode(0);
    PlayerRouteCheck(lead);
    EXPECT_EQ(lead->Movecode(), 0);
    EXPECT_TRUE(messaged(937));
    lead->x = r[0]->x, lead->y = r[0]->y, lead->z = r[0]->z;
    lead->formationPosition = 0;
    PlayerRouteCheck(lead);
    EXPECT_EQ(lead->waypoint, r[1]);
}

// The player in a slot, fighting the enemy it was sent at (or still
// closing on it), keeps its fight whatever its leader does meanwhile, while
// that enemy is within 3 km of its leader and the player within 4 km of
// it, or the enemy is after the player: sent back to its place because its
// leader was not fighting, it was sent at the enemy again at its next look,
// and its hint went back and forth. An enemy away from its flight, or the
// player drawn away from it, and it goes back to its place, told to leave
// that enemy ("Leave that enemy: back to your place in the flight"): it
// had left it without a word.
TEST_F(RouteTest, APlayerInASlotKeepsItsFightNearItsFlight) {
    constexpr uint16_t kLeaveEnemyText = 0x1741;
    struct Case {
        const char* name;
        uint8_t movecode;        // the player's: in the fight, or closing on the enemy
        bool afterThePlayer;
        int32_t aside, ahead;    // the player from its place
        bool kept;
    } cases[] = {
        {"fighting, its leader on its route", 55, false, 0, 0, true},
        {"closing, its leader on its route", 53, false, 0, 0, true},
        {"fighting, the enemy 3.8 km from its leader, after the player", 55, true, 0, 200000, true},
        {"fighting, the enemy 3.8 km from its leader", 55, false, 0, 200000, false},
        {"closing, the enemy 3.8 km from its leader", 53, false, 0, 200000, false},
        {"fighting, drawn 4 km from its leader", 55, false, 420000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flight(Route({0, 0})[0]);
        g_FlightModel.player = wing;
        SetPlayerAircraft(wing);
        wing->x += c.aside;
        wing->z += c.ahead;
        // 1.8 km ahead: beyond where the hint to an enemy, never shown, first shows.
        Aircraft* enemy = NewAircraft(grid, wing->x, wing->y, wing->z + 180000, 0, 490);
        enemy->SetSide(2);
        if (c.afterThePlayer) enemy->target = wing;
        wing->SetMovecode(c.movecode);
        wing->target = enemy;
        for (int tick = 0; tick < 3; ++tick) PlayerRouteCheck(wing);
        EXPECT_EQ(wing->Movecode(), c.kept ? c.movecode : 0);
        const uint8_t hint = g_BattleField.steering.kind;
        EXPECT_EQ(hint == SteeringHint::kTarget, c.kept) << "hint " << int{hint};
        const bool told = std::any_of(std::begin(g_BattleField.messages), std::end(g_BattleField.messages), [&](const MessageSlot& m) {
            return m.messageClass == 7 && m.text == kLeaveEnemyText && m.subject == enemy;
        });
        EXPECT_EQ(told, !c.kept) << "told to leave the enemy";
        // Left, it is not sent at that enemy again by its leader's next
        // order while the enemy stays out of its flight's fight: sent, it
        // was called back seconds later, and sent again. After the player,
        // or back in its flight's fight, it is sent.
        if (!c.kept) {
            EXPECT_EQ(g_BattleField.playerChase.left, enemy);
            ItemType type = *wing->itemType;
            type.engineKind = 1;       // a type that fights
            wing->itemType = &type;
            wing->wingmanTactic = 4;   // at the enemy its leader names
            struct Again {
                const char* name;
                bool afterThePlayer;
                bool backInTheFight;   // the player in its place, the enemy 1.8 km ahead of it
                bool sent;
            } again[] = {{"still out of the fight", false, false, false},
                         {"after the player", true, false, true},
                         {"back in the fight", false, true, true}};
            for (const Again& a : again) {
                SCOPED_TRACE(a.name);
                g_BattleField.RemoveMessages(0);
                wing->target = nullptr;
                wing->SetMovecode(0);
                enemy->target = a.afterThePlayer ? wing : nullptr;
                if (a.backInTheFight) {
                    wing->x = 2000, wing->z = -2000;
                    enemy->x = wing->x, enemy->z = wing->z + 180000;
                }
                KnownAircraftTable::WingmanAttack(wing, enemy);
                EXPECT_EQ(wing->target == enemy && wing->Movecode() == 53, a.sent);
                const bool ordered = std::any_of(std::begin(g_BattleField.messages), std::end(g_BattleField.messages),
                                                 [&](const MessageSlot& m) { return m.messageClass == 3 && m.subject == enemy; });
                EXPECT_EQ(ordered, a.sent) << "told to attack it";
            }
        }
        g_FlightModel.player = nullptr;
        SetPlayerAircraft(nullptr);
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// The player's fight with a target that got farther away than the air
// combat's pilots break off at (2.5 km) is over: the target is dropped (its
// attacker link too) and, nobody of the flight fighting near, the player
// leaves the fight and its route goes on, its hint at once. A target
// nearer holds the check, and the hint leads to it.
TEST_F(RouteTest, PlayerDropsATargetThatGotAway) {
    struct Case {
        int32_t targetZ;
        bool kept;
    } cases[] = {{240000, true}, {260000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetZ);
        Aircraft* enemy = Engaged(55, c.targetZ);
        enemy->attacker = lead;
        PlayerRouteCheck(lead);
        EXPECT_EQ(lead->target, c.kept ? enemy : nullptr);
        EXPECT_EQ(enemy->attacker, c.kept ? lead : nullptr);
        EXPECT_EQ(lead->Movecode(), c.kept ? 55 : 0);
        EXPECT_EQ(g_BattleField.steering.kind, c.kept ? SteeringHint::kTarget : SteeringHint::kRoutePoint);
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// The hint leads to the enemy intercepted or fought at every range, near
// it too: it went within 500 m beyond the radius the check measures by
// (1 km from an enemy intercepted, 600 m from one fought), and a player
// whose enemy drew away at that range had no hint row at all for 40 s.
// An interception that comes within 500 m ends in the fight, still led to
// the enemy.
TEST_F(RouteTest, TheHintStaysOnTheEnemyAtEveryRange) {
    struct Case {
        uint8_t movecode;
        int32_t z;         // the enemy's, ahead of the player
        uint8_t after;     // the player's movecode after the check
    } cases[] = {{53, 200000, 53}, {53, 120000, 53}, {53, 80000, 53}, {53, 40000, 55},
                 {55, 200000, 55}, {55, 55000, 55},  {55, 30000, 55}, {55, 5000, 55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.movecode) + ", the enemy " + std::to_string(c.z / 100) + " m off");
        Aircraft* enemy = Engaged(c.movecode, c.z);
        enemy->attacker = lead;
        lead->heading = 0x8000;
        // Shown before, or gone before: the same hint.
        for (const bool shown : {true, false}) {
            lead->SetMovecode(c.movecode);
            g_BattleField.steering.kind = shown ? SteeringHint::kTarget : SteeringHint::kNone;
            PlayerRouteCheck(lead);
            EXPECT_EQ(lead->Movecode(), c.after);
            EXPECT_EQ(lead->target, enemy);
            EXPECT_EQ(g_BattleField.steering.kind, SteeringHint::kTarget);
            EXPECT_EQ(g_BattleField.steering.x, enemy->x);
            EXPECT_EQ(g_BattleField.steering.z, enemy->z);
        }
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// The player in a slot fighting with no enemy left (its enemy shot down by
// another), its leader still fighting: it is led to its place and stays in
// the fight. It had no hint row at all until its leader left the fight.
TEST_F(RouteTest, APlayerInASlotWithoutAnEnemyIsLedToItsPlace) {
    Aircraft* enemy = Engaged(55, 200000);
    g_FlightModel.player = wing;
    SetPlayerAircraft(wing);
    wing->SetMovecode(55);
    wing->target = nullptr;
    wing->x += 60000;
    PlayerRouteCheck(wing);
    EXPECT_EQ(wing->Movecode(), 55);
    EXPECT_EQ(lead->target, enemy);
    EXPECT_EQ(g_BattleField.steering.kind, SteeringHint::kPlace);
    const SlotPoint slot = FormationSlot(wing);
    EXPECT_EQ(g_BattleField.steering.x, slot.x);
    EXPECT_EQ(g_BattleField.steering.z, slot.z);
    g_FlightModel.player = nullptr;
    SetPlayerAircraft(nullptr);
}

// The player in a slot after an enemy that it does not close on gives it
// up, is told so ("The enemy is getting away: back to your place", text
// 1740h) and is led back to its flight, and its leader sends it at that
// enemy no more: within half a minute of a chase in which it came no
// nearer than would bring it within 500 m of the enemy in two minutes more
// at that pace (one that flies away as fast as it follows, one it circles
// with 470-560 m off), or in which the enemy lay more than 600 m above it
// throughout, however fast it closed; the enemy beyond 500 m at the end.
// One it closes on, one near enough to fight, and one after the player it
// keeps. Given up, it is sent at it again only once that enemy is after
// it, or after another of its formation within 500 m. (It was kept while
// it closed 300 m a minute, and whenever it came
// within 500 m: a player was led for 65 s at an enemy circling 4,400-4,600
// ft off and 2,600-3,300 ft above it, for 74 s at one it climbed after
// from 3,200 ft below, and for minutes round one 1,550-1,800 ft off.)
TEST_F(RouteTest, APlayerInASlotGivesUpAnEnemyItDoesNotCloseOn) {
    constexpr int kChecksPerSecond = 33;
    constexpr int kSeconds = 70;
    // "The enemy is getting away: back to your place": "Enemy out of reach:
    // no attack" (516) refuses an attack never begun.
    constexpr uint16_t kGetsAwayText = 0x1740;
    struct Case {
        const char* name;
        uint8_t movecode;
        int32_t from;            // the enemy ahead of the player (cm)
        int32_t closing;         // how much nearer it comes each second
        int32_t above;           // the enemy above the player (cm)
        int32_t climbing;        // how much of that the player makes up each second
        int32_t swing;           // the range swings out by this much and back each 8 s (circling)
        bool afterThePlayer;
        int givenUpBy;           // the second it is given up by; 0 kept all the while
    } cases[] = {
        {"sent at it, 1.4 km off, not closing", 53, 140000, 0, 0, 0, 0, false, 31},
        {"sent at it, 1.4 km off, drawing away", 53, 140000, -300, 0, 0, 0, false, 31},
        {"sent at it, 1.4 km off, closing 2 m a second", 53, 140000, 200, 0, 0, 0, false, 31},
        {"sent at it, 1.4 km off, closing 5 m a second", 53, 140000, 500, 0, 0, 0, false, 31},
        {"sent at it, 1.4 km off, closing 7 m a second", 53, 140000, 700, 0, 0, 0, false, 0},
        {"sent at it, 1.4 km off, after the player", 53, 140000, 0, 0, 0, 0, true, 0},
        {"sent at it 980 m above, climbing 4 m a second", 53, 40000, 0, 98000, 400, 0, false, 31},
        {"sent at it 800 m above, 1.2 km off, closing and climbing 10 m a second", 53, 120000, 1000, 80000, 1000, 0, false, 0},
        {"sent at it 500 m above, 1 km off, closing 10 m a second", 53, 100000, 1000, 50000, 0, 0, false, 0},
        {"fighting it, 1.2 km off, not closing", 55, 120000, 0, 0, 0, 0, false, 31},
        {"fighting it, circling 470-560 m off", 55, 47000, 0, 0, 0, 9000, false, 31},
        {"fighting it, 400 m off", 55, 40000, 0, 0, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flight(Route({0, 0})[0]);
        g_FlightModel.player = wing;
        SetPlayerAircraft(wing);
        Aircraft* enemy = NewAircraft(grid, wing->x, wing->y + c.above, wing->z + c.from, 0, 490);
        enemy->SetSide(2);
        if (c.afterThePlayer) enemy->target = wing;
        wing->SetMovecode(c.movecode);
        wing->target = enemy;
        int givenUpAt = 0;
        for (int second = 0; second < kSeconds && givenUpAt == 0; ++second) {
            const int32_t swing = c.swing * (second % 8 < 4 ? second % 8 : 8 - second % 8) / 4;
            enemy->z = wing->z + c.from - c.closing * second + swing;
            enemy->y = wing->y + std::max(0, c.above - c.climbing * second);
            for (int i = 0; i < kChecksPerSecond && givenUpAt == 0; ++i) {
                PlayerRouteCheck(wing);
                if (wing->target == nullptr) givenUpAt = second + 1;
            }
        }
        if (c.givenUpBy == 0) EXPECT_EQ(givenUpAt, 0) << "given up in second " << givenUpAt;
        else EXPECT_TRUE(givenUpAt > 0 && givenUpAt <= c.givenUpBy) << "given up in second " << givenUpAt;
        const bool givenUp = c.givenUpBy != 0;
        EXPECT_EQ(wing->target, givenUp ? nullptr : enemy);
        EXPECT_EQ(wing->Movecode(), givenUp ? 0 : c.movecode);
        const uint8_t hint = g_BattleField.steering.kind;
        EXPECT_EQ(hint == SteeringHint::kTarget, !givenUp) << "hint " << int{hint};
        const bool told = std::any_of(std::begin(g_BattleField.messages), std::end(g_BattleField.messages),
                                      [&](const MessageSlot& m) { return m.messageClass == 7 && m.text == kGetsAwayText && m.subject == enemy; });
        EXPECT_EQ(told, givenUp);
        // Its leader's next look sends it at that enemy no more, at another
        // still.
        if (givenUp) {
            ItemType* its = wing->itemType;
            ItemType type = *its;
            type.engineKind = 1;       // a type that fights
            wing->itemType = &type;
            wing->wingmanTactic = 4;   // at the enemy its leader names
            KnownAircraftTable::WingmanAttack(wing, enemy);
            EXPECT_EQ(wing->target, nullptr);
            EXPECT_EQ(wing->Movecode(), 0);
            // Nor once it goes after its leader, as long as it stays beyond
            // 500 m: the player would turn back and forth between it and
            // its place. Within 500 m, or after the player, it is sent.
            struct Again {
                Aircraft* after;
                int32_t z;
                bool sent;
            } again[] = {{lead, wing->z + 140000, false}, {lead, wing->z + 40000, true}, {wing, wing->z + 140000, true}};
            for (const Again& a : again) {
                enemy->target = a.after;
                enemy->y = wing->y;
                enemy->z = a.z;
                KnownAircraftTable::WingmanAttack(wing, enemy);
                EXPECT_EQ(wing->target == enemy, a.sent) << (a.after == lead ? "after its leader, " : "after it, ")
                                                          << (a.z - wing->z) / 100 << " m off";
                KnownAircraftTable::Disengage(wing);
            }
            enemy->target = nullptr;
            Aircraft* another = NewAircraft(grid, wing->x, wing->y, wing->z + c.from, 0, 490);
            another->SetSide(2);
            KnownAircraftTable::WingmanAttack(wing, another);
            EXPECT_EQ(wing->target, another);
            wing->itemType = its;
        }
        g_FlightModel.player = nullptr;
        SetPlayerAircraft(nullptr);
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// The player who leads its flight (it keeps no slot) gives up an enemy it
// intercepts and does not close on, or that lies more than 600 m above it
// throughout, at the end of a half minute of the chase, as a player in a
// slot does: told so in words of its own, it is led on along its route,
// and its route goes on at the next point. One it closes on, or one after
// it, it keeps. (Its interception ended only within 500 m of the enemy or
// beyond sight: a sweep's leader was held 15 minutes by an enemy circling
// 3-4 km off and 330 m above it, its route never going on.)
TEST_F(RouteTest, ALeadingPlayerGivesUpAnInterceptionItDoesNotCloseOn) {
    constexpr int kChecksPerSecond = 33;
    constexpr int kSeconds = 45;
    constexpr uint16_t kGetsAwayText = 0x1740, kLeaderGetsAwayText = 0x1744;
    struct Case {
        const char* name;
        int32_t from;       // the enemy ahead of the player (cm)
        int32_t closing;    // how much nearer it comes each second
        int32_t above;      // the enemy above the player (cm)
        int32_t swing;      // the range swings out by this much and back each 8 s (circling)
        bool afterThePlayer;
        bool givenUp;
    } cases[] = {
        {"circling 3-4 km off, 330 m above", 300000, 0, 33000, 100000, false, true},
        {"3.5 km off, closing 30 m a second", 350000, 3000, 0, 0, false, false},
        {"3.5 km off and 800 m above, closing 30 m a second", 350000, 3000, 80000, 0, false, true},
        {"3.5 km off, not closing, after the player", 350000, 0, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Waypoint*> route = Route({0, 0});
        Flight(route[0]);
        g_FlightModel.player = lead;
        SetPlayerAircraft(lead);
        Aircraft* enemy = NewAircraft(grid, lead->x, lead->y + c.above, lead->z + c.from, 0, 490);
        enemy->SetSide(2);
        if (c.afterThePlayer) enemy->target = lead;
        lead->SetMovecode(53);
        lead->target = enemy;
        int givenUpAt = 0;
        for (int second = 0; second < kSeconds && givenUpAt == 0; ++second) {
            const int32_t swing = c.swing * (second % 8 < 4 ? second % 8 : 8 - second % 8) / 4;
            enemy->z = lead->z + c.from - c.closing * second + swing;
            for (int i = 0; i < kChecksPerSecond && givenUpAt == 0; ++i) {
                PlayerRouteCheck(lead);
                if (lead->target == nullptr) givenUpAt = second + 1;
            }
        }
        if (c.givenUp) EXPECT_TRUE(givenUpAt > 0 && givenUpAt <= 31) << "given up in second " << givenUpAt;
        else EXPECT_EQ(givenUpAt, 0) << "given up in second " << givenUpAt;
        EXPECT_EQ(lead->target, c.givenUp ? nullptr : enemy);
        EXPECT_EQ(lead->Movecode(), c.givenUp ? 0 : 53);
        EXPECT_EQ(g_BattleField.steering.kind, c.givenUp ? SteeringHint::kRoutePoint : SteeringHint::kTarget);
        auto told = [&](uint16_t text) {
            return std::any_of(std::begin(g_BattleField.messages), std::end(g_BattleField.messages),
                               [&](const MessageSlot& m) { return m.messageClass == 7 && m.text == text && m.subject == enemy; });
        };
        EXPECT_EQ(told(kLeaderGetsAwayText), c.givenUp);
        EXPECT_FALSE(told(kGetsAwayText)) << "a leader has no place to go back to";
        if (c.givenUp) {
            // Its own next look at that enemy sends it after it no more.
            KnownAircraftTable::EnemySighted(lead, enemy);
            EXPECT_EQ(lead->target, nullptr);
            EXPECT_EQ(lead->Movecode(), 0);
            // Its route goes on: at the point, it passes on to the next.
            lead->x = route[0]->x, lead->y = route[0]->y, lead->z = route[0]->z;
            PlayerRouteCheck(lead);
            EXPECT_EQ(lead->waypoint, route[1]);
        }
        g_FlightModel.player = nullptr;
        SetPlayerAircraft(nullptr);
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// The player who leads its flight (it keeps no slot), its flight going home
// (its route past the goal), lets go an enemy it intercepts or fights that
// lies beyond the climbing range (1,852 m) and is after none of its
// formation, as the squadron's computer leaders do: told "The flight goes
// home: let that enemy go", it is back on its route, and its own looks do
// not send it at that enemy again. A nearer enemy, one after its
// formation, or any before the goal, it keeps. (Its interception ended
// only beyond sight or in the fight, or after half a minute not closing:
// it led its flight away from home after an enemy kilometres off.)
TEST_F(RouteTest, ALeadingPlayerGoingHomeLetsAFarEnemyGo) {
    constexpr int kChecks = 10;
    constexpr uint16_t kGoesHomeText = 0x1745;
    struct Case {
        const char* name;
        uint8_t movecode;
        int32_t enemyZ;        // ahead of the player (cm)
        bool afterFormation;   // the enemy goes for the player's wingman
        bool home;             // the route past its goal
        bool letGo;
    } cases[] = {
        {"intercepting one 2.5 km off", movecode::kEscort, 250000, false, true, true},
        {"fighting one 2.2 km off", movecode::kAirCombat, 220000, false, true, true},
        {"intercepting one 1.5 km off", movecode::kEscort, 150000, false, true, false},
        {"intercepting one 2.5 km off after its wingman", movecode::kEscort, 250000, true, true, false},
        {"intercepting one 2.5 km off before the goal", movecode::kEscort, 250000, false, false, false},
    };
    FlightLogEntry squadron{};
    squadron.level = FlightLogEntry::kPlayerSquadron;
    InitAirCombatModule();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Waypoint*> route = Route({4, 0, 0});
        Flight(route[c.home ? 1 : 0]);
        for (Aircraft* a : {lead, wing, next}) a->logEntry = &squadron;
        WingFlownByHand hand(lead);
        g_FlightModel.mode = FlightModel::kManual;
        Aircraft* enemy = NewAircraft(grid, 0, 200000, c.enemyZ, 0, 490);
        enemy->SetSide(2);
        if (c.afterFormation) enemy->target = wing;
        lead->SetMovecode(c.movecode);
        lead->target = enemy;
        for (int i = 0; i < kChecks; ++i) PlayerRouteCheck(lead);
        const bool told = std::any_of(std::begin(g_BattleField.messages), std::end(g_BattleField.messages),
                                      [&](const MessageSlot& m) {
                                          return m.messageClass == 7 && m.text == kGoesHomeText && m.subject == enemy;
                                      });
        EXPECT_EQ(told, c.letGo);
        EXPECT_EQ(lead->target, c.letGo ? nullptr : enemy);
        EXPECT_EQ(lead->Movecode(), c.letGo ? movecode::kRoute : c.movecode);
        EXPECT_EQ(g_BattleField.steering.kind, c.letGo ? SteeringHint::kRoutePoint : SteeringHint::kTarget);
        if (c.letGo) {
            // Its own next look at that enemy sends it after it no more.
            KnownAircraftTable::EnemySighted(lead, enemy);
            EXPECT_EQ(lead->target, nullptr);
        }
        for (Aircraft* a : {lead, wing, next}) a->logEntry = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

}  // namespace

namespace {

// Action 5 loops back to the attack's start while the first launcher holds
// 20 rounds, until the next point's time has passed; action 10 with a
// target starts the gun attack of a formation without a formation leader.
TEST_F(RouteTest, AttackLoopAndStart) {
    struct Case {
        int rounds;
        int32_t time;
        int want;
    } cases[] = {{20, 0, 0}, {19, 0, 3}, {20, 50, 3}, {20, 500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds * 1000 + c.time);
        std::vector<Waypoint*> r = Route({4, 0, 5, 0});
        r[3]->time = c.time;
        g_FrameTimer.totalTicks = 100;
        Flight(r[2]);
        for (Aircraft* a : {lead, wing, next}) {
            Arm(a, c.rounds);
            a->reference = r[0];
        }
        ArriveAtWaypoint(lead);
        EXPECT_EQ(lead->waypoint, r[static_cast<size_t>(c.want)]);
        EXPECT_EQ(wing->waypoint, r[static_cast<size_t>(c.want)]);
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
    std::vector<Waypoint*> r = Route({10, 0});
    Flight(r[0]);
    ShapeItem* target = new ShapeItem;
    target->shape = 41;
    r[0]->reference = target;
    ArriveAtWaypoint(lead);
    EXPECT_EQ(lead->Movecode(), 16);
    EXPECT_EQ(wing->Movecode(), 16);
    EXPECT_EQ(lead->waypoint, r[0]);
    target->SetDestroyed(true);
    r[0]->reference = nullptr;
    delete target;
}

// An attack that cannot go on (the attacker's first launcher nearly empty,
// or the aircraft badly damaged), or whose time is over (the next point's
// time has passed, as for an attack pass), is given up where its route says
// how: the attacker and the members after it go on past the route's next
// end of an attack (action 5), and a player who flies with the attacker
// hears of it as of a route point reached; a route without one keeps the
// attack, as before.
TEST_F(RouteTest, AnAttackThatCannotGoOnIsGivenUp) {
    constexpr uint16_t kGivenUpText = 0x2ADE;
    struct Case {
        const char* name;
        std::vector<uint8_t> route;   // the attack, then its report or its end...
        int rounds;
        bool damaged;
        int32_t nextTime;  // the time of the point after the attack
        size_t want;       // the flight's route point afterwards
        uint8_t code;      // the leader's movecode afterwards
    } cases[] = {
        {"armed", {10, 19, 25, 5, 25}, 20, false, 0, 0, 16},
        {"guns nearly empty", {10, 19, 25, 5, 25}, 19, false, 0, 4, 0},
        {"badly damaged", {10, 19, 25, 5, 25}, 20, true, 0, 4, 0},
        {"its time over", {10, 5, 25}, 20, false, 100, 2, 0},
        {"its time to come", {10, 5, 25}, 20, false, 101, 0, 16},
        {"no end of an attack on the route", {10, 19, 25}, 19, false, 0, 0, 16},
    };
    auto* target = new ShapeItem;
    target->shape = 41;
    g_FrameTimer.totalTicks = 100;
    for (const Case& c : cases) {
        // The player in a slot of the leader's flight, or leading the
        // second flight, which skips the attack with the leader.
        for (bool second : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (second ? ", the second flight's" : ", the leader's flight"));
            std::vector<Waypoint*> r = Route(c.route);
            r[0]->reference = target;
            r[1]->time = c.nextTime;
            Flight(r[0]);
            for (Aircraft* a : {lead, wing, next}) Arm(a, c.rounds);
            if (c.damaged) acpart::SetPart(lead->animData, AnimBlockSize(lead->animData), 0, 2);
            g_FlightModel.player = second ? next : wing;
            g_BattleField.RemoveMessages(0);
            ArriveAtWaypoint(lead);
            for (Aircraft* a : {lead, wing, next}) EXPECT_EQ(a->waypoint, r[c.want]);
            EXPECT_EQ(lead->Movecode(), c.code);
            bool told = false;
            for (const MessageSlot& m : g_BattleField.messages)
                told = told || (m.messageClass == 2 && m.text == kGivenUpText);
            EXPECT_EQ(told, c.want != 0);
            // The log holds what the message row said.
            bool logged = false;
            for (const FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next)
                logged = logged || (e->level == FlightLogEntry::kReported && e->firstText == kGivenUpText);
            EXPECT_EQ(logged, c.want != 0);
            g_FlightModel.player = nullptr;
            r[0]->reference = nullptr;
            g_BattleField.Reset();
            grid.DeleteAllItems();
        }
    }
    delete target;
}

// A route point reached without a name of its own is reported by its place
// on the route ("route point 3", here with no names loaded at all); the
// report goes in the log too, in the words the message row gave it, for a
// point after the mission's goal (targets hit) as for any other.
TEST_F(RouteTest, ReportsSayWhichPointWasReached) {
    constexpr uint16_t kThirdPoint = 0x1712;
    for (const uint8_t action : {uint8_t{0}, uint8_t{19}}) {
        SCOPED_TRACE(static_cast<int>(action));
        std::vector<Waypoint*> r = Route({0, 0, action, 0});
        Flight(r[2]);
        g_FlightModel.player = wing;
        g_BattleField.RemoveMessages(0);
        ArriveAtWaypoint(lead);
        EXPECT_EQ(g_BattleField.messages[0].messageClass, 2);
        EXPECT_EQ(g_BattleField.messages[0].text, kThirdPoint);
        const FlightLogEntry* e = g_BattleField.flightLog;
        ASSERT_TRUE(e != nullptr && e->level == FlightLogEntry::kReported) << "the row's report is not in the log";
        EXPECT_EQ(e->firstText, g_BattleField.messages[0].text);
        EXPECT_EQ(e->next, nullptr) << "logged twice";
        g_FlightModel.player = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// The player hears of each route point once in its flight's pass, from
// the first of the squadron to arrive: on its own pass ahead of its leader,
// or after a wingman of the leading flight on its own run, the leader's
// arrival tells nothing again; a flight sent back round its loop (armed,
// at the end of an attack's pass) hears of the point on each pass. The log
// holds each report as often as the row told it.
TEST_F(RouteTest, EachPointIsToldOnceInAPass) {
    enum Who { kLead, kWing, kNext };
    const struct {
        const char* name;
        uint8_t action;   // the second point's
        Who player, first;
        bool again;       // the leader's arrival is told too
    } cases[] = {
        {"the player ahead of its leader", 0, kWing, kWing, false},
        {"the player ahead of its leader at the goal", 19, kWing, kWing, false},
        {"a wingman ahead of the leader", 0, kNext, kWing, false},
        {"a wingman ahead of the leader at the goal", 19, kNext, kWing, false},
        {"the loop's next pass", wpaction::kAttackEnd, kWing, kLead, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Waypoint*> r = Route({wpaction::kAttackEnd, c.action, 0});
        Flight(r[1]);
        Aircraft* const who[] = {lead, wing, next};
        for (Aircraft* a : who) Arm(a, 100);
        g_FlightModel.player = who[c.player];
        g_BattleField.RemoveMessages(0);
        int told = 0;
        auto arrive = [&told](Aircraft* a) {
            g_BattleField.RemoveMessages(0);
            ArriveAtWaypoint(a);
            told += g_BattleField.messages[0].messageClass == 2;
        };
        arrive(who[c.first]);
        EXPECT_EQ(g_BattleField.messages[0].messageClass, 2);
        // Round the loop: back at the first point, on to the second again.
        if (c.first == kLead) arrive(lead);
        for (Aircraft* a : who) a->waypoint = r[1];
        arrive(lead);
        EXPECT_EQ(g_BattleField.messages[0].messageClass, c.again ? 2 : 0);
        int logged = 0;
        for (const FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next)
            logged += e->level == FlightLogEntry::kReported;
        EXPECT_EQ(logged, told);
        g_FlightModel.player = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
    }
}

// "The target is ahead" is told to the player only of its own flight's
// target, which its hint then leads to: another flight of the squadron
// coming to its own target tells the player nothing.
TEST_F(RouteTest, TheTargetAheadIsToldOnlyOfThePlayersFlightsTarget) {
    constexpr uint16_t kTargetAheadText = 562;
    FlightLogEntry squadron{};
    squadron.level = FlightLogEntry::kPlayerSquadron;
    for (const bool players : {true, false}) {
        SCOPED_TRACE(players ? "the player's flight" : "another flight of the squadron");
        std::vector<Waypoint*> attack = Route({0, 10, 0});
        ShapeItem* target = TargetFor(attack[1], 200000);
        std::vector<Waypoint*> patrol = Route({0, 0, 0});
        Flight(players ? attack[0] : patrol[0]);
        Aircraft* other = NewAircraft(grid, 50000, 200000, 0, 0, 490);
        other->waypoint = attack[0];
        for (Aircraft* a : {lead, wing, next, other}) {
            Arm(a, 100);
            a->logEntry = &squadron;
        }
        g_FlightModel.player = wing;
        ArriveAtWaypoint(players ? lead : other);
        bool told = false;
        for (const MessageSlot& m : g_BattleField.messages) told = told || (m.messageClass == 7 && m.text == kTargetAheadText);
        EXPECT_EQ(told, players);
        g_FlightModel.player = nullptr;
        for (Aircraft* a : {lead, wing, next, other}) a->logEntry = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
        delete target;
    }
}

// The words that a target of a route of several is ahead ("The second
// target is ahead") go as "The target is ahead" does once the player is
// no longer led to it: here the flight's route gone on past it.
TEST_F(RouteTest, TheOrderedTargetAheadGoesAsTheTargetAheadDoes) {
    FlightLogEntry squadron{};
    squadron.level = FlightLogEntry::kPlayerSquadron;
    for (const uint16_t words : {562, 0x1784, 0x1785, 0x1787}) {
        SCOPED_TRACE(words);
        std::vector<Waypoint*> r = Route({0, 10, 0, 10, 0});
        ShapeItem* first = TargetFor(r[1], 200000);
        ShapeItem* second = TargetFor(r[3], 400000);
        Flight(r[3]);
        for (Aircraft* a : {lead, wing, next}) a->logEntry = &squadron;
        g_FlightModel.player = wing;
        g_BattleField.PostMessage(7, words, second);
        WithdrawTargetAhead(wing);
        EXPECT_EQ(g_BattleField.messages[0].text, words) << "led to it, it stands";
        for (Aircraft* a : {lead, wing, next}) a->waypoint = r[4];
        WithdrawTargetAhead(wing);
        EXPECT_EQ(g_BattleField.messages[0].messageClass, 0) << "passed, it goes";
        g_FlightModel.player = nullptr;
        for (Aircraft* a : {lead, wing, next}) a->logEntry = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
        delete first;
        delete second;
    }
}

// "The target is ahead" stands while the player is led to its target: it
// goes once the target is down, the flight's route has gone on past it,
// the player has given the attack up or is sent at an enemy. Other words of
// its kind said since stay. Before, it stood until the next words of its
// kind came, over a balloon long down.
TEST_F(RouteTest, TheTargetAheadGoesOnceThePlayerIsNoLongerLedToIt) {
    constexpr uint16_t kTargetAheadText = 562;
    constexpr uint16_t kOtherWords = 516;
    enum Change { kNothing, kDestroyed, kGivenUp, kSentAtAnEnemy, kRouteOnPast, kOtherWordsSince };
    const struct {
        const char* name;
        Change change;
        bool stands;   // "The target is ahead" is still on the row
    } cases[] = {
        {"led to the target", kNothing, true},
        {"the target destroyed", kDestroyed, false},
        {"the attack given up: led back to the place", kGivenUp, false},
        {"sent at an enemy", kSentAtAnEnemy, false},
        {"the flight's route on past the target", kRouteOnPast, false},
        {"other words of its kind said since", kOtherWordsSince, false},
    };
    FlightLogEntry squadron{};
    squadron.level = FlightLogEntry::kPlayerSquadron;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Waypoint*> r = Route({0, 10, 0});
        ShapeItem* target = TargetFor(r[1], 200000);
        Flight(r[0]);
        for (Aircraft* a : {lead, wing, next}) {
            Arm(a, 100);
            a->logEntry = &squadron;
        }
        g_FlightModel.player = wing;
        ArriveAtWaypoint(lead);
        ASSERT_EQ(g_BattleField.messages[0].text, kTargetAheadText);
        SteeringHint& hint = g_BattleField.steering;
        hint = SteeringHint{};
        hint.kind = SteeringHint::kObjective;
        hint.attack = target;
        switch (c.change) {
        case kNothing: break;
        case kDestroyed: target->SetDestroyed(true); break;
        case kGivenUp: hint.kind = SteeringHint::kPlace; break;
        case kSentAtAnEnemy: hint.kind = SteeringHint::kTarget; break;
        case kRouteOnPast: lead->waypoint = r[2]; break;
        case kOtherWordsSince: g_BattleField.PostMessage(7, kOtherWords, nullptr); break;
        }
        WithdrawTargetAhead(wing);
        bool stands = false, other = false;
        for (const MessageSlot& m : g_BattleField.messages) {
            stands = stands || (m.messageClass == 7 && m.text == kTargetAheadText);
            other = other || (m.messageClass == 7 && m.text == kOtherWords);
        }
        EXPECT_EQ(stands, c.stands);
        EXPECT_EQ(other, c.change == kOtherWordsSince);
        g_FlightModel.player = nullptr;
        for (Aircraft* a : {lead, wing, next}) a->logEntry = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
        delete target;
    }
}

// "The target is ahead" is told once in a pass, but again when the start
// of the attack ends time acceleration: it is the reason the acceleration
// ends, and the map says it.
TEST_F(RouteTest, TheTargetAheadIsToldAgainAsTheReasonAccelerationEnds) {
    constexpr uint16_t kTargetAheadText = 562;
    FlightLogEntry squadron{};
    squadron.level = FlightLogEntry::kPlayerSquadron;
    for (const bool accelerated : {false, true}) {
        SCOPED_TRACE(accelerated ? "accelerated" : "at the flight's pace");
        std::vector<Waypoint*> r = Route({0, 10, 0});
        ShapeItem* target = TargetFor(r[1], 200000);
        Flight(r[0]);
        for (Aircraft* a : {lead, wing, next}) {
            Arm(a, 100);
            a->logEntry = &squadron;
        }
        g_FlightModel.player = wing;
        ArriveAtWaypoint(lead);
        EXPECT_EQ(g_BattleField.messages[0].text, kTargetAheadText);
        g_BattleField.RemoveMessages(0);
        g_FrameTimer.accelerateFlag = accelerated ? 1 : 0;
        ArriveAtWaypoint(lead);
        EXPECT_EQ(lead->Movecode(), 16) << "the attack starts";
        EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
        bool told = false;
        for (const MessageSlot& m : g_BattleField.messages) told = told || (m.messageClass == 7 && m.text == kTargetAheadText);
        EXPECT_EQ(told, accelerated);
        g_FlightModel.player = nullptr;
        for (Aircraft* a : {lead, wing, next}) a->logEntry = nullptr;
        g_BattleField.Reset();
        grid.DeleteAllItems();
        delete target;
    }
}

// Whether the player is within reach of a route point, as its route check
// measures an arrival, and which point its own coming fires the triggers
// of: asked, they change nothing (the steering values, the player's own
// route point).
// What a flight does for its player in a slot, rule by rule: the player
// (the wingman, in a row behind the leader it keeps its place on) at its
// place, behind it, ahead of it, below it, out of range far behind, not
// flying by hand, and standing on its field: the leader's pace, its climb
// (on the route and climbing out), a point it passes under or over, its
// wait on the field, and when the player has left the field. Only the leader it keeps
// its place on, which is its group leader here, paces it; the next flight
// does not.
TEST_F(RouteTest, AFlightPacesItsPlayerInASlot) {
    const std::vector<Waypoint*> route = Route({0, wpaction::kLand});
    Flight(route[0]);
    const ItemType& type = *lead->itemType;
    const int32_t cruise = type.cruiseSpeed;
    constexpr int16_t kPlayerSpeed = 400;
    const WingFlownByHand byHand(wing);
    const SlotPoint slot = FormationSlot(wing);
    // Closing a unit of speed for each 4 m, at most a third of the player's
    // speed (a little over 400 m: the sine table's rounding).
    constexpr int32_t k400m = 40400;
    const int16_t closes400m = 100;
    // The climb the leader takes at the pace: none, its type's, or less
    // (going faster); any for a slower pace.
    enum ClimbWanted { kNone, kTypes, kLess, kAny };
    struct Case {
        const char* name;
        int32_t dz, dy;   // the player from its place
        bool byHand;
        Pace want;
        ClimbWanted climb;
    } cases[] = {
        {"at its place", 0, 0, true, {0, false, true, false, false, 0}, kTypes},
        {"400 m behind: the leader slows", -k400m, 0, true,
         {std::max<int32_t>(kPlayerSpeed - closes400m, std::min<int32_t>(type.climbSpeed, cruise)), false, true, false, true, 0},
         kAny},
        {"400 m ahead: the leader goes faster", k400m, 0, true,
         {std::min<int32_t>(kPlayerSpeed + closes400m, type.maxSpeed), false, true, false, false, 0}, kLess},
        {"150 m below: the leader climbs no more", 0, -15000, true, {0, true, true, false, false, 0}, kNone},
        {"150 m above: the leader descends no more", 0, 15000, true, {0, false, true, false, false, 0, true}, kTypes},
        {"1.5 km behind: the leader flies towards it", -150000, 0, true,
         {type.climbSpeed, true, true, true, false, 0x8000}, kNone},
        {"flown by the computer", -40000, 0, false, {}, kTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wing->x = slot.x, wing->y = slot.y + c.dy, wing->z = slot.z + c.dz;
        wing->speed = kPlayerSpeed;
        wing->SetMovecode(movecode::kTakeOff);   // a ground start keeps it in the air
        wing->flightFlags = static_cast<uint8_t>(wing->flightFlags & ~physics::kOnGround);
        g_FlightModel.mode = c.byHand ? FlightModel::kManual : FlightModel::kComputer;
        const Pace got = PlayerPace(lead, cruise, 0);
        EXPECT_EQ(got.speed, c.want.speed);
        EXPECT_EQ(got.level, c.want.level);
        EXPECT_EQ(got.forPlayer, c.want.forPlayer);
        EXPECT_EQ(got.waits, c.want.waits);
        EXPECT_EQ(got.holdsBack, c.want.holdsBack);
        EXPECT_EQ(got.holdsHeight, c.want.holdsHeight);
        const int32_t climb = PaceClimb(lead, got);
        if (c.climb == kNone) {
            EXPECT_EQ(climb, 0);
        }
        if (c.climb == kTypes) {
            EXPECT_EQ(climb, type.climbAngle);
        }
        if (c.climb == kLess) {
            EXPECT_LT(climb, type.climbAngle);
            EXPECT_GE(climb, 0);
        }
        // Level for the player, the leader goes on from a point it passes
        // under, within the point's reach; not from one out of reach.
        EXPECT_EQ(PassesUnderPoint(lead, got, lead->x, lead->z + 4000, 5000), got.level);
        EXPECT_FALSE(PassesUnderPoint(lead, got, lead->x, lead->z + 6000, 5000));
        // Holding its height for the player above, it goes on from a point
        // it passes over within the point's reach (it circled one 500 m
        // below it for good); not from one above it or out of reach, nor
        // from its landing point, over which it waits for the player.
        const int32_t below = lead->y - 50000;
        EXPECT_EQ(PassesOverPoint(lead, got, route[0], lead->x, below, lead->z + 4000, 5000), got.holdsHeight);
        EXPECT_FALSE(PassesOverPoint(lead, got, route[0], lead->x, below, lead->z + 6000, 5000));
        EXPECT_FALSE(PassesOverPoint(lead, got, route[0], lead->x, lead->y + 50000, lead->z + 4000, 5000));
        EXPECT_FALSE(PassesOverPoint(lead, got, route[1], lead->x, below, lead->z + 4000, 5000));
        // Climbing out at the player's speed: a faster pace is taken, as
        // steeply as it allows.
        const SpeedPitch out = ClimbAtPace(lead, got, kPlayerSpeed, type.climbAngle);
        EXPECT_EQ(out.speed, std::max<int32_t>(got.speed, kPlayerSpeed));
        if (got.speed > kPlayerSpeed && !got.level) {
            EXPECT_EQ(out.pitch, climb);
        }
        if (got.speed <= kPlayerSpeed) {
            EXPECT_EQ(out.pitch, type.climbAngle);
        }
        // Towards the player, which lies beside the leader's track by its
        // row's offset.
        if (c.want.waits) {
            EXPECT_NEAR(static_cast<int16_t>(got.heading - c.want.heading), 0, 0x400);
        }
        EXPECT_FALSE(PlayerPace(next, cruise, 0).forPlayer) << "the next flight";
    }
    // Going down to a route point below (home, after the route), the leader
    // descends with a player at its place, and no further while the player
    // is well above it: diving for home it left the player 600 m above.
    g_FlightModel.mode = FlightModel::kManual;
    points[0]->y = 100000;
    for (const int32_t above : {0, 15000}) {
        SCOPED_TRACE(above);
        lead->x = 0, lead->y = 200000, lead->z = 0;
        lead->heading = lead->pitch = lead->flightPathPitch = 0;
        lead->speed = static_cast<int16_t>(cruise);
        const SlotPoint place = FormationSlot(wing);
        wing->x = place.x, wing->y = place.y + above, wing->z = place.z;
        FollowRoute(lead);
        EXPECT_EQ(static_cast<int16_t>(lead->flightPathPitch) < 0, above == 0);
    }
    points[0]->y = 200000;
    // Waiting for a player behind it, the leader flies towards it while it
    // is far, and turns back from it the more the nearer it comes, so that
    // the player comes up behind it as it stops waiting (1,500 ft); its bank
    // while it waits stays within 60 degrees.
    {
        g_FlightModel.mode = FlightModel::kManual;
        wing->speed = kPlayerSpeed;
        int32_t before = -1;
        for (int32_t behind : {300000, 100000, 70000, 60000, 50000}) {
            SCOPED_TRACE(behind);
            wing->x = slot.x, wing->y = slot.y, wing->z = slot.z - behind;
            const Pace got = PlayerPace(lead, cruise, 0);
            ASSERT_TRUE(got.waits);
            const uint16_t toPlayer = Maths::RangeHeadingPitch(wing->x - lead->x, 0, wing->z - lead->z).heading;
            const int32_t turnedFrom = std::abs(static_cast<int16_t>(got.heading - toPlayer));
            if (behind >= 100000) {
                EXPECT_LT(turnedFrom, 0x400) << "towards the player";
            }
            EXPECT_GE(turnedFrom, before);
            before = turnedFrom;
            lead->roll = 12000;
            BankAtPace(lead, got);
            EXPECT_EQ(static_cast<int16_t>(lead->roll), 10923);
            lead->roll = 0;
        }
        EXPECT_GT(before, 0x4000) << "not turning its back to the player at 500 m";
        EXPECT_LT(before, 0x7000) << "its back to the player already at 500 m";
    }
    // On the field at rest the squadron waits; the throttle open, it goes.
    g_FlightModel.leftGround = false;
    wing->SetMovecode(movecode::kTakeOff);
    wing->speed = 0;
    const int16_t leadSpeed = lead->speed;
    lead->speed = 0;
    EXPECT_TRUE(WaitsForPlayer(lead));
    EXPECT_FALSE(WaitsForPlayer(wing));
    lead->speed = 10;
    EXPECT_FALSE(WaitsForPlayer(lead)) << "a leader already rolling";
    lead->speed = 0;
    wing->speed = 10;
    EXPECT_FALSE(WaitsForPlayer(lead));
    lead->speed = leadSpeed;
    // Off the ground, only faster than its landing speed has it left the field.
    wing->speed = static_cast<int16_t>(type.landingSpeed);
    EXPECT_FALSE(LeavesField(wing));
    wing->speed = static_cast<int16_t>(type.landingSpeed + 1);
    EXPECT_TRUE(LeavesField(wing));
}

// A player whose damage has cut its power (its engine hit, its tank holed)
// is kept to: at its place, or behind it, the flight goes no faster than
// the player (less the closing), down to a quarter above its landing speed
// (held at its climbing speed and above, it drew away from a player on a
// fifth of its throttle); well below its place, the flight comes down to
// it, and on the route flies down to it. A player ahead of its place is
// still come up to, and a far one waited for as before.
TEST_F(RouteTest, AFlightKeepsToThePaceOfAPlayerWhosePowerIsCut) {
    Flight(Route({0, 0})[0]);
    const ItemType& type = *lead->itemType;
    const int32_t cruise = type.cruiseSpeed;
    const int32_t slowest = type.landingSpeed * 5 / 4;
    const WingFlownByHand byHand(wing);
    g_FlightModel.mode = FlightModel::kManual;
    wing->SetMovecode(movecode::kTakeOff);   // a ground start keeps it in the air
    wing->flightFlags = static_cast<uint8_t>(wing->flightFlags & ~physics::kOnGround);
    constexpr int32_t k400m = 40400;         // closing 100 (the sine table's rounding)
    constexpr int16_t kDescent = -1456;      // 8 degrees
    constexpr int16_t kEasing = -582;        // 20 m beyond the 100 m: two fifths of it
    constexpr int kTank = 12;                // the fuel tank's part
    const SlotPoint slot = FormationSlot(wing);
    struct Case {
        const char* name;
        int part;        // the part hit, heavily; -1 none
        int32_t dz, dy;  // the player from its place
        int16_t speed;   // the player's
        int32_t pace;    // the pace's speed (0 the route's own)
        bool waits;
        int16_t descent;
    } const cases[] = {
        {"undamaged, at its place", -1, 0, 0, 250, 0, false, 0},
        {"engine hit, at its place", acpart::kEngine, 0, 0, 250, 250, false, 0},
        {"tank holed, at its place", kTank, 0, 0, 250, 250, false, 0},
        {"undamaged, 400 m behind", -1, -k400m, 0, 250, std::max<int32_t>(150, type.climbSpeed), false, 0},
        {"engine hit, 400 m behind", acpart::kEngine, -k400m, 0, 250, std::max<int32_t>(150, slowest), false, 0},
        {"engine hit, 400 m ahead", acpart::kEngine, k400m, 0, 250,
         std::max<int32_t>(cruise, std::min<int32_t>(350, type.maxSpeed)), false, 0},
        {"engine hit, 1.5 km behind", acpart::kEngine, -150000, 0, 250, type.climbSpeed, true, 0},
        {"undamaged, 300 m below", -1, 0, -30000, 250, 0, false, 0},
        {"engine hit, 300 m below", acpart::kEngine, 0, -30000, 250, 250, false, kDescent},
        {"engine hit, 120 m below", acpart::kEngine, 0, -12000, 250, 250, false, kEasing},
        {"engine hit, 1.5 km behind and 300 m below", acpart::kEngine, -150000, -30000, 250, type.climbSpeed, true,
         kDescent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        acpart::SetDamageWord(wing->animData, AnimBlockSize(wing->animData), 0);
        if (c.part >= 0) acpart::SetPart(wing->animData, AnimBlockSize(wing->animData), c.part, 2);
        wing->x = slot.x, wing->y = slot.y + c.dy, wing->z = slot.z + c.dz;
        wing->speed = c.speed;
        g_BattleField.playerWaitedFor = g_BattleField.playerWaitFacesAway = false;
        const Pace got = PlayerPace(lead, cruise, 0);
        EXPECT_EQ(got.speed, c.pace);
        EXPECT_EQ(got.waits, c.waits);
        EXPECT_EQ(got.descent, c.descent);
        EXPECT_EQ(got.holdsBack, c.pace != 0 && c.pace < cruise && !c.waits);
        EXPECT_EQ(DescentForPlayer(lead), c.descent);
    }
    // On its route the leader comes down to the player; undamaged it holds its height.
    for (const int part : {-1, int{acpart::kEngine}}) {
        SCOPED_TRACE(part < 0 ? "undamaged, 300 m below" : "engine hit, 300 m below");
        acpart::SetDamageWord(wing->animData, AnimBlockSize(wing->animData), 0);
        if (part >= 0) acpart::SetPart(wing->animData, AnimBlockSize(wing->animData), part, 2);
        lead->x = 0, lead->y = 200000, lead->z = 0;
        lead->heading = lead->pitch = lead->flightPathPitch = 0;
        lead->speed = static_cast<int16_t>(cruise);
        const int32_t from = lead->y;
        for (int t = 0; t < 10 * 33; ++t) {
            const SlotPoint place = FormationSlot(wing);
            wing->x = place.x, wing->y = place.y - 30000, wing->z = place.z;
            FollowRoute(lead);
        }
        const int32_t climbed = wrap::Sub32(lead->y, from);
        if (part < 0)
            EXPECT_GE(climbed, 0) << "came down " << -climbed / 100 << " m";
        else
            EXPECT_LE(climbed, -3000) << "came down " << -climbed / 100 << " m";
    }
}

// The flight's wait for a player behind its place begins beyond 1,500 ft
// and ends within 1,000 ft, so that a player drifting about either
// distance does not see its flight wheel round and go on by turns (it went
// on at 1,440 ft and waited again past 1,500 ft). A player ahead of its
// place on its flight's way is not waited for. Taken out of its slot's
// keeping (flown by the computer, as in a fight), the player is waited
// for anew.
TEST_F(RouteTest, TheFlightsWaitBeginsFarAndEndsNear) {
    Flight(Route({0, 0})[0]);
    const WingFlownByHand byHand(wing);
    wing->SetMovecode(movecode::kTakeOff);   // a ground start keeps it in the air
    wing->flightFlags = static_cast<uint8_t>(wing->flightFlags & ~physics::kOnGround);
    wing->speed = 400;
    const SlotPoint slot = FormationSlot(wing);
    constexpr uint16_t kAcross = 0xD000;   // 67 degrees left of the leader's heading
    struct Step {
        int32_t feet;   // behind its place on the leader's heading
        bool byHand;
        bool waits;
        int32_t right = 0;   // feet to the right of its place
        uint16_t heading = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"drifting about 1,500 ft",
         {{1450, true, false}, {1550, true, true}, {1450, true, true}, {1550, true, true}, {1440, true, true},
          {1530, true, true}, {1460, true, true}}},
        {"coming up from 1,600 ft",
         {{1600, true, true}, {1400, true, true}, {1200, true, true}, {1050, true, true}, {950, true, false},
          {1200, true, false}, {1450, true, false}}},
        {"falling back from 1,200 ft", {{1200, true, false}, {1490, true, false}, {1510, true, true}}},
        {"ahead of its place", {{-1300, true, false, 1300, kAcross}}},
        {"flown by the computer between",
         {{1600, true, true}, {1600, false, false}, {1200, true, false}, {1600, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_BattleField.playerWaitedFor = g_BattleField.playerWaitFacesAway = false;
        std::string said;
        bool wrong = false;
        for (const Step& s : c.steps) {
            wing->x = slot.x + s.right * 3048 / 100, wing->y = slot.y, wing->z = slot.z - s.feet * 3048 / 100;
            wing->heading = s.heading;
            g_FlightModel.mode = s.byHand ? FlightModel::kManual : FlightModel::kComputer;
            // The flight's leaders ask several times a tick; each asking
            // gives the same answer.
            const bool waits = PlayerPace(lead, lead->speed, 0).waits;
            EXPECT_EQ(PlayerPace(lead, lead->speed, lead->heading).waits, waits);
            said += " " + std::to_string(s.feet) + " ft: " + (waits ? "waits;" : "goes on;");
            wrong = wrong || waits != s.waits;
        }
        EXPECT_FALSE(wrong) << said;
    }
    // Once the player has come within 1,500 ft, the waiting leader faces
    // away from it until the wait ends, though the player drifts out past
    // that distance again: turned back towards it by each drift, it wheeled
    // at 60 degrees of bank through half a turn, and the place on its arm
    // swung away from the player.
    g_BattleField.playerWaitedFor = g_BattleField.playerWaitFacesAway = false;
    g_FlightModel.mode = FlightModel::kManual;
    std::string said;
    int32_t most = 0;
    bool within = false;
    for (const int32_t feet : {1600, 1450, 1550, 1700, 1600, 2900}) {
        wing->x = slot.x, wing->y = slot.y, wing->z = slot.z - feet * 3048 / 100;
        const uint16_t away = static_cast<uint16_t>(
            Maths::RangeHeadingPitch(wrap::Sub32(wing->x, lead->x), 0, wrap::Sub32(wing->z, lead->z)).heading + 0x8000);
        const Pace pace = PlayerPace(lead, lead->speed, 0);
        EXPECT_TRUE(pace.waits) << feet << " ft";
        within = within || feet <= 1500;
        if (!within) continue;
        const int32_t off = std::abs(static_cast<int16_t>(pace.heading - away));
        said += " " + std::to_string(feet) + " ft: " + std::to_string(off * 360 / 65536) + " degrees off;";
        most = std::max(most, off);
    }
    EXPECT_LE(most, 0x100) << said;
    // A wait that begins less than 500 ft beyond 1,500 ft, the leader's
    // back already turned to the player, begins facing away from it: turned
    // towards a player that came up within seconds, the leader wheeled out
    // and back at 60 degrees of bank and the place on its arm swung away.
    // Farther off, the leader turns towards the player.
    for (const auto& [feet, facesAway] : {std::pair{1600, true}, std::pair{2100, false}}) {
        g_BattleField.playerWaitedFor = g_BattleField.playerWaitFacesAway = false;
        wing->x = slot.x, wing->y = slot.y, wing->z = slot.z - feet * 3048 / 100;
        const uint16_t away = static_cast<uint16_t>(
            Maths::RangeHeadingPitch(wrap::Sub32(wing->x, lead->x), 0, wrap::Sub32(wing->z, lead->z)).heading + 0x8000);
        const Pace pace = PlayerPace(lead, lead->speed, 0);
        ASSERT_TRUE(pace.waits) << feet << " ft";
        const int32_t off = std::abs(static_cast<int16_t>(pace.heading - away));
        if (facesAway) EXPECT_LE(off, 0x100) << feet << " ft: " << off * 360 / 65536 << " degrees off facing away";
        else EXPECT_GT(off, 0x1000) << feet << " ft: " << off * 360 / 65536 << " degrees off facing away";
    }
    wing->heading = 0;
}

// A group leader waiting for its player far behind goes on from a route
// point it comes to meanwhile, as on its way: held at it, its whole route
// came half a minute late (and the fourth campaign's escort met the enemy
// in its far turn). Over its landing point it waits for the player.
TEST_F(RouteTest, AWaitingLeaderGoesOnFromARoutePointItComesTo) {
    const struct {
        const char* name;
        uint8_t action;
        bool goesOn;
    } cases[] = {{"a route point", 0, true}, {"its landing point", wpaction::kLand, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Waypoint*> route = Route({c.action, 0});
        Flight(route[0]);
        const WingFlownByHand byHand(wing);
        g_FlightModel.mode = FlightModel::kManual;
        g_BattleField.playerWaitedFor = g_BattleField.playerWaitFacesAway = false;
        wing->SetMovecode(movecode::kTakeOff);   // a ground start keeps it in the air
        wing->flightFlags = static_cast<uint8_t>(wing->flightFlags & ~physics::kOnGround);
        // The leader over its point, the player 1 km behind its place.
        lead->x = route[0]->x, lead->y = route[0]->y, lead->z = route[0]->z - 100;
        const SlotPoint slot = FormationSlot(wing);
        wing->x = slot.x, wing->y = slot.y, wing->z = slot.z - 100000;
        wing->speed = 400;
        ASSERT_TRUE(PlayerPace(lead, lead->speed, 0).waits);
        FollowRoute(lead);
        EXPECT_EQ(lead->waypoint == route[1], c.goesOn) << "route point " << std::hex << lead->waypoint->Uid();
        grid.DeleteAllItems();
    }
}

// The leader of the player's element, out of a fight with a think delay
// left and its slot behind it, turns towards its slot at once: flying on
// for up to half a minute on the delay, it took the player's place 80-130
// degrees off its flight's way (the first balloon attack of the second
// campaign). Another flight's leader keeps its delay.
TEST_F(RouteTest, ThePlayersElementLeaderLooksAtItsSlotEveryTick) {
    constexpr int kTicks = 100;
    constexpr uint16_t kAway = 0x8000;
    constexpr int32_t kTurned = 0x400;   // some 6 degrees
    Aircraft* const savedPlayer = g_FlightModel.player;
    const uint8_t savedMode = g_FlightModel.mode;
    const bool savedLeftGround = g_FlightModel.leftGround;
    Item* const savedAircraft = g_PlayerAircraft;
    for (const bool players : {true, false}) {
        SCOPED_TRACE(players ? "the player's element leader" : "another flight's leader");
        Flight(Route({0, 0})[0]);
        Aircraft* p = NewAircraft(grid, 0, 0, 0, 0, 490);
        p->leader = next;
        p->formationPosition = 32;
        next->nextWingman = p;
        p->waypoint = next->waypoint;
        next->heading = kAway;   // its slot by its group leader lies behind it
        next->thinkDelay = 3000;
        const SlotPoint place = FormationSlot(p);
        grid.RemoveItem(p);
        p->x = place.x, p->y = place.y, p->z = place.z - 5000;
        grid.AddToSector(p);
        g_FlightModel.player = players ? p : nullptr;
        g_PlayerAircraft = g_FlightModel.player;
        g_FlightModel.mode = FlightModel::kManual;
        g_FlightModel.leftGround = true;
        for (int t = 0; t < kTicks; ++t) FormationKeeping(next);
        const SlotPoint slot = FormationSlot(next);
        const uint16_t toSlot = Maths::RangeHeadingPitch(slot.x - next->x, 0, slot.z - next->z).heading;
        const int32_t was = std::abs(static_cast<int16_t>(toSlot - kAway));
        const int32_t now = std::abs(static_cast<int16_t>(toSlot - next->heading));
        if (players) {
            EXPECT_LT(now, was - kTurned) << "heading " << next->heading << ", its slot at " << toSlot;
        } else {
            EXPECT_EQ(next->heading, kAway);
        }
    }
    g_FlightModel.player = savedPlayer;
    g_PlayerAircraft = savedAircraft;
    g_FlightModel.mode = savedMode;
    g_FlightModel.leftGround = savedLeftGround;
}

// The aircraft that keep their slots by the player's aircraft flown by hand
// (its wingman, and the squadron's next flight while the player leads it)
// keep station on it whatever the player's own movecode and route point:
// the take-off's kept after a ground start, an interception or a fight of
// its own, or a point its wingmen have passed. The player flies east, its
// route point 1 km north. (Keeping station only on a leader of their own
// movecode and point, they flew off along their route.)
TEST_F(RouteTest, TheSlotsByThePlayerFlownByHandKeepStationOnIt) {
    constexpr int kTicks = 10 * 100 / 3;   // ten seconds
    constexpr int32_t kKept = 3000;        // 30 m from its slot
    constexpr uint16_t kEast = 0x4000;
    struct Case {
        const char* what;
        uint8_t movecode;
        bool anotherPoint;
    } cases[] = {
        {"on its route", movecode::kRoute, false},
        {"the take-off's movecode kept after a ground start", movecode::kTakeOff, false},
        {"intercepting an enemy", movecode::kEscort, false},
        {"fighting an enemy", movecode::kAirCombat, false},
        {"at another route point", movecode::kRoute, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Waypoint*> route = Route({0, 0});
        Flight(route[0]);
        lead->heading = kEast;
        lead->SetMovecode(c.movecode);
        if (c.anotherPoint) lead->waypoint = route[1];
        VelocityFromAttitude(lead);
        for (Aircraft* a : {wing, next}) {
            const SlotPoint slot = FormationSlot(a);
            grid.RemoveItem(a);
            a->x = slot.x, a->y = slot.y, a->z = slot.z;
            a->heading = kEast;
            grid.AddToSector(a);
            VelocityFromAttitude(a);
        }
        WingFlownByHand hand(lead);
        g_FlightModel.mode = FlightModel::kManual;
        for (int t = 0; t < kTicks; ++t) {
            MoveItem(lead);
            AfterMove(lead);
            FollowRoute(wing);
            FollowRoute(next);
        }
        for (Aircraft* a : {wing, next}) {
            const SlotPoint slot = FormationSlot(a);
            const int32_t off =
                Maths::RangeHeadingPitch(wrap::Sub32(slot.x, a->x), wrap::Sub32(slot.y, a->y), wrap::Sub32(slot.z, a->z))
                    .range;
            EXPECT_LT(off, kKept) << (a == wing ? "its wingman " : "the next flight ") << off / 100 << " m off";
        }
        grid.DeleteAllItems();
    }
}

TEST_F(RouteTest, QuestionsOfThePlayersRouteChangeNothing) {
    std::vector<Waypoint*> r = Route({0, 0});
    r[1]->rangeValue = 50000;   // within 1 km, the route check's margin added
    Flight(r[0]);
    lead->waypoint = r[1];
    g_FlightModel.player = wing;   // in a slot: its own point stays where the route began
    struct Case {
        int32_t z;
        bool within;
    } cases[] = {{200000, true}, {110000, true}, {90000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        wing->x = 0, wing->y = 200000, wing->z = c.z;
        EXPECT_EQ(PlayerWithinReach(wing, r[1]), c.within);
        EXPECT_EQ(PlayerArrivalPoint(wing), c.within ? r[1] : nullptr);
        EXPECT_EQ(wing->waypoint, r[0]);
    }
}

}  // namespace
