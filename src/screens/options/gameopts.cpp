// The game options frame.
#include "screens/options/gameopts.h"

#include "H/codes.h"
#include "H/settings.h"
#include "bfields/flags.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
constexpr int kLastBit = 9;
constexpr int kSteps = 3;                // each choice: 0, 1, 2

SettingsRecord& Work() { return g_SettingsWork; }

void DrawToggle(Sheet* sheet, UiElement* e, bool highlighted) {
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    CheckBitFieldIndex(bit, 0, kLastBit);
    const bool set = (Work().optionSetB >> bit & 1) != 0;
    DrawOptionElement(sheet, e, highlighted, set ? gameopts::kSetLabels : gameopts::kClearLabels, bit, set);
}

// The target size is labelled as a signed byte.
int TargetSizeEntry() { return static_cast<int8_t>(Work().objectDetail); }

// The toggles in the order the frame adds them; the two choices stand
// between the second and the third.
constexpr OptionToggleSpot kFirstToggles[] = {{2000, 2600, 8000, 2200, 0}, {2000, 4960, 8000, 1760, 1}};
constexpr OptionToggleSpot kLaterToggles[] = {
    {10640, 7480, 8000, 1800, 7}, {10640, 4960, 8800, 2200, 6}, {2000, 6800, 8000, 2600, 2},
    {10640, 2400, 8000, 2400, 5}, {2000, 9600, 8400, 2200, 3},  {2000, 12160, 8000, 2800, 4},
};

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

int32_t GameOptionsFrame::DrawSkill(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, false, gameopts::kSkillLabels, Work().choiceSetting, false);
    return 0;
}

int32_t GameOptionsFrame::DrawSkillHighlighted(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, true, gameopts::kSkillLabels, Work().choiceSetting, false);
    return 0;
}

int32_t GameOptionsFrame::DrawTargetSize(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, false, gameopts::kTargetSizeLabels, TargetSizeEntry(), false);
    return 0;
}

int32_t GameOptionsFrame::DrawTargetSizeHighlighted(Sheet* sheet, UiElement* e) {
    DrawOptionElement(sheet, e, true, gameopts::kTargetSizeLabels, TargetSizeEntry(), false);
    return 0;
}

int32_t GameOptionsFrame::ToggleOption(Sheet* sheet, UiElement* e) {
    FlipOptionBit(sheet, e, Work().optionSetB);
    return 0;
}

int32_t GameOptionsFrame::CycleSkill(Sheet* sheet, UiElement*) {
    int16_t skill = static_cast<int16_t>(Work().choiceSetting + 1);
    if (skill > kSteps - 1) skill = 0;
    Work().choiceSetting = skill;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t GameOptionsFrame::CycleTargetSize(Sheet* sheet, UiElement*) {
    uint8_t size = static_cast<uint8_t>(Work().objectDetail + 1);
    if (size == kSteps) size = 0;
    Work().objectDetail = size;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t GameOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    CopyWorkingCopyToSettings();
    sheet->Close(kRedrawParent);
    return 0;
}

Sheet* NewGameOptionsFrame(VirtualPoint position, Window* parent) {
    auto* frame = new GameOptionsFrame;
    AddOptionsFrameHead(frame, frame->own, parent, position,
                        {gameopts::kSize, gameopts::kPicture, gameopts::kTitleText, GameOptionsFrame::Ok});
    AddToggles(frame, kFirstToggles);
    frame->AddElement(forms::kAddDrawn | forms::kAddFocusable,
                      (new UiElement(10640, 9600, 8800, 2200))
                          ->SetPress(GameOptionsFrame::CycleSkill)
                          ->SetDraw(GameOptionsFrame::DrawSkill)
                          ->SetDrawHighlighted(GameOptionsFrame::DrawSkillHighlighted));
    frame->AddElement(forms::kAddDrawn | forms::kAddFocusable,
                      (new UiElement(10640, 12000, 8800, 2800))
                          ->SetPress(GameOptionsFrame::CycleTargetSize)
                          ->SetDraw(GameOptionsFrame::DrawTargetSize)
                          ->SetDrawHighlighted(GameOptionsFrame::DrawTargetSizeHighlighted));
    AddToggles(frame, kLaterToggles);
    return frame;
}
