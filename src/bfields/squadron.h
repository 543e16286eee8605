// The squadron of a campaign career after a flight: the morale average,
// the dead and wounded taken out of the roster with replacements from the
// reserve, the wounded healing between missions, transfers by morale and
// promotion by score. Everything works on the live career record and tells
// what happened through result and event flags and a few pilot ids that the
// news texts show.
#pragma once
#include <cstdint>

#include "general/maths.h"

namespace squadron {
inline constexpr int16_t kDead = -1;          // days word of a dead pilot, or a free record
inline constexpr int kRanks = 5;
// Score at which each rank (0-4) is left; rank 4 is final.
inline constexpr uint16_t kRankThreshold[kRanks] = {5000, 8000, 12000, 18000, 65535};
inline constexpr int kHighestRank = kRanks - 1;
// From this rank on the squadron loses pilots.
inline constexpr int kLossRank = 3;
inline constexpr int kNoviceKills = 5;        // fewer kills: a novice; an ace has at least this
// The pilot who falls on the day of the spring offensive.
inline constexpr uint16_t kDoomedPilot = 725;
inline constexpr int32_t kDoomDate = 547344000;   // 7 May 1918
inline constexpr int kReservesLow = 3;
inline constexpr int kReservesFew = 7;
// Morale averages that set the morale flags.
inline constexpr int32_t kMoraleHigh = 240;
inline constexpr int32_t kMoraleGood = 180;
inline constexpr int32_t kMoraleLow = 80;
inline constexpr int32_t kTrainingCeiling = 3000;
}  // namespace squadron

// A rank as the tables by rank read it: anything above 4 (only a saved game
// holds one) counts as 4.
int RankIndex(uint8_t rank);

void SquadronMorale();
void ProcessCasualties();
void AddToWoundedList(int16_t slot);
void AddToDeadList(int16_t slot);
void ReplaceFromReserve(int16_t slot);
void PromoteIntoFallenSlot(int16_t& slot);
void TakeFallenSlot(int16_t& slot);
void RecoverWounded(int32_t elapsed);
void ReturnFromWoundedList(int16_t index);
void PersonnelChanges();
void TransferIn();
void TransferOut();
void PromoteByScore();
void AdjustScoreByResult();
int32_t NextStepMissionDate();
