// The player's route: who flies with the player, the route point its
// flight flies to, and whose arrival at a route point fires its triggers.
#include "movecode/playrout.h"

#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "bfields/itemtype.h"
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

inline constexpr int32_t kPaceShare = 5;       // a fifth of the player's speed either way
inline constexpr int32_t kPaceRange = 300000;  // 3 km: a player farther off has left its flight

// The player's place in its flight lies ahead of it, along the flight's way.
bool PlaceAhead(const Aircraft* p, const FormationItem* leader, const SlotPoint& slot) {
    const SinCosPair h = Maths::SinCos(leader->heading);
    const int64_t along = int64_t{wrap::Sub32(slot.x, p->x)} * h.sin + int64_t{wrap::Sub32(slot.z, p->z)} * h.cos;
    return along > 0;
}

// Flown by hand, in the air, out of a fight.
bool Flying(const Aircraft* p) {
    return g_FlightModel.mode == FlightModel::kManual && p->Movecode() != movecode::kTakeOff && p->Movecode() != movecode::kAirCombat &&
           (p->flightFlags & physics::kOnGround) == 0 && !p->Destroyed();
}

}  // namespace

int32_t PlayerPace(const FormationItem* leader, int32_t wanted) {
    const Aircraft* p = g_FlightModel.player;
    if (p == nullptr || p == leader || !KeepsSlot(p) || GroupLeaderOf(p) != leader || !Flying(p)) return 0;
    const SteeringGlobals kept = g_Steering;
    const SlotPoint slot = FormationSlot(p);
    const int32_t range =
        Maths::RangeHeadingPitch(wrap::Sub32(slot.x, p->x), wrap::Sub32(slot.y, p->y), wrap::Sub32(slot.z, p->z)).range;
    g_Steering = kept;
    if (range > kPaceRange) return 0;
    int32_t pace = p->speed;
    if (range > kHintMargin) pace += (PlaceAhead(p, leader, slot) ? -pace : pace) / kPaceShare;
    return std::clamp<int32_t>(pace, leader->itemType->climbSpeed, std::max<int32_t>(wanted, leader->itemType->climbSpeed));
}

bool HearsOfPoint(const FormationItem* m, const Waypoint* wp) {
    return wp != nullptr && (wp->uidWord & kNotAnnounced) == 0 && m == g_FlightModel.player &&
           (m->waypoint == wp || KeepsSlot(m));
}
