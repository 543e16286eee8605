// The player's controls, read once a world tick in the flight model's mode 1.
#include "movecode/playctl.h"

#include <algorithm>
#include <cstdlib>

#include "3d/items.h"
#include "H/flightkeys.h"
#include "bfields/persons.h"
#include "general/comms.h"
#include "general/keyboard.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"

namespace {

using namespace flightkey;

inline constexpr int32_t kHighestStep = 609600;  // altitude steps only below 6096 m
inline constexpr int32_t kAltitudeRise = 15240;
inline constexpr int32_t kAcceptSample = 0x7437;
inline constexpr int32_t kRefuseSample = 0x7438;
inline constexpr int32_t kFlatVolume = 20 * 256;
inline constexpr uint8_t kMessageClass = 6;
inline constexpr uint16_t kBreakOffText = 0x040E;
inline constexpr uint16_t kResponseText = 0x0418;
inline constexpr int16_t kUnserved = static_cast<int16_t>(0x8000);
inline constexpr uint32_t kStickItems = 0x0F;
// The hold counters of the control state, by key.
inline constexpr int kHoldUp = 0, kHoldDown = 1, kHoldLeft = 2, kHoldRight = 3, kHoldRudderL = 4, kHoldRudderR = 5;

bool Hit(int key) { return g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyHit(key); }
bool Down(int key) { return g_KeyboardHandler != nullptr && g_KeyboardHandler->KeyDown(key); }

// One control's pair of keys: the first wins while held; the second's
// counter stands while the first is down. Returns whether either was down.
bool KeyPair(FlightModel& fm, int firstKey, int firstHold, const int16_t* firstRamp, int secondKey, int secondHold,
             const int16_t* secondRamp, int16_t& control) {
    // Each key's hold counter climbs by one per tick it is down, capped at kRampSteps, and picks
    // ramp entry counter minus one. Holding the first key four ticks gives -ramp[0], -ramp[1],
    // -ramp[2], -ramp[2]. The first key's entry is negated and the second's is used as it stands.
    int16_t* holds = fm.keyHolds;
    if (Down(firstKey)) {
        holds[firstHold] = static_cast<int16_t>(std::min(holds[firstHold] + 1, kRampSteps));
        control = static_cast<int16_t>(-firstRamp[holds[firstHold] - 1]);
        return true;
    }
    // Letting the first key go zeroes its counter, so the next press starts the ramp again from
    // its first entry.
    holds[firstHold] = 0;
    if (Down(secondKey)) {
        holds[secondHold] = static_cast<int16_t>(std::min(holds[secondHold] + 1, kRampSteps));
        control = secondRamp[holds[secondHold] - 1];
        return true;
    }
    holds[secondHold] = 0;
    // With neither key down both counters are zero and the control is centred.
    control = 0;
    return false;
}

// Callers pass only 0 to kResponseSettings - 1, the row index. Only the elevator and aileron ramps
// are copied, so the rudder ramp in force stays as it was.
void ChooseResponse(FlightModel& fm, int setting) {
    g_SoundManager.PlayFlatSample(kAcceptSample, kFlatVolume, 0);
    fm.controlResponse = static_cast<int16_t>(setting);
    const ControlRamps& row = kResponseRows[setting];
    std::copy_n(row.elevatorDown, kRampSteps, g_ControlRamps.elevatorDown);
    std::copy_n(row.elevatorUp, kRampSteps, g_ControlRamps.elevatorUp);
    std::copy_n(row.aileron, kRampSteps, g_ControlRamps.aileron);
    AnnounceResponse(fm);
}

// value x 32767 / 32768, truncated towards zero.
int16_t Axis(int16_t v) { return static_cast<int16_t>(int32_t{v} * 32767 / 32768); }

}  // namespace

// Without a player aircraft nothing is read, not even the formation keys.
void PlayerControls(FlightModel& fm) {
    Aircraft* a = fm.player;
    if (a == nullptr) return;
    ReadPlayerControls(fm, a);
    if (Hit(kFormationHome)) OrderHome(a);
    if (Hit(kBreakOff)) {
        OrderBreakOff(a);
        g_BattleField.PostMessage(kMessageClass, kBreakOffText, nullptr);
    }
}

void ReadPlayerControls(FlightModel& fm, Aircraft* a) {
    // Each hit lifts the aircraft by kAltitudeRise, but only under local control and below
    // kHighestStep. From 600,000 one hit reaches 615,240, and later hits do nothing.
    if (g_CommsObject.LocalControl() && Hit(kAltitudeStep) && a->y < kHighestStep) a->y += kAltitudeRise;
    if (Hit(kResponseUp)) {
        // Raising from a setting below zero lands on 0, because of the max with -1. Raising from 1
        // gives 2, and at the top setting the refusal sample plays.
        if (fm.controlResponse >= kResponseSettings - 1)
            g_SoundManager.PlayFlatSample(kRefuseSample, kFlatVolume, 0);
        else
            ChooseResponse(fm, std::max<int>(fm.controlResponse, -1) + 1);
    }
    if (Hit(kResponseDown)) {
        // Lowering from a setting above the range lands on kResponseSettings - 1, because of the
        // min.
        if (fm.controlResponse > 0)
            ChooseResponse(fm, std::min<int>(fm.controlResponse, kResponseSettings) - 1);
        else
            g_SoundManager.PlayFlatSample(kRefuseSample, kFlatVolume, 0);
    }
    const ControlRamps& r = g_ControlRamps;
    KeyPair(fm, kElevatorDown, kHoldDown, r.elevatorDown, kElevatorUp, kHoldUp, r.elevatorUp, a->elevator);
    KeyPair(fm, kAileronLeft, kHoldLeft, r.aileron, kAileronRight, kHoldRight, r.aileron, a->aileron);
    bool rudderKey =
        KeyPair(fm, kRudderLeft, kHoldRudderL, r.rudder, kRudderRight, kHoldRudderR, r.rudder, a->rudderInput);
    fm.keyboardControl = 1;
    // Any item the analogue manager does not serve keeps kUnserved. kStickItems asks for items
    // 0-3, bits 0-3.
    int16_t v[4] = {kUnserved, kUnserved, kUnserved, kUnserved};
    uint32_t mask = kStickItems;
    if (g_AnalogueManager != nullptr) g_AnalogueManager->ReadItems(&mask, v);
    int16_t* holds = fm.keyHolds;
    // Both aileron counters are zero only when neither aileron key was down this tick. So a held
    // key beats the stick, and keyboardControl stays 1.
    if (v[0] != kUnserved && holds[kHoldLeft] == 0 && holds[kHoldRight] == 0) {
        fm.keyboardControl = 0;
        a->aileron = Axis(v[0]);
    }
    if (v[1] != kUnserved && holds[kHoldUp] == 0 && holds[kHoldDown] == 0) {
        fm.keyboardControl = 0;
        // The stick's elevator is inverted: 16384 gives -16383.
        a->elevator = static_cast<int16_t>(-(int32_t{v[1]} * 32767) / 32768);
    }
    if (v[2] != kUnserved && !rudderKey) a->rudderInput = Axis(v[2]);
    // A served throttle item overrides the throttle keys. Its magnitude is scaled to percent:
    // 16384 gives 50 and -32768 gives 100.
    if (v[3] == kUnserved)
        KeyboardThrottle(fm, a);
    else
        a->throttle = static_cast<uint8_t>(std::abs(int32_t{v[3]}) * 100 / 32768);
}

void KeyboardThrottle(FlightModel&, Aircraft* a) {
    // An aircraft with no fuel keeps its throttle whatever keys are hit.
    if (a->fuel <= 0) return;
    int32_t t = a->throttle;
    // Keys hit in the same tick apply in this order, so the later ones win. For example,
    // kThrottleFull then kThrottleDown10 leaves 90. The digit keys and kThrottle100 override all
    // the others.
    if (Hit(kThrottleFull)) t = 100;
    if (Hit(kThrottleCut)) t = 0;
    if (Hit(kThrottleUp10)) t = std::min(t + 10, 100);
    if (Hit(kThrottleDown10)) t = std::max(t - 10, 0);
    if (Hit(kThrottleUp1)) t = std::min(t + 1, 100);
    if (Hit(kThrottleDown1)) t = std::max(t - 1, 0);
    t = std::max(t, 0);
    for (int n = 1; n <= 9; ++n)
        if (Hit(kThrottle10 + 2 * (n - 1))) t = 10 * n;
    if (Hit(kThrottle100)) t = 100;
    a->throttle = static_cast<uint8_t>(t);
}

void AnnounceResponse(FlightModel& fm) {
    int s = fm.controlResponse;
    // A setting outside 0 to kResponseSettings - 1 posts no message. Otherwise the text posted is
    // kResponseText plus the setting.
    if (s < 0 || s >= kResponseSettings) return;
    g_BattleField.PostMessage(kMessageClass, static_cast<uint16_t>(kResponseText + s), nullptr);
}
