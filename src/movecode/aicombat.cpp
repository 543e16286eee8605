// Air combat: engagement, tactic choice and gunnery.
#include "movecode/aicombat.h"

#include <algorithm>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "ai/msgai.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"

namespace {

// This is the range set when there is no aircraft target, so every "range below" test fails.
inline constexpr int32_t kFarRange = 0x7FFFFFFF;
using shots::kBulletShape;
// FireGuns counts this down by 3 per call and fires when it drops below zero: 12, 9, 6, 3, 0, then
// -3 fires, one burst every fifth call.
inline constexpr int16_t kGunDelay = 12;
inline constexpr uint8_t kShotLog = 6;
inline constexpr int32_t kDefendTune = 0x7302;
inline constexpr int32_t kAttackTune = 0x7303;
inline constexpr int32_t kNeutralTune = 0x7304;
inline constexpr int32_t kSpinTune = 0x7306;
inline constexpr int32_t kAimTune = 0x7307;
inline constexpr int32_t kFleePhrase = 3;  // the phrase a hit by the player plays
inline constexpr int32_t kHeadOnSample = 0x7450;
inline constexpr int32_t kHeadOnSampleKind2 = 0x744E;

using wrap::Abs;
int16_t S16(int32_t v) { return static_cast<int16_t>(v); }
// Angles are 16-bit, so the difference is wrapped to a signed 16-bit value before its size is
// taken. 0x0100 against 0xFF00 differs by 512, not by 65024.
bool Within(int32_t angle, int32_t wanted, int32_t tolerance) { return Abs(S16(angle - wanted)) <= tolerance; }

bool IsPlayer(const Item* item) { return item != nullptr && item == PlayerAircraft(); }
bool InSquadron(const Aircraft* a) {
    return a != nullptr && a->logEntry != nullptr && a->logEntry->level == FlightLogEntry::kPlayerSquadron;
}

// Air-combat targets are aircraft.
uint16_t TrackOf(Item* item) {
    // Null and non-aircraft targets have no track, so 0 stands in for them.
    const Aircraft* t = AircraftTarget(item);
    return t != nullptr ? t->track : 0;
}

// The range and bearing to the target into `s`; a range beyond every test
// without one.
bool Measure(const Aircraft* a, Steering& s) {
    // Without a target only the range is set, and the rest of s is left as it was.
    if (AircraftTarget(a->target) == nullptr) {
        s.range = kFarRange;
        return false;
    }
    s = RangeAndBearing(a, a->target->x, a->target->y, a->target->z);
    return true;
}

void Choose(Aircraft* a, int number) { SetManoeuvre(a, number); }

void DropTarget(Aircraft* a) {
    Aircraft* t = AircraftTarget(a->target);
    // The target's attacker link is cleared only when it names this aircraft, so another
    // attacker's claim stays.
    if (t != nullptr && t->attacker == a) t->attacker = nullptr;
    a->target = nullptr;
}

int32_t HeightAboveGround(const Item* item) {
    return item->y - GroundAltitude::AltitudeAt(item->x, item->y, item->z);
}

// The gun launchers (kind high bits 0) among launchers 0-3: calls `each`
// with the slot and its world position.
template <typename F>
void ForEachGun(Aircraft* a, F each) {
    if (a->animData == nullptr) return;
    for (int32_t n = 0; n < anim::kSlotCount; ++n) {
        int32_t x, y, z;
        uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(a, launcher::kAnyKind, n, x, y, z);
        // Empty slots are skipped, and so are launchers with any bit set in the high nibble of
        // their kind.
        if (slot == nullptr || (slot[anim::kSlotKind] >> 4) != 0) continue;
        each(slot, x, y, z);
    }
}

bool GunDry(Aircraft* a) {
    bool dry = false;
    ForEachGun(a, [&](uint8_t* slot, int32_t, int32_t, int32_t) {
        // Rounds are a 16-bit count in the slot. One empty gun makes the aircraft count as dry,
        // even if other guns still have rounds.
        if (StateView{slot + anim::kSlotRounds, 2}.U16(0) == 0) dry = true;
    });
    return dry;
}

bool Outnumbered(const Aircraft* a, const Aircraft* t) {
    // A null target never outnumbers, and equal formation sizes do not count as outnumbered
    // either.
    return t != nullptr && KnownAircraftTable::OwnFormationSize(t) > KnownAircraftTable::OwnFormationSize(a);
}

// --- Pursuit ------------------------------------------------------------------------------

struct Aim {
    int32_t pitch;
    int32_t y;
};

// The pursuit's aim and bank: lead pursuit close behind the target, the
// bank table's bank for the heading error, eased while climbing and rolled
// past the vertical to pull down.
Aim PursuitAim(Aircraft* a, Steering& s) {
    // The target must be an aircraft, because t is used unchecked. Both callers ensure this by
    // testing AircraftTarget first.
    Aircraft* t = AircraftTarget(a->target);
    Measure(a, s);
    int32_t range = s.range;
    bool headOn = TargetHeadingAtUs(a, s, 12743);
    bool headOnNear = TargetHeadingAtUs(a, s, 3641);
    // The heading error is own track against the bearing, wrapped to signed 16 bits.
    int32_t e = S16(a->track - s.heading);
    Aim aim{static_cast<int16_t>(s.pitch), t->y};
    // When the target comes head-on from above, the pitch aim is dropped to level.
    if (headOn && t->y > a->y) aim.pitch = 0;
    // Close behind a target that is also ahead, the aim moves to where the target will be after n
    // steps.
    if (OnTargetsTail(a, s, 9102) && TargetAhead(a, s, 12743) && range < 13000) {
        // n grows by one step per 400 of heading error, up to 20, so an error of 4000 gives 10
        // steps.
        int32_t n = std::min<int64_t>(Abs(e) / 400, 20);
        int32_t turn = t->turnRate;
        // The predicted track adds a tenth of the target's turn rate per step.
        SinCosPair sc = Maths::SinCos(wrap::U16(TrackOf(t) + n * turn / 10));
        // Three tenths of the target's speeds are used per step. Sine and cosine are scaled by
        // 2^15, hence the shift.
        int32_t hs = t->horizontalSpeed * 3 / 10;
        int32_t x = wrap::Add32(t->x, n * (hs * sc.sin >> 15));
        int32_t z = wrap::Add32(t->z, n * (hs * sc.cos >> 15));
        int32_t y = wrap::Add32(t->y, n * t->vy * 3 / 10);
        s = RangeAndBearing(a, x, y, z);
        e = S16(a->track - s.heading);
        aim = {static_cast<int16_t>(s.pitch), y};
    }
    int32_t old = a->wantedBank;
    int32_t bank = AiBankFor(a, S16(e));
    int32_t pitchError = S16(aim.pitch - a->flightPathPitch);
    // When the aircraft needs to climb away from a near head-on pass, a bank at least as steep as
    // the last one is eased instead. It becomes 64 less than the last bank's size, never below
    // 3641, so a last bank of 8192 becomes 8128.
    if (pitchError > 364 && !headOnNear && Abs(bank) >= Abs(old)) {
        int32_t eased = std::max<int64_t>(Abs(old) - 64, 3641);
        bank = bank < 0 ? -eased : eased;
    }
    // When the aircraft needs to drop sharply with a steep bank, the bank goes to 19115, past the
    // quarter turn of 16384.
    if (pitchError < -1820 && Abs(bank) > 13652) bank = bank < 0 ? -19115 : 19115;
    // The bank is stored on the aircraft, and only the aim is returned.
    a->wantedBank = S16(bank);
    return aim;
}

// Chasing an enemy, the leader of the player in its slot well below its
// place climbs no higher at it, unless that enemy is above it and after
// one of its formation: pursuing an enemy above for minutes, the squadron's
// leader left its player 1,900 ft below its place, where it could not
// close. To a player whose power is cut it comes down.
int32_t ChaseClimb(Aircraft* a, int32_t pitch) {
    // A level or descending aim, or a pilot without that hold, passes through unchanged.
    if (pitch <= 0 || !HoldsClimbForPlayer(a)) return pitch;
    const Aircraft* t = AircraftTarget(a->target);
    const Aircraft* after = t != nullptr ? AircraftTarget(t->target) : nullptr;
    return t != nullptr && t->y > a->y && after != nullptr && InPlayerSquadron(after) ? pitch : DescentForPlayer(a);
}

}  // namespace

// InitAirCombatModule sets this to 2548 and DoneAirCombatModule sets it back to 0.
int32_t g_PullLimit = 0;

Aircraft* AircraftTarget(Item* item) {
    return item != nullptr && item->TypeCode() == item_type::kAircraft ? static_cast<Aircraft*>(item) : nullptr;
}

void InitAirCombatModule() { g_PullLimit = 2548; }
void DoneAirCombatModule() { g_PullLimit = 0; }

bool TargetAstern(const Aircraft* a, const Steering& s, int32_t angle) {
    // True when the bearing to the target lies within angle of the reverse of own track, meaning
    // the target is behind.
    return Within(s.heading, a->track + 0x8000, angle);
}
bool OnTargetsTail(const Aircraft* a, const Steering& s, int32_t angle) {
    // True when the bearing matches the target's own track, so the target flies away from us and
    // we are behind it.
    return a->target != nullptr && Within(s.heading, TrackOf(a->target), angle);
}
bool TargetHeadingAtUs(const Aircraft* a, const Steering& s, int32_t angle) {
    // True when the bearing is the reverse of the target's track, so the target flies toward us.
    return a->target != nullptr && Within(s.heading, TrackOf(a->target) + 0x8000, angle);
}
bool TargetAhead(const Aircraft* a, const Steering& s, int32_t angle) { return Within(s.heading, a->track, angle); }

void PursueTarget(Aircraft* a, int32_t, Steering& s) {
    if (AircraftTarget(a->target) == nullptr) return;
    Aim aim = PursuitAim(a, s);
    // Only a low aim point brings in the ground checks; a higher one goes straight to the climb.
    if (aim.y < 45720) {
        int32_t above = HeightAboveGround(a);
        // Near the ground while diving steeper than 3641, the dive is capped. Against any target
        // but the player, the aircraft pulls out instead with full throttle, bank 8192 and a 909
        // climb.
        if (above < 15240 && static_cast<int16_t>(a->flightPathPitch) < -3641) {
            aim.pitch = -3641;
            if (!IsPlayer(a->target)) {
                SetThrottle(a, 100);
                a->wantedBank = 8192;
                ClimbTo(a, 909);
                return;
            }
        }
        // Against the player, the capped pitch of -3641 passes through ChaseClimb unchanged
        // because it is not positive. At 9144 or less above ground, no climb command is given at
        // all.
        if (above <= 9144) return;
    }
    ClimbTo(a, ChaseClimb(a, aim.pitch));
}

void KinematicPursue(Aircraft* a, int32_t height, Steering& s) {
    if (AircraftTarget(a->target) == nullptr) return;
    Aim aim = PursuitAim(a, s);
    // The kinematic model is given the bank at once rather than through the controls.
    BankTowards(a, a->wantedBank);
    // With the aim at or above height, the aircraft climbs toward it. With the aim below and the
    // aircraft within 3047 of the ground, it levels its wings and climbs at full throttle.
    // Otherwise the vertical is left alone.
    if (aim.y >= height) {
        KinematicClimbTo(a, ChaseClimb(a, aim.pitch));
    } else if (HeightAboveGround(a) <= 3047) {
        KinematicThrottle(a, 100);
        a->wantedBank = 0;
        KinematicClimbTo(a, 909);
    }
}

// --- The mover --------------------------------------------------------------------------

void Disengage(Aircraft* a) {
    // Clearing both the movecode and the manoeuvre takes the aircraft out of air combat.
    a->SetMovecode(0);
    SetManoeuvre(a, 0);
}

void AirCombatMove(MobileItem* item, SectorGrid*) {
    Aircraft* a = AsAircraftItem(item);
    if (a == nullptr) return;
    // Its attack's target down, the leader goes on along its route in its
    // fight too, and going home lets a far enemy go.
    MoveOnPastDownTarget(a);
    if (KnownAircraftTable::LetsItGoHome(a)) {
        Disengage(a);
        return;
    }
    int n = ManoeuvreOf(a);
    // While accelerating, no combat step runs, and only aircraft in manoeuvres 0-2 leave combat.
    if (Accelerating()) {
        if (n <= 2) Disengage(a);
        return;
    }
    // Kind 0 aircraft get the simple kinematic combat instead of the manoeuvre executors.
    if (a->itemType->airCombatKind == 0) {
        SimpleCombat(a);
        return;
    }
    Steering s;
    if (Measure(a, s)) {
        // The range is noted at the start of each shotless period, so FightGoesNowhere can tell
        // how much was closed. The count stops at kTicksWithoutShot.
        if (a->ticksWithoutShot == 0) a->rangeWithoutShot = s.range;
        if (a->ticksWithoutShot < kTicksWithoutShot) ++a->ticksWithoutShot;
        // A player within 8000 who is both flying at us and ahead of us sets off the head-on
        // sample, and kind 2 aircraft have their own sample.
        if (s.range < 8000 && IsPlayer(a->target) && TargetHeadingAtUs(a, s, 10923) && TargetAhead(a, s, 10923)) {
            int32_t s = a->itemType->airCombatKind == 2 ? kHeadOnSampleKind2 : kHeadOnSample;
            g_SoundManager.PlaySampleOnce(s, a, 127, s, s);
        }
    } else if (n != 1 && n != 2 && n != 12 && n != 13 && n != 24 && n != 25 && n != 29) {
        SetManoeuvre(a, n = 1);
        SetPhase(a, 0);
    }
    // Past its stall angle with a rate on axis 1 above 750, the aircraft goes to manoeuvre 29,
    // unless it is already in 11, 16 or 29.
    if (static_cast<int16_t>(a->angleOfAttack) > a->itemType->stallAngle && n != 11 && n != 16 && n != 29 &&
        Abs(a->rates[1]) > 750) {
        SetManoeuvre(a, n = 29);
        SetPhase(a, 0);
    }
    // Manoeuvre 0 means none is chosen. The flight model takes over, s is measured afresh and a
    // choice is made, and if nothing is chosen the aircraft goes back to its route.
    if (n == 0) {
        g_FlightModel.HandOver(a);
        Measure(a, s);
        ChooseManoeuvre(a, s);
        if (ManoeuvreOf(a) == 0) {
            Disengage(a);
            FollowRoute(a);
            return;
        }
    }
    // The kinematic phase bit, set by the choice, picks the executor.
    if ((a->phase & kKinematicPhase) != 0) KinematicExecutor(a, s);
    else FullModelExecutor(a, s);
}

// --- The choice ---------------------------------------------------------------------------

void ChooseManoeuvre(Aircraft* a, Steering& s) {
    bool playerFight = IsPlayer(a->target) || IsPlayer(a->attacker);
    // Fights that involve the player run on the full flight model, and all others are kinematic.
    a->phase = static_cast<uint8_t>(playerFight ? a->phase & ~kKinematicPhase : a->phase | kKinematicPhase);
    if (a->target == nullptr || a->target->Destroyed()) {
        SetManoeuvre(a, 1);
        SetPhase(a, 0);
        DropTarget(a);
        return;
    }
    Measure(a, s);
    // SalvoRelease is called at each new choice for every aircraft except the player's.
    if (!IsPlayer(a)) g_TransientManager.SalvoRelease(a, g_MovementLists.currentGrid);
    SetPhase(a, 0);
    // These are the attack flags as they stood, kept so the code below can tell whether the fight
    // changed sides.
    uint8_t before = a->formationFlags2 & (kDefending | kAttacking);
    uint8_t flags = 0;
    if (BreakOffTest(a, s)) {
        a->formationFlags2 = static_cast<uint8_t>(a->formationFlags2 & ~(kDefending | kAttacking));
        Retreat(a, s);
        return;
    }
    if (a->ticksWithoutShot >= kTicksWithoutShot) {
        // A look at how the fight goes: going nowhere, the pilot turns away
        // (manoeuvre 15). The next minute is looked at afresh.
        const bool nowhere = FightGoesNowhere(a, s);
        a->ticksWithoutShot = 0;
        if (nowhere) {
            a->formationFlags2 = static_cast<uint8_t>(a->formationFlags2 & ~(kDefending | kAttacking));
            Choose(a, 15);
            return;
        }
    }
    int32_t morale = a->morale;
    // Morale decides the branch first. Below 40, or with skill below 3, the choice is always 9; up
    // to 80 it is one of four at random; only above 80 does the geometry decide.
    if (morale < 40 || a->Skill() < 3) {
        Choose(a, 9);
    } else if (morale <= 80) {
        static constexpr int kMiddling[] = {16, 12, 25, 5};
        Choose(a, kMiddling[g_Maths.Random() % 4]);
    } else if (TargetAstern(a, s, 5461) && TargetHeadingAtUs(a, s, 5461) && s.range < 25000) {
        OffensiveChoice(a, s);
        flags = kAttacking;
    } else if (TargetAhead(a, s, 10923)) {
        DefensiveChoice(a, s);
        flags = kDefending;
    } else if (AttackStyle(a) == 2) {
        bool zoom = TargetAstern(a, s, 5461) && !TargetHeadingAtUs(a, s, 5461) && a->Skill() > 11 && s.range > 25000;
        Choose(a, zoom ? 19 : 6);
    } else {
        Choose(a, a->itemType->airCombatKind < 2 ? 28 : 6);
    }
    // Only the offensive and defensive branches set a flag, so every other choice clears both.
    a->formationFlags2 = static_cast<uint8_t>((a->formationFlags2 & ~(kDefending | kAttacking)) | flags);
    // The player hears a tune when the flag changes: defend, attack, or neutral when both flags
    // went off.
    if (flags != before && IsPlayer(a->target)) {
        int32_t tune = flags == kDefending ? kDefendTune : flags == kAttacking ? kAttackTune : kNeutralTune;
        g_SoundManager.PlayTune(tune, kTuneVolume, kTuneFade);
    }
}

bool BreakOffTest(Aircraft* a, const Steering& s) {
    Aircraft* t = AircraftTarget(a->target);
    // The checks run in this order: too far away, badly damaged, any gun empty, the leader in
    // manoeuvre 2, or low morale with a far target behind.
    if (s.range > kBreakOffRange || BadlyDamaged(a) || GunDry(a)) return true;
    Aircraft* leader = a->formationLeader;
    if (leader != nullptr && ManoeuvreOf(leader) == 2) return true;
    if (a->morale < 120 && s.range > 30000 && TargetAstern(a, s, 5461)) return true;
    int style = AttackStyle(a);
    // Style 2 and above never break off past this point.
    if (style >= 2) return false;
    bool stays;
    if (style == 0) {
        int ownKind = a->itemType->airCombatKind;
        int theirKind = t != nullptr ? t->itemType->airCombatKind : 0;
        // Style 0 stays if it is not outnumbered and either its target is of a lower kind or it is
        // more than 15240 above the target. Style 1 needs only not to be outnumbered.
        stays = !Outnumbered(a, t) && (theirKind < ownKind || a->y - a->target->y > 15240);
    } else {
        stays = !Outnumbered(a, t);
    }
    if (stays) return false;
    // A pilot that would not stay still breaks off only beyond 50000 and only with this geometry:
    // on the target's tail, the bearing also within 10923 of its own reverse track, and the target
    // neither ahead nor flying at it.
    return OnTargetsTail(a, s, 10923) && TargetAstern(a, s, 10923) && !TargetAhead(a, s, 10923) &&
           !TargetHeadingAtUs(a, s, 10923) && s.range > 50000;
}

// A fight that has come to no burst in a minute goes nowhere when the
// pilot, beyond its guns' reach, came no nearer in that minute than would
// bring it within their reach in two more: two pilots of one skill turning
// after each other at one speed circled 300-800 m apart, and one behind an
// enemy as fast as it chased it 1.5 km off, for four minutes without a
// shot, and no rule of the choice ever broke it off.
bool FightGoesNowhere(const Aircraft* a, const Steering& s) {
    // The difference is 64-bit so it cannot overflow. A negative value, meaning the range grew,
    // always counts as nowhere beyond gun reach. At a range of kGunRange + 3000, closing 1000
    // counts as nowhere (3000 > 2000), while closing 2000 does not (3000 > 4000 fails).
    const int64_t closed = int64_t{a->rangeWithoutShot} - s.range;
    return a->ticksWithoutShot >= kTicksWithoutShot && s.range > kGunRange && s.range - kGunRange > 2 * closed;
}

void Retreat(Aircraft* a, const Steering& s) {
    // Within break-off range, a keen and skilled pilot fights on or turns away (15), and others
    // take 12. Beyond that range the target is dropped.
    if (s.range <= kBreakOffRange) {
        if (a->morale >= 120 && a->Skill() > 5) {
            if (TargetHeadingAtUs(a, s, 10923)) OffensiveChoice(a, s);
            else Choose(a, 15);
        } else {
            Choose(a, 12);
        }
        return;
    }
    Choose(a, BadlyDamaged(a) ? 12 : 1);
    DropTarget(a);
}

void OffensiveChoice(Aircraft* a, const Steering& s) {
    // A random entry 0-2 is tried first, then entry 0 as a fallback. Entries 0 and 1 both start at
    // rule a, so the fallback runs every rule.
    if (OffensiveTactic(a, g_Maths.Random() % 3, s) || OffensiveTactic(a, 0, s)) return;
    // If no rule matches, style 0 takes 6 close in or 28 farther out, and the other styles take 6.
    if (AttackStyle(a) == 0) Choose(a, s.range < 30000 ? 6 : 28);
    else Choose(a, 6);
}

bool OffensiveTactic(Aircraft* a, int entry, const Steering& s) {
    // The first rule each entry tries: a-k are 0-10 (rule j does not exist).
    static constexpr int kStart[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9};
    // Entries outside 0-11 match nothing, and so does entry 9, which has no rule.
    if (entry < 0 || entry > 11 || kStart[entry] < 0) return false;
    const int32_t r = s.range;
    const bool damaged = BadlyDamaged(a);
    const int skill = a->Skill();
    const int style = AttackStyle(a);
    const int32_t path = static_cast<int16_t>(a->flightPathPitch);
    // Rules run in order from the entry's first rule to k. The first whose test holds sets the
    // manoeuvre and ends the search.
    for (int rule = kStart[entry]; rule <= 9; ++rule) {
        switch (rule) {
            case 0:  // a
                // The comma operator calls Choose and then returns true.
                if (r < 15000 && !damaged && path < 9102 && skill > 6) return Choose(a, 3), true;
                break;
            case 1:  // b
                if (a->y >= 60961 && skill >= 6 && !damaged) return Choose(a, 7), true;
                break;
            case 2:  // c
                if (TargetAstern(a, s, 1820) && r < 30000 && skill > 8) return Choose(a, 10), true;
                break;
            case 3:  // d
                if (r < 15000 && style != 0 && !damaged) return Choose(a, 8), true;
                break;
            case 4:  // e
                if (r < 12000 && a->y > 60960) {
                    // A damaged pilot spins half the time. One not yet spinning with skill below 6
                    // gets another even chance, so a damaged low-skill pilot spins three times in
                    // four.
                    bool spin = damaged && (g_Maths.Random() & 1) != 0;
                    if (!spin && skill < 6) spin = (g_Maths.Random() & 1) != 0;
                    if (spin) {
                        if (IsPlayer(a->target)) g_SoundManager.PlayTune(kSpinTune, kTuneVolume, kTuneFade);
                        return Choose(a, 11), true;
                    }
                }
                break;
            case 5:  // f
                if ((r > 15000 && damaged && skill < 6) || (r < 15000 && a->morale < 120)) {
                    if (IsPlayer(a->target)) g_SoundManager.QueuePhrase(kFleePhrase, kTuneVolume, kTuneFade);
                    return Choose(a, 12), true;
                }
                break;
            case 6:  // g
                if (r > 30000 && damaged) return Choose(a, 13), true;
                break;
            case 7:  // h
                if (r < 17000 || a->y < 30480) return Choose(a, 4), true;
                break;
            case 8:  // i
                if (r > 30000 && style != 2) return Choose(a, 15), true;
                break;
            default:  // k
                if (skill >= 12 && r < 30000 && a->itemType->airCombatKind >= 2 && !damaged)
                    return Choose(a, 19), true;
        }
    }
    return false;
}

void DefensiveChoice(Aircraft* a, const Steering& s) {
    // The entry is random in 0-6. Entries 0 and 1 start at rule a and entry k starts at rule k-1,
    // so the fallback entry 0 tries every rule.
    if (DefensiveTactic(a, g_Maths.Random() % 7, s) || DefensiveTactic(a, 0, s)) return;
    Choose(a, AttackStyle(a) == 0 ? 28 : 6);
}

bool DefensiveTactic(Aircraft* a, int entry, const Steering& s) {
    if (entry < 0 || entry > 6) return false;
    const int32_t r = s.range;
    const int skill = a->Skill();
    const int style = AttackStyle(a);
    Aircraft* t = AircraftTarget(a->target);
    const Aircraft* ta = t;
    if (t == nullptr) return false;
    for (int rule = entry == 0 ? 0 : entry - 1; rule <= 5; ++rule) {
        switch (rule) {
            case 0:  // a
                if (skill > 8 && r > 25000 && r < 50000 && a->y > 30480 && OnTargetsTail(a, s, 3641) &&
                    a->speed - t->speed < 67)
                    return Choose(a, 17), true;
                break;
            case 1:  // b
                if (TargetHeadingAtUs(a, s, 1820) && TargetAhead(a, s, 1820) && style != 0) return Choose(a, 20), true;
                break;
            case 2: {  // c
                // This is the target's larger wing angle, with each angle read as signed 16 bits.
                int32_t wing = ta != nullptr ? std::max<int32_t>(static_cast<int16_t>(ta->wingAngles[0]),
                                                                 static_cast<int16_t>(ta->wingAngles[1]))
                                             : 0;
                if (skill < 12 && style == 2 && wing > 2731) return Choose(a, 21), true;
                break;
            }
            case 3:  // d
                if (a->y - t->y > 30480) return Choose(a, 22), true;
                break;
            case 4: {  // e
                // This is how far the target is above us, and rule e wants it between 9144 and
                // 30479.
                int32_t below = t->y - a->y;
                if (TargetAhead(a, s, 1820) && OnTargetsTail(a, s, 1820) && below >= 9144 && below <= 30479 && skill > 11 &&
                    r < 30000)
                    return Choose(a, 26), true;
                break;
            }
            default:  // f
                if (TargetAhead(a, s, 1820) && OnTargetsTail(a, s, 3641) && r > 25000 && r < 50000 && skill <= 8)
                    return Choose(a, 27), true;
        }
    }
    return false;
}

void SimpleCombat(Aircraft* a) {
    // With no target, combat ends at once.
    if (a->target == nullptr) {
        a->SetMovecode(0);
        return;
    }
    a->phase |= kKinematicPhase;
    Steering s;
    Measure(a, s);
    if (ManoeuvreOf(a) == 0) {
        int32_t r = s.range;
        int skill = a->Skill();
        // With no manoeuvre, beyond 50000 there is none. Within 25000 skill decides: 6 for 12 and
        // up, 5 below 6, else 4. In between, skill below 9 gives 12, else 24.
        if (r >= 50000) SetManoeuvre(a, 0);
        else if (r <= 25000) SetManoeuvre(a, skill >= 12 ? 6 : skill < 6 ? 5 : 4);
        else SetManoeuvre(a, skill < 9 ? 12 : 24);
        SetPhase(a, 0);
    }
    int n = ManoeuvreOf(a);
    // Only the manoeuvres marked true (4, 5, 6, 9, 12, 15 and 24) have a simple programme here.
    // Any other, or one at or past kManoeuvres, is cleared to 0.
    static constexpr bool kSimple[kManoeuvres] = {false, false, false, false, true,  true,  true,  false,
                                                  false, true,  false, false, true,  false, false, true,
                                                  false, false, false, false, false, false, false, false,
                                                  true};
    Programme p = n < kManoeuvres && kSimple[n] ? g_KinematicProgrammes[n] : nullptr;
    if (p != nullptr) p(a, s);
    else SetManoeuvre(a, 0);
    // The step moves the aircraft whatever the programme did, even when the manoeuvre was just
    // cleared.
    a->heading = wrap::U16(a->heading + TurnRate(a));
    CombatSpeed(a, s);
    VelocityFromPath(a);
    MoveItem(a);
    AfterMove(a);
    // A manoeuvre ended by its programme, or one never chosen, ends the simple combat too.
    if (ManoeuvreOf(a) == 0) a->SetMovecode(0);
}

// --- Gunnery ------------------------------------------------------------------------------

void Gunnery(Aircraft* a, bool kinematic) {
    Steering s;
    if (!Measure(a, s)) return;
    // There is no shooting beyond gun range, or when the target is more than 5461 off the track.
    if (s.range > kGunRange || !Within(s.heading, a->track, 5461)) return;
    const Aircraft* t = AircraftTarget(a->target);
    // The lead is one step per 6000 of range, so at 18000 the aim is the target's position plus
    // three times its velocity.
    int32_t lead = s.range / 6000;
    s = RangeAndBearing(a, wrap::Add32(t->x, t->vx * lead), wrap::Add32(t->y, t->vy * lead),
                    wrap::Add32(t->z, t->vz * lead));
    // Within 14999 the throttle is set to -100 from 7000 outward and to -1 nearer in.
    if (s.range <= 14999) {
        int32_t value = s.range > 6999 ? -100 : -1;
        if (kinematic) KinematicThrottle(a, value);
        else SetThrottle(a, value);
    }
    int32_t dh = S16(s.heading - a->heading);
    int32_t dp = S16(s.pitch - a->pitch);
    // More than 2185 off in heading or pitch means no fire, and a player target hears the aim
    // tune.
    if (Abs(dh) > 2185 || Abs(dp) > 2185) {
        if (IsPlayer(a->target)) g_SoundManager.PlayTune(kAimTune, kTuneVolume, kTuneFade);
        return;
    }
    // Outside manoeuvre 20, the nose is nudged toward the aim by at most 163 per call on each
    // axis.
    if (ManoeuvreOf(a) != 20) {
        a->heading = wrap::U16(a->heading + std::clamp<int32_t>(dh, -163, 163));
        a->pitch = wrap::U16(a->pitch + std::clamp<int32_t>(dp, -163, 163));
    }
    // Pilots above skill 5 hold fire until they are within 909 on both axes, while less skilled
    // pilots fire anywhere within 2185.
    if (a->Skill() > 5 && (Abs(dh) > 909 || Abs(dp) > 909)) return;
    Aircraft* ta = AircraftTarget(a->target);
    // A shot by the player's squadron at an aircraft outside it is logged on that target's entry.
    if (InSquadron(a) && !InSquadron(ta) && ta != nullptr) g_BattleField.LogEvent(ta->logEntry, 0, kShotLog);
    FireGuns(a);
}

void FireGuns(Aircraft* a) {
    a->gunDelay = S16(a->gunDelay - 3);
    if (a->gunDelay >= 0) return;
    // The target reacts as soon as a burst is fired, before any bullet exists, and the shotless
    // count restarts.
    if (a->target != nullptr) KnownAircraftTable::ReactToHit(a->target, a);
    a->gunDelay = kGunDelay;
    a->ticksWithoutShot = 0;
    g_TransientManager.GunSound(a);
    // Each gun with rounds left spawns one bullet at its world position and loses one round, while
    // empty guns fire nothing.
    ForEachGun(a, [&](uint8_t* slot, int32_t x, int32_t y, int32_t z) {
        StateView rounds{slot + anim::kSlotRounds, 2};
        uint16_t count = rounds.U16(0);
        if (count == 0) return;
        g_TransientManager.SpawnBullet(a, g_MovementLists.currentGrid, kBulletShape, x, y, z);
        rounds.Set16(0, static_cast<uint16_t>(count - 1));
    });
}
