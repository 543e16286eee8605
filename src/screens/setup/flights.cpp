// The flights sheet: its slots, place buttons, flight toggles, column
// modes, legends and totals. The formation diagrams are in fldiagr.cpp.
#include "screens/setup/flights.h"

#include <algorithm>
#include <cstring>

#include "H/codes.h"
#include "general/doserror.h"
#include "screens/setup/choicefr.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace flights;

using forms::kDrawn;
using forms::kFocusable;
using forms::kInitialFocus;

using flplan::Rect;
struct Point {
    int16_t x, y;
};
// Each group's slots start at its base; its controls hang off its header.
constexpr Point kBase[kGroups] = {{240, 2800}, {13800, 2800}, {240, 12440}, {13800, 12440}};
constexpr Point kHeader[kGroups] = {{6360, 240}, {19920, 240}, {6360, 9880}, {19920, 9880}};
constexpr int16_t kRowPitch = 1120;
constexpr Rect kSlot = {1120, 0, 6760, 1600};   // x from the base
constexpr Rect kFirstSlot = {1360, 2800, 6760, 1600};
constexpr Rect kPlace = {0, 0, 1040, 1160};     // x from the base
constexpr Rect kBack = {23880, 7520, 1360, 1480};

const flplan::Legend kLegends[] = {
    {{21680, 16880, 4000, 800}, FlightsSheet::DrawTextColour4, flplan::kLegendLower},
    {{21680, 14160, 4000, 800}, FlightsSheet::DrawTextColour14, flplan::kLegendLevel},
    {{21680, 11480, 4000, 800}, FlightsSheet::DrawTextColour15, flplan::kLegendHigher},
    {{7040, 17440, 5120, 640}, FlightsSheet::DrawLabel, kAvailableLabel},
    {{7040, 18240, 5120, 640}, FlightsSheet::DrawLabel, kAssignedLabel},
};
// The totals: which of the plan's two numbers each shows.
constexpr int kAvailable = 0;
constexpr int kAssigned = 1;
constexpr Rect kTotals[2] = {{12480, 17440, 960, 640}, {12480, 18240, 960, 640}};

// Slot columns of column mode 1 (x from the slot). The first stands four
// pixels in, clear of the focus ring on the slot's edge; its caption stands
// over it.
constexpr int16_t kMoraleX = 160, kTacticsX = 2560, kSkillX = 4480, kKillsX = 6000;
constexpr int kMoraleBand = 40;
// The lists' entries: a value past them (a saved game's) shows nothing.
constexpr int kMoraleBands = 7;
constexpr int kManners = 4;
constexpr int kSkillBand = 3;
constexpr uint8_t kHighestSkill = 15;
constexpr int16_t kFiguresX = 320;   // the figures reach to two pixels short of the ring on the slot's right edge
constexpr uint16_t kPermanentName = 0xC100;

// Flight toggle glyphs: full, empty; each highlighted one above.
constexpr int kFullGlyph = 57;
constexpr int kEmptyGlyph = 59;

constexpr uint8_t kNormalColour = 15;
constexpr uint8_t kSelectedColour = 14;

FlightsSheet* Self(Sheet* sheet) { return static_cast<FlightsSheet*>(sheet); }
int16_t S16(int v) { return static_cast<int16_t>(v); }
FlightPlanBlock WorkingPlan() { return g_Career.live.WorkingFlightPlan(); }
int NumberOf(UiElement* e) { return static_cast<PlanElement*>(e)->number; }
int GroupSize() { return WorkingPlan().PilotsPerFlight(); }

PlanElement* NewPlanElement(const Rect& r, int32_t number) {
    auto* e = new PlanElement(r.x, r.y, r.w, r.h);
    e->number = number;
    return e;
}

bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void PrintAt(Sheet* sheet, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t style, TextRef text) {
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *sheet->window, {x, y}, {w, h}, style, text);
}

uint8_t* RecordAt(int slot) { return g_Career.live.Data() + career::kWorkingRoster + slot * kPilotBytes; }

// Records first..last (inclusive) turned by one: the first to the end
// (left) or the last to the front (right).
void RotateRecords(int first, int last, bool left) {
    if (first >= last) return;
    uint8_t* begin = RecordAt(first);
    uint8_t* end = RecordAt(last + 1);
    std::rotate(begin, left ? begin + kPilotBytes : end - kPilotBytes, end);
}

// The focus on the sheet's text elements is a ring just inside them, in
// the highlight colour on the dark columns and plates, in black on the
// flight toggles' light plates; each element's plain drawing restores the
// ground it stands on, which takes the ring away again.
constexpr int kPlaceRingInset = 1;   // inside the plate's edge, which the next plate's rectangle shares

// The row a slot's pilot is printed in: its rectangle reaches into the next
// row, the row pitch does not.
UiElement RowOf(const UiElement* e) { return UiElement(e->x, e->y, e->w, kRowPitch); }

// A flight toggle's plate ends where its group's first position plate
// begins; its rectangle reaches into that plate.
UiElement PlateOf(const UiElement* e) {
    const int16_t top = kBase[static_cast<const PlanElement*>(e)->number].y;
    return UiElement(e->x, e->y, e->w, std::min<int16_t>(e->h, S16(top - e->y)));
}

int32_t DrawTextIn(Sheet* sheet, UiElement* e, uint8_t colour) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetColour(colour);
    w.SetFont(kNumberFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, w, {e->x, e->y}, {e->w, e->h},
                               flplan::kMiddleStyle);
    return 0;
}

int32_t DrawPlaceIn(Sheet* sheet, UiElement* e, uint8_t colour) {
    RestoreBackground(sheet, e);
    if (colour == kSelectedColour) {
        DrawFocusRing(sheet, e, kPlaceRingInset);
    }
    const int g = GroupSize();
    if (!CanPrint(sheet) || g <= 0) return 0;
    const int slot = NumberOf(e);
    const int place = slot % g;
    if (place >= WorkingPlan().FlightCount(slot / g)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kNameFont, nullptr, nullptr, nullptr);
    w.SetColour(colour);
    PrintAt(sheet, e->x, e->y, e->w, e->h, kCentredLine, g_TextManager->NumberText(place + 1, 1, kStyleBlank));
    return 0;
}

int32_t DrawToggleIn(Sheet* sheet, UiElement* e, int lift) {
    if (sheet->window == nullptr) return 0;
    UiElement plate = PlateOf(e);
    RestoreBackground(sheet, &plate);
    if (lift != 0) DrawFocusRing(sheet, &plate);
    const int glyph = (WorkingPlan().FlightCount(NumberOf(e)) > 0 ? kFullGlyph : kEmptyGlyph) + lift;
    sheet->window->DrawMouseChar(e->x + e->w / 2, e->y + e->h / 2, glyph);
    return 0;
}

int32_t StepColumns(Sheet* sheet, UiElement* e, int step) {
    uint8_t& mode = Self(sheet)->columnModes[NumberOf(e)];
    mode = static_cast<uint8_t>((mode + step + kColumnModes) % kColumnModes);
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

}  // namespace

// The plan the sheet works on must fit the roster and the formations'
// five places: a record no loader should pass ends here.
void CheckFlightsPlan() {
    const FlightPlanBlock plan = WorkingPlan();
    const int g = plan.PilotsPerFlight();
    if (g < 1 || g > kMaxGroupSize) FatalLine(kLocation, kGroupSizeLine);
    for (int f = 0; f < kFlightGroups; ++f)
        if (plan.FlightCount(f) < 0 || plan.FlightCount(f) > g) FatalLine(kLocation, kFlightCountLine);
}

// --- Building ------------------------------------------------------------------------------

FlightsSheet::FlightsSheet() {
    CheckFlightsPlan();
    backgroundPicture = kPicture;
    AddSlots(GroupSize());
    PressOnEscape(this, AddElement(kInitialFocus, (new UiElement(kBack.x, kBack.y, kBack.w, kBack.h))
                                                      ->SetDraw(DrawButton)
                                                      ->SetDrawHighlighted(DrawButtonHighlighted)
                                                      ->SetPress(Back)));
    AddGroupControls();
    AddDiagrams();
    AddTotals();
}

void FlightsSheet::AddSlots(int groupSize) {
    int slot = 0;
    for (int g = 0; g < kGroups; ++g) {
        for (int k = 0; k < groupSize; ++k, ++slot) {
            const int16_t y = S16(kBase[g].y + kRowPitch * k);
            if (slot == 0) {
                AddElement(kDrawn, NewPlanElement(kFirstSlot, 0)->SetDraw(DrawSlot));
            } else {
                UiElement* e = NewPlanElement({S16(kBase[g].x + kSlot.x), y, kSlot.w, kSlot.h}, slot);
                e->SetDraw(DrawSlot)->SetDrawHighlighted(DrawSlotHighlighted);
                AddElement(kFocusable, e->SetPress(PressSlot));
            }
            if (g < kFlightGroups) {
                UiElement* e = NewPlanElement({kBase[g].x, y, kPlace.w, kPlace.h}, slot);
                e->SetDraw(DrawPositionNumber)->SetDrawHighlighted(DrawPositionNumberHighlighted);
                AddElement(kFocusable, e->SetPress(TogglePosition));
            }
        }
    }
}

void FlightsSheet::AddGroupControls() {
    for (int g = 0; g < kGroups; ++g) {
        columnModes[g] = 0;
        const int16_t hx = kHeader[g].x, hy = kHeader[g].y;
        if (g < kFlightGroups) {
            UiElement* t = NewPlanElement({S16(hx - 6040), S16(hy + 80), 960, 2680}, g);
            t->SetDraw(DrawFlightToggle)->SetDrawHighlighted(DrawFlightToggleHighlighted);
            AddElement(kFocusable, t->SetPress(ToggleFlight));
        }
        UiElement* previous = NewPlanElement({hx, hy, 720, 1400}, g);
        previous->SetDraw(DrawButton)->SetDrawHighlighted(DrawButtonHighlighted);
        AddElement(kFocusable, previous->SetPress(PreviousColumns));
        UiElement* next = NewPlanElement({S16(hx + 960), hy, 720, 1400}, g);
        next->SetDraw(DrawButton)->SetDrawHighlighted(DrawButtonHighlighted);
        AddElement(kFocusable, next->SetPress(NextColumns));
        AddElement(kDrawn, NewPlanElement({S16(hx - 5080), hy, 5080, 1600}, g)->SetDraw(DrawGroupTitle));
        AddElement(kDrawn, NewPlanElement({S16(hx - 5000), S16(hy + 1600), 6760, 960}, g)->SetDraw(DrawColumnCaption));
    }
}

void FlightsSheet::AddTotals() {
    for (const flplan::Legend& l : kLegends) AddElement(kDrawn, NewLegendElement(l));
    AddElement(kDrawn, NewPlanElement(kTotals[0], kAvailable)->SetDraw(DrawAircraftNumber));
    AddElement(kDrawn, NewPlanElement(kTotals[1], kAssigned)->SetDraw(DrawAircraftNumber));
}

Sheet* NewFlightsSheet() { return new FlightsSheet; }

// --- Slots ---------------------------------------------------------------------------------

// A name hangs from the top of the slot; the columns of the other modes
// are centred down the row the slot's focus ring goes round (the slot's
// rectangle reaches into the next row, and centred in it they would lie on
// the ring's foot).
int32_t FlightsSheet::DrawSlot(Sheet* sheet, UiElement* e) {
    UiElement row = RowOf(e);
    RestoreBackground(sheet, &row);
    FlightsSheet* s = Self(sheet);
    const int g = GroupSize();
    if (!CanPrint(sheet) || g <= 0) return 0;
    const int slot = NumberOf(e);
    const int group = slot / g;
    Window& w = *sheet->window;
    w.SetColour(slot == s->firstSelection || slot == s->secondSelection ? kSelectedColour : kNormalColour);
    TextManager& t = *g_TextManager;
    PilotRecord pilot = g_Career.live.WorkingRoster(slot);
    switch (s->columnModes[group]) {
    case 0: {
        w.SetFont(kNameFont, nullptr, nullptr, nullptr);
        VirtualPoint end{0, 0};
        if (pilot.Name() >= kPermanentName)
            t.PrintText(end, w, {e->x, e->y}, {e->w, e->h}, kNameStyle, pilot.Name());
        else
            PrintAt(sheet, e->x, e->y, e->w, e->h, kNameStyle, t.Snip0(pilot.Name()));
        break;
    }
    case 1: {
        w.SetFont(kSmallFont, nullptr, nullptr, nullptr);
        if (pilot.Skill() > kHighestSkill) pilot.SetSkill(kHighestSkill);
        const int band = pilot.Morale() / kMoraleBand;
        if (band >= 0 && band < kMoraleBands)
            PrintAt(sheet, e->x + kMoraleX, e->y, e->w, kRowPitch, kColumnStyle, t.ListText(kMoraleList, band));
        if (pilot.Tactics() < kManners)
            PrintAt(sheet, e->x + kTacticsX, e->y, e->w, kRowPitch, kColumnStyle,
                    t.ListText(kTacticsList, pilot.Tactics()));
        PrintAt(sheet, e->x + kSkillX, e->y, e->w, kRowPitch, kColumnStyle,
                t.ListText(kSkillList, pilot.Skill() / kSkillBand));
        PrintAt(sheet, e->x + kKillsX, e->y, e->w, kRowPitch, kColumnStyle,
                t.NumberText(pilot.KillCount(), 2, kStyleBlank));
        break;
    }
    case 2: {
        const int place = slot % g;
        if (place == 0) break;
        w.SetFont(kSmallFont, nullptr, nullptr, nullptr);
        const FormationFigures f = FiguresOf(WorkingPlan().FormationType(group), place);
        PrintAt(sheet, e->x + kFiguresX, e->y, e->w - kFiguresX, kRowPitch, kColumnStyle,
                t.Snip3(kColumnOffsetText, t.NumberText(InHeightUnit(f.metres * flplan::kCentimetresPerMetre), 4, kStyleBlank),
                        t.NumberText(f.degrees, 3, kStyleZeroFill),
                        t.NumberText(InHeightUnit(f.heightMetres * flplan::kCentimetresPerMetre), 4, kStyleSigned)));
        break;
    }
    case 3:
        if (pilot.WingmanTactic() >= choicefr::kPilotRows) break;
        w.SetFont(kSmallFont, nullptr, nullptr, nullptr);
        PrintAt(sheet, e->x, e->y, e->w, kRowPitch, kCentredLine, t.ListText(kPilotChoiceList, pilot.WingmanTactic()));
        break;
    default: break;
    }
    return 0;
}

// The ring stands on the row's edge: a name begins three pixels in.
int32_t FlightsSheet::DrawSlotHighlighted(Sheet* sheet, UiElement* e) {
    DrawSlot(sheet, e);
    UiElement row = RowOf(e);
    DrawFocusRing(sheet, &row, uitools::kRingOnEdge);
    return 0;
}

int32_t FlightsSheet::PressSlot(Sheet* sheet, UiElement* e) {
    FlightsSheet* s = Self(sheet);
    const int slot = NumberOf(e);
    if (s->columnModes[slot / GroupSize()] == 3) {
        s->firstSelection = s->secondSelection = -1;
        sheet->Redraw(kRedrawWhole, nullptr);
        Sheet* frame = NewPilotChoiceFrame(flplan::kChoicePlace, flplan::kChoiceSize, sheet->window,
                                           g_Career.live.WorkingRoster(slot).WingmanTactic(),
                                           static_cast<int16_t>(slot));
        sheet->ChildSheet(frame);
        return 0;
    }
    if (s->firstSelection < 0) {
        s->firstSelection = static_cast<int16_t>(slot);
    } else if (s->firstSelection != slot) {
        s->secondSelection = static_cast<int16_t>(slot);
        s->SwapSelected();
    }
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

void FlightsSheet::SwapSelected() {
    uint8_t held[kPilotBytes];
    std::memcpy(held, RecordAt(firstSelection), kPilotBytes);
    std::memcpy(RecordAt(firstSelection), RecordAt(secondSelection), kPilotBytes);
    std::memcpy(RecordAt(secondSelection), held, kPilotBytes);
    firstSelection = secondSelection = -1;
}

int32_t FlightsSheet::DrawPositionNumber(Sheet* sheet, UiElement* e) { return DrawPlaceIn(sheet, e, kNormalColour); }

int32_t FlightsSheet::DrawPositionNumberHighlighted(Sheet* sheet, UiElement* e) {
    return DrawPlaceIn(sheet, e, kSelectedColour);
}

// An active pilot becomes the first who stays behind; a pilot behind
// takes the last active place, while aircraft are left.
int32_t FlightsSheet::TogglePosition(Sheet* sheet, UiElement* e) {
    const int slot = NumberOf(e);
    if (slot == 0) return 0;
    const int g = GroupSize();
    const int group = slot / g;
    FlightPlanBlock plan = WorkingPlan();
    const int n = plan.FlightCount(group);
    const int first = group * g;
    if (slot % g < n) {
        plan.SetAssigned(plan.Assigned() - 1);
        plan.SetFlightCount(group, static_cast<int16_t>(n - 1));
        RotateRecords(slot, first + n - 1, true);
    } else if (plan.Available() > plan.Assigned()) {
        plan.SetAssigned(plan.Assigned() + 1);
        plan.SetFlightCount(group, static_cast<int16_t>(n + 1));
        RotateRecords(first + n, slot, false);
    }
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// --- Flights and column modes --------------------------------------------------------------

int32_t FlightsSheet::DrawFlightToggle(Sheet* sheet, UiElement* e) { return DrawToggleIn(sheet, e, 0); }
int32_t FlightsSheet::DrawFlightToggleHighlighted(Sheet* sheet, UiElement* e) { return DrawToggleIn(sheet, e, 1); }

// A flight with aircraft is emptied (flight 0 keeps its leader); an empty
// one is filled as far as the unassigned aircraft go.
int32_t FlightsSheet::ToggleFlight(Sheet* sheet, UiElement* e) {
    const int group = NumberOf(e);
    FlightPlanBlock plan = WorkingPlan();
    const int n = plan.FlightCount(group);
    int change = 0;
    if ((group != 0 && n != 0) || (group == 0 && n > 1)) {
        change = -(group == 0 ? n - 1 : n);
    } else {
        change = std::min(GroupSize() - n, plan.Available() - plan.Assigned());
        change = std::max(change, 0);
    }
    plan.SetAssigned(plan.Assigned() + change);
    plan.SetFlightCount(group, static_cast<int16_t>(n + change));
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t FlightsSheet::NextColumns(Sheet* sheet, UiElement* e) { return StepColumns(sheet, e, 1); }
int32_t FlightsSheet::PreviousColumns(Sheet* sheet, UiElement* e) { return StepColumns(sheet, e, -1); }

int32_t FlightsSheet::DrawGroupTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    uint16_t list = 0;
    switch (g_GameMode) {
    case 0:
    case 3: list = flplan::kFlightNamesList; break;
    case 1:
    case 2: list = flplan::kOtherFlightNamesList; break;
    default: return 0;
    }
    Window& w = *sheet->window;
    w.SetColour(kNormalColour);
    w.SetFont(kNameFont, nullptr, nullptr, nullptr);
    PrintAt(sheet, e->x, e->y, e->w, e->h, kCentredLine, g_TextManager->ListText(list, NumberOf(e)));
    return 0;
}

// The caption keeps colour 15, which the title drawn before it leaves,
// also when it is drawn alone.
int32_t FlightsSheet::DrawColumnCaption(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kSmallFont, nullptr, nullptr, nullptr);
    w.SetColour(kNormalColour);
    TextManager& t = *g_TextManager;
    switch (Self(sheet)->columnModes[NumberOf(e)]) {
    case 1:
        PrintAt(sheet, e->x + kMoraleX, e->y - 80, e->w - kMoraleX, 2 * e->h, flplan::kPlain, t.Snip0(kStateCaption));
        break;
    case 2:
        PrintAt(sheet, e->x + kFiguresX, e->y, e->w - kFiguresX, e->h, kColumnStyle, t.Snip0(kFormationCaption));
        break;
    case 3: PrintAt(sheet, e->x, e->y, e->w, e->h, kCentredLine, t.Snip0(kChoiceCaption)); break;
    default: break;
    }
    return 0;
}

// --- Buttons, legends and totals -----------------------------------------------------------

// Dimmed while the pilot choice frame holds the focus.
int32_t FlightsSheet::DrawButton(Sheet* sheet, UiElement* e) {
    if (FocusSheet == sheet) return RestoreBackground(sheet, e);
    return HighlightRamp48(sheet, e);
}

int32_t FlightsSheet::DrawButtonHighlighted(Sheet* sheet, UiElement* e) { return HighlightRamp16(sheet, e); }

int32_t FlightsSheet::Back(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(ReopenFlightPlanSheet);
    return 0;
}

int32_t FlightsSheet::DrawTextColour15(Sheet* sheet, UiElement* e) { return DrawTextIn(sheet, e, 15); }
int32_t FlightsSheet::DrawTextColour14(Sheet* sheet, UiElement* e) { return DrawTextIn(sheet, e, 14); }
int32_t FlightsSheet::DrawTextColour4(Sheet* sheet, UiElement* e) { return DrawTextIn(sheet, e, 4); }

int32_t FlightsSheet::DrawLabel(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetColour(kSelectedColour);
    w.SetFont(kSmallFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, w, {e->x, e->y}, {e->w, e->h}, kLabelStyle);
    w.SetFont(kNumberFont, nullptr, nullptr, nullptr);
    return 0;
}

// In a fixed font and colour, whatever was drawn before.
int32_t FlightsSheet::DrawAircraftNumber(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    const FlightPlanBlock plan = WorkingPlan();
    const int32_t value = NumberOf(e) == kAvailable ? plan.Available() : plan.Assigned();
    Window& w = *sheet->window;
    w.SetColour(kNormalColour);
    w.SetFont(kNumberFont, nullptr, nullptr, nullptr);
    PrintAt(sheet, e->x, e->y, e->w, e->h, kColumnStyle, g_TextManager->NumberText(value, 2, kStyleBlank));
    return 0;
}
