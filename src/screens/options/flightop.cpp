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

// In the order the frame adds them, which is its drawing and focus order:
// two columns of four rows at an even pitch, every element of a column as
// wide as the others (bits 0, 4, 3 and 5 down the left, 2, 6, 1 and 7 down
// the right).
constexpr int16_t kLeftX = 2080, kLeftWidth = 8200, kRightX = 10400, kRightWidth = 9400;
constexpr int16_t kRowHeight = 2200;
constexpr int16_t RowY(int row) { return static_cast<int16_t>(2400 + 2400 * row); }
constexpr OptionToggleSpot kToggles[] = {
    {kRightX, RowY(0), kRightWidth, kRowHeight, 2}, {kRightX, RowY(2), kRightWidth, kRowHeight, 1},
    {kLeftX, RowY(0), kLeftWidth, kRowHeight, 0},   {kLeftX, RowY(2), kLeftWidth, kRowHeight, 3},
    {kLeftX, RowY(1), kLeftWidth, kRowHeight, 4},   {kLeftX, RowY(3), kLeftWidth, kRowHeight, 5},
    {kRightX, RowY(1), kRightWidth, kRowHeight, 6}, {kRightX, RowY(3), kRightWidth, kRowHeight, 7},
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
