// The frame timer and the world tick. Every timing of both programs hangs on
// one counter, the tick count, raised at 100 Hz by the sound kit's timer
// callback. From it the frame step learns how long the last frame took and
// the world-tick poll when the simulation is due to advance: one world tick
// per 3 timer ticks (30 ms), also while a long frame is being drawn.
#pragma once
#include <cstdint>
#include <functional>

// Timer ticks per world tick.
inline constexpr int32_t kTicksPerWorldTick = 3;

class FrameTimer {
public:
    FrameTimer();

    // Bits of the due word: the world-tick due count (a signed 15-bit number
    // of ticks after the frame base) and the backlog flag.
    static constexpr uint16_t kDueMask = 0x7FFF;
    static constexpr uint16_t kBacklog = 0x8000;

    // The tick count as the timer callback leaves it. Reading it is a
    // service point of the machine: interrupts that are due arrive first.
    uint32_t TickCount();
    uint32_t Elapsed();            // ticks since the frame base, 24 bits
    bool WorldTickDue();           // grants one world tick when due
    bool NextFrame();              // true: accelerated, run another world tick
    void TogglePause();
    void SetPause(uint8_t flag);
    void ToggleAccelerate();
    void SetAccelerate(uint8_t flag);
    // The sun's direction at the game clock: dayStart and dayEnd are the
    // mission's day window in seconds (the sun rises at the first and sets
    // at the second), sunDepth the third sun value of the mission.
    void UpdateSun(int32_t dayStart, int32_t dayEnd, int32_t sunDepth);
    // Waits on the machine until `ticks` have passed since the frame base,
    // calling `idle` before each wait. A machine whose timer does not run
    // ends the wait after a second without a tick, one that is powered off
    // or whose clock stands still at once.
    void WaitUntilElapsed(uint32_t ticks, const std::function<void()>& idle);

    bool Backlog() const { return (dueWord & kBacklog) != 0; }
    int DueCount() const;          // the due count as a signed number

    uint32_t frameBase = 0;
    uint32_t tickCount = 0;        // written by the timer callback only
    uint32_t accelerateFactor = 60;
    int32_t accelerateAccumulator = 0;
    uint16_t dueWord = 0;
    uint32_t worldTickClock = 0;
    uint8_t pauseFlag = 0;
    uint8_t accelerateFlag = 0;
    uint16_t frameTicks = 0;       // what movement and animation use
    uint16_t measuredTicks = 0;    // what the frame really took
    uint32_t frameCount = 0;
    uint16_t sunHeading = 0x8000;
    uint16_t sunPitch = 0x2000;
    uint16_t dayAngle = 0;
    int32_t sunX = 0;
    int32_t sunY = 0;              // up
    int32_t sunZ = 0;
    uint32_t totalTicks = 0;       // the game clock, hundredths of a second

private:
    void SetDueCount(int count);
};

extern FrameTimer g_FrameTimer;

// The simulation steps of one world tick, in the order the tick runs them.
// The engine base knows only this interface; the game's 3D world and
// simulation supply the steps, and the install program, which has no
// world, runs these empty ones.
class WorldTickSteps {
public:
    virtual ~WorldTickSteps() = default;
    virtual void StreamLandscapeTick() {}
    virtual void ScanSightings() {}
    virtual void MoveMobileItems() {}      // both mobile lists of the current grid
    virtual void MoveTransientItems() {}   // then the deferred kills
    virtual void GunTick() {}
    virtual void FlightModelTick() {}      // the player's aircraft
    virtual void PlayerCollisionTick() {}
    virtual void PlayerWeaponsTick() {}
};

// The steps RunWorldTick calls; the empty steps until a program sets its own.
WorldTickSteps* SetWorldTickSteps(WorldTickSteps* steps);  // returns the previous
WorldTickSteps& TheWorldTickSteps();

// Runs a world tick when one is due, unless paused or accelerated.
void PollWorldTick();
// One step of the simulation.
void RunWorldTick();
