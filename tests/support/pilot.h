// A scripted pilot on the flight keys, as a new player would fly a mission:
// full throttle, a take-off run and a climb where the flight starts on the
// ground, then a turn for the nearest enemy aircraft when one is near, the
// target of the route's attack point when the route leads to one, or the
// route's next point, and the guns when an enemy is close ahead. It works
// the keys through the machine's keyboard controller, one world tick at a
// time: the keys the flight key map gives the stick, full throttle and the
// guns. It flies by the auto-trim: a key pressed while the attitude is
// short of the one it wants, let go when it is there. It counts how long it
// held the guns on a target in range.
//
// No GoogleTest here: flyrun flies with it too.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "3d/grndalt.h"
#include "3d/items.h"
#include "H/flightkeys.h"
#include "general/maths.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "platform/kbdctrl.h"
#include "platform/machine.h"
#include "screens/flight/flightkm.h"

namespace testflight {

class ScriptedPilot {
public:
    // The flight keys it works, by their codes.
    static constexpr int kThrottleFull = flightkey::kThrottleFull;
    static constexpr int kStickBack = flightkey::kElevatorDown;
    static constexpr int kStickForward = flightkey::kElevatorUp;
    static constexpr int kStickRight = flightkey::kAileronRight;
    static constexpr int kStickLeft = flightkey::kAileronLeft;
    static constexpr int kFire = flightkey::kGuns;

    // The key the flight key map gives a code without a modifier: its set-1
    // make code, with the 0xE0 prefix for a grey key; 0 when none does.
    static uint16_t KeyOf(int code) {
        for (const KeyMapEntry* e = kFlightKeyMap; e->scanCode != 0; ++e)
            if (e->keyCode == code && e->variant <= 1)
                return static_cast<uint16_t>(e->variant == 1 ? 0xE000 | e->scanCode : e->scanCode);
        return 0;
    }

    // One world tick: decides the keys for the attitude it wants now.
    void Tick(Aircraft* a) {
        const uint32_t n = ticks_++;
        if (n == 0) Tap(kThrottleFull);
        if (n == 1) Hold(kThrottleFull, false);
        const int32_t ground = GroundAltitude::AltitudeAt(a->x, a->y, a->z);
        const int32_t above = a->y - ground;
        Aim aim = Choose(a, ground);
        int32_t wantPitch, wantBank = 0;
        if (above < kLiftedOff) {
            // The take-off run: wings level, the tail up, then lift off.
            wantPitch = a->speed > kRotateSpeed ? kClimbPitch : 0;
        } else if (above < kFloor) {
            // Too low, whatever it is after: out of the dive first.
            wantPitch = kClimbPitch;
        } else if (aim.enemy && aim.range < kBreakAway) {
            // About to fly into it: up and away to the right.
            wantPitch = kClimbPitch;
            wantBank = kSteepBank;
        } else if (above < kSafeHeight && aim.pitch < kClimbPitch && !aim.enemy) {
            wantPitch = kClimbPitch;
            wantBank = Clamp(TurnError(a, aim.heading) * 2, -kGentleBank, kGentleBank);
        } else {
            wantPitch = Clamp(aim.pitch, -kDivePitch, kClimbPitch);
            wantBank = Clamp(TurnError(a, aim.heading) * 2, -kSteepBank, kSteepBank);
        }
        const int32_t pitchError = wantPitch - static_cast<int16_t>(a->pitch);
        const int32_t bankError = wantBank - static_cast<int16_t>(a->bank);
        Hold(kStickBack, pitchError > kPitchSlack);
        Hold(kStickForward, pitchError < -kPitchSlack);
        Hold(kStickRight, bankError > kBankSlack);
        Hold(kStickLeft, bankError < -kBankSlack);
        const bool onTarget = std::abs(TurnError(a, aim.heading)) < kFireCone &&
                              std::abs(static_cast<int16_t>(aim.pitch - a->pitch)) < kFireCone;
        const bool fire = aim.enemy && aim.range < kGunRange && onTarget;
        Hold(kFire, fire);
        burst_ = fire ? burst_ + 1 : 0;
        longestBurst_ = std::max(longestBurst_, burst_);
    }
    // The most ticks on end it held the guns on a target in range.
    uint32_t LongestBurst() const { return longestBurst_; }
    // Lets go of every key (the end of a run).
    void Release() {
        for (int k : {kStickBack, kStickForward, kStickRight, kStickLeft, kFire, kThrottleFull}) Hold(k, false);
    }

private:
    struct Aim {
        uint16_t heading = 0;
        int32_t pitch = 0;   // wanted pitch, signed 16-bit angle
        int32_t range = 0;
        bool enemy = false;  // an aircraft or a ground target to fire at
    };

    static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
    static int32_t TurnError(const Aircraft* a, uint16_t heading) { return static_cast<int16_t>(heading - a->heading); }

    // What to fly at: an enemy aircraft near, the attack point's target, or
    // the route's point (home when the route has ended).
    static Aim Choose(Aircraft* a, int32_t ground) {
        if (const Item* e = NearestEnemy(a)) return At(a, e->x, e->y, e->z, true);
        Waypoint* w = a->waypoint;
        if (w != nullptr && w->action >= kFirstAttack && w->action <= kLastAttack && w->reference != nullptr &&
            w->reference != kUnresolvedLink && !w->reference->Destroyed()) {
            const Item* t = w->reference;
            Aim aim = At(a, t->x, t->y, t->z, true);
            if (aim.range < kAttackRange) return aim;
        }
        int32_t x, y, z;
        if (w != nullptr) {
            WaypointPosition(w, &x, &y, &z);
            // As the route following reads it: a height of 0 or below is
            // a height above the ground.
            if (y <= 0) y = GroundAltitude::AltitudeAt(x, 0, z) - y;
        } else if (a->reference != nullptr && a->reference != kUnresolvedLink) {
            x = a->reference->x, z = a->reference->z, y = a->reference->y + kSafeHeight;
        } else {
            x = a->x, y = a->y, z = a->z;
        }
        Aim aim = At(a, x, std::max(y, ground + kSafeHeight), z, false);
        // Level flight towards a point far away: the climb or descent is
        // a gentle one.
        aim.pitch = Clamp((std::max(y, ground + kSafeHeight) - a->y) / kHeightPerPitch + kLevelPitch, -kGentlePitch,
                          kClimbPitch);
        return aim;
    }
    static Aim At(const Aircraft* a, int32_t x, int32_t y, int32_t z, bool enemy) {
        const RangeAngles r = Maths::RangeHeadingPitch(x - a->x, y - a->y, z - a->z);
        Aim aim;
        aim.heading = r.heading;
        aim.pitch = static_cast<int16_t>(r.pitch) + kLevelPitch;
        aim.range = r.range;
        aim.enemy = enemy;
        return aim;
    }
    static const Item* NearestEnemy(const Aircraft* a) {
        const Item* best = nullptr;
        int32_t bestRange = kEnemyRange;
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            if (m->Destroyed() || m->Side() == a->Side() || (m->Side() != 1 && m->Side() != 2)) continue;
            const int32_t r = Maths::RangeHeadingPitch(m->x - a->x, m->y - a->y, m->z - a->z).range;
            if (r < bestRange) bestRange = r, best = m;
        }
        return best;
    }

    void Tap(int code) { Hold(code, true); }
    void Hold(int code, bool down) {
        bool& held = held_[Slot(code)];
        if (held == down) return;
        held = down;
        platform::TheKeyboardController().KeyAt(platform::TheMachine().Now(), KeyOf(code), down);
    }
    static int Slot(int code) {
        switch (code) {
        case kStickBack: return 0;
        case kStickForward: return 1;
        case kStickRight: return 2;
        case kStickLeft: return 3;
        case kFire: return 4;
        default: return 5;
        }
    }

    static constexpr int32_t kLiftedOff = 500;        // 5 m above the ground
    static constexpr int32_t kSafeHeight = 30000;     // 300 m
    static constexpr int32_t kFloor = 15000;          // 150 m: no attack goes lower
    static constexpr int32_t kRotateSpeed = 300;
    static constexpr int32_t kLevelPitch = 800;       // the demo types cruise nose up by this
    static constexpr int32_t kClimbPitch = 2500;
    static constexpr int32_t kDivePitch = 3000;
    static constexpr int32_t kGentlePitch = 1200;
    static constexpr int32_t kHeightPerPitch = 8;     // centimetres of height error per unit of pitch
    static constexpr int32_t kGentleBank = 3000;
    static constexpr int32_t kSteepBank = 8192;       // 45 degrees
    static constexpr int32_t kPitchSlack = 250;
    static constexpr int32_t kBankSlack = 400;
    static constexpr int32_t kFireCone = 1200;
    static constexpr int32_t kGunRange = 40000;       // 400 m
    static constexpr int32_t kBreakAway = 8000;       // 80 m
    static constexpr int32_t kEnemyRange = 500000;    // 5 km: as far as a pilot sees one
    static constexpr int32_t kAttackRange = 300000;   // 3 km
    static constexpr uint8_t kFirstAttack = 8, kLastAttack = 13;

    uint32_t ticks_ = 0;
    uint32_t burst_ = 0, longestBurst_ = 0;
    bool held_[6] = {};
};

}  // namespace testflight
