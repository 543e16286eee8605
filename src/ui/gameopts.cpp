// The game options frame.
#include "ui/gameopts.h"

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
constexpr int16_t kLabelMargin = 2640;   // the picture's face of the element
constexpr VirtualPoint kCheckBox = {800, 320};   // in the face, from the element's corner
constexpr int kLastBit = 9;
constexpr int kSteps = 3;                // each choice: 0, 1, 2

// Every drawer and press handler here reads and writes the working copy g_SettingsWork, not
// g_Settings. Only Ok copies it back, so Cancel leaves the live settings untouched.
SettingsRecord& Work() { return g_SettingsWork; }

// Sets the colour and font even when there is no text manager. The text starts kLabelMargin in
// from the element's left edge and loses that width: an element at x 2000 with w 8000 prints from
// 4640, 5360 wide. The entry indexes the given label list.
void PrintLabel(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font, uint16_t list, int entry) {
    Window* w = sheet->window;
    w->SetColour(colour);
    w->SetFont(font, nullptr, nullptr, nullptr);
    if (g_TextManager == nullptr) return;
    TextRef label = g_TextManager->ListText(list, entry);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x + kLabelMargin, e->y}, {e->w - kLabelMargin, e->h}, kLabelStyle, label);
}

void DrawOptionLabel(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t font) {
    // The toggle's number is narrowed to a signed byte and must lie in 0..kLastBit before it is
    // used as the shift.
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    CheckBitFieldIndex(bit, 0, kLastBit);
    // The bit's state chooses between the set and the clear list, with the same entry in each. The
    // tick is drawn only for a set bit, at kCheckBox from the element's corner.
    const bool set = (Work().optionSetB >> bit & 1) != 0;
    PrintLabel(sheet, e, colour, font, set ? gameopts::kSetLabels : gameopts::kClearLabels, bit);
    if (set) DrawTick(sheet, e->x + kCheckBox.x, e->y + kCheckBox.y);
}

// The target size is labelled as a signed byte.
int TargetSizeEntry() { return static_cast<int8_t>(Work().objectDetail); }

// One toggle's rectangle in the frame and the bit of optionSetB it flips and shows.
struct Toggle {
    int16_t x, y, w, h;
    int32_t bit;
};
// The toggles in the order the frame adds them; the two choices stand
// between the second and the third.
constexpr Toggle kFirstToggles[] = {{2000, 2600, 8000, 2200, 0}, {2000, 4960, 8000, 1760, 1}};
// Six toggles for bits 2 to 7; they are added in this order, not in bit order.
constexpr Toggle kLaterToggles[] = {
    {10640, 7480, 8000, 1800, 7}, {10640, 4960, 8800, 2200, 6}, {2000, 6800, 8000, 2600, 2},
    {10640, 2400, 8000, 2400, 5}, {2000, 9600, 8400, 2200, 3},  {2000, 12160, 8000, 2800, 4},
};

// Adds one drawn, focusable OptionToggle per entry. Each press goes to ToggleOption and each draw
// to DrawOption or DrawOptionHighlighted, all keyed by the stored bit.
void AddToggles(Sheet* frame, const Toggle* toggles, int count) {
    for (int i = 0; i < count; ++i) {
        const Toggle& t = toggles[i];
        auto* e = new OptionToggle(t.x, t.y, t.w, t.h);
        e->number = t.bit;
        e->SetPress(GameOptionsFrame::ToggleOption)
            ->SetDraw(GameOptionsFrame::DrawOption)
            ->SetDrawHighlighted(GameOptionsFrame::DrawOptionHighlighted);
        frame->AddElement(forms::kAddDrawn | forms::kAddFocusable, e);
    }
}
}  // namespace

GameOptionsFrame::~GameOptionsFrame() { window = nullptr; }

// Prints the element's own text in colour 0 with the title font and style. It returns 0 whether or
// not a text manager exists.
int32_t GameOptionsFrame::DrawTitle(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    w->SetFont(kTitleFont, nullptr, nullptr, nullptr);
    w->SetColour(0);
    if (g_TextManager == nullptr) return 0;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h},
                               kTitleStyle);
    return 0;
}

int32_t GameOptionsFrame::DrawButton(Sheet* sheet, UiElement* e) { return RestoreBackground(sheet, e); }
int32_t GameOptionsFrame::DrawButtonHighlighted(Sheet* sheet, UiElement* e) { return HighlightRamp16(sheet, e); }

// The plain look restores the background, then prints the label in colour 224; the highlighted
// drawer below uses the ramp and colour 0 instead.
int32_t GameOptionsFrame::DrawOption(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    DrawOptionLabel(sheet, e, kPlainColour, kPlainFont);
    return 0;
}

int32_t GameOptionsFrame::DrawOptionHighlighted(Sheet* sheet, UiElement* e) {
    HighlightRamp16(sheet, e);
    DrawOptionLabel(sheet, e, kHighlightColour, kHighlightFont);
    return 0;
}

// choiceSetting is used directly as the label entry, so its values 0..2 pick the first three
// labels.
int32_t GameOptionsFrame::DrawSkill(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    PrintLabel(sheet, e, kPlainColour, kPlainFont, gameopts::kSkillLabels, Work().choiceSetting);
    return 0;
}

int32_t GameOptionsFrame::DrawSkillHighlighted(Sheet* sheet, UiElement* e) {
    HighlightRamp16(sheet, e);
    PrintLabel(sheet, e, kHighlightColour, kHighlightFont, gameopts::kSkillLabels, Work().choiceSetting);
    return 0;
}

int32_t GameOptionsFrame::DrawTargetSize(Sheet* sheet, UiElement* e) {
    RestoreBackground(sheet, e);
    PrintLabel(sheet, e, kPlainColour, kPlainFont, gameopts::kTargetSizeLabels, TargetSizeEntry());
    return 0;
}

int32_t GameOptionsFrame::DrawTargetSizeHighlighted(Sheet* sheet, UiElement* e) {
    HighlightRamp16(sheet, e);
    PrintLabel(sheet, e, kHighlightColour, kHighlightFont, gameopts::kTargetSizeLabels, TargetSizeEntry());
    return 0;
}

// XOR flips just the toggle's bit: bit 3 on 0x0005 gives 0x000D, and a second press restores it.
// The whole sheet is redrawn so the label and tick follow.
int32_t GameOptionsFrame::ToggleOption(Sheet* sheet, UiElement* e) {
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    Work().optionSetB = static_cast<uint16_t>(Work().optionSetB ^ (1u << bit));
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// Steps 0, 1, 2 and back to 0. Any value above 2 after the increment also wraps to 0.
int32_t GameOptionsFrame::CycleSkill(Sheet* sheet, UiElement*) {
    int16_t skill = static_cast<int16_t>(Work().choiceSetting + 1);
    if (skill > kSteps - 1) skill = 0;
    Work().choiceSetting = skill;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// Steps 0, 1, 2 and back to 0, as a byte; only reaching exactly kSteps wraps.
int32_t GameOptionsFrame::CycleTargetSize(Sheet* sheet, UiElement*) {
    uint8_t size = static_cast<uint8_t>(Work().objectDetail + 1);
    if (size == kSteps) size = 0;
    Work().objectDetail = size;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

// Closes without copying, so the edits stay only in the working copy.
int32_t GameOptionsFrame::Cancel(Sheet* sheet, UiElement*) {
    sheet->Close(kRedrawParent);
    return 0;
}

// The working copy becomes the live record before the frame closes and the parent is redrawn.
int32_t GameOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    CopyWorkingCopyToSettings();
    sheet->Close(kRedrawParent);
    return 0;
}

// Does not fill the working copy itself: the frame shows and edits g_SettingsWork as it already
// stands. The head with title and buttons comes first, then bits 0 and 1, the skill and
// target-size choosers, and the last six toggles.
Sheet* NewGameOptionsFrame(VirtualPoint position, Window* parent) {
    auto* frame = new GameOptionsFrame;
    AddOptionsFrameHead(frame, frame->own, parent, position,
                        {gameopts::kSize, gameopts::kPicture, gameopts::kTitleText, GameOptionsFrame::DrawTitle, GameOptionsFrame::DrawButton,
                         GameOptionsFrame::DrawButtonHighlighted, GameOptionsFrame::Cancel, GameOptionsFrame::Ok});
    // The count of 2 matches kFirstToggles.
    AddToggles(frame, kFirstToggles, 2);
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
    // The count of 6 matches kLaterToggles.
    AddToggles(frame, kLaterToggles, 6);
    return frame;
}
