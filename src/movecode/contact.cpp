// The last stage of a flight-model step: the aircraft moves by its
// velocity, and a touch of the ground is a roll on the wheels, a scrape, a
// hard landing, a crash, or a stop that ends the flight.
#include <algorithm>
#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "H/acparts.h"
#include "H/codes.h"
#include "ai/msgai.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/comms.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/physstep.h"
#include "movecode/playrout.h"

namespace physics {

namespace {

inline constexpr uint16_t kRealisticLanding = 0x80;  // option set A bit 7
inline constexpr int32_t kHardLanding = 357;
inline constexpr int32_t kRolling = 50;
inline constexpr int32_t kTouchDown = 500;
inline constexpr int32_t kCheckTicks = 3000;
inline constexpr int32_t kHomeFieldRadius = 40000;   // 400 m round the home item is its field
inline constexpr int64_t kBoxScale = 16;  // world units a shape-box unit, as the hit boxes read it
inline constexpr int32_t kComputerTouchDown = 447;
inline constexpr int32_t kRollSample = 0x7448;
inline constexpr int32_t kTipLimit = 3641;
inline constexpr int32_t kWingsVertical = 0x4000;
inline constexpr int32_t kCrashSamples = 4;
inline constexpr int16_t kWreckShape = 129;
inline constexpr int16_t kFallingWreckShape = 128;  // destroyed in the air
inline constexpr int16_t kBurntWreckShape = 39;
inline constexpr int kTrailPart = acpart::PartOfIndex(5);
// The four wing panels, the tail and the pilot.
inline constexpr int kFlyingParts[] = {0, 2, 4, 6, 8, acpart::kPilot};
using movecode::kStopped;
using movecode::kRunOut;
using movecode::kTipOver;
inline constexpr uint32_t kAllPartsDestroyed = 0xFFFFFFFF;  // both damage words
inline constexpr uint8_t kLogScrape = 10;
inline constexpr uint8_t kLogCrash = FlightLogEntry::kCrashed;
inline constexpr uint8_t kLogHardLanding = FlightLogEntry::kHardLanding;
inline constexpr uint8_t kLogAway = FlightLogEntry::kLandedAway;
inline constexpr uint8_t kLogHome = FlightLogEntry::kLandedHome;
using option::kWindOption;
// The two sides' airfields by UID, and the result bits of where the
// player came down.
inline constexpr int kFirstSideA = 2944, kLastSideA = 3007, kFirstSideB = 3008, kLastSideB = 3199;
inline constexpr int32_t kNearField = 100000, kFarField = 1000000;
inline constexpr int kOwnSideBit = 49, kOtherSideBit = 50;

uint32_t Size(const Aircraft* a) { return AnimBlockSize(a->animData); }
void SetPart(Aircraft* a, int bit, uint8_t state) { acpart::SetPart(a->animData, Size(a), bit, state); }
bool IsPlayer(const Aircraft* a) { return a == g_FlightModel.player; }

int16_t Towards0(int16_t v) {
    if (v > 0) return static_cast<int16_t>(v - 3);
    if (v < 0) return static_cast<int16_t>(v + 3);
    return 0;
}

// Rolling on the wheels: pitch and path follow the ground, the roll moves
// towards the ground's roll.
void GroundAttitude(Aircraft* a, uint16_t groundRoll, uint16_t groundPitch) {
    int32_t gp = static_cast<int16_t>(groundPitch);
    int32_t most = gp + a->itemType->maxGroundPitch;
    if (static_cast<int16_t>(a->flightPathPitch) < 0) a->flightPathPitch = groundPitch;
    if (static_cast<int16_t>(a->pitch) < 0) a->pitch = groundPitch;
    if (static_cast<int16_t>(a->pitch) > most) a->pitch = wrap::U16(most);
    if (static_cast<int16_t>(a->roll - groundRoll) > 0) a->roll = wrap::Sub16(a->roll, 3);
    if (static_cast<int16_t>(a->roll - groundRoll) < 0) a->roll = wrap::Add16(a->roll, 3);
}

// On its wheels the player's aircraft lies between the ground's attitude
// (the tail up) and the ground's with the tail down on its skid: the nose
// never dips through the wheels' line into the ground, nor the tail
// through it, and a pitch rate that would take it there ends at the limit.
// Returns true when the pitch had to be brought back.
bool OnItsWheels(Aircraft* a, uint16_t groundPitch) {
    const int32_t least = static_cast<int16_t>(groundPitch), most = least + a->itemType->maxGroundPitch;
    const int32_t pitch = static_cast<int16_t>(a->pitch);
    if (pitch < least) {
        a->pitch = groundPitch;
        a->rates[0] = std::max<int16_t>(a->rates[0], 0);
        return true;
    }
    if (pitch > most) {
        a->pitch = wrap::U16(most);
        a->rates[0] = std::min<int16_t>(a->rates[0], 0);
        return true;
    }
    return false;
}

void LogLanding(uint8_t level);

// A nose-in crash. The aircraft leaves its formations, so no wingman keeps
// station on the wreck. A wreck already destroyed in the air burns where it
// lies: the crash is decided in the flight model's step, outside the
// transient tick, so its fire is the transient manager's deferred kill.
void Crash(Aircraft* a, uint16_t groundPitch, uint16_t groundRoll) {
    if (!a->Destroyed()) {
        TransientManager::MarkDestroyed(a);
        KnownAircraftTable::RemoveFromFormations(a);
        StateView v{a->animData, Size(a)};
        v.Set32(anim::kPartFields, kAllPartsDestroyed);
        v.Set8(0, static_cast<uint8_t>(v.U8(0) | anim::kDamageMask));
        g_ShapeInterpreter.StopTrail(a);
    }
    if (IsPlayer(a)) {
        g_ViewSelector.StartDeathView(0);
        g_FlightModel.SetMode(FlightModel::kLocked);
        g_SoundManager.StopEngineSound();
        SetGlobal(kGlobalFlightEndReason, kEndCrashed);
        LogLanding(kLogCrash);
        LandingResult(a);
    }
    if (a->shape == kFallingWreckShape) {
        a->shape = kBurntWreckShape;
        g_TransientManager.RequestDeferredKill(a->Uid(), TransientManager::kKillWreck);
    } else {
        g_SoundManager.PlaySample(kCrashSample + g_Maths.Random() % kCrashSamples, a, kCrashVolume);
        g_TransientManager.SpawnExplosion(a, g_MovementLists.currentGrid, 0);
        a->shape = kWreckShape;
    }
    a->pitch = groundPitch;
    a->roll = groundRoll;
    a->y = GroundAltitude::AltitudeAt(a->x, a->y, a->z);
    a->SetMovecode(kStopped);
    if (a->Destroyed()) Comms().ItemDestroyed(PlayerAircraft());
}

// A touch-down the aircraft survives: it is whole again (the damage-state
// bits of its item and its destroyed flag).
void Undamaged(Aircraft* a) {
    a->SetDestroyed(false);
    a->SetRepairCount(0);
}

void LogLanding(uint8_t level) { g_BattleField.LogPlayerEvent(level); }

// An aircraft that can no longer fly: a wing panel or the tail gone, or its
// pilot dead. Whatever its speed or attitude, it meets the ground as a
// wreck, not on its wheels.
bool CannotFly(const Aircraft* a) {
    const uint8_t* s = a->animData;
    for (int part : kFlyingParts)
        if (acpart::GetPart(s, Size(a), part) == acpart::kDestroyed) return true;
    return false;
}

int32_t NearestOf(const Aircraft* a, int first, int last) {
    int32_t best = INT32_MAX;
    for (int uid = first; uid <= last && uid < kUidCount; ++uid) {
        const Item* item = BattleField::uidTable[uid];
        if (item == nullptr) continue;
        int64_t d = std::abs(int64_t{item->x} - a->x) + std::abs(int64_t{item->z} - a->z);
        best = static_cast<int32_t>(std::min<int64_t>(best, d));
    }
    return best;
}

// The player's aircraft rests away from home: over its own side's ground
// or the other's.
void StopCheck(Aircraft* a);

// The aerodrome the flight left from: kHomeFieldRadius round the home item, and
// its grounds, the home item's shape box (a composite's runway, hangars and
// the field about them) turned by the item's heading, wherever on them the
// aircraft stops.
bool OnHomeField(Aircraft* a, Item* home) {
    if (RangeAndBearing(a, home->x, home->y, home->z).range < kHomeFieldRadius) return true;
    const uint8_t code = home->TypeCode();
    const bool shaped = code >= item_type::kShapeItem && code != item_type::kTransientItem &&
                        code != item_type::kViewSelector;
    if (shaped) {
        ShapeHold hold;
        const ShapeHeader* shape = g_ShapeManager.GetShape(static_cast<ShapeItem*>(home)->shape);
        const int64_t halfAcross = int64_t{shape->BoxX()} * kBoxScale, halfAlong = int64_t{shape->BoxZ()} * kBoxScale;
        if (halfAcross > 0 && halfAlong > 0) {
            const uint16_t heading = code >= item_type::kHeadingItem ? static_cast<HeadingItem*>(home)->heading : 0;
            const SinCosPair h = Maths::SinCos(heading);
            const int64_t dx = int64_t{a->x} - home->x, dz = int64_t{a->z} - home->z;
            const int64_t along = (dx * h.sin + dz * h.cos) >> 15;
            const int64_t across = (dx * h.cos - dz * h.sin) >> 15;
            return std::llabs(along) <= halfAlong && std::llabs(across) <= halfAcross;
        }
    }
    return false;
}

}  // namespace

void LandingResult(Aircraft* a) {
    int32_t d1 = NearestOf(a, kFirstSideA, kLastSideA), d2 = NearestOf(a, kFirstSideB, kLastSideB);
    bool sideOne = a->Side() == 1;
    int32_t own = sideOne ? d1 : d2, other = sideOne ? d2 : d1;
    if (own <= kNearField) return;
    SetResultFlag(g_Career.live, own < other || other > kFarField ? kOwnSideBit : kOtherSideBit);
}

void GroundDrift(Aircraft* a) {
    WindState w = CurrentWind();
    int32_t vx = a->vx, vz = a->vz;
    if (w.on) vx += w.x, vz += w.z;
    uint16_t heading = Maths::RangeHeadingPitch(vx, a->vy, vz).heading;
    if (a->thinkDelay != 0 && (g_Settings.optionSetA & kWindOption) != 0)
        a->sideslip = wrap::U16(static_cast<int16_t>(heading - a->heading) / 4);
}

namespace {

// The player has stopped on the ground after a landing: at home or away.
// An aircraft that has not left the ground since the flight began waits on
// its field; it has not landed anywhere. One brought down in the air (the
// flight log tells it) and put down by its pilot came down: its end is not
// a landing, wherever it stops.
void StopCheck(Aircraft* a) {
    FlightModel& fm = g_FlightModel;
    int32_t now = static_cast<int32_t>(g_FrameTimer.totalTicks);
    // Never in the flight's first ticks, counted from its start whatever
    // time of day the clock began at.
    int32_t flown = static_cast<int32_t>(g_FrameTimer.totalTicks - fm.flightStart);
    if (a->speed != 0 || !fm.leftGround || flown <= kCheckTicks || now - fm.lastLandingCheck <= kCheckTicks) return;
    fm.lastLandingCheck = now;
    if (g_BattleField.Logged(FlightLogEntry::kBroughtDown)) {
        SetGlobal(kGlobalFlightEndReason, kEndDown);
        LandingResult(a);
        return;
    }
    Item* home = a->reference;
    const bool atHome = home != nullptr && OnHomeField(a, home);
    SetGlobal(kGlobalFlightEndReason, atHome ? kEndHome : kEndAway);
    LogLanding(atHome ? kLogHome : kLogAway);
    LandingResult(a);
}

}  // namespace

void ContactAndDamage(Aircraft* a) {
    FlightModel& fm = g_FlightModel;
    int32_t d[3];
    int16_t now[3] = {a->vx, a->vy, a->vz};
    for (int k = 0; k < 3; ++k) d[k] = (a->previousVelocity[k] + now[k]) / 2 * 3 / 10;
    if (d[1] == 0 && a->vy > 0 && a->y <= fm.restingHeight) d[1] = 1;
    MoveWithWind(a, d[0], d[1], d[2], fm.restingHeight);
    uint16_t gp = a->pitch, gr = a->roll;
    int code;
    if ((a->flightFlags & kOnGround) != 0) {
        GroundAltitude::SettleOnGround(a, gp, gr);
        // Over a crest the ground falls away from the tail: the aircraft
        // rocks back on to its wheels and skid, as it stood, rather than
        // resting on the tail's point alone, a metre and more above them.
        if (IsPlayer(a) && OnItsWheels(a, gp)) a->y = GroundAltitude::RestingHeight(a, gp, gr);
        code = d[1] < 1 ? 1 : 0;
        if (code == 0) a->flightFlags = static_cast<uint8_t>(a->flightFlags & ~kOnGround);
    } else {
        code = GroundAltitude::GroundContact(a, gp, gr);
    }
    if (code == 0) {
        if (IsPlayer(a)) {
            g_SoundManager.LeaveGround();
            if (LeavesField(a)) fm.leftGround = true;
        }
        a->thinkDelay = static_cast<int16_t>(std::max(a->thinkDelay - 3, 0));
        return;
    }
    a->flightFlags |= kOnGround;
    if (CannotFly(a)) {
        Crash(a, gp, gr);
        return;
    }
    if ((g_Settings.optionSetA & kRealisticLanding) == 0) code = 1;
    // Rolling on: a touch on the wheels while the roll counter still runs
    // (a bounce, a hop on the take-off run). The nose or a wing tip meeting
    // the ground in those moments is a nose-over or a tip, as at any other
    // touch-down, not a roll.
    if (IsPlayer(a) && a->thinkDelay != 0 && code == 1) {
        StopCheck(a);
        if (acpart::GetPart(a->animData, Size(a), kTrailPart) == acpart::kDestroyed)
            g_TransientManager.SpawnTrailPuff(a, g_MovementLists.currentGrid, 0);
        g_SoundManager.GroundRoll(kRollSample, a, a->speed);
        a->thinkDelay = kRolling;
        a->track = a->heading;
        a->bank = a->smoothedBank = gr;
        a->accumulators[2] = 0;
        if (a->speed > 100) {
            // The wheels' grip on the grass damps a swing, as they do at a
            // taxiing pace: let go, a rolling aircraft keeps its heading.
            a->rates[1] = Towards0(a->rates[1]);
            GroundAttitude(a, gr, gp);
            return;
        }
        for (int16_t& r : a->rates) r = Towards0(r);
        int32_t most = static_cast<int16_t>(gp) + a->itemType->maxGroundPitch;
        a->pitch = wrap::U16(std::min<int32_t>(static_cast<int16_t>(a->pitch) + 24, most));
        OnItsWheels(a, gp);
        a->flightPathPitch = gp;
        return;
    }
    bool realistic = (g_Settings.optionSetA & kRealisticLanding) != 0;
    switch (code) {
    case 1:
        if (IsPlayer(a))
            g_SoundManager.GroundRoll(kRollSample, a, a->speed);
        else
            a->speed = kComputerTouchDown;
        if (a->speed > kHardLanding && realistic) {
            SetPart(a, 12, acpart::kDestroyed);
            SetPart(a, 10, acpart::kDestroyed);
            a->SetMovecode(kRunOut);
            if (IsPlayer(a)) {
                fm.SetMode(FlightModel::kLocked);
                Undamaged(a);
                g_ViewSelector.StartDeathView(2);
                LogLanding(kLogHardLanding);
                LandingResult(a);
            }
        } else if (IsPlayer(a)) {
            Undamaged(a);
            a->thinkDelay = kTouchDown;
            GroundDrift(a);
            int32_t s = -static_cast<int16_t>(a->sideslip);
            a->rates[1] = wrap::S16(a->rates[1] + s * s / 512 * s / 512);
            GroundAttitude(a, gr, gp);
        } else {
            SetPart(a, 10, acpart::kDestroyed);
            a->SetMovecode(kRunOut);
        }
        break;
    case 2:
    case 3: {
        int32_t m = IsPlayer(a) ? std::abs(static_cast<int16_t>(a->roll - gr)) : kWingsVertical;
        // On its back, faster than a hard landing, the aircraft meets the
        // ground with its top wing and its pilot: a crash, as the nose's is,
        // not a tip on to a wing that left the pilot whole.
        if (m > kWingsVertical && a->speed > kHardLanding) {
            Crash(a, gp, gr);
            break;
        }
        int part = code == 2 ? 0 : 4;
        if (m < kTipLimit) {
            SetPart(a, part, 2);
            int32_t turn = code == 2 ? -m / 32 : m / 32;
            a->rates[1] = wrap::S16(a->rates[1] + turn);
            GroundAttitude(a, gr, gp);
            if (IsPlayer(a)) LogLanding(kLogScrape);
        } else {
            SetPart(a, part, acpart::kDestroyed);
            a->SetMovecode(kTipOver);
            if (IsPlayer(a)) {
                fm.SetMode(FlightModel::kLocked);
                g_ViewSelector.StartDeathView(1);
                LogLanding(kLogCrash);
                LandingResult(a);
            }
        }
        break;
    }
    default:
        Crash(a, gp, gr);
        break;
    }
}

}  // namespace physics
