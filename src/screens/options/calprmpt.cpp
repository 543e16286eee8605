// The calibration prompt.
#include "screens/options/calprmpt.h"

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "input/analpub.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
constexpr uint8_t kTextColour = 4;
constexpr uint16_t kTextStyle = 0x801C;
// A kind equal to kItemAxis is treated as having no problem.
constexpr uint8_t kFine = kItemAxis;
constexpr uint8_t kKindUncalibrated = 2;
constexpr uint8_t kKindFault = 1;

int32_t Answer(Sheet* sheet, uint8_t value) {
    *static_cast<CalibrationPromptFrame*>(sheet)->answer = value;
    sheet->Close(kRedrawParent);
    return 0;
}
}  // namespace

uint16_t ProblemLine(uint8_t kind) {
    if (kind == kFine || kind == kItemNotAxis) return 0;
    // The doubt bit only chooses the doubtful form of whichever line applies.
    const bool doubt = (kind & kKindDoubt) != 0;
    // The uncalibrated bit is tested before the fault bit, so a kind with both bits set gets an
    // uncalibrated line.
    if ((kind & kKindUncalibrated) != 0) return doubt ? calprmpt::kDoubtfulLine : calprmpt::kUncalibratedLine;
    if ((kind & kKindFault) != 0) return doubt ? calprmpt::kDoubtfulFaultLine : calprmpt::kFaultLine;
    return 0;
}

// The window pointer is cleared here, before the base Sheet destructor runs.
CalibrationPromptFrame::~CalibrationPromptFrame() { window = nullptr; }

int32_t CalibrationPromptFrame::Retry(Sheet* sheet, UiElement*) { return Answer(sheet, calprmpt::kAgain); }
int32_t CalibrationPromptFrame::Decline(Sheet* sheet, UiElement*) { return Answer(sheet, calprmpt::kNo); }

int32_t CalibrationPromptFrame::PollButton(Sheet* sheet, UiElement*) {
    auto* prompt = static_cast<CalibrationPromptFrame*>(sheet);
    int16_t readings[AnalogueManager::kGroupSize];
    // The readings are thrown away. Any true return from ReadGroup answers "again" and closes the
    // frame.
    if (g_AnalogueManager != nullptr && g_AnalogueManager->ReadGroup(prompt->group, readings))
        Answer(sheet, calprmpt::kAgain);
    return 0;
}

int32_t CalibrationPromptFrame::DrawMessage(Sheet* sheet, UiElement* e) {
    auto* prompt = static_cast<CalibrationPromptFrame*>(sheet);
    Window* w = sheet->window;
    TextManager* texts = g_TextManager;
    if (texts == nullptr) return 0;
    w->SetColour(kTextColour);
    VirtualPoint end{0, 0};
    const VirtualPoint box{e->w, e->h};
    texts->PrintSimple(static_cast<TextElement*>(e)->text, end, *w, {e->x, e->y}, box, kTextStyle);
    // Problem lines start one step below the message. With two problem items they are drawn at 800
    // and 1600, and the closing text at 2400.
    int32_t offset = calprmpt::kLineStep;
    for (int k = 0; k < AnalogueManager::kGroupSize; ++k) {
        // Without an analogue manager, no item lines are drawn. The closing text still follows,
        // one step down.
        if (g_AnalogueManager == nullptr) break;
        uint16_t name = 0, fault = 0, spare = 0;
        const uint8_t kind = g_AnalogueManager->ItemKind(prompt->group, k);
        g_AnalogueManager->ItemLimits(prompt->group, k, &name, &fault, &spare);
        const uint16_t line = ProblemLine(kind);
        if (line == 0) continue;
        // Uncalibrated and doubtful lines take only the item's name. Fault lines take the fault
        // text first and then the name.
        TextRef text = line == calprmpt::kUncalibratedLine || line == calprmpt::kDoubtfulLine
                           ? texts->Snip1(line, texts->Snip0(name))
                           : texts->Snip2(line, texts->Snip0(fault), texts->Snip0(name));
        texts->Print(end, *w, {e->x, e->y + offset}, box, kTextStyle, text);
        offset += calprmpt::kLineStep;
    }
    texts->Print(end, *w, {e->x, e->y + offset}, box, kTextStyle, texts->Snip0(calprmpt::kClosingText));
    return 0;
}

Sheet* NewCalibrationPromptFrame(VirtualPoint position, Window* parent, uint8_t* answer, uint16_t message,
                                 int16_t picture, int32_t group) {
    auto* prompt = new CalibrationPromptFrame;
    PlaceFrame(prompt, prompt->own, parent, position, calprmpt::kSize);
    prompt->answer = answer;
    prompt->group = group;
    prompt->backgroundPicture = picture;

    // The text stops short of the answer buttons at the right.
    constexpr int16_t kTextWidth = 21400;
    auto* text = new TextElement(0, 0, kTextWidth, static_cast<int16_t>(calprmpt::kSize.y));
    text->text = message;
    text->SetDraw(CalibrationPromptFrame::DrawMessage);
    // The message element spans the full frame height and draws through DrawMessage.
    prompt->AddElement(forms::kAddDrawn, text);
    // Both carry the initial focus; the later one, no, keeps it.
    AddPlateLabel(prompt, prompt->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                                             (new UiElement(21560, 2040, 1600, 1600))
                                                 ->SetPress(CalibrationPromptFrame::Retry)
                                                 ->SetDraw(RestoreBackground)
                                                 ->SetDrawHighlighted(HighlightRamp16)),
                  calprmpt::kRetryLabel);
    UiElement* no = prompt->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                                       (new UiElement(21640, 4160, 1400, 1280))
                                           ->SetPress(CalibrationPromptFrame::Decline)
                                           ->SetDraw(RestoreBackground)
                                           ->SetDrawHighlighted(HighlightRamp16));
    AddPlateLabel(prompt, no, calprmpt::kNoLabel);
    // Escape presses the "no" button, so it answers 0.
    PressOnEscape(prompt, no);
    // This zero-sized element is added with kAddEveryPass so that PollButton checks the device
    // buttons on every pass.
    prompt->AddElement(forms::kAddDrawn | forms::kAddEveryPass,
                       (new UiElement(0, 0, 0, 0))->SetDraw(CalibrationPromptFrame::PollButton));
    return prompt;
}
