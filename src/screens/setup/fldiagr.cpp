// The flights sheet's formation diagrams: for each of the three flights a
// chooser (the formation's name between two arrows) and a diagram of the
// flight's active aircraft where the formation places them. Each diagram
// maps the box that holds the leader and the five places onto a fixed
// area, ahead at the top, so it shows the formation's shape, not its size.
#include "bfields/formtab.h"
#include "H/codes.h"
#include "general/maths.h"
#include "H/wrap.h"
#include "screens/setup/flights.h"
#include "text/textref.h"

namespace {
using namespace flights;

using forms::kDrawn;
using forms::kFocusable;

// The icons' starting rectangle; the layout moves them.
constexpr int16_t kIconX = 8200, kIconY = 960, kIconW = 920, kIconH = 680;
// These are half the icon's width and height (920 / 2, 680 / 2), so each glyph is drawn at the
// icon's centre.
constexpr int32_t kIconGlyphX = 460, kIconGlyphY = 340;
// The diagram areas: left edge per flight, top 960 + 4800 f.
constexpr int32_t kAreaLeft[kFlightGroups] = {8200, 9000, 8200};
// Flight f's area top is 960 + 4800 f: 960, 5760 and 10560 for flights 0 to 2.
constexpr int32_t kAreaTop = 960;
constexpr int32_t kAreaPitch = 4800;
constexpr int32_t kAreaWidth = 3800;
constexpr int32_t kAreaHeight = 2920;

// Name x and y, next-arrow x, previous-arrow x, and the y both arrows share.
struct Chooser {
    int16_t nameX, nameY, nextX, previousX, arrowY;
};
constexpr Chooser kChoosers[kFlightGroups] = {
    {8200, 200, 12560, 12080, 200},
    {9000, 5000, 13400, 12920, 5000},
    {8200, 9800, 12560, 12080, 9840},
};
constexpr int16_t kNameW = 4000, kNameH = 640, kArrowW = 320, kArrowH = 640;

using flplan::kLeaderGlyph;
// Glyphs indexed by a place's kind; a kind of 3 or more gets no glyph.
constexpr int kKindGlyphs[3] = {55, 54, 53};
constexpr int kKinds = 3;
constexpr uint8_t kIconColour = 0;
constexpr uint8_t kNameColour = 14;

using flplan::kCentimetresPerMetre;
using flplan::kBearingSpan;
using flplan::kDegrees;

FlightsSheet* Self(Sheet* sheet) { return static_cast<FlightsSheet*>(sheet); }
FlightPlanBlock WorkingPlan() { return g_Career.live.WorkingFlightPlan(); }
// Icons carry a 1-based icon number; chooser elements carry the flight index 0 to 2.
int NumberOf(UiElement* e) { return static_cast<PlanElement*>(e)->number; }
// The icons are laid out again before the redraw, so the diagram shows the new formation's places.
int32_t StepFormation(Sheet* sheet, UiElement* e, int16_t (*step)(int16_t)) {
    const int flight = NumberOf(e);
    FlightPlanBlock plan = WorkingPlan();
    plan.SetFormationType(flight, step(plan.FormationType(flight)));
    Self(sheet)->LayoutDiagrams();
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}
}  // namespace

// `position` is a 1-based place, while the table counts from 0. Distance and height go from
// centimetres to whole metres, truncated. The bearing is widened to int32_t before it is scaled
// from table units to degrees.
FormationFigures FiguresOf(int16_t formation, int position) {
    const FormationPosition p = FormationPositionOf(FormationTableKind::Row, FormationEntry(formation), position - 1);
    return {p.distance / kCentimetresPerMetre, static_cast<int32_t>(p.bearing) * kDegrees / kBearingSpan,
            p.height / kCentimetresPerMetre};
}

// Icons are numbered 1 to kIcons and placed by LayoutDiagrams before the choosers are added. Each
// flight's name and both of its arrows carry the flight index, which StepFormation reads.
void FlightsSheet::AddDiagrams() {
    for (int n = 0; n < kIcons; ++n) {
        auto* icon = new PlanElement(kIconX, kIconY, kIconW, kIconH);
        icon->number = n + 1;
        diagramIcons[n] = icon;
        AddElement(kDrawn, icon->SetDraw(DrawDiagramIcon));
    }
    LayoutDiagrams();
    for (int f = 0; f < kFlightGroups; ++f) {
        const Chooser& c = kChoosers[f];
        auto* name = new PlanElement(c.nameX, c.nameY, kNameW, kNameH);
        name->number = f;
        AddElement(kDrawn, name->SetDraw(DrawFormationName));
        auto* next = new PlanElement(c.nextX, c.arrowY, kArrowW, kArrowH);
        next->number = f;
        next->SetDraw(DrawButton)->SetDrawHighlighted(DrawButtonHighlighted);
        AddElement(kFocusable, next->SetPress(NextFormation));
        auto* previous = new PlanElement(c.previousX, c.arrowY, kArrowW, kArrowH);
        previous->number = f;
        previous->SetDraw(DrawButton)->SetDrawHighlighted(DrawButtonHighlighted);
        AddElement(kFocusable, previous->SetPress(PreviousFormation));
    }
}

// Each of the three flights' diagrams fills its own area.
void FlightsSheet::LayoutDiagrams() {
    // The member layoutCounter is the loop variable. Each flight passes its own run of
    // kIconsPerFlight icons; for example, flight 2 gets its area at left 8200, top 4800 × 2 + 960
    // = 10560.
    for (layoutCounter = 0; layoutCounter < kFlightGroups; ++layoutCounter) {
        const int f = layoutCounter;
        PlaceFormation(this, FormationOfFlight(f), &diagramIcons[kIconsPerFlight * f],
                       {kAreaLeft[f], kAreaPitch * f + kAreaTop}, {kAreaWidth, kAreaHeight});
    }
}

// Only the flight's active aircraft appear; the number over the glyph.
int32_t FlightsSheet::DrawDiagramIcon(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr) return 0;
    const int n = NumberOf(e);
    // f is the flight and v the 1-based place within it, where v = 1 is the leader.
    const int f = (n - 1) / kIconsPerFlight;
    const int v = (n - 1) % kIconsPerFlight + 1;
    // Icons past the flight's active count draw nothing.
    if (v > WorkingPlan().FlightCount(f)) return 0;
    int glyph = kLeaderGlyph;
    if (v > 1) {
        // Place v is formation entry v − 2, so v = 2 reads entry 0. This is the same entry
        // FiguresOf reads for place 1.
        const uint16_t kind = FormationPositionOf(FormationTableKind::Row, FormationOfFlight(f), v - 2).kind;
        glyph = kind < kKinds ? kKindGlyphs[kind] : -1;
    }
    // An unknown kind leaves out the glyph but still prints the number.
    if (glyph >= 0) w->DrawMouseChar(e->x + kIconGlyphX, e->y + kIconGlyphY, glyph);
    if (g_TextManager == nullptr) return 0;
    w->SetFont(kSmallFont, nullptr, nullptr, nullptr);
    w->SetColour(kIconColour);
    VirtualPoint end{0, 0};
    TextManager& t = *g_TextManager;
    t.Print(end, *w, {e->x, e->y}, {e->w, e->h}, kCentredLine, t.NumberText(v, 1, kStyleBlank));
    return 0;
}

int32_t FlightsSheet::DrawFormationName(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    Window& w = *sheet->window;
    w.SetFont(kSmallFont, nullptr, nullptr, nullptr);
    w.SetColour(kNameColour);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    // The formation's name comes from the row table, like the figures.
    const uint16_t name = FormationNameOf(FormationTableKind::Row, FormationOfFlight(NumberOf(e)));
    t.Print(end, w, {e->x, e->y}, {e->w, e->h}, kCentredLine, t.Snip0(name));
    return 0;
}

// Both arrows share StepFormation and differ only in the step function they pass.
int32_t FlightsSheet::NextFormation(Sheet* sheet, UiElement* e) { return StepFormation(sheet, e, NextFormationNumber); }

int32_t FlightsSheet::PreviousFormation(Sheet* sheet, UiElement* e) {
    return StepFormation(sheet, e, PreviousFormationNumber);
}
