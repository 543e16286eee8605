// The end of a flight and the result-reset sheet.
#include "screens/flight/endflt.h"

#include <initializer_list>

#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/playrout.h"
#include "screens/mplayer/mplayer.h"
#include "screens/reports/c_report.h"
#include "screens/reports/carevent.h"
#include "screens/reports/evlog.h"
#include "screens/shell/shell.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "screens/styles.h"
#include "ui/uitools.h"

SheetFactory g_NextRoots[kNextRoots] = {
    /* title */         NewTitleSheet,
    /* combat report */ NewCombatReportSheet,
    /* career event */  NewCareerEventSheet,
    /* multiplayer */   NewMultiplayerSheet,
};

namespace {
using namespace endflt;

bool Ended(int32_t reason, std::initializer_list<int32_t> reasons) {
    for (int32_t r : reasons)
        if (reason == r) return true;
    return false;
}

// The squadron loses aircraft; the count never goes below 0, since the next
// mission deals it out over the flights.
void LoseAircraft(CareerRecord& career) {
    FlightPlanBlock plan = career.FlightPlan();
    const int32_t available = plan.Available();
    if (available <= 0) return;   // none left (or a count a saved game brought)
    plan.SetAvailable(available > kAircraftLost ? available - kAircraftLost : 0);
}

// The quick missions' ratio rule (also campaign type 1512).
void RatioRule(CareerRecord& career, const FlightEnd& end) {
    if (end.reason == kNoEndReason) {
        SetResultFlag(career, ResultFlag::CleanEndB);
        return;
    }
    SetResultFlag(career, GradingBand(career.MissionTally(0), career.MissionTally(1)));
}

// The end-reason grade rule (quick type 602, campaign type 1509).
void GradeRule(CareerRecord& career, const FlightEnd& end) {
    switch (end.reason) {
    case kNoEndReason: SetResultFlag(career, ResultFlag::CleanEndA); break;
    case kEndAway: SetResultFlag(career, ResultFlag::GradeEndTen); break;
    case kEndHome: SetResultFlag(career, ResultFlag::GradeEndEleven); break;
    // Home with the work undone: not a wreck, and no full marks.
    case kEndReasonTwo: SetResultFlag(career, ResultFlag::EndReasonTwo); break;
    default: SetResultFlag(career, ResultFlag::GradeFailed); break;
    }
}

NextRoot QuickMissionRules(CareerRecord& career, const FlightEnd& end) {
    if (TestResultFlag(career, ResultFlag::PlayerKilled)) return NextRoot::CombatReport;
    switch (end.missionType) {
    case kQuickRatioType: RatioRule(career, end); return NextRoot::CareerEvent;
    case kQuickGradeType: GradeRule(career, end); return NextRoot::CareerEvent;
    default: return NextRoot::CombatReport;
    }
}

// Rule 2: flags by the end reason alone.
void EndReasonRule(CareerRecord& career, const FlightEnd& end) {
    switch (end.reason) {
    case kEndReasonTwo: SetResultFlag(career, ResultFlag::EndReasonTwo); break;
    case kEndReasonThree: SetResultFlag(career, ResultFlag::EndReasonThree); break;
    case kEndReasonFour: SetResultFlag(career, ResultFlag::EndReasonFour); break;
    case kEndReasonFourteen: SetResultFlag(career, ResultFlag::EndReasonFourteen); break;
    case kEndReasonFifteen:
        SetResultFlag(career, ResultFlag::EndReasonFifteen);
        LoseAircraft(career);
        break;
    default: break;
    }
}

// Rules 3 and 4: the second end code decides between the mission's two
// outcomes; the second loses aircraft.
void EndCodeRule(CareerRecord& career, const FlightEnd& end, ResultFlag fourteen, ResultFlag other) {
    if (!Ended(end.reason, {kNoEndReason, kEndAway, kEndHome})) return;
    if (end.secondCode == kSecondCodeFourteen) {
        SetResultFlag(career, fourteen);
        return;
    }
    SetResultFlag(career, other);
    LoseAircraft(career);
}

NextRoot CampaignRules(CareerRecord& career, const FlightEnd& end) {
    if (end.reason == kEndCrashed) {
        ClearResultFlags(career);
        SetResultFlag(career, ResultFlag::PlayerKilled);
        SetResultFlag(career, ResultFlag::CareerOver);
        return NextRoot::CombatReport;
    }
    EndReasonRule(career, end);
    switch (end.missionType) {
    case kEndCodeType: EndCodeRule(career, end, ResultFlag::EndReasonFourteen, ResultFlag::EndReasonFifteen); break;
    case kSpecialType: EndCodeRule(career, end, ResultFlag::SpecialTypeFourteen, ResultFlag::SpecialTypeOther); break;
    case kCleanEndType:
        if (end.reason == kNoEndReason) SetResultFlag(career, ResultFlag::CleanEndA);
        break;
    case kRatioType:
        if (!TestResultFlag(career, ResultFlag::RaidLoss) && !TestResultFlag(career, ResultFlag::RaidEngaged))
            RatioRule(career, end);
        break;
    case kGradeType: GradeRule(career, end); break;
    default: break;
    }
    return NextRoot::CombatReport;
}
}  // namespace

int GradingBand(int32_t count, int32_t sum) {
    // No scored event: the middle band, where the news panel shows 100.
    if (count == 0) return static_cast<int>(ResultFlag::RatioBand2);
    // In 64 bits: the most negative sum over -1 and large quotients times
    // 256 leave 32 bits.
    const int64_t ratio = int64_t{sum} / count * 256;
    if (ratio < kBand2From) return static_cast<int>(ResultFlag::RatioBand1);
    if (ratio < kBand3From) return static_cast<int>(ResultFlag::RatioBand2);
    if (ratio < kBand4From) return static_cast<int>(ResultFlag::RatioBand3);
    return static_cast<int>(ResultFlag::RatioBand4);
}

namespace {
bool g_routeLedHome = true;
}  // namespace

void NoteTheRouteAtTheEnd() {
    const Aircraft* player = g_FlightModel.player;
    const Waypoint* point = player != nullptr ? FlightRoutePoint(player) : nullptr;
    g_routeLedHome = point == nullptr || point->action == wpaction::kLand;
}

FlightEnd CurrentFlightEnd() {
    const MissionEntry* mission = g_Career.live.CurrentMission();
    FlightEnd end{g_GameMode, mission != nullptr ? mission->description : uint16_t{0},
                  GetGlobal(kGlobalFlightEndReason), GetGlobal(kGlobalSecondEndCode), g_FlightModel.leftGround,
                  g_routeLedHome};
    if (end.reason == kEndHome && !end.workDone) end.reason = kEndReasonTwo;
    return end;
}

NextRoot GradeFlight(CareerRecord& career, const FlightEnd& end) {
    switch (end.mode) {
    case kDemonstrationMode: return NextRoot::Title;
    case kQuickMissionMode: return QuickMissionRules(career, end);
    case kMultiplayerMode: return NextRoot::Multiplayer;
    default: return CampaignRules(career, end);
    }
}

namespace {
FlightLogEntry* NewestOfLevel(uint8_t level) {
    for (FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next)
        if (e->level == level) return e;
    return nullptr;
}

// The pilot goes with the aircraft: the evaluation found it destroyed, or
// the flight ended with it destroyed, as the campaigns grade that end.
bool PilotKilled(const CareerRecord& career, const FlightEnd& end) {
    return end.reason == kEndCrashed || TestResultFlag(career, ResultFlag::PlayerKilled);
}
}  // namespace

void TellTheEnd(const CareerRecord& career, const FlightEnd& end) {
    BattleField& bf = g_BattleField;
    // The squadron's line would name the field the player took off from:
    // it is hidden, and still tells whose the other aircraft in the log are.
    if (!end.flew) {
        if (FlightLogEntry* sortie = NewestOfLevel(FlightLogEntry::kPlayerSquadron))
            sortie->timeStamp = static_cast<int32_t>(evlog::kEndMarker);
    }
    if (end.reason == kEndReasonTwo)
        bf.LogPlayerEvent(FlightLogEntry::kHomeWorkUndone);
    else if (end.reason == kEndHome && NewestOfLevel(FlightLogEntry::kLandedHome) == nullptr)
        bf.LogPlayerEvent(FlightLogEntry::kHomeWorkDone);
    if (!PilotKilled(career, end)) return;
    FlightLogEntry* closing = ClosingEntry(bf.flightLog);
    if (closing == nullptr) return;
    if (closing->level == FlightLogEntry::kCrashed || closing->level == FlightLogEntry::kBroughtDown)
        closing->losses = 1;   // the log's line under it
}

Sheet* EndOfFlight() {
    const FlightEnd end = CurrentFlightEnd();
    g_routeLedHome = true;   // noted for this flight alone
    const NextRoot grade = GradeFlight(g_Career.live, end);
    TellTheEnd(g_Career.live, end);
    const SheetFactory next = g_NextRoots[static_cast<int>(grade)];
    return next != nullptr ? next() : nullptr;
}

// --- The result-reset sheet ----------------------------------------------------------------

namespace {
constexpr int16_t kBoardX = 2000, kBoardY = 5600, kBoardW = 21600;
constexpr int16_t kHeadingH = 1200, kTextY = 7200, kTextH = 9600;
constexpr uint16_t kHeadingFont = 0x6608, kTextFont = 0x6602;
constexpr uint8_t kBoardInk = 0;

UiElement* AddBoardText(Sheet* sheet, int16_t y, int16_t h, uint16_t text, uint16_t font, uint16_t style) {
    return sheet->AddElement(forms::kAddDrawn, NewTextElement(kBoardX, y, kBoardW, h, text, font, kBoardInk, style));
}

UiElement* AddPlate(Sheet* sheet, int16_t x, uint8_t addFlags, ElementHandler press, uint16_t label) {
    auto* e = new UiElement(x, kResetSpotY, kResetSpotW, kResetSpotH);
    e->SetDraw(ResultResetSheet::DrawSpot)->SetDrawHighlighted(ResultResetSheet::DrawSpotHighlighted)->SetPress(press);
    sheet->AddElement(addFlags, e);
    AddPlateLabel(sheet, e, label);
    return e;
}
}  // namespace

ResultResetSheet::ResultResetSheet() {
    backgroundPicture = kResetPicture;
    AddBoardText(this, kBoardY, kHeadingH, kResetHeading, kHeadingFont, styles::kCentred);
    AddBoardText(this, kTextY, kTextH, kResetText, kTextFont, styles::kPlain);
    AddPlate(this, kResetSpotX, forms::kInitialFocus, Continue, kResetSkipLabel);
    PressOnEscape(this, AddPlate(this, kResetBackX, forms::kFocusable, Back, uitools::kBackLabel));
}

ResultResetSheet::~ResultResetSheet() = default;

// The plate as the picture draws it; the outline of the focus, which lies
// along its right and bottom edges just outside it, goes too.
int32_t ResultResetSheet::DrawSpot(Sheet* sheet, UiElement* element) {
    const Window* w = sheet->window;
    const int16_t pixelX = w != nullptr && w->scaleX > 0 ? w->scaleX : 0;
    const int16_t pixelY = w != nullptr && w->scaleY > 0 ? w->scaleY : 0;
    UiElement grown(element->x, element->y, static_cast<int16_t>(element->w + pixelX),
                    static_cast<int16_t>(element->h + pixelY));
    return RestoreBackground(sheet, &grown);
}

// The outline lies half on the plate's own edge, where it is hard to see:
// the dark frame just inside the plate shows the focus as well.
int32_t ResultResetSheet::DrawSpotHighlighted(Sheet* sheet, UiElement* element) {
    FrameElement(sheet, element, kResetOutlineColour);
    DrawFocusRing(sheet, element);
    return 0;
}

int32_t ResultResetSheet::Continue(Sheet* sheet, UiElement*) {
    CareerRecord& career = g_Career.live;
    CopyRoster(career.Data() + career::kWorkingRoster, career.Data() + career::kRoster);
    ClearCareerFlags(career);
    g_BattleField.FreeFlightLog();
    // A score that the bonus would carry past 16 bits stays as it is.
    const int32_t score = int32_t{career.Score()} + kResetBonus;
    if (score < kScoreLimit) career.SetU16(career::kScore, static_cast<uint16_t>(score));
    sheet->SwitchRoot(g_NextRoots[static_cast<int>(NextRoot::CombatReport)]);
    return 0;
}

int32_t ResultResetSheet::Back(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NewShellSheet);
    return 0;
}

Sheet* NewResultResetSheet() { return new ResultResetSheet; }
