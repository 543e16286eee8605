// The front-end shell and its states.
#include "screens/shell/shell.h"

#include "general/main.h"
#include "input/analpub.h"
#include "screens/flight/endflt.h"
#include "screens/maps/campmap.h"
#include "screens/maps/localmap.h"
#include "screens/options/ctrlopts.h"
#include "screens/options/devsetup.h"
#include "screens/options/opthub.h"
#include "screens/setup/flplan.h"
#include "screens/setup/missetup.h"
#include "screens/shell/campsel.h"
#include "screens/shell/filesel.h"
#include "screens/shell/hotspot.h"
#include "screens/shell/hub.h"
#include "screens/shell/misspage.h"
#include "screens/shell/pager.h"
#include "screens/shell/roster.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
using shell::kFramePlace;
constexpr VirtualPoint kCorner = {0, 0};

// The area the companion slides in, by game mode.
constexpr int16_t kMode0Area[4] = {5920, 6760, 13560, 12440};
constexpr int16_t kOtherArea[4] = {3400, 5440, 16480, 11360};

ShellSheet* Self(Sheet* sheet) { return static_cast<ShellSheet*>(sheet); }

// Row 0: back from a frame opened at the corner (the options hub, the
// control options, the device set-up), to the frame that opened it: the
// roster's own buttons lead back to the roster, all else to the hub.
void BackToHub(ShellSheet* s) {
    if (s->flag == shell::kFlagDeviceSetup) {
        if (g_AnalogueManager != nullptr) g_AnalogueManager->SetSlotItems(0, &g_SettingsWork.deviceSettings[0]);
        s->OpenFrame(NewDeviceSetupFrame(kCorner, s->window));
        s->flag = shell::kFlagHubOpen;
        return;
    }
    s->flag = shell::kFlagHubOpen;
    const ShellState back = s->backTo;
    s->backTo = ShellState::Hub;
    const ShellRow& row = g_ShellRows[static_cast<int>(back)];
    if (back == ShellState::Roster && row.frame != nullptr) {
        s->SetBackground(row.background);
        s->Redraw(shell::kRedrawWhole, nullptr);
        s->OpenFrame(row.frame(row.position, s->window, &s->state));
        s->state = static_cast<uint8_t>(back);
        return;
    }
    s->Redraw(shell::kRedrawWhole, nullptr);
    s->OpenFrame(NewHubFrame(kFramePlace, s->window, &s->state));
    s->state = static_cast<uint8_t>(ShellState::Hub);
}

void Start(ShellSheet* s) { StartMission(s); }

void Options(ShellSheet* s) {
    s->state = static_cast<uint8_t>(ShellState::BackToHub);
    s->DropCompanion();
}

// Row 9: the control options, full size, over the working copy; they
// answer in the flag byte, and their close runs row 0.
void ControlOptions(ShellSheet* s) {
    CopySettingsToWorkingCopy();
    s->OpenFrame(NewControlOptionsFrame(kCorner, ctrlopts::kFullSize, s->window, &s->flag));
    s->state = static_cast<uint8_t>(ShellState::BackToHub);
    s->DropCompanion();
}


Sheet* OptionsHub(VirtualPoint position, Window* parent, uint8_t* state) {
    return NewOptionsHubFrame(position, parent, state);
}

using SB = ShellBackground;
}  // namespace

// The rows of the states; the sheets of other screens fill theirs as they
// come.
ShellRow g_ShellRows[shell::kStates] = {
    /* 0 back to hub */     {nullptr, {}, SB::Unchanged, nullptr, nullptr, BackToHub},
    /* 1 load game */       {NewLoadGameFrame, kFramePlace, SB::Shell, NewLoadGamePanel, nullptr, nullptr},
    /* 2 start mission */   {nullptr, {}, SB::Unchanged, nullptr, nullptr, Start},
    /* 3 event pager */     {NewEventPagerSheet, kFramePlace, SB::News, NewEventCaptionPanel, nullptr, nullptr},
    /* 4 roster */          {NewRosterFrame, kFramePlace, SB::Roster, NewRosterPanel, nullptr, nullptr},
    /* 5 hot-spot menu */   {NewHotSpotMenuSheet, kFramePlace, SB::Unchanged, NewHotSpotCaptionPanel, nullptr, nullptr},
    /* 6 hub */             {NewHubFrame, kFramePlace, SB::Shell, NewStatusPanel, nullptr, nullptr},
    /* 7 save game */       {NewSaveGameFrame, kFramePlace, SB::Shell, NewSaveGamePanel, nullptr, nullptr},
    /* 8 options */         {OptionsHub, kCorner, SB::Unchanged, nullptr, nullptr, Options},
    /* 9 control options */ {nullptr, {}, SB::Unchanged, nullptr, nullptr, ControlOptions},
    /* 10 campaign select */{nullptr, {}, SB::Shell, nullptr, NewCampaignSelectSheet, nullptr},
    /* 11 mission choice */ {NewMissionPagesSheet, kFramePlace, SB::Shell, NewStatusPanel, nullptr, nullptr},
    /* 12 skip flight */    {nullptr, {}, SB::Unchanged, nullptr, NewResultResetSheet, nullptr},
    /* 13 mission page */   {NewMissionPagesSheet, kFramePlace, SB::Shell, NewMissionPagePanel, nullptr, nullptr},
    /* 14-17 unused */      {}, {}, {}, {},
    /* 18 save and quit */  {nullptr, {}, SB::Shell, nullptr, SaveSettingsAndQuit, nullptr},
    /* 19 unused */         {},
    /* 20 campaign map */   {nullptr, {}, SB::Unchanged, nullptr, NewCampaignMapSheet, nullptr},
    /* 21 mission set-up */ {nullptr, {}, SB::Unchanged, nullptr, NewMissionSetupSheet, nullptr},
    /* 22 flight plan */    {nullptr, {}, SB::Unchanged, nullptr, NewFlightPlanSheet, nullptr},
};
SheetFactory g_LocalMapSheet = NewLocalMapSheet;

namespace {
// The root a state switches to; game mode 3's map is the local map.
SheetFactory RootOf(int value) {
    if (value == static_cast<int>(ShellState::CampaignMap) && g_GameMode == 3) return g_LocalMapSheet;
    return g_ShellRows[value].root;
}
}  // namespace

bool ShellStateReady(ShellState state) {
    const int v = static_cast<int>(state);
    if (v >= shell::kStates) return false;
    switch (state) {
    case ShellState::StartMission: return g_FlightSheet != nullptr;
    case ShellState::ControlOptions: return true;
    default: break;
    }
    const ShellRow& row = g_ShellRows[v];
    return row.frame != nullptr || RootOf(v) != nullptr || row.extra != nullptr;
}

// --- The sheet -----------------------------------------------------------------------------

ShellSheet::ShellSheet() {
    ForgetHubOpener();
    ForgetRosterOpener();
    companionWindow = nullptr;
    state = static_cast<uint8_t>(ShellState::Hub);
    companion = nullptr;
    pendingCompanion = nullptr;
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::ShellPicture));
    window = static_cast<Window*>(g_ScreenRecord);
    Sheet::OnChildClosed = static_cast<SheetRoutine>(&ShellSheet::OnChildClosed);
    currentFrame = NewHubFrame(kFramePlace, window, &state);
    if (!ChildSheet(currentFrame)) currentFrame = nullptr;
    flag = shell::kFlagHubOpen;
    const int16_t* r = g_GameMode == 0 ? kMode0Area : kOtherArea;
    UiElement* area = new UiElement(r[0], r[1], r[2], r[3]);
    area->SetDraw(UpdateCompanion);
    AddElement(forms::kAddDrawn | forms::kAddEveryPass, area);
}

Sheet* NewShellSheet() { return new ShellSheet; }

void ShellSheet::OpenFrame(Sheet* frame) {
    if (frame == nullptr) return;
    const bool queued = firstChild != nullptr ? NextChildSheet(frame) : ChildSheet(frame);
    currentFrame = queued ? frame : nullptr;
}

void ShellSheet::DropCompanion() {
    pendingCompanion = nullptr;
    if (companion == nullptr) return;
    Sheet* shown = companion;
    companion = nullptr;
    CloseCompanionNow(shown);
}

void ShellSheet::SetBackground(ShellBackground background) {
    const CareerRecord& c = g_Career.live;
    switch (background) {
    case ShellBackground::Unchanged: return;
    case ShellBackground::Shell: backgroundPicture = static_cast<int16_t>(c.Word(career::Word::ShellPicture)); return;
    case ShellBackground::News: backgroundPicture = static_cast<int16_t>(c.Word(career::Word::NewsPicture)); return;
    case ShellBackground::Roster: backgroundPicture = static_cast<int16_t>(c.Word(career::Word::RosterPicture)); return;
    }
}

bool ShellSheet::ActOnState() {
    const int value = state;
    if (value >= shell::kStates) return false;
    const ShellRow& row = g_ShellRows[value];
    const SheetFactory root = RootOf(value);
    SetBackground(row.background);
    if (row.extra != nullptr) {
        row.extra(this);
        // A step that switched the root (the start of the mission) has
        // taken the shell with it.
        if (PendingRootFactory != nullptr) return true;
    }
    if (row.frame != nullptr) OpenFrame(row.frame(row.position, window, &state));
    if (root == nullptr) return false;
    pendingCompanion = nullptr;
    // While a sheet closes the framework deletes the old root at once.
    SwitchRoot(root);
    return true;
}

void ShellSheet::OnChildClosed(Sheet* closed) {
    if (closed == currentFrame) {
        currentFrame = nullptr;
        if (ActOnState()) return;  // the shell is gone
    }
    if (closed == companion) CompanionClosed(this);
}

bool ShellSheet::ShowCompanion(Sheet* panel) {
    if (panel == nullptr) return true;
    return QueueCompanion(this, panel, companionWindow, firstChild != nullptr, companion);
}

int32_t ShellSheet::UpdateCompanion(Sheet* sheet, UiElement* area) {
    ShellSheet* s = Self(sheet);
    const SheetFactory factory = s->state < shell::kStates ? g_ShellRows[s->state].companion : nullptr;
    if (StepCompanion(s, factory)) s->state = static_cast<uint8_t>(ShellState::BackToHub);
    if (s->companionWindow != nullptr)
        SlidePanel(s, area, s->companionWindow, &s->slide, &s->companion, &s->state, g_GameMode != 0);
    s->companionStands = s->companion != nullptr && s->slide >= area->h;
    return 0;
}
