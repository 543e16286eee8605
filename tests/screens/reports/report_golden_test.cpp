// Golden images of the reports: the combat report with its event log
// panel slid in (a campaign and a quick mission), and the mission outcome,
// career news and message pages as their sheets show them, the frame with
// its panel slid in beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bfields/flags.h"
#include "bfields/persons.h"
#include "screens/reports/c_report.h"
#include "screens/reports/campend.h"
#include "screens/reports/carevent.h"
#include "screens/reports/outcome.h"
#include "screens/reports/rframes.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace report_golden_test {

using testshell::ShellTest;

const std::string kFolder = BRV_SOURCE_DIR "/tests/screens/golden";

void Golden(const std::string& name) { testgolden::CheckImage(platform::TheVideoCard().ScanOut(), name, kFolder); }

class ReportGoldenTest : public ShellTest {
protected:
    void TearDown() override {
        ClearTree();
        g_BattleField.flightLog = nullptr;
        g_BattleField.playerTargets = 0;
        ShellTest::TearDown();
    }
    std::vector<FlightLogEntry> entries;
};

// One entry of a log: its time of day (hundredths of a second) and fields.
struct Logged {
    int32_t time;
    uint8_t kind;
    uint8_t c1 = 0, c2 = 0, c3 = 0;
    uint16_t t1 = 0, t2 = 0, t3 = 0;
    uint8_t side = 0;   // the sortie's: ours
};
constexpr uint16_t kNieuport = 0x04E2;
constexpr uint16_t kBellecourt = 0x2D04;   // the aerodrome, the home field
constexpr uint16_t kMarcy = 0x2D00;        // the bridge at Marcy
constexpr uint16_t kTargetsHit = 0x2A88;   // "targets hit, return home"
constexpr int32_t At(int h, int m) { return ((h * 60 + m) * 60 + 10) * 100; }

TEST_F(ReportGoldenTest, TheCombatReport) {
    struct Case {
        int mode;
        const char* golden;
        std::vector<Logged> log;   // oldest first
        int targets = 0;           // destroyed by the player: no kills, a line of their own
        const char* next = nullptr;   // the log's next page, turned by Next
    };
    // Took off, fought two Nieuports and shot both down, landed at home.
    const std::vector<Logged> shortFlight = {
        {3601000, 9, 0, 0, 2, 0, kNieuport, kBellecourt},
        {3631000, 8, 0, 2, 2, 0, kNieuport},
        {3661000, 15, 0, 0, 2, 0, kNieuport},
    };
    // Entries whose lines are wider than the column, among one-line ones,
    // down past the panel's foot: each wrapped line reads whole below the
    // one before it, and the page ends on a whole entry and the line that
    // more follows; Next turns to the next page, clear of the first.
    std::vector<Logged> longFlight = {{At(10, 0), 9, 0, 0, 2, 0, kNieuport, kBellecourt}};
    // Each group of its own type: a type's entries merge into one.
    for (int i = 0; i < 12; ++i) {
        const auto type = static_cast<uint16_t>(kNieuport + i);
        longFlight.push_back({At(10, 4 + 4 * i), 8, 2, 1, 3, kMarcy, type});
        longFlight.push_back({At(10, 5 + 4 * i), 1, 0, 0, 4, kBellecourt, type, 0, 1});
        longFlight.push_back({At(10, 6 + 4 * i), FlightLogEntry::kReported, 0, 0, 0, 0, 0, kTargetsHit});
    }
    longFlight.push_back({At(11, 0), 15});
    for (const Case& k : {Case{0, "report0", shortFlight}, Case{5, "report5", shortFlight},
                          Case{0, "report-long", longFlight, 2, "report-long-2"}}) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Career(k.mode, k.mode == 5 ? 0 : 3);
        ClearCareerFlags(g_Career.live);
        std::strcpy(g_Career.live.PlayerName(), "J. Bradley");
        CopyRoster(g_Career.live.Data() + career::kWorkingRoster, g_Career.live.Data() + career::kRoster);
        PilotRecord player = g_Career.live.WorkingRoster(g_Career.live.PlayerSlot());
        player.SetKillCount(static_cast<int16_t>(player.KillCount() + 2));
        // The log, newest first as the simulation adds them.
        const size_t n = k.log.size();
        entries.assign(n, FlightLogEntry{});
        for (size_t i = 0; i < n; ++i) {
            const Logged& l = k.log[n - 1 - i];
            FlightLogEntry& e = entries[i];
            e.next = i + 1 < n ? &entries[i + 1] : nullptr;
            e.timeStamp = l.time;
            e.level = l.kind;
            e.gains = l.c1;
            e.losses = l.c2;
            e.aircraft = l.c3;
            e.placeText = l.t1;
            e.typeText = l.t2;
            e.firstText = l.t3;
            e.kind = l.side;
        }
        g_BattleField.flightLog = &entries[0];
        g_BattleField.playerTargets = k.targets;
        Start(NewCombatReportSheet);
        RunFrames(60);
        ASSERT_NE(dynamic_cast<CombatReportSheet*>(TopSheet), nullptr);
        Golden(k.golden);
        if (k.next == nullptr) continue;
        Key(testfront::kEnter);
        RunFrames(5);
        ASSERT_NE(dynamic_cast<CombatReportSheet*>(TopSheet), nullptr);
        Golden(k.next);
    }
}

// The report pages as their sheets show them: the mission outcome (after
// the first mission its continue starts the career again), the third
// campaign's grade of the losses (news 1850, with its percentage) and the
// first campaign's end.
TEST_F(ReportGoldenTest, TheReportFrames) {
    struct Case {
        SheetFactory sheet;
        int mode;
        std::vector<int> flags;
        const char* golden;
        int16_t step = 3;   // of the career, kept before the flight
    };
    const Case cases[] = {
        {NewMissionOutcomeSheet, 0, {1}, "outcome"},
        {NewMissionOutcomeSheet, 0, {1}, "outcome-first", 0},
        {NewCareerEventSheet, 2, {24}, "news"},
        {NewCampaignEndSheet, 0, {}, "message"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Career(k.mode, k.step);
        std::strcpy(g_Career.live.PlayerName(), "J. Bradley");
        CareerRecord::CopyFrom(g_Career.snapshot, g_Career.live.Data(), kCareerBytes);
        ClearCareerFlags(g_Career.live);
        for (int f : k.flags) SetResultFlag(g_Career.live, f);
        Start(k.sheet);
        RunFrames(60);
        ASSERT_NE(dynamic_cast<ReportSheet*>(TopSheet), nullptr);
        Golden(k.golden);
    }
}

}  // namespace
