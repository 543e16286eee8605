// The mission outcome sheet.
#include "screens/reports/outcome.h"

#include <cstring>

#include "H/codes.h"
#include "bfields/career.h"
#include "bfields/missions.h"
#include "general/main.h"
#include "general/maths.h"
#include "screens/reports/rframes.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "screens/shell/video.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace outcome;

// Rectangles here are in the same virtual units that UiElement takes: x, y, width, height.
struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kPilotName = {17920, 16720, 7880, 2320};

// Indexed by g_GameMode once ContinueFromKeptCareer has checked it against kCampaignModeCount, so
// this table and that count must stay the same length.
constexpr SheetFactory kContinueByMode[] = {ContinueCampaignMode0, ContinueCampaignMode1, ContinueCampaignMode2,
                                            ContinueCampaignMode3};
constexpr int kCampaignModeCount = 4;
}  // namespace

// --- The mission outcome sheet ----------------------------------------------------------

MissionOutcomeSheet::MissionOutcomeSheet() : ReportSheet(NewMissionOutcomeFrame, NewMissionOutcomePanel) {
    backgroundPicture = carsetup::kNamePlatePicture;
    OpenFirstFrame();
    AddElement(forms::kAddDrawn,
               (new UiElement(kPilotName.x, kPilotName.y, kPilotName.w, kPilotName.h))->SetDraw(DrawPilotName));
    // The report sheet's state starts at kOpenPanel, so the first pass over this area asks for the
    // outcome panel and slides it in.
    AddCompanionArea();
}

Sheet* NewMissionOutcomeSheet() { return new MissionOutcomeSheet; }

int32_t MissionOutcomeSheet::DrawPilotName(Sheet* sheet, UiElement* e) {
    DrawPilotNameIn(sheet, e, kNameStyle);
    return 0;
}

SheetFactory ContinueFromKeptCareer() {
    CareerRecord& career = g_Career.live;
    const bool again = ContinueStartsCareerAgain();
    // The live career is overwritten with the snapshot kept before the flight, kCareerBytes long,
    // so the flight's own results are dropped.
    CareerRecord::CopyFrom(career, g_Career.snapshot.Data(), kCareerBytes);
    if (again) {
        // The career starts afresh, under the name the player gave it.
        char name[kPlayerNameBytes];
        // The restored name is copied out before NewCareer and written back after it, so the fresh
        // career keeps the player's name.
        std::memcpy(name, career.PlayerName(), sizeof name);
        NewCareer();
        std::memcpy(career.PlayerName(), name, sizeof name);
        return NewCareerSetupSheet;
    }
    const int mode = g_GameMode;
    // Only the campaigns fly on: any other mode goes back to the title.
    if (mode >= kCampaignModeCount) return NewTitleSheet;
    const MissionEntry& mission = CampaignMission(mode, career.CampaignCounter(), career.MissionVariant());
    CareerRecord::SetMission(career, &mission);
    // Mode 1 alone also records the restored current mission as the proposed one.
    if (mode == 1) career.SetProposedMission(career.CurrentMission());
    DrawStartSet(career, mission);
    return kContinueByMode[mode];
}

// kOpenPanel never reaches here, because ReportSheet::OnChildClosed reopens the frame for it
// first. A false return lets the report sheet go on with its companion handling.
bool MissionOutcomeSheet::FrameClosed(uint8_t value) {
    switch (value) {
    case kEnd: SwitchRoot(EndVideoByResult); return true;
    case kContinue: SwitchRoot(ContinueFromKeptCareer()); return true;
    default: return false;
    }
}
