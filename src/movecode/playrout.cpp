// The player's route: who flies with the player, the route point its
// flight flies to, and whose arrival at a route point fires its triggers.
#include "movecode/playrout.h"

#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"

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

bool HearsOfPoint(const FormationItem* m, const Waypoint* wp) {
    return wp != nullptr && (wp->uidWord & kNotAnnounced) == 0 && m == g_FlightModel.player &&
           (m->waypoint == wp || KeepsSlot(m));
}
