// The flight sheet on a quick mission of the demo data: what its factory
// leaves behind, the run-on after an end reason, the arrow, the flight
// keys and the frames they open, the panels' values and rows, and what the
// destructor ends.
#include "ui/flight.h"

#include <gtest/gtest.h>

#include "3d/grndalt.h"
#include "3d/landscap.h"
#include "3d/viewsel.h"
#include "ai/gunai.h"
#include "bfields/persons.h"
#include "general/comms.h"
#include "general/frametim.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "support/flight.h"
#include "support/golden.h"
#include "ui/carevent.h"
#include "ui/flags.h"

namespace {

using testflight::kMillisecond;

constexpr uint16_t kAlt = 0x38;
constexpr uint16_t kX = 0x2D;
constexpr uint16_t kI = 0x17;
constexpr uint16_t kP = 0x19;
constexpr uint16_t kF12 = 0x58;
constexpr uint16_t kTab = 0x0F;
constexpr uint16_t kM = 0x32;
constexpr uint16_t kJ = 0x24;
constexpr uint16_t kF = 0x21;
constexpr uint16_t kLeftShift = 0x2A;

int g_evaluations = 0;
bool g_endCareer = false;
void CountEvaluation() {
    ++g_evaluations;
    if (g_endCareer) SetResultFlag(g_Career.live, ResultFlag::CareerOver);
}

// A frame over the flight that a test closes itself.
uint8_t* g_controlResult = nullptr;
Sheet* ControlFrame(VirtualPoint, VirtualPoint, Window* parent, uint8_t* result) {
    g_controlResult = result;
    return testshell::TestFrame({0, 0}, parent, result);
}
Sheet* DeviceFrame(VirtualPoint position, Window* parent) { return testshell::TestFrame(position, parent, nullptr); }
Sheet* MapFrame(Sheet* flight, uint8_t* state, bool accelerate) {
    if (accelerate) g_FrameTimer.SetAccelerate(1);
    *state = accelerate ? 0 : 1;
    Sheet* frame = testshell::TestFrame({0, 0}, flight->window, state);
    flight->ChildSheet(frame);
    return frame;
}

class FlightSheetTest : public testflight::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        g_evaluations = 0;
        g_endCareer = false;
        g_EvaluateMission = CountEvaluation;
        g_FlightFrames = {MapFrame, testshell::TestFrame, ControlFrame, DeviceFrame};
    }
    int32_t EndReason() const { return GetGlobal(kGlobalFlightEndReason); }
    static bool Posted(uint16_t text) {
        for (const MessageSlot& m : g_BattleField.messages)
            if (m.messageClass == flight::kPauseMessageClass && m.text == text) return true;
        return false;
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

TEST_F(FlightSheetTest, TheFactoryLeavesAFlightReadyToFly) {
    g_Settings.flightScreenWidth = 800;
    g_Settings.panelMode = 2;
    SetResultFlag(g_Career.live, ResultFlag::CareerOver);
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(EndReason(), 0);
    EXPECT_EQ(GetGlobal(kGlobalSecondEndCode), 0);
    EXPECT_EQ(g_EndCountdown, flight::kRunOnTicks);
    EXPECT_FALSE(TestResultFlag(g_Career.live, ResultFlag::CareerOver));
    EXPECT_EQ(f->previousPanelMode, 2);
    EXPECT_EQ(f->currentPanelMode, 2);
    EXPECT_LE(f->arrowBlink, flight::kArrowBlinkStart);
    EXPECT_GT(f->arrowBlink, flight::kArrowBlinkRestart);
    EXPECT_EQ(screen->mouseCharacter, flight::kPointerHidden);
    EXPECT_NE(g_FlightModel.player, nullptr);
    EXPECT_EQ(g_GunList, f->gunList);
    EXPECT_EQ(g_MovementLists.currentGrid, &f->world);
    EXPECT_EQ(GroundAltitude::sectorGrid, &f->world);
    EXPECT_EQ(GroundAltitude::groundStreaming, 1);
    EXPECT_EQ(g_FrameTimer.pauseFlag, 0);
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
    // The clock runs from the mission's start time; the loading time left
    // no backlog of world ticks.
    const uint32_t start = static_cast<uint32_t>(g_Career.live.MissionTime()) * 100u;
    EXPECT_GE(g_FrameTimer.totalTicks, start);
    EXPECT_LT(g_FrameTimer.totalTicks, start + 100u);
    EXPECT_EQ(screen->Width, 800);
    // Alt+X ends it at once; the display is back at 640 pixels.
    PressWith(kAlt, kX);
    EXPECT_NE(FramesUntilEnded(5), -1);
    EXPECT_EQ(g_evaluations, 1);
    EXPECT_EQ(screen->Width, 640);
    EXPECT_EQ(screen->mouseCharacter, flight::kPointerShown);
    EXPECT_EQ(GroundAltitude::sectorGrid, nullptr);
    EXPECT_EQ(g_MovementLists.currentGrid, nullptr);
    EXPECT_EQ(g_GunList, nullptr);
    EXPECT_EQ(g_FlightModel.player, nullptr);
}

TEST_F(FlightSheetTest, TheRowHeightFollowsTheScreen) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->RowHeight(), 640);
    screen->ChangeResolution(1024);
    EXPECT_EQ(f->RowHeight(), 600);
    screen->ChangeResolution(640);
    EXPECT_EQ(f->RowHeight(), 640);
}

// The run-on after an end reason: it stands while paused, counts the
// frame's ticks, and switches the root once it has run out; a network game
// switches only for reason 16.
TEST_F(FlightSheetTest, TheRunOnCountsFrameTicks) {
    struct Case {
        int16_t countdown;
        uint16_t frameTicks;
        uint8_t network;
        int32_t reason;
        int16_t after;
        bool switches;
    };
    const Case cases[] = {
        {500, 0, 0, 6, 500, false},  // paused: frame ticks 0
        {500, 3, 0, 6, 497, false},
        {2, 3, 0, 6, -1, false},
        {0, 3, 0, 6, 0, true},
        {-1, 3, 0, 6, -1, true},
        {0, 3, 1, 6, 0, false},
        {0, 3, 1, 16, 0, true},
    };
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.countdown << " " << c.frameTicks << " " << int{c.network});
        PendingRootFactory = nullptr;
        g_EndCountdown = c.countdown;
        g_FrameTimer.frameTicks = c.frameTicks;
        g_CommsObject.networkGame = c.network;
        SetGlobal(kGlobalFlightEndReason, c.reason);
        g_LandscapeRenderer.tintCounters[0] = g_LandscapeRenderer.tintCounters[2] = 50;
        f->EndCountdown();
        EXPECT_EQ(g_EndCountdown, c.after);
        EXPECT_EQ(PendingRootFactory == EndOfFlight, c.switches);
        EXPECT_EQ(g_LandscapeRenderer.tintCounters[0], 0);
        EXPECT_EQ(g_LandscapeRenderer.tintCounters[2], 0);
    }
    g_CommsObject.networkGame = 0;
    PendingRootFactory = nullptr;
}

// An end reason set in flight: the root switches once 500 frame ticks have
// run, and not while the game is paused.
TEST_F(FlightSheetTest, AnEndReasonEndsTheFlightAfterTheRunOn) {
    ASSERT_NE(FlyQuick(0), nullptr);
    Press(kP);
    RunFrames(2);
    ASSERT_EQ(g_FrameTimer.pauseFlag, 1);
    EXPECT_TRUE(Posted(flight::kPauseText));
    SetGlobal(kGlobalFlightEndReason, 6);
    RunFrames(30);
    EXPECT_EQ(g_EndCountdown, flight::kRunOnTicks);
    Press(kP);
    RunFrames(2);
    EXPECT_EQ(g_FrameTimer.pauseFlag, 0);
    EXPECT_TRUE(Posted(flight::kResumeText));
    const int32_t left = g_EndCountdown;
    EXPECT_GT(left, flight::kRunOnTicks - 10);
    int32_t ticks = 0;
    for (int i = 0; i < 1000 && Flight() != nullptr; ++i) {
        RunFrames(1);
        if (Flight() != nullptr) ticks += g_FrameTimer.frameTicks;
    }
    EXPECT_EQ(Flight(), nullptr);
    EXPECT_GE(ticks, left);
    EXPECT_LT(ticks, left + 10);
}

TEST_F(FlightSheetTest, TheEvaluationDecidesWhetherTheWorldIsKept) {
    for (bool over : {false, true}) {
        SCOPED_TRACE(over);
        g_endCareer = over;
        ASSERT_NE(FlyQuick(0), nullptr);
        // A mark in the dead-world data that a capture would replace.
        DeadWorldCursor at;
        const uint8_t mark[4] = {0x34, 0x12, 0x56, 0x78};
        PutDeadWorldBytes(g_DeadWorld, at, mark, 4);
        PressWith(kAlt, kX);
        ASSERT_NE(FramesUntilEnded(5), -1);
        DeadWorldCursor from;
        uint8_t read[4] = {};
        ASSERT_TRUE(GetDeadWorldBytes(g_DeadWorld, from, read, 4));
        EXPECT_EQ(read[0] == 0x34 && read[1] == 0x12, over);
    }
    EXPECT_EQ(g_evaluations, 2);
}

// The panel-mode key cycles the mode and keeps it in the settings.
TEST_F(FlightSheetTest, ThePanelModeKeyCyclesTheRows) {
    g_Settings.panelMode = 1;
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    for (int16_t expected : {2, 3, 0, 1}) {
        Press(kI);
        RunFrames(3);
        EXPECT_EQ(g_Settings.panelMode, expected);
    }
    EXPECT_EQ(f->previousPanelMode, 1);
    Press(kF);  // unshifted F: no option
    RunFrames(2);
    const uint16_t before = g_Settings.optionSetB;
    PressWith(kLeftShift, kF);
    RunFrames(3);
    EXPECT_EQ(g_Settings.optionSetB, before ^ flight::kPanelOptionBit);
}

// F12 opens the hub over the flight with state byte 25 and the flight comes
// back when it closes; an empty entry makes its key do nothing.
TEST_F(FlightSheetTest, TheHubOpensOverTheFlightAndTheFlightResumes) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    Press(kF12);
    RunFrames(3);
    ASSERT_NE(f->currentChild, nullptr);
    EXPECT_EQ(f->firstChild, f->currentChild);
    EXPECT_EQ(testshell::g_frameCall.state, &f->mapState);
    EXPECT_EQ(f->mapState, flight::kHubFromFlight);
    EXPECT_EQ(screen->mouseCharacter, flight::kPointerShown);
    // Keys reach the frame as events now.
    f->currentChild->Close(0);
    g_FrameTimer.dueWord = 40;  // time spent in the frame
    RunFrames(2);
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(screen->mouseCharacter, flight::kPointerHidden);
    EXPECT_FALSE(g_FrameTimer.WorldTickDue());
    // The key map is back: the panel key works again.
    const int16_t mode = g_Settings.panelMode;
    Press(kI);
    RunFrames(3);
    EXPECT_NE(g_Settings.panelMode, mode);
    // Empty entries: no frame and no leave-flight steps.
    g_FlightFrames = {};
    f->currentChild = nullptr;
    for (uint16_t key : {kF12, kTab, kM}) {
        Press(key);
        RunFrames(3);
    }
    PressWith(kAlt, kJ);
    RunFrames(3);
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(f->currentChild, nullptr);
    EXPECT_EQ(screen->mouseCharacter, flight::kPointerHidden);
}

// Alt+J: the control options; result 3 leads to the device set-up, and the
// flight resumes only when that closes.
TEST_F(FlightSheetTest, ControlOptionsCanLeadToTheDeviceSetUp) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    PressWith(kAlt, kJ);
    RunFrames(3);
    Sheet* options = f->currentChild;
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(g_controlResult, &f->controlResult);
    f->controlResult = flight::kDeviceSetupAsked;
    options->Close(0);
    RunFrames(2);
    Sheet* device = f->currentChild;
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device, options);
    EXPECT_EQ(screen->mouseCharacter, flight::kPointerShown);
    device->Close(0);
    RunFrames(2);
    EXPECT_EQ(screen->mouseCharacter, flight::kPointerHidden);
    EXPECT_EQ(f->firstChild, nullptr);
}

// M opens the map without acceleration; Tab asks first whether the player
// may leave and then runs the map accelerated under computer control.
TEST_F(FlightSheetTest, TheMapKeys) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    Press(kM);
    RunFrames(3);
    ASSERT_NE(f->currentChild, nullptr);
    EXPECT_EQ(f->mapState, fltmap::kPlainLook);
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
    f->currentChild->Close(0);
    RunFrames(2);
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
    f->currentChild = nullptr;
    Press(kTab);
    RunFrames(3);
    if (f->currentChild != nullptr) {
        EXPECT_EQ(f->mapState, fltmap::kAccelerated);
        EXPECT_EQ(g_FrameTimer.accelerateFlag, 1);
        EXPECT_EQ(g_FlightModel.mode, FlightModel::kComputer);
        f->currentChild->Close(0);
        RunFrames(2);
        EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
        EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
    }
}

// A flight without a player's aircraft runs: the values that need one draw
// nothing and the keys that need one do nothing.
TEST_F(FlightSheetTest, AFlightWithoutAPlayersAircraftRuns) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    g_FlightModel.player = nullptr;
    g_ViewSelector.ownItem = nullptr;
    SetPlayerAircraft(nullptr);
    // Messages that steer towards a subject and name its place.
    ShapeItem* subject = nullptr;
    for (ShapeItem* head : f->world.heads)
        if (subject == nullptr) subject = head;
    ASSERT_NE(subject, nullptr);
    g_BattleField.PostMessage(1, 0x0243, subject);
    g_BattleField.PostMessage(6, 0, subject);
    for (uint16_t key : {kI, kP, kP, kF12, kTab, kM}) {
        Press(key);
        RunFrames(20);
    }
    RunFrames(300);  // ten seconds
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(Flight(), f);
}

// The panels' value arithmetic.
TEST(FlightPanelValues, LampsBearingsAndHeights) {
    struct Lamp {
        int16_t value;
        uint16_t limit;
        int32_t colour;
    };
    for (const Lamp& c : std::initializer_list<Lamp>{{0, 2000, 9},
                                                      {1453, 2000, 9},
                                                      {1454, 2000, 14},
                                                      {-1816, 2000, 14},
                                                      {1817, 2000, 12},
                                                      {2000, 2000, 12},
                                                      {-2001, 2000, 4},
                                                      {100, 0, 4}})
        EXPECT_EQ(LampColour(c.value, c.limit), c.colour) << c.value << " " << c.limit;
    EXPECT_EQ(RelativeDegrees(0x4000, 0), 90);
    EXPECT_EQ(RelativeDegrees(0, 0x4000), -90);
    EXPECT_EQ(RelativeDegrees(0x8000, 0), -180);
    EXPECT_EQ(RelativeDegrees(100, 0), 0);     // truncated towards 0
    EXPECT_EQ(RelativeDegrees(0, 100), 0);
    EXPECT_EQ(RelativeDegrees(0xFFFF, 0x0001), 0);
    EXPECT_EQ(ScaledHeight(3048, 3048), 100);
    EXPECT_EQ(ScaledHeight(-3048, 3048), -100);
    // A height above 214 km keeps its value: 64-bit before the division.
    EXPECT_EQ(ScaledHeight(int64_t{30480000}, 3048), 1000000);
    EXPECT_EQ(ScaledHeight(int64_t{2147483647}, 10000), 21474836);
    EXPECT_EQ(ScaledHeight(5000, 0), 0);
}

// The message row: in panel mode 0 a new message raises the mode to one row
// for 300 ticks and the row shows at the top; class 1 never starts it.
TEST_F(FlightSheetTest, AMessageShowsInAnExtraRow) {
    g_Settings.panelMode = 0;
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    RunFrames(2);
    g_BattleField.PostMessage(1, 0x0243, nullptr);
    RunFrames(1);
    EXPECT_EQ(f->messageTimer, 0);
    g_BattleField.PostMessage(6, 0x0243, nullptr);
    RunFrames(1);
    EXPECT_EQ(f->currentPanelMode, 1);
    EXPECT_EQ(f->messageRow->y, 0);
    EXPECT_GT(f->messageTimer, 0);
    int frames = 0;
    while (f->messageTimer != 0 && frames < 400) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(f->messageTimer, 0);
    EXPECT_EQ(f->currentPanelMode, 0);
    EXPECT_EQ(f->messageRow->y, 640);
}

// Flown into the ground with the elevator key held: the ground contact sets
// an end reason (quick mission 0 starts near home: 11, a landing there),
// and the root switches on the frame after 500 frame ticks have run on.
TEST_F(FlightSheetTest, FlownIntoTheGroundTheFlightEndsAfterTheRunOn) {
    ASSERT_NE(FlyQuick(0), nullptr);
    platform::KeyboardController& k = platform::TheKeyboardController();
    k.KeyAt(platform::TheMachine().Now(), 0xE050, true);  // the grey down arrow: nose down
    int frames = 0;
    while (EndReason() == 0 && frames < 6000) {
        RunFrames(1);
        ++frames;
    }
    ASSERT_NE(EndReason(), 0) << "after " << frames << " frames";
    k.KeyAt(platform::TheMachine().Now(), 0xE050, false);
    int32_t ran = flight::kRunOnTicks - g_EndCountdown;
    while (g_EndCountdown > 0 && Flight() != nullptr) {
        RunFrames(1);
        ran = flight::kRunOnTicks - g_EndCountdown;
    }
    ASSERT_NE(Flight(), nullptr);
    EXPECT_GE(ran, flight::kRunOnTicks);
    RunFrames(1);
    EXPECT_EQ(Flight(), nullptr);
}

// Golden images: panel mode 3 at a quick mission's start with a message
// and a target, the same at 1024 x 768, panel mode 0 with the message row
// and the arrow, and the options hub over the flight.
TEST_F(FlightSheetTest, TheFlightLooksAsItDid) {
    struct Case {
        const char* golden;
        int16_t panelMode;
        int16_t width;
        uint8_t arrow;
        bool hub;
    };
    const Case cases[] = {{"flight_mode3", 3, 640, 0, false},
                          {"flight_mode3_1024", 3, 1024, 0, false},
                          {"flight_mode0_arrow", 0, 640, 3, false},
                          {"flight_hub", 3, 640, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        g_Settings.panelMode = k.panelMode;
        g_Settings.flightScreenWidth = k.width;
        g_FlightFrames = savedFrames;
        ASSERT_NE(FlyQuick(0), nullptr);
        g_FrameTimer.frameTicks = 0;
        g_ViewSelector.viewTarg = 1;
        g_ViewSelector.notice = 1;
        g_BattleField.PostMessage(6, 0x0243, nullptr);
        if (k.hub) Press(kF12);
        for (int i = 0; i < 3; ++i) {
            g_ViewSelector.arrow = k.arrow;
            RunFrames(1);
        }
        testgolden::CheckImage(platform::TheVideoCard().ScanOut(), k.golden, BRV_SOURCE_DIR "/tests/ui/golden",
                               "flight.txt");
    }
}

// Flown to the screen that follows: the real evaluation and the real next
// screens, a quick mission of each graded type left with Alt+X after some
// seconds of flight: no end reason, so the type's own flag and the career
// event sheet.
TEST_F(FlightSheetTest, AQuickMissionLeftEarlyLeadsToTheCareerEvent) {
    struct Case {
        int entry;
        int flag;  // set by the grading of its type with end reason 0
    };
    g_EvaluateMission = savedEvaluate;
    std::copy(std::begin(savedNextRoots), std::end(savedNextRoots), std::begin(g_NextRoots));
    for (const Case& k : {Case{0, 30}, Case{1, 31}}) {
        SCOPED_TRACE(k.entry);
        ASSERT_NE(FlyQuick(k.entry), nullptr);
        RunFrames(60);
        ASSERT_NE(Flight(), nullptr);
        EXPECT_EQ(EndReason(), 0);
        PressWith(kAlt, kX);
        ASSERT_NE(FramesUntilEnded(5), -1);
        EXPECT_EQ(EndReason(), 0);
        EXPECT_TRUE(TestResultFlag(g_Career.live, k.flag));
        EXPECT_NE(dynamic_cast<CareerEventSheet*>(TopSheet), nullptr);
        RunFrames(3);
        ClearTree();
    }
}

}  // namespace
