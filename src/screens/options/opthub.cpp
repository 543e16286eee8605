// The options hub.
#include "screens/options/opthub.h"

#include "H/codes.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "general/comms.h"
#include "graphics/wrapper.h"
#include "input/analpub.h"
#include "screens/options/ctrlopts.h"
#include "screens/options/devsetup.h"
#include "screens/options/dispopts.h"
#include "screens/options/flightop.h"
#include "screens/options/gameopts.h"
#include "screens/options/soundopt.h"
#include "text/textref.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
// Where every option frame except the display options and device set-up opens.
constexpr VirtualPoint kOptionPlace = {280, 2200};
// The display options open at their own spot, to the right of kOptionPlace.
constexpr VirtualPoint kDisplayPlace = {18400, 2560};

// A hub button keeps the frame it opens, which OpenOption reads back, and whether it draws greyed
// even while the hub has the focus.
struct HubButton : UiElement {
    using UiElement::UiElement;
    int option = -1;            // an OptionFrame; -1 the back button
    bool alwaysGreyed = false;  // the display button when the caller is not the flight
};

// Plain while the hub has the focus, greyed while an option frame has it.
int32_t DrawHubButton(Sheet* sheet, UiElement* e) {
    // A greyed display button stays on the ramp while the hub is focused, so it never looks live.
    if (FocusSheet == sheet && !static_cast<HubButton*>(e)->alwaysGreyed) return RestoreBackground(sheet, e);
    return HighlightRamp48(sheet, e);
}

int32_t DrawHubHighlighted(Sheet* sheet, UiElement* e) {
    if (FocusSheet == sheet) return HighlightRamp16(sheet, e);
    return HighlightRamp48(sheet, e);
}

// Tells comms the player has left the options, then sends the live record (not the working copy)
// with the career's campaign counter and game type.
int32_t Back(Sheet* sheet, UiElement*) {
    Comms().SetInOptions(0);
    Comms().SendSettings(&g_Settings, g_Career.live.CampaignCounter(), g_Settings.gameType, 0);
    sheet->Close(opthub::kRedrawParent);
    return 0;
}

// The factory receives the hub's window and the address of the hub's result byte; the new sheet
// becomes the hub's child.
void OpenFrame(OptionsHubFrame* hub, OptionFrame frame) {
    const HubFrameEntry& entry = g_HubFrames[frame];
    hub->ChildSheet(entry.factory(entry.position, hub->window, &hub->result));
}

// Taking the snapshot before clearing the display bits leaves them set in the working copy. The
// display frame can then restore them by going back to that copy.
int32_t OpenOption(Sheet* sheet, UiElement* e) {
    auto* hub = static_cast<OptionsHubFrame*>(sheet);
    const auto frame = static_cast<OptionFrame>(static_cast<HubButton*>(e)->option);
    // Without its frame a button changes nothing: the display bits cleared
    // here would have no frame to restore them.
    if (g_HubFrames[frame].factory == nullptr) return 0;
    CopySettingsToWorkingCopy();
    if (frame == kDisplayOptions) {
        g_Settings.optionSetA &= static_cast<uint16_t>(~opthub::kDisplayClearsA);
        g_Settings.optionSetB &= static_cast<uint16_t>(~opthub::kDisplayClearsB);
    }
    // The close hook is set only for the control options. Any other frame clears it, so a hook
    // left from an earlier control options visit cannot fire for it.
    hub->Sheet::OnChildClosed =
        frame == kControlOptions ? static_cast<SheetRoutine>(&OptionsHubFrame::OnControlOptionsClosed) : nullptr;
    // Redraws the whole hub before the child opens, so its buttons repaint for the change of
    // focus.
    hub->Redraw(kRedrawWhole, nullptr);
    OpenFrame(hub, frame);
    return 0;
}

// A box in the hub's virtual coordinates: position, then width and height.
struct Place {
    int16_t x, y, w, h;
};
// A button's box, the frame it opens (-1 for back) and its caption label beneath it.
struct ButtonPlace {
    Place button;
    int option;
    Place label;   // beneath the button, on the column
    uint16_t text;
};
// After the caption, in the order the hub adds them; the back button first.
constexpr ButtonPlace kButtons[] = {
    {{23920, 8760, 1000, 1440}, -1, {23600, 10240, 1640, 400}, 0x1A01},
    {{21360, 760, 1360, 1360}, kControlOptions, {21040, 2160, 2000, 400}, 0x1A28},
    {{23200, 640, 1880, 1720}, kFlightOptions, {23200, 2400, 1880, 400}, 0x1A29},
    {{21000, 6120, 2400, 1480}, kGameOptions, {21000, 7640, 2400, 400}, 0x1A2A},
    {{21440, 3000, 920, 2320}, kSoundOptions, {21040, 5360, 1720, 400}, 0x1A2B},
    {{22680, 3480, 2760, 1200}, kDisplayOptions, {22680, 4720, 2760, 400}, 0x1A2C},
};
// The field where the guide text is printed, which is also where the option frames open.
constexpr Place kGuide = {800, 2600, 19200, 12000};

// The hub's openings of the frames that take other arguments.
Sheet* HubControlOptions(VirtualPoint position, Window* screen, uint8_t* result) {
    // The only hub opening that passes the result byte on, along with the size the control options
    // take inside the hub.
    return NewControlOptionsFrame(position, ctrlopts::kHubSize, screen, result);
}
Sheet* HubSoundOptions(VirtualPoint position, Window* screen, uint8_t*) {
    return NewSoundOptionsFrame(position, screen);
}
Sheet* HubDeviceSetup(VirtualPoint position, Window* screen, uint8_t*) {
    return NewDeviceSetupFrame(position, screen);
}
Sheet* HubFlightOptions(VirtualPoint position, Window* screen, uint8_t*) {
    return NewFlightOptionsFrame(position, screen);
}
Sheet* HubGameOptions(VirtualPoint position, Window* screen, uint8_t*) {
    return NewGameOptionsFrame(position, screen);
}
Sheet* HubDisplayOptions(VirtualPoint position, Window* screen, uint8_t*) {
    return NewDisplayOptionsFrame(position, screen);
}
}  // namespace

// A button whose frame is not built yet opens nothing.
HubFrameEntry g_HubFrames[kHubFrames] = {
    {HubControlOptions, kOptionPlace},  // control options
    {HubFlightOptions, kOptionPlace},   // flight options
    {HubGameOptions, kOptionPlace},     // game options
    {HubSoundOptions, kOptionPlace},    // sound options
    {HubDisplayOptions, kDisplayPlace}, // display options
    {HubDeviceSetup, {0, 0}},           // device set-up
};

// The hub's area runs from the given position to the screen's full width and height. The hub's own
// window is aligned inside it, and the base's window pointer is aimed at that member.
Sheet* NewOptionsHubFrame(VirtualPoint position, Window* screen, uint8_t* state) {
    auto* hub = new OptionsHubFrame;
    {
        Window area;
        area.InitRect(*screen, {position.x, forms::kScreenWidth, position.y, forms::kScreenHeight}, 1);
        hub->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    hub->window = &hub->own;
    hub->state = state;
    hub->backgroundPicture = opthub::kPicture;

    // The caption is drawn only, never focused, across the top of the hub.
    auto* caption = new TextElement(0, 0, 20680, 1600);
    caption->text = opthub::kCaptionText;
    caption->font = opthub::kCaptionFont;
    caption->colour = 0;
    caption->style = opthub::kCaptionStyle;
    caption->Draw = DrawTextElement;
    hub->AddElement(forms::kAddDrawn, caption);
    auto* guide = new TextElement(kGuide.x, kGuide.y, kGuide.w, kGuide.h);
    guide->text = opthub::kGuideText;
    guide->font = opthub::kGuideFont;
    guide->colour = opthub::kGuideColour;
    guide->style = opthub::kGuideStyle;
    guide->Draw = DrawTextElement;
    hub->AddElement(forms::kAddDrawn, guide);

    // With no state byte the display options stay closed, as they do for any caller other than the
    // flight.
    const bool displayOpens = state != nullptr && *state == opthub::kFromFlight;
    // The back button comes first in the table, so it gets the initial focus and is the one that
    // Escape presses.
    for (const ButtonPlace& b : kButtons) {
        auto* e = new HubButton(b.button.x, b.button.y, b.button.w, b.button.h);
        e->option = b.option;
        e->SetDraw(DrawHubButton)->SetDrawHighlighted(DrawHubHighlighted);
        uint8_t add = forms::kAddFocusable;
        if (b.option < 0) {
            e->SetPress(Back);
            add = forms::kAddInitialFocus;
        } else if (b.option != kDisplayOptions || displayOpens) {
            e->SetPress(OpenOption);
        } else {
            e->alwaysGreyed = true;
            add = forms::kAddDrawn;
        }
        hub->AddElement(add, e);
        if (b.option < 0) PressOnEscape(hub, e);
        AddLabel(hub, b.label.x, b.label.y, b.label.w, b.label.h, b.text, opthub::kLabelColour);
        // The greyed display button says why the keys pass it by.
        if (e->alwaysGreyed)
            AddLabel(hub, b.label.x, static_cast<int16_t>(b.label.y + b.label.h), b.label.w, b.label.h,
                     opthub::kInFlightOnlyText, opthub::kLabelColour);
    }
    return hub;
}

// The control options frame writes the hub's result before it closes; this hook acts on two of its
// values.
void OptionsHubFrame::OnControlOptionsClosed(Sheet*) {
    switch (result) {
    case opthub::kControlsAccepted:
        Sheet::OnChildClosed = nullptr;
        Redraw(kRedrawWhole, nullptr);
        break;
    // Hands device slot 0 of the working copy to the analogue manager, if there is one, before the
    // device set-up opens, and opens the set-up only if its factory exists.
    case opthub::kControlsToDeviceSetup:
        if (g_AnalogueManager != nullptr) g_AnalogueManager->SetSlotItems(0, &g_SettingsWork.deviceSettings[0]);
        Sheet::OnChildClosed = nullptr;
        Redraw(kRedrawWhole, nullptr);
        if (g_HubFrames[kDeviceSetup].factory != nullptr) OpenFrame(this, kDeviceSetup);
        break;
    // Any other result leaves the hook in place, so it runs again when the next child closes.
    default:
        break;
    }
}

// The window pointer aims at the member own; clearing it keeps the base from using that member
// after the hub is gone.
OptionsHubFrame::~OptionsHubFrame() { window = nullptr; }
