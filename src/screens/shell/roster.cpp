// The roster frame and the roster panel.
#include "screens/shell/roster.h"

#include "bfields/career.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace roster;

int32_t LeaveFor(Sheet* sheet, ShellState value) {
    static_cast<RosterFrame*>(sheet)->Leave(static_cast<uint8_t>(value));
    return 0;
}

constexpr ShellRect kStart = {560, 400, 3720, 3640};
constexpr ShellRect kSetup = {480, 6520, 1320, 1600};
constexpr ShellRect kPlan = {2840, 6440, 1480, 1760};
constexpr ShellRect kControls = {2960, 4720, 1240, 1240};
constexpr ShellRect kOptions = {520, 4600, 1160, 1360};
constexpr ShellRect kBack = {3520, 9120, 960, 1440};

// The set-up and the flight plan wait for rank 3, and in the second
// campaign for a page other than the fourth: the text that says which, or
// 0 while they are open.
uint16_t WhyClosed() {
    const CareerRecord& c = g_Career.live;
    if (static_cast<int8_t>(c.Rank()) < kSetupRank) return kClosedForRankText;
    return c.MissionPage() == kClosedPage && g_GameMode == 1 ? kClosedForMissionText : 0;
}
bool PreparationOpen() { return WhyClosed() == 0; }

// The button that left for the options (or the control options): the
// frame built again as they close gives it the focus, once.
ShellState g_optionsOpener = ShellState::Hub;

// The panel's layout by game mode: 0, the others. Game mode 0's title
// stands clear of the panel's top border, as the other panels' headings.
struct Layout {
    ShellRect title;
    int16_t firstRow, flightWidth, pilotX;
    ShellRect whyClosed;   // the line under the pilots on why Planes and Plan are dimmed
};
constexpr Layout kLayouts[2] = {{{0, 400, 13560, 12040}, 1680, 6240, 6560, {400, 10800, 12760, 800}},
                                {{3640, 2960, 11440, 13760}, 4800, 7200, 7520, {3640, 12400, 11440, 800}}};

ValueElement* AddValue(Sheet* sheet, int16_t x, int16_t y, int16_t w, int16_t h, int32_t value,
                       ElementHandler draw) {
    auto* e = new ValueElement(x, y, w, h);
    e->value = value;
    e->SetDraw(draw);
    sheet->AddElement(forms::kAddDrawn, e);
    return e;
}

int32_t Value(UiElement* e) { return static_cast<ValueElement*>(e)->value; }
bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }
}  // namespace

// --- The frame -----------------------------------------------------------------------------

Sheet* NewRosterFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* frame = new RosterFrame;
    OpenShellFrame(frame, position, parent, state);
    frame->backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::RosterFramePicture));
    const bool open = PreparationOpen();
    AddPlateLabel(frame, AddHotSpot(frame, kStart, shframe::kFirstHotSpot, RosterFrame::Launch), shframe::kFlyLabel);
    AddPlateLabel(frame, open ? AddHotSpot(frame, kSetup, shframe::kHotSpot, RosterFrame::MissionSetup)
                              : AddGreyed(frame, kSetup),
                  shframe::kPlanesLabel);
    AddPlateLabel(frame, open ? AddHotSpot(frame, kPlan, shframe::kHotSpot, RosterFrame::FlightPlan)
                              : AddGreyed(frame, kPlan),
                  shframe::kPlanLabel);
    UiElement* controls = AddHotSpot(frame, kControls, shframe::kHotSpot, RosterFrame::ControlOptions);
    AddPlateLabel(frame, controls, shframe::kStickLabel);
    UiElement* options = AddHotSpot(frame, kOptions, shframe::kHotSpot, RosterFrame::Options);
    AddPlateLabel(frame, options, shframe::kOptionsLabel);
    UiElement* back = AddHotSpot(frame, kBack, shframe::kFirstHotSpot, RosterFrame::BackToHub);
    AddPlateLabel(frame, back, shframe::kBackLabel);
    PressOnEscape(frame, back);
    if (g_optionsOpener == ShellState::Options) frame->current = options;
    if (g_optionsOpener == ShellState::ControlOptions) frame->current = controls;
    g_optionsOpener = ShellState::Hub;
    return frame;
}

void ForgetRosterOpener() { g_optionsOpener = ShellState::Hub; }

int32_t RosterFrame::Launch(Sheet* sheet, UiElement*) { return LeaveFor(sheet, ShellState::StartMission); }
int32_t RosterFrame::MissionSetup(Sheet* sheet, UiElement*) { return LeaveFor(sheet, ShellState::MissionSetup); }
int32_t RosterFrame::FlightPlan(Sheet* sheet, UiElement*) { return LeaveFor(sheet, ShellState::FlightPlan); }
namespace {
// The options (and the control options) lead back here when they close.
int32_t LeaveForOptions(Sheet* sheet, ShellState value) {
    if (auto* shell = dynamic_cast<ShellSheet*>(sheet->parent)) shell->backTo = ShellState::Roster;
    g_optionsOpener = value;
    return LeaveFor(sheet, value);
}
}  // namespace

int32_t RosterFrame::ControlOptions(Sheet* sheet, UiElement*) { return LeaveForOptions(sheet, ShellState::ControlOptions); }
int32_t RosterFrame::Options(Sheet* sheet, UiElement*) { return LeaveForOptions(sheet, ShellState::Options); }
int32_t RosterFrame::BackToHub(Sheet* sheet, UiElement*) { return LeaveFor(sheet, ShellState::Hub); }

// --- The panel -----------------------------------------------------------------------------

RosterPanel::RosterPanel() {
    CareerRecord& c = g_Career.live;
    backgroundPicture = static_cast<int16_t>(c.Word(career::Word::StatusPanelPicture));
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&RosterPanel::OnParentClosed);
    const Layout& l = kLayouts[g_GameMode == 0 ? 0 : 1];
    AddValue(this, l.title.x, l.title.y, l.title.w, l.title.h, kTitleText, DrawTitle);
    const FlightPlanBlock plan = c.FlightPlan();
    const int slots = plan.PilotsPerFlight();
    int16_t y = l.firstRow;
    for (int g = 0; g < kRosterFlights; ++g) {
        const int count = plan.FlightCount(g);
        if (count <= 0) continue;
        AddValue(this, 0, y, l.flightWidth, kFlightHeight, g, DrawFlightName);
        for (int i = 0; i < count; ++i) {
            AddValue(this, l.pilotX, y, kPilotWidth, kRowHeight, g * slots + i, DrawPilot);
            y = static_cast<int16_t>(y + kRowHeight);
        }
        y = static_cast<int16_t>(y + kFlightGap);
    }
    if (const uint16_t why = WhyClosed())
        AddValue(this, l.whyClosed.x, l.whyClosed.y, l.whyClosed.w, l.whyClosed.h, why, DrawWhyClosed);
}

Sheet* NewRosterPanel() { return new RosterPanel; }

void RosterPanel::OnParentClosed(Sheet*) { Close(0); }

int32_t RosterPanel::DrawTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    if (g_GameMode == 0 || g_GameMode == 3) {
        w.SetFont(kTitleFont, nullptr, nullptr, nullptr);
        w.SetColour(kTitleColour);
    } else if (g_GameMode == 1 || g_GameMode == 2) {
        w.SetFont(kOtherTitleFont, nullptr, nullptr, nullptr);
        w.SetColour(kOtherTitleColour);
    }
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextRef>(Value(e)), end, w, {e->x, e->y}, {e->w, e->h}, kCentred);
    return 0;
}

int32_t RosterPanel::DrawWhyClosed(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kPilotFont, nullptr, nullptr, nullptr);
    w.SetColour(g_GameMode == 0 || g_GameMode == 3 ? kReportPilotColour : kPilotColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextRef>(Value(e)), end, w, {e->x, e->y}, {e->w, e->h}, kCentred);
    w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}

uint16_t FlightNameList(int mode) {
    if (mode == 0 || mode == 3) return kFlightLists[0];
    if (mode == 1 || mode == 2) return kFlightLists[1];
    return 0;
}

int32_t RosterPanel::DrawFlightName(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    if (g_GameMode == 3) SetModeFont(sheet, e);
    else SetModeDetailFont(sheet, e);
    const uint16_t list = FlightNameList(g_GameMode);
    if (list == 0) return 0;
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kFlightStyle, t.ListText(list, Value(e)));
    return 0;
}

void PrintPilotName(Sheet* sheet, UiElement* e, uint16_t name, uint16_t style) {
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    if (name < kPermanentNames) t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, style, t.Snip0(name));
    else t.PrintText(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, style, name);
}

// The slot is checked by the roster's accessor: one past the roster ends
// in its fatal report, never in a read outside the career record.
int32_t RosterPanel::DrawPilot(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kPilotFont, nullptr, nullptr, nullptr);
    // Game modes 0 and 3 list the pilots on parchment, where colour 40,
    // made for the other modes' olive, cannot be read: their report ink.
    w.SetColour(g_GameMode == 0 || g_GameMode == 3 ? kReportPilotColour : kPilotColour);
    PrintPilotName(sheet, e, g_Career.live.Roster(Value(e)).Name(), kPilotStyle);
    w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}
