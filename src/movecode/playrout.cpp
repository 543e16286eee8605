// The player's route: who flies with the player, the route point its
// flight flies to, whose arrival at a route point fires its triggers, and
// what a flight does for a player in one of its slots (its pace and climb,
// its wait on the field and in the air).
#include "movecode/playrout.h"

#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/physstep.h"

#include <algorithm>

namespace {

const Aircraft* AsAircraft(const Item* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<const Aircraft*>(item) : nullptr;
}

const Aircraft* Player() { return AsAircraft(PlayerAircraft()); }

// The group leader an aircraft's squadron keeps station on; itself when
// none.
const FormationItem* GroupLeaderOf(const Aircraft* a) {
    if (a->formationLeader != nullptr) return a->formationLeader;
    if (a->leader == nullptr) return a;
    if (const Aircraft* l = AsAircraft(a->leader); l != nullptr && l->formationLeader != nullptr)
        return l->formationLeader;
    return a->leader;
}

}  // namespace

bool InPlayerSquadron(const Aircraft* a) {
    const Aircraft* p = Player();
    return p != nullptr && GroupLeaderOf(a) == GroupLeaderOf(p);
}

bool OfPlayerFlight(const FormationItem* item) {
    const Aircraft* a = AsAircraft(item);
    return a != nullptr && a->logEntry != nullptr && a->logEntry->level == FlightLogEntry::kPlayerSquadron;
}

bool KeepsSlot(const FormationItem* item) {
    const Aircraft* a = AsAircraft(item);
    return a != nullptr && (a->leader != nullptr || a->formationLeader != nullptr);
}

namespace {

// The aircraft an aircraft keeps its slot by: its leader, else its group
// leader; none for one that keeps no slot.
const FormationItem* SlotLeader(const Aircraft* a) { return a->leader != nullptr ? a->leader : a->formationLeader; }

}  // namespace

Waypoint* FlightRoutePoint(const Aircraft* a) {
    const FormationItem* lead = SlotLeader(a);
    return lead != nullptr && lead->waypoint != nullptr ? lead->waypoint : a->waypoint;
}

bool FliesWithPlayer(const FormationItem* item) {
    const Aircraft* p = g_FlightModel.player;
    return p != nullptr && (item == p || (item == SlotLeader(p) && item->waypoint != nullptr));
}

bool PlayerWithinReach(const Aircraft* p, const Waypoint* wp) {
    RouteTarget t;
    if (wp == nullptr || !RoutePointTarget(p, wp, &t)) return false;
    const int32_t range =
        Maths::RangeHeadingPitch(wrap::Sub32(t.x, p->x), wrap::Sub32(t.y, p->y), wrap::Sub32(t.z, p->z)).range;
    return range < wrap::Add32(t.rangeValue, kHintMargin);
}

namespace {

inline constexpr int kLongestRoute = 256;   // a route's points, loops counted once

bool OnRouteFrom(const Waypoint* from, const Waypoint* wp) {
    int n = 0;
    for (const Waypoint* w = from; w != nullptr && n < kLongestRoute; w = w->next, ++n)
        if (w == wp) return true;
    return false;
}

}  // namespace

bool OnPlayerRoute(const Aircraft* p, const Waypoint* wp) {
    return wp != nullptr && (OnRouteFrom(p->waypoint, wp) || OnRouteFrom(FlightRoutePoint(p), wp));
}

bool FiresRouteTriggers(const FormationItem* item, const Waypoint* wp) {
    const Aircraft* p = g_FlightModel.player;
    if (item == p || p == nullptr) return true;
    if (p->Destroyed()) return !OfPlayerFlight(item);
    const Aircraft* a = AsAircraft(item);
    // Another flight that shares the player's route (a friendly flight on
    // the squadron's way) arrives at the player's points only for itself.
    if ((a == nullptr || !InPlayerSquadron(a)) && !OnPlayerRoute(p, wp)) return true;
    return PlayerWithinReach(p, wp);
}

Waypoint* PlayerArrivalPoint(const Aircraft* p) {
    if (p->Movecode() == movecode::kAirCombat || p->waypoint == nullptr || !KeepsSlot(p)) return nullptr;
    Waypoint* point = FlightRoutePoint(p);
    return PlayerWithinReach(p, point) ? point : nullptr;
}

namespace {

inline constexpr int32_t kPaceShare = 3;       // at most a third of the player's speed
inline constexpr int32_t kPaceGain = 400;      // distance (cm) along the way per unit of speed
inline constexpr int32_t kPaceBelow = 10000;   // 100 m: a player this far below its place is waited for
inline constexpr int32_t kWaitRange = 100000;  // 1 km: a player farther from its place is waited for


// How far the player's place in its flight lies ahead of it along a
// heading (behind it: less than 0).
int32_t PlaceAhead(const Aircraft* p, uint16_t heading, const SlotPoint& slot) {
    const SinCosPair h = Maths::SinCos(heading);
    const int64_t along = int64_t{wrap::Sub32(slot.x, p->x)} * h.sin + int64_t{wrap::Sub32(slot.z, p->z)} * h.cos;
    return static_cast<int32_t>(along >> 15);
}


// Flown by hand, in the air (off its field, where a ground start keeps the
// take-off's movecode), out of a fight or an interception.
bool Flying(const Aircraft* p) {
    return g_FlightModel.mode == FlightModel::kManual && g_FlightModel.leftGround && p->Movecode() < movecode::kEscort &&
           (p->flightFlags & physics::kOnGround) == 0 && !p->Destroyed();
}

}  // namespace

Pace PlayerPace(const FormationItem* leader, int32_t wanted, uint16_t way) {
    const Aircraft* p = g_FlightModel.player;
    // The group leader sets the flight's pace; the leader of the player's
    // element, while it climbs out, keeps it too.
    if (p == nullptr || p == leader || !KeepsSlot(p) || !Flying(p)) return {};
    if (GroupLeaderOf(p) != leader && SlotReference(p) != leader) return {};
    const SlotPoint slot = FormationSlot(p);
    const int32_t range =
        Maths::RangeHeadingPitch(wrap::Sub32(slot.x, p->x), wrap::Sub32(slot.y, p->y), wrap::Sub32(slot.z, p->z)).range;
    Pace pace;
    pace.forPlayer = true;
    // A player far behind its place along the flight's way is waited for:
    // the group leader flies towards it, level at its slowest safe speed,
    // rather than fly its route away from it (circling near it, it turned
    // away half the time, and a player at full throttle closed slower than
    // its own speed); the player comes up at its own speed. It goes on once
    // the player is near, behind it on its way.
    if (range > kWaitRange && PlaceAhead(p, way, slot) > kWaitRange / 2) {
        pace.waits = pace.level = true;
        pace.speed = leader->itemType->climbSpeed;
        pace.heading = Maths::RangeHeadingPitch(wrap::Sub32(p->x, leader->x), 0, wrap::Sub32(p->z, leader->z)).heading;
        return pace;
    }
    // A place ahead along the way is closed by the pace, the faster the
    // farther (10 m/s from 400 m), by at most a fifth of the player's speed;
    // one above closes as the flight levels off. A place behind is brought
    // up to the player the same way: the flight goes faster than the
    // player, climbing only as steeply as that speed allows, as fast as
    // its type can. A player at its place (or abreast, or above) flies with
    // the flight as it goes.
    pace.level = wrap::Sub32(slot.y, p->y) > kPaceBelow;
    const int32_t ahead = PlaceAhead(p, leader->heading, slot);
    const int32_t closing = std::min(std::abs(ahead) / kPaceGain, p->speed / kPaceShare);
    if (ahead < 0) {
        pace.speed = std::min<int32_t>(p->speed + closing, leader->itemType->maxSpeed);
        return pace;
    }
    if (ahead == 0) return pace;
    const int32_t speed = p->speed - closing;
    // A player as fast as the route's speed keeps up with the route's own.
    const int32_t slowest = std::min<int32_t>(leader->itemType->climbSpeed, wanted);
    if (speed < wanted) {
        pace.speed = std::max(speed, slowest);
        pace.holdsBack = true;
    }
    return pace;
}

int32_t PaceClimb(const FormationItem* leader, const Pace& pace) {
    if (pace.level) return 0;
    return pace.speed > 0 ? ClimbAngleFor(leader, pace.speed) : leader->itemType->climbAngle;
}

bool PassesUnderPoint(const FormationItem* leader, const Pace& pace, int32_t x, int32_t z, int32_t reach) {
    if (!pace.level) return false;
    const int32_t flat = Maths::RangeHeadingPitch(wrap::Sub32(x, leader->x), 0, wrap::Sub32(z, leader->z)).range;
    return flat < (reach != 0 ? reach : leader->horizontalSpeed);
}

SpeedPitch ClimbAtPace(const FormationItem* leader, const Pace& pace, int32_t speed, int32_t pitch) {
    if (pace.speed <= speed) return {speed, pitch};
    return {pace.speed, std::min(pitch, ClimbAngleFor(leader, pace.speed))};
}

bool WaitsForPlayer(const Aircraft* a) {
    const Aircraft* p = g_FlightModel.player;
    return p != nullptr && a != p && a->speed == 0 && !p->Destroyed() && InPlayerSquadron(a) &&
           p->Movecode() == movecode::kTakeOff && !g_FlightModel.leftGround && p->speed == 0;
}

bool LeavesField(const Aircraft* p) { return p->speed > p->itemType->landingSpeed; }

bool NearsRouteEnd(const Aircraft* p, int32_t within) {
    const Waypoint* w = FlightRoutePoint(p);
    if (w != nullptr && w->next != nullptr && w->action != wpaction::kLand && w->action != wpaction::kEndOfRoute)
        return false;
    RouteTarget t;
    if (!RoutePointTarget(p, w, &t)) return false;
    const int32_t range =
        Maths::RangeHeadingPitch(wrap::Sub32(t.x, p->x), wrap::Sub32(t.y, p->y), wrap::Sub32(t.z, p->z)).range;
    return range < wrap::Add32(t.rangeValue, within);
}

bool HearsOfPoint(const FormationItem* m, const Waypoint* wp) {
    return wp != nullptr && (wp->uidWord & kNotAnnounced) == 0 && m == g_FlightModel.player &&
           (m->waypoint == wp || KeepsSlot(m));
}
