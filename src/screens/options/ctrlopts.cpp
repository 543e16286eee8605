// The control options frame.
#include "screens/options/ctrlopts.h"

#include "H/codes.h"
#include "H/settings.h"
#include "bfields/flags.h"
#include "graphics/wrapper.h"
#include "input/analpub.h"
#include "screens/styles.h"
#include "text/textref.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
using styles::kTitleFont;
constexpr uint16_t kTitleStyle = 0x8050;
using styles::kPlainFont;   // in both states, so that no label moves
constexpr uint8_t kPlainColour = 224;
constexpr uint8_t kHighlightColour = 16;
constexpr uint8_t kHighlightRamp = 16;
constexpr uint16_t kLabelStyle = 0x8000;
constexpr uint16_t kLabelStyleExtra = 64;
// The label starts this far right of the element's left edge and loses the same amount of width,
// which leaves room for the check box 800 in from the left.
constexpr int16_t kLabelIndent = 2400;
constexpr int16_t kCheckBoxX = 800;   // the picture's box, from the element's left, centred down it
// Bit indices run from 0 to 31 because the edited setting is a 32-bit word.
constexpr int kLastBit = 31;

// Every toggle reads and writes this one word of the working copy. Nothing reaches g_Settings
// until Ok commits it.
uint32_t& Setting() { return g_SettingsWork.deviceSettings[0]; }

// Flips the given bits and redraws the whole sheet so that each label and tick shows the new
// state. For example, 0x89 with bits 1u << 3 becomes 0x81.
int32_t Toggled(Sheet* sheet, uint32_t bits) {
    Setting() ^= bits;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// The label of the toggle's bit as the working copy holds it.
void DrawLabel(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    Window* w = sheet->window;
    w->SetColour(colour);
    w->SetFont(font, nullptr, nullptr, nullptr);
    const int32_t bit = static_cast<OptionToggle*>(e)->number;
    CheckBitFieldIndex(bit, 0, kLastBit);
    const bool set = (Setting() >> bit & 1) != 0;
    // Without a text manager, neither the label nor the tick is drawn, because this return comes
    // before DrawTick.
    if (g_TextManager == nullptr) return;
    // The same bit index picks the entry in whichever of the two lists matches the bit's state.
    TextRef label = g_TextManager->ListText(set ? ctrlopts::kSetLabels : ctrlopts::kClearLabels, bit);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x + kLabelIndent, e->y}, {e->w - kLabelIndent, e->h},
                         CombineFlags(kLabelStyle, kLabelStyleExtra), label);
    // The tick is drawn only for a set bit and is centred down the element. With a height of 1760,
    // its top is at e->y + (1760 - kCheckBoxSize) / 2.
    if (set) DrawTick(sheet, e->x + kCheckBoxX, e->y + (e->h - uitools::kCheckBoxSize) / 2);
}

struct Place {
    int16_t x, y, w, h;
};
struct Toggle {
    Place place;
    int32_t bit;
    ElementHandler press;
};
// The framed layout; the full-screen one is shifted. The toggles stand at
// an even pitch, one height each.
constexpr Place kTitle = {0, 0, 20160, 1600};
constexpr Place kCancel = {18200, 720, 1440, 1280};
constexpr Place kOk = {16480, 560, 1360, 1480};
// The toggle tops run 1920, 4560, 7200 and 9840, a pitch of 2640.
constexpr int16_t kToggleHeight = 1760;
// The device toggle is narrower than the three single-bit toggles and has its own handler, because
// switching the device changes more than one bit.
const Toggle kToggles[] = {
    {{4000, 1920, 12000, kToggleHeight}, 0, ControlOptionsFrame::ToggleDevice},
    {{4000, 4560, 16000, kToggleHeight}, 2, ControlOptionsFrame::ToggleBit2},
    {{4000, 7200, 16000, kToggleHeight}, 3, ControlOptionsFrame::ToggleBit3},
    {{4000, 9840, 16000, kToggleHeight}, 7, ControlOptionsFrame::ToggleBit7},
};

template <class E>
E* Make(const Place& p, VirtualPoint shift) {
    // The shift moves only the position; the size stays. With the full-screen shift, the title's
    // corner goes from (0, 0) to (2720, 1600).
    return new E(static_cast<int16_t>(p.x + shift.x), static_cast<int16_t>(p.y + shift.y), p.w, p.h);
}
}  // namespace

ControlOptionsFrame::~ControlOptionsFrame() { window = nullptr; }

int32_t ControlOptionsFrame::DrawTitle(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    w->SetFont(kTitleFont, nullptr, nullptr, nullptr);
    w->SetColour(0);
    if (g_TextManager == nullptr) return 0;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(ctrlopts::kTitleText, end, *w, {e->x, e->y}, {e->w, e->h}, kTitleStyle);
    return 0;
}

int32_t ControlOptionsFrame::DrawOption(Sheet* sheet, UiElement* e) {
    // The background is restored first so that the previous label and tick are wiped before the
    // new state is drawn.
    RestoreBackground(sheet, e);
    DrawLabel(sheet, e, kPlainColour, kPlainFont);
    return 0;
}

// The focus: the label's ink lightens and a light frame stands round the
// toggle (a dark one would not show on the navy).
int32_t ControlOptionsFrame::DrawOptionHighlighted(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    RecolourElement(sheet, e, kHighlightRamp);
    DrawLabel(sheet, e, kHighlightColour, kPlainFont);
    DrawFocusRing(sheet, e);
    return 0;
}

int32_t ControlOptionsFrame::ToggleDevice(Sheet* sheet, UiElement*) {
    // Switching off clears bits 0 to 3, so bits 2 and 3 go with it. Switching on sets only bits 0
    // and 1. So 0x8D goes to 0x80, and 0x80 comes back as 0x83.
    if ((Setting() & ctrlopts::kDeviceOn) != 0) Setting() &= ~ctrlopts::kDeviceOffClears;
    else Setting() |= ctrlopts::kDeviceBits;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t ControlOptionsFrame::ToggleBit2(Sheet* sheet, UiElement*) { return Toggled(sheet, 1u << 2); }
int32_t ControlOptionsFrame::ToggleBit3(Sheet* sheet, UiElement*) { return Toggled(sheet, 1u << 3); }
int32_t ControlOptionsFrame::ToggleBit7(Sheet* sheet, UiElement*) { return Toggled(sheet, 1u << 7); }

// With the joystick on, the device set-up commits when its calibration has
// run through; without it the choice is in force at once.
int32_t ControlOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    auto* frame = static_cast<ControlOptionsFrame*>(sheet);
    // With the device bit set, nothing is committed here. The opener gets kToDeviceSetup, and the
    // working copy waits for the device set-up to commit it.
    if ((Setting() & ctrlopts::kDeviceOn) != 0) {
        *frame->result = ctrlopts::kToDeviceSetup;
    } else {
        CopyWorkingCopyToSettings();
        // After the commit, slot 0 is given the committed setting from g_Settings.
        if (g_AnalogueManager != nullptr) g_AnalogueManager->SetSlotItems(0, &g_Settings.deviceSettings[0]);
        *frame->result = ctrlopts::kCommitted;
    }
    sheet->Close(kRedrawNothing);
    return 0;
}

int32_t ControlOptionsFrame::Cancel(Sheet* sheet, UiElement*) {
    *static_cast<ControlOptionsFrame*>(sheet)->result = ctrlopts::kCommitted;
    sheet->Close(kRedrawNothing);
    return 0;
}

Sheet* NewControlOptionsFrame(VirtualPoint position, VirtualPoint size, Window* parent, uint8_t* result) {
    auto* frame = new ControlOptionsFrame;
    {
        Window area;
        // The rectangle is given as x, width, y, height. The temporary area only serves to align
        // own inside the parent.
        area.InitRect(*parent, {position.x, size.x, position.y, size.y}, 1);
        frame->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    frame->window = &frame->own;
    frame->result = result;
    // Only a left edge of 0 picks the full-screen picture and the shifted layout. Any other x
    // keeps the framed layout unshifted.
    const bool full = position.x == 0;
    frame->backgroundPicture = full ? ctrlopts::kFullPicture : ctrlopts::kFramedPicture;
    const VirtualPoint shift = full ? ctrlopts::kFullShift : VirtualPoint{0, 0};

    frame->AddElement(forms::kAddDrawn, Make<UiElement>(kTitle, shift)->SetDraw(ControlOptionsFrame::DrawTitle));
    // Cancel takes the initial focus and is also pressed by Escape.
    UiElement* cancel = frame->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                                          Make<UiElement>(kCancel, shift)
                                              ->SetPress(ControlOptionsFrame::Cancel)
                                              ->SetDraw(RestoreBackground)
                                              ->SetDrawHighlighted(HighlightRamp16));
    PressOnEscape(frame, cancel);
    AddPlateLabel(frame, cancel, uitools::kCancelLabel);
    AddPlateLabel(frame, frame->AddElement(forms::kAddDrawn | forms::kAddFocusable, Make<UiElement>(kOk, shift)
                                                                                     ->SetPress(ControlOptionsFrame::Ok)
                                                                                     ->SetDraw(RestoreBackground)
                                                                                     ->SetDrawHighlighted(HighlightRamp16)),
                  uitools::kOkLabel);
    for (const Toggle& t : kToggles) {
        auto* e = Make<OptionToggle>(t.place, shift);
        e->number = t.bit;
        e->SetPress(t.press)
            ->SetDraw(ControlOptionsFrame::DrawOption)
            ->SetDrawHighlighted(ControlOptionsFrame::DrawOptionHighlighted);
        frame->AddElement(forms::kAddDrawn | forms::kAddFocusable, e);
    }
    return frame;
}
