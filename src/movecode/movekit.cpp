// The steering and motion kit of the kinematic movers.
#include "movecode/movekit.h"

#include <algorithm>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "ai/msgai.h"
#include "H/acparts.h"
#include "H/codes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"

namespace {

using option::kWindOption;
// The floor of AttainableSpeed. The floor is applied after the dive-limit cap, so it wins when a
// type's dive limit less 20 is below it.
inline constexpr int32_t kMinSpeed = 179;
// The roll at which AttainableSpeed's climb surplus falls to nothing. It is also the steepest bank
// TurnRateAt allows for.
inline constexpr int32_t kRollLimit = 13653;
using movekit::kHalfTurnBank;
using movekit::kModestBank;
// Deflection maps an error of kDeflectionAngle or more, either way, to full deflection against the
// error's sign.
inline constexpr int32_t kFullDeflection = 32767;
inline constexpr int32_t kDeflectionAngle = 3641;
// A ground contact of kind 1 below this speed is a ground run; at or above it, it is a crash.
inline constexpr int32_t kCrashSpeed = 357;
// The shape a crashed item takes, and the number of crash samples drawn from, starting at
// kCrashSample.
inline constexpr int16_t kWreckShape = 129;
inline constexpr int kCrashSamples = 5;
using movecode::kRunOut;
using movecode::kTipOver;
using movecode::kStopped;
inline constexpr uint32_t kAllPartsDestroyed = 0x3FFFFF;  // eleven parts in state 3
// BadlyDamaged checks part indexes 0 to 10 through acpart::PartOfIndex.
inline constexpr int kDamageParts = 11;

struct BankPoint {
    int32_t error;
    int32_t bank;
};
// Errors rise row by row, and BankForError interpolates between rows. Any bank above kModestBank
// is replaced by the skill's maximum bank. The last row's 32767 covers every magnitude except
// 0x8000, which is handled before the table.
constexpr BankPoint kBankTable[] = {{32, 0},       {91, 546},     {183, 728},     {364, 909},
                                    {546, 1274},   {728, 1638},   {909, 2002},    {1092, 2912},
                                    {1820, 8192},  {4005, 10923}, {32767, 12743}};

// Indexed by speed / kAoaStep and interpolated within a step. It falls to 0 from index 13 (speed
// 585), and speeds from 855 up read the last entry.
constexpr int kAoaSteps = 20;
constexpr int32_t kAoaStep = 45;
constexpr int32_t kAoaTable[kAoaSteps] = {7282, 6190, 4551, 3277, 1820, 1092, 728, 546, 455, 364,
                                          304,  242,  183,  0,    0,    0,    0,   0,   0,   0};

using wrap::Abs;

// d x a Q15 sine, rounded.
int32_t Q15(int32_t d, int16_t s) { return static_cast<int32_t>(wrap::Sar64(int64_t{d} * s + 0x4000, 15)); }

// A control input from an angle error, limited to full deflection.
int16_t Deflection(int32_t error) {
    // For example, an error of 1820 gives -1820 x 32767 / 3641 = -16378. An error of -4000 clamps
    // to +32767.
    return static_cast<int16_t>(std::clamp(error * -kFullDeflection / kDeflectionAngle, -kFullDeflection, kFullDeflection));
}

const ItemType& TypeOf(const FormationItem* item) { return *item->itemType; }

}  // namespace

// A null item and any non-aircraft both give null. The cast relies on the type code alone.
Aircraft* AsAircraftItem(MobileItem* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

WindState CurrentWind() {
    // With the option off, every field is 0, so callers may test `on` or use the zeros directly.
    if ((g_Settings.optionSetA & kWindOption) == 0) return {false, 0, 0, 0, 0};
    const CareerRecord& c = g_Career.live;
    return {true, c.WindSpeed(), c.WindX(), c.WindZ(), c.WindHeading()};
}

// While this is set, MoveWithWind ignores the wind, MoveItem skips every ground check, and
// AfterMove does nothing.
bool Accelerating() { return g_FrameTimer.accelerateFlag != 0; }

int PartState(const Aircraft* a, int bit) {
    return acpart::GetPart(a->animData, static_cast<uint32_t>(AnimBlockSize(a->animData)), bit);
}

bool BadlyDamaged(const Aircraft* a) {
    // Stops at the first heavily damaged part. BankForError then caps the bank at kModestBank.
    for (int k = 0; k < kDamageParts; ++k)
        if (acpart::HeavilyDamaged(static_cast<uint8_t>(PartState(a, acpart::PartOfIndex(k))))) return true;
    return false;
}

// --- Speed --------------------------------------------------------------------------

int32_t AttainableSpeed(const FormationItem* item, int16_t pitch) {
    const ItemType& t = TypeOf(item);
    int32_t max = t.maxSpeed, climb = t.climbSpeed, angle = t.climbAngle;
    int32_t c;
    // Nose down: the speed rises linearly from maxSpeed at level to diveLimitSpeed - 20 at pitch
    // -0x4000. For example, with max 300 and a dive limit of 500, pitch -0x2000 gives 300 + 0x2000
    // x 180 / 0x4000 = 390.
    if (pitch <= 0) {
        c = max - pitch * (int32_t{t.diveLimitSpeed} - max - 20) / 0x4000;
    } else {
        // A type that cannot climb reaches only its climb speed.
        c = angle == 0 ? 0 : (max - climb) * (angle - pitch) / angle;
        // Bank scales the surplus. For example, with max 300, climb 200, angle 4000, pitch 2000
        // and roll 0: 100 x 2000 / 4000 = 50, giving 250.
        c = (kRollLimit - Abs(static_cast<int16_t>(item->roll))) * c / kRollLimit + climb;
    }
    return std::max(std::min(c, int32_t{t.diveLimitSpeed} - 20), kMinSpeed);
}

bool SpeedTowards(FormationItem* item, int32_t wanted) {
    int32_t c = AttainableSpeed(item, static_cast<int16_t>(item->pitch));
    // A slow-down request lowers this tick's ceiling by 25 once and is cleared, so a wingman must
    // ask again each tick.
    if ((item->formationFlags2 & kSlowDown) != 0) {
        c -= 25;
        item->formationFlags2 = static_cast<uint8_t>(item->formationFlags2 & ~kSlowDown);
    }
    int32_t target = std::min(wanted, c);
    // For example, an accelerationFactor of 25600 gives a step of 3 a call. Within one step of the
    // target the speed snaps to it, and the call reports true.
    int32_t step = int32_t{TypeOf(item).accelerationFactor} * 3 / 25600;
    int32_t speed = item->speed;
    if (Abs(speed - target) <= step) {
        item->speed = wrap::S16(target);
        return true;
    }
    item->speed = wrap::S16(speed + (target > speed ? step : -step));
    return false;
}

bool SpeedControl(FormationItem* item, int32_t wanted) {
    Aircraft* a = AsAircraftItem(item);
    if (a == nullptr) return SpeedTowards(item, wanted);
    uint16_t pitch = a->pitch;
    // For an aircraft, SteerPitch keeps the attitude pitch at the flight-path pitch plus the angle
    // of attack. The ceiling is therefore taken at the flight-path pitch, and the attitude pitch
    // is put back afterwards.
    a->pitch = a->flightPathPitch;
    bool on = SpeedTowards(item, wanted);
    a->pitch = pitch;
    return on;
}

bool RouteSpeed(FormationItem* item) {
    // A missing waypoint and a desired speed of 0 both fall back to the cruise speed.
    int32_t wanted = item->waypoint != nullptr ? item->waypoint->desiredSpeed : 0;
    if (wanted == 0) wanted = TypeOf(item).cruiseSpeed;
    return SpeedControl(item, wanted);
}

// --- Heading ------------------------------------------------------------------------

int32_t BankForError(const FormationItem* item, int16_t error) {
    int32_t e = Abs(error);
    // A full half-turn error returns kHalfTurnBank directly, without the skill cap or the damage
    // cap.
    if (e == 0x8000) return kHalfTurnBank;
    const Aircraft* a = item->TypeCode() == item_type::kAircraft ? static_cast<const Aircraft*>(item) : nullptr;
    int32_t s = a != nullptr ? a->Skill() : 0;
    // For example, skill 3 gives 5461 + 1820 = 7281, and skill 7 gives 12197 + 849 = 13046. A
    // ground item counts as skill 0.
    int32_t maxBank = s >= 7 ? 12197 + s * 364 / 3 : kModestBank + s * 1820 / 3;
    if ((a != nullptr && BadlyDamaged(a)) || TypeOf(item).airCombatKind == 0) maxBank = std::min(maxBank, kModestBank);
    auto bankAt = [&](int i) { return kBankTable[i].bank > kModestBank ? maxBank : kBankTable[i].bank; };
    int32_t bank = bankAt(0);
    // Errors below 32 keep the bank of 0.
    if (e >= kBankTable[0].error) {
        bank = bankAt(std::size(kBankTable) - 1);
        for (size_t i = 1; i < std::size(kBankTable); ++i) {
            if (e > kBankTable[i].error) continue;
            int32_t e0 = kBankTable[i - 1].error, e1 = kBankTable[i].error;
            int32_t b0 = bankAt(static_cast<int>(i - 1)), b1 = bankAt(static_cast<int>(i));
            // For example, e = 1456 with maxBank 7281 lies between 1092 (2912) and 1820 (replaced
            // by 7281). This gives 2912 + 4369 x 364 / 728 = 5096.
            bank = b0 + (b1 - b0) * (e - e0) / (e1 - e0);
            break;
        }
    }
    bank = std::min(bank, maxBank);
    return error < 0 ? -bank : bank;
}

int32_t BankStep(FormationItem* item, int16_t error) {
    int32_t rate = TypeOf(item).rollRateFactor;
    // The roll-rate factor is left in accumulators[2] for the flight-model side.
    if (Aircraft* a = AsAircraftItem(item)) a->accumulators[2] = rate;
    // Bank against the error: a heading right of the bearing banks left.
    int32_t wanted = -BankForError(item, error);
    int32_t roll = static_cast<int16_t>(item->roll);
    int32_t step = rate * 3 / 100;
    // Only the change is returned; the caller adds it to the roll. For example, a rollRateFactor
    // of 1000 limits it to ±30 a call.
    int32_t change = std::clamp(wanted - roll, -step, step);
    return change;
}

void BankTowards(FormationItem* item, int32_t bank) {
    int32_t step = int32_t{TypeOf(item).rollRateFactor} * 3 / 100;
    // The difference is wrapped to 16 bits, so the roll goes the shorter way round.
    int32_t turn = wrap::S16(bank - item->roll);
    item->roll = wrap::U16(item->roll + std::clamp(turn, -step, step));
}

int32_t TurnRateAt(uint16_t bank, int32_t speed) {
    int32_t roll = static_cast<int16_t>(bank);
    // An inverted bank is folded back to its upright equivalent, for example 0x5000 to 0x3000,
    // before the clamp.
    if (roll > 0x4000) roll = 0x8000 - roll;
    if (roll < -0x4000) roll = -0x8000 - roll;
    roll = std::clamp(roll, -kRollLimit, kRollLimit);
    int32_t rate = Maths::Tan(static_cast<uint16_t>(roll)) * 120 / std::max(speed, 1);
    // Rates above 100 are compressed eightfold: for example, 180 becomes 110.
    if (rate > 100) rate = (rate - 100) / 8 + 100;
    return rate;
}

int32_t TurnRate(FormationItem* item) {
    // This writes the item's speed up to 1, so TurnRateAt never divides by 0.
    if (item->speed < 1) item->speed = 1;
    const int32_t rate = TurnRateAt(item->roll, item->speed);
    // The aircraft's turnRate is a running average of the rate x 100 / 3 and its previous value.
    if (Aircraft* a = AsAircraftItem(item)) a->turnRate = (rate * 100 / 3 + a->turnRate) / 2;
    return rate;
}

void WindCorrection(const FormationItem* item, Steering& s) {
    WindState w = CurrentWind();
    int32_t speed = std::max<int32_t>(item->speed, 1);
    // The time to the point in ticks, at the current speed. The wind's drift over that time is
    // added to the point's horizontal offset (sin to x, cos to z).
    int32_t t = s.range / speed;
    SinCosPair sc = Maths::SinCos(s.heading);
    int32_t x = wrap::Add32(Q15(s.range, sc.sin), wrap::Mul32(t, w.x));
    int32_t z = wrap::Add32(Q15(s.range, sc.cos), wrap::Mul32(t, w.z));
    // The y component is 0, so the corrected range is horizontal, and the steering pitch is left
    // as it was.
    RangeAngles r = Maths::RangeHeadingPitch(x, 0, z);
    s.range = r.range;
    s.heading = r.heading;
}

bool LevelWings(FormationItem* item, uint16_t heading) {
    item->heading = heading;
    int32_t roll = static_cast<int16_t>(item->roll);
    int32_t step = int32_t{TypeOf(item).rollRateFactor} * 3 / 100;
    int32_t next = roll > 0 ? roll - step : roll + step;
    // The step stops at 0 rather than overshooting to the other side. The heading was already set
    // exactly.
    if ((roll > 0 && next <= 0) || (roll < 0 && next >= 0) || roll == 0) next = 0;
    item->roll = wrap::U16(next);
    return next == 0;
}

bool SteerHeading(FormationItem* item, Steering& s) {
    if (CurrentWind().on) WindCorrection(item, s);
    // A positive error means the heading lies right of the bearing.
    int16_t e = static_cast<int16_t>(item->heading - s.heading);
    if (Aircraft* a = AsAircraftItem(item)) a->rudderInput = Deflection(e);
    // Within 60, or when this tick's turn would reach or pass the bearing, the heading snaps to it
    // and the wings level. Only then can the call return true.
    if (Abs(e) > 60) {
        item->roll = wrap::Add16(item->roll, BankStep(item, e));
        int32_t d = TurnRate(item);
        if (Abs(d) < Abs(e)) {
            item->heading = wrap::Add16(item->heading, d);
            return false;
        }
    }
    return LevelWings(item, s.heading);
}

bool TurnFlat(FormationItem* item, uint16_t heading) {
    int16_t e = static_cast<int16_t>(item->heading - heading);
    if (Aircraft* a = AsAircraftItem(item)) {
        // An error of 0 asks BankStep for wings level. The aircraft yaws on its rudder instead.
        a->roll = wrap::Add16(a->roll, BankStep(item, 0));
        a->aileron = 0;
        a->rudderInput = Deflection(e);
    } else {
        item->roll = 0;
    }
    // The heading moves a fixed 163 each call. Within 162 of the wanted heading it snaps there.
    if (Abs(e) > 162) {
        item->heading = wrap::Add16(item->heading, e > 0 ? -163 : 163);
        return false;
    }
    item->heading = heading;
    return true;
}

// --- Pitch --------------------------------------------------------------------------

namespace {

// One angle towards the wanted pitch by the type's pitch step.
bool Approach(FormationItem* item, uint16_t& angle, uint16_t pitch) {
    // The difference is wrapped to 16 bits, so the pitch takes the shorter way. The elevator gets
    // the deflection of that difference.
    int32_t d = static_cast<int16_t>(pitch - angle);
    int32_t step = int32_t{TypeOf(item).pitchRateFactor} * 3 / 100;
    if (Aircraft* a = AsAircraftItem(item)) a->elevator = Deflection(d);
    // Snaps within 32, or within one step, so the pitch never oscillates around its target.
    if (Abs(d) < 32 || Abs(d) < step) {
        angle = pitch;
        return true;
    }
    angle = wrap::Add16(angle, d > 0 ? step : -step);
    return false;
}

int32_t AngleOfAttack(const FormationItem* item) {
    // A negative speed reads as 0. For example, speed 100 gives i = 2 and f = 10, so 4551 +
    // (-1274) x 10 / 45 = 4268, before the type's cap.
    int32_t speed = std::max<int32_t>(item->speed, 0);
    int i = static_cast<int>(speed / kAoaStep);
    int32_t v;
    if (i >= kAoaSteps - 1) {
        v = kAoaTable[kAoaSteps - 1];
    } else {
        int32_t f = speed % kAoaStep;
        v = kAoaTable[i] + (kAoaTable[i + 1] - kAoaTable[i]) * f / kAoaStep;
    }
    return std::min(v, int32_t{TypeOf(item).maxAngleOfAttack});
}

}  // namespace

// This moves the attitude pitch itself, with no angle of attack added.
bool PitchTowards(FormationItem* item, uint16_t pitch) { return Approach(item, item->pitch, pitch); }

bool SteerPitch(FormationItem* item, uint16_t pitch) {
    Aircraft* a = AsAircraftItem(item);
    // A ground item has no flight path of its own: its pitch is its path.
    if (a == nullptr) return Approach(item, item->pitch, pitch);
    // An aircraft steers its flight path. Its attitude pitch follows as the path plus the angle of
    // attack at the present speed.
    bool on = Approach(item, a->flightPathPitch, pitch);
    a->angleOfAttack = wrap::U16(AngleOfAttack(item));
    a->pitch = static_cast<uint16_t>(a->flightPathPitch + a->angleOfAttack);
    return on;
}

// --- Velocity and motion ------------------------------------------------------------

namespace {

void VelocityAt(MobileItem* item, uint16_t pitch) {
    SinCosPair p = Maths::SinCos(pitch);
    SinCosPair h = Maths::SinCos(item->heading);
    // The vertical part is speed x sin(pitch) and the horizontal part is speed x cos(pitch). The
    // horizontal part splits by heading into x (sin) and z (cos).
    item->vy = wrap::S16(Q15(item->speed, p.sin));
    item->horizontalSpeed = wrap::S16(Q15(item->speed, p.cos));
    item->vx = wrap::S16(Q15(item->horizontalSpeed, h.sin));
    item->vz = wrap::S16(Q15(item->horizontalSpeed, h.cos));
}

}  // namespace

void VelocityFromAttitude(MobileItem* item) { VelocityAt(item, item->pitch); }

void VelocityFromPath(MobileItem* item) {
    Aircraft* a = AsAircraftItem(item);
    // The flight path keeps the angle of attack from tilting an aircraft's velocity.
    VelocityAt(item, a != nullptr ? a->flightPathPitch : item->pitch);
}

void FollowVelocity(MobileItem* item) {
    // A rounding offset from 0 to 126 that cycles with the world tick. It is added before the
    // 7-bit shift, so fractions of v x 38 / 128 are not always lost.
    int32_t p = static_cast<int32_t>(g_FrameTimer.worldTickClock * 2 & 0x7F);
    Displace(item, wrap::Sar32(p + item->vx * 38, 7), wrap::Sar32(p + item->vy * 38, 7),
             wrap::Sar32(p + item->vz * 38, 7));
}

void Displace(MobileItem* item, int32_t dx, int32_t dy, int32_t dz) {
    item->x = wrap::Add32(item->x, dx);
    item->y = wrap::Add32(item->y, dy);
    item->z = wrap::Add32(item->z, dz);
    // Every displacement marks the item as moved.
    item->SetMoved(true);
}

void MoveWithWind(MobileItem* item, int32_t dx, int32_t dy, int32_t dz, int32_t h) {
    WindState w = CurrentWind();
    if (w.on && !Accelerating()) {
        // Above its resting height, an item drifts by 3/10 of the wind's x and z each call.
        if (item->y > h) {
            dx = wrap::Add32(dx, w.x * 3 / 10);
            dz = wrap::Add32(dz, w.z * 3 / 10);
        } else {
            Aircraft* a = AsAircraftItem(item);
            uint16_t track = a != nullptr ? a->track : item->heading;
            // On the ground, the wind's component along the track changes the speed along the
            // track. This applies only when the result is not negative and the item is moving;
            // otherwise the given displacement stands.
            SinCosPair c = Maths::SinCos(static_cast<uint16_t>(track - w.heading - 0x8000));
            int32_t s = item->horizontalSpeed + Q15(w.speed, c.cos);
            if (s >= 0 && item->horizontalSpeed != 0) {
                SinCosPair t = Maths::SinCos(track);
                dx = Q15(s, t.sin) * 3 / 10;
                dz = Q15(s, t.cos) * 3 / 10;
            }
        }
    }
    Displace(item, dx, dy, dz);
}

namespace {

// Ground contact at a speed or angle no undercarriage takes. An aircraft
// that crashes whole leaves its formations, so that no wingman (the player
// among them) keeps station on the wreck.
void Crash(MobileItem* item, int32_t h, uint16_t pitch, uint16_t roll) {
    // Read before SetDestroyed, so the formation removal happens only on the first crash.
    const bool whole = !item->Destroyed();
    item->SetDestroyed(true);
    if (whole && item->TypeCode() == item_type::kAircraft)
        KnownAircraftTable::RemoveFromFormations(static_cast<Aircraft*>(item));
    StateView v{item->animData, AnimBlockSize(item->animData)};
    // Only an aircraft's part fields are overwritten, with every part destroyed.
    if (item->TypeCode() == item_type::kAircraft) v.Set32(anim::kPartFields, kAllPartsDestroyed);
    g_ShapeInterpreter.StopTrail(item);
    if (item == g_FlightModel.player) {
        g_SoundManager.StopEngineSound();
        SetGlobal(kGlobalFlightEndReason, kEndCrashed);
    }
    g_TransientManager.SpawnExplosion(item, g_MovementLists.currentGrid, 0);
    g_SoundManager.PlaySample(kCrashSample + g_Maths.Random() % kCrashSamples, item, kCrashVolume);
    item->shape = kWreckShape;
    item->y = h;
    item->pitch = pitch;
    item->roll = roll;
    item->SetMovecode(kStopped);
}

}  // namespace

void MoveItem(MobileItem* item) {
    // 19660 / 65536 is about 3/10, the same scale MoveWithWind uses for its ground track and wind.
    int32_t dx = wrap::Sar32(wrap::Mul32(item->vx, 19660), 16);
    int32_t dy = wrap::Sar32(wrap::Mul32(item->vy, 19660), 16);
    int32_t dz = wrap::Sar32(wrap::Mul32(item->vz, 19660), 16);
    int32_t h = Accelerating() ? 0 : GroundAltitude::RestingHeight(item, item->pitch, item->roll);
    MoveWithWind(item, dx, dy, dz, h);
    if (Accelerating()) return;
    uint16_t pitch = item->pitch, roll = item->roll;
    int contact = GroundAltitude::GroundContact(item, pitch, roll);
    if (contact == 0) return;
    // Contact kind 1 at a low speed is a ground run. Any other contact crashes, unless the item is
    // already running out or tipping over.
    if (contact == 1 && item->speed < kCrashSpeed) {
        GroundRun(item, roll, pitch);
        return;
    }
    uint8_t code = item->Movecode();
    if (code == kRunOut || code == kTipOver) return;
    Crash(item, h, pitch, roll);
}

void GroundRun(MobileItem* item, uint16_t groundRoll, uint16_t groundPitch) {
    Aircraft* a = AsAircraftItem(item);
    // A descending flight path is raised to the ground's pitch when the aircraft runs on the
    // ground.
    if (a != nullptr && static_cast<int16_t>(a->flightPathPitch) < 0) a->flightPathPitch = groundPitch;
    int32_t most = static_cast<int16_t>(groundPitch);
    if (a != nullptr) most += a->itemType->maxGroundPitch;
    int32_t pitch = static_cast<int16_t>(item->pitch);
    // An aircraft's nose may be at most maxGroundPitch above the ground's pitch. A positive pitch
    // above that is cut to it, and any other pitch becomes the ground's pitch.
    item->pitch = pitch > 0 && pitch > most ? wrap::U16(most) : groundPitch;
    int16_t d = static_cast<int16_t>(item->roll - groundRoll);
    // The roll moves towards the ground's roll by at most 3 a call.
    if (d > 0) item->roll = wrap::Sub16(item->roll, std::min<int32_t>(3, d));
    if (d < 0) item->roll = wrap::Add16(item->roll, std::min<int32_t>(3, -d));
}

void AfterMove(MobileItem* item) {
    Aircraft* a = AsAircraftItem(item);
    if (a == nullptr || Accelerating()) return;
    FlightModel::FuelAndWeight(a);
    FlightModel::AnimateSurfaces(a);
    FlightModel::EngineSpeed(a);
    FlightModel::IndicatedAirspeed(a);
    a->airspeed10 = wrap::S16(int32_t{a->speed} * 10);
    a->airspeed100 = int32_t{a->speed} * 100;
    // Rates are cleared, and bank and track are copied from the kinematic attitude, so the flight
    // model can take the aircraft over in step.
    for (int16_t& r : a->rates) r = 0;
    a->bank = a->roll;
    a->smoothedBank = a->roll;
    a->track = a->heading;
}

void SetThinkDelay(FormationItem* item, int32_t ticks) { item->thinkDelay = wrap::S16(ticks); }

int32_t ThinkDelayTick(FormationItem* item) {
    // The delay counts down by 3 a call. For example, 7 becomes 4, then 1, then 0; any value of 2
    // or less goes straight to 0.
    if (item->thinkDelay > 2) {
        item->thinkDelay = static_cast<int16_t>(item->thinkDelay - 3);
        return item->thinkDelay;
    }
    item->thinkDelay = 0;
    return 0;
}

bool Arrived(const MobileItem* item, const Steering& s) {
    // A range value of 0 makes the item's horizontal speed the arrival radius, so a faster item
    // arrives from farther out.
    int32_t radius = s.rangeValue != 0 ? s.rangeValue : item->horizontalSpeed;
    return s.range < radius;
}
