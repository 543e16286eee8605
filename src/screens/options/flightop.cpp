// The flight options frame.
#include "screens/options/flightop.h"

#include "H/codes.h"
#include "H/settings.h"
#include "bfields/flags.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
constexpr int kLastBit = 8;

uint16_t& Options() { return g_SettingsWork.optionSetA; }

void DrawToggle(Sheet* sheet, UiElement* e, bool highlighted) {
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    CheckBitFieldIndex(bit, 0, kLastBit);
    const bool set = (Options() >> bit & 1) != 0;
    DrawOptionElement(sheet, e, highlighted, set ? flightop::kSetLabels : flightop::kClearLabels, bit, set);
}

// In the order the frame adds them, which is its drawing and focus order.
constexpr OptionToggleSpot kToggles[] = {
    {10520, 2400, 8400, 2200, 2}, {10400, 7200, 8800, 2000, 1}, {2080, 2400, 8000, 2200, 0},
    {2080, 7200, 7600, 2200, 3},  {2080, 4680, 7600, 1760, 4},  {2080, 9960, 8000, 2200, 5},
    {10520, 5120, 8000, 2000, 6}, {10360, 9440, 8400, 2200, 7},
};
}  // namespace

FlightOptionsFrame::~FlightOptionsFrame() { window = nullptr; }

int32_t FlightOptionsFrame::DrawOption(Sheet* sheet, UiElement* e) {
    DrawToggle(sheet, e, false);
    return 0;
}

int32_t FlightOptionsFrame::DrawOptionHighlighted(Sheet* sheet, UiElement* e) {
    DrawToggle(sheet, e, true);
    return 0;
}

int32_t FlightOptionsFrame::ToggleOption(Sheet* sheet, UiElement* e) {
    FlipOptionBit(sheet, e, Options());
    return 0;
}

int32_t FlightOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    CopyWorkingCopyToSettings();
    sheet->Close(kRedrawParent);
    return 0;
}

Sheet* NewFlightOptionsFrame(VirtualPoint position, Window* parent) {
    auto* frame = new FlightOptionsFrame;
    AddOptionsFrameHead(frame, frame->own, parent, position,
                        {flightop::kSize, flightop::kPicture, flightop::kTitleText, FlightOptionsFrame::Ok});
    AddOptionToggles(frame, kToggles, FlightOptionsFrame::ToggleOption, FlightOptionsFrame::DrawOption,
                     FlightOptionsFrame::DrawOptionHighlighted);
    return frame;
}
