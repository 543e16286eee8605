// The career's result flags and event flags: what happened in the last
// flight and what the player is told before the next. Both sets are bits
// of the career record (the result-flag words at 2667, the event-flag word
// at 2675), so they travel in saved games and their indexes never change.
#pragma once
#include <cstdint>

class CareerRecord;

enum class ResultFlag : int {
    LinkedItemDamaged = 0,
    PlayerKilled = 1,
    LossesNotReplaced = 2,
    PlayerWounded = 3,
    ReservesBelowThree = 4,
    ReservesBelowSeven = 5,
    VeteranKilled = 6,
    FortySevenKills = 7,
    NoviceKilled = 8,
    PilotWounded = 9,
    MoraleUpTo240 = 10,
    MoraleUpTo180 = 11,
    MoraleDownTo80 = 12,
    MoraleDownToZero = 13,
    MissionBest = 14,
    SquadronIdle = 15,
    SquadronSuccess = 16,
    SecondRankReached = 17,
    ThirdRankReached = 18,
    GradeFailed = 19,
    GradeMinus100 = 20,
    GradeEndTen = 21,
    GradeEndEleven = 22,
    RatioBand1 = 23,
    RatioBand2 = 24,
    RatioBand3 = 25,
    RatioBand4 = 26,
    EndReasonTwo = 27,
    EndReasonFour = 28,
    EndReasonThree = 29,
    CleanEndA = 30,
    CleanEndB = 31,
    AprilMissionLow = 32,
    AprilMissionHigh = 33,
    TargetsAllDestroyed = 34,
    TargetsSurvived = 35,
    EndReasonFifteen = 36,
    EndReasonFourteen = 37,
    SpecialTypeOther = 38,
    SpecialTypeFourteen = 39,
    EventTargetsMet = 40,
    EventItemsDamaged = 41,
    EventTypeIntact = 42,
    CareerOver = 43,
    Spare44 = 44,
    Spare45 = 45,
    Spare46 = 46,
    Spare47 = 47,
    Spare48 = 48,
    TotalsContestA = 49,
    TotalsContestB = 50,
    RaidEngaged = 51,
    RaidLoss = 52,
    Spare53 = 53,
    TargetLostToEnemy = 54,
    TargetDestroyed = 55,
};

// Each event flag becomes the news page of its kind.
enum class EventFlag : int {
    PilotReturned = 1,
    PilotTransferredIn = 2,
    AceTransferredOut = 3,
    MissionNotice = 4,
    Promotion = 5,
    LeaderKilled = 6,
    PlayerTookCommand = 7,
    LeaderWounded = 8,
    TrainingPassed = 9,
    TrainingFailed = 10,
    CampaignNearEnd = 11,
    SpringOffensive = 12,
    MayTallyMet = 13,
    MayTallyShort = 14,
    JuneTallyMet = 15,
    JuneTallyShort = 16,
    OctoberTallyMet = 17,
    OctoberTallyShort = 18,
    MarchTallyMet = 19,
    MarchTallyShort = 20,
    LateMarchTallyMet = 21,
    LateMarchTallyShort = 22,
    AprilTallyMet = 23,
    AprilTallyShort = 24,
    TrainingBest = 28,
};

inline constexpr int kResultFlagBound = 56;   // the index check's bound: 0-55 are flags
inline constexpr int kLastEventFlag = 29;
inline constexpr int kResultFlagBytes = 8;
inline constexpr int kEventFlagBytes = 4;

// Bits of a set of 32-bit words stored little-endian: flag n is bit n & 31
// of word n >> 5.
namespace BitField {
void Set(uint8_t* set, int index);
void Clear(uint8_t* set, int index);
bool Test(const uint8_t* set, int index);
}  // namespace BitField

// The index check before each access: an index outside low..maximum ends
// in the fatal report, so no bit outside the set is ever touched.
void CheckBitFieldIndex(int index, int low, int maximum);

void SetResultFlag(CareerRecord& r, ResultFlag f);
void ClearResultFlag(CareerRecord& r, ResultFlag f);
bool TestResultFlag(const CareerRecord& r, ResultFlag f);
// By number, as saved data and tables name them.
void SetResultFlag(CareerRecord& r, int index);
bool TestResultFlag(const CareerRecord& r, int index);
bool AnyResultFlag(const CareerRecord& r);
void ClearResultFlags(CareerRecord& r);

void SetEventFlag(CareerRecord& r, EventFlag f);
void ClearEventFlag(CareerRecord& r, EventFlag f);
bool TestEventFlag(const CareerRecord& r, EventFlag f);
void SetEventFlag(CareerRecord& r, int index);
bool TestEventFlag(const CareerRecord& r, int index);
void ClearEventFlags(CareerRecord& r);
// Both sets, as the flight sheet and the result-reset sheet clear them.
void ClearCareerFlags(CareerRecord& r);

// Event-flag paging: the next set flag above `from` (up to 29) and the
// previous below it (down to 0); -1 when there is none.
int NextEventFlag(const CareerRecord& r, int from);
int PreviousEventFlag(const CareerRecord& r, int from);

inline constexpr char kFlagsLocation[] = "C:ui\\flags.cpp";
inline constexpr int kFlagIndexLine = 27;
