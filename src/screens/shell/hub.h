// The hub frame and the status panel: the career's menu in the shell's
// right-hand column, whose background picture carries the buttons' art,
// and the companion beside it that describes the current mission. Each
// button writes a ShellState into the shell's state byte and closes the
// frame; in the first campaign two more step through the three variants
// of the current campaign step.
#pragma once
#include <cstdint>
#include <string>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/shell/shframe.h"
#include "screens/styles.h"
#include "ui/forms.h"

namespace hub {
using shframe::kFrameWidth;
using shframe::kFrameHeight;
// The picture of a campaign step whose three variants are one mission.
inline constexpr uint16_t kOneMissionPicture = 0x6551;
using ::kRedrawParent;

// Texts of the status panel.
inline constexpr uint16_t kCalmText = 1325;
inline constexpr uint16_t kWindText = 2073;
inline constexpr uint16_t kSkyText = 1839;
inline constexpr uint16_t kVisitedText = 1021;
// Why the second campaign's Choose plate stands dimmed (before the rank
// that opens it).
inline constexpr uint16_t kChoiceClosedText = 0x1A6C;
inline constexpr int8_t kChoiceRank = 1;
inline constexpr uint16_t kLocalMapNotice = 1235;
inline constexpr uint16_t kSkyList = 7683;
inline constexpr uint16_t kDirectionList = 8712;
inline constexpr uint16_t kTitleLists[4] = {7430, 7170, 7169, 7168};
inline constexpr int16_t kCalmBelow = 22;
using styles::kTitleFont;
using styles::kCentred;
using styles::kPlain;
}  // namespace hub

class HubFrame : public Sheet {
public:
    ~HubFrame() override;

    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t PreviousMission(Sheet* sheet, UiElement* element);
    static int32_t NextMission(Sheet* sheet, UiElement* element);

    int16_t picture = 0;
    uint8_t eventIndex = 0;
    uint8_t* state = nullptr;
    Window own;
};

Sheet* NewHubFrame(VirtualPoint position, Window* parent, uint8_t* state);
// A new shell's hub opens with the focus on the start of the mission; a hub
// built again as a frame it opened closes, on the button that opened it.
void ForgetHubOpener();
// The next shell keeps the hub's opener (a map the hub opened, left).
void KeepHubOpener();

class StatusPanel : public Sheet {
public:
    StatusPanel();
    ~StatusPanel() override = default;

    void OnParentClosed(Sheet* closing);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
    static int32_t DrawDate(Sheet* sheet, UiElement* element);
    static int32_t DrawTime(Sheet* sheet, UiElement* element);
    static int32_t DrawWind(Sheet* sheet, UiElement* element);
    static int32_t DrawSky(Sheet* sheet, UiElement* element);
    static int32_t DrawBriefing(Sheet* sheet, UiElement* element);
    // The first panel after a save says what the career was saved as.
    static int32_t DrawSavedAs(Sheet* sheet, UiElement* element);
    // Under the briefing, while the hub's Choose plate is closed: why.
    static int32_t DrawChoiceClosed(Sheet* sheet, UiElement* element);

    int16_t titleIndex = 0;
    std::string savedAs;
};

Sheet* NewStatusPanel();
