// The resolution pop-ups.
#include "screens/options/respopup.h"

#include "3d/3dcode.h"
#include "H/codes.h"
#include "general/main.h"
#include "H/settings.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
constexpr uint8_t kPanelColour = 0;
constexpr uint8_t kLightEdge = 40;
constexpr uint8_t kDarkEdge = 56;
// The bottom and right edges are drawn kEdge in from the panel's edge, so they stay inside the
// filled box.
constexpr int32_t kEdge = 40;            // the dark edges' inset: a pixel at 640
constexpr uint8_t kPlainColour = 5;
constexpr uint8_t kHighlightColour = 15;
constexpr uint16_t kBackFont = 0x6607;
constexpr uint16_t kCentred = 0x8000;
constexpr uint16_t kAcross = 16;
constexpr uint16_t kDown = 64;
constexpr uint16_t kFromTop = 0x8010;
constexpr int kNumberDigits = 3;
constexpr int16_t kPanelWidth = 6400;
constexpr int16_t kListPanelHeight = 12960;
constexpr int16_t kConfirmPanelHeight = 8800;
constexpr int16_t kRowLeft = 400;
constexpr int16_t kRowWidth = 5600;

// The style used for list rows, the back entry and the confirmation buttons: centred across and
// down.
uint16_t CentredStyle() { return CombineFlags(CombineFlags(kCentred, kAcross), kDown); }

// The answer is written before closing, so the owner's close handler already finds it. Nothing
// else is redrawn.
int32_t Answer(Sheet* sheet, uint8_t* result, PopupResult answer) {
    *result = answer;
    sheet->Close(kRedrawNothing);
    return 0;
}

// Prints nothing without a text manager. The element must be a TextElement, since its text number
// is read through that cast.
void PrintOwnText(Sheet* sheet, UiElement* e, uint16_t style) {
    if (g_TextManager == nullptr) return;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *sheet->window, {e->x, e->y},
                               {e->w, e->h}, style);
}
}  // namespace

// Fills the box, draws the light top and left edges on its outer lines and the dark right and
// bottom edges kEdge inside. For example, a panel at x 0 that is 6400 wide gets its dark vertical
// line at 6360.
int32_t DrawBevelPanel(Sheet* sheet, UiElement* e) {
    Window* w = sheet->window;
    w->SetColour(kPanelColour);
    w->FillRect(e->x, e->y, e->w, e->h);
    w->SetColour(kLightEdge);
    w->DrawLine(e->x, e->y, e->x + e->w, e->y);
    w->DrawLine(e->x, e->y, e->x, e->y + e->h);
    w->SetColour(kDarkEdge);
    w->DrawLine(e->x + e->w - kEdge, e->y, e->x + e->w - kEdge, e->y + e->h - kEdge);
    w->DrawLine(e->x, e->y + e->h - kEdge, e->x + e->w - kEdge, e->y + e->h - kEdge);
    return 0;
}

// The ring is drawn one window-scale step inside the element on the left and right; with no window
// there is no inset.
void FrameFocusOnPanel(Sheet* sheet, UiElement* e) {
    const int16_t in = sheet->window != nullptr ? sheet->window->scaleX : 0;
    UiElement inside(static_cast<int16_t>(e->x + in), e->y, static_cast<int16_t>(e->w - 2 * in), e->h);
    DrawFocusRing(sheet, &inside);
}

// A non-negative width prints as one number. A negative width is a banked mode: its magnitude is
// the width and three quarters of it the height, so -640 prints with 640 and 480.
void PrintWidthCaption(Sheet* sheet, UiElement* e, int16_t width, uint16_t linearText, uint16_t bankedText) {
    if (g_TextManager == nullptr) return;
    TextManager& t = *g_TextManager;
    TextRef caption;
    if (width >= 0) {
        caption = t.Snip1(linearText, t.NumberText(width, kNumberDigits, kStyleBlank));
    } else {
        const int32_t across = -static_cast<int32_t>(width);
        caption = t.Snip2(bankedText, t.NumberText(across, kNumberDigits, kStyleBlank),
                          t.NumberText(across * 3 / 4, kNumberDigits, kStyleBlank));
    }
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, CentredStyle(), caption);
}

// The resolution is changed, the top redrawn and the palette reset only when the width really
// changes. The width is stored either way.
void SwitchFlightWidth(Sheet* sheet, int16_t width) {
    if (g_Settings.flightScreenWidth != width) {
        g_ScreenRecord->ChangeResolution(width);
        sheet->Redraw(kRedrawTop, nullptr);
        g_FrameRenderer.ResetPalette(true);
    }
    g_Settings.flightScreenWidth = width;
}

// --- The list --------------------------------------------------------------------

ResolutionListPopup::~ResolutionListPopup() { window = nullptr; }

int32_t ResolutionListPopup::DrawPanel(Sheet* sheet, UiElement* e) { return DrawBevelPanel(sheet, e); }

// A row's number is its index into widths, not its row position, since empty entries are skipped
// when the rows are built.
int32_t ResolutionListPopup::DrawRow(Sheet* sheet, UiElement* e) {
    auto* list = static_cast<ResolutionListPopup*>(sheet);
    sheet->window->SetColour(kPlainColour);
    PrintWidthCaption(sheet, e, list->widths[static_cast<OptionToggle*>(e)->number], respopup::kListWidthText,
                      respopup::kListBankedText);
    return 0;
}

int32_t ResolutionListPopup::DrawRowHighlighted(Sheet* sheet, UiElement* e) {
    auto* list = static_cast<ResolutionListPopup*>(sheet);
    sheet->window->SetColour(kHighlightColour);
    PrintWidthCaption(sheet, e, list->widths[static_cast<OptionToggle*>(e)->number], respopup::kListWidthText,
                      respopup::kListBankedText);
    FrameFocusOnPanel(sheet, e);
    return 0;
}

// The width switches at once, before the answer, so the new mode is already showing when the owner
// gets kPopupChosen.
int32_t ResolutionListPopup::ChooseRow(Sheet* sheet, UiElement* e) {
    auto* list = static_cast<ResolutionListPopup*>(sheet);
    SwitchFlightWidth(sheet, list->widths[static_cast<OptionToggle*>(e)->number]);
    return Answer(sheet, list->result, kPopupChosen);
}

int32_t ResolutionListPopup::DrawBack(Sheet* sheet, UiElement* e) {
    sheet->window->SetFont(kBackFont, nullptr, nullptr, nullptr);
    sheet->window->SetColour(kPlainColour);
    PrintOwnText(sheet, e, CentredStyle());
    return 0;
}

int32_t ResolutionListPopup::DrawBackHighlighted(Sheet* sheet, UiElement* e) {
    sheet->window->SetFont(kBackFont, nullptr, nullptr, nullptr);
    sheet->window->SetColour(kHighlightColour);
    PrintOwnText(sheet, e, CentredStyle());
    FrameFocusOnPanel(sheet, e);
    return 0;
}

// Leaving the list asks the owner to revert.
int32_t ResolutionListPopup::Back(Sheet* sheet, UiElement*) {
    return Answer(sheet, static_cast<ResolutionListPopup*>(sheet)->result, kPopupRevert);
}

// The second point is ignored. The pop-up draws on the window it is given, and ListVesaModes fills
// its widths table before any row is built.
Sheet* NewResolutionListPopup(VirtualPoint position, VirtualPoint, Window* window, uint8_t* result) {
    auto* popup = new ResolutionListPopup;
    popup->result = result;
    popup->window = window;
    window->ListVesaModes(popup->widths);

    // The panel is added first, so it is drawn beneath the rows on every pass.
    popup->AddElement(forms::kAddDrawn | forms::kAddEveryPass,
                      (new UiElement(position.x, position.y, kPanelWidth, kListPanelHeight))
                          ->SetDraw(ResolutionListPopup::DrawPanel));
    int16_t row = 0;
    for (int k = 0; k < respopup::kWidths; ++k) {
        // Zero entries are left out and the rows that remain close up, so row counts only the
        // entries added.
        if (popup->widths[k] == 0) continue;
        auto* e = new OptionToggle(kRowLeft, static_cast<int16_t>(respopup::kRowTop + respopup::kRowHeight * row),
                                   kRowWidth, respopup::kRowHeight);
        e->number = k;
        e->SetPress(ResolutionListPopup::ChooseRow)
            ->SetDraw(ResolutionListPopup::DrawRow)
            ->SetDrawHighlighted(ResolutionListPopup::DrawRowHighlighted);
        popup->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddEveryPass, e);
        ++row;
    }
    // The back entry goes straight under the last row added, gets the initial focus and is pressed
    // by Escape.
    auto* back = new TextElement(kRowLeft, static_cast<int16_t>(respopup::kRowTop + respopup::kRowHeight * row),
                                 kRowWidth, respopup::kRowHeight);
    back->SetText(respopup::kBackText)
        ->SetPress(ResolutionListPopup::Back)
        ->SetDraw(ResolutionListPopup::DrawBack)
        ->SetDrawHighlighted(ResolutionListPopup::DrawBackHighlighted);
    popup->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus | forms::kAddEveryPass,
                      back);
    PressOnEscape(popup, back);
    return popup;
}

// --- The confirmation ----------------------------------------------------------------

ResolutionConfirmPopup::~ResolutionConfirmPopup() { window = nullptr; }

int32_t ResolutionConfirmPopup::DrawPanel(Sheet* sheet, UiElement* e) { return DrawBevelPanel(sheet, e); }

namespace {
// The countdown runs in the plain draws, two a frame: the message and the
// button that is not highlighted.
int32_t PrintAndCount(Sheet* sheet, UiElement* e, uint16_t style) {
    auto* popup = static_cast<ResolutionConfirmPopup*>(sheet);
    sheet->window->SetColour(kPlainColour);
    PrintOwnText(sheet, e, style);
    // The test reads the value before the decrement, so a countdown of n answers revert on the
    // (n+1)th plain draw.
    if (popup->countdown-- == 0) Answer(sheet, popup->result, kPopupRevert);
    return 0;
}
}  // namespace

// The message is printed from the top of its box rather than centred.
int32_t ResolutionConfirmPopup::DrawText(Sheet* sheet, UiElement* e) { return PrintAndCount(sheet, e, kFromTop); }

// A button's word stands in the middle of its box, clear of the focus ring
// round the box.
int32_t ResolutionConfirmPopup::DrawButton(Sheet* sheet, UiElement* e) {
    return PrintAndCount(sheet, e, CentredStyle());
}

// The highlighted draw prints in the highlight colour and frames the focus, but does not advance
// the countdown.
int32_t ResolutionConfirmPopup::DrawButtonHighlighted(Sheet* sheet, UiElement* e) {
    sheet->window->SetColour(kHighlightColour);
    PrintOwnText(sheet, e, CentredStyle());
    FrameFocusOnPanel(sheet, e);
    return 0;
}

// Keep answers kPopupKeep; only this button keeps the new mode, as Revert and the countdown both
// answer kPopupRevert.
int32_t ResolutionConfirmPopup::Keep(Sheet* sheet, UiElement*) {
    return Answer(sheet, static_cast<ResolutionConfirmPopup*>(sheet)->result, kPopupKeep);
}

int32_t ResolutionConfirmPopup::Revert(Sheet* sheet, UiElement*) {
    return Answer(sheet, static_cast<ResolutionConfirmPopup*>(sheet)->result, kPopupRevert);
}

// Only the panel is offset by the given position; the texts use fixed coordinates. Revert is added
// first with the initial focus, so a press without moving the focus reverts.
Sheet* NewResolutionConfirmPopup(VirtualPoint position, VirtualPoint, Window* window, uint8_t* result) {
    auto* popup = new ResolutionConfirmPopup;
    popup->result = result;
    popup->window = window;
    popup->AddElement(forms::kAddDrawn | forms::kAddEveryPass,
                      (new UiElement(position.x, position.y, kPanelWidth, kConfirmPanelHeight))
                          ->SetDraw(ResolutionConfirmPopup::DrawPanel));
    // Builds a text element at the given box with the given text number.
    auto text = [](int16_t x, int16_t y, int16_t w, int16_t h, uint16_t number) {
        auto* e = new TextElement(x, y, w, h);
        e->SetText(number);
        return e;
    };
    popup->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus | forms::kAddEveryPass,
                      text(3200, 7200, 3200, 1600, respopup::kRevertText)
                          ->SetPress(ResolutionConfirmPopup::Revert)
                          ->SetDraw(ResolutionConfirmPopup::DrawButton)
                          ->SetDrawHighlighted(ResolutionConfirmPopup::DrawButtonHighlighted));
    // Keep sits in the left half of the button row, Revert in the right.
    popup->AddElement(forms::kAddDrawn | forms::kAddFocusable | forms::kAddEveryPass,
                      text(0, 7200, 3200, 1600, respopup::kKeepText)
                          ->SetPress(ResolutionConfirmPopup::Keep)
                          ->SetDraw(ResolutionConfirmPopup::DrawButton)
                          ->SetDrawHighlighted(ResolutionConfirmPopup::DrawButtonHighlighted));
    // The message is added last and cannot take the focus.
    popup->AddElement(forms::kAddDrawn | forms::kAddEveryPass,
                      text(160, 3200, 6080, 3200, respopup::kMessageText)->SetDraw(ResolutionConfirmPopup::DrawText));
    return popup;
}
