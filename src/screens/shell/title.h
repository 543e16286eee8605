// The title sheet: the game's title screen, a column of six text buttons
// over the title picture with a line of text along the bottom. It leads to
// the options hub, the quick missions, the campaign selection, a saved
// career and the text page, or leaves the game after saving the settings.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace title {
inline constexpr int16_t kPicture = 0x650D;
inline constexpr uint16_t kButtonFont = 0x6609;
inline constexpr uint16_t kHighlightFont = 0x6608;
inline constexpr uint16_t kLineFont = 0x6607;
inline constexpr uint16_t kButtonStyle = 0x8050;
inline constexpr uint16_t kLineStyle = 0x8000;
inline constexpr uint8_t kLineColour = 15;
inline constexpr uint8_t kRemapBase = 224;
// The result byte as the options hub reads it: opened from the title.
inline constexpr uint8_t kFromTitle = 24;
inline constexpr VirtualPoint kLoadFramePlace = {6280, 240};
inline constexpr uint8_t kCareerLoaded = 7;

inline constexpr int16_t kButtonX = 6800;
inline constexpr int16_t kButtonWidth = 12000;
inline constexpr int16_t kButtonHeight = 1440;
inline constexpr int16_t kLineY = 18560;
inline constexpr int16_t kLineMargin = 320;   // the line clear of the screen's edges

// The buttons' texts, top to bottom.
inline constexpr uint16_t kOptionsText = 1408;
inline constexpr uint16_t kQuickMissionsText = 1141;
inline constexpr uint16_t kCampaignsText = 1142;
inline constexpr uint16_t kLoadText = 1143;
inline constexpr uint16_t kTextPageText = 1147;
inline constexpr uint16_t kQuitText = 1148;
inline constexpr uint16_t kLineText = 637;
inline constexpr uint16_t kSettingsNotSavedText = 2036;  // the save's failure the parameter
}  // namespace title

class TitleSheet : public Sheet {
public:
    ~TitleSheet() override = default;
    // The title load frame has closed: a loaded career goes to the shell,
    // anything else to a new title.
    void OnLoadClosed(Sheet* closed);
    uint8_t result = 0;   // written by the options hub opener and the title load frame
};

// One button: its place and text.
struct TitleButton {
    int16_t y;
    uint16_t text;
    ElementHandler press;
};

Sheet* NewTitleSheet();
// The next title sheet opens with the focus on the button of this text
// (one of the texts above: the button that opened the screen the player
// comes back from); after it, on quick missions again.
void TitleFocusOn(uint16_t buttonText);
// The title as first built after the opening video: the settings are
// loaded and the volumes applied first.
Sheet* NewFirstTitleSheet();

// Leaves the game after writing the settings: no next root. When the file
// cannot be written (the old one stays whole) a box says so first, and
// closing it ends the game.
Sheet* SaveSettingsAndQuit();
