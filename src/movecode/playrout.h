// The player's route, and what a flight does for its player. The route
// the player's squadron shares is the player's: the triggers of its points
// go with the player's own arrival, and a player who keeps a slot in its
// flight goes with its flight's route point. The questions change nothing:
// who flies with the player, the point its flight flies to, whose arrival
// at a point fires the point's triggers, and how a flight flies for a
// player in one of its slots. The flight's acts for its player are here
// too: its wait in the air and on its climb-out, the element leader's
// pace, and keeping clear of the player's aircraft; the player's own route
// check is in playchk.cpp.
#pragma once
#include <cstdint>

#include "bfields/persons.h"
#include "movecode/formkeep.h"

class Aircraft;
class FormationItem;
class Waypoint;

// An aircraft of the player's squadron: the player's group leader is its own.
bool InPlayerSquadron(const Aircraft* aircraft);
// An aircraft of the player's flight: its flight-log entry stands at the
// level of the player's squadron.
bool OfPlayerFlight(const FormationItem* item);
// An aircraft that keeps a slot in its flight: it has a leader or a group
// leader to keep station on.
bool KeepsSlot(const FormationItem* item);
// The route point an aircraft's flight flies to: for one that keeps a slot
// its leader's, which the flight's arrivals move on; otherwise its own.
Waypoint* FlightRoutePoint(const Aircraft* aircraft);
// The player's place in its flight as its hint leads to it: its slot, or,
// while the aircraft it is taken from is in an air fight the player is not
// sent into (and until the flight is back together after it), the slot
// taken from where the flight holds on over that fight.
SlotPoint PlayerPlace(const Aircraft* player);
// The player's aircraft lies within reach of the point, as its route check
// measures an arrival there.
bool PlayerWithinReach(const Aircraft* player, const Waypoint* point);
// The point lies ahead on the player's route: its own, or its flight's.
bool OnPlayerRoute(const Aircraft* player, const Waypoint* point);
// The item's arrival at the point fires the point's triggers: the player's
// own; anyone's outside the player's squadron at a point off the player's
// route; another of the squadron's (a wingman back from its fight ahead of
// the player, the leader of a player who flies elsewhere), or another
// flight's at a point of the player's route, only with the player within reach there,
// otherwise they stay for the player. With the player's aircraft down, the
// end of its flight's route is the flight's own.
bool FiresRouteTriggers(const FormationItem* item, const Waypoint* point);
// The route hint of a player who keeps a slot, flown by hand out of a
// fight, `shown` the hint standing: while the player keeps its place
// (within the hint's margin of it, and until it is clearly farther: 800 m)
// "with the flight", to where its place will be once it has flown 500 m on
// from abreast of the player (round its flight's turn on its route, no
// farther than the flight turns 75 degrees), level with the place, and
// with the place more than 100 m behind the player on that way (until it
// is within 30 m), telling it to slow down; otherwise to the place itself.
// Both say how far the place lies and whose it is.
SteeringHint PlaceHint(const Aircraft* player, const SteeringHint& shown);
// How far the point (`x`, `z`) lies from the item along the ground.
int32_t FlatRange(const Item* from, int32_t x, int32_t z);
// The item an attack point attacks: its reference, once loaded, whether
// standing or hit; none for another point.
Item* AttackTargetOf(const Waypoint* point);
// A target hit: destroyed, or damaged.
bool TargetHit(const Item* target);
// The standing target of the attack of a player's flight: the target of
// the attack point its flight flies to (from "The target is ahead" on),
// while neither destroyed nor damaged, or, that one hit before the flight
// came to it, of the attack's next point; none otherwise.
Item* FlightAttackTarget(const Aircraft* player);
// The hint of a player who keeps a slot, `shown` the hint standing: to the
// target of its flight's attack from the moment the target is ahead (so
// that a player with its flight makes the attack), until the target is hit
// or the player has left it: more than 3 km beyond the nearest it came to
// it, or flown on for 15 s with it behind, drawing away, farther than
// 1,500 m from it; then, and otherwise, `PlaceHint`. An attack the player has left is
// not led to again: the hint never turns from one aim to the other and
// back.
SteeringHint SlotHint(const Aircraft* player, const SteeringHint& shown);
// The player's flight has reported its goal done or given up ("... return
// home"): a player still led to the flight's target has left it, and the
// next hint leads it back to its flight.
void LeadBackFromAttack(SteeringHint* hint);
// The player who keeps a slot is on its flight's attack: the target stands,
// and the hint leads to it or is yet to (cleared as a fight ended): the
// player has not left it.
bool OnFlightsAttack(const Aircraft* player);
// The point whose triggers the player's own coming fires in its route
// check, or none: a player who keeps a slot arrives with its leader, and
// the triggers its flight left at the point it flies to go with the
// player's coming there, out of a fight (an interception of an enemy that
// keeps away included).
Waypoint* PlayerArrivalPoint(const Aircraft* player);
// The player's aircraft, or the one whose route point the player's flight
// flies to: where it goes the player's route goes.
bool FliesWithPlayer(const FormationItem* item);
// The pace a group leader (or, climbing out, the leader of the player's
// element) flies at for the player in a slot of its squadron, flown by hand
// in the air out of a fight, its flight's way heading `way` (to its route
// point; climbing out, the take-off's heading). While the player's place lies more
// than 1 km from it and more than 500 m ahead of it along the way, the
// group leader waits for it: level at its type's climbing speed, it turns
// towards the player while that is more than 2 km off, and circles
// nearer. Otherwise, while the place lies ahead along the leader's heading:
// the player's own speed, less the more the farther the place (so that the
// player closes), by at most a third, while that is below `wanted` (the
// route's speed), and not below the lower of the type's climbing speed and
// `wanted`; while it lies behind: the player's speed, more by the same
// measure, up to the type's top speed (the caller climbs no more steeply
// than that speed allows). And level, no climb, while the player is well
// below its place; no descent while it is well above it. A speed of 0 (the route's own speed and climb) for any
// other leader, a player at its place, or one behind it that is as fast as
// the route.
struct Pace {
    int32_t speed = 0;
    bool level = false;
    bool forPlayer = false;  // the leader flies for the player: it looks at the player every tick
    bool waits = false;      // the player far behind: the leader waits for it, turning to `heading`
    bool holdsBack = false;  // the player's place ahead of it: `speed` is below the player's
    uint16_t heading = 0;
    bool holdsHeight = false;  // the player well above its place: the leader descends no further
    int32_t descent = 0;       // the player's power cut, well below its place: the pitch it comes down at
};
// A player whose damage has cut its power (`PowerCut`) is kept to as well:
// the pace no faster than the player flies (less the closing while its
// place lies ahead), down to a quarter above the leader's landing speed,
// and the flight comes down to it (`DescentForPlayer`).
Pace PlayerPace(const FormationItem* leader, int32_t wanted, uint16_t way);
// The aircraft's damage (its engine hit, its tank holed) leaves it less
// than full throttle.
bool PowerCut(const Aircraft* aircraft);
// The player, its power cut, in a slot kept by `leader` and more than 100 m
// below its place (`HoldsClimbForPlayer`): the pitch the leader comes down
// at, 8 degrees per 50 m beyond that, at most 8 degrees, until 200 m above
// the ground; 0 otherwise. A damaged player cannot climb back to its
// place: the leader holding its height kept it 1,300-2,570 ft above the
// player for three and a half minutes.
int32_t DescentForPlayer(const FormationItem* leader);
// The same pace, the wait as its flight's way last decided it, in this
// world tick or the last second (the leaders' other movers, which know no
// way: decided along each one's own heading, the wait was switched on and
// off within a tick); with none decided so lately, along the leader's
// heading.
Pace PlayerPaceAsWaited(const FormationItem* leader, int32_t wanted);
// The player, flown by hand in the air out of a fight in a slot kept by
// `leader` (its group leader or its slot's reference), is more than 1,500 ft
// from its place.
bool PlayerFarFromPlace(const FormationItem* leader);
// The pace of the leader of the player's element (not its group leader)
// while the player is far enough behind its place, along the way its group
// leader flies to its route point, to be waited for; none otherwise.
Pace ElementPace(const FormationItem* leader);
// The steepest climb the leader takes at the pace: none while it flies
// level, the climb that keeps the pace's speed, else its type's.
int32_t PaceClimb(const FormationItem* leader, const Pace& pace);
// The leader, flying level while the player comes up, is over the route
// point at (`x`, `z`) within its reach (`reach`; its own horizontal speed
// for none), however far below it: it goes on from there.
bool PassesUnderPoint(const FormationItem* leader, const Pace& pace, int32_t x, int32_t z, int32_t reach);
// The leader, holding its height while the player comes down to its place,
// is over the route point `point` (at `x`, `y`, `z`, below it) within its
// reach across the ground: it goes on from there too. Not from its landing
// point or the end of its route (over home it waits there for the player).
bool PassesOverPoint(const FormationItem* leader, const Pace& pace, const Waypoint* point, int32_t x, int32_t y,
                     int32_t z, int32_t reach);
// Climbing out from its field at `speed` and `pitch`: the speed and pitch
// the leader climbs at for the player. A pace faster than `speed` is taken,
// as steeply as that speed allows; otherwise its own.
struct SpeedPitch {
    int32_t speed;
    int32_t pitch;
};
SpeedPitch ClimbAtPace(const FormationItem* leader, const Pace& pace, int32_t speed, int32_t pitch);
// A leader flying at a pace for its player (waiting for it too) banks no
// more than 30 degrees, as gently as a player following the hint turns with
// it: banked 60-70 degrees it turned round in 10 s, and the place swung
// away 800 m from a player flying with it.
void BankAtPace(FormationItem* leader, const Pace& pace);
// The leader of the player's element keeping station, behind its own
// slot, at `wanted`: no faster than the player's pace lets it while the
// player's place lies ahead of the player (`Pace::holdsBack`); otherwise
// `wanted`.
int32_t ElementSpeed(const FormationItem* leader, int32_t wanted);
// The player in a slot, flown by hand in the air, keeps station on
// `leader` (its group leader, or the aircraft its place is taken from) and
// is more than 100 m below its place: the leader climbs no higher
// meanwhile, in a fight or out of it.
bool HoldsClimbForPlayer(const FormationItem* leader);
// The leader flies at a pace for its player, on its own heading and at its
// own speed: it looks at its slot every tick, as its group leader looks at
// the player.
bool LooksAtPlayer(const FormationItem* leader);
// Its bank held to the pace's (`BankAtPace`), on its own heading and at its
// own speed: towards its slot, the leader of the player's element turns no
// harder than its group leader turns for the player.
void BankForPlayer(FormationItem* leader);
// The player far from its place: its leader flies level on the pace's
// heading at the pace's speed, the wind's drift allowed for over `range`,
// and moves; the route waits.
void WaitForPlayer(FormationItem* leader, const Pace& pace, int32_t range);
// An aircraft keeping station moves for its player this tick, out of its
// slot (true): one of the player's squadron nearer the player's aircraft
// flown by hand than any slot lies turns away from it, below or above it,
// as fast as it flies; the leader of the player's element waits for a
// player far behind as its group leader does (`ElementPace`).
bool MovesForPlayer(Aircraft* aircraft);
// The aircraft keeps its slot by the player's aircraft, flown by hand in
// the air (its leader, or, leading a flight, its group leader, is the
// player): it keeps station on it whatever the player's movecode and
// route point. Kept only on a leader (or a group leader) of its own
// movecode and point, the player's wingmen flew off along their route,
// 500-800 m from their slots, whenever the squadron's leader went for an
// enemy: a player leading its flight keeps the take-off's movecode after
// a ground start.
bool KeepsStationOnPlayer(const Aircraft* aircraft);
// A leader of the player's squadron, on its route or going for an enemy,
// moves clear of the player's aircraft flown by hand this tick (true),
// while the player keeps a slot: nearer than any slot lies, it holds its
// heading and passes below or above it.
bool LeaderKeepsClearOfPlayer(Aircraft* leader);
// The leader of the player's flight climbing out from its field at
// `climb` (the take-off's `wanted` speed, on the heading `way`): with the
// player far behind it turns to the heading the pace gives, the climb
// stands, and it waits for the player (true); otherwise it climbs at the
// player's pace (`ClimbAtPace`).
bool LeaderClimbsForPlayer(Aircraft* leader, int32_t wanted, uint16_t way, SpeedPitch& climb);
// The leader of the player's element climbing out at `climb`: the player's
// pace, as its group leader keeps it; true while the player is far behind
// and its group leader waits for it.
bool ElementClimbsForPlayer(const FormationItem* leader, int32_t wanted, uint16_t way, SpeedPitch& climb);
// An aircraft of the player's squadron at rest, the player's aircraft
// standing on its field at rest (a ground start before the throttle opens):
// the flight waits for it there, so that the player takes off with it; one
// already rolling goes on.
bool WaitsForPlayer(const Aircraft* aircraft);
// The player's aircraft off the ground has left its field (its flight
// stops waiting there) only faster than its landing speed: settling onto
// the field at rest is not flying.
bool LeavesField(const Aircraft* player);
// The player's route (its flight's, in a slot) leads to its last point, or
// home, and the player is within `within` of that point's reach: its
// arrival there is near.
bool NearsRouteEnd(const Aircraft* player, int32_t within);
// The member of a formation that reaches the point is told of it: the
// player, on its own route point or in a slot of its flight (whose own
// point stays where the route began while the flight model flies it), when
// the point is announced.
bool HearsOfPoint(const FormationItem* member, const Waypoint* point);
// The player's own route check, each tick while the player flies: the
// triggers its arrival with its flight fires, its route point reached (its
// attack's target hit, the point is done with), its fight or interception
// ended, and the steering hint left standing.
void PlayerRouteCheck(Aircraft* aircraft);
