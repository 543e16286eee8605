// The front-end shell: what each state opens (frames, backgrounds,
// companions and roots, with test sheets in the rows of later screens),
// the sliding companion, the options hub and the device set-up, the start
// of a mission, saving the settings on the way out, and the screen flow
// into a campaign's mission.
#include "screens/shell/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "bfields/globals.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "screens/options/ctrlopts.h"
#include "screens/options/devsetup.h"
#include "ui/controls.h"
#include "screens/options/opthub.h"
#include "screens/shell/video.h"
#include "support/files.h"
#include "support/gamecopy.h"
#include "support/shell.h"

namespace shell_test {

using testshell::ShellTest;
using testshell::TestFrame;
using testshell::g_frameCall;

class ShellStateTest : public ShellTest {
protected:
    // Closes the hub having written the value, as its buttons do.
    void Leave(ShellSheet* s, uint8_t value) {
        s->state = value;
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(1);
    }
};

TEST_F(ShellStateTest, TheShellStartsOnTheHubWithTheStatusPanel) {
    Career(0, 1);
    ShellSheet* s = OpenShell(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->backgroundPicture, 0x6524);
    EXPECT_EQ(s->flag, 1);
    ASSERT_NE(Hub(s), nullptr);
    RunFrames(1);
    EXPECT_NE(dynamic_cast<StatusPanel*>(s->companion), nullptr);
    EXPECT_EQ(s->state, 0);
    EXPECT_EQ(s->companion->window, s->companionWindow);
    // The panel slides in over frames of 3 ticks (960 units a frame).
    RunFrames(20);
    EXPECT_EQ(s->slide, 12440);
    EXPECT_EQ(FocusSheet, Hub(s));
}

// A table of states against the frame, background, companion and root
// each gives.
TEST_F(ShellStateTest, EachStateOpensItsRow) {
    struct Case {
        uint8_t value;
        bool frame;
        int16_t background;  // -2: unchanged
        bool root;
    };
    const Case cases[] = {
        {1, true, 0x6524, false},  {3, true, 0x6525, false}, {4, true, 0x6526, false}, {5, true, -2, false},
        {7, true, 0x6524, false},  {11, true, 0x6524, false}, {13, true, 0x6524, false}, {10, false, -2, true},
        {12, false, -2, true},     {20, false, -2, true},    {21, false, -2, true},     {22, false, -2, true},
        {14, false, -2, false},    {19, false, -2, false},   {23, false, -2, false},    {200, false, -2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.value));
        ClearTree();
        FillRows();
        Career(0, 1);
        ShellSheet* s = OpenShell();
        ASSERT_NE(s, nullptr);
        s->backgroundPicture = 0x6509;
        g_frameCall = {};
        log.clear();
        Leave(s, k.value);
        if (k.root) {
            auto* root = dynamic_cast<testsheets::LogSheet*>(TopSheet);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->name, "root");
            continue;
        }
        ASSERT_EQ(TopSheet, s);
        EXPECT_EQ(s->backgroundPicture, k.background == -2 ? 0x6509 : k.background);
        if (!k.frame) {
            EXPECT_EQ(s->currentFrame, nullptr);
            continue;
        }
        auto* frame = dynamic_cast<testsheets::LogSheet*>(s->currentFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(g_frameCall.position.x, 20680);
        EXPECT_EQ(g_frameCall.position.y, 0);
        EXPECT_EQ(g_frameCall.state, &s->state);
        // The companion of the state replaces the status panel (the
        // mission choice keeps a status panel).
        RunFrames(40);
        if (k.value == 11) EXPECT_NE(dynamic_cast<StatusPanel*>(s->companion), nullptr);
        else EXPECT_NE(dynamic_cast<testsheets::LogSheet*>(s->companion), nullptr);
        EXPECT_EQ(s->currentFrame, frame);
    }
}

TEST_F(ShellStateTest, TheCampaignMapOfTheFourthCampaignIsTheLocalMap) {
    for (int mode : {2, 3}) {
        ClearTree();
        Career(mode);
        g_ShellRows[20].root = testshell::TestRoot;
        g_LocalMapSheet = [] { return static_cast<Sheet*>(new testsheets::LogSheet("local")); };
        ShellSheet* s = OpenShell();
        ASSERT_NE(s, nullptr);
        Leave(s, 20);
        auto* root = dynamic_cast<testsheets::LogSheet*>(TopSheet);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->name, mode == 3 ? "local" : "root");
    }
}

// A frame that writes Hub and stays open: only the panel is replaced.
TEST_F(ShellStateTest, WritingHubRenewsOnlyThePanel) {
    Career(0, 1);
    ShellSheet* s = OpenShell(25);
    ASSERT_NE(s, nullptr);
    HubFrame* hub = Hub(s);
    Sheet* first = s->companion;
    ASSERT_NE(first, nullptr);
    s->state = static_cast<uint8_t>(ShellState::Hub);
    RunFrames(1);
    EXPECT_LT(s->slide, 0);  // sliding out
    EXPECT_EQ(s->companion, first);
    RunFrames(30);
    EXPECT_NE(s->companion, nullptr);
    EXPECT_NE(s->companion, first);
    EXPECT_EQ(Hub(s), hub);
    EXPECT_EQ(s->state, 0);
}

// The options hub while the panel still slides in: the panel goes at
// once; back leads to the hub frame and a new panel.
TEST_F(ShellStateTest, TheOptionsHubWhileThePanelSlidesIn) {
    Career(0, 1);
    ShellSheet* s = OpenShell(3);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->companion, nullptr);
    ASSERT_GT(s->slide, 0);
    ASSERT_LT(s->slide, 12440);
    Leave(s, static_cast<uint8_t>(ShellState::Options));
    auto* options = dynamic_cast<OptionsHubFrame*>(s->currentFrame);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(s->companion, nullptr);
    EXPECT_EQ(s->pendingCompanion, nullptr);
    EXPECT_EQ(s->state, 0);
    RunFrames(3);
    EXPECT_EQ(s->companion, nullptr);
    options->Close(7);  // its back button
    RunFrames(2);
    EXPECT_NE(Hub(s), nullptr);
    EXPECT_EQ(s->flag, 1);
    RunFrames(25);
    EXPECT_NE(dynamic_cast<StatusPanel*>(s->companion), nullptr);
}

// Row 9 opens the full-size control options over the working copy; they
// ask for the device set-up (flag byte 3): slot 0 takes the working copy's
// setting, the device set-up follows at the corner, and its close leads
// back to the hub.
TEST_F(ShellStateTest, ControlOptionsToTheDeviceSetupAndBack) {
    Career(0, 1);
    ShellSheet* s = OpenShell(25);
    ASSERT_NE(s, nullptr);
    g_Settings.deviceSettings[0] = 0x11;
    Leave(s, static_cast<uint8_t>(ShellState::ControlOptions));
    EXPECT_EQ(g_SettingsWork.deviceSettings[0], 0x11u) << "the working copy is taken first";
    auto* options = dynamic_cast<ControlOptionsFrame*>(s->currentFrame);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->result, &s->flag);
    EXPECT_EQ(options->own.virtualWidth, ctrlopts::kFullSize.x) << "the full-size layout";
    EXPECT_EQ(s->state, 0);
    EXPECT_EQ(s->companion, nullptr);
    s->flag = shell::kFlagDeviceSetup;
    options->Close(7);
    RunFrames(1);
    auto* device = dynamic_cast<DeviceSetupFrame*>(s->currentFrame);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(s->flag, 1);
    device->Close(7);
    RunFrames(1);
    EXPECT_NE(Hub(s), nullptr);
}

TEST_F(ShellStateTest, StartMissionPreparesAndFlies) {
    Career(0, 1);
    g_FlightSheet = testshell::TestRoot;
    ShellSheet* s = OpenShell();
    ASSERT_NE(s, nullptr);
    SetGlobal(52, 0);
    Leave(s, static_cast<uint8_t>(ShellState::StartMission));
    EXPECT_EQ(GetGlobal(52), g_Career.live.HomePoint());
    auto* root = dynamic_cast<testsheets::LogSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "root");
}

// The way into a campaign's mission from the screen flow.
TEST_F(ShellStateTest, ContinueCampaignByVideoAndCounter) {
    g_FlightSheet = testshell::TestRoot;
    struct Case {
        int16_t counter;
        int16_t variant;
        bool video;
        bool prepared;
        const char* after;
    };
    // Step 0 has video C803; step 1's missions C802; step 10's C804.
    const Case cases[] = {{1, 0, false, false, "shell"}, {10, 0, true, false, "shell"}, {0, 0, true, true, "flight"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.counter);
        ClearTree();
        Career(0, k.counter, k.variant);
        SetGlobal(52, 0);
        g_Career.snapshot.SetI16(career::kCampaignCounter, 99);
        Start(ContinueCampaignMode0);
        auto* video = dynamic_cast<VideoSheet*>(TopSheet);
        EXPECT_EQ(video != nullptr, k.video);
        EXPECT_EQ(g_Career.snapshot.CampaignCounter() != 99, k.prepared);
        if (video != nullptr) {
            EXPECT_EQ(video->videoFile, CampaignMission(0, k.counter, 0).video);
            TopSheet->SwitchRoot(video->next);  // as its press does
            RunFrames(1);
        }
        if (std::string(k.after) == "shell") {
            EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<testsheets::LogSheet*>(TopSheet), nullptr);
            EXPECT_EQ(screen->mouseCharacter, 0) << "the pointer stays hidden for the flight";
        }
    }
}

// On a private copy of the installed game, where the settings are written.
class ShellCopyTest : public testscreen::OnGameCopy<ShellStateTest> {
protected:
    ShellCopyTest() : OnGameCopy("brvshell-") {}
};

TEST_F(ShellCopyTest, SaveSettingsAndQuitWritesAndEnds) {
    Career(0, 1);
    ShellSheet* s = OpenShell();
    ASSERT_NE(s, nullptr);
    Leave(s, static_cast<uint8_t>(ShellState::SaveSettingsAndQuit));
    EXPECT_FALSE(RunFrames(1));
    EXPECT_EQ(TopSheet, nullptr);
    ASSERT_TRUE(testfiles::fs::exists(SettingsFile()));
    EXPECT_EQ(testfiles::fs::file_size(SettingsFile()), 1273u);
}

// A settings file the drive cannot take: the old one stays whole, a box
// says so before the game ends, and its OK ends it.
TEST_F(ShellCopyTest, AFailedSettingsWriteIsToldKeepsTheOldFileAndThenEnds) {
    const std::string old(1273, 'x');
    testfiles::WriteBytes(SettingsFile(), old);
    Career(0, 1);
    ShellSheet* s = OpenShell();
    ASSERT_NE(s, nullptr);
    platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 100);
    Leave(s, static_cast<uint8_t>(ShellState::SaveSettingsAndQuit));
    EXPECT_TRUE(RunFrames(2));
    platform::TheMachine().Dos().SetDriveSpace(2, 1u << 30, 1u << 30);
    EXPECT_EQ(testfiles::ReadBytes(SettingsFile()), old);
    EXPECT_NE(dynamic_cast<MessageBox*>(TopSheet), nullptr);
    Key(testfront::kEnter);  // the box's OK
    EXPECT_FALSE(RunFrames(2));
    EXPECT_EQ(TopSheet, nullptr);
    EXPECT_EQ(testfiles::ReadBytes(SettingsFile()), old);
}

}  // namespace
