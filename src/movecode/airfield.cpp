// Take-off, climb-out and landing at the home airfield.
#include "movecode/airfield.h"

#include <algorithm>

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/codes.h"
#include "H/flightkeys.h"
#include "H/wrap.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "general/comms.h"
#include "general/keyboard.h"
#include "movecode/flightmd.h"
#include "movecode/automove.h"
#include "movecode/movekit.h"
#include "movecode/playrout.h"

namespace {

using movecode::kRoute;
using movecode::kStopped;
inline constexpr int32_t kRotateSpeed = 200;    // the nose comes up above this
inline constexpr int16_t kRotatePitch = 1092;
inline constexpr int32_t kClimbSpeed = 224;
inline constexpr int32_t kWingmanSpeed = 201;
inline constexpr int32_t kCircuitRange = 160000;
inline constexpr int32_t kLineUpRange = 80000;
inline constexpr int32_t kCircuitRadius = 60000;
inline constexpr int32_t kRollOutRange = 20001;
inline constexpr int32_t kStopRange = 15000;
inline constexpr int32_t kCircuitHeight = 10000;
inline constexpr int32_t kLowCircuit = 5000;
inline constexpr int32_t kLineUpAngle = 5461;
inline constexpr int16_t kSteepestDescent = -3641;
inline constexpr int32_t kClearOfField = 5000;   // 50 m up: clear of the field's trees and sheds

using wrap::Abs;

// Rolling on the ground: full speed, the nose up once fast enough.
void GroundRoll(Aircraft* a, int32_t ground, int32_t& speed, int32_t& pitch) {
    a->y = ground;
    speed = a->itemType->maxSpeed;
    pitch = a->speed > kRotateSpeed ? kRotatePitch : 0;
}

// The route takes over from the climb-out.
void ToRoute(Aircraft* a) {
    a->SetMovecode(kRoute);
    SetThinkDelay(a, 0);
}

void Fly(Aircraft* a, int32_t speed, int32_t pitch) {
    SteerPitch(a, wrap::U16(pitch));
    SpeedControl(a, speed);
    VelocityFromPath(a);
    MoveItem(a);
    AfterMove(a);
}

uint16_t WindHeading() { return g_Career.live.WindHeading(); }


void LeaderTakeOff(Aircraft* a) {
    const int32_t ground = GroundAltitude::AltitudeAt(a->x, a->y, a->z);
    int32_t speed, pitch;
    const int32_t climb = a->itemType->climbAngle;
    if (a->y <= ground) {
        GroundRoll(a, ground, speed, pitch);
    } else {
        pitch = a->speed > kClimbSpeed - 1 ? climb : climb - (kClimbSpeed - a->speed) * climb / kClimbSpeed;
        speed = kClimbSpeed;
        // A player off the field ahead of its place: the flight climbs out
        // at the player's pace, as steeply as that speed allows. One far
        // behind it: the flight turns as it waits for it, climbing out
        // until it is clear of the field, and then waits on its route
        // (climbing on, turning as it climbed, it let a player 3,300 ft
        // behind close at little more than 100 ft/s).
        const int32_t above = wrap::Sub32(a->y, ground);
        SpeedPitch c{speed, pitch};
        if (LeaderClimbsForPlayer(a, kClimbSpeed, WindHeading(), c)) {
            if (above >= kClearOfField) ToRoute(a);
        } else if (above > kClimbOutHeight) {
            // The turn on to its route banks no steeper for a player in a
            // slot than the flight's turns on its way: at its full bank
            // the squadron swung 140 degrees in 4 s, and the hint with it.
            std::optional<Steering> route = WaypointTarget(a);
            const bool onWay = route && SteerHeading(a, *route);
            BankForPlayer(a);
            if (onWay) ToRoute(a);
        }
        speed = c.speed;
        pitch = c.pitch;
    }
    Fly(a, speed, pitch);
}

}  // namespace

void TakeOff(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    // The player's flight stands on its field until the player rolls.
    if (WaitsForPlayer(a)) return;
    if (a->formationPosition != 0) WingmanTakeOff(a);
    else LeaderTakeOff(a);
}

void WingmanTakeOff(Aircraft* a) {
    const Item* lead = a->leader != nullptr ? static_cast<const Item*>(a->leader) : a->formationLeader;
    // Nobody to follow: it takes off as a leader.
    if (lead == nullptr) {
        LeaderTakeOff(a);
        return;
    }
    const int32_t ground = GroundAltitude::AltitudeAt(a->x, a->y, a->z);
    int32_t speed = kWingmanSpeed, pitch = 0;
    if (a->y <= ground) {
        GroundRoll(a, ground, speed, pitch);
    } else if (a->speed > kRotateSpeed) {
        pitch = a->itemType->climbAngle;
        // The leader of the player's element: the player's pace, as its
        // group leader keeps it; with the player far behind, off the field
        // it keeps station on its waiting group leader at once.
        SpeedPitch c{speed, pitch};
        const bool waits = ElementClimbsForPlayer(a, kWingmanSpeed, WindHeading(), c);
        speed = c.speed;
        pitch = c.pitch;
        const int32_t above = wrap::Sub32(a->y, ground);
        if (above >= kClimbOutHeight || (waits && above >= kClearOfField)) ToRoute(a);
    }
    Fly(a, speed, pitch);
}

ParkingPoint ParkingPointOf(const Aircraft* a) {
    const Item* home = a->reference;
    const int32_t row = a->formationPosition >> 5 & 7, column = a->formationPosition & 0x1F;
    return {wrap::Add32(home->x, row * kParkingSpacing), wrap::Sub32(home->y, 100),
            wrap::Add32(home->z, column * kParkingSpacing)};
}

void LandingMove(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    const Item* home = a->reference;
    if (home == nullptr) {
        FollowRoute(a);
        return;
    }
    const ParkingPoint p = ParkingPointOf(a);
    Steering s = RangeAndBearing(a, p.x, p.y, p.z);
    const int32_t e = s.range;
    if (e > kCircuitRange) {
        FollowRoute(a);
        return;
    }
    const int32_t row = a->formationPosition >> 5 & 7, column = a->formationPosition & 0x1F;
    const int32_t above = wrap::Sub32(a->y, home->y);
    int32_t pitch = static_cast<int16_t>(s.pitch);
    if (e < kRollOutRange) {
        // Down: roll out straight ahead; stop once the point is passed.
        pitch = 0;
        if (Abs(static_cast<int16_t>(s.heading - a->heading)) > 0x3FFF) {
            SpeedTowards(a, 0);
            if (e > kStopRange) a->SetMovecode(kStopped);
        } else {
            SpeedTowards(a, a->itemType->landingSpeed);
            TurnFlat(a, a->heading);
        }
    } else {
        bool offWind = Abs(static_cast<int16_t>(s.heading - WindHeading())) > kLineUpAngle && e > kLowCircuit;
        if (e > kLineUpRange || above > kCircuitHeight || offWind) {
            // The circuit: round the point at about 60000, outwards when
            // closer and inwards when farther.
            int32_t turn = 0x4000 + (kCircuitRadius - e) / 8 + row * 100 + column * 15;
            s.heading = wrap::Add16(s.heading, turn);
            if (above <= kCircuitHeight) pitch = above >= kLowCircuit ? 0 : -pitch;
            else if (pitch < kSteepestDescent) pitch = kSteepestDescent;
            SpeedTowards(a, a->itemType->cruiseSpeed);
        } else {
            SpeedTowards(a, a->itemType->landingSpeed);
            pitch *= 2;
        }
        SteerHeading(a, s);
    }
    SteerPitch(a, wrap::U16(pitch));
    VelocityFromPath(a);
    MoveItem(a);
    AfterMove(a);
}

namespace {

inline constexpr int32_t kClimbOutSpeed = 447;
inline constexpr int32_t kClimbStep = 150;   // a tick
inline constexpr uint16_t kCircleStep = 728;
inline constexpr int32_t kItemEventFlight = 3;

// The highest of the other players' aircraft plus 60960, at most 304800.
// The player table lists the aircraft of a networked game; this build has
// no link, so it holds none and the climb-out goes to 304800.
int32_t ClimbOutTarget() { return kClimbOutAltitude; }

bool ClimbOutKey() { return g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyHit(flightkey::kTakeOver); }

}  // namespace

void PlayerClimbOut(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    // Other aircraft with this movecode belong to other players: their
    // movement arrives over the link.
    if (a != g_FlightModel.player) return;
    g_FlightModel.mode = FlightModel::kLocked;
    a->pitch = a->roll = 0;
    a->speed = kClimbOutSpeed;
    g_FlightModel.HandOver(a);
    a->y = wrap::Add32(a->y, kClimbStep);
    a->heading = wrap::Add16(a->heading, kCircleStep);
    VelocityFromAttitude(a);
    MoveItem(a);
    AfterMove(a);
    if (ClimbOutKey() || a->y >= ClimbOutTarget()) {
        a->SetMovecode(kRoute);
        g_FlightModel.mode = FlightModel::kManual;
        g_CommsObject.SendItemEvent(a, 0, kItemEventFlight, 0);
    }
}
