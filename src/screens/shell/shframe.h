// What the shell's frames and companion panels share: the frame that
// opens in the shell's right-hand strip on its own window and writes a
// ShellState into the shell's byte, its hot spots (greyed ones drawn
// recoloured and never chosen), and an element that keeps one value.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/styles.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace shframe {
inline constexpr int16_t kFrameWidth = 4920;
inline constexpr int16_t kFrameHeight = 10760;
using ::kAlignStart;
using ::kRedrawParent;
inline constexpr uint8_t kHotSpot = forms::kAddDrawn | forms::kAddFocusable;
inline constexpr uint8_t kFirstHotSpot = kHotSpot | forms::kAddInitialFocus;
using styles::kPlainFont;

// The words on the frames' image buttons (AddPlateLabel).
using uitools::kBackLabel;
inline constexpr uint16_t kFlyLabel = 0x1A10;
inline constexpr uint16_t kOfficeLabel = 0x1A11;
inline constexpr uint16_t kRosterLabel = 0x1A12;
inline constexpr uint16_t kMapLabel = 0x1A13;
inline constexpr uint16_t kSaveLabel = 0x1A14;
inline constexpr uint16_t kNewsLabel = 0x1A15;
inline constexpr uint16_t kChooseLabel = 0x1A55;
inline constexpr uint16_t kMissionLabel = 0x1A17;
inline constexpr uint16_t kLoadLabel = 0x1A18;
inline constexpr uint16_t kDeleteLabel = 0x1A19;
using uitools::kNextLabel;
inline constexpr uint16_t kPlanLabel = 0x1A20;
using uitools::kQuitLabel;
inline constexpr uint16_t kAcceptLabel = 0x1A50;
inline constexpr uint16_t kPageLabels[4] = {0x1A1B, 0x1A1C, 0x1A51, 0x1A52};
inline constexpr uint16_t kPlanesLabel = 0x1A56;
inline constexpr uint16_t kOptionsLabel = 0x1A57;
inline constexpr uint16_t kStickLabel = 0x1A58;
inline constexpr uint16_t kNewLabel = 0x1A59;
inline constexpr uint16_t kPrevLabel = 0x1A5A;
}  // namespace shframe

struct ShellRect {
    int16_t x, y, w, h;
};

// An element with a 32-bit value: a list slot, a text number, a count.
struct ValueElement : UiElement {
    using UiElement::UiElement;
    int32_t value = 0;
};

// A frame of the shell's strip: the shell's state byte and the frame's
// own window.
class ShellFrame : public Sheet {
public:
    ~ShellFrame() override;
    // Writes the state and closes the frame; the shell does the rest.
    void Leave(uint8_t value);

    uint8_t* state = nullptr;
    Window own;
};

// Opens the frame's own window on (x, y, w, h) of the parent: a window on
// the rectangle, the frame's aligned over it at its top left.
void OpenFrameWindow(Sheet* frame, Window& own, Window* parent, VirtualPoint position, int16_t w, int16_t h);
// The shell's strip at the position, with the state byte.
void OpenShellFrame(ShellFrame* frame, VirtualPoint position, Window* parent, uint8_t* state);
// A hot spot that restores its background and is recoloured with the focus.
UiElement* AddHotSpot(Sheet* sheet, const ShellRect& r, uint8_t addFlags, ElementHandler press);
// A hot spot that is not to be had: drawn recoloured, not focusable, no press.
UiElement* AddGreyed(Sheet* sheet, const ShellRect& r);
