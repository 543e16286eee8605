// Missions flown to their end on the simulation harness and evaluated as
// the flight sheet's destructor does: the flight test's crash, and a
// campaign mission of game mode 3 through every state of the mission
// events, whose career record is compared with its golden copy.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "bfields/evaluate.h"
#include "bfields/flags.h"
#include "general/keyboard.h"
#include "movecode/playrout.h"
#include "platform/kbdctrl.h"
#include "platform/machine.h"
#include "screens/flight/endflt.h"
#include "screens/flight/flightkm.h"
#include "screens/reports/rframes.h"
#include "support/simfix.h"
#include "H/acparts.h"

namespace flown_test {

using testsim::SimTest;

constexpr uint16_t kFlightTest = 0x7906;
constexpr uint16_t kGreyUp = 0xE048;     // the stick forward: the nose goes down
constexpr int32_t kTicksPerSecond = 100 / testsim::kTicksPerStep;
constexpr int32_t kAfterEnd = 500;       // the flight sheet's ticks after the end reason
constexpr int32_t kMostTicks = 6000;
constexpr int16_t kSteep = 8192;         // 45 degrees
constexpr int16_t kSteepest = 10923;     // 60 degrees
constexpr platform::Nanos kMs = 1000000;

class FlownTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (HasFatalFailure()) return;
        InitKeyboardModule();
        g_KeyboardHandler->SetKeyMap(kFlightKeyMap, kFlightKeyMapLimit);
        SetGlobal(kGlobalFlightEndReason, 0);
    }
    void TearDown() override {
        DoneKeyboardModule();
        SimTest::TearDown();
    }
    // A key as the player's keyboard sends it, with time for its bytes.
    static void Key(uint16_t scan, bool press) {
        platform::TheKeyboardController().Key(scan, press);
        platform::TheMachine().Advance(10 * kMs);
    }
    static bool Flag(ResultFlag f) { return TestResultFlag(g_Career.live, f); }

    // The flight test: the squadron of two, the stick forward from 10 s
    // and the nose kept 45-60 degrees down until the crash ends the
    // flight, 500 ticks more, the evaluation. Returns the per-tick
    // checksums.
    std::vector<uint32_t> FlyIntoTheGround(int32_t* result) {
        FlightPlanBlock plan = g_Career.live.FlightPlan();
        plan.SetFlightCount(0, 2);
        for (int f = 1; f < kFlights; ++f) plan.SetFlightCount(f, 0);
        g_Settings.optionSetA = 0x80;  // realistic landings: a dive into the ground is a crash
        world->LoadMission(kFlightTest);
        std::vector<uint32_t> sums;
        // Held whole, the push would carry the nose over into a bunt: the
        // pilot eases off at 60 degrees down and pushes again above 45.
        bool pushing = false;
        world->script = [&pushing](int32_t tick) {
            if (tick < 10 * kTicksPerSecond || testsim::SimWorld::EndReason() != 0) return;
            const int16_t pitch = static_cast<int16_t>(static_cast<Aircraft*>(PlayerAircraft())->pitch);
            const bool push = pitch > (pushing ? -kSteepest : -kSteep);
            if (push != pushing) Key(kGreyUp, push);
            pushing = push;
        };
        auto ended = [] { return testsim::SimWorld::EndReason() != 0; };
        bool crashed = false;
        for (int32_t t = 0; t < kMostTicks && !crashed; ++t) {
            world->Step();
            sums.push_back(testsim::SimWorld::Checksum());
            crashed = ended();
        }
        EXPECT_TRUE(crashed) << "no end reason in " << kMostTicks << " ticks";
        for (int32_t t = 0; t < kAfterEnd; ++t) {
            world->Step();
            sums.push_back(testsim::SimWorld::Checksum());
        }
        if (pushing) Key(kGreyUp, false);
        world->script = nullptr;
        *result = EvaluateMission();
        return sums;
    }
};

TEST_F(FlownTest, TheFlightTestEndsInACrashAndIsEvaluated) {
    const int16_t playerSlot = g_Career.live.PlayerSlot();
    const int wingmanSlot = playerSlot == 0 ? 1 : 0;
    const uint16_t scoreBefore = g_Career.live.Score();
    const int16_t moraleBefore = g_Career.live.WorkingRoster(wingmanSlot).Morale();
    int32_t result = -1;
    const CareerRecord start = g_Career.live;
    const std::vector<uint32_t> first = FlyIntoTheGround(&result);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(testsim::SimWorld::EndReason(), 6);
    // The player's aircraft is lost; its pilot is not dead.
    EXPECT_TRUE(Flag(ResultFlag::PlayerKilled));
    EXPECT_NE(g_Career.live.WorkingRoster(playerSlot).Days(), -1);
    EXPECT_TRUE(Flag(ResultFlag::CareerOver));
    EXPECT_EQ(result, 0);  // flag 43 was clear before
    // The crash took the player's aircraft out of its formation: the
    // wingman leads what is left of it, in the leader's place, and is no
    // longer of the player's squadron, so its pilot is left as he was (the
    // evaluation would otherwise write him into the leader's slot).
    Aircraft* wingman = nullptr;
    for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
        auto* a = static_cast<Aircraft*>(m);
        if (a != PlayerAircraft() && a->Side() == 1) wingman = a;
    }
    ASSERT_NE(wingman, nullptr);
    EXPECT_EQ(wingman->formationPosition, 0);
    EXPECT_EQ(wingman->leader, nullptr);
    EXPECT_FALSE(InPlayerSquadron(wingman));
    EXPECT_EQ(g_Career.live.WorkingRoster(wingmanSlot).Morale(), moraleBefore);
    EXPECT_EQ(g_Career.live.WorkingRoster(wingmanSlot).Days(), 0);
    EXPECT_EQ(g_Career.live.Score(), scoreBefore);
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;

    // A second run from the same start gives the same world tick by tick.
    g_Career.live = start;
    g_Maths.RestoreRandomTable();
    SetGlobal(kGlobalFlightEndReason, 0);
    int32_t again = -1;
    const std::vector<uint32_t> second = FlyIntoTheGround(&again);
    EXPECT_EQ(first, second);
    EXPECT_EQ(again, result);
}

// The quick escort (7911): the squadron flies beside our two-seater
// (UID 4B0h). The evaluation writes the mission tallies from what the
// flight cost the machines the squadron flew for, and the grading ratio
// of an escort and the news figure follow them: a two-seater back whole or
// only hit gives the best band, one damaged the middle bands, one lost the
// worst.
TEST_F(FlownTest, TheEscortsTalliesGiveEachBand) {
    constexpr uint16_t kEscort = 0x7911, kTwoSeater = 0x4B0;
    world->LoadMission(kEscort);
    Aircraft* two = testsim::SimWorld::AircraftByUid(kTwoSeater);
    ASSERT_NE(two, nullptr);
    const uint16_t enemy = 1280;
    ASSERT_NE(testsim::SimWorld::AircraftByUid(enemy), nullptr);
    struct Row {
        const char* state;
        uint16_t hitBy;
        uint8_t part0;
        uint8_t repair;
        int32_t sum;
        ResultFlag band;
        int32_t news;
    };
    const Row rows[] = {
        {"whole", 0, acpart::kIntact, 0, 0, ResultFlag::RatioBand1, 0},
        {"hit", enemy, acpart::kIntact, 0, 16, ResultFlag::RatioBand1, 40},
        {"lightly damaged", enemy, 1, 0, 48, ResultFlag::RatioBand2, 122},
        {"badly damaged", enemy, 2, 0, 96, ResultFlag::RatioBand3, 245},
        {"lost", enemy, acpart::kDestroyed, 2, 192, ResultFlag::RatioBand4, 491},
    };
    const CareerRecord start = g_Career.live;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        g_Career.live = start;
        StateView state = ItemState(two);
        state.Set16(anim::kWord91, row.hitBy);
        acpart::SetPart(two->animData, AnimBlockSize(two->animData), 0, row.part0);
        two->SetRepairCount(row.repair);
        EvaluateMission();
        const int32_t count = g_Career.live.MissionTally(0), sum = g_Career.live.MissionTally(1);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(sum, row.sum);
        EXPECT_EQ(GradingBand(count, sum), static_cast<int>(row.band));
        EXPECT_EQ(NewsPercentage(count, sum), row.news);
    }
    g_Career.live = start;
}

// Game mode 3 from the second mission on: the campaign mission loaded
// through every state of the mission events (the world file, two events,
// a marked destroyed target, the attacks of the counter), flown a minute
// by the computer and evaluated; the career record is compared with its
// golden copy.
TEST_F(FlownTest, ModeThreeMissionEndToEnd) {
    g_GameMode = 3;
    CareerRecord::CopyFrom(g_Career.live, DefaultCareerRecord(3), kCareerBytes);
    CareerRecord::SetMission(g_Career.live, &MissionFor(3, 1, 0));
    CareerRecord& c = g_Career.live;
    c.SetU16(career::kCampaignCounter, 1);
    c.SetI32(career::kEventCounter, 2);
    c.Event(0).Set(447, 31287, 2);
    c.Event(1).Set(449, 31288, 1);
    c.SetDestroyedTarget(0, 2801);
    world->LoadMission(c.BattlefieldFile(), c.AreaFile());
    // The events' units, the marker and the attacks were built.
    EXPECT_NE(c.Event(0).Uid(), 447);
    EXPECT_NE(c.Event(1).Uid(), 449);
    EXPECT_NE(c.MarkerItem(0), 0);
    EXPECT_EQ(testsim::SimWorld::ByUid(2801)->state & 0x7F, 0x29);
    world->Autopilot();
    world->Run(60 * kTicksPerSecond);
    EvaluateMission();
    EXPECT_TRUE(world->firstSectorFault.empty()) << world->firstSectorFault;

    testgolden::CheckFile(std::string(reinterpret_cast<const char*>(c.Data()), kCareerBytes),
                          BRV_SOURCE_DIR "/tests/bfields/golden/mode3career.bin");
}

}  // namespace
