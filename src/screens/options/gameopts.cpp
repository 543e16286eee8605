// The game options frame.
#include "screens/options/gameopts.h"

#include "H/codes.h"
#include "H/settings.h"
#include "bfields/flags.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
// Upper bound handed to CheckBitFieldIndex for a toggle's bit number; the toggle tables below only
// use bits 0 to 7.
constexpr int kLastBit = 9;
// Both cycles wrap back to 0 after step kSteps - 1, so a press runs 0, 1, 2, 0.
constexpr int kSteps = 3;                // each choice: 0, 1, 2

// Every read and write in this frame goes to the working copy, never the live record; only Ok
// carries the changes over, so leaving without Ok drops them.
SettingsRecord& Work() { return g_SettingsWork; }

// The element's number is read as a signed byte and range-checked, then picks the set or clear
// label list and the entry within it. For example, bit 3 with optionSetB holding 0x0008 draws
// entry 3 of the set-label list.
void DrawToggle(Sheet* sheet, UiElement* e, bool highlighted) {
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    CheckBitFieldIndex(bit, 0, kLastBit);
    const bool set = (Work().optionSetB >> bit & 1) != 0;
    DrawOptionElement(sheet, e, highlighted, set ? gameopts::kSetLabels : gameopts::kClearLabels, bit, set);
}

// The target size is labelled as a signed byte.
int TargetSizeEntry() { return static_cast<int8_t>(Work().objectDetail); }

// The toggles in the order the frame adds them; the two choices stand
// between the second and the third. Two columns of five rows at an even
// pitch, every element of a column as wide as the others: bits 0-4 down
// the left, bits 5-7 and the two choices down the right.
constexpr int16_t kLeftX = 2000, kLeftWidth = 8400, kRightX = 10640, kRightWidth = 9200;
// Elements are 2200 high on a 2400 pitch, leaving a 200 gap between rows.
constexpr int16_t kRowHeight = 2200;
// Row 0 starts at 2400 and row 4 at 12000, so the fifth row ends at 14200, inside the frame's
// height of 16000.
constexpr int16_t RowY(int row) { return static_cast<int16_t>(2400 + 2400 * row); }
// Bits 0 and 1, added before the two choices.
constexpr OptionToggleSpot kFirstToggles[] = {{kLeftX, RowY(0), kLeftWidth, kRowHeight, 0},
                                              {kLeftX, RowY(1), kLeftWidth, kRowHeight, 1}};
// Added after the choices, so focus runs through bits 7, 6, 2, 5, 3 and 4 in that order.
constexpr OptionToggleSpot kLaterToggles[] = {
    {kRightX, RowY(2), kRightWidth, kRowHeight, 7}, {kRightX, RowY(1), kRightWidth, kRowHeight, 6},
    {kLeftX, RowY(2), kLeftWidth, kRowHeight, 2},   {kRightX, RowY(0), kRightWidth, kRowHeight, 5},
    {kLeftX, RowY(3), kLeftWidth, kRowHeight, 3},   {kLeftX, RowY(4), kLeftWidth, kRowHeight, 4},
};

// Both toggle tables share the same press and draw handlers, which is what lets them be split
// around the choices.
void AddToggles(Sheet* frame, std::span<const OptionToggleSpot> toggles) {
    AddOptionToggles(frame, toggles, GameOptionsFrame::ToggleOption, GameOptionsFrame::DrawOption,
                     GameOptionsFrame::DrawOptionHighlighted);
}
}  // namespace

GameOptionsFrame::~GameOptionsFrame() { window = nullptr; }

int32_t GameOptionsFrame::DrawOption(Sheet* sheet, UiElement* e) {
    DrawToggle(sheet, e, false);
    return 0;
}

int32_t GameOptionsFrame::DrawOptionHighlighted(Sheet* sheet, UiElement* e) {
    DrawToggle(sheet, e, true);
    return 0;
}

// The skill label is picked from its list by choiceSetting's value; the highlighted variant
// differs only in the highlight flag passed on.
int32_t GameOptionsFrame::DrawSkill(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, false, gameopts::kSkillLabels, Work().choiceSetting, false);
    return 0;
}

int32_t GameOptionsFrame::DrawSkillHighlighted(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, true, gameopts::kSkillLabels, Work().choiceSetting, false);
    return 0;
}

// The entry comes from TargetSizeEntry, so objectDetail's byte is read as signed when it picks the
// label.
int32_t GameOptionsFrame::DrawTargetSize(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, false, gameopts::kTargetSizeLabels, TargetSizeEntry(), false);
    return 0;
}

int32_t GameOptionsFrame::DrawTargetSizeHighlighted(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, true, gameopts::kTargetSizeLabels, TargetSizeEntry(), false);
    return 0;
}

// Flips the element's bit in the working copy's second option set.
int32_t GameOptionsFrame::ToggleOption(Sheet* sheet, UiElement* e) {
    FlipOptionBit(sheet, e, Work().optionSetB);
    return 0;
}

// The sum is compared in int16_t, so any stored value of 2 or more goes to 0. For example, 2
// becomes 3, which is above 2, so 0 is stored. The sheet is redrawn so the new label shows.
int32_t GameOptionsFrame::CycleSkill(Sheet* sheet, UiElement*) {
    int16_t skill = static_cast<int16_t>(Work().choiceSetting + 1);
    if (skill > kSteps - 1) skill = 0;
    Work().choiceSetting = skill;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// Wraps only when the sum equals kSteps exactly: 0 -> 1 -> 2 -> 3, which becomes 0. A stored 255
// also wraps to 0 through the uint8_t cast.
int32_t GameOptionsFrame::CycleTargetSize(Sheet* sheet, UiElement*) {
    uint8_t size = static_cast<uint8_t>(Work().objectDetail + 1);
    if (size == kSteps) size = 0;
    Work().objectDetail = size;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// Commits the whole working copy, including fields this frame never shows, then closes and asks
// for the parent to be redrawn.
int32_t GameOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    CopyWorkingCopyToSettings();
    sheet->Close(kRedrawParent);
    return 0;
}

// The order of the AddElement calls is the drawing and focus order: bits 0 and 1, skill, target
// size, then the later toggles.
Sheet* NewGameOptionsFrame(VirtualPoint position, Window* parent) {
    auto* frame = new GameOptionsFrame;
    AddOptionsFrameHead(frame, frame->own, parent, position,
                        {gameopts::kSize, gameopts::kPicture, gameopts::kTitleText, GameOptionsFrame::Ok});
    AddToggles(frame, kFirstToggles);
    // The skill choice sits in row 3 of the right column, beneath bits 5, 6 and 7.
    frame->AddElement(forms::kAddDrawn | forms::kAddFocusable,
                      (new UiElement(kRightX, RowY(3), kRightWidth, kRowHeight))
                          ->SetPress(GameOptionsFrame::CycleSkill)
                          ->SetDraw(GameOptionsFrame::DrawSkill)
                          ->SetDrawHighlighted(GameOptionsFrame::DrawSkillHighlighted));
    // The target size choice is in row 4 of the right column, the last row.
    frame->AddElement(forms::kAddDrawn | forms::kAddFocusable,
                      (new UiElement(kRightX, RowY(4), kRightWidth, kRowHeight))
                          ->SetPress(GameOptionsFrame::CycleTargetSize)
                          ->SetDraw(GameOptionsFrame::DrawTargetSize)
                          ->SetDrawHighlighted(GameOptionsFrame::DrawTargetSizeHighlighted));
    AddToggles(frame, kLaterToggles);
    return frame;
}
