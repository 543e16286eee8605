// The flight sheet on a quick mission of the demo data: what its factory
// leaves behind, the run-on after an end reason, the arrow, the flight
// keys and the frames they open, the panels' values and rows, and what the
// destructor ends.
#include "screens/flight/flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "3d/3dcode.h"
#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/transite.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/polyren.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "ai/gunai.h"
#include "bfields/flags.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "files/fileman.h"
#include "general/comms.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "graphics/picture.h"
#include "H/acparts.h"
#include "H/codelib.h"
#include "H/landfile.h"
#include "H/shots.h"
#include "H/wrap.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movekit.h"
#include "movecode/movelist.h"
#include "movecode/physstep.h"
#include "platform/gameport.h"
#include "platform/soundout.h"
#include "platform/vidcard.h"
#include "screens/flight/flpanel.h"
#include "screens/options/respopup.h"
#include "screens/reports/carevent.h"
#include "support/flight.h"
#include "support/flightrec.h"
#include "support/golden.h"
#include "support/pilot.h"

namespace {

// A route of points with the actions, each linked to the next.
std::vector<Waypoint> LinkedRoute(const std::vector<uint8_t>& actions) {
    std::vector<Waypoint> route(actions.size());
    for (size_t i = 0; i < route.size(); ++i) {
        route[i].action = actions[i];
        route[i].previous = i > 0 ? &route[i - 1] : nullptr;
        route[i].next = i + 1 < route.size() ? &route[i + 1] : nullptr;
    }
    return route;   // moved: the points stay where they were linked
}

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
constexpr uint16_t kFullThrottle = 0x34;  // "."
constexpr uint16_t kBackspace = 0x0E;
constexpr uint16_t kF3 = 0x3D;
constexpr uint16_t kF4 = 0x3E;
constexpr uint16_t kPatrolOverText = 0x2A87;   // "patrol over, return home"
// A quick mission whose squadron starts in the air (the supply road).
constexpr int kAirStart = 2;
constexpr uint16_t kRealisticLanding = 0x80;  // option set A
constexpr int32_t kGunSample = 0x7411;
constexpr uint16_t kTintOptionA = 0x40;
constexpr int32_t kHalfWindow = 10 * kBlockUnits;

// The relative luminance of a colour and the contrast of two (WCAG).
double Luminance(uint32_t rgb) {
    double l = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int k = 0; k < 3; ++k) {
        const double c = ((rgb >> (16 - 8 * k)) & 0xFF) / 255.0;
        l += weights[k] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return l;
}
double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Standing or rolling: the aircraft's wheels on the ground.
bool OnTheWheels(const Aircraft* a) { return (a->flightFlags & physics::kOnGround) != 0; }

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
    // A quick mission started in the air on a screen `width` pixels wide in
    // panel mode 3, flown on until its first message and caption have
    // gone, the world then paused; none when it did not start.
    FlightSheet* FlyQuietAndPaused(int width) {
        g_Settings.flightScreenWidth = static_cast<int16_t>(width);
        g_Settings.panelMode = 3;
        FlightSheet* f = FlyQuick(kAirStart);
        if (f == nullptr) return nullptr;
        for (int i = 0; i < 400 && (i < 2 || f->messageTimer != 0 || f->captionTimer != 0); ++i) RunFrames(1);
        g_FrameTimer.pauseFlag = 1;
        return f;
    }
    // The world going again, the flight left with Alt+X.
    void UnpauseAndLeave() {
        g_FrameTimer.pauseFlag = 0;
        PressWith(kAlt, kX);
        FramesUntilEnded(5);
        RunFrames(3);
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
    // Shift+F puts the frame's ticks in the throttle's field, named as such
    // and without the throttle's percent sign; again, the throttle is back.
    auto shows = [this](const char* word) {
        const std::vector<std::string> bar = printed.Strings();
        return std::find(bar.begin(), bar.end(), word) != bar.end();
    };
    printed.Clear();
    PressWith(kLeftShift, kF);
    RunFrames(3);
    EXPECT_EQ(g_Settings.optionSetB, before ^ flight::kPanelOptionBit);
    EXPECT_TRUE(shows("TICKS"));
    EXPECT_FALSE(shows("THR"));
    EXPECT_FALSE(shows("%"));
    printed.Clear();
    PressWith(kLeftShift, kF);
    RunFrames(3);
    EXPECT_EQ(g_Settings.optionSetB, before);
    EXPECT_TRUE(shows("THR"));
    EXPECT_TRUE(shows("%"));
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

// Paused by its key, then left for the map, the accelerated map or the
// hub: the flight runs again when the screen closes, and the row, which
// said "Game paused", now says "Game resumed". Unpaused, closing a screen
// says nothing of it.
TEST_F(FlightSheetTest, BackFromAScreenThePausedFlightSaysItRunsAgain) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    for (const bool paused : {true, false}) {
        for (const uint16_t key : {kM, kTab, kF12}) {
            SCOPED_TRACE(testing::Message() << "key " << key << (paused ? ", paused first" : ""));
            g_BattleField.RemoveMessages(0);
            if (paused) {
                Press(kP);
                RunFrames(2);
                ASSERT_TRUE(Posted(flight::kPauseText));
            }
            Press(key);
            RunFrames(3);
            if (f->currentChild == nullptr) continue;   // the accelerated map refused
            f->currentChild->Close(0);
            RunFrames(2);
            f->currentChild = nullptr;
            EXPECT_EQ(g_FrameTimer.pauseFlag, 0);
            EXPECT_FALSE(Posted(flight::kPauseText)) << "the running flight still reads as paused";
            EXPECT_EQ(Posted(flight::kResumeText), paused);
        }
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
    using flpanel::kLampQuiet, flpanel::kLampNear, flpanel::kLampAt, flpanel::kLampOver;
    for (const Lamp& c : std::initializer_list<Lamp>{{0, 2000, kLampQuiet},
                                                      {1453, 2000, kLampQuiet},
                                                      {1454, 2000, kLampNear},
                                                      {-1816, 2000, kLampNear},
                                                      {1817, 2000, kLampAt},
                                                      {2000, 2000, kLampAt},
                                                      {-2001, 2000, kLampOver},
                                                      {100, 0, kLampOver}})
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
// show the quiet colour standing on the runway, over the whole take-off
// roll on the keys (on the wheels a wing's angle says nothing of a stall)
// and in level flight; orange over the band in which the stall warning
// sounds, red past the stall. Every colour stands out from the bar's black
// by 3:1 or more (WCAG), and the word beside them says what they are.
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
        ClearTree();
        printed.Clear();
        ASSERT_NE(FlyQuick(entry), nullptr);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        RunFrames(60);  // a ground start settles onto the field
        EXPECT_EQ(OnTheWheels(a), entry == 0) << "standing on the runway";
        EXPECT_EQ(g_FlightPanelValues.lampA, flpanel::kLampQuiet) << static_cast<int16_t>(a->wingAngles[1]);
        EXPECT_EQ(g_FlightPanelValues.lampB, flpanel::kLampQuiet) << static_cast<int16_t>(a->wingAngles[0]);
        EXPECT_TRUE(Printed(flpanel::kLampWord));
    }
    // The take-off roll on the keys: full throttle until the wheels leave
    // the ground and the aircraft is clear of it (the contact comes and
    // goes as it lifts off); the lamps stay quiet all the way.
    ClearTree();
    ASSERT_NE(FlyQuick(0), nullptr);
    Aircraft* a = g_FlightModel.player;
    RunFrames(60);
    ASSERT_TRUE(OnTheWheels(a));
    Press(kFullThrottle);
    int rolled = 0;
    for (; rolled < 3000; ++rolled) {
        RunFrames(1);
        if (!OnTheWheels(a) && a->y > g_FlightModel.restingHeight + flpanel::kLampWheelsClear) break;
        ASSERT_EQ(g_FlightPanelValues.lampA, flpanel::kLampQuiet) << "at " << a->indicatedAirspeed;
        ASSERT_EQ(g_FlightPanelValues.lampB, flpanel::kLampQuiet) << "at " << a->indicatedAirspeed;
    }
    EXPECT_GT(a->indicatedAirspeed * 100 / 447, 40) << "the roll reached flying speed";
    const uint8_t* dac = platform::TheVideoCard().Dac();
    auto rgb = [dac](int c) {
        uint32_t v = 0;
        for (int k = 0; k < 3; ++k) v = v << 8 | static_cast<uint32_t>(dac[3 * c + k] << 2 | dac[3 * c + k] >> 4);
        return v;
    };
    for (int32_t colour : {flpanel::kLampQuiet, flpanel::kLampNear, flpanel::kLampAt, flpanel::kLampOver})
        EXPECT_GE(Contrast(rgb(colour), rgb(flpanel::kFill)), 3.0) << "colour " << colour;
}

// The lamps as a player meets them, flying on the keys on the two dawn
// patrols (quick 0 and 8), realistic landings on as they start: full
// throttle, the Down arrow held 0.75 s at 60 mph, then hands off into the
// climb; and a landing on the field, throttle closed, gliding in from
// 30 ft at 65 mph, rolled out to a stop. On the wheels, on the run, the
// bounces of the roll-out and until the wheels are clear of the ground at
// lift-off, no frame shows a lamp other than the quiet one.
TEST_F(FlightSheetTest, TheLampsStayQuietOnTheWheelsOnTheKeys) {
    constexpr uint16_t kDown = 0xE050;
    const uint16_t options = g_Settings.optionSetA;
    auto onTheWheels = [](const Aircraft* a) {
        return OnTheWheels(a) || a->y <= g_FlightModel.restingHeight + flpanel::kLampWheelsClear;
    };
    auto quiet = [] {
        return g_FlightPanelValues.lampA == flpanel::kLampQuiet && g_FlightPanelValues.lampB == flpanel::kLampQuiet;
    };
    for (int entry : {0, 8}) {
        SCOPED_TRACE(entry);
        ClearTree();
        g_Settings.optionSetA = options | kRealisticLanding;
        ASSERT_NE(FlyQuick(entry), nullptr);
        RunFrames(60);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(OnTheWheels(a));
        Press(kFullThrottle);
        bool pulled = false;
        int flashes = 0, climbing = 0;
        for (int i = 0; i < 3000 && climbing < 300; ++i) {
            RunFrames(1);
            if (!pulled && a->indicatedAirspeed * 100 / 447 >= 60) {
                Press(kDown, 750 * kMillisecond);
                pulled = true;
            }
            if (onTheWheels(a)) flashes += !quiet();
            else ++climbing;
        }
        EXPECT_EQ(climbing, 300) << "took off and climbed";
        EXPECT_EQ(flashes, 0) << "frames with a lamp lit on the take-off";
        // The landing.
        ClearTree();
        ASSERT_NE(FlyQuick(entry), nullptr);
        RunFrames(60);
        a = g_FlightModel.player;
        g_FlightModel.leftGround = true;
        g_FlightModel.grid->RemoveFromSector(a, SectorGrid::SectorOf(a));
        a->y = GroundAltitude::AltitudeAt(a->x, a->y, a->z) + 914;
        a->pitch = static_cast<uint16_t>(-3 * 65536 / 360);
        a->speed = 65 * 447 / 100;
        a->throttle = 0;
        VelocityFromAttitude(a);
        g_FlightModel.grid->AddToSector(a);
        g_FlightModel.InitFlightState(a);
        flashes = 0;
        int rolled = 0;
        for (int i = 0; i < 1500 && EndReason() == 0; ++i) {
            RunFrames(1);
            if (!onTheWheels(a)) continue;
            ++rolled;
            flashes += !quiet();
        }
        EXPECT_EQ(EndReason(), kEndHome) << "landed and stopped on the field";
        EXPECT_GT(rolled, 100) << "frames on the wheels";
        EXPECT_EQ(flashes, 0) << "frames with a lamp lit on the roll-out";
    }
    g_Settings.optionSetA = options;
}

// The four info panels show the newest messages, each older one in a
// darker ink; every one of them that has room, aged to the fourth panel,
// still reads on the panels' black at a contrast of 4.5 or more (WCAG).
TEST_F(FlightSheetTest, AgedMessagesStayReadable) {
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
    EXPECT_TRUE(f->panelShows[0]) << "the newest message shows";
    for (int i = 0; i < flpanel::kInfoPanels; ++i) {
        SCOPED_TRACE(testing::Message() << "info panel " << i);
        if (!f->panelShows[i]) continue;
        const PanelElement* e = f->infoPanels[i];
        const int left = e->x * image.width / 25600, width = e->w * image.width / 25600;
        double least = 21;
        int inked = 0;
        for (int y = top; y < top + rows; ++y)
            for (int x = left; x < left + width; ++x) {
                const uint32_t rgb = image.Rgb(x, y);
                if (rgb == 0) continue;
                ++inked;
                least = std::min(least, Contrast(rgb, 0));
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
    // A target brought down by another of the player's side is reported
    // with who did it.
    const std::pair<uint16_t, const char*> byWhom[] = {
        {0x1724, "Report: target destroyed by a squadron mate"},
        {0x1725, "Report: target destroyed by another flight"},
        {0x1726, "Report: target destroyed by our guns"},
    };
    for (const auto& [text, report] : byWhom) {
        printed.Clear();
        g_BattleField.PostMessageAt(2, text, 0, 0, 0);
        RunFrames(2);
        const std::vector<std::string> lines = printed.Strings();
        EXPECT_NE(std::find(lines.begin(), lines.end(), report), lines.end()) << report;
    }
}

// A route's targets are reported by their order along it when it has more
// than one ("Report: the second target"), and its target alone as
// "Target": the balloon attack's two points were both "Report: Target",
// far from any named place, and said nothing of which balloon was reached.
TEST_F(FlightSheetTest, ARoutesTargetsAreToldByTheirOrder) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    RunFrames(2);
    struct Case {
        const char* name;
        std::vector<uint8_t> actions;   // the route's points
        std::vector<const char*> reports;
    } cases[] = {
        {"one target", {0, 10, 19, 25}, {"route point 1", "Target", "targets hit, return home", "route point 4"}},
        {"two balloons", {0, 0, 10, 10, 19}, {"route point 1", "route point 2", "the first target", "the second target",
                                                "targets hit, return home"}},
        {"three kinds of attack", {8, 0, 12, 13},
         {"the first target", "route point 2", "the second target", "the third target"}},
        // Round a loop a point has no first point to be counted from.
        {"a loop round two targets", {10, 0, 10, 0}, {"Target", "Route point", "Target", "Route point"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Waypoint> route = LinkedRoute(c.actions);
        if (std::string(c.name).find("loop") != std::string::npos) {
            route.back().next = &route.front();
            route.front().previous = &route.back();
        }
        for (size_t i = 0; i < route.size(); ++i) {
            const uint16_t name = ReportedName(&route[i]);
            EXPECT_EQ(std::string(g_TextManager->GetString(name)), c.reports[i]) << "point " << i;
        }
    }
    // A target told by its order says where it lies, as a numbered point.
    const Item* town = BattleField::ItemByUID(0x600);   // Valmoraine
    ASSERT_NE(town, nullptr);
    g_BattleField.RemoveMessages(0);
    g_BattleField.FreeFlightLog();
    printed.Clear();
    g_BattleField.PostMessageAt(2, 0x1781, town->x, town->y, town->z + 200000);
    RunFrames(2);
    const std::vector<std::string> lines = printed.Strings();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Report: the second target, north of Valmoraine"), lines.end());
}

// The words that a target is ahead say which, on a route of more than
// one, as its report does; a route's only target is "the target".
TEST_F(FlightSheetTest, TheTargetAheadIsToldByItsOrder) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* name;
        std::vector<uint8_t> actions;
        size_t point;
        const char* words;
    } cases[] = {
        {"one target", {0, 10, 19}, 1, "The target is ahead"},
        {"the second balloon", {0, 0, 10, 10, 19}, 3, "The second target is ahead"},
        {"the fourth of four", {8, 10, 12, 13}, 3, "The fourth target is ahead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Waypoint> route = LinkedRoute(c.actions);
        EXPECT_EQ(std::string(g_TextManager->GetString(TargetAheadText(&route[c.point]))), c.words);
    }
}

// A point without a name of its own, reported by its place on the route,
// says where it lies by the named place on the map nearest it: over it
// within a kilometre, off it to one of eight sides within six; farther,
// its number alone. The log keeps the row's words. So does a point called
// by a name its kind gives many points alike ("Target", "Patrol point");
// a point with a name of its own keeps its name alone. Before, "Report:
// route point 2" and "Report: Target" said nothing a player could find on
// the map.
TEST_F(FlightSheetTest, APointWithoutANameIsReportedByWhereItLies) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    RunFrames(2);
    const Item* town = BattleField::ItemByUID(0x600);   // Valmoraine
    ASSERT_NE(town, nullptr);
    struct Case {
        uint16_t text;
        int32_t east, north;   // from the town
        const char* report;
    };
    const Case cases[] = {
        {0x1711, 0, 0, "Report: route point 2, over Valmoraine"},
        {0x1711, 60000, -70000, "Report: route point 2, over Valmoraine"},
        {0x1711, 0, 200000, "Report: route point 2, north of Valmoraine"},
        {0x1711, 150000, 150000, "Report: route point 2, north-east of Valmoraine"},
        {0x1712, 200000, 0, "Report: route point 3, east of Valmoraine"},
        {0x1712, 0, -200000, "Report: route point 3, south of Valmoraine"},
        {0x1712, -200000, 0, "Report: route point 3, west of Valmoraine"},
        {0x1712, -150000, -150000, "Report: route point 3, south-west of Valmoraine"},
        {0x1711, 0, 5000000, "Report: route point 2"},
        {0x2AFF, 0, 200000, "Report: Target, north of Valmoraine"},
        {0x2AFF, 0, 0, "Report: Target, over Valmoraine"},
        {0x2AFE, 200000, 0, "Report: Patrol point, east of Valmoraine"},
        {0x2AFF, 0, 5000000, "Report: Target"},
        {0x2AFD, 0, 0, "Report: Home"},
        {0x1724, 0, 0, "Report: target destroyed by a squadron mate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        g_BattleField.RemoveMessages(0);
        g_BattleField.FreeFlightLog();
        printed.Clear();
        const int32_t x = town->x + c.east, z = town->z + c.north;
        g_BattleField.PostMessageAt(2, c.text, x, town->y, z);
        if (ReportedWhereItLies(c.text)) g_BattleField.LogReportAt(c.text, x, z);
        else g_BattleField.LogReport(c.text);
        RunFrames(2);
        const std::vector<std::string> lines = printed.Strings();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.report), lines.end());
        const FlightLogEntry* e = g_BattleField.flightLog;
        ASSERT_NE(e, nullptr);
        TextManager& t = *g_TextManager;
        const TextRef logged = e->words[0] != 0 ? t.Snip3(0x0911, e->firstText, e->words[0], e->secondText)
                                                : t.Snip1(1822, e->firstText);
        EXPECT_EQ(std::string(t.GetString(logged)), c.report) << "the log";
        t.FreeDynamic(logged);
    }
    g_BattleField.FreeFlightLog();
}

// The steering hint stands in its own row below the panel rows while the
// route check leads the player to a route point, on course too: the
// sightings that come and go ("Aircraft in the distance", "Enemy out of
// reach") and a report do not take it away. It says how far the point is,
// within what range it is reached and how high it lies, and goes once the
// point is reached.
TEST_F(FlightSheetTest, TheSteeringHintStaysOnCourseThroughOtherMessages) {
    g_Settings.panelMode = 1;
    FlightSheet* f = FlyQuick(kAirStart);
    ASSERT_NE(f, nullptr);
    Aircraft* a = g_FlightModel.player;
    RunFrames(2);
    const SteeringHint& hint = g_BattleField.steering;
    ASSERT_EQ(hint.kind, SteeringHint::kRoutePoint);
    // On course: the nose on the point.
    a->heading = RangeAndBearing(a, hint.x, hint.y, hint.z).heading;
    const std::pair<uint8_t, uint16_t> others[] = {{7, 514}, {7, 516}, {2, 0x2A87}};
    int shownFrames = 0, frames = 0;
    for (int second = 0; second < 12; ++second) {
        const auto& [messageClass, text] = others[second % 3];
        g_BattleField.PostMessage(messageClass, text, a);
        for (int i = 0; i < 33; ++i, ++frames) {
            printed.Clear();
            RunFrames(1);
            const uint16_t bearing = RangeAndBearing(a, hint.x, hint.y, hint.z).heading;
            ASSERT_LT(std::abs(RelativeDegrees(bearing, a->heading)), 30) << "on course";
            bool words = false;
            for (const std::string& line : printed.Strings())
                words = words || (line.find("route point") != std::string::npos &&
                                  line.find("; reach it within ") != std::string::npos &&
                                  line.find("ft above the ground") != std::string::npos);
            if (f->hintRows == 1 && words) ++shownFrames;
            EXPECT_EQ(f->hintRow->y, f->currentPanelMode * flpanel::kRowHeight);
        }
    }
    EXPECT_EQ(shownFrames, frames);
    EXPECT_EQ(f->PanelRows(), f->currentPanelMode + 1);
    // Reached: the hint goes with the point.
    a->x = hint.x;
    a->y = hint.y;
    a->z = hint.z;
    const int32_t before = hint.x;
    RunFrames(2);
    EXPECT_TRUE(hint.kind == SteeringHint::kNone || hint.x != before);
}

// Numbers read with their units, one system for every length: speeds in
// miles an hour, heights, ranges and distances in feet (the first unit
// divisor), each unit a blank after its number; degrees and per cent right
// after it. The top bar's labels, the steering hint of each kind and the
// place message (a fight within reach) measured from the aircraft.
TEST_F(FlightSheetTest, NumbersReadWithTheirUnits) {
    g_Settings.panelMode = 1;
    printed.Clear();
    FlightSheet* f = FlyQuick(kAirStart);
    ASSERT_NE(f, nullptr);
    RunFrames(3);
    const std::vector<std::string> bar = printed.Strings();
    for (const char* label : {"STALL", "SPD", " mph", "ALT", " ft", "HDG", "\xB0", "AMMO", "BOMBS", "THR", "%"})
        EXPECT_NE(std::find(bar.begin(), bar.end(), label), bar.end()) << label;
    g_FrameTimer.pauseFlag = 1;
    Aircraft* a = g_FlightModel.player;
    a->heading = 0;  // north, along z
    struct Case {
        const char* what;
        int32_t east, north;  // centimetres from the aircraft
        uint8_t kind;         // a steering hint's, or kNone for the place message
        int32_t reach;        // a route point's; a place's distance
        const char* words;    // the whole text, or its start for a route point's reach
        int32_t up = 0;       // above the aircraft
        uint8_t whose = SteeringHint::kByLeader;
        bool slowDown = false;
        bool guns = false;
    };
    constexpr int32_t k300ft = 9144, k1500ft = 45720, k2000ft = 60960;
    const Case cases[] = {
        {"a place, to the right", 30480, 0, SteeringHint::kNone, 0, "Bearing 090\xB0, 1000 ft"},
        // The enemy says how far to climb or come down to it, as a place.
        {"the enemy, level", 60960, 0, SteeringHint::kTarget, 0, "Turn right 090\xB0; the enemy 2000 ft away, level with you"},
        {"the enemy, above", 60960, 0, SteeringHint::kTarget, 0,
         "Turn right 090\xB0; the enemy 2103 ft away, 300 ft above you", k300ft},
        {"the enemy, far below", 0, k2000ft, SteeringHint::kTarget, 0,
         "Dead ahead; the enemy 2515 ft away, 1500 ft below you", -k1500ft},
        // A place says how far to climb or come down to it.
        {"a place in the flight, ahead", 0, k2000ft, SteeringHint::kPlace, k2000ft,
         "Dead ahead; your place in the flight 2000 ft away, level with you"},
        {"a place in the flight, far below", 0, k2000ft, SteeringHint::kPlace, 63500,
         "Dead ahead; your place in the flight 2083 ft away, 1500 ft below you", -k1500ft},
        {"a flight's place by the squadron's leader, above", 0, k2000ft, SteeringHint::kPlace, k2000ft,
         "Dead ahead; your flight's place by the squadron's leader 2000 ft away, 300 ft above you", k300ft,
         SteeringHint::kBySquadronLeader},
        // With the flight: the way it goes, and the place's distance.
        {"with the flight, to the right", 304800, 0, SteeringHint::kFlight, k300ft,
         "Turn right 090\xB0; with the flight, your place 300 ft away, 300 ft above you", k300ft},
        {"with the squadron", 0, 304800, SteeringHint::kFlight, k300ft,
         "Dead ahead; with the squadron, your flight's place by the squadron's leader 300 ft away, level with you", 0,
         SteeringHint::kBySquadronLeader},
        // Ahead of its place: slow down, the place behind.
        {"with the flight, ahead of its place", 0, 304800, SteeringHint::kFlight, k1500ft,
         "Dead ahead; slow down: your place in the flight 1500 ft behind you, 300 ft below you", -k300ft,
         SteeringHint::kByLeader, true},
        {"with the squadron, ahead of its place", 304800, 0, SteeringHint::kFlight, k1500ft,
         "Turn right 090\xB0; slow down: your flight's place by the squadron's leader 1500 ft behind you, level with you",
         0,
         SteeringHint::kBySquadronLeader, true},
        // The target of an attack says how far to come down to it, then
        // what to attack it with.
        {"a target below, for the guns", 0, k2000ft, SteeringHint::kObjective, 0,
         "Dead ahead; the target 2515 ft away, 1500 ft below you: attack it with your guns", -k1500ft,
         SteeringHint::kByLeader, false, true},
        {"a target to bomb, level", 60960, 0, SteeringHint::kObjective, 0,
         "Turn right 090\xB0; the target 2000 ft away, level with you"},
        {"a route point", 304800, 0, SteeringHint::kRoutePoint, 0, "Turn right 090\xB0; route point 10000 ft away"},
        {"a route point's reach", 304800, 0, SteeringHint::kRoutePoint, 100000,
         "Turn right 090\xB0; route point 10000 ft away; reach it within 3280 ft, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeItem place;
        place.x = a->x + c.east;
        place.y = a->y + c.up;
        place.z = a->z + c.north;
        TextRef words = kNoText;
        if (c.kind == SteeringHint::kNone) {
            bool ahead = false;
            words = MessageWords(6, 0, a, &place, &ahead);
        } else {
            SteeringHint hint;
            hint.kind = c.kind;
            hint.x = place.x, hint.y = place.y, hint.z = place.z;
            const bool aPlace = c.kind == SteeringHint::kPlace || c.kind == SteeringHint::kFlight;
            (aPlace ? hint.away : hint.reach) = c.reach;
            hint.whose = c.whose;
            hint.slowDown = c.slowDown;
            hint.guns = c.guns;
            words = SteeringWords(a, hint);
        }
        const std::string text = g_TextManager->GetString(words);
        g_TextManager->FreeDynamic(words);
        EXPECT_EQ(text.substr(0, std::strlen(c.words)), c.words);
        if (c.kind == SteeringHint::kObjective || c.kind == SteeringHint::kTarget)
            EXPECT_EQ(text, c.words) << "the whole text";
        if (c.reach != 0 && c.kind == SteeringHint::kRoutePoint) {
            EXPECT_EQ(text.substr(text.size() - std::strlen(" ft above the ground")), " ft above the ground");
        }
    }
    g_FrameTimer.pauseFlag = 0;
}

// Flown into the ground on the elevator key: the ground contact sets
// an end reason (with realistic landings a crash, 6), and the root
// switches on the frame after 500 frame ticks have run on.
TEST_F(FlightSheetTest, FlownIntoTheGroundTheFlightEndsAfterTheRunOn) {
    // With realistic landings a dive into the ground is a crash.
    const uint16_t options = g_Settings.optionSetA;
    g_Settings.optionSetA = static_cast<uint16_t>(options | kRealisticLanding);
    ASSERT_NE(FlyQuick(kAirStart), nullptr);
    // The grey up arrow, the nose down: kept 45-60 degrees down (held
    // whole, the push would carry it over into a bunt).
    platform::KeyboardController& k = platform::TheKeyboardController();
    int frames = 0;
    bool pushing = false;
    while (EndReason() == 0 && frames < 6000) {
        const int16_t pitch = static_cast<int16_t>(g_FlightModel.player->pitch);
        const bool push = pitch > (pushing ? -10923 : -8192);
        if (push != pushing) k.KeyAt(platform::TheMachine().Now(), 0xE048, push);
        pushing = push;
        RunFrames(1);
        ++frames;
    }
    ASSERT_NE(EndReason(), 0) << "after " << frames << " frames";
    if (pushing) k.KeyAt(platform::TheMachine().Now(), 0xE048, false);
    int32_t ran = flight::kRunOnTicks - g_EndCountdown;
    // The top bar tells of the wreck during the run-on: no speed, no height,
    // no throttle (the engine is dead).
    RunFrames(2);
    EXPECT_EQ(g_FlightPanelValues.top[0], 0) << "mph";
    EXPECT_EQ(g_FlightPanelValues.top[1], 0) << "ft";
    EXPECT_EQ(g_FlightPanelValues.top[5], 0) << "% throttle";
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

// The top bar's bomb count: a dash for an aircraft whose type carries no
// bombs, the rack's count for one that does (0 once they are gone). A 0
// on a strafe with the guns read as bombs expected and not loaded.
TEST_F(FlightSheetTest, TheBombCountIsADashWithoutBombs) {
    struct Case {
        const char* name;
        uint8_t typeBombs;
        bool dash;
    } cases[] = {{"a scout", 0, true}, {"a bomber", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        g_Settings.panelMode = 1;
        ASSERT_NE(FlyQuick(0), nullptr);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        ItemType type = *a->itemType;
        type.bombs = c.typeBombs;
        ItemType* own = a->itemType;
        a->itemType = &type;
        printed.Clear();
        RunFrames(3);
        EXPECT_EQ(g_FlightPanelValues.top[4] == flpanel::kNoBombs, c.dash);
        const std::vector<std::string> lines = printed.Strings();
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "-") != lines.end(), c.dash);
        a->itemType = own;
    }
}

// Golden images: panel mode 3 at a quick mission's start with a message
// and the route point view (F4), the same at 1024 x 768, and four seconds
// on, the message gone, with the legend's figures; panel mode 0 with the
// message row and the arrow; the first flight's top bar alone, four
// seconds on, on a 320-pixel screen; and the options hub over the flight.
// Each shows the steering hint's row below the others.
TEST_F(FlightSheetTest, TheFlightLooksAsItDid) {
    struct Case {
        const char* golden;
        int16_t panelMode;
        int16_t width;
        uint8_t arrow;
        bool hub;
        int frames;
    };
    constexpr int kStart = 3, kLater = 130;
    const Case cases[] = {{"flight_mode3", 3, 640, 0, false, kStart},
                          {"flight_mode3_1024", 3, 1024, 0, false, kStart},
                          {"flight_mode3_legend", 3, 640, 0, false, kLater},
                          {"flight_mode0_arrow", 0, 640, 3, false, kStart},
                          {"flight_mode1_320", 1, 320, 0, false, kLater},
                          {"flight_hub", 3, 640, 0, true, kStart}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        g_Settings.panelMode = k.panelMode;
        g_Settings.flightScreenWidth = k.width;
        g_FlightFrames = savedFrames;
        ASSERT_NE(FlyQuick(0), nullptr);
        g_FrameTimer.frameTicks = 0;
        Press(kF4);
        g_BattleField.PostMessage(6, 0x0243, nullptr);
        if (k.hub) Press(kF12);
        for (int i = 0; i < k.frames; ++i) {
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

// The legend names the view the picture shows and its target from the
// start (the view is attached to the aircraft after the panels are built):
// the forward cockpit, no target, and no figures without one; Backspace
// goes to the orbit view and back; the route point view (F4) gives the
// point's range, bearing and height in the cockpit, a view a player reaches.
TEST_F(FlightSheetTest, TheLegendNamesTheViewAndItsTarget) {
    FlightSheet* f = FlyQuick(0);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 400 && (i < 2 || f->messageTimer != 0); ++i) RunFrames(1);
    ASSERT_EQ(f->messageTimer, 0);
    auto printedNow = [this](std::initializer_list<const char*> texts) {
        const std::vector<std::string> lines = printed.Strings();
        for (const char* t : texts)
            if (std::find(lines.begin(), lines.end(), t) == lines.end()) return testing::AssertionFailure() << t;
        return testing::AssertionSuccess();
    };
    printed.Clear();
    f->Redraw(kRedrawPlain, f->legend);
    f->RedrawLegendValues();
    RunFrames(2);
    EXPECT_TRUE(printedNow({"Target", "None", "View", "Cockpit"}));
    EXPECT_FALSE(Printed(flpanel::kLegendRange)) << "no figures without a target";
    struct Step {
        uint16_t key;
        const char* target;
        const char* view;
    };
    for (const Step& k : {Step{kBackspace, "None", "Orbit"}, Step{kBackspace, "None", "Cockpit"},
                          Step{kF4, "Route point", "Cockpit"}}) {
        SCOPED_TRACE(k.view);
        printed.Clear();
        Press(k.key);
        RunFrames(4);
        EXPECT_TRUE(printedNow({k.target, k.view}));
    }
    EXPECT_TRUE(Printed(flpanel::kLegendRange));
    EXPECT_TRUE(Printed(flpanel::kLegendBearing));
    EXPECT_TRUE(Printed(flpanel::kLegendHeight));
    EXPECT_GT(g_FlightPanelValues.range, 0);
}

// The legend's figures of a target placed about the aircraft, the world
// held still: the range (the world's quick distance, within a per cent)
// and the height in feet (the height's unit), the bearing from the
// aircraft's heading in degrees with its side; a range past the field's six
// figures shows nothing. Each is printed again only when it changes.
TEST_F(FlightSheetTest, TheLegendGivesTheTargetsFigures) {
    FlightSheet* f = FlyQuick(kAirStart);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 400 && (i < 2 || f->messageTimer != 0); ++i) RunFrames(1);
    ASSERT_EQ(f->messageTimer, 0);
    Aircraft* a = g_FlightModel.player;
    ShapeItem* target = nullptr;
    for (ShapeItem* head : f->world.heads)
        if (target == nullptr && head != a) target = head;
    ASSERT_NE(target, nullptr);
    g_FrameTimer.pauseFlag = 1;
    a->heading = 0;  // north, along z; east is to the right
    g_ViewSelector.target = target;
    g_ViewSelector.viewTarg = ViewSelector::kEnemyTarget;
    struct Case {
        int32_t east, up, north;  // centimetres from the aircraft
        int32_t range;            // feet; 0: past the field
        const char* bearingText;
        const char* heightText;
    };
    const Case cases[] = {  // the degree sign is the fonts' Latin-1 byte
        {9144, 12192, 0, 500, "090\xB0 right", "+400"},
        {0, 0, 30480, 1000, "000\xB0 ahead", "0"},
        {-10000000, -30480, 0, 328088, "090\xB0 left", "-1000"},
        {0, 0, -40000000, 0, "180\xB0 left", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearingText);
        target->x = a->x + c.east;
        target->y = a->y + c.up;
        target->z = a->z + c.north;
        printed.Clear();
        RunFrames(2);  // the view measures after the panels have drawn
        const std::vector<std::string> lines = printed.Strings();
        auto has = [&lines](const std::string& t) { return std::find(lines.begin(), lines.end(), t) != lines.end(); };
        if (c.range != 0) {
            EXPECT_NEAR(g_FlightPanelValues.range, c.range, c.range / 100);
            EXPECT_TRUE(has(std::to_string(g_FlightPanelValues.range) + " ft"));
        } else {
            EXPECT_EQ(g_FlightPanelValues.range, flpanel::kRangeLimit);
        }
        EXPECT_FALSE(has(std::to_string(flpanel::kRangeLimit) + " ft"));
        EXPECT_TRUE(has(c.bearingText));
        EXPECT_TRUE(has(std::string(c.heightText) + " ft"));
        // Unchanged: once both screen pages have it, not printed again.
        RunFrames(2);
        printed.Clear();
        RunFrames(3);
        const std::vector<std::string> again = printed.Strings();
        EXPECT_EQ(std::find(again.begin(), again.end(), c.bearingText), again.end());
    }
    g_FrameTimer.pauseFlag = 0;
}

// A raid's target on the keys: F3 turns the view first to what the route
// is about, the enemy's aerodrome the bombing point stands over, though the
// home field the raid ends over lies nearer; the caption does not call that
// "Target unchanged", and the legend names it "Objective" and gives the
// aerodrome's range, bearing and height (below: a minus). Pressed again,
// F3 turns to the home field, which the legend names so.
TEST_F(FlightSheetTest, TheObjectiveViewFindsTheRaidsTarget) {
    constexpr int kRaid = 3;
    FlightSheet* f = FlyQuick(kRaid);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 400 && (i < 2 || f->messageTimer != 0); ++i) RunFrames(1);
    Aircraft* a = g_FlightModel.player;
    Item* aerodrome = nullptr;
    for (Waypoint* w = a->waypoint; w != nullptr && aerodrome == nullptr; w = w->next)
        if (w->action == 8) aerodrome = w->reference;
    ASSERT_NE(aerodrome, nullptr) << "the raid's bombing point";
    auto flat = [a](const Item* t) { return std::hypot(double(t->x) - a->x, double(t->z) - a->z); };
    auto apart = [](const Item* t, const Item* u) { return std::hypot(double(t->x) - u->x, double(t->z) - u->z); };
    printed.Clear();
    Press(kF3);
    RunFrames(2);
    ASSERT_NE(g_ViewSelector.target, nullptr);
    EXPECT_LT(apart(g_ViewSelector.target, aerodrome), 50000.0) << "a part of the aerodrome";
    EXPECT_FALSE(Printed(1326)) << "Target unchanged";
    for (int i = 0; i < 400 && f->captionTimer != 0; ++i) RunFrames(1);
    RunFrames(2);
    const double feet = std::hypot(flat(g_ViewSelector.target), double(a->y) - g_ViewSelector.target->y) / 30.48;
    EXPECT_NEAR(g_FlightPanelValues.range, feet, feet / 12);  // the world's quick distance
    EXPECT_LT(g_FlightPanelValues.heightDifference, 0) << "the aerodrome lies below";
    EXPECT_EQ(g_FlightPanelValues.viewTarg, ViewSelector::kObjectiveTarget);
    EXPECT_EQ(g_FlightPanelValues.targetWord, ViewSelector::kObjectiveTarget);
    const Item* home = a->reference;
    ASSERT_NE(home, nullptr);
    if (home->TypeCode() == item_type::kWaypoint) home = static_cast<const Waypoint*>(home)->reference;
    EXPECT_LT(flat(home), flat(aerodrome)) << "home lies nearer";
    Press(kF3);
    RunFrames(2);
    ASSERT_NE(g_ViewSelector.target, nullptr);
    EXPECT_LT(apart(g_ViewSelector.target, home), 50000.0) << "the home field";
    for (int i = 0; i < 400 && f->captionTimer != 0; ++i) RunFrames(1);
    RunFrames(2);
    EXPECT_EQ(g_FlightPanelValues.targetWord, flpanel::kHomeFieldWord);
    const std::vector<std::string> words = printed.Strings();
    EXPECT_NE(std::find(words.begin(), words.end(), "Home field"), words.end());
}

// The targets the view's searches found belong to the flight's world: once
// the flight is closed none is kept, so that the next flight's first search
// looks at nothing freed with it.
TEST_F(FlightSheetTest, AClosedFlightKeepsNoTargetItFound) {
    ASSERT_NE(FlyQuick(3), nullptr);
    for (uint16_t key : {kF4, kF3}) {
        Press(key);
        RunFrames(2);
    }
    ASSERT_NE(g_ViewSelector.found[ViewSelector::kRouteTarget], nullptr);
    ClearTree();
    for (const Item* item : g_ViewSelector.found) EXPECT_EQ(item, nullptr);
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

namespace {

// The pixels of the page shown that hold the cockpit mask's colour: the
// mask marks where the overlay will draw, and no picture shows it.
int MaskPixels(platform::VideoCard& card) {
    const platform::Image& shown = card.LastImage();
    const uint8_t* page = card.Memory() + card.DisplayStart();
    int n = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            n += page[static_cast<size_t>(y) * card.ScanLineBytes() + x] == PolygonRenderer::kMaskColour;
    return n;
}

}  // namespace

// Every pixel of the 3D view is drawn each frame, in every view and at
// every width: video memory filled with one colour and then another, two
// frames after each (both screen pages), and no pixel of the picture below
// the panel rows still shows the colour it was filled with both times
// (the corners beside the cockpit panel, the strip under the far hills).
// The pictures a test would leave are written under the build tree.
TEST_F(FlightSheetTest, EveryPixelOfTheViewIsDrawnEachFrame) {
    constexpr uint16_t kF6 = 0x40, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
    constexpr uint8_t kFillA = 0x05, kFillB = 0xF3;
    struct View {
        const char* name;
        uint16_t key;
    };
    const View views[] = {{"cockpit", kF7}, {"orbit", kF6}, {"sight", kF8}, {"pass-by", kF9}, {"fixed", kF10}};
    // On the field, in the air, level at 3000 ft, and the first campaign's
    // first patrol on its field.
    struct Begin {
        int entry;      // a quick mission; -1 the campaign's
        int32_t feet;   // level at this height above the ground; 0 as it starts
    };
    const Begin starts[] = {{0, 0}, {2, 0}, {2, 3000}, {-1, 0}};
    for (int16_t width : {640, 800, 1024}) {
        for (const Begin& start : starts) {
            const int entry = start.entry * 10000 + start.feet;
            ClearTree();
            g_Settings.flightScreenWidth = width;
            if (start.entry >= 0) {
                ASSERT_NE(FlyQuick(start.entry), nullptr);
            } else {
                testflight::PrepareCampaignFlight(0);
                Start(NewFlightSheet);
                ASSERT_NE(Flight(), nullptr);
            }
            if (start.feet > 0) {
                Aircraft* a = g_FlightModel.player;
                a->y = GroundAltitude::AltitudeAt(a->x, a->y, a->z) + static_cast<int32_t>(start.feet * 30.48);
                a->pitch = 0;
                a->roll = 0;
                VelocityFromAttitude(a);
                g_FlightModel.InitFlightState(a);
            }
            RunFrames(3);
            for (const View& v : views) {
                SCOPED_TRACE(std::string(v.name) + " at " + std::to_string(width) + ", start " +
                             std::to_string(entry));
                Press(v.key);
                RunFrames(3);
                platform::VideoCard& card = platform::TheVideoCard();
                // The colour a fill shows as: the picture at once after it.
                uint32_t filled = 0;
                auto fillAndRun = [&](uint8_t colour) {
                    std::memset(card.Memory(), colour, card.Config().memoryBytes);
                    filled = card.ScanOut().Rgb(0, 0);
                    RunFrames(2);
                    return card.ScanOut();
                };
                const platform::Image a = fillAndRun(kFillA);
                const uint32_t rgbA = filled;
                const platform::Image b = fillAndRun(kFillB);
                const uint32_t rgbB = filled;
                ASSERT_NE(rgbA, rgbB);
                ASSERT_EQ(a.width, width);
                // Below the panel rows and the hint: the lower two thirds.
                int undrawn = 0, firstX = -1, firstY = -1;
                for (int y = a.height / 3; y < a.height; ++y)
                    for (int x = 0; x < a.width; ++x)
                        if (a.Rgb(x, y) == rgbA && b.Rgb(x, y) == rgbB && ++undrawn == 1) firstX = x, firstY = y;
                EXPECT_EQ(undrawn, 0) << "first at " << firstX << ", " << firstY;
                // Nor is any pixel left in the cockpit mask's colour beside
                // the panel, where the overlay does not draw.
                const int masked = MaskPixels(card);
                EXPECT_EQ(masked, 0);
                if (undrawn != 0 || masked != 0)
                    platform::WritePng(b, BRV_BINARY_DIR "/undrawn-" + std::string(v.name) + "-" +
                                              std::to_string(width) + "-" + std::to_string(entry) + ".png");
            }
        }
    }
}

// Level at 3000 ft in the cockpit view the horizon shows at the eye's own
// level, above the cockpit's panel: sky above it, the distant country
// below it (not the sky's colours down to the panel), on the field's
// mission and on an air start, with the display options' details as they
// start (the ground horizon band on).
TEST_F(FlightSheetTest, LevelAt3000FtTheCockpitShowsTheHorizon) {
    constexpr uint16_t kF7 = 0x41;
    constexpr uint8_t kDetailsAsTheyStart = 0x7E;
    for (int entry : {0, kAirStart}) {
        SCOPED_TRACE(entry);
        ClearTree();
        g_Settings.detailSetC = kDetailsAsTheyStart;
        FlightSheet* f = FlyQuick(entry);
        ASSERT_NE(f, nullptr);
        RunFrames(3);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        g_FlightModel.grid->RemoveFromSector(a, SectorGrid::SectorOf(a));
        a->y = GroundAltitude::AltitudeAt(a->x, a->y, a->z) + static_cast<int32_t>(3000 * 30.48);
        a->pitch = 0;
        a->roll = 0;
        a->speed = 90 * 447 / 100;
        VelocityFromAttitude(a);
        g_FlightModel.grid->AddToSector(a);
        g_FlightModel.InitFlightState(a);
        g_LandscapeStreamer.InitWindow();
        Press(kFullThrottle);
        Press(kF7);
        // Hands off a few seconds: the nose as level flight holds it.
        RunFrames(150);
        ASSERT_TRUE(g_ViewSelector.IsCockpitView());
        ASSERT_LE(std::abs(a->vy), 25) << "level: the climb or sink in dm/s";
        const platform::Image image = platform::TheVideoCard().ScanOut();
        // The eye's level: the middle of the view below the panel rows, lower
        // by the nose's pitch (the view's focal length is 0.8 widths).
        const int top = f->PanelRows() * f->RowHeight() * image.height / 19200;
        const double pitch = static_cast<int16_t>(a->pitch) * 2 * M_PI / 65536;
        const int level = (top + image.height) / 2 + static_cast<int>(0.8 * image.width * std::tan(pitch));
        std::vector<uint32_t> sky;
        for (int y = top + 4; y < level - 4; ++y)
            for (int x = 0; x < image.width; x += 8) sky.push_back(image.Rgb(x, y));
        std::sort(sky.begin(), sky.end());
        auto skyColoured = [&](int y) {
            int n = 0;
            for (int x = 0; x < image.width; ++x) n += std::binary_search(sky.begin(), sky.end(), image.Rgb(x, y));
            return n;
        };
        EXPECT_EQ(skyColoured(level - 6), image.width) << "sky above the horizon";
        for (int below : {4, 8}) EXPECT_LT(skyColoured(level + below), image.width / 20) << below << " rows below it";
        // Above the cockpit's panel (the nose a few degrees up in level
        // flight puts it there): the view's middle column shows the ground.
        EXPECT_NE(image.Rgb(image.width / 2, level + 8), image.Rgb(image.width / 2, image.height - 100));
        if (HasFailure()) platform::WritePng(image, BRV_BINARY_DIR "/horizon-3000ft-" + std::to_string(entry) + ".png");
    }
}

// Every pixel of the flight's screen, the panel rows and the corners beside
// the cockpit panel included, is drawn again by the flight once a screen
// over it closes: the in-flight map (M and Tab), the options hub (F12),
// the control options (Alt+J) and the hub's screen size switch, which
// comes back to the flight at another width. Each is opened and closed by
// the keys; the moment it has closed, video memory is filled with one
// colour (and, the next time, another), and after a frame on each page no
// pixel shows the fill both times. The pictures a test would leave are
// written under the build tree.
TEST_F(FlightSheetTest, EveryPixelIsDrawnAgainWhenAScreenOverTheFlightCloses) {
    constexpr uint16_t kEnter = 0x1C, kEscape = 0x01, kF7 = 0x41;
    constexpr uint8_t kFillA = 0x05, kFillB = 0xF3;
    constexpr int16_t kDisplayButton = 22680;
    constexpr int16_t kResolutionX = 400, kResolutionY = 1200;
    constexpr int16_t kKeepX = 0, kAcceptX = 0, kButtonY = 7200;
    enum Kind { kMapLook, kMapAccelerated, kHub, kControls, kSizeSwitch };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {{"map", kMapLook},
                          {"accelerated map", kMapAccelerated},
                          {"options hub", kHub},
                          {"control options", kControls},
                          {"size switch", kSizeSwitch}};
    g_FlightFrames = savedFrames;
    // Enter on the focus sheet's focusable element at (x, y) (any y for -1).
    auto pressAt = [&](int16_t x, int16_t y) {
        Sheet* s = FocusSheet;
        UiElement* e = s != nullptr ? s->focusList : nullptr;
        while (e != nullptr && !(e->x == x && (y < 0 || e->y == y))) e = e->secondLink;
        if (e == nullptr) return false;
        s->FocusElement(e);
        Press(kEnter);
        RunFrames(screen->PageCount + 1);
        return true;
    };
    // Opens the screen over the flight; the size switch goes to width `to`.
    // False when it does not open.
    auto open = [&](FlightSheet* f, Kind kind, int16_t to) {
        switch (kind) {
        case kMapLook: Press(kM); break;
        case kMapAccelerated: Press(kTab); break;
        case kHub:
        case kSizeSwitch: Press(kF12); break;
        case kControls: PressWith(kAlt, kJ); break;
        }
        for (int i = 0; i < 10 && f->firstChild == nullptr; ++i) RunFrames(1);
        if (f->firstChild == nullptr) return false;
        RunFrames(5);
        if (kind != kSizeSwitch) return true;
        // Display options, the list of sizes, the width, keep it, accept.
        if (!pressAt(kDisplayButton, -1) || !pressAt(kResolutionX, kResolutionY)) return false;
        auto* list = dynamic_cast<ResolutionListPopup*>(FocusSheet);
        if (list == nullptr) return false;
        UiElement* row = list->focusList;
        for (; row != nullptr; row = row->secondLink) {
            auto* t = dynamic_cast<OptionToggle*>(row);
            if (t != nullptr && list->widths[t->number] == to) break;
        }
        if (row == nullptr) return false;
        if (!pressAt(row->x, row->y) || !pressAt(kKeepX, kButtonY) || !pressAt(kAcceptX, kButtonY)) return false;
        return g_Settings.flightScreenWidth == to;
    };
    // Opens and closes the screen by the keys: the pictures of the flight's
    // frames on each page (and one more) after video memory was filled
    // with `colour` as the screen closed, each with the colour the fill
    // shows as in that frame's palette.
    struct Picture {
        platform::Image image;
        uint32_t fill;
    };
    auto cycle = [&](FlightSheet* f, Kind kind, int16_t to, uint8_t colour) {
        std::vector<Picture> pictures;
        if (!open(f, kind, to)) return pictures;
        Press(kEscape);
        for (int i = 0; i < 20 && f->firstChild != nullptr; ++i) RunFrames(1);
        if (f->firstChild != nullptr) return pictures;
        platform::VideoCard& card = platform::TheVideoCard();
        std::memset(card.Memory(), colour, card.Config().memoryBytes);
        for (int page = 0; page <= screen->PageCount; ++page) {
            RunFrames(1);
            pictures.push_back({card.ScanOut(), card.DacRgb(colour)});
            EXPECT_EQ(MaskPixels(card), 0) << "the cockpit mask's colour, frame " << page + 1;
        }
        return pictures;
    };
    for (int16_t width : {640, 800, 1024}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            ClearTree();
            g_Settings.flightScreenWidth = width;
            FlightSheet* f = FlyQuick(kAirStart);
            ASSERT_NE(f, nullptr);
            RunFrames(3);
            Press(kF7);
            RunFrames(3);
            // The size switch goes to another width, and back between the fills.
            const int16_t to = c.kind == kSizeSwitch ? (width == 800 ? 1024 : 800) : width;
            const std::vector<Picture> a = cycle(f, c.kind, to, kFillA);
            ASSERT_FALSE(a.empty()) << "opened and closed";
            if (to != width) {
                ASSERT_TRUE(open(f, kSizeSwitch, width));
                Press(kEscape);
                RunFrames(10);
            }
            const std::vector<Picture> b = cycle(f, c.kind, to, kFillB);
            ASSERT_EQ(b.size(), a.size()) << "opened and closed";
            for (size_t frame = 0; frame < a.size(); ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame + 1));
                const platform::Image& pa = a[frame].image;
                const platform::Image& pb = b[frame].image;
                const uint32_t rgbA = a[frame].fill, rgbB = b[frame].fill;
                ASSERT_NE(rgbA, rgbB);
                ASSERT_EQ(pa.width, to);
                ASSERT_EQ(pb.width, to);
                int undrawn = 0, firstX = -1, firstY = -1;
                for (int y = 0; y < pa.height; ++y)
                    for (int x = 0; x < pa.width; ++x)
                        if (pa.Rgb(x, y) == rgbA && pb.Rgb(x, y) == rgbB && ++undrawn == 1) firstX = x, firstY = y;
                EXPECT_EQ(undrawn, 0) << "first at " << firstX << ", " << firstY;
                if (undrawn != 0) {
                    std::string name = c.name;
                    std::replace(name.begin(), name.end(), ' ', '-');
                    platform::WritePng(pb, BRV_BINARY_DIR "/undrawn-after-" + name + "-" + std::to_string(width) +
                                               "-" + std::to_string(frame + 1) + ".png");
                }
            }
        }
    }
}

// A landing at the home field is graded by the work done: standing there
// after a flight (the stop check half a minute on) with the patrol's beat
// still ahead on the route, the dawn patrol ends at home with its work
// undone, not with full marks; on the route's last point, the landing over
// home, with full marks.
TEST_F(FlightSheetTest, ALandingAtHomeIsGradedByTheWorkDone) {
    struct Case {
        const char* name;
        bool onLastPoint;
        ResultFlag grade, notGrade;
    };
    const Case cases[] = {{"work undone", false, ResultFlag::EndReasonTwo, ResultFlag::GradeEndEleven},
                          {"work done", true, ResultFlag::GradeEndEleven, ResultFlag::EndReasonTwo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        ASSERT_NE(FlyQuick(0), nullptr);
        RunFrames(3);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        // Back from a flight, at rest on its own field.
        g_FlightModel.leftGround = true;
        if (c.onLastPoint) {
            for (FormationItem* f : {static_cast<FormationItem*>(a), static_cast<FormationItem*>(a->leader)}) {
                if (f == nullptr) continue;
                Waypoint* w = f->waypoint;
                while (w != nullptr && w->action != wpaction::kLand) w = w->next;
                ASSERT_NE(w, nullptr) << "the landing over home";
                f->waypoint = w;
            }
        }
        EXPECT_GT(FramesUntilEnded(20000), 0);
        EXPECT_EQ(EndReason(), kEndHome) << "stopped at home";
        EXPECT_TRUE(TestResultFlag(g_Career.live, c.grade));
        EXPECT_FALSE(TestResultFlag(g_Career.live, c.notGrade));
    }
}

// With realistic landings on (as the flight options start), a touch-down
// on the field is graded as it happened. The aircraft bounced off the field
// a moment ago (the roll counter as a touch-down on the wheels leaves it)
// and meets it again 10 ft on: on its wheels it rolls out and stops at
// home; nose first (20 degrees down) it noses over, a crash, not a landing
// at home or away; so does a first touch nose first.
TEST_F(FlightSheetTest, ANoseOverAtTouchDownIsACrash) {
    constexpr int16_t kJustBounced = 500;
    struct Case {
        const char* name;
        int16_t rollCounter;
        double pitch;   // degrees
        int32_t end;
        uint8_t logged;
        ResultFlag grade;
    };
    const Case cases[] = {
        {"on the wheels after a bounce", kJustBounced, 0, kEndHome, FlightLogEntry::kLandedHome, ResultFlag::EndReasonTwo},
        {"nose first after a bounce", kJustBounced, -20, kEndCrashed, FlightLogEntry::kCrashed, ResultFlag::GradeFailed},
        {"nose first", 0, -20, kEndCrashed, FlightLogEntry::kCrashed, ResultFlag::GradeFailed},
    };
    const uint16_t options = g_Settings.optionSetA;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        g_Settings.optionSetA = options | kRealisticLanding;
        ASSERT_NE(FlyQuick(0), nullptr);
        RunFrames(60);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        g_FlightModel.leftGround = true;
        g_FlightModel.grid->RemoveFromSector(a, SectorGrid::SectorOf(a));
        a->y = GroundAltitude::AltitudeAt(a->x, a->y, a->z) + 300;
        a->pitch = static_cast<uint16_t>(static_cast<int16_t>(c.pitch * 65536 / 360));
        a->roll = 0;
        a->speed = 60 * 447 / 100;
        a->throttle = 0;
        VelocityFromAttitude(a);
        g_FlightModel.grid->AddToSector(a);
        g_FlightModel.InitFlightState(a);
        a->thinkDelay = c.rollCounter;
        EXPECT_GT(FramesUntilEnded(3000), 0);
        EXPECT_EQ(EndReason(), c.end);
        EXPECT_TRUE(g_BattleField.Logged(c.logged));
        if (c.end == kEndCrashed) {
            EXPECT_FALSE(g_BattleField.Logged(FlightLogEntry::kLandedHome));
            EXPECT_FALSE(g_BattleField.Logged(FlightLogEntry::kLandedAway));
        }
        EXPECT_TRUE(TestResultFlag(g_Career.live, c.grade));
        for (ResultFlag landed : {ResultFlag::GradeEndTen, ResultFlag::GradeEndEleven})
            EXPECT_FALSE(TestResultFlag(g_Career.live, landed));
    }
    g_Settings.optionSetA = options;
}

// The README's way of bombing, on the keys: on the raid, F3 finds the
// enemy's aerodrome (a hangar, its live part). On the run-in, the throttle
// set once (5, 50 %: level at about 90 mph; twelve taps of = more, about
// 95) and the height held by short taps of Up and Down, keypad Enter lets
// a bomb go when the legend's range reads the README's figure for the
// height: 1525 ft from 1000 ft above, 950 ft from 500 ft. It strikes the hangar near
// its middle, not at the far edge of its box, where a little more speed or
// height misses; the combat report's log counts the hit. The run-in starts
// 3000 ft short, level at 90 mph, with the landscape about the aircraft as
// the flight there would have it (the ground under the target, not the
// flat ground of nowhere at altitude 0).
TEST_F(FlightSheetTest, TheReadmesBombingHitsTheRaidsTarget) {
    constexpr int kRaid = 3;
    constexpr uint16_t kKeypadEnter = 0xE01C, kUp = 0xE048, kDown = 0xE050, kEquals = 0x0D, kThrottle50 = 0x06;
    constexpr double kFoot = 30.48;
    struct Case {
        const char* name;
        int32_t feet, mph, throttleUps, release;
    };
    const Case cases[] = {{"1000 ft, 90 mph", 1000, 90, 0, 1525},
                          {"1000 ft, 95 mph", 1000, 95, 12, 1525},
                          {"500 ft, 90 mph", 500, 90, 0, 950}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTree();
        ASSERT_NE(FlyQuick(kRaid), nullptr);
        RunFrames(3);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        Press(kF3);
        RunFrames(2);
        ASSERT_EQ(g_ViewSelector.viewTarg, ViewSelector::kObjectiveTarget);
        const Item* target = g_ViewSelector.target;
        ASSERT_NE(target, nullptr);
        const int32_t tx = target->x, ty = target->y, tz = target->z;
        // The run-in, heading for it (the speed unit: a tenth of a metre a
        // second).
        const double run = 3000 * kFoot;
        const uint16_t heading = 0x2000;
        const double angle = heading * 2 * M_PI / 65536;
        g_FlightModel.grid->RemoveFromSector(a, SectorGrid::SectorOf(a));
        a->x = tx - static_cast<int32_t>(run * std::sin(angle));
        a->z = tz - static_cast<int32_t>(run * std::cos(angle));
        a->y = ty + static_cast<int32_t>(c.feet * kFoot);
        a->heading = heading;
        a->pitch = 0;
        a->roll = 0;
        a->speed = 90 * 447 / 100;
        VelocityFromAttitude(a);
        g_FlightModel.grid->AddToSector(a);
        g_FlightModel.InitFlightState(a);
        g_LandscapeStreamer.InitWindow();
        Press(kThrottle50);
        RunFrames(2);
        for (int k = 0; k < c.throttleUps; ++k) {
            Press(kEquals);
            RunFrames(2);
        }
        bool dropped = false;
        for (int i = 0; i < 3000 && !dropped; ++i) {
            RunFrames(1);
            // The height by the legend and its drift: a twentieth-of-a-second
            // tap whenever it strays or drifts, the path let settle most of
            // a second between taps.
            const int32_t above = -g_FlightPanelValues.heightDifference;
            const int32_t drift = std::clamp((c.feet - above) / 2, -15, 15);
            if (i % 30 == 0 && a->vy > drift + 3) Press(kUp, 50 * kMillisecond);
            if (i % 30 == 0 && a->vy < drift - 3) Press(kDown, 50 * kMillisecond);
            if (g_FlightPanelValues.range > c.release) continue;
            EXPECT_LE(std::abs(g_FlightPanelValues.bearing), 5) << "ahead";
            EXPECT_NEAR(g_FlightPanelValues.heightDifference, -c.feet, 20);
            EXPECT_NEAR(a->indicatedAirspeed * 100 / 447, c.mph, 3) << "mph";
            EXPECT_LE(std::abs(a->vy), 5) << "level";
            Press(kKeypadEnter);
            dropped = true;
        }
        ASSERT_TRUE(dropped);
        // The bomb falls, some ten seconds: where it was last seen falling,
        // along the track from the hangar's middle, is where it struck.
        double struck = 1e9;
        for (int i = 0; i < 450; ++i) {
            RunFrames(1);
            for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
                if (t->launcher == a && t->shape == shots::kBombShape)
                    struck = ((t->x - tx) * std::sin(angle) + (t->z - tz) * std::cos(angle)) / kFoot;
        }
        EXPECT_LE(std::abs(struck), 50) << "ft beyond the hangar's middle";
        const FlightLogEntry* bombs = g_BattleField.flightLog;
        while (bombs != nullptr && bombs->level != FlightLogEntry::kPlayerBombs) bombs = bombs->next;
        ASSERT_NE(bombs, nullptr) << "the log counts the bombs";
        EXPECT_EQ(bombs->aircraft, 1) << "dropped";
        EXPECT_EQ(bombs->gains, 1) << "hit";
    }
}

// A ground start stands at rest on its wheels: it does not drop onto the
// field, nor roll before the throttle opens (five seconds, throttle closed).
TEST_F(FlightSheetTest, AGroundStartStandsAtRestOnItsWheels) {
    ASSERT_NE(FlyQuick(0), nullptr);
    RunFrames(1);
    Aircraft* a = g_FlightModel.player;
    ASSERT_NE(a, nullptr);
    const int32_t startY = a->y;
    int32_t lowest = a->y, fastest = 0;
    for (int i = 0; i < 500; ++i) {
        RunFrames(1);
        lowest = std::min(lowest, a->y);
        fastest = std::max<int32_t>(fastest, a->indicatedAirspeed);
    }
    EXPECT_LT(startY - lowest, 30) << "cm dropped";
    EXPECT_LT(fastest * 100 / 447, 2) << "mph rolled";
    EXPECT_TRUE(OnTheWheels(a));
    EXPECT_LE(g_FlightPanelValues.top[1], 6) << "ft: ALT on the field";
}

// The route hint stands on every frame: arriving at a route point, the
// frame shows the hint to the next one (no frame goes without it); on the
// landing over home it goes; and once the flight's end has come it stands
// no more, in the run-on.
TEST_F(FlightSheetTest, TheHintLeadsOnAtEachPointAndGoesAtTheEnd) {
    FlightSheet* f = FlyQuick(kAirStart);
    ASSERT_NE(f, nullptr);
    RunFrames(3);
    Aircraft* a = g_FlightModel.player;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(g_BattleField.steering.kind, SteeringHint::kRoutePoint);
    ASSERT_GT(f->hintRows, 0);
    const Waypoint* w = a->waypoint;
    ASSERT_NE(w, nullptr);
    RouteTarget t;
    ASSERT_TRUE(RoutePointTarget(a, w, &t));
    a->x = t.x;
    a->y = t.y;
    a->z = t.z;
    RunFrames(1);
    ASSERT_NE(a->waypoint, w) << "arrived";
    EXPECT_EQ(g_BattleField.steering.kind, SteeringHint::kRoutePoint);
    EXPECT_GT(f->hintRows, 0) << "the hint on the frame of the arrival";
    // Over home the route's landing action puts the player on the landing:
    // the hint goes (no stub without reach or height pointing back at the
    // point passed) while the flight's end is still to come.
    a->SetMovecode(movecode::kLanding);
    for (int i = 0; i < 40; ++i) {
        printed.Clear();
        RunFrames(1);
        for (const std::string& words : printed.Strings())
            EXPECT_FALSE(words.find("route point") != std::string::npos && words.find("reach it within") == std::string::npos)
                << words;
    }
    EXPECT_EQ(f->hintRows, 0) << "on the landing";
    SetGlobal(kGlobalFlightEndReason, kEndHome);
    RunFrames(1);
    EXPECT_EQ(f->hintRows, 0) << "the run-on";
}
// The hint row through a whole dawn patrol (quick 8) flown by the scripted
// pilot, frame by frame as a window shows it: once it stands it does not
// go for a frame and come again out of a fight (at the patrol's end the
// route's next point comes a frame after the last one is reached, and a
// fight left gives the route's point at once); in a fight it goes while the
// enemy is within reach, or while the player's target got away and its
// flight fights on. Every frame it stands it shows a hint with its reach
// and height (never the stub of an emptied hint, which pointed at the
// world's corner), and it goes with the flight's end.
TEST_F(FlightSheetTest, TheHintStandsEveryFrameOfAPatrol) {
    constexpr int kGermanDawnPatrol = 8;
    g_Settings.flightScreenWidth = 320;
    testflight::FlightRecorder recorder;
    testflight::PrepareQuickFlight(kGermanDawnPatrol);
    Start(NewFlightSheet);
    FlightSheet* f = Flight();
    ASSERT_NE(f, nullptr);
    testflight::ScriptedPilot pilot;
    recorder.beforeTick = [&pilot](Aircraft* a, const testflight::FlightRecord&) { pilot.Tick(a); };
    auto told = [](uint16_t text) {
        for (const MessageSlot& m : g_BattleField.messages)
            if (m.messageClass != 0 && m.text == text) return true;
        return false;
    };
    int shown = 0, blinks = 0, stubs = 0, reaches = 0, gone = -1;
    bool patrolOver = false, shownAtPatrolOver = false, goneOutOfAFight = false;
    for (int i = 0; i < 60000 && EndReason() == 0; ++i) {
        printed.Clear();
        // The row shows the hint as the frame begins: the fight then.
        const uint8_t code = g_FlightModel.player != nullptr ? g_FlightModel.player->Movecode() : 0;
        const bool fighting = code == movecode::kEscort || code == movecode::kAirCombat;
        RunFrames(1);
        ASSERT_EQ(Flight(), f);
        const bool standing = f->hintRows > 0;
        if (!standing && gone >= 0) goneOutOfAFight = goneOutOfAFight || !fighting;
        if (standing) {
            if (gone > 0 && goneOutOfAFight) ++blinks;
            gone = 0;
            goneOutOfAFight = false;
            ++shown;
            for (const std::string& words : printed.Strings()) {
                // The hint's words, not a report of a point reached
                // ("Report: route point 3").
                if (words.find("route point") == std::string::npos || words.find("ft away") == std::string::npos) continue;
                if (words.find("reach it within") == std::string::npos) ++stubs;
                else ++reaches;
            }
        } else if (gone >= 0) {
            ++gone;
        }
        if (!patrolOver && told(kPatrolOverText)) {
            patrolOver = true;
            shownAtPatrolOver = standing;
        }
    }
    recorder.beforeTick = nullptr;
    pilot.Release();
    EXPECT_NE(EndReason(), 0) << "flown to its end";
    EXPECT_TRUE(patrolOver);
    EXPECT_TRUE(shownAtPatrolOver) << "the hint on the frame the patrol's end is told";
    EXPECT_GT(shown, 1000);
    EXPECT_EQ(blinks, 0) << "frames the hint went out of a fight and came again";
    EXPECT_EQ(stubs, 0) << "frames with the stub of an emptied hint";
    EXPECT_GT(reaches, 1000) << "frames with the hint's words";
    RunFrames(1);
    EXPECT_EQ(f->hintRows, 0) << "the run-on";
}

namespace {

// A flight with the game's own frames over it: the in-flight map itself.
class MapVisitTest : public testflight::FlightTest {
protected:
    // A frame of a slow machine: the world ticks of 0.1 s, drawn once.
    void SlowFrame() {
        platform::TheMachine().Advance(100 * kMillisecond);
        RunSheetFrame(screen);
    }
};
constexpr uint32_t kTicksPerSecond = 100;

// Quick mission 0 on the keys as a player starts it: 8 s standing on the
// field, then full throttle hands off. After a look at the map (M, then
// Esc) the run goes as it does without one: the map holds no pitch rate on
// the wheels, so the tail comes up as the speed grows, the aircraft rolls
// on past 70 mph before the wheels leave the ground, and from 45 mph on no
// wing comes near the stall.
TEST_F(MapVisitTest, TheMapBeforeTakeOffLeavesTheRunAsItWas) {
    constexpr uint16_t kEscape = 0x01;
    for (bool map : {false, true}) {
        SCOPED_TRACE(map ? "after the map" : "without the map");
        ClearTree();
        g_Settings.flightScreenWidth = 320;  // a small screen: the run, not the drawing, is what counts
        FlightSheet* f = FlyQuick(0);
        ASSERT_NE(f, nullptr);
        Aircraft* a = g_FlightModel.player;
        ASSERT_NE(a, nullptr);
        const uint32_t start = g_FrameTimer.totalTicks;
        while (g_FrameTimer.totalTicks < start + 8 * kTicksPerSecond) SlowFrame();
        ASSERT_TRUE(OnTheWheels(a));
        if (map) {
            Press(kM);
            for (int i = 0; i < 50 && f->currentChild == nullptr; ++i) RunFrames(1);
            ASSERT_NE(f->currentChild, nullptr) << "the map opened";
            RunFrames(10);
            Press(kEscape);
            for (int i = 0; i < 50 && f->firstChild != nullptr; ++i) RunFrames(1);
            ASSERT_EQ(f->firstChild, nullptr) << "the map closed";
            ASSERT_EQ(g_FlightModel.mode, FlightModel::kManual);
        }
        Press(kFullThrottle);
        const uint16_t stall = a->itemType->stallAngle;
        int32_t widest = 0, liftOff = -1;
        const uint32_t rollFrom = g_FrameTimer.totalTicks;
        while (liftOff < 0 && g_FrameTimer.totalTicks < rollFrom + 60 * kTicksPerSecond) {
            SlowFrame();
            if (OnTheWheels(a) && a->speed * 100 / 447 >= 45)
                widest = std::max<int32_t>({widest, static_cast<int16_t>(a->wingAngles[0]), static_cast<int16_t>(a->wingAngles[1])});
            else if (a->y > GroundAltitude::AltitudeAt(a->x, a->y, a->z) + 100)
                liftOff = a->speed;
        }
        EXPECT_GT(liftOff * 100 / 447, 70) << "lift-off in mph";
        EXPECT_LT(widest, stall - 364) << "the wings on the run";
    }
}

}  // namespace

namespace {


// Print Screen in flight on a drive that cannot take the picture: nothing
// is written, the flight goes on, and a message tells the player.
TEST_F(FlightSheetTest, APictureThatCannotBeWrittenIsToldAndTheFlightGoesOn) {
    constexpr uint16_t kPrintScreen = 0xE037;
    constexpr uint16_t kPictureNotSavedText = 0x052F;
    ASSERT_NE(FlyQuick(0), nullptr);
    RunFrames(3);
    platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES\\SHOTS", true);
    Press(kPrintScreen);
    RunFrames(3);
    platform::TheMachine().Dos().SetWriteProtected("C:\\SAVES\\SHOTS", false);
    ScreenshotCounter() = 0;
    ASSERT_NE(Flight(), nullptr);
    bool told = false;
    for (const MessageSlot& slot : g_BattleField.messages) told = told || (slot.messageClass != 0 && slot.text == kPictureNotSavedText);
    EXPECT_TRUE(told);
    RunFrames(3);
    EXPECT_NE(Flight(), nullptr);
}

}  // namespace

namespace {

// The lines a message row printed: where each stood and what it said.
class MessageLines : public PrintWatch {
public:
    MessageLines() { g_PrintWatch = this; }
    ~MessageLines() override { g_PrintWatch = nullptr; }
    MessageLines(const MessageLines&) = delete;
    MessageLines& operator=(const MessageLines&) = delete;
    void Line(Window&, const char* text, const TextLine& line, const VirtualRect& cell, const VirtualRect&) override {
        lines.push_back({std::string(line.start, static_cast<size_t>(line.characters)), cell, text});
    }
    void Misfit(Window&, const char* text, const VirtualRect&, const char* why) override {
        misfits.push_back(std::string(text) + ": " + why);
    }
    struct Printed {
        std::string words;
        VirtualRect cell;
        std::string whole;
    };
    std::vector<Printed> lines;
    std::vector<std::string> misfits;
};

// Every message fits its row at every width: a long one (the refusal of
// time acceleration for a damaged aircraft, the loss of the leader by an
// enemy aircraft and the new leader, told where it fell) stands whole
// within the message row, no line of it below the row over the legend,
// nothing of it cut.
TEST_F(FlightSheetTest, EveryMessageFitsItsRow) {
    constexpr uint16_t kDamagedText = 0x2A8F;
    constexpr uint16_t kLeaderLostText = 0x1704;   // the longest of the loss's words
    for (uint16_t text : {kDamagedText, kLeaderLostText}) {
        for (int width : {320, 640, 800}) {
            SCOPED_TRACE(std::to_string(width) + " wide, text " + std::to_string(text));
            g_Settings.flightScreenWidth = static_cast<int16_t>(width);
            g_Settings.panelMode = 3;
            FlightSheet* f = FlyQuick(0);
            ASSERT_NE(f, nullptr);
            RunFrames(3);
            const std::string words = g_TextManager->GetString(text);
            // In the message row as it comes, then in the first of the four
            // message panels once the row has gone.
            for (const char* where : {"row", "panel"}) {
                SCOPED_TRACE(where);
                MessageLines watch;
                if (where[0] == 'r') {
                    const Aircraft* a = g_FlightModel.player;
                    if (text == kLeaderLostText) g_BattleField.PostMessageAt(8, text, a->x + 50000, a->y, a->z);
                    else g_BattleField.PostMessage(7, text, nullptr);
                    RunFrames(2);
                } else {
                    for (int i = 0; i < 3000 && f->messageTimer != 0; ++i) RunFrames(1);
                    ASSERT_EQ(f->messageTimer, 0);
                    f->Redraw(kRedrawPlain, f->infoPanels[0]);
                    RunFrames(2);
                }
                const UiElement* row = where[0] == 'r' ? static_cast<UiElement*>(f->messageRow) : f->infoPanels[0];
                int32_t shown = 0;
                for (const MessageLines::Printed& p : watch.lines) {
                    if (p.whole != words) continue;
                    shown += static_cast<int32_t>(p.words.size());
                    EXPECT_LE(p.cell.y + p.cell.height, row->y + flpanel::kRowHeight) << "\"" << p.words << "\" below the row";
                }
                EXPECT_GE(shown, static_cast<int32_t>(words.size()) - 2) << "the message cut";
                for (const std::string& m : watch.misfits) ADD_FAILURE() << m;
                const std::string name = text == kDamagedText ? "message-" : "message-loss-";
                platform::WritePng(platform::TheVideoCard().ScanOut(),
                                   BRV_BINARY_DIR "/" + name + std::string(where) + "-" + std::to_string(width) + ".png");
            }
            PressWith(kAlt, kX);
            FramesUntilEnded(5);
            RunFrames(3);
        }
    }
}

// The fight's words on the row say whose enemy they tell of: the squadron's
// (an enemy formation it lets pass) or the one the player is after (what
// that one is about). "Enemy out of reach: no attack" and "The enemy is on
// patrol" left a player asking whether it was its own enemy or another's.
TEST_F(FlightSheetTest, TheFightsWordsSayWhoseEnemy) {
    struct Case {
        uint8_t messageClass;
        uint16_t text;
        const char* words;
    } cases[] = {
        {7, 516, "Enemy out of the squadron's reach: no attack"},
        {5, 519, "The enemy you are after is on patrol"},
        {5, 520, "The enemy you are after is holding station"},
        {5, 522, "The enemy you are after is going for the ground"},
        {5, 523, "The enemy you are after is strafing"},
    };
    for (const Case& c : cases) {
        bool ahead = false;
        const TextRef words = MessageWords(c.messageClass, c.text, nullptr, nullptr, &ahead);
        EXPECT_EQ(std::string(g_TextManager->GetString(words)), c.words) << "text " << c.text;
        g_TextManager->FreeDynamic(words);
    }
}

// Every place hint says whose aircraft the place is kept by, and reads
// whole in the hint's row at 320 and 640 pixels wide (two rows at 320)
// with the longest words it takes (four figures of feet away or behind,
// and below): every word of it shown, no line outside the row. A flight's
// place (the player leading a flight of its own) is the squadron's
// leader's, in every one of its hints: "with the squadron, your flight's
// place 3946 ft away" left a player following its own wingman, the
// nearest friend. Over the fight of the aircraft the place is kept by, it
// says so: the place is where the flight holds on, not by that aircraft.
TEST_F(FlightSheetTest, EveryPlaceHintSaysWhoseAndReadsWholeAtEveryWidth) {
    struct Case {
        const char* what;
        uint8_t kind;
        uint8_t whose;
        bool slowDown;
        const char* words;   // within the hint
        bool overFight = false;   // the place where the flight holds on over its leader's fight
    };
    using H = SteeringHint;
    const Case cases[] = {
        {"a place in the flight", H::kPlace, H::kByLeader, false, "; your place in the flight 2600 ft away, 1500 ft below you"},
        {"a flight's place", H::kPlace, H::kBySquadronLeader, false,
         "; your flight's place by the squadron's leader 2600 ft away, 1500 ft below you"},
        {"with the flight", H::kFlight, H::kByLeader, false, "; with the flight, your place 2600 ft away, 1500 ft below you"},
        {"with the squadron", H::kFlight, H::kBySquadronLeader, false,
         "; with the squadron, your flight's place by the squadron's leader 2600 ft away, 1500 ft below you"},
        {"slow down, in the flight", H::kFlight, H::kByLeader, true,
         "; slow down: your place in the flight 2600 ft behind you, 1500 ft below you"},
        {"slow down, with the squadron", H::kFlight, H::kBySquadronLeader, true,
         "; slow down: your flight's place by the squadron's leader 2600 ft behind you, 1500 ft below you"},
        {"over the fight, a place in the flight", H::kPlace, H::kByLeader, false,
         "; your place in the flight over its leader's fight 2600 ft away, 1500 ft below you", true},
        {"over the fight, a flight's place", H::kPlace, H::kBySquadronLeader, false,
         "; your flight's place over the squadron leader's fight 2600 ft away, 1500 ft below you", true},
        {"over the fight, with the flight", H::kFlight, H::kByLeader, false,
         "; with the flight over its leader's fight, your place 2600 ft away, 1500 ft below you", true},
        {"over the fight, with the squadron", H::kFlight, H::kBySquadronLeader, false,
         "; with the squadron over its leader's fight, your flight's place 2600 ft away, 1500 ft below you", true},
        {"over the fight, slow down, in the flight", H::kFlight, H::kByLeader, true,
         "; slow down: your place in the flight over its leader's fight 2600 ft behind you, 1500 ft below you", true},
        {"over the fight, slow down, with the squadron", H::kFlight, H::kBySquadronLeader, true,
         "; slow down: your flight's place over the squadron leader's fight 2600 ft behind you, 1500 ft below you", true},
    };
    for (int width : {320, 640}) {
        FlightSheet* f = FlyQuietAndPaused(width);
        ASSERT_NE(f, nullptr);
        Aircraft* a = g_FlightModel.player;
        a->heading = 0;   // north, along z
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(width));
            SteeringHint hint;
            hint.kind = c.kind;
            hint.slowDown = c.slowDown;
            hint.whose = c.whose;
            hint.hold.on = c.overFight;
            hint.x = a->x + 300000, hint.y = a->y - 45720, hint.z = a->z;   // turn right 090, 1,500 ft below
            hint.away = 79248;   // 2,600 ft
            g_BattleField.steering = hint;
            RunFrames(1);
            MessageLines watch;
            RunFrames(1);
            ASSERT_GT(f->hintRows, 0);
            const std::string words = g_TextManager->GetString(SteeringWords(a, hint));
            EXPECT_EQ(words, std::string("Turn right 090\xB0") + c.words);
            std::string shown;
            for (const MessageLines::Printed& p : watch.lines) {
                if (p.whole != words) continue;
                shown += p.words;
                EXPECT_GE(p.cell.y, f->hintRow->y) << "\"" << p.words << "\" above the row";
                EXPECT_LE(p.cell.y + p.cell.height, f->hintRow->y + f->hintRow->h) << "\"" << p.words << "\" below the row";
            }
            std::string letters = words;
            std::erase(letters, ' ');
            std::erase(shown, ' ');
            EXPECT_EQ(shown, letters) << "the hint cut";
            for (const std::string& m : watch.misfits) ADD_FAILURE() << m;
            if (c.slowDown && c.whose == H::kBySquadronLeader)
                platform::WritePng(platform::TheVideoCard().ScanOut(),
                                   BRV_BINARY_DIR "/hint-slowdown-" + std::to_string(width) + ".png");
        }
        UnpauseAndLeave();
    }
}

// The hint's row tells an aim nearly dead astern on the side it told
// before, out to 20 degrees past astern, and on its own side beyond: told
// by the bearing alone, a player flying away from its place read "Turn
// left 179°" and "Turn right 179°" by turns, four times in 15 s. The
// aircraft stands still (paused); its place is put round it, 1 km off, one
// bearing after another, each drawn a frame.
TEST_F(FlightSheetTest, AnAimNearlyAsternIsToldOnTheSideToldBefore) {
    FlightSheet* f = FlyQuietAndPaused(640);
    ASSERT_NE(f, nullptr);
    const Aircraft* a = g_FlightModel.player;
    struct Step {
        int bearing;         // degrees right of the aircraft's heading (less than 0: left)
        const char* side;    // the side the row tells
        int degrees;         // and the turn that way (to a degree: the bearing is rounded)
    } const steps[] = {
        {170, "Turn right ", 170},    // right of astern: right
        {-178, "Turn right ", 182},   // just past astern: still right
        {179, "Turn right ", 179},
        {-161, "Turn right ", 199},   // 19 degrees past astern: still right
        {-150, "Turn left ", 150},    // 30 past: the short way, left
        {176, "Turn left ", 184},     // and now held left
        {-179, "Turn left ", 179},
        {155, "Turn right ", 155},    // 25 past: right again
        {90, "Turn right ", 90},
        {-90, "Turn left ", 90},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.bearing);
        const SinCosPair way = Maths::SinCos(static_cast<uint16_t>(a->heading + step.bearing * 65536 / 360));
        SteeringHint hint;
        hint.kind = SteeringHint::kPlace;
        hint.x = a->x + static_cast<int32_t>(int64_t{100000} * way.sin >> 15);
        hint.y = a->y;
        hint.z = a->z + static_cast<int32_t>(int64_t{100000} * way.cos >> 15);
        hint.away = 100000;
        g_BattleField.steering = hint;
        MessageLines watch;
        RunFrames(1);
        ASSERT_GT(f->hintRows, 0);
        std::string told;
        for (const MessageLines::Printed& p : watch.lines)
            if (p.whole.find("your place in the flight") != std::string::npos) told = p.whole;
        EXPECT_EQ(told.substr(0, std::strlen(step.side)), step.side) << told;
        EXPECT_NEAR(std::atoi(told.c_str() + std::strlen(step.side)), step.degrees, 1) << told;
    }
    UnpauseAndLeave();
}

// Every label and value of the legend reads whole, with its unit, at every
// width a flight is flown in: with the widest word of each field (the route
// point's target, the flight path view, a range of six figures, a bearing
// of three figures to the right, a target 19000 ft below), each text stands on
// one line inside the screen, clear of every other, nothing cut; on a
// 320-pixel screen the target's figures take a row of their own below the
// view's, and the route hint's rows stand below them. (At 320 the values
// stood over the ends of their labels: "TarRoute ViCockpit Rar 18697".)
TEST_F(FlightSheetTest, EveryLegendWordReadsWholeAtEveryWidth) {
    const char* const whole[] = {"Target", "Route point", "View", "Flight path", "Range", "Bearing", "Height",
                                 "-19000 ft"};
    for (int width : {320, 640, 800, 1024}) {
        SCOPED_TRACE(width);
        FlightSheet* f = FlyQuietAndPaused(width);
        ASSERT_NE(f, nullptr);
        Aircraft* a = g_FlightModel.player;
        ShapeItem* target = nullptr;
        for (ShapeItem* head : f->world.heads)
            if (target == nullptr && head != a) target = head;
        ASSERT_NE(target, nullptr);
        a->heading = 0;
        target->x = a->x + 1000000;     // behind, to the right: 177 degrees
        target->z = a->z - 25000000;    // 250 km: six figures of feet
        target->y = a->y - 1000000;     // far below: the height's limit
        g_ViewSelector.target = target;
        g_ViewSelector.viewTarg = ViewSelector::kRouteTarget;
        g_ViewSelector.viewMode = ViewSelector::kFlightPathMode;
        RunFrames(2);
        MessageLines watch;
        f->Redraw(kRedrawPlain, f->legend);
        f->RedrawLegendValues();
        RunFrames(2);
        const std::string range = std::to_string(g_FlightPanelValues.range) + " ft";
        EXPECT_EQ(range.size(), 9u) << range;
        EXPECT_GE(g_FlightPanelValues.bearing, 170);   // three figures, to the right: the longest side's word
        const std::string bearing = std::to_string(g_FlightPanelValues.bearing) + "\xB0 right";
        std::vector<const MessageLines::Printed*> legend;
        for (const MessageLines::Printed& p : watch.lines)
            if (p.cell.y >= f->legend->y && p.cell.y < f->legend->y + f->legend->h) legend.push_back(&p);
        std::vector<std::string> texts(std::begin(whole), std::end(whole));
        texts.push_back(range);
        texts.push_back(bearing);
        for (const std::string& text : texts) {
            bool shown = false;
            for (const MessageLines::Printed* p : legend) shown = shown || (p->whole == text && p->words == text);
            EXPECT_TRUE(shown) << "\"" << text << "\" not shown whole on one line";
        }
        // Two pixels at least between two texts of a row: a label does not
        // run into its value.
        const int32_t gap = 2 * 25600 / width;
        for (const MessageLines::Printed* p : legend) {
            EXPECT_GE(p->cell.x, 0) << p->words;
            EXPECT_LE(p->cell.x + p->cell.width, 25600) << p->words;
            for (const MessageLines::Printed* q : legend) {
                if (p == q || p->cell.y != q->cell.y || p->words == q->words) continue;
                const bool apart =
                    p->cell.x + p->cell.width + gap <= q->cell.x || q->cell.x + q->cell.width + gap <= p->cell.x;
                EXPECT_TRUE(apart) << "\"" << p->words << "\" against \"" << q->words << "\"";
            }
        }
        for (const std::string& m : watch.misfits) ADD_FAILURE() << m;
        EXPECT_GE(f->hintRow->y, f->legend->y + f->legend->h - flpanel::kRowOverlap) << "the hint over the legend";
        platform::WritePng(platform::TheVideoCard().ScanOut(), BRV_BINARY_DIR "/legend-" + std::to_string(width) + ".png");
        UnpauseAndLeave();
    }
}

// A view's caption leaves the legend's figures in sight: on a bombing run
// "Target unchanged" stands in the row below the legend for its three
// seconds, and the target's range goes on counting down meanwhile.
TEST_F(FlightSheetTest, ACaptionLeavesTheLegendsFiguresInSight) {
    constexpr uint8_t kTargetUnchanged = 5;
    g_Settings.flightScreenWidth = 640;
    g_Settings.panelMode = 3;
    FlightSheet* f = FlyQuick(3);
    ASSERT_NE(f, nullptr);
    RunFrames(3);
    Press(kF3);
    RunFrames(5);
    for (int i = 0; i < 3000 && (f->captionTimer != 0 || f->messageTimer != 0); ++i) RunFrames(1);
    ASSERT_NE(g_ViewSelector.target, nullptr);
    g_ViewSelector.notice = kTargetUnchanged;
    RunFrames(1);
    ASSERT_NE(f->captionTimer, 0);
    EXPECT_GT(f->captionRow->y, f->legend->y) << "the caption over the legend";
    const int32_t range = g_FlightPanelValues.range;
    for (int i = 0; i < 3000 && f->captionTimer != 0 && g_FlightPanelValues.range == range; ++i) RunFrames(1);
    EXPECT_NE(f->captionTimer, 0) << "the range stood still under the caption";
    EXPECT_NE(g_FlightPanelValues.range, range);
    platform::WritePng(platform::TheVideoCard().ScanOut(), BRV_BINARY_DIR "/caption-640.png");
}

// The flight's world steps at 30 ms of the clock whatever the frames cost:
// a window whose pictures come late (a busy host) runs the steps due since
// the last frame in the next one. The same keys on frames of 30 ms, of 70
// and 120 ms, and of 30 and 200 ms by turns (a clock that jumps) give the
// same taxi at 40 % (a walking pace 30 s on), the same time to 50 mph at
// full throttle and a flight's clock that keeps the host's.
TEST_F(FlightSheetTest, TheFlightIsTheSameWhateverTheFramesCost) {
    constexpr uint16_t kThrottle40 = 0x05;  // "4"
    struct Taxi {
        double mph = 0;          // 30 s after "4"
        double toFifty = -1;     // seconds from "." to 50 mph by the clock
        int throttle = 0;        // 30 s after "4"
        double clockRatio = 0;   // the flight's clock against the host's
        double worldRatio = 0;   // the world's steps (30 ms each) against it
    };
    // Frames of `ticks` timer ticks (two lengths by turns) of the clock,
    // until `seconds` of it have passed or `until` holds.
    auto fly = [this](std::pair<int, int> ticks, double seconds, auto until) {
        platform::Machine& m = platform::TheMachine();
        const platform::Nanos from = m.Now();
        for (int n = 0; m.Now() - from < static_cast<platform::Nanos>(seconds * 1e9) && !until(); ++n) {
            const int d = n % 2 == 0 ? ticks.first : ticks.second;
            m.Advance(d * 10 * kMillisecond);
            RunSheetFrame(screen);
        }
        return static_cast<double>(m.Now() - from) / 1e9;
    };
    auto run = [&](std::pair<int, int> ticks) {
        Taxi t;
        double host = 0, game = 0, world = 0;
        for (uint16_t key : {kThrottle40, kFullThrottle}) {
            ClearTree();
            if (FlyQuick(0) == nullptr) return t;
            Aircraft* a = g_FlightModel.player;
            RunFrames(60);  // standing on the field
            const uint32_t gameFrom = g_FrameTimer.totalTicks, worldFrom = g_FrameTimer.worldTickClock;
            Press(key);
            if (key == kThrottle40) {
                host += fly(ticks, 30, [] { return false; });
                t.mph = a->speed * 100.0 / 447;
                t.throttle = a->throttle;
            } else {
                const double toFifty = fly(ticks, 15, [a] { return a->speed * 100 >= 50 * 447; });
                if (a->speed * 100 >= 50 * 447) t.toFifty = toFifty;
                host += toFifty;
            }
            game += (g_FrameTimer.totalTicks - gameFrom) / 100.0;
            world += (g_FrameTimer.worldTickClock - worldFrom) / 100.0;
        }
        t.clockRatio = game / host;
        t.worldRatio = world / host;
        return t;
    };
    const Taxi onTime = run({3, 3});
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(onTime.mph, 5);
    EXPECT_LT(onTime.mph, 15) << "a walking pace";
    EXPECT_NEAR(onTime.toFifty, 5.5, 1.0);
    EXPECT_EQ(onTime.throttle, 40);
    EXPECT_NEAR(onTime.clockRatio, 1.0, 0.01);
    EXPECT_NEAR(onTime.worldRatio, 1.0, 0.01);
    for (std::pair<int, int> late : {std::pair{7, 7}, std::pair{12, 12}, std::pair{3, 20}}) {
        SCOPED_TRACE(testing::Message() << "frames of " << late.first * 10 << " and " << late.second * 10 << " ms");
        const Taxi t = run(late);
        EXPECT_NEAR(t.mph, onTime.mph, 1.0);
        EXPECT_NEAR(t.toFifty, onTime.toFifty, 0.25);
        EXPECT_EQ(t.throttle, 40);
        EXPECT_NEAR(t.clockRatio, 1.0, 0.01);
        EXPECT_NEAR(t.worldRatio, 1.0, 0.01);
    }
}

}  // namespace
