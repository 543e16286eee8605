// The combat report: the flight's result flags by game mode, the player's
// way back to his home slot, the wounded player's missed step, the tune
// rules one by one and the chance tune, the elements by game mode, and the
// sheet with its event log frame and panel (the changes made once, also
// when the frame opens again).
#include "screens/reports/c_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "bfields/flags.h"
#include "general/maths.h"
#include "screens/reports/evlog.h"
#include "support/shell.h"

namespace {

using testshell::ShellTest;

CombatReportSheet* g_flowReport = nullptr;
// Installed as g_CampaignFlow, it records which report the flow was run with.
void TestFlow(CombatReportSheet* report) { g_flowReport = report; }

class ReportTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The flow is saved and nulled so reports in other tests run no flow. TearDown clears the
        // tree before restoring it.
        savedFlow = g_CampaignFlow;
        g_CampaignFlow = nullptr;
        g_flowReport = nullptr;
    }
    void TearDown() override {
        ClearTree();
        g_CampaignFlow = savedFlow;
        ShellTest::TearDown();
    }
    void (*savedFlow)(CombatReportSheet*) = nullptr;
    static CareerRecord& c() { return g_Career.live; }
    // A career after a flight in which nothing happened: three flights of
    // four, the player at slot 2, the working roster as the squadron.
    static void Flight(int mode, int16_t counter = 0, int16_t variant = 0) {
        // Each roster name is set to 100 plus the slot, and all days and kills start at zero. The
        // working roster is then made to match the roster, so only kills added later with Gain
        // count as this flight's.
        Career(mode, counter, variant);
        ClearCareerFlags(c());
        FlightPlanBlock plan = c().FlightPlan();
        plan.SetPilotsPerFlight(6);
        for (int k = 0; k < 3; ++k) plan.SetFlightCount(k, 4);
        for (int s = 0; s < kRosterSlots; ++s) {
            c().Roster(s).SetName(static_cast<uint16_t>(100 + s));
            c().Roster(s).SetDays(0);
            c().Roster(s).SetKillCount(0);
        }
        c().SetI16(career::kPlayerSlot, 2);
        c().SetI16(career::kHomeSlot, 2);
        c().SetU8(career::kPlayerRank, 0);
        c().SetU16(career::kScore, 0);
        CopyRoster(c().Data() + career::kWorkingRoster, c().Data() + career::kRoster);
    }
    static void Gain(int slot, int kills) {
        // Kills are added in the working roster; ApplyFlightResults counts them as the flight's.
        PilotRecord p = c().WorkingRoster(slot);
        p.SetKillCount(static_cast<int16_t>(p.KillCount() + kills));
    }
    static int Elements(Sheet* s) {
        int n = 0;
        // Counts the drawn list through firstLink.
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink) ++n;
        return n;
    }
};

TEST_F(ReportTest, ResultFlagsByGameMode) {
    struct Case {
        const char* name;
        int mode;
        int16_t counter, variant, best;
        int16_t before;          // the player's kills before the flight
        int player, others;      // kills in the flight
        std::vector<int> flags;  // of 7, 14, 15, 16
        int16_t bestAfter;
        bool trainingBest;
    };
    // Flag 14 raises the best to the flight's kills: mode 0 with best 0 and 2 kills ends at 2.
    // Flag 7 comes at 46 + 1 = 47 kills, but not at 47 + 1 = 48.
    const Case cases[] = {
        {"mode 0 idle at variant 1 counter 5", 0, 5, 1, 9, 0, 0, 0, {15}, 9, false},
        {"mode 0 idle at variant 2", 0, 5, 2, 9, 0, 0, 0, {}, 9, false},
        {"mode 0 idle at counter 2", 0, 2, 1, 9, 0, 0, 0, {}, 9, false},
        {"mode 0 success", 0, 5, 1, 9, 0, 1, 3, {16}, 9, false},
        {"mode 0 success needs variant 1 or 2", 0, 5, 0, 9, 0, 1, 3, {}, 9, false},
        {"mode 0 best flight wins over success", 0, 5, 1, 0, 0, 2, 3, {14}, 2, false},
        {"mode 0 forty-seven kills", 0, 5, 1, 9, 46, 1, 0, {7}, 9, false},
        {"mode 0 past forty-seven", 0, 5, 1, 90, 47, 1, 0, {}, 90, false},
        {"mode 1 best", 1, 1, 0, 0, 0, 1, 0, {14}, 1, false},
        {"mode 1 best not at counter 0", 1, 0, 0, 0, 0, 1, 0, {}, 0, false},
        {"mode 2 at counter 3", 2, 3, 0, 0, 0, 3, 0, {}, 0, false},
        {"mode 2 at counter 4", 2, 4, 0, 0, 0, 3, 0, {14}, 3, true},
        {"mode 3 best", 3, 2, 0, 1, 0, 2, 0, {14}, 2, false},
        {"mode 5 no rules", 5, 0, 0, 0, 0, 3, 4, {}, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Flight(k.mode, k.counter, k.variant);
        c().SetI16(career::kBestMissionCount, k.best);
        c().Roster(2).SetKillCount(k.before);
        c().WorkingRoster(2).SetKillCount(k.before);
        Gain(2, k.player);
        Gain(7, k.others);
        Gain(20, 5);   // a pilot outside the three flights counts nowhere
        // A bare sheet is enough, because ApplyFlightResults writes flightKills into it.
        CombatReportSheet s;
        ApplyFlightResults(&s);
        EXPECT_EQ(s.flightKills, k.player);
        for (int f : {7, 14, 15, 16})
            EXPECT_EQ(TestResultFlag(c(), f), std::find(k.flags.begin(), k.flags.end(), f) != k.flags.end()) << f;
        EXPECT_EQ(c().BestMissionCount(), k.bestAfter);
        EXPECT_EQ(TestEventFlag(c(), EventFlag::TrainingBest), k.trainingBest);
        // The roster after the flight is the squadron's now.
        EXPECT_EQ(c().Roster(2).KillCount(), k.before + k.player);
    }
}

TEST_F(ReportTest, ThePlayerGoesBackToHisHomeSlot) {
    Flight(0, 3);
    // The player flew from slot 8. Afterwards his record (999) and the one at his home slot (555)
    // trade places, and his two kills from slot 8 still count.
    c().SetI16(career::kPlayerSlot, 8);
    c().WorkingRoster(8).SetName(999);
    c().WorkingRoster(2).SetName(555);
    Gain(8, 2);
    CombatReportSheet s;
    ApplyFlightResults(&s);
    EXPECT_EQ(s.flightKills, 2);
    EXPECT_EQ(c().Roster(2).Name(), 999);
    EXPECT_EQ(c().Roster(8).Name(), 555);
    EXPECT_EQ(c().PlayerSlot(), 2);
    EXPECT_EQ(c().HomeSlot(), 2);
}

TEST_F(ReportTest, AWoundedPlayerMissesANearStep) {
    struct Case {
        const char* name;
        int mode;
        int16_t counter;
        int32_t hoursToNext;
        int16_t counterAfter;
        bool woundAfter;
    };
    // A step 36 hours away is taken with the wound kept, while one 50 hours away is not. Steps 18
    // (mode 1), 12 (mode 2) and 13 (mode 3) keep the counter and clear the wound.
    const Case cases[] = {
        {"mode 1, 36 hours", 1, 10, 36, 11, true},
        {"mode 1, 50 hours", 1, 10, 50, 10, true},
        {"mode 1, step 18", 1, 18, 36, 18, false},
        {"mode 0, 36 hours", 0, 10, 36, 11, true},
        {"mode 2, step 12", 2, 12, 36, 12, false},
        {"mode 2, step 11 keeps its step", 2, 11, 36, 11, true},
        {"mode 3, step 13", 3, 13, 36, 13, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Flight(k.mode, k.counter);
        const int32_t next = k.mode == 0 ? MissionFor(0, k.counter + 1, 0).date : MissionFor(k.mode, k.counter + 1, 0).date;
        // Dates are in seconds: 36 hours puts the mission date 129600 before the next mission's.
        c().SetI32(career::kMissionDate, next - k.hoursToNext * 3600);
        SetResultFlag(c(), ResultFlag::PlayerWounded);
        CombatReportSheet s;
        ApplyFlightResults(&s);
        EXPECT_EQ(c().CampaignCounter(), k.counterAfter);
        EXPECT_EQ(TestResultFlag(c(), ResultFlag::PlayerWounded), k.woundAfter);
    }
}

TEST_F(ReportTest, EachTuneRuleAloneGivesItsTune) {
    struct Case {
        std::vector<int> flags;
        int rank;
        uint16_t score;
        int32_t tune;
    };
    // A random value of 0xFFFF never picks the chance tune, so each expected tune comes from the
    // rules alone.
    const uint16_t noChance = 0xFFFF;
    // Score 5001 gives 0x7313 but 5000 gives none; rank 3 with 18001 gives 0x7313; flags 17 and 43
    // give none.
    std::vector<Case> cases = {
        {{0}, 0, 0, 0x7312},  {{1}, 0, 0, 0x7315},  {{2}, 0, 0, 0x7315},  {{3}, 0, 0, 0x7312},
        {{4}, 0, 0, 0x7311},  {{5}, 0, 0, 0x7312},  {{6}, 0, 0, 0x7316},  {{7}, 0, 0, 0x7313},
        {{8}, 0, 0, 0x7315},  {{9}, 0, 0, 0x7315},  {{10}, 0, 0, 0x7316}, {{11}, 0, 0, 0x7313},
        {{12}, 0, 0, 0x7311}, {{13}, 0, 0, 0x7312}, {{14}, 0, 0, 0x7316}, {{15}, 0, 0, 0x7314},
        {{16}, 0, 0, 0x7314}, {{}, 0, 5001, 0x7313}, {{}, 3, 18001, 0x7313}, {{}, 0, 5000, 0},
        {{19}, 0, 0, 0x7312}, {{32}, 0, 0, 0x7316}, {{33}, 0, 0, 0x7312}, {{40}, 0, 0, 0x7312},
        {{44}, 0, 0, 0x7316}, {{17}, 0, 0, 0},      {{43}, 0, 0, 0},      {{}, 9, 65535, 0},
        // The first rule in the order wins.
        {{44, 0}, 0, 0, 0x7312}, {{19}, 0, 9000, 0x7313},
    };
    // Every flag from 20 to 29 except 22 gives 0x7314.
    for (int f : {20, 21, 23, 24, 25, 26, 27, 28, 29}) cases.push_back({{f}, 0, 0, 0x7314});
    Flight(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << (k.flags.empty() ? -1 : k.flags[0]) << " score " << k.score);
        // The flags are cleared for each case so only the listed flags are set.
        ClearResultFlags(c());
        for (int f : k.flags) SetResultFlag(c(), f);
        c().SetU8(career::kPlayerRank, static_cast<uint8_t>(k.rank));
        c().SetU16(career::kScore, k.score);
        EXPECT_EQ(ChooseReportTune(noChance), k.tune);
    }
}

TEST_F(ReportTest, WithNoRuleOneReportInThreeHearsTheChanceTune) {
    Flight(0);
    // 0 and 0x5555 hear the chance tune but 0x5556 does not. 0x5555 is 21845, the last value
    // within a third of the 16-bit range (65536 / 3 ≈ 21845.3).
    EXPECT_EQ(ChooseReportTune(0), report::kChanceTune);
    EXPECT_EQ(ChooseReportTune(0x5555), report::kChanceTune);
    EXPECT_EQ(ChooseReportTune(0x5556), report::kNoTune);
    // Restoring the table makes the 3000 draws repeat. About 1000 are expected, and anything
    // between 900 and 1100 passes.
    g_Maths.RestoreRandomTable();
    int heard = 0;
    for (int i = 0; i < 3000; ++i) heard += ChooseReportTune(g_Maths.Random()) == report::kChanceTune;
    EXPECT_GT(heard, 900);
    EXPECT_LT(heard, 1100);
}

TEST_F(ReportTest, TheSheetsElementsByGameMode) {
    for (int mode : {0, 1, 5}) {
        SCOPED_TRACE(mode);
        ClearTree();
        Flight(mode, mode == 5 ? 0 : 3);
        Start(NewCombatReportSheet);
        auto* s = dynamic_cast<CombatReportSheet*>(TopSheet);
        ASSERT_NE(s, nullptr);
        // Mode 5 draws 3 elements where modes 0 and 1 draw 5.
        EXPECT_EQ(Elements(s), mode == 5 ? 3 : 5);   // the targets line in every mode
        EXPECT_EQ(s->backgroundPicture, static_cast<int16_t>(c().Word(career::Word::ReportPicture)));
        // Three frames are enough for the sheet to open its event log frame and panel and reach
        // kHandled.
        RunFrames(3);
        EXPECT_NE(dynamic_cast<EventLogFrame*>(s->openFrame), nullptr);
        EXPECT_NE(dynamic_cast<EventLogPanel*>(s->companion), nullptr);
        EXPECT_EQ(s->state, report::kHandled);
    }
}

TEST_F(ReportTest, TheFlightCountsOnceAlthoughTheFrameOpensAgain) {
    Flight(0, 3);
    Gain(2, 2);
    Start(NewCombatReportSheet);
    auto* s = dynamic_cast<CombatReportSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    RunFrames(30);
    ASSERT_NE(s->companion, nullptr);
    // Kills logged after the report was built count nowhere.
    Gain(2, 5);
    // Setting kOpenPanel and closing the frame makes the sheet open both again. The counts must
    // still hold the first flight's 2 kills.
    s->state = report::kOpenPanel;
    s->openFrame->Close(report::kRedrawParent);
    RunFrames(60);
    EXPECT_NE(dynamic_cast<EventLogFrame*>(s->openFrame), nullptr);
    EXPECT_NE(dynamic_cast<EventLogPanel*>(s->companion), nullptr);
    EXPECT_EQ(s->flightKills, 2);
    EXPECT_EQ(c().Roster(2).KillCount(), 2);
    EXPECT_EQ(s->lastState, report::kOpenPanel);
}

TEST_F(ReportTest, ContinueRunsTheCampaignFlow) {
    Flight(0, 3);
    g_CampaignFlow = TestFlow;
    Start(NewCombatReportSheet);
    auto* s = dynamic_cast<CombatReportSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    RunFrames(3);
    // Continue on the log frame runs the flow with the report sheet, records kContinue and clears
    // openFrame.
    EventLogFrame::Continue(s->openFrame, nullptr);
    RunFrames(1);
    EXPECT_EQ(g_flowReport, s);
    EXPECT_EQ(s->lastState, report::kContinue);
    EXPECT_EQ(s->openFrame, nullptr);
}

}  // namespace
