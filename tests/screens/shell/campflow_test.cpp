// The campaign flow after the combat report: the destination by game mode,
// counter and result flags; the advance (personnel and promotion, the next
// mission, the notice, recovery, the event budgets, the damaged world's
// age); the rules tied to mission dates on fixture tables, with game mode
// 2's mission of 25 April kept across a save and a load; and the news
// steps of modes 1-3.
#include "screens/shell/campflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "H/bytes.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/missions.h"
#include "bfields/savegame.h"
#include "bfields/squadron.h"
#include "screens/reports/c_report.h"
#include "screens/reports/campend.h"
#include "screens/reports/carevent.h"
#include "screens/reports/outcome.h"
#include "screens/reports/rframes.h"
#include "screens/reports/summary.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "screens/shell/video.h"
#include "support/shell.h"

namespace campflow_test {

using testshell::ShellTest;

// Installed by SetUp in place of the outcome and campaign end factories, so a case can tell those
// two destinations apart by address (for example "mode 0 at the end" expects EndStub) without
// building either sheet.
Sheet* OutcomeStub() { return nullptr; }
Sheet* EndStub() { return nullptr; }

// Fixture tables: every step of every campaign flies entry 0, except step
// 5, which flies entry 1 (the date under test).
constexpr int kFixtureStep = 5;
// Entry 0 is flown at every step but kFixtureStep, entry 1 only at kFixtureStep; FillFixture
// rewrites both before each use.
MissionEntry g_fixture[2];
// One pointer table per campaign mode, each sized by that mode's pointer count; FillFixture points
// every slot at a fixture entry.
const MissionEntry* g_mode0[kMode0Pointers];
const MissionEntry* g_mode1[kMode1Pointers];
const MissionEntry* g_mode2[kMode2Pointers];
const MissionEntry* g_mode3[kMode3Pointers];
// Bundles the two entries, their count and the four per-mode tables with their lengths; a test
// makes the flow read it with InstallMissionTables(&kFixture), and TearDown installs nullptr
// again.
const MissionTableSet kFixture = {g_fixture, 2, {g_mode0, g_mode1, g_mode2, g_mode3},
                                  {kMode0Pointers, kMode1Pointers, kMode2Pointers, kMode3Pointers}};

// Entry 0 gets baseDate and entry 1 gets date, so the flow sees a gap of date - baseDate seconds
// between the mission at step 4 and the one at step 5; e.g. the "three days" recovery case passes
// 500000000 + 3 * 86400 + 7200 and gets 266400 seconds.
void FillFixture(int32_t date, TextRef notice = 0, int32_t baseDate = 500000000) {
    for (MissionEntry& e : g_fixture) {
        // Starts each entry from a value-initialised record so fields set by an earlier case
        // cannot reach the next one.
        e = MissionEntry{};
        e.video = video::kNoMissionVideo;
        e.starts.count = 1;
        e.battlefield = 0x7901;
        e.aircraftWanted = 12;
        e.aircraftPerFlight = 4;
    }
    g_fixture[0].date = baseDate;
    g_fixture[1].date = date;
    g_fixture[1].title = notice;
    // The first start word of entry 1; ModeThreeFixesItsBasesAndGrowsItsBudgets expects it copied
    // into the career's start set.
    g_fixture[1].starts.sets[0].words[0] = 0x0A34;
    std::fill(std::begin(g_mode0), std::end(g_mode0), &g_fixture[0]);
    std::fill(std::begin(g_mode1), std::end(g_mode1), &g_fixture[0]);
    std::fill(std::begin(g_mode2), std::end(g_mode2), &g_fixture[0]);
    std::fill(std::begin(g_mode3), std::end(g_mode3), &g_fixture[0]);
    // Mode 0 keeps kMode0Choices pointers per step, at index kMode0Choices * step + choice, so the
    // whole row of kFixtureStep is filled and every variant flies entry 1; modes 1-3 keep a single
    // pointer per step.
    for (int k = 0; k < kMode0Choices; ++k) g_mode0[kMode0Choices * kFixtureStep + k] = &g_fixture[1];
    g_mode1[kFixtureStep] = g_mode2[kFixtureStep] = g_mode3[kFixtureStep] = &g_fixture[1];
}

// Each test builds its career with Between, sets flags, then calls the flow or the advance and
// reads the career back through c().
class FlowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_MissionOutcomeSheet = OutcomeStub;
        g_CampaignEndSheet = EndStub;
    }
    void TearDown() override {
        // TearDown puts back the real outcome and end factories and the default mission tables, so
        // later tests do not see the fixture or the stubs.
        ClearTree();
        InstallMissionTables(nullptr);
        g_MissionOutcomeSheet = NewMissionOutcomeSheet;
        g_CampaignEndSheet = NewCampaignEndSheet;
        ShellTest::TearDown();
    }
    static CareerRecord& c() { return g_Career.live; }
    // A career between missions: morale that moves nobody, no flags.
    static void Between(int mode, int16_t counter, int16_t variant = 0) {
        // A counter past the end (a saved game's) names no mission.
        Career(mode, std::min<int16_t>(counter, kEndStep[mode]), variant);
        c().SetI16(career::kCampaignCounter, counter);
        ClearCareerFlags(c());
        // Morale at 100 and rank 4 keep the personnel changes and the promotion from firing, so a
        // case sees only the effect it sets up itself.
        c().SetI16(career::kSquadronMorale, 100);
        c().SetU8(career::kPlayerRank, 4);   // the last rank: no promotion
    }
    static void Flags(const std::vector<int>& flags) {
        for (int f : flags) SetResultFlag(c(), f);
    }
    // Kill count of the pilot in the player's slot of the roster; the date rules compare it
    // against their kill thresholds.
    static int16_t Kills() { return c().Roster(c().PlayerSlot()).KillCount(); }
    static void SetKills(int16_t k) { c().Roster(c().PlayerSlot()).SetKillCount(k); }
};

// A career that is over opens the mission outcome sheet, one at its end
// step the campaign end sheet.
TEST_F(FlowTest, TheOutcomeAndEndSheetsFollowTheFlow) {
    // Undoes SetUp's stubs, because this test expects the real factory addresses.
    g_MissionOutcomeSheet = NewMissionOutcomeSheet;
    g_CampaignEndSheet = NewCampaignEndSheet;
    Between(0, 5);
    // Flag 43 is the career-over flag of the destination table below; with it set, step 5 leads to
    // the outcome sheet.
    Flags({43});
    EXPECT_EQ(CampaignFlow(), NewMissionOutcomeSheet);
    Between(0, kEndStep[0]);
    EXPECT_EQ(CampaignFlow(), NewCampaignEndSheet);
}

// Each case gives the expected destination, the counter after the call and whether the near-end
// event flag was set; e.g. mode 0 at 19 goes on to ContinueCampaignMode0, moves to 20 and raises
// the flag, while at 20 it goes to the end sheet and the counter stays.
TEST_F(FlowTest, TheDestinationByModeCounterAndFlags) {
    struct Case {
        const char* name;
        int mode;
        int16_t counter;
        std::vector<int> flags;
        SheetFactory expect;
        int16_t counterAfter;
        bool nearEnd;
    };
    const Case cases[] = {
        {"mode 0 near the end", 0, 19, {}, ContinueCampaignMode0, 20, true},
        {"mode 0 at the end", 0, 20, {}, EndStub, 20, false},
        {"mode 0 past the end (a saved counter)", 0, 25, {}, EndStub, 25, false},
        {"mode 1 near the end", 1, 19, {}, ContinueCampaignMode1, 20, true},
        {"mode 2 near the end", 2, 13, {}, ContinueCampaignMode2, 14, true},
        {"mode 2 at the end", 2, 14, {}, EndStub, 14, false},
        {"mode 3 never near the end", 3, 13, {}, ContinueCampaignMode3, 14, false},
        {"mode 3 at 14", 3, 14, {}, ContinueCampaignMode3, 15, false},
        {"mode 3 at the end", 3, 15, {}, EndStub, 15, false},
        {"career over wins at the end step", 0, 20, {43}, OutcomeStub, 20, false},
        {"career over mid-campaign", 2, 4, {43, 9}, OutcomeStub, 4, false},
        {"wounded, reserve stays at 7 or more", 0, 5, {9}, NewCampaignSummarySheet, 6, false},
        {"novice killed", 1, 5, {8}, NewCampaignSummarySheet, 6, false},
        {"wounded, reserve falls below 7", 0, 5, {9, 5}, NewCareerEventSheet, 6, false},
        {"wounded, reserve falls below 3", 3, 5, {9, 4}, CampaignNewsMode3, 6, false},
        {"mode 0 news", 0, 5, {16}, NewCareerEventSheet, 6, false},
        {"mode 1 news", 1, 5, {12}, NewCareerEventSheet, 6, false},
        {"mode 2 news", 2, 5, {14}, CampaignNewsMode2, 6, false},
        {"mode 3 news", 3, 5, {14}, CampaignNewsMode3, 6, false},
        {"mode 3 losses", 3, 5, {9}, NewCampaignSummarySheet, 6, false},
        {"mode 0 quiet", 0, 5, {}, ContinueCampaignMode0, 6, false},
        {"mode 1 quiet", 1, 5, {}, ContinueCampaignMode1, 6, false},
        {"quick mission", 5, 0, {14}, NewTitleSheet, 0, false},
        {"demonstration", 4, 0, {}, NewTitleSheet, 0, false},
        {"a mode no screen sets", 6, 0, {}, NewTitleSheet, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Modes 4 and up have no career of their own, so a mode 0 career is built and g_GameMode
        // is then set to the mode under test.
        Between(k.mode < 4 ? k.mode : 0, k.counter);
        g_GameMode = static_cast<uint8_t>(k.mode);
        Flags(k.flags);
        EXPECT_EQ(CampaignFlow(), k.expect);
        // The outcome, end and title destinations leave the counter as it was; every other
        // destination here moves it on by one.
        EXPECT_EQ(c().CampaignCounter(), k.counterAfter);
        EXPECT_EQ(TestEventFlag(c(), EventFlag::CampaignNearEnd), k.nearEnd);
    }
}

TEST_F(FlowTest, TheQuietPathOfModeOneTellsOfAPromotion) {
    // After 20 May 1918, when rank 1's score gate no longer holds it back.
    FillFixture(551100000, 0, 551000000);
    InstallMissionTables(&kFixture);
    Between(1, kFixtureStep - 1);
    c().SetU8(career::kPlayerRank, 1);
    // A score exactly at rank 1's threshold, the smallest score the promotion takes in this case.
    c().SetU16(career::kScore, squadron::kRankThreshold[1]);
    EXPECT_EQ(ChooseFlowPath(c()), FlowPath::Quiet);
    EXPECT_EQ(CampaignFlow(), CampaignNewsMode1);
    EXPECT_TRUE(TestResultFlag(c(), ResultFlag::SecondRankReached));
    EXPECT_EQ(c().Rank(), 2);
}

TEST_F(FlowTest, TheAdvance) {
    // Mode 0, variant 2: the next mission is the variant's column.
    Between(0, 2, 2);
    // Transfer counter 2 with morale 240 lets the personnel changes run, which the counter back at
    // 0 shows; rank 0 with the score at threshold[0] gives the promotion to rank 1.
    c().SetI16(career::kTransferCounter, 2);
    c().SetI16(career::kSquadronMorale, 240);
    c().SetU8(career::kPlayerRank, 0);
    c().SetU16(career::kScore, squadron::kRankThreshold[0]);
    AdvanceCampaign();
    EXPECT_EQ(c().CampaignCounter(), 3);
    EXPECT_EQ(c().CurrentMission(), &MissionFor(0, 3, 2));
    EXPECT_EQ(c().TransferCounter(), 0);   // the personnel changes ran at high morale
    EXPECT_TRUE(TestEventFlag(c(), EventFlag::Promotion));
    EXPECT_EQ(c().Rank(), 1);
    // 6 May 1917: the spring offensive; step 3 choice 2 has its notice, as
    // every mission of the first campaign has.
    EXPECT_TRUE(TestEventFlag(c(), EventFlag::SpringOffensive));
    EXPECT_TRUE(TestEventFlag(c(), EventFlag::MissionNotice));
    // The damaged world is stamped with the new mission's date plus its time of day, so its age is
    // measured from the mission to be flown.
    EXPECT_EQ(g_DeadWorld.stamp, c().MissionDate() + c().MissionTime());

    // The notice of the next mission.
    Between(0, 0, 0);
    AdvanceCampaign();
    // Guards the notice expectation: the notice flag is only looked for when the mission at step
    // 1, choice 0, has a title.
    ASSERT_NE(MissionFor(0, 1, 0).title, 0);
    EXPECT_TRUE(TestEventFlag(c(), EventFlag::MissionNotice));
    EXPECT_FALSE(TestEventFlag(c(), EventFlag::SpringOffensive));

    // Mode 1: the proposed mission follows the current one.
    Between(1, 4);
    AdvanceCampaign();
    EXPECT_EQ(c().ProposedMission(), c().CurrentMission());
    EXPECT_EQ(c().CurrentMission(), &MissionFor(1, 5, 0));
}

TEST_F(FlowTest, RecoveryCountsTheDaysBetweenMissions) {
    struct Case {
        const char* name;
        int32_t gap;   // seconds from the mission flown to the next
        int16_t daysLeft;
    };
    // With five days left, a gap of 3600 or 86400 seconds leaves 4, and a gap of 3 * 86400 + 7200
    // leaves 2.
    const Case cases[] = {{"same day", 3600, 4}, {"one day", 86400, 4}, {"three days", 3 * 86400 + 7200, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FillFixture(500000000 + k.gap);
        InstallMissionTables(&kFixture);
        Between(0, kFixtureStep - 1);
        // Gives the first wounded slot a name and five days of recovery, so the advance has a
        // pilot to count down.
        c().Wounded(0).SetName(0x300);
        c().Wounded(0).SetDays(5);
        SetResultFlag(c(), ResultFlag::PilotWounded);
        AdvanceCampaign();
        EXPECT_EQ(c().Wounded(0).Days(), k.daysLeft);
        EXPECT_TRUE(TestResultFlag(c(), ResultFlag::PilotWounded));
        // Uninstalled at the end of each case as well as in TearDown, so each case installs the
        // fixture afresh after FillFixture.
        InstallMissionTables(nullptr);
    }
}

TEST_F(FlowTest, ModeThreeFixesItsBasesAndGrowsItsBudgets) {
    FillFixture(500000000 + 2 * 86400);
    InstallMissionTables(&kFixture);
    Between(3, kFixtureStep - 1);
    c().SetI32(career::kEventBudgets, 1000);
    // The budgets are 32-bit values four bytes apart; each grows by the 172800 seconds between the
    // two missions, giving 173800 and 172750.
    c().SetI32(career::kEventBudgets + 4, -50);
    const int32_t elapsed = 2 * 86400;
    AdvanceCampaign();
    EXPECT_EQ(c().EventBudget(0), 1000 + elapsed);
    EXPECT_EQ(c().EventBudget(1), -50 + elapsed);
    EXPECT_EQ(c().MissionVariant(), campflow::kMode3Variant);
    EXPECT_EQ(c().BaseUid(), campflow::kMode3Base);
    EXPECT_EQ(c().HomePoint(), campflow::kMode3Home);
    EXPECT_EQ(c().StartSetWord(0), 0x0A34);
}

TEST_F(FlowTest, TheRulesOfTheMissionDates) {
    struct Case {
        const char* name;
        int mode;
        int32_t date;
        int16_t kills;
        std::vector<int> events;
        // Before the advance the career holds base 7, home 8, area 9, aircraft type 2 and variant
        // 0, so any value still equal to these counts as unchanged.
        uint16_t base, home, area;   // 0: unchanged
        int aircraft;                // -1: unchanged
        int16_t variant;             // -1: unchanged
    };
    const Case cases[] = {
        {"mode 0, 6 May 1917", 0, 515721600, 0, {12}, 0, 0, 0, -1, -1},
        {"mode 0, 12 May 1917", 0, 516240000, 0, {12}, 0, 0, 0, -1, -1},
        {"mode 0, 24 May 1917", 0, 517276800, 0, {12}, 0, 0, 0, -1, -1},
        {"mode 0, 7 May 1917", 0, 515808000, 0, {}, 0, 0, 0, -1, -1},
        {"mode 1, 20 May 1918, 6 kills", 1, 548467200, 6, {13}, 0, 0, 0, -1, -1},
        {"mode 1, 20 May 1918, 5 kills", 1, 548467200, 5, {14}, 0, 0, 0, -1, -1},
        {"mode 1, 25 June 1918, 13 kills", 1, 551577600, 13, {15}, 0, 0, 0, -1, -1},
        {"mode 1, 25 June 1918, 12 kills", 1, 551577600, 12, {16}, 0, 0, 0, -1, -1},
        {"mode 1, 12 September 1918", 1, 558403200, 0, {}, 3161, 2551, 28355, 5, 1},
        {"mode 1, 14 September 1918", 1, 558576000, 0, {}, 0, 0, 28356, -1, -1},
        {"mode 1, 20 September 1918", 1, 559094400, 0, {}, 0, 0, 28357, -1, -1},
        {"mode 1, 2 October 1918, 20 kills", 1, 560131200, 20, {17}, 0, 0, 0, -1, -1},
        {"mode 1, 2 October 1918, 19 kills", 1, 560131200, 19, {18}, 0, 0, 0, -1, -1},
        {"mode 1, 23 October 1918", 1, 561945600, 0, {}, 0, 0, 28358, -1, -1},
        {"mode 2, 21 March 1918, 10 kills", 2, 543283200, 10, {19}, 0, 0, 0, -1, -1},
        {"mode 2, 21 March 1918, 9 kills", 2, 543283200, 9, {20}, 0, 0, 0, -1, -1},
        {"mode 2, 24 March 1918", 2, 543542400, 0, {}, 0, 0, 28351, -1, -1},
        {"mode 2, 26 March 1918", 2, 543715200, 0, {}, 0, 0, 0, -1, 1},
        {"mode 2, 28 March 1918, 20 kills", 2, 543888000, 20, {21}, 3186, 2572, 28352, -1, 1},
        {"mode 2, 28 March 1918, 19 kills", 2, 543888000, 19, {22}, 3186, 2572, 28352, -1, 1},
        {"mode 2, 2 April 1918, 30 kills", 2, 544320000, 30, {23}, 3186, 2572, 0, -1, 1},
        {"mode 2, 2 April 1918, 29 kills", 2, 544320000, 29, {24}, 3186, 2572, 0, -1, 1},
        {"mode 2, 21 April 1918", 2, 545961600, 0, {}, 3186, 2572, 28353, -1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FillFixture(k.date);
        InstallMissionTables(&kFixture);
        Between(k.mode, kFixtureStep - 1);
        c().SetU16(career::kBaseUid, 7);
        c().SetU16(career::kHomePoint, 8);
        c().SetU16(career::kAreaFile, 9);
        c().FlightPlan().SetAircraftType(2);
        c().SetI16(career::kMissionVariant, 0);
        SetKills(k.kills);
        AdvanceCampaign();
        // Every event flag from 9 through 24 must be set exactly when the case lists it; e.g. on
        // 20 May 1918 six kills give flag 13 and five give flag 14, never both.
        for (int e = 9; e <= 24; ++e)
            EXPECT_EQ(TestEventFlag(c(), e), std::count(k.events.begin(), k.events.end(), e) == 1) << e;
        EXPECT_EQ(c().BaseUid(), k.base ? k.base : 7);
        EXPECT_EQ(c().HomePoint(), k.home ? k.home : 8);
        EXPECT_EQ(c().AreaFile(), k.area ? k.area : 9);
        EXPECT_EQ(c().FlightPlan().AircraftType(), k.aircraft < 0 ? 2 : k.aircraft);
        EXPECT_EQ(c().MissionVariant(), k.variant < 0 ? 0 : k.variant);
        // A loaded career holds the area the flow gives at its step, and
        // no other.
        const uint16_t first = bytes::Get16(DefaultCareerRecord(k.mode) + career::kAreaFile);
        const uint16_t given = k.area ? k.area : first;
        // At kFixtureStep only the area the flow gives is held, and at the step before only the
        // starting one; when the date gives no new area the two are the same and both checks hold
        // at both steps.
        EXPECT_TRUE(CampaignHoldsArea(k.mode, kFixtureStep, given));
        EXPECT_EQ(CampaignHoldsArea(k.mode, kFixtureStep, first), given == first);
        EXPECT_TRUE(CampaignHoldsArea(k.mode, kFixtureStep - 1, first));
        EXPECT_EQ(CampaignHoldsArea(k.mode, kFixtureStep - 1, given), given == first);
        InstallMissionTables(nullptr);
    }
}

TEST_F(FlowTest, ModeTwoTrainingAndItsAircraft) {
    struct Case {
        int16_t counter;
        uint16_t score;
        int event;   // -1: none
    };
    // At counter 2 a score of 3000 passes the training (flag 9) and 2999 fails it (flag 10); at
    // counter 3 neither flag is raised.
    for (const Case& k : {Case{2, 3000, 9}, Case{2, 2999, 10}, Case{3, 5000, -1}}) {
        SCOPED_TRACE(k.counter);
        Between(2, k.counter);
        c().FlightPlan().SetAircraftType(3);
        c().SetU16(career::kScore, k.score);
        AdvanceCampaign();
        EXPECT_EQ(TestEventFlag(c(), EventFlag::TrainingPassed), k.event == 9);
        EXPECT_EQ(TestEventFlag(c(), EventFlag::TrainingFailed), k.event == 10);
        // The training's score is held to its ceiling.
        if (k.counter < campflow::kTrainingStep) {
            EXPECT_LE(c().Score(), squadron::kTrainingCeiling);
        }
    }
    // From counter 0 the advance sets aircraft type 3 back to type 0.
    Between(2, 0);
    c().FlightPlan().SetAircraftType(3);
    AdvanceCampaign();
    EXPECT_EQ(c().FlightPlan().AircraftType(), 0);
}

TEST_F(FlowTest, TheMissionOfTwentyFifthAprilSurvivesASaveAndALoad) {
    struct Case {
        uint16_t score;
        ResultFlag flag;
        uint16_t battlefield;
    };
    // A score of 26999 leads to the low flag and battlefield 30744; 27000 leads to the high flag
    // and battlefield 30745.
    for (const Case& k : {Case{26999, ResultFlag::AprilMissionLow, 30744}, Case{27000, ResultFlag::AprilMissionHigh, 30745}}) {
        SCOPED_TRACE(k.score);
        FillFixture(uigen::kAprilMissionDate);
        InstallMissionTables(&kFixture);
        Between(2, kFixtureStep - 1);
        c().SetU16(career::kScore, k.score);
        EXPECT_EQ(CampaignFlow(), CampaignNewsMode2);
        EXPECT_TRUE(TestResultFlag(c(), k.flag));
        EXPECT_EQ(c().BattlefieldFile(), k.battlefield);
        // The shared table entry keeps its own battlefield.
        EXPECT_EQ(g_fixture[1].battlefield, 0x7901);
        const std::vector<uint8_t> file = SaveGameBytes(c());
        NewCareer();
        ASSERT_TRUE(ReadSavedGame(file.data(), file.size(), c()));
        // With the battlefield file cleared after loading, only the saved result flag can bring
        // back the right battlefield in PrepareMission.
        c().SetU16(career::kBattlefieldFile, 0);
        ASSERT_EQ(c().CurrentMission(), &g_fixture[1]);
        EXPECT_TRUE(TestResultFlag(c(), k.flag));
        PrepareMission();
        EXPECT_EQ(c().BattlefieldFile(), k.battlefield);
        InstallMissionTables(nullptr);
    }
}

TEST_F(FlowTest, TheNewsSteps) {
    struct Case {
        const char* name;
        SheetFactory step;
        std::vector<int> flags;
        uint8_t aircraft;
        // A nonzero video means the step opens a video sheet with that file, followed by the
        // shell; zero means it opens the career event sheet.
        uint16_t video;   // 0: the career event sheet
    };
    // Mode 2's flags are tried in order: flag 33 wins over 32, 32 over 14, and flag 14 alone picks
    // its video by aircraft type (0 or 4).
    const Case cases[] = {
        {"mode 1 second rank", CampaignNewsMode1, {17, 18}, 0, 0xC824},
        {"mode 1 third rank", CampaignNewsMode1, {18}, 0, 0xC825},
        {"mode 1 otherwise", CampaignNewsMode1, {11}, 0, 0},
        {"mode 2 April high first", CampaignNewsMode2, {33, 32, 14}, 0, 0xC80C},
        {"mode 2 April low before the best", CampaignNewsMode2, {32, 14}, 0, 0xC80D},
        {"mode 2 best on type 0", CampaignNewsMode2, {14}, 0, 0xC80E},
        {"mode 2 best on type 4", CampaignNewsMode2, {14}, 4, 0xC80F},
        {"mode 2 otherwise", CampaignNewsMode2, {12}, 0, 0},
        {"mode 3", CampaignNewsMode3, {33, 14}, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearTree();
        // The mode is taken from the news step under test, so each step runs on a career of its
        // own mode at step 5.
        Between(k.step == CampaignNewsMode1 ? 1 : k.step == CampaignNewsMode2 ? 2 : 3, 5);
        Flags(k.flags);
        c().FlightPlan().SetAircraftType(k.aircraft);
        Start(k.step);
        if (k.video == 0) {
            EXPECT_NE(dynamic_cast<CareerEventSheet*>(TopSheet), nullptr);
            continue;
        }
        auto* v = dynamic_cast<VideoSheet*>(TopSheet);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->videoFile, k.video);
        EXPECT_EQ(v->next, NewShellSheet);
    }
}

TEST_F(FlowTest, TheCombatReportsContinueRunsTheFlow) {
    // The combat report's continue calls the flow through g_CampaignFlow, which points at
    // RunCampaignFlow unless a test replaces it.
    EXPECT_EQ(g_CampaignFlow, RunCampaignFlow);
    // The way from a demo mission's report: the news of a squadron that
    // scored (mode 0, variant 1, more than three kills), then the shell.
    Between(0, 2, 1);
    FlightPlanBlock plan = c().FlightPlan();
    plan.SetPilotsPerFlight(6);
    // Three flights of four with six pilots per flight, and the working roster made equal to the
    // roster before one pilot is given more kills.
    for (int k = 0; k < 3; ++k) plan.SetFlightCount(k, 4);
    CopyRoster(c().Data() + career::kWorkingRoster, c().Data() + career::kRoster);
    c().SetI16(career::kBestMissionCount, 99);
    // A pilot other than the player: slot 7, or slot 8 when the player flies in slot 7.
    PilotRecord p = c().WorkingRoster(c().PlayerSlot() == 7 ? 8 : 7);
    p.SetKillCount(static_cast<int16_t>(p.KillCount() + 4));
    Start(NewCombatReportSheet);
    auto* report = dynamic_cast<CombatReportSheet*>(TopSheet);
    ASSERT_NE(report, nullptr);
    RunFrames(3);
    // Choosing continue on the report: the state is set and the open frame closed with a parent
    // redraw, after which the flow picks the next sheet.
    report->state = report::kContinue;
    report->openFrame->Close(report::kRedrawParent);
    RunFrames(2);
    auto* news = dynamic_cast<CareerEventSheet*>(TopSheet);
    ASSERT_NE(news, nullptr);
    // The flow has run once: the counter moves from 2 to 3 and the squadron success flag picks the
    // news picture and text checked next.
    EXPECT_EQ(c().CampaignCounter(), 3);
    EXPECT_TRUE(TestResultFlag(c(), ResultFlag::SquadronSuccess));
    EXPECT_EQ(news->backgroundPicture, 25997);
    EXPECT_EQ(c().NewsText(), 1440);
    // Frames are run until the news sheet has opened its frame, so Continue has a frame to act on.
    RunFrames(40);
    ASSERT_NE(news->openFrame, nullptr);
    CareerNewsFrame::Continue(news->openFrame, nullptr);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
}

}  // namespace
