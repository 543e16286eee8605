// The display options frame, offered in flight only: the flight screen
// width (through the resolution pop-ups, which switch the display at once),
// the fill level and five detail switches. Unlike the other option frames
// it edits the live settings record and goes back to the working copy on
// cancel; accept keeps the display choices and puts back the two option
// bits the hub cleared while it is open.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace dispopts {
inline constexpr VirtualPoint kSize = {6400, 12960};
inline constexpr uint16_t kAcceptText = 905;
inline constexpr uint16_t kCancelText = 906;
inline constexpr uint16_t kSetLabels = 8450;      // list: the label of a set detail bit
inline constexpr uint16_t kClearLabels = 8451;    // of a clear one
inline constexpr uint16_t kFillLabels = 7425;
inline constexpr uint16_t kWidthText = 1815;      // "%1" of a linear mode
inline constexpr uint16_t kBankedText = 2065;     // "%1 x %2" of a banked mode
// The widths at which the menus are shown; any other is switched away from.
using ::kMenuWidth;
inline constexpr int16_t kBankedMenuWidth = -640;
}  // namespace dispopts

class DisplayOptionsFrame : public Sheet {
public:
    ~DisplayOptionsFrame() override;

    static int32_t DrawPanel(Sheet* sheet, UiElement* element);
    static int32_t DrawButton(Sheet* sheet, UiElement* element);
    static int32_t DrawButtonHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawDetail(Sheet* sheet, UiElement* element);
    static int32_t DrawDetailHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawFillLevel(Sheet* sheet, UiElement* element);
    static int32_t DrawFillLevelHighlighted(Sheet* sheet, UiElement* element);
    static int32_t DrawResolution(Sheet* sheet, UiElement* element);
    static int32_t DrawResolutionHighlighted(Sheet* sheet, UiElement* element);
    static int32_t ToggleDetail(Sheet* sheet, UiElement* element);
    static int32_t CycleFillLevel(Sheet* sheet, UiElement* element);
    static int32_t OpenResolutionList(Sheet* sheet, UiElement* element);
    static int32_t Ok(Sheet* sheet, UiElement* element);
    static int32_t Cancel(Sheet* sheet, UiElement* element);
    void OnPopupClosed(Sheet* closing);

    int16_t savedWidth = 0;      // the width to go back to on revert
    uint8_t popupResult = 0;     // a PopupResult, written by the pop-ups
    Window own;                  // the pop-ups draw on it too
};

Sheet* NewDisplayOptionsFrame(VirtualPoint position, Window* parent);
