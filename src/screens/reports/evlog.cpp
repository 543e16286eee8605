// The event log frame and panel.
#include "screens/reports/evlog.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "bfields/career.h"
#include "bfields/persons.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "screens/shell/uigen.h"
#include "text/textref.h"
#include "ui/uitools.h"

namespace {
using namespace evlog;

constexpr int16_t kButton[4] = {3160, 8920, 1400, 1480};
constexpr int16_t kHeadingArea[4] = {3440, 2800, 13040, 13760};
constexpr int16_t kLogArea[4] = {560, 5440, 16480, 13760};

constexpr uint8_t kNoKind = 0;
constexpr uint8_t kSortieKind = 9;   // printed first
constexpr uint8_t kLastKind = FlightLogEntry::kBroughtDown;   // ends the log
constexpr uint8_t kClaimKind = 8;    // its first count never exceeds its third
// The kinds that tell how the flight ended: a crash, the quit key, a hard
// landing, a landing away or at home, brought down in the air, the
// mission's own end over home with its work done or undone.
constexpr uint8_t kEndKinds[] = {FlightLogEntry::kCrashed,      FlightLogEntry::kLeftEarly,
                                 FlightLogEntry::kHardLanding,  FlightLogEntry::kLandedAway,
                                 FlightLogEntry::kLandedHome,   FlightLogEntry::kBroughtDown,
                                 FlightLogEntry::kHomeWorkDone, FlightLogEntry::kHomeWorkUndone};

// What an entry's line prints and when. The fields of a flight log entry:
// counts 1-3 are its gains, losses and aircraft, texts 1-5 its place,
// type, first and second texts and its first spare word.
enum Field : uint8_t { None, C1, C2, C3, T1, T2, T3, T4, T5 };
enum When : uint8_t {
    Always,
    T1Zero,
    T1Set,
    T3Zero,
    T3Set,
    C1Zero,
    C1Set,
    C2Set,
    T4Set,
    T5Set,
    C1Above2,
    C2Above2,
    C1One,
    C1Many,
    C2One,
    C2Many,
    NearSortie,      // K exists, at most two minutes before, and text 3 set
    NotNearSortie,
    // Text 1 zero or set, the entry's side the sortie's (ours), another
    // (the enemy's), or not known.
    T1ZeroOurs,
    T1SetOurs,
    T1ZeroTheirs,
    T1SetTheirs,
    T1ZeroNoSide,
    T1SetNoSide,
    T1ZeroNotOurs,
    T1SetNotOurs,
    // Text 1 zero or set, count 1 zero or set.
    T1ZeroC1Zero,
    T1ZeroC1Set,
    T1SetC1Zero,
    T1SetC1Set,
    // Text 3 set, text 5 zero or set.
    T3SetT5Zero,
    T3SetT5Set,
};
struct LogLine {
    uint8_t kind;
    When when;
    uint16_t text;
    Field params[4];   // in order; None ends them
    bool direct;       // printed where it lies, no copy
};
constexpr LogLine kLines[] = {
    // Other aircraft in the air say whose they are and of what type.
    {1, T1ZeroOurs, kOursInTheAirLine, {C3, T2}, false},
    {1, T1SetOurs, kOursNearLine, {C3, T2, T1}, false},
    {1, T1ZeroTheirs, kTheirsInTheAirLine, {C3, T2}, false},
    {1, T1SetTheirs, kTheirsNearLine, {C3, T2, T1}, false},
    {1, T1ZeroNoSide, 1820, {C3}, false},
    {1, T1SetNoSide, 2067, {C3, T1}, false},
    {2, T1ZeroOurs, kOursInTheAirLine, {C3, T2}, false},
    {2, T1SetOurs, kOursNearLine, {C3, T2, T1}, false},
    {2, T1ZeroTheirs, kTheirsInTheAirLine, {C3, T2}, false},
    {2, T1SetTheirs, kTheirsNearLine, {C3, T2, T1}, false},
    {2, T1ZeroNoSide, 1820, {C3}, false},
    {2, T1SetNoSide, 2067, {C3, T1}, false},
    // Those sighted say when they are ours.
    {3, T1ZeroNotOurs, 2055, {C3, T2}, false},
    {3, T1SetNotOurs, 2306, {C3, T2, T1}, false},
    {3, T1ZeroOurs, kOursSightedLine, {C3, T2}, false},
    {3, T1SetOurs, kOursSightedNearLine, {C3, T2, T1}, false},
    {4, T1Zero, 2056, {C3, T2}, false},
    {4, T1Set, 2307, {C3, T2, T1}, false},
    {5, T1Zero, 2057, {C3, T2}, false},
    {5, T1Set, 2308, {C3, T2, T1}, false},
    {6, T1Zero, 2058, {C3, T2}, false},
    {6, T1Set, 2309, {C3, T2, T1}, false},
    {7, T1Zero, 2059, {C3, T2}, false},
    {7, T1Set, 2310, {C3, T2, T1}, false},
    // A group that brought none down says only that it fought.
    {8, T1ZeroC1Set, 2305, {C3, T2, C1}, false},
    {8, T1SetC1Set, 2560, {C3, T2, T1, C1}, false},
    {8, T1ZeroC1Zero, kFoughtLine, {C3, T2}, false},
    {8, T1SetC1Zero, kFoughtNearLine, {C3, T2, T1}, false},
    {8, C2Set, 1804, {C2}, false},
    {8, T4Set, 1802, {T4}, false},
    {8, T5Set, 1803, {T5}, false},
    {9, T3Zero, 926, {}, false},
    {9, T3Set, 1801, {T3}, false},
    {9, C2Set, 1807, {C2}, false},
    {10, Always, 574, {}, false},
    {11, Always, 858, {}, false},
    {11, C2Set, kKilledLine, {}, false},
    {12, NearSortie, 924, {}, false},
    {12, NotNearSortie, 573, {}, false},
    {13, NearSortie, 924, {}, false},
    {13, NotNearSortie, 572, {}, false},
    {14, Always, 575, {}, false},
    {15, Always, 576, {}, false},
    {16, Always, 577, {}, false},
    {16, C2Set, kKilledLine, {}, false},
    {17, Always, 1060, {}, true},
    {18, C2Above2, 1056, {}, true},
    {18, C1Above2, 1058, {}, true},
    {19, C1Set, 908, {}, false},
    {19, C1Zero, 909, {}, false},
    {20, C2One, 1057, {}, true},
    {20, C2Many, 1827, {C2}, false},
    {20, C1One, 1059, {}, true},
    {20, C1Many, 1828, {C1}, false},
    {FlightLogEntry::kHomeWorkDone, Always, kWorkDoneLine, {}, false},
    {FlightLogEntry::kHomeWorkUndone, Always, kWorkUndoneLine, {}, false},
    {FlightLogEntry::kPlayerBombs, C1Zero, kBombsWideLine, {C3}, false},
    {FlightLogEntry::kPlayerBombs, C1Set, kBombsHitLine, {C3, C1}, false},
    {FlightLogEntry::kReported, T3SetT5Zero, kReportLine, {T3}, false},
    {FlightLogEntry::kReported, T3SetT5Set, kReportPlaceLine, {T3, T5, T4}, false},
    {FlightLogEntry::kSaid, T3Set, kSaidLine, {T3}, false},
};

EventLogFrame* Frame(Sheet* sheet) { return static_cast<EventLogFrame*>(sheet); }

uint32_t Stamp(const FlightLogEntry* e) { return static_cast<uint32_t>(e->timeStamp); }
void SetStamp(FlightLogEntry* e, uint32_t v) { e->timeStamp = static_cast<int32_t>(v); }
uint8_t KindOf(const FlightLogEntry* e) { return e->level; }
uint16_t Text5(const FlightLogEntry* e) { return e->words[0]; }

// Later (older) entries of the same kind and type within two minutes
// become part of the entry. An entry already merged away takes nobody in:
// it would hide them with it; a report, and words the row said, keep their
// own.
bool KeepsOwnWords(const FlightLogEntry* e) {
    return KindOf(e) == FlightLogEntry::kReported || KindOf(e) == FlightLogEntry::kSaid;
}
void MergeInto(FlightLogEntry* e) {
    if (Stamp(e) >= kEndMarker || KeepsOwnWords(e)) return;
    for (FlightLogEntry* f = e->next; f != nullptr; f = f->next) {
        if (Stamp(f) >= kEndMarker) continue;
        const auto apart = static_cast<int16_t>(static_cast<uint16_t>(Stamp(f)) - static_cast<uint16_t>(Stamp(e)));
        if (apart >= kMergeWindow || KindOf(f) != KindOf(e) || f->typeText != e->typeText) continue;
        SetStamp(f, kEndMarker);
        e->gains = static_cast<uint8_t>(e->gains + f->gains);
        e->losses = static_cast<uint8_t>(e->losses + f->losses);
        e->aircraft = static_cast<uint8_t>(e->aircraft + f->aircraft);
        if (e->secondText == 0) e->secondText = f->secondText;
        if (e->words[0] == 0) e->words[0] = f->words[0];
    }
}

// Phase 1: merges, and makes every time stamp distinct; returns the
// number of entries with a kind. Entries logged within the same 1.28 s
// keep the order they were logged in (by their time, the older of two
// logged at once first): numbered from the newest, they printed the other
// way round, a target's end before the report that led to it.
int32_t MergeLog(FlightLogEntry* head) {
    std::vector<FlightLogEntry*> kinded;
    for (FlightLogEntry* e = head; e != nullptr; e = e->next) {
        if (KindOf(e) == kNoKind) continue;
        MergeInto(e);
        kinded.push_back(e);
    }
    // By time; at one time, the deeper in the list (the older) first.
    std::vector<std::pair<uint32_t, std::size_t>> order;
    for (std::size_t i = 0; i < kinded.size(); ++i) order.emplace_back(Stamp(kinded[i]), kinded.size() - i);
    std::sort(order.begin(), order.end());
    uint32_t n = 0;
    for (const auto& [stamp, fromOldest] : order) {
        FlightLogEntry* e = kinded[kinded.size() - fromOldest];
        SetStamp(e, (stamp & ~kOrderBits) + n++);
    }
    return static_cast<int32_t>(kinded.size());
}

FlightLogEntry* NewestSortie(FlightLogEntry* head) {
    for (FlightLogEntry* e = head; e != nullptr; e = e->next)
        if (KindOf(e) == kSortieKind) return e;
    return nullptr;
}

// The shown entry with the smallest time stamp after `previous`.
FlightLogEntry* NextInTime(FlightLogEntry* head, uint32_t previous) {
    FlightLogEntry* best = nullptr;
    for (FlightLogEntry* e = head; e != nullptr; e = e->next) {
        if (KindOf(e) == kNoKind || Stamp(e) <= previous) continue;
        if (best == nullptr || Stamp(e) < Stamp(best)) best = e;
    }
    return best;
}

struct LogPrinter {
    TextManager& t;
    Window& w;
    int32_t y;
    const FlightLogEntry* sortie;   // the sortie shown
    VirtualPoint column = kTextColumn;   // x, width
    uint16_t style = kLineStyle;
    const FlightLogEntry* ours = nullptr;   // the squadron's entry, shown or hidden

    int32_t Value(const FlightLogEntry* e, Field f) const {
        switch (f) {
        case C1: return e->gains;
        case C2: return e->losses;
        case C3: return e->aircraft;
        case T1: return e->placeText;
        case T2: return e->typeText;
        case T3: return e->firstText;
        case T4: return e->secondText;
        case T5: return Text5(e);
        default: return 0;
        }
    }
    bool Holds(const FlightLogEntry* e, When when) const {
        switch (when) {
        case Always: return true;
        case T1Zero: return e->placeText == 0;
        case T1Set: return e->placeText != 0;
        case T3Zero: return e->firstText == 0;
        case T3Set: return e->firstText != 0;
        case C1Zero: return e->gains == 0;
        case C1Set: return e->gains != 0;
        case C2Set: return e->losses != 0;
        case T4Set: return e->secondText != 0;
        case T5Set: return Text5(e) != 0;
        case C1Above2: return e->gains > 2;
        case C2Above2: return e->losses > 2;
        case C1One: return e->gains == 1;
        case C1Many: return e->gains > 1;
        case C2One: return e->losses == 1;
        case C2Many: return e->losses > 1;
        case T1ZeroOurs: return e->placeText == 0 && Whose(e) == kOurs;
        case T1SetOurs: return e->placeText != 0 && Whose(e) == kOurs;
        case T1ZeroTheirs: return e->placeText == 0 && Whose(e) == kTheirs;
        case T1SetTheirs: return e->placeText != 0 && Whose(e) == kTheirs;
        case T1ZeroNoSide: return e->placeText == 0 && Whose(e) == kNoSide;
        case T1SetNoSide: return e->placeText != 0 && Whose(e) == kNoSide;
        case T1ZeroNotOurs: return e->placeText == 0 && Whose(e) != kOurs;
        case T1SetNotOurs: return e->placeText != 0 && Whose(e) != kOurs;
        case T1ZeroC1Zero: return e->placeText == 0 && e->gains == 0;
        case T1ZeroC1Set: return e->placeText == 0 && e->gains != 0;
        case T1SetC1Zero: return e->placeText != 0 && e->gains == 0;
        case T1SetC1Set: return e->placeText != 0 && e->gains != 0;
        case T3SetT5Zero: return e->firstText != 0 && Text5(e) == 0;
        case T3SetT5Set: return e->firstText != 0 && Text5(e) != 0;
        case NearSortie:
        case NotNearSortie: {
            const bool near = sortie != nullptr && int64_t{Stamp(e)} - Stamp(sortie) <= kMergeWindow &&
                              e->firstText != 0;
            return near == (when == NearSortie);
        }
        }
        return false;
    }
    // Whose a group is: the squadron's side (ours), another, or not known
    // (no side yet, or no squadron's entry to tell ours).
    enum Side { kOurs, kTheirs, kNoSide };
    Side Whose(const FlightLogEntry* e) const {
        if (ours == nullptr || e->kind == FlightLogEntry::kNoSide || ours->kind == FlightLogEntry::kNoSide)
            return kNoSide;
        return e->kind == ours->kind ? kOurs : kTheirs;
    }
    TextRef Param(const FlightLogEntry* e, Field f) const {
        if (f == C1 || f == C2 || f == C3) return t.NumberText(Value(e, f), 1, kStyleBlank);
        return static_cast<TextRef>(Value(e, f));
    }
    TextRef Build(const FlightLogEntry* e, const LogLine& line) const {
        TextRef p[4] = {};
        int n = 0;
        while (n < 4 && line.params[n] != None) {
            p[n] = Param(e, line.params[n]);
            ++n;
        }
        switch (n) {
        case 0: return t.Snip0(line.text);
        case 1: return t.Snip1(line.text, p[0]);
        case 2: return t.Snip2(line.text, p[0], p[1]);
        case 3: return t.Snip3(line.text, p[0], p[1], p[2]);
        default: return t.Snip4(line.text, p[0], p[1], p[2], p[3]);
        }
    }
    // Each line starts below the last line of the print before it.
    void Line(const FlightLogEntry* e, const LogLine& line) {
        VirtualPoint end{0, 0};
        const VirtualPoint at{column.x, y};
        const VirtualPoint box{column.y, kBoxHeight};
        if (line.direct) t.PrintSimple(line.text, end, w, at, box, style);
        else t.Print(end, w, at, box, style, Build(e, line));
        int32_t height = 0;
        w.FontMetrics(nullptr, nullptr, &height);
        y = end.y + height;
    }
    // The time of day of an entry. Making the stamps distinct takes up to a
    // second and more off them, and the sortie goes just before the first
    // entry: no time shown lies before the mission's start.
    void Time(const FlightLogEntry* e) {
        const uint32_t start = static_cast<uint32_t>(std::max(0, g_Career.live.MissionTime())) * 100u;
        const ClockTime c = Maths::HoursMinutes(static_cast<int32_t>(std::max(Stamp(e), start) / 100));
        const TextRef hours = t.NumberText(c.hours, 2, kStyleZeroFill);
        const TextRef minutes = t.NumberText(c.minutes, 2, kStyleZeroFill);
        VirtualPoint end{0, 0};
        t.Print(end, w, {kTimeColumn.x, y}, {kTimeColumn.y, kBoxHeight}, kTimeStyle, t.Snip2(kTimeText, hours, minutes));
    }
    // How far down the lines of an entry reach, printed from the line
    // position; nothing is drawn.
    int32_t Foot(FlightLogEntry* e) {
        NoClaimAboveItsAircraft(e);
        int32_t height = 0;
        w.FontMetrics(nullptr, nullptr, &height);
        int32_t lines = 0;
        for (const LogLine& line : kLines) {
            if (line.kind != KindOf(e) || !Holds(e, line.when)) continue;
            const TextRef ref = line.direct ? TextRef{line.text} : Build(e, line);
            const char* string = t.GetString(ref);
            if (string != nullptr) lines += t.LineCount(w, string, column.y, style);
            if (!line.direct) t.FreeDynamic(ref);
        }
        return y + lines * height;
    }
    void Lines(const FlightLogEntry* e) {
        for (const LogLine& line : kLines)
            if (line.kind == KindOf(e) && Holds(e, line.when)) Line(e, line);
    }
    static void NoClaimAboveItsAircraft(FlightLogEntry* e) {
        if (KindOf(e) == kClaimKind && e->gains > e->aircraft) e->gains = e->aircraft;
    }
    void Entry(FlightLogEntry* e) {
        NoClaimAboveItsAircraft(e);
        Time(e);
        Lines(e);
    }
};

bool EndKind(uint8_t kind) { return std::find(std::begin(kEndKinds), std::end(kEndKinds), kind) != std::end(kEndKinds); }
}  // namespace

// --- The frame -------------------------------------------------------------------------------

Sheet* NewEventLogFrame(VirtualPoint position, Window* parent, uint8_t* state) {
    auto* frame = new EventLogFrame;
    PlaceFrame(frame, frame->own, parent, position, {kFrameWidth, kFrameHeight});
    frame->state = state;
    frame->backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::EventLogFramePicture));
    auto* button = new UiElement(kButton[0], kButton[1], kButton[2], kButton[3]);
    button->SetDraw(RestoreBackground)->SetDrawHighlighted(HighlightRamp16)->SetPress(EventLogFrame::Continue);
    // The plate is narrow: its word is the short one.
    AddPlateLabel(frame, frame->AddElement(forms::kAddDrawn | forms::kAddFocusable, button), uitools::kNextLabel);
    return frame;
}

EventLogFrame::~EventLogFrame() { window = nullptr; }

// Next turns the log's page while it goes on; on its last page it goes on
// from the report.
int32_t EventLogFrame::Continue(Sheet* sheet, UiElement*) {
    for (Sheet* s = sheet->nextSibling; s != nullptr && s != sheet; s = s->nextSibling)
        if (auto* panel = dynamic_cast<EventLogPanel*>(s); panel != nullptr && panel->TurnPage()) return 0;
    EventLogFrame* frame = Frame(sheet);
    if (frame->state != nullptr) *frame->state = kContinue;
    sheet->Close(kRedrawParent);
    return 0;
}

// --- The panel -------------------------------------------------------------------------------

EventLogPanel::EventLogPanel() {
    backgroundPicture = static_cast<int16_t>(g_Career.live.Word(career::Word::ReportPanelPicture));
    Sheet::OnParentClosed = static_cast<SheetRoutine>(&EventLogPanel::OnParentClosed);
    AddElement(forms::kAddDrawn, (new UiElement(kHeadingArea[0], kHeadingArea[1], kHeadingArea[2], kHeadingArea[3]))
                                     ->SetDraw(DrawHeading));
    AddElement(forms::kAddDrawn,
               (new UiElement(kLogArea[0], kLogArea[1], kLogArea[2], kLogArea[3]))->SetDraw(DrawEventLog));
}

bool EventLogPanel::TurnPage() {
    if (!more) return false;
    firstEntry = nextEntry;
    more = false;
    // The whole panel: the log prints from above its element's top.
    Redraw(kRedrawSheet, nullptr);
    return true;
}

Sheet* NewEventLogPanel() { return new EventLogPanel; }

void EventLogPanel::OnParentClosed(Sheet*) { Close(0); }

int32_t EventLogPanel::DrawHeading(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    SetModeFont(sheet, e);
    sheet->window->SetColour(uigen::kPaperHeadingInk);   // on the panel's parchment
    TextManager& t = *g_TextManager;
    VirtualPoint end{0, 0};
    t.Print(end, *sheet->window, {e->x, e->y}, {e->w, e->h}, kCentred, t.Snip0(kHeadingText));
    return 0;
}

FlightLogEntry* EventLogHead() { return g_BattleField.flightLog; }

// The log stops at the aircraft brought down; otherwise the newest end.
FlightLogEntry* ClosingEntry(FlightLogEntry* head) {
    FlightLogEntry* newest = nullptr;
    for (FlightLogEntry* e = head; e != nullptr; e = e->next) {
        if (KindOf(e) == kLastKind) return e;
        if (EndKind(KindOf(e)) && Stamp(e) < kEndMarker && (newest == nullptr || Stamp(e) > Stamp(newest)))
            newest = e;
    }
    return newest;
}

int32_t PrintEntryLines(Window& w, const FlightLogEntry* e, VirtualPoint at, int32_t width, uint16_t style) {
    if (e == nullptr || g_TextManager == nullptr) return at.y;
    LogPrinter print{*g_TextManager, w, at.y, nullptr, {at.x, width}, style};
    print.Lines(e);
    return print.y;
}

int32_t DrawEventLog(Sheet* sheet, UiElement* e) {
    if (sheet->window == nullptr || g_TextManager == nullptr) return 0;
    // Drawn again on its own, the log first takes away what it printed.
    if (e != nullptr) RestoreBackground(sheet, e);
    Window& w = *sheet->window;
    w.SetFont(kLogFont, nullptr, nullptr, nullptr);
    w.SetColour(0);
    FlightLogEntry* head = EventLogHead();
    int32_t c = MergeLog(head);
    // A sortie hidden (the player never left the ground) still tells whose
    // the other aircraft are.
    FlightLogEntry* squadron = NewestSortie(head);
    FlightLogEntry* sortie = squadron != nullptr && Stamp(squadron) < kEndMarker ? squadron : nullptr;
    LogPrinter print{*g_TextManager, w, kFirstLine, sortie, kTextColumn, kLineStyle, squadron};
    // On a panel the page shows the entries from its first on, and keeps a
    // line at its foot to say when more follow.
    auto* panel = dynamic_cast<EventLogPanel*>(sheet);
    const int32_t skip = panel != nullptr ? panel->firstEntry : 0;
    int32_t height = 0;
    w.FontMetrics(nullptr, nullptr, &height);
    const int32_t foot = panel != nullptr ? kPaperFoot - height : kPaperFoot;
    if (panel != nullptr) panel->more = false;
    int32_t index = 0;
    uint32_t previous = 0;
    bool first = true;
    for (;;) {
        FlightLogEntry* e = NextInTime(head, previous);
        --c;
        // The newest sortie always comes first.
        if (first && sortie != nullptr && sortie != e) {
            SetStamp(sortie, (e != nullptr ? Stamp(e) : kEndMarker) - 1);
            e = sortie;
        }
        first = false;
        previous = e != nullptr ? Stamp(e) : kEndMarker;
        if (previous >= kEndMarker || c < 0) break;
        if (index >= skip) {
            // The page's first entry prints whatever its length: a page
            // never stands empty.
            const bool last = c <= 0 || KindOf(e) == kLastKind;
            if (index > skip && print.Foot(e) > (last ? kPaperFoot : foot)) {
                if (panel != nullptr) {
                    panel->more = true;
                    panel->nextEntry = index;
                    VirtualPoint end{0, 0};
                    g_TextManager->PrintSimple(kMoreLine, end, w, {kTextColumn.x, print.y}, {kTextColumn.y, height},
                                               kLineStyle);
                }
                break;
            }
            print.Entry(e);
        }
        ++index;
        if (c <= 0 || KindOf(e) == kLastKind) break;
    }
    return 0;
}
