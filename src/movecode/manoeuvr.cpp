// The air-combat manoeuvres and their two executors.
#include "movecode/manoeuvr.h"

#include <algorithm>
#include <cstdlib>

#include "3d/items.h"
#include "H/codes.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "movecode/aicombat.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/playrout.h"

namespace {

inline constexpr int32_t kElevatorFull = 25000;
inline constexpr int32_t kAileronFull = 32767;
inline constexpr int32_t kStickFull = 32767;
inline constexpr int32_t kStallGuard = 364;
inline constexpr int32_t kHigh = 30479;  // the heights above it count as high
inline constexpr int32_t kFarRange = 0x7FFFFFFF;

using movekit::kHalfTurnBank;
using movekit::kModestBank;
using wrap::Abs;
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

// The range and bearing to the target into `s`; false (and a range beyond
// every test) without one.
bool MeasureTarget(const Aircraft* a, Steering& s) {
    if (a->target == nullptr) {
        s.range = kFarRange;
        return false;
    }
    s = RangeAndBearing(a, a->target->x, a->target->y, a->target->z);
    return true;
}

// The bearing to the home item (measured into `s`); 0 without one.
uint16_t HomeBearing(const Aircraft* a, Steering& s, int32_t* range = nullptr) {
    Item* home = HomeItem(a);
    if (home == nullptr) {
        if (range != nullptr) *range = kFarRange;
        return 0;
    }
    s = RangeAndBearing(a, home->x, home->y, home->z);
    if (range != nullptr) *range = s.range;
    return s.heading;
}

// The side of the current turn: +1 right, -1 left (or not turning).
int32_t TurnSide(const Aircraft* a) { return a->turnRate > 0 ? 1 : -1; }

// --- The executors ---------------------------------------------------------------------

// The wanted path pitch of a kinematic programme, followed by the kit.
void KinematicPitch(Aircraft* a, int32_t pitch) { SteerPitch(a, wrap::U16(pitch)); }

// What a programme asks of the model that flies it. The full flight model
// works stick, rudder and throttle through the control laws and moves the
// aircraft by forces; the kinematic model sets wanted angles for the
// steering kit and moves it by the kit. Gains are the control laws' and
// mean nothing to the kit.
class Executor {
public:
    // A programme whose rule differs by model tests the flag; where only a
    // number differs, Pick gives the model's own.
    const bool kinematic;
    int32_t Pick(int32_t full, int32_t kinematicValue) const { return kinematic ? kinematicValue : full; }

    virtual void Throttle(Aircraft* a, int32_t value) const = 0;
    virtual void Turn(Aircraft* a, uint16_t heading) const = 0;
    virtual void Pitch(Aircraft* a, int32_t pitch, int32_t gain) const = 0;
    virtual void Bank(Aircraft* a, int32_t bank, int32_t gain) const = 0;
    // A climb at the wanted path pitch, holding the wanted bank.
    virtual void Climb(Aircraft* a, int32_t pitch) const = 0;
    virtual void Pursue(Aircraft* a, int32_t height, Steering& s) const = 0;
    // The bank the model flies by.
    virtual int32_t BankOf(const Aircraft* a) const = 0;
    // One tick of motion after the programme, at the range `s` measured last.
    virtual void Move(Aircraft* a, const Steering& s) const = 0;

protected:
    explicit constexpr Executor(bool isKinematic) : kinematic(isKinematic) {}
    ~Executor() = default;
};

class FullModel final : public Executor {
public:
    constexpr FullModel() : Executor(false) {}
    void Throttle(Aircraft* a, int32_t value) const override { SetThrottle(a, value); }
    void Turn(Aircraft* a, uint16_t heading) const override { TurnTo(a, heading); }
    void Pitch(Aircraft* a, int32_t pitch, int32_t gain) const override { ElevatorLaw(a, pitch, gain); }
    void Bank(Aircraft* a, int32_t bank, int32_t gain) const override { AileronLaw(a, bank, gain); }
    void Climb(Aircraft* a, int32_t pitch) const override { ClimbTo(a, pitch); }
    void Pursue(Aircraft* a, int32_t height, Steering& s) const override { PursueTarget(a, height, s); }
    int32_t BankOf(const Aircraft* a) const override { return Signed(a->bank); }
    void Move(Aircraft* a, const Steering&) const override {
        g_FlightModel.StepAircraft(a);
        a->SetMoved(true);  // the dispatcher moves it into its new sector
    }
};

class KinematicModel final : public Executor {
public:
    constexpr KinematicModel() : Executor(true) {}
    void Throttle(Aircraft* a, int32_t value) const override { KinematicThrottle(a, value); }
    void Turn(Aircraft* a, uint16_t heading) const override { KinematicTurnTo(a, heading); }
    void Pitch(Aircraft* a, int32_t pitch, int32_t) const override { KinematicPitch(a, pitch); }
    void Bank(Aircraft* a, int32_t bank, int32_t) const override { BankTowards(a, bank); }
    void Climb(Aircraft* a, int32_t pitch) const override {
        KinematicClimbTo(a, pitch);
        BankTowards(a, a->wantedBank);
    }
    void Pursue(Aircraft* a, int32_t height, Steering& s) const override { KinematicPursue(a, height, s); }
    int32_t BankOf(const Aircraft* a) const override { return Signed(a->roll); }
    void Move(Aircraft* a, const Steering& s) const override {
        a->heading = wrap::U16(a->heading + TurnRate(a));
        CombatSpeed(a, s);
        VelocityFromPath(a);
        MoveItem(a);
        AfterMove(a);
    }
};

const FullModel kFull;
const KinematicModel kKinematic;

using Rule = void (*)(Aircraft* a, const Executor& x, Steering& s);

// A programme written once, as each executor's table entry.
template <Rule rule>
void OnFull(Aircraft* a, Steering& s) { rule(a, kFull, s); }
template <Rule rule>
void OnKinematic(Aircraft* a, Steering& s) { rule(a, kKinematic, s); }

int16_t RandomSide(int32_t bank) { return S16((g_Maths.Random() & 1) != 0 ? bank : -bank); }

// A programme's first tick (phase 0): its throttle and its timer, if it has
// one, then phase 1. True on that tick, for whatever else the programme sets
// up.
inline constexpr int32_t kUntimed = -1;
bool Starting(Aircraft* a, const Executor& x, int32_t throttle, int32_t ticks = kUntimed) {
    if (PhaseOf(a) != 0) return false;
    x.Throttle(a, throttle);
    if (ticks != kUntimed) SetThinkDelay(a, ticks);
    SetPhase(a, 1);
    return true;
}

// Ends the programme once the target has gone; otherwise measures it.
bool LostTarget(Aircraft* a, Steering& s) {
    if (MeasureTarget(a, s)) return false;
    End(a);
    return true;
}

// --- The programmes of both executors ------------------------------------------------------

// Searching, or climbing away on its way out of the fight, the leader of
// the player in its slot climbs no higher while the player is well below
// its place: circling up at its climb for minutes, it left the player
// 1,500 ft below. A player whose power is cut it comes down to.
int32_t ClimbForPlayer(const Aircraft* a, int32_t pitch) {
    return HoldsClimbForPlayer(a) ? DescentForPlayer(a) : pitch;
}

void Search(Aircraft* a, const Executor& x, Steering&) {  // 1
    if (Starting(a, x, 100, x.Pick(1500, 6000))) a->wantedBank = RandomSide(8192);
    x.Climb(a, a->y > a->itemType->escortCeiling ? 0 : ClimbForPlayer(a, x.Pick(2731, 1274)));
    if (!TimeUp(a)) return;
    // A wingman goes home; a leader searches on, or goes home once its
    // formation has done fighting.
    SetManoeuvre(a, a->leader != nullptr || !FormationStillFighting(a) ? 2 : 1);
    SetPhase(a, 0);
}

// Scissors and weave: the wanted heading swings from side to side each time
// the track comes near it.
void Swing(Aircraft* a, const Executor& x, Steering& s, int32_t first, int32_t swing, int32_t tolerance, int32_t pitch) {
    if (Starting(a, x, 100, 1500)) a->wantedHeading = wrap::U16(a->track + first);
    int phase = PhaseOf(a);
    if (Within(a->track, a->wantedHeading, tolerance)) {
        a->wantedHeading = wrap::U16(a->track + (phase == 1 ? swing : -swing));
        SetPhase(a, phase = phase == 1 ? 2 : 1);
    }
    x.Turn(a, a->wantedHeading);
    x.Pitch(a, pitch, 1);
    bool over = TimeUp(a);
    // The full model's swing also ends once the target no longer presses;
    // the kinematic one only with its timer.
    if (!x.kinematic && phase == 2 && !over) {
        bool near = MeasureTarget(a, s) && s.range <= 25000 && TargetHeadingAtUs(a, s, 7282);
        over = !near;
    }
    if (over) End(a);
}

void Scissors(Aircraft* a, const Executor& x, Steering& s) { Swing(a, x, s, 21845, 21845, 18204, x.Pick(728, 364)); }  // 4
void Weave(Aircraft* a, const Executor& x, Steering& s) { Swing(a, x, s, -2731, 5461, 909, x.Pick(1092, 0)); }          // 5

void Pursuit(Aircraft* a, const Executor& x, Steering& s) {  // 6
    Starting(a, x, 100, 1500);
    x.Pursue(a, 30480, s);
    if (TimeUp(a)) End(a);
}

// Level off up high: the full model trims the path level, then eases a
// falling path up; the kinematic model steers to a level path.
void HoldLevel(Aircraft* a, const Executor& x, int phase) {
    int32_t path = Signed(a->flightPathPitch);
    if (x.kinematic) x.Pitch(a, 0, 1);
    else if (phase == 1) ElevatorTrim(a, path <= 0 ? 364 : 0);
    else ElevatorLaw(a, path < 0 ? path + 728 : 0, 1);
}

void LevelOff(Aircraft* a, const Executor& x, Steering&) {  // 9
    Starting(a, x, 80, 2000);
    int phase = PhaseOf(a);
    x.Bank(a, 0, 1);
    bool high = a->y > kHigh;
    if (phase == 1) {
        if (high) HoldLevel(a, x, phase);
        else x.Pitch(a, 728, 1);
        if (Abs(x.BankOf(a)) <= x.Pick(727, 363)) SetPhase(a, 2);
    } else if (high) {
        HoldLevel(a, x, phase);
    } else {
        x.Pitch(a, 1820, 1);
    }
    if (TimeUp(a)) End(a);
}

void Flee(Aircraft* a, const Executor& x, Steering& s) {  // 12
    int32_t homeRange;
    uint16_t home = HomeBearing(a, s, &homeRange);
    bool high = a->y > kHigh;
    bool over;
    if (high) {
        x.Pitch(a, -3641, 1);
        x.Turn(a, home);
        over = homeRange < 185196;
    } else {
        x.Pitch(a, 0, 1);
        if (x.kinematic) BankTowards(a, 0);  // the kinematic model levels its wings down low
        MeasureTarget(a, s);
        over = s.range < 185196;
    }
    MeasureTarget(a, s);
    if (s.range > 185196) over = true;
    if (over) End(a);
}

// A leg of the zigzag home: the home bearing taken afresh, offset to
// alternate sides while a skilled pilot has the target close astern.
void ZigzagLeg(Aircraft* a, Steering& s, int32_t ticks) {
    SetThinkDelay(a, ticks);
    uint16_t home = HomeBearing(a, s);
    int32_t side = PhaseOf(a) == 1 ? -1 : 1;
    SetPhase(a, side > 0 ? 1 : 2);
    bool dodge = MeasureTarget(a, s) && TargetAstern(a, s, 1820) && s.range < 60000 && a->Skill() > 5;
    a->wantedHeading = wrap::U16(home + (dodge ? side * 3641 : 0));
}

void ZigzagHome(Aircraft* a, const Executor& x, Steering& s) {  // 13
    if (PhaseOf(a) == 0) {
        x.Throttle(a, 100);
        ZigzagLeg(a, s, 1000);
    }
    x.Pitch(a, 0, 1);
    x.Turn(a, a->wantedHeading);
    if (TimeUp(a)) ZigzagLeg(a, s, 500);
    MeasureTarget(a, s);
    if (s.range < 15000 || s.range > 390000) End(a);
}

void TurnAway(Aircraft* a, const Executor& x, Steering& s) {  // 15
    Starting(a, x, 100, 2000);
    if (LostTarget(a, s)) return;
    int phase = PhaseOf(a);
    uint16_t reverse = wrap::U16(s.heading + 0x8000);
    x.Turn(a, reverse);
    if (phase == 1) {
        x.Pitch(a, 0, 1);
        if (!x.kinematic) a->elevator = S16(std::clamp<int32_t>(a->elevator, -4000, 4000));
        if (Within(a->track, reverse, 908)) {
            SetThinkDelay(a, 1500);
            SetPhase(a, 2);
            return;
        }
    } else {
        x.Pitch(a, x.Pick(2731, 728), StallMargin(a) < 729 ? 1 : 6);
    }
    if (TimeUp(a)) End(a);
}

// The heading error to the target, sharpened when small.
int16_t DivingTurnError(const Aircraft* a, const Steering& s) {
    int32_t e = S16(a->track - s.heading);
    if (Abs(e) < 8192) e = e * 5 / 4;
    return S16(e);
}

void DivingTurn(Aircraft* a, const Executor& x, Steering& s) {  // 17
    Starting(a, x, 100, 1000);
    if (LostTarget(a, s)) return;
    int phase = PhaseOf(a);
    a->wantedBank = S16(AiBankFor(a, DivingTurnError(a, s)));
    x.Bank(a, a->wantedBank, a->Skill() / 3 + 1);
    if (phase == 1) {
        x.Pitch(a, -3641, 2);
        if (Within(a->flightPathPitch, -3641, 2731) || TimeUp(a)) {
            SetThinkDelay(a, 500);
            SetPhase(a, 2);
        }
        return;
    }
    x.Pitch(a, 0, 1);
    if (TimeUp(a)) End(a);
}

// Head-on pass: straight at the target while it comes straight on, a break
// to the side close in, then a pursuit.
void HeadOnPass(Aircraft* a, const Executor& x, Steering& s) {  // 20
    Starting(a, x, 100);
    if (LostTarget(a, s)) return;
    int phase = PhaseOf(a);
    if (phase == 1) {
        if (TargetAhead(a, s, 2731) && TargetHeadingAtUs(a, s, 2731)) {
            int32_t r = s.range;
            uint16_t bearing = s.heading;
            x.Pitch(a, static_cast<int16_t>(s.pitch), 1);
            x.Turn(a, bearing);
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
        // The break: full right stick and a pull, or a bank to the vertical.
        if (x.kinematic) {
            BankTowards(a, 0x4000);
        } else {
            a->aileron = kAileronFull;
            a->elevator = -12000;
        }
        if (!TargetAhead(a, s, 15474)) {
            SetThinkDelay(a, 1000);
            SetPhase(a, 3);
        }
        return;
    }
    x.Pursue(a, 15240, s);
    if (TimeUp(a)) End(a);
}

void HighPursuit(Aircraft* a, const Executor& x, Steering& s) {  // 21
    Starting(a, x, 100, 1500);
    x.Pursue(a, 15240, s);
    if (TimeUp(a) || a->y < 21336) End(a);
}

// The dive at a target below: straight down at -5461 when hardly faster
// than the target, otherwise at its position after the closing time.
void DiveAt(Aircraft* a, const Executor& x, Steering& s) {
    const Aircraft* t = AircraftTarget(a->target);
    int32_t closing = a->speed - t->speed;
    if (a->speed * 4 < t->speed * 5 || closing <= 0) {
        x.Turn(a, s.heading);
        x.Pitch(a, -5461, 2);
        return;
    }
    int32_t n = std::min(s.range / closing, 1000);
    s = RangeAndBearing(a, wrap::Add32(t->x, t->vx * n * 3 / 10), wrap::Add32(t->y, t->vy * n * 3 / 10),
                    wrap::Add32(t->z, t->vz * n * 3 / 10));
    x.Turn(a, s.heading);
    x.Pitch(a, static_cast<int16_t>(s.pitch), 2);
}

void DiveAttack(Aircraft* a, const Executor& x, Steering& s) {  // 22
    Starting(a, x, 100);
    if (LostTarget(a, s)) return;
    int phase = PhaseOf(a);
    int32_t r = s.range;
    switch (phase) {
        case 1:
            if (a->target->y < a->y && r >= 30000) {
                DiveAt(a, x, s);
                return;
            }
            SetThinkDelay(a, 2000);
            SetPhase(a, 2);
            return;
        case 2: {
            bool onTrack = Within(s.heading, a->track, 909);
            x.Pursue(a, 30480, s);
            if (a->Skill() < 9 && onTrack) FireGuns(a);
            if (r < 6000) {
                a->wantedBank = RandomSide(8192);
                SetThinkDelay(a, 500);
                SetPhase(a, 3);
            } else if (TimeUp(a)) {
                End(a);
            }
            return;
        }
        case 3:
            x.Bank(a, a->wantedBank, 1);
            x.Pitch(a, x.Pick(3641, 1274), 2);
            if (TimeUp(a)) {
                SetThinkDelay(a, 1000);
                SetPhase(a, 4);
            }
            return;
        default:
            x.Bank(a, 0, 1);
            x.Pitch(a, x.Pick(1820, 1274), 2);
            if (Within(s.heading, a->track, 8192) || TimeUp(a)) End(a);
    }
}

// Run home: the home bearing taken at the start; ends as the target closes
// in or falls far behind.
void RunHome(Aircraft* a, const Executor& x, Steering& s) {  // 24
    if (Starting(a, x, 100, 1000)) a->wantedHeading = HomeBearing(a, s);
    x.Turn(a, a->wantedHeading);
    x.Pitch(a, x.Pick(2731, 1820), StallMargin(a) < 729 ? 1 : 6);
    MeasureTarget(a, s);
    if (s.range < 15000 || s.range > kBreakOffRange) End(a);
}

void Dive(Aircraft* a, const Executor& x, Steering&) {  // 25
    Starting(a, x, 90, 2000);
    x.Bank(a, 0, 1);
    x.Pitch(a, -3641, 2);
    if (TimeUp(a) || a->y < 30480) End(a);
}

// The aim of the climbing attack: the target's position led by its
// velocity over the range / 6000 (whole) ticks.
void ClimbingAim(Aircraft* a, Steering& s) {
    const MovingItem* t = AircraftTarget(a->target);
    int32_t lead = s.range / 6000;
    s = RangeAndBearing(a, wrap::Add32(t->x, t->vx * lead), wrap::Add32(t->y, t->vy * lead),
                    wrap::Add32(t->z, t->vz * lead));
}

// The full model's pull up at the aim while the wing holds, firing on it
// and near the stall; true once the stall ends the attack.
bool FullClimbingPull(Aircraft* a, int32_t aimPitch) {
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
    return margin <= 363;
}

// The kinematic model steers at the aim, firing once on it; true once the
// speed has gone.
bool KinematicClimbingPull(Aircraft* a, int32_t aimPitch) {
    KinematicPitch(a, aimPitch);
    if (Signed(a->flightPathPitch) >= aimPitch) FireGuns(a);
    return a->speed <= 245;
}

void ClimbingAttack(Aircraft* a, const Executor& x, Steering& s) {  // 26
    Starting(a, x, 100, 800);
    if (LostTarget(a, s)) return;
    ClimbingAim(a, s);
    int32_t aimPitch = static_cast<int16_t>(s.pitch);
    x.Turn(a, s.heading);
    bool over = x.kinematic ? KinematicClimbingPull(a, aimPitch) : FullClimbingPull(a, aimPitch);
    if (over || TimeUp(a)) End(a);
}

void ShortPursuit(Aircraft* a, const Executor& x, Steering& s) {  // 27
    Starting(a, x, 100, 200);
    x.Pursue(a, 30480, s);
    FireGuns(a);
    if (TimeUp(a)) {
        SetManoeuvre(a, 6);
        SetPhase(a, 0);
    }
}

void Zoom(Aircraft* a, const Executor& x, Steering& s) {  // 28
    if (PhaseOf(a) == 0) {
        Aircraft* t = AircraftTarget(a->target);
        if ((t != nullptr && t->attacker == a) || a->y > a->itemType->escortCeiling) {
            SetManoeuvre(a, 6);
            Pursuit(a, x, s);
            return;
        }
    }
    if (Starting(a, x, 100, 2000)) a->wantedBank = S16(a->turnRate > 0 ? 3641 : -3641);
    x.Bank(a, a->wantedBank, 1);
    x.Pitch(a, ClimbForPlayer(a, 1820), 6);   // as the half loop's, for a player well below
    if (TimeUp(a)) End(a);
}

// --- Going home -------------------------------------------------------------------------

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
        if (fighting || w == nullptr || w->Destroyed() || w->Movecode() != movecode::kAirCombat || ManoeuvreOf(w) == 2) return;
        // The player's aircraft keeps the air-combat movecode after its
        // fight while nobody's programme runs it: it fights only while it
        // has a target.
        if (w == g_FlightModel.player && w->target == nullptr) return;
        fighting = RangeAndBearing(leader, w->x, w->y, w->z).range < 400000;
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
void GoingHome(Aircraft* a, const Executor& x, Steering&) {  // 2
    if (Starting(a, x, 100, 6000)) a->wantedBank = RandomSide(5462);
    int phase = PhaseOf(a);
    if (phase == 1) {
        x.Climb(a, ClimbForPlayer(a, x.Pick(2731, 1274)));
        if (TimeUp(a)) {
            SetThinkDelay(a, 6000);
            a->wantedBank = 0;
            SetPhase(a, 2);
        }
        return;
    }
    // Any member of a formation keeps its height against the formation's
    // leader, which alone decides when the formation leaves the fight; a
    // leader already out of it (back on its route) has left it for them.
    if (Aircraft* leader = a->formationLeader) {
        if (leader->Movecode() != movecode::kAirCombat) {
            Disengage(a);
            return;
        }
        x.Climb(a, a->y < leader->y ? x.Pick(1456, 1274) : 0);
        return;
    }
    // Its player sent back to its place and still far from it, the leader
    // circles: flying on level, it drew away from a player at full
    // throttle for three minutes, 2 miles off.
    if (PlayerFarFromPlace(a)) a->wantedBank = a->wantedBank < 0 ? -5462 : 5462;
    else a->wantedBank = 0;
    x.Climb(a, ClimbForPlayer(a, 0));
    if (!TimeUp(a)) return;
    if (FormationStillFighting(a)) SetThinkDelay(a, 6000);
    else FormationDisengages(a, x.kinematic);
}

// --- The full model's own programmes ----------------------------------------------------
// Where the two models' rules for a manoeuvre differ in their phases, each
// model has a programme of its own.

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

void FullBreakTurn(Aircraft* a, Steering&) {  // 3
    if (Starting(a, kFull, 100, 1000)) a->wantedBank = S16(TurnSide(a) * 0x4000);
    a->aileron = S16(a->wantedBank > 0 ? kAileronFull : -kAileronFull);
    a->elevator = S16(Inverted(a) ? 4000 : -12000);
    if (TimeUp(a)) End(a);
}

void FullFlatTurn(Aircraft* a, Steering&) {  // 10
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
void FullSpin(Aircraft* a, Steering&) {  // 11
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

void FullSpinEntry(Aircraft* a, Steering&) {  // 16
    SetThrottle(a, 0);
    a->elevator = -kStickFull;
    a->rudderInput = S16(a->turnRate <= 0 ? -kStickFull : kStickFull);
    SetThinkDelay(a, 1500);
    SetManoeuvre(a, 11);
    SetPhase(a, 2);
}

void FullSpinRecovery(Aircraft* a, Steering&) {  // 29
    if (Starting(a, kFull, 1)) {
        a->elevator = 0;
        a->rudderInput = S16(-a->rudderInput);
    }
    SpinRecovery(a, 1);
}

// Split-S: roll inverted, then pull through to a dive.
void FullSplitS(Aircraft* a, Steering&) {  // 7
    // The roll is timed too: an aircraft that cannot roll inverted pulls
    // through from where it got to instead of rolling for ever.
    if (Starting(a, kFull, 100, 1500)) a->elevator = 0;
    int phase = PhaseOf(a);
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
void FullStallTurn(Aircraft* a, Steering&) {  // 8
    Starting(a, kFull, 0, 500);
    int phase = PhaseOf(a);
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
void FullHalfLoop(Aircraft* a, Steering&) {  // 18
    Starting(a, kFull, 100, 500);
    int phase = PhaseOf(a);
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

// Zoom and wingover: wings level, a zoom climb, then a rudder-led turn
// over the top and a roll out to the side of the turn.
void FullZoomWingover(Aircraft* a, Steering&) {  // 19
    int32_t side = a->turnRate > 0 ? 1 : -1;
    Starting(a, kFull, 100);
    int phase = PhaseOf(a);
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

// --- The kinematic model's own programmes -----------------------------------------------

void KinematicSplitS(Aircraft* a, Steering&) {  // 7
    if (Starting(a, kKinematic, 100)) a->elevator = 0;
    int phase = PhaseOf(a);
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

void KinematicStallTurn(Aircraft* a, Steering&) {  // 8
    Starting(a, kKinematic, 0, 500);
    int phase = PhaseOf(a);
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

void KinematicSpin(Aircraft* a, Steering&) {  // 11, 16
    bool low = a->y <= kHigh;
    Starting(a, kKinematic, 1, 600);
    int phase = PhaseOf(a);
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

// The half loop and the wingover (and the zoom) of the leader of the
// player in its slot, the player well below its place, are turns at its
// height: in three minutes of its fight the squadron's leader rose 1,000 ft
// while the player, its engine hit, could not climb after its place.
void KinematicHalfLoop(Aircraft* a, Steering&) {  // 18
    if (Starting(a, kKinematic, 100, 1000)) a->wantedBank = RandomSide(8192);
    BankTowards(a, a->wantedBank);
    KinematicClimbTo(a, ClimbForPlayer(a, 1274));
    if (TimeUp(a)) End(a);
}

void KinematicWingover(Aircraft* a, Steering&) {  // 19
    KinematicThrottle(a, 100);
    KinematicClimbTo(a, ClimbForPlayer(a, 1274));
    if (TimeUp(a)) End(a);
}

// After a manoeuvre ended: a new choice against the target, the search
// without one; an aircraft left without a manoeuvre leaves the fight.
void AfterProgramme(Aircraft* a) {
    // A formation that went home together has left the fight already.
    if (a->Movecode() != movecode::kAirCombat) return;
    if (ManoeuvreOf(a) == 0) {
        Steering s;
        if (MeasureTarget(a, s)) {
            ChooseManoeuvre(a, s);
        } else {
            SetManoeuvre(a, 1);
        }
        if (ManoeuvreOf(a) == 0) Disengage(a);
    }
    if (a->target != nullptr) Gunnery(a, Kinematic(a));
}

}  // namespace


const Programme g_FullProgrammes[kManoeuvres] = {
    nullptr,            OnFull<Search>,      OnFull<GoingHome>,      FullBreakTurn,         // 0-3
    OnFull<Scissors>,   OnFull<Weave>,       OnFull<Pursuit>,        FullSplitS,            // 4-7
    FullStallTurn,      OnFull<LevelOff>,    FullFlatTurn,           FullSpin,              // 8-11
    OnFull<Flee>,       OnFull<ZigzagHome>,  nullptr,                OnFull<TurnAway>,      // 12-15
    FullSpinEntry,      OnFull<DivingTurn>,  FullHalfLoop,           FullZoomWingover,      // 16-19
    OnFull<HeadOnPass>, OnFull<HighPursuit>, OnFull<DiveAttack>,     nullptr,               // 20-23
    OnFull<RunHome>,    OnFull<Dive>,        OnFull<ClimbingAttack>, OnFull<ShortPursuit>,  // 24-27
    OnFull<Zoom>,       FullSpinRecovery,    nullptr,                nullptr,               // 28-31
};

// The kinematic model flies the scissors for the break turn, and the
// pursuit for the flat turn and the spin recovery.
const Programme g_KinematicProgrammes[kManoeuvres] = {
    nullptr,                 OnKinematic<Search>,      OnKinematic<GoingHome>,      OnKinematic<Scissors>,      // 0-3
    OnKinematic<Scissors>,   OnKinematic<Weave>,       OnKinematic<Pursuit>,        KinematicSplitS,            // 4-7
    KinematicStallTurn,      OnKinematic<LevelOff>,    OnKinematic<Pursuit>,        KinematicSpin,              // 8-11
    OnKinematic<Flee>,       OnKinematic<ZigzagHome>,  nullptr,                     OnKinematic<TurnAway>,      // 12-15
    KinematicSpin,           OnKinematic<DivingTurn>,  KinematicHalfLoop,           KinematicWingover,          // 16-19
    OnKinematic<HeadOnPass>, OnKinematic<HighPursuit>, OnKinematic<DiveAttack>,     nullptr,                    // 20-23
    OnKinematic<RunHome>,    OnKinematic<Dive>,        OnKinematic<ClimbingAttack>, OnKinematic<ShortPursuit>,  // 24-27
    OnKinematic<Zoom>,       OnKinematic<Pursuit>,     nullptr,                     nullptr,                    // 28-31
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
    SteerPitch(a, wrap::U16(wantedPitch));
}

namespace {

constexpr int32_t kClosingRange = 100000;  // a target further off is intercepted, not chased

// Behind a target flying away from it, short of its guns' reach, a pilot
// gives its engine all it has: at the fight's steady 7/8 of top speed it
// never gained on a target of its own type that only levelled off, and
// chased it for minutes 200-280 m behind.
bool ClosingFromBehind(const Aircraft* a, const Steering& s) {
    return a->target != nullptr && s.range > kGunRange && s.range < kClosingRange && TargetAhead(a, s, 5461) &&
           OnTargetsTail(a, s, 5461);
}

}  // namespace

int32_t CombatSpeed(Aircraft* a, const Steering& s) {
    const ItemType& t = *a->itemType;
    int32_t wanted = a->throttle <= 10 ? 134 : int32_t{t.maxSpeed} * 7 / 8;
    if (a->throttle > 10 && ClosingFromBehind(a, s)) wanted = t.maxSpeed;
    int32_t path = Signed(a->flightPathPitch);
    if (path < 0 && t.climbAngle != 0)
        wanted = t.climbSpeed + (int32_t{t.maxSpeed} - t.climbSpeed) * (t.climbAngle - path) / t.climbAngle;
    SpeedControl(a, wanted);
    if (wanted == 134 && s.range < 7000) SpeedControl(a, wanted);
    return wanted;
}

namespace {

// One tick of the running manoeuvre by the executor's table, the motion,
// then what follows the programme.
void Execute(Aircraft* a, const Programme (&programmes)[kManoeuvres], const Executor& x, Steering& s) {
    int n = ManoeuvreOf(a);
    Programme p = n < kManoeuvres ? programmes[n] : nullptr;
    if (p != nullptr) p(a, s);
    else End(a);
    x.Move(a, s);
    AfterProgramme(a);
}

}  // namespace

void FullModelExecutor(Aircraft* a, Steering& s) { Execute(a, g_FullProgrammes, kFull, s); }
void KinematicExecutor(Aircraft* a, Steering& s) { Execute(a, g_KinematicProgrammes, kKinematic, s); }

// --- Movecode 11 --------------------------------------------------------------------------

namespace {

// Manoeuvre 30: up to the wingman's position; manoeuvre 31: a gentle climb
// holding the path's bank. Neither has an end of its own in movecode 11's
// rules; both run for the pursuit's 1500 ticks.
void FullClimbToWingman(Aircraft* a, Steering& s) {  // 30
    if (PhaseOf(a) == 0) {
        SetThinkDelay(a, 1500);
        Next(a);
    }
    PursueTarget(a, 30480, s);
    if (TimeUp(a)) End(a);
}

void FullHoldClimb(Aircraft* a, Steering&) {  // 31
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
    Steering s;
    MeasureTarget(a, s);
    int32_t r = s.range;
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
    Steering s;
    MeasureTarget(a, s);
    if (a != g_FlightModel.player) {
        ++g_CombatStatistics.count;
        g_CombatStatistics.rangeSum += s.range;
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
    if (p != nullptr) p(a, s);
    else End(a);
    if (n != 18 && n != 31 && a->throttle > 90) a->throttle = 90;
    if (n == 9 && a->throttle > 80) a->throttle = 80;
    kFull.Move(a, s);
    if (ManoeuvreOf(a) == 0) ChooseCombatManoeuvre(a);
}
