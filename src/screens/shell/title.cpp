// The title sheet.
#include "screens/shell/title.h"

#include <cstdio>

#include "H/codes.h"
#include "H/settings.h"
#include "general/main.h"
#include "hardware/miles.h"
#include "screens/options/opthub.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/campsel.h"
#include "screens/shell/filesel.h"
#include "screens/shell/shell.h"
#include "screens/shell/textpage.h"
#include "text/textref.h"
#include "ui/settings.h"
#include "ui/controls.h"
#include "ui/uitools.h"

namespace {
constexpr uint16_t kNormalFont = 0x6602;
constexpr int32_t kNoMusicReload = 1;

struct ButtonElement : UiElement {
    using UiElement::UiElement;
    uint16_t text = 0;
};

// A button shows only while the title has the focus: an open child frame
// covers the screen.
void DrawButton(Sheet* sheet, UiElement* e, uint16_t font) {
    Window* w = sheet->window;
    if (FocusSheet != sheet || w == nullptr || g_TextManager == nullptr) return;
    RestoreBackground(sheet, e);
    w->SetFont(font, nullptr, nullptr, nullptr);
    w->SetColour(0);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<ButtonElement*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h},
                               title::kButtonStyle);
}

int32_t DrawPlain(Sheet* sheet, UiElement* e) {
    DrawButton(sheet, e, title::kButtonFont);
    // The normal font is set back after each plain button so text drawn after it does not keep the
    // button font.
    if (sheet->window != nullptr) sheet->window->SetFont(kNormalFont, nullptr, nullptr, nullptr);
    return 0;
}

// The bigger letters and the focus ring: the letters alone hardly show.
int32_t DrawHighlighted(Sheet* sheet, UiElement* e) {
    DrawButton(sheet, e, title::kHighlightFont);
    // The ring is drawn under the same conditions DrawButton checks, so an unfocused title shows
    // neither the letters nor the ring.
    if (FocusSheet == sheet && sheet->window != nullptr && g_TextManager != nullptr) DrawFocusRing(sheet, e);
    return 0;
}

int32_t OpenOptions(Sheet* sheet, UiElement*) {
    auto* self = static_cast<TitleSheet*>(sheet);
    // The byte is preset before the options hub opens; the hub gets its address and writes its own
    // result into it.
    self->result = title::kFromTitle;
    self->ChildSheet(NewOptionsHubFrame({0, 0}, self->window, &self->result));
    return 0;
}

int32_t QuickMissions(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NewScenarioList);
    return 0;
}

int32_t OpenLoadFrame(Sheet* sheet, UiElement*) {
    auto* self = static_cast<TitleSheet*>(sheet);
    // Only the load frame switches the close handler, and OnLoadClosed always switches the root,
    // so the handler is never restored.
    self->OnChildClosed = static_cast<SheetRoutine>(&TitleSheet::OnLoadClosed);
    self->ChildSheet(NewTitleLoadFrame(title::kLoadFramePlace, self->window, &self->result));
    return 0;
}

int32_t SaveAndQuit(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(SaveSettingsAndQuit);
    return 0;
}

int32_t CampaignSelect(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NewCampaignSelectSheet);
    return 0;
}

int32_t TextPage(Sheet* sheet, UiElement*) {
    sheet->SwitchRoot(NewTextPageSheet);
    return 0;
}

// Buttons in screen order, 1440 apart starting at 400; the initial focus is picked by text number,
// not position.
const TitleButton kButtons[] = {
    {400, title::kOptionsText, OpenOptions},
    {1840, title::kQuickMissionsText, QuickMissions},
    {3280, title::kCampaignsText, CampaignSelect},
    {4720, title::kLoadText, OpenLoadFrame},
    {6160, title::kTextPageText, TextPage},
    {7600, title::kQuitText, SaveAndQuit},
};
}  // namespace

namespace {
// A one-shot choice: NewTitleSheet reads it and resets it to quick missions, so each TitleFocusOn
// call affects only the next title.
uint16_t g_FocusText = title::kQuickMissionsText;
}  // namespace

void TitleFocusOn(uint16_t buttonText) { g_FocusText = buttonText; }

Sheet* NewTitleSheet() {
    const uint16_t focus = g_FocusText;
    g_FocusText = title::kQuickMissionsText;
    SetCareerInPlay(false);   // the career before, if any, is left
    auto* sheet = new TitleSheet;
    sheet->backgroundPicture = title::kPicture;
    g_SoundManager.UnloadTunes(kKeepNoTune);
    sheet->InitCommands(0);
    sheet->SetCommand(kCommandBlank, CommandNothing, 0);
    for (const TitleButton& b : kButtons) {
        auto* e = new ButtonElement(title::kButtonX, b.y, title::kButtonWidth, title::kButtonHeight);
        e->text = b.text;
        e->SetDraw(DrawPlain)->SetDrawHighlighted(DrawHighlighted);
        if (b.press != nullptr) e->SetPress(b.press);
        // If the saved text matches no button, no element gets the initial focus flag.
        const bool first = b.text == focus;
        sheet->AddElement(first ? forms::kAddInitialFocus : forms::kAddFocusable, e);
    }
    // The line spans the screen width less a margin on each side, from kLineY down to the bottom.
    auto* line = new TextElement(title::kLineMargin, title::kLineY, forms::kScreenWidth - 2 * title::kLineMargin,
                                 forms::kScreenHeight - title::kLineY);
    line->text = title::kLineText;
    line->font = title::kLineFont;
    line->colour = title::kLineColour;
    line->style = title::kLineStyle;
    line->Draw = DrawTextElement;
    sheet->AddElement(forms::kAddDrawn, line);
    if (g_ScreenRecord != nullptr) g_ScreenRecord->SetRemapBase(title::kRemapBase);
    return sheet;
}

void TitleSheet::OnLoadClosed(Sheet*) {
    // Any result but a loaded career rebuilds the title with the Load button focused; a loaded
    // career opens the shell.
    if (result != title::kCareerLoaded) TitleFocusOn(title::kLoadText);
    SwitchRoot(result == title::kCareerLoaded ? NewShellSheet : NewTitleSheet);
}

Sheet* NewFirstTitleSheet() {
    // Settings are read and volumes applied only for the first title; later titles come from
    // NewTitleSheet and skip this.
    LoadSettings();
    const SettingsRecord& s = g_Settings;
    g_SoundManager.SetVolumes(s.digitalVolume, s.musicVolume, s.engineVolume, s.effectsLevel, kNoMusicReload);
    return NewTitleSheet();
}

Sheet* SaveSettingsAndQuit() {
    const WriteFault fault = SaveSettingsFile();
    // Saved without fault: no sheet is returned.
    if (fault == WriteFault::None) return nullptr;
    std::fprintf(stderr, "The settings could not be saved in %s: %s\n", SettingsFileName(), WriteFaultText(fault));
    // Without a text manager or screen the fault is reported on standard error only.
    if (g_TextManager == nullptr || g_ScreenRecord == nullptr) return nullptr;
    TextManager& t = *g_TextManager;
    // The box is the only sheet: its close leaves no sheet, and the game ends.
    const TextRef why = t.Snip1(NotSavedText(fault), t.StringText(SettingsFileName()));
    // The reason, built from the fault's text with the file name snipped in, is itself snipped
    // into the not-saved message.
    return CreateFailureBox(filesel::kFailurePlace, g_ScreenRecord, t.Snip1(title::kSettingsNotSavedText, why));
}
