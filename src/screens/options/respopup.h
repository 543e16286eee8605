// The resolution pop-ups of the display options: the list of the widths
// the display hardware offers, which switches the display to the chosen one
// at once, and the confirmation that keeps it or, without an answer before
// its countdown ends, goes back. Both draw on their opener's window and
// answer through a result byte the opener gives them.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"

// What a pop-up writes into its opener's result byte.
enum PopupResult : uint8_t {
    kPopupRevert = 4,   // back to the width before the list was opened
    kPopupKeep = 5,     // keep the width now in force
    kPopupChosen = 6,   // a width was chosen and is in force
};

namespace respopup {
inline constexpr int kWidths = 20;
inline constexpr uint16_t kBackText = 0x1A01;   // the title's quit keeps 1148
inline constexpr uint16_t kKeepText = 905;
inline constexpr uint16_t kRevertText = 906;
inline constexpr uint16_t kMessageText = 907;
inline constexpr uint16_t kListWidthText = 1814;     // "%1" of a linear mode
inline constexpr uint16_t kListBankedText = 2064;    // "%1 x %2" of a banked mode
// Two draws a frame: 500 frames, 15 seconds at a frame every 3 ticks of
// 100 a second, to read the question in the new size and answer it by the
// keys.
inline constexpr int32_t kCountdown = 1000;
inline constexpr int16_t kRowTop = 400;
inline constexpr int16_t kRowHeight = 720;
}  // namespace respopup

// The bevelled panel the display options and both pop-ups draw first.
int32_t DrawBevelPanel(Sheet* sheet, UiElement* element);
// The focus on the black panel: the lighter ink alone stands too little
// apart from the plain one, so the element is framed in white too, a pixel
// in from its sides (which may lie on the panel's bevelled edges).
void FrameFocusOnPanel(Sheet* sheet, UiElement* element);
// A width's caption in the element's box: a linear mode's width alone, a
// banked (negative) one as width and height.
void PrintWidthCaption(Sheet* sheet, UiElement* element, int16_t width, uint16_t linearText,
                       uint16_t bankedText);
// Switches the display to a width when it is not the live one, and makes
// it the live flight screen width.
void SwitchFlightWidth(Sheet* sheet, int16_t width);

class ResolutionListPopup : public Sheet {
public:
    ~ResolutionListPopup() override;

    static int32_t DrawPanel(Sheet* sheet, UiElement* element);
    static int32_t DrawRow(Sheet* sheet, UiElement* element);
    static int32_t DrawRowHighlighted(Sheet* sheet, UiElement* element);
    static int32_t ChooseRow(Sheet* sheet, UiElement* element);
    static int32_t DrawBack(Sheet* sheet, UiElement* element);
    static int32_t DrawBackHighlighted(Sheet* sheet, UiElement* element);
    static int32_t Back(Sheet* sheet, UiElement* element);

    uint8_t* result = nullptr;   // the opener's
    int16_t widths[respopup::kWidths] = {};
};

class ResolutionConfirmPopup : public Sheet {
public:
    ~ResolutionConfirmPopup() override;

    static int32_t DrawPanel(Sheet* sheet, UiElement* element);
    static int32_t DrawText(Sheet* sheet, UiElement* element);
    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* element);
    static int32_t Keep(Sheet* sheet, UiElement* element);
    static int32_t Revert(Sheet* sheet, UiElement* element);

    uint8_t* result = nullptr;   // the opener's
    int32_t countdown = respopup::kCountdown;
};

// The size is not used: the panels have their own.
Sheet* NewResolutionListPopup(VirtualPoint position, VirtualPoint size, Window* window, uint8_t* result);
Sheet* NewResolutionConfirmPopup(VirtualPoint position, VirtualPoint size, Window* window, uint8_t* result);
