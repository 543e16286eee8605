// What the shell's frames and companion panels share.
#include "screens/shell/shframe.h"

#include "ui/uitools.h"

// The frame's window points at its own member, set by OpenFrameWindow; the pointer is cleared
// before that member is destroyed with the frame.
ShellFrame::~ShellFrame() { window = nullptr; }

void ShellFrame::Leave(uint8_t value) {
    // A frame opened without a state byte only closes; with one, the value is written before the
    // close, so the shell reads it when the close reaches it.
    if (state != nullptr) *state = value;
    Close(shframe::kRedrawParent);
}

void OpenFrameWindow(Sheet* frame, Window& own, Window* parent, VirtualPoint position, int16_t w, int16_t h) {
    {
        // The area window only places the frame's own window and goes out of scope once that
        // window is aligned inside it.
        Window area;
        area.InitRect(*parent, {position.x, w, position.y, h}, 1);
        own.InitAligned(area, shframe::kAlignStart, shframe::kAlignStart, 1);
    }
    frame->window = &own;
    frame->x = static_cast<int16_t>(position.x);
    frame->y = static_cast<int16_t>(position.y);
    frame->w = w;
    frame->h = h;
}

void OpenShellFrame(ShellFrame* frame, VirtualPoint position, Window* parent, uint8_t* state) {
    // Every shell frame has the same fixed size, 4920 by 10760; the state byte is kept only after
    // the window is set up.
    OpenFrameWindow(frame, frame->own, parent, position, shframe::kFrameWidth, shframe::kFrameHeight);
    frame->state = state;
}

UiElement* AddHotSpot(Sheet* sheet, const ShellRect& r, uint8_t addFlags, ElementHandler press) {
    auto* e = new UiElement(r.x, r.y, r.w, r.h);
    e->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16);
    // Without a press handler the hot spot still draws and highlights but does nothing when
    // chosen.
    if (press != nullptr) e->SetPress(press);
    return sheet->AddElement(addFlags, e);
}

UiElement* AddGreyed(Sheet* sheet, const ShellRect& r) {
    auto* e = new UiElement(r.x, r.y, r.w, r.h);
    e->SetDraw(HighlightRamp48);
    // Added with the drawn flag alone, not the focusable flag, so it never takes the focus.
    return sheet->AddElement(forms::kAddDrawn, e);
}
