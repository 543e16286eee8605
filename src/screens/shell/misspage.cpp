// The mission pages frame, the mission page panel and the mission title
// panel.
#include "screens/shell/misspage.h"

#include <algorithm>

#include "bfields/career.h"
#include "bfields/missions.h"
#include "screens/shell/shell.h"
#include "ui/uitools.h"

namespace {
using namespace misspage;

constexpr ShellRect kBack = {3520, 9120, 1000, 1400};
constexpr ShellRect kStart = {560, 400, 3720, 3640};
constexpr ShellRect kAccept = {200, 9240, 2440, 1240};

// The page hot spots in the order they are added: page 2, 4, 1, 3.
struct PageSpot {
    int page;
    ShellRect place;
    ElementHandler press;
};
const PageSpot kPages[] = {
    {2, {160, 6960, 2040, 2000}, MissionPagesSheet::ShowPage2},
    {4, {120, 4080, 2360, 2560}, MissionPagesSheet::ShowPage4},
    {1, {2640, 6800, 2080, 1920}, MissionPagesSheet::ShowPage1},
    {3, {2720, 4200, 1920, 2240}, MissionPagesSheet::ShowPage3},
};

constexpr ShellRect kHeading = {3640, 2800, 12240, 13760};
constexpr ShellRect kDescription = {3640, 7760, 12240, 6000};
constexpr ShellRect kListLabelPlace = {3640, 6400, 12240, 760};
constexpr ShellRect kDescriptionLabelPlace = {3640, 7040, 12240, 6720};
constexpr ShellRect kTitle = {3400, 5440, 16480, 13760};
constexpr VirtualPoint kTitleAt = {6880, 2960};
constexpr VirtualPoint kTitleBox = {5040, 1280};

MissionPagesSheet* Frame(Sheet* sheet) { return static_cast<MissionPagesSheet*>(sheet); }

int32_t ShowPage(Sheet* sheet, int16_t page) {
    g_Career.live.SetI16(career::kMissionPage, page);
    Frame(sheet)->Leave(static_cast<uint8_t>(ShellState::MissionPage));
    return 0;
}

bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

// The mission in slot i of the row the career's branch and page name; an
// index the table does not hold ends in its fatal report.
const MissionEntry* PageMission(int slot) {
    const CareerRecord& c = g_Career.live;
    return MissionPage(c.MissionVariant(), c.MissionPage(), slot);
}

// Esc on the page's list (the panel holds the focus there) goes back as
// the frame's Back plate does.
void EscapeFromPanel(Sheet* sheet, int32_t) {
    for (Sheet* f = sheet->nextSibling; f != nullptr && f != sheet; f = f->nextSibling)
        if (auto* frame = dynamic_cast<MissionPagesSheet*>(f)) {
            MissionPagesSheet::BackToHub(frame, nullptr);
            return;
        }
}

ValueElement* AddText(Sheet* sheet, const ShellRect& r, int32_t value, ElementHandler draw) {
    auto* e = new ValueElement(r.x, r.y, r.w, r.h);
    e->value = value;
    e->SetDraw(draw);
    sheet->AddElement(forms::kAddDrawn, e);
    return e;
}

// The slot of the page's list that holds the mission; -1 none.
int CurrentSlot(const MissionEntry* mission) {
    for (int i = 0; mission != nullptr && PageMission(i) != nullptr; ++i)
        if (PageMission(i) == mission) return i;
    return -1;
}

int32_t Value(UiElement* e) { return static_cast<ValueElement*>(e)->value; }

// An item's name: entry i of the list of the career's page and branch;
// nothing for a page other than 1-4.
int32_t PrintItem(Sheet* sheet, UiElement* e, uint8_t colour) {
    if (!CanPrint(sheet)) return 0;
    // The focused item is ringed in its lit colour; the plain one restores
    // its ground, which takes the ring away.
    RestoreBackground(sheet, e);
    if (colour == kHighlightColour) DrawFocusFrame(sheet, e, colour);
    const CareerRecord& c = g_Career.live;
    const int page = c.MissionPage();
    if (page < 1 || page > 4) return 0;
    Window& w = *sheet->window;
    w.SetColour(colour);
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    TextManager& t = *g_TextManager;
    const TextRef name = t.ListText(kPageLists[page - 1][c.MissionVariant() == 0 ? 0 : 1], Value(e));
    VirtualPoint end{0, 0};
    t.Print(end, w, {e->x, e->y}, {e->w, e->h}, kCentred, name);
    return 0;
}
}  // namespace

// --- The frame -----------------------------------------------------------------------------

MissionPagesSheet::MissionPagesSheet(VirtualPoint position, Window* parent, uint8_t* state) {
    OpenShellFrame(this, position, parent, state);
    backgroundPicture = kFramePicture;
    UiElement* back = AddHotSpot(this, kBack, shframe::kFirstHotSpot, BackToHub);
    AddPlateLabel(this, back, shframe::kBackLabel);
    PressOnEscape(this, back);
    AddPlateLabel(this, AddHotSpot(this, kStart, shframe::kFirstHotSpot, Launch), shframe::kFlyLabel);
    AddPlateLabel(this, AddHotSpot(this, kAccept, shframe::kHotSpot, AcceptProposed), shframe::kAcceptLabel);
    const int rank = static_cast<int8_t>(g_Career.live.Rank());
    for (const PageSpot& p : kPages) {
        UiElement* e = rank >= p.page ? AddHotSpot(this, p.place, shframe::kHotSpot, p.press) : AddGreyed(this, p.place);
        AddPlateLabel(this, e, shframe::kPageLabels[p.page - 1]);
    }
}

Sheet* NewMissionPagesSheet(VirtualPoint position, Window* parent, uint8_t* state) {
    return new MissionPagesSheet(position, parent, state);
}

int32_t MissionPagesSheet::Launch(Sheet* sheet, UiElement*) {
    Frame(sheet)->Leave(static_cast<uint8_t>(ShellState::StartMission));
    return 0;
}

int32_t MissionPagesSheet::BackToHub(Sheet* sheet, UiElement*) {
    Frame(sheet)->Leave(static_cast<uint8_t>(ShellState::Hub));
    return 0;
}

// Only the mission reference changes; the rest of the career stays.
int32_t MissionPagesSheet::AcceptProposed(Sheet* sheet, UiElement*) {
    CareerRecord& c = g_Career.live;
    c.SetCurrentMission(c.ProposedMission());
    Frame(sheet)->Leave(static_cast<uint8_t>(ShellState::MissionChoice));
    return 0;
}

int32_t MissionPagesSheet::ShowPage1(Sheet* sheet, UiElement*) { return ShowPage(sheet, 1); }
int32_t MissionPagesSheet::ShowPage2(Sheet* sheet, UiElement*) { return ShowPage(sheet, 2); }
int32_t MissionPagesSheet::ShowPage3(Sheet* sheet, UiElement*) { return ShowPage(sheet, 3); }
int32_t MissionPagesSheet::ShowPage4(Sheet* sheet, UiElement*) { return ShowPage(sheet, 4); }

// --- The page panel ------------------------------------------------------------------------

MissionPagePanel::MissionPagePanel() {
    backgroundPicture = kPanelPicture;
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&MissionPagePanel::OnParentClosed);
    // The orders shown are those of the current mission when the page
    // lists it, and the keys start on it; otherwise on the first.
    const MissionEntry* current = g_Career.live.CurrentMission();
    const int shown = CurrentSlot(current);
    description = shown >= 0 ? current->description : kNoText;
    AddText(this, kHeading, kHeadingText, DrawText);
    descriptionElement = AddText(this, kDescription, 0, DrawDescription);
    AddText(this, kListLabelPlace, kListLabel, DrawListLabel);
    AddText(this, kDescriptionLabelPlace, kDescriptionLabel, DrawText);
    // A page the panel has no names for shows no items: the keys pass them.
    const int page = g_Career.live.MissionPage();
    const bool named = page >= 1 && page <= 4;
    for (int i = 0; PageMission(i) != nullptr; ++i) {
        auto* item = new ValueElement(kItemX, static_cast<int16_t>(kItemY + kItemH * i), kItemW, kItemH);
        item->value = i;
        item->SetDraw(DrawItem)->SetDrawHighlighted(DrawItemHighlighted)->SetPress(PickItem);
        if (!named) item->flags |= forms::kNotShown;
        // The keys never start on a row that is not shown.
        const bool first = named && i == std::max(shown, 0);
        AddElement(first ? shframe::kFirstHotSpot : shframe::kHotSpot, item);
    }
    InitCommands(0);
    SetCommand(kCommandEscape, EscapeFromPanel, 0);
}

Sheet* NewMissionPagePanel() { return new MissionPagePanel; }

void MissionPagePanel::OnParentClosed(Sheet*) { Close(0); }

int32_t MissionPagePanel::DrawText(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(kColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextRef>(Value(e)), end, w, {e->x, e->y}, {e->w, e->h}, kCentred);
    return 0;
}

// The line under the list asks for a pick only while no orders show.
int32_t MissionPagePanel::DrawListLabel(Sheet* sheet, UiElement* e) {
    if (static_cast<MissionPagePanel*>(sheet)->description != kNoText) return 0;
    return DrawText(sheet, e);
}

int32_t MissionPagePanel::DrawDescription(Sheet* sheet, UiElement* e) {
    auto* panel = static_cast<MissionPagePanel*>(sheet);
    if (!CanPrint(sheet) || panel->description == kNoText) return 0;
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(kColour);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    t.Print(end, w, {e->x, e->y}, {e->w, e->h}, kPlain, t.BuildText(panel->description));
    w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}

int32_t MissionPagePanel::DrawItem(Sheet* sheet, UiElement* e) { return PrintItem(sheet, e, kColour); }

int32_t MissionPagePanel::DrawItemHighlighted(Sheet* sheet, UiElement* e) {
    return PrintItem(sheet, e, kHighlightColour);
}

// The picked mission becomes current at once; the career's date stays.
int32_t MissionPagePanel::PickItem(Sheet* sheet, UiElement* e) {
    auto* panel = static_cast<MissionPagePanel*>(sheet);
    const MissionEntry* mission = PageMission(Value(e));
    if (mission == nullptr) return 0;
    panel->description = mission->description;
    CareerRecord& c = g_Career.live;
    const int32_t date = c.MissionDate();
    CareerRecord::SetMission(c, mission);
    c.SetI32(career::kMissionDate, date);
    panel->Redraw(4, nullptr);
    return 0;
}

// --- The title panel -----------------------------------------------------------------------

MissionTitlePanel::MissionTitlePanel() {
    backgroundPicture = kPanelPicture;
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&MissionTitlePanel::OnParentClosed);
    AddText(this, kTitle, kTitleText, DrawTitle);
}

Sheet* NewMissionTitlePanel() { return new MissionTitlePanel; }

void MissionTitlePanel::OnParentClosed(Sheet*) { Close(0); }

// The title stands at a fixed place, whatever the element's rectangle.
int32_t MissionTitlePanel::DrawTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kFont, nullptr, nullptr, nullptr);
    w.SetColour(kColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextRef>(Value(e)), end, w, kTitleAt, kTitleBox, kTitleStyle);
    w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}
