// The hub frame and the status panel.
#include "screens/shell/hub.h"

#include "H/settings.h"
#include "bfields/career.h"
#include "graphics/wrapper.h"
#include "screens/shell/filesel.h"
#include "screens/shell/shell.h"
#include "screens/shell/shframe.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {

struct HubButton : UiElement {
    using UiElement::UiElement;
    ShellState writes = ShellState::Hub;
};

struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kPrevious = {400, 4600, 720, 1440};
constexpr Rect kNext = {1520, 4600, 720, 1440};
constexpr Rect kMissionChoice = {600, 4440, 1440, 1840};
constexpr Rect kNews = {3280, 7040, 840, 1200};

// The seven buttons of every campaign, in the order they are added; the
// map and save buttons lie by game mode. A label names each but the
// corner (0: none).
struct ModeButton {
    ShellState writes;
    Rect place[4];
    uint16_t label;
};
constexpr ModeButton kCommonButtons[] = {
    {ShellState::StartMission, {{560, 400, 3720, 3640}, {560, 400, 3720, 3640}, {560, 400, 3720, 3640}, {560, 400, 3720, 3640}}, shframe::kFlyLabel},
    {ShellState::HotSpotMenu, {{3000, 9120, 1440, 1280}, {3000, 9120, 1440, 1280}, {3000, 9120, 1440, 1280}, {3000, 9120, 1440, 1280}}, shframe::kOfficeLabel},
    {ShellState::SkipFlight, {{0, 0, 400, 400}, {0, 0, 400, 400}, {0, 0, 400, 400}, {0, 0, 400, 400}}, 0},
    {ShellState::Roster, {{2920, 4560, 1480, 1920}, {2920, 4560, 1480, 1920}, {2920, 4560, 1480, 1920}, {2920, 4560, 1480, 1920}}, shframe::kRosterLabel},
    {ShellState::CampaignMap, {{600, 8800, 1600, 1640}, {600, 8800, 1600, 1640}, {600, 6680, 1600, 1640}, {600, 6680, 1600, 2000}}, shframe::kMapLabel},
    {ShellState::SaveGame, {{360, 6680, 2200, 1720}, {360, 6680, 2200, 1720}, {360, 4440, 2200, 1720}, {360, 4440, 2200, 1720}}, shframe::kSaveLabel},
};
// The first campaign's mission arrows share one label beneath them.
constexpr Rect kSteppingLabel = {400, 6080, 1840, 400};
constexpr uint8_t kGroundLabelColour = 15;

HubFrame* Self(Sheet* sheet) { return static_cast<HubFrame*>(sheet); }

// The second campaign's mission choice opens with the player's first
// promotion; until then its plate stands dimmed, no stop of the keys, and
// the status panel says why.
bool ChoiceOpen() { return static_cast<int8_t>(g_Career.live.Rank()) >= hub::kChoiceRank; }

// The button that opened the frame the hub gives way to: the hub built
// again when that frame closes (Back, Esc) gives it the focus.
ShellState g_Opener = ShellState::StartMission;

int32_t WriteState(Sheet* sheet, UiElement* e) {
    HubFrame* frame = Self(sheet);
    g_Opener = static_cast<HubButton*>(e)->writes;
    if (frame->state != nullptr) *frame->state = static_cast<uint8_t>(static_cast<HubButton*>(e)->writes);
    sheet->Close(hub::kRedrawParent);
    return 0;
}

void FocusOpener(HubFrame* frame) {
    for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink) {
        auto* button = dynamic_cast<HubButton*>(e);
        if (button != nullptr && button->writes == g_Opener && button->Press == WriteState &&
            (button->flags & forms::kPointerOnly) == 0) {
            frame->current = button;
            return;
        }
    }
}

}  // namespace

// A map is a screen of its own: the shell built again as it is left keeps
// the opener once, so the hub gives the focus back to its map button.
bool g_KeepOpener = false;

void KeepHubOpener() { g_KeepOpener = true; }

void ForgetHubOpener() {
    if (!g_KeepOpener) g_Opener = ShellState::StartMission;
    g_KeepOpener = false;
}

namespace {
// A working button; its press waits for the sheet its state opens. The
// frame opens with the focus on the start of the mission.
UiElement* AddButton(HubFrame* frame, const Rect& r, ShellState writes, ElementHandler press) {
    auto* e = new HubButton(r.x, r.y, r.w, r.h);
    e->writes = writes;
    e->SetDraw(HubFrame::DrawButton)->SetDrawHighlighted(HighlightRamp16);
    if (press != nullptr) e->SetPress(press);
    const bool first = writes == ShellState::StartMission;
    return frame->AddElement(first ? forms::kAddInitialFocus : forms::kAddDrawn | forms::kAddFocusable, e);
}

// The corner that skips the flight is a hot spot for the pointer alone: the
// keys, stepping through the buttons, never stop on it.
UiElement* AddStateButton(HubFrame* frame, const Rect& r, ShellState writes) {
    UiElement* e = AddButton(frame, r, writes, ShellStateReady(writes) ? WriteState : nullptr);
    if (writes == ShellState::SkipFlight) e->flags |= forms::kPointerOnly;
    return e;
}

// An inactive button: drawn recoloured, never pressed.
UiElement* AddInactive(HubFrame* frame, const Rect& r) {
    auto* e = new UiElement(r.x, r.y, r.w, r.h);
    e->SetDraw(HighlightRamp48);
    return frame->AddElement(forms::kAddDrawn, e);
}

void AddMode0Stepping(HubFrame* frame) {
    const MissionEntry* mission = g_Career.live.CurrentMission();
    frame->picture = mission != nullptr ? static_cast<int16_t>(mission->picture) : 0;
    if (static_cast<uint16_t>(frame->picture) == hub::kOneMissionPicture) {
        AddInactive(frame, kPrevious);
        AddInactive(frame, kNext);
        return;
    }
    AddButton(frame, kPrevious, ShellState::Hub, HubFrame::PreviousMission);
    AddButton(frame, kNext, ShellState::Hub, HubFrame::NextMission);
    const Rect& l = kSteppingLabel;
    AddLabel(frame, l.x, l.y, l.w, l.h, shframe::kMissionLabel, kGroundLabelColour);
}

void AddButtons(HubFrame* frame, int mode) {
    if (mode < 0 || mode >= kCampaignModes) return;
    if (mode == 0) AddMode0Stepping(frame);
    if (mode == 1) {
        const bool open = ChoiceOpen();
        AddPlateLabel(frame, open ? AddStateButton(frame, kMissionChoice, ShellState::MissionChoice)
                                  : AddInactive(frame, kMissionChoice),
                      shframe::kChooseLabel);
    }
    for (const ModeButton& b : kCommonButtons) {
        UiElement* e = AddStateButton(frame, b.place[mode], b.writes);
        if (b.label != 0) AddPlateLabel(frame, e, b.label);
    }
    frame->eventIndex = 0;
    AddPlateLabel(frame, NextEventFlag(frame->eventIndex) ? AddStateButton(frame, kNews, ShellState::EventPager)
                                                          : AddInactive(frame, kNews),
                  shframe::kNewsLabel);
}

// The variant's mission becomes current with the start set the stored
// index names; the shell renews the status panel.
void StepVariant(HubFrame* frame, int step) {
    CareerRecord& career = g_Career.live;
    int16_t variant = static_cast<int16_t>(career.MissionVariant() + step);
    if (variant < 0) variant = kMode0Choices - 1;
    if (variant >= kMode0Choices) variant = 0;
    career.SetI16(career::kMissionVariant, variant);
    const MissionEntry& mission = CampaignMission(0, career.CampaignCounter(), variant);
    CareerRecord::SetMission(career, &mission);
    SetCareerStartSet(career, StartSetAt(mission, career.StartSetIndex()));
    if (frame->state != nullptr) *frame->state = static_cast<uint8_t>(ShellState::Hub);
}
}  // namespace

Sheet* NewHubFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* frame = new HubFrame;
    {
        Window area;
        area.InitRect(*parent, {position.x, hub::kFrameWidth, position.y, hub::kFrameHeight}, 1);
        frame->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    frame->window = &frame->own;
    frame->x = static_cast<int16_t>(position.x);
    frame->y = static_cast<int16_t>(position.y);
    frame->w = hub::kFrameWidth;
    frame->h = hub::kFrameHeight;
    frame->state = state;
    frame->backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::HubPicture));
    AddButtons(frame, g_GameMode);
    FocusOpener(frame);
    return frame;
}

HubFrame::~HubFrame() { window = nullptr; }

int32_t HubFrame::DrawButton(Sheet* sheet, UiElement* e) {
    if (FocusSheet == sheet) return RestoreBackground(sheet, e);
    return HighlightRamp48(sheet, e);
}

int32_t HubFrame::PreviousMission(Sheet* sheet, UiElement*) {
    StepVariant(Self(sheet), -1);
    return 0;
}

int32_t HubFrame::NextMission(Sheet* sheet, UiElement*) {
    StepVariant(Self(sheet), 1);
    return 0;
}

// --- The status panel ----------------------------------------------------------------------

namespace {
struct PanelElement {
    ElementHandler draw;
    Rect place[2];   // game mode 0, the other modes
};
const PanelElement kPanelElements[] = {
    {StatusPanel::DrawTitle, {{0, 120, 13560, 2400}, {3640, 2960, 11440, 13760}}},
    {StatusPanel::DrawDate, {{240, 3440, 13040, 800}, {3760, 5360, 12000, 800}}},
    {StatusPanel::DrawTime, {{240, 2800, 13040, 800}, {3760, 4400, 12000, 800}}},
    {StatusPanel::DrawWind, {{240, 3440, 12160, 800}, {3760, 5360, 12000, 800}}},
    {StatusPanel::DrawSky, {{240, 2800, 12160, 800}, {3760, 4400, 12000, 800}}},
    {StatusPanel::DrawBriefing, {{0, 0, 13560, 12440}, {3400, 5440, 16480, 13760}}},
};
// The line after a save, centred as the title: in game mode 0 below it,
// in the others (whose title stands close above the time and the sky)
// above it.
constexpr Rect kSavedAsPlace[2] = {{0, 1680, 13560, 800}, {3640, 1600, 11440, 800}};
// The line on the closed mission choice, at the foot of the board.
constexpr Rect kChoiceClosedPlace = {3640, 10560, 11440, 800};
constexpr VirtualPoint kBriefingAt = {3760, 6400};
constexpr VirtualPoint kBriefingBox = {12000, 7360};
constexpr int32_t kMode0BriefingX = 320;
constexpr int32_t kMode0BriefingY = 4400;
constexpr int32_t kMode0BriefingWidth = 12880;

// The detail font of the panel: game mode 3 takes the report font.
void DetailFont(Sheet* sheet, UiElement* e) {
    if (g_GameMode == 3) SetModeFont(sheet, e);
    else SetModeDetailFont(sheet, e);
}

// The panel serves the four campaigns; in another game mode it prints
// nothing.
bool CanPrint(Sheet* sheet) {
    return sheet->window != nullptr && g_TextManager != nullptr && g_GameMode < kCampaignModes;
}

void PrintNotice(Sheet* sheet, const MissionEntry& mission, VirtualPoint at, VirtualPoint box) {
    if (mission.title == 0) return;
    VirtualPoint end{0, 0};
    TextManager& t = *g_TextManager;
    t.Print(end, *sheet->window, at, box, hub::kPlain, t.BuildText(mission.title));
}
}  // namespace

StatusPanel::StatusPanel() {
    titleIndex = g_Career.live.MissionVariant();
    const MissionEntry* mission = g_Career.live.CurrentMission();
    if (g_GameMode == 0) backgroundPicture = mission != nullptr ? static_cast<int16_t>(mission->picture) : forms::kNoPicture;
    else backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::StatusPanelPicture));
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&StatusPanel::OnParentClosed);
    const int column = g_GameMode == 0 ? 0 : 1;
    for (const PanelElement& p : kPanelElements) {
        const Rect& r = p.place[column];
        AddElement(forms::kAddDrawn, (new UiElement(r.x, r.y, r.w, r.h))->SetDraw(p.draw));
    }
    savedAs = TakeSavedName();
    if (!savedAs.empty()) {
        const Rect& r = kSavedAsPlace[column];
        AddElement(forms::kAddDrawn, (new UiElement(r.x, r.y, r.w, r.h))->SetDraw(DrawSavedAs));
    }
    if (g_GameMode == 1 && !ChoiceOpen()) {
        const Rect& r = kChoiceClosedPlace;
        AddElement(forms::kAddDrawn, (new UiElement(r.x, r.y, r.w, r.h))->SetDraw(DrawChoiceClosed));
    }
}

Sheet* NewStatusPanel() { return new StatusPanel; }

void StatusPanel::OnParentClosed(Sheet*) { Close(0); }

int32_t StatusPanel::DrawTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    const int mode = g_GameMode;
    if (mode < 0 || mode >= kCampaignModes) return 0;
    Window& w = *sheet->window;
    SetModeDetailFont(sheet, e);
    w.SetColour(16);
    if (mode == 0) {
        w.SetFont(hub::kTitleFont, nullptr, nullptr, nullptr);
        w.SetColour(4);
    } else if (mode == 3) {
        w.SetColour(4);
        w.SetFont(uigen::kReportFont, nullptr, nullptr, nullptr);
    }
    TextManager& t = *g_TextManager;
    const TextRef title = t.ListText(hub::kTitleLists[mode], static_cast<StatusPanel*>(sheet)->titleIndex);
    VirtualPoint end{0, 0};
    t.Print(end, w, {e->x, e->y}, {e->w, e->h}, hub::kCentred, title);
    return 0;
}

int32_t StatusPanel::DrawDate(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    DetailFont(sheet, e);
    return DrawMissionDate(sheet, e);
}

int32_t StatusPanel::DrawTime(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    DetailFont(sheet, e);
    return DrawMissionTime(sheet, e);
}

int32_t StatusPanel::DrawWind(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    DetailFont(sheet, e);
    const CareerRecord& career = g_Career.live;
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    const int16_t speed = career.WindSpeed();
    if (speed < hub::kCalmBelow) {
        t.PrintSimple(hub::kCalmText, end, *sheet->window, {e->x, e->y}, {e->w, e->h}, hub::kPlain);
        return 0;
    }
    const TextRef direction = t.ListText(hub::kDirectionList, career.WindHeading() >> 13);
    // Until the settings are read the divisor is 0: the speed shows as 0.
    const int32_t divisor = g_Settings.secondUnitDivisor;
    const int32_t value = divisor != 0 ? speed * 100 / divisor : 0;
    const TextRef number = t.NumberText(value, 2, kStyleBlank);
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, hub::kPlain, t.Snip2(hub::kWindText, number, direction));
    return 0;
}

int32_t StatusPanel::DrawSky(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    DetailFont(sheet, e);
    TextManager& t = *g_TextManager;
    const TextRef sky = t.ListText(hub::kSkyList, g_Career.live.SkyCode());
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, hub::kPlain, t.Snip1(hub::kSkyText, sky));
    return 0;
}

int32_t StatusPanel::DrawSavedAs(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    DetailFont(sheet, e);
    TextManager& t = *g_TextManager;
    const std::string& name = static_cast<StatusPanel*>(sheet)->savedAs;
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, hub::kCentred,
            t.Snip1(filesel::kSavedAsText, t.StringText(name.c_str())));
    return 0;
}

int32_t StatusPanel::DrawChoiceClosed(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    DetailFont(sheet, e);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(hub::kChoiceClosedText, end, *sheet->window, {e->x, e->y}, {e->w, e->h}, hub::kCentred);
    return 0;
}

int32_t StatusPanel::DrawBriefing(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(uigen::kOtherModesFont, nullptr, nullptr, nullptr);
    w.SetColourRange(uigen::kOtherModesColour, uigen::kColourRange);
    const MissionEntry* mission = g_Career.live.CurrentMission();
    if (mission == nullptr) return 0;
    switch (g_GameMode) {
    case 0:
        w.SetColourRange(0, uigen::kColourRange);
        w.SetFont(uigen::kSummaryFont, nullptr, nullptr, nullptr);
        PrintNotice(sheet, *mission, {e->x + kMode0BriefingX, e->y + kMode0BriefingY},
                    {kMode0BriefingWidth, e->h - kMode0BriefingY});
        break;
    case 1:
    case 2:
        PrintNotice(sheet, *mission, kBriefingAt, kBriefingBox);
        break;
    case 3:
        w.SetColour(0);
        w.SetFont(uigen::kReportFont, nullptr, nullptr, nullptr);
        if (mission->description == hub::kLocalMapNotice && g_Career.localMapVisited == 1) {
            VirtualPoint end{0, 0};
            g_TextManager->PrintSnip0(hub::kVisitedText, end, w, kBriefingAt, kBriefingBox, hub::kPlain);
        } else {
            PrintNotice(sheet, *mission, kBriefingAt, kBriefingBox);
        }
        break;
    default:
        break;
    }
    return 0;
}
