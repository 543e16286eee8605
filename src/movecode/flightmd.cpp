// The flight model: the player's aircraft, its control modes and its tick,
// and the bookkeeping every aircraft shares (fuel, engine, surfaces).
#include "movecode/flightmd.h"

#include <algorithm>
#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "ai/msgai.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "movecode/physstep.h"
#include "movecode/playctl.h"
#include "movecode/playrout.h"


namespace {

using physics::kOnGround;
using physics::kKm;
inline constexpr uint8_t kStateKept = 0x03;  // bits 2-7 of the manoeuvre state start afresh
using option::kEasyFlight;
using option::kLimitedAmmo;
using option::kLoadCounts;
inline constexpr int32_t kFuelUnit = 100000;
inline constexpr int32_t kOutOfFuelTune = 0x730D;
inline constexpr int32_t kSurfaceStep = 4095;
inline constexpr int32_t kHighestIndicated = 2200000;
// Parts of the damage word the controls depend on.
inline constexpr int kPilotPart = 16;
inline constexpr int kEnginePart = 18;
inline constexpr int kFuelPart = 12;
inline constexpr int kDestroyed = 3;
// Cockpit instruments in the player's shape state.
inline constexpr int kEngineGauge = 96;
inline constexpr int kAirspeedGauge = 98;
inline constexpr int kLoadGauge = 102;
inline constexpr int kFuelGauge = 106;
inline constexpr int kSlipGauge = 110;
// The stall warning.
inline constexpr int32_t kStallLow = 2549;
inline constexpr int32_t kStallHigh = 2731;
inline constexpr int32_t kOverspeedMargin = 45;
inline constexpr uint8_t kAlertShift = 4;
inline constexpr uint8_t kAlertMask = 0x70;
inline constexpr uint8_t kStallAlert = 3;
inline constexpr int32_t kStallSample = 0x7457;
inline constexpr int32_t kStallSamples = 4;
inline constexpr int32_t kStallVolume = 96;
inline constexpr uint16_t kStallShout = 0x743D;
inline constexpr uint16_t kShoutDraw = 62000;
// The player's condition as the screen tints read it: each step of the
// pilot's wound and each heavily damaged part of the aircraft add to it;
// from 56 on the view darkens (a badly wounded pilot, or a wreck of seven
// heavily damaged parts).
inline constexpr int32_t kWoundWeight = 28;
inline constexpr int32_t kHeavyPartWeight = 8;

// Cubes a control deflection and shifts it down by 30 bits, so a full 32767 stays about 32764
// while a half deflection of 16384 becomes 4096, leaving fine control near the centre.
int16_t Cube(int16_t v) {
    // 64-bit: a full deflection cubed is far past 32 bits.
    return static_cast<int16_t>(wrap::Sar64(int64_t{v} * v * v, 30));
}

// Moves `from` toward `to` by at most `step`, with the difference taken in 32 bits so it cannot
// wrap; for example, from 100 toward 10 with step 3 gives 97.
int16_t Towards(int16_t from, int16_t to, int32_t step) {
    int32_t d = std::clamp(int32_t{to} - from, -step, step);
    return static_cast<int16_t>(from + d);
}

StateView StateOf(const Aircraft* a) { return StateView{a->animData, AnimBlockSize(a->animData)}; }

}  // namespace

// Binds the model to the shared deflection and density tables.
FlightModel::FlightModel() : deflectionTable(g_ControlDeflectionTable), densityTable(g_DensityTable) {}

// A request that matches the mode does nothing for the same aircraft: manual matches manual or
// locked, and computer matches computer or locked. Any other change, even just of mode, runs
// HandOver and resets the flight state. A null aircraft clears the player and sets the mode
// without a hand-over.
void FlightModel::SetPlayer(Aircraft* aircraft, bool manual) {
    bool matches = manual ? mode != kComputer : mode != kManual;
    if (aircraft == player && matches) return;
    player = aircraft;
    mode = manual ? kManual : kComputer;
    if (aircraft != nullptr) HandOver(aircraft);
}

void FlightModel::SetMode(int m) {
    if (player == nullptr) return;  // no flight: nothing to hand over
    if (m == kLocked) {
        mode = kLocked;
        return;
    }
    // Once locked, only ClearPlayer brings the mode back to computer; every later call here
    // returns.
    if (mode == kLocked) return;
    if (m == kToggle) m = mode == kManual ? kComputer : kManual;
    // Any value other than kComputer counts as manual.
    SetPlayer(player, m != kComputer);
}

void FlightModel::ClearPlayer() {
    player = nullptr;
    mode = kComputer;
}

void FlightModel::StartFlight(uint32_t clock) {
    flightStart = clock;
    leftGround = false;
}

// A zero think delay lets the new flyer act on the next tick. Clearing the phase bits and all but
// the low two manoeuvre bits drops any manoeuvre under way.
void FlightModel::HandOver(Aircraft* aircraft) {
    InitFlightState(aircraft);
    aircraft->thinkDelay = 0;
    aircraft->phase = static_cast<uint8_t>(aircraft->phase & ~kPhaseMask);
    aircraft->manoeuvre = static_cast<uint8_t>(aircraft->manoeuvre & kStateKept);
}

// SetPlayer stores the player before HandOver calls this, so a newly handed-over aircraft always
// gets the player's fields reset.
void FlightModel::InitFlightState(Aircraft* a) {
    // The control response, the auto-trim and the landing check are the
    // player's: a computer aircraft handed to its air-combat AI in a fight
    // leaves them as they stand.
    if (a == player) {
        controlResponse = kDefaultResponse;
        trimMoment = 0;
        trimFollows = rollFollows = trimStalled = rollStalled = toStall = trimInverted = loopedOver = false;
        rollTrim = rollHold = rollStill = 0;
        lastAoa = static_cast<int16_t>(a->angleOfAttack);
        // A stopped aircraft takes its last flight-path pitch rather than its nose attitude.
        lastPath = static_cast<int16_t>(a->speed > 0 ? a->pitch : a->flightPathPitch);
        lastAirspeed = int32_t{a->speed} * 100;
        slowing = 0;
        liftOff = false;
        handedOver = true;  // taken over in the air, it holds the path flown
        lastLandingCheck = 0;
        // Fills the lamp history with the current wing angles so no peak from before the hand-over
        // shows.
        for (int k : {0, 1}) std::fill_n(lampAngles[k], kLampSteps, static_cast<int16_t>(a->wingAngles[k]));
    }
    for (int16_t& rate : a->rates) rate = 0;
    a->flightFlags = static_cast<uint8_t>(a->flightFlags & ~kOnGround);
    a->bank = a->roll;
    a->smoothedBank = a->roll;
    a->track = a->heading;
    int16_t airspeed = a->speed;
    // At zero or negative speed the flight-path pitch is left as it was.
    if (airspeed > 0) a->flightPathPitch = a->pitch;
    a->indicatedAirspeed = airspeed;
    a->airspeed10 = wrap::S16(int32_t{airspeed} * 10);
    a->airspeed100 = int32_t{airspeed} * 100;
    a->turnRate = 0;
    for (int32_t& sum : a->accumulators) sum = 0;
}

// Each step of the pilot's wound adds 28 and each other heavily damaged part adds 8; for example,
// a wound of 1 and four heavy parts give 28 + 32 = 60, past the darkening mark of 56.
void FlightModel::PublishTintInputs(const Aircraft* a) {
    const uint32_t word = acpart::DamageWord(a->animData, AnimBlockSize(a->animData));
    int32_t condition = kWoundWeight * acpart::PartState(word, acpart::kPilot);
    for (int part = acpart::kFirstPart; part <= acpart::kLastPart; part += acpart::kPartStep)
        if (part != acpart::kPilot && acpart::HeavilyDamaged(acpart::PartState(word, part))) condition += kHeavyPartWeight;
    tintCondition = condition;
    // A locked model (the pilot killed, the aircraft wrecked) reddens the view.
    tintFlag = mode == kLocked ? 1 : 0;
}

// Order matters: the controls are read and kept raw, then damaged, then cubed, and only after that
// are fuel, weight and physics applied. A player aircraft under computer control only copies its
// angle of attack to both lamp values and returns, so it is not stepped here.
void FlightModel::Tick() {
    Aircraft* a = player;
    if (a == nullptr) return;
    PublishTintInputs(a);
    if (mode == kManual) {
        PlayerControls(*this);
        // The raw elevator is stored before damage and cubing reduce it.
        a->rawElevator = a->elevator;
        ApplyControlDamage(a);
        a->aileron = Cube(a->aileron);
        a->elevator = Cube(a->elevator);
        a->rudderInput = Cube(a->rudderInput);
    }
    FuelAndWeight(a);
    KnownAircraftTable::WithdrawEndedOrders(a);
    g_BattleField.RemoveOldMessages();
    if (mode != kManual) {
        g_ViewSelector.flightValues[0] = static_cast<int16_t>(a->angleOfAttack);
        g_ViewSelector.flightValues[1] = static_cast<int16_t>(a->angleOfAttack);
        return;
    }
    // The sector is taken before the physics so that a crossing can move the aircraft to its new
    // grid cell afterwards.
    int32_t sector = SectorGrid::SectorOf(a);
    PhysicsSteps(a);
    AnimateControls(a);
    StateView v = StateOf(a);
    // Gauges are written only in the cockpit view and only when the state block is large enough to
    // hold them.
    if (v.n >= static_cast<uint32_t>(anim::kPlayerSize) && g_ViewSelector.IsCockpitView()) {
        v.Set16(kEngineGauge, static_cast<uint16_t>(a->engineSpeed));
        v.Set16(kAirspeedGauge, static_cast<uint16_t>(a->indicatedAirspeed));
        v.Set32(kLoadGauge, static_cast<uint32_t>(a->loadFactor));
        v.Set16(kFuelGauge, static_cast<uint16_t>(static_cast<uint32_t>(a->fuel) >> 20));
        v.Set16(kSlipGauge, a->sideslip);
    }
    // The stall warning.
    auto stalling = [](uint16_t w) { return static_cast<int16_t>(w) > kStallLow && static_cast<int16_t>(w) < kStallHigh; };
    bool overspeed = (g_Settings.optionSetA & kEasyFlight) == 0 &&
                     int32_t{a->itemType->neverExceedSpeed} - a->speed < kOverspeedMargin;
    // The warning sounds only above the resting height, so never on the ground: for a wing angle
    // strictly between 2549 and 2731, or within 45 of the never-exceed speed when easy flight is
    // off.
    if ((stalling(a->wingAngles[0]) || stalling(a->wingAngles[1]) || overspeed) && a->y > restingHeight) {
        // Writes alert 3 into bits 4-6 of the view state (0x30) and leaves the other bits as they
        // are.
        g_ViewSelector.state = static_cast<uint8_t>((g_ViewSelector.state & ~kAlertMask) | kStallAlert << kAlertShift);
        g_SoundManager.PlaySampleOnce(kStallSample + g_Maths.Random() % kStallSamples, a, kStallVolume, kStallSample,
                                      kStallSample + kStallSamples - 1);
        if (g_Maths.Random() > kShoutDraw) g_SoundManager.PlaySample(kStallShout, a, kStallVolume);
    }
    const ItemType& t = *a->itemType;
    g_SoundManager.SetEngineSound(
        EngineSoundType{t.engineThresholds[0], t.engineThresholds[1], t.engineThresholds[2], t.engineKind, t.engineSample},
        a->engineSpeed, a->speed);
    int32_t now = SectorGrid::SectorOf(a);
    if (now != sector && grid != nullptr) {
        grid->RemoveFromSector(a, sector);
        grid->AddToSector(a);
    }
    PublishLampValues(a);
    PlayerRouteCheck(a);
    WithdrawTargetAhead(a);
}

// Each lamp shows the entry of greatest magnitude in its 33-tick history, with its sign kept. On
// the wheels the whole history is refilled with the current angle, so the lamp shows that angle as
// it is.
void FlightModel::PublishLampValues(const Aircraft* a) {
    const bool onWheels = (a->flightFlags & kOnGround) != 0 || a->y <= restingHeight;
    auto wider = [](int16_t x, int16_t y) { return std::abs(int32_t{x}) < std::abs(int32_t{y}); };
    for (int k : {0, 1}) {
        int16_t* seen = lampAngles[k];
        const auto now = static_cast<int16_t>(a->wingAngles[k]);
        if (onWheels) std::fill_n(seen, kLampSteps, now);
        seen[lampStep] = now;
        g_ViewSelector.flightValues[k] = *std::max_element(seen, seen + kLampSteps, wider);
    }
    // The write position cycles through 0-32.
    lampStep = static_cast<int16_t>((lampStep + 1) % kLampSteps);
}

// The resting height gets a margin of 2. Whole physics steps are run from the accumulated ticks,
// and what is left over is carried in stepRemainder.
void FlightModel::PhysicsSteps(Aircraft* a) {
    restingHeight = wrap::Add32(GroundAltitude::RestingHeight(a, a->pitch, a->roll), 2);
    stepRemainder = static_cast<int16_t>(stepRemainder + kTicksPerWorldTick);
    for (int n = stepRemainder / kTicksPerWorldTick; n > 0; --n) physics::PhysicsStep(a);
    stepRemainder = static_cast<int16_t>(stepRemainder % kTicksPerWorldTick);
}

// Runs the same sequence as the manual part of Tick, without reading player controls or cubing.
// keyboardControl is cleared first.
void FlightModel::StepAircraft(Aircraft* a) {
    keyboardControl = 0;
    ApplyControlDamage(a);
    FuelAndWeight(a);
    PhysicsSteps(a);
    AnimateControls(a);
}

// Each state of a part cuts the limit by a fixed step: the engine by 40 per state (60, 20) and the
// tank by 25 (75, 50). State 3 gives 0, and the lower of the two limits applies.
int32_t FlightModel::ThrottleLimit(const Aircraft* a) {
    auto limit = [a](int part, int per) {
        const int s = PartState(a, part);
        return s == kDestroyed ? 0 : 100 - per * s;
    };
    return std::min(limit(kEnginePart, 40), limit(kFuelPart, 25));
}

// With the pilot killed, the stick and rudder go dead. The throttle is capped before the
// easy-flight check, so the cap holds in easy flight too.
void FlightModel::ApplyControlDamage(Aircraft* a) {
    if (PartState(a, kPilotPart) == kDestroyed) a->aileron = a->elevator = a->rudderInput = 0;
    const int32_t most = ThrottleLimit(a);
    if (a->throttle > most) a->throttle = static_cast<uint8_t>(most);
    if ((g_Settings.optionSetA & kEasyFlight) != 0) return;
    // A maximum speed of at least 1 keeps the divisions that follow from dividing by zero.
    int32_t max = std::max<int32_t>(a->itemType->maxSpeed, 1), v = a->speed;
    if (v > 3 * max) {
        a->aileron = a->elevator = a->rudderInput = 0;
        return;
    }
    // Between the maximum and three times it, each deflection loses the fraction (v - max) / (2 *
    // max); a positive elevator loses only an eighth of that. For example, with max 200 and v 300,
    // an aileron of 32000 becomes 24000, while an elevator of +32000 loses 1000 and becomes 31000.
    if (v <= max) return;
    // 64-bit: the over-speed product of a full deflection passes 32 bits.
    auto less = [&](int16_t c) { return static_cast<int32_t>(int64_t{v - max} * c / (2 * max)); };
    int32_t e = less(a->elevator);
    if (a->elevator > 0) e /= 8;
    a->elevator = wrap::S16(a->elevator - e);
    a->aileron = wrap::S16(a->aileron - less(a->aileron));
    a->rudderInput = wrap::S16(a->rudderInput - less(a->rudderInput));
}

void FlightModel::FuelAndWeight(Aircraft* a) {
    const ItemType& t = *a->itemType;
    // Burns three times the type's flow on each call; on running dry the throttle is cut and, for
    // the player, the tune plays.
    a->fuel = wrap::Sub32(a->fuel, 3 * int32_t{t.fuelFlow});
    if (a->fuel < 0) {
        a->fuel = 0;
        a->throttle = 0;
        if (a == g_FlightModel.player) g_SoundManager.PlayTune(kOutOfFuelTune, kTuneVolume, kTuneFade);
    }
    // Each 100000 of fuel counts as one weight unit. The carried load is added only when both the
    // load option and the limited-ammo option are set.
    int32_t weight = a->fuel / kFuelUnit + t.emptyWeight;
    uint16_t b = g_Settings.optionSetB;
    if ((b & kLoadCounts) != 0 && (b & kLimitedAmmo) != 0) weight += a->load;
    a->weight = wrap::S16(weight);
    int32_t half = t.fuelCapacity / 2;
    // Below half a tank, or when the capacity is too small to give a positive half, the arm is the
    // half-tank arm. Above half it is interpolated toward the full-tank arm; for example, with a
    // half of 500000, fuel at 750000 and arms 10 and 30, the arm is 20.
    if (a->fuel < half || half <= 0) {
        a->balanceArm = t.balanceArmHalf;
    } else {
        // 64-bit: fuel above half times the arm difference passes 32 bits.
        int64_t over = int64_t{a->fuel - half} * (t.balanceArmFull - t.balanceArmHalf) / half;
        a->balanceArm = wrap::S16(static_cast<int32_t>(t.balanceArmHalf + over));
    }
}

void FlightModel::EngineSpeed(Aircraft* a) {
    const ItemType& t = *a->itemType;
    int32_t full = t.engineSpeedFull, idle = t.engineSpeedIdle, span = full - idle;
    int32_t target;
    // The throttle curve is squared, so half throttle reaches a quarter of the span above idle.
    // The pitch term then adjusts the target by the type's climb correction.
    if (a->throttle > 1 && span != 0) {
        int32_t part = a->throttle * span / 100;
        target = idle + part * part / span -
                 static_cast<int16_t>(a->pitch) * (int32_t{t.climbCorrection} - full) / 10923;
    } else {
        // With the throttle at 1 or below, the engine windmills unless the speed is under 91, and
        // then it stops.
        target = a->speed < 91 ? 0 : t.engineSpeedWindmill;
    }
    // The engine speed moves at most 3 per call toward its target.
    a->engineSpeed = Towards(a->engineSpeed, wrap::S16(target), 3);
}

// Interpolates the indicator factor linearly between the per-km entries. Heights are clamped
// between 0 and the highest entry height, and the last entry is used without interpolation. The
// speed is then scaled by factor / 65536.
void FlightModel::IndicatedAirspeed(Aircraft* a) {
    int32_t h = std::clamp(a->y, 0, kHighestIndicated);
    int i = h / kKm;
    int32_t entry = g_AirspeedIndicatorTable[std::min(i, kIndicatorEntries - 1)];
    if (i + 1 < kIndicatorEntries) {
        int32_t next = g_AirspeedIndicatorTable[i + 1];
        entry += (next - entry) * (h % kKm) / kKm;
    }
    a->indicatedAirspeed = wrap::S16(entry * a->speed / 65536);
}

void FlightModel::AnimateSurfaces(Aircraft* a) {
    StateView v = StateOf(a);
    auto follow = [&](int at, int16_t input) { v.Set16(at, static_cast<uint16_t>(Towards(v.I16(at), input, kSurfaceStep))); };
    follow(anim::kElevatorLeft, a->elevator);
    follow(anim::kElevatorRight, a->aileron);
    // With no rudder input, the rudder slot takes half the value of the elevator-right slot
    // instead of easing toward zero.
    if (a->rudderInput == 0 && v.I16(anim::kElevatorRight) != 0)
        v.Set16(anim::kRudder, static_cast<uint16_t>(v.I16(anim::kElevatorRight) * 32767 / 65534));
    else
        follow(anim::kRudder, a->rudderInput);
}

// Surfaces, engine speed and indicated airspeed are updated in that order after each physics pass.
void FlightModel::AnimateControls(Aircraft* a) {
    AnimateSurfaces(a);
    EngineSpeed(a);
    IndicatedAirspeed(a);
}
