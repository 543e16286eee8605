// The flight plan sheet: the campaign player sets out the squadron's first
// three flights: how they stand to one another (the arrangement), which
// formation each flies and one choice per flight. It works on the career's
// working flight plan and working roster: OK copies both back into the
// career, cancel leaves the career as it was. The diagram shows one framed
// box per flight with its aircraft as numbered markers, the boxes placed as
// the arrangement places the flights.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "bfields/career.h"
#include "screens/styles.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace flplan {
inline constexpr int16_t kPicture = 0x6565;
inline constexpr int kPlanFlights = 3;
inline constexpr int kMarkersPerFlight = 6;
inline constexpr int kMarkers = kPlanFlights * kMarkersPerFlight;
inline constexpr int16_t kArrangements = 5;      // 0-4 on the sheet
inline constexpr int16_t kFormationChoices = 8;  // 0-7 by the arrows
inline constexpr int16_t kFormations = 14;       // the formation table's entries

// Texts.
inline constexpr uint16_t kFlightsLabel = 0x1A66;   // the button to the flights sheet
inline constexpr uint16_t kLegendLower = 1376;
inline constexpr uint16_t kLegendLevel = 1374;
inline constexpr uint16_t kLegendHigher = 1375;
inline constexpr uint16_t kOffsetText = 2313;
inline constexpr uint16_t kBoxNameList = 7427;
inline constexpr uint16_t kFlightNamesList = 7691;      // game modes 0 and 3
inline constexpr uint16_t kOtherFlightNamesList = 7692; // game modes 1 and 2
inline constexpr uint16_t kChoiceList = 8194;

// Fonts and text styles.
inline constexpr uint16_t kTitleFont = 0x6604;
inline constexpr uint16_t kLegendFont = 0x6602;
inline constexpr uint16_t kPlanFont = 0x6607;
using styles::kCentredLine;
inline constexpr uint16_t kMiddleStyle = 0x8010;
using styles::kPlain;

// Colours of the height classes (lower, level, higher).
inline constexpr uint8_t kLowerColour = 4;
inline constexpr uint8_t kLevelColour = 14;
inline constexpr uint8_t kHigherColour = 15;

// Where the flight choice frame opens.
inline constexpr VirtualPoint kChoicePlace = {3400, 5440};
inline constexpr VirtualPoint kChoiceSize = {16480, 13760};
// The units of the offset figures, and the flight leader's glyph in the
// diagrams.
inline constexpr int32_t kCentimetresPerMetre = 100;
// A bearing in degrees is bearing x kDegrees / kBearingSpan: the largest
// bearing reads 360, not a turn of 65536.
inline constexpr int32_t kBearingSpan = 65535;
inline constexpr int32_t kDegrees = 360;
inline constexpr int kLeaderGlyph = 54;

// An element's place on a plan sheet.
struct Rect {
    int16_t x, y, w, h;
};
// A text of a plan sheet's legend: where it stands, how it is drawn and
// its number; the flight plan and the flights sheet show the same three
// height colours.
struct Legend {
    Rect place;
    ElementHandler draw;
    uint16_t text;
};
}  // namespace flplan

// The legend's text element.
UiElement* NewLegendElement(const flplan::Legend& legend);

// A marker, a box, an arrow or a row element: its number (marker 1-18, or
// the flight 0-2).
struct PlanElement : UiElement {
    using UiElement::UiElement;
    int32_t number = 0;
};

class FlightPlanSheet : public Sheet {
public:
    FlightPlanSheet();
    ~FlightPlanSheet() override = default;

    // Press handlers.
    static int32_t Accept(Sheet* sheet, UiElement* element);
    static int32_t Cancel(Sheet* sheet, UiElement* element);
    static int32_t OpenFlights(Sheet* sheet, UiElement* element);
    static int32_t NextArrangement(Sheet* sheet, UiElement* element);
    static int32_t PreviousArrangement(Sheet* sheet, UiElement* element);
    static int32_t NextFormation(Sheet* sheet, UiElement* element);
    static int32_t PreviousFormation(Sheet* sheet, UiElement* element);
    static int32_t OpenFlightChoice(Sheet* sheet, UiElement* element);

    // Draw handlers of the sheet.
    static int32_t DrawHotSpot(Sheet* sheet, UiElement* element);
    static int32_t DrawHotSpotHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawLegend15(Sheet* sheet, UiElement* element);
    static int32_t DrawLegend14(Sheet* sheet, UiElement* element);
    static int32_t DrawLegend4(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightName(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightChoice(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightChoiceHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightOffset(Sheet* sheet, UiElement* element);

    // The diagram (fplayout.cpp).
    void LayOutPlan();
    void LayOutFormation();
    static int32_t DrawMarker(Sheet* sheet, UiElement* element);
    static int32_t DrawFormationBox(Sheet* sheet, UiElement* element);
    static int32_t DrawNextArrow(Sheet* sheet, UiElement* element);
    static int32_t DrawNextArrowHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawPreviousArrow(Sheet* sheet, UiElement* element);
    static int32_t DrawPreviousArrowHighlighted(Sheet* sheet, UiElement* element);

    PlanElement* boxes[flplan::kPlanFlights] = {};
    PlanElement* nextArrows[flplan::kPlanFlights] = {};
    PlanElement* previousArrows[flplan::kPlanFlights] = {};
    PlanElement* markers[flplan::kMarkers] = {};
    int16_t arrangement = 0;
    int16_t layoutFlight = 0;

private:
    void AddDiagram();
    void AddRows();
};

// The root from the shell: the career's roster and flight plan into the
// working copies, then the sheet.
Sheet* NewFlightPlanSheet();
// The root back from the flights sheet: the working copies as they are.
Sheet* ReopenFlightPlanSheet();

// The flights sheet's factory, the root the flights hot spot switches to.
// While it is null the hot spot takes no press.
extern SheetFactory g_FlightsSheet;

// Places a flight's leader and its five places' elements (`elements[0]`
// the leader) in an area of `size` at `at`: the formation's places (a
// formation table entry) scaled to fill the area, the leader where its own
// place falls. An axis without extent (every place straight behind, or
// none behind) puts them on the area's middle line on that axis.
void PlaceFormation(Sheet* sheet, int record, PlanElement* const elements[], VirtualPoint at, VirtualPoint size);
// The working plan's formation table entry of a flight.
int FormationOfFlight(int flight);

// (v + 0x4000) >> 15 with an arithmetic shift: a Q15 product rounded, an
// exact half upwards.
int32_t RoundQ15(int32_t v);
// The formation table's entry a stored formation number reads: a number
// outside the table reads formation 0.
int FormationEntry(int16_t formation);
// The arrangement table's entry of the sheet's arrangement: a number
// outside the table reads arrangement 0.
int ArrangementEntry(int16_t arrangement);
// The glyph of marker n (1-18) by the working plan, -1 for none: the
// leader's, or the height class's of the wingman's place.
int MarkerGlyph(FlightPlanBlock plan, int32_t marker);
// The colour of a flight's box in an arrangement, -1 to leave the colour.
int BoxColour(int16_t arrangement, int flight);
// The arrows' steps over a stored number.
int16_t NextFormationNumber(int16_t formation);
int16_t PreviousFormationNumber(int16_t formation);
int16_t NextArrangementNumber(int16_t arrangement);
int16_t PreviousArrangementNumber(int16_t arrangement);

// Centimetres in the height unit the flight screens show (the settings'
// first divisor: feet); 0 until the settings are read.
int32_t InHeightUnit(int32_t centimetres);
