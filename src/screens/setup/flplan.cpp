// The flight plan sheet: its elements, its presses and its texts. The
// diagram's layout and drawing are in fplayout.cpp.
#include "screens/setup/flplan.h"

#include <cstring>

#include "H/codes.h"
#include "H/settings.h"
#include "bfields/formtab.h"
#include "screens/setup/choicefr.h"
#include "screens/setup/flights.h"
#include "screens/shell/shframe.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"

// The flights hot spot gets its press only while this factory is non-null; OpenFlights checks it
// again when pressed.
SheetFactory g_FlightsSheet = NewFlightsSheet;

namespace {
using namespace flplan;

using forms::kDrawn;
using forms::kFocusable;
using forms::kInitialFocus;

// Every Rect is x, y, width, height.
constexpr Rect kOk = {24040, 7560, 1440, 1480};
constexpr Rect kCancel = {22040, 7640, 1440, 1280};
constexpr Rect kNextArrangement = {24040, 1040, 960, 1880};
constexpr Rect kPreviousArrangement = {22480, 1040, 960, 1880};
constexpr Rect kFlightsButton = {23000, 3280, 1480, 2000};
// Markers, boxes and arrows start here; the layout moves them.
constexpr Rect kMarker = {600, 2400, 920, 680};
constexpr Rect kBox = {600, 2400, 4880, 4520};
constexpr Rect kArrow = {600, 2400, 360, 400};
constexpr Rect kTitle = {360, 1000, 21040, 720};

// Each legend's handler prints in its height class's colour: DrawLegend4 in colour 4 (lower),
// DrawLegend14 in 14 (level), DrawLegend15 in 15 (higher). The higher legend has the smallest y.
const Legend kLegends[] = {
    {{21680, 16880, 4000, 800}, FlightPlanSheet::DrawLegend4, kLegendLower},
    {{21680, 14160, 4000, 800}, FlightPlanSheet::DrawLegend14, kLegendLevel},
    {{21680, 11480, 4000, 800}, FlightPlanSheet::DrawLegend15, kLegendHigher},
};

// The three rows of a flight, at y = 16680 + 720 f.
constexpr int16_t kRowTop = 16680;
// Flight 2's row, for example, starts at y = 16680 + 2 x 720 = 18120.
constexpr int16_t kRowHeight = 720;
// The columns' y is 0 here because AddRows gives each row its own y. The columns abut: 400 + 4960
// = 5360 and 5360 + 8000 = 13360.
constexpr Rect kNameColumn = {400, 0, 4960, kRowHeight};
constexpr Rect kChoiceColumn = {5360, 0, 8000, kRowHeight};
constexpr Rect kOffsetColumn = {13360, 0, 8000, kRowHeight};

// Digit widths for NumberText. Three digits are enough for a bearing of 0-360.
constexpr int kDistanceWidth = 4;
constexpr int kBearingWidth = 3;
constexpr int kHeightWidth = 4;

// Handlers are static and receive a Sheet*. The cast holds only because they are set on elements
// of a FlightPlanSheet.
FlightPlanSheet* Self(Sheet* sheet) { return static_cast<FlightPlanSheet*>(sheet); }
// Every handler here reads the working plan, not the career's own flight plan, so Cancel leaves
// the career's plan as it was.
FlightPlanBlock WorkingPlan() { return g_Career.live.WorkingFlightPlan(); }
// Valid only for elements made by NewPlanElement. For boxes, arrows and row elements the number is
// the flight (0-2); for markers it is 1-18.
int FlightOf(UiElement* e) { return static_cast<PlanElement*>(e)->number; }

// Returns the element so that additions can chain.
UiElement* Add(Sheet* sheet, uint8_t flags, UiElement* e) { return sheet->AddElement(flags, e); }

PlanElement* NewPlanElement(const Rect& r, int32_t number) {
    auto* e = new PlanElement(r.x, r.y, r.w, r.h);
    e->number = number;
    return e;
}

// A hot spot with the word on its plate.
void AddHotSpot(Sheet* sheet, const Rect& r, uint8_t flags, ElementHandler press, uint16_t label) {
    auto* e = new UiElement(r.x, r.y, r.w, r.h);
    e->SetDraw(FlightPlanSheet::DrawHotSpot)->SetDrawHighlighted(FlightPlanSheet::DrawHotSpotHighlighted);
    // A null press leaves the spot without a handler. The constructor passes null for the flights
    // button when there is no factory.
    if (press != nullptr) e->SetPress(press);
    AddPlateLabel(sheet, Add(sheet, flags, e), label);
    // The Cancel spot is also pressed by Escape.
    if (press == FlightPlanSheet::Cancel) PressOnEscape(sheet, e);
}

// Every draw handler that prints bails out with 0 before the window or the text manager exists.
bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void PrintIn(Sheet* sheet, UiElement* e, uint16_t style, TextRef text) {
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, style, text);
}

// The element must be a TextElement, as NewLegendElement makes.
int32_t DrawLegendIn(Sheet* sheet, UiElement* e, uint8_t colour) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetColour(colour);
    w.SetFont(kLegendFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, w, {e->x, e->y}, {e->w, e->h},
                               kMiddleStyle);
    return 0;
}

// The focus is a ring in the lit colour inside the row's own frame; the
// plain row restores its ground, which takes the ring away.
int32_t DrawChoiceIn(Sheet* sheet, UiElement* e, uint8_t colour) {
    if (!CanPrint(sheet)) return 0;
    // Restoring the ground first wipes the ring that the highlighted draw may have left.
    RestoreBackground(sheet, e);
    Window& w = *sheet->window;
    w.SetColour(colour);
    w.SetFont(kPlanFont, nullptr, nullptr, nullptr);
    // The text is the flight leader's tactic, stored in the working plan, used as an index into
    // kChoiceList.
    const uint8_t choice = WorkingPlan().LeaderTactic(FlightOf(e));
    PrintIn(sheet, e, kCentredLine, g_TextManager->ListText(kChoiceList, choice));
    FrameElement(sheet, e, kHigherColour);
    // Only the highlighted draw passes the level colour, so only the row with the focus gets the
    // ring.
    if (colour == kLevelColour) DrawFocusFrame(sheet, e, kLevelColour, 1);
    return 0;
}

// The formation number of a flight stepped and written into the working
// block, then the diagram laid out again.
int32_t StepFormation(Sheet* sheet, UiElement* e, int16_t (*step)(int16_t)) {
    const int flight = FlightOf(e);
    FlightPlanBlock plan = WorkingPlan();
    plan.SetFormationType(flight, step(plan.FormationType(flight)));
    // The boxes and markers follow the formation numbers, so they are placed again before the
    // sheet is redrawn.
    Self(sheet)->LayOutPlan();
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// memmove copes with overlapping ranges. Exactly kFlightPlanBytes are copied.
void CopyFlightPlan(uint8_t* destination, const uint8_t* source) {
    std::memmove(destination, source, static_cast<size_t>(kFlightPlanBytes));
}

// Only the sheet's arrangement field changes here. Accept is what writes it into the working plan.
int32_t StepArrangement(Sheet* sheet, int16_t (*step)(int16_t)) {
    FlightPlanSheet* s = Self(sheet);
    s->arrangement = step(s->arrangement);
    s->LayOutPlan();
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}
}  // namespace

UiElement* NewLegendElement(const Legend& l) {
    auto* label = new TextElement(l.place.x, l.place.y, l.place.w, l.place.h);
    return label->SetText(l.text)->SetDraw(l.draw);
}

// --- Stepping the numbers ------------------------------------------------------------------

int FormationEntry(int16_t formation) { return formation >= 0 && formation < kFormations ? formation : 0; }

// kColumnTableEntries bounds the table read, separately from kArrangements, which the arrows
// cycle.
int ArrangementEntry(int16_t arrangement) {
    return arrangement >= 0 && arrangement < kColumnTableEntries ? arrangement : 0;
}

// 8 becomes 0 as the arrows cycle 0-7; a number the table does not hold
// (13 steps to 14) starts again at 0 as well.
int16_t NextFormationNumber(int16_t formation) {
    // Examples: 7 gives 8, which equals kFormationChoices, so 0. 13 gives 14, outside the table,
    // so 0. -1 gives 0. A stored 9, still inside the table, steps to 10.
    const int next = formation + 1;
    if (next == kFormationChoices || next < 0 || next >= kFormations) return 0;
    return static_cast<int16_t>(next);
}

// A number outside the table reads as formation 0, so the step down from
// it is 7.
int16_t PreviousFormationNumber(int16_t formation) {
    // Examples: 0, any negative number and 14 all give 7. A stored 10 gives 9.
    if (formation <= 0 || formation >= kFormations) return kFormationChoices - 1;
    return static_cast<int16_t>(formation - 1);
}

int16_t NextArrangementNumber(int16_t arrangement) {
    const int next = arrangement + 1;
    // Examples: 4 wraps to 0. A negative number also gives 0 (-1 steps to 0, -2 fails the next < 0
    // test).
    return next >= kArrangements || next < 0 ? 0 : static_cast<int16_t>(next);
}

int16_t PreviousArrangementNumber(int16_t arrangement) {
    // Examples: 0 wraps to 4. A stored 5 or more also gives 4.
    if (arrangement <= 0 || arrangement >= kArrangements) return kArrangements - 1;
    return static_cast<int16_t>(arrangement - 1);
}

// --- Building ------------------------------------------------------------------------------

FlightPlanSheet::FlightPlanSheet() {
    backgroundPicture = kPicture;
    // The arrangement is held on the sheet from the working plan's squadron formation until Accept
    // writes it back.
    arrangement = WorkingPlan().SquadronFormation();
    AddHotSpot(this, kOk, kFocusable, Accept, uitools::kOkLabel);
    AddHotSpot(this, kCancel, kFocusable, Cancel, uitools::kCancelLabel);
    AddHotSpot(this, kNextArrangement, kFocusable, NextArrangement, uitools::kNextLabel);
    AddHotSpot(this, kPreviousArrangement, kFocusable, PreviousArrangement, shframe::kPrevLabel);
    // The flights button takes the initial focus.
    AddHotSpot(this, kFlightsButton, kInitialFocus, g_FlightsSheet != nullptr ? OpenFlights : nullptr, kFlightsLabel);
    // LayOutPlan moves the markers, boxes and arrows that AddDiagram stores, so it must come after
    // AddDiagram. AddRows adds the title, legends and rows, which are not placed by the layout.
    AddDiagram();
    LayOutPlan();
    AddRows();
}

void FlightPlanSheet::AddDiagram() {
    for (int n = 0; n < kMarkers; ++n) {
        // Markers are numbered 1-18 across the three flights: six per flight, as MarkerGlyph
        // expects. They are drawn only and never take the focus.
        markers[n] = NewPlanElement(kMarker, n + 1);
        Add(this, kDrawn, markers[n]->SetDraw(DrawMarker));
    }
    for (int f = 0; f < kPlanFlights; ++f) {
        boxes[f] = NewPlanElement(kBox, f);
        // The same handler for both states, so the focus does not change how a box looks.
        Add(this, kDrawn, boxes[f]->SetDraw(DrawFormationBox)->SetDrawHighlighted(DrawFormationBox));
        nextArrows[f] = NewPlanElement(kArrow, f);
        nextArrows[f]->SetDraw(DrawNextArrow)->SetDrawHighlighted(DrawNextArrowHighlighted);
        // Each flight has a focusable pair of arrows that step its formation number through
        // StepFormation.
        Add(this, kFocusable, nextArrows[f]->SetPress(NextFormation));
        previousArrows[f] = NewPlanElement(kArrow, f);
        previousArrows[f]->SetDraw(DrawPreviousArrow)->SetDrawHighlighted(DrawPreviousArrowHighlighted);
        Add(this, kFocusable, previousArrows[f]->SetPress(PreviousFormation));
    }
}

void FlightPlanSheet::AddRows() {
    Add(this, kDrawn, (new UiElement(kTitle.x, kTitle.y, kTitle.w, kTitle.h))->SetDraw(DrawTitle));
    for (const Legend& l : kLegends) Add(this, kDrawn, NewLegendElement(l));
    for (int f = 0; f < kPlanFlights; ++f) {
        // Row f's top is kRowTop + kRowHeight x f. The int16 cast is safe for f = 0-2 (largest
        // 18120).
        const int16_t y = static_cast<int16_t>(kRowTop + kRowHeight * f);
        Add(this, kDrawn, NewPlanElement({kNameColumn.x, y, kNameColumn.w, kNameColumn.h}, f)->SetDraw(DrawFlightName));
        UiElement* choice = NewPlanElement({kChoiceColumn.x, y, kChoiceColumn.w, kChoiceColumn.h}, f);
        choice->SetDraw(DrawFlightChoice)->SetDrawHighlighted(DrawFlightChoiceHighlighted);
        // Only the middle column of each row takes a press. It opens that flight's choice frame.
        Add(this, kFocusable, choice->SetPress(OpenFlightChoice));
        Add(this, kDrawn,
            NewPlanElement({kOffsetColumn.x, y, kOffsetColumn.w, kOffsetColumn.h}, f)->SetDraw(DrawFlightOffset));
    }
}

Sheet* NewFlightPlanSheet() {
    CareerRecord& career = g_Career.live;
    // The working roster and working plan are filled from the career before the sheet exists,
    // because the constructor reads the working plan.
    CopyRoster(career.Data() + career::kWorkingRoster, career.Data() + career::kRoster);
    CopyFlightPlan(career.Data() + career::kWorkingPlan, career.Data() + career::kFlightPlan);
    return new FlightPlanSheet;
}

// No copying, so edits made on the flights sheet stay in the working copies.
Sheet* ReopenFlightPlanSheet() { return new FlightPlanSheet; }

// --- Presses -------------------------------------------------------------------------------

int32_t FlightPlanSheet::Accept(Sheet* sheet, UiElement*) {
    CareerRecord& career = g_Career.live;
    // The working roster goes back into the career first.
    CopyRoster(career.Data() + career::kRoster, career.Data() + career::kWorkingRoster);
    // The arrangement is stored in the working plan before the plan is copied, so the career
    // receives it with the rest.
    WorkingPlan().SetSquadronFormation(Self(sheet)->arrangement);
    CopyFlightPlan(career.Data() + career::kFlightPlan, career.Data() + career::kWorkingPlan);
    ReturnToFrontEnd(sheet);
    return 0;
}

int32_t FlightPlanSheet::Cancel(Sheet* sheet, UiElement*) {
    // The working copies stay as they are; the next NewFlightPlanSheet overwrites them from the
    // career.
    ReturnToFrontEnd(sheet);
    return 0;
}

int32_t FlightPlanSheet::OpenFlights(Sheet* sheet, UiElement*) {
    // The flights sheet replaces this root. It comes back through ReopenFlightPlanSheet, which
    // keeps the working copies.
    if (g_FlightsSheet != nullptr) sheet->SwitchRoot(g_FlightsSheet);
    return 0;
}

int32_t FlightPlanSheet::NextArrangement(Sheet* sheet, UiElement*) {
    return StepArrangement(sheet, NextArrangementNumber);
}

int32_t FlightPlanSheet::PreviousArrangement(Sheet* sheet, UiElement*) {
    return StepArrangement(sheet, PreviousArrangementNumber);
}

int32_t FlightPlanSheet::NextFormation(Sheet* sheet, UiElement* e) {
    return StepFormation(sheet, e, NextFormationNumber);
}

int32_t FlightPlanSheet::PreviousFormation(Sheet* sheet, UiElement* e) {
    return StepFormation(sheet, e, PreviousFormationNumber);
}

int32_t FlightPlanSheet::OpenFlightChoice(Sheet* sheet, UiElement* e) {
    const int flight = FlightOf(e);
    // The whole sheet is redrawn before the child frame opens over it.
    sheet->Redraw(kRedrawWhole, nullptr);
    Sheet* frame = NewFlightChoiceFrame(kChoicePlace, kChoiceSize, sheet->window,
                                        WorkingPlan().LeaderTactic(flight), static_cast<int16_t>(flight));
    sheet->ChildSheet(frame);
    return 0;
}

// --- Drawing -------------------------------------------------------------------------------

// Dimmed while a child frame holds the focus.
int32_t FlightPlanSheet::DrawHotSpot(Sheet* sheet, UiElement* e) {
    // While this sheet holds the focus, the spot shows only its ground; otherwise it shows ramp
    // 48.
    if (FocusSheet == sheet) return RestoreBackground(sheet, e);
    return HighlightRamp48(sheet, e);
}

int32_t FlightPlanSheet::DrawHotSpotHighlighted(Sheet* sheet, UiElement* e) { return HighlightRamp16(sheet, e); }

// The arrangement's name (every arrangement record names its own text).
int32_t FlightPlanSheet::DrawTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    // The title uses a colour range rather than a single colour, unlike the other texts.
    w.SetColourRange(0, uigen::kColourRange);
    w.SetFont(kTitleFont, nullptr, nullptr, nullptr);
    // ArrangementEntry turns a stored number outside the table into 0 before the name is looked
    // up.
    const uint16_t title = FormationNameOf(FormationTableKind::Column, ArrangementEntry(Self(sheet)->arrangement));
    PrintIn(sheet, e, kCentredLine, g_TextManager->Snip0(title));
    return 0;
}

int32_t FlightPlanSheet::DrawLegend15(Sheet* sheet, UiElement* e) { return DrawLegendIn(sheet, e, kHigherColour); }
int32_t FlightPlanSheet::DrawLegend14(Sheet* sheet, UiElement* e) { return DrawLegendIn(sheet, e, kLevelColour); }
int32_t FlightPlanSheet::DrawLegend4(Sheet* sheet, UiElement* e) { return DrawLegendIn(sheet, e, kLowerColour); }

int32_t FlightPlanSheet::DrawFlightName(Sheet* sheet, UiElement* e) {
    // The frame is drawn even when nothing can be printed.
    FrameElement(sheet, e, kHigherColour);
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetColour(kHigherColour);
    w.SetFont(kPlanFont, nullptr, nullptr, nullptr);
    uint16_t list = 0;
    // Game modes 0 and 3 name the flights from one list and modes 1 and 2 from the other. Any
    // other mode leaves the framed row empty.
    switch (g_GameMode) {
    case 0:
    case 3: list = kFlightNamesList; break;
    case 1:
    case 2: list = kOtherFlightNamesList; break;
    default: return 0;
    }
    PrintIn(sheet, e, kCentredLine, g_TextManager->ListText(list, FlightOf(e)));
    return 0;
}

int32_t FlightPlanSheet::DrawFlightChoice(Sheet* sheet, UiElement* e) { return DrawChoiceIn(sheet, e, kHigherColour); }

int32_t FlightPlanSheet::DrawFlightChoiceHighlighted(Sheet* sheet, UiElement* e) {
    return DrawChoiceIn(sheet, e, kLevelColour);
}

// Distance, bearing and height of flights 1 and 2 from flight 0.
int32_t InHeightUnit(int32_t centimetres) {
    const int32_t divisor = g_Settings.firstUnitDivisor;
    // The 64-bit product keeps centimetres x 100 from overflowing. With a divisor of 3048, for
    // example, 30480 centimetres reads 1000. A divisor of zero or less gives 0.
    return divisor > 0 ? static_cast<int32_t>(int64_t{centimetres} * 100 / divisor) : 0;
}

int32_t FlightPlanSheet::DrawFlightOffset(Sheet* sheet, UiElement* e) {
    // Every row gets its frame, but flight 0's row stays empty because the other flights' figures
    // are measured from it.
    FrameElement(sheet, e, kHigherColour);
    const int flight = FlightOf(e);
    if (flight == 0 || !CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    w.SetFont(kPlanFont, nullptr, nullptr, nullptr);
    w.SetColour(kHigherColour);
    // The position of this flight within the sheet's arrangement, from the column table.
    const FormationPosition p =
        FormationPositionOf(FormationTableKind::Column, ArrangementEntry(Self(sheet)->arrangement), flight);
    TextManager& t = *g_TextManager;
    // In the height unit every flight screen shows (feet).
    const TextRef distance = t.NumberText(InHeightUnit(p.distance), kDistanceWidth, kStyleBlank);
    // Examples: a bearing of 65535 reads 360, and 32767 reads 179 (32767 x 360 / 65535 = 179.99,
    // truncated). The product, at most 23592600, fits in int32.
    const TextRef bearing = t.NumberText(static_cast<int32_t>(p.bearing) * kDegrees / kBearingSpan, kBearingWidth,
                                         kStyleZeroFill);
    // Distance is padded with blanks, bearing with zeros, and height is printed with its sign.
    const TextRef height = t.NumberText(InHeightUnit(p.height), kHeightWidth, kStyleSigned);
    // One line centred in its row, as the flight's name and choice beside
    // it: printed as a box, the line would stand at the row's top.
    PrintIn(sheet, e, kCentredLine, t.Snip3(kOffsetText, distance, bearing, height));
    return 0;
}
