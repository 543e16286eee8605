// The hot-spot menu frame of the shell: back to the hub, load a saved
// game, save the settings and quit, and the campaign select; beside it the
// caption panel with a heading and a body text.
#pragma once
#include <cstdint>

#include "screens/shell/shframe.h"
#include "screens/styles.h"

namespace hotspot {
inline constexpr uint16_t kHeadingText = 1145;
inline constexpr uint16_t kBodyText = 1229;
using styles::kTitleFont;
inline constexpr uint8_t kTitleColour = 4;
inline constexpr uint8_t kHeadingColour = 16;
using styles::kCentred;
using styles::kPlain;
}  // namespace hotspot

class HotSpotMenuSheet : public ShellFrame {
public:
    HotSpotMenuSheet(VirtualPoint position, Window* parent, uint8_t* state);

    static int32_t BackToHub(Sheet* sheet, UiElement* element);
    static int32_t LoadGame(Sheet* sheet, UiElement* element);
    static int32_t SaveAndQuit(Sheet* sheet, UiElement* element);
    static int32_t CampaignSelect(Sheet* sheet, UiElement* element);
};

// The shell's frame factory for state 5.
Sheet* NewHotSpotMenuSheet(VirtualPoint position, Window* parent, uint8_t* state);

class HotSpotCaptionPanel : public Sheet {
public:
    HotSpotCaptionPanel();

    void OnParentClosed(Sheet* closing);
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    static int32_t DrawBody(Sheet* sheet, UiElement* element);
};

Sheet* NewHotSpotCaptionPanel();
