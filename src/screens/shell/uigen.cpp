// The front end's shared operations over the live career record.
#include "screens/shell/uigen.h"

#include <cstring>

#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/savegame.h"
#include "bfields/squadron.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "screens/flight/flight.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/flowtabs.h"
#include "screens/shell/hub.h"
#include "screens/shell/shell.h"
#include "text/textref.h"

// The flight screen's factory by default. StartMission and ReturnToFrontEnd read this pointer at
// each call, so a factory put here takes effect on the next switch.
SheetFactory g_FlightSheet = NewFlightSheet;
// Defaults to DrawNewsItem in this file.
NewsItemDrawer g_DrawNewsItem = DrawNewsItem;

namespace {
using namespace uigen;

// Returned by IconForBand for a band start that is not in the table.
constexpr int kNoIcon = 0;

// Band start and icon; the bands not listed have none.
struct BandIcon {
    uint16_t band;
    uint16_t icon;
};
// Matched only on the exact first UID of a band: IconForBand(1280) gives 17, but IconForBand(1281)
// gives kNoIcon.
constexpr BandIcon kBandIcons[] = {
    {640, 14},  {1152, 8},  {1280, 17}, {1344, 19}, {1536, 26}, {2688, 10},
    {2944, 3},  {3008, 12}, {3200, 6},  {3264, 5},  {3328, 11}, {3392, 23},
    {3456, 25}, {3504, 16}, {3648, 18}, {3712, 9},  {3776, 13},
};

// Game modes 0 and 3 take the report fonts and fly side 2 against side 1. Every other mode takes
// the parchment font and flies side 1.
bool ReportModes(int mode) { return mode == 0 || mode == 3; }

// A null sheet and a sheet without a window both give null, so callers need one check.
Window* WindowOf(Sheet* sheet) { return sheet != nullptr ? sheet->window : nullptr; }

// Sets the days of every one of the kListPilots wounded entries to -1 and of every dead entry to
// 0. NewCareer calls it straight after copying in the default record.
void EmptyCasualtyLists(CareerRecord& career) {
    for (int i = 0; i < kListPilots; ++i) {
        career.Wounded(i).SetDays(-1);
        career.Dead(i).SetDays(0);
    }
}

// Value-initialised, so every word of the start set is zero.
MissionStartSet NoStartSet() { return MissionStartSet{}; }
}  // namespace

// The career's pilot-name text, when it is a permanent text this run
// holds: the copy of a default record zeroes the reference, so the text
// must go first or its slot stays taken for good.
void FreeCareerPilotName(CareerRecord& career) {
    const TextRef ref = career.PilotNameText();
    if (ref == 0 || g_TextManager == nullptr) return;
    // The reference's high byte is the text block and its low byte the slot within that block's
    // page.
    const uint8_t block = static_cast<uint8_t>(ref >> 8);
    // A text outside the permanent pages is left alone, and the reference is not cleared.
    if (block < kFirstPermanentPage || block > kLastPermanentPage) return;
    const uint8_t* page = g_TextManager->blocks[block];
    // The block must be loaded and hold a text page before its slot table is read.
    if (page == nullptr || page[0] != kPageType) return;
    // An empty slot means nothing is held, so nothing is freed and the reference stays as it is.
    if (reinterpret_cast<const TextPage*>(page)->texts[ref & 0xFF] == nullptr) return;
    g_TextManager->FreePermanent(ref);
    // The reference is cleared only after the free, so a second call stops at ref == 0 and cannot
    // free twice.
    career.SetU16(career::kPilotNameText, 0);
}

// --- Start sets ------------------------------------------------------------------------

namespace {
bool HasStartSets(const MissionEntry& mission) {
    // A count of 0 or above kMaxStartSets counts as no start sets, so no index computed from it
    // can read past sets.
    return mission.starts.count > 0 && mission.starts.count <= kMaxStartSets;
}
}  // namespace

int16_t StartSetIndex(const MissionEntry& mission, uint16_t random) {
    if (!HasStartSets(mission)) return 0;
    // Scales the 16-bit random number onto 0..count-1. With count 3, random 0x8000 gives 98304 >>
    // 16 = 1, and random 0xFFFF gives 196605 >> 16 = 2. Because random is below 65536, the result
    // is always below count.
    return static_cast<int16_t>((static_cast<uint32_t>(mission.starts.count) * random) >> 16);
}

MissionStartSet ChooseStartSet(const MissionEntry& mission, uint16_t random) {
    if (!HasStartSets(mission)) return NoStartSet();
    // Uses the same index formula as StartSetIndex, so for one random number the stored index and
    // the chosen set agree.
    return mission.starts.sets[StartSetIndex(mission, random)];
}

void DrawStartSet(CareerRecord& career, const MissionEntry& mission) {
    // One random number feeds both the index and the set; drawing twice could store an index that
    // does not match the set.
    const uint16_t r = g_Maths.Random();
    career.SetI16(career::kStartSetIndex, StartSetIndex(mission, r));
    SetCareerStartSet(career, ChooseStartSet(mission, r));
}

MissionStartSet StartSetAt(const MissionEntry& mission, int16_t index) {
    if (!HasStartSets(mission)) return NoStartSet();
    // The index is taken as uint16_t, so -1 becomes 65535; with 3 sets that gives 65535 % 3 = 0.
    return mission.starts.sets[static_cast<uint16_t>(index) % static_cast<uint32_t>(mission.starts.count)];
}

void SetCareerStartSet(CareerRecord& career, const MissionStartSet& set) {
    // Writes kStartSetWords 16-bit words at 2-byte steps from career::kStartSet.
    for (int i = 0; i < kStartSetWords; ++i) career.SetU16(career::kStartSet + 2 * i, set.words[i]);
}

const MissionEntry& CampaignMission(int mode, int16_t counter, int16_t variant) {
    // Only mode 0 passes its variant on; every other mode asks for variant 0.
    return MissionFor(mode, counter, mode == 0 ? variant : 0);
}

uint16_t MissionBattlefield(const MissionEntry& mission, int mode, const CareerRecord& career) {
    // Only game mode 2's mission on kAprilMissionDate is redirected. If both result flags are set,
    // the low battlefield wins because it is tested first; with neither flag set, the mission's
    // own battlefield is used.
    if (mode == 2 && mission.date == kAprilMissionDate) {
        if (TestResultFlag(career, ResultFlag::AprilMissionLow)) return kAprilLowBattlefield;
        if (TestResultFlag(career, ResultFlag::AprilMissionHigh)) return kAprilHighBattlefield;
    }
    return mission.battlefield;
}

// --- Careers and missions ----------------------------------------------------------------

void NewCareer() {
    CareerRecord& career = g_Career.live;
    FreeCareerPilotName(career);
    const uint8_t* record = DefaultCareerRecord(g_GameMode);
    // The default record begins with its size as a 4-byte little-endian number: bytes 00 10 00 00
    // give 4096.
    const auto size = static_cast<size_t>(record[0] | record[1] << 8 | record[2] << 16 |
                                          static_cast<uint32_t>(record[3]) << 24);
    CareerRecord::CopyFrom(career, record, size);
    EmptyCasualtyLists(career);
    const int mode = g_GameMode;
    // Only the campaign modes pick a first mission and start set; other modes keep what the
    // default record holds.
    if (mode >= 0 && mode < kCampaignModes) {
        const MissionEntry& mission = CampaignMission(mode, career.CampaignCounter(), career.MissionVariant());
        // Mode 1 also records the mission as the proposed one before making it current.
        if (mode == 1) career.SetProposedMission(&mission);
        CareerRecord::SetMission(career, &mission);
        // Unlike DrawStartSet, this leaves career::kStartSetIndex as the default record had it.
        SetCareerStartSet(career, ChooseStartSet(mission, g_Maths.Random()));
    }
    ResetDeadWorld(g_DeadWorld);
    // The dead world is cleared, then aged to the career's date plus time, summed with 32-bit
    // wrap.
    AgeDeadWorld(g_DeadWorld, wrap::Add32(career.MissionDate(), career.MissionTime()));
}

void PrepareMission() {
    CareerRecord& career = g_Career.live;
    // A saved sky code may be anything: the product wraps in 32 bits.
    const int32_t s = career.SkyCode();
    // s >= 2 gives s - 1 steps, anything lower gives s + 1. Sky code 3 gives 2 × 152400 = 304800,
    // sky code 1 also gives 304800, and sky code 2 gives 152400.
    SetGlobal(kGlobalCloudBase, wrap::Mul32(s >= 2 ? s - 1 : s + 1, kCloudStep));
    const MissionEntry* mission = career.CurrentMission();
    // Without a current mission, the career's battlefield file is left as it was.
    if (mission != nullptr) career.SetU16(career::kBattlefieldFile, MissionBattlefield(*mission, g_GameMode, career));
    // Start-set words go to kMissionTargets consecutive globals from kGlobalStartSetFirst.
    for (int i = 0; i < kMissionTargets; ++i) SetGlobal(kGlobalStartSetFirst + i, career.StartSetWord(i));
    SetGlobal(kGlobalHomePoint, career.HomePoint());
    SetGlobal(kGlobalSkillLow, kSkillLow);
    SetGlobal(kGlobalSkillHigh, kSkillHigh);
    // The snapshot is taken after the battlefield file is written, so it holds that file. It is
    // taken before the roster copy below, so it keeps the working roster as it stood.
    CareerRecord::CopyFrom(g_Career.snapshot, career.Data(), kCareerBytes);
    // Resets the working roster to the saved roster for the flight.
    CopyRoster(career.Data() + career::kWorkingRoster, career.Data() + career::kRoster);
    // A quick mission flies the side of its scenario, and its battlefield
    // is told the scenario.
    if (g_GameMode == kQuickMissionMode) {
        // The scenario byte is read straight from the career data at quickmis::kScenarioByte.
        const uint8_t scenario = career.Data()[quickmis::kScenarioByte];
        const ScenarioSide& side = SideOfScenario(scenario);
        SetGlobal(kGlobalPlayerSide, side.playerSide);
        SetGlobal(kGlobalEnemySide, side.enemySide);
        SetGlobal(kGlobalQuickScenario, scenario);
        // Returns so that the mode-based sides below do not overwrite the scenario's sides.
        return;
    }
    const bool ownSide = ReportModes(g_GameMode);
    // Report modes fly side 2 against side 1; every other mode flies side 1 against side 2.
    SetGlobal(kGlobalPlayerSide, ownSide ? 2 : 1);
    SetGlobal(kGlobalEnemySide, ownSide ? 1 : 2);
}

void StartMission(Sheet* sheet) {
    // The mission is prepared even when no flight factory is set; the globals are then written and
    // the root stays.
    PrepareMission();
    if (g_FlightSheet != nullptr) sheet->SwitchRoot(g_FlightSheet);
}

void ReturnToFrontEnd(Sheet* sheet, bool keepHubOpener) {
    const int mode = g_GameMode;
    // Any mode that is neither a campaign, the demonstration nor a quick mission leaves the root
    // unchanged.
    if (mode >= 0 && mode < kCampaignModes) {
        // The hub's opener is kept before the shell is switched in.
        if (keepHubOpener) KeepHubOpener();
        sheet->SwitchRoot(NewShellSheet);
    } else if ((mode == kDemonstrationMode || mode == kQuickMissionMode) && g_FlightSheet != nullptr) {
        sheet->SwitchRoot(g_FlightSheet);
    }
}

void CopyRoster(uint8_t* destination, const uint8_t* source) {
    // memmove, so the two rosters may overlap; copies kRosterSlots × kPilotBytes bytes.
    std::memmove(destination, source, static_cast<size_t>(kRosterSlots * kPilotBytes));
}

// --- Fonts ---------------------------------------------------------------------------------

int32_t SetModeFont(Sheet* sheet, UiElement*) {
    Window* w = WindowOf(sheet);
    if (w == nullptr) return 0;
    // Report modes set colour 0 before their font. Other modes set the parchment font and then
    // kPaperInk. Either way the result is 0, even without a window.
    if (ReportModes(g_GameMode)) {
        w->SetColour(0);
        w->SetFont(kReportFont, nullptr, nullptr, nullptr);
    } else {
        // Its texts stand on parchment in every game mode.
        w->SetFont(kOtherModesFont, nullptr, nullptr, nullptr);
        w->SetColour(kPaperInk);
    }
    return 0;
}

void DrawPilotNameIn(Sheet* sheet, UiElement* e, uint16_t style) {
    // Reads sheet->window directly, so unlike WindowOf the sheet itself must not be null.
    Window* w = sheet->window;
    if (w == nullptr || g_TextManager == nullptr) return;
    SetModeFont(sheet, e);
    VirtualPoint end{0, 0};
    g_TextManager->Print(end, *w, {e->x, e->y}, {e->w, e->h}, style,
                         g_TextManager->StringText(g_Career.live.PlayerName()));
}

namespace {
int32_t SetRangeFont(Sheet* sheet, uint16_t font) {
    Window* w = WindowOf(sheet);
    if (w == nullptr) return 0;
    // Report modes use the given font with the colour range from 0. Other modes ignore the font
    // argument, so the detail and summary fonts look the same there.
    if (ReportModes(g_GameMode)) {
        w->SetColourRange(0, kColourRange);
        w->SetFont(font, nullptr, nullptr, nullptr);
    } else {
        w->SetFont(kOtherModesFont, nullptr, nullptr, nullptr);
        w->SetColourRange(kOtherModesColour, kColourRange);
    }
    return 0;
}
}  // namespace

int32_t SetModeDetailFont(Sheet* sheet, UiElement*) { return SetRangeFont(sheet, kDetailFont); }
int32_t SetModeSummaryFont(Sheet* sheet, UiElement*) { return SetRangeFont(sheet, kSummaryFont); }

// --- Date and time -------------------------------------------------------------------------

int32_t DrawMissionDate(Sheet* sheet, UiElement* e) {
    Window* w = WindowOf(sheet);
    if (w == nullptr || g_TextManager == nullptr) return 0;
    TextManager& t = *g_TextManager;
    // The date comes from the career's mission date in seconds.
    const CalendarDate d = Maths::DateOfSeconds(g_Career.live.MissionDate());
    const TextRef day = t.NumberText(d.day, 2, kStyleOrdinal);
    const TextRef month = t.ListText(kMonthList, d.month);
    // The year is printed as d.year + 1901 in four digits: d.year 16 prints 1917.
    const TextRef year = t.NumberText(d.year + 1901, 4, kStyleBlank);
    VirtualPoint end{0, 0};
    t.Print(end, *w, {e->x, e->y}, {e->w, e->h}, kRightAligned, t.Snip3(kDateText, day, month, year));
    return 0;
}

int32_t DrawMissionTime(Sheet* sheet, UiElement* e) {
    Window* w = WindowOf(sheet);
    // The time comes from the mission entry, not from the career, so without a current mission
    // nothing is drawn.
    const MissionEntry* mission = g_Career.live.CurrentMission();
    if (w == nullptr || g_TextManager == nullptr || mission == nullptr) return 0;
    TextManager& t = *g_TextManager;
    const ClockTime c = Maths::HoursMinutes(mission->time);
    // Zero-filled to two digits: 9:05 prints as 09 and 05.
    const TextRef hours = t.NumberText(c.hours, 2, kStyleZeroFill);
    const TextRef minutes = t.NumberText(c.minutes, 2, kStyleZeroFill);
    VirtualPoint end{0, 0};
    t.Print(end, *w, {e->x, e->y}, {e->w, e->h}, kRightAligned, t.Snip2(kTimeText, hours, minutes));
    return 0;
}

// --- Event flags and icons -------------------------------------------------------------------

bool NextEventFlag(uint8_t& index) {
    const int found = NextEventFlag(g_Career.live, index);
    // A negative result from the career's search means no such flag, and the index is left
    // untouched.
    if (found < 0) return false;
    index = static_cast<uint8_t>(found);
    return true;
}

bool PreviousEventFlag(uint8_t& index) {
    const int found = PreviousEventFlag(g_Career.live, index);
    if (found < 0) return false;
    index = static_cast<uint8_t>(found);
    return true;
}

uint16_t IconForBand(uint16_t bandStart) {
    // A linear search over the 17 bands.
    for (const BandIcon& b : kBandIcons)
        if (b.band == bandStart) return b.icon;
    return kNoIcon;
}

// --- News items --------------------------------------------------------------------------------

namespace {
// A plain number with a minimum width of 1.
TextRef Number(TextManager& t, int32_t n) { return t.NumberText(n, 1, kStyleBlank); }

// The kills of the pilot in the player's roster slot.
int16_t PlayerKills(CareerRecord& c) { return c.Roster(c.PlayerSlot()).KillCount(); }

// Kind 11: how near the campaign's end finds the player.
TextRef NearEndNews(TextManager& t, CareerRecord& c) {
    const int16_t k = PlayerKills(c);
    switch (g_GameMode) {
    // Mode 0 fills its text with the target then the kills, while mode 1 fills it with the kills
    // then the target. Each mode's line matches that order.
    case 0: return k >= kNearEndKills[0] ? t.Snip0(kNearEndMet[0]) : t.Snip2(kNearEndShort[0], Number(t, kNearEndKills[0]), Number(t, k));
    case 1: return k >= kNearEndKills[1] ? t.Snip0(kNearEndMet[1]) : t.Snip2(kNearEndShort[1], Number(t, k), Number(t, kNearEndKills[1]));
    case 2:
        // Both comparisons are strict: a score of exactly 27000 gives the poor text.
        if (c.Score() > kScoreBest) return t.Snip0(kScoreBestText);
        return t.Snip0(c.Score() > kScoreGood ? kScoreGoodText : kScorePoorText);
    default: return kNoText;
    }
}

// Kind 12: the kills the offensive asks of the player by the day of May.
TextRef OffensiveNews(TextManager& t, CareerRecord& c) {
    const MissionEntry* m = c.CurrentMission();
    if (m == nullptr) return kNoText;
    // d counts whole days since kOffensiveStart, by integer division.
    const int32_t d = wrap::Div32(wrap::Sub32(m->date, kOffensiveStart), kSecondsPerDay);
    // target = (31 − d) × 37 / 31 + 15. Day 0 gives 52, day 31 gives 15, and day 10 gives 777 / 31
    // = 25, so 40.
    const int32_t target = wrap::Add32(wrap::Div32(wrap::Mul32(wrap::Sub32(kOffensiveDays, d), kOffensiveSpan), kOffensiveDays),
                                       kOffensiveFloor);
    const int32_t k = PlayerKills(c);
    TextRef text = kOffensiveShort;
    if (k >= target) text = kOffensiveMet;
    else if (k >= wrap::Div32(wrap::Mul32(3, target), 4)) text = kOffensiveNear;
    return t.Snip1(text, Number(t, d));
}

TextRef NewsItemText(TextManager& t, uint8_t kind) {
    CareerRecord& c = g_Career.live;
    // Checked first, so an out-of-range kind never indexes g_NewsKinds and a kind without a text
    // returns kNoText.
    if (!HasNewsItem(kind)) return kNoText;
    const NewsKind& n = g_NewsKinds[kind];
    switch (n.how) {
    case NewsText::Plain: return t.Snip0(n.text);
    // The career stores a text reference; it is inserted into the kind's text.
    case NewsText::Returned: return t.Snip1(n.text, t.Snip0(static_cast<TextRef>(c.LastReturnedId())));
    case NewsText::Changed: return t.Snip1(n.text, t.Snip0(static_cast<TextRef>(c.ChangedPilotId())));
    case NewsText::Fallen: return t.Snip1(n.text, t.Snip0(static_cast<TextRef>(c.FallenLeaderId())));
    // The mission's notice is its orders, which the squadron's page shows
    // in its briefing: the news page says that they have come.
    case NewsText::Notice: {
        const MissionEntry* m = c.CurrentMission();
        return m != nullptr && m->title != 0 ? t.Snip0(kNewOrdersText) : kNoText;
    }
    // Picks the entry of the kind's list at the career's rank index.
    case NewsText::RankList: return t.ListText(n.text, RankIndex(c.Rank()));
    case NewsText::NearEnd: return NearEndNews(t, c);
    case NewsText::Offensive: return OffensiveNews(t, c);
    case NewsText::None: return kNoText;
    }
    // Reached only for a value outside the NewsText cases.
    return kNoText;
}
}  // namespace

bool HasNewsItem(int kind) {
    // The range check comes before g_NewsKinds is indexed.
    if (kind < 0 || kind >= kNewsKinds) return false;
    const MissionEntry* m = g_Career.live.CurrentMission();
    switch (g_NewsKinds[kind].how) {
    case NewsText::None: return false;
    case NewsText::Notice: return m != nullptr && m->title != 0;
    // Only modes up to 2 have a near-end line; NearEndNews has texts for modes 0-2.
    case NewsText::NearEnd: return g_GameMode <= 2;
    case NewsText::Offensive: return m != nullptr;
    default: return true;
    }
}

void DrawNewsItem(Sheet* sheet, UiElement*, int kind, int32_t x, int32_t y, int32_t width, int32_t height) {
    Window* w = WindowOf(sheet);
    if (w == nullptr || g_TextManager == nullptr) return;
    TextManager& t = *g_TextManager;
    // A kind without a text (one a saved game may hold) prints nothing.
    const TextRef text = NewsItemText(t, static_cast<uint8_t>(kind));
    if (text == kNoText) return;
    VirtualPoint end{0, 0};
    t.Print(end, *w, {x, y}, {width, height}, kNewsStyle, text);
}
