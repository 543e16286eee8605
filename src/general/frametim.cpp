// The frame timer, the world-tick poll and the world tick.
#include "general/frametim.h"

#include "H/angles.h"
#include "H/wrap.h"
#include "general/maths.h"
#include "platform/machine.h"

namespace {

constexpr uint32_t kElapsedMask = 0xFFFFFF;
constexpr uint16_t kDueAlways = 0x7FFF;     // read as -1: a world tick is always due
constexpr uint16_t kLongFrame = 20;          // a longer frame counts as 20 ticks
constexpr uint16_t kStalledFrame = 100;      // a longer one as 11
constexpr uint16_t kStalledFrameTicks = 11;
constexpr int kSunScale = 9;                 // sun vector = 1.15 sine and cosine x 9
using angles::kHalfTurn;
constexpr uint16_t kSunHighest = angles::kQuarterTurn;

// A 15-bit field read as a signed number.
int Signed15(uint16_t v) {
    v &= FrameTimer::kDueMask;
    return (v & 0x4000) != 0 ? static_cast<int>(v) - 0x8000 : static_cast<int>(v);
}

WorldTickSteps g_EmptySteps;
WorldTickSteps* g_Steps = &g_EmptySteps;

}  // namespace

FrameTimer g_FrameTimer;

FrameTimer::FrameTimer() = default;

uint32_t FrameTimer::TickCount() {
    platform::TheMachine().Service();
    return tickCount;
}

uint32_t FrameTimer::Elapsed() { return (TickCount() - frameBase) & kElapsedMask; }

int FrameTimer::DueCount() const { return Signed15(dueWord); }

void FrameTimer::SetDueCount(int count) {
    dueWord = static_cast<uint16_t>((dueWord & kBacklog) | (static_cast<uint32_t>(count) & kDueMask));
}

bool FrameTimer::WorldTickDue() {
    int elapsed = static_cast<uint16_t>(Elapsed());
    int due = DueCount();
    if (elapsed < due) return false;
    SetDueCount(due + kTicksPerWorldTick);
    worldTickClock += kTicksPerWorldTick;
    if (elapsed >= DueCount()) dueWord |= kBacklog;
    else dueWord &= static_cast<uint16_t>(~kBacklog);
    return true;
}

bool FrameTimer::NextFrame() {
    ++frameCount;
    uint32_t now = TickCount();
    uint16_t d = static_cast<uint16_t>(now - frameBase);
    int32_t step = wrap::S16(d);  // the base moves by the difference sign-extended
    if (accelerateFlag != 0) {
        frameTicks = kTicksPerWorldTick;
        totalTicks += kTicksPerWorldTick;
        if (accelerateAccumulator >= 0) {
            measuredTicks = 0;
            frameBase += static_cast<uint32_t>(step);
            accelerateAccumulator = wrap::Sub32(
                accelerateAccumulator, wrap::Mul32(static_cast<int32_t>(accelerateFactor), d));
        }
        accelerateAccumulator = wrap::Add32(accelerateAccumulator, frameTicks);
        SetDueCount(kDueAlways);
        if (d > kStalledFrame) {
            measuredTicks = d;
            frameBase = now;
            accelerateAccumulator = 0;
            return false;
        }
        if (accelerateAccumulator >= 0) {
            measuredTicks = d;
            return false;
        }
        return true;
    }
    if (pauseFlag != 0) {
        frameTicks = 0;
        measuredTicks = d;
        frameBase += static_cast<uint32_t>(step);
        return false;
    }
    frameBase += static_cast<uint32_t>(step);
    measuredTicks = d;
    if (d > kStalledFrame) {
        frameBase = now;
        frameTicks = kStalledFrameTicks;
        SetDueCount(0);
    } else if (d > kLongFrame) {
        frameBase = now;
        frameTicks = kLongFrame;
        SetDueCount(0);
    } else {
        frameTicks = d;
    }
    // The due count keeps pointing at the same moment, now counted from the
    // new base.
    if (DueCount() > 0) SetDueCount(DueCount() - frameTicks);
    totalTicks += frameTicks;
    return false;
}

void FrameTimer::TogglePause() { SetPause(pauseFlag == 0 ? 1 : 0); }

void FrameTimer::SetPause(uint8_t flag) {
    pauseFlag = flag;
    accelerateFlag = 0;
    accelerateAccumulator = 0;
}

void FrameTimer::ToggleAccelerate() {
    accelerateFlag = accelerateFlag == 0 ? 1 : 0;
    accelerateAccumulator = 0;
}

void FrameTimer::SetAccelerate(uint8_t flag) {
    accelerateFlag = flag;
    accelerateAccumulator = 0;
    pauseFlag = 0;
}

void FrameTimer::UpdateSun(int32_t dayStart, int32_t dayEnd, int32_t sunDepth) {
    int64_t seconds = totalTicks / 100;
    int64_t window = static_cast<int64_t>(dayEnd) - dayStart;
    // The angle runs from 0 at the day's start to half a turn at its end.
    // The product is taken in 64 bits (a mission clock past 18 hours would
    // overflow 32), and a day window of no length puts the sun at its
    // highest instead of dividing by zero.
    if (window == 0) dayAngle = kSunHighest;
    else dayAngle = static_cast<uint16_t>((seconds - dayStart) * kHalfTurn / window);
    SinCosPair sc = Maths::SinCos(dayAngle);
    sunX = sc.cos * kSunScale;
    sunY = sc.sin * kSunScale;
    sunZ = wrap::Neg32(sunDepth);
    RangeAngles r = Maths::RangeHeadingPitch(sunX, sunY, sunZ);
    sunHeading = r.heading;
    sunPitch = r.pitch;
}

WorldTickSteps* SetWorldTickSteps(WorldTickSteps* steps) {
    WorldTickSteps* previous = g_Steps;
    g_Steps = steps != nullptr ? steps : &g_EmptySteps;
    return previous;
}

WorldTickSteps& TheWorldTickSteps() { return *g_Steps; }

void FrameTimer::WaitUntilElapsed(uint32_t ticks, const std::function<void()>& idle) {
    platform::Machine& m = platform::TheMachine();
    uint32_t seen = tickCount;
    platform::Nanos lastTick = m.Now();
    while (Elapsed() < ticks) {
        idle();
        const platform::Nanos before = m.Now();
        m.Wait();
        if (tickCount != seen) {
            seen = tickCount;
            lastTick = m.Now();
            continue;
        }
        if (m.PoweredOff() || m.Now() == before || m.Now() - lastTick > platform::kSecond) break;
    }
}

void PollWorldTick() {
    FrameTimer& t = g_FrameTimer;
    if (t.pauseFlag != 0 || t.accelerateFlag != 0) return;
    if (t.WorldTickDue()) RunWorldTick();
}

void RunWorldTick() {
    WorldTickSteps& s = *g_Steps;
    // No streaming while catching up on a backlog or while accelerating.
    if (g_FrameTimer.accelerateFlag == 0 && !g_FrameTimer.Backlog()) s.StreamLandscapeTick();
    s.ScanSightings();
    s.MoveMobileItems();
    s.MoveTransientItems();
    s.GunTick();
    s.FlightModelTick();
    s.PlayerCollisionTick();
    s.PlayerWeaponsTick();
}
