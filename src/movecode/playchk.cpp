// The player's own route check while the player flies: the point its
// flight, its fight or its interception measures against, its arrival
// there, and the steering hint it leaves standing.
#include "movecode/playrout.h"

#include <optional>

#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "ai/msgai.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "movecode/aicombat.h"
#include "movecode/automove.h"
#include "movecode/formkeep.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"

namespace {

using namespace movecode;

inline constexpr int32_t kTargetRadius = 50000;
inline constexpr int32_t kCombatRadius = 10000;
inline constexpr int32_t kFastTransit = 300;
inline constexpr uint8_t kOrderClass = 8;
inline constexpr uint16_t kGoingHomeText = 550;
inline constexpr uint16_t kLeavingText = 937;

Aircraft* AircraftItem(Item* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

void PointAt(Steering& s, int32_t x, int32_t y, int32_t z) { s.targetX = x, s.targetY = y, s.targetZ = z; }

// A player in a slot after an enemy that is not after it is told in words
// of its own that it gets away and is led back to its place ("Enemy out of
// reach: no attack" is the refusal of an attack never begun); a player who
// leads its flight, intercepting one, is told so and led on along its
// route. Either once, at the end of a half minute of the chase, the enemy
// lies beyond where a fight begins (500 m) and lay more than 600 m (2,000 ft, two minutes' climb)
// above the player throughout, or the player came no nearer than would
// bring it within 500 m in two minutes more at that pace. Held to closing
// 300 m a minute from the nearest it came, and begun afresh whenever it
// came within 500 m, a player was led for 65 s at an enemy circling
// 4,400-4,600 ft off and 2,600-3,300 ft above it, for 74 s at one it
// climbed after from 3,200 ft below, and for minutes round an enemy on
// patrol, 1,550-1,800 ft from it. A leading player's interception ended
// only within 500 m of its enemy or beyond sight: one circling 3-4 km off
// and 330 m above held it for 15 minutes, its route never going on.
inline constexpr int32_t kChaseTicks = 30 * 100 / 3;   // half a minute of world ticks
inline constexpr int32_t kPaceWindows = 4;              // two minutes more, in halves of a minute
inline constexpr uint8_t kChaseClass = 7;
inline constexpr uint16_t kGetsAwayText = 0x1740;
inline constexpr uint16_t kGetsAwayLeaderText = 0x1744;
// A player in a slot that leaves an enemy its flight no longer fights (it
// was drawn away from its flight, or its flight goes home) is told to:
// led back to its place without a word, it saw its aim change alone.
inline constexpr uint16_t kLeaveEnemyText = 0x1741;

bool GivesUpTheChase(Aircraft* a, const Aircraft* t, int32_t range) {
    BattleField::PlayerChase& c = g_BattleField.playerChase;
    const bool above = wrap::Sub32(t->y, a->y) > sight::kOutClimbed;
    if (c.enemy != t || t->target == a) {
        c.enemy = t, c.from = range, c.ticks = 0, c.above = above;
        return false;
    }
    c.above = c.above && above;
    if (++c.ticks < kChaseTicks) return false;
    const int64_t closed = int64_t{c.from} - range;
    const bool outOfReach =
        range > sight::kEngageRange && (c.above || int64_t{range} - sight::kEngageRange > closed * kPaceWindows);
    if (!outOfReach) {
        c.from = range, c.ticks = 0, c.above = above;
        return false;
    }
    c.givenUp = t;
    c.enemy = nullptr;
    g_BattleField.PostMessage(kChaseClass, KeepsSlot(a) ? kGetsAwayText : kGetsAwayLeaderText,
                              const_cast<Aircraft*>(t));
    KnownAircraftTable::Disengage(a);
    return true;
}

// The player in a slot leaves an enemy aircraft still flying that it no
// longer holds as its flight's fight: it is told so.
// It is not sent at that enemy again while the enemy stays out of its
// flight's fight: sent again by its leader's next order, it was called back
// a few seconds later, over and over.
void TellToLeave(Aircraft* a) {
    Aircraft* t = AircraftItem(a->target);
    if (KeepsSlot(a) && t != nullptr && !t->Destroyed()) {
        g_BattleField.PostMessage(kChaseClass, kLeaveEnemyText, t);
        g_BattleField.playerChase.left = t;
    }
}

// The player whose aircraft's damage cut its power is told so once, the
// moment it happens: in a slot, that its flight keeps to its pace. With
// nothing said, a player with its engine hit climbed after a place it
// could not reach for minutes, its throttle held at a fifth.
inline constexpr uint8_t kDamageClass = 8;
inline constexpr uint16_t kPaceKeptText = 0x1742;
inline constexpr uint16_t kPowerLostText = 0x1743;

void TellOfPowerCut(Aircraft* a) {
    if (g_BattleField.playerToldPowerCut || !PowerCut(a) || a->Destroyed()) return;
    g_BattleField.playerToldPowerCut = true;
    g_BattleField.PostMessage(kDamageClass, KeepsSlot(a) ? kPaceKeptText : kPowerLostText, a);
}

void LeaveEnemy(Aircraft* a) {
    TellToLeave(a);
    KnownAircraftTable::Disengage(a);
}

// A player who leads its flight (it keeps no slot), its flight going home,
// lets go an enemy it intercepts or fights as the squadron's computer
// leaders do (beyond the climbing range and after none of its formation),
// and is told so: its route goes on. It had led its flight away from home
// after an enemy kilometres off, its hint on that enemy.
inline constexpr uint16_t kGoesHomeText = 0x1745;

bool LetsItGoHome(Aircraft* a) {
    Aircraft* t = AircraftItem(a->target);
    if (t == nullptr || KeepsSlot(a) || !KnownAircraftTable::LetsItGoHome(a)) return false;
    SetManoeuvre(a, 0);
    g_BattleField.PostMessage(kChaseClass, kGoesHomeText, t);
    return true;
}

// Intercepting: the target itself; a flight leader without a target is
// back on its route, a wingman keeps its slot while its leader intercepts,
// and goes on as its leader does once the leader has done (kept
// intercepting, its route never went on).
bool InterceptCheck(Aircraft* a, bool wingman, int32_t* radius, Steering& s) {
    Item* target = a->target;
    if (target == nullptr) {
        Aircraft* leader = wingman ? AircraftItem(a->formationLeader != nullptr ? a->formationLeader : a->leader) : nullptr;
        if (leader == nullptr || leader->Destroyed()) {
            a->SetMovecode(kRoute);
            return false;
        }
        if (leader->Movecode() != kEscort) {
            a->SetMovecode(leader->Movecode());
            return false;
        }
        const SlotPoint slot = FormationSlot(a);
        PointAt(s, slot.x, slot.y, slot.z);
        *radius = 0;
        return true;
    }
    // A player in a slot sent at an enemy that is no longer in its flight's
    // fight (away from its leader, or the player drawn away from it) gives
    // it up and goes back to its place.
    if (KeepsSlot(a) && !KnownAircraftTable::HoldsItsFight(a)) {
        LeaveEnemy(a);
        return false;
    }
    if (LetsItGoHome(a)) return false;
    *radius = kTargetRadius;
    s = RangeAndBearing(a, target->x, target->y, target->z);
    // A target that got away beyond sight is given up, as a fight's target
    // beyond the break-off range: kept, it would hold the check on it, and
    // the route would never go on.
    if (s.range > sight::kSightRange) {
        KnownAircraftTable::Disengage(a);
        return false;
    }
    if (const Aircraft* t = AircraftItem(target); t != nullptr && GivesUpTheChase(a, t, s.range)) return false;
    // The player flying by hand is led to the enemy itself, never to the
    // point off it that the computer's pilots approach from: that point
    // stands on the player's own bearing to the enemy, so it ran round as
    // the player turned to it, and the hint with it.
    PointAt(s, target->x, target->y, target->z);
    return true;
}

// In air combat: a wingman follows its formation leader out of the fight
// and home; without a target a flight leader leaves the fight, or goes home
// while its formation still fights near it.
bool CombatCheck(Aircraft* a, bool wingman, int32_t* radius, Steering& s) {
    if (wingman) {
        Aircraft* leader = AircraftItem(a->formationLeader != nullptr ? a->formationLeader : a->leader);
        // The player keeps its fight while its enemy is in its flight's fight
        // (or after it), whatever its leader does meanwhile: sent back to its
        // place, it was sent at the enemy again at its next look.
        if (leader != nullptr && leader->Movecode() != kAirCombat && !KnownAircraftTable::HoldsItsFight(a)) {
            TellToLeave(a);
            a->SetMovecode(leader->Movecode());
            return false;
        }
        if (leader != nullptr && ManoeuvreOf(leader) == kGoingHome && ManoeuvreOf(a) != kGoingHome) {
            g_BattleField.PostMessage(kOrderClass, kGoingHomeText, leader);
            SetManoeuvre(a, kGoingHome);
            Aircraft* t = AircraftItem(a->target);
            if (t != nullptr && t->attacker == a) t->attacker = nullptr;
            a->target = nullptr;
        }
    }
    if (LetsItGoHome(a)) return false;
    // The player's own fight is over once its target is farther than the
    // air combat's pilots break off at: the target is dropped, as they drop
    // theirs. Kept, an enemy that got away would hold the player's check on
    // it, and the route would never go on.
    if (Aircraft* t = AircraftItem(a->target)) {
        if (RangeAndBearing(a, t->x, t->y, t->z).range > kBreakOffRange) {
            if (t->attacker == a) t->attacker = nullptr;
            a->target = nullptr;
        }
    }
    // A player who keeps no slot fights on by its own hand.
    if (Aircraft* t = AircraftItem(a->target);
        t != nullptr && KeepsSlot(a) && GivesUpTheChase(a, t, RangeAndBearing(a, t->x, t->y, t->z).range))
        return false;
    if (a->target == nullptr) {
        // A player in a slot whose enemy is gone, its leader still fighting,
        // is led to its place: with no point it had no hint row at all
        // until its leader left the fight.
        if (wingman && a->waypoint != nullptr && KeepsSlot(a)) {
            const SlotPoint slot = FormationSlot(a);
            PointAt(s, slot.x, slot.y, slot.z);
            *radius = 0;
            return true;
        }
        if (wingman) return false;
        if (FormationStillFighting(a)) {
            SetManoeuvre(a, kGoingHome);
        } else {
            g_BattleField.PostMessage(kOrderClass, kLeavingText, a);
            a->SetMovecode(kRoute);
            SetManoeuvre(a, 0);
        }
        return false;
    }
    PointAt(s, a->target->x, a->target->y, a->target->z);
    *radius = kCombatRadius;
    return true;
}

// The point the check measures against and its radius; false when the
// check ends here.
bool CheckPoint(Aircraft* a, int32_t* radius, Steering& s) {
    uint8_t code = a->Movecode();
    bool wingman = a->formationPosition != 0;
    if (code == kEscort) return InterceptCheck(a, wingman, radius, s);
    if (code == kAirCombat) return CombatCheck(a, wingman, radius, s);
    if (a->waypoint != nullptr && KeepsSlot(a)) {
        const SlotPoint slot = FormationSlot(a);
        PointAt(s, slot.x, slot.y, slot.z);
        *radius = 0;
        return true;
    }
    const std::optional<Steering> route = WaypointTarget(a);
    if (!route) return false;
    s = *route;
    *radius = wrap::Add32(s.rangeValue, kHintMargin);
    if (code == kTransit && a->speed > kFastTransit) a->SetMovecode(kRoute);
    return true;
}

// The steering hint the check leaves standing, on course too: a route point
// until it is reached, with the range that reaches it; the aircraft fought
// or intercepted, however near; for a player who keeps a slot (a wingman
// whose leader intercepts too), its place or, at its place, the way its
// flight goes. Gone within 500 m beyond the check's radius (1 km from an
// enemy intercepted), the hint left a player whose enemy drew away at that
// range with no row at all for 40 s; and a wingman's place was told as
// "the enemy".
void LeaveSteeringHint(const Aircraft* a, int32_t radius, const Steering& s) {
    const uint8_t code = a->Movecode();
    const uint8_t kind = radius == 0                           ? SteeringHint::kPlace
                         : code == kEscort || code == kAirCombat ? SteeringHint::kTarget
                                                                 : SteeringHint::kRoutePoint;
    if (kind == SteeringHint::kPlace) {
        g_BattleField.steering = SlotHint(a, g_BattleField.steering);
        return;
    }
    g_BattleField.SteerTowards(kind, s.targetX, s.targetY, s.targetZ,
                               code < kEscort ? radius : 0);
}

void PlayerCheck(Aircraft* a);

// How long the report of who brought its flight's target down stands on
// the row before the route of a player who keeps a slot goes on past the
// attack point (3 s of world ticks): the goal's report, of the same class,
// took its place in the same tick, unseen.
inline constexpr int32_t kDownReported = 3 * 100 / 3;

// Its attack's target hit (by its bombs from under the point, or by
// another's), the attack point is done with wherever the player is, in a
// fight too: the arrival there gives the route on past it. So for a
// player who keeps a slot, whoever brought its flight's target down, and
// with the goal's report over the target after it, as its flight comes to
// both at once: it had been moved on only by its flight's arrival there,
// and with its leader held in a fight over the target it never heard
// "targets hit, return home", nor let far enemies go as its flight going
// home does. The point itself is not reported to it: its target's fall
// was, and the goal's report would take its place on the row in the same
// tick, leaving it in the log alone.
void MoveOnPastTarget(Aircraft* a) {
    int32_t& down = g_BattleField.playerTargetDown;
    const Item* t = AttackTargetOf(a->waypoint);
    if (t == nullptr || !TargetHit(t)) {
        down = 0;
        return;
    }
    if (!KeepsSlot(a)) {
        ArriveAtWaypoint(a);
        return;
    }
    if (++down < kDownReported) return;
    down = 0;
    g_BattleField.FirstTelling(a->waypoint, ReportedName(a->waypoint));
    ArriveAtWaypoint(a);
    if (GoalOverTarget(a->waypoint, t)) ArriveAtWaypoint(a);
}

inline constexpr int32_t kNearTarget = 300000;   // 3 km: the hint leads to an attack's target

// The target of the attack point the player flies to by its own route
// (not in a slot), whether standing or hit; none for another point.
Item* PlayerAttackTarget(const Aircraft* a) { return KeepsSlot(a) ? nullptr : AttackTargetOf(a->waypoint); }

// Near the standing target of its attack point the hint leads to the
// target itself, however high the point over it lies: a player who comes
// down for its run (the bombs go from a few hundred metres) passes under
// the point, and a hint back to it led away from the target.
void LeadToTarget(const Aircraft* a) {
    const Item* t = a->Movecode() < kEscort ? PlayerAttackTarget(a) : nullptr;
    if (t == nullptr || TargetHit(t)) return;
    if (FlatRange(a, t->x, t->z) < kNearTarget)
        g_BattleField.SteerTowards(SteeringHint::kObjective, t->x, t->y, t->z, 0);
}

}  // namespace

void PlayerRouteCheck(Aircraft* a) {
    // A player who keeps a slot arrives with its leader (and takes its
    // actions, a landing too); its own coming fires the triggers its flight
    // left at the point it flies to.
    if (Waypoint* point = PlayerArrivalPoint(a)) g_BattleField.RunTriggers(g_MovementLists.currentGrid, point, a);
    // Its attack's target hit, the attack point is done with.
    MoveOnPastTarget(a);
    PlayerCheck(a);
    LeadToTarget(a);
    TellOfPowerCut(a);
}

namespace {

void PlayerCheck(Aircraft* a) {
    int32_t radius = 0;
    auto fighting = [a] { return a->Movecode() == kEscort || a->Movecode() == kAirCombat; };
    const bool wasFighting = fighting();
    Steering s;
    bool point = CheckPoint(a, &radius, s);
    // Out of its fight or interception just now: the route's point at once,
    // no frame without its hint.
    if (!point && wasFighting && !fighting()) point = CheckPoint(a, &radius, s);
    if (!point) {
        g_BattleField.ClearSteering();
        return;
    }
    s = RangeAndBearing(a, s.targetX, s.targetY, s.targetZ);
    if (s.range < radius) {
        if (a->Movecode() < kEscort) {
            g_BattleField.ClearSteering();
            ArriveAtWaypoint(a);
            // The hint leads on to the next point at once: no frame goes
            // without it.
            if (a->Movecode() < kEscort && CheckPoint(a, &radius, s)) {
                s = RangeAndBearing(a, s.targetX, s.targetY, s.targetZ);
                if (s.range >= radius) LeaveSteeringHint(a, radius, s);
            }
            return;
        }
        // The interception ends in the fight it was flown for; the hint
        // stays on the enemy.
        if (a->Movecode() == kEscort)
            if (Aircraft* t = AircraftItem(a->target)) KnownAircraftTable::Engage(a, t);
    }
    LeaveSteeringHint(a, radius, s);
}

}  // namespace
