#include "general/frametim.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fatal.h"

namespace frametim_test {

class FrameTimerTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        g_FrameTimer = FrameTimer();
    }
    // The timer callback's work: the clock moves on by n ticks.
    void Ticks(uint32_t n) { g_FrameTimer.tickCount += n; }
};

// Records the world-tick steps in the order they run.
struct StepLog : WorldTickSteps {
    std::string log;
    void StreamLandscapeTick() override { log += "stream "; }
    void ScanSightings() override { log += "sight "; }
    void MoveMobileItems() override { log += "mobile "; }
    void MoveTransientItems() override { log += "transient "; }
    void GunTick() override { log += "gun "; }
    void FlightModelTick() override { log += "flight "; }
    void PlayerCollisionTick() override { log += "collide "; }
    void PlayerWeaponsTick() override { log += "weapons "; }
};

class StepScope {
public:
    explicit StepScope(WorldTickSteps* s) : previous_(SetWorldTickSteps(s)) {}
    ~StepScope() { SetWorldTickSteps(previous_); }

private:
    WorldTickSteps* previous_;
};

TEST_F(FrameTimerTest, ConstructionGivesTheStartingValues) {
    EXPECT_EQ(g_FrameTimer.accelerateFactor, 60u);
    EXPECT_EQ(g_FrameTimer.sunHeading, 0x8000);
    EXPECT_EQ(g_FrameTimer.sunPitch, 0x2000);
    EXPECT_EQ(g_FrameTimer.DueCount(), 0);
}

TEST_F(FrameTimerTest, LongFramesCountAtMostTwentyAndStallsEleven) {
    struct Case {
        uint32_t took;
        uint16_t counts;
        bool dueCleared;
    };
    for (const Case c : {Case{3, 3, false}, Case{20, 20, false}, Case{21, 20, true}, Case{101, 11, true},
                         Case{100, 20, true}}) {
        g_FrameTimer = FrameTimer();
        g_FrameTimer.dueWord = 9;
        Ticks(c.took);
        EXPECT_FALSE(g_FrameTimer.NextFrame());
        EXPECT_EQ(g_FrameTimer.frameTicks, c.counts) << c.took;
        EXPECT_EQ(g_FrameTimer.measuredTicks, c.took);
        EXPECT_EQ(g_FrameTimer.totalTicks, c.counts);
        EXPECT_EQ(g_FrameTimer.frameBase, c.took);
        // A due count left over moves back with the base; a long frame drops it.
        EXPECT_EQ(g_FrameTimer.DueCount(), c.dueCleared ? 0 : 9 - c.counts) << c.took;
    }
}

TEST_F(FrameTimerTest, ElapsedIsTwentyFourBitsAcrossTheWrap) {
    g_FrameTimer.frameBase = 0xFFFFFFF0u;
    g_FrameTimer.tickCount = 0x10;
    EXPECT_EQ(g_FrameTimer.Elapsed(), 0x20u);
}

TEST_F(FrameTimerTest, TwoPollsWithinThreeTicksRunOneWorldTick) {
    StepLog steps;
    StepScope scope(&steps);
    PollWorldTick();  // due at once: the due count starts at 0
    EXPECT_EQ(g_FrameTimer.worldTickClock, 3u);
    Ticks(2);
    PollWorldTick();
    EXPECT_EQ(g_FrameTimer.worldTickClock, 3u);
    Ticks(1);
    PollWorldTick();
    PollWorldTick();
    EXPECT_EQ(g_FrameTimer.worldTickClock, 6u);
    EXPECT_EQ(g_FrameTimer.DueCount(), 6);
}

TEST_F(FrameTimerTest, RunWorldTickRunsTheStepsInOrder) {
    StepLog steps;
    StepScope scope(&steps);
    RunWorldTick();
    EXPECT_EQ(steps.log, "stream sight mobile transient gun flight collide weapons ");
}

TEST_F(FrameTimerTest, BacklogAndAccelerationSkipTheStreamingStep) {
    StepLog steps;
    StepScope scope(&steps);
    Ticks(7);  // two more world ticks are due behind this one
    PollWorldTick();
    EXPECT_TRUE(g_FrameTimer.Backlog());
    EXPECT_EQ(steps.log.find("stream"), std::string::npos);
    PollWorldTick();
    PollWorldTick();  // the last one catches up: streaming again
    EXPECT_FALSE(g_FrameTimer.Backlog());
    EXPECT_EQ(steps.log.rfind("stream"), steps.log.size() - std::string("stream sight mobile transient gun flight collide weapons ").size());
    steps.log.clear();
    g_FrameTimer.SetAccelerate(1);
    RunWorldTick();
    EXPECT_EQ(steps.log, "sight mobile transient gun flight collide weapons ");
}

TEST_F(FrameTimerTest, PauseStopsWorldTicksWhileTheBaseFollowsTheClock) {
    StepLog steps;
    StepScope scope(&steps);
    g_FrameTimer.SetPause(1);
    for (int frame = 0; frame < 5; ++frame) {
        Ticks(40);
        PollWorldTick();
        EXPECT_FALSE(g_FrameTimer.NextFrame());
        EXPECT_EQ(g_FrameTimer.frameTicks, 0);
        EXPECT_EQ(g_FrameTimer.measuredTicks, 40);
    }
    EXPECT_TRUE(steps.log.empty());
    EXPECT_EQ(g_FrameTimer.frameBase, 200u);
    EXPECT_EQ(g_FrameTimer.totalTicks, 0u);
    // No burst after unpausing: one world tick, as after any fresh frame.
    g_FrameTimer.TogglePause();
    PollWorldTick();
    PollWorldTick();
    EXPECT_EQ(g_FrameTimer.worldTickClock, 3u);
}

TEST_F(FrameTimerTest, PauseAndAccelerationExcludeEachOther) {
    g_FrameTimer.SetAccelerate(1);
    g_FrameTimer.accelerateAccumulator = -50;
    g_FrameTimer.SetPause(1);
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
    EXPECT_EQ(g_FrameTimer.accelerateAccumulator, 0);
    g_FrameTimer.SetAccelerate(1);
    EXPECT_EQ(g_FrameTimer.pauseFlag, 0);
    g_FrameTimer.ToggleAccelerate();
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 0);
}

// The in-flight map's loop: world ticks while NextFrame says so. Sixty
// accelerated ticks of 3 pay for 3 real ticks.
TEST_F(FrameTimerTest, AccelerationRunsUpToSixtyTimesRealTime) {
    StepLog steps;
    StepScope scope(&steps);
    g_FrameTimer.SetAccelerate(1);
    int worldTicks = 0;
    for (int frame = 0; frame < 10; ++frame) {
        Ticks(3);
        do {
            RunWorldTick();
            ++worldTicks;
            PollWorldTick();  // does nothing while accelerated
        } while (g_FrameTimer.NextFrame() && worldTicks < 100000);
        EXPECT_EQ(g_FrameTimer.frameTicks, 3);
        EXPECT_EQ(g_FrameTimer.DueCount(), -1);  // a world tick is always due
    }
    EXPECT_EQ(worldTicks, 10 * 60);
    EXPECT_EQ(g_FrameTimer.measuredTicks, 0);
    // A stall of more than a second drops the debt.
    Ticks(500);
    EXPECT_FALSE(g_FrameTimer.NextFrame());
    EXPECT_EQ(g_FrameTimer.measuredTicks, 500);
    EXPECT_EQ(g_FrameTimer.accelerateAccumulator, 0);
    EXPECT_EQ(g_FrameTimer.frameBase, g_FrameTimer.tickCount);
}

TEST_F(FrameTimerTest, SunFollowsTheDayWindow) {
    struct Case {
        uint32_t clockSeconds;
        int32_t start, end;
        uint16_t angle;
    };
    const Case cases[] = {
        {6 * 3600, 6 * 3600, 18 * 3600, 0},           // sunrise
        {12 * 3600, 6 * 3600, 18 * 3600, 0x4000},     // noon
        {18 * 3600, 6 * 3600, 18 * 3600, 0x8000},     // sunset
        // A clock past 18 hours would overflow the product in 32 bits.
        {23 * 3600, 0, 24 * 3600, 0x7AAA},
        // A window of no length must not divide by zero.
        {9 * 3600, 9 * 3600, 9 * 3600, 0x4000},
    };
    for (const Case& c : cases) {
        g_FrameTimer.totalTicks = c.clockSeconds * 100;
        g_FrameTimer.UpdateSun(c.start, c.end, 1000);
        EXPECT_EQ(g_FrameTimer.dayAngle, c.angle) << c.clockSeconds;
        EXPECT_EQ(g_FrameTimer.sunZ, -1000);
    }
    g_FrameTimer.totalTicks = 12 * 3600 * 100;
    g_FrameTimer.UpdateSun(6 * 3600, 18 * 3600, 0);
    EXPECT_EQ(g_FrameTimer.sunY, 32767 * 9);
    EXPECT_EQ(g_FrameTimer.sunPitch, 0x4000);
}

}  // namespace
