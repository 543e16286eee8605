// The combat report sheet.
#include "screens/reports/c_report.h"

#include <cstring>

#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/persons.h"
#include "bfields/squadron.h"
#include "general/main.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "screens/reports/evlog.h"
#include "screens/shell/campflow.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

// Run by FrameClosed on a continue; with a null pointer the report does not go on.
void (*g_CampaignFlow)(CombatReportSheet* report) = RunCampaignFlow;

namespace {
using namespace report;

CombatReportSheet* Self(Sheet* sheet) { return static_cast<CombatReportSheet*>(sheet); }

// The tune rules in order: the first whose result flags (any of them) are
// set chooses the tune; the score rule stands in its place in the order.
inline constexpr int kScoreRule = -1;
// The nine-flag rule fills the array with no -1, so RuleHolds then stops at the array's end.
struct TuneRule {
    int8_t flags[9];   // ends at the first -1; kScoreRule alone for the score rule
    int32_t tune;
};
// The first rule that holds wins, so the order matters; the score rule is tried after flags 15 and
// 16 and before flag 19.
constexpr TuneRule kTuneRules[] = {
    {{0, -1}, 0x7312},
    {{1, 2, -1}, 0x7315},
    {{3, -1}, 0x7312},
    {{4, -1}, 0x7311},
    {{5, -1}, 0x7312},
    {{6, -1}, 0x7316},
    {{7, -1}, 0x7313},
    {{8, 9, -1}, 0x7315},
    {{10, -1}, 0x7316},
    {{11, -1}, 0x7313},
    {{12, -1}, 0x7311},
    {{13, -1}, 0x7312},
    {{14, -1}, 0x7316},
    {{15, 16, -1}, 0x7314},
    {{kScoreRule}, 0},
    {{19, -1}, 0x7312},
    {{20, 21, 23, 24, 25, 26, 27, 28, 29}, 0x7314},
    {{32, -1}, 0x7316},
    {{33, 40, -1}, 0x7312},
    {{44, -1}, 0x7316},
};
constexpr int32_t kHighRankTune = 0x7316;
constexpr int32_t kRankTune = 0x7313;

// kScoreRule is negative and would read as an empty rule here, so ChooseReportTune deals with it
// before calling this.
bool RuleHolds(const TuneRule& rule) {
    const CareerRecord& c = g_Career.live;
    for (int8_t f : rule.flags) {
        if (f < 0) return false;
        if (TestResultFlag(c, f)) return true;
    }
    return false;
}

struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kNameArea = {17920, 16760, 7880, 880};
constexpr Rect kTotalArea = {18400, 18240, 6400, 560};
constexpr Rect kFlightArea = {18400, 17680, 6400, 560};
constexpr Rect kTargetsArea = {18400, 16160, 6400, 560};

// The kills since the mission began: the working roster minus the saved roster. This holds only
// until ApplyFlightResults copies one roster over the other.
int16_t KillDifference(int slot) {
    CareerRecord& c = g_Career.live;
    return static_cast<int16_t>(c.WorkingRoster(slot).KillCount() - c.Roster(slot).KillCount());
}

// The kills of every pilot who took part: the active positions of the
// mission's three flights.
int16_t SquadronFlightKills() {
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    const int g = plan.PilotsPerFlight();
    int16_t sum = 0;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < plan.FlightCount(k); ++j) {
            const int slot = g * k + j;
            if (slot < 0 || slot >= kRosterSlots) break;
            sum = static_cast<int16_t>(sum + KillDifference(slot));
        }
    }
    return sum;
}

void KeepBest(int16_t v, bool trainingBest) {
    CareerRecord& c = g_Career.live;
    c.SetI16(career::kBestMissionCount, v);
    SetResultFlag(c, ResultFlag::MissionBest);
    if (trainingBest) SetEventFlag(c, EventFlag::TrainingBest);
}

// v is the player's kills and s the squadron's. In mode 0 a new best returns at once, so the
// squadron and 47-kill flags are not tested in that mission.
void ModeRules(int16_t v, int16_t s) {
    CareerRecord& c = g_Career.live;
    const int16_t b = c.BestMissionCount();
    const int16_t t = c.CampaignCounter();
    const int16_t l = c.MissionVariant();
    const int p = c.PlayerSlot();
    switch (g_GameMode) {
    case 0:
        if (b < v && t > 0) {
            KeepBest(v, false);
            return;
        }
        if (s > 3 && l > 0) SetResultFlag(c, ResultFlag::SquadronSuccess);
        if (s < 1 && l < 2 && t > 2) SetResultFlag(c, ResultFlag::SquadronIdle);
        // Set only in the mission that crosses 47, when the saved count is below it and the
        // working count has reached it.
        if (c.WorkingRoster(p).KillCount() >= 47 && c.Roster(p).KillCount() < 47)
            SetResultFlag(c, ResultFlag::FortySevenKills);
        return;
    case 1:
    case 3:
        if (b < v && t > 0) KeepBest(v, false);
        return;
    case 2:
        // Training needs a later step than modes 1 and 3, and it also marks the best as a training
        // best.
        if (b < v && t > 3) KeepBest(v, true);
        return;
    default:
        return;
    }
}

// Swaps the bytes of the player's and the home pilot's saved records and makes the home slot the
// player's; it runs after the rosters have been copied.
void ReturnPlayerHome() {
    CareerRecord& c = g_Career.live;
    const int16_t p = c.PlayerSlot();
    const int16_t home = c.HomeSlot();
    if (p == home) return;
    PilotRecord a = c.Roster(p);
    PilotRecord b = c.Roster(home);
    uint8_t kept[kPilotBytes];
    std::memcpy(kept, a.Data(), sizeof kept);
    std::memmove(a.Data(), b.Data(), sizeof kept);
    std::memcpy(b.Data(), kept, sizeof kept);
    c.SetI16(career::kPlayerSlot, home);
}

// The campaign step after which a wound no longer matters, by game mode.
constexpr int16_t kWoundLastStep[kCampaignModes] = {18, 18, 12, 13};

// The wound flag is cleared once the counter reaches the mode's last step (mode 2 at step 12). In
// modes 0 and 1 a player who is still wounded skips one step when the next step's date is within
// kWoundWindow.
void WoundedPlayer() {
    CareerRecord& c = g_Career.live;
    const int mode = g_GameMode;
    if (mode >= kCampaignModes) return;
    if (c.CampaignCounter() >= kWoundLastStep[mode]) ClearResultFlag(c, ResultFlag::PlayerWounded);
    if (mode > 1 || !TestResultFlag(c, ResultFlag::PlayerWounded)) return;
    // The subtraction is done in 64 bits so that the dates cannot overflow it.
    const int64_t gap = static_cast<int64_t>(NextStepMissionDate()) - c.MissionDate();
    if (gap < kWoundWindow) c.SetI16(career::kCampaignCounter, static_cast<int16_t>(c.CampaignCounter() + 1));
}

void AddArea(Sheet* sheet, const Rect& r, uint8_t flags, ElementHandler draw) {
    sheet->AddElement(flags, (new UiElement(r.x, r.y, r.w, r.h))->SetDraw(draw));
}

bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void PrintKills(Sheet* sheet, UiElement* e, uint16_t text, int32_t kills) {
    if (!CanPrint(sheet)) return;
    Window& w = *sheet->window;
    w.SetFont(kKillsFont, nullptr, nullptr, nullptr);
    w.SetColour(0);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    // The kills are printed as a number inside the text's first slot.
    t.Print(end, w, {e->x, e->y}, {e->w, e->h}, kKillsStyle, t.Snip1(text, t.NumberText(kills, 1, kStyleBlank)));
}

}  // namespace

// A random value below 21846 gives (21845 * 3) >> 16 = 0 and the chance tune, so about one in
// three; larger values give no tune.
int32_t ChooseReportTune(uint16_t random) {
    const CareerRecord& c = g_Career.live;
    for (const TuneRule& rule : kTuneRules) {
        if (rule.flags[0] == kScoreRule) {
            // A score above the threshold of the player's rank plays the rank tune, and above rank
            // 3 the high-rank tune; otherwise the search goes on.
            if (c.Score() > squadron::kRankThreshold[RankIndex(c.Rank())])
                return c.Rank() > 3 ? kHighRankTune : kRankTune;
            continue;
        }
        if (RuleHolds(rule)) return rule.tune;
    }
    return (static_cast<uint32_t>(random) * 3) >> 16 == 0 ? kChanceTune : kNoTune;
}

void ApplyFlightResults(CombatReportSheet* report) {
    CareerRecord& c = g_Career.live;
    // Both kill counts are taken before CopyRoster makes the two rosters equal.
    report->flightKills = KillDifference(c.PlayerSlot());
    report->flightTargets = g_BattleField.playerTargets;
    ModeRules(report->flightKills, SquadronFlightKills());
    SquadronMorale();
    CopyRoster(c.Data() + career::kRoster, c.Data() + career::kWorkingRoster);
    ReturnPlayerHome();
    // Wounds and casualties apply only in campaign modes.
    if (g_GameMode < kCampaignModes) {
        WoundedPlayer();
        ProcessCasualties();
    }
}

// --- The combat report -------------------------------------------------------------------

CombatReportSheet::CombatReportSheet() : ReportSheet(NewEventLogFrame, NewEventLogPanel) {
    // The background picture comes from a word in the career record.
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::ReportPicture));
}

Sheet* NewCombatReportSheet() {
    auto* s = new CombatReportSheet;
    // The results run first, because the tune rules read the flags they set.
    ApplyFlightResults(s);
    const int32_t tune = ChooseReportTune(g_Maths.Random());
    if (tune != kNoTune) g_SoundManager.PlayTune(tune, kTuneVolume, kTuneFade);
    s->OpenFirstFrame();
    // A quick mission shows neither the player's name nor the total kills.
    const bool campaign = g_GameMode != kQuickMissionMode;
    if (campaign) AddArea(s, kNameArea, forms::kAddDrawn, CombatReportSheet::DrawPlayerName);
    if (campaign) AddArea(s, kTotalArea, forms::kAddDrawn, CombatReportSheet::DrawTotalKills);
    AddArea(s, kFlightArea, forms::kAddDrawn, CombatReportSheet::DrawFlightKills);
    AddArea(s, kTargetsArea, forms::kAddDrawn, CombatReportSheet::DrawFlightTargets);
    s->AddCompanionArea();
    return s;
}

bool CombatReportSheet::FrameClosed(uint8_t value) {
    // True only when the frame closed with continue and the hook is set.
    if (value != kContinue || g_CampaignFlow == nullptr) return false;
    g_CampaignFlow(this);
    return true;
}

int32_t CombatReportSheet::DrawPlayerName(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetModeFont(sheet, e);
    // The name field holds at most 18 characters; a saved one may lack its end.
    char name[kPlayerNameBytes + 1] = {};
    std::memcpy(name, g_Career.live.PlayerName(), kPlayerNameBytes);
    VirtualPoint end{0, 0};
    g_TextManager->PrintString(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kNameStyle, name);
    return 0;
}

int32_t CombatReportSheet::DrawTotalKills(Sheet* sheet, UiElement* e) {
    CareerRecord& c = g_Career.live;
    int32_t kills = c.Roster(c.HomeSlot()).KillCount();
    // In mode 2 the total is shown as 0 up to step 2.
    if (g_GameMode == 2 && c.CampaignCounter() <= 2) kills = 0;
    PrintKills(sheet, e, kTotalKillsText, kills);
    return 0;
}

int32_t CombatReportSheet::DrawFlightKills(Sheet* sheet, UiElement* e) {
    PrintKills(sheet, e, kFlightKillsText, Self(sheet)->flightKills);
    return 0;
}

int32_t CombatReportSheet::DrawFlightTargets(Sheet* sheet, UiElement* e) {
    PrintKills(sheet, e, kFlightTargetsText, Self(sheet)->flightTargets);
    return 0;
}
