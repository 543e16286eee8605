// The flight model's physics step. Products are chained left to right in
// 64 bits (ordinary speeds pass 32 bits in the trim and tail terms) and
// stored at their field's width; angles wrap in 16 bits.
#include "movecode/physstep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/items.h"
#include "H/acparts.h"
#include "H/angles.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "general/comms.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"

namespace physics {

namespace {

inline constexpr uint16_t kTorque = 0x01;       // option set A bit 0
using option::kEasyFlight;
inline constexpr uint16_t kFullAileron = 0x04;  // bit 2
inline constexpr uint16_t kGyroscopic = 0x08;   // bit 3
inline constexpr uint16_t kPropellerSwing = 0x20;  // bit 5
inline constexpr uint16_t kNoStallCap = 0x40;   // bit 6
using option::kLimitedAmmo;
using option::kLoadCounts;
inline constexpr uint8_t kHoldBits = 0x7F;
using angles::kHalfTurn;
using angles::kQuarterTurn;
using angles::kThreeQuarterTurn;
inline constexpr int32_t kRadian = 10430;       // angle units a radian
inline constexpr int32_t kLiftScale = 24649;    // / 4096: angle into lift-curve units
inline constexpr int32_t kRateLimit = 6284;
inline constexpr int32_t kYawLimit = 4000;
// A grass field's friction, per mille of the weight on it: the wheels
// rolling, and with the tail down on its skid more, and more the faster the
// skid ploughs the grass (0.4 % a mph): on a taxiing throttle the aircraft
// settles at a walking pace, and only a take-off throttle runs on until
// the tail comes up.
inline constexpr int64_t kRollingFriction = 60;
inline constexpr int64_t kSkidFriction = 120;
inline constexpr int64_t kSkidPlough = 650;  // per mille a thousand units of speed
// The tail skid steers with the rudder on the ground: the yaw rate of a
// skid turned 20 degrees at 5 m from the wheels (7 thousandths of a radian
// a second for each unit of speed at full rudder), at most 20 degrees a
// second.
inline constexpr int64_t kSkidTurn = 5;
// The propeller's drag with the throttle closed, per cent of the dynamic
// pressure (less with the square of the throttle's opening).
inline constexpr int64_t kWindmillDrag = 70;
// Up to this speed a part throttle pulls less than its share (30 mph).
inline constexpr int32_t kPartPullSpeed = 134;
inline constexpr int32_t kMostSkidTurn = 250;
// The rudder's travel either way, in degrees: the fin it turns is small,
// and at 45 degrees a second of full rudder swung the nose 30 degrees.
inline constexpr int32_t kRudderTravel = 20;
inline constexpr int32_t kRateStep = 312;       // / 1000: a rate into angle units a step
inline constexpr int32_t kCurveStep = 909;
inline constexpr int32_t kHighest = 2200000;
inline constexpr int32_t kSeaLevelDensity = 1225;
inline constexpr int32_t kTenDegrees = 1820;
inline constexpr int32_t kThirtyDegrees = 5461;
inline constexpr int32_t kTwentyDegrees = 3641;
inline constexpr int32_t kSixtyDegrees = 10923;
inline constexpr int32_t kLowestTailSpeed = 179;
inline constexpr int32_t kSwingSpeed = 1790;   // u below which the propeller's swing is at its full
inline constexpr int32_t kWingBreakLoad = 40;
inline constexpr int32_t kCreakLoad = 50;
inline constexpr int32_t kBlackoutLoad = 80;
inline constexpr uint16_t kCreakSample = 0x743B;
inline constexpr uint16_t kBlackoutSample = 0x7455;
inline constexpr int32_t kLoadVolume = 127;
inline constexpr int32_t kItemEventDamage = 3;
inline constexpr int kCombatClimb = 6;  // the manoeuvre whose throttle the skill raises

int64_t Q(int64_t a, int64_t s) { return (a * s + 0x4000) >> 15; }
int16_t Sin(int32_t angle) { return Maths::SinCos(static_cast<uint16_t>(angle)).sin; }
int16_t Cos(int32_t angle) { return Maths::SinCos(static_cast<uint16_t>(angle)).cos; }
int32_t S(int32_t angle) { return static_cast<int16_t>(angle); }
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int16_t Limit(int64_t v, int32_t most) { return static_cast<int16_t>(std::clamp<int64_t>(v, -most, most)); }

// The damage word, read once for a stage's several parts.
uint32_t DamageOf(const Aircraft* a) { return acpart::DamageWord(a->animData, AnimBlockSize(a->animData)); }
bool Destroyed(uint32_t damage, int index) {
    return acpart::PartState(damage, acpart::PartOfIndex(index)) == acpart::kDestroyed;
}
bool Destroyed(const Aircraft* a, int index) { return Destroyed(DamageOf(a), index); }
uint8_t PartAt(const Aircraft* a, int bit) { return acpart::GetPart(a->animData, AnimBlockSize(a->animData), bit); }
void DestroyPart(Aircraft* a, int bit) { acpart::SetPart(a->animData, AnimBlockSize(a->animData), bit, acpart::kDestroyed); }

bool IsPlayer(const Aircraft* a) { return a == g_FlightModel.player; }
// The auto-trim is the player's aid on the keys: only the player's own step
// under keyboard control runs it and feels its moment. A computer aircraft
// stepped on the full model (a fight steps them beside the player every
// tick) neither feels the player's trim nor clears it.
bool KeyTrimmed(const Aircraft* a) { return g_FlightModel.keyboardControl != 0 && IsPlayer(a); }
bool OptionA(uint16_t bit) { return (g_Settings.optionSetA & bit) != 0; }
bool LoadCounts() { return (g_Settings.optionSetB & kLoadCounts) != 0 && (g_Settings.optionSetB & kLimitedAmmo) != 0; }

// The stall angle of the player's type; the aircraft's own when there is
// no player.
int32_t PlayerStall(const Aircraft* a) {
    const Aircraft* p = g_FlightModel.player;
    return (p != nullptr ? p : a)->itemType->stallAngle;
}

bool OnGround(const Aircraft* a) { return a->y <= g_FlightModel.restingHeight; }
// The tail is down on its skid: the pitch within 5 degrees of the type's
// attitude resting on the ground (the skid drags, and steers, from there).
inline constexpr int32_t kSkidReach = 910;
bool TailDown(const Aircraft* a) { return S(a->pitch) >= a->itemType->maxGroundPitch - kSkidReach; }

// Induced angles beyond about 3 degrees grow at a quarter, at most 10 degrees.
int32_t Compress(int32_t angle) {
    int32_t m = std::abs(angle);
    if (m <= 546) return angle;
    m = std::min(m / 4 + 409, kTenDegrees);
    return angle < 0 ? -m : m;
}

int32_t SurfaceH(const ItemType& t) { return 2000 / std::max<int32_t>(t.liftSlopeFactor, 1) + 100; }

// The stall shaping of a surface's lift coefficient c at angle a with the
// control's coefficient d; `top` is the coefficient the stall falls to.
int32_t StallShape(int32_t c, int32_t a, int32_t d, int32_t h, int32_t k, int32_t z, int32_t top) {
    if (a >= 0) {
        int32_t m = a > kQuarterTurn ? kHalfTurn - a : a;
        if (m > kThirtyDegrees) {
            c = std::min<int32_t>(c, top - (m - kThirtyDegrees) * top / kSixtyDegrees);
        } else if (m > kTenDegrees) {
            int32_t u = (10952 / h + d) * k / 100 - z;
            u -= (m - kTenDegrees) * (u - top) / kTwentyDegrees;
            c = std::min(c, u);
        }
    } else {
        if (a < -kQuarterTurn) a = -kHalfTurn - a;
        if (a < -kThirtyDegrees) {
            c = (a + kThirtyDegrees) * top / kSixtyDegrees - top;
        } else if (a < -kTenDegrees) {
            c = (d - 10952 / h) * k / 100 - z;
            c += (a + kTenDegrees) * (c + top) / kTwentyDegrees;
        }
    }
    return std::clamp(c, -140, 140);
}

// The angle that the wing curves read: capped at the stall angle unless
// the aircraft itself is beyond it, then at most a quarter turn.
int32_t CurveAngle(const Aircraft* a, int32_t angle) {
    if (!OptionA(kNoStallCap)) {
        int32_t cap = PlayerStall(a);
        if (a->angleOfAttack > cap) cap = a->angleOfAttack;
        angle = std::min(angle, cap);
    }
    return std::clamp(angle, -kQuarterTurn, kQuarterTurn);
}

int64_t SlipSpeed(const Aircraft* a, int32_t speed) { return Q(speed, Cos(a->sideslip)); }

}  // namespace

int32_t Interpolate(const int16_t* table, int entries, int32_t x, int32_t d) {
    int32_t i = std::clamp(x / d, 0, entries - 2);
    return table[i] + (x - i * d) * (table[i + 1] - table[i]) / d;
}

int32_t Fold(int32_t angle) {
    int32_t a = S(angle);
    return a > kQuarterTurn || a < -kQuarterTurn ? S(-a - kHalfTurn) : a;
}

int32_t DeflectionCoefficient(int16_t control, Surface surface) {
    int32_t per = surface == Surface::kRudder ? kRudderTravel : control < 0 ? 45 : 17;
    int32_t degrees = std::abs(int32_t{control}) * per / 32767;
    int32_t c = Interpolate(g_FlightModel.deflectionTable, kControlTableEntries, degrees, 5);
    if (control < 0) c = -c;
    return surface == Surface::kElevator ? c - 8 : c;
}

int32_t LiftCoefficient(const Aircraft* a, int16_t elevator, int32_t angle) {
    const ItemType& t = *a->itemType;
    int32_t d = DeflectionCoefficient(elevator, Surface::kElevator);
    int32_t k = (t.tailAspectRatio - 20) * 100 / std::max(t.tailAspectRatio + 20, 1);
    int32_t h = SurfaceH(t);
    int32_t z = (int32_t{t.wingIncidence} - t.zeroLiftAngle) * kLiftScale / 4096 / h;
    // A spinning aircraft's tail angle can be far beyond a turn: the product
    // is formed in 64 bits.
    int32_t c = Clamp32((d + int64_t{angle} * kLiftScale / 4096 / h) * k / 100 - z);
    return StallShape(c, angle, d, h, k, z, 80);
}

int32_t WingLift(const Aircraft* a, int16_t density, int32_t angle, int32_t speed) {
    angle = CurveAngle(a, angle);
    int32_t c = Interpolate(a->itemType->wingLiftCurve, kLiftCurvePoints, std::abs(angle), kCurveStep);
    if (angle < 0) c = -c;
    int64_t v = SlipSpeed(a, speed);
    return Clamp32(v * v / 100 * (c / 10) / 100 * density / 1000 * a->itemType->wingFactor / 4000);
}

int32_t SurfaceDrag(const Aircraft* a, int16_t density, int32_t angle, int32_t speed) {
    angle = CurveAngle(a, angle);
    int32_t c = Interpolate(a->itemType->surfaceDragCurve, kDragCurvePoints, std::abs(angle), kCurveStep);
    int64_t v = SlipSpeed(a, speed);
    return Clamp32(v * v / 100 * density / 1000 * c / 1000 * a->itemType->wingFactor / 4000);
}

void RotateByIncrements(uint16_t heading, uint16_t pitch, uint16_t roll, uint16_t& dPitch, uint16_t& dHeading,
                        uint16_t& dRoll) {
    // No turn leaves the attitude as it stands: through the matrices each
    // step would round it a little towards level.
    if (dPitch == 0 && dHeading == 0 && dRoll == 0) {
        dHeading = heading, dPitch = pitch, dRoll = roll;
        return;
    }
    Attitude turn{dHeading, dPitch, dRoll};
    FixedMath::CombineAttitudes(turn, Attitude{heading, pitch, roll});
    dHeading = turn.heading;
    dPitch = turn.pitch;
    dRoll = turn.roll;
}

AirState AirData(const Aircraft* a) {
    AirState air;
    int32_t h = std::clamp(a->y, 0, kHighest);
    air.density = static_cast<int16_t>(Interpolate(g_FlightModel.densityTable, kDensityEntries, h, kKm));
    int64_t v = a->speed;
    air.dynamicPressure = Clamp32(v * v / 100 * air.density / 2000);
    return air;
}

namespace {
// A propeller turning slower pulls less than in proportion at low speed:
// up to 30 mph the pull of a part throttle goes as its opening to the power
// 1.6 (40 % pulls 23 % of full throttle's), from 60 mph up in proportion to
// the opening, between the two blended. A taxiing throttle then rolls at a
// walking pace while full throttle pulls hard from rest.
int32_t PullingThrottle(int32_t throttle, int32_t speed) {
    const int32_t open = std::clamp(throttle, 0, 100);
    const int32_t low = static_cast<int32_t>(std::lround(open * std::pow(open / 100.0, 0.6)));
    const int32_t past = std::clamp(speed - kPartPullSpeed, 0, kPartPullSpeed);
    return low + (open - low) * past / kPartPullSpeed;
}
}  // namespace

int32_t Thrust(const Aircraft* a, const AirState& air) {
    const ItemType& t = *a->itemType;
    int32_t v = a->speed;
    int32_t i = std::clamp(v / 100, 0, kThrustCurvePoints - 2);
    int32_t curve = t.thrustCurve[i] + (v - i * 100) * (t.thrustCurve[i + 1] - t.thrustCurve[i]) / 100;
    int32_t throttle = PullingThrottle(a->throttle, v);
    if (IsPlayer(a) && OptionA(kEasyFlight)) throttle *= 2;
    if (!IsPlayer(a) && a->manoeuvre == kCombatClimb && throttle > 10) throttle += 3 * a->Skill();
    return Clamp32(int64_t{throttle} * curve / 100 * (air.density * 1176 / kSeaLevelDensity - 176) / 1000);
}

namespace {
// The wings' forces with the wing tips moving at a roll rate of their own
// (the smoothed rate's units).
WingForces WingsRolling(const Aircraft* a, const AirState& air, int32_t rolling) {
    const ItemType& t = *a->itemType;
    WingForces w;
    int32_t aoa = S(a->angleOfAttack);
    const int32_t yawTip = Clamp32(int64_t{a->accumulators[1]} * t.span / 41720);
    const int32_t rollTip = Clamp32(int64_t{rolling} * t.span / 41720);
    w.tipForward = Clamp32((int64_t{yawTip} * Cos(aoa) - int64_t{rollTip} * Sin(aoa)) >> 15);
    const int32_t tipNormal = Clamp32((int64_t{yawTip} * Sin(aoa) + int64_t{rollTip} * Cos(aoa)) >> 15);
    int32_t u = a->speed * 10, f = w.tipForward;
    auto induced = [&](int32_t speed) {
        int64_t n = int64_t{tipNormal} * kRadian;
        return Compress(Clamp32(speed > 0 ? n / speed : n));
    };
    int32_t dihedral = Clamp32(int64_t{S(a->sideslip)} * t.dihedralFactor / kRadian);
    w.aileronAngle = t.aileronTravel * a->aileron / 32767;
    if (!OptionA(kFullAileron)) w.aileronAngle /= 2;
    int32_t half = std::max(t.span / 2, 1), inner = half - t.aileronSpan;
    bool behind = aoa > kQuarterTurn || aoa < -kQuarterTurn;
    auto limited = [&](int32_t v) {
        int32_t room = std::max(kQuarterTurn - std::abs(aoa), 0);
        return std::clamp(v, -room, room);
    };
    int32_t wl = limited(induced(u - f) + dihedral);
    int32_t left = behind ? aoa - wl : aoa + wl;
    int64_t ll = int64_t{WingLift(a, air.density, left, u - f)} * inner / half +
                 int64_t{WingLift(a, air.density, left - w.aileronAngle, u - f)} * t.aileronSpan / half;
    w.wingAngles[0] = wrap::U16(left - w.aileronAngle);
    int32_t wr = limited(induced(u + f) + dihedral);
    int32_t right = behind ? aoa + wr : aoa - wr;
    int64_t rl = int64_t{WingLift(a, air.density, right, u + f)} * inner / half +
                 int64_t{WingLift(a, air.density, right + w.aileronAngle, u + f)} * t.aileronSpan / half;
    w.wingAngles[1] = wrap::U16(right + w.aileronAngle);
    int32_t slip = S(a->sideslip);
    int32_t share = std::min(std::abs(Fold(slip)), kThirtyDegrees);
    if (slip < 0) ll -= ll * share / kThirtyDegrees;
    if (slip > 0) rl -= rl * share / kThirtyDegrees;
    const uint32_t damage = DamageOf(a);
    for (int k : {0, 1})
        if (Destroyed(damage, k)) rl /= 4;
    for (int k : {2, 3})
        if (Destroyed(damage, k)) ll /= 4;
    if (Destroyed(damage, 0) && Destroyed(damage, 1)) rl = 0;
    if (Destroyed(damage, 2) && Destroyed(damage, 3)) ll = 0;
    w.lift[0] = Clamp32(std::max<int64_t>(ll, 0));
    w.lift[1] = Clamp32(std::max<int64_t>(rl, 0));
    w.totalLift = Clamp32(int64_t{w.lift[0]} + w.lift[1]);
    return w;
}
}  // namespace

WingForces Wings(const Aircraft* a, const AirState& air) { return WingsRolling(a, air, a->accumulators[2]); }

namespace {
// The tail's angle of attack: the wing's, and the pitch rate's angle at
// the tail (counted full nose-down, half nose-up).
int32_t TailAngle(const Aircraft* a) {
    const int32_t u = a->speed * 10;
    const int64_t arm = int64_t{a->itemType->tailArm} * a->accumulators[0] / kRadian * kRadian;
    const int32_t rateAngle = Clamp32(u >= 1 ? arm / u : arm);
    int32_t extra = a->rates[0] < 0 ? rateAngle : rateAngle / 2;
    return Fold(a->angleOfAttack) + extra;
}

int32_t TailLift(const Aircraft* a, const AirState& air) {
    const ItemType& t = *a->itemType;
    int32_t c = LiftCoefficient(a, a->elevator, TailAngle(a));
    int64_t v = a->speed;
    if (v < kLowestTailSpeed && !OnGround(a)) v = kLowestTailSpeed;
    return Clamp32(v * v / 100 * air.density / 2000 * t.tailArea / 10000 * t.tailLiftFactor / 100 * c / 100);
}

int32_t TailplaneDrag(const Aircraft* a, const AirState& air) {
    const ItemType& t = *a->itemType;
    int64_t d = SurfaceDrag(a, air.density, TailAngle(a), a->speed * 10);
    return Clamp32(d * t.tailArea / 1000 / std::max<int32_t>(t.wingFactor, 1) * t.tailplaneDragFactor / 100);
}

// The player's propeller's slipstream turning the fin: with the throttle,
// falling off with the cube of the speed past kSwingSpeed.
int32_t PropellerSwing(const Aircraft* a, int32_t u) {
    if (!IsPlayer(a) || !OptionA(kPropellerSwing)) return 0;
    int64_t s = std::max(u, kSwingSpeed);
    return static_cast<int32_t>(int64_t{a->throttle} * kSwingSpeed / s * 600 / 100 * kSwingSpeed / s * kSwingSpeed / s *
                                a->itemType->swingFactor);
}
// The yaw rate's angle at the fin.
int32_t FinRateAngle(const Aircraft* a) {
    int32_t u = a->speed * 10;
    int64_t arm = int64_t{a->accumulators[1]} * a->itemType->tailArm / kRadian * kRadian;
    return Compress(Clamp32(u > 0 ? arm / u : arm));
}

// The fin's angle of attack: the sideslip, less the yaw rate's angle and
// the propeller's swing.
int16_t FinAngle(const Aircraft* a) {
    return wrap::S16(Fold(a->sideslip) - FinRateAngle(a) - PropellerSwing(a, a->speed * 10));
}

int32_t FinForce(const Aircraft* a, const AirState& air, int16_t finAngle) {
    const ItemType& t = *a->itemType;
    int32_t r = DeflectionCoefficient(a->rudderInput, Surface::kRudder);
    int32_t h = SurfaceH(t);
    int32_t c = finAngle * kLiftScale / 4096 / h + r;
    c = StallShape(c, finAngle, r, h, 100, 0, r / 4 + 40);
    int64_t force = int64_t{t.finArea} * air.dynamicPressure / 10000 * c / 100 * t.finForceFactor / 100;
    force -= std::abs(force) * a->accumulators[1] / kQuarterTurn;
    return Clamp32(force);
}

int32_t FinDrag(const Aircraft* a, const AirState& air) {
    const ItemType& t = *a->itemType;
    int64_t d = SurfaceDrag(a, air.density, S(a->sideslip) - FinRateAngle(a), a->speed * 10);
    return Clamp32(d * t.finArea / 1000 / std::max<int32_t>(t.wingFactor, 1) * t.finDragFactor / 100);
}
}  // namespace

TailForces TailSurfaces(const Aircraft* a, const AirState& air) {
    TailForces tail;
    tail.tailLift = TailLift(a, air);
    tail.tailplaneDrag = TailplaneDrag(a, air);
    tail.finAngle = FinAngle(a);
    tail.finForce = FinForce(a, air, tail.finAngle);
    tail.finDrag = FinDrag(a, air);
    return tail;
}

int32_t FinSideForce(const Aircraft* a, const AirState& air, int16_t finAngle) {
    int64_t angle = std::clamp<int32_t>(finAngle, -3277, 3277);
    return Clamp32(-angle * a->itemType->wingFactor / 10 * air.dynamicPressure / 26075);
}

DragForces Drag(const Aircraft* a, const AirState& air, int32_t thrust, const WingForces& wings, int32_t finSideForce) {
    const ItemType& t = *a->itemType;
    DragForces w;
    int64_t u = a->speed * 10;
    int64_t form = u * u / 100 * t.formDragFactor / 2000000;
    if (LoadCounts()) {
        int64_t max = std::max<int64_t>(t.maxSpeed, 1);
        form += u * u / 100 * a->load / (max * max) / 2;
    }
    int32_t stall = std::max(PlayerStall(a), 1);
    int32_t aoa = S(a->angleOfAttack);
    int32_t slant = std::min(std::abs(aoa), stall) * kQuarterTurn / stall;
    form += form * (32768 - Cos(slant)) / 16000;
    w.formDrag = Clamp32(form);
    int32_t f = wings.tipForward;
    int32_t speeds[2] = {static_cast<int32_t>(std::min<int64_t>(u - f, 2 * u)),
                         static_cast<int32_t>(std::min<int64_t>(u + f, 2 * u))};
    int32_t half = std::max(t.span / 2, 1), inner = half - t.aileronSpan;
    int32_t aileron = wings.aileronAngle * t.aileronDragFactor / 100;
    int64_t drag[2];
    for (int side : {0, 1}) {
        int32_t s = speeds[side];
        drag[side] = int64_t{SurfaceDrag(a, air.density, aoa, s)} * inner / half;
        if (!OptionA(kFullAileron))
            drag[side] += int64_t{SurfaceDrag(a, air.density, side == 0 ? aoa - aileron : aoa + aileron, s)} * t.aileronSpan / half;
    }
    int32_t slip = S(a->sideslip);
    int32_t share = std::min(std::abs(Fold(slip)), kThirtyDegrees);
    if (slip < 0) drag[0] -= drag[0] * share / kThirtyDegrees;
    if (slip > 0) drag[1] -= drag[1] * share / kThirtyDegrees;
    const uint32_t damage = DamageOf(a);
    if (Destroyed(damage, 2) || Destroyed(damage, 3)) drag[0] /= 2;
    if (Destroyed(damage, 0) || Destroyed(damage, 1)) drag[1] /= 2;
    w.wingDrag[0] = Clamp32(drag[0]);
    w.wingDrag[1] = Clamp32(drag[1]);
    int64_t total = std::abs(int64_t{finSideForce}) / 4 + form;
    total += speeds[0] < 0 ? -drag[0] : drag[0];
    total += speeds[1] < 0 ? -drag[1] : drag[1];
    // The propeller, turned by the air with the throttle back, drags: with
    // the throttle closed the glide is one of 1917 (about 1 in 7.5), not a
    // sailplane's.
    const int64_t idle = 100 - std::clamp<int32_t>(a->throttle, 0, 100);
    total += int64_t{air.dynamicPressure} * kWindmillDrag / 100 * idle * idle / 10000;
    // The wheels' rolling friction on the grass, more with the tail skid down.
    if (OnGround(a)) {
        const int64_t per = TailDown(a) ? kSkidFriction + int64_t{a->speed} * kSkidPlough / 1000 : kRollingFriction;
        int64_t friction = (int64_t{a->weight} - wings.totalLift) * per / 1000;
        if (friction > 0) total += friction;
    }
    if (thrust < total && a->speed <= 0) total = thrust;
    w.totalDrag = Clamp32(total);
    return w;
}

namespace {
// The pitching moment of the wing and tail at the angle a (folded).
int64_t ZeroLiftMoment(const Aircraft* a, const AirState& air) {
    const ItemType& t = *a->itemType;
    return int64_t{t.wingFactor} * t.chord / 10 * air.dynamicPressure / 100 * t.pitchingMoment / 10000;
}
int64_t WingMoment(const FlightWork& w, int32_t fold, int32_t arm) {
    return ((int64_t{w.drag.totalDrag} * Sin(fold) + int64_t{w.wings.totalLift} * Cos(fold)) >> 15) * arm / 1000;
}
int64_t TailMoment(const Aircraft* a, const TailForces& tail, int32_t fold) {
    return ((int64_t{tail.tailLift} * Cos(fold) + int64_t{tail.tailplaneDrag} * Sin(fold)) >> 15) *
           a->itemType->tailArm / 100;
}
int32_t Arm(const Aircraft* a) {
    return g_FlightModel.keyboardControl != 0 ? a->itemType->balanceArmHalf : a->balanceArm;
}
// --- The auto-trim of the player's keys ---------------------------------------
// One rule: the trim turns the nose at the rate the keys ask for, as a
// pilot's hand on the stick would, within the authority of the tail.
// - An elevator key held asks for its own rate, in step with its
//   deflection, no more than kMostLoad g can turn the path (nor less than
//   kLeastLoad), and a pull no further than the wing's peak just past the
//   stall (held there, the wing stays stalled).
// - Let go, it asks for the rate that holds the path the nose points
//   along: the path flown and the part of the angle of attack beyond what
//   the lift of level flight, or of the turn, needs there. Its angle of
//   attack goes no further than the safe angle (1.3 times the stall's
//   speed: short of it the path sinks, a glide with the throttle closed),
//   or, when the keys left the wing past the safe angle, as far as the
//   stall; past the type's speeds it eases the path up. After a stall it
//   flies level again, the nose lowered first.
// - Hands off the aileron keys it holds the bank.
// Units: an angle unit is 1/65536 of a turn (182 to the degree); a rate is
// in thousandths of a radian a second; a speed unit is a tenth of a metre a
// second (about 0.22 mph); a step is one world tick, 30 ms.
//
// The trim's integrators: 1/256 of an angle unit per count.
inline constexpr int32_t kFraction = 256;        // counts an angle unit: the resolution of the held path and angle
// The wing's peak and the stall that takes it.
inline constexpr int32_t kPastStall = 8;         // angle units past the stall angle: how far a held pull takes the wing
inline constexpr int32_t kStallTaken = 182;      // angle units (1 degree) past the stall: a stall the trim recovers from
// The safe speed and when the keys may hold the nose towards the stall
// (where level flight needs the wing at nine tenths of the safe angle or
// more; a pull let go at speed is no such).
inline constexpr int32_t kSafeSpeedPercent = 130; // per cent of the stall's speed: the highest angle the trim flies
inline constexpr int32_t kSlowShare = 90;         // per cent of the safe angle: how slow the keys may hold towards the stall
// The path and angle it holds.
inline constexpr int32_t kLowestTrimAoa = -910;   // angle units (5 degrees negative): the lowest angle of attack it flies
inline constexpr int32_t kHighestPath = 5461;     // angle units (30 degrees of climb): the steepest climb it holds
inline constexpr int32_t kLowestPath = -8192;     // angle units (45 degrees of dive): the steepest dive it holds
// Hands off at the lift-off it climbs at least this steeply: a field's
// rise, or a bump of its own, must not meet an aircraft that flew itself
// off level and skims it at flying speed.
inline constexpr int32_t kLiftOffPath = 910;      // angle units (5 degrees of climb): the least climb after the lift-off
// A held key's rate (the starting ramps' third step, 23,400, asks for 43
// degrees a second), and the loads it turns the path with at most: a pull
// of 3.5 g loops from 110-130 mph over the top at 45-60 mph; a push to
// -1 g lowers the nose 45 degrees within two seconds.
inline constexpr int64_t kKeyRate = 1047;         // thousandths of a radian a second (60 degrees): the nose's rate at full key
inline constexpr int64_t kMostLoad = 35;          // tenths of g: the hardest pull a key turns the path with
inline constexpr int64_t kLeastLoad = -10;        // tenths of g: the hardest push
inline constexpr int64_t kGravity = 981;          // cm/s/s: turns those loads into the path's turn
// The path's loop: the path turns towards the steered one at a 66th of its
// error a step, at most as fast as two g turn it, and the angle of attack
// grows by kPathGain/256 of what the path's turn falls short of that a step.
inline constexpr int32_t kPathSteps = 66;         // steps (2 s): how soon the path closes on the steered one
inline constexpr int64_t kTwoGTurn = 61390;       // angle units a step times speed units: the fastest turn of the path it asks
inline constexpr int32_t kPathGain = 256;         // 1/256: how hard the angle of attack answers a path falling short
// The angle of attack closes 1/kAoaSteps of its gap a step, at a pitch
// rate of at most kMostTrimRate.
inline constexpr int32_t kAoaSteps = 8;           // steps (a quarter of a second): how soon the nose meets the wanted angle
inline constexpr int32_t kMostTrimRate = 700;     // thousandths of a radian a second (40 degrees): the fastest trimmed pitch rate
// The speeds it keeps: no faster than a third of the way from the type's
// maximum to the over-speed warning; within 5 mph of that it lets the path
// come back to the held one at half a degree a second. The speed is read
// three seconds ahead by its change.
inline constexpr int32_t kWarningMargin = 45;     // speed units (10 mph) below the never-exceed speed: the over-speed warning
inline constexpr int32_t kSpeedBand = 2235;       // airspeed x 100 (5 mph): below the fast speed by this, the path eases back
inline constexpr int32_t kLookAhead = 100;        // steps (3 s): how far ahead the speed is read
inline constexpr int32_t kSpeedGain = 2;          // counts a step per airspeed x 100 too fast: how fast the path is raised
inline constexpr int64_t kMostOffsetTurn = 30 * kFraction;  // counts a step (5 degrees a second): the fastest raise
inline constexpr int32_t kRelax = 3 * kFraction;  // counts a step (half a degree a second): the path's ease back
// The bank: held where the keys left it (and a sixth of a second of its
// roll on), the roll rate 2 per second of the bank's error, at most 500.
inline constexpr int32_t kBankLead = 3;           // halves of an angle unit per unit of roll rate: the roll on into the held bank
inline constexpr int32_t kBankGain = 52;          // tenths of an angle unit of error a unit of roll rate: how hard the bank's error rolls
inline constexpr int32_t kMostRollRate = 500;     // thousandths of a radian a second (29 degrees): the fastest trimmed roll
// A loop: an elevator key held with the nose this steep, up or down, or
// the wings past the vertical. There the bank read from the attitude swings
// by itself as the nose passes the vertical, and the trim holds the wings
// where they are (the roll rate at none) rather than the bank.
inline constexpr int32_t kLoopPitch = 10923;      // angle units (60 degrees): the nose's pitch that makes a pull a loop

int64_t Clamp64(int64_t v, int64_t most) { return std::clamp(v, -most, most); }

// A wing past the stall (by `beyond` more).
bool WingStalled(const Aircraft* a, int32_t beyond = 0) {
    return std::max(S(a->wingAngles[0]), S(a->wingAngles[1])) > a->itemType->stallAngle + beyond;
}

// The angle of attack whose lift carries what the path and the bank ask
// of the wings (the weight's share across the path, over the bank's
// cosine) at this speed and height: the lift grows in step with the angle
// up to the stall.
int32_t NeededAoa(const Aircraft* a, int16_t density) {
    const int32_t stall = a->itemType->stallAngle;
    const int64_t most = 2 * int64_t{WingLift(a, density, stall, a->speed * 10)};
    const int64_t bank = std::max<int64_t>(Cos(a->smoothedBank), 0x2000);  // no more than 4 g
    const int64_t need = Q(a->weight, Cos(a->flightPathPitch)) * 32768 / bank;
    if (most <= 0) return stall;
    return static_cast<int32_t>(std::min<int64_t>(need * stall / most, stall));
}

// The offset of the steered path from the held one: raised while the speed
// three seconds on is past the fast one (never into a climb), and let back
// towards none below it.
void SteerPathOffset(const Aircraft* a) {
    FlightModel& fm = g_FlightModel;
    const int64_t v = a->airspeed100;
    const int64_t ahead = v - int64_t{fm.slowing} * kLookAhead;
    const ItemType& t = *a->itemType;
    const int64_t fast = (int64_t{t.maxSpeed} + (int64_t{t.neverExceedSpeed} - kWarningMargin - t.maxSpeed) / 3) * 100;
    int64_t offset = fm.trimPathOffset;
    if (ahead > fast)
        offset += std::min((ahead - fast) * kSpeedGain, kMostOffsetTurn);
    else if (v < fast - kSpeedBand)
        offset = std::max<int64_t>(offset - kRelax, 0);
    const int64_t held = fm.trimPath;
    offset = std::clamp<int64_t>(offset, 0, (std::max<int64_t>(held, 0) - held) * kFraction);
    fm.trimPathOffset = static_cast<int32_t>(offset);
}

// The wing's angle at 1.3 times the stall's speed: the lift grows in step
// with the angle, and with the square of the speed.
int32_t SafeAoa(const Aircraft* a) {
    return static_cast<int32_t>(int64_t{a->itemType->stallAngle} * 10000 / (kSafeSpeedPercent * kSafeSpeedPercent));
}
// How far the trim takes the wing: to the safe angle, or to the stall when
// the keys left the wing past the safe angle.
int32_t HighestTrimAoa(const Aircraft* a) {
    return g_FlightModel.toStall ? a->itemType->stallAngle + kPastStall : SafeAoa(a);
}

// The angle of attack the trim flies: its integrator moved by what the
// path's turn falls short of the turn that brings it to the steered path,
// within the trim's limits.
int32_t SteerTrimAoa(const Aircraft* a) {
    FlightModel& fm = g_FlightModel;
    const int32_t path = S(a->flightPathPitch);
    const int64_t steered = fm.trimPath + fm.trimPathOffset / kFraction;
    const int64_t most = kTwoGTurn * kFraction / std::max<int32_t>(a->speed, 40);
    const int64_t wanted = Clamp64((steered - path) * kFraction / kPathSteps, most);
    const int64_t turn = int64_t{S(path - fm.lastPath)} * kFraction;
    const int64_t highest = int64_t{HighestTrimAoa(a)} * kFraction;
    int64_t aoa = fm.trimAoa + (wanted - turn) * kPathGain / kFraction;
    aoa = std::clamp<int64_t>(aoa, int64_t{kLowestTrimAoa} * kFraction, highest);
    fm.trimAoa = static_cast<int32_t>(aoa);
    return static_cast<int32_t>(aoa / kFraction);
}

// How fast the forces turn the flight path in the aircraft's own pitch
// plane, in thousandths of a radian a second: the lift and the thrust's
// part across the path against the weight's, as the path's step turns it.
int64_t PathTurnRate(const Aircraft* a, const FlightWork& w) {
    const int32_t weight = std::max<int32_t>(a->weight, 1);
    const int64_t per = std::max<int64_t>(int64_t{std::max<int32_t>(a->speed, 40)} * std::max(weight / 10, 1) / 10, 1);
    const int64_t up = Q(w.thrust, Sin(a->angleOfAttack)) + w.wings.totalLift -
                       Q(Q(weight, Cos(a->flightPathPitch)), Cos(a->smoothedBank));
    return up * 1000 / per;
}
// The pitch rate that turns the angle of attack to the wanted one: the
// path's own turn, which holds the angle where it is, and a part of the gap.
int64_t TrimRate(const Aircraft* a, const FlightWork& w, int32_t wanted) {
    const int64_t close = int64_t{wanted - S(a->angleOfAttack)} * 1000 / kRateStep / kAoaSteps;
    return Clamp64(PathTurnRate(a, w) + close, kMostTrimRate);
}
// The nose's rate an elevator key asks for: its deflection before the
// shaping (the Down arrow's is negative: nose up).
int64_t KeyRate(const Aircraft* a) {
    const int64_t rate = -int64_t{a->rawElevator} * kKeyRate / 32767;
    // The turn of the path that kMostLoad g (less the weight's share across
    // the path) gives at this speed, in thousandths of a radian a second.
    const int64_t across = Q(Q(kGravity * 10, Cos(a->flightPathPitch)), Cos(a->bank));
    const int64_t v = std::max<int32_t>(a->speed, 40);
    const int64_t pull = (kMostLoad * kGravity - across) * 10 / v, push = (kLeastLoad * kGravity - across) * 10 / v;
    return std::clamp(rate, std::min<int64_t>(push, 0), std::max<int64_t>(pull, 0));
}

// Taking over as the keys let go: the path the nose points along (handed
// over in the air, the path flown); at the lift-off at least kLiftOffPath. The keys that left the wing past the safe
// angle (and short of the stall), near the safe speed or slower, ask for
// that path even towards the stall.
// After a stall (a wing past it now, or since the trim last held a path)
// it flies level again, its angle of attack starting low so the nose drops
// first; and level again after the wings were past the vertical (over the
// top of a loop, on its back), as the ailerons level them.
void TakeOverPath(const Aircraft* a, int16_t density) {
    FlightModel& fm = g_FlightModel;
    const int32_t path = S(a->flightPathPitch);
    const int32_t aoa = S(a->angleOfAttack);
    const int32_t needed = NeededAoa(a, density);
    int32_t held = fm.handedOver ? path : path + aoa - needed;
    if (fm.liftOff) held = std::max(held, kLiftOffPath);
    const bool stalled = !fm.liftOff && (fm.trimStalled || WingStalled(a));
    fm.toStall = !stalled && !fm.liftOff && aoa > SafeAoa(a) && needed > SafeAoa(a) * kSlowShare / 100;
    fm.trimAoa = std::clamp<int32_t>(aoa, kLowestTrimAoa, HighestTrimAoa(a)) * kFraction;
    if (stalled) fm.trimAoa = 0;
    if (stalled || fm.trimInverted) held = 0;
    fm.trimStalled = fm.trimInverted = false;
    fm.liftOff = fm.handedOver = false;
    fm.trimPath = wrap::S16(std::clamp(held, kLowestPath, kHighestPath));
    fm.trimPathOffset = 0;
}

// What the tail can turn at most: its lift with the elevator at its full
// travel (the up travel, the longer), either way.
int64_t TailAuthority(const Aircraft* a, const AirState& air) {
    const ItemType& t = *a->itemType;
    return std::abs(int64_t{LiftCoefficient(a, -32767, TailAngle(a))} * air.dynamicPressure * t.tailArea / 10000 *
                    t.tailLiftFactor / 100 / 100 * t.tailArm / 100);
}

// What the ailerons can turn at most: the two outer panels' lift at full
// travel, one up, one down.
int64_t AileronAuthority(const Aircraft* a, int16_t density) {
    const ItemType& t = *a->itemType;
    int32_t travel = t.aileronTravel;
    if (!OptionA(kFullAileron)) travel /= 2;
    const int32_t aoa = S(a->angleOfAttack), u = a->speed * 10;
    const int64_t lift = std::abs(int64_t{WingLift(a, density, aoa + travel, u)} - WingLift(a, density, aoa - travel, u));
    const int64_t half = std::max(t.span / 2, 1);
    return lift * t.aileronSpan / half * t.span / 400;
}
}  // namespace

void AutoTrim(Aircraft* a, const FlightWork& w) {
    const ItemType& t = *a->itemType;
    FlightModel& fm = g_FlightModel;
    const bool airborne = !OnGround(a);
    const int32_t v = a->airspeed100;
    fm.slowing = (fm.slowing * 7 + (fm.lastAirspeed - v)) / 8;
    fm.lastAirspeed = v;
    const bool keyed = std::abs(a->elevator) > 1;
    const bool upright = std::abs(S(a->bank)) < kQuarterTurn;
    const bool handsOff = airborne && !keyed && upright;
    // A wing stalled while the keys hold the elevator (or on its back),
    // beyond the peak a held pull keeps it at, is a stall the trim recovers
    // from when it takes over; one stalled hands off is taken over again at
    // once.
    if (airborne && !handsOff && WingStalled(a, kStallTaken)) fm.trimStalled = true;
    if (airborne && !upright) fm.trimInverted = true;
    if (handsOff && fm.trimFollows && WingStalled(a)) fm.trimFollows = false;
    int64_t wanted = 0;
    bool turning = airborne;
    if (handsOff) {
        if (!fm.trimFollows) TakeOverPath(a, w.air.density);
        SteerPathOffset(a);
        wanted = TrimRate(a, w, SteerTrimAoa(a));
    } else if (keyed && airborne) {
        // A pull no further than a degree past the stall: there the wing
        // stays stalled while the key is held.
        wanted = KeyRate(a);
        if (wanted > 0) wanted = std::min(wanted, TrimRate(a, w, a->itemType->stallAngle + kPastStall));
    } else {
        turning = false;  // on its back hands off, a stalled wing held, on the wheels
    }
    if (!airborne) fm.liftOff = true;
    if (!handsOff) fm.handedOver = false;
    fm.trimFollows = handsOff;
    if (turning) {
        const int32_t fold = Fold(a->angleOfAttack);
        const int64_t hold = TailMoment(a, w.tail, fold) - WingMoment(w, fold, Arm(a)) - ZeroLiftMoment(a, w.air);
        const int64_t m = hold - (int64_t{a->rates[0]} - wanted) * t.pitchInertia / 30;
        const int64_t authority = TailAuthority(a, w.air);
        fm.trimMoment = static_cast<int32_t>(std::clamp(Clamp64(m, 32767), -authority, authority));
    } else {
        fm.trimMoment = 0;
    }
    // What the next step's rates are read from.
    fm.lastAoa = wrap::S16(a->angleOfAttack);
    fm.lastPath = wrap::S16(a->flightPathPitch);
    if (!airborne) {
        fm.rollTrim = fm.rollHold = fm.rollStill = 0;
        fm.rollFollows = false;
    }
}

namespace {
// The rolling moment of the forces w: the wings' lift and drag, and the
// engine's torque.
int64_t RollMoment(const Aircraft* a, const FlightWork& w) {
    const ItemType& t = *a->itemType;
    const int32_t aoa = S(a->angleOfAttack);
    const int32_t* lift = w.wings.lift;
    const int32_t* wingDrag = w.drag.wingDrag;
    int64_t m = ((int64_t{lift[1]} * Cos(aoa) + int64_t{wingDrag[0]} * Sin(aoa) - int64_t{wingDrag[1]} * Sin(aoa) -
                  int64_t{lift[0]} * Cos(aoa)) >> 15) * t.span / 400;
    if (IsPlayer(a) && OptionA(kTorque)) {
        const int32_t full = std::max<int32_t>(t.engineSpeedFull, 1);
        int64_t v = a->speed, c = std::max((int64_t{t.cruiseSpeed} + t.maxSpeed) / 2, int64_t{1});
        m += v * v / c * t.torqueFactor / c * w.air.density / kSeaLevelDensity - int64_t{w.thrust} * v * 95 / 100 / full;
    }
    return m;
}

// The rolling moment of the forces w with the wings not rolling: what
// holds them still at this attitude, without the damping of a roll going on.
int64_t StillRollMoment(const Aircraft* a, const FlightWork& w) {
    FlightWork still = w;
    still.wings = WingsRolling(a, w.air, 0);
    still.drag = Drag(a, w.air, w.thrust, still.wings, w.finSideForce);
    return RollMoment(a, still);
}

// The roll moment the trim adds to the natural moment m of the forces w:
// hands off the aileron keys, the one that turns the roll rate towards the
// held bank. Let go again it holds the bank of that moment. A key pressed
// then keeps the moment that held the roll as it was; pressed against a
// roll still going on, the one that holds the wings still (the engine's
// torque, a slip, a damaged wing): the damping of that roll, held against
// the key, kept the wings rolling the other way.
int32_t RollTrim(Aircraft* a, const FlightWork& w, int64_t m) {
    FlightModel& fm = g_FlightModel;
    const int16_t density = w.air.density;
    // A stalled wing's ailerons hold nothing: past the stall it lets go,
    // and a wing drops as the stall takes it.
    const bool stalled = std::max(S(a->wingAngles[0]), S(a->wingAngles[1])) > a->itemType->stallAngle;
    const bool inverted = std::abs(S(a->bank)) >= kQuarterTurn;
    const bool handsOff = a->aileron == 0 && a->y - fm.restingHeight > 20;
    // In a loop, hands off the aileron keys, it holds the wings where they
    // are: held to the bank the attitude reads, it rolled the aircraft as
    // the nose neared the vertical (a bank of a degree or two at the entry
    // came out 20-30 degrees off the heading, or in a spiral). The pull
    // keeps the wing at its peak, where the ailerons still bite, so it holds
    // them stalled or not. Out of the loop it holds the bank it comes out
    // with: levelled on the way down, the roll would turn the steep nose
    // off the heading.
    const bool looping = a->elevator != 0 && (inverted || std::abs(S(a->pitch)) >= kLoopPitch);
    // The elevator keys let go after a loop over the top: it levels the
    // wings, as after a stall.
    if (a->elevator == 0 && fm.loopedOver) {
        fm.loopedOver = false;
        fm.rollStalled = true;
        fm.rollFollows = false;
    }
    if (looping && handsOff) {
        fm.loopedOver = fm.loopedOver || inverted;
        const int64_t authority = AileronAuthority(a, density);
        const int64_t inertia = std::max<int32_t>(a->itemType->rollInertia, 1);
        fm.rollTrim = static_cast<int32_t>(std::clamp<int64_t>(-int64_t{a->rates[2]} * inertia / 30 - m, -authority, authority));
        fm.rollHold = fm.rollStill = 0;
        fm.rollFollows = false;
        return fm.rollTrim;
    }
    // On its back with the elevator keys held (over the top of a loop,
    // where the bank reads half a turn) and an aileron key held too, it
    // holds no bank either: held level it would roll the aircraft upright.
    if (stalled || (inverted && a->elevator != 0)) {
        fm.rollTrim = fm.rollHold = fm.rollStill = 0;
        fm.rollFollows = false;
        fm.rollStalled = fm.rollStalled || stalled;
        return 0;
    }
    if (handsOff) {
        // Taking over after a stall, or on its back, it levels the wings.
        if (!fm.rollFollows)
            fm.trimBank = fm.rollStalled || inverted ? 0 : wrap::S16(S(a->bank) + a->rates[2] * kBankLead / 2);
        fm.rollStalled = false;
        const int64_t wanted = Clamp64(int64_t{S(fm.trimBank - a->bank)} * 10 / kBankGain, kMostRollRate);
        const int64_t authority = AileronAuthority(a, density);
        const int64_t inertia = std::max<int32_t>(a->itemType->rollInertia, 1);
        fm.rollTrim = static_cast<int32_t>(std::clamp<int64_t>((wanted - a->rates[2]) * inertia / 30 - m, -authority, authority));
        fm.rollHold = static_cast<int32_t>(std::clamp<int64_t>(-m, -authority, authority));
        fm.rollStill = static_cast<int32_t>(std::clamp<int64_t>(-StillRollMoment(a, w), -authority, authority));
    } else if (fm.rollFollows) {
        const bool against = (a->aileron > 0 && a->rates[2] < 0) || (a->aileron < 0 && a->rates[2] > 0);
        fm.rollTrim = against ? fm.rollStill : fm.rollHold;
    }
    fm.rollFollows = handsOff;
    return fm.rollTrim;
}
}  // namespace

void AngularRates(Aircraft* a, const FlightWork& w) {
    const ItemType& t = *a->itemType;
    FlightModel& fm = g_FlightModel;
    bool gyro = IsPlayer(a) && OptionA(kGyroscopic);
    int32_t full = std::max<int32_t>(t.engineSpeedFull, 1);
    int32_t aoa = S(a->angleOfAttack);
    int32_t fold = Fold(aoa);
    // Pitch.
    const int32_t trim = KeyTrimmed(a) ? fm.trimMoment : 0;
    int64_t m = ZeroLiftMoment(a, w.air) + WingMoment(w, fold, Arm(a)) + trim - TailMoment(a, w.tail, fold);
    if (aoa > PlayerStall(a)) m += Q(-std::abs(int64_t{a->rates[1]}), Sin(a->pitch)) / 4;
    int64_t pitch = a->rates[0];
    // On the wheels the ground holds the attitude: a rate hold (the flight
    // sets one when the map closes) ends there, or the take-off run that
    // follows keeps the tail down into a stalled lift-off.
    if (OnGround(a) || (a->flightFlags & kOnGround) != 0) a->flightFlags = static_cast<uint8_t>(a->flightFlags & ~kHoldBits);
    if ((a->flightFlags & kHoldBits) != 0) {
        if (std::abs(a->aileron) > 1000 || std::abs(a->elevator) > 1000 || std::abs(a->rudderInput) > 1000)
            a->flightFlags = static_cast<uint8_t>(a->flightFlags & ~kHoldBits);
    } else {
        pitch += m * 1000 / std::max<int32_t>(t.pitchInertia, 1) * 3 / 100;
    }
    if (gyro) pitch -= int64_t{a->rates[1]} * t.gyroFactor / 1000 * a->engineSpeed / full;
    // Yaw.
    int32_t slip = Fold(a->sideslip);
    const int32_t* lift = w.wings.lift;
    const int32_t* wingDrag = w.drag.wingDrag;
    m = ((int64_t{lift[0]} * Sin(aoa) + int64_t{wingDrag[0]} * Cos(aoa) - int64_t{wingDrag[1]} * Cos(aoa) -
          int64_t{lift[1]} * Sin(aoa)) >> 15) * t.span / 400 +
        ((int64_t{w.tail.finForce} * Cos(slip) + int64_t{w.tail.finDrag} * Sin(slip)) >> 15) * t.tailArm / 100;
    int64_t yaw = a->rates[1] + m * 1000 / std::max<int32_t>(t.yawInertia, 1) * 3 / 100;
    if (gyro) yaw += int64_t{a->rates[0]} * t.gyroFactor / 1000 * a->engineSpeed / full;
    // On the ground with the tail down the skid steers: the yaw rate is the
    // one its turn gives at this speed.
    if (OnGround(a) && TailDown(a))
        yaw = Clamp64(int64_t{a->rudderInput} * a->speed * kSkidTurn / 32767, kMostSkidTurn);
    // Roll.
    m = RollMoment(a, w);
    if (KeyTrimmed(a)) m += RollTrim(a, w, m);
    int64_t roll = a->rates[2];
    if (a->y - fm.restingHeight <= 20)
        roll = 0;
    else
        roll += m * 1000 / std::max<int32_t>(t.rollInertia, 1) * 3 / 100;
    a->rates[0] = Limit(pitch, kRateLimit);
    a->rates[1] = Limit(Limit(yaw, kRateLimit), kYawLimit);
    a->rates[2] = Limit(roll, kRateLimit);
}

void RotateAttitude(Aircraft* a) {
    int32_t inc[3];
    for (int k = 0; k < 3; ++k) {
        inc[k] = a->rates[k] * kRateStep / 1000;
        a->accumulators[k] = (inc[k] * 100 / 3 + a->accumulators[k]) / 2;
    }
    uint16_t dp = wrap::U16(inc[0]), dh = wrap::U16(inc[1]), dr = wrap::U16(inc[2]);
    uint16_t old = a->heading;
    RotateByIncrements(a->heading, a->pitch, a->bank, dp, dh, dr);
    a->turnRate = (S(dh - old) * 100 / 3 + a->turnRate) / 2;
    a->heading = dh;
    a->bank = dr;
    if (dp == kQuarterTurn) dp = wrap::U16(kQuarterTurn + 1);
    if (dp == kThreeQuarterTurn) dp = wrap::U16(kThreeQuarterTurn - 1);
    int32_t p = S(dp);
    if (p > kQuarterTurn || p < -kQuarterTurn) {
        dp = wrap::U16(Fold(p));
        a->heading = wrap::U16(a->heading + kHalfTurn);
        a->bank = wrap::U16(a->bank + kHalfTurn);
    }
    a->pitch = dp;
}

void FlightPath(Aircraft* a, const FlightWork& w) {
    const ItemType& t = *a->itemType;
    // Through the vertical the attitude and the path each turn their bank
    // by half a turn, a step or so apart: the smoothed bank follows the
    // bank within its own half, or it would chase the half turn for 650
    // steps and bank the path the while.
    int32_t gap = S(a->bank - a->smoothedBank);
    if (gap > kQuarterTurn || gap < -kQuarterTurn) gap = S(gap + kHalfTurn);
    int32_t d = std::clamp<int32_t>(gap, -50, 50);
    a->smoothedBank = wrap::U16(a->smoothedBank + d);
    int32_t weight = std::max<int32_t>(a->weight, 1);
    const int32_t mass = std::max(weight / 10, 1);
    a->previousVelocity[0] = a->vx;
    a->previousVelocity[1] = a->vy;
    a->previousVelocity[2] = a->vz;
    int64_t v = std::max<int32_t>(a->speed, 40);
    // Load factor, and what it does to a damaged wing and to the pilot.
    int32_t before = a->loadFactor;
    a->loadFactor = Clamp32((int64_t{w.wings.totalLift} - Q(weight, Cos(a->smoothedBank))) * 10 / weight + 10);
    auto crossing = [&](int32_t level) { return before <= level && a->loadFactor > level; };
    if (IsPlayer(a)) {
        if (crossing(kWingBreakLoad) && (PartAt(a, 0) > 2 || PartAt(a, 2) > 2)) {
            for (int bit : {6, 2, 4, 0}) DestroyPart(a, bit);
            g_CommsObject.SendItemEvent(a, 0, kItemEventDamage, 0);
        }
        if (crossing(kCreakLoad)) g_SoundManager.PlaySampleOnce(kCreakSample, a, kLoadVolume, kCreakSample, kCreakSample);
        if (crossing(kBlackoutLoad)) {
            uint16_t s = static_cast<uint16_t>(kBlackoutSample + g_Maths.Random() % 2);
            g_SoundManager.PlaySampleOnce(s, a, kLoadVolume, kBlackoutSample, kBlackoutSample + 1);
        }
    }
    // Along the path.
    int32_t aoa = S(a->angleOfAttack);
    int64_t drag = w.drag.totalDrag;
    if (OptionA(kEasyFlight) && a->throttle < 20) drag *= 2;
    int64_t force = Q(w.thrust, Cos(aoa)) - Q(weight, Sin(a->flightPathPitch)) - drag;
    if (force > 0 && a->speed > t.maxSpeed) {
        if (a->speed > t.diveLimitSpeed) {
            force = 0;
        } else {
            int64_t span = std::max<int32_t>(t.diveLimitSpeed - t.maxSpeed, 1);
            force = force * (100 - (int64_t{a->speed} * 100 - int64_t{t.maxSpeed} * 100) / span) / 100;
        }
        if (a->speed > t.neverExceedSpeed && !OptionA(kEasyFlight) && PartAt(a, 6) != acpart::kDestroyed) {
            DestroyPart(a, 6);
            DestroyPart(a, 2);
            g_CommsObject.SendItemEvent(a, 0, kItemEventDamage, 0);
        }
    }
    a->airspeed100 = Clamp32(std::max<int64_t>(a->airspeed100 + force * 30 / mass, 0));
    // Direction of flight.
    int64_t per = v * mass / 10;
    per = std::max<int64_t>(per, 1);
    int64_t up = Q(w.thrust, Sin(aoa)) + w.wings.totalLift - Q(Q(weight, Cos(a->flightPathPitch)), Cos(a->smoothedBank));
    int64_t dPitch = up * kRateStep / per;
    if ((a->flightFlags & kOnGround) != 0 && dPitch < 0) dPitch = 0;
    // On the wheels the ground carries the weight: its slope across the
    // way the aircraft rolls is no bank and turns no path.
    const bool wheels = OnGround(a) || (a->flightFlags & kOnGround) != 0;
    int64_t side = (wheels ? 0 : Q(Q(weight, Cos(a->flightPathPitch)), Sin(a->smoothedBank))) + w.finSideForce;
    int64_t dTrack = side * kRateStep / per;
    uint16_t dp = wrap::U16(static_cast<int32_t>(std::clamp<int64_t>(dPitch, -32768, 32767)));
    uint16_t dh = wrap::U16(static_cast<int32_t>(std::clamp<int64_t>(dTrack, -32768, 32767)));
    uint16_t db = wrap::U16(a->rates[2] * kRateStep / 1000);
    RotateByIncrements(a->track, a->flightPathPitch, a->smoothedBank, dp, dh, db);
    a->track = dh;
    a->flightPathPitch = dp;
    a->smoothedBank = db;
}

void BodyVelocity(Aircraft* a) {
    if (OnGround(a) && a->speed < 4) {
        a->vx = a->vy = a->vz = 0;
        a->horizontalSpeed = 0;
        a->sinkRate = 0;
        return;
    }
    int64_t s = a->speed;
    a->vy = wrap::S16(static_cast<int32_t>(Q(s, Sin(a->flightPathPitch))));
    a->sinkRate = wrap::S16(-a->vy);
    a->horizontalSpeed = wrap::S16(static_cast<int32_t>(Q(s, Cos(a->flightPathPitch))));
    a->vx = wrap::S16(static_cast<int32_t>(Q(a->horizontalSpeed, Sin(a->track))));
    a->vz = wrap::S16(static_cast<int32_t>(Q(a->horizontalSpeed, Cos(a->track))));
    int64_t sh = Sin(a->heading), ch = Cos(a->heading), sp = Sin(a->pitch), cp = Cos(a->pitch);
    int64_t sb = Sin(a->bank), cb = Cos(a->bank);
    int64_t vx = a->vx, vy = a->vy, vz = a->vz;
    auto dot = [&](int64_t x, int64_t y, int64_t z) { return (vx * x + vy * y + vz * z) >> 15; };
    int64_t forward = dot(Q(sh, cp), sp, Q(ch, cp));
    int64_t side = dot(Q(Q(sh, sb), sp) + Q(ch, cb), -Q(sb, cp), Q(Q(ch, sb), sp) - Q(sh, cb));
    int64_t down = dot(Q(Q(sh, sp), cb) - Q(ch, sb), -Q(cp, cb), Q(Q(ch, sp), cb) + Q(sh, sb));
    // The fine arctangent: the table's own steps (41, about a quarter of a
    // degree) would move the wing lift at cruise by a twentieth at a time.
    a->angleOfAttack = wrap::U16(Maths::ArcTanFine(static_cast<int32_t>(down), static_cast<int32_t>(forward)) +
                                 a->itemType->wingIncidence);
    int64_t across = Q(side, Cos(a->angleOfAttack));
    a->sideslip = across == 0 && forward == 0
                      ? 0
                      : Maths::ArcTanFine(static_cast<int32_t>(across), static_cast<int32_t>(forward));
}

void ItemState(Aircraft* a) {
    a->roll = a->bank;
    a->vy = wrap::S16(-a->sinkRate);
    a->airspeed10 = wrap::S16(a->airspeed100 / 10);
    a->speed = wrap::S16(a->airspeed10 / 10);
}

namespace {
// The tail's forces as the aircraft keeps them, for when the tail fails.
TailForces KeptTail(const Aircraft* a) {
    TailForces tail;
    tail.tailLift = a->keptTail[0];
    tail.tailplaneDrag = a->keptTail[1];
    tail.finForce = a->keptTail[2];
    tail.finDrag = a->keptTail[3];
    tail.finAngle = a->keptFinAngle;
    return tail;
}
void Keep(Aircraft* a, const TailForces& tail) {
    a->keptTail[0] = tail.tailLift;
    a->keptTail[1] = tail.tailplaneDrag;
    a->keptTail[2] = tail.finForce;
    a->keptTail[3] = tail.finDrag;
    a->keptFinAngle = tail.finAngle;
}
}  // namespace

FlightWork Forces(const Aircraft* a) {
    FlightWork w;
    w.air = AirData(a);
    w.thrust = Thrust(a, w.air);
    w.wings = Wings(a, w.air);
    // The tail's forces froze when it failed, with this aircraft.
    w.tail = Destroyed(a, 4) ? KeptTail(a) : TailSurfaces(a, w.air);
    w.finSideForce = FinSideForce(a, w.air, w.tail.finAngle);
    w.drag = Drag(a, w.air, w.thrust, w.wings, w.finSideForce);
    return w;
}

void PhysicsStep(Aircraft* a) {
    const FlightWork w = Forces(a);
    a->wingAngles[0] = w.wings.wingAngles[0];
    a->wingAngles[1] = w.wings.wingAngles[1];
    Keep(a, w.tail);
    FlightModel& fm = g_FlightModel;
    if (KeyTrimmed(a)) {
        AutoTrim(a, w);
    } else if (IsPlayer(a)) {
        fm.trimMoment = fm.rollTrim = fm.rollHold = fm.rollStill = 0;
        fm.trimFollows = fm.rollFollows = false;
    }
    AngularRates(a, w);
    RotateAttitude(a);
    FlightPath(a, w);
    BodyVelocity(a);
    ItemState(a);
    ContactAndDamage(a);
}

}  // namespace physics
