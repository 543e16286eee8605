// Quick missions: a single prepared mission without a career. The scenario
// list offers six scenarios; the mission list then offers the eight
// missions of that scenario's half of the quick-mission table, describes
// the one whose button has the focus and starts the chosen one straight
// in the flight.
#pragma once
#include <cstdint>

#include "bfields/career.h"
#include "screens/shell/title.h"
#include "screens/styles.h"
#include "ui/forms.h"

namespace quickmis {
inline constexpr int16_t kPicture = 0x650B;
inline constexpr uint16_t kScenarioList = 8193;
inline constexpr uint16_t kBackText = 0x1A00;   // the title's quit keeps 1148
inline constexpr uint16_t kNoDescription = 1;
using title::kButtonFont;   // the title's buttons
inline constexpr uint16_t kHighlightFont = 0x6608;
inline constexpr uint16_t kDescriptionFont = 0x6605;
inline constexpr uint16_t kButtonStyle = 0x8060;
using styles::kPlain;
inline constexpr int kScenarios = 6;
inline constexpr int kHalfMissions = 8;
// The mission whose description this is puts the player in roster slot 1.
inline constexpr uint16_t kSecondSlotDescription = 604;

// Bytes of the career record the quick missions keep for themselves.
inline constexpr int kScenarioByte = 81;
inline constexpr int kSidePictures = 672;   // three words
}  // namespace quickmis

// The player's side of a scenario: scenarios 2 and 3 fly the other side,
// from the second half of the table.
struct ScenarioSide {
    uint16_t baseUid, homePoint;
    uint16_t pictures[3];
    int32_t playerSide, enemySide;
    int firstEntry;
};
const ScenarioSide& SideOfScenario(int scenario);

class ScenarioListSheet : public Sheet {
public:
    ScenarioListSheet();
    ~ScenarioListSheet() override = default;
};

class MissionListSheet : public Sheet {
public:
    MissionListSheet();
    ~MissionListSheet() override = default;
    static int32_t ShowMissionDescription(Sheet* sheet, UiElement* element);
    static int32_t DrawDescription(Sheet* sheet, UiElement* element);

    UiElement* descriptionBox = nullptr;
    uint16_t description = 0;
};

Sheet* NewScenarioList();
Sheet* NewMissionList();
void ChooseScenario(Sheet* sheet, int scenario);
void StartQuickMission(Sheet* sheet, int entry);
