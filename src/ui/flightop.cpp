// The flight options frame.
#include "ui/flightop.h"

#include "H/codes.h"
#include "H/settings.h"
#include "text/textref.h"
#include "ui/flags.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
constexpr uint16_t kTitleFont = 0x6608;
constexpr uint16_t kTitleStyle = 0x8050;
constexpr uint16_t kPlainFont = 0x6602;
constexpr uint16_t kHighlightFont = 0x6605;
constexpr uint8_t kPlainColour = 224;
constexpr uint8_t kHighlightColour = 0;
constexpr uint16_t kLabelStyle = 0x8000;
// Labels are printed from this distance inside the element, clear of the picture's toggle face.
constexpr int16_t kLabelMargin = 2640;   // the picture's toggle face
// The tick is drawn this far from the element's corner, only while the option's bit is set.
constexpr VirtualPoint kCheckBox = {800, 320};   // in the face, from the element's corner
constexpr int kLastBit = 8;

// The toggles change only this working copy; Ok copies it into the settings, and Cancel closes
// without that copy.
uint16_t& Options() { return g_SettingsWork.optionSetA; }

void DrawLabel(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    Window* w = sheet->window;
    w->SetColour(colour);
    w->SetFont(font, nullptr, nullptr, nullptr);
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    CheckBitFieldIndex(bit, 0, kLastBit);
    // For example, with optionSetA 0x0009 the toggle of bit 3 is set: it takes its label from the
    // set list and gets a tick.
    const bool set = (Options() >> bit & 1) != 0;
    // Without a text manager the background is still drawn, but no label or tick.
    if (g_TextManager == nullptr) return;
    // Each option has a label per state, entry bit of the set or clear list.
    TextRef label = g_TextManager->ListText(set ? flightop::kSetLabels : flightop::kClearLabels, bit);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x + kLabelMargin, e->y}, {e->w - kLabelMargin, e->h}, kLabelStyle, label);
    if (set) DrawTick(sheet, e->x + kCheckBox.x, e->y + kCheckBox.y);
}

struct Toggle {
    int16_t x, y, w, h;
    int32_t bit;
};
// In the order the frame adds them, which is its drawing and focus order.
constexpr Toggle kToggles[] = {
    {10520, 2400, 8400, 2200, 2}, {10400, 7200, 8800, 2000, 1}, {2080, 2400, 8000, 2200, 0},
    {2080, 7200, 7600, 2200, 3},  {2080, 4680, 7600, 1760, 4},  {2080, 9960, 8000, 2200, 5},
    {10520, 5120, 8000, 2000, 6}, {10360, 9440, 8400, 2200, 7},
};
}  // namespace

FlightOptionsFrame::~FlightOptionsFrame() { window = nullptr; }

int32_t FlightOptionsFrame::DrawTitle(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    w->SetFont(kTitleFont, nullptr, nullptr, nullptr);
    w->SetColour(0);
    if (g_TextManager == nullptr) return 0;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h},
                               kTitleStyle);
    return 0;
}

int32_t FlightOptionsFrame::DrawButton(Sheet* sheet, UiElement* e) { return RestoreBackground(sheet, e); }
int32_t FlightOptionsFrame::DrawButtonHighlighted(Sheet* sheet, UiElement* e) { return HighlightRamp16(sheet, e); }

int32_t FlightOptionsFrame::DrawOption(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    DrawLabel(sheet, e, kPlainColour, kPlainFont);
    return 0;
}

int32_t FlightOptionsFrame::DrawOptionHighlighted(Sheet* sheet, UiElement* e) {
    HighlightRamp16(sheet, e);
    DrawLabel(sheet, e, kHighlightColour, kHighlightFont);
    return 0;
}

int32_t FlightOptionsFrame::ToggleOption(Sheet* sheet, UiElement* e) {
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    // XOR flips one bit; the whole sheet is redrawn, so every label and tick matches the new
    // value.
    Options() = static_cast<uint16_t>(Options() ^ (1u << bit));
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t FlightOptionsFrame::Cancel(Sheet* sheet, UiElement*) {
    sheet->Close(kRedrawParent);
    return 0;
}

int32_t FlightOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    CopyWorkingCopyToSettings();
    sheet->Close(kRedrawParent);
    return 0;
}

Sheet* NewFlightOptionsFrame(VirtualPoint position, Window* parent) {
    auto* frame = new FlightOptionsFrame;
    // The frame head takes the size, picture, title and its drawer, the button drawers, and Cancel
    // and Ok as their press handlers.
    AddOptionsFrameHead(frame, frame->own, parent, position,
                        {flightop::kSize, flightop::kPicture, flightop::kTitleText, FlightOptionsFrame::DrawTitle, FlightOptionsFrame::DrawButton,
                         FlightOptionsFrame::DrawButtonHighlighted, FlightOptionsFrame::Cancel, FlightOptionsFrame::Ok});
    for (const Toggle& t : kToggles) {
        auto* e = new OptionToggle(t.x, t.y, t.w, t.h);
        e->number = t.bit;
        e->SetPress(FlightOptionsFrame::ToggleOption)
            ->SetDraw(FlightOptionsFrame::DrawOption)
            ->SetDrawHighlighted(FlightOptionsFrame::DrawOptionHighlighted);
        // The drawn list keeps the order of this loop, while the focus list holds the newest
        // toggle first.
        frame->AddElement(forms::kAddDrawn | forms::kAddFocusable, e);
    }
    return frame;
}
