// The flight panels: up to three rows above the 3D view of a flight. The
// top bar shows the aircraft's instruments as numbers and two stall lamps,
// the second row the four newest player messages, the third the current
// view and the range, bearing and height of its target. A new message or a
// view caption shows for 300 ticks in an extra row below the shown ones;
// the route check's steering hint stands in a row of its own below them
// all. Every field is redrawn only when its value has changed.
#pragma once
#include <cstdint>

#include "bfields/persons.h"
#include "graphics/wrapper.h"
#include "text/textref.h"
#include "ui/forms.h"

class Item;
class Aircraft;

namespace flpanel {
inline constexpr int16_t kRowHeight = 640;     // virtual units
inline constexpr int16_t kRowOverlap = 40;     // a row's elements reach this far into the next
inline constexpr int16_t kShowTicks = 300;     // the message row and the caption row
inline constexpr int kTopValues = 6;
inline constexpr int kLabels = 14;
inline constexpr int kInfoPanels = 4;
inline constexpr int kLegendValues = 5;
inline constexpr int kCacheEntries = 6;
inline constexpr int kMessageRowEntry = 5;
inline constexpr int32_t kNotShown = -1;
inline constexpr int32_t kNumberLimit = 99998;
// The bomb count of an aircraft whose type carries no bombs: a dash, not a
// 0 that reads as bombs expected and gone.
inline constexpr int32_t kNoBombs = -2;
inline constexpr int32_t kRangeLimit = 999999;   // in the height's unit: 300 km in feet
inline constexpr int32_t kHeightLimit = 19000;
// The lamps' colours, each 3:1 or more against the bar's black: blue clear
// of the stall, yellow near it, orange at its edge, red stalled.
inline constexpr int32_t kLampQuiet = 9;
inline constexpr int32_t kLampNear = 14;
inline constexpr int32_t kLampAt = 6;
inline constexpr int32_t kLampOver = 12;
inline constexpr int16_t kLampAirspeed = 50;   // 5 m/s: below it the lamps stay quiet
// Within this height (cm) of resting on its wheels the aircraft is on them:
// the bounces of a roll-out and the moment of lift-off, when the flag of
// ground contact comes and goes, keep the lamps quiet.
inline constexpr int32_t kLampWheelsClear = 150;
inline constexpr int32_t kLampNearMargin = 546;
inline constexpr int32_t kLampAtMargin = 183;
inline constexpr uint16_t kNarrowFont = 0x6606;
inline constexpr uint16_t kPanelFont = 0x6607;
inline constexpr int16_t kNarrowWidth = 640;
inline constexpr uint32_t kHintKeptTicks = 50;     // the last hint stands half a second past its going
inline constexpr uint16_t kOptionTicks = 0x0100;   // option set B: value 6 shows the frame's ticks
inline constexpr uint8_t kFill = 0;
inline constexpr uint8_t kInk = 15;
inline constexpr uint16_t kUnitStyle = 0x8000;
inline constexpr uint16_t kNameStyle = 0x8020;
inline constexpr uint16_t kMessageStyle = 0x8010;
inline constexpr int kPlainNumber = 1;
// Texts.
inline constexpr uint16_t kTitleText = 887;
inline constexpr int16_t kTitleAt = 2720;       // the title (the speed's label) after the lamps' word
inline constexpr uint16_t kLampWord = 0x2A3E;   // "STALL" beside the lamps
inline constexpr uint16_t kBombsText = 895;
inline constexpr uint16_t kThrottleWord = 894;   // "THR", the last field's name
inline constexpr uint16_t kPercentWord = 900;    // its unit
inline constexpr uint16_t kTicksWord = 0x2A3F;   // "TICKS": the frame's ticks in its place (Shift+F)
inline constexpr uint16_t kLegendFirst = 901;
inline constexpr uint16_t kLegendSecond = 902;
inline constexpr uint16_t kLegendRange = 890;
inline constexpr uint16_t kLegendRangeUnit = 898;
inline constexpr uint16_t kLegendBearing = 892;
inline constexpr uint16_t kLegendHeight = 893;
inline constexpr uint16_t kLegendHeightUnit = 897;
inline constexpr uint16_t kWithUnit = 0x2B55;   // a number and its unit
// The bearing with its side: to the right, to the left, dead ahead.
inline constexpr uint16_t kRightBearing = 0x2C50;
inline constexpr uint16_t kLeftBearing = 0x2C51;
inline constexpr uint16_t kAheadBearing = 0x2C52;
inline constexpr uint16_t kViewModeList = 0x2400;
inline constexpr uint16_t kViewTargetList = 0x2501;
inline constexpr int32_t kViewModes = 10;
inline constexpr int32_t kViewTargets = 7;
// The legend's word for an objective that is the player's own home field
// (the list's entry after the six targets).
inline constexpr int32_t kHomeFieldWord = 6;
inline constexpr uint16_t kSteerText = 2054;
inline constexpr uint16_t kSteerRight = 1231;
inline constexpr uint16_t kSteerLeft = 1232;
inline constexpr uint16_t kDeadAhead = 567;
inline constexpr uint16_t kReportText = 1822;
inline constexpr uint16_t kReportPlaceText = 0x0911;   // "Report: %1, %2 %3": a point, where it lies
inline constexpr uint16_t kPlaceText = 2068;
inline constexpr uint16_t kLinkText = 1826;
inline constexpr int32_t kHalfDegree = 91;
// How far past dead astern (degrees) the hint's turn keeps the side it was
// told on.
inline constexpr int32_t kAsternHold = 20;
// The steering hint: the turn, then where it leads and how far it is, and
// for a route point the range that reaches it and its height.
inline constexpr uint16_t kRouteHint = 0x2B50;
inline constexpr uint16_t kPlaceHint = 0x2B51;
inline constexpr uint16_t kTargetHint = 0x2B52;
inline constexpr uint16_t kObjectiveHint = 0x2B57;
inline constexpr uint16_t kReachHint = 0x2B53;
inline constexpr uint16_t kHeightHint = 0x2B54;
// A place in the flight: the squadron leader's place for a player who leads
// a flight of its own; with the flight, the way it goes, the place's
// distance; then the height to climb or come down to it (level with it
// within 50 ft).
inline constexpr uint16_t kSquadronPlaceHint = 0x2B58;
inline constexpr uint16_t kFlightHint = 0x2B59;
inline constexpr uint16_t kSquadronHint = 0x2B5A;
inline constexpr uint16_t kAboveHint = 0x2B5B;
inline constexpr uint16_t kBelowHint = 0x2B5C;
inline constexpr uint16_t kLevelHint = 0x2C84;
// With the flight (the squadron), the place behind the player: slow down.
inline constexpr uint16_t kSlowDownHint = 0x2B61;
inline constexpr uint16_t kSquadronSlowDownHint = 0x2B62;
// The same over the fight of the aircraft the place is kept by (the place
// where its flight holds on): in the flight, then the squadron's, each.
inline constexpr uint16_t kFightPlaceHint = 0x2B63;
inline constexpr uint16_t kFightFlightHint = 0x2B65;
inline constexpr uint16_t kFightSlowDownHint = 0x2B67;
// The target of an attack made with the guns: after its height.
inline constexpr uint16_t kGunsHint = 0x2C8C;
inline constexpr int32_t kLevelWith = 1524;
inline constexpr uint8_t kHintInk = 15;
}  // namespace flpanel

// A panel element: the number it shows through a module global, the text
// it prints, or its slot (an info panel's message slot, 5 the message row).
struct PanelElement : UiElement {
    using UiElement::UiElement;
    const int32_t* source = nullptr;
    uint16_t text = 0;
    int32_t value = 0;
};

// A message an info panel or the message row shows.
struct CachedMessage {
    uint8_t messageClass = 0;
    uint16_t text = 0;
};

class FlightPanelSheet : public Sheet {
public:
    FlightPanelSheet();
    ~FlightPanelSheet() override;

    static int32_t DrawTopBar(Sheet* sheet, UiElement* element);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawLamp(Sheet* sheet, UiElement* element);
    static int32_t DrawNumber(Sheet* sheet, UiElement* element);
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    static int32_t DrawBombs(Sheet* sheet, UiElement* element);
    static int32_t DrawUnitLabel(Sheet* sheet, UiElement* element);
    static int32_t DrawNameLabel(Sheet* sheet, UiElement* element);
    static int32_t DrawLastName(Sheet* sheet, UiElement* element);
    static int32_t DrawLastUnit(Sheet* sheet, UiElement* element);
    static int32_t DrawInfoPanel(Sheet* sheet, UiElement* element);
    static int32_t DrawMessageRow(Sheet* sheet, UiElement* element);
    static int32_t DrawLegend(Sheet* sheet, UiElement* element);
    static int32_t DrawViewTarget(Sheet* sheet, UiElement* element);
    static int32_t DrawViewMode(Sheet* sheet, UiElement* element);
    static int32_t DrawRange(Sheet* sheet, UiElement* element);
    static int32_t DrawBearing(Sheet* sheet, UiElement* element);
    static int32_t DrawHeightDifference(Sheet* sheet, UiElement* element);
    static int32_t DrawCaption(Sheet* sheet, UiElement* element);
    static int32_t DrawSteering(Sheet* sheet, UiElement* element);

    // The steps of the top bar's frame.
    void StartMessage();
    void StartCaption();
    void Relayout();
    void UpdateTopValues();
    void UpdateInfoPanels();
    // Lays the four newest messages along their row, each as wide as its
    // words need (whole quarters of the row); true when it changed.
    bool LayOutInfoPanels();
    void UpdateLegend();
    void UpdateSteering();
    // The rows above the 3D view: the panel rows (the legend's second one
    // on a narrow screen) and the steering hint's.
    int16_t PanelRows() const {
        return static_cast<int16_t>(currentPanelMode + (LegendTall() ? 1 : 0) + hintRows);
    }
    // The legend shows and takes two rows (a screen narrower than 640
    // pixels): the rows below it stand one lower.
    bool LegendTall() const;
    // Places the legend's labels and fields for the screen's width: one
    // row, or two on a narrow screen; true when that changed.
    bool PlaceLegend();
    // The top of a panel row by its number, below a tall legend's second row.
    int32_t RowTop(int32_t rowNumber) const;
    void RedrawLegendValues();
    // A message or caption row stands over the legend's row: its values wait.
    bool LegendCovered() const;
    void MoveRow(UiElement* row, int32_t rowNumber);
    // The builder's steps: the three rows, the last after the legend's
    // view values are taken from the view.
    void BuildTopRows();
    void BuildLegendRow();

    int16_t previousPanelMode = 0;
    int16_t currentPanelMode = 0;
    CachedMessage messageCache[flpanel::kCacheEntries];
    int16_t messageTimer = 0;
    int16_t captionTimer = 0;
    uint8_t captionCode = 0;
    UiElement* labels[flpanel::kLabels] = {};
    PanelElement* values[flpanel::kTopValues] = {};
    UiElement* legend = nullptr;
    UiElement* lamps[2] = {};
    PanelElement* infoPanels[flpanel::kInfoPanels] = {};
    bool panelShows[flpanel::kInfoPanels] = {};   // the panel has room for its message
    PanelElement* messageRow = nullptr;
    UiElement* captionRow = nullptr;
    UiElement* hintRow = nullptr;
    int16_t hintRows = 0;   // 1 while the steering hint shows
    // The hint the row shows this frame, taken as the frame begins: the
    // world ticks run while the frame is drawn.
    SteeringHint shownHint{};
    uint32_t hintTakenAt = 0;   // the frame timer's total ticks
    int8_t hintSide = 0;        // the side the hint's turn was last told on (SteeringWords)
    PanelElement* legendValues[flpanel::kLegendValues] = {};
    int16_t legendRows = 0;   // the rows the legend's fields are placed in (0 before the first placing)
    Item* messageSubject = nullptr;
};

// The module's values, read through the elements' value pointers.
struct FlightPanelValues {
    int32_t lampA = flpanel::kLampQuiet;
    int32_t lampB = flpanel::kLampQuiet;
    int32_t top[flpanel::kTopValues] = {flpanel::kNotShown};
    int32_t viewTarg = 0;
    int32_t targetWord = 0;   // the legend's word for the target: viewTarg, or the home field
    int32_t viewMode = 0;
    int32_t range = 0;
    int32_t bearing = 0;
    int32_t heightDifference = 0;
};
extern FlightPanelValues g_FlightPanelValues;

// The 8-bit OR of two element add flags.
uint8_t CombineAddFlags(uint8_t a, uint8_t b);
// Stores an x and a y word into a point record.
void SetPoint(VirtualPoint& point, int16_t x, int16_t y);

// The steering hint's words, measured from the aircraft now (pure but for
// the ground under a route point): the turn, what it leads to and how far,
// and for a route point with a reach the range that reaches it and its
// height above the ground there. The units are the first unit divisor's.
// With `side` (the side the row told last: -1 left, 1 right, 0 none; set to
// the side told now), an aim nearly dead astern is told on the side told
// before, out to 20 degrees past astern ("Turn left 190°"): told by the
// bearing alone, a player flying away from its place, or with an enemy
// behind it, read "Turn left 179°" and "Turn right 179°" by turns, four
// times in 15 s.
TextRef SteeringWords(const Aircraft* aircraft, const SteeringHint& hint, int8_t* side = nullptr);
// The turn the hint tells for an aim `relative` degrees to the right (less
// than 0: left), held on `side` near dead astern as above.
int32_t HintTurn(int32_t relative, int8_t* side);
// A length in centimetres in the unit of the settings' first unit divisor.
TextRef LengthText(int64_t centimetres);

// A message's words as the message row shows them. A steering or a place
// message (class 1, or class 6 without a text of its own) is measured from
// the aircraft to its subject now, and has none without both; a steering
// message whose subject lies dead ahead says so in `deadAhead`.
bool MeasuredMessage(uint8_t messageClass, uint16_t text);
TextRef MessageWords(uint8_t messageClass, uint16_t text, const Aircraft* aircraft, const Item* subject,
                     bool* deadAhead);

// The view values as the panels work them out (pure, for the tests too):
// the lamp colour of a flight value against the type's limit, the bearing
// to a side in degrees truncated towards 0, a height in display units.
int32_t LampColour(int16_t value, uint16_t limit);
int32_t RelativeDegrees(uint16_t bearing, uint16_t heading);
int32_t ScaledHeight(int64_t centimetres, int16_t divisor);
