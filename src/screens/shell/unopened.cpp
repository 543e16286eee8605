// The shell menu frame, the pilot list frame and the front-end return
// sheet.
#include "screens/shell/unopened.h"

#include "bfields/career.h"
#include "screens/shell/roster.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace unopened;

// The menu's hot spots; their y is measured from the parent's top.
struct MenuSpot {
    // The spot's rectangle with y in screen terms; the constructor makes it relative to the frame.
    ShellRect place;
    uint8_t addFlags;
    ElementHandler press;
};
// Hot spots are added in this order. Only CloseMenu is added with kFirstHotSpot.
const MenuSpot kMenu[] = {
    {{6920, 8400, 1160, 1360}, shframe::kHotSpot, ShellMenuSheet::Choose4},
    {{16400, 8240, 1320, 1600}, shframe::kHotSpot, ShellMenuSheet::Choose3},
    {{13760, 8160, 1480, 1760}, shframe::kHotSpot, ShellMenuSheet::Choose0},
    {{9160, 8480, 1240, 1240}, shframe::kHotSpot, ShellMenuSheet::Choose2},
    {{11440, 8400, 1160, 1360}, shframe::kHotSpot, ShellMenuSheet::Choose1},
    {{20400, 11160, 2600, 2760}, shframe::kFirstHotSpot, ShellMenuSheet::CloseMenu},
};

int32_t Choose(Sheet* sheet, ShellState value) {
    // Valid only for handlers of a ShellMenuSheet; the state's byte value is what Leave receives.
    static_cast<ShellMenuSheet*>(sheet)->Leave(static_cast<uint8_t>(value));
    return 0;
}

constexpr int16_t kTitleWidth = 12800, kTitleHeight = 2400;
constexpr int16_t kFlightWidth = 6240, kFlightHeight = 720;
constexpr int16_t kPilotX = 6560, kPilotWidth = 8000, kRowHeight = 560;
constexpr int kListFlights = 3;
constexpr ShellRect kYes = {17360, 8960, 1520, 1600};
constexpr ShellRect kNo = {14760, 400, 4000, 3840};

// Coordinates are narrowed to int16_t; the element is added as drawn and carries the value its
// drawer reads.
void AddValue(Sheet* sheet, int32_t x, int32_t y, int16_t w, int16_t h, int32_t value, ElementHandler draw) {
    auto* e = new ValueElement(static_cast<int16_t>(x), static_cast<int16_t>(y), w, h);
    e->value = value;
    e->SetDraw(draw);
    sheet->AddElement(forms::kAddDrawn, e);
}

PilotListFrame* List(Sheet* sheet) { return static_cast<PilotListFrame*>(sheet); }
int32_t Value(UiElement* e) { return static_cast<ValueElement*>(e)->value; }
bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

int32_t Answer(Sheet* sheet, uint8_t value) {
    // With a null answer pointer the frame just closes. Yes writes 1 and No writes 0.
    if (List(sheet)->answer != nullptr) *List(sheet)->answer = value;
    sheet->Close(shframe::kRedrawParent);
    return 0;
}
}  // namespace

// --- The shell menu ------------------------------------------------------------------------

ShellMenuSheet::ShellMenuSheet(VirtualPoint position, Window* parent, uint8_t* state) {
    // The state pointer is kept for Leave, which the choice handlers call.
    OpenFrameWindow(this, own, parent, position, kMenuWidth, kMenuHeight);
    this->state = state;
    backgroundPicture = kMenuPicture;
    for (const MenuSpot& m : kMenu) {
        const ShellRect& r = m.place;
        // A menu opened at y 8000 puts the first spot, at screen y 8400, at 400 within the frame.
        AddHotSpot(this, {r.x, static_cast<int16_t>(r.y - position.y), r.w, r.h}, m.addFlags, m.press);
    }
}

// The handler numbers do not follow the table's order: kMenu lists Choose4 first.
int32_t ShellMenuSheet::Choose0(Sheet* sheet, UiElement*) { return Choose(sheet, ShellState::BackToHub); }
int32_t ShellMenuSheet::Choose1(Sheet* sheet, UiElement*) { return Choose(sheet, ShellState::LoadGame); }
int32_t ShellMenuSheet::Choose2(Sheet* sheet, UiElement*) { return Choose(sheet, ShellState::StartMission); }
int32_t ShellMenuSheet::Choose3(Sheet* sheet, UiElement*) { return Choose(sheet, ShellState::EventPager); }
int32_t ShellMenuSheet::Choose4(Sheet* sheet, UiElement*) { return Choose(sheet, ShellState::Roster); }

// Closes without calling Leave, so the state byte is not written.
int32_t ShellMenuSheet::CloseMenu(Sheet* sheet, UiElement*) {
    sheet->Close(shframe::kRedrawParent);
    return 0;
}

// --- The pilot list ------------------------------------------------------------------------

PilotListFrame::PilotListFrame(VirtualPoint position, VirtualPoint size, Window* parent, int32_t top, int32_t left,
                               uint8_t titleColour, uint8_t flightColour, uint8_t pilotColour, uint8_t* answer)
    : flightColour(flightColour), pilotColour(pilotColour), answer(answer) {
    OpenFrameWindow(this, own, parent, position, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y));
    CareerRecord& c = g_Career.live;
    // The frame's picture comes from a word in the live career.
    backgroundPicture = static_cast<int16_t>(c.Word(career::Word::PilotListFramePicture));
    auto* title = new TitleElement(static_cast<int16_t>(left), static_cast<int16_t>(top), kTitleWidth, kTitleHeight);
    title->value = titleColour;
    title->text = kTitleText;
    title->SetDraw(DrawTitle);
    AddElement(forms::kAddDrawn, title);
    // The squadron by flights, as the roster panel lists it.
    const FlightPlanBlock plan = c.FlightPlan();
    const int slots = plan.PilotsPerFlight();
    // Rows start straight below the title.
    int32_t y = top + kTitleHeight;
    for (int g = 0; g < kListFlights; ++g) {
        const int count = plan.FlightCount(g);
        // A flight without pilots gets no name row and no gap.
        if (count <= 0) continue;
        // The flight's name shares its y with its first pilot. Only the pilot rows, plus one blank
        // row after each flight, move y down.
        AddValue(this, left, y, kFlightWidth, kFlightHeight, g, DrawFlightName);
        for (int i = 0; i < count; ++i) {
            // The value is the roster slot: with 8 pilots per flight, flight 1's third pilot is
            // slot 10.
            AddValue(this, left + kPilotX, y, kPilotWidth, kRowHeight, g * slots + i, DrawPilot);
            y += kRowHeight;
        }
        // With top 0, a flight of two puts its pilots at 2400 and 2960, and the next flight at
        // 4080.
        y += kRowHeight;
    }
    // Only the x of the yes and no spots follows left; their y is fixed.
    AddHotSpot(this, {static_cast<int16_t>(left + kYes.x), kYes.y, kYes.w, kYes.h}, shframe::kFirstHotSpot, Yes);
    AddHotSpot(this, {static_cast<int16_t>(left + kNo.x), kNo.y, kNo.w, kNo.h},
               forms::kAddDrawn | forms::kAddInitialFocus, No);
}

PilotListFrame::~PilotListFrame() { window = nullptr; }

int32_t PilotListFrame::Yes(Sheet* sheet, UiElement*) { return Answer(sheet, 1); }
int32_t PilotListFrame::No(Sheet* sheet, UiElement*) { return Answer(sheet, 0); }

int32_t PilotListFrame::DrawTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    auto* title = static_cast<TitleElement*>(e);
    Window& w = *sheet->window;
    w.SetFont(kTitleFont, nullptr, nullptr, nullptr);
    w.SetColour(static_cast<uint8_t>(title->value));
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(title->text, end, w, {e->x, e->y}, {e->w, e->h}, kTitleStyle);
    // The plain font is restored so the next element does not inherit the title font.
    w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}

int32_t PilotListFrame::DrawFlightName(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    const uint16_t list = FlightNameList(g_GameMode);
    // A mode without a flight-name list prints nothing. The font is whatever is current when this
    // is drawn.
    if (list == 0) return 0;
    sheet->window->SetColour(List(sheet)->flightColour);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kFlightStyle, t.ListText(list, Value(e)));
    return 0;
}

int32_t PilotListFrame::DrawPilot(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kPilotFont, nullptr, nullptr, nullptr);
    w.SetColour(List(sheet)->pilotColour);
    // The element's value is the roster slot whose name is printed.
    PrintPilotName(sheet, e, g_Career.live.Roster(Value(e)).Name(), kPilotStyle);
    w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}

// --- The way back --------------------------------------------------------------------------

// Its one hot spot shows recoloured until it takes the focus; with the
// focus it shows its own picture and the focus ring.
namespace {
constexpr uint8_t kReturnRamp = 16;   // the hot spot's recolour without the focus

int32_t DrawRecoloured(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    RecolourElement(sheet, e, kReturnRamp);
    return 0;
}
int32_t DrawRinged(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    DrawFocusRing(sheet, e);
    return 0;
}
}  // namespace

FrontEndReturnSheet::FrontEndReturnSheet() {
    backgroundPicture = kReturnPicture;
    // One hot spot at a fixed place, added as the first hot spot.
    auto* e = new UiElement(18120, 1240, 2600, 2720);
    e->SetDraw(DrawRecoloured)->SetDrawHighlighted(DrawRinged)->SetPress(Back);
    AddElement(shframe::kFirstHotSpot, e);
}

Sheet* NewFrontEndReturnSheet() { return new FrontEndReturnSheet; }

int32_t FrontEndReturnSheet::Back(Sheet* sheet, UiElement*) {
    // Returns without keeping the hub's opener.
    ReturnToFrontEnd(sheet);
    return 0;
}
