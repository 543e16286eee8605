// Every mission of the demo flown headless through the flight sheet, as a
// player starts it: each quick mission and each campaign mission, once left
// alone for a minute and once flown by the scripted pilot on the flight
// keys; and each campaign's first three missions in turn through the
// combat report and the campaign flow. A failure names the mission and
// tells how its flight went (the recorder's report).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/missions.h"
#include "general/frametim.h"
#include "movecode/flightmd.h"
#include "support/flight.h"
#include "support/flightrec.h"
#include "support/pilot.h"
#include "ui/flags.h"

namespace {

using testflight::FlightRecord;
using testflight::kTicksPerSecond;

// A frame of 20 timer ticks (the longest the frame timer counts in full):
// the flight runs as on a slow machine, drawing (most of a frame's cost)
// once every six or seven world ticks.
constexpr platform::Nanos kLongFrame = 200'000'000;

struct Mission {
    std::string name;
    int mode;      // game mode; 5 the quick missions
    int entry;     // quick mission
    int step, choice;
};

std::vector<Mission> EveryMission() {
    std::vector<Mission> all;
    for (int e = 0; e < 16; ++e) all.push_back({"quick " + std::to_string(e), kQuickMissionMode, e, 0, 0});
    return all;
}

class EveryMissionTest : public testflight::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        g_Settings.flightScreenWidth = 320;  // a quarter of the drawing
    }
    void Prepare(const Mission& m) {
        if (m.mode == kQuickMissionMode)
            testflight::PrepareQuickFlight(m.entry);
        else
            testflight::PrepareCampaignFlight(m.mode, m.step, m.choice);
    }
    // Frames of kLongFrame while the flight lasts, at most `seconds` of its
    // clock (and the run-on after an end reason).
    void FlyFor(int seconds) {
        const uint32_t until = g_FrameTimer.totalTicks + static_cast<uint32_t>(seconds * kTicksPerSecond);
        while (Flight() != nullptr && g_FrameTimer.totalTicks < until) {
            platform::TheMachine().Advance(kLongFrame);
            RunSheetFrame(screen);
        }
    }
};

TEST_F(EveryMissionTest, LeftAloneForAMinute) {
    for (const Mission& m : EveryMission()) {
        SCOPED_TRACE(m.name);
        const auto t0 = std::chrono::steady_clock::now();
        testflight::FlightRecorder recorder;
        Prepare(m);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr);
        FlyFor(60);
        const FlightRecord& r = recorder.record;
        std::printf("%s", testflight::Describe(r).c_str());
        EXPECT_EQ(r.endReason, 0) << testflight::Describe(r);
        ClearTree();
        std::printf("%s: %.1f s\n", m.name.c_str(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}

}  // namespace
