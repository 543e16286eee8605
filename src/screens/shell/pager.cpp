// The event pager frame and its caption panel.
#include "screens/shell/pager.h"

#include "bfields/career.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

int8_t g_CurrentEventCode = 0;
int8_t g_EventCodeCounter = 0;

namespace {
using namespace pager;

constexpr ShellRect kGreyedArea = {440, 360, 4000, 3760};
constexpr ShellRect kBack = {3520, 9120, 960, 1440};
constexpr ShellRect kNext = {2640, 5480, 1400, 2240};
constexpr ShellRect kPrevious = {880, 5440, 1400, 2280};

// The next (previous) set code after a code byte of the module.
bool Step(int8_t& code, bool forward) {
    auto index = static_cast<uint8_t>(code);
    const bool found = forward ? NextEventFlag(index) : PreviousEventFlag(index);
    code = static_cast<int8_t>(index);
    return found;
}

struct NewsBox {
    int32_t x, y, w;
};

constexpr ShellRect kHeading[2] = {{0, 120, 13560, 2400}, {4000, 2960, 10800, 13760}};
constexpr ShellRect kNews[2] = {{0, 0, 13560, 12440}, {3400, 5440, 16480, 13760}};
// The foot under the news, which says what the frame's plates do: the
// news takes the panel down to it.
constexpr int32_t kGuideHeight = 1200;
constexpr ShellRect kGuide[2] = {{320, 12440 - kGuideHeight, 12880, kGuideHeight},
                                 {3760, 13760 - kGuideHeight, 12000, kGuideHeight}};
constexpr NewsBox kMode0News = {320, 2000, 12880};
constexpr int32_t kMode0NewsHeight = 10440 - kGuideHeight;
constexpr NewsBox kWideNews = {3760, 4400, 12000};

bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

// The news item of the panel's code; where the generator has none for the
// day (no code set, or a kind without a text), a line says so.
void DrawItem(Sheet* sheet, UiElement* e, const NewsBox& box, int32_t height) {
    const int code = static_cast<EventCaptionPanel*>(sheet)->eventCode;
    if (g_DrawNewsItem != nullptr) g_DrawNewsItem(sheet, e, code, box.x, box.y, box.w, height);
    if (HasNewsItem(code) || !CanPrint(sheet)) return;
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(kNoNewsText, end, *sheet->window, {box.x, box.y}, {box.w, height}, uigen::kNewsStyle);
}
}  // namespace

// --- The frame -----------------------------------------------------------------------------

EventPagerSheet::EventPagerSheet(VirtualPoint position, Window* parent, uint8_t* state) {
    OpenShellFrame(this, position, parent, state);
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::EventPagerFramePicture));
    g_CurrentEventCode = 0;
    Step(g_CurrentEventCode, true);
    // The frame's large plate, greyed, names the page.
    AddPlateLabel(this, AddGreyed(this, kGreyedArea), shframe::kNewsLabel);
    UiElement* back = AddHotSpot(this, kBack, shframe::kFirstHotSpot, BackToHub);
    AddPlateLabel(this, back, shframe::kBackLabel);
    PressOnEscape(this, back);
    // Paging is offered once, when the frame opens, if a second code is set.
    g_EventCodeCounter = 0;
    Step(g_EventCodeCounter, true);
    if (Step(g_EventCodeCounter, true)) {
        AddPlateLabel(this, AddHotSpot(this, kNext, shframe::kHotSpot, NextCode), shframe::kNextLabel);
        AddPlateLabel(this, AddHotSpot(this, kPrevious, shframe::kHotSpot, PreviousCode), shframe::kPrevLabel);
    } else {
        AddPlateLabel(this, AddGreyed(this, kNext), shframe::kNextLabel);
        AddPlateLabel(this, AddGreyed(this, kPrevious), shframe::kPrevLabel);
    }
}

Sheet* NewEventPagerSheet(VirtualPoint position, Window* parent, uint8_t* state) {
    return new EventPagerSheet(position, parent, state);
}

// The frame stays: the shell sees the state and renews the panel.
int32_t EventPagerSheet::NextCode(Sheet* sheet, UiElement*) {
    if (!Step(g_CurrentEventCode, true)) {
        g_CurrentEventCode = 0;
        Step(g_CurrentEventCode, true);
    }
    auto* frame = static_cast<EventPagerSheet*>(sheet);
    if (frame->state != nullptr) *frame->state = static_cast<uint8_t>(ShellState::EventPager);
    return 0;
}

int32_t EventPagerSheet::PreviousCode(Sheet* sheet, UiElement*) {
    if (!Step(g_CurrentEventCode, false)) {
        g_CurrentEventCode = static_cast<int8_t>(kWrapAbove);
        Step(g_CurrentEventCode, false);
    }
    auto* frame = static_cast<EventPagerSheet*>(sheet);
    if (frame->state != nullptr) *frame->state = static_cast<uint8_t>(ShellState::EventPager);
    return 0;
}

int32_t EventPagerSheet::BackToHub(Sheet* sheet, UiElement*) {
    static_cast<EventPagerSheet*>(sheet)->Leave(static_cast<uint8_t>(ShellState::Hub));
    return 0;
}

// --- The caption panel ---------------------------------------------------------------------

EventCaptionPanel::EventCaptionPanel() {
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::StatusPanelPicture));
    eventCode = static_cast<uint8_t>(g_CurrentEventCode);
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&EventCaptionPanel::OnParentClosed);
    const int column = g_GameMode == 0 ? 0 : 1;
    const ShellRect& h = kHeading[column];
    AddElement(forms::kAddDrawn, (new UiElement(h.x, h.y, h.w, h.h))->SetDraw(DrawHeading));
    const ShellRect& n = kNews[column];
    AddElement(forms::kAddDrawn, (new UiElement(n.x, n.y, n.w, n.h))->SetDraw(column == 0 ? DrawNews : DrawNewsWide));
    const ShellRect& g = kGuide[column];
    AddElement(forms::kAddDrawn, (new UiElement(g.x, g.y, g.w, g.h))->SetDraw(DrawGuide));
}

Sheet* NewEventCaptionPanel() { return new EventCaptionPanel; }

void EventCaptionPanel::OnParentClosed(Sheet*) { Close(0); }

int32_t EventCaptionPanel::DrawHeading(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    const int mode = g_GameMode;
    if (mode < 0 || mode >= kCampaignModes) return 0;
    Window& w = *sheet->window;
    SetModeDetailFont(sheet, e);
    w.SetColour(kHeadingColour);
    if (mode == 0) {
        w.SetFont(kTitleFont, nullptr, nullptr, nullptr);
        w.SetColour(kTitleColour);
    } else if (mode == 3) {
        w.SetColour(kTitleColour);
        w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    }
    // The page's own heading, not the mission's (the status panel's) one.
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(kNewsHeadingText, end, w, {e->x, e->y}, {e->w, e->h}, kCentred);
    return 0;
}

int32_t EventCaptionPanel::DrawNews(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr) return 0;
    Window& w = *sheet->window;
    w.SetColourRange(0, kColourRange);
    w.SetFont(kNewsFont, nullptr, nullptr, nullptr);
    DrawItem(sheet, e, kMode0News, kMode0NewsHeight);
    return 0;
}

int32_t EventCaptionPanel::DrawNewsWide(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr) return 0;
    Window& w = *sheet->window;
    w.SetFont(kWideFont, nullptr, nullptr, nullptr);
    w.SetColourRange(kWideColour, kColourRange);
    if (g_GameMode == 3) {
        w.SetColour(0);
        w.SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    }
    DrawItem(sheet, e, kWideNews, e->h - kWideNews.y - kGuideHeight);
    return 0;
}

// The frame's plates explained: News names the page, Prev and Next turn
// its pages; dimmed, they say there is one page only. In the news's ink,
// smaller.
int32_t EventCaptionPanel::DrawGuide(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    if (g_GameMode == 0) w.SetColourRange(0, kColourRange);
    else if (g_GameMode == 3) w.SetColour(0);
    else w.SetColourRange(kWideColour, kColourRange);
    w.SetFont(kGuideFont, nullptr, nullptr, nullptr);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(kPlatesGuideText, end, w, {e->x, e->y}, {e->w, e->h}, uigen::kNewsStyle);
    return 0;
}
