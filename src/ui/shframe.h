// What the shell's frames and companion panels share: the frame that
// opens in the shell's right-hand strip on its own window and writes a
// ShellState into the shell's byte, its hot spots (greyed ones drawn
// recoloured and never chosen), and an element that keeps one value.
#pragma once
#include <cstdint>

#include "graphics/wrapper.h"
#include "ui/forms.h"

namespace shframe {
inline constexpr int16_t kWidth = 4920;
inline constexpr int16_t kHeight = 10760;
inline constexpr int32_t kAlignStart = 1;
inline constexpr int32_t kRedrawParent = 7;
inline constexpr uint8_t kHotSpot = forms::kAddDrawn | forms::kAddFocusable;
inline constexpr uint8_t kFirstHotSpot = kHotSpot | forms::kAddInitialFocus;
inline constexpr uint16_t kPlainFont = 0x6602;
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
