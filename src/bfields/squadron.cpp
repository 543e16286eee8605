// The squadron's changes after a flight and between missions.
#include "bfields/squadron.h"

#include <algorithm>
#include <cstring>

#include "bfields/career.h"
#include "bfields/flags.h"

namespace {
using namespace squadron;

// Every step below reads and writes the live career record, g_Career.live.
CareerRecord& Career() { return g_Career.live; }

// A PilotRecord passed by value still writes through Data() into the record, and memmove lets the
// two ranges overlap.
void CopyPilot(PilotRecord to, PilotRecord from) {
    std::memmove(to.Data(), from.Data(), static_cast<size_t>(kPilotBytes));
}

void SwapPilots(PilotRecord a, PilotRecord b) {
    uint8_t kept[kPilotBytes];
    std::memcpy(kept, a.Data(), sizeof kept);
    std::memmove(a.Data(), b.Data(), sizeof kept);
    std::memcpy(b.Data(), kept, sizeof kept);
}

// Pilots per flight in the career's flight plan. Each of the four groups is this many roster
// slots.
int16_t GroupSize() { return Career().FlightPlan().PilotsPerFlight(); }

// The slots of the four groups, never more than the roster holds.
int SquadronSlots() { return std::clamp(4 * static_cast<int>(GroupSize()), 0, kRosterSlots); }

void SetReserveCount(int16_t n) { Career().SetI16(career::kReserveCount, n); }
void SetTransferCount(int16_t n) { Career().SetI16(career::kTransferCount, n); }

// The date of the mission just flown; a career without a current mission
// takes its own mission date.
int32_t MissionDateNow() {
    const MissionEntry* m = Career().CurrentMission();
    return m != nullptr ? m->date : Career().MissionDate();
}

// A wounded slot is free when its days word is kDead, while a dead slot is taken when it is kDead.
// RecoverWounded and ReturnFromWoundedList keep the wounded list packed from index 0.
bool WoundedOccupied(int i) { return Career().Wounded(i).Days() != kDead; }
bool DeadOccupied(int i) { return Career().Dead(i).Days() == kDead; }

int FirstFreeWounded() {
    for (int i = 0; i < kListPilots; ++i)
        if (!WoundedOccupied(i)) return i;
    return -1;
}

int FirstFreeDead() {
    for (int i = 0; i < kListPilots; ++i)
        if (!DeadOccupied(i)) return i;
    return -1;
}

// The dead longest in the list leaves it; the others move up one.
int MakeRoomInDeadList() {
    CareerRecord& c = Career();
    // Index 0 is overwritten first, so the shift discards it and frees the last index for the
    // caller to fill.
    for (int i = 0; i + 1 < kListPilots; ++i) CopyPilot(c.Dead(i), c.Dead(i + 1));
    return kListPilots - 1;
}

// The caller must ensure at least one slot, since the sum is divided by the count. For example,
// twelve slots with morale summing to 2160 average 180.
int32_t AverageMorale(bool working) {
    const int n = SquadronSlots();
    int32_t sum = 0;
    for (int s = 0; s < n; ++s) sum += (working ? Career().WorkingRoster(s) : Career().Roster(s)).Morale();
    return sum / n;
}

// From the last slot of the four groups down: the first pilot other than
// the player whose kill count is below five (novice) or at least five.
int FindPilot(bool novice) {
    CareerRecord& c = Career();
    for (int s = SquadronSlots() - 1; s >= 0; --s) {
        if (s == c.PlayerSlot()) continue;
        if ((c.Roster(s).KillCount() < kNoviceKills) == novice) return s;
    }
    // -1 when no slot but the player's is of the wanted kind, or when there are no slots.
    return -1;
}

// The order matters. The casualty is copied into its list before TakeFallenSlot may overwrite slot
// s with the player. The promotion then leaves the player's former slot in s, and that is the slot
// the reserve fills.
void HandleCasualty(int16_t& s, bool dead) {
    CareerRecord& c = Career();
    if (dead) {
        AddToDeadList(s);
        // The kill count is read from the copy just placed at LastDeadIndex.
        SetResultFlag(c, c.Dead(c.LastDeadIndex()).KillCount() < kNoviceKills ? ResultFlag::NoviceKilled
                                                                              : ResultFlag::VeteranKilled);
        PromoteIntoFallenSlot(s);
    } else {
        AddToWoundedList(s);
        PromoteIntoFallenSlot(s);
        SetResultFlag(c, ResultFlag::PilotWounded);
    }
    ReplaceFromReserve(s);
}

// Game mode 1: the score held to the calendar of the campaign.
struct ScoreGate {
    bool atLeast;       // the test is S >= limit (else S < limit)
    uint16_t limit;
    bool before;        // the date test is D < date (else D >= date)
    int32_t date;
    uint16_t score;
};
// The gates run in order, and each sees the score the earlier ones left, so they cascade. Before a
// gate's date, a score already at its limit drops 750 below it. From the date on, a score short of
// the limit is raised to it. For example, 4900 on a date between the fourth and sixth gate dates
// becomes 5000, then 8000.
constexpr ScoreGate kMode1Gates[] = {
    {true, 5000, true, 546134400, 4250},     // 23 April 1918
    {false, 5000, false, 548208000, 5000},   // 17 May 1918
    {true, 8000, true, 548467200, 7250},     // 20 May 1918
    {false, 8000, false, 550454400, 8000},   // 12 June 1918
    {true, 12000, true, 551491200, 11250},   // 24 June 1918
    {false, 12000, false, 558576000, 12000}, // 14 September 1918
    {true, 18000, true, 559612800, 17250},   // 26 September 1918
    {false, 18000, false, 560822400, 18000}, // 10 October 1918
};

// Game mode 2: the least score on the days of the training's tests.
struct ScoreFloor {
    int32_t date;
    uint16_t score;
};
// The floors equal the thresholds of ranks 0 to 2, so a score raised to one meets that rank's
// promotion.
constexpr ScoreFloor kMode2Floors[] = {{542332800, 5000}, {543542400, 8000}, {544320000, 12000}};

// Game mode 2's training marks: the first result flag set changes the score.
struct ScoreChange {
    int flag;
    int32_t change;
};
// When several flags are set, table order decides the change: 26 is tested before 25, and 23 after
// 24.
constexpr ScoreChange kScoreChanges[] = {{19, -300}, {20, -100}, {21, 100},  {22, 500},   {26, -1000}, {25, 1000},
                                         {24, 1500}, {23, 3000}, {27, -1000}, {28, 1000}, {29, 3000}};

// Mode 2 raises the score only on a floor's exact date. Mode 1 runs every gate. Other modes return
// the score unchanged. For example, in mode 2 a score of 7000 on the second floor's date gives
// 8000.
int32_t GateScore(int32_t s, int32_t d) {
    if (g_GameMode == 2) {
        for (const ScoreFloor& f : kMode2Floors)
            if (d == f.date && s < f.score) s = f.score;
    }
    if (g_GameMode == 1) {
        for (const ScoreGate& g : kMode1Gates) {
            const bool scoreTest = g.atLeast ? s >= g.limit : s < g.limit;
            const bool dateTest = g.before ? d < g.date : d >= g.date;
            if (scoreTest && dateTest) s = g.score;
        }
    }
    return s;
}
}  // namespace

int RankIndex(uint8_t rank) { return std::min<int>(rank, kHighestRank); }

void SquadronMorale() {
    CareerRecord& c = Career();
    // No groups: nothing to average, the morale stays.
    if (SquadronSlots() == 0) return;
    const int32_t a = AverageMorale(true);
    const int32_t b = AverageMorale(false);
    // Each flag marks a crossing: the working roster's average reaches a level the roster's
    // average was not at. Only the working average is stored.
    if (a >= kMoraleHigh && b < kMoraleHigh) SetResultFlag(c, ResultFlag::MoraleUpTo240);
    if (a >= kMoraleGood && b < kMoraleGood) SetResultFlag(c, ResultFlag::MoraleUpTo180);
    if (a <= kMoraleLow && b > kMoraleLow) SetResultFlag(c, ResultFlag::MoraleDownTo80);
    if (a <= 0 && b > 0) SetResultFlag(c, ResultFlag::MoraleDownToZero);
    c.SetI16(career::kSquadronMorale, static_cast<int16_t>(a));
}

void ProcessCasualties() {
    CareerRecord& c = Career();
    // Below kLossRank every pilot's days are zeroed, so the loop finds no casualty. The doomed
    // pilot is marked after this, whatever the rank.
    if (c.Rank() < kLossRank)
        for (int s = 0; s < kRosterSlots; ++s) c.Roster(s).SetDays(0);
    if (MissionDateNow() >= kDoomDate)
        for (int s = 0; s < kRosterSlots; ++s)
            if (c.Roster(s).Name() == kDoomedPilot) c.Roster(s).SetDays(kDead);
    // The reserve count before any replacement, kept for the crossing flags at the end.
    const int16_t r0 = c.ReserveCount();
    // s is passed by reference. When the player takes the fallen slot, HandleCasualty leaves the
    // player's former slot in s, and the loop goes on from there.
    for (int16_t s = 0; s < kRosterSlots; ++s) {
        if (s == c.PlayerSlot()) continue;
        const int16_t days = c.Roster(s).Days();
        // Only kDead (killed) or a positive days word (wounded) counts as a casualty. Zero and
        // other negative values count as fit.
        if (days != kDead && days <= 0) continue;
        // Nobody left to take his place: he stays, fit, as at the low ranks.
        if (c.ReserveCount() <= 0) {
            c.Roster(s).SetDays(0);
            continue;
        }
        HandleCasualty(s, days == kDead);
    }
    const int16_t r = c.ReserveCount();
    if (r < kReservesLow && r0 >= kReservesLow) SetResultFlag(c, ResultFlag::ReservesBelowThree);
    if (r < kReservesFew && r0 >= kReservesFew) SetResultFlag(c, ResultFlag::ReservesBelowSeven);
}

void AddToWoundedList(int16_t slot) {
    CareerRecord& c = Career();
    int i = FirstFreeWounded();
    if (i < 0) {
        // A full list: the longest wounded goes back to the reserve early.
        ReturnFromWoundedList(0);
        // The removal packs the list, leaving its last index free.
        i = FirstFreeWounded();
    }
    // The roster record is copied with its days word. The roster slot itself stays for the caller
    // to refill.
    CopyPilot(c.Wounded(i), c.Roster(slot));
}

void AddToDeadList(int16_t slot) {
    CareerRecord& c = Career();
    int i = FirstFreeDead();
    if (i < 0) i = MakeRoomInDeadList();
    CopyPilot(c.Dead(i), c.Roster(slot));
    c.Dead(i).SetDays(kDead);
    // Lets HandleCasualty read the new entry at whatever index it took.
    c.SetI16(career::kLastDeadIndex, static_cast<int16_t>(i));
}

// The reserve pool is a stack whose top is at ReserveCount - 1, and the taken record is marked
// kDead as free. With an empty reserve, the slot keeps the casualty's record.
void ReplaceFromReserve(int16_t slot) {
    CareerRecord& c = Career();
    const int16_t n = c.ReserveCount();
    if (n <= 0) return;
    SetReserveCount(static_cast<int16_t>(n - 1));
    CopyPilot(c.Roster(slot), c.ReservePool(n - 1));
    c.ReservePool(n - 1).SetDays(kDead);
}

void PromoteIntoFallenSlot(int16_t& slot) {
    CareerRecord& c = Career();
    const int16_t g = GroupSize();
    // Computed with the slot as passed, before any take. A group size of 0 means there is no
    // group.
    const bool sameGroup = g > 0 && slot / g == c.PlayerSlot() / g;
    // A take here leaves the player's former slot in slot, and the position tests below then use
    // it.
    if (slot == 0 && c.Rank() < 3) TakeFallenSlot(slot);
    if (!sameGroup) return;
    const int position = slot % g;
    // At rank 0 the player takes position g/2 or 0 of his own group, and at rank 1 only position
    // 0. For example, g=4 makes those positions 2 and 0.
    if (c.Rank() < 1 && position == g / 2) TakeFallenSlot(slot);
    else if (c.Rank() < 2 && position == 0) TakeFallenSlot(slot);
}

void TakeFallenSlot(int16_t& slot) {
    CareerRecord& c = Career();
    // The fallen slot still holds the casualty's days here, because the callers copy it to a list
    // first.
    SetEventFlag(c, c.Roster(slot).Days() == kDead ? EventFlag::LeaderKilled : EventFlag::LeaderWounded);
    SetEventFlag(c, EventFlag::PlayerTookCommand);
    const int16_t former = c.PlayerSlot();
    // The former slot keeps a copy of the player until the caller's replacement fills it.
    CopyPilot(c.Roster(slot), c.Roster(former));
    // The home slot follows the player, so the next report keeps him here.
    c.SetI16(career::kPlayerSlot, slot);
    c.SetI16(career::kHomeSlot, slot);
    slot = former;
    // The callers take only below rank 3, so this gives at most 3.
    c.SetU8(career::kPlayerRank, static_cast<uint8_t>(c.Rank() + 1));
}

void RecoverWounded(int32_t elapsed) {
    CareerRecord& c = Career();
    // At least one day, also for a mission dated before the last one.
    const int32_t d = std::max<int32_t>(elapsed / kSecondsPerDay, 1);
    int i = 0;
    // The walk stops at the first free slot. i does not advance after a return, because the
    // packing moves the next pilot into i. With d=3, a pilot at 2 days returns to the reserve, and
    // one at 5 stays with 2.
    while (i < kListPilots && WoundedOccupied(i)) {
        const int32_t left = c.Wounded(i).Days() - d;
        c.Wounded(i).SetDays(static_cast<int16_t>(std::max<int32_t>(left, 0)));
        if (left > 0) ++i;
        else ReturnFromWoundedList(static_cast<int16_t>(i));
    }
    // A free index 0 means the list is empty.
    if (!WoundedOccupied(0)) ClearResultFlag(c, ResultFlag::PilotWounded);
}

void ReturnFromWoundedList(int16_t index) {
    CareerRecord& c = Career();
    int16_t n = c.ReserveCount();
    // With the pool full or the count negative, the pilot is not kept but still leaves the list.
    if (n >= 0 && n < kReservePool) {
        CopyPilot(c.ReservePool(n), c.Wounded(index));
        c.ReservePool(n).SetDays(0);
        SetReserveCount(++n);
    }
    c.Wounded(index).SetDays(kDead);
    // Moves the freed record past the occupied ones after it, keeping the list packed.
    for (int j = index; j + 1 < kListPilots && WoundedOccupied(j + 1); ++j) SwapPilots(c.Wounded(j), c.Wounded(j + 1));
    if (n <= 0) return;
    // The reserve's top record, which is the pilot just returned when there was room. The event is
    // set only when this name differs from the last one recorded.
    const auto top = static_cast<int16_t>(c.ReservePool(n - 1).Name());
    if (top == c.LastReturnedId()) return;
    c.SetI16(career::kLastReturnedId, top);
    SetEventFlag(c, EventFlag::PilotReturned);
}

void PersonnelChanges() {
    CareerRecord& c = Career();
    // The counter rises on each call and returns to 0 whenever a transfer condition holds, even if
    // no pilot moves. For example, morale 190 with a stored counter of 6 gives 7, which is more
    // than 6, so a transfer in.
    auto f = static_cast<int16_t>(c.TransferCounter() + 1);
    const int16_t m = c.SquadronMorale();
    if (m >= 240 || (m >= 200 && f > 3) || (m >= 180 && f > 6)) {
        TransferIn();
        f = 0;
    }
    // This test and the one above never both hold, since their morale ranges do not meet.
    if (m < 40 || (m < 80 && f > 3)) {
        TransferOut();
        f = 0;
    }
    c.SetI16(career::kTransferCounter, f);
}

void TransferIn() {
    CareerRecord& c = Career();
    const int16_t t = c.TransferCount();
    if (t <= 0) return;
    const int s = FindPilot(true);
    if (s < 0) return;
    const int16_t r = c.ReserveCount();
    // With the reserve full, the novice's record is not kept, because it is overwritten below.
    if (r >= 0 && r < kReservePool) {
        CopyPilot(c.ReservePool(r), c.Roster(s));
        SetReserveCount(static_cast<int16_t>(r + 1));
    }
    SetTransferCount(static_cast<int16_t>(t - 1));
    // The transfer pool is also a stack: its top record is taken and marked free.
    CopyPilot(c.Roster(s), c.TransferPool(t - 1));
    c.TransferPool(t - 1).SetDays(kDead);
    c.SetI16(career::kChangedPilotId, static_cast<int16_t>(c.Roster(s).Name()));
    SetEventFlag(c, EventFlag::PilotTransferredIn);
}

void TransferOut() {
    CareerRecord& c = Career();
    const int16_t r = c.ReserveCount();
    // Nobody in reserve to take his place: the ace stays.
    if (r <= 0) return;
    const int s = FindPilot(false);
    if (s < 0) return;
    SetReserveCount(static_cast<int16_t>(r - 1));
    // The ace's record is overwritten and kept nowhere.
    CopyPilot(c.Roster(s), c.ReservePool(r - 1));
    c.ReservePool(r - 1).SetDays(kDead);
    c.SetI16(career::kChangedPilotId, static_cast<int16_t>(c.Roster(s).Name()));
    SetEventFlag(c, EventFlag::AceTransferredOut);
}

void PromoteByScore() {
    CareerRecord& c = Career();
    // In modes 1 and 2 the score may first be raised to a threshold or held below one.
    int32_t s = GateScore(c.Score(), MissionDateNow());
    // At rank 4 or above the threshold is 65535.
    const uint16_t threshold = kRankThreshold[RankIndex(c.Rank())];
    if (s >= threshold) {
        const auto rank = static_cast<uint8_t>(c.Rank() + 1);
        c.SetU8(career::kPlayerRank, rank);
        // The score is cut to the threshold just passed, and only one rank is gained per call. For
        // example, 5300 at rank 0 stores 5000 at rank 1.
        s = threshold;
        SetEventFlag(c, EventFlag::Promotion);
        if (g_GameMode == 1 && rank == 2) SetResultFlag(c, ResultFlag::SecondRankReached);
        if (g_GameMode == 1 && rank == 3) SetResultFlag(c, ResultFlag::ThirdRankReached);
        if (rank >= 1 && rank <= 3) {
            // Ranks 1 to 3 move the player to slot 0, swapping him with the pilot there.
            SwapPilots(c.Roster(0), c.Roster(c.PlayerSlot()));
            c.SetI16(career::kPlayerSlot, 0);
            c.SetI16(career::kHomeSlot, 0);
        }
    }
    // The gated score is stored even when there is no promotion.
    c.SetU16(career::kScore, static_cast<uint16_t>(s));
}

void AdjustScoreByResult() {
    CareerRecord& c = Career();
    int32_t change = 0;
    for (const ScoreChange& k : kScoreChanges) {
        if (TestResultFlag(c, k.flag)) {
            change = k.change;
            break;
        }
    }
    // For example, 2500 with a +1000 change stores 3000, the ceiling. A result below 0 stores 0.
    c.SetU16(career::kScore, static_cast<uint16_t>(std::clamp<int32_t>(c.Score() + change, 0, kTrainingCeiling)));
}

int32_t NextStepMissionDate() {
    const CareerRecord& c = Career();
    const int mode = g_GameMode;
    // The counter itself is not advanced here.
    const auto next = static_cast<int16_t>(c.CampaignCounter() + 1);
    // Mode 0 also picks by the career's variant, and modes 1 up to kCampaignModes - 1 use variant
    // 0. Any other mode keeps the current mission date.
    if (mode == 0) return MissionFor(0, next, c.MissionVariant()).date;
    if (mode >= 1 && mode < kCampaignModes) return MissionFor(mode, next, 0).date;
    return c.MissionDate();
}
