// The world position of a route point.
#include "movecode/automove.h"

#include <algorithm>
#include <vector>

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/codes.h"
#include "ai/msgai.h"
#include "H/wrap.h"
#include "bfields/persons.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/maths.h"
#include "3d/3dcom.h"
#include "bfields/itemtype.h"
#include "general/frametim.h"
#include "hardware/miles.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/manoeuvr.h"
#include "movecode/aicombat.h"
#include "movecode/escort.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"
#include "text/textref.h"


namespace {

// A point without a position. Met while a battlefield file is read, the
// file is named; in flight the line stands alone.
[[noreturn]] void NoPosition(const char* what) {
    if (g_FileManager.fileInHand != kNoFile) RefuseDataFile(kAutomoveLocation, kNoWaypointLine, what);
    FatalLine(kAutomoveLocation, kNoWaypointLine);
}

// A reference still waiting for its item (the loader's marker) has no
// position to give: the point has none either.
Waypoint* ReferencePoint(Waypoint* wp) {
    Item* ref = wp->reference;
    if (ref == kUnresolvedLink) NoPosition("a route point is relative to an item that is not loaded");
    return ref != nullptr && ref->TypeCode() == item_type::kWaypoint ? static_cast<Waypoint*>(ref) : nullptr;
}

// A point without a reference: a height below 1 is a height above the
// ground, stored back once the ground is known (not 0).
void AbsolutePosition(Waypoint* wp, int32_t* x, int32_t* y, int32_t* z) {
    if (wp->y < 1) {
        int32_t ground = GroundAltitude::AltitudeAt(wp->x, wp->y, wp->z);
        int32_t above = wrap::Sub32(ground, wp->y);
        if (ground != 0) wp->y = above;
        *y = above;
    } else {
        *y = wp->y;
    }
    *x = wp->x;
    *z = wp->z;
}

}  // namespace

void WaypointPosition(Waypoint* waypoint, int32_t* x, int32_t* y, int32_t* z) {
    if (waypoint == nullptr) NoPosition("a route point is missing");
    // The chain of points each relative to the next, walked without
    // recursion; a longer chain than any route holds is a cycle.
    Waypoint* chain[kMaxWaypointChain];
    int n = 0;
    for (Waypoint* wp = waypoint; wp != nullptr; wp = ReferencePoint(wp)) {
        if (n == kMaxWaypointChain) NoPosition("its route points are relative to each other in a circle");
        chain[n++] = wp;
    }
    Waypoint* last = chain[n - 1];
    int32_t px = 0, py = 0, pz = 0;
    if (last->reference != nullptr) {
        Item* ref = last->reference;
        if (ref->y == 0 && last->y < 0) {
            ref->y = GroundAltitude::AltitudeAt(ref->x, ref->y, ref->z);
            last->y = wrap::Neg32(last->y);
        }
        px = wrap::Add32(ref->x, last->x);
        py = wrap::Add32(ref->y, last->y);
        pz = wrap::Add32(ref->z, last->z);
    } else {
        AbsolutePosition(last, &px, &py, &pz);
    }
    for (int i = n - 2; i >= 0; --i) {
        Waypoint* wp = chain[i];
        if (py == 0 && wp->y < 0) wp->y = wrap::Neg32(wp->y);  // reference on flat ground
        px = wrap::Add32(px, wp->x);
        py = wrap::Add32(py, wp->y);
        pz = wrap::Add32(pz, wp->z);
    }
    *x = px;
    *y = py;
    *z = pz;
}

Steering RangeAndBearing(const Item* item, int32_t x, int32_t y, int32_t z) {
    RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(x, item->x), wrap::Sub32(y, item->y), wrap::Sub32(z, item->z));
    Steering s;
    s.targetX = x, s.targetY = y, s.targetZ = z;
    s.range = r.range;
    s.heading = r.heading;
    s.pitch = r.pitch;
    return s;
}

// --- Route following ------------------------------------------------------------------

namespace {

inline constexpr int32_t kAboveHome = 80000;
// The arrival radius of the point above the home an aircraft with no route
// point left steers for.
inline constexpr int32_t kAboveHomeRadius = 160000;
inline constexpr int32_t kHoldReserve = 360000;
inline constexpr int32_t kAttackReserve = 180000;
inline constexpr uint16_t kActionNames = 0x2900;
inline constexpr uint16_t kNoName = 579;
inline constexpr uint8_t kRouteReportClass = 2;       // "Report: " and a route point's name
inline constexpr uint16_t kAttackGivenUpText = 0x2ADE;
inline constexpr uint16_t kNumberedPointText = 0x1710;   // "route point 1", ...
inline constexpr int kNumberedPoints = 16;
// The names list 2900 gives many points of a route alike, by their kind:
// "Patrol point" (actions 6 and 7) and "Target" (actions 8-13).
inline constexpr uint16_t kPatrolPointName = 0x2AFE;
inline constexpr uint16_t kTargetName = 0x2AFF;
// A route's targets, when it has more than one, by their order along it:
// "the first target" ... "the fourth target".
inline constexpr uint16_t kOrderedTargetText = 0x1780;
inline constexpr int kOrderedTargets = 4;
using movecode::kStopped;
using movecode::kRoute;
using movecode::kTransit;
using movecode::kKeeping;
using movecode::kBombing;
using movecode::kGunAttack;
using movecode::kEscort;
using movecode::kLanding;
using movecode::kAirCombat;
inline constexpr int kMinAmmunition = 20;
inline constexpr int kAmmoA = 9;   // the launcher slot's two ammunition counts
inline constexpr int kAmmoB = 11;
inline constexpr int32_t kTurnPerTick = 163;
inline constexpr int32_t kTransitLead = 100000;
inline constexpr int32_t kMaxDelay = 3000;

using wrap::Abs;

// Speed (the pace, or with none the route's speed), heading and pitch
// towards the steering record; true when all three are on target.
bool SteerAt(FormationItem* item, Steering& s, int32_t pace = 0) {
    bool speed = pace > 0 ? SpeedControl(item, pace) : RouteSpeed(item);
    bool heading = SteerHeading(item, s);
    bool pitch = SteerPitch(item, s.pitch);
    return speed && heading && pitch;
}

}  // namespace

Item* HomeItem(const FormationItem* item) {
    if (item->TypeCode() != item_type::kAircraft) return nullptr;
    return static_cast<const Aircraft*>(item)->reference;
}

bool RoutePointTarget(const FormationItem* item, const Waypoint* wp, RouteTarget* t) {
    int32_t x, y, z;
    if (wp != nullptr) {
        x = wp->x, y = wp->y, z = wp->z;
        t->rangeValue = wp->rangeValue;
        const Item* ref = wp->reference;
        const Aircraft* a =
            item->TypeCode() == item_type::kAircraft ? static_cast<const Aircraft*>(item) : nullptr;
        if (ref == nullptr && a != nullptr && a->groupReference != nullptr) {
            ref = a->groupReference;
            if (ref->TypeCode() == item_type::kWaypoint && static_cast<const Waypoint*>(ref)->reference != nullptr)
                ref = static_cast<const Waypoint*>(ref)->reference;
        }
        if (ref != nullptr && ref != kUnresolvedLink) {
            x = wrap::Add32(x, ref->x);
            y = wrap::Add32(y, ref->y);
            z = wrap::Add32(z, ref->z);
        }
    } else {
        const Item* home = HomeItem(item);
        if (home == nullptr) return false;
        x = home->x, y = wrap::Add32(home->y, kAboveHome), z = home->z;
        t->rangeValue = kAboveHomeRadius;
    }
    if (y <= 0) y = wrap::Sub32(GroundAltitude::AltitudeAt(x, y, z), y);
    t->x = x, t->y = y, t->z = z;
    return true;
}

std::optional<Steering> WaypointTarget(const FormationItem* item) {
    RouteTarget t;
    if (!RoutePointTarget(item, item->waypoint, &t)) return std::nullopt;
    Steering s = RangeAndBearing(item, t.x, t.y, t.z);
    s.rangeValue = t.rangeValue;
    return s;
}

void AdvanceWaypoint(MobileItem* item) {
    if (item->waypoint != nullptr && item->waypoint->next != nullptr) item->waypoint = item->waypoint->next;
}

bool LowFuel(const Aircraft* a, int32_t reserve) {
    const Item* home = a->reference;
    if (home == nullptr) return false;
    RangeAngles r = Maths::RangeHeadingPitch(wrap::Sub32(home->x, a->x), wrap::Sub32(home->y, a->y),
                                             wrap::Sub32(home->z, a->z));
    int32_t cruise = std::max<int32_t>(a->itemType->cruiseSpeed, 1);
    int64_t need = (int64_t{reserve} + int64_t{r.range} * 10 / cruise) * a->itemType->rangeFuelFactor;
    return a->fuel < need;
}

// A kind without a name of its own has the list's empty entry ("none"),
// as a UID without a name has: no name either (printing it would fail).
uint16_t WaypointName(const Waypoint* wp) {
    uint16_t text = 0;
    if (g_TextManager != nullptr) {
        if (wp->action != 0)
            text = g_TextManager->ListRef(kActionNames, wp->action);
        else if (wp->reference != nullptr && wp->reference != kUnresolvedLink)
            text = g_TextManager->UidRef(wp->reference->Uid());
    }
    return text != 0 && text != kNoText ? text : kNoName;
}

int32_t ClimbAngleFor(const FormationItem* item, int32_t speed) {
    const ItemType& t = *item->itemType;
    const int32_t spare = int32_t{t.maxSpeed} - t.climbSpeed;
    if (spare <= 0) return t.climbAngle;
    return std::clamp(int32_t{t.climbAngle} * (int32_t{t.maxSpeed} - speed) / spare, 0, int32_t{t.climbAngle});
}

namespace {

// Aims the item along the route: the pitch kept within the type's climb
// angle (at a pace, within the climb that keeps it, or level while the
// player comes up, coming down to a player whose power is cut; no descent
// while the player comes down) and, far out, a climb taken at that angle.
// The range measured.
int32_t AimAtRoute(FormationItem* item, const Pace& pace, Steering& s) {
    int32_t range = s.range;
    const int32_t angle = PaceClimb(item, pace);
    int32_t pitch = static_cast<int16_t>(s.pitch);
    if (pace.descent < 0) {
        s.pitch = wrap::U16(std::min(pitch, pace.descent));
        range += Abs(wrap::Sub32(item->y, s.targetY));
    } else if (pace.holdsHeight && pitch < 0) {
        s.pitch = 0;
        range += Abs(wrap::Sub32(item->y, s.targetY));
    } else if (pitch > angle) {
        s.pitch = wrap::U16(angle);
        range += Abs(wrap::Sub32(item->y, s.targetY));
    } else if (range > kNauticalMile && pitch > 0 && pitch < angle) {
        s.pitch = wrap::U16(angle);
    }
    return range;
}

// No route point and no home item: fly on level as it heads.
void FlyLevel(FormationItem* item) {
    Steering s;
    s.heading = item->heading;
    SteerAt(item, s);
    VelocityFromPath(item);
}

void RouteStep(FormationItem* item) {
    if (item->waypoint == nullptr && item->TypeCode() != item_type::kAircraft) return;  // a ground item stays
    if (item->TypeCode() == item_type::kAircraft && LeaderKeepsClearOfPlayer(static_cast<Aircraft*>(item))) return;
    bool waiting = item->thinkDelay > 2;
    ThinkDelayTick(item);
    if (!waiting) {
        std::optional<Steering> steering = WaypointTarget(item);
        if (!steering) {
            FlyLevel(item);
        } else {
            Steering& s = *steering;
            // A flight with the player in a slot goes at the player's pace,
            // looked at every tick.
            const int32_t wanted = item->waypoint != nullptr && item->waypoint->desiredSpeed != 0
                                       ? item->waypoint->desiredSpeed
                                       : item->itemType->cruiseSpeed;
            const Pace pace = PlayerPace(item, wanted, s.heading);
            if (pace.waits) {
                WaitForPlayer(item, pace, s.range);
                // Waiting, it goes on from a route point it passes, as on
                // its way (not from its landing point or its route's end,
                // over which it waits for the player): held at a point it
                // had come to, its whole route came half a minute late.
                const Waypoint* w = item->waypoint;
                if (w != nullptr && w->action != wpaction::kLand && w->action != wpaction::kEndOfRoute &&
                    Arrived(item, s))
                    ArriveAtWaypoint(item);
                return;
            }
            int32_t range = AimAtRoute(item, pace, s);
            bool on = SteerAt(item, s, pace.speed);
            BankAtPace(item, pace);
            VelocityFromPath(item);
            if (on && !pace.forPlayer && range > kNauticalMile && range > s.rangeValue) {
                range -= s.rangeValue;
                SetThinkDelay(item, range >= kFiveMiles ? 2000 : range < kTwoMiles ? 500 : 3000);
            } else if (Arrived(item, s) || PassesUnderPoint(item, pace, s.targetX, s.targetZ, s.rangeValue) ||
                       PassesOverPoint(item, pace, item->waypoint, s.targetX, s.targetY, s.targetZ, s.rangeValue)) {
                ArriveAtWaypoint(item);
            }
        }
    }
    MoveItem(item);
    AfterMove(item);
}

}  // namespace

void FollowRoute(MobileItem* m) {
    auto* item = static_cast<FormationItem*>(m);
    Aircraft* a = AsAircraftItem(m);
    if (a != nullptr) {
        auto same = [a](const FormationItem* o) {
            return o != nullptr && static_cast<const MobileItem*>(o)->Movecode() == a->Movecode() &&
                   o->waypoint == a->waypoint;
        };
        bool joins = same(a->formationLeader) || same(a->leader) || a->Movecode() == kKeeping ||
                     KeepsStationOnPlayer(a);
        // Formation keeping without anyone to keep station on follows the route.
        if (joins && (a->leader != nullptr || a->formationLeader != nullptr)) {
            FormationKeeping(a);
            return;
        }
    } else if (m->Movecode() == kKeeping && item->leader != nullptr && item->TypeCode() == item_type::kGroundItem) {
        GroundKeeping(static_cast<GroundItem*>(m));
        return;
    }
    RouteStep(item);
}

void LevelTransit(MobileItem* m) {
    auto* item = static_cast<FormationItem*>(m);
    bool due = ThinkDelayTick(item) == 0;
    std::optional<Steering> s;
    if ((item->roll != 0 || due) && (s = WaypointTarget(item))) {
        item->roll = 0;
        bool speed = RouteSpeed(item);
        int16_t e = static_cast<int16_t>(s->heading - item->heading);
        bool heading = Abs(e) <= kTurnPerTick;
        item->heading = heading ? s->heading : wrap::Add16(item->heading, e > 0 ? kTurnPerTick : -kTurnPerTick);
        bool pitch = SteerPitch(item, s->pitch);
        VelocityFromPath(item);
        if (item->speed < 1) item->speed = 1;
        int32_t d = std::min((s->range - kTransitLead) / item->speed / 10, kMaxDelay);
        if (speed && heading && pitch && d > 0) SetThinkDelay(item, d);
    }
    MoveItem(item);
    AfterMove(item);
}

namespace {
// The player hears that a target is ahead only when its own flight goes for
// it, so that the hint leads there: another flight's target is none of its.
bool PlayersTarget(const Item* reference) {
    const Aircraft* p = g_FlightModel.player;
    return p == nullptr || FlightAttackTarget(p) == reference;
}

inline constexpr uint8_t kTargetAheadClass = 7;
inline constexpr uint16_t kTargetAheadText = 562;
// "The first target is ahead" ... "The fourth target is ahead", for a
// target its report tells by its order ("the first target" ...).
inline constexpr uint16_t kOrderedTargetAheadText = 0x1784;

bool TargetAheadWords(uint16_t text) {
    return text == kTargetAheadText ||
           (text >= kOrderedTargetAheadText && text < kOrderedTargetAheadText + kOrderedTargets);
}

// The player is still led to the target: it stands, its flight's route
// goes for it, and the player has neither given the attack up (led back
// to its place with the target behind it) nor been sent at an enemy.
bool LedToTarget(const Aircraft* p, const Item* target) {
    const SteeringHint& hint = g_BattleField.steering;
    const bool givenUp =
        hint.attack == target && (hint.kind == SteeringHint::kPlace || hint.kind == SteeringHint::kFlight);
    return FlightAttackTarget(p) == target && !givenUp && hint.kind != SteeringHint::kTarget;
}
}  // namespace

// "The target is ahead" stood on the row until other words of its kind
// came, over a target long down or left behind.
void WithdrawTargetAhead(const Aircraft* p) {
    for (const MessageSlot& m : g_BattleField.messages) {
        if (m.messageClass != kTargetAheadClass) continue;
        if (TargetAheadWords(m.text) && !LedToTarget(p, m.subject)) g_BattleField.RemoveMessages(kTargetAheadClass);
        return;
    }
}

void ArriveAtWaypoint(FormationItem* item) {
    if (FiresRouteTriggers(item, item->waypoint))
        g_BattleField.RunTriggers(g_MovementLists.currentGrid, item->waypoint, item);
    Waypoint* wp = item->waypoint;
    const bool accelerated = g_FrameTimer.accelerateFlag != 0;
    ApplyWaypointAction(item, item->Movecode(), wp, wp != nullptr ? wp->action : wpaction::kLand);
    Waypoint* now = item->waypoint;
    if (OfPlayerFlight(item) && now != nullptr && now->reference != nullptr && now->reference != kUnresolvedLink) {
        uint8_t act = now->action;
        // Told once in the flight's pass, and again as the reason when the
        // attack's start ends time acceleration.
        const bool accelerationEnds = accelerated && g_FrameTimer.accelerateFlag == 0;
        if ((act == 8 || (act >= 10 && act <= 13)) && PlayersTarget(now->reference) &&
            (g_BattleField.FirstTelling(now, kTargetAheadText) || accelerationEnds)) {
            g_BattleField.PostMessage(kTargetAheadClass, TargetAheadText(now), now->reference);
            g_SoundManager.PlayTune(0x731B, 127, 500);
        }
    }
}

namespace {

bool Launches(const FormationItem* item) {
    StateView v{item->animData, AnimBlockSize(item->animData)};
    if ((v.U8(0) & anim::kLauncherCountMask) == 0) return false;
    return v.U16(anim::kFirstSlot + kAmmoA) + v.U16(anim::kFirstSlot + kAmmoB) >= kMinAmmunition;
}

// Forward along the route to the first point of action 5 and past it;
// false, and the item where it was, when the route has none ahead.
bool SkipToAttackEnd(FormationItem* item) {
    int steps = 0;
    for (Waypoint* wp = item->waypoint; wp != nullptr && steps++ < kMaxWalk; wp = wp->next) {
        if (wp->action == wpaction::kAttackEnd) {
            item->waypoint = wp->next != nullptr ? wp->next : wp;
            return true;
        }
    }
    return false;
}

// An attack cannot go on, as the start of an attack run finds: the first
// launcher nearly empty, the fuel short of the way home, or the aircraft
// badly damaged.
bool CannotAttack(FormationItem* item) {
    Aircraft* a = AsAircraftItem(item);
    return !Launches(item) || (a != nullptr && (LowFuel(a, kAttackReserve) || BadlyDamaged(a)));
}

// The attack's time is over: the point after the item's has a time, and it
// has passed.
bool AttackTimeOver(const FormationItem* item) {
    const Waypoint* next = item->waypoint->next;
    return next != nullptr && next->time != 0 && static_cast<int32_t>(g_FrameTimer.totalTicks) >= next->time;
}

uint8_t RepeatAttack(FormationItem* item) {
    if (AttackTimeOver(item)) {
        AdvanceWaypoint(item);
        return 0;
    }
    Aircraft* a = AsAircraftItem(item);
    if (a != nullptr && (LowFuel(a, kAttackReserve) || BadlyDamaged(a))) {
        AdvanceWaypoint(item);
        return 0;
    }
    if (Launches(item)) {
        int steps = 0;
        for (Waypoint* wp = item->waypoint->previous; wp != nullptr && steps++ < kMaxWalk; wp = wp->previous) {
            if (wp->action == 4 || wp->action == wpaction::kAttackEnd) {
                item->waypoint = wp;
                return wpaction::kAttackEnd;
            }
        }
        AdvanceWaypoint(item);
        return wpaction::kAttackEnd;
    }
    AdvanceWaypoint(item);
    return 0;
}

uint8_t CheckAttackRun(FormationItem* item) {
    if (CannotAttack(item)) {
        SkipToAttackEnd(item);
        return wpaction::kSkipAttack;
    }
    AdvanceWaypoint(item);
    return wpaction::kRunStart;
}

void WaitForReference(FormationItem* item) {
    Item* ref = item->waypoint->reference;
    if (ref == nullptr || ref == kUnresolvedLink || ref->Destroyed()) {
        AdvanceWaypoint(item);
        return;
    }
    uint8_t code = item->Movecode();
    if (code == kTransit || code == 5)
        SetThinkDelay(item, 2000);
    else if (item->waypoint->previous != nullptr)
        item->waypoint = item->waypoint->previous;
}

void Disengage(Aircraft* a, uint8_t attack) {
    if (a->Movecode() == attack) {
        a->SetMovecode(kRoute);
        a->target = nullptr;
    }
}

// True when the attack is given up: the members after the item skip it too.
bool StartAttack(Aircraft* item, uint8_t attack) {
    Item* target = item->waypoint->reference;
    if (target == nullptr || target == kUnresolvedLink) {
        AdvanceWaypoint(item);
        return false;
    }
    Aircraft* l = AsAircraftItem(item->leader);
    if (l == nullptr) l = item;
    Aircraft* f = l->formationPosition != 0 && l->formationLeader != nullptr ? l->formationLeader : l;
    Aircraft* fl = f->formationLeader;
    bool damaged = target->Destroyed() || target->RepairCount() != 0;
    if (fl != nullptr && fl->waypoint != item->waypoint) {
        if (item == g_FlightModel.player && item->Movecode() != attack) {
            int t = damaged ? 0 : 1;
            g_SoundManager.PlayTune(0x7319 + t, 127, 500);
            g_BattleField.PostMessage(7, t != 0 ? 560 : 563, target);
        }
        AdvanceWaypoint(item);
        Disengage(item, attack);
        return false;
    }
    if (fl != nullptr) {
        if (item == g_FlightModel.player) g_BattleField.PostMessage(7, 526, target);
        if (item->formationPosition == 0) SetThinkDelay(item, item->vy < 0 ? 1000 : 18000);
        return false;
    }
    if (damaged) {
        AdvanceWaypoint(item);
        Disengage(item, attack);
        return false;
    }
    // An attack that cannot go on, or whose time is over (as an attack
    // pass's), is given up where the route says how: on past its next end
    // of an attack. A route without one keeps the attack.
    if ((CannotAttack(item) || AttackTimeOver(item)) && SkipToAttackEnd(item)) {
        Disengage(item, attack);
        return true;
    }
    item->SetMovecode(attack);
    if (OfPlayerFlight(l)) {
        g_FrameTimer.SetAccelerate(0);
        g_FlightModel.SetMode(FlightModel::kManual);
    }
    return false;
}

void Jump(FormationItem* item);

// One member: the action of the table; the action passed on to the
// members after it.
uint8_t ApplyOne(FormationItem* item, uint8_t action) {
    Aircraft* a = AsAircraftItem(item);
    if (item->waypoint == nullptr && action != wpaction::kLand) return action;
    switch (action) {
    case 0: case 1: case 2: case 4: case 18: case 19: AdvanceWaypoint(item); break;
    case wpaction::kEndOfRoute:
        item->waypoint = nullptr;
        if (a == nullptr) break;  // a ground item stops at the route's end
        if (OfPlayerFlight(a)) {
            g_FrameTimer.SetAccelerate(0);
            g_FlightModel.SetMode(FlightModel::kManual);
        }
        if (a->formationPosition == 0) a->formationLeader = nullptr;
        break;
    case wpaction::kAttackEnd: return RepeatAttack(item);
    case wpaction::kHold: case wpaction::kHold2:
        if (a != nullptr && (LowFuel(a, kHoldReserve) || BadlyDamaged(a))) AdvanceWaypoint(item);
        break;
    case 8: case 9: case 11:
        if (a == nullptr) AdvanceWaypoint(item);
        else if (StartAttack(a, kBombing)) return wpaction::kSkipAttack;
        break;
    case 10: case 12: case 13:
        if (a == nullptr) AdvanceWaypoint(item);
        else if (StartAttack(a, kGunAttack)) return wpaction::kSkipAttack;
        break;
    case wpaction::kRunStart: return CheckAttackRun(item);
    case wpaction::kWait: WaitForReference(item); break;
    case wpaction::kFirstOnly: AdvanceWaypoint(item); return wpaction::kNothing;
    case 17: case 20: item->SetMovecode(kStopped); break;
    case wpaction::kJump: Jump(item); break;
    case wpaction::kSkipAttack: SkipToAttackEnd(item); break;
    case wpaction::kLand:
        if (a != nullptr) item->SetMovecode(kLanding);
        else AdvanceWaypoint(item);
        break;
    default: break;
    }
    return action;
}

// The points after a mission's goal (patrol over, targets hit, escort over
// our lines or lost): the player is led back from its attack there.
bool GoalPoint(uint8_t action) { return action == 2 || action == 4 || action == 18 || action == 19; }

}  // namespace

bool IsAttack(uint8_t action) { return action >= 8 && action <= 13; }

bool PastGoal(const Waypoint* point) {
    int steps = 0;
    for (const Waypoint* w = point != nullptr ? point->previous : nullptr; w != nullptr && steps < kMaxWaypointChain;
         w = w->previous, ++steps)
        if (GoalPoint(w->action)) return true;
    return false;
}

bool GoalOverTarget(const Waypoint* w, const Item* target) {
    return w != nullptr && w->reference == target && w->next != nullptr && !PastGoal(w) && PastGoal(w->next);
}

// Only an arrival moved a leader past its attack point: held in a chase or
// a fight after its target was down, the squadron's leader kept the
// attack's point for minutes, so its flight never went home, and the
// player in its slot was drawn on after it, climbing away. The point
// itself is not reported: the target's fall was.
void MoveOnPastDownTarget(Aircraft* a) {
    const Aircraft* p = g_FlightModel.player;
    if (a == p || a->leader != nullptr || a->formationLeader != nullptr || !OfPlayerFlight(a)) return;
    const Item* t = AttackTargetOf(a->waypoint);
    if (t == nullptr || !TargetHit(t)) return;
    if (p != nullptr && !p->Destroyed() && AttackTargetOf(p->waypoint) == t) return;
    g_BattleField.FirstTelling(a->waypoint, ReportedName(a->waypoint));
    ArriveAtWaypoint(a);
    if (GoalOverTarget(a->waypoint, t)) ArriveAtWaypoint(a);
}

bool NumberedPoint(uint16_t words) { return words >= kNumberedPointText && words < kNumberedPointText + kNumberedPoints; }

bool ReportedWhereItLies(uint16_t words) {
    return NumberedPoint(words) || words == kPatrolPointName || words == kTargetName ||
           (words >= kOrderedTargetText && words < kOrderedTargetText + kOrderedTargets);
}

namespace {
// A target point on a route of more than one: its order among them, the
// route walked from its first point to its end or to a point it comes
// back to. A point on a loop has no first point to count from: it keeps
// its kind's name.
uint16_t OrderedTarget(const Waypoint* wp) {
    const Waypoint* first = wp;
    for (int steps = 0; first->previous != nullptr; first = first->previous)
        if (first->previous == wp || ++steps >= kMaxWalk) return kTargetName;
    std::vector<const Waypoint*> walked;
    int targets = 0, order = -1;
    for (const Waypoint* w = first; w != nullptr && walked.size() < kMaxWalk; w = w->next) {
        if (std::find(walked.begin(), walked.end(), w) != walked.end()) break;
        walked.push_back(w);
        if (WaypointName(w) == kTargetName) {
            if (w == wp) order = targets;
            ++targets;
        }
    }
    if (targets < 2 || order < 0 || order >= kOrderedTargets) return kTargetName;
    return static_cast<uint16_t>(kOrderedTargetText + order);
}
}  // namespace

uint16_t TargetAheadText(const Waypoint* wp) {
    const uint16_t name = ReportedName(wp);
    if (name < kOrderedTargetText || name >= kOrderedTargetText + kOrderedTargets) return kTargetAheadText;
    return static_cast<uint16_t>(kOrderedTargetAheadText + (name - kOrderedTargetText));
}

uint16_t ReportedName(const Waypoint* wp) {
    const uint16_t name = WaypointName(wp);
    if (name == kTargetName) return OrderedTarget(wp);
    if (name != kNoName) return name;
    int place = 0;
    for (const Waypoint* w = wp->previous; w != nullptr && place < kNumberedPoints; w = w->previous) ++place;
    return place < kNumberedPoints ? static_cast<uint16_t>(kNumberedPointText + place) : name;
}

namespace {

// Action 21: on to the next point, placed there, and arrived there at once;
// a chain of jumps stops at a point already passed in this arrival.
void Jump(FormationItem* item) {
    std::vector<Waypoint*> passed;
    for (;;) {
        Waypoint* from = item->waypoint;
        passed.push_back(from);
        AdvanceWaypoint(item);
        Waypoint* wp = item->waypoint;
        if (wp == from) break;  // the route ends here
        int32_t x, y, z;
        WaypointPosition(wp, &x, &y, &z);
        item->x = x, item->y = y, item->z = z;
        item->SetMoved(true);
        if (wp->desiredSpeed != 0) item->speed = wp->desiredSpeed;
        if (wp->action != wpaction::kJump) {
            ArriveAtWaypoint(item);
            break;
        }
        if (FiresRouteTriggers(item, wp)) g_BattleField.RunTriggers(g_MovementLists.currentGrid, wp, item);
        if (std::find(passed.begin(), passed.end(), wp) != passed.end()) break;
    }
    if (const std::optional<Steering> s = item->waypoint != nullptr ? WaypointTarget(item) : std::nullopt) {
        item->heading = s->heading;
        item->pitch = s->pitch;
        item->roll = 0;
        if (Aircraft* a = AsAircraftItem(item)) a->flightPathPitch = s->pitch;
    }
}

// The next member of a formation walk after m, or null.
FormationItem* NextMember(FormationItem* m) {
    if (m->nextWingman != nullptr) return m->nextWingman;
    if (m->TypeCode() != item_type::kAircraft) return nullptr;
    // The chain ended: the next flight of its leader.
    auto* a = static_cast<Aircraft*>(m);
    Aircraft* chainLeader = AsAircraftItem(a->leader);
    if (chainLeader == nullptr) chainLeader = a;
    return chainLeader->nextFlight;
}

}  // namespace

void ApplyWaypointAction(FormationItem* item, uint8_t movecode, Waypoint* waypoint, uint8_t action) {
    int visited = 0;
    bool givenUp = false;
    const FormationItem* told = nullptr;
    for (FormationItem* m = item; m != nullptr && visited++ < kMaxWalk; m = NextMember(m)) {
        // A player who keeps a slot hears of the point with its flight, but
        // takes the action only with the flight's movecode; it hears once
        // in the pass, from the first of the squadron to arrive.
        if (HearsOfPoint(m, waypoint) && g_BattleField.FirstTelling(waypoint, ReportedName(waypoint))) {
            int32_t x, y, z;
            WaypointPosition(waypoint, &x, &y, &z);
            const uint16_t name = ReportedName(waypoint);
            g_BattleField.PostMessageAt(kRouteReportClass, name, x, y, z);
            if (ReportedWhereItLies(name)) g_BattleField.LogReportAt(name, x, z);
            else g_BattleField.LogReport(name);
            if (GoalPoint(waypoint->action)) LeadBackFromAttack(&g_BattleField.steering);
        }
        if (m->Movecode() != movecode || m->waypoint != waypoint) continue;
        const uint8_t passed = ApplyOne(m, action);
        // Sent back along its route for another pass, the player's flight
        // comes to its points anew.
        if (action == wpaction::kAttackEnd && passed == wpaction::kAttackEnd && FliesWithPlayer(m))
            g_BattleField.ForgetTold();
        givenUp = givenUp || (IsAttack(action) && passed == wpaction::kSkipAttack);
        if (givenUp && passed == wpaction::kSkipAttack && FliesWithPlayer(m)) told = m;
        action = passed;
    }
    // An attack given up: a player who flies with one that gave it up hears
    // of it as of a route point reached, after the point itself.
    if (told != nullptr && g_BattleField.FirstTelling(told->waypoint, kAttackGivenUpText)) {
        int32_t x, y, z;
        WaypointPosition(told->waypoint, &x, &y, &z);
        g_BattleField.PostMessageAt(kRouteReportClass, kAttackGivenUpText, x, y, z);
        g_BattleField.LogReport(kAttackGivenUpText);
    }
}
