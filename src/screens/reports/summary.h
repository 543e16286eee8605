// The campaign summary: after a mission's combat report, a full-screen
// sheet of the squadron's losses (the dead, or else the wounded with their
// days and the replacements left) and one hot spot that goes on with the
// campaign.
#pragma once
#include <cstdint>

#include "screens/shell/shframe.h"

namespace summary {
inline constexpr int kDeadBit = 8;
inline constexpr int kWoundedBit = 9;
inline constexpr int kMostDead = 18;
inline constexpr int kWoundedShown = 12;
inline constexpr uint16_t kDaysHeader = 1445;
inline constexpr uint16_t kReplacementsText = 1842;
inline constexpr uint16_t kListFont = 0x6607;
inline constexpr uint8_t kListColour = 15;
inline constexpr uint8_t kReplacementsColour = 14;
// The title's and the body's styles halve the blank as every other text
// style does: with the blank at its full width their word spaces would be
// twice as wide as a letter.
inline constexpr uint16_t kTitleStyle = 0x8000;
inline constexpr uint16_t kBodyStyle = 0x8010;
inline constexpr uint16_t kNameStyle = 0x8044;
inline constexpr uint16_t kDaysStyle = 0x8010;
inline constexpr uint16_t kReplacementsStyle = 0x8000;
inline constexpr int16_t kRowHeight = 560;
inline constexpr int16_t kFirstRow = 5200;

// Pictures and texts by campaign: picture, dead title and body, wounded
// title and body.
struct ModeTexts {
    int16_t picture;
    uint16_t deadTitle, deadBody, woundedTitle, woundedBody;
};
inline constexpr ModeTexts kModes[4] = {{0x6594, 1423, 1441, 1425, 1443},
                                        {0x6595, 1448, 1460, 1450, 1461},
                                        {0x6596, 1459, 1462, 1450, 1463},
                                        {0x6594, 1424, 1442, 1425, 1444}};
}  // namespace summary

class CampaignSummarySheet : public Sheet {
public:
    CampaignSummarySheet();

    static int32_t Continue(Sheet* sheet, UiElement* element);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawBody(Sheet* sheet, UiElement* element);
    static int32_t DrawName(Sheet* sheet, UiElement* element);
    static int32_t DrawDays(Sheet* sheet, UiElement* element);
    static int32_t DrawReplacements(Sheet* sheet, UiElement* element);
};

// The root the campaign flow switches to when the squadron had losses.
Sheet* NewCampaignSummarySheet();
