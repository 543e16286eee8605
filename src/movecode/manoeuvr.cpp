// The air-combat manoeuvres and their two executors.
#include "movecode/manoeuvr.h"

#include <algorithm>
#include <cstdlib>

#include "3d/items.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "movecode/aicombat.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"

namespace {

inline constexpr int32_t kElevatorFull = 25000;
inline constexpr int32_t kAileronFull = 32767;
inline constexpr int32_t kStickFull = 32767;
inline constexpr int32_t kModestBank = 5461;
inline constexpr int32_t kHalfTurnBank = 12743;
inline constexpr int32_t kStallGuard = 364;
inline constexpr int32_t kHigh = 30479;  // the heights above it count as high
inline constexpr int32_t kFarRange = 0x7FFFFFFF;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
int16_t S16(int32_t v) { return static_cast<int16_t>(v); }
int32_t Signed(uint16_t angle) { return static_cast<int16_t>(angle); }

int32_t StallMargin(const Aircraft* a) { return int32_t{a->itemType->stallAngle} - Signed(a->angleOfAttack); }
bool Inverted(const Aircraft* a) { return Abs(Signed(a->bank)) > 0x4000; }
bool Upright(const Aircraft* a) { return Abs(Signed(a->bank)) <= 0x3FFF; }
bool Within(int32_t angle, int32_t wanted, int32_t tolerance) { return Abs(S16(angle - wanted)) <= tolerance; }
bool Kinematic(const Aircraft* a) { return (a->phase & kKinematicPhase) != 0; }

// Counts the think-delay down; true once it has run out.
bool TimeUp(Aircraft* a) { return ThinkDelayTick(a) == 0; }

void End(Aircraft* a) {
    SetManoeuvre(a, 0);
    SetPhase(a, 0);
}

void Next(Aircraft* a) { SetPhase(a, PhaseOf(a) + 1); }

// The range and bearing to the target into the steering values; false
// (and a range beyond every test) without one.
bool MeasureTarget(Aircraft* a) {
    if (a->target == nullptr) {
        g_Steering.range = kFarRange;
        return false;
    }
    RangeAndBearing(a, a->target->x, a->target->y, a->target->z);
    return true;
}

// The bearing to the home item; 0 without one.
uint16_t HomeBearing(Aircraft* a, int32_t* range = nullptr) {
    Item* home = HomeItem(a);
    if (home == nullptr) {
        if (range != nullptr) *range = kFarRange;
        return 0;
    }
    RangeAndBearing(a, home->x, home->y, home->z);
    if (range != nullptr) *range = g_Steering.range;
    return g_Steering.heading;
}

// The side of the current turn: +1 right, -1 left (or not turning).
int32_t TurnSide(const Aircraft* a) { return a->turnRate > 0 ? 1 : -1; }

// --- Shared phases ----------------------------------------------------------------------

// The spin's way out: the rudder held against the yaw until it has almost
// stopped, then the path taken from the attitude and a gentle pull until
// the path climbs. `wait` is the phase that waits for the yaw.
void SpinRecovery(Aircraft* a, int wait) {
    int phase = PhaseOf(a);
    if (phase == wait) {
        if (Abs(a->rates[1]) > 249) return;
        SetThinkDelay(a, 800);
        a->rudderInput = 0;
        for (int16_t& r : a->rates) r = 0;
        SetThrottle(a, 100);
        a->flightPathPitch = a->pitch;
        a->track = a->heading;
        SetPhase(a, wait + 1);
        return;
    }
    a->elevator = -4000;
    a->rates[1] = a->rates[2] = 0;
    bool up = Signed(a->flightPathPitch) > 0;
    if (TimeUp(a) || up) End(a);
}

// --- Full-model programmes ----------------------------------------------------------------

void FullBreakTurn(Aircraft* a) {  // 3
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 1000);
        a->wantedBank = S16(TurnSide(a) * 0x4000);
        Next(a);
    }
    a->aileron = S16(a->wantedBank > 0 ? kAileronFull : -kAileronFull);
    a->elevator = S16(Inverted(a) ? 4000 : -12000);
    if (TimeUp(a)) End(a);
}

// Scissors and weave: the wanted heading swings from side to side each time
// the track comes near it.
void FullSwing(Aircraft* a, int32_t first, int32_t swing, int32_t tolerance, int32_t pitch) {
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 1500);
        a->wantedHeading = wrap::U16(a->track + first);
        SetPhase(a, phase = 1);
    }
    if (Within(a->track, a->wantedHeading, tolerance)) {
        a->wantedHeading = wrap::U16(a->track + (phase == 1 ? swing : -swing));
        SetPhase(a, phase = phase == 1 ? 2 : 1);
    }
    TurnTo(a, a->wantedHeading);
    ElevatorLaw(a, pitch, 1);
    bool over = TimeUp(a);
    if (phase == 2 && !over) {
        bool near = MeasureTarget(a) && g_Steering.range <= 25000 && TargetHeadingAtUs(a, 7282);
        over = !near;
    }
    if (over) End(a);
}

void FullScissors(Aircraft* a) { FullSwing(a, 21845, 21845, 18204, 728); }  // 4
void FullWeave(Aircraft* a) { FullSwing(a, -2731, 5461, 909, 1092); }        // 5

void FullPursuit(Aircraft* a) {  // 6
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 1500);
        Next(a);
    }
    PursueTarget(a, 30480);
    if (TimeUp(a)) End(a);
}

void FullLevelOff(Aircraft* a) {  // 9
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 80);
        SetThinkDelay(a, 2000);
        SetPhase(a, phase = 1);
    }
    AileronLaw(a, 0, 1);
    bool high = a->y > kHigh;
    int32_t path = Signed(a->flightPathPitch);
    if (phase == 1) {
        if (high) ElevatorTrim(a, path <= 0 ? 364 : 0);
        else ElevatorLaw(a, 728, 1);
        if (Abs(Signed(a->bank)) <= 727) SetPhase(a, 2);
    } else if (!high) {
        ElevatorLaw(a, 1820, 1);
    } else {
        ElevatorLaw(a, path < 0 ? path + 728 : 0, 1);
    }
    if (TimeUp(a)) End(a);
}

void FullFlatTurn(Aircraft* a) {  // 10
    if (PhaseOf(a) == 0) {
        SetThinkDelay(a, 1000);
        a->rudderInput = S16(a->rudderInput < 0 ? -kStickFull : kStickFull);
        a->wantedHeading = a->track;
        Next(a);
    }
    ElevatorLaw(a, 0, 1);
    TurnTo(a, a->wantedHeading);
    if (TimeUp(a)) {
        a->rudderInput = 0;
        End(a);
    }
}

// Spin: full up with the throttle closed until the wing stalls, full
// rudder into the yaw, then the recovery.
void FullSpin(Aircraft* a) {  // 11
    switch (PhaseOf(a)) {
        case 0:
            SetThrottle(a, 1);
            a->elevator = -kStickFull;
            SetThinkDelay(a, 1000);
            SetPhase(a, 1);
            [[fallthrough]];
        case 1:
            if (Signed(a->angleOfAttack) > a->itemType->stallAngle || TimeUp(a)) {
                a->rudderInput = S16(a->rates[1] <= 0 ? -kStickFull : kStickFull);
                SetThinkDelay(a, 800);
                SetPhase(a, 2);
            }
            return;
        case 2:
            if (TimeUp(a)) {
                a->elevator = 0;
                a->rudderInput = S16(-a->rudderInput);
                SetPhase(a, 3);
            }
            return;
        default: SpinRecovery(a, 3);
    }
}

void FullFlee(Aircraft* a) {  // 12
    int32_t homeRange;
    uint16_t home = HomeBearing(a, &homeRange);
    bool high = a->y > kHigh;
    bool over;
    if (high) {
        ElevatorLaw(a, -3641, 1);
        TurnTo(a, home);
        over = homeRange < 185196;
    } else {
        ElevatorLaw(a, 0, 1);
        MeasureTarget(a);
        over = g_Steering.range < 185196;
    }
    MeasureTarget(a);
    if (g_Steering.range > 185196) over = true;
    if (over) End(a);
}

void FullTurnAway(Aircraft* a) {  // 15
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 2000);
        SetPhase(a, phase = 1);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    uint16_t reverse = wrap::U16(g_Steering.heading + 0x8000);
    TurnTo(a, reverse);
    if (phase == 1) {
        ElevatorLaw(a, 0, 1);
        a->elevator = S16(std::clamp<int32_t>(a->elevator, -4000, 4000));
        if (Within(a->track, reverse, 908)) {
            SetThinkDelay(a, 1500);
            SetPhase(a, 2);
            return;
        }
    } else {
        ElevatorLaw(a, 2731, StallMargin(a) < 729 ? 1 : 6);
    }
    if (TimeUp(a)) End(a);
}

void FullSpinEntry(Aircraft* a) {  // 16
    SetThrottle(a, 0);
    a->elevator = -kStickFull;
    a->rudderInput = S16(a->turnRate <= 0 ? -kStickFull : kStickFull);
    SetThinkDelay(a, 1500);
    SetManoeuvre(a, 11);
    SetPhase(a, 2);
}

void FullDive(Aircraft* a) {  // 25
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 90);
        SetThinkDelay(a, 2000);
        Next(a);
    }
    AileronLaw(a, 0, 1);
    ElevatorLaw(a, -3641, 2);
    if (TimeUp(a) || a->y < 30480) End(a);
}

void FullZoom(Aircraft* a) {  // 28
    if (PhaseOf(a) == 0) {
        Aircraft* t = AircraftTarget(a->target);
        if ((t != nullptr && t->attacker == a) || a->y > a->itemType->escortCeiling) {
            SetManoeuvre(a, 6);
            FullPursuit(a);
            return;
        }
        SetThrottle(a, 100);
        SetThinkDelay(a, 2000);
        a->wantedBank = S16(a->turnRate > 0 ? 3641 : -3641);
        Next(a);
    }
    AileronLaw(a, a->wantedBank, 1);
    ElevatorLaw(a, 1820, 6);
    if (TimeUp(a)) End(a);
}

void FullSpinRecovery(Aircraft* a) {  // 29
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 1);
        a->elevator = 0;
        a->rudderInput = S16(-a->rudderInput);
        SetPhase(a, 1);
    }
    SpinRecovery(a, 1);
}

// Split-S: roll inverted, then pull through to a dive.
void FullSplitS(Aircraft* a) {  // 7
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 100);
        a->elevator = 0;
        // The roll is timed too: an aircraft that cannot roll inverted
        // pulls through from where it got to instead of rolling for ever.
        SetThinkDelay(a, 1500);
        SetPhase(a, phase = 1);
    }
    if (phase == 1) {
        AileronLaw(a, -0x8000, 1);
        if (Within(a->bank, 0x8000, 1820) || TimeUp(a)) {
            SetThrottle(a, 1);
            a->lastPitchError = 0;
            SetThinkDelay(a, 1500);
            SetPhase(a, 2);
        }
        return;
    }
    a->elevator = -4000;
    bool out = Within(a->flightPathPitch, -3641, 3641) && Upright(a);
    if (TimeUp(a) || out) {
        SetThrottle(a, 100);
        End(a);
    }
}

int32_t LargestWingAngle(const Aircraft* a) {
    return std::max(Signed(a->wingAngles[0]), Signed(a->wingAngles[1]));
}

// Stall turn: wings level, the wing held near the stall, then a pull down.
void FullStallTurn(Aircraft* a) {  // 8
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 0);
        SetThinkDelay(a, 500);
        SetPhase(a, phase = 1);
    }
    if (phase == 1) {
        AileronLaw(a, 0, a->Skill() / 3 + 1);
        if (Abs(a->lastBankError) <= 5460 || TimeUp(a)) {
            SetThinkDelay(a, 200);
            SetPhase(a, 2);
        }
    } else if (phase == 2) {
        ElevatorTrim(a, Signed(a->angleOfAttack) + g_PullLimit - LargestWingAngle(a));
        if (int32_t{a->itemType->stallAngle} - LargestWingAngle(a) <= 545 || TimeUp(a)) {
            SetThrottle(a, 100);
            // The pull down is timed, so a nose that will not drop ends it.
            SetThinkDelay(a, 1000);
            SetPhase(a, 3);
        }
    } else {
        ElevatorLaw(a, -8192, 1);
        if (Within(a->flightPathPitch, -8192, 3641) || TimeUp(a)) End(a);
    }
}

// Dive and half loop: a dive with the wings level, then a pull over the top.
void FullHalfLoop(Aircraft* a) {  // 18
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 500);
        SetPhase(a, phase = 1);
    }
    if (phase == 1) {
        AileronLaw(a, 0, 1);
        ElevatorLaw(a, -3641, 2);
        bool dived = Within(a->flightPathPitch, -3641, 3641) && Upright(a);
        if (TimeUp(a) || dived) {
            SetThinkDelay(a, 3000);
            SetPhase(a, 2);
        }
        return;
    }
    a->elevator = -20352;
    if (Upright(a)) AileronLaw(a, 0, 1);
    bool over = Within(a->flightPathPitch, 0, 1820) && Inverted(a);
    if (TimeUp(a) || over) End(a);
}

void FullHighPursuit(Aircraft* a) {  // 21
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 1500);
        Next(a);
    }
    PursueTarget(a, 15240);
    if (TimeUp(a) || a->y < 21336) End(a);
}

// Run home: the home bearing taken at the start; ends as the target closes
// in or falls far behind.
void FullRunHome(Aircraft* a) {  // 24
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 1000);
        a->wantedHeading = HomeBearing(a);
        Next(a);
    }
    TurnTo(a, a->wantedHeading);
    ElevatorLaw(a, 2731, StallMargin(a) < 729 ? 1 : 6);
    MeasureTarget(a);
    if (g_Steering.range < 15000 || g_Steering.range > 250000) End(a);
}

void FullShortPursuit(Aircraft* a) {  // 27
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 200);
        Next(a);
    }
    PursueTarget(a, 30480);
    FireGuns(a);
    if (TimeUp(a)) {
        SetManoeuvre(a, 6);
        SetPhase(a, 0);
    }
}

void FullSearch(Aircraft* a) {  // 1
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 1500);
        a->wantedBank = S16((g_Maths.Random() & 1) != 0 ? 8192 : -8192);
        Next(a);
    }
    ClimbTo(a, a->y > a->itemType->escortCeiling ? 0 : 2731);
    if (!TimeUp(a)) return;
    // A wingman goes home; a leader searches on, or goes home once its
    // formation has done fighting.
    SetManoeuvre(a, a->leader != nullptr || !FormationStillFighting(a) ? 2 : 1);
    SetPhase(a, 0);
}

// A leg of the zigzag home: the home bearing taken afresh, offset to
// alternate sides while a skilled pilot has the target close astern.
void ZigzagLeg(Aircraft* a, int32_t ticks) {
    SetThinkDelay(a, ticks);
    uint16_t home = HomeBearing(a);
    int32_t side = PhaseOf(a) == 1 ? -1 : 1;
    SetPhase(a, side > 0 ? 1 : 2);
    bool dodge = MeasureTarget(a) && TargetAstern(a, 1820) && g_Steering.range < 60000 && a->Skill() > 5;
    a->wantedHeading = wrap::U16(home + (dodge ? side * 3641 : 0));
}

bool ZigzagOver(Aircraft* a) {
    MeasureTarget(a);
    return g_Steering.range < 15000 || g_Steering.range > 390000;
}

void FullZigzagHome(Aircraft* a) {  // 13
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        ZigzagLeg(a, 1000);
    }
    ElevatorLaw(a, 0, 1);
    TurnTo(a, a->wantedHeading);
    if (TimeUp(a)) ZigzagLeg(a, 500);
    if (ZigzagOver(a)) End(a);
}

// The heading error to the target, sharpened when small.
int16_t DivingTurnError(Aircraft* a) {
    int32_t e = S16(a->track - g_Steering.heading);
    if (Abs(e) < 8192) e = e * 5 / 4;
    return S16(e);
}

void FullDivingTurn(Aircraft* a) {  // 17
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 1000);
        SetPhase(a, phase = 1);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    a->wantedBank = S16(AiBankFor(a, DivingTurnError(a)));
    AileronLaw(a, a->wantedBank, a->Skill() / 3 + 1);
    if (phase == 1) {
        ElevatorLaw(a, -3641, 2);
        if (Within(a->flightPathPitch, -3641, 2731) || TimeUp(a)) {
            SetThinkDelay(a, 500);
            SetPhase(a, 2);
        }
        return;
    }
    ElevatorLaw(a, 0, 1);
    if (TimeUp(a)) End(a);
}

// Head-on pass: straight at the target while it comes straight on, a break
// to the side close in, then a pursuit.
void FullHeadOnPass(Aircraft* a) {  // 20
    int phase = PhaseOf(a);
    if (phase == 0) {
        SetThrottle(a, 100);
        SetPhase(a, phase = 1);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    if (phase == 1) {
        if (TargetAhead(a, 2731) && TargetHeadingAtUs(a, 2731)) {
            int32_t r = g_Steering.range;
            ElevatorLaw(a, static_cast<int16_t>(g_Steering.pitch), 1);
            TurnTo(a, g_Steering.heading);
            if (r < 8000 || (r < 15000 && a->Skill() <= 8 && a->morale < 120)) {
                a->wantedHeading = wrap::U16(a->track + 21845);
                SetPhase(a, 2);
            }
        } else {
            SetThinkDelay(a, 1000);
            SetPhase(a, 3);
        }
        return;
    }
    if (phase == 2) {
        a->aileron = kAileronFull;
        a->elevator = -12000;
        if (!TargetAhead(a, 15474)) {
            SetThinkDelay(a, 1000);
            SetPhase(a, 3);
        }
        return;
    }
    PursueTarget(a, 15240);
    if (TimeUp(a)) End(a);
}

// The aim of the climbing attack: the target's position led by its
// velocity over the range / 6000 (whole) ticks.
void ClimbingAim(Aircraft* a) {
    const MovingItem* t = AircraftTarget(a->target);
    int32_t lead = g_Steering.range / 6000;
    RangeAndBearing(a, wrap::Add32(t->x, t->vx * lead), wrap::Add32(t->y, t->vy * lead),
                    wrap::Add32(t->z, t->vz * lead));
}

void FullClimbingAttack(Aircraft* a) {  // 26
    if (PhaseOf(a) == 0) {
        SetThrottle(a, 100);
        SetThinkDelay(a, 800);
        Next(a);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    ClimbingAim(a);
    int32_t aimPitch = static_cast<int16_t>(g_Steering.pitch);
    TurnTo(a, g_Steering.heading);
    int32_t margin = StallMargin(a);
    if (margin > 363) {
        if (Signed(a->flightPathPitch) < aimPitch) {
            a->elevator = -20352;
        } else {
            ElevatorLaw(a, aimPitch, 8);
            FireGuns(a);
        }
    }
    if (margin <= 909) FireGuns(a);
    if (margin <= 363 || TimeUp(a)) End(a);
}

// --- Kinematic programmes ---------------------------------------------------------------

// The wanted path pitch of a kinematic programme, followed by the kit.
void KinematicPitch(Aircraft* a, int32_t pitch) {
    g_Steering.pitch = wrap::U16(pitch);
    SteerPitch(a);
}

void KinematicSearch(Aircraft* a) {  // 1
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 6000);
        a->wantedBank = S16((g_Maths.Random() & 1) != 0 ? 8192 : -8192);
        Next(a);
    }
    KinematicClimbTo(a, a->y > a->itemType->escortCeiling ? 0 : 1274);
    BankTowards(a, a->wantedBank);
    if (!TimeUp(a)) return;
    // A wingman goes home; a leader searches on, or goes home once its
    // formation has done fighting.
    SetManoeuvre(a, a->leader != nullptr || !FormationStillFighting(a) ? 2 : 1);
    SetPhase(a, 0);
}

void KinematicSwing(Aircraft* a, int32_t first, int32_t swing, int32_t tolerance, int32_t pitch) {
    int phase = PhaseOf(a);
    if (phase == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 1500);
        a->wantedHeading = wrap::U16(a->track + first);
        SetPhase(a, phase = 1);
    }
    if (Within(a->track, a->wantedHeading, tolerance)) {
        a->wantedHeading = wrap::U16(a->track + (phase == 1 ? swing : -swing));
        SetPhase(a, phase == 1 ? 2 : 1);
    }
    KinematicTurnTo(a, a->wantedHeading);
    KinematicPitch(a, pitch);
    if (TimeUp(a)) End(a);
}

void KinematicScissors(Aircraft* a) { KinematicSwing(a, 21845, 21845, 18204, 364); }  // 3, 4
void KinematicWeave(Aircraft* a) { KinematicSwing(a, -2731, 5461, 909, 0); }          // 5

void KinematicPursuit(Aircraft* a) {  // 6, 10, 29
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 1500);
        Next(a);
    }
    KinematicPursue(a, 30480);
    if (TimeUp(a)) End(a);
}

void KinematicLevelOff(Aircraft* a) {  // 9
    int phase = PhaseOf(a);
    if (phase == 0) {
        KinematicThrottle(a, 80);
        SetThinkDelay(a, 2000);
        SetPhase(a, phase = 1);
    }
    BankTowards(a, 0);
    bool high = a->y > kHigh;
    if (phase == 1) {
        KinematicPitch(a, high ? 0 : 728);
        if (Abs(Signed(a->roll)) <= 363) SetPhase(a, 2);
    } else {
        KinematicPitch(a, high ? 0 : 1820);
    }
    if (TimeUp(a)) End(a);
}

void KinematicSpin(Aircraft* a) {  // 11, 16
    int phase = PhaseOf(a);
    bool low = a->y <= kHigh;
    if (phase == 0) {
        KinematicThrottle(a, 1);
        SetThinkDelay(a, 600);
        SetPhase(a, phase = 1);
    }
    if (phase == 1) {
        BankTowards(a, 8192);
        KinematicPitch(a, low ? 1456 : -10012);
        if (TimeUp(a)) {
            SetThinkDelay(a, 400);
            SetPhase(a, 2);
        }
        return;
    }
    BankTowards(a, 0);
    KinematicPitch(a, low ? 1456 : -3641);
    if (TimeUp(a)) {
        KinematicThrottle(a, 100);
        End(a);
    }
}

void KinematicFlee(Aircraft* a) {  // 12
    int32_t homeRange;
    uint16_t home = HomeBearing(a, &homeRange);
    bool high = a->y > kHigh;
    bool over;
    if (high) {
        KinematicPitch(a, -3641);
        KinematicTurnTo(a, home);
        over = homeRange < 185196;
    } else {
        KinematicPitch(a, 0);
        BankTowards(a, 0);
        MeasureTarget(a);
        over = g_Steering.range < 185196;
    }
    MeasureTarget(a);
    if (g_Steering.range > 185196) over = true;
    if (over) End(a);
}

void KinematicTurnAway(Aircraft* a) {  // 15
    int phase = PhaseOf(a);
    if (phase == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 2000);
        SetPhase(a, phase = 1);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    uint16_t reverse = wrap::U16(g_Steering.heading + 0x8000);
    KinematicTurnTo(a, reverse);
    KinematicPitch(a, phase == 1 ? 0 : 728);
    if (phase == 1 && Within(a->track, reverse, 908)) {
        SetThinkDelay(a, 1500);
        SetPhase(a, 2);
        return;
    }
    if (TimeUp(a)) End(a);
}

void KinematicHalfLoop(Aircraft* a) {  // 18
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 1000);
        a->wantedBank = S16((g_Maths.Random() & 1) != 0 ? 8192 : -8192);
        Next(a);
    }
    BankTowards(a, a->wantedBank);
    KinematicClimbTo(a, 1274);
    if (TimeUp(a)) End(a);
}

void KinematicWingover(Aircraft* a) {  // 19
    KinematicThrottle(a, 100);
    KinematicClimbTo(a, 1274);
    if (TimeUp(a)) End(a);
}

void KinematicDive(Aircraft* a) {  // 25
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 90);
        SetThinkDelay(a, 2000);
        Next(a);
    }
    BankTowards(a, 0);
    KinematicPitch(a, -3641);
    if (TimeUp(a) || a->y < 30480) End(a);
}

void KinematicZoom(Aircraft* a) {  // 28
    if (PhaseOf(a) == 0) {
        Aircraft* t = AircraftTarget(a->target);
        if ((t != nullptr && t->attacker == a) || a->y > a->itemType->escortCeiling) {
            SetManoeuvre(a, 6);
            KinematicPursuit(a);
            return;
        }
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 2000);
        a->wantedBank = S16(a->turnRate > 0 ? 3641 : -3641);
        Next(a);
    }
    BankTowards(a, a->wantedBank);
    KinematicPitch(a, 1820);
    if (TimeUp(a)) End(a);
}

void KinematicSplitS(Aircraft* a) {  // 7
    int phase = PhaseOf(a);
    if (phase == 0) {
        KinematicThrottle(a, 100);
        a->elevator = 0;
        SetPhase(a, phase = 1);
    }
    if (phase == 1) {
        BankTowards(a, 0x8000);
        if (Within(a->roll, 0x8000, 1819)) {
            KinematicThrottle(a, 0);
            a->lastPitchError = 0;
            SetThinkDelay(a, 1500);
            SetPhase(a, 2);
        }
        return;
    }
    KinematicPitch(a, -14564);
    if (TimeUp(a) || Within(a->flightPathPitch, -16384, 3641)) {
        KinematicThrottle(a, 100);
        End(a);
    }
}

void KinematicStallTurn(Aircraft* a) {  // 8
    int phase = PhaseOf(a);
    if (phase == 0) {
        KinematicThrottle(a, 0);
        SetThinkDelay(a, 500);
        SetPhase(a, phase = 1);
    }
    BankTowards(a, 0);
    if (phase == 1) {
        if (Abs(Signed(a->roll)) <= 3641) {
            SetThinkDelay(a, 500);
            SetPhase(a, 2);
        }
    } else if (phase == 2) {
        KinematicPitch(a, 12743);
        if (TimeUp(a) || Within(a->flightPathPitch, 12743, 1820)) {
            KinematicThrottle(a, 100);
            SetPhase(a, 3);
        }
    } else {
        KinematicPitch(a, -8192);
        if (Within(a->flightPathPitch, -8192, 1820)) End(a);
    }
}

void KinematicHighPursuit(Aircraft* a) {  // 21
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 1500);
        Next(a);
    }
    KinematicPursue(a, 15240);
    if (TimeUp(a) || a->y < 21336) End(a);
}

void KinematicRunHome(Aircraft* a) {  // 24
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 1000);
        a->wantedHeading = HomeBearing(a);
        Next(a);
    }
    KinematicTurnTo(a, a->wantedHeading);
    KinematicPitch(a, 1820);
    MeasureTarget(a);
    if (g_Steering.range < 15000 || g_Steering.range > 250000) End(a);
}

void KinematicShortPursuit(Aircraft* a) {  // 27
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 200);
        Next(a);
    }
    KinematicPursue(a, 30480);
    FireGuns(a);
    if (TimeUp(a)) {
        SetManoeuvre(a, 6);
        SetPhase(a, 0);
    }
}

void KinematicZigzagHome(Aircraft* a) {  // 13
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        ZigzagLeg(a, 1000);
    }
    KinematicPitch(a, 0);
    KinematicTurnTo(a, a->wantedHeading);
    if (TimeUp(a)) ZigzagLeg(a, 500);
    if (ZigzagOver(a)) End(a);
}

void KinematicDivingTurn(Aircraft* a) {  // 17
    int phase = PhaseOf(a);
    if (phase == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 1000);
        SetPhase(a, phase = 1);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    a->wantedBank = S16(AiBankFor(a, DivingTurnError(a)));
    BankTowards(a, a->wantedBank);
    if (phase == 1) {
        KinematicPitch(a, -3641);
        if (Within(a->flightPathPitch, -3641, 2731) || TimeUp(a)) {
            SetThinkDelay(a, 500);
            SetPhase(a, 2);
        }
        return;
    }
    KinematicPitch(a, 0);
    if (TimeUp(a)) End(a);
}

void KinematicHeadOnPass(Aircraft* a) {  // 20
    int phase = PhaseOf(a);
    if (phase == 0) {
        KinematicThrottle(a, 100);
        SetPhase(a, phase = 1);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    if (phase == 1) {
        if (TargetAhead(a, 2731) && TargetHeadingAtUs(a, 2731)) {
            int32_t r = g_Steering.range;
            uint16_t bearing = g_Steering.heading;
            KinematicPitch(a, static_cast<int16_t>(g_Steering.pitch));
            KinematicTurnTo(a, bearing);
            if (r < 8000 || (r < 15000 && a->Skill() <= 8 && a->morale < 120)) {
                a->wantedHeading = wrap::U16(a->track + 21845);
                SetPhase(a, 2);
            }
        } else {
            SetThinkDelay(a, 1000);
            SetPhase(a, 3);
        }
        return;
    }
    if (phase == 2) {
        BankTowards(a, 0x4000);
        if (!TargetAhead(a, 15474)) {
            SetThinkDelay(a, 1000);
            SetPhase(a, 3);
        }
        return;
    }
    KinematicPursue(a, 15240);
    if (TimeUp(a)) End(a);
}

void KinematicClimbingAttack(Aircraft* a) {  // 26
    if (PhaseOf(a) == 0) {
        KinematicThrottle(a, 100);
        SetThinkDelay(a, 800);
        Next(a);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    ClimbingAim(a);
    int32_t aimPitch = static_cast<int16_t>(g_Steering.pitch);
    KinematicTurnTo(a, g_Steering.heading);
    KinematicPitch(a, aimPitch);
    if (Signed(a->flightPathPitch) >= aimPitch) FireGuns(a);
    if (a->speed <= 245 || TimeUp(a)) End(a);
}

// --- The dive attack from above, shared by both executors -----------------------------

// The flying of one phase of manoeuvre 22: full-model control laws or the
// kinematic steering.
struct DiveAttackControls {
    void (*turnTo)(Aircraft*, uint16_t);
    void (*pitchTo)(Aircraft*, int32_t);
    void (*bankTo)(Aircraft*, int32_t);
    void (*pursue)(Aircraft*, int32_t);
    void (*throttle)(Aircraft*, int32_t);
    int32_t breakClimb, afterClimb;
};

// The dive at a target below: straight down at -5461 when hardly faster
// than the target, otherwise at its position after the closing time.
void DiveAt(Aircraft* a, const DiveAttackControls& c) {
    const Aircraft* t = AircraftTarget(a->target);
    int32_t closing = a->speed - t->speed;
    if (a->speed * 4 < t->speed * 5 || closing <= 0) {
        c.turnTo(a, g_Steering.heading);
        c.pitchTo(a, -5461);
        return;
    }
    int32_t n = std::min(g_Steering.range / closing, 1000);
    RangeAndBearing(a, wrap::Add32(t->x, t->vx * n * 3 / 10), wrap::Add32(t->y, t->vy * n * 3 / 10),
                    wrap::Add32(t->z, t->vz * n * 3 / 10));
    c.turnTo(a, g_Steering.heading);
    c.pitchTo(a, static_cast<int16_t>(g_Steering.pitch));
}

void DiveAttack(Aircraft* a, const DiveAttackControls& c) {
    int phase = PhaseOf(a);
    if (phase == 0) {
        c.throttle(a, 100);
        SetPhase(a, phase = 1);
    }
    if (!MeasureTarget(a)) {
        End(a);
        return;
    }
    int32_t r = g_Steering.range;
    switch (phase) {
        case 1:
            if (a->target->y < a->y && r >= 30000) {
                DiveAt(a, c);
                return;
            }
            SetThinkDelay(a, 2000);
            SetPhase(a, 2);
            return;
        case 2: {
            bool onTrack = Within(g_Steering.heading, a->track, 909);
            c.pursue(a, 30480);
            if (a->Skill() < 9 && onTrack) FireGuns(a);
            if (r < 6000) {
                a->wantedBank = S16((g_Maths.Random() & 1) != 0 ? 8192 : -8192);
                SetThinkDelay(a, 500);
                SetPhase(a, 3);
            } else if (TimeUp(a)) {
                End(a);
            }
            return;
        }
        case 3:
            c.bankTo(a, a->wantedBank);
            c.pitchTo(a, c.breakClimb);
            if (TimeUp(a)) {
                SetThinkDelay(a, 1000);
                SetPhase(a, 4);
            }
            return;
        default:
            c.bankTo(a, 0);
            c.pitchTo(a, c.afterClimb);
            if (Within(g_Steering.heading, a->track, 8192) || TimeUp(a)) End(a);
    }
}

void FullPitchTo(Aircraft* a, int32_t pitch) { ElevatorLaw(a, pitch, 2); }
void FullBankTo(Aircraft* a, int32_t bank) { AileronLaw(a, bank, 1); }
void KinematicPitchTo(Aircraft* a, int32_t pitch) {
    g_Steering.pitch = wrap::U16(pitch);
    SteerPitch(a);
}

void FullDiveAttack(Aircraft* a) {  // 22
    static const DiveAttackControls kFull{TurnTo, FullPitchTo, FullBankTo, PursueTarget, SetThrottle, 3641, 1820};
    DiveAttack(a, kFull);
}

void KinematicDiveAttack(Aircraft* a) {  // 22
    static const DiveAttackControls kKinematic{KinematicTurnTo, KinematicPitchTo,
                                               [](Aircraft* b, int32_t bank) { BankTowards(b, bank); }, KinematicPursue,
                                               KinematicThrottle, 1274, 1274};
    DiveAttack(a, kKinematic);
}

// --- Going home and the zoom, shared shapes ----------------------------------------------

// Every member of the formation that `leader` leads but the leader: its
// wingmen, then each further flight of it with that flight's wingmen.
template <typename Visit>
void ForFormation(Aircraft* leader, Visit visit) {
    int guard = 0;
    for (Aircraft* flight = leader; flight != nullptr && guard < 256; flight = flight->nextFlight) {
        for (FormationItem* m = flight; m != nullptr && ++guard < 256; m = m->nextWingman)
            if (m != leader) visit(m);
    }
}

}  // namespace

bool FormationStillFighting(Aircraft* leader) {
    bool fighting = false;
    ForFormation(leader, [&](FormationItem* m) {
        Aircraft* w = AsAircraftItem(m);
        if (fighting || w == nullptr || w->Destroyed() || w->Movecode() != 55 || ManoeuvreOf(w) == 2) return;
        RangeAndBearing(leader, w->x, w->y, w->z);
        fighting = g_Steering.range < 400000;
    });
    return fighting;
}

namespace {

// The formation leaves the fight together.
void FormationDisengages(Aircraft* leader, bool alwaysReport) {
    Disengage(leader);
    ForFormation(leader, [](FormationItem* m) {
        if (Aircraft* w = AsAircraftItem(m)) Disengage(w);
    });
    bool squadron = leader->logEntry != nullptr && leader->logEntry->level == FlightLogEntry::kPlayerSquadron;
    if (alwaysReport || squadron) g_BattleField.PostMessage(8, 937, leader);
}

// Going home: a climb away on a random bank, then a wingman keeps its
// height against the formation leader while a leader flies level until its
// formation has done fighting.
void GoingHome(Aircraft* a, bool kinematic) {
    int phase = PhaseOf(a);
    auto throttle = kinematic ? KinematicThrottle : SetThrottle;
    auto climb = [&](int32_t pitch) {
        if (kinematic) {
            KinematicClimbTo(a, pitch);
            BankTowards(a, a->wantedBank);
        } else {
            ClimbTo(a, pitch);
        }
    };
    if (phase == 0) {
        throttle(a, 100);
        SetThinkDelay(a, 6000);
        a->wantedBank = S16((g_Maths.Random() & 1) != 0 ? 5462 : -5462);
        SetPhase(a, phase = 1);
    }
    if (phase == 1) {
        climb(kinematic ? 1274 : 2731);
        if (TimeUp(a)) {
            SetThinkDelay(a, 6000);
            a->wantedBank = 0;
            SetPhase(a, 2);
        }
        return;
    }
    // Any member of a formation keeps its height against the formation's
    // leader, which alone decides when the formation leaves the fight.
    if (Aircraft* leader = a->formationLeader) {
        climb(a->y < leader->y ? (kinematic ? 1274 : 1456) : 0);
        return;
    }
    climb(0);
    if (!TimeUp(a)) return;
    if (FormationStillFighting(a)) SetThinkDelay(a, 6000);
    else FormationDisengages(a, kinematic);
}

void FullGoingHome(Aircraft* a) { GoingHome(a, false); }       // 2
void KinematicGoingHome(Aircraft* a) { GoingHome(a, true); }   // 2

// Zoom and wingover: wings level, a zoom climb, then a rudder-led turn
// over the top and a roll out to the side of the turn.
void FullZoomWingover(Aircraft* a) {  // 19
    int phase = PhaseOf(a);
    int32_t side = a->turnRate > 0 ? 1 : -1;
    if (phase == 0) {
        SetThrottle(a, 100);
        SetPhase(a, phase = 1);
    }
    switch (phase) {
        case 1:
            AileronLaw(a, 0, 1);
            ElevatorTrim(a, 364);
            if (Abs(Signed(a->bank)) <= 1820) SetPhase(a, 2);
            return;
        case 2:
            if (LargestWingAngle(a) > g_PullLimit) {
                End(a);
                return;
            }
            a->elevator = -20352;
            if (Signed(a->pitch) >= 5462 || a->speed <= 349) {
                SetThinkDelay(a, 800);
                a->wantedBank = S16(side * 0x4000);
                SetPhase(a, 3);
            }
            return;
        case 3:
            RudderSlew(a, a->wantedBank > 0 ? 32767 : -20480);
            a->aileron = S16(a->wantedBank > 0 ? 327 : -327);
            ElevatorTrim(a, Signed(a->angleOfAttack) - LargestWingAngle(a) + 1820);
            if (Within(a->bank, a->wantedBank, 2730) || TimeUp(a)) {
                SetThinkDelay(a, 200);
                a->wantedBank = S16(a->wantedBank > 0 ? 8192 : -8192);
                SetPhase(a, 4);
            }
            return;
        default:
            RudderSlew(a, 0);
            ElevatorTrim(a, Signed(a->angleOfAttack) - LargestWingAngle(a) + 1820);
            AileronLaw(a, 0, 1);
            a->aileron = S16(a->aileron / 4);
            if (Within(a->bank, a->wantedBank, 3640) || TimeUp(a)) End(a);
    }
}

// After a manoeuvre ended: a new choice against the target, the search
// without one; an aircraft left without a manoeuvre leaves the fight.
void AfterProgramme(Aircraft* a) {
    // A formation that went home together has left the fight already.
    if (a->Movecode() != 55) return;
    if (ManoeuvreOf(a) == 0) {
        if (MeasureTarget(a)) {
            ChooseManoeuvre(a);
        } else {
            SetManoeuvre(a, 1);
        }
        if (ManoeuvreOf(a) == 0) Disengage(a);
    }
    if (a->target != nullptr) Gunnery(a, Kinematic(a));
}

}  // namespace

const Programme g_FullProgrammes[kManoeuvres] = {
    nullptr,           FullSearch,      FullGoingHome, FullBreakTurn, FullScissors, // 0-4
    FullWeave,         FullPursuit,     FullSplitS,   FullStallTurn, FullLevelOff,  // 5-9
    FullFlatTurn,      FullSpin,        FullFlee,     FullZigzagHome, nullptr,      // 10-14
    FullTurnAway,      FullSpinEntry,   FullDivingTurn, FullHalfLoop, FullZoomWingover, // 15-19
    FullHeadOnPass,    FullHighPursuit, FullDiveAttack, nullptr,     FullRunHome,   // 20-24
    FullDive,          FullClimbingAttack,         FullShortPursuit, FullZoom,  FullSpinRecovery,  // 25-29
    nullptr,           nullptr,
};

const Programme g_KinematicProgrammes[kManoeuvres] = {
    nullptr,           KinematicSearch,      KinematicGoingHome, KinematicScissors, KinematicScissors,  // 0-4
    KinematicWeave,    KinematicPursuit,     KinematicSplitS,  KinematicStallTurn, KinematicLevelOff,  // 5-9
    KinematicPursuit,  KinematicSpin,        KinematicFlee,    KinematicZigzagHome, nullptr,           // 10-14
    KinematicTurnAway, KinematicSpin,        KinematicDivingTurn, KinematicHalfLoop, KinematicWingover, // 15-19
    KinematicHeadOnPass, KinematicHighPursuit, KinematicDiveAttack, nullptr,       KinematicRunHome,   // 20-24
    KinematicDive,     KinematicClimbingAttack,              KinematicShortPursuit, KinematicZoom, KinematicPursuit,   // 25-29
    nullptr,           nullptr,
};

int ManoeuvreOf(const Aircraft* a) { return a->manoeuvre >> 2; }
void SetManoeuvre(Aircraft* a, int number) {
    a->manoeuvre = static_cast<uint8_t>((a->manoeuvre & 3) | (number & 0x3F) << 2);
}
int AttackStyle(const Aircraft* a) { return a->manoeuvre & 3; }
int PhaseOf(const Aircraft* a) { return a->phase & kPhaseMask; }
void SetPhase(Aircraft* a, int phase) {
    a->phase = static_cast<uint8_t>((a->phase & ~kPhaseMask) | (phase & kPhaseMask));
}

int32_t AiBankFor(const Aircraft* a, int16_t error) {
    int32_t e = Abs(error);
    int32_t bank;
    if (e == 0x8000) {
        bank = kHalfTurnBank;
    } else {
        int32_t s = a->Skill();
        int32_t maxBank = s >= 7 ? 12197 + s * 364 / 3 : kModestBank + s * 1820 / 3;
        auto at = [&](int i) { return g_AiBankTable[i].bank > kModestBank ? maxBank : g_AiBankTable[i].bank; };
        bank = at(0);
        if (e >= g_AiBankTable[0].error) {
            bank = at(kAiBankPoints - 1);
            for (int i = 1; i < kAiBankPoints; ++i) {
                if (e > g_AiBankTable[i].error) continue;
                int32_t e0 = g_AiBankTable[i - 1].error, e1 = g_AiBankTable[i].error;
                bank = at(i - 1) + (at(i) - at(i - 1)) * (e - e0) / (e1 - e0);
                break;
            }
        }
    }
    // A track right of the wanted heading banks left.
    return error > 0 ? -bank : bank;
}

// --- Control laws ---------------------------------------------------------------------------
// The products are formed in 64 bits: an error near half a turn times the
// gain times full deflection passes 32 bits, and a wrapped value would
// deflect the wrong way.

void ElevatorLaw(Aircraft* a, int32_t wantedPitch, int32_t gain) {
    if (StallMargin(a) < kStallGuard && a->rates[0] >= 0) gain = 1;
    int32_t e = S16(wantedPitch - a->flightPathPitch);
    int64_t m = std::min<int64_t>(int64_t{Abs(e)} * gain * kElevatorFull / 10923, kElevatorFull);
    int64_t elevator = e >= 0 ? -m : m;
    int32_t d = e - a->lastPitchError;
    elevator -= std::clamp<int64_t>(int64_t{d} * kElevatorFull / 1820, -kElevatorFull, kElevatorFull);
    elevator = std::clamp<int64_t>(elevator, -kElevatorFull, kElevatorFull);
    if (Inverted(a)) elevator = -elevator;
    a->elevator = a->rawElevator = S16(static_cast<int32_t>(elevator));
    a->lastPitchError = S16(e);
}

void AileronLaw(Aircraft* a, int32_t wantedBank, int32_t gain) {
    int32_t e = S16(wantedBank - a->bank);
    int64_t m = std::min<int64_t>(int64_t{Abs(e)} * gain * kAileronFull / 0x4000, kAileronFull);
    int64_t aileron = e < 0 ? -m : m;
    int32_t d = e - a->lastBankError;
    if (int64_t{gain} * Abs(d) < 8192) aileron += int64_t{gain} * kAileronFull * d / 8192;
    else aileron += d < 0 ? -kAileronFull : kAileronFull;
    a->aileron = S16(static_cast<int32_t>(std::clamp<int64_t>(aileron, -kAileronFull, kAileronFull)));
    a->lastBankError = S16(e);
}

void RudderSlew(Aircraft* a, int32_t wanted) {
    a->rudderInput = S16(a->rudderInput + std::clamp(wanted - a->rudderInput, -3000, 3000));
}

void ElevatorTrim(Aircraft* a, int32_t angle) {
    if (angle < Signed(a->angleOfAttack)) {
        if (a->elevator < 24760) a->elevator = S16(a->elevator + 240);
    } else if (a->elevator > -24880) {
        a->elevator = S16(a->elevator - 120);
    }
}

void TurnTo(Aircraft* a, uint16_t heading) {
    a->wantedBank = S16(AiBankFor(a, S16(a->track - heading)));
    AileronLaw(a, a->wantedBank, a->Skill() / 3 + 1);
}

void TurnToLimited(Aircraft* a, uint16_t heading, int32_t maximum) {
    a->wantedBank = S16(std::clamp(AiBankFor(a, S16(a->track - heading)), -maximum, maximum));
    AileronLaw(a, a->wantedBank, 1);
}

void SetThrottle(Aircraft* a, int32_t value) {
    if (value == -100) {
        if (a->throttle == 0) a->throttle = 100;
    } else if (value == -1) {
        if (a->throttle == 100) a->throttle = 0;
    } else {
        a->throttle = static_cast<uint8_t>(std::clamp(value, 0, 100));
    }
}

namespace {

// A climbing aircraft's bank is limited the steeper its path.
void LimitClimbBank(Aircraft* a, int32_t wantedPitch) {
    int32_t path = Signed(a->flightPathPitch);
    if (path < 910 || wantedPitch <= path) return;
    int32_t bank = Abs(Signed(a->bank));
    int32_t limit = path >= 2732 ? 3641 : 3641 + (bank - 3641) * (2731 - path) / 2731;
    limit = std::max(limit, 3641);
    a->wantedBank = S16(std::clamp<int32_t>(a->wantedBank, -limit, limit));
}

}  // namespace

void ClimbTo(Aircraft* a, int32_t wantedPitch) {
    int32_t path = Signed(a->flightPathPitch);
    if (Abs(Signed(a->angleOfAttack)) > g_PullLimit) {
        if (a->elevator < 0) a->elevator = 0;
    } else if (wantedPitch > path && path <= 2730) {
        ElevatorLaw(a, wantedPitch, ((a->Skill() / 2) & 7) + 2);
    } else if (a->rates[0] < 0 && Abs(a->wantedBank) >= 1820) {
        a->elevator = 0;
    } else {
        ElevatorLaw(a, wantedPitch, 6);
    }
    LimitClimbBank(a, wantedPitch);
    AileronLaw(a, a->wantedBank, a->Skill() / 3 + 1);
    a->rawElevator = a->elevator;
}

void KinematicThrottle(Aircraft* a, int32_t value) {
    if (value == -100) {
        if (a->throttle == 0) a->throttle = 80;
    } else if (value == -1) {
        if (a->throttle >= 80) a->throttle = 0;
    } else {
        a->throttle = static_cast<uint8_t>(std::clamp(value, 0, 80));
    }
}

void KinematicTurnTo(Aircraft* a, uint16_t heading) {
    a->wantedBank = S16(AiBankFor(a, S16(a->track - heading)));
    BankTowards(a, a->wantedBank);
}

void KinematicClimbTo(Aircraft* a, int32_t wantedPitch) {
    if (Abs(Signed(a->angleOfAttack)) > g_PullLimit) wantedPitch = 0;
    LimitClimbBank(a, wantedPitch);
    g_Steering.pitch = wrap::U16(wantedPitch);
    SteerPitch(a);
}

int32_t CombatSpeed(Aircraft* a) {
    const ItemType& t = *a->itemType;
    int32_t wanted = a->throttle <= 10 ? 134 : int32_t{t.maxSpeed} * 7 / 8;
    int32_t path = Signed(a->flightPathPitch);
    if (path < 0 && t.climbAngle != 0)
        wanted = t.climbSpeed + (int32_t{t.maxSpeed} - t.climbSpeed) * (t.climbAngle - path) / t.climbAngle;
    int32_t range = g_Steering.range;
    SpeedControl(a, wanted);
    if (wanted == 134 && range < 7000) SpeedControl(a, wanted);
    return wanted;
}

void FullModelExecutor(Aircraft* a) {
    int n = ManoeuvreOf(a);
    Programme p = n < kManoeuvres ? g_FullProgrammes[n] : nullptr;
    if (p != nullptr) p(a);
    else End(a);
    g_FlightModel.StepAircraft(a);
    a->SetMoved(true);  // the dispatcher moves it into its new sector
    AfterProgramme(a);
}

void KinematicExecutor(Aircraft* a) {
    int n = ManoeuvreOf(a);
    Programme p = n < kManoeuvres ? g_KinematicProgrammes[n] : nullptr;
    if (p != nullptr) p(a);
    else End(a);
    a->heading = wrap::U16(a->heading + TurnRate(a));
    CombatSpeed(a);
    VelocityFromPath(a);
    MoveItem(a);
    AfterMove(a);
    AfterProgramme(a);
}

// --- Movecode 11 --------------------------------------------------------------------------

namespace {

// Manoeuvre 30: up to the wingman's position; manoeuvre 31: a gentle climb
// holding the path's bank. Neither has an end of its own in movecode 11's
// rules; both run for the pursuit's 1500 ticks.
void FullClimbToWingman(Aircraft* a) {  // 30
    if (PhaseOf(a) == 0) {
        SetThinkDelay(a, 1500);
        Next(a);
    }
    PursueTarget(a, 30480);
    if (TimeUp(a)) End(a);
}

void FullHoldClimb(Aircraft* a) {  // 31
    if (PhaseOf(a) == 0) {
        SetThinkDelay(a, 1500);
        a->wantedBank = S16(Signed(a->bank));
        Next(a);
    }
    ClimbTo(a, 1820);
    if (TimeUp(a)) End(a);
}

Programme CombatProgramme(int n) {
    switch (n) {
        case 3: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 18: case 19: case 24:
            return g_FullProgrammes[n];
        case 30: return FullClimbToWingman;
        case 31: return FullHoldClimb;
        default: return nullptr;
    }
}

void ChooseCombatManoeuvre(Aircraft* a) {
    MeasureTarget(a);
    int32_t r = g_Steering.range;
    int m;
    if (a->y < 60960 || (a->throttle == 95 && a->y < 91440)) {
        m = 31;
    } else if (r > 11999) {
        m = r > 50000 ? 30 : (r < 30001 || r > 60959) ? 9 : 31;
    } else {
        m = CombatDrawManoeuvre(CombatDrawNumber(g_Maths.Random()), a->speed);
    }
    if ((m == 30 || m == 31) && a->y > 121920) m = 9;
    SetManoeuvre(a, m);
    SetPhase(a, 0);
}

}  // namespace

CombatStatistics g_CombatStatistics;

int CombatDrawNumber(uint16_t word) {
    int band = word * 11 >> 16;
    return band == 0 ? 4 : 3 + band;
}

int CombatDrawManoeuvre(int drawn, int32_t speed) {
    switch (drawn) {
        case 6: case 14: case 30: return 4;
        case 13: case 21: case 22: return 19;
        case 15: case 16: return 18;
        case 17: case 20: return 10;
        case 23: case 25: return 3;
        case 18: return speed < 447 ? 9 : 18;
        default: return drawn;
    }
}

void FullModelCombat(MobileItem* item, SectorGrid*) {
    Aircraft* a = AsAircraftItem(item);
    if (a == nullptr) return;
    Aircraft* w = AircraftTarget(a->nextWingman);
    if (w == nullptr) {
        FollowRoute(a);
        return;
    }
    a->target = w;
    MeasureTarget(a);
    if (a != g_FlightModel.player) {
        ++g_CombatStatistics.count;
        g_CombatStatistics.rangeSum += g_Steering.range;
    }
    if (ManoeuvreOf(a) == 0) {
        g_FlightModel.HandOver(a);
        SetThrottle(a, 80);
        SetThinkDelay(a, 500);
        SetManoeuvre(a, 9);
        SetPhase(a, 1);
    }
    int n = ManoeuvreOf(a);
    Programme p = CombatProgramme(n);
    if (p != nullptr) p(a);
    else End(a);
    if (n != 18 && n != 31 && a->throttle > 90) a->throttle = 90;
    if (n == 9 && a->throttle > 80) a->throttle = 80;
    g_FlightModel.StepAircraft(a);
    a->SetMoved(true);
    if (ManoeuvreOf(a) == 0) ChooseCombatManoeuvre(a);
}
