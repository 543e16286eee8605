// The flight plan's diagram: where the three flights' boxes stand (the
// arrangement), where each flight's aircraft stand inside its box (the
// formation), and how markers, boxes and arrows are drawn. Each shape is
// scaled to fill a fixed area, so the diagram shows the shape of a
// formation or arrangement, not its size. Signed 32-bit integers and the
// sine table only.
#include "bfields/formtab.h"
#include "H/codes.h"
#include "general/maths.h"
#include "H/wrap.h"
#include "screens/setup/flplan.h"
#include "text/textref.h"

namespace {
using namespace flplan;

// The arrangement area and the anchors of an arrangement without extent.
constexpr int32_t kAreaLeft = 600;
constexpr int32_t kAreaTop = 2400;
constexpr int32_t kAreaWidth = 15920;
constexpr int32_t kAreaHeight = 10360;
constexpr int32_t kMiddleX = 8560;
constexpr int32_t kMiddleY = 7580;
// The formation area from a flight's anchor.
constexpr int32_t kFormationWidth = 3800;
constexpr int32_t kFormationHeight = 2920;
// Boxes and arrows from the anchor.
constexpr int32_t kBoxLeft = -80;
constexpr int32_t kBoxTop = -680;
constexpr int32_t kNextArrowLeft = 4360;
constexpr int32_t kPreviousArrowLeft = 4000;
constexpr int32_t kArrowTop = -480;
// Offsets inside the elements.
constexpr int32_t kHeaderLine = 680;
constexpr int32_t kMarkerGlyphX = 460;
constexpr int32_t kMarkerGlyphY = 340;
constexpr int32_t kArrowGlyphX = 180;
constexpr int32_t kArrowGlyphY = 200;
constexpr int32_t kNameTop = 120;
constexpr int32_t kFlightNameLeft = 120;
// Sine and cosine by 16 before the product keeps 100000 cm inside 32 bits.
constexpr int32_t kArrangementShrink = 16;

constexpr int kNoGlyph = -1;
constexpr int kNoColour = -1;
constexpr int kNextGlyph = 67;
constexpr int kPreviousGlyph = 65;
constexpr uint8_t kMarkerColour = 0;

// Glyph and box colour by height class (lower, level, higher).
constexpr int kClassGlyphs[3] = {55, 54, 53};
constexpr uint8_t kClassColours[3] = {kLowerColour, kLevelColour, kHigherColour};
constexpr int kClasses = 3;

FlightPlanSheet* Self(Sheet* sheet) { return static_cast<FlightPlanSheet*>(sheet); }
FlightPlanBlock WorkingPlan() { return g_Career.live.WorkingFlightPlan(); }

// Running extents: 0 (the reference) is in them from the start.
struct Extent {
    int32_t min = 0, max = 0;
    void Take(int32_t v) {
        if (v > 0) max = v > max ? v : max;
        else min = v < min ? v : min;
    }
    int32_t Size() const { return wrap::Sub32(max, min); }
};

// v * span / size, or 0 for a shape without extent on the axis.
int32_t Scale(int32_t v, int32_t span, int32_t size) {
    return size == 0 ? 0 : wrap::Div32(wrap::Mul32(v, span), size);
}

void MoveTo(UiElement* e, int32_t x, int32_t y) {
    e->x = wrap::S16(x);
    e->y = wrap::S16(y);
}

}  // namespace

int FormationOfFlight(int flight) { return FormationEntry(WorkingPlan().FormationType(flight)); }

int32_t RoundQ15(int32_t v) { return wrap::Sar32(wrap::Add32(v, 0x4000), 15); }

// --- The layout ----------------------------------------------------------------------------

void FlightPlanSheet::LayOutPlan() {
    const int record = ArrangementEntry(arrangement);
    int32_t x[kPlanFlights] = {}, y[kPlanFlights] = {};
    Extent across, ahead;
    for (int k = 1; k < kPlanFlights; ++k) {
        const FormationPosition p = FormationPositionOf(FormationTableKind::Column, record, k);
        const SinCosPair sc = Maths::SinCos(p.bearing);
        x[k] = wrap::Mul32(RoundQ15(wrap::Mul32(sc.sin / kArrangementShrink, p.distance)), kArrangementShrink);
        y[k] = wrap::Mul32(RoundQ15(wrap::Mul32(sc.cos / kArrangementShrink, p.distance)), kArrangementShrink);
        across.Take(x[k]);
        ahead.Take(y[k]);
    }
    const int32_t w = across.Size();
    const int32_t h = ahead.Size();
    const int32_t x0 = w == 0 ? kMiddleX : Scale(wrap::Neg32(across.min), kAreaWidth, w) + kAreaLeft;
    const int32_t y0 = h == 0 ? kMiddleY : Scale(ahead.max, kAreaHeight, h) + kAreaTop;
    for (int f = 0; f < kPlanFlights; ++f) {
        // Screen y grows downwards: ahead is up the screen.
        const int32_t ax = wrap::Add32(x0, Scale(x[f], kAreaWidth, w));
        const int32_t ay = wrap::Sub32(y0, Scale(y[f], kAreaHeight, h));
        MoveTo(markers[f * kMarkersPerFlight], ax, ay);
        MoveTo(boxes[f], ax + kBoxLeft, ay + kBoxTop);
        MoveTo(nextArrows[f], ax + kNextArrowLeft, ay + kArrowTop);
        MoveTo(previousArrows[f], ax + kPreviousArrowLeft, ay + kArrowTop);
    }
    for (layoutFlight = 0; layoutFlight < kPlanFlights; ++layoutFlight) LayOutFormation();
}

// The markers of the layout flight inside the area whose top-left corner
// is the flight's anchor, where the arrangement step left its leader. A
// formation without width (all wingmen straight behind) or without height
// puts its markers on the area's middle line, as the arrangement step
// centres an arrangement without extent.
void FlightPlanSheet::LayOutFormation() {
    const int f = layoutFlight;
    PlanElement* leader = markers[f * kMarkersPerFlight];
    PlaceFormation(this, FormationOfFlight(f), &markers[f * kMarkersPerFlight], {leader->x, leader->y},
                   {kFormationWidth, kFormationHeight});
}

void PlaceFormation(Sheet* sheet, int record, PlanElement* const elements[], VirtualPoint at, VirtualPoint size) {
    int32_t dx[kFormationGroups], dy[kFormationGroups];
    Extent across, ahead;
    for (int j = 0; j < kFormationGroups; ++j) {
        const FormationPosition p = FormationPositionOf(FormationTableKind::Row, record, j);
        const SinCosPair sc = Maths::SinCos(p.bearing);
        dx[j] = RoundQ15(wrap::Mul32(sc.sin, p.distance));
        dy[j] = RoundQ15(wrap::Mul32(sc.cos, p.distance));
        across.Take(dx[j]);
        ahead.Take(dy[j]);
    }
    const int32_t w = across.Size();
    const int32_t h = ahead.Size();
    const int32_t lx = at.x + (w == 0 ? size.x / 2 : Scale(wrap::Neg32(across.min), size.x, w));
    const int32_t ly = at.y + (h == 0 ? size.y / 2 : Scale(ahead.max, size.y, h));
    MoveTo(elements[0], lx, ly);
    sheet->Redraw(kRedrawPlain, elements[0]);
    for (int j = 0; j < kFormationGroups; ++j) {
        UiElement* wingman = elements[1 + j];
        MoveTo(wingman, wrap::Add32(lx, Scale(dx[j], size.x, w)), wrap::Sub32(ly, Scale(dy[j], size.y, h)));
        sheet->Redraw(kRedrawPlain, wingman);
    }
}

// --- Drawing -------------------------------------------------------------------------------

// Marker n is slot (n - 1) mod N + 1 of flight (n - 1) / N, N the working
// plan's slots per flight. A plan without slots, a flight past the plan's
// four, a slot past the flight's count or past the formation's places
// draws no glyph.
int MarkerGlyph(FlightPlanBlock plan, int32_t marker) {
    const int32_t slots = plan.PilotsPerFlight();
    if (slots <= 0 || marker < 1) return kNoGlyph;
    const int flight = (marker - 1) / slots;
    const int slot = (marker - 1) % slots + 1;
    if (flight >= kFlights || slot > plan.FlightCount(flight)) return kNoGlyph;
    if (slot == 1) return kLeaderGlyph;
    const int entry = slot - 2;
    if (entry >= kFormationGroups) return kNoGlyph;
    const uint16_t kind = FormationPositionOf(FormationTableKind::Row, FormationOfFlight(flight), entry).kind;
    return kind < kClasses ? kClassGlyphs[kind] : kNoGlyph;
}

int BoxColour(int16_t arrangement, int flight) {
    if (flight == 0) return kLevelColour;
    const uint16_t kind = FormationPositionOf(FormationTableKind::Column, ArrangementEntry(arrangement), flight).kind;
    return kind < kClasses ? kClassColours[kind] : kNoColour;
}

// A marker whose slot the plan does not fly draws nothing; the number
// follows the glyph.
int32_t FlightPlanSheet::DrawMarker(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr) return 0;
    const FlightPlanBlock plan = WorkingPlan();
    const int32_t slots = plan.PilotsPerFlight();
    if (slots <= 0) return 0;
    const int32_t n = static_cast<PlanElement*>(e)->number - 1;
    const int flight = n / slots;
    const int slot = n % slots + 1;
    if (flight >= kFlights || slot > plan.FlightCount(flight)) return 0;
    const int glyph = MarkerGlyph(plan, n + 1);
    if (glyph != kNoGlyph) w->DrawMouseChar(e->x + kMarkerGlyphX, e->y + kMarkerGlyphY, glyph);
    if (g_TextManager == nullptr) return 0;
    w->SetFont(kPlanFont, nullptr, nullptr, nullptr);
    w->SetColour(kMarkerColour);
    VirtualPoint end{0, 0};
    TextManager& t = *g_TextManager;
    t.Print(end, *w, {e->x, e->y}, {e->w, e->h}, kCentredLine, t.NumberText(slot, 1, kStyleBlank));
    return 0;
}

int32_t FlightPlanSheet::DrawFormationBox(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    if (w == nullptr) return 0;
    const int flight = static_cast<PlanElement*>(e)->number;
    const int colour = BoxColour(Self(sheet)->arrangement, flight);
    if (colour >= 0) w->SetColour(static_cast<uint8_t>(colour));
    const int32_t x = e->x, y = e->y, right = e->x + e->w, bottom = e->y + e->h;
    w->DrawLine(x, y, right, y);
    w->DrawLine(x, y + kHeaderLine, right, y + kHeaderLine);
    w->DrawLine(right, y, right, bottom);
    w->DrawLine(x, bottom, right, bottom);
    w->DrawLine(x, y, x, bottom);
    if (g_TextManager == nullptr) return 0;
    w->SetFont(kPlanFont, nullptr, nullptr, nullptr);
    w->SetColour(kLevelColour);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    const uint16_t name = FormationNameOf(FormationTableKind::Row, FormationOfFlight(flight));
    t.Print(end, *w, {x, y + kNameTop}, {e->w, e->h}, kMiddleStyle, t.Snip0(name));
    t.Print(end, *w, {x + kFlightNameLeft, y + kNameTop}, {e->w, e->h}, kPlain, t.ListText(kBoxNameList, flight));
    return 0;
}

namespace {
// The lit glyph is a plate over the whole place of the arrow, down to the
// plain glyph's last row, a pixel below the place: the arrow's ground is
// restored under each glyph, so the plain one takes the plate away.
int32_t DrawArrow(Sheet* sheet, UiElement* e, int glyph) {
    Window* w = sheet->window;
    if (w == nullptr) return 0;
    UiElement place(e->x, e->y, e->w, static_cast<int16_t>(e->h + w->scaleY));
    RestoreBackground(sheet, &place);
    w->DrawMouseChar(e->x + kArrowGlyphX, e->y + kArrowGlyphY, glyph);
    return 0;
}
}  // namespace

int32_t FlightPlanSheet::DrawNextArrow(Sheet* sheet, UiElement* e) { return DrawArrow(sheet, e, kNextGlyph); }
int32_t FlightPlanSheet::DrawNextArrowHighlighted(Sheet* sheet, UiElement* e) {
    return DrawArrow(sheet, e, kNextGlyph + 1);
}
int32_t FlightPlanSheet::DrawPreviousArrow(Sheet* sheet, UiElement* e) { return DrawArrow(sheet, e, kPreviousGlyph); }
int32_t FlightPlanSheet::DrawPreviousArrowHighlighted(Sheet* sheet, UiElement* e) {
    return DrawArrow(sheet, e, kPreviousGlyph + 1);
}
