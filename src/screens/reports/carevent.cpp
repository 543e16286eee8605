// The career event sheet.
#include "screens/reports/carevent.h"

#include "bfields/career.h"
#include "bfields/flags.h"
#include "general/main.h"
#include "screens/reports/rframes.h"
#include "screens/shell/flowtabs.h"
#include "screens/shell/pager.h"
#include "screens/shell/title.h"
#include "screens/shell/video.h"
#include "ui/uitools.h"

namespace {
using namespace carevent;

constexpr int kQuickList = 4;
constexpr uint8_t kTwoSeatTypes[] = {2, 3};

const CareerEventEntry* FirstSet(const CareerRecord& c, const CareerEventEntry* list) {
    for (const CareerEventEntry* e = list; e->flag != kEndOfList; ++e)
        if (TestResultFlag(c, e->flag)) return e;
    return nullptr;
}

int ListOf(int mode) {
    if (mode >= 0 && mode < kCampaignModes) return mode;
    return mode == kQuickMissionMode ? kQuickList : -1;
}

int16_t QuickPicture(CareerRecord& c) {
    const uint8_t type = c.FlightPlan().AircraftType();
    for (uint8_t t : kTwoSeatTypes)
        if (type == t) return kQuickPictureTwoSeat;
    return kQuickPictureOther;
}

// A day with nothing of the mode's list to tell: the picture of the list's
// last entry (the day's totals), or of the campaigns' first list for a mode
// without one, and a line that says there is no news. Kept as it was, the
// page would show the text of some earlier news over what the screen before
// it left behind.
CareerEventChoice QuietDay(CareerRecord& c, int mode) {
    const int list = ListOf(mode);
    if (list == kQuickList) return {QuickPicture(c), pager::kNoNewsText};
    const CareerEventEntry* e = g_CareerEventLists[list < 0 ? 0 : list];
    int16_t picture = e->picture;
    for (; e->flag != kEndOfList; ++e) picture = e->picture;
    return {picture, pager::kNoNewsText};
}

constexpr SheetFactory kContinueRoots[kCampaignModes] = {ContinueCampaignMode0, ContinueCampaignMode1,
                                                         ContinueCampaignMode2, ContinueCampaignMode3};
}  // namespace

bool ChooseCareerEvent(CareerRecord& c, int mode, CareerEventChoice& choice) {
    const int list = ListOf(mode);
    if (list < 0) return false;
    const CareerEventEntry* found = FirstSet(c, g_CareerEventLists[list]);
    // Game mode 2's second list overrides whatever the first chose.
    if (mode == 2) {
        if (const CareerEventEntry* second = FirstSet(c, g_Mode2SecondList)) found = second;
    }
    if (found == nullptr) return false;
    choice = {list == kQuickList ? QuickPicture(c) : found->picture, found->text};
    return true;
}

CareerEventSheet::CareerEventSheet() : ReportSheet(NewCareerNewsFrame, NewCareerNewsPanel) {
    CareerRecord& c = g_Career.live;
    CareerEventChoice choice{};
    if (!ChooseCareerEvent(c, g_GameMode, choice)) choice = QuietDay(c, g_GameMode);
    backgroundPicture = choice.picture;
    c.SetU16(career::kNewsText, choice.text);
}

Sheet* NewCareerEventSheet() {
    auto* s = new CareerEventSheet;
    s->OpenFirstFrame();
    s->AddCompanionArea();
    return s;
}

bool CareerEventSheet::FrameClosed(uint8_t value) {
    if (value != kContinue) return false;
    const int mode = g_GameMode;
    // A mode without a way back (only a saved game names one) ends at the
    // title rather than on a dead screen.
    SwitchRoot(mode >= 0 && mode < kCampaignModes ? kContinueRoots[mode] : NewTitleSheet);
    return true;
}
