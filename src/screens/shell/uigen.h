// What every front-end and planning screen shares: a new career in the
// current game mode, the mission handed to the simulation before each
// flight, the way back to the front end, the report fonts of each game
// mode, the mission's date and time texts, paging over the event flags and
// the map icon of a UID band.
#pragma once
#include <cstdint>

#include "bfields/career.h"
#include "general/maths.h"
#include "ui/forms.h"

namespace uigen {
// Game globals the mission hands to the battlefield scripts.
inline constexpr int kGlobalPlayerSide = 24;
inline constexpr int kGlobalEnemySide = 25;
inline constexpr int kGlobalCloudBase = 36;   // centimetres
inline constexpr int kGlobalStartSetFirst = 46;   // 46-50: words 1-5 of the start set
inline constexpr int kGlobalHomePoint = 52;
// A quick mission's scenario (0-5), for the demo's quick-mission files to
// set the enemy they meet by it (one of the battlefield logic's free
// variables).
inline constexpr int kGlobalQuickScenario = 60;
inline constexpr int32_t kCloudStep = 152400;    // 5,000 feet
inline constexpr int32_t kSkillLow = 0;
inline constexpr int32_t kSkillHigh = 15;

// Game mode 2's mission of 25 April: the campaign flow's choice, kept in
// result flags 32 and 33, names its battlefield.
inline constexpr int32_t kAprilMissionDate = 546307200;
inline constexpr uint16_t kAprilLowBattlefield = 30744;
inline constexpr uint16_t kAprilHighBattlefield = 30745;

// Fonts and colours of the report texts.
inline constexpr uint16_t kReportFont = 26114;
inline constexpr uint16_t kDetailFont = 26116;
inline constexpr uint16_t kSummaryFont = 26117;
inline constexpr uint16_t kOtherModesFont = 26126;
inline constexpr uint8_t kOtherModesColour = 32;
inline constexpr int32_t kColourRange = 16;
// The inks of the parchment panels (the reports, the career set-up, the
// file lists) in every game mode: the light inks of the modes other than 0
// and 3 (colours 16 and 32) read only on the olive panels, and a text in
// them on parchment cannot be read. There the texts take a dark ink and
// the headings red, as in game modes 0 and 3.
inline constexpr uint8_t kPaperInk = 253;
inline constexpr uint8_t kPaperHeadingInk = 4;

// The mission's date and time texts.
inline constexpr uint16_t kDateText = 2312;
inline constexpr uint16_t kMonthList = 9728;
inline constexpr uint16_t kTimeText = 2072;
inline constexpr uint16_t kRightAligned = 0x8020;

// The news items.
inline constexpr uint16_t kNewsStyle = 0x8000;
// Kind 11 by game mode: the kills that meet the campaign's end (modes 0
// and 1) and the texts; mode 2 goes by the career score.
inline constexpr int16_t kNearEndKills[2] = {53, 26};
inline constexpr uint16_t kNearEndMet[2] = {1519, 1556};
inline constexpr uint16_t kNearEndShort[2] = {2078, 2085};
inline constexpr uint16_t kScoreBest = 30000;
inline constexpr uint16_t kScoreGood = 27000;
inline constexpr uint16_t kScoreBestText = 1500;
inline constexpr uint16_t kScoreGoodText = 1502;
inline constexpr uint16_t kScorePoorText = 1501;
// Kind 12: the target falls from 52 kills on 1 May 1917 to 15 on 1 June.
inline constexpr int32_t kOffensiveStart = 515289600;
inline constexpr int32_t kOffensiveDays = 31;
inline constexpr int32_t kOffensiveSpan = 37;
inline constexpr int32_t kOffensiveFloor = 15;
inline constexpr uint16_t kOffensiveMet = 1868;
inline constexpr uint16_t kOffensiveNear = 1869;
inline constexpr uint16_t kOffensiveShort = 1870;
// Kind 4: the orders for the next mission have come (the briefing itself
// stands on the squadron's page).
inline constexpr uint16_t kNewOrdersText = 0x1A6A;
}  // namespace uigen

// The flight sheet's factory: the root a prepared mission flies in (tests
// put their own root here; empty, a start stays where it is).
extern SheetFactory g_FlightSheet;

// The news item generator the pager calls: DrawNewsItem.
using NewsItemDrawer = void (*)(Sheet* sheet, UiElement* element, int code, int32_t x, int32_t y, int32_t width,
                                int32_t height);
extern NewsItemDrawer g_DrawNewsItem;

// The news item of a kind (the event flag's index), printed in the box in
// the font and colour the caller set; kinds without a text print nothing.
void DrawNewsItem(Sheet* sheet, UiElement* element, int kind, int32_t x, int32_t y, int32_t width, int32_t height);
// Whether the news item of a kind has a text for the career as it stands
// (a mission without a notice, a mode without a near-end line have none).
bool HasNewsItem(int kind);

void NewCareer();
// Frees the career's pilot-name text when it is a permanent text this run
// holds: the copy of a default record zeroes the reference, so the text
// must go first or its slot stays taken for good.
void FreeCareerPilotName(CareerRecord& career);
void PrepareMission();
// PrepareMission, then the flight sheet as the root.
void StartMission(Sheet* sheet);
// Back from a planning screen: the shell in the campaigns, the flight in
// the demonstration and the quick missions, nothing elsewhere; a map
// left keeps the hub's focus on its button.
void ReturnToFrontEnd(Sheet* sheet, bool keepHubOpener = false);

int32_t SetModeFont(Sheet* sheet, UiElement* element);
// The career's player name in the element, in the mode's font.
void DrawPilotNameIn(Sheet* sheet, UiElement* element, uint16_t style);
int32_t SetModeDetailFont(Sheet* sheet, UiElement* element);
int32_t SetModeSummaryFont(Sheet* sheet, UiElement* element);
int32_t DrawMissionDate(Sheet* sheet, UiElement* element);
int32_t DrawMissionTime(Sheet* sheet, UiElement* element);

// Paging over event flags 0-29: the next set flag above the index (the
// previous below it) is stored in the byte; false, and the byte kept,
// when there is none.
bool NextEventFlag(uint8_t& index);
bool PreviousEventFlag(uint8_t& index);

// The mouse-character glyph of a UID band (by its first UID); 0 for the
// bands without one.
uint16_t IconForBand(uint16_t bandStart);

// Copies the 24 pilot records of one roster over another.
void CopyRoster(uint8_t* destination, const uint8_t* source);

// Start set k of a mission's list, k = (count x random) >> 16: what a new
// career, the campaign flow and the mission outcome take. A mission
// without a start set gives all zeros.
MissionStartSet ChooseStartSet(const MissionEntry& mission, uint16_t random);
// Start set (index mod count), the index taken as unsigned; zeros without
// a start set.
MissionStartSet StartSetAt(const MissionEntry& mission, int16_t index);
void SetCareerStartSet(CareerRecord& career, const MissionStartSet& set);
// The battlefield file a mission flies in the given game mode.
uint16_t MissionBattlefield(const MissionEntry& mission, int mode, const CareerRecord& career);
// The mission of a campaign step in a mode: mode 0 by its variant.
const MissionEntry& CampaignMission(int mode, int16_t counter, int16_t variant);

inline constexpr char kUigenLocation[] = "C:ui\\uigen.cpp";
