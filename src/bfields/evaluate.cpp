// The end-of-mission evaluation over the world as the flight left it.
#include "bfields/evaluate.h"

#include <algorithm>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/persons.h"
#include "H/wrap.h"
#include "general/maths.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"

namespace {

constexpr int kDateMode = 2;
constexpr int32_t kAprilDate = 546307200;
constexpr uint16_t kRaidFirst = 3712, kRaidLast = 3775;
constexpr uint16_t kEndOfEventsItem = 3167;
constexpr int32_t kMostEvents = career::kMostEventCounter;
constexpr int32_t kFewEvents = 4;

// The special missions, by description text.
constexpr uint16_t kRescueText = 930;
constexpr uint16_t kRaidText = 1512;
constexpr uint16_t kDefenceText = 1532;

constexpr int32_t kMoraleFlag = 20;
constexpr int32_t kMissionMorale = 40;
constexpr int32_t kSuccessMorale = 40;
constexpr int32_t kHeavyMorale = -40;
constexpr int32_t kLightMorale = -20;
constexpr int32_t kHitMorale = -10;
constexpr int32_t kKillScore = 750;
constexpr int32_t kMaxMorale = 255;
constexpr int32_t kMaxSkill = 15;
constexpr uint32_t kGainDivisor = 0xFF0000;
constexpr int32_t kTopScore = 0xFFFE;
constexpr int32_t kLargestScore = 0xFFFF;
constexpr int16_t kDead = -1;
// What a flight cost an aircraft, for the mission tallies.
constexpr int32_t kCostWhole = 0;
constexpr int32_t kCostHit = 16;
constexpr int32_t kCostLight = 48;
constexpr int32_t kCostHeavy = 96;
constexpr int32_t kCostLost = 192;
constexpr int16_t kWoundedDays = 2;

// The aircraft's shape state: two words of two-bit part states, and the
// UID of what hit it last in the low 12 bits of another word.
constexpr uint32_t kLightParts = 0x55555555;
constexpr uint32_t kHeavyParts = 0xAAAAAAAA;
constexpr uint16_t kHitterMask = 0x0FFF;

CareerRecord& Career() { return g_Career.live; }
uint16_t MissionText() {
    const MissionEntry* m = Career().CurrentMission();
    return m != nullptr ? m->description : 0;
}
bool Flag(int n) { return TestResultFlag(Career(), n); }
void Raise(ResultFlag f) { SetResultFlag(Career(), f); }
bool Damaged(const Item* item) { return item != nullptr && item->RepairCount() != 0; }
// An aircraft brought down is lost even where its destruction left the
// repair count at 0 (a crash marks the aircraft destroyed).
bool Lost(const Aircraft* a) { return Damaged(a) || a->Destroyed(); }
bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kRosterSlots; }

uint32_t PartWords(const Aircraft* a) { return static_cast<uint32_t>(ItemState(a).I32(anim::kPartFields)); }
bool HeavyParts(const Aircraft* a) { return (PartWords(a) & kHeavyParts) != 0; }
bool LightParts(const Aircraft* a) { return (PartWords(a) & kLightParts) != 0; }
bool WasHit(const Aircraft* a) {
    const uint16_t uid = ItemState(a).U16(anim::kWord91) & kHitterMask;
    return uid != 0 && uid != kNoUid;
}
// The aircraft that hit it last; null when none, or when it was no aircraft.
const Aircraft* Hitter(const Aircraft* a) {
    if (!WasHit(a)) return nullptr;
    Item* h = BattleField::ItemByUID(ItemState(a).U16(anim::kWord91) & kHitterMask);
    return h != nullptr && h->TypeCode() == item_type::kAircraft ? static_cast<const Aircraft*>(h) : nullptr;
}
// A hitter of the player's squadron, with the roster slot of its pilot.
const Aircraft* SquadronHitter(const Aircraft* a, int32_t* slot) {
    const Aircraft* h = Hitter(a);
    if (h == nullptr || !InPlayerSquadron(h)) return nullptr;
    *slot = PilotSlot(h);
    return ValidSlot(*slot) ? h : nullptr;
}

const Aircraft* Player() {
    Item* p = PlayerAircraft();
    return p != nullptr && p->TypeCode() == item_type::kAircraft ? static_cast<const Aircraft*>(p) : nullptr;
}

template <typename F>
void ForEachAircraft(F f) {
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink)
        if (m->TypeCode() == item_type::kAircraft) f(static_cast<Aircraft*>(m));
}

// Game mode 2's April raid: whether any of its targets still stands.
void RaidTargets() {
    if (g_GameMode != kDateMode || Career().MissionDate() != kAprilDate) return;
    bool intact = false;
    for (uint16_t uid = kRaidFirst; uid <= kRaidLast; ++uid) {
        Item* item = BattleField::ItemByUID(uid);
        if (item != nullptr && item->RepairCount() == 0) intact = true;
    }
    Raise(intact ? ResultFlag::TargetsSurvived : ResultFlag::TargetsAllDestroyed);
}

// Game mode 3's markers, counter and events.
void ModeThreeEvents() {
    if (g_GameMode != kEventMode) return;
    CareerRecord& c = Career();
    for (int i = 0; i < kDestroyedTargets; ++i) {
        const uint16_t marker = c.MarkerItem(i);
        if (marker != 0 && Damaged(BattleField::ItemByUID(marker))) c.SetDestroyedTarget(i, 0);
        c.SetU16(career::kMarkerItems + 2 * i, 0);
    }
    int32_t counter = c.EventCounter();
    if (Damaged(BattleField::ItemByUID(kEndOfEventsItem))) counter = -1;
    counter = std::min(counter < kFewEvents ? counter + 2 : wrap::Add32(counter, 1), kMostEvents);
    c.SetI32(career::kEventCounter, counter);
    g_BattleField.EvaluateMissionEvents();
    g_BattleField.ScheduleMissionEvents();
    g_BattleField.ScheduleDamageEvents();
}

// The flight screens' flags and the special missions: morale and score.
void FlagEffects() {
    if (Flag(45)) AdjustSquadronMorale(kMoraleFlag);
    if (Flag(46)) AdjustSquadronMorale(-kMoraleFlag);
    if (Flag(47)) AdjustSquadronMorale(-kMoraleFlag);
    if (Flag(48)) AdjustSquadronMorale(kMoraleFlag);
    const uint16_t text = MissionText();
    if (TestResultFlag(Career(), ResultFlag::TargetDestroyed)) {
        if (text == kRescueText) {
            AddScore(4000);
            AdjustSquadronMorale(kMissionMorale);
        } else {
            AddScore(2000);
        }
    }
    if (TestResultFlag(Career(), ResultFlag::TargetLostToEnemy)) {
        AddScore(-2000);
        if (text == kDefenceText) AdjustSquadronMorale(-kMoraleFlag);
    } else if (text == kDefenceText) {
        AddScore(4000);
        AdjustSquadronMorale(kMissionMorale);
    }
}

// Whether the squadron hit anything this flight: an aircraft lost or
// lightly damaged by one of its own.
bool SquadronSuccess() {
    bool success = false;
    ForEachAircraft([&](Aircraft* a) {
        const Aircraft* h = Hitter(a);
        if (h != nullptr && InPlayerSquadron(h) && (Lost(a) || LightParts(a))) success = true;
    });
    return success;
}

int16_t WoundedFor(int32_t days) { return static_cast<int16_t>(kWoundedDays + days); }

// A pilot of the player's squadron after the flight: skill, morale, and
// killed or wounded by the damage the aircraft took.
void OwnAircraft(const Aircraft* a, bool success) {
    const int32_t s = PilotSlot(a);
    if (!ValidSlot(s)) return;
    const bool player = s == Career().PlayerSlot();
    PilotRecord pilot = Career().WorkingRoster(s);
    const uint32_t gain = SkillGain(a, s);
    pilot.SetSkill(static_cast<uint8_t>(std::min<uint32_t>(pilot.Skill() + gain, kMaxSkill)));
    pilot.SetMorale(a->morale);
    if (Lost(a)) {
        if (player) Raise(ResultFlag::PlayerKilled);
        else pilot.SetDays(kDead);
    } else if (HeavyParts(a)) {
        AdjustMorale(s, kHeavyMorale);
        if (player) Raise(ResultFlag::PlayerWounded);
        else pilot.SetDays(WoundedFor(g_Maths.Random() >> 14));
    } else if (LightParts(a)) {
        if (!player) pilot.SetDays(WoundedFor(g_Maths.Random() >> 15));
        AdjustMorale(s, kLightMorale);
    } else if (WasHit(a)) {
        AdjustMorale(s, kHitMorale);
        int32_t h = -1;
        const Aircraft* hitter = SquadronHitter(a, &h);
        if (hitter != nullptr && hitter->Side() == a->Side()) AdjustMorale(h, -2 * hitter->Skill());
    } else if (success) {
        AdjustMorale(s, kSuccessMorale);
    }
    if (MissionText() == kRaidText && s == 0 && WasHit(a)) Raise(ResultFlag::RaidEngaged);
}

// Any other aircraft after the flight; returns 1 for a kill of the squadron.
int32_t OtherAircraft(const Aircraft* a) {
    if (MissionText() == kRaidText && Lost(a)) Raise(ResultFlag::RaidLoss);
    int32_t h = -1;
    const Aircraft* hitter = SquadronHitter(a, &h);
    if (hitter == nullptr) return 0;
    if (Lost(a)) {
        PilotRecord pilot = Career().WorkingRoster(h);
        pilot.SetKillCount(wrap::S16(pilot.KillCount() + 1));
        AdjustMorale(h, 2 * hitter->Skill());
        if (h == Career().PlayerSlot()) AddScore(kKillScore);
        return 1;
    }
    AdjustMorale(h, HeavyParts(a) || LightParts(a) ? hitter->Skill() : hitter->Skill() / 4);
    return 0;
}

// The mission tallies, written here where the flight's outcome is known:
// each aircraft of the player's side outside the squadron (the machines it
// escorts or flies beside; the squadron's own when there are none) is one
// scored event, valued by what the flight cost it. A low sum over the count
// is the better grade.
int32_t Cost(const Aircraft* a) {
    if (Lost(a)) return kCostLost;
    if (HeavyParts(a)) return kCostHeavy;
    if (LightParts(a)) return kCostLight;
    return WasHit(a) ? kCostHit : kCostWhole;
}

void TallyMission() {
    int32_t count = 0, sum = 0, ownCount = 0, ownSum = 0;
    if (const Aircraft* p = Player()) {
        ForEachAircraft([&](Aircraft* a) {
            if (a->Side() != p->Side()) return;
            int32_t& n = InPlayerSquadron(a) ? ownCount : count;
            int32_t& total = InPlayerSquadron(a) ? ownSum : sum;
            ++n;
            total += Cost(a);
        });
    }
    if (count == 0) count = ownCount, sum = ownSum;
    Career().SetI32(career::kMissionTallies, count);
    Career().SetI32(career::kMissionTallies + 4, sum);
}

// Kills bring the next attacks nearer, never below 4.
void CountKills(int32_t kills) {
    const int32_t counter = Career().EventCounter();
    if (counter <= kFewEvents) return;
    Career().SetI32(career::kEventCounter, std::max(counter - kills / 2, kFewEvents));
}

// More pilots away (wounded) than the reserve holds: the losses are not
// replaced.
void PilotsAway() {
    CareerRecord& c = Career();
    int32_t away = 0;
    for (int s = 0; s < kRosterSlots; ++s)
        if (s != c.PlayerSlot() && c.WorkingRoster(s).Days() != 0) ++away;
    if (away > c.ReserveCount()) Raise(ResultFlag::LossesNotReplaced);
}

}  // namespace

int32_t PilotSlot(const Aircraft* a) {
    const int32_t flight = a->formationPosition & 31, place = a->formationPosition >> 5;
    const int32_t slot = flight * Career().FlightPlan().PilotsPerFlight() + place;
    return ValidSlot(slot) && flight < kFlights ? slot : -1;
}

void AdjustMorale(int32_t slot, int32_t delta) {
    if (!ValidSlot(slot)) return;
    PilotRecord pilot = Career().WorkingRoster(slot);
    pilot.SetMorale(static_cast<int16_t>(std::clamp(pilot.Morale() + delta, 0, kMaxMorale)));
}

void AdjustSquadronMorale(int32_t delta) {
    CareerRecord& c = Career();
    const int32_t perFlight = c.WorkingFlightPlan().PilotsPerFlight();
    for (int f = 0; f < kFlights; ++f)
        for (int p = 0; p < c.FlightPlan().FlightCount(f); ++p) AdjustMorale(f * perFlight + p, delta);
}

// A sum of 65536 or more saturates at 0xFFFE (65535 itself stays); a
// penalty larger than the score leaves 0 rather than wrapping round.
void AddScore(int32_t points) {
    const int32_t score = Career().Score() + points;
    const int32_t kept = score > kLargestScore ? kTopScore : std::max(score, 0);
    Career().SetU16(career::kScore, static_cast<uint16_t>(kept));
}

uint32_t SkillGain(const Aircraft* a, int32_t slot) {
    const uint8_t skill = Career().WorkingRoster(slot).Skill();
    if (skill >= kMaxSkill) return 0;
    const uint64_t product = uint64_t{static_cast<uint32_t>(kMaxSkill - skill)} * a->morale * g_Maths.Random();
    return static_cast<uint32_t>(product / kGainDivisor);
}

int32_t EvaluateMission() {
    RaidTargets();
    ModeThreeEvents();
    if (const Aircraft* p = Player(); p != nullptr && p->reference != kUnresolvedLink && Damaged(p->reference))
        Raise(ResultFlag::LinkedItemDamaged);
    FlagEffects();
    const bool success = SquadronSuccess();
    int32_t kills = 0;
    ForEachAircraft([&](Aircraft* a) {
        if (InPlayerSquadron(a)) OwnAircraft(a, success);
        else kills += OtherAircraft(a);
    });
    TallyMission();
    CountKills(kills);
    PilotsAway();
    for (int f : {0, 1, 2, 40, 50, 51, 52}) {
        if (!Flag(f)) continue;
        const int32_t previous = Flag(43) ? 1 : 0;
        Raise(ResultFlag::CareerOver);
        return previous;
    }
    return 0;
}
