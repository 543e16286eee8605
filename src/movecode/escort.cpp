// Escorts and interceptors closing on their target.
#include "movecode/escort.h"

#include <cstdlib>

#include "3d/items.h"
#include "H/codes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "ai/msgai.h"
#include "bfields/itemtype.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/airfield.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/movekit.h"
#include "movecode/playrout.h"

namespace {

using movecode::kEscort;
inline constexpr int32_t kWingmanEngage = 50000;
inline constexpr int32_t kLeaderStationSpeed = 178;  // slower leaders are still taking off
inline constexpr int32_t kCloseRange = 30000;
inline constexpr int32_t kFarRange = 99999;
inline constexpr int32_t kAttackRange = 10000;
inline constexpr int32_t kAttackAngle = 8193;
inline constexpr int32_t kExtraSpeed = 100;
inline constexpr int32_t kLongWait = 3000;
inline constexpr int32_t kShortWait = 500;
inline constexpr int32_t kTuneRange = 50000;
inline constexpr uint16_t kApproachTune = 0x7303;
inline constexpr uint16_t kBelowTune = 0x7302;
inline constexpr uint16_t kAboveTune = 0x7304;

// Interception offsets by style.
inline constexpr int32_t kOffsetDistance = 50000;
inline constexpr int32_t kHighOffset = 100000;
inline constexpr int32_t kLowOffset = 50000;
inline constexpr int32_t kCloseExtra = 80000;
inline constexpr int32_t kCloseTest = 100000;
inline constexpr uint16_t kSideOneBearing = 0x2000;
inline constexpr uint16_t kOtherSideBearing = 0xA000;

using wrap::Abs;

Aircraft* AircraftOf(Item* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

uint16_t HeadingOf(const Item* item) {
    return item->TypeCode() >= item_type::kHeadingItem && item->TypeCode() != item_type::kViewSelector
               ? static_cast<const HeadingItem*>(item)->heading
               : 0;
}

int Style(const Aircraft* a) { return a->manoeuvre & 3; }

// The aircraft and every wingman of its chain that escorts with it go for
// the target.
void FormationEngage(Aircraft* a, Aircraft* t) {
    int guard = 0;
    for (Aircraft* m = a; m != nullptr && guard < 256; m = AircraftOf(m->nextWingman), ++guard)
        if (m == a || m->Movecode() == kEscort) KnownAircraftTable::Engage(m, t);
}

Aircraft* FlightLeaderOf(Aircraft* a) { return a->leader != nullptr ? AircraftOf(a->leader) : a; }

bool InPlayersFlight(Aircraft* a) {
    Aircraft* p = g_FlightModel.player;
    return p != nullptr && FlightLeaderOf(p) == FlightLeaderOf(a);
}

// A wingman of an escorting leader keeps station, engaging what comes
// close; while its leader is still slow it takes off.
void EscortWingman(Aircraft* a, Aircraft* leader) {
    if (Aircraft* t = AircraftOf(a->target)) {
        if (RangeAndBearing(a, t->x, t->y, t->z).range < kWingmanEngage) {
            KnownAircraftTable::Engage(a, t);
            return;
        }
    }
    if (leader->speed > kLeaderStationSpeed) FormationKeeping(a);
    else TakeOff(a);
}

void Coast(Aircraft* a) {
    MoveItem(a);
    AfterMove(a);
}

bool Engages(Aircraft* a, Aircraft* t, int32_t r) {
    const bool aboveCeiling = a->y > a->itemType->escortCeiling;
    if (r < kCloseRange) return true;
    if (r > kFarRange) return aboveCeiling;
    return t->target == a || aboveCeiling;
}

void ApproachTune(Aircraft* a, Aircraft* t) {
    if (!InPlayersFlight(a)) return;
    uint16_t tune = kApproachTune;
    if (t->attacker == a) tune = a->y < t->y ? kBelowTune : kAboveTune;
    g_SoundManager.PlayTune(tune, kTuneVolume, kTuneFade);
}

}  // namespace

InterceptTarget InterceptPoint(const Aircraft* a) {
    const Item* t = a->target;
    InterceptTarget p{t->x, t->y, t->z};
    if ((g_Settings.optionSetB & kOffsetApproach) == 0) return p;
    const Steering to = RangeAndBearing(a, t->x, t->y, t->z);
    const uint16_t bearing = to.heading;
    uint16_t angle;
    int32_t d = kOffsetDistance, h;
    switch (Style(a)) {
    case 0: {
        const uint16_t behind = static_cast<uint16_t>(HeadingOf(t) - 0x8000);
        const int32_t between = static_cast<int16_t>(bearing - behind);
        angle = static_cast<uint16_t>(behind + between / 2);
        d = 6 * Abs(between) + kOffsetDistance;
        if (to.range / 4 + wrap::Sub32(a->y, t->y) < kCloseTest) d += kCloseExtra;
        h = kHighOffset;
        break;
    }
    case 1:
        angle = static_cast<uint16_t>(0x8000 - bearing);
        h = kLowOffset;
        break;
    case 2:
        angle = a->Side() == 1 ? kSideOneBearing : kOtherSideBearing;
        h = kHighOffset;
        break;
    default:
        return p;  // no offset for this style: straight at the target
    }
    const SinCosPair sc = Maths::SinCos(angle);
    p.x = wrap::Add32(p.x, static_cast<int32_t>(int64_t{d} * sc.sin / 32768));
    p.z = wrap::Add32(p.z, static_cast<int32_t>(int64_t{d} * sc.cos / 32768));
    p.y = wrap::Add32(p.y, h);
    return p;
}

void EscortMove(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    Aircraft* leader = AircraftOf(a->leader);
    if (leader != nullptr && leader->Movecode() == kEscort) {
        EscortWingman(a, leader);
        return;
    }
    if (LeaderKeepsClearOfPlayer(a)) return;
    // Its attack's target down, the leader goes on along its route in its
    // chase too, and going home lets a far enemy go.
    MoveOnPastDownTarget(a);
    KnownAircraftTable::LetsItGoHome(a);
    Aircraft* t = AircraftOf(a->target);
    if (t == nullptr) {
        KnownAircraftTable::Disengage(a);
        FollowRoute(a);
        return;
    }
    if (ThinkDelayTick(a) > 0) {
        Coast(a);
        return;
    }
    const Steering to = RangeAndBearing(a, t->x, t->y, t->z);
    const int32_t r = to.range;
    if (Engages(a, t, r)) {
        FormationEngage(a, t);
        Coast(a);
        return;
    }
    const bool allowed =
        Style(a) != 0 || Abs(static_cast<int16_t>(HeadingOf(t) - to.heading)) < kAttackAngle;
    const InterceptTarget p = InterceptPoint(a);
    Steering s = RangeAndBearing(a, p.x, p.y, p.z);
    // Climbing for its height over the enemy, the leader of a player in
    // its slot well below its place climbs no higher meanwhile: at its
    // type's best climb it left the player 1,500 ft below. To a player
    // whose power is cut it comes down.
    const int32_t climb = HoldsClimbForPlayer(a) ? DescentForPlayer(a) : a->itemType->climbAngle;
    if (static_cast<int16_t>(s.pitch) > climb) s.pitch = wrap::U16(climb);
    if (Style(a) != 0 && a->y > p.y) s.range = wrap::Add32(s.range, wrap::Sub32(a->y, p.y));
    if (s.range < kAttackRange && allowed) {
        FormationEngage(a, t);
        Coast(a);
        return;
    }
    const bool speedOn = SpeedControl(a, a->itemType->maxSpeed + kExtraSpeed);
    const bool headingOn = SteerHeading(a, s);
    const bool pitchOn = SteerPitch(a, s.pitch);
    VelocityFromPath(a);
    if (speedOn && headingOn && pitchOn) {
        if (r > kNauticalMile) {
            SetThinkDelay(a, kLongWait);
            ApproachTune(a, t);
        } else if (r > kTuneRange && r <= kTwoMiles) {
            SetThinkDelay(a, kShortWait);
            ApproachTune(a, t);
        }
    }
    Coast(a);
}
