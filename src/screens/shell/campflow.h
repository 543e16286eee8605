// The campaign flow: what follows the combat report's continue. It decides
// whether the career or the campaign has ended, advances the campaign by
// one mission (personnel changes, promotion, the next mission with the
// rules tied to its date, recovery of the wounded, ageing of the damaged
// world) and switches the root to the screen that follows.
#pragma once
#include <cstdint>

#include "ui/forms.h"

class CareerRecord;
class CombatReportSheet;

namespace campflow {
// The step at which a campaign's last news is told; none in game mode 3.
inline constexpr int16_t kNoNearEnd = -1;
inline constexpr int16_t kNearEndStep[4] = {19, 19, 13, kNoNearEnd};
// Game mode 2's training: the score compared at its last step.
inline constexpr int16_t kTrainingStep = 3;
inline constexpr uint16_t kTrainingPass = 3000;
// Game mode 3's fixed variant and bases.
inline constexpr int16_t kMode3Variant = 1;
inline constexpr uint16_t kMode3Base = 2994;
inline constexpr uint16_t kMode3Home = 2577;
inline constexpr int16_t kMode2FirstStep = 1;   // the aircraft type starts over at 0
}  // namespace campflow

enum class FlowPath { Losses, News, Quiet };

// The way the flow goes after this report, from the result flags as they
// stand.
FlowPath ChooseFlowPath(const CareerRecord& career);
// The advance itself, the same on every path.
void AdvanceCampaign();
// The whole flow: tests, advance and the factory of the next root.
SheetFactory CampaignFlow();
// The combat report's continue: the flow, then the switch.
void RunCampaignFlow(CombatReportSheet* report);
// Whether a career of a campaign (game mode 0-3) holds the battlefield area
// file at the step: its default record's, or the one the rules tied to the
// date of a mission it advanced to gave (in game mode 0 by any of each
// step's choices).
bool CampaignHoldsArea(int mode, int16_t step, uint16_t area);

// The sheets for a career that is over and a campaign that has ended. They
// are the title sheet until those sheets exist.
extern SheetFactory g_MissionOutcomeSheet;
extern SheetFactory g_CampaignEndSheet;
