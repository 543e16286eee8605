// Quick missions: the scenario list and the mission list.
#include "screens/setup/quickmis.h"

#include "bfields/globals.h"
#include "bfields/missions.h"
#include "bfields/savegame.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace quickmis;

constexpr int16_t kScenarioX = 1200;
constexpr int16_t kScenarioWidth = 24000;
constexpr int16_t kMissionX = 8000;
constexpr int16_t kMissionWidth = 17200;
constexpr int16_t kFirstY = 6000;
using title::kButtonHeight;
constexpr int16_t kScenarioBackY = 14640;
constexpr int16_t kMissionBackY = 17520;
// The description box ends above the first mission's button: redrawn as
// the focus moves, a box over the buttons' corner would cut the focused
// button's ring.
constexpr int16_t kBox[4] = {400, 400, 9600, 5200};
// The room a button keeps at each side for the focus ring (two pixels a
// pixel inside its edge) and a pixel between the ring and the letters.
constexpr int16_t kRingRoom = 200;

// Scenarios 2 and 3 take the other side and the second half.
constexpr ScenarioSide kOwnSide = {3169, 2561, {0x6516, 0x651C, 0x6540}, 1, 2, 0};
constexpr ScenarioSide kOtherSide = {3006, 2588, {0x6513, 0x651B, 0x653D}, 2, 1, kHalfMissions};

// A button's text: a list entry (the scenarios) or a mission's name.
struct QuickButton : UiElement {
    using UiElement::UiElement;
    int number = 0;        // the scenario or the table entry
    uint16_t text = 0;     // the mission's description, shown on focus
    bool back = false;
};

TextRef ButtonText(Sheet* sheet, QuickButton* b) {
    TextManager& t = *g_TextManager;
    if (b->back) return t.BuildText(kBackText);
    if (dynamic_cast<ScenarioListSheet*>(sheet) != nullptr) return t.ListText(kScenarioList, b->number);
    return t.BuildText(QuickMission(b->number).title);
}

void DrawButton(Sheet* sheet, UiElement* e, uint16_t font) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return;
    RestoreBackground(sheet, e);
    w->SetFont(font, nullptr, nullptr, nullptr);
    w->SetColour(0);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x + kRingRoom, e->y}, {e->w - 2 * kRingRoom, e->h}, kButtonStyle,
                         ButtonText(sheet, static_cast<QuickButton*>(e)));
}
int32_t DrawPlain(Sheet* sheet, UiElement* e) {
    DrawButton(sheet, e, kButtonFont);
    return 0;
}
// The bigger letters and the focus ring: the letters alone hardly show.
int32_t DrawHighlighted(Sheet* sheet, UiElement* e) {
    DrawButton(sheet, e, kHighlightFont);
    if (sheet->window != nullptr && g_TextManager != nullptr) DrawFocusRing(sheet, e);
    return 0;
}

int32_t BackToTitle(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NewTitleSheet);
    return 0;
}
int32_t PressScenario(Sheet* sheet, UiElement* e) {
    ChooseScenario(sheet, static_cast<QuickButton*>(e)->number);
    return 0;
}
int32_t PressMission(Sheet* sheet, UiElement* e) {
    StartQuickMission(sheet, static_cast<QuickButton*>(e)->number);
    return 0;
}

// The list opens with the focus on its first entry; Escape goes back.
QuickButton* AddButton(Sheet* sheet, int16_t x, int16_t y, int16_t w, ElementHandler press, int number) {
    auto* b = new QuickButton(x, y, w, kButtonHeight);
    b->number = number;
    b->back = press == BackToTitle;
    b->SetDraw(DrawPlain)->SetDrawHighlighted(DrawHighlighted)->SetPress(press);
    const bool first = y == kFirstY && !b->back;
    sheet->AddElement(first ? forms::kAddInitialFocus : forms::kAddDrawn | forms::kAddFocusable, b);
    if (b->back) PressOnEscape(sheet, b);
    return b;
}

int ScenarioOf(const CareerRecord& career) { return career.Data()[kScenarioByte]; }
}  // namespace

const ScenarioSide& SideOfScenario(int scenario) {
    return scenario == 2 || scenario == 3 ? kOtherSide : kOwnSide;
}

// --- The scenario list -----------------------------------------------------------------

ScenarioListSheet::ScenarioListSheet() {
    backgroundPicture = kPicture;
    for (int i = 0; i < kScenarios; ++i)
        AddButton(this, kScenarioX, static_cast<int16_t>(kFirstY + kButtonHeight * i), kScenarioWidth, PressScenario, i);
    AddButton(this, kScenarioX, kScenarioBackY, kScenarioWidth, BackToTitle, 0);
}

Sheet* NewScenarioList() { return new ScenarioListSheet; }

void ChooseScenario(Sheet* sheet, int scenario) {
    g_GameMode = kQuickMissionMode;
    CareerRecord& career = g_Career.live;
    // The old name's text goes first: the copy zeroes its reference.
    FreeCareerPilotName(career);
    const uint8_t* record = DefaultCareerRecord(kQuickMissionMode);
    const auto size = static_cast<size_t>(record[0] | record[1] << 8 | record[2] << 16 |
                                          static_cast<uint32_t>(record[3]) << 24);
    CareerRecord::CopyFrom(career, record, size);
    career.SetU8(kScenarioByte, static_cast<uint8_t>(scenario));
    sheet->SwitchRoot(NewMissionList);
}

// --- The mission list ------------------------------------------------------------------

MissionListSheet::MissionListSheet() {
    backgroundPicture = kPicture;
    CareerRecord& career = g_Career.live;
    const ScenarioSide& side = SideOfScenario(ScenarioOf(career));
    career.SetU16(career::kBaseUid, side.baseUid);
    career.SetU16(career::kHomePoint, side.homePoint);
    for (int i = 0; i < 3; ++i) career.SetU16(kSidePictures + 2 * i, side.pictures[i]);
    SetGlobal(uigen::kGlobalPlayerSide, side.playerSide);
    SetGlobal(uigen::kGlobalEnemySide, side.enemySide);
    description = QuickMission(side.firstEntry).description;
    for (int k = 0; k < kHalfMissions; ++k) {
        QuickButton* b = AddButton(this, kMissionX, static_cast<int16_t>(kFirstY + kButtonHeight * k), kMissionWidth,
                                   PressMission, side.firstEntry + k);
        b->text = QuickMission(side.firstEntry + k).description;
        b->SetFocus(ShowMissionDescription);
    }
    QuickButton* back = AddButton(this, kMissionX, kMissionBackY, kMissionWidth, BackToTitle, 0);
    back->text = kNoDescription;
    back->SetFocus(ShowMissionDescription);
    descriptionBox = (new UiElement(kBox[0], kBox[1], kBox[2], kBox[3]))->SetDraw(DrawDescription);
    AddElement(forms::kAddDrawn, descriptionBox);
}

Sheet* NewMissionList() { return new MissionListSheet; }

int32_t MissionListSheet::ShowMissionDescription(Sheet* sheet, UiElement* e) {
    auto* self = static_cast<MissionListSheet*>(sheet);
    self->description = static_cast<QuickButton*>(e)->text;
    sheet->Redraw(1, self->descriptionBox);
    return UiElement::DefaultFocus(sheet, e);
}

int32_t MissionListSheet::DrawDescription(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    RestoreBackground(sheet, e);
    w->SetFont(kDescriptionFont, nullptr, nullptr, nullptr);
    w->SetColour(0);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<MissionListSheet*>(sheet)->description, end, *w, {e->x, e->y},
                               {e->w, e->h}, kPlain);
    return 0;
}

void StartQuickMission(Sheet* sheet, int entry) {
    CareerRecord& career = g_Career.live;
    CareerRecord::SetMission(career, &QuickMission(entry));
    PrepareMission();
    const int16_t slot = career.CurrentMission()->description == kSecondSlotDescription ? 1 : 0;
    career.SetI16(career::kPlayerSlot, slot);
    career.SetI16(career::kHomeSlot, slot);
    // A quick mission starts with an undamaged world.
    ResetDeadWorld(g_DeadWorld);
    if (g_FlightSheet != nullptr) sheet->SwitchRoot(g_FlightSheet);
}
