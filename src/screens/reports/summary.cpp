// The campaign summary sheet.
#include "screens/reports/summary.h"

#include "bfields/career.h"
#include "bfields/flags.h"
#include "screens/reports/rframes.h"
#include "screens/shell/roster.h"
#include "screens/shell/uigen.h"
#include "screens/shell/video.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace summary;

constexpr ShellRect kContinue = {21080, 760, 4080, 3920};
constexpr ShellRect kTitle = {800, 800, 9600, 8000};
constexpr ShellRect kBody = {4480, 4120, 11360, 8720};
// Names start at x 6400 and days at 10800. Each column is 4400 wide, so the name column ends
// exactly where the days column begins.
constexpr int16_t kNameX = 6400, kDaysX = 10800, kColumnWidth = 4400;
constexpr ShellRect kReplacements = {6400, 12800, 8000, 1200};
// DeadLayout lists a record while its days equal -1, but WoundedLayout skips a record whose days
// equal -1.
constexpr int16_t kPilotFree = -1;   // a wounded record's free mark; a dead record's taken mark

// The element carries one value, a text id or a count, which the draw handlers read back through
// Value.
void Add(Sheet* sheet, const ShellRect& r, int32_t value, ElementHandler draw) {
    auto* e = new ValueElement(r.x, r.y, r.w, r.h);
    e->value = value;
    e->SetDraw(draw);
    sheet->AddElement(forms::kAddDrawn, e);
}

void AddRow(Sheet* sheet, int16_t x, int16_t y, int32_t value, ElementHandler draw) {
    Add(sheet, {x, y, kColumnWidth, kRowHeight}, value, draw);
}

void Heading(Sheet* sheet, const ModeTexts& m, uint16_t title, uint16_t body) {
    sheet->backgroundPicture = m.picture;
    Add(sheet, kTitle, title, CampaignSummarySheet::DrawTitle);
    Add(sheet, kBody, body, CampaignSummarySheet::DrawBody);
}

// The dead, from the front of the list, up to the first free record.
void DeadLayout(Sheet* sheet, const ModeTexts& m) {
    Heading(sheet, m, m.deadTitle, m.deadBody);
    CareerRecord& c = g_Career.live;
    // Rows are listed until the first record whose days are not -1, or until kMostDead. Row i
    // stands at kFirstRow + kRowHeight * i, so the third dead pilot is at kFirstRow + 2 *
    // kRowHeight.
    for (int i = 0; i < kMostDead && c.Dead(i).Days() == kPilotFree; ++i)
        AddRow(sheet, kNameX, static_cast<int16_t>(kFirstRow + kRowHeight * i), c.Dead(i).Name(),
               CampaignSummarySheet::DrawName);
}

// The wounded among the first records, without gaps, with their days.
void WoundedLayout(Sheet* sheet, const ModeTexts& m) {
    Heading(sheet, m, m.woundedTitle, m.woundedBody);
    // The first row holds only the days header, and the pilots start one row lower.
    int16_t y = kFirstRow;
    AddRow(sheet, kDaysX, y, kDaysHeader, CampaignSummarySheet::DrawName);
    Add(sheet, kReplacements, 0, CampaignSummarySheet::DrawReplacements);
    y = static_cast<int16_t>(y + kRowHeight);
    CareerRecord& c = g_Career.live;
    // y moves on only for a listed pilot, so free records leave no gap. With records 0 and 2
    // wounded, they print at kFirstRow + kRowHeight and kFirstRow + 2 * kRowHeight.
    for (int i = 0; i < kWoundedShown; ++i) {
        const PilotRecord pilot = c.Wounded(i);
        if (pilot.Days() == kPilotFree) continue;
        AddRow(sheet, kNameX, y, pilot.Name(), CampaignSummarySheet::DrawName);
        AddRow(sheet, kDaysX, y, pilot.Days(), CampaignSummarySheet::DrawDays);
        y = static_cast<int16_t>(y + kRowHeight);
    }
}

// Only elements built by Add are drawn by the handlers that call this, and each of those is a
// ValueElement.
int32_t Value(UiElement* e) { return static_cast<ValueElement*>(e)->value; }
bool CanPrint(Sheet* sheet) { return sheet->window != nullptr && g_TextManager != nullptr; }

void ListFont(Sheet* sheet, uint8_t colour) {
    sheet->window->SetFont(kListFont, nullptr, nullptr, nullptr);
    sheet->window->SetColour(colour);
}

// Indexed by g_GameMode after a check against kCampaignModes.
constexpr SheetFactory kContinueRoots[4] = {ContinueCampaignMode0, ContinueCampaignMode1, ContinueCampaignMode2,
                                            ContinueCampaignMode3};
}  // namespace

CampaignSummarySheet::CampaignSummarySheet() {
    const int mode = g_GameMode;
    // Outside the campaign modes the sheet is left with no button and no layout.
    if (mode < 0 || mode >= kCampaignModes) return;
    // Continue is the page's one button: Esc presses it, as on the news.
    UiElement* way = AddHotSpot(this, kContinue, shframe::kFirstHotSpot, Continue);
    AddPlateLabel(this, way, rframes::kContinueLabel);
    PressOnEscape(this, way);
    const CareerRecord& c = g_Career.live;
    // The dead flag wins over the wounded one. With neither flag set, the page has only its
    // Continue button.
    if (TestResultFlag(c, kDeadBit)) DeadLayout(this, kModes[mode]);
    else if (TestResultFlag(c, kWoundedBit)) WoundedLayout(this, kModes[mode]);
}

Sheet* NewCampaignSummarySheet() { return new CampaignSummarySheet; }

int32_t CampaignSummarySheet::Continue(Sheet* sheet, UiElement*) {
    const int mode = g_GameMode;
    // With the mode out of range, pressing does nothing and the page stays.
    if (mode >= 0 && mode < kCampaignModes) sheet->SwitchRoot(kContinueRoots[mode]);
    return 0;
}

int32_t CampaignSummarySheet::DrawTitle(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    SetModeSummaryFont(sheet, e);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextRef>(Value(e)), end, *sheet->window, {e->x, e->y}, {e->w, e->h},
                               kTitleStyle);
    return 0;
}

int32_t CampaignSummarySheet::DrawBody(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    ListFont(sheet, kListColour);
    VirtualPoint end{0, 0};
    g_TextManager->PrintSimple(static_cast<TextRef>(Value(e)), end, *sheet->window, {e->x, e->y}, {e->w, e->h},
                               kBodyStyle);
    return 0;
}

// A parameterless database text: a pilot's name or the column header.
int32_t CampaignSummarySheet::DrawName(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    ListFont(sheet, kListColour);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kNameStyle, t.Snip0(static_cast<TextRef>(Value(e))));
    // The list font set by ListFont is put back to the plain font, so whatever draws next does not
    // inherit it.
    sheet->window->SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}

int32_t CampaignSummarySheet::DrawDays(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    ListFont(sheet, kListColour);
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kDaysStyle, t.NumberText(Value(e), 1, kStyleZeroFill));
    sheet->window->SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}

int32_t CampaignSummarySheet::DrawReplacements(Sheet* sheet, UiElement* e) {
    if (!CanPrint(sheet)) return 0;
    ListFont(sheet, kReplacementsColour);
    TextManager& t = *g_TextManager;
    // The reserve count is taken from the live career each time this is drawn, and it fills the
    // replacements text through Snip1.
    const TextRef count = t.NumberText(g_Career.live.ReserveCount(), 1, kStyleZeroFill);
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kReplacementsStyle, t.Snip1(kReplacementsText, count));
    sheet->window->SetFont(shframe::kPlainFont, nullptr, nullptr, nullptr);
    return 0;
}
