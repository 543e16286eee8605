// The player's route: who flies with the player, the route point its
// flight flies to, whose arrival at a route point fires its triggers, and
// what a flight does for a player in one of its slots (its pace and climb,
// its wait on the field and in the air, and keeping clear of the player's
// aircraft).
#include "movecode/playrout.h"

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/movekit.h"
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

inline constexpr int32_t kTicksPerSecond = 100 / 3;   // world ticks (route checks)
// The movers' turn rate each world tick: the tangent of the bank (256 at
// 45 degrees) times this, over the speed.
inline constexpr int32_t kTurnRateFactor = 120;

// An aircraft standing on its field may stand a little above the ground
// there; one this high has left it.
inline constexpr int32_t kOffTheField = 500;

// A slot's step above the aircraft the place is taken from comes back
// after its climb-out over 15 s of route checks.
inline constexpr int32_t kStepLetUp = 15 * kTicksPerSecond;

inline constexpr int kLongestChain = 8;   // leaders above leaders, more than any formation has

// The aircraft makes a gun pass at its route point's target.
bool InGunPass(const Aircraft* a) {
    return a->Movecode() == movecode::kGunAttack && AttackTargetOf(a->waypoint) != nullptr;
}

// The place moved from the aircraft g to g's own station on its leader,
// turned with that station.
SlotPoint OnStation(const AttitudeItem* g, const SlotPoint& station, SlotPoint slot) {
    const SinCosPair turn = Maths::SinCos(static_cast<uint16_t>(station.heading - g->heading));
    const int64_t dx = wrap::Sub32(slot.x, g->x), dz = wrap::Sub32(slot.z, g->z);
    slot.x = wrap::Add32(station.x, static_cast<int32_t>((dx * turn.cos + dz * turn.sin) >> 15));
    slot.z = wrap::Add32(station.z, static_cast<int32_t>((dz * turn.cos - dx * turn.sin) >> 15));
    slot.y = wrap::Add32(station.y, wrap::Sub32(slot.y, g->y));
    slot.heading = station.heading;
    return slot;
}

int32_t OffStation(const Aircraft* g, const SlotPoint& station) {
    return Maths::RangeHeadingPitch(wrap::Sub32(station.x, g->x), wrap::Sub32(station.y, g->y),
                                    wrap::Sub32(station.z, g->z))
        .range;
}

// Its pass over, the aircraft the place is taken from flies back to its
// station: the place goes over from the station to that aircraft as it
// comes, by the share of the way back it has flown (the whole of it at
// the distance it was off as the pass ended, `rejoin`, or farther), and is
// its own once it lies within 30 m of that: switched at once, the place
// jumped 2,000 ft in a moment. Each check lets the distance it goes by grow
// by 10 cm, so that an aircraft that keeps a little off its station lets
// the place go all the same.
inline constexpr int32_t kPlaceLetGo = 3000;
inline constexpr int32_t kRejoinGrows = 10;

SlotPoint BackFromThePass(const Aircraft* g, SlotPoint slot, int32_t& rejoin) {
    const SlotPoint station = FormationSlot(g);
    const int64_t off = OffStation(g, station);
    if (off * off / rejoin < kPlaceLetGo) {
        rejoin = 0;
        return slot;
    }
    const int64_t share = std::min<int64_t>(1024, off * 1024 / rejoin);
    const SlotPoint there = OnStation(g, station, slot);
    auto toward = [share](int32_t from, int32_t to) {
        return wrap::Add32(from, static_cast<int32_t>(wrap::Sub32(to, from) * share / 1024));
    };
    slot.x = toward(slot.x, there.x);
    slot.y = toward(slot.y, there.y);
    slot.z = toward(slot.z, there.z);
    rejoin = wrap::Add32(rejoin, kRejoinGrows);
    return slot;
}

// While the aircraft the place is taken from makes its gun pass, the place
// is taken from that aircraft's own station on its leader, turned with it
// (and from that one's, while it makes its pass too): the pass zooms up
// over the target and circles it, and a player led to a place taken from
// it circled too, 1,100-1,300 ft below it. `rejoin` (how far off its
// station it was at the last check of its pass) carries the place back
// after the pass.
SlotPoint OffThePass(const Aircraft* p, SlotPoint slot, int32_t& rejoin) {
    const Aircraft* g = AsAircraft(SlotReference(p));
    if (g != nullptr && g != p && KeepsSlot(g) && !InGunPass(g) && rejoin > 0) return BackFromThePass(g, slot, rejoin);
    rejoin = 0;
    for (int n = 0; n < kLongestChain && g != nullptr && g != p && InGunPass(g) && KeepsSlot(g); ++n) {
        const SlotPoint station = FormationSlot(g);
        if (n == 0) rejoin = std::max(1, OffStation(g, station));
        slot = OnStation(g, station, slot);
        const Aircraft* next = AsAircraft(SlotReference(g));
        g = next != g ? next : nullptr;
    }
    return slot;
}

// While the aircraft the place is taken from wheels in an air fight (at 45
// degrees of bank, 80 m round, for minutes), the player is not led round
// with it but to where its flight holds on over the fight: a point flown
// at the route's pace round a circle 600 m about its centre, on the side
// the aircraft banked to as its fight began (a turn of 15-20 degrees of
// bank, steered at no more than 25 and rolled into a turn over a second or
// two), the centre drawn after the aircraft at no more than 5 m/s. Taken
// from the wheeling leader itself, the place swung round it faster than a
// player could follow, 654 m off one at cruise. Once that aircraft is out
// of its fight, the place goes back over from the hold to its own slot by
// it, at 10 m/s more than they move (over 20 s at the least), and back
// again the same way should it fight again meanwhile.
inline constexpr int32_t kHoldBank = 4551;          // 25 degrees
inline constexpr int32_t kHoldRound = 60000;        // 600 m
inline constexpr int32_t kHoldInwardMost = 10923;   // 60 degrees
inline constexpr int32_t kHoldDrift = 15;           // centimetres a world tick: 5 m/s
inline constexpr int32_t kHoldRateStep = 1;         // the turn rate's change a world tick
inline constexpr int32_t kHoldSteer = 16;           // of the heading still to turn, a world tick
inline constexpr int32_t kHoldClimb = 15;           // centimetres a world tick: 5 m/s
inline constexpr int32_t kHoldBackPace = 30;        // centimetres a world tick: 10 m/s
inline constexpr int32_t kHoldBackLeast = 20 * kTicksPerSecond;

bool InAirFight(const FormationItem* a) { return a->Movecode() == movecode::kAirCombat; }

int32_t RouteSpeedOf(const FormationItem* g) {
    return g->waypoint != nullptr && g->waypoint->desiredSpeed != 0 ? g->waypoint->desiredSpeed
                                                                    : g->itemType->cruiseSpeed;
}

// The hold begins at the aircraft, on its heading, its circle's centre
// abeam of it on the side it banks to.
SteeringHint::Hold HoldFrom(const FormationItem* g) {
    SteeringHint::Hold h{true, g->x, g->y, g->z, g->heading, RouteSpeedOf(g)};
    h.right = static_cast<int16_t>(g->roll) >= 0;
    const SinCosPair d = Maths::SinCos(static_cast<uint16_t>(g->heading + (h.right ? 0x4000 : -0x4000)));
    h.centreX = wrap::Add32(g->x, static_cast<int32_t>(int64_t{kHoldRound} * d.sin >> 15));
    h.centreZ = wrap::Add32(g->z, static_cast<int32_t>(int64_t{kHoldRound} * d.cos >> 15));
    return h;
}

// The turn rate round the circle (16-bit angle a world tick, to the
// right): the speed times 0.3 * 65536 / 2 pi over the radius.
int32_t CircleRate(const SteeringHint::Hold& h) {
    const int32_t rate = static_cast<int32_t>(int64_t{h.speed} * 3129 / kHoldRound);
    return h.right ? rate : -rate;
}

// The heading round the circle, turned in towards its centre as far as the
// point is outside it (out, inside it).
uint16_t RoundTheCircle(const SteeringHint::Hold& h) {
    const RangeAngles c = Maths::RangeHeadingPitch(wrap::Sub32(h.centreX, h.x), 0, wrap::Sub32(h.centreZ, h.z));
    const int32_t inward = std::clamp((c.range - kHoldRound) / 4, -kHoldInwardMost, kHoldInwardMost);
    const int32_t off = 0x4000 - inward;   // from the centre's bearing
    return static_cast<uint16_t>(c.heading + (h.right ? -off : off));
}

// A world tick of the hold round its circle, its centre drawn after the
// aircraft g.
void CircleOn(SteeringHint::Hold& h, const FormationItem* g) {
    const int32_t cx = wrap::Sub32(g->x, h.centreX), cz = wrap::Sub32(g->z, h.centreZ);
    const int32_t off = Maths::RangeHeadingPitch(cx, 0, cz).range;
    if (off > 0) {
        const int32_t drift = std::min(off, kHoldDrift);
        h.centreX = wrap::Add32(h.centreX, static_cast<int32_t>(int64_t{cx} * drift / off));
        h.centreZ = wrap::Add32(h.centreZ, static_cast<int32_t>(int64_t{cz} * drift / off));
    }
    h.speed = RouteSpeedOf(g);
    h.left = static_cast<int16_t>(RoundTheCircle(h) - h.heading);
    const int32_t most = TurnRateAt(kHoldBank, h.speed);
    const int32_t rate = std::clamp(CircleRate(h) + h.left / kHoldSteer, -most, most);
    h.rate += std::clamp(rate - h.rate, -kHoldRateStep, kHoldRateStep);
    h.heading = static_cast<uint16_t>(h.heading + h.rate);
    const SinCosPair d = Maths::SinCos(h.heading);
    const int64_t step = int64_t{h.speed} * 3 / 10;   // centimetres a world tick
    h.x = wrap::Add32(h.x, static_cast<int32_t>(step * d.sin >> 15));
    h.z = wrap::Add32(h.z, static_cast<int32_t>(step * d.cos >> 15));
    h.y = wrap::Add32(h.y, std::clamp(wrap::Sub32(g->y, h.y), -kHoldClimb, kHoldClimb));
}

void FlyHold(SteeringHint::Hold& h, const FormationItem* g) {
    const bool fights = InAirFight(g);
    if (!h.on && !fights) return;
    if (!h.on) {
        h = HoldFrom(g);   // where the place was taken from a moment ago
        return;
    }
    if (!fights && h.backTicks == 0) {
        // Out of the fight: the ticks the way back takes.
        const int32_t apart = Maths::RangeHeadingPitch(wrap::Sub32(g->x, h.x), wrap::Sub32(g->y, h.y),
                                                       wrap::Sub32(g->z, h.z))
                                  .range;
        h.backTicks = std::max(kHoldBackLeast, apart / kHoldBackPace);
    }
    if (h.backTicks > 0) h.back += fights ? -1 : 1;
    if (h.back >= h.backTicks && h.backTicks > 0) {
        h = {};
        return;
    }
    if (h.back <= 0) h.back = h.backTicks = 0;
    CircleOn(h, g);
}

// The place moved from the aircraft it is taken from on to the hold, and
// on its way back the share of that way it has come back. Not turned from
// it, it is only moved (turned by nothing, the sines' last bit took a
// centimetre off).
SlotPoint OnHold(const AttitudeItem* g, const SteeringHint::Hold& h, SlotPoint slot) {
    if (!h.on) return slot;
    SlotPoint held = slot;
    if (h.heading != g->heading) {
        held = OnStation(g, {h.x, h.y, h.z, h.heading}, slot);
    } else {
        held.x = wrap::Add32(slot.x, wrap::Sub32(h.x, g->x));
        held.y = wrap::Add32(slot.y, wrap::Sub32(h.y, g->y));
        held.z = wrap::Add32(slot.z, wrap::Sub32(h.z, g->z));
    }
    if (h.backTicks == 0) return held;
    auto toward = [&h](int32_t from, int32_t to) {
        return wrap::Add32(from, static_cast<int32_t>(int64_t{wrap::Sub32(to, from)} * h.back / h.backTicks));
    };
    held.x = toward(held.x, slot.x);
    held.y = toward(held.y, slot.y);
    held.z = toward(held.z, slot.z);
    held.heading = slot.heading;
    return held;
}

// The player's place in its flight. On the field, the player still on the
// ground before its take-off, the place is on the field too: a slot
// stepped up in the air (a flight's in its squadron) read "334 ft above
// you" to a player yet to take off, and "345 ft above you" to one still
// rolling once the aircraft the place is taken from had lifted off. While
// that aircraft climbs out, a slot stepped up is level with it: the
// climb-out is as steep as the flight goes, and a place 100 m above it
// stayed 300-430 ft above a player climbing as steeply for a minute. Once
// it is on its way the step comes back over 15 s from `held`
// (what was still held down at the last check; set to what is now):
// back at once, the place read "518 ft above you" a moment after "level
// with you", to a player climbing as steeply as the flight.
SlotPoint PlaceOf(const Aircraft* p, int32_t& held, int32_t& rejoin, SteeringHint::Hold& hold) {
    SlotPoint slot = FormationSlot(p);
    const AttitudeItem* giver = SlotReference(p);
    const int32_t above = wrap::Sub32(giver->y, GroundAltitude::AltitudeAt(giver->x, giver->y, giver->z));
    const bool onGround = (p->flightFlags & physics::kOnGround) != 0;
    if (onGround && (above < kOffTheField || !g_FlightModel.leftGround)) {
        slot.y = GroundAltitude::AltitudeAt(slot.x, slot.y, slot.z);
        held = 0;
        hold = {};
        return slot;
    }
    const int32_t step = giver != p ? wrap::Sub32(slot.y, giver->y) : 0;
    const bool climbsOut = giver != p && static_cast<const FormationItem*>(giver)->Movecode() == movecode::kTakeOff;
    const int32_t letUp = (step + kStepLetUp - 1) / kStepLetUp;
    held = std::max(0, std::min(step, climbsOut ? step : wrap::Sub32(held, letUp)));
    slot.y = wrap::Sub32(slot.y, held);
    slot = OffThePass(p, slot, rejoin);
    if (giver == p) return slot;
    // A player sent at an enemy, or fighting one, holds no place over its
    // leader's fight: begun in a second's pause between its enemies, the
    // hold flew on round its circle faster than the player could.
    if (p->Movecode() == movecode::kEscort || p->Movecode() == movecode::kAirCombat) {
        hold = {};
        return slot;
    }
    FlyHold(hold, static_cast<const FormationItem*>(giver));
    return OnHold(giver, hold, slot);
}

}  // namespace

Waypoint* FlightRoutePoint(const Aircraft* a) {
    const FormationItem* lead = SlotLeader(a);
    return lead != nullptr && lead->waypoint != nullptr ? lead->waypoint : a->waypoint;
}

bool FliesWithPlayer(const FormationItem* item) {
    const Aircraft* p = g_FlightModel.player;
    return p != nullptr && (item == p || (item == SlotLeader(p) && item->waypoint != nullptr));
}

namespace {

// The aircraft lies within `margin` of the reach of the route point (for
// none, of the point above its home).
bool WithinReachOf(const Aircraft* a, const Waypoint* wp, int32_t margin) {
    RouteTarget t;
    if (!RoutePointTarget(a, wp, &t)) return false;
    const int32_t range =
        Maths::RangeHeadingPitch(wrap::Sub32(t.x, a->x), wrap::Sub32(t.y, a->y), wrap::Sub32(t.z, a->z)).range;
    return range < wrap::Add32(t.rangeValue, margin);
}

}  // namespace

SlotPoint PlayerPlace(const Aircraft* p) {
    const SteeringHint& h = g_BattleField.steering;
    const AttitudeItem* giver = SlotReference(p);
    return OnHold(giver, h.by == giver && giver != p ? h.hold : SteeringHint::Hold{}, FormationSlot(p));
}

bool PlayerWithinReach(const Aircraft* p, const Waypoint* wp) {
    return wp != nullptr && WithinReachOf(p, wp, kHintMargin);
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

inline constexpr int32_t kPlaceLeft = 80000;   // 800 m: a player farther from its place has clearly left it
// A player farther behind its place than 1,500 ft is waited for; the
// leader has turned its back to it as it comes up there.
inline constexpr int32_t kWaitRange = 45720;
// 1,000 ft: a player coming up to its place is back with its flight, and
// a leader waiting for it goes on.
inline constexpr int32_t kRejoined = 30480;
// How far beyond the wait's start a wait begins facing away (500 ft).
inline constexpr int32_t kNearWait = 15240;
inline constexpr int32_t kAbreast = 16384;     // 90 degrees: a player turned farther from its flight's way flies elsewhere
inline constexpr int32_t kFlightLead = 50000;  // 500 m: with the flight, the hint's point lies this far ahead
// Found coming up to the place, the hint's way turns on to the flight's
// at 10 degrees a second (a world tick's share).
inline constexpr int32_t kWayTurn = 55;
// With the flight, a place farther behind the player on the flight's way
// than 100 m: the player is told to slow down until it is within 30 m.
inline constexpr int32_t kOvertaken = 10000;
inline constexpr int32_t kCaughtUp = 3000;
// Told to slow down, a player whose place has fallen back 100 m farther
// than the nearest it came since is not being caught up: the aircraft its
// place is kept by climbs away slowly after a gun pass, or its flight
// turned away. Told on, the player saw the gap grow from 400 to 1,850 ft.
inline constexpr int32_t kFallingBack = 10000;
inline constexpr int32_t kLevelWithPlace = 1524;   // 50 ft: a place this near the player's height is level with it

// How far the player's place in its flight lies ahead of it along a
// heading (behind it: less than 0).
int32_t PlaceAhead(const Aircraft* p, uint16_t heading, const SlotPoint& slot) {
    const SinCosPair h = Maths::SinCos(heading);
    const int64_t along = int64_t{wrap::Sub32(slot.x, p->x)} * h.sin + int64_t{wrap::Sub32(slot.z, p->z)} * h.cos;
    return static_cast<int32_t>(along >> 15);
}

// A player ahead of its place by more than 100 m, flying the way
// `heading`: its flight does not wait for it but comes up to it.
bool Overtaken(const Aircraft* p, uint16_t heading, const SlotPoint& slot) {
    return PlaceAhead(p, heading, slot) < -kOvertaken && std::abs(static_cast<int16_t>(p->heading - heading)) < kAbreast;
}

// How the place moves (10 cm/s): as the aircraft it is kept by, or as the
// hold it is taken from.
struct PlaceVelocity {
    int64_t x, y, z;
};
PlaceVelocity PlaceMoves(const Aircraft* p, const SteeringHint::Hold& hold) {
    if (hold.on) {
        const SinCosPair d = Maths::SinCos(hold.heading);
        return {int64_t{hold.speed} * d.sin >> 15, 0, int64_t{hold.speed} * d.cos >> 15};
    }
    const auto* by = static_cast<const MovingItem*>(SlotReference(p));
    return {by->vx, by->vy, by->vz};
}

// The place comes the player's way: the aircraft it is kept by flies
// towards the player, not across or away. Told to slow down while its
// flight turned away from it (the player overshot the flight's turn), the
// player saw the gap grow from 700 to 1,150 ft.
bool PlaceComesUp(const Aircraft* p, const SlotPoint& slot, const SteeringHint::Hold& hold) {
    const PlaceVelocity v = PlaceMoves(p, hold);
    const int64_t dx = wrap::Sub32(p->x, slot.x), dz = wrap::Sub32(p->z, slot.z);   // from the place to the player
    return v.x * dx + v.z * dz > 0;
}

// Slowed to its slowest safe speed (a quarter above its climbing speed),
// the player lets its place come up: the aircraft the place is kept by
// does not climb out from its field, nor climb away above the player (a
// player slowed down loses its climb: told to on a climb-out, a player at
// the edge of the stall saw its place go 520 ft above it), and it flies
// towards the player faster than the player would then fly away from it
// (a leader slower than that drew the gap from 400 to 710 ft). Nor is a
// player already that slow told to slow down further.
inline constexpr int32_t kClimbsAway = 10;   // 1 m/s
int32_t SlowestSafeSpeed(const Aircraft* p) { return p->itemType->climbSpeed * 5 / 4; }

bool SlowingBringsUp(const Aircraft* p, const SlotPoint& slot, bool slowing, const SteeringHint::Hold& hold) {
    const auto* by = static_cast<const FormationItem*>(SlotReference(p));
    if (by == p || by->Movecode() == movecode::kTakeOff) return false;
    const PlaceVelocity v = PlaceMoves(p, hold);
    if (wrap::Sub32(slot.y, p->y) > kLevelWithPlace && v.y > kClimbsAway) return false;
    const int32_t slowest = SlowestSafeSpeed(p);
    if (p->speed <= (slowing ? p->itemType->climbSpeed : slowest)) return false;
    const int64_t dx = wrap::Sub32(p->x, slot.x), dz = wrap::Sub32(p->z, slot.z);   // from the place to the player
    const SinCosPair h = Maths::SinCos(p->heading);
    const int64_t fliesOn = (dx * h.sin + dz * h.cos) * slowest >> 15;
    return v.x * dx + v.z * dz > fliesOn;
}

// The aircraft the player's place is kept by flies at an enemy, not on its
// flight's way; or it keeps station on a leader that does, and swings
// with it. Not while the place is taken from the hold over its fight,
// which turns as a player can.
bool TurnedAtEnemy(const Aircraft* p, const SteeringHint::Hold& hold) {
    const auto* reference = static_cast<const FormationItem*>(SlotReference(p));
    if (reference == p || hold.on) return false;
    if (reference->Movecode() >= movecode::kEscort) return true;
    const Aircraft* keeper = AsAircraft(reference);
    if (keeper == nullptr || !KeepsSlot(keeper)) return false;
    const auto* its = static_cast<const FormationItem*>(SlotReference(keeper));
    return its != keeper && its->Movecode() >= movecode::kEscort;
}

// Back from a turn at an enemy, the aircraft the place is kept by is still
// banked round towards the way it had.
bool TurningBackTo(const Aircraft* p, uint16_t way) {
    const auto* reference = static_cast<const FormationItem*>(SlotReference(p));
    const int16_t off = static_cast<int16_t>(way - reference->heading);
    const int16_t roll = static_cast<int16_t>(reference->roll);
    return std::abs(off) > kWayTurn && roll != 0 && (roll > 0) == (off > 0);
}

// The flight's turn on its route as its group leader flies it: its rate
// each world tick at its bank (the movers' rate), and how far it has still
// to turn to face its route point, the same way. None while it does not
// bank that way, is off its route (at an enemy), climbs out, waits for the
// player, or is within 1 km of its point (circling it, the point stays
// abeam). Nearly reversing, it goes round the way it banks.
struct FlightTurn {
    bool on = false;
    uint16_t heading = 0;   // the flight's now
    int32_t speed = 0;      // tenths of a metre a second
    int32_t rate = 0;   // 16-bit angle a world tick, to the right
    int32_t left = 0;
};
inline constexpr int32_t kCirclesPoint = 100000;  // 1 km
inline constexpr int32_t kEitherWay = 0x6000;     // 135 degrees
// A turn's radius in centimetres: the speed (tenths of a metre a second)
// times this over the rate (16-bit angle a world tick), 0.3 * 65536 / 2 pi.
inline constexpr int64_t kRadiusFactor = 3129;
// Round a turn the place is looked for no farther on than the flight turns
// 75 degrees: led to where the place would be 500 m on, a player at a
// slow flight's place was told to turn 70 degrees at once, banked
// steeply, and cut 240 m ahead of its place across the turn.
inline constexpr int64_t kArcLead = 13653;

FlightTurn FlightTurnOf(const Aircraft* p) {
    const FormationItem* g = GroupLeaderOf(p);
    if (g == p || g->Movecode() >= movecode::kEscort || g->Movecode() == movecode::kTakeOff ||
        g_BattleField.playerWaitedFor || g->waypoint == nullptr)
        return {};
    const std::optional<Steering> to = WaypointTarget(g);
    if (!to || to->range < kCirclesPoint) return {};
    // Its way there as it steers it, the wind's drift allowed for.
    Steering way = *to;
    if (CurrentWind().on) WindCorrection(g, way);
    int32_t left = static_cast<int16_t>(way.heading - g->heading);
    const int32_t rate = TurnRateAt(g->roll, g->speed);
    if (rate != 0 && (rate > 0) != (left > 0) && std::abs(left) > kEitherWay) left += left > 0 ? -65536 : 65536;
    if (rate == 0 || (rate > 0) != (left > 0)) return {};
    return {true, g->heading, g->speed, rate, left};
}

// The hold's turn on round its circle, while the place is not on its way
// back from it.
FlightTurn HoldTurn(const SteeringHint::Hold& h) {
    if (h.backTicks != 0) return {};
    const int32_t rate = CircleRate(h);
    return {true, h.heading, h.speed, rate, rate > 0 ? 0x7fff : -0x7fff};
}

// The hint's point with the flight: where the player's place will be once
// its flight has flown 500 m on from where the place's way passes abreast
// of the player (`before` behind the place on the way `way`), at its group
// leader's speed, round at that one's rate until it faces the way the
// leader will face at the end of its turn, then straight on; without a
// turn, straight on. Round the turn no farther than the flight turns 75
// degrees, less as far as the player has turned on past the flight's way
// (a player that flew on round the turn was led on round it, cut inside
// its place and overshot it).
void PlaceFlownOn(const Aircraft* p, const SlotPoint& slot, uint16_t way, const FlightTurn& turn, int32_t before,
                  int32_t* x, int32_t* z) {
    const SinCosPair ahead = Maths::SinCos(way);
    int64_t dx = -(int64_t{before} * ahead.sin >> 15), dz = -(int64_t{before} * ahead.cos >> 15);   // from the place
    int64_t lead = kFlightLead;
    const int32_t left = turn.on ? turn.left + static_cast<int16_t>(turn.heading - way) : 0;
    if (left != 0 && (left > 0) == (turn.rate > 0)) {
        // Centimetres a world tick, and the turn's radius (signed: to the
        // right of the way for a right turn).
        const int64_t pace = std::max<int64_t>(int64_t{turn.speed} * 3 / 10, 1);
        const int32_t turnedOn = turn.rate > 0 ? static_cast<int16_t>(p->heading - way) : static_cast<int16_t>(way - p->heading);
        const int64_t round = (kArcLead - std::clamp<int32_t>(turnedOn, 0, kArcLead)) / std::abs(turn.rate);
        const int64_t ticks = std::min<int64_t>(lead / pace, round);
        const int64_t turning = std::min<int64_t>(ticks, left / turn.rate);
        const uint16_t turned = static_cast<uint16_t>(turning == ticks ? turn.rate * ticks : left);
        const int64_t radius = int64_t{turn.speed} * kRadiusFactor / turn.rate;
        // The centre from that point, and the point turned round it.
        const int64_t ox = radius * ahead.cos >> 15, oz = -(radius * ahead.sin >> 15);
        const SinCosPair d = Maths::SinCos(turned);
        dx += ox - ((ox * d.cos + oz * d.sin) >> 15);
        dz += oz - ((oz * d.cos - ox * d.sin) >> 15);
        way = static_cast<uint16_t>(way + turned);
        lead = (ticks - turning) * pace;
    }
    const SinCosPair along = Maths::SinCos(way);
    *x = wrap::Add32(slot.x, static_cast<int32_t>(dx + (lead * along.sin >> 15)));
    *z = wrap::Add32(slot.z, static_cast<int32_t>(dz + (lead * along.cos >> 15)));
}

}  // namespace

SteeringHint PlaceHint(const Aircraft* p, const SteeringHint& shown) {
    const Item* giver = SlotReference(p);
    // The step comes back gradually only to a player with its flight: one
    // led to its place from afar is led to where the place is.
    int32_t held = shown.by == giver && shown.kind == SteeringHint::kFlight ? shown.stepHeld : 0;
    int32_t rejoin = shown.by == giver ? shown.rejoin : 0;
    SteeringHint::Hold hold = shown.by == giver ? shown.hold : SteeringHint::Hold{};
    const SlotPoint slot = PlaceOf(p, held, rejoin, hold);
    const int32_t dx = wrap::Sub32(slot.x, p->x), dz = wrap::Sub32(slot.z, p->z);
    SteeringHint h;
    h.away = Maths::RangeHeadingPitch(dx, wrap::Sub32(slot.y, p->y), dz).range;
    h.whose = (p->formationPosition >> 5) != 0 ? SteeringHint::kByLeader : SteeringHint::kBySquadronLeader;
    h.by = giver;
    h.stepHeld = held;
    h.rejoin = rejoin;
    h.hold = hold;
    h.y = slot.y;
    const uint16_t flightWay = slot.heading;
    // The place is left, and found again, only at two distances well apart:
    // a player near the edge of one is not told back and forth. A player
    // its flight waits for (behind its place by more than 1,500 ft) is led
    // to the place itself, and with the flight again from 1,000 ft: led
    // along the waiting leader's heading, which swings as it wheels round
    // for the player, it flew beside the flight, or circled outside it. A
    // player ahead of its place is waited for by no one: with the flight
    // it is told to slow down, out to 800 m, while its place comes its
    // way; one whose place falls back all the same is led round to it. It
    // is found flying the flight's way: a player who meets its flight head
    // on is led round to its place.
    const bool slowing = shown.kind == SteeringHint::kFlight && shown.slowDown;
    const bool fallingBack = slowing && h.away > wrap::Add32(shown.closest, kFallingBack);
    // Kept by an aircraft turned at an enemy, the place goes where the
    // fight takes it: a player told to slow down as its leader dived at one
    // saw the gap grow 100 m in 3 s.
    const bool comesUp = slowing || (PlaceComesUp(p, slot, hold) && !TurnedAtEnemy(p, hold));
    const bool ahead = Overtaken(p, flightWay, slot) && comesUp;
    const bool kept = shown.kind == SteeringHint::kFlight
                          ? h.away <= (ahead ? kPlaceLeft : kWaitRange) && !fallingBack
                          : h.away <= (ahead ? kHintMargin : kRejoined) &&
                                std::abs(static_cast<int16_t>(p->heading - flightWay)) < kAbreast;
    if (!kept) {
        h.kind = SteeringHint::kPlace;
        h.x = slot.x, h.z = slot.z;
        // A place more above (or below) the player than off to a side is
        // led to along its way, ahead of it: the point straight over the
        // player swung the turn half round each time the place passed
        // overhead, and a player circling beneath it climbed no nearer.
        const int32_t flat = Maths::RangeHeadingPitch(dx, 0, dz).range;
        if (flat < std::abs(int64_t{wrap::Sub32(slot.y, p->y)})) {
            const SinCosPair along = Maths::SinCos(flightWay);
            h.x = wrap::Add32(slot.x, static_cast<int32_t>(int64_t{kFlightLead} * along.sin >> 15));
            h.z = wrap::Add32(slot.z, static_cast<int32_t>(int64_t{kFlightLead} * along.cos >> 15));
        }
        return h;
    }
    // With the flight: ahead of the player's own point abreast of its
    // place on the flight's way, so that the hint turns as the flight
    // turns (round a route point, on the climb-out) and brings a player
    // beside its place back over to it, whether it lies behind the place
    // or ahead of it (the flight's pace closes that).
    h.kind = SteeringHint::kFlight;
    // Found coming up to the place from afar, it starts at the place
    // itself, where the hint led, and turns on to the flight's way from
    // there: switched at once it jumped 50-70 degrees, the leader still
    // turning back to its route after its wait. At its place, the way
    // stays while the aircraft the place is kept by is turned at an enemy,
    // and turns on to its heading so once it is back on its route: a
    // leader's turn at one, dropped again a moment later (40-50 degrees in
    // 2-3 s, then back round), swung the hint as far.
    // The place taken from another aircraft (its leader lost, a new one
    // leads) is found anew like a place come up to from afar: the old
    // leader's way, held or not, led the player straight on while the new
    // place drew away to one side.
    h.way = flightWay;
    // Nor does it follow that aircraft back round to it: coming round on to
    // its heading as it turned back, it swung 30-40 degrees and back.
    // A way held while the place draws away from it is let go, and found
    // anew from the place's bearing: a new leader that took over in a
    // fight turned away at once, and held on its heading as it took over,
    // the hint led the player straight on for 16 s, the place 289 to 1,466
    // ft away. So is a new leader's place, however near.
    const bool sameGiver = shown.by == nullptr || shown.by == h.by;
    const bool withFlight = shown.kind == SteeringHint::kFlight && sameGiver;
    const bool drawsAway = shown.held && h.away > wrap::Add32(shown.closest, kFallingBack);
    if (withFlight && !drawsAway && (!shown.joining || shown.held) &&
        (TurnedAtEnemy(p, hold) || (shown.held && !hold.on && TurningBackTo(p, shown.way)))) {
        h.way = shown.way;
        h.joining = h.held = true;
        h.closest = shown.held ? std::min(shown.closest, h.away) : h.away;
    } else if (withFlight && shown.joining && !shown.held && TurnedAtEnemy(p, hold)) {
        // Turned at an enemy, the aircraft the place is kept by swings its
        // way about, faster than the way turns on to it: the place itself
        // is led to, until the player is near it.
        h.way = Maths::RangeHeadingPitch(dx, 0, dz).heading;
        h.joining = h.away > kOvertaken;
    } else if (withFlight && shown.joining && !drawsAway) {
        const int32_t turn = static_cast<int16_t>(flightWay - shown.way);
        h.joining = std::abs(turn) > kWayTurn;
        h.held = shown.held && h.joining;
        if (h.held) h.closest = std::min(shown.closest, h.away);
        if (h.joining) h.way = static_cast<uint16_t>(shown.way + (turn > 0 ? kWayTurn : -kWayTurn));
    } else if ((shown.kind == SteeringHint::kPlace || !sameGiver || drawsAway) &&
               h.away > (sameGiver && !drawsAway ? kOvertaken : kCaughtUp)) {
        h.way = Maths::RangeHeadingPitch(dx, 0, dz).heading;
        h.joining = true;
    }
    const uint16_t way = h.way;
    const int32_t before = PlaceAhead(p, way, slot);
    // A player ahead of its place is told to slow down: led on the way
    // alone, at the speed it flew, it drew away from a flight slowed or
    // turning until it was led round to its place from 2,600 ft. Only one
    // that flies the flight's way, and whose place comes its way: turned
    // away from it, or with its place not coming up, slowing down brings
    // it no nearer, and the hint leads with the flight (round its turn).
    // Nor while the way still turns on to the flight's from the place's
    // bearing: a player led round to its place was told to slow down with
    // the turn half made, and for a moment again and again as the way came
    // round.
    h.slowDown = -before > (slowing ? kCaughtUp : kOvertaken) &&
                 std::abs(static_cast<int16_t>(p->heading - flightWay)) < kAbreast && comesUp &&
                 !(h.joining && !h.held) && SlowingBringsUp(p, slot, slowing, hold);
    if (h.slowDown) h.closest = slowing ? std::min(shown.closest, h.away) : h.held ? h.closest : h.away;
    PlaceFlownOn(p, slot, way, h.joining ? FlightTurn{} : hold.on ? HoldTurn(hold) : FlightTurnOf(p), before, &h.x,
                 &h.z);
    return h;
}

namespace {

inline constexpr int32_t kGivenUp = 300000;   // 3 km: a player this much farther than it came to its target has left it
// A player that flies on with its target behind it, drawing away from it
// (100 m beyond the nearest it came), for 15 s (route checks) has turned
// from the attack: led on to the target behind it, it flew 40 s the other
// way, 3,700 m out, and was never led back to its flight. Within 1,500 m
// of the target it is circling for a pass, and stays led to it.
inline constexpr int32_t kCirclingRange = 150000;
inline constexpr int32_t kDrawingAway = 10000;
inline constexpr uint16_t kTurnedFromAttack = 15 * kTicksPerSecond;

bool GunAttack(uint8_t action) { return action == 10 || action == 12 || action == 13; }

// The player flies away from its target: farther than a pass takes it,
// beyond the nearest it came, the target more than abeam behind it.
bool FliesFrom(const Aircraft* p, const Item* t, int32_t flat, int32_t nearest) {
    if (flat <= kCirclingRange || flat <= wrap::Add32(nearest, kDrawingAway)) return false;
    const uint16_t bearing = Maths::RangeHeadingPitch(wrap::Sub32(t->x, p->x), 0, wrap::Sub32(t->z, p->z)).heading;
    return std::abs(static_cast<int16_t>(bearing - p->heading)) > kAbreast;
}

}  // namespace

int32_t FlatRange(const Item* from, int32_t x, int32_t z) {
    return Maths::RangeHeadingPitch(wrap::Sub32(x, from->x), 0, wrap::Sub32(z, from->z)).range;
}

Item* AttackTargetOf(const Waypoint* w) {
    if (w == nullptr || !IsAttack(w->action)) return nullptr;
    Item* t = w->reference;
    return t != nullptr && t != kUnresolvedLink ? t : nullptr;
}

bool TargetHit(const Item* t) { return t->Destroyed() || t->RepairCount() != 0; }

namespace {

// The attack point whose target the player's flight goes for: the point it
// flies to, or, that one's target hit before the flight came there (the
// player led on ahead of it hit it), the next point of the same attack,
// which the flight goes on to. Without the look ahead the hint led such a
// player back to its place until the flight had reached the point, and
// then round again to the next target.
const Waypoint* FlightAttackPoint(const Aircraft* p) {
    const Waypoint* w = FlightRoutePoint(p);
    const Item* t = AttackTargetOf(w);
    if (t != nullptr && TargetHit(t)) w = w->next;
    t = AttackTargetOf(w);
    return t != nullptr && !TargetHit(t) ? w : nullptr;
}

}  // namespace

Item* FlightAttackTarget(const Aircraft* p) {
    const Waypoint* w = FlightAttackPoint(p);
    return w != nullptr ? w->reference : nullptr;
}

void LeadBackFromAttack(SteeringHint* hint) {
    if (hint->kind == SteeringHint::kObjective) hint->kind = SteeringHint::kPlace;
}

bool OnFlightsAttack(const Aircraft* p) {
    const Item* t = KeepsSlot(p) ? FlightAttackTarget(p) : nullptr;
    const SteeringHint& h = g_BattleField.steering;
    return t != nullptr && (h.kind == SteeringHint::kObjective || h.attack != t);
}

SteeringHint SlotHint(const Aircraft* p, const SteeringHint& shown) {
    const Item* t = FlightAttackTarget(p);
    if (t != nullptr && (shown.attack != t || shown.kind == SteeringHint::kObjective)) {
        const int32_t flat = FlatRange(p, t->x, t->z);
        const int32_t nearest = shown.attack == t ? std::min(shown.reach, flat) : flat;
        const uint16_t turnedAway =
            shown.attack == t && FliesFrom(p, t, flat, nearest) ? static_cast<uint16_t>(shown.turnedAway + 1) : 0;
        if (flat <= wrap::Add32(nearest, kGivenUp) && turnedAway < kTurnedFromAttack) {
            SteeringHint h;
            h.turnedAway = turnedAway;
            h.kind = SteeringHint::kObjective;
            h.x = t->x, h.y = t->y, h.z = t->z;
            h.reach = nearest;
            h.attack = t;
            h.guns = GunAttack(FlightAttackPoint(p)->action);
            return h;
        }
    }
    // With the flight, or to the place; an attack given up stays given up.
    SteeringHint h = PlaceHint(p, shown);
    if (t != nullptr) h.attack = t;
    return h;
}

namespace {

inline constexpr int32_t kPaceShare = 3;       // at most a third of the player's speed
inline constexpr int32_t kPaceGain = 400;      // distance (cm) along the way per unit of speed
inline constexpr int32_t kPaceBelow = 10000;   // 100 m: a player this far below its place is waited for
// A leader flying for its player banks no more than 30 degrees. Waiting
// for a player far behind, it banks up to 60 degrees (its turn rate, by
// the movers' rule, the tangent of its bank (256 at 45 degrees) times 120
// over its speed each world tick): at 30 it took a quarter of a minute to
// turn round, and a player coming up from 3,300 ft closed at little more
// than its own speed over the flight's.
inline constexpr int32_t kPacedBank = 5461;
inline constexpr int32_t kWaitingBank = 10923;
inline constexpr int32_t kWaitingBankTangent = 443;

// Flown by hand, in the air (off its field, where a ground start keeps the
// take-off's movecode), out of a fight or an interception.
bool Flying(const Aircraft* p) {
    return g_FlightModel.mode == FlightModel::kManual && g_FlightModel.leftGround && p->Movecode() < movecode::kEscort &&
           (p->flightFlags & physics::kOnGround) == 0 && !p->Destroyed();
}

// How far off the player, coming up to its place at `closing` (centimetres
// a second), lies from its waiting leader, flying at `speed` (the same) and
// turning `rate` (angle a second), when the leader is still `turn` short of
// facing away from it: as the leader turns back at its rate it flies
// towards the player less and less, and the player comes up to where the
// wait could begin (1,500 ft) as it faces away; nearer, it flies on
// away from the player, slowly, until the player is within 1,000 ft.
int64_t RangeStillToTurn(int32_t turn, int64_t closing, int64_t speed, int64_t rate) {
    constexpr int64_t kAnglePerRadian = 10430;
    const int64_t sine = Maths::SinCos(static_cast<uint16_t>(turn)).sin;
    return kWaitRange + (closing * turn - speed * sine * kAnglePerRadian / 32768) / std::max<int64_t>(rate, 1);
}

// Whether the leader flies with its back to the player (within 30 degrees
// of facing straight away from it).
bool BackTurnedTo(const FormationItem* leader, const Aircraft* p) {
    constexpr int32_t kBackTurned = 0x1555;
    const uint16_t toPlayer =
        Maths::RangeHeadingPitch(wrap::Sub32(p->x, leader->x), 0, wrap::Sub32(p->z, leader->z)).heading;
    return std::abs(static_cast<int16_t>(leader->heading - toPlayer - 0x8000)) < kBackTurned;
}

// The heading a leader waits for its player on: turned from facing away
// from the player by as much as it turns back round at the pace while the
// player comes up, so that it faces away from the player as the player
// comes up to where the wait ends. Farther off it flies towards the
// player; on whichever side it is already turned to.
uint16_t WaitingHeading(const FormationItem* leader, const Aircraft* p, int32_t range) {
    const uint16_t toPlayer =
        Maths::RangeHeadingPitch(wrap::Sub32(p->x, leader->x), 0, wrap::Sub32(p->z, leader->z)).heading;
    // Its turn rate at the pace (a second), the player's speed and its own
    // (tenths of a metre a second).
    const int32_t speed = std::max<int32_t>(leader->itemType->climbSpeed, 1);
    const int64_t rate = int64_t{kWaitingBankTangent} * kTurnRateFactor * kTicksPerSecond / speed;
    const int64_t closing = int64_t{std::max<int32_t>(p->speed, 1)} * 10;
    int32_t lo = 0, hi = 0x8000;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        (RangeStillToTurn(mid, closing, int64_t{speed} * 10, rate) <= range ? lo : hi) = mid;
    }
    const int32_t away = 0x8000 - lo;   // from facing the player
    const uint16_t right = static_cast<uint16_t>(toPlayer + away), left = static_cast<uint16_t>(toPlayer - away);
    return std::abs(static_cast<int16_t>(right - leader->heading)) <= std::abs(static_cast<int16_t>(left - leader->heading))
               ? right
               : left;
}

}  // namespace

bool HoldsClimbForPlayer(const FormationItem* leader) {
    const Aircraft* p = g_FlightModel.player;
    if (p == nullptr || p == leader || !KeepsSlot(p) || g_FlightModel.mode != FlightModel::kManual ||
        !g_FlightModel.leftGround || (p->flightFlags & physics::kOnGround) != 0 || p->Destroyed())
        return false;
    if (GroupLeaderOf(p) != leader && SlotReference(p) != leader) return false;
    return wrap::Sub32(FormationSlot(p).y, p->y) > kPaceBelow;
}

bool PlayerFarFromPlace(const FormationItem* leader) {
    const Aircraft* p = g_FlightModel.player;
    if (p == nullptr || p == leader || !KeepsSlot(p) || !Flying(p)) return false;
    if (GroupLeaderOf(p) != leader && SlotReference(p) != leader) return false;
    const SlotPoint slot = FormationSlot(p);
    return Maths::RangeHeadingPitch(wrap::Sub32(slot.x, p->x), wrap::Sub32(slot.y, p->y), wrap::Sub32(slot.z, p->z))
               .range > kWaitRange;
}

namespace {

// A wait once begun lasts 5 s at least (of the world-tick clock's
// hundredths), but for its own end (the player near its place, or out of
// its slot); switched off and on again within a second, its leader
// S-turned.
inline constexpr uint32_t kWaitHeld = 500;
// The wait decided on the flight's way holds for its leaders' other
// movers for a second; none deciding it meanwhile (its leader in a fight,
// say), each decides it along its own heading.
inline constexpr uint32_t kWaitDecisionLasts = 100;

// Whether the player, `range` from its place, is waited for, judged along
// its flight's way `way`. A player more than 1,500 ft from its place,
// behind it along the flight's way, is waited for: the group leader flies
// level at its slowest safe speed, towards the player while that is far
// and turning back as it comes up, so that the player comes up behind it
// at about its own speed and more (slowed on its way, the flight let a
// player at full throttle close at only 67 ft/s; circling near it, it
// turned away half the time; flying towards it to the last, it met the
// player head on). It goes on once the player is near. A player neither
// behind its place along the way nor flying towards it (gone home on its
// own, say) is not waited for: the flight comes up to it as it goes, and
// waiting, it circled short of the player and never came home. (The way
// alone turns with the flight's route and its climb-out, and lost the
// player who was on its way to its place.) Nor is a player ahead of its
// place flying the flight's way: told to slow down, it lets the flight
// come up (waiting, the flight circled short of it as it slowed, and the
// gap grew to 2,600 ft). The wait begins beyond 1,500 ft and lasts until
// the player is within 1,000 ft, where the hint leads it with the flight:
// ended where it began, the flight went on as the player came up to
// 1,440 ft, drew away past 1,500 ft and wheeled round again, by turns.
// Each of its other reasons holds 100 m beyond where it began, measured
// along the way, not along the place's heading, which swings as the
// waiting leader turns; and a wait begun lasts 5 s at least.
bool DecideWait(const Aircraft* p, const SlotPoint& slot, int32_t range, uint16_t way) {
    BattleField& bf = g_BattleField;
    const uint32_t now = g_FrameTimer.worldTickClock;
    const bool was = bf.playerWaitedFor;
    const int32_t margin = was ? kOvertaken : 0;
    const int32_t alongWay = PlaceAhead(p, way, slot);
    const bool coming = alongWay > -margin || PlaceAhead(p, p->heading, slot) > -margin;
    const bool overtaken = alongWay < -(kOvertaken + margin) &&
                           std::abs(static_cast<int16_t>(p->heading - way)) < kAbreast - (was ? kAbreast / 3 : 0);
    bool waits = range > (was ? kRejoined : kWaitRange) && coming && !overtaken;
    if (was && !waits && range > kRejoined && now - bf.playerWaitBegan < kWaitHeld) waits = true;
    if (waits && !was) bf.playerWaitBegan = now;
    bf.playerWaitedFor = waits;
    bf.playerWaitDecided = true;
    bf.playerWaitDecidedAt = now;
    return waits;
}

// The pace; the wait decided along `way`, or, with none, as decided.
Pace PaceForPlayer(const FormationItem* leader, int32_t wanted, const uint16_t* way) {
    const Aircraft* p = g_FlightModel.player;
    // The group leader sets the flight's pace; the leader of the player's
    // element, while it climbs out, keeps it too.
    if (p == nullptr || p == leader) return {};
    if (!KeepsSlot(p) || !Flying(p)) {
        // Out of its slot or fighting, it is waited for anew when it comes
        // back. Meanwhile its flight climbs no higher above a player in a
        // fight well below its place: back on its route at its type's best
        // climb, it left the player 1,500 ft below it.
        g_BattleField.playerWaitedFor = g_BattleField.playerWaitFacesAway = false;
        Pace pace;
        pace.level = HoldsClimbForPlayer(leader);
        return pace;
    }
    if (GroupLeaderOf(p) != leader && SlotReference(p) != leader) return {};
    const SlotPoint slot = FormationSlot(p);
    const int32_t range =
        Maths::RangeHeadingPitch(wrap::Sub32(slot.x, p->x), wrap::Sub32(slot.y, p->y), wrap::Sub32(slot.z, p->z)).range;
    Pace pace;
    pace.forPlayer = true;
    const BattleField& bf = g_BattleField;
    if (way == nullptr &&
        !(bf.playerWaitDecided && g_FrameTimer.worldTickClock - bf.playerWaitDecidedAt <= kWaitDecisionLasts))
        way = &leader->heading;
    bool waited = bf.playerWaitedFor;
    if (way != nullptr) {
        const bool begins = !waited;
        waited = DecideWait(p, slot, range, *way);
        // Once the player has come up to where the wait began, the leader
        // faces away from it until the wait ends, or the player falls back
        // twice as far. A wait that begins with the player less than 500 ft
        // beyond that and the leader's back already turned to it starts so:
        // turned towards a player that comes up within seconds, the leader
        // wheeled out and back at 60 degrees of bank and the place on its arm
        // swung away from the player.
        bool& away = g_BattleField.playerWaitFacesAway;
        away = waited && (range <= (away ? 2 * kWaitRange : kWaitRange) ||
                          (begins && range <= kWaitRange + kNearWait && BackTurnedTo(leader, p)));
    }
    const bool away = bf.playerWaitFacesAway;
    if (waited) {
        pace.waits = pace.level = true;
        pace.speed = leader->itemType->climbSpeed;
        pace.heading = WaitingHeading(leader, p, away ? 0 : range);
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
    // A player well above its place is let come down to it: the flight
    // descends no further meanwhile. Diving for home at 20 degrees, the
    // flight left a player led level with its place 600 m above it, the
    // place under its wings.
    pace.holdsHeight = wrap::Sub32(p->y, slot.y) > kPaceBelow;
    const int32_t ahead = PlaceAhead(p, leader->heading, slot);
    const int32_t closing = std::min(std::abs(ahead) / kPaceGain, p->speed / kPaceShare);
    if (ahead < 0) {
        // Never slower than the route's own speed: a player told to slow
        // down lets its flight come up (slowed with it, the flight came no
        // nearer).
        pace.speed = std::max(wanted, std::min<int32_t>(p->speed + closing, leader->itemType->maxSpeed));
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

inline constexpr int32_t kSteepestDescent = 1456;   // 8 degrees
inline constexpr int32_t kDescentSpan = 5000;       // the steepest 50 m beyond the 100 m
inline constexpr int32_t kLowestDescent = 20000;    // 200 m above the ground

// Whatever the pace, a flight flown for a player whose power is cut flies
// no faster than it does (the closing taken off while its place lies ahead
// of it), and no slower than a quarter above its own landing speed; a
// player ahead of its place is still come up to. It comes down to a player
// well below its place, in a fight of its own too.
void KeepToDamagedPlayer(const FormationItem* leader, int32_t wanted, Pace& pace) {
    const Aircraft* p = g_FlightModel.player;
    if (!(pace.forPlayer || pace.level) || !PowerCut(p)) return;
    pace.descent = DescentForPlayer(leader);
    if (pace.descent < 0) pace.level = true;
    if (!pace.forPlayer || pace.waits) return;
    const int32_t ahead = PlaceAhead(p, leader->heading, FormationSlot(p));
    if (ahead < 0) return;
    const int32_t closing = std::min(ahead / kPaceGain, p->speed / kPaceShare);
    const int32_t speed = std::max<int32_t>(p->speed - closing, leader->itemType->landingSpeed * 5 / 4);
    if (speed < (pace.speed != 0 ? pace.speed : wanted)) {
        pace.speed = speed;
        pace.holdsBack = true;
    }
}

}  // namespace

Pace PlayerPace(const FormationItem* leader, int32_t wanted, uint16_t way) {
    Pace pace = PaceForPlayer(leader, wanted, &way);
    KeepToDamagedPlayer(leader, wanted, pace);
    return pace;
}

Pace PlayerPaceAsWaited(const FormationItem* leader, int32_t wanted) {
    Pace pace = PaceForPlayer(leader, wanted, nullptr);
    KeepToDamagedPlayer(leader, wanted, pace);
    return pace;
}

bool PowerCut(const Aircraft* a) { return a != nullptr && FlightModel::ThrottleLimit(a) < 100; }

int32_t DescentForPlayer(const FormationItem* leader) {
    const Aircraft* p = g_FlightModel.player;
    if (!HoldsClimbForPlayer(leader) || !PowerCut(p)) return 0;
    const int32_t below = wrap::Sub32(FormationSlot(p).y, p->y);
    if (wrap::Sub32(leader->y, GroundAltitude::AltitudeAt(leader->x, leader->y, leader->z)) <= kLowestDescent) return 0;
    return -static_cast<int32_t>(
        std::min<int64_t>(kSteepestDescent, int64_t{below - kPaceBelow} * kSteepestDescent / kDescentSpan));
}

Pace ElementPace(const FormationItem* leader) {
    const Aircraft* p = g_FlightModel.player;
    if (p == nullptr || SlotReference(p) != leader) return {};
    const FormationItem* group = GroupLeaderOf(p);
    RouteTarget t;
    if (group == leader || !RoutePointTarget(group, group->waypoint, &t)) return {};
    const uint16_t way =
        Maths::RangeHeadingPitch(wrap::Sub32(t.x, group->x), 0, wrap::Sub32(t.z, group->z)).heading;
    const Pace pace = PlayerPace(leader, leader->speed, way);
    return pace.waits ? pace : Pace{};
}

int32_t PaceClimb(const FormationItem* leader, const Pace& pace) {
    if (pace.level) return 0;
    return pace.speed > 0 ? ClimbAngleFor(leader, pace.speed) : leader->itemType->climbAngle;
}

bool PassesUnderPoint(const FormationItem* leader, const Pace& pace, int32_t x, int32_t z, int32_t reach) {
    if (!pace.level) return false;
    return FlatRange(leader, x, z) < (reach != 0 ? reach : leader->horizontalSpeed);
}

// Holding its height over a point it cannot come down to while the player
// stays above its place, the leader circled it for good: 500-1,100 m above
// its attack or wait point, turned round there again and again at 30
// degrees of bank, and the player's place with it.
bool PassesOverPoint(const FormationItem* leader, const Pace& pace, const Waypoint* point, int32_t x, int32_t y,
                     int32_t z, int32_t reach) {
    if (!pace.holdsHeight || point == nullptr || wrap::Sub32(leader->y, y) <= 0) return false;
    if (point->action == wpaction::kLand || point->action == wpaction::kEndOfRoute) return false;
    return FlatRange(leader, x, z) < (reach != 0 ? reach : leader->horizontalSpeed);
}

SpeedPitch ClimbAtPace(const FormationItem* leader, const Pace& pace, int32_t speed, int32_t pitch) {
    if (pace.speed <= speed) return {speed, pitch};
    return {pace.speed, std::min(pitch, ClimbAngleFor(leader, pace.speed))};
}

void BankAtPace(FormationItem* leader, const Pace& pace) {
    if (!pace.forPlayer) return;
    const int32_t bank = pace.waits ? kWaitingBank : kPacedBank;
    leader->roll = wrap::U16(std::clamp<int32_t>(static_cast<int16_t>(leader->roll), -bank, bank));
}

int32_t ElementSpeed(const FormationItem* leader, int32_t wanted) {
    // Racing at its top speed it took the place away from a player at
    // cruise.
    const Pace pace = PlayerPaceAsWaited(leader, wanted);
    return pace.holdsBack ? std::min(wanted, pace.speed) : wanted;
}

bool LooksAtPlayer(const FormationItem* leader) { return PlayerPaceAsWaited(leader, leader->speed).forPlayer; }

void BankForPlayer(FormationItem* leader) { BankAtPace(leader, PlayerPaceAsWaited(leader, leader->speed)); }

void WaitForPlayer(FormationItem* leader, const Pace& pace, int32_t range) {
    Steering s;
    s.heading = pace.heading;
    s.range = range;
    SpeedControl(leader, pace.speed);
    SteerHeading(leader, s);
    SteerPitch(leader, wrap::U16(pace.descent));
    BankAtPace(leader, pace);
    VelocityFromPath(leader);
    MoveItem(leader);
    AfterMove(leader);
}

namespace {

inline constexpr int32_t kClearOfPlayer = 2500;   // 25 m: nearer the player's aircraft than any slot lies
inline constexpr int16_t kDodgePitch = 1820;      // 10 degrees

// An aircraft of the player's squadron keeping station keeps clear of the
// player's aircraft flown by hand: the player turns harder than any
// computer's aircraft, and a wingman cutting the turn towards its slot flew
// into it (so did another flight's, the player coming up to its own place
// among them). Nearer than any slot lies, it turns away from it, below or
// above it, as fast as it flies.
bool KeepClearOfPlayer(Aircraft* a) {
    const Aircraft* r = g_FlightModel.player;
    if (r == nullptr || r == a || g_FlightModel.mode != FlightModel::kManual || !InPlayerSquadron(a)) return false;
    Steering s = RangeAndBearing(a, r->x, r->y, r->z);
    if (s.range >= kClearOfPlayer) return false;
    a->formationFlags = static_cast<uint8_t>(a->formationFlags & ~kInPosition);
    // The aircraft the player's place is kept by holds its heading and
    // passes below or above: turned away, it swung the place, and the hint
    // with the flight, 50 degrees out and back.
    // So does a leader (on its route or going for an enemy), which the
    // whole flight keeps station on: flying on level, it was flown into by
    // a player crossing its way 3 m below it to a place on the far side of
    // the flight.
    const bool holds = SlotReference(r) == a || !KeepsSlot(a);
    s.heading = holds ? a->heading : static_cast<uint16_t>(s.heading + 0x8000);
    s.pitch = wrap::U16(a->y < r->y ? -kDodgePitch : kDodgePitch);
    SteerHeading(a, s);
    SteerPitch(a, s.pitch);
    SpeedControl(a, r->speed);
    VelocityFromPath(a);
    MoveItem(a);
    AfterMove(a);
    return true;
}

}  // namespace

bool LeaderKeepsClearOfPlayer(Aircraft* leader) {
    // Only for a player who keeps a slot, led to its place by the hint
    // through its flight: a player leading its own flight steers its own
    // way, and the flights keep station on it.
    const Aircraft* p = g_FlightModel.player;
    return p != nullptr && KeepsSlot(p) && KeepClearOfPlayer(leader);
}

bool KeepsStationOnPlayer(const Aircraft* a) {
    const Aircraft* p = g_FlightModel.player;
    if (p == nullptr || p == a || g_FlightModel.mode != FlightModel::kManual || !g_FlightModel.leftGround ||
        (p->flightFlags & physics::kOnGround) != 0 || p->Destroyed())
        return false;
    const FormationItem* r = a->leader != nullptr ? a->leader : a->formationLeader;
    return r == p;
}

bool MovesForPlayer(Aircraft* a) {
    if (KeepClearOfPlayer(a)) return true;
    // The leader of the player's element waits for a player far behind
    // as its group leader does: keeping its slot by a group leader turning
    // round for the player, it raced about at its top speed, and the
    // player's place with it.
    const Pace pace = ElementPace(a);
    if (!pace.waits) return false;
    a->formationFlags = static_cast<uint8_t>(a->formationFlags & ~kInPosition);
    WaitForPlayer(a, pace, kNauticalMile);
    return true;
}

bool LeaderClimbsForPlayer(Aircraft* leader, int32_t wanted, uint16_t way, SpeedPitch& climb) {
    const Pace pace = PlayerPace(leader, wanted, way);
    if (pace.waits) {
        // Turning to the way the pace gives, with the wind's drift over
        // the way to its route point allowed for.
        Steering s = WaypointTarget(leader).value_or(Steering{});
        s.heading = pace.heading;
        SteerHeading(leader, s);
        return true;
    }
    climb = ClimbAtPace(leader, pace, climb.speed, climb.pitch);
    return false;
}

bool ElementClimbsForPlayer(const FormationItem* leader, int32_t wanted, uint16_t way, SpeedPitch& climb) {
    const Pace pace = PlayerPace(leader, wanted, way);
    climb = ClimbAtPace(leader, pace, climb.speed, climb.pitch);
    return pace.waits;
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
    return WithinReachOf(p, w, within);
}

bool HearsOfPoint(const FormationItem* m, const Waypoint* wp) {
    return wp != nullptr && (wp->uidWord & kNotAnnounced) == 0 && m == g_FlightModel.player &&
           (m->waypoint == wp || KeepsSlot(m));
}
