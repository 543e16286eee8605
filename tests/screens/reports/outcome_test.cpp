// The mission outcome and campaign end sheets on the demo data: the
// continue and end paths against the next root and the career record,
// the start set drawn, the companion panel opened, slid out and reopened,
// the frame built again, the end sheet's table of pictures, messages and
// videos, and the images.
#include "screens/reports/outcome.h"

#include <gtest/gtest.h>

#include <cstring>

#include "bfields/flags.h"
#include "general/maths.h"
#include "screens/reports/campend.h"
#include "screens/reports/rframes.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/video.h"
#include "support/golden.h"
#include "support/shell.h"

namespace {

using testshell::ShellTest;

class OutcomeTest : public ShellTest {
protected:
    void TearDown() override {
        g_Maths.RestoreRandomTable();
        ShellTest::TearDown();
    }
    // A career of the mode at a step, kept as PrepareMission keeps it; the
    // live record then moved on as a flight would.
    static void KeptCareer(int mode, int16_t counter, int16_t variant) {
        Career(mode, counter, variant);
        CareerRecord::CopyFrom(g_Career.snapshot, g_Career.live.Data(), kCareerBytes);
        g_Career.live.SetI16(career::kCampaignCounter, static_cast<int16_t>(counter + 1));
        g_Career.live.SetI16(career::kMissionVariant, 1);
        g_Career.live.SetProposedMission(nullptr);
    }
    template <class T>
    T* Open(SheetFactory factory, int frames = 1) {
        Start(factory);
        RunFrames(frames);
        return dynamic_cast<T*>(TopSheet);
    }
    // The frame's button that writes `value`, pressed.
    static void PressFrame(ReportSheet* s, uint8_t value) {
        ASSERT_NE(s->openFrame, nullptr);
        *static_cast<ReportFrame*>(s->openFrame)->state = value;
        s->openFrame->Close(7);
    }
};

TEST_F(OutcomeTest, ContinueRestoresTheKeptCareerAndSetsItsMissionAgain) {
    struct Case {
        int mode;
        int16_t counter;
        int16_t variant;
        SheetFactory root;
    };
    const Case cases[] = {
        {0, 0, 0, NewCareerSetupSheet},     // the first mission failed: a fresh career
        {1, 0, 0, NewCareerSetupSheet},
        {0, 3, 2, ContinueCampaignMode0},   // the restored variant is the column
        {0, 5, 1, ContinueCampaignMode0},
        {1, 4, 0, ContinueCampaignMode1},   // proposed = current
        {2, 5, 0, ContinueCampaignMode2},
        {3, 6, 0, ContinueCampaignMode3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.counter);
        KeptCareer(c.mode, c.counter, c.variant);
        std::strcpy(g_Career.snapshot.PlayerName(), "KEPT");
        EXPECT_EQ(ContinueFromKeptCareer(), c.root);
        CareerRecord& live = g_Career.live;
        EXPECT_EQ(live.CampaignCounter(), c.counter);
        // The name typed for the career stays, also when the first
        // mission failed and a new career starts from the default record.
        EXPECT_STREQ(live.PlayerName(), "KEPT");
        if (c.counter == 0) {
            EXPECT_EQ(live.CurrentMission(), &CampaignMission(c.mode, 0, 0));
            continue;
        }
        EXPECT_EQ(live.MissionVariant(), c.variant);
        const MissionEntry& mission = CampaignMission(c.mode, c.counter, c.variant);
        EXPECT_EQ(live.CurrentMission(), &mission);
        if (c.mode == 1) EXPECT_EQ(live.ProposedMission(), &mission);
        else EXPECT_EQ(live.ProposedMission(), nullptr);
        ASSERT_GE(live.StartSetIndex(), 0);
        ASSERT_LT(live.StartSetIndex(), mission.starts.count);
        const MissionStartSet set = StartSetAt(mission, live.StartSetIndex());
        for (int i = 0; i < 5; ++i) EXPECT_EQ(live.StartSetWord(i), set.words[i]) << i;
    }
}

TEST_F(OutcomeTest, TheSheetsContinueAndEndPaths) {
    KeptCareer(2, 4, 0);
    auto* s = Open<MissionOutcomeSheet>(NewMissionOutcomeSheet);
    ASSERT_NE(s, nullptr);
    PressFrame(s, outcome::kContinue);
    RunFrames(2);
    EXPECT_EQ(dynamic_cast<MissionOutcomeSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_Career.live.CampaignCounter(), 4);
    // The end: the career as the flight left it, the video by the result.
    ClearTree();
    KeptCareer(0, 2, 0);
    SetResultFlag(g_Career.live, ResultFlag::PlayerKilled);
    s = Open<MissionOutcomeSheet>(NewMissionOutcomeSheet);
    ASSERT_NE(s, nullptr);
    PressFrame(s, outcome::kEnd);
    RunFrames(2);
    auto* v = dynamic_cast<VideoSheet*>(TopSheet);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->videoFile, EndVideoOfResult(0));
    EXPECT_EQ(g_Career.live.CampaignCounter(), 3);
}

TEST_F(OutcomeTest, ThePanelOpensOnTheFirstFrameAndSlidesIn) {
    KeptCareer(0, 2, 0);
    auto* s = Open<MissionOutcomeSheet>(NewMissionOutcomeSheet, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->backgroundPicture, carsetup::kNamePlatePicture);   // the desk with the name alone
    EXPECT_NE(dynamic_cast<MissionOutcomeFrame*>(s->openFrame), nullptr);
    EXPECT_NE(dynamic_cast<MissionOutcomePanel*>(s->companion), nullptr);
    EXPECT_EQ(s->state, 0);
    EXPECT_GT(s->slide, 0);
    ASSERT_NE(s->companionWindow, nullptr);
    EXPECT_EQ(s->companion->window, s->companionWindow);
    const int32_t first = s->slide;
    RunFrames(3);
    EXPECT_GT(s->slide, first);
}

// 6 with the panel shown: it slides out, closes and a fresh one opens.
TEST_F(OutcomeTest, SixWhileThePanelIsShownOpensAFreshOne) {
    KeptCareer(0, 2, 0);
    auto* s = Open<MissionOutcomeSheet>(NewMissionOutcomeSheet, 40);
    ASSERT_NE(s, nullptr);
    Sheet* old = s->companion;
    ASSERT_NE(old, nullptr);
    s->state = outcome::kOpenPanel;
    RunFrames(1);
    EXPECT_LT(s->slide, 0);
    EXPECT_EQ(s->pendingCompanion, NewMissionOutcomePanel);
    RunFrames(60);
    ASSERT_NE(s->companion, nullptr);
    EXPECT_NE(dynamic_cast<MissionOutcomePanel*>(s->companion), nullptr);
    EXPECT_EQ(s->pendingCompanion, nullptr);
    EXPECT_GT(s->slide, 0);
    int panels = 0;
    for (Sheet* c : Ring(s->firstChild)) panels += dynamic_cast<MissionOutcomePanel*>(c) != nullptr;
    EXPECT_EQ(panels, 1);
    EXPECT_NE(s->openFrame, nullptr);
}

// 6 when the frame closes: a new frame, after the panel.
TEST_F(OutcomeTest, SixWhenTheFrameClosesBuildsItAgain) {
    KeptCareer(0, 2, 0);
    auto* s = Open<MissionOutcomeSheet>(NewMissionOutcomeSheet, 40);
    ASSERT_NE(s, nullptr);
    Sheet* old = s->openFrame;
    PressFrame(s, outcome::kOpenPanel);
    RunFrames(1);
    ASSERT_NE(s->openFrame, nullptr);
    EXPECT_NE(s->openFrame, old);
    EXPECT_NE(dynamic_cast<MissionOutcomeFrame*>(s->openFrame), nullptr);
    const std::vector<Sheet*> children = Ring(s->firstChild);
    EXPECT_EQ(children.size(), 2u);
    EXPECT_EQ(TopSheet, s);
    RunFrames(80);
    EXPECT_NE(s->companion, nullptr);
    EXPECT_NE(s->openFrame, nullptr);
    EXPECT_EQ(Ring(s->firstChild).size(), 2u);
}

TEST_F(OutcomeTest, TheEndSheetByGameModeAndResult) {
    struct Case {
        int mode;
        int16_t score;
        bool bit34;
        int16_t picture;
        uint16_t message;
        bool byMode;
    };
    const Case cases[] = {
        {0, 52, false, 25998, 1517, true}, {0, 51, true, 25999, 1518, true},
        {1, 26, false, 26014, 1554, true}, {1, 25, true, 26013, 1555, false},
        {2, 90, true, 26008, 1498, true},  {2, 90, false, 26009, 1499, false},
        {3, 0, false, 25998, 2, true},     {3, 80, true, 25998, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.score);
        ClearTree();
        Career(c.mode, 3);
        CareerRecord& live = g_Career.live;
        live.Roster(live.PlayerSlot()).SetKillCount(c.score);
        if (c.bit34) SetResultFlag(live, ResultFlag::TargetsAllDestroyed);
        auto* s = Open<CampaignEndSheet>(NewCampaignEndSheet, 2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->backgroundPicture, c.picture);
        EXPECT_EQ(live.NewsText(), c.message);
        EXPECT_NE(dynamic_cast<MessageFrame*>(s->openFrame), nullptr);
        EXPECT_NE(dynamic_cast<MessagePanel*>(s->companion), nullptr);
        RunFrames(20);
        EXPECT_TRUE(Printed(c.message));
        PressFrame(s, outcome::kEnd);
        RunFrames(2);
        auto* v = dynamic_cast<VideoSheet*>(TopSheet);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->videoFile, c.byMode ? EndVideoOfMode(c.mode) : EndVideoOfResult(c.mode));
    }
}

TEST_F(OutcomeTest, TheSheetsLookAsTheyDid) {
    KeptCareer(0, 2, 0);
    std::strcpy(g_Career.live.PlayerName(), "ROY BROWN");
    ASSERT_NE(Open<MissionOutcomeSheet>(NewMissionOutcomeSheet, 60), nullptr);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "outcome-sheet", testgolden::kFolder, "campaign.txt");
    ClearTree();
    Career(1, 20);
    g_Career.live.Roster(g_Career.live.PlayerSlot()).SetKillCount(30);
    ASSERT_NE(Open<CampaignEndSheet>(NewCampaignEndSheet, 60), nullptr);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "campaign-end-1", testgolden::kFolder, "campaign.txt");
}

}  // namespace
