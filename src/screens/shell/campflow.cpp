// The campaign flow after the combat report.
#include "screens/shell/campflow.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "H/bytes.h"
#include "H/wrap.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/missions.h"
#include "bfields/savegame.h"
#include "bfields/squadron.h"
#include "general/main.h"
#include "general/maths.h"
#include "screens/reports/c_report.h"
#include "screens/reports/campend.h"
#include "screens/reports/carevent.h"
#include "screens/reports/outcome.h"
#include "screens/reports/summary.h"
#include "screens/shell/flowtabs.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "screens/shell/video.h"

// These factories are variables, so CampaignFlow returns whatever is stored in them when a career
// ends or a campaign reaches its end step.
SheetFactory g_MissionOutcomeSheet = NewMissionOutcomeSheet;
SheetFactory g_CampaignEndSheet = NewCampaignEndSheet;

namespace {
using namespace campflow;

CareerRecord& Career() { return g_Career.live; }

// Kills reads the kill count of the roster entry in the player's current slot, and Tally rules
// compare it.
int16_t Kills(CareerRecord& c) { return c.Roster(c.PlayerSlot()).KillCount(); }

// Game mode 2's mission of 25 April: the choice is kept in the result
// flags and the career's battlefield word, never in the shared table entry.
void AprilChoice(CareerRecord& c, int32_t highScore) {
    // The rule's first value is the threshold. A score strictly below it picks the low flag and
    // low battlefield. With a threshold of 50, a score of 49 goes low and a score of 50 goes high.
    const bool low = c.Score() < highScore;
    SetResultFlag(c, low ? ResultFlag::AprilMissionLow : ResultFlag::AprilMissionHigh);
    c.SetU16(career::kBattlefieldFile, low ? uigen::kAprilLowBattlefield : uigen::kAprilHighBattlefield);
}

// The meaning of a, b and c depends on the action. For Tally, with a = 5, a player with 5 kills
// gets flag b and one with 4 kills gets flag c.
void Apply(CareerRecord& c, const DatedRule& r) {
    switch (r.action) {
    case DatedAction::Event: SetEventFlag(c, r.a); break;
    case DatedAction::Tally: SetEventFlag(c, Kills(c) >= r.a ? r.b : r.c); break;
    case DatedAction::Variant: c.SetI16(career::kMissionVariant, static_cast<int16_t>(r.a)); break;
    case DatedAction::Bases:
        c.SetU16(career::kBaseUid, static_cast<uint16_t>(r.a));
        c.SetU16(career::kHomePoint, static_cast<uint16_t>(r.b));
        break;
    case DatedAction::Battlefield: c.SetU16(career::kAreaFile, static_cast<uint16_t>(r.a)); break;
    case DatedAction::Aircraft: c.FlightPlan().SetAircraftType(static_cast<uint8_t>(r.a)); break;
    case DatedAction::AprilChoice: AprilChoice(c, r.a); break;
    }
}

bool RuleHolds(const DatedRule& r, int mode, int32_t date) {
    // The mode must match. A fromDate rule holds on its date and every later date; any other rule
    // holds only on that exact date.
    return r.mode == mode && (r.fromDate ? date >= r.date : date == r.date);
}

void ApplyDatedRules(CareerRecord& c, int mode) {
    const int32_t date = c.CurrentMission()->date;
    // Every matching rule is applied in table order, so when two rules write the same career
    // field, the later one wins.
    for (int i = 0; i < g_DatedRuleCount; ++i)
        if (RuleHolds(g_DatedRules[i], mode, date)) Apply(c, g_DatedRules[i]);
}

// The area file the rules of a mission's date give; 0 for none.
uint16_t AreaGiven(int mode, int32_t date) {
    // Keeping the last matching Battlefield rule mirrors ApplyDatedRules, where the later rule's
    // area overwrites the earlier one. The result is 0 when no rule matches.
    uint16_t area = 0;
    for (int i = 0; i < g_DatedRuleCount; ++i) {
        const DatedRule& r = g_DatedRules[i];
        if (r.action == DatedAction::Battlefield && RuleHolds(r, mode, date)) area = static_cast<uint16_t>(r.a);
    }
    return area;
}

void Mode2Training(CareerRecord& c, int16_t counter) {
    // The aircraft type resets on the first step, the score is adjusted on every step up to the
    // training step, and the training step itself sets the pass or fail flag.
    if (counter == kMode2FirstStep) c.FlightPlan().SetAircraftType(0);
    if (counter <= kTrainingStep) AdjustScoreByResult();
    if (counter == kTrainingStep)
        SetEventFlag(c, c.Score() >= kTrainingPass ? EventFlag::TrainingPassed : EventFlag::TrainingFailed);
}

// The advance to the next mission of the game mode's table.
void NextMission(CareerRecord& c, int mode, int16_t counter) {
    if (mode == 2) Mode2Training(c, counter);
    // The variant is written before SetMission because CampaignMission picks the table entry by
    // MissionVariant.
    if (mode == 3) {
        c.SetI16(career::kMissionVariant, kMode3Variant);
        c.SetU16(career::kBaseUid, kMode3Base);
        c.SetU16(career::kHomePoint, kMode3Home);
    }
    // The dated rules need the new mission's date, and DrawStartSet then sees the fields those
    // rules changed.
    CareerRecord::SetMission(c, &CampaignMission(mode, counter, c.MissionVariant()));
    if (mode == 1) c.SetProposedMission(c.CurrentMission());
    ApplyDatedRules(c, mode);
    DrawStartSet(c, *c.CurrentMission());
}

// Only Destination's default branch reads this table, indexed by mode.
constexpr SheetFactory kContinue[kCampaignModes] = {ContinueCampaignMode0, ContinueCampaignMode1,
                                                    ContinueCampaignMode2, ContinueCampaignMode3};

SheetFactory Destination(int mode, FlowPath path) {
    const bool anyFlag = AnyResultFlag(Career());
    // The Losses path leads to the summary in every mode, before any per-mode choice.
    if (path == FlowPath::Losses) return NewCampaignSummarySheet;
    switch (mode) {
    case 0: return path == FlowPath::News ? NewCareerEventSheet : ContinueCampaignMode0;
    case 1:
        if (path == FlowPath::News) return NewCareerEventSheet;
        return anyFlag ? CampaignNewsMode1 : ContinueCampaignMode1;
    case 2: return path == FlowPath::News || anyFlag ? CampaignNewsMode2 : ContinueCampaignMode2;
    default: return path == FlowPath::News ? CampaignNewsMode3 : kContinue[mode];
    }
}
}  // namespace

FlowPath ChooseFlowPath(const CareerRecord& c) {
    const bool lost = TestResultFlag(c, ResultFlag::PilotWounded) || TestResultFlag(c, ResultFlag::NoviceKilled);
    const bool reservesLow =
        TestResultFlag(c, ResultFlag::ReservesBelowThree) || TestResultFlag(c, ResultFlag::ReservesBelowSeven);
    // Losses needs a wounded or killed pilot and neither low-reserves flag. If a reserves flag is
    // set, the result flags send the flow to News instead.
    if (lost && !reservesLow) return FlowPath::Losses;
    return AnyResultFlag(c) ? FlowPath::News : FlowPath::Quiet;
}

void AdvanceCampaign() {
    CareerRecord& c = Career();
    const int mode = g_GameMode;
    PersonnelChanges();
    PromoteByScore();
    // The date and time are summed with wrapping arithmetic before and after the advance. Their
    // difference is the time that passed.
    const int32_t before = wrap::Add32(c.MissionDate(), c.MissionTime());
    const auto counter = static_cast<int16_t>(c.CampaignCounter() + 1);
    c.SetI16(career::kCampaignCounter, counter);
    NextMission(c, mode, counter);
    if (c.CurrentMission()->title != 0) SetEventFlag(c, EventFlag::MissionNotice);
    const int32_t now = wrap::Add32(c.MissionDate(), c.MissionTime());
    const int32_t elapsed = wrap::Sub32(now, before);
    if (mode == 3) {
        for (int i = 0; i < 2; ++i) {
            // Mode 3 keeps two 32-bit event budgets, four bytes apart. Each one grows by the
            // elapsed time.
            const int at = career::kEventBudgets + 4 * i;
            c.SetI32(at, wrap::Add32(c.EventBudget(i), elapsed));
        }
    }
    RecoverWounded(elapsed);
    AgeDeadWorld(g_DeadWorld, now);
}

SheetFactory CampaignFlow() {
    CareerRecord& c = Career();
    const int mode = g_GameMode;
    // The quick missions, and any mode without a campaign (the
    // demonstration, or a mode only a saved game names), end at the title.
    if (mode < 0 || mode >= kCampaignModes) return NewTitleSheet;
    // A career that is over goes to the outcome sheet before any counter test or advance.
    if (TestResultFlag(c, ResultFlag::CareerOver)) return g_MissionOutcomeSheet;
    const int16_t counter = c.CampaignCounter();
    // The near-end flag is set when the counter equals that step, which is still before the end
    // check.
    if (counter == kNearEndStep[mode]) SetEventFlag(c, EventFlag::CampaignNearEnd);
    // At or past the end step: a saved counter past it ends the campaign
    // too, so no table is read beyond its end.
    if (counter >= kEndStep[mode]) return g_CampaignEndSheet;
    // The path is read from the report's result flags before the advance, because the advance can
    // set more of them through AprilChoice.
    const FlowPath path = ChooseFlowPath(c);
    AdvanceCampaign();
    return Destination(mode, path);
}

void RunCampaignFlow(CombatReportSheet* report) { report->SwitchRoot(CampaignFlow()); }

bool CampaignHoldsArea(int mode, int16_t step, uint16_t area) {
    // The areas a career can hold after each advance, step by step.
    std::vector<uint16_t> held{bytes::Get16(DefaultCareerRecord(mode) + career::kAreaFile)};
    for (int s = 1; s <= step; ++s) {
        std::vector<uint16_t> next;
        for (int choice = 0; choice < (mode == 0 ? kMode0Choices : 1); ++choice) {
            const auto step16 = static_cast<int16_t>(s), choice16 = static_cast<int16_t>(choice);
            const uint16_t given = AreaGiven(mode, CampaignMission(mode, step16, choice16).date);
            if (given != 0) next.push_back(given);
            else next.insert(next.end(), held.begin(), held.end());
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        held = std::move(next);
    }
    return std::find(held.begin(), held.end(), area) != held.end();
}
