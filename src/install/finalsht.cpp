// The final sheet.
#include "install/finalsht.h"

#include "graphics/wrapper.h"
#include "install/instkit.h"
#include "install/sndcfg.h"
#include "text/textref.h"

namespace {
constexpr uint16_t kMessageFont = 26114;
constexpr uint16_t kMessageStyle = 0x8050;
}  // namespace

FinalSheet::FinalSheet() {
    backgroundPicture = kFinalPicture;
    AddElement(instkit::kMessage, NewSheetHeading(heading::kFinal));
    // The message element shows entry `message` (which starts at 1) of the kFinalMessages list,
    // drawn by DrawFinalMessage.
    AddElement(instkit::kMessage,
               KitNew<ListValueElement>(3360, 14000, 18880, 2160)->Bind(kFinalMessages, &message)->SetDraw(DrawFinalMessage));
    // Unlike the other hot spots, OK here runs EndProgram instead of closing the sheet.
    UiElement* ok = AddElement(instkit::kButton, KitNew<UiElement>(23840, 14920, 1360, 1480)
                                                     ->SetPress(EndProgram)
                                                     ->SetDraw(DrawHotSpot)
                                                     ->SetDrawHighlighted(HighlightRamp16));
    AddPlateLabel(this, ok, uitools::kOkLabel);
    // OK is the sheet's one button: Esc presses it, as on the messages.
    PressOnEscape(this, ok);
}

Sheet* NewFinalSheet() { return KitNew<FinalSheet>(); }

// Prints the chosen entry of the bound list across the element's whole rectangle, over freshly
// restored background; nothing is drawn without a window or text manager.
int32_t DrawFinalMessage(Sheet* sheet, UiElement* e) {
    auto* v = static_cast<ListValueElement*>(e);
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return 0;
    w->SetColour(0);
    RestoreBackground(sheet, e);
    w->SetFont(kMessageFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x, e->y}, {e->w, e->h}, kMessageStyle, g_TextManager->VariableText(v->list, *v->value));
    return 0;
}

int32_t EndProgram(Sheet* sheet, UiElement*) {
    // Switching the root to NoNextSheet leaves no further root sheet.
    sheet->SwitchRoot(NoNextSheet);
    return 0;
}
