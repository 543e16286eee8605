// Formation slot geometry.
#include "movecode/formkeep.h"

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/formtab.h"
#include "general/maths.h"
#include "ai/msgai.h"
#include "movecode/automove.h"
#include "movecode/manoeuvr.h"

#include <algorithm>

#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "hardware/miles.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/playrout.h"

namespace {

// d x sine, Q15, rounded.
int32_t Scale(int32_t d, int16_t sine) {
    return static_cast<int32_t>(static_cast<uint32_t>(wrap::Sar64(int64_t{d} * sine + 0x4000, 15)));
}

int32_t RandomSpread(int32_t half) {
    return static_cast<int32_t>(g_Maths.Random() % static_cast<uint32_t>(2 * half + 1)) - half;
}

}  // namespace

int FormationTypeOf(const FormationItem* unit) { return wrap::S8(unit->formationFlags << 1) >> 1; }

SlotPoint RowSlot(const AttitudeItem* r, int type, int row) {
    FormationSlotRecord rec = FormationSlotOf(FormationTableKind::Row, type, row - 1);
    uint16_t a = static_cast<uint16_t>(r->heading + rec.bearing);
    SinCosPair sc = Maths::SinCosCoarse(a);
    int32_t ds = Scale(rec.distance, sc.sin), dc = Scale(rec.distance, sc.cos);
    SlotPoint p{wrap::Add32(r->x, ds), wrap::Add32(r->y, rec.height), wrap::Add32(r->z, dc), r->heading};
    switch (type) {
    case 11:
        p.y = r->y;
        p.z = wrap::Sub32(p.z, rec.distance);
        p.heading = a;
        break;
    case 10:
        p.z = wrap::Sub32(wrap::Sub32(r->z, rec.distance), dc);
        p.heading = static_cast<uint16_t>(a - 0x8000);
        break;
    case 9:
        p.x = wrap::Add32(r->x, RandomSpread(25000));
        p.y = wrap::Add32(r->y, 900 * (row - 1));
        p.z = wrap::Add32(r->z, RandomSpread(25000));
        p.heading = static_cast<uint16_t>(3641 * (g_Maths.Random() % 32));
        break;
    default: break;
    }
    return p;
}

SlotPoint GroundFormationSlot(const FormationItem* unit) {
    int row = unit->formationPosition >> 5;
    const FormationItem* leader = unit->leader;
    // Row 0 (a ninth member: the position byte wrapped) has no record; it
    // stands on its leader.
    SlotPoint p = row == 0 ? SlotPoint{leader->x, leader->y, leader->z, leader->heading}
                           : RowSlot(leader, FormationTypeOf(unit), row);
    p.y = GroundAltitude::AltitudeAt(p.x, p.y, p.z);
    return p;
}

namespace {

inline constexpr int32_t kAboveLeader = 2000;
inline constexpr int32_t kBesideLeader = 1000;
inline constexpr int kLineUpType = 12;
inline constexpr int kRowShift = 5;
inline constexpr uint8_t kColumnMask = 31;

// A column record: the default rule relative to the formation leader.
SlotPoint ColumnSlot(const AttitudeItem* r, int type, int column) {
    FormationSlotRecord rec = FormationSlotOf(FormationTableKind::Column, type, column);
    SinCosPair sc = Maths::SinCosCoarse(static_cast<uint16_t>(r->heading + rec.bearing));
    return {wrap::Add32(r->x, Scale(rec.distance, sc.sin)), wrap::Add32(r->y, rec.height),
            wrap::Add32(r->z, Scale(rec.distance, sc.cos)), r->heading};
}

// The item a slot is measured from; a member whose link is missing stands
// by the other link, or by itself.
const AttitudeItem* Either(const AttitudeItem* first, const AttitudeItem* second, const AttitudeItem* self) {
    return first != nullptr ? first : second != nullptr ? second : self;
}

SlotPoint Slot(const Aircraft* a, int type, bool fixed) {
    const AttitudeItem* formation = Either(a->formationLeader, a->leader, a);
    SlotPoint p;
    if (a->formationPosition == 0) {
        p = {formation->x, formation->y, formation->z, formation->heading};
        if (fixed) {
            // To the right of the formation leader's heading.
            SinCosPair sc = Maths::SinCosCoarse(formation->heading);
            p.x = wrap::Add32(p.x, Scale(kBesideLeader, sc.cos));
            p.z = wrap::Sub32(p.z, Scale(kBesideLeader, sc.sin));
        } else {
            p.y = wrap::Add32(p.y, kAboveLeader);
        }
    } else if ((a->formationPosition >> kRowShift) != 0) {
        p = RowSlot(SlotReference(a), type, a->formationPosition >> kRowShift);
    } else {
        p = ColumnSlot(formation, type, a->formationPosition & kColumnMask);
    }
    return p;
}

}  // namespace

const AttitudeItem* SlotReference(const Aircraft* a) {
    return a->formationPosition != 0 && (a->formationPosition >> kRowShift) != 0
               ? Either(a->leader, a->formationLeader, a)
               : Either(a->formationLeader, a->leader, a);
}

SlotPoint FormationSlot(const Aircraft* aircraft) { return Slot(aircraft, FormationTypeOf(aircraft), false); }

SlotPoint FormationSlotFixed(const Aircraft* aircraft) { return Slot(aircraft, kLineUpType, true); }

// --- Keeping station -------------------------------------------------------------------

namespace {

inline constexpr int32_t kHardManoeuvre = 3641;
inline constexpr int32_t kWingStall = 2549;
inline constexpr int32_t kFarFromSlot = 50000;
inline constexpr int32_t kSteerRange = 5000;
inline constexpr int32_t kFlatRange = 1000;
inline constexpr int32_t kSteepBank = 10923;
using movekit::kModestBank;
inline constexpr int32_t kLockHeading = 1820;
inline constexpr int32_t kLeastSpare = 50;

using wrap::Abs;

Aircraft* AircraftOf(FormationItem* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

// What the aircraft keeps station on: its leader, or its formation leader.
Aircraft* ReferenceOf(Aircraft* a) {
    Aircraft* r = AircraftOf(a->leader);
    return r != nullptr ? r : a->formationLeader;
}

bool HardManoeuvre(const Aircraft* r) {
    return Abs(static_cast<int16_t>(r->roll)) > kHardManoeuvre || Abs(static_cast<int16_t>(r->pitch)) > kHardManoeuvre ||
           static_cast<int16_t>(r->wingAngles[0]) > kWingStall || static_cast<int16_t>(r->wingAngles[1]) > kWingStall;
}

void RequestSlowDown(FormationItem* item) {
    if (item != nullptr) item->formationFlags2 = static_cast<uint8_t>(item->formationFlags2 | kSlowDown);
}

// The leader of the player's element keeps station on its leader's heading
// as a formation pilot does: it steers for a point 300 m ahead of its
// station on that heading, turned no more than 20 degrees off it, and
// closes along it by throttle, falling back to a station behind it at
// less than its leader's speed. Steering at the station itself, it swung
// the player's place with it: at a route turn towards its side its
// station, 550 m off its leader, swept behind it and it turned away from
// the turn to fall back to it, 30-40 degrees out and back; turning in to
// a station 80 m off as its climb-out ended, it went 60 degrees out and
// back in 10 s. Not while the player is led to its flight's target: falling
// back from it there, it held the place 600-800 m off a player on its
// attack, and the flight waited for it minutes on end.
inline constexpr int32_t kStationReach = 200000;  // 2 km: farther off, it flies to its station
inline constexpr int32_t kStationLead = 30000;    // 300 m
inline constexpr int32_t kStationTurn = 3641;     // 20 degrees
inline constexpr int32_t kFallBackShare = 40;     // of the distance behind, below its leader's speed
// Beyond this far ahead of its station, the pace of a player ahead of its
// place carries the leader of the player's element no faster than its own
// leader flies. Held to the player's pace however far it was, a player at
// full throttle beside it carried it on: 88 to 760 m ahead of its station
// in 100 s on a straight leg, its group leader flying on at the route's
// speed, as the player stayed at its place. (Falling back below its
// leader's speed there instead, it took the place 400-560 m away behind a
// player as it came within reach of a station 1,700 m behind it.)
inline constexpr int32_t kPlayerCarries = 10000;   // 100 m

// Where the station lies from the aircraft, along its own heading (behind:
// less than 0) and to its right.
struct Station {
    int32_t along = 0, across = 0;
};

Station StationOf(const Aircraft* a, const SlotPoint& slot) {
    const SinCosPair h = Maths::SinCos(slot.heading);
    const int64_t dx = wrap::Sub32(slot.x, a->x), dz = wrap::Sub32(slot.z, a->z);
    return {static_cast<int32_t>((dx * h.sin + dz * h.cos) >> 15), static_cast<int32_t>((dx * h.cos - dz * h.sin) >> 15)};
}

uint16_t StationHeading(const SlotPoint& slot, const Station& st) {
    const int32_t off = static_cast<int16_t>(
        Maths::RangeHeadingPitch(st.across, 0, std::max(st.along, 0) + kStationLead).heading);
    return static_cast<uint16_t>(slot.heading + std::clamp(off, -kStationTurn, kStationTurn));
}

}  // namespace

bool FormationSpeed(Aircraft* a, const Steering& steering) {
    const Aircraft* f = a->formationLeader != nullptr ? a->formationLeader : ReferenceOf(a);
    int32_t theirs = f != nullptr ? f->speed : a->speed;
    // The spare speed: what the type reaches at its flight path above the
    // leader's speed (above the climb speed, with the climb speed added back).
    int32_t s = AttainableSpeed(a, static_cast<int16_t>(a->flightPathPitch)) - theirs;
    s = std::max(s, kLeastSpare);
    int32_t byRange = steering.range / 40;
    if (byRange <= 2) byRange = 3;
    s = std::min(s, byRange);
    // Measured at the flight path like the spare speed above: at the pitch
    // itself a slow climbing wingman's angle of attack would hold it below
    // its reference for good.
    int32_t wanted = theirs + s;
    return SpeedControl(a, ElementSpeed(a, wanted));
}

namespace {

// Along its station's heading: up to a station ahead as any wingman, back
// to one behind below its leader's speed, the slower the farther, no
// slower than its type climbs, nor than a player ahead of its place comes
// back to it (falling back past it, it took the place away behind the
// player); beyond 100 m ahead of its station, no faster than its leader:
// the player draws ahead of its place, and its group leader, which comes
// up to a player ahead of its place, brings the station up.
bool StationSpeed(Aircraft* a, const Station& st, Steering s) {
    if (st.along >= 0) {
        s.range = st.along;
        return FormationSpeed(a, s);
    }
    const Aircraft* f = a->formationLeader != nullptr ? a->formationLeader : ReferenceOf(a);
    const int32_t theirs = f != nullptr ? f->speed : a->speed;
    const int32_t slowest = std::min<int32_t>(theirs, a->itemType->climbSpeed);
    const int32_t wanted = std::max(theirs + st.along / kFallBackShare, slowest);
    const Pace pace = PlayerPaceAsWaited(a, wanted);
    if (pace.holdsBack) return SpeedControl(a, std::min(wanted, pace.speed));
    if (!pace.forPlayer || pace.waits) return SpeedControl(a, wanted);
    const int32_t carried = -st.along > kPlayerCarries ? std::min(pace.speed, theirs) : pace.speed;
    return SpeedControl(a, std::max(wanted, carried));
}

}  // namespace

void SlotSnap(Aircraft* a, const Aircraft* r, const Steering& steering) {
    int32_t pitchToSlot = static_cast<int16_t>(steering.pitch);
    a->heading = r->heading;
    a->pitch = r->pitch;
    a->roll = r->roll;
    SinCosPair p = Maths::SinCos(wrap::U16(pitchToSlot));
    a->vy = wrap::S16(Scale(a->speed, p.sin));
    a->horizontalSpeed = wrap::S16(Scale(a->speed, p.cos));
    int32_t near = std::max<int32_t>(a->speed - r->speed, kLeastSpare);
    if (steering.range < Scale(near, p.cos)) {
        a->vx = wrap::S16(wrap::Sub32(steering.targetX, a->x) * 10 / 3);
        a->vz = wrap::S16(wrap::Sub32(steering.targetZ, a->z) * 10 / 3);
    } else {
        SinCosPair h = Maths::SinCos(steering.heading);
        a->vx = wrap::S16(Scale(a->horizontalSpeed, h.sin));
        a->vz = wrap::S16(Scale(a->horizontalSpeed, h.cos));
    }
}

void LockedFormation(Aircraft* a) {
    Aircraft* r = ReferenceOf(a);
    a->pitch = r->pitch;
    a->heading = r->heading;
    a->roll = r->roll;
    a->flightPathPitch = r->flightPathPitch;
    a->angleOfAttack = r->angleOfAttack;
    a->vx = r->vx, a->vy = r->vy, a->vz = r->vz;
    a->horizontalSpeed = r->horizontalSpeed;
    a->speed = r->speed;
    a->aileron = r->aileron, a->elevator = r->elevator, a->rudderInput = r->rudderInput;
    if (a->roll == 0) {
        MoveItem(a);
    } else {
        SlotPoint p = FormationSlot(a);
        a->x = p.x, a->y = p.y, a->z = p.z;
    }
    AfterMove(a);
    a->SetMoved(true);
}

void FormationKeeping(Aircraft* a) {
    Aircraft* r = ReferenceOf(a);
    if (r == nullptr || MovesForPlayer(a)) return;
    if (!Accelerating() && HardManoeuvre(r)) a->formationFlags = static_cast<uint8_t>(a->formationFlags & ~kInPosition);
    if ((a->formationFlags & kInPosition) != 0) {
        LockedFormation(a);
        return;
    }
    // The leader of the player's element looks at its slot every tick, as
    // its group leader looks at the player: flying on for up to half a
    // minute towards where its slot had been (its group leader turning
    // meanwhile to wait for the player, or back to its route; out of a
    // fight, the delay the fight had left), it took the player's place
    // 80-130 degrees off its flight's way.
    const bool forPlayer = LooksAtPlayer(a);
    bool waiting = !forPlayer && a->thinkDelay > 2;
    ThinkDelayTick(a);
    SlotPoint slot{};  // where it steers for this tick (a scattered slot moves each call)
    if (!waiting) {
        RequestSlowDown(a->leader);
        RequestSlowDown(a->formationLeader);
        slot = FormationSlot(a);
        Steering s = RangeAndBearing(a, slot.x, slot.y, slot.z);
        // No steeper than the type can climb: above it the speed the type
        // can reach falls to nothing and the aircraft never gets there.
        int32_t angle = a->itemType->climbAngle;
        if (static_cast<int16_t>(s.pitch) > angle) s.pitch = wrap::U16(angle);
        int32_t range = s.range;
        const bool station =
            forPlayer && range <= kStationReach && g_BattleField.steering.kind != SteeringHint::kObjective;
        const Station st = StationOf(a, slot);
        bool speedOn = station ? StationSpeed(a, st, s) : FormationSpeed(a, s);
        bool pitchOn = SteerPitch(a, s.pitch);
        bool on = range > kFarFromSlot && speedOn && pitchOn;
        int32_t theirRoll = Abs(static_cast<int16_t>(r->roll));
        if (station) s.heading = StationHeading(slot, st);
        if (range > kSteerRange || theirRoll > kSteepBank) {
            on = SteerHeading(a, s) && on;
            // The leader of the player's element, towards its slot, turns
            // no harder than its group leader turns for the player.
            BankForPlayer(a);
            VelocityFromPath(a);
        } else if (range > kFlatRange || theirRoll > kModestBank) {
            TurnFlat(a, s.heading);
            a->roll = r->roll;
            VelocityFromPath(a);
        } else {
            SlotSnap(a, r, s);
        }
        if (on && !forPlayer) SetThinkDelay(a, range < kTwoMiles ? 500 : range < kFiveMiles ? 3000 : 2000);
    }
    MoveItem(a);
    AfterMove(a);
    // The arrival radius: a negative one, while slower than the reference,
    // keeps the aircraft from ever counting as in position.
    int32_t radius = a->speed - r->speed;
    if (radius >= 0 && radius < kLeastSpare) radius = kLeastSpare;
    if (!waiting) {
        // Measured from where the move left it to the slot it steered for.
        Steering s = RangeAndBearing(a, slot.x, slot.y, slot.z);
        s.rangeValue = radius;
        if (Arrived(a, s) && Abs(static_cast<int16_t>(r->heading - a->heading)) < kLockHeading)
            a->formationFlags = static_cast<uint8_t>(a->formationFlags | kInPosition);
    }
}

// --- Ground units -------------------------------------------------------------------------

namespace {

inline constexpr int32_t kGroundSnap = 1000;  // a unit this near its slot stands on it
inline constexpr int32_t kCatchUpShare = 40;  // of the range to the slot, above the leader's speed
inline constexpr int32_t kLeastCatchUp = 3;
using movekit::kWideError;

}  // namespace

void GroundKeeping(GroundItem* v) {
    const FormationItem* leader = v->leader;
    const SlotPoint slot = GroundFormationSlot(v);
    const Steering s = RangeAndBearing(v, slot.x, v->y, slot.z);
    if (s.range <= kGroundSnap) {
        v->x = slot.x, v->y = slot.y, v->z = slot.z;
        v->heading = leader->heading, v->pitch = leader->pitch, v->roll = leader->roll;
        v->vx = leader->vx, v->vy = leader->vy, v->vz = leader->vz;
        v->horizontalSpeed = leader->horizontalSpeed;
        v->speed = leader->speed;
        v->SetMoved(true);
        return;
    }
    // Off its slot: faster than the leader, at most the type's top speed,
    // and slower while it turns towards the slot, as a column vehicle does.
    const int32_t spare = std::max(s.range / kCatchUpShare, kLeastCatchUp);
    int32_t wanted = std::min<int32_t>(leader->speed + spare, v->itemType->maxSpeed);
    const int32_t error = std::abs(static_cast<int16_t>(s.heading - v->heading));
    if (error > kWideError) wanted = wanted * (0x8000 - error) / 0x8000;
    SpeedTowards(v, wanted);
    TurnFlat(v, s.heading);
    if (v->speed < 1) v->speed = 1;
    v->pitch = 0;
    VelocityFromAttitude(v);
    v->vy = 0;
    FollowVelocity(v);
    v->y = GroundAltitude::AltitudeAt(v->x, v->y, v->z);
}

// --- The player's commands ----------------------------------------------------------------

namespace {

using movecode::kEscort;
using movecode::kAirCombat;
inline constexpr int32_t kBreakOffTune = 0x7307;

Aircraft* CommandedFormation(Aircraft* a) {
    return a->formationPosition != 0 && a->formationLeader != nullptr ? a->formationLeader : a;
}

// Every member of a formation: its flights through the next-flight links
// and each flight's wingmen.
template <typename Visit>
void EachMember(Aircraft* first, Visit visit) {
    int visited = 0;
    for (Aircraft* f = first; f != nullptr && visited < kMaxWalk; f = f->nextFlight) {
        for (FormationItem* m = f; m != nullptr && visited++ < kMaxWalk; m = m->nextWingman) visit(m);
    }
}

}  // namespace

void OrderHome(Aircraft* a) {
    g_BattleField.PostMessage(8, 550, a);
    Aircraft* f = CommandedFormation(a);
    Waypoint* home = f->waypoint;
    int steps = 0;
    for (Waypoint* wp = home; wp != nullptr && steps++ < kMaxWalk; wp = wp->next) {
        home = wp;
        if (wp->action == wpaction::kEndOfRoute) break;
    }
    if (home != nullptr && home->action == wpaction::kAttackEnd && home->next != nullptr) home = home->next;
    auto give = [home](FormationItem* m) { m->waypoint = home; };
    EachMember(f, give);
    if (f->formationLeader != nullptr) EachMember(f->formationLeader, give);
}

void OrderBreakOff(Aircraft* a) {
    Aircraft* f = CommandedFormation(a);
    if (f->Movecode() == kEscort) {
        // Every member still on its way to a target turns back to the route.
        EachMember(f, [](FormationItem* m) {
            if (m->TypeCode() == item_type::kAircraft && m->Movecode() == kEscort)
                KnownAircraftTable::Disengage(static_cast<Aircraft*>(m));
        });
    } else if (f->Movecode() == kAirCombat) {
        g_SoundManager.PlayTune(kBreakOffTune, kTuneVolume, kTuneFade);
        SetManoeuvre(f, kGoingHome);
        if (f->target != nullptr && f->target->TypeCode() == item_type::kAircraft) {
            auto* t = static_cast<Aircraft*>(f->target);
            if (t->attacker == f) t->attacker = nullptr;
        }
        f->target = nullptr;
    }
}
