// The mission pages frame of the second campaign: start the mission, back
// to the hub, accept the proposed mission, and four pages of other
// missions, each unlocked by the player's rank. Its companion, the mission
// page panel, lists the chosen page's missions; a pick makes one current
// at once. The mission title panel is a plain panel of the same module.
#pragma once
#include <cstdint>

#include "screens/shell/shframe.h"
#include "screens/styles.h"
#include "text/textref.h"

namespace misspage {
inline constexpr int16_t kFramePicture = 0x654D;
inline constexpr int16_t kPanelPicture = 0x6560;
inline constexpr uint16_t kHeadingText = 1218;
inline constexpr uint16_t kListLabel = 1624;
inline constexpr uint16_t kDescriptionLabel = 1623;
inline constexpr uint16_t kTitleText = 1398;
inline constexpr uint16_t kFont = 0x660E;
inline constexpr uint8_t kColour = 40;
inline constexpr uint8_t kHighlightColour = 16;
using styles::kCentred;
using styles::kPlain;
inline constexpr uint16_t kTitleStyle = 0x8050;
inline constexpr int16_t kItemX = 3640, kItemY = 3600, kItemW = 12240, kItemH = 720;
// The lists naming a page's missions: [page 1-4][branch 0, other].
inline constexpr uint16_t kPageLists[4][2] = {{7685, 7939}, {7688, 7689}, {7940, 7940}, {7687, 7687}};
}  // namespace misspage

class MissionPagesSheet : public ShellFrame {
public:
    MissionPagesSheet(VirtualPoint position, Window* parent, uint8_t* state);

    static int32_t Launch(Sheet* sheet, UiElement* element);
    static int32_t BackToHub(Sheet* sheet, UiElement* element);
    static int32_t AcceptProposed(Sheet* sheet, UiElement* element);
    static int32_t ShowPage1(Sheet* sheet, UiElement* element);
    static int32_t ShowPage2(Sheet* sheet, UiElement* element);
    static int32_t ShowPage3(Sheet* sheet, UiElement* element);
    static int32_t ShowPage4(Sheet* sheet, UiElement* element);
};

// The shell's frame factory for states 11 and 13.
Sheet* NewMissionPagesSheet(VirtualPoint position, Window* parent, uint8_t* state);

class MissionPagePanel : public Sheet {
public:
    MissionPagePanel();

    void OnParentClosed(Sheet* closing);
    static int32_t DrawText(Sheet* sheet, UiElement* element);
    static int32_t DrawListLabel(Sheet* sheet, UiElement* element);
    static int32_t DrawDescription(Sheet* sheet, UiElement* element);
    static int32_t DrawItem(Sheet* sheet, UiElement* element);
    static int32_t DrawItemHighlighted(Sheet* sheet, UiElement* element);
    static int32_t PickItem(Sheet* sheet, UiElement* element);

    TextRef description = 0;
    UiElement* descriptionElement = nullptr;
};

Sheet* NewMissionPagePanel();

class MissionTitlePanel : public Sheet {
public:
    MissionTitlePanel();

    void OnParentClosed(Sheet* closing);
    static int32_t DrawTitle(Sheet* sheet, UiElement* element);
};

// The panel exists, but no screen opens it.
Sheet* NewMissionTitlePanel();
