// The display options frame.
#include "screens/options/dispopts.h"

#include "3d/3dcode.h"
#include "H/codes.h"
#include "H/settings.h"
#include "bfields/flags.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "screens/options/respopup.h"
#include "text/textref.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {
constexpr uint8_t kPlainColour = 5;
constexpr uint8_t kHighlightColour = 15;
constexpr uint16_t kCentred = 0x8050;
constexpr int16_t kLabelInset = 400;
// detailSetC is eight bits wide, so bit indices run from 0 to 7.
constexpr int kLastBit = 7;
// Fill levels run from 0 to kFillSteps - 1, that is 0, 1 and 2.
constexpr int kFillSteps = 3;
constexpr VirtualPoint kPopupPlace = {0, 0};
// These elements are drawn on every pass. kChoice also makes them focusable.
constexpr uint8_t kEveryPass = forms::kAddDrawn | forms::kAddEveryPass;
constexpr uint8_t kChoice = forms::kAddDrawn | forms::kAddFocusable | forms::kAddEveryPass;

// True for either of the two menu widths. Ok and the factory use it to decide whether the screen
// must change width.
bool MenuWidth(int16_t width) { return width == dispopts::kMenuWidth || width == dispopts::kBankedMenuWidth; }

void PrintListLabel(Sheet* sheet, UiElement* e, uint8_t colour, uint16_t list, int entry) {
    sheet->window->SetColour(colour);
    if (g_TextManager == nullptr) return;
    TextRef label = g_TextManager->ListText(list, entry);
    VirtualPoint end{0, 0};
    // The text box is inset by kLabelInset on both sides, so a 6400-wide element prints in 5600
    // units starting 400 in.
    g_TextManager->Print(end, *sheet->window, {e->x + kLabelInset, e->y}, {e->w - 2 * kLabelInset, e->h},
                         kCentred, label);
}

void DrawDetailLabel(Sheet* sheet, UiElement* e, uint8_t colour) {
    // The number is read as a signed byte and then checked to lie between 0 and 7.
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    CheckBitFieldIndex(bit, 0, kLastBit);
    // Labels read the live settings, not the working copy. This frame edits g_Settings directly,
    // and Cancel restores it from the working copy.
    const bool set = (g_Settings.detailSetC >> bit & 1) != 0;
    PrintListLabel(sheet, e, colour, set ? dispopts::kSetLabels : dispopts::kClearLabels, bit);
}

void DrawButtonText(Sheet* sheet, UiElement* e, uint8_t colour) {
    sheet->window->SetColour(colour);
    if (g_TextManager == nullptr) return;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextElement*>(e)->text, end, *sheet->window, {e->x, e->y},
                               {e->w, e->h}, kCentred);
}

struct Detail {
    int16_t y;
    int32_t bit;
};
}  // namespace

DisplayOptionsFrame::~DisplayOptionsFrame() { window = nullptr; }

int32_t DisplayOptionsFrame::DrawPanel(Sheet* sheet, UiElement* e) { return DrawBevelPanel(sheet, e); }

int32_t DisplayOptionsFrame::DrawButton(Sheet* sheet, UiElement* e) {
    DrawButtonText(sheet, e, kPlainColour);
    return 0;
}

int32_t DisplayOptionsFrame::DrawButtonHighlighted(Sheet* sheet, UiElement* e) {
    DrawButtonText(sheet, e, kHighlightColour);
    FrameFocusOnPanel(sheet, e);
    return 0;
}

int32_t DisplayOptionsFrame::DrawDetail(Sheet* sheet, UiElement* e) {
    DrawDetailLabel(sheet, e, kPlainColour);
    return 0;
}

int32_t DisplayOptionsFrame::DrawDetailHighlighted(Sheet* sheet, UiElement* e) {
    DrawDetailLabel(sheet, e, kHighlightColour);
    FrameFocusOnPanel(sheet, e);
    return 0;
}

int32_t DisplayOptionsFrame::DrawFillLevel(Sheet* sheet, UiElement* e) {
    PrintListLabel(sheet, e, kPlainColour, dispopts::kFillLabels, g_Settings.shadingLevel);
    return 0;
}

int32_t DisplayOptionsFrame::DrawFillLevelHighlighted(Sheet* sheet, UiElement* e) {
    PrintListLabel(sheet, e, kHighlightColour, dispopts::kFillLabels, g_Settings.shadingLevel);
    FrameFocusOnPanel(sheet, e);
    return 0;
}

int32_t DisplayOptionsFrame::DrawResolution(Sheet* sheet, UiElement* e) {
    sheet->window->SetColour(kPlainColour);
    PrintWidthCaption(sheet, e, g_Settings.flightScreenWidth, dispopts::kWidthText, dispopts::kBankedText);
    return 0;
}

int32_t DisplayOptionsFrame::DrawResolutionHighlighted(Sheet* sheet, UiElement* e) {
    sheet->window->SetColour(kHighlightColour);
    PrintWidthCaption(sheet, e, g_Settings.flightScreenWidth, dispopts::kWidthText, dispopts::kBankedText);
    FrameFocusOnPanel(sheet, e);
    return 0;
}

int32_t DisplayOptionsFrame::ToggleDetail(Sheet* sheet, UiElement* e) {
    const int32_t bit = static_cast<int8_t>(static_cast<OptionToggle*>(e)->number);
    // Flips one bit of the live settings and keeps eight bits. For example, 0x05 with bit 2 gives
    // 0x01.
    g_Settings.detailSetC = static_cast<uint8_t>(g_Settings.detailSetC ^ (1u << bit));
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t DisplayOptionsFrame::CycleFillLevel(Sheet* sheet, UiElement*) {
    // Steps through 0, 1, 2 and back to 0. A stored value above 2 also wraps to 0.
    int16_t level = static_cast<int16_t>(g_Settings.shadingLevel + 1);
    if (level > kFillSteps - 1) level = 0;
    g_Settings.shadingLevel = level;
    sheet->Redraw(kRedrawSheet, nullptr);
    return 0;
}

int32_t DisplayOptionsFrame::OpenResolutionList(Sheet* sheet, UiElement*) {
    auto* frame = static_cast<DisplayOptionsFrame*>(sheet);
    // The width is saved so that a revert from the popup can restore it.
    frame->savedWidth = g_Settings.flightScreenWidth;
    // The handler is installed before the popup opens. OnPopupClosed clears it once the choice is
    // settled.
    frame->Sheet::OnChildClosed = static_cast<SheetRoutine>(&DisplayOptionsFrame::OnPopupClosed);
    // The popup writes its outcome into popupResult, which OnPopupClosed reads.
    frame->ChildSheet(NewResolutionListPopup(kPopupPlace, dispopts::kSize, &frame->own, &frame->popupResult));
    return 0;
}

// Accept keeps the display choices; the two option bits cleared while the
// frame is open come back from the working copy.
int32_t DisplayOptionsFrame::Ok(Sheet* sheet, UiElement*) {
    sheet->Redraw(kRedrawTopFull, nullptr);
    sheet->Redraw(kRedrawParent, nullptr);
    // Ok copies nothing else from the working copy, so the detail bits, fill level and width
    // edited here stay in g_Settings.
    g_Settings.optionSetB = g_SettingsWork.optionSetB;
    g_Settings.optionSetA = g_SettingsWork.optionSetA;
    // Only a flight width that is not a menu width needs the screen set back to the menu width.
    if (!MenuWidth(g_Settings.flightScreenWidth)) g_ScreenRecord->ChangeResolution(dispopts::kMenuWidth);
    sheet->Close(kRedrawParent);
    return 0;
}

int32_t DisplayOptionsFrame::Cancel(Sheet* sheet, UiElement*) {
    sheet->Redraw(kRedrawTopFull, nullptr);
    sheet->Redraw(kRedrawParent, nullptr);
    // All settings come back from the working copy, which undoes every toggle, the fill level and
    // any width change.
    CopyWorkingCopyToSettings();
    // The screen goes to the banked menu width if that is the restored width, and to the plain
    // menu width otherwise.
    g_ScreenRecord->ChangeResolution(g_Settings.flightScreenWidth == dispopts::kBankedMenuWidth
                                         ? dispopts::kBankedMenuWidth
                                         : dispopts::kMenuWidth);
    sheet->Close(kRedrawParent);
    return 0;
}

void DisplayOptionsFrame::OnPopupClosed(Sheet*) {
    switch (popupResult) {
    case kPopupRevert:
        // The screen is switched back and the palette reset only when the width actually changed.
        if (g_Settings.flightScreenWidth != savedWidth) {
            g_ScreenRecord->ChangeResolution(savedWidth);
            Redraw(kRedrawTop, nullptr);
            g_FrameRenderer.ResetPalette(true);
        }
        g_Settings.flightScreenWidth = savedWidth;
        Sheet::OnChildClosed = nullptr;
        break;
    case kPopupKeep:
        Sheet::OnChildClosed = nullptr;
        break;
    case kPopupChosen:
        // The handler stays: the confirmation answers here too.
        ChildSheet(NewResolutionConfirmPopup(kPopupPlace, dispopts::kSize, &own, &popupResult));
        break;
    // Any other result leaves the handler installed.
    default:
        break;
    }
}

Sheet* NewDisplayOptionsFrame(VirtualPoint position, Window* parent) {
    auto* frame = new DisplayOptionsFrame;
    {
        Window area;
        area.InitRect(*parent, {position.x, dispopts::kSize.x, position.y, dispopts::kSize.y}, 1);
        frame->own.InitAligned(area, kAlignStart, kAlignStart, 1);
    }
    frame->window = &frame->own;
    frame->Redraw(kRedrawTop, nullptr);
    // The sheet that held the focus is redrawn in full as this frame opens.
    if (FocusSheet != nullptr) FocusSheet->Redraw(kRedrawSheetFull, nullptr);

    // The panel covers the frame's 6400 by 8800 area and is drawn on every pass.
    frame->AddElement(kEveryPass, (new UiElement(0, 0, 6400, 8800))->SetDraw(DisplayOptionsFrame::DrawPanel));
    // Both buttons sit on the row at y 7200 and are 3200 wide: accept at x 0, cancel at x 3200.
    auto button = [](int16_t x, uint16_t text, ElementHandler press) {
        auto* e = new TextElement(x, 7200, 3200, 800);
        e->SetText(text)
            ->SetPress(press)
            ->SetDraw(DisplayOptionsFrame::DrawButton)
            ->SetDrawHighlighted(DisplayOptionsFrame::DrawButtonHighlighted);
        return e;
    };
    // Cancel gets the initial focus and is pressed by Escape, so Escape restores every setting
    // from the working copy.
    PressOnEscape(frame, frame->AddElement(kChoice | forms::kAddInitialFocus,
                                           button(3200, dispopts::kCancelText, DisplayOptionsFrame::Cancel)));
    frame->AddElement(kChoice, button(0, dispopts::kAcceptText, DisplayOptionsFrame::Ok));
    auto detail = [&](Detail d) {
        auto* e = new OptionToggle(0, d.y, 6400, 720);
        e->number = d.bit;
        e->SetPress(DisplayOptionsFrame::ToggleDetail)
            ->SetDraw(DisplayOptionsFrame::DrawDetail)
            ->SetDrawHighlighted(DisplayOptionsFrame::DrawDetailHighlighted);
        frame->AddElement(kChoice, e);
    };
    // Rows stand 800 apart: resolution at 1200, fill level at 2000, then detail bits 3, 0, 2, 1
    // and 6 from 2800 down to 6000.
    detail({3600, 0});
    frame->AddElement(kChoice, (new UiElement(0, 2000, 6400, 720))
                                   ->SetPress(DisplayOptionsFrame::CycleFillLevel)
                                   ->SetDraw(DisplayOptionsFrame::DrawFillLevel)
                                   ->SetDrawHighlighted(DisplayOptionsFrame::DrawFillLevelHighlighted));
    // These toggles are added in this order, not in the order of their height on the panel.
    for (Detail d : {Detail{5200, 1}, Detail{6000, 6}, Detail{4400, 2}, Detail{2800, 3}}) detail(d);
    frame->AddElement(kChoice, (new UiElement(400, 1200, 5600, 720))
                                   ->SetPress(DisplayOptionsFrame::OpenResolutionList)
                                   ->SetDraw(DisplayOptionsFrame::DrawResolution)
                                   ->SetDrawHighlighted(DisplayOptionsFrame::DrawResolutionHighlighted));

    g_FrameRenderer.ResetPalette(true);
    // The flight sheet shows the menus at 640 when its width is another:
    // the frame is shown in the flight's width.
    if (!MenuWidth(g_Settings.flightScreenWidth)) g_ScreenRecord->ChangeResolution(g_Settings.flightScreenWidth);
    return frame;
}
