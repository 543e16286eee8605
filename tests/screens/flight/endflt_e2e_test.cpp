// Flights flown to the screen that follows them: each prepared as its game
// mode prepares it, flown by keys through the machine's keyboard until it
// ends, evaluated by the flight sheet's destructor and graded by the end of
// flight, with the real next screens, whose event log tells how it ended
// (a crash, shot down, a landing at home, left early). Also the game itself,
// headless, from the title through a quick mission's flight to the screen
// after it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "H/acparts.h"
#include "3d/transite.h"
#include "general/frametim.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "screens/reports/c_report.h"
#include "screens/reports/carevent.h"
#include "screens/reports/evlog.h"
#include "screens/reports/outcome.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/title.h"
#include "screens/shell/video.h"
#include "support/files.h"
#include "support/flight.h"
#include "support/flightrec.h"
#include "support/golden.h"
#include "support/pilot.h"

namespace endflt_e2e_test {

using testflight::kMillisecond;

const std::string kFolder = BRV_SOURCE_DIR "/tests/screens/golden";
constexpr char kSums[] = "endflt.txt";

// Keys of the flight key map, by set-1 make code.
constexpr uint16_t kAlt = 0x38;
constexpr uint16_t kX = 0x2D;
constexpr uint16_t kTab = 0x0F;
constexpr uint16_t kEnter = 0x1C;
constexpr uint16_t kUp = 0xE048;
constexpr uint16_t kThrottleFull = 0x34;       // .
constexpr uint16_t kStickBack = 0xE050;        // grey down arrow
constexpr uint16_t kStickForward = 0xE048;     // grey up arrow
constexpr int16_t kSteep = 8192;               // 45 degrees
constexpr int16_t kSteepest = 10923;           // 60 degrees

// The game's option of realistic landings (option set A): without it every
// touch of the ground is taken on the wheels.
constexpr uint16_t kRealisticLanding = 0x80;

// Campaign step 12's second choice in game mode 0: a mission of type 1297.
constexpr int16_t kEndCodeStep = 12;
constexpr int16_t kEndCodeChoice = 1;

constexpr int kTicksPerSecond = 100;
// The frame timer's ticks in a frame at the test's frame time, and in one
// frame of the accelerated map (60 world ticks of 3).
constexpr int kFrameTicks = 3;
constexpr int kAcceleratedFrameTicks = 180;
// Frames of the accelerated map at most (an hour of the flight's clock),
// and the seconds the scripted pilot flies on at most after it.
constexpr int kLongestAccelerated = 3600 * kTicksPerSecond / kAcceleratedFrameTicks;
constexpr int kLongestFlown = 1500;

// A campaign's mission at a step and choice, as the shell starts it.
void PrepareCampaignStep(int mode, int16_t step, int16_t choice) {
    g_GameMode = static_cast<uint8_t>(mode);
    testflight::CopyDefaultRecord(mode);
    CareerRecord& career = g_Career.live;
    career.SetI16(career::kCampaignCounter, step);
    career.SetI16(career::kMissionVariant, choice);
    CareerRecord::SetMission(career, &CampaignMission(mode, step, choice));
    PrepareMission();
    ResetDeadWorld(g_DeadWorld);
}

// Quick missions 0 (type 602) and 1 (type 604, the escort, battlefield 0x7911).
void PrepareQuick602() { testflight::PrepareQuickFlight(0); }
void PrepareQuick604() { testflight::PrepareQuickFlight(1); }
void PrepareEndCodeMission() { PrepareCampaignStep(0, kEndCodeStep, kEndCodeChoice); }
// The mission set-up's demonstration flies its mission in game mode 4.
void PrepareDemonstration() {
    testflight::PrepareQuickFlight(0);
    g_GameMode = kDemonstrationMode;
    PrepareMission();
}

enum class Flying {
    LeftAfter20s,    // Alt+X after 20 seconds rolling and flying
    LeftAfter3s,     // Alt+X after 3 seconds rolling
    IntoTheGround,   // take-off, a climb, then the stick pushed forward
    OnItsRoute,      // Tab: the computer flies the route in accelerated time
    LandedAtHome,    // after a flight, rolled to a stop on the home field
    ShotDown,        // in the air, a wing and the tail shot away
};

class FlownToTheNextScreenTest : public testflight::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        // The real screens after a flight.
        std::copy(std::begin(savedNextRoots), std::end(savedNextRoots), std::begin(g_NextRoots));
    }

    static uint32_t Ticks() { return g_FrameTimer.totalTicks; }
    static int32_t Reason() { return GetGlobal(kGlobalFlightEndReason); }

    // A key held from `from` to `to` after now.
    static void Hold(uint16_t key, platform::Nanos from, platform::Nanos to) {
        platform::KeyboardController& k = platform::TheKeyboardController();
        const platform::Nanos now = platform::TheMachine().Now();
        k.KeyAt(now + from, key, true);
        k.KeyAt(now + to, key, false);
    }
    // Frames while the flight goes on without an end reason, at most for
    // `seconds` of its clock.
    void FlyFor(int seconds) {
        const uint32_t until = Ticks() + static_cast<uint32_t>(seconds * kTicksPerSecond);
        while (Flight() != nullptr && Reason() == 0 && Ticks() < until) RunFrames(1);
    }
    // Leaves with Alt+X after some seconds at full throttle: a machine that
    // stood still on its field would come to a stop there first, and the
    // stop is a landing at home.
    void LeaveAfter(int seconds) {
        Hold(kThrottleFull, 0, 40 * kMillisecond);
        FlyFor(seconds);
        PressWith(kAlt, kX);
    }

    // The stick forward, the nose kept 45-60 degrees down until the ground
    // (held whole, the push would carry it over into a bunt), at most for
    // `seconds` of the flight's clock.
    void DiveIn(int seconds) {
        platform::KeyboardController& k = platform::TheKeyboardController();
        const uint32_t until = Ticks() + static_cast<uint32_t>(seconds * kTicksPerSecond);
        bool pushing = false;
        while (Flight() != nullptr && Reason() == 0 && Ticks() < until) {
            const int16_t pitch = static_cast<int16_t>(g_FlightModel.player->pitch);
            const bool push = pitch > (pushing ? -kSteepest : -kSteep);
            if (push != pushing) k.KeyAt(platform::TheMachine().Now(), kStickForward, push);
            pushing = push;
            RunFrames(1);
        }
        if (pushing) k.KeyAt(platform::TheMachine().Now(), kStickForward, false);
    }
    // Flies the case's way until the flight is left or has an end reason.
    void Fly(Flying flying) {
        switch (flying) {
        case Flying::LeftAfter20s: LeaveAfter(20); break;
        case Flying::LeftAfter3s: LeaveAfter(3); break;
        case Flying::IntoTheGround:
            Hold(kThrottleFull, 0, 40 * kMillisecond);
            FlyFor(10);
            Hold(kStickBack, 0, 2000 * kMillisecond);   // lifts off and climbs
            FlyFor(10);
            DiveIn(60);
            break;
        case Flying::LandedAtHome: {
            // As a landing leaves it: off the ground once, rolling out on
            // its wheels on the home field, the speed gone.
            FlyFor(2);
            Aircraft* p = g_FlightModel.player;
            const Item* home = p->reference;
            p->x = home->x, p->z = home->z + 10000, p->y = home->y;
            p->pitch = p->roll = 0;
            p->speed = p->horizontalSpeed = 0;
            p->vx = p->vy = p->vz = 0;
            p->flightFlags = 0x80;
            p->thinkDelay = 50;
            g_FlightModel.leftGround = true;
            FlyFor(60);
            break;
        }
        case Flying::ShotDown:
            FlyFor(5);
            g_TransientManager.SetPartDamage(g_FlightModel.player, g_MovementLists.currentGrid, 0, acpart::kDestroyed);
            g_TransientManager.SetPartDamage(g_FlightModel.player, g_MovementLists.currentGrid, 8, acpart::kDestroyed);
            FlyFor(120);
            break;
        case Flying::OnItsRoute: {
            // Tab: the computer flies the route in accelerated time until
            // it hands the aircraft back (a fight near, or the last 3 km
            // home); then the scripted pilot flies on as a player would:
            // the fight, the escort's way back, home.
            testflight::FlightRecorder recorder;
            testflight::ScriptedPilot pilot;
            Press(kTab);
            for (int i = 0; i < kLongestAccelerated && Flight() != nullptr && Reason() == 0 &&
                            (Flight()->currentChild == nullptr || Flight()->acceleratedMap);
                 ++i)
                RunFrames(1);
            recorder.beforeTick = [&pilot](Aircraft* a, const testflight::FlightRecord&) { pilot.Tick(a); };
            FlyFor(kLongestFlown);
            recorder.beforeTick = nullptr;
            pilot.Release();
            // The accelerated map stays open over a flight that ended under
            // it until it is closed: Enter presses its close button.
            if (Flight() != nullptr && Flight()->currentChild != nullptr) Press(kEnter);
            break;
        }
        }
    }
    // Frames until the flight is no longer the root, -1 when it stays.
    int FramesUntilEnded(int most) {
        for (int i = 1; i <= most; ++i) {
            RunFrames(1);
            if (Flight() == nullptr) return i;
        }
        return -1;
    }
};

// Prepared as its game mode prepares it, flown by keys until it ends, then
// the end reason, the run-on from it to the switch, the flags after the
// evaluation and the grading, the aircraft available and the next root.
TEST_F(FlownToTheNextScreenTest, EachFlightIsGradedAndOpensItsScreen) {
    struct Case {
        const char* name;
        void (*prepare)();
        uint16_t options;          // option set A added
        Flying flying;
        int32_t reason;            // the end reason it ends with
        std::vector<int> raised;   // result flags set after
        std::vector<int> clear;    // result flags still clear after
        int32_t lost;              // aircraft taken from those available
        NextRoot next;
        const char* golden;        // the next screen's image, if any
        std::vector<std::string> told;   // the event log's last lines: how it ended
    };
    // The flag numbers: 1 player killed, 19 grade failed, 21/22 ends 10/11,
    // 27 home with the work undone,
    // 23-26 the ratio bands, 30/31 the clean ends, 36/37 the end codes of
    // type 1297, 43 career over.
    const Case cases[] = {
        // A crash: the evaluation's flag 1 sends it to the report ungraded.
        {"602 into the ground", PrepareQuick602, kRealisticLanding, Flying::IntoTheGround, 6, {1, 43},
         {19, 21, 22, 30}, 0, NextRoot::CombatReport, nullptr, {"Our aircraft crashed.", "You were killed."}},
        // Shot down in the air: the wreck falls and crashes however slowly
        // it meets the ground, and the log ends with its being brought down
        // and the pilot with it.
        {"604 shot down", PrepareQuick604, kRealisticLanding, Flying::ShotDown, 6, {1, 43},
         {19, 21, 22, 30}, 0, NextRoot::CombatReport, nullptr, {"Our aircraft was brought down.", "You were killed."}},
        // Landed at home with the patrol still to fly: home with its work
        // undone (flag 27), not full marks (22), nor a wreck (19).
        {"602 landed before the patrol was flown", PrepareQuick602, 0, Flying::LandedAtHome, 11, {27},
         {1, 19, 22}, 0, NextRoot::CareerEvent, nullptr,
         {"The flight came home with its work undone."}},
        {"602 left", PrepareQuick602, 0, Flying::LeftAfter20s, 0, {30}, {1, 19, 21, 22, 43}, 0,
         NextRoot::CareerEvent, nullptr, {"The flight was left before its end."}},
        // The two-seater the squadron escorts meets the enemy's scouts over
        // their lines (the fight near hands the aircraft back, and the
        // scripted pilot flies on), comes back over our lines, where its
        // route point's trigger sends the squadron home; over home the
        // squadron's last point sets end code 85 = 11. The two-seater comes
        // back whole, and the tallies give the best band; the log tells the
        // end over home.
        {"604 on its route", PrepareQuick604, 0, Flying::OnItsRoute, 11, {23}, {1, 24, 25, 26, 31}, 0,
         NextRoot::CareerEvent, nullptr, {"The flight's work was done, and it came home."}},
        {"1297 left", PrepareEndCodeMission, 0, Flying::LeftAfter3s, 0, {36}, {1, 37, 43}, 2,
         NextRoot::CombatReport, nullptr, {"The flight was left before its end."}},
        {"demonstration", PrepareDemonstration, 0, Flying::LeftAfter3s, 0, {}, {30, 31, 36}, 0, NextRoot::Title,
         "flown-title", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.prepare();
        const uint16_t options = g_Settings.optionSetA;
        g_Settings.optionSetA = static_cast<uint16_t>(options | k.options);
        const int32_t available = g_Career.live.FlightPlan().Available();
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr);
        Fly(k.flying);
        const uint32_t ended = Ticks();
        const int frames = FramesUntilEnded(1000);
        ASSERT_NE(frames, -1);
        EXPECT_EQ(Reason(), k.reason);
        if (k.reason == 0) {
            EXPECT_LE(frames, 5);   // Alt+X: at once
        } else {
            // The run-on; at most one accelerated frame before it (and the
            // frame after it, which may count a tick more), the run-on's
            // last frame, which may pass it, and the frame that switches.
            EXPECT_GE(Ticks() - ended, static_cast<uint32_t>(flight::kRunOnTicks));
            EXPECT_LE(Ticks() - ended,
                      static_cast<uint32_t>(flight::kRunOnTicks + kAcceleratedFrameTicks + 3 * kFrameTicks));
        }
        for (int f : k.raised) EXPECT_TRUE(TestResultFlag(g_Career.live, f)) << "flag " << f;
        for (int f : k.clear) EXPECT_FALSE(TestResultFlag(g_Career.live, f)) << "flag " << f;
        EXPECT_EQ(g_Career.live.FlightPlan().Available(), available - k.lost);
        switch (k.next) {
        case NextRoot::CombatReport: EXPECT_NE(dynamic_cast<CombatReportSheet*>(TopSheet), nullptr); break;
        case NextRoot::CareerEvent: EXPECT_NE(dynamic_cast<CareerEventSheet*>(TopSheet), nullptr); break;
        case NextRoot::Title: EXPECT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr); break;
        default: ADD_FAILURE() << "no such screen here"; break;
        }
        RunFrames(3);
        if (k.golden != nullptr) testgolden::CheckImage(platform::TheVideoCard().ScanOut(), k.golden, kFolder, kSums);
        if (!k.told.empty()) {
            // The log as the combat report prints it: its last lines.
            printed.Clear();
            UiElement log(560, 5440, 16480, 13760);
            DrawEventLog(TopSheet, &log);
            const std::vector<std::string> lines = printed.Strings();
            ASSERT_GE(lines.size(), k.told.size());
            EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(k.told.size()), lines.end()),
                      k.told);
        }
        ClearTree();
        g_Settings.optionSetA = options;
    }
}

// After a crash in a campaign the career is over: from the squadron's hub
// by keys, Fly, the aircraft flown into the ground, Enter through the
// combat report, and the mission outcome sheet's words say what its two
// buttons do, which each does. After the first mission the continue button
// starts the career again through its set-up; after a later one it brings
// the mission back to the hub; End career plays the end and the title.
TEST_F(FlownToTheNextScreenTest, AfterACrashTheOutcomeButtonsDoWhatTheySay) {
    enum class Next { CareerSetup, TheMissionAgain, Title };
    struct Case {
        const char* name;
        int16_t step;
        bool end;                  // Up to End career, then Enter
        const char* label;         // the continue button's
        const char* footer;
        Next next;
    };
    const Case cases[] = {
        {"the first mission, continued", 0, false, "Start again",
         "Start the career again at its first mission, or end it here.", Next::CareerSetup},
        {"a later mission, continued", 1, false, "Try again", "Try the mission again, or end the career here.",
         Next::TheMissionAgain},
        {"the first mission, ended", 0, true, "Start again",
         "Start the career again at its first mission, or end it here.", Next::Title},
    };
    UseDemoKeys();
    g_FlightSheet = NewFlightSheet;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Career(0, k.step, 0);
        ResetDeadWorld(g_DeadWorld);
        std::strcpy(g_Career.live.PlayerName(), "CRASHER");
        const MissionEntry* mission = g_Career.live.CurrentMission();
        const uint16_t options = g_Settings.optionSetA;
        g_Settings.optionSetA = static_cast<uint16_t>(options | kRealisticLanding);
        ASSERT_NE(OpenShell(), nullptr);
        Press(kEnter);   // Fly
        for (int i = 0; i < 600 && Flight() == nullptr; ++i) RunFrames(1);
        ASSERT_NE(Flight(), nullptr);
        Fly(Flying::IntoTheGround);
        ASSERT_NE(FramesUntilEnded(1000), -1);
        EXPECT_EQ(Reason(), 6);
        g_Settings.optionSetA = options;
        for (int i = 0; i < 2000 && dynamic_cast<MissionOutcomeSheet*>(TopSheet) == nullptr; ++i) {
            if (i % 20 == 19) Press(kEnter);
            RunFrames(1);
        }
        ASSERT_NE(dynamic_cast<MissionOutcomeSheet*>(TopSheet), nullptr);
        printed.Clear();
        RunFrames(60);   // the panel slid in
        const std::vector<std::string> said = printed.Strings();
        for (const char* words : {k.label, "End career", k.footer})
            EXPECT_NE(std::find(said.begin(), said.end(), words), said.end()) << words;
        if (k.end) Press(kUp);
        RunFrames(2);
        Press(kEnter);
        for (int i = 0; i < 2000 && dynamic_cast<MissionOutcomeSheet*>(TopSheet) != nullptr; ++i) RunFrames(1);
        // Past a video, if one plays.
        for (int i = 0; i < 2000 && dynamic_cast<VideoSheet*>(TopSheet) != nullptr; ++i) RunFrames(1);
        switch (k.next) {
        case Next::CareerSetup:
            EXPECT_NE(dynamic_cast<CareerSetupSheet*>(TopSheet), nullptr);
            EXPECT_EQ(g_Career.live.CampaignCounter(), 0);
            EXPECT_STREQ(g_Career.live.PlayerName(), "CRASHER");
            break;
        case Next::TheMissionAgain:
            EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
            EXPECT_EQ(g_Career.live.CampaignCounter(), k.step);
            EXPECT_EQ(g_Career.live.CurrentMission(), mission);
            break;
        case Next::Title: EXPECT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr); break;
        }
        ClearTree();
    }
}

// --- The game itself, headless ---------------------------------------------------------

namespace fs = testfiles::fs;

std::string Key(int at, const char* key) {
    return std::to_string(at) + " key " + key + " press\n" + std::to_string(at + 100) + " key " + key + " release\n";
}

// Past the opening video to the title; Enter on quick missions; Enter on
// the first scenario, where the list opens; Enter on the first mission:
// its flight. Three seconds on, Alt+X leaves it, and the screen that
// follows (the career event sheet) is the last image.
TEST(FlownByTheGame, AQuickMissionFromTheTitleToTheScreenAfterIt) {
    const fs::path copy = fs::temp_directory_path() / ("brvflown-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(BRV_BINARY_DIR "/demo/game", copy, fs::copy_options::recursive);
    const std::string script = Key(1000, "1c") + Key(3000, "1c") + Key(4500, "1c") + Key(6000, "1c") +
                               "9000 key 38 press\n9010 key 2d press\n9030 key 2d release\n9040 key 38 release\n";
    testfiles::WriteBytes(copy / "script.txt", script);
    const fs::path out = copy / "screen.png";
    const std::string command = "cd " + copy.string() + " && BRV_BACKEND=headless BRV_DRIVE_D=" BRV_BINARY_DIR
                                "/demo/cd BRV_CD=D BRV_POWER_OFF=12 BRV_SCRIPT=" + (copy / "script.txt").string() +
                                " BRV_SCREEN_OUT=" + out.string() + " " BRV_BINARY_DIR "/brv 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe) != nullptr) text += buf;
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    const std::string golden = kFolder + "/flown-brv.png";
    testgolden::CheckWritten(out.string(), golden);
    fs::remove_all(copy);
}

}  // namespace
