// Damaged aircraft: the descent of one out of control, the run-out of one
// that came down on its wheels, and the tip-over of one that came down on a
// wing or its nose.
#include "movecode/damaged.h"

#include <algorithm>
#include <cstdlib>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "H/acparts.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"

namespace {

using movecode::kStopped;

// The descent.
inline constexpr int16_t kDescentPitch = -2731;
inline constexpr int32_t kGentleTurn = 728;
inline constexpr int32_t kSharpTurn = 1456;
inline constexpr int32_t kBankedTurn = 3641;  // within: banked, beyond: spinning down
inline constexpr int32_t kMostTurn = 183;
struct PartLoss {
    int32_t turn;   // the heading change it causes (0: as before)
    int16_t pitch;
};
// By destroyed part, index 0-4.
inline constexpr PartLoss kPartLosses[] = {
    {-7282, -5462}, {-909, -909}, {7282, -2731}, {909, -909}, {0, -15474},
};

// The run-out and the tip-over.
inline constexpr int32_t kSettleStep = 3;
inline constexpr int32_t kPuffHeight = 300;
inline constexpr uint16_t kGroundRollSample = 0x7448;
inline constexpr uint16_t kTipStep = 1092;
inline constexpr uint16_t kOverLow = 30949;  // a roll past here goes on over to the left
inline constexpr uint16_t kOverHigh = 63715;
inline constexpr uint16_t kRightLow = 1821;  // a broken wing rolls it on over to the right
inline constexpr uint16_t kRightHigh = 30947;
inline constexpr int32_t kNoseOver = 3641;   // 20 degrees
inline constexpr int32_t kOnNose = 0x4000;
inline constexpr int kFirstHighPart = 4;     // bit of part 2: the parts from here on
inline constexpr int16_t kWreckShape = 129;  // a crashed aircraft's wreck

using wrap::Abs;

bool IsPlayer(const Aircraft* a) { return a == g_FlightModel.player; }

SectorGrid* Grid() { return g_MovementLists.currentGrid; }

bool PartDestroyed(const Aircraft* a, int index) {
    return PartState(a, acpart::PartOfIndex(index)) == acpart::kDestroyed;
}

int16_t TowardsBy(uint16_t from, uint16_t to, int32_t step) {
    int32_t d = static_cast<int16_t>(to - from);
    return static_cast<int16_t>(from + std::clamp(d, -step, step));
}

// A burning aircraft's wreck burns out where it lies.
void BurnOut(Aircraft* a) {
    a->shape = kBurntShape;
    g_TransientManager.SpawnWreckFire(a, Grid());
}

void EndFlight(Aircraft* a, int32_t reason) {
    if (!IsPlayer(a)) return;
    if (reason == kEndCrashed) g_SoundManager.StopEngineSound();
    SetGlobal(kGlobalFlightEndReason, reason);
}

// Tip-over: the roll step, 0 when it lies still.
int32_t TipRoll(const Aircraft* a) {
    bool highIntact = true;
    for (int bit = kFirstHighPart; bit <= acpart::kLastPart; bit += acpart::kPartStep)
        if (PartState(a, bit) != acpart::kIntact) highIntact = false;
    const uint16_t roll = a->roll;
    if (highIntact) {
        const bool lowIntact = PartState(a, acpart::PartOfIndex(0)) == acpart::kIntact &&
                               PartState(a, acpart::PartOfIndex(1)) == acpart::kIntact;
        if (lowIntact) return 0;
        return roll >= kOverLow && roll <= kOverHigh ? -kTipStep : 0;
    }
    return roll >= kRightLow && roll <= kRightHigh ? kTipStep : 0;
}

// A nose past 20 degrees goes on over, until it stands on it.
int32_t TipPitch(const Aircraft* a) {
    const int32_t p = static_cast<int16_t>(a->pitch);
    if (Abs(p) <= kNoseOver || Abs(p) >= kOnNose) return 0;
    const int32_t step = std::min<int32_t>(kTipStep, kOnNose - Abs(p));
    return p > 0 ? step : -step;
}

}  // namespace

void DamagedDescent(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    int16_t pitch = kDescentPitch;
    int32_t turn = (g_Maths.Random() & 1) != 0 ? kSharpTurn : kGentleTurn;
    for (int k = 0; k < static_cast<int>(std::size(kPartLosses)); ++k) {
        if (!PartDestroyed(a, k)) continue;
        if (kPartLosses[k].turn != 0) turn = kPartLosses[k].turn;
        pitch = kPartLosses[k].pitch;
    }
    if (Abs(turn) <= kBankedTurn) {
        SpeedControl(a, a->itemType->cruiseSpeed);
        BankTowards(a, wrap::S16(turn * 2));
    } else {
        SpeedControl(a, a->itemType->diveLimitSpeed);
        a->roll = wrap::Add16(a->roll, turn * 3 / 16);
    }
    SteerPitch(a, wrap::U16(pitch));
    a->heading = wrap::Add16(a->heading, std::clamp(TurnRate(a), -kMostTurn, kMostTurn));
    VelocityFromPath(a);
    MoveItem(a);
    AfterMove(a);
}

void RunOut(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    uint16_t groundPitch = a->pitch, groundRoll = a->roll;
    GroundAltitude::GroundContact(a, groundPitch, groundRoll);
    a->pitch = wrap::U16(TowardsBy(a->pitch, groundPitch, kSettleStep));
    a->roll = wrap::U16(TowardsBy(a->roll, groundRoll, kSettleStep));
    if (a->speed >= 1) a->speed = static_cast<int16_t>(a->speed - kSettleStep);
    if (a->throttle >= 1) a->throttle = static_cast<uint8_t>(std::max(0, a->throttle - kSettleStep));
    a->y = wrap::Sub32(a->y, kSettleStep);
    if (a->speed < 0) a->speed = 0;
    VelocityFromPath(a);
    MoveItem(a);
    AfterMove(a);
    if (a->speed < 1) {
        // Stopped for good: run again, the burnt wreck would read as an
        // ordinary stop and change the flight's end.
        a->SetMovecode(kStopped);
        if (a->shape == kBurningShape) {
            BurnOut(a);
            EndFlight(a, kEndCrashed);
        } else {
            EndFlight(a, kEndDown);
        }
        return;
    }
    if (wrap::Sub32(a->y, GroundAltitude::AltitudeAt(a->x, a->y, a->z)) < kPuffHeight)
        g_TransientManager.SpawnTrailPuff(a, Grid(), 0);
    if (IsPlayer(a)) g_SoundManager.GroundRoll(kGroundRollSample, a, a->speed);
}

void EndIfPlayerDown() {
    Aircraft* p = g_FlightModel.player;
    if (p == nullptr) return;
    const uint8_t code = p->Movecode();
    const bool wreck = p->shape == kBurntShape || p->shape == kWreckShape;
    const bool down = p->Destroyed() || code == movecode::kFallingWreck || code == movecode::kOutOfControl ||
                      (code == kStopped && wreck);
    if (!down) return;
    const int32_t reason = GetGlobal(kGlobalFlightEndReason);
    // A crash or a run-out has told it already; a network game ends only
    // by its own reason.
    if (reason == kEndCrashed || reason == kEndDown || reason == kEndNetwork) return;
    if (!g_BattleField.Logged(FlightLogEntry::kBroughtDown) && !g_BattleField.Logged(FlightLogEntry::kCrashed))
        g_BattleField.LogPlayerEvent(FlightLogEntry::kBroughtDown);
    EndFlight(p, kEndCrashed);
}

void TipOver(MobileItem* item) {
    auto* a = static_cast<Aircraft*>(item);
    if (a->shape == kBurningShape) {
        // Burnt out where it lies: no more to settle.
        if (IsPlayer(a)) g_SoundManager.StopEngineSound();
        BurnOut(a);
        a->SetMovecode(kStopped);
        AfterMove(a);
        return;
    }
    const int32_t roll = TipRoll(a), pitch = TipPitch(a);
    if (roll != 0 || pitch != 0) {
        a->roll = wrap::Add16(a->roll, roll);
        a->pitch = wrap::Add16(a->pitch, pitch);
        g_TransientManager.SpawnTrailPuff(a, Grid(), 0);
        VelocityFromPath(a);
        MoveItem(a);
    } else {
        StateView v = ItemState(a);
        const uint8_t state = v.U8(0);
        if ((state & anim::kDamageMask) != anim::kDamageMask) v.Set8(0, static_cast<uint8_t>(state | anim::kDamageMask));
        EndFlight(a, kEndCrashed);
        g_TransientManager.SpawnWreckFire(a, Grid());
        a->SetMovecode(kStopped);
    }
    AfterMove(a);
}
