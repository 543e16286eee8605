// The report family's panel mechanics and the mission outcome sheet.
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

struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kPilotName = {17920, 16720, 7880, 2320};
constexpr Rect kPanelArea = {560, 5440, 16480, 11360};

// A panel closed at once. One the framework has not attached yet is taken
// back from its queue: no close will ever be reported for it.
bool CloseAtOnce(Sheet* panel) {
    if (panel == PendingChild) {
        PendingChild = PendingParent = nullptr;
        delete panel;
        return true;
    }
    panel->Close(kRedrawParent);
    return false;
}

constexpr SheetFactory kContinueByMode[] = {ContinueCampaignMode0, ContinueCampaignMode1, ContinueCampaignMode2,
                                            ContinueCampaignMode3};
constexpr int kCampaignModeCount = 4;
}  // namespace

// --- The family -------------------------------------------------------------------------

void ReportFamilySheet::InitFamily(int16_t picture) {
    backgroundPicture = picture;
    window = static_cast<Window*>(g_ScreenRecord);
    companionWindow = nullptr;
    state = kOpenPanel;
    slide = 0;
    companion = nullptr;
    pendingCompanion = nullptr;
}

void ReportFamilySheet::OpenFrame(FrameFactory factory) {
    frame = factory(kFramePlace, window, &state);
    // After the panel when one is there; the test is on the children, so
    // that a panel still waiting to be attached cannot make it fatal.
    const bool queued = firstChild != nullptr ? NextChildSheet(frame) : ChildSheet(frame);
    if (!queued) frame = nullptr;
}

void OpenCompanionPanel(ReportFamilySheet* s, SheetFactory factory) {
    if (s->companion != nullptr) {
        s->pendingCompanion = factory;
        if (s->slide > 0) {
            s->slide = -s->slide;
        } else if (s->slide == 0) {
            s->state = kIdle;
            if (CloseAtOnce(s->companion)) s->companion = nullptr;
        }
        return;
    }
    s->slide = 0;
    // The frame is the first child; alone, the panel is.
    if (QueueCompanion(s, factory(), s->companionWindow, s->firstChild != nullptr, s->companion)) s->state = kIdle;
}

void ReportFamilySheet::PanelStep(UiElement* area, SheetFactory panel) {
    if (state == kOpenPanel) {
        OpenCompanionPanel(this, panel);
    } else if (companion == nullptr && pendingCompanion != nullptr) {
        // A panel that could not be queued when the last one closed.
        const SheetFactory later = pendingCompanion;
        pendingCompanion = nullptr;
        slide = 0;
        if (!QueueCompanion(this, later(), companionWindow, firstChild != nullptr, companion)) pendingCompanion = later;
    }
    if (companionWindow != nullptr) SlidePanel(this, area, companionWindow, &slide, &companion, &state, true);
}

void ReportFamilySheet::FinishChildClosed(Sheet* closed, FrameFactory factory) {
    if (closed == frame) {
        frame = nullptr;
        if (state == kOpenPanel) OpenFrame(factory);
    }
    if (closed == companion) {
        companion = nullptr;
        if (pendingCompanion != nullptr) {
            const SheetFactory later = pendingCompanion;
            pendingCompanion = nullptr;
            slide = 0;
            if (!QueueCompanion(this, later(), companionWindow, firstChild != nullptr, companion)) pendingCompanion = later;
        }
    }
}

// --- The mission outcome sheet ----------------------------------------------------------

MissionOutcomeSheet::MissionOutcomeSheet() {
    InitFamily(static_cast<int16_t>(g_Career.live.Word(career::Word::ReportPicture)));
    Sheet::OnChildClosed = static_cast<SheetRoutine>(&MissionOutcomeSheet::OnChildClosed);
    OpenFrame(NewMissionOutcomeFrame);
    AddElement(forms::kAddDrawn,
               (new UiElement(kPilotName.x, kPilotName.y, kPilotName.w, kPilotName.h))->SetDraw(DrawPilotName));
    AddElement(forms::kAddDrawn | forms::kAddEveryPass,
               (new UiElement(kPanelArea.x, kPanelArea.y, kPanelArea.w, kPanelArea.h))->SetDraw(SlidePanelStep));
}

Sheet* NewMissionOutcomeSheet() { return new MissionOutcomeSheet; }

int32_t MissionOutcomeSheet::DrawPilotName(Sheet* sheet, UiElement* e) {
    DrawPilotNameIn(sheet, e, kNameStyle);
    return 0;
}

int32_t MissionOutcomeSheet::SlidePanelStep(Sheet* sheet, UiElement* area) {
    static_cast<MissionOutcomeSheet*>(sheet)->PanelStep(area, NewMissionOutcomePanel);
    return 0;
}

// The index k = (count x random) >> 16 is stored with the set the chooser
// gives for the same number.
void DrawCareerStartSet(CareerRecord& career, const MissionEntry& mission) {
    const uint16_t r = g_Maths.Random();
    const int32_t n = mission.starts.count;
    const int16_t index = n > 0 && n <= kMaxStartSets ? static_cast<int16_t>((static_cast<uint32_t>(n) * r) >> 16) : 0;
    career.SetI16(career::kStartSetIndex, index);
    SetCareerStartSet(career, ChooseStartSet(mission, r));
}

SheetFactory ContinueFromKeptCareer() {
    CareerRecord& career = g_Career.live;
    CareerRecord::CopyFrom(career, g_Career.snapshot.Data(), kCareerBytes);
    if (career.CampaignCounter() == 0) {
        // The career starts afresh, under the name the player gave it.
        char name[kPlayerNameBytes];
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
    if (mode == 1) career.SetProposedMission(career.CurrentMission());
    DrawCareerStartSet(career, mission);
    return kContinueByMode[mode];
}

void MissionOutcomeSheet::OnChildClosed(Sheet* closed) {
    if (closed == frame) {
        switch (state) {
        case kEnd:
            frame = nullptr;
            SwitchRoot(EndVideoByResult);
            return;
        case kContinue:
            frame = nullptr;
            SwitchRoot(ContinueFromKeptCareer());
            return;
        default: break;
        }
    }
    FinishChildClosed(closed, NewMissionOutcomeFrame);
}
