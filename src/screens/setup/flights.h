// The flights sheet: which pilots of the squadron fly in which of the three
// flights and in which place, how many aircraft each flight takes, and the
// formation each flight keeps (with a small diagram per flight). It edits
// the career's working roster and working flight plan only; the flight
// plan's OK keeps the edits.
#pragma once
#include <cstdint>

#include "bfields/career.h"
#include "screens/setup/flplan.h"
#include "screens/styles.h"
#include "ui/forms.h"

namespace flights {
inline constexpr int16_t kPicture = 0x6564;
inline constexpr int kGroups = 4;         // pilot groups; 0-2 are the flights
inline constexpr int kFlightGroups = 3;
inline constexpr int kMaxGroupSize = 6;   // four groups in the 24 roster slots
inline constexpr int kIcons = 18;         // six per flight
inline constexpr int kIconsPerFlight = 6;
inline constexpr int kColumnModes = 4;

// Texts.
inline constexpr uint16_t kStateCaption = 1370;
inline constexpr uint16_t kFormationCaption = 1371;
inline constexpr uint16_t kChoiceCaption = 1372;
inline constexpr uint16_t kAvailableLabel = 1390;
inline constexpr uint16_t kAssignedLabel = 1391;
inline constexpr uint16_t kMoraleList = 8452;
inline constexpr uint16_t kTacticsList = 7431;
inline constexpr uint16_t kSkillList = 8196;
inline constexpr uint16_t kPilotChoiceList = 7937;

// Fonts and text styles.
inline constexpr uint16_t kNameFont = 0x6601;
inline constexpr uint16_t kSmallFont = 0x6607;
inline constexpr uint16_t kNumberFont = 0x6602;
inline constexpr uint16_t kNameStyle = 0x8004;
inline constexpr uint16_t kColumnStyle = 0x8040;
using styles::kCentredLine;
inline constexpr uint16_t kLabelStyle = 0x8060;

// Where the file's fatal reports point.
inline constexpr char kLocation[] = "C:ui\\flights.cpp";
inline constexpr int kGroupSizeLine = 147;
inline constexpr int kFlightCountLine = 149;
}  // namespace flights

class FlightsSheet : public Sheet {
public:
    FlightsSheet();
    ~FlightsSheet() override = default;

    // Slots and places.
    static int32_t DrawSlot(Sheet* sheet, UiElement* element);
    static int32_t DrawSlotHighlighted(Sheet* sheet, UiElement* element);
    static int32_t PressSlot(Sheet* sheet, UiElement* element);
    static int32_t DrawPositionNumber(Sheet* sheet, UiElement* element);
    static int32_t DrawPositionNumberHighlighted(Sheet* sheet, UiElement* element);
    static int32_t TogglePosition(Sheet* sheet, UiElement* element);
    void SwapSelected();

    // Flights and column modes.
    static int32_t DrawFlightToggle(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightToggleHighlighted(Sheet* sheet, UiElement* element);
    static int32_t ToggleFlight(Sheet* sheet, UiElement* element);
    static int32_t NextColumns(Sheet* sheet, UiElement* element);
    static int32_t PreviousColumns(Sheet* sheet, UiElement* element);
    static int32_t DrawGroupTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawColumnCaption(Sheet* sheet, UiElement* element);

    // Buttons, legends and totals.
    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* element);
    static int32_t Back(Sheet* sheet, UiElement* element);
    static int32_t DrawTextColour15(Sheet* sheet, UiElement* element);
    static int32_t DrawTextColour14(Sheet* sheet, UiElement* element);
    static int32_t DrawTextColour4(Sheet* sheet, UiElement* element);
    static int32_t DrawLabel(Sheet* sheet, UiElement* element);
    static int32_t DrawAircraftNumber(Sheet* sheet, UiElement* element);

    // The formation diagrams (fldiagr.cpp).
    void LayoutDiagrams();
    static int32_t DrawDiagramIcon(Sheet* sheet, UiElement* element);
    static int32_t DrawFormationName(Sheet* sheet, UiElement* element);
    static int32_t NextFormation(Sheet* sheet, UiElement* element);
    static int32_t PreviousFormation(Sheet* sheet, UiElement* element);

    int16_t layoutCounter = 0;
    int16_t firstSelection = -1;
    int16_t secondSelection = -1;
    PlanElement* diagramIcons[flights::kIcons] = {};
    uint8_t columnModes[flights::kGroups] = {};

private:
    void AddSlots(int groupSize);
    void AddGroupControls();
    void AddDiagrams();
    void AddTotals();
};

Sheet* NewFlightsSheet();
// Fatal when the working plan's group size is outside 1-6 or a flight's
// count outside 0 to the group size; the sheet checks before it reads.
void CheckFlightsPlan();

// A place's figures in the column under "Distance Bearing Height": 2313's
// words, short enough for the column.
inline constexpr uint16_t kColumnOffsetText = 2314;

// The text 2313 figures of position k (1-5) of a formation number (one
// outside the table reads formation 0).
struct FormationFigures {
    int32_t metres;
    int32_t degrees;
    int32_t heightMetres;
};
FormationFigures FiguresOf(int16_t formation, int position);
