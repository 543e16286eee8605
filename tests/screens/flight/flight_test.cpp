// The flight sheet on a quick mission of the demo data: what its factory
// leaves behind, the run-on after an end reason, the arrow, the flight
// keys and the frames they open, the panels' values and rows, and what the
// destructor ends.
#include "screens/flight/flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "3d/3dcode.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/viewsel.h"
#include "ai/gunai.h"
#include "bfields/flags.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "files/fileman.h"
#include "general/comms.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "H/acparts.h"
#include "H/codelib.h"
#include "H/landfile.h"
#include "H/wrap.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "platform/gameport.h"
#include "platform/soundout.h"
#include "screens/flight/flpanel.h"
#include "screens/reports/carevent.h"
#include "support/flight.h"
#include "support/golden.h"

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
// A quick mission whose squadron starts in the air (the supply road).
constexpr int kAirStart = 2;
constexpr uint16_t kRealisticLanding = 0x80;  // option set A
constexpr int32_t kGunSample = 0x7411;
constexpr uint16_t kTintOptionA = 0x40;
constexpr int32_t kHalfWindow = 10 * kBlockUnits;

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

// The world's sounds are heard from the eye: each frame the sound manager
// listens at the view's place and heading and follows items by their
// positions, so a gun far off is quieter than one near, and one on the
// left of the view is heard on the left.
TEST_F(FlightSheetTest, WorldSoundsAreHeardFromTheEye) {
    platform::RecordingSink sink;
    platform::SetSoundSink(&sink);
    InitSoundModule();
    g_SoundManager.Init();
    ASSERT_NE(FlyQuick(0), nullptr);
    RunFrames(2);
    const ViewSelector& v = g_ViewSelector;
    EXPECT_EQ(g_SoundManager.listenerX, v.x);
    EXPECT_EQ(g_SoundManager.listenerY, v.y);
    EXPECT_EQ(g_SoundManager.listenerZ, v.z);
    EXPECT_EQ(g_SoundManager.listenerHeading, v.heading);
    ASSERT_NE(g_SoundManager.itemPosition, nullptr);

    // A gun at a distance and bearing from the eye (the eye's heading is the
    // negated heading it looks along).
    struct Heard {
        int volume, pan;
    };
    auto gun = [&](int32_t distance, uint16_t bearing) {
        const SinCosPair along = Maths::SinCos(wrap::U16(-v.heading + bearing));
        ShapeItem item;
        item.x = v.x + static_cast<int32_t>(int64_t{distance} * along.sin / 32767);
        item.y = v.y;
        item.z = v.z + static_cast<int32_t>(int64_t{distance} * along.cos / 32767);
        sink.events.clear();
        g_FileManager.fileOpenedThisFrame = 0;
        g_SoundManager.newSampleBudget = 5;
        const int32_t channel = g_SoundManager.PlaySample(kGunSample, &item, 128);
        g_SoundManager.ReleaseItem(&item);
        for (const auto& e : sink.events)
            if (e.kind == platform::RecordingSink::Event::Start) return Heard{e.a, e.b};
        ADD_FAILURE() << "no sound started, channel " << channel;
        return Heard{0, 0};
    };
    const Heard near = gun(2000, 0), far = gun(60000, 0), left = gun(3000, 0xC000), right = gun(3000, 0x4000);
    EXPECT_GT(near.volume, 0);
    EXPECT_LT(far.volume, near.volume / 4);
    EXPECT_GT(far.volume, 0);
    EXPECT_EQ(near.pan, 64);
    EXPECT_LT(left.pan, 16);
    EXPECT_GT(right.pan, 112);

    PressWith(kAlt, kX);
    EXPECT_NE(FramesUntilEnded(5), -1);
    EXPECT_EQ(g_SoundManager.itemPosition, nullptr);
    DoneSoundModule();
    platform::SetSoundSink(nullptr);
}

// The screen tints read the player's aircraft: a badly wounded pilot
// darkens the view (tint A, with its option bit), and a locked flight
// model (the pilot killed, the aircraft wrecked) reddens it once A has
// faded (tint B).
TEST_F(FlightSheetTest, AHitPlayerSeesTheDamageTint) {
    g_Settings.optionSetB |= kTintOptionA;
    ASSERT_NE(FlyQuick(0), nullptr);
    RunFrames(3);
    LandscapeRenderer& l = g_LandscapeRenderer;
    EXPECT_LT(g_FlightModel.tintCondition, 56);
    EXPECT_EQ(l.tintMode, -1);
    Aircraft* player = g_FlightModel.player;
    ASSERT_NE(player, nullptr);
    g_TransientManager.SetPartDamage(player, &Flight()->world, acpart::kPilot, 2, true);
    EXPECT_GE(g_FlightModel.tintCondition, 56);
    RunFrames(20);
    EXPECT_GT(l.tintCounters[0], 0);
    EXPECT_EQ(l.tintMode, 0);

    g_TransientManager.SetPartDamage(player, &Flight()->world, acpart::kPilot, 0, true);
    g_FlightModel.SetMode(FlightModel::kLocked);
    RunFrames(60);
    EXPECT_EQ(g_FlightModel.tintFlag, 1);
    EXPECT_EQ(l.tintCounters[0], 0);
    EXPECT_GT(l.tintCounters[1], 0);
    EXPECT_EQ(l.tintMode, 1);
}

// A view that jumps to another item (here the kill view, far off) has the
// streamer read its block window around the new eye, and again around the
// own aircraft when the view comes back; the blend table the shutdown
// freed is fetched afresh by the frame.
TEST_F(FlightSheetTest, AViewJumpReadsTheWindowAroundTheNewEye) {
    ASSERT_NE(FlyQuick(0), nullptr);
    RunFrames(1);
    Aircraft* own = g_FlightModel.player;
    ASSERT_NE(own, nullptr);
    const LandscapeStreamer& ls = g_LandscapeStreamer;
    auto west = [](int32_t x) { return (x & ~(kBlockUnits - 1)) - kHalfWindow; };
    auto north = [](int32_t z) { return (z & ~(kBlockUnits - 1)) + kHalfWindow; };
    Item far;
    far.x = own->x + 15 * kBlockUnits;
    far.y = own->y;
    far.z = own->z - 12 * kBlockUnits;
    ASSERT_FALSE(ls.InWindowCentre(far.x, far.z));
    g_ViewSelector.killOption = 1;
    g_ViewSelector.ShowKill(&far);
    RunFrames(1);
    ASSERT_EQ(g_ViewSelector.followed, &g_ViewSelector.killMarker);
    EXPECT_EQ(ls.windowX, west(far.x));
    EXPECT_EQ(ls.windowZ, north(far.z));
    EXPECT_NE(g_FrameRenderer.blendTable, nullptr);
    EXPECT_FALSE(g_ViewSelector.jumping);

    g_ViewSelector.killCountdown = 1;
    RunFrames(1);
    ASSERT_EQ(g_ViewSelector.followed, own);
    EXPECT_NEAR(ls.windowX, west(own->x), kBlockUnits);
    EXPECT_NEAR(ls.windowZ, north(own->z), kBlockUnits);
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
    Aircraft* player = g_FlightModel.player;
    ASSERT_NE(player, nullptr);
    // Either map leaves the rate hold set: the on-ground bit kept, bit 0
    // set, bits 1-6 cleared.
    player->flightFlags = 0xFE;
    Press(kM);
    RunFrames(3);
    ASSERT_NE(f->currentChild, nullptr);
    EXPECT_EQ(f->mapState, fltmap::kPlainLook);
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
    EXPECT_EQ(player->flightFlags, 0x81);
    f->currentChild->Close(0);
    RunFrames(2);
    EXPECT_EQ(f->firstChild, nullptr);
    EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
    f->currentChild = nullptr;
    player->flightFlags = 0x7E;
    Press(kTab);
    RunFrames(3);
    if (f->currentChild != nullptr) {
        EXPECT_EQ(player->flightFlags, 0x01);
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

// The two lamps at the left of the top bar watch the stall: each compares
// the angle of attack of one wing half (the left lamp the right wing's, the
// right lamp the left wing's) with the aircraft type's stall angle. They
// show the quiet colour standing on the runway (no airflow) and in level
// flight, light red over the band in which the stall warning sounds, and
// red past the stall.
TEST_F(FlightSheetTest, TheLampsWatchTheStall) {
    for (int n = 0; n <= 20; ++n) {
        const ItemType& t = ItemTypeOf(n);
        EXPECT_EQ(t.panelLimit, t.stallAngle) << "item type " << n;
    }
    const uint16_t stall = ItemTypeOf(0).stallAngle;
    for (int16_t warned : {2550, 2640, 2730}) EXPECT_EQ(LampColour(warned, stall), flpanel::kLampAt) << warned;
    EXPECT_EQ(LampColour(static_cast<int16_t>(stall + 1), stall), flpanel::kLampOver);
    for (int entry : {0, kAirStart}) {
        SCOPED_TRACE(entry);
        ASSERT_NE(FlyQuick(entry), nullptr);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        RunFrames(20);
        EXPECT_EQ(a->indicatedAirspeed < flpanel::kLampAirspeed, entry == 0) << "standing on the runway";
        EXPECT_EQ(g_FlightPanelValues.lampA, flpanel::kLampQuiet) << static_cast<int16_t>(a->wingAngles[1]);
        EXPECT_EQ(g_FlightPanelValues.lampB, flpanel::kLampQuiet) << static_cast<int16_t>(a->wingAngles[0]);
    }
}

// The four info panels show the newest messages, each older one in a
// darker ink; every one of them, aged to the fourth panel, still reads on
// the panels' black at a contrast of 4.5 or more (WCAG).
TEST_F(FlightSheetTest, AgedMessagesStayReadable) {
    auto luminance = [](uint32_t rgb) {
        double l = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int k = 0; k < 3; ++k) {
            const double c = ((rgb >> (16 - 8 * k)) & 0xFF) / 255.0;
            l += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return l;
    };
    g_Settings.panelMode = 3;
    FlightSheet* f = FlyQuick(kAirStart);
    ASSERT_NE(f, nullptr);
    // Four classes (a class keeps one slot): breaking off, enemy sighted,
    // anti-aircraft fire, a route point.
    const std::pair<uint8_t, uint16_t> messages[] = {{3, 0x040E}, {4, 0x023E}, {5, 0x0240}, {7, 0x0243}};
    for (const auto& [messageClass, text] : messages) {
        g_BattleField.PostMessage(messageClass, text, nullptr);
        RunFrames(1);
    }
    for (int n = 0; n < 400 && f->messageTimer != 0; ++n) RunFrames(1);
    RunFrames(2);
    ASSERT_EQ(f->messageTimer, 0);
    const platform::Image image = platform::TheVideoCard().ScanOut();
    const int top = flpanel::kRowHeight * image.height / 19200, rows = 640 * image.height / 19200;
    for (int i = 0; i < flpanel::kInfoPanels; ++i) {
        SCOPED_TRACE(testing::Message() << "info panel " << i);
        const int left = 6400 * i * image.width / 25600, width = 6400 * image.width / 25600;
        double least = 21;
        int inked = 0;
        for (int y = top; y < top + rows; ++y)
            for (int x = left; x < left + width; ++x) {
                const uint32_t rgb = image.Rgb(x, y);
                if (rgb == 0) continue;
                ++inked;
                least = std::min(least, (luminance(rgb) + 0.05) / 0.05);
            }
        EXPECT_GT(inked, 20) << "the message shows";
        EXPECT_GE(least, 4.5);
    }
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

// A route point reached is reported on the message row by its kind's name
// ("Report: Home"); a kind without a name of its own (an attack's end, the
// landing) is called "Route point", and the points after a mission's goal
// send the player home.
TEST_F(FlightSheetTest, EveryRoutePointIsReportedByName) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    RunFrames(2);
    struct Case {
        uint8_t action;
        const char* report;
    };
    const Case cases[] = {
        {0, "Report: Route point"},
        {3, "Report: Home"},
        {5, "Report: Route point"},
        {8, "Report: Target"},
        {18, "Report: patrol over, return home"},
        {19, "Report: targets hit, return home"},
        {4, "Report: escort over our lines, return home"},
        {2, "Report: escort lost, return home"},
        {25, "Report: Route point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        Waypoint w{};
        w.action = c.action;
        printed.Clear();
        g_BattleField.PostMessageAt(2, WaypointName(&w), 0, 0, 0);
        RunFrames(2);
        const std::vector<std::string> lines = printed.Strings();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.report), lines.end());
    }
}

// Flown into the ground with the elevator key held: the ground contact sets
// an end reason (with realistic landings a crash, 6), and the root
// switches on the frame after 500 frame ticks have run on.
TEST_F(FlightSheetTest, FlownIntoTheGroundTheFlightEndsAfterTheRunOn) {
    // With realistic landings a dive into the ground is a crash.
    const uint16_t options = g_Settings.optionSetA;
    g_Settings.optionSetA = static_cast<uint16_t>(options | kRealisticLanding);
    ASSERT_NE(FlyQuick(kAirStart), nullptr);
    platform::KeyboardController& k = platform::TheKeyboardController();
    k.KeyAt(platform::TheMachine().Now(), 0xE048, true);  // the grey up arrow: nose down
    int frames = 0;
    while (EndReason() == 0 && frames < 6000) {
        RunFrames(1);
        ++frames;
    }
    ASSERT_NE(EndReason(), 0) << "after " << frames << " frames";
    k.KeyAt(platform::TheMachine().Now(), 0xE048, false);
    int32_t ran = flight::kRunOnTicks - g_EndCountdown;
    while (g_EndCountdown > 0 && Flight() != nullptr) {
        RunFrames(1);
        ran = flight::kRunOnTicks - g_EndCountdown;
    }
    ASSERT_NE(Flight(), nullptr);
    EXPECT_GE(ran, flight::kRunOnTicks);
    RunFrames(1);
    EXPECT_EQ(Flight(), nullptr);
    g_Settings.optionSetA = options;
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
        testgolden::CheckImage(platform::TheVideoCard().ScanOut(), k.golden, BRV_SOURCE_DIR "/tests/screens/golden",
                               "flight.txt");
    }
}

// Flown to the screen that follows: the real evaluation and the real next
// screens, a quick mission of each graded type left with Alt+X two seconds
// in: no end reason, so the type's own flag and the career event sheet,
// whose news says the flight was left before its end, never that it went
// well.
TEST_F(FlightSheetTest, AQuickMissionLeftEarlyLeadsToTheCareerEvent) {
    struct Case {
        int entry;
        int flag;  // set by the grading of its type with end reason 0
        uint16_t news;
    };
    g_EvaluateMission = savedEvaluate;
    std::copy(std::begin(savedNextRoots), std::end(savedNextRoots), std::begin(g_NextRoots));
    for (const Case& k : {Case{0, 30, 1473}, Case{1, 31, 1852}}) {
        SCOPED_TRACE(k.entry);
        ASSERT_NE(FlyQuick(k.entry), nullptr);
        RunFrames(67);  // two seconds
        ASSERT_NE(Flight(), nullptr);
        EXPECT_EQ(EndReason(), 0);
        PressWith(kAlt, kX);
        ASSERT_NE(FramesUntilEnded(5), -1);
        EXPECT_EQ(EndReason(), 0);
        EXPECT_TRUE(TestResultFlag(g_Career.live, k.flag));
        EXPECT_NE(dynamic_cast<CareerEventSheet*>(TopSheet), nullptr);
        EXPECT_EQ(g_Career.live.NewsText(), k.news);
        printed.Clear();
        RunFrames(40);
        bool left = false;
        for (const std::string& text : printed.Strings())
            left = left || text.find("You left the flight before its end.") != std::string::npos;
        EXPECT_TRUE(left);
        ClearTree();
    }
}

// A view caption raises one row for 300 ticks in panel mode 0 and prints
// its text there; then the view gets the whole screen back.
TEST_F(FlightSheetTest, AViewCaptionShowsInAnExtraRow) {
    g_Settings.panelMode = 0;
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    RunFrames(2);
    ASSERT_EQ(f->messageTimer, 0);
    printed.Clear();
    g_ViewSelector.notice = 4;
    RunFrames(1);
    EXPECT_EQ(f->captionCode, 4);
    EXPECT_EQ(g_ViewSelector.notice, 0);
    EXPECT_EQ(f->currentPanelMode, 1);
    EXPECT_EQ(f->captionRow->y, 0);
    EXPECT_TRUE(Printed(1017));
    int frames = 0;
    while (f->captionTimer != 0 && frames < 400) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(f->captionTimer, 0);
    EXPECT_EQ(f->currentPanelMode, 0);
    EXPECT_EQ(f->captionRow->y, 1280);
}

// The legend's value fields in panel mode 3, the world held still: the
// view's range in hundreds up to its limit, the bearing from the aircraft's
// heading with its side, each printed again only when it changes.
TEST_F(FlightSheetTest, TheLegendShowsTheViewsTarget) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 400 && (i < 2 || f->messageTimer != 0); ++i) RunFrames(1);
    ASSERT_EQ(f->messageTimer, 0);
    g_FlightPanelValues.viewMode = ViewSelector::kCockpitMode0;  // a view whose legend shows its target
    g_FrameTimer.pauseFlag = 1;
    Aircraft* a = g_FlightModel.player;
    auto printedString = [this](const std::string& text) {
        for (const std::string& s : printed.Strings())
            if (s == text) return true;
        return false;
    };
    struct Case {
        int32_t range;
        uint16_t bearing;  // from the aircraft's heading
        int32_t shownRange;
        const char* rangeText;
        int32_t degrees;
        const char* bearingText;
        uint16_t side;
    };
    const Case cases[] = {
        {1234567, 0x4000, 12345, "12345", 90, "090", 903},
        {99999999, 0xC000, 99999, nullptr, -90, "090", 904},  // beyond the field: nothing
        {-500, 0, 0, "0", 0, "000", 899},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rangeText);
        printed.Clear();
        g_ViewSelector.targetRange = c.range;
        g_ViewSelector.targetBearing = static_cast<uint16_t>(a->heading + c.bearing);
        RunFrames(1);
        EXPECT_EQ(g_FlightPanelValues.range, c.shownRange);
        EXPECT_EQ(g_FlightPanelValues.bearing, c.degrees);
        if (c.rangeText != nullptr) {
            EXPECT_TRUE(printedString(c.rangeText));
        } else {
            EXPECT_FALSE(printedString("99999"));
        }
        EXPECT_TRUE(printedString(c.bearingText));
        EXPECT_TRUE(Printed(c.side));
        // Unchanged: once both screen pages have it, not printed again.
        RunFrames(2);
        printed.Clear();
        RunFrames(3);
        EXPECT_FALSE(printedString(c.bearingText));
        if (c.rangeText != nullptr) {
            EXPECT_FALSE(printedString(c.rangeText));
        }
    }
    g_FrameTimer.pauseFlag = 0;
}

// A campaign's missions prepared as the career starts them (record A, the
// step's entry): the flight starts on the entry's world at its time, the
// player's aircraft upright (on the ground, or in the air level enough to
// fly on), and Alt+X ends it with the evaluation.
TEST_F(FlightSheetTest, CampaignMissionsStartUpright) {
    struct Case {
        int step, choice;
        uint16_t file;
    };
    for (const Case& c : {Case{0, 0, 0x7901}, Case{1, 0, 0x7902}, Case{1, 1, 0x7903}, Case{1, 2, 0x7904}}) {
        SCOPED_TRACE(c.file);
        testflight::PrepareCampaignFlight(0, c.step, c.choice);
        ASSERT_EQ(g_Career.live.CurrentMission(), &CampaignMission(0, c.step, c.choice));
        ASSERT_EQ(g_Career.live.BattlefieldFile(), c.file);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr);
        EXPECT_EQ(g_GameMode, 0);
        const uint32_t start = static_cast<uint32_t>(g_Career.live.MissionTime()) * 100u;
        EXPECT_GE(g_FrameTimer.totalTicks, start);
        EXPECT_LT(g_FrameTimer.totalTicks, start + 100u);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        EXPECT_LT(std::abs(static_cast<int16_t>(a->pitch)), 0x0E00) << "pitch " << static_cast<int16_t>(a->pitch);
        RunFrames(30);
        EXPECT_EQ(EndReason(), 0);
        PressWith(kAlt, kX);
        ASSERT_NE(FramesUntilEnded(5), -1);
        ClearTree();
    }
    EXPECT_EQ(g_evaluations, 4);
}

// The stick through the game port: the joystick library serves slot 0 and
// its calibrated axes fly the aircraft. Pushed forward the nose goes down,
// pulled back it comes up, the aileron axis rolls it right and left and
// reaches the aileron; the throttle lever sets the throttle that the top
// bar shows. Held forward
// from the start of quick mission 2 (in the air) it flies the aircraft into
// the ground: end reason 6, and the root switches once 500 frame ticks
// have run on.
class FlightStickTest : public FlightSheetTest {
protected:
    void SetUp() override {
        FlightSheetTest::SetUp();
        InitAnalogueModule();
        AnalogueManager& am = *g_AnalogueManager;
        am.slots[0].LibraryFile = static_cast<int16_t>(codelib::kStickLibrary);
        uint32_t mask = 0x0F;  // both sticks' axes: aileron, elevator, rudder, throttle
        am.SetSlotItems(0, &mask);
        ASSERT_TRUE(am.LoadDrivers());
        ASSERT_GT(am.ConfigureSlot(0), 0);
        // A calibration as the settings file brings it back.
        for (int i = 0; i < 4; ++i) {
            AnalogueItem& it = am.items[i];
            it.Kind = kItemAxis;
            it.Centre = 573;
            it.RawMin = 100;
            it.RawMax = 1000;
            it.LowRange = 240;
            it.HighRange = 240;
        }
        for (int axis = 0; axis < 4; ++axis) Stick(axis, 0);
    }
    void TearDown() override {
        ClearTree();
        DoneAnalogueModule();
        FlightSheetTest::TearDown();
    }
    static constexpr int kAileronAxis = 0;
    static constexpr int kElevatorAxis = 1;
    static constexpr int kThrottleAxis = 3;
    static constexpr int32_t kForward = platform::GamePort::kLowest;
    static constexpr int32_t kBack = platform::GamePort::kHighest;
};

TEST_F(FlightStickTest, TheStickFliesTheAircraft) {
    ASSERT_NE(FlyQuick(2), nullptr);
    Aircraft* a = g_FlightModel.player;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->flightFlags & 0x80, 0) << "quick mission 2 starts in the air";
    RunFrames(5);
    EXPECT_EQ(g_FlightModel.keyboardControl, 0);
    // In level flight, where the wings lift, full right stick rolls to the
    // right (bank and roll rate grow) and full left stick back to the left.
    // At a negative angle of attack neither wing lifts and the stick gives
    // no roll, so this runs before the elevator swings the nose about.
    struct Roll {
        int32_t position;
        int sign;  // of the roll rate and the change of bank
    };
    for (const Roll& r : {Roll{platform::GamePort::kHighest, 1}, Roll{platform::GamePort::kLowest, -1}}) {
        SCOPED_TRACE(r.position);
        Stick(kAileronAxis, r.position);
        RunFrames(10);
        const auto before = static_cast<int16_t>(a->bank);
        RunFrames(5);
        const int change = static_cast<int16_t>(a->bank) - before;
        EXPECT_EQ(change > 0 ? 1 : change < 0 ? -1 : 0, r.sign) << before << " -> " << static_cast<int16_t>(a->bank);
        EXPECT_EQ(a->rates[2] > 0 ? 1 : a->rates[2] < 0 ? -1 : 0, r.sign) << a->rates[2];
    }
    Stick(kAileronAxis, 0);
    RunFrames(30);
    struct Case {
        int axis;
        int32_t position;
        int sign;  // of the change of pitch
    };
    for (const Case& c : {Case{kElevatorAxis, kForward, -1}, Case{kElevatorAxis, kBack, 1}}) {
        SCOPED_TRACE(testing::Message() << c.axis << " " << c.position);
        const auto before = static_cast<int16_t>(a->pitch);
        Stick(c.axis, c.position);
        RunFrames(15);
        const int change = static_cast<int16_t>(a->pitch) - before;
        EXPECT_EQ(change > 0 ? 1 : change < 0 ? -1 : 0, c.sign) << before << " -> " << static_cast<int16_t>(a->pitch);
        Stick(c.axis, 0);
        RunFrames(30);
    }
    // The aileron axis reaches the aircraft's aileron input.
    Stick(kAileronAxis, platform::GamePort::kHighest);  // right
    RunFrames(2);
    EXPECT_GT(a->aileron, 30000);
    Stick(kAileronAxis, platform::GamePort::kLowest);  // left
    RunFrames(2);
    EXPECT_LT(a->aileron, -30000);
    Stick(kAileronAxis, 0);
    Stick(kThrottleAxis, kBack);
    RunFrames(3);
    EXPECT_EQ(a->throttle, 99);
    EXPECT_EQ(g_FlightPanelValues.top[5], 99);
}

TEST_F(FlightStickTest, PushedIntoTheGroundTheFlightEndsAfterTheRunOn) {
    g_Settings.optionSetA |= 0x80;  // realistic landings: otherwise every contact is a touch-down
    ASSERT_NE(FlyQuick(2), nullptr);
    Aircraft* a = g_FlightModel.player;
    ASSERT_NE(a, nullptr);
    // Forward while the nose is less than 45 degrees down, centred below:
    // a steep dive into the ground.
    int frames = 0;
    while (EndReason() == 0 && frames < 4000) {
        Stick(kElevatorAxis, static_cast<int16_t>(a->pitch) > -0x2000 ? kForward : 0);
        RunFrames(1);
        ++frames;
    }
    ASSERT_EQ(EndReason(), 6) << "after " << frames << " frames";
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

}  // namespace
