// The text page sheet.
#include "screens/shell/textpage.h"

#include "general/main.h"
#include "screens/shell/title.h"
#include "screens/shell/video.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace textpage;

// The rows in their order on the screen (not the texts' numeric order).
constexpr TextPageRow kRows[] = {
    {617, 618, 2}, {619, 620, 1}, {621, 622, 1}, {623, 624, 1}, {625, 626, 1},
    {629, 630, 1}, {627, 628, 1}, {633, 634, 2}, {635, 636, 1}, {631, 632, 1},
};

// Lets the full-screen leave element take presses without painting over the black or the texts.
int32_t DrawNothing(Sheet*, UiElement*) { return 0; }

void AddText(Sheet* sheet, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text) {
    auto* e = new TextElement(x, y, w, h);
    e->text = text;
    e->SetDraw(TextPageSheet::DrawText);
    sheet->AddElement(forms::kAddDrawn, e);
}
}  // namespace

TextPageSheet::TextPageSheet() {
    // The pointer stays hidden while the page shows; Leave shows it again before returning to the
    // title.
    if (g_ScreenRecord != nullptr) g_ScreenRecord->mouseCharacter = video::kPointerHidden;
    AddElement(forms::kAddDrawn, (new UiElement(0, 0, forms::kScreenWidth, forms::kScreenHeight))->SetDraw(DrawBlack));
    // One invisible, focusable element covers the whole screen, so a press anywhere, or Escape
    // through PressOnEscape, runs Leave.
    UiElement* leave = AddElement(forms::kAddDrawn | forms::kAddFocusable,
                                  (new UiElement(0, 0, forms::kScreenWidth, forms::kScreenHeight))
                                      ->SetDraw(DrawNothing)
                                      ->SetDrawHighlighted(DrawNothing)
                                      ->SetPress(Leave));
    PressOnEscape(this, leave);
    // The rows stack downwards: the first starts at 11360 with two lines (1120 high), so the
    // second starts at 12480; the twelve lines in all end at 18080.
    int16_t y = kFirstRowY;
    for (const TextPageRow& row : kRows) {
        const auto height = static_cast<int16_t>(kRowHeight * row.lines);
        // The label is always one row high, even beside a two-line text.
        AddText(this, kLabelX, y, kLabelWidth, kRowHeight, row.label);
        AddText(this, kTextX, y, kTextWidth, height, row.text);
        y = static_cast<int16_t>(y + height);
    }
    // Without this handler the video would not restart when it ends.
    Sheet::OnChildClosed = static_cast<SheetRoutine>(&TextPageSheet::OnChildClosed);
    StartVideo();
}

Sheet* NewTextPageSheet() { return new TextPageSheet; }

void TextPageSheet::StartVideo() {
    video = NewVideoFrame(static_cast<Window*>(g_ScreenRecord), kVideoPlace, kVideoSize, video::kOpeningVideo);
    // If the video cannot be added it is forgotten, so no close ever matches it and the loop
    // simply stops.
    if (!ChildSheet(video)) video = nullptr;
}

int32_t TextPageSheet::DrawBlack(Sheet* sheet, UiElement*) {
    if (sheet->window != nullptr) sheet->window->Clear(0);
    return 0;
}

int32_t TextPageSheet::DrawText(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    // Without a window or a text manager the element draws nothing.
    if (w == nullptr || g_TextManager == nullptr) return 0;
    w->SetFont(kFont, nullptr, nullptr, nullptr);
    w->SetColour(kColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *w, {e->x, e->y}, {e->w, e->h}, kStyle);
    return 0;
}

int32_t TextPageSheet::Leave(Sheet* sheet, UiElement*) {
    if (g_ScreenRecord != nullptr) g_ScreenRecord->mouseCharacter = video::kPointerShown;
    // NewTitleSheet reads this once, so the rebuilt title has the text page button focused.
    TitleFocusOn(title::kTextPageText);
    sheet->SwitchRoot(NewTitleSheet);
    return 0;
}

// The video loops: each time it ends it starts again.
void TextPageSheet::OnChildClosed(Sheet* closed) {
    if (closed == video) StartVideo();
}
