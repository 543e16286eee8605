// Bombing runs and ground attacks.
#include "movecode/attack.h"

#include <algorithm>
#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "H/angles.h"
#include "H/codes.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"

namespace {

using movecode::kRoute;
using angles::kQuarterTurn;
inline constexpr int32_t kTurnAwayWait = 3000;
inline constexpr int32_t kFarWait = 500;
inline constexpr int64_t kReleaseMargin = 20000;
inline constexpr int64_t kReleaseBelow = 40000;
inline constexpr uint8_t kTurningBack = 0x01;  // phase bit: the straight leg past the target is flown

// The diving pass.
inline constexpr int32_t kFireRange = 35000;
inline constexpr int32_t kDiveRange = 60000;
inline constexpr int32_t kPullUpRange = 9999;
inline constexpr int32_t kAimRange = 25000;
inline constexpr int16_t kPullUpPitch = 3641;
inline constexpr int32_t kRowTurn = 909;
inline constexpr int32_t kRowPitch = 91;
inline constexpr int32_t kBombHeight = 35000;
inline constexpr int32_t kGunHeight = 45000;
inline constexpr int32_t kSteepestDive = 10923;
inline constexpr int32_t kPathAim = 364;
inline constexpr int32_t kPassWait = 100;
inline constexpr int32_t kBreakAway = 99999;
inline constexpr int16_t kClimbAway = 2731;
inline constexpr int32_t kClimbWait = 500;
inline constexpr uint16_t kGiveUpDraw = 4;
inline constexpr int16_t kGunDelayStep = 3;

using wrap::Abs;

SectorGrid* Grid() { return g_MovementLists.currentGrid; }

void Coast(Aircraft* a) {
    MoveItem(a);
    AfterMove(a);
}

// The target of the current route point; null (and back to the route)
// when there is none.
ShapeItem* TargetOf(Aircraft* a) {
    Item* t = a->waypoint != nullptr ? a->waypoint->reference : nullptr;
    if (t == nullptr || t->TypeCode() < item_type::kShapeItem || t->TypeCode() == item_type::kViewSelector) {
        a->SetMovecode(kRoute);
        FollowRoute(a);
        return nullptr;
    }
    return static_cast<ShapeItem*>(t);
}

// Part n of the target (or part 0 when n is gone): where to aim.
void AimPoint(ShapeItem* t, int32_t n, int32_t& x, int32_t& y, int32_t& z) {
    int32_t dx, dy, dz;
    if (!g_ShapeInterpreter.LivePartOffset(t, n, dx, dy, dz) && n != 0)
        g_ShapeInterpreter.LivePartOffset(t, 0, dx, dy, dz);
    x = wrap::Add32(t->x, dx);
    y = wrap::Add32(t->y, dy);
    z = wrap::Add32(t->z, dz);
}

// The launcher slots 0-3 of the aircraft, with their rounds.
template <typename Visit>
void EachLauncher(Aircraft* a, Visit visit) {
    for (int32_t n = 0; n < anim::kSlotCount; ++n) {
        int32_t x, y, z;
        uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(a, launcher::kAnyKind, n, x, y, z);
        if (slot == nullptr) continue;
        StateView rounds{slot + anim::kSlotRounds, 2};
        if (visit(slot[anim::kSlotKind], rounds, x, y, z)) return;
    }
}

bool CarriesBombs(Aircraft* a) {
    bool any = false;
    EachLauncher(a, [&](uint8_t kind, StateView rounds, int32_t, int32_t, int32_t) {
        any = kind == launcher::kBombs && rounds.U16(0) != 0;
        return any;
    });
    return any;
}

// How near the line of its guns, and how far along it, an aircraft of the
// pilot's own side holds its fire: passes flown in line astern put the
// leader ahead in its wingmen's fire over the target, and they shot it down.
inline constexpr int64_t kClearOfTheLine = 2000;   // 20 m: a wingspan and then some
inline constexpr int64_t kBulletReach = 100000;    // 1 km

// An aircraft of the pilot's side lies ahead of its guns, within their reach
// and near their line.
bool FriendInTheLine(const Aircraft* a) {
    const SinCosPair h = Maths::SinCos(a->heading);
    const SinCosPair p = Maths::SinCos(a->pitch);
    // The line of the guns: the nose's direction, in 2^30ths.
    const int64_t ux = int64_t{p.cos} * h.sin, uy = int64_t{p.sin} * 32768, uz = int64_t{p.cos} * h.cos;
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        if (m == a || m->Destroyed() || m->Side() != a->Side()) continue;
        const int64_t dx = int64_t{m->x} - a->x, dy = int64_t{m->y} - a->y, dz = int64_t{m->z} - a->z;
        if (std::abs(dx) > kBulletReach || std::abs(dy) > kBulletReach || std::abs(dz) > kBulletReach) continue;
        const int64_t along = (dx * ux + dy * uy + dz * uz) >> 30;
        const int64_t apart = dx * dx + dy * dy + dz * dz;
        // Close beside the guns a friend is in the way wherever it lies:
        // the rounds leave the muzzles inside it.
        if (apart < kClearOfTheLine * kClearOfTheLine) return true;
        if (along > 0 && along <= kBulletReach && apart - along * along < kClearOfTheLine * kClearOfTheLine)
            return true;
    }
    return false;
}

// Every gun with rounds fires one shot when the gun delay has run down, and
// no friend is in the line.
void FireGuns(Aircraft* a) {
    if (FriendInTheLine(a)) return;
    if (a->gunDelay > kGunDelayStep) {
        a->gunDelay = static_cast<int16_t>(a->gunDelay - kGunDelayStep);
        return;
    }
    a->gunDelay = attack::kGunPace;
    EachLauncher(a, [&](uint8_t kind, StateView rounds, int32_t x, int32_t y, int32_t z) {
        const uint16_t count = rounds.U16(0);
        if (kind == launcher::kBombs || count == 0) return false;
        g_TransientManager.SpawnBullet(a, Grid(), shots::kBulletShape, x, y, z);
        rounds.Set16(0, static_cast<uint16_t>(count - 1));
        return false;
    });
}

uint8_t Phase(const Aircraft* a) { return a->phase & attack::kPhaseMask; }
void SetPhase(Aircraft* a, uint8_t p) {
    a->phase = static_cast<uint8_t>((a->phase & ~attack::kPhaseMask) | p);
}

bool Damaged(const Item* t) { return t->Destroyed() || t->RepairCount() != 0; }

// Back to the route (whose formation keeping takes the aircraft back to
// its station at once), without the pass's wait.
void EndAttack(Aircraft* a) {
    a->target = nullptr;
    a->thinkDelay = 0;
    a->SetMovecode(kRoute);
}

// A damaged target hands the attack to the next vehicle of its column at
// once; with none, the attack is over: false. A pass kept at a target
// already down (dive, pull-up and a kilometre's climb away at the climbing
// speed) held the aircraft a player's place was taken from 70 s from its
// flight, which had turned home meanwhile.
bool TargetStands(Aircraft* a, ShapeItem* t) {
    if (!Damaged(t)) return true;
    FormationItem* next =
        t->TypeCode() == item_type::kGroundItem ? static_cast<FormationItem*>(t)->nextWingman : nullptr;
    if (next == nullptr) return false;
    a->waypoint->reference = next;
    return true;
}

// An intact target far behind may be given up.
void BehindAndFar(Aircraft* a) {
    if (a->roll == 0 && g_Maths.Random() % kGiveUpDraw == 0) EndAttack(a);
}

// The pass at a target ahead: fire when the aim error turns, dive from the
// attack height, pull up close in.
void PassAhead(Aircraft* a, int32_t ty, Steering& s) {
    const int32_t r = s.range;
    const uint8_t phase = Phase(a);
    int32_t wanted = static_cast<int16_t>(s.pitch);
    const int32_t g = phase == attack::kBombs
                          ? (wanted - static_cast<int16_t>(a->flightPathPitch) + kPathAim) / 256
                          : (wanted - static_cast<int16_t>(a->pitch)) / 256;
    if (r < kFireRange && g < 0) {
        if (phase == attack::kBombs) {
            g_TransientManager.SingleRelease(a, Grid());
            SetPhase(a, attack::kDropped);
        } else if (phase == attack::kGuns) {
            FireGuns(a);
        }
    }
    const int32_t row = a->formationPosition >> 5 & 7;
    // The climbs of the pass (up to its height, and the pull-up) are no
    // steeper than the type climbs, as the climb-away after it: zoomed up
    // at 60 degrees, or pulled up at 20, it ran its speed off to 17 m/s,
    // and a player in its flight passed it by.
    const int32_t climb = a->itemType->climbAngle;
    if (r < kDiveRange) {
        wanted = r > kPullUpRange ? wanted - (r - kAimRange) / 32 : kPullUpPitch;
        wanted = std::min(wanted, std::max<int32_t>(static_cast<int16_t>(s.pitch), climb));
    } else {
        s.heading = wrap::Add16(s.heading, row * kRowTurn);
        const int32_t height = Phase(a) == attack::kBombs ? kBombHeight : kGunHeight;
        const int32_t l = std::clamp<int32_t>(-(wrap::Sub32(wrap::Sub32(a->y, ty), height)), -kSteepestDive,
                                              kSteepestDive);
        wanted = std::min(row * kRowPitch + l, std::max(climb, row * kRowPitch));
    }
    s.pitch = wrap::U16(wanted);
    // The speed is figured from the flight path, as the climb-away's is.
    const bool speedOn = SpeedControl(a, a->itemType->cruiseSpeed);
    const bool headingOn = SteerHeading(a, s);
    const bool pitchOn = SteerPitch(a, s.pitch);
    if (speedOn && headingOn && pitchOn && r > kNauticalMile) SetThinkDelay(a, kPassWait);
}

// Past the target: climb away straight on and re-arm. The climb is no
// steeper than the type climbs, and the speed is figured from the flight
// path, as the route's movers figure it: figured from the nose, which rises
// as the aircraft slows, it fell to 15-17 m/s for half a minute, below any
// speed the type flies at, and the player in its flight passed it.
// Nor does it climb while the player in its slot is well below its place;
// to a player whose power is cut it comes down.
void ClimbAway(Aircraft* a, Steering& s) {
    s.heading = a->heading;
    s.pitch = wrap::U16(HoldsClimbForPlayer(a) ? DescentForPlayer(a)
                                               : std::min<int32_t>(kClimbAway, a->itemType->climbAngle));
    if (Phase(a) == attack::kDropped) SetPhase(a, attack::kUnarmed);
    const bool speedOn = SpeedControl(a, a->itemType->maxSpeed);
    const bool headingOn = SteerHeading(a, s);
    const bool pitchOn = SteerPitch(a, s.pitch);
    if (speedOn && headingOn && pitchOn) SetThinkDelay(a, kClimbWait);
}

}  // namespace

void BombingRun(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    if (ThinkDelayTick(a) > 0) {
        Coast(a);
        return;
    }
    ShapeItem* t = TargetOf(a);
    if (t == nullptr) return;
    const int32_t height = a->waypoint->y;
    int32_t x, y, z;
    AimPoint(t, 0, x, y, z);
    Steering s = RangeAndBearing(a, x, wrap::Add32(y, height), z);
    const int32_t r = s.range;
    const bool ahead = Abs(static_cast<int16_t>(s.heading - a->heading)) < kQuarterTurn;
    if (!ahead) {
        // Behind: straight on for a while, then round for another run.
        if ((a->phase & kTurningBack) == 0) {
            a->phase = static_cast<uint8_t>(a->phase | kTurningBack);
            SetThinkDelay(a, kTurnAwayWait);
        } else {
            SpeedTowards(a, a->itemType->cruiseSpeed);
            SteerHeading(a, s);
            s.pitch = 0;
            SteerPitch(a, s.pitch);
        }
    } else if (r < kTwoMiles) {
        a->phase = static_cast<uint8_t>(a->phase & ~kTurningBack);
        s.pitch = wrap::U16(static_cast<int16_t>(s.pitch) * 2);
        SpeedTowards(a, a->itemType->cruiseSpeed);
        if (SteerHeading(a, s)) {
            // Time to the target against the bomb's fall.
            const int64_t m = int64_t{r} * 10 / std::max<int32_t>(a->speed, 1);
            const int64_t drop = (int64_t{a->y} + height - t->y) * 10 - m * m / 2 + m * a->vy + kReleaseMargin;
            if (drop < kReleaseBelow && g_TransientManager.BombRelease(a, Grid()) == 0) {
                AdvanceWaypoint(a);
                a->SetMovecode(kRoute);
                a->phase = static_cast<uint8_t>(a->phase & ~kTurningBack);
            }
        }
        SteerPitch(a, s.pitch);
    } else {
        a->phase = static_cast<uint8_t>(a->phase & ~kTurningBack);
        SetThinkDelay(a, kFarWait);
    }
    VelocityFromPath(a);
    Coast(a);
}

void GroundAttack(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    if (Phase(a) == attack::kUnarmed) SetPhase(a, CarriesBombs(a) ? attack::kBombs : attack::kGuns);
    // Looked at through the pass's waits too (up to 5 s). Its target down,
    // an aircraft still diving pulls out first, climbing away straight on:
    // sent back to its route at once, it flew on down to the route point on
    // the target.
    ShapeItem* t = TargetOf(a);
    if (t == nullptr) return;
    const bool over = !TargetStands(a, t);
    if (over && static_cast<int16_t>(a->flightPathPitch) >= 0) {
        EndAttack(a);
        FollowRoute(a);
        return;
    }
    if (ThinkDelayTick(a) > 0) {
        Coast(a);
        return;
    }
    t = static_cast<ShapeItem*>(a->waypoint->reference);
    int32_t x, y, z;
    AimPoint(t, a->formationPosition >> 5 & 7, x, y, z);
    Steering s = RangeAndBearing(a, x, y, z);
    if (over) {
        ClimbAway(a, s);
    } else if (Abs(static_cast<int16_t>(s.heading - a->heading)) <= kQuarterTurn) {
        PassAhead(a, y, s);
    } else if (s.range > kBreakAway) {
        BehindAndFar(a);
    } else {
        ClimbAway(a, s);
    }
    VelocityFromPath(a);
    Coast(a);
}
