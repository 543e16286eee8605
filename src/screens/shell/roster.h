// The roster: a frame of the shell's strip that leads to the mission or
// to its preparation (set-up and flight plan only for a rank of 3 or
// more), and beside it the panel that lists the squadron's pilots flight
// by flight.
#pragma once
#include <cstdint>

#include "screens/shell/shframe.h"
#include "screens/styles.h"

namespace roster {
inline constexpr uint16_t kTitleText = 1398;
inline constexpr uint16_t kFlightLists[2] = {7691, 7692};   // game modes 0 and 3, modes 1 and 2
inline constexpr uint16_t kPilotFont = 0x6607;
inline constexpr uint8_t kPilotColour = 40;
inline constexpr uint8_t kReportPilotColour = 0;
using styles::kTitleFont;
inline constexpr uint8_t kTitleColour = 4;
inline constexpr uint16_t kOtherTitleFont = 0x660E;
inline constexpr uint8_t kOtherTitleColour = 40;
using styles::kCentred;
inline constexpr uint16_t kFlightStyle = 0x8060;
inline constexpr uint16_t kPilotStyle = 0x8044;
inline constexpr int16_t kRowHeight = 560;
inline constexpr int16_t kFlightGap = 280;
inline constexpr int16_t kPilotWidth = 8000;
inline constexpr int16_t kFlightHeight = 720;
inline constexpr int kRosterFlights = 3;
inline constexpr int kSetupRank = 3;
inline constexpr int kClosedPage = 4;
inline constexpr uint16_t kPermanentNames = 0xC100;
inline constexpr uint16_t kClosedForRankText = 0x1A5C;      // why Planes and Plan are dimmed
inline constexpr uint16_t kClosedForMissionText = 0x1A5D;
}  // namespace roster

class RosterFrame : public ShellFrame {
public:
    static int32_t Launch(Sheet* sheet, UiElement* element);
    static int32_t MissionSetup(Sheet* sheet, UiElement* element);
    static int32_t FlightPlan(Sheet* sheet, UiElement* element);
    static int32_t ControlOptions(Sheet* sheet, UiElement* element);
    static int32_t Options(Sheet* sheet, UiElement* element);
    static int32_t BackToHub(Sheet* sheet, UiElement* element);
};

Sheet* NewRosterFrame(VirtualPoint position, Window* parent, uint8_t* state);
// A new shell: no button of the roster left for the options.
void ForgetRosterOpener();

class RosterPanel : public Sheet {
public:
    RosterPanel();

    void OnParentClosed(Sheet* closing);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawFlightName(Sheet* sheet, UiElement* element);
    static int32_t DrawPilot(Sheet* sheet, UiElement* element);
    static int32_t DrawWhyClosed(Sheet* sheet, UiElement* element);
};

Sheet* NewRosterPanel();

// A roster pilot's name printed in the element's box: a database text
// copied, a name on a permanent page (the player's own) printed as it is.
void PrintPilotName(Sheet* sheet, UiElement* element, uint16_t name, uint16_t style);
// The flight name list of the game mode; 0 outside the campaigns.
uint16_t FlightNameList(int mode);
