// The report frames and their panels.
#include "screens/reports/rframes.h"

#include <algorithm>
#include <limits>

#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/persons.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "screens/reports/evlog.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace rframes;

constexpr int32_t kNoSample = 100;
constexpr uint16_t kPlayerKilledType = 1510;   // the mission type with its own text for the player's death
constexpr uint16_t kKilledOnTypeText = 1493;
constexpr uint16_t kKilledText = 1427;
constexpr uint16_t kWorkUndoneGrade = 1474;    // "Poor marks: the flight came home with its work undone."
constexpr uint8_t kFocusRamp = 16;             // the recolour of a focused plate, as HighlightRamp16's

struct Rect {
    int16_t x, y, w, h;
};
constexpr Rect kWholeButton = {560, 400, 4080, 4000};
// The continue button's plate is wider than its place in the frame's
// layout (2760, 1800 wide), so that its label has room on both sides.
constexpr Rect kOutcomeContinue = {2160, 8920, 2400, 1480};
constexpr Rect kOutcomeEnd = {560, 400, 3720, 3640};
constexpr Rect kNewsArea = {560, 5440, 16480, 13760};
constexpr Rect kHeadingArea = {3640, 2800, 11440, 13760};
// The owner's area that the panel slides in.
constexpr Rect kCompanionArea = {560, 5440, 16480, 11360};

template <class F>
F* BuildFrame(VirtualPoint position, Window* parent, uint8_t* state, int16_t picture) {
    auto* frame = new F;
    PlaceFrame(frame, frame->own, parent, position, {kFrameWidth, kFrameHeight});
    frame->state = state;
    frame->backgroundPicture = picture;
    return frame;
}

// A button over the plate that the frame's picture draws: the focus
// recolours it and rings it above its label.
UiElement* Button(Sheet* frame, const Rect& r, uint8_t flags, ElementHandler press) {
    auto* e = new UiElement(r.x, r.y, r.w, r.h);
    e->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16);
    e->SetPress(press);
    return frame->AddElement(flags, e);
}

// The news and message frames have no picture of their own: their button's
// plate is in the owner's picture under them, which the button draws again
// (a restore of their own would clear it to black), recoloured and ringed
// above its label while it has the focus.
void RestoreOwnersPlate(Sheet* frame, const UiElement* e) {
    const Sheet* owner = frame->parent;
    if (owner == nullptr || owner->window == nullptr || owner->backgroundPicture == forms::kNoPicture) return;
    Window part;
    part.InitRect(*owner->window, {frame->x + e->x, e->w, frame->y + e->y, e->h}, 1);
    part.DrawPicture(static_cast<uint16_t>(owner->backgroundPicture));
}
int32_t DrawOwnersPlate(Sheet* frame, UiElement* e) {
    RestoreOwnersPlate(frame, e);
    return 0;
}
int32_t DrawOwnersPlateFocused(Sheet* frame, UiElement* e) {
    RestoreOwnersPlate(frame, e);
    RecolourElement(frame, e, kFocusRamp);
    DrawFocusRing(frame, e);
    return 0;
}

// The one way on of a page that only tells something (the news, the
// message): labelled Continue, and Escape presses it as Enter does, as on
// a notice box; there is nothing to go back to.
void AddWayOn(Sheet* frame, UiElement* button) {
    button->SetDraw(DrawOwnersPlate)->SetDrawHighlighted(DrawOwnersPlateFocused);
    AddPlateLabel(frame, button, rframes::kContinueLabel);
    PressOnEscape(frame, button);
}

int32_t WriteAndClose(Sheet* sheet, uint8_t value) {
    auto* frame = static_cast<ReportFrame*>(sheet);
    if (frame->state != nullptr) *frame->state = value;
    sheet->Close(kRedrawParent);
    return 0;
}

template <class P>
P* BuildPanel(int16_t picture) {
    auto* panel = new P;
    panel->backgroundPicture = picture;
    return panel;
}

void AddDrawn(Sheet* sheet, const Rect& r, ElementHandler draw) {
    sheet->AddElement(forms::kAddDrawn, (new UiElement(r.x, r.y, r.w, r.h))->SetDraw(draw));
}

bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

bool WidePercent(uint16_t news) {
    return std::find(std::begin(kWidePercentNews), std::end(kWidePercentNews), news) != std::end(kWidePercentNews);
}

// The news text ready to print; none for no news.
TextRef NewsTextRef(TextManager& t, uint16_t news) {
    const CareerRecord& c = g_Career.live;
    if (news == kFallenPilotNews) {
        CareerRecord& live = g_Career.live;
        return t.Snip1(news, live.Dead(c.LastDeadIndex()).Name());
    }
    const int32_t p = NewsPercentage(c.MissionTally(0), c.MissionTally(1));
    if (news == kNarrowPercentNews) return t.Snip1(news, t.NumberText(p, 1, kStyleBlank));
    if (WidePercent(news)) return t.Snip1(news, t.NumberText(p, 2, kStyleBlank));
    return kNoText;
}

// The outcome rules in order: the first result flag set chooses the text.
enum class OutcomeText : uint8_t { List, Killed, Plain };
struct OutcomeRule {
    ResultFlag flag;
    OutcomeText kind;
    uint16_t text;   // the list for List
};
constexpr OutcomeRule kOutcomeRules[] = {
    {ResultFlag::LinkedItemDamaged, OutcomeText::List, 7693},
    {ResultFlag::PlayerKilled, OutcomeText::Killed, 0},
    {ResultFlag::EventTargetsMet, OutcomeText::Plain, 1487},
    {ResultFlag::LossesNotReplaced, OutcomeText::List, 7694},
    {ResultFlag::RaidLoss, OutcomeText::Plain, 979},
    {ResultFlag::RaidEngaged, OutcomeText::Plain, 978},
    {ResultFlag::TotalsContestB, OutcomeText::Plain, 1023},
};

TextRef OutcomeRef(TextManager& t) {
    const CareerRecord& c = g_Career.live;
    for (const OutcomeRule& r : kOutcomeRules) {
        if (!TestResultFlag(c, r.flag)) continue;
        switch (r.kind) {
        case OutcomeText::List: return t.ListText(r.text, g_GameMode);
        case OutcomeText::Killed: {
            const MissionEntry* m = c.CurrentMission();
            const bool typed = m != nullptr && m->description == kPlayerKilledType;
            return t.Snip0(typed ? kKilledOnTypeText : kKilledText);
        }
        case OutcomeText::Plain: return t.Snip0(r.text);
        }
    }
    return kNoText;
}
// The log's closing line that a grade already says in its own words.
bool GradeSaysIt(uint16_t grade, const FlightLogEntry& closing) {
    return closing.level == FlightLogEntry::kLeftEarly ||
           (closing.level == FlightLogEntry::kHomeWorkUndone && grade == kWorkUndoneGrade);
}

// A quick mission's grade comes without the combat report: under it, a
// line apart, the log's own words on how the flight ended, unless the grade
// already says it (the flight left with the quit key, or brought home with
// its work undone): the box says each thing once. The log keeps its line.
void TellQuickEnd(Window& w, uint16_t grade, int32_t below) {
    const FlightLogEntry* closing = ClosingEntry(EventLogHead());
    if (closing == nullptr || GradeSaysIt(grade, *closing)) return;
    int32_t height = 0;
    w.FontMetrics(nullptr, nullptr, &height);
    PrintEntryLines(w, closing, {kNewsAt.x, below + 2 * height}, kNewsBox.x, kPlain);
}
}  // namespace

int32_t NewsPercentage(int32_t count, int32_t sum) {
    if (count == 0) return kNoSample;
    const int64_t p = int64_t{sum} / count * 256 / 100;
    return static_cast<int32_t>(
        std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// --- Frames ---------------------------------------------------------------------------------

ReportFrame::~ReportFrame() { window = nullptr; }

Sheet* NewCareerNewsFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* f = BuildFrame<CareerNewsFrame>(position, parent, state, forms::kNoPicture);
    AddWayOn(f, Button(f, kWholeButton, forms::kAddDrawn | forms::kAddFocusable, CareerNewsFrame::Continue));
    return f;
}

bool ContinueStartsCareerAgain() { return g_Career.snapshot.CampaignCounter() == 0; }

Sheet* NewMissionOutcomeFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    const auto picture = static_cast<int16_t>(g_Career.live.Word(career::Word::OutcomeFramePicture));
    auto* f = BuildFrame<MissionOutcomeFrame>(position, parent, state, picture);
    AddPlateLabel(f, Button(f, kOutcomeContinue, forms::kAddDrawn | forms::kAddFocusable | forms::kAddInitialFocus,
                            MissionOutcomeFrame::Continue),
                  ContinueStartsCareerAgain() ? kStartAgainLabel : kTryAgainLabel);
    AddPlateLabel(f, Button(f, kOutcomeEnd, forms::kAddDrawn | forms::kAddFocusable, MissionOutcomeFrame::End),
                  kEndCareerLabel);
    return f;
}

Sheet* NewMessageFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* f = BuildFrame<MessageFrame>(position, parent, state, forms::kNoPicture);
    AddWayOn(f, Button(f, kWholeButton, forms::kAddDrawn | forms::kAddFocusable, MessageFrame::End));
    return f;
}

int32_t CareerNewsFrame::Continue(Sheet* sheet, UiElement*) { return WriteAndClose(sheet, kContinue); }
int32_t MissionOutcomeFrame::Continue(Sheet* sheet, UiElement*) { return WriteAndClose(sheet, kContinue); }
int32_t MissionOutcomeFrame::End(Sheet* sheet, UiElement*) { return WriteAndClose(sheet, kEnd); }
int32_t MessageFrame::End(Sheet* sheet, UiElement*) { return WriteAndClose(sheet, kEnd); }

// --- The report sheet ---------------------------------------------------------------------

ReportSheet::ReportSheet(FrameFactory frame, SheetFactory panel) : frameFactory(frame), panelFactory(panel) {
    Sheet::OnChildClosed = static_cast<SheetRoutine>(&ReportSheet::OnChildClosed);
}

void ReportSheet::OpenFirstFrame() {
    window = static_cast<Window*>(g_ScreenRecord);
    OpenFrame(frameFactory(kFramePlace, window, &state));
}

void ReportSheet::AddCompanionArea() {
    AddElement(forms::kAddDrawn | forms::kAddEveryPass,
               (new UiElement(kCompanionArea.x, kCompanionArea.y, kCompanionArea.w, kCompanionArea.h))
                   ->SetDraw(UpdateCompanion));
}

// After the panel when one is there; the test is on the children, so that
// a panel still waiting to be attached cannot make it fatal.
void ReportSheet::OpenFrame(Sheet* frame) {
    const bool queued = firstChild != nullptr ? NextChildSheet(frame) : ChildSheet(frame);
    openFrame = queued ? frame : nullptr;
}

bool ReportSheet::ShowCompanion(Sheet* panel) {
    return QueueCompanion(this, panel, companionWindow, firstChild != nullptr, companion);
}

void ReportSheet::OnChildClosed(Sheet* closed) {
    if (closed == openFrame) {
        const uint8_t value = state;
        openFrame = nullptr;
        if (value < kOpenPanel) lastState = value;
        if (value == kOpenPanel) OpenFrame(frameFactory(kFramePlace, window, &state));
        else if (FrameClosed(value)) return;
    }
    if (closed == companion) CompanionClosed(this);
}

int32_t ReportSheet::UpdateCompanion(Sheet* sheet, UiElement* area) {
    auto* s = static_cast<ReportSheet*>(sheet);
    if (StepCompanion(s, s->state == kOpenPanel ? s->panelFactory : nullptr)) s->state = kHandled;
    if (s->companionWindow != nullptr)
        SlidePanel(s, area, s->companionWindow, &s->slide, &s->companion, &s->state, true);
    return 0;
}

// --- Panels ---------------------------------------------------------------------------------

ReportPanel::ReportPanel() { Sheet::OnParentClosed = static_cast<SheetRoutine>(&ReportPanel::OnParentClosed); }

void ReportPanel::OnParentClosed(Sheet*) { Close(0); }

Sheet* NewCareerNewsPanel() {
    auto* p = BuildPanel<CareerNewsPanel>(kNewsPicture);
    AddDrawn(p, kNewsArea, CareerNewsPanel::DrawNews);
    return p;
}

Sheet* NewMissionOutcomePanel() {
    auto* p = BuildPanel<MissionOutcomePanel>(
        static_cast<int16_t>(g_Career.live.Word(career::Word::ReportPanelPicture)));
    AddDrawn(p, kHeadingArea, MissionOutcomePanel::DrawHeading);
    AddDrawn(p, kNewsArea, MissionOutcomePanel::DrawOutcome);
    AddDrawn(p, kNewsArea, MissionOutcomePanel::DrawFooter);
    return p;
}

Sheet* NewMessagePanel() {
    auto* p = BuildPanel<MessagePanel>(kNewsPicture);
    AddDrawn(p, kNewsArea, MessagePanel::DrawMessage);
    return p;
}

int32_t CareerNewsPanel::DrawNews(Sheet* sheet, UiElement* e) {
    const uint16_t news = g_Career.live.NewsText();
    // No news yet: nothing to print.
    if (!CanPrint(sheet) || news == 0) return 0;
    SetModeFont(sheet, e);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    const TextRef ref = NewsTextRef(t, news);
    if (ref == kNoText) t.PrintSimple(news, end, *sheet->window, kNewsAt, kNewsBox, kPlain);
    else t.Print(end, *sheet->window, kNewsAt, kNewsBox, kPlain, ref);
    if (g_GameMode == kQuickMissionMode) TellQuickEnd(*sheet->window, news, end.y);
    return 0;
}

int32_t MessagePanel::DrawMessage(Sheet* sheet, UiElement* e) {
    const uint16_t news = g_Career.live.NewsText();
    if (!CanPrint(sheet) || news == 0) return 0;
    SetModeFont(sheet, e);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(news, end, *sheet->window, kNewsAt, kNewsBox, kPlain);
    return 0;
}

int32_t MissionOutcomePanel::DrawHeading(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    Window& w = *sheet->window;
    SetModeDetailFont(sheet, e);
    w.SetColour(uigen::kPaperHeadingInk);   // on the panel's parchment
    if (g_GameMode == 0 || g_GameMode == 3) {
        w.SetFont(kHeadingFont, nullptr, nullptr, nullptr);
        w.SetColour(4);
    }
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(kOutcomeHeading, end, w, {e->x, e->y}, {e->w, e->h}, kCentred);
    return 0;
}

int32_t MissionOutcomePanel::DrawOutcome(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetModeFont(sheet, e);
    TextManager& t = *g_TextManager;
    const TextRef ref = OutcomeRef(t);
    if (ref == kNoText) return 0;
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, kOutcomeAt, kOutcomeBox, kPlain, ref);
    return 0;
}

int32_t MissionOutcomePanel::DrawFooter(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetModeFont(sheet, e);
    VirtualPoint end{0, 0};
    const uint16_t footer = ContinueStartsCareerAgain() ? kStartAgainFooter : kOutcomeFooter;
    g_TextManager->PrintSimple(footer, end, *sheet->window, kFooterAt, kFooterBox, kPlain);
    return 0;
}
