// The end of a flight: a table of flights as they leave the career record
// and the globals (game mode, mission type, end reason, second end code,
// flags, tallies, aircraft) against the flags, the aircraft count and the
// screen that follows; the grading ratio's bands; the real screens of each
// case; and the result-reset sheet with its continue.
#include "screens/flight/endflt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "movecode/flightmd.h"
#include "screens/mplayer/mplayer.h"
#include "screens/reports/c_report.h"
#include "screens/reports/carevent.h"
#include "screens/reports/evlog.h"
#include "screens/reports/rframes.h"
#include "screens/shell/shell.h"
#include "screens/shell/title.h"
#include "support/golden.h"
#include "support/shell.h"

namespace endflt_test {

using testsheets::LogSheet;
using testshell::ShellTest;

const std::string kFolder = BRV_SOURCE_DIR "/tests/screens/golden";
constexpr char kSums[] = "endflt.txt";

// A one-entry mission table whose entry carries the mission type.
MissionEntry g_entries[1];
const MissionEntry* g_mode0[kMode0Pointers];
const MissionEntry* g_mode1[kMode1Pointers];
const MissionEntry* g_mode2[kMode2Pointers];
const MissionEntry* g_mode3[kMode3Pointers];
const MissionTableSet kTyped = {g_entries, 1, {g_mode0, g_mode1, g_mode2, g_mode3},
                                {kMode0Pointers, kMode1Pointers, kMode2Pointers, kMode3Pointers}};

// Screens that only say which entry built them.
Sheet* TitleEntry() { return new LogSheet("title"); }
Sheet* ReportEntry() { return new LogSheet("report"); }
Sheet* EventEntry() { return new LogSheet("event"); }
Sheet* LobbyEntry() { return new LogSheet("lobby"); }

class EndOfFlightTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::memcpy(savedRoots, g_NextRoots, sizeof savedRoots);
        savedFlow = g_CampaignFlow;
        g_CampaignFlow = nullptr;
        savedReason = GetGlobal(kGlobalFlightEndReason);
        savedCode = GetGlobal(kGlobalSecondEndCode);
    }
    void TearDown() override {
        ClearTree();
        g_BattleField.FreeFlightLog();
        InstallMissionTables(nullptr);
        std::memcpy(g_NextRoots, savedRoots, sizeof savedRoots);
        g_CampaignFlow = savedFlow;
        SetGlobal(kGlobalFlightEndReason, savedReason);
        SetGlobal(kGlobalSecondEndCode, savedCode);
        ShellTest::TearDown();
    }
    static CareerRecord& c() { return g_Career.live; }

    // The current mission of the given type; none for type 0.
    static void Mission(uint16_t type) {
        if (type == 0) {
            c().SetCurrentMission(nullptr);
            return;
        }
        g_entries[0] = MissionEntry{};
        g_entries[0].description = type;
        g_entries[0].starts.count = 1;
        for (auto* table : {std::begin(g_mode0), std::begin(g_mode1), std::begin(g_mode2), std::begin(g_mode3)})
            table[0] = &g_entries[0];
        InstallMissionTables(&kTyped);
        c().SetCurrentMission(&g_entries[0]);
    }
    static uint64_t Flags() {
        uint64_t bits = 0;
        for (int i = 0; i < kResultFlagBytes; ++i) bits |= uint64_t{c().Data()[career::kResultFlags + i]} << (8 * i);
        return bits;
    }
    static void SetFlags(uint64_t bits) {
        for (int i = 0; i < kResultFlagBytes; ++i) c().Data()[career::kResultFlags + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    static uint64_t Bits(const std::vector<int>& flags) {
        uint64_t bits = 0;
        for (int f : flags) bits |= uint64_t{1} << f;
        return bits;
    }

    SheetFactory savedRoots[kNextRoots] = {};
    void (*savedFlow)(CombatReportSheet*) = nullptr;
    int32_t savedReason = 0, savedCode = 0;
};

// One flight as it ends: what the flight left, and what the end of the
// flight makes of it.
struct FlightCase {
    const char* name;
    int mode;
    uint16_t type;           // 0: no current mission
    int32_t reason, code;
    std::vector<int> before;
    int32_t count, sum;
    int32_t available;
    std::vector<int> after;  // every flag set afterwards
    int32_t availableAfter;
    const char* next;
};

TEST_F(EndOfFlightTest, GradesByModeTypeAndReason) {
    const FlightCase cases[] = {
        // Campaign rule 1: only 1 and 43 remain, whatever was set (also
        // beyond the named flags), and nothing else is graded.
        {"destroyed", 0, 1297, 6, 3, {0, 3, 7, 27, 52, 60}, 1, 500, 10, {1, 43}, 10, "report"},
        {"destroyed on a graded type", 2, 1509, 6, 0, {}, 0, 0, 5, {1, 43}, 5, "report"},
        // Rule 2 alone.
        {"reason 2", 0, 0, 2, 0, {}, 0, 0, 10, {27}, 10, "report"},
        {"reason 3", 1, 0, 3, 0, {}, 0, 0, 10, {29}, 10, "report"},
        {"reason 4", 3, 0, 4, 0, {}, 0, 0, 10, {28}, 10, "report"},
        {"reason 14", 0, 0, 14, 0, {}, 0, 0, 10, {37}, 10, "report"},
        {"reason 15 loses two", 0, 0, 15, 0, {}, 0, 0, 10, {36}, 8, "report"},
        {"reason 15 on one aircraft", 0, 0, 15, 0, {}, 0, 0, 1, {36}, 0, "report"},
        {"reason 15 on none", 0, 0, 15, 0, {}, 0, 0, 0, {36}, 0, "report"},
        {"no mission, no reason", 0, 0, 0, 14, {}, 0, 0, 10, {}, 10, "report"},
        {"evaluation's flags stay", 0, 0, 7, 0, {3, 16, 55}, 0, 0, 10, {3, 16, 55}, 10, "report"},
        // Rule 3: type 1297 only for reasons 0, 10 and 11.
        {"1297 reason 15 loses once", 0, 1297, 15, 0, {}, 0, 0, 10, {36}, 8, "report"},
        {"1297 reason 0 code 14", 0, 1297, 0, 14, {}, 0, 0, 10, {37}, 10, "report"},
        {"1297 reason 0 other code", 0, 1297, 0, 3, {}, 0, 0, 10, {36}, 8, "report"},
        {"1297 reason 10", 0, 1297, 10, 0, {}, 0, 0, 10, {36}, 8, "report"},
        {"1297 reason 11 code 14", 1, 1297, 11, 14, {}, 0, 0, 10, {37}, 10, "report"},
        {"1297 reason 2", 0, 1297, 2, 14, {}, 0, 0, 10, {27}, 10, "report"},
        {"1297 on one aircraft", 0, 1297, 0, 0, {}, 0, 0, 1, {36}, 0, "report"},
        // Rule 4.
        {"12051 code 14", 0, 12051, 0, 14, {}, 0, 0, 10, {39}, 10, "report"},
        {"12051 other code", 0, 12051, 11, 1, {}, 0, 0, 10, {38}, 8, "report"},
        {"12051 reason 7", 0, 12051, 7, 1, {}, 0, 0, 10, {}, 10, "report"},
        // Rule 5.
        {"1513 clean", 0, 1513, 0, 0, {}, 0, 0, 10, {30}, 10, "report"},
        {"1513 reason 2", 0, 1513, 2, 0, {}, 0, 0, 10, {27}, 10, "report"},
        // Rule 6: the ratio rule unless a raid flag is set.
        {"1512 clean", 0, 1512, 0, 0, {}, 4, 1000, 10, {31}, 10, "report"},
        {"1512 ratio", 0, 1512, 1, 0, {}, 2, 100, 10, {24}, 10, "report"},
        {"1512 raid engaged", 0, 1512, 1, 0, {51}, 2, 100, 10, {51}, 10, "report"},
        {"1512 raid loss", 0, 1512, 0, 0, {52}, 2, 100, 10, {52}, 10, "report"},
        {"1512 reason 4", 0, 1512, 4, 0, {}, 1, 200, 10, {28, 26}, 10, "report"},
        // Rule 7.
        {"1509 clean", 0, 1509, 0, 0, {}, 0, 0, 10, {30}, 10, "report"},
        {"1509 reason 10", 0, 1509, 10, 0, {}, 0, 0, 10, {21}, 10, "report"},
        {"1509 reason 11", 0, 1509, 11, 0, {}, 0, 0, 10, {22}, 10, "report"},
        {"1509 reason 7", 0, 1509, 7, 0, {}, 0, 0, 10, {19}, 10, "report"},
        {"1509 reason 4", 0, 1509, 4, 0, {}, 0, 0, 10, {19, 28}, 10, "report"},
        // A mode byte no screen sets takes the campaign rules.
        {"mode 9", 9, 1297, 15, 0, {}, 0, 0, 10, {36}, 8, "report"},
        // Quick missions.
        {"quick killed", 5, 604, 6, 0, {1}, 1, 200, 10, {1}, 10, "report"},
        {"quick killed on 602", 5, 602, 0, 0, {1, 3}, 0, 0, 10, {1, 3}, 10, "report"},
        {"quick 604 clean", 5, 604, 0, 0, {}, 1, 200, 10, {31}, 10, "event"},
        {"quick 604 quotient 31", 5, 604, 1, 0, {}, 1, 31, 10, {23}, 10, "event"},
        {"quick 604 quotient 32", 5, 604, 1, 0, {}, 1, 32, 10, {24}, 10, "event"},
        {"quick 604 quotient 58", 5, 604, 2, 0, {}, 2, 117, 10, {24}, 10, "event"},
        {"quick 604 quotient 59", 5, 604, 1, 0, {}, 1, 59, 10, {25}, 10, "event"},
        {"quick 604 quotient 117", 5, 604, 1, 0, {}, 3, 353, 10, {25}, 10, "event"},
        {"quick 604 quotient 118", 5, 604, 1, 0, {}, 1, 118, 10, {26}, 10, "event"},
        {"quick 604 no scored event", 5, 604, 1, 0, {}, 0, 500, 10, {24}, 10, "event"},
        {"quick 604 reason 15 keeps aircraft", 5, 604, 15, 0, {}, 1, 1, 10, {23}, 10, "event"},
        {"quick 602 clean", 5, 602, 0, 0, {}, 0, 0, 10, {30}, 10, "event"},
        {"quick 602 reason 10", 5, 602, 10, 0, {}, 0, 0, 10, {21}, 10, "event"},
        {"quick 602 reason 11", 5, 602, 11, 0, {}, 0, 0, 10, {22}, 10, "event"},
        {"quick 602 reason 6 unflagged", 5, 602, 6, 0, {}, 0, 0, 10, {19}, 10, "event"},
        {"quick other type", 5, 606, 2, 0, {}, 0, 0, 10, {}, 10, "report"},
        {"quick without a mission", 5, 0, 0, 0, {}, 0, 0, 10, {}, 10, "report"},
        // The demonstration and the multiplayer game grade nothing.
        {"demonstration", 4, 1297, 6, 0, {3}, 0, 0, 10, {3}, 10, "title"},
        {"multiplayer", 6, 1297, 15, 0, {}, 0, 0, 10, {}, 10, "lobby"},
        {"multiplayer destroyed", 6, 604, 6, 0, {0}, 1, 1, 10, {0}, 10, "lobby"},
    };
    g_NextRoots[0] = TitleEntry;
    g_NextRoots[1] = ReportEntry;
    g_NextRoots[2] = EventEntry;
    g_NextRoots[3] = LobbyEntry;
    for (const FlightCase& k : cases) {
        SCOPED_TRACE(k.name);
        Career(k.mode <= 3 ? k.mode : 0);
        g_GameMode = static_cast<uint8_t>(k.mode);
        Mission(k.type);
        SetGlobal(kGlobalFlightEndReason, k.reason);
        SetGlobal(kGlobalSecondEndCode, k.code);
        SetFlags(Bits(k.before));
        c().SetI32(career::kMissionTallies, k.count);
        c().SetI32(career::kMissionTallies + 4, k.sum);
        c().FlightPlan().SetAvailable(k.available);
        Sheet* next = EndOfFlight();
        auto* log = dynamic_cast<LogSheet*>(next);
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->name, k.next);
        delete next;
        EXPECT_EQ(Flags(), Bits(k.after)) << std::hex << Flags();
        EXPECT_EQ(c().FlightPlan().Available(), k.availableAfter);
        EXPECT_EQ(c().MissionTally(0), k.count);
        EXPECT_EQ(c().MissionTally(1), k.sum);
    }
}

// The ratio at the ends of 32 bits: no wrap, no trap, no sanitizer report.
TEST_F(EndOfFlightTest, TheGradingRatioAtTheEdges) {
    struct Case {
        int32_t count, sum;
        ResultFlag band;
    };
    const Case cases[] = {
        {0, 0, ResultFlag::RatioBand2},          {0, INT32_MIN, ResultFlag::RatioBand2},
        {1, INT32_MAX, ResultFlag::RatioBand4},  {-1, INT32_MIN, ResultFlag::RatioBand4},
        {1, -1, ResultFlag::RatioBand1},         {1, INT32_MIN, ResultFlag::RatioBand1},
        {-2, 100, ResultFlag::RatioBand1},       {-1, -31, ResultFlag::RatioBand1},
        {-1, -32, ResultFlag::RatioBand2},       {4, 127, ResultFlag::RatioBand1},
        {1, 8388608, ResultFlag::RatioBand4},       {2, 64, ResultFlag::RatioBand2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.count) + " " + std::to_string(k.sum));
        EXPECT_EQ(GradingBand(k.count, k.sum), static_cast<int>(k.band));
    }
}

// An empty entry grades as usual and builds nothing, so the run ends.
TEST_F(EndOfFlightTest, AnEmptyEntryGradesAndEndsTheRun) {
    Career(0);
    Mission(1509);
    SetGlobal(kGlobalFlightEndReason, 10);
    ClearResultFlags(c());
    g_NextRoots[static_cast<int>(NextRoot::CombatReport)] = nullptr;
    Start(EndOfFlight);
    EXPECT_EQ(TopSheet, nullptr);
    EXPECT_TRUE(TestResultFlag(c(), ResultFlag::GradeEndTen));
    EXPECT_FALSE(RunFrames(1));
}

// Each case's own screen becomes the root.
TEST_F(EndOfFlightTest, EachCaseOpensItsScreen) {
    struct Case {
        const char* name;
        int mode;
        uint16_t type;
        std::vector<int> flags;
        bool (*is)(Sheet*);
    };
    const Case cases[] = {
        {"demonstration", 4, 0, {}, [](Sheet* s) { return dynamic_cast<TitleSheet*>(s) != nullptr; }},
        {"campaign", 0, 1509, {}, [](Sheet* s) { return dynamic_cast<CombatReportSheet*>(s) != nullptr; }},
        {"quick killed", 5, 604, {1}, [](Sheet* s) { return dynamic_cast<CombatReportSheet*>(s) != nullptr; }},
        {"quick graded", 5, 604, {}, [](Sheet* s) { return dynamic_cast<CareerEventSheet*>(s) != nullptr; }},
        {"multiplayer", 6, 0, {}, [](Sheet* s) { return dynamic_cast<MultiplayerSheet*>(s) != nullptr; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearTree();
        Career(k.mode <= 3 ? k.mode : 0);
        g_GameMode = static_cast<uint8_t>(k.mode);
        Mission(k.type);
        SetGlobal(kGlobalFlightEndReason, 0);
        ClearCareerFlags(c());
        for (int f : k.flags) SetResultFlag(c(), f);
        CopyRoster(c().Data() + career::kWorkingRoster, c().Data() + career::kRoster);
        Start(EndOfFlight);
        ASSERT_NE(TopSheet, nullptr);
        EXPECT_TRUE(k.is(TopSheet));
        RunFrames(3);
    }
}

// --- What the screens after a flight say of its end ----------------------------------------

// Every mission type the demo's quick missions and campaigns fly, against
// each end its battlefields can reach: the simulation's own log of the end
// (by level), what the evaluation left, and what the screen after the
// flight then says. A graded quick mission's career event sheet prints its
// grade and the log's last word on the end; the combat report prints the
// log (here without its times), and after it a campaign's career ends on
// the mission outcome or, in game mode 2, the career event sheet grades.
class EndToldTest : public EndOfFlightTest {
protected:
    static constexpr uint16_t kHomeName = 0x2D04;   // the home field's name
    // The log the flight left: the squadron's line (its field named, as
    // for a take-off), then the player's events, oldest first.
    static void Logged(const std::vector<uint8_t>& levels) {
        g_BattleField.FreeFlightLog();
        g_FrameTimer.totalTicks = 6 * 3600 * 100;
        g_BattleField.LogPlayerEvent(FlightLogEntry::kPlayerSquadron);
        g_BattleField.flightLog->firstText = kHomeName;
        for (uint8_t level : levels) {
            g_FrameTimer.totalTicks += 60 * 100;
            g_BattleField.LogPlayerEvent(level);
        }
        g_FrameTimer.totalTicks += 5 * 100;
    }
    std::vector<std::string> Drawn(Sheet* panel) {
        Sheet* owner = new Sheet;
        AttachSheet(nullptr, owner, screen);
        AttachSheet(owner, panel, screen);
        printed.texts.clear();
        for (UiElement* e = panel->drawnList; e != nullptr; e = e->firstLink) e->Draw(panel, e);
        std::vector<std::string> said;
        for (const std::string& s : printed.Strings())
            if (s.size() != 5 || s[2] != ':') said.push_back(s);   // not a time of day
        ClearTree();
        return said;
    }
};

TEST_F(EndToldTest, EveryDemoEndReadsAsItHappened) {
    constexpr uint8_t kCrash = 11, kLeft = 12, kHard = 13, kAway = 14, kHome = 15, kDown = 16;
    const std::string kTookOff = "Took off from the aerodrome at Bellecourt.";
    const std::string kDone = "The flight's work was done, and it came home.";
    const std::string kUndone = "The flight came home with its work undone.";
    // The grade of that end: its own words, not the log's line again.
    const std::string kUndoneGrade = "Poor marks: the flight came home with its work undone.";
    const std::string kKilled = "You were killed.";
    struct Case {
        const char* name;
        int mode;
        uint16_t type;
        int32_t reason, code;
        std::vector<uint8_t> logged;
        std::vector<int> evaluation;   // flags the evaluation left
        int32_t count, sum;            // the mission tallies
        bool flew;
        const char* next;
        std::vector<std::string> said;
        int32_t aircraftLost;
    };
    const Case cases[] = {
        // The dawn patrols (quick 0 and 8): the end-reason grade.
        {"602 patrol over, home", 5, 602, 11, 0, {}, {}, 0, 0, true, "event",
         {"Full marks: you brought your aircraft home.", kDone}, 0},
        // Home with the patrol's work undone: the grade already says so.
        {"602 home, work undone", 5, 602, 2, 0, {kHome}, {}, 0, 0, true, "event", {kUndoneGrade}, 0},
        {"602 landed at home", 5, 602, 11, 0, {kHome}, {}, 0, 0, true, "event",
         {"Full marks: you brought your aircraft home.", "Our aircraft landed at the aerodrome."}, 0},
        {"602 landed away", 5, 602, 10, 0, {kAway}, {}, 0, 0, true, "event",
         {"Fair marks: you came down away from the aerodrome.", "Our aircraft landed away from the aerodrome."}, 0},
        {"602 hard landing", 5, 602, 7, 0, {kHard}, {3}, 0, 0, true, "event",
         {"Poor marks: your aircraft was wrecked.", "Our aircraft made a hard landing."}, 0},
        {"602 tipped over", 5, 602, 6, 0, {kCrash}, {3}, 0, 0, true, "event",
         {"Poor marks: your aircraft was wrecked.", "Our aircraft crashed.", kKilled}, 0},
        {"602 left", 5, 602, 0, 0, {kLeft}, {}, 0, 0, true, "event", {"You left the flight before its end."}, 0},
        {"602 left on the ground", 5, 602, 0, 0, {kLeft}, {}, 0, 0, false, "event",
         {"You left the flight before its end."}, 0},
        {"602 brought down", 5, 602, 6, 0, {kDown}, {1}, 0, 0, true, "report",
         {kTookOff, "Our aircraft was brought down.", kKilled}, 0},
        // The escorts (quick 1 and 9): the losses on our side.
        {"604 escort over our lines, home", 5, 604, 11, 0, {}, {}, 1, 0, true, "event",
         {"Losses on our side were light.\\nLoss rating:\\t 0\\nHeadquarters had allowed for 100.", kDone}, 0},
        {"604 escort lost, home", 5, 604, 2, 0, {}, {}, 1, 192, true, "event",
         {"Losses on our side were heavy.\\nLoss rating:\\t491\\nHeadquarters had allowed for 100.", kUndone}, 0},
        {"604 landed away", 5, 604, 10, 0, {kAway}, {}, 1, 96, true, "event",
         {"Losses on our side were high.\\nLoss rating:\\t245\\nHeadquarters had allowed for 100.",
          "Our aircraft landed away from the aerodrome."}, 0},
        {"604 left", 5, 604, 0, 0, {kLeft}, {}, 1, 48, true, "event",
         {"You left the flight before its end.\\nLoss rating:\\t122\\nHeadquarters had allowed for 100."}, 0},
        {"604 crashed", 5, 604, 6, 0, {kCrash}, {1}, 1, 0, true, "report", {kTookOff, "Our aircraft crashed.", kKilled},
         0},
        // The other quick missions: the combat report's log.
        {"610 targets hit, home", 5, 610, 11, 0, {}, {}, 0, 0, true, "report", {kTookOff, kDone}, 0},
        {"616 bombers lost, home", 5, 616, 2, 0, {}, {}, 0, 0, true, "report", {kTookOff, kUndone}, 0},
        {"612 landed at home", 5, 612, 11, 0, {kHome}, {}, 0, 0, true, "report",
         {kTookOff, "Our aircraft landed at the aerodrome."}, 0},
        {"608 left on the ground", 5, 608, 0, 0, {kLeft}, {}, 0, 0, false, "report",
         {"The flight was left before its end."}, 0},
        // The first campaign's patrols and escorts, and its ground attacks.
        {"first mission, patrol over, home", 0, 0x2706, 11, 14, {}, {}, 0, 0, true, "report", {kTookOff, kDone}, 0},
        {"patrol, brought down", 0, 12032, 6, 0, {kDown}, {}, 0, 0, true, "report",
         {kTookOff, "Our aircraft was brought down.", kKilled, "Your aircraft came down, and you were killed."}, 0},
        {"escort lost, home", 0, 12035, 2, 0, {}, {}, 0, 0, true, "report", {kTookOff, kUndone}, 0},
        {"ground attack, landed away", 0, 12036, 10, 0, {kAway}, {}, 0, 0, true, "report",
         {kTookOff, "Our aircraft landed away from the aerodrome."}, 0},
        {"airfield attack, crashed", 0, 12039, 6, 0, {kCrash}, {}, 0, 0, true, "report",
         {kTookOff, "Our aircraft crashed.", kKilled, "Your aircraft came down, and you were killed."}, 0},
        {"escort raid, home", 0, 1512, 11, 14, {}, {}, 1, 16, true, "report", {kTookOff, kDone}, 0},
        {"reconnaissance patrol flown", 0, 1297, 11, 14, {}, {}, 0, 0, true, "report", {kTookOff, kDone}, 0},
        {"reconnaissance patrol landed early", 0, 1297, 11, 0, {kHome}, {}, 0, 0, true, "report",
         {kTookOff, "Our aircraft landed at the aerodrome."}, 2},
        {"special mission, targets hit", 0, 12051, 11, 14, {}, {}, 0, 0, true, "report", {kTookOff, kDone}, 0},
        {"special mission left", 0, 12051, 0, 0, {kLeft}, {}, 0, 0, true, "report",
         {kTookOff, "The flight was left before its end."}, 2},
        // Game mode 2 grades its patrol and tells its escort's loss.
        {"training patrol over, home", 2, 1509, 11, 14, {}, {}, 0, 0, true, "report",
         {kTookOff, kDone, "Full marks: you brought your aircraft home."}, 0},
        {"training patrol, hard landing", 2, 1509, 7, 0, {kHard}, {}, 0, 0, true, "report",
         {kTookOff, "Our aircraft made a hard landing.", "Poor marks: your aircraft was wrecked."}, 0},
        {"training patrol, hard landing, wounded", 2, 1509, 7, 0, {kHard}, {3}, 0, 0, true, "report",
         {kTookOff, "Our aircraft made a hard landing.", "You were wounded and spent some days in hospital."}, 0},
        {"training patrol landed away", 2, 1509, 10, 0, {kAway}, {}, 0, 0, true, "report",
         {kTookOff, "Our aircraft landed away from the aerodrome.",
          "Fair marks: you came down away from the aerodrome."}, 0},
        {"training escort lost", 2, 12035, 2, 0, {}, {}, 0, 0, true, "report", {kTookOff, kUndone, kUndoneGrade}, 0},
    };
    g_NextRoots[0] = TitleEntry;
    g_NextRoots[1] = ReportEntry;
    g_NextRoots[2] = EventEntry;
    g_NextRoots[3] = LobbyEntry;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Career(k.mode <= 3 ? k.mode : 0);
        g_GameMode = static_cast<uint8_t>(k.mode);
        Mission(k.type);
        SetGlobal(kGlobalFlightEndReason, k.reason);
        SetGlobal(kGlobalSecondEndCode, k.code);
        ClearCareerFlags(c());
        for (int f : k.evaluation) SetResultFlag(c(), f);
        c().SetI32(career::kMissionTallies, k.count);
        c().SetI32(career::kMissionTallies + 4, k.sum);
        c().FlightPlan().SetAvailable(10);
        Logged(k.logged);
        g_FlightModel.leftGround = k.flew;
        // No route is noted from another test's flight: with no player's
        // aircraft the route led home, as each case's end has it.
        g_FlightModel.ClearPlayer();
        NoteTheRouteAtTheEnd();
        Sheet* next = EndOfFlight();
        auto* log = dynamic_cast<LogSheet*>(next);
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->name, k.next);
        delete next;
        EXPECT_EQ(c().FlightPlan().Available(), 10 - k.aircraftLost);
        std::vector<std::string> said;
        CareerEventChoice choice{};
        if (std::string(k.next) == "event") {
            ASSERT_TRUE(ChooseCareerEvent(c(), k.mode, choice));
            c().SetU16(career::kNewsText, choice.text);
            said = Drawn(NewCareerNewsPanel());
        } else {
            said = Drawn(NewEventLogPanel());
            said.erase(said.begin());   // the heading
            if (TestResultFlag(c(), ResultFlag::CareerOver)) {
                const std::vector<std::string> outcome = Drawn(NewMissionOutcomePanel());
                ASSERT_EQ(outcome.size(), 3u);
                said.push_back(outcome[1]);
            } else if (k.mode == 2 && ChooseCareerEvent(c(), k.mode, choice)) {
                c().SetU16(career::kNewsText, choice.text);
                const std::vector<std::string> news = Drawn(NewCareerNewsPanel());
                said.insert(said.end(), news.begin(), news.end());
            }
        }
        EXPECT_EQ(said, k.said);
    }
    g_FlightModel.leftGround = false;
}

// The combat report says what the player's bombs did: how many were
// dropped and how many hit something, or that none did.
TEST_F(EndToldTest, TheReportSaysWhatTheBombsDid) {
    struct Case {
        int32_t dropped, hit;
        const char* line;
    };
    const Case cases[] = {{4, 0, "Our bombs: 4 dropped, none hit anything."}, {4, 2, "Our bombs: 4 dropped, 2 hit."}};
    g_NextRoots[1] = ReportEntry;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        Career(0);
        g_GameMode = 5;
        Mission(610);
        SetGlobal(kGlobalFlightEndReason, 11);
        SetGlobal(kGlobalSecondEndCode, 0);
        ClearCareerFlags(c());
        Logged({});
        g_FrameTimer.totalTicks += 60 * 100;
        for (int32_t n = 0; n < k.dropped; ++n) g_BattleField.LogPlayerBombs(1, 0);
        for (int32_t n = 0; n < k.hit; ++n) g_BattleField.LogPlayerBombs(0, 1);
        g_FrameTimer.totalTicks += 60 * 100;
        g_FlightModel.leftGround = true;
        delete EndOfFlight();
        std::vector<std::string> said = Drawn(NewEventLogPanel());
        said.erase(said.begin());   // the heading
        EXPECT_EQ(said.size(), 3u);
        EXPECT_NE(std::find(said.begin(), said.end(), k.line), said.end());
    }
    g_FlightModel.leftGround = false;
}

// A flight left on the ground (the squadron's line hidden) still says whose
// the other aircraft in the air are and of what type: two groups of the
// enemy's, never "Other aircraft in the air" twice with two numbers.
TEST_F(EndToldTest, AFlightLeftOnTheGroundSaysWhoseTheAircraftInTheAirAre) {
    constexpr TextRef kNieuport = 0x04E2, kCamel = 0x04E3;   // the two types' names
    g_NextRoots[1] = ReportEntry;
    Career(0);
    g_GameMode = 5;
    Mission(610);
    SetGlobal(kGlobalFlightEndReason, 0);
    SetGlobal(kGlobalSecondEndCode, 0);
    ClearCareerFlags(c());
    Logged({});
    g_BattleField.flightLog->kind = 1;   // the squadron's side
    for (const auto& [type, count] : {std::pair{kNieuport, 2}, std::pair{kCamel, 4}}) {
        g_FrameTimer.totalTicks += 100;
        g_BattleField.LogPlayerEvent(1);
        g_BattleField.flightLog->kind = 2;
        g_BattleField.flightLog->typeText = type;
        g_BattleField.flightLog->aircraft = static_cast<uint8_t>(count);
    }
    g_FrameTimer.totalTicks += 5 * 100;
    g_BattleField.LogPlayerEvent(FlightLogEntry::kLeftEarly);
    g_FlightModel.leftGround = false;
    delete EndOfFlight();
    std::vector<std::string> said = Drawn(NewEventLogPanel());
    said.erase(said.begin());   // the heading
    EXPECT_EQ(said, (std::vector<std::string>{"Nieuport 17: 2 of the enemy's, unseen.",
                                              "Sopwith Camel: 4 of the enemy's, unseen.",
                                              "The flight was left before its end."}));
}

// --- The result-reset sheet ----------------------------------------------------------------

class ResultResetTest : public EndOfFlightTest {
protected:
    // A career after some flying: the working roster apart from the
    // squadron's, flags of both sets, a score.
    static void Between(uint16_t score) {
        Career(0, 1);
        CopyRoster(c().Data() + career::kWorkingRoster, c().Data() + career::kRoster);
        c().WorkingRoster(3).SetKillCount(44);
        c().WorkingRoster(5).SetDays(-1);
        for (int f : {1, 3, 43, 55}) SetResultFlag(c(), f);
        for (int f : {2, 5, 29}) SetEventFlag(c(), f);
        c().SetU16(career::kScore, score);
    }
    static bool RostersEqual() {
        return std::memcmp(c().Data() + career::kWorkingRoster, c().Data() + career::kRoster,
                           kRosterSlots * kPilotBytes) == 0;
    }
    static bool FlagsClear() {
        for (int i = 0; i < kResultFlagBytes; ++i)
            if (c().Data()[career::kResultFlags + i] != 0) return false;
        for (int i = 0; i < kEventFlagBytes; ++i)
            if (c().Data()[career::kEventFlags + i] != 0) return false;
        return true;
    }
    static uint32_t PixelAt(int x, int y) { return platform::TheVideoCard().ScanOut().Rgb(x, y); }
    // The log an earlier flight left: one event of the player's flight.
    static constexpr uint16_t kLoggedText = 0x1A61;
    static void LogFlight() {
        g_BattleField.FreeFlightLog();
        g_BattleField.flightLog = new FlightLogEntry{nullptr, 100, 0, FlightLogEntry::kPlayerSquadron, 3, 1, 0, 1,
                                                    0, 0, kLoggedText, 0, {0, 0}};
    }
};

// The sheet says what it does and changes nothing while it stands; its
// way on (the hot spot, with the first focus) copies the squadron roster
// into the working roster, clears the last flight's flags, lets its log go
// and adds the bonus below the 16-bit limit, then the combat report follows.
TEST_F(ResultResetTest, SkipResetsTheFlightAndAddsTheBonus) {
    struct Case {
        uint16_t before, after;
    };
    for (const Case& k : {Case{0, 4000}, Case{1234, 5234}, Case{61535, 65535}, Case{61536, 61536},
                          Case{65534, 65534}, Case{65535, 65535}}) {
        SCOPED_TRACE(k.before);
        ClearTree();
        Between(k.before);
        LogFlight();
        const std::vector<uint8_t> kept(c().Data(), c().Data() + kCareerBytes);
        printed.Clear();
        Start(NewResultResetSheet);
        RunFrames(2);
        auto* s = dynamic_cast<ResultResetSheet*>(TopSheet);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), c().Data()));
        EXPECT_NE(g_BattleField.flightLog, nullptr);
        EXPECT_EQ(s->backgroundPicture, 0x6521);
        for (uint16_t text : {endflt::kResetHeading, endflt::kResetText, endflt::kResetSkipLabel, uint16_t{0x1A01}})
            EXPECT_TRUE(Printed(text)) << text;
        // The way on at the hot spot's place, with the first focus, and the
        // way back beside it.
        ASSERT_NE(s->current, nullptr);
        const UiElement* e = s->current;
        EXPECT_EQ((std::array<int16_t, 4>{e->x, e->y, e->w, e->h}), (std::array<int16_t, 4>{18120, 1240, 2600, 2720}));
        EXPECT_EQ(e->Press, ResultResetSheet::Continue);
        int plates = 0;
        for (UiElement* f = s->focusList; f != nullptr; f = f->secondLink) ++plates;
        EXPECT_EQ(plates, 2);
        g_NextRoots[static_cast<int>(NextRoot::CombatReport)] = ReportEntry;
        ResultResetSheet::Continue(s, s->current);
        EXPECT_TRUE(RostersEqual());
        EXPECT_TRUE(FlagsClear());
        EXPECT_EQ(c().Score(), k.after);
        EXPECT_EQ(g_BattleField.flightLog, nullptr);
        RunFrames(1);
        auto* next = dynamic_cast<LogSheet*>(TopSheet);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->name, "report");
    }
}

// Back, or Escape with the demo's keys, returns to the shell; the career
// and the last flight's log are as they were.
TEST_F(ResultResetTest, BackAndEscapeReturnToTheShellChangingNothing) {
    UseDemoKeys();
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        ClearTree();
        Between(100);
        LogFlight();
        const std::vector<uint8_t> kept(c().Data(), c().Data() + kCareerBytes);
        Start(NewResultResetSheet);
        RunFrames(2);
        auto* s = dynamic_cast<ResultResetSheet*>(TopSheet);
        ASSERT_NE(s, nullptr);
        if (escape) {
            Key(0x01);
        } else {
            Key(0x0F);   // Tab: from the way on to the way back
            RunFrames(1);
            ASSERT_NE(s->current, nullptr);
            EXPECT_EQ(s->current->Press, ResultResetSheet::Back);
            Key(testfront::kEnter);
        }
        RunFrames(3);
        EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), c().Data()));
        EXPECT_NE(g_BattleField.flightLog, nullptr);
    }
    g_BattleField.FreeFlightLog();
}

// The way on shows its outline in colour 4 while it has the focus and
// nothing of its own otherwise; the words and both plates as they look.
TEST_F(ResultResetTest, TheSheetLooksAsItDid) {
    Between(0);
    Start(NewResultResetSheet);
    RunFrames(2);
    ASSERT_NE(dynamic_cast<ResultResetSheet*>(TopSheet), nullptr);
    // The outline's right-hand edge lies just outside the picture's plate,
    // in the band between the two plates.
    const uint32_t band = PixelAt(525, 40);
    const uint32_t outline = PixelAt(518, 40);
    const uint8_t* dac = platform::TheVideoCard().Dac() + 3 * endflt::kResetOutlineColour;
    EXPECT_NE(outline, band);
    EXPECT_EQ(outline, PixelAt(485, 99));   // the bottom edge
    EXPECT_EQ((outline >> 16) >> 2, dac[0]);
    EXPECT_EQ(((outline >> 8) & 0xFF) >> 2, dac[1]);
    EXPECT_EQ((outline & 0xFF) >> 2, dac[2]);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "reset", kFolder, kSums);
    // With the focus gone to the way back, the outline goes with it.
    Key(0x0F);
    RunFrames(2);
    EXPECT_EQ(PixelAt(518, 40), band);
    EXPECT_EQ(PixelAt(599, 40), outline);   // the way back's right-hand edge
}

// Pressed from the keyboard, the real combat report follows, with no
// event of the flight before.
TEST_F(ResultResetTest, ThePressOpensTheCombatReportWithoutTheLastLog) {
    Between(0);
    LogFlight();
    Start(NewResultResetSheet);
    RunFrames(2);
    Key(testfront::kEnter);
    RunFrames(3);
    EXPECT_NE(dynamic_cast<CombatReportSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_BattleField.flightLog, nullptr);
    RunFrames(40);
    EXPECT_FALSE(Printed(kLoggedText));
}

// The shell's skip-flight state switches the root to the sheet.
TEST_F(ResultResetTest, TheShellsSkipFlightState) {
    Career(0, 1);
    EXPECT_TRUE(ShellStateReady(ShellState::SkipFlight));
    EXPECT_EQ(g_ShellRows[static_cast<int>(ShellState::SkipFlight)].root, NewResultResetSheet);
}

}  // namespace
