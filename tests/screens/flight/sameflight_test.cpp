// A mission flies the same whatever was flown before it in the same run of
// the program: flown by the scripted pilot on the flight keys, first alone,
// then again after another mission, it goes the same way world tick by
// world tick (every aircraft and ground unit, the route hint and the
// message row). A player who flies two missions in a row gets the second
// as one who flies it first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "3d/items.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "hardware/miles.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "platform/soundkit.h"
#include "platform/vidcard.h"
#include "screens/flight/flight.h"
#include "support/flight.h"
#include "support/flightrec.h"
#include "support/pilot.h"

namespace sameflight_test {

constexpr uint32_t kTimerHertz = 100;

struct Mission {
    const char* name;
    int mode, step, choice;
};

// One world tick of a flight: its time on the flight's clock and what
// stood in the world, one word for each aircraft and ground unit, the
// route hint and each slot of the message row.
struct Tick {
    uint32_t at;
    std::vector<std::string> words;
};
using Trace = std::vector<Tick>;

std::vector<std::string> WorldNow() {
    std::vector<std::string> words;
    char w[160];
    auto mobile = [&](const MobileItem* m, const char* kind) {
        for (; m != nullptr; m = m->mobileLink) {
            std::snprintf(w, sizeof w, "%s UID %u at (%d, %d, %d) heading %u pitch %u roll %u speed %d code %u point %u",
                          kind, m->Uid(), m->x, m->y, m->z, m->heading, m->pitch, m->roll, m->speed, m->movecode,
                          m->waypoint != nullptr ? m->waypoint->Uid() : 0u);
            words.push_back(w);
        }
    };
    mobile(g_MovementLists.aircraftList, "aircraft");
    mobile(g_MovementLists.groundList, "ground unit");
    const SteeringHint& h = g_BattleField.steering;
    std::snprintf(w, sizeof w, "hint %d to (%d, %d)", h.kind, h.x, h.z);
    words.push_back(w);
    int slot = 0;
    for (const MessageSlot& m : g_BattleField.messages) {
        std::snprintf(w, sizeof w, "message row %d: class %u text %04X", slot++, m.messageClass,
                      m.messageClass != 0 ? m.text : 0u);
        words.push_back(w);
    }
    return words;
}

// The clock at the start of a display refresh, the sound kit's 100 Hz
// timer started again there. A flight's frames and world ticks, and the
// pilot's keys among them, fall by where in a tick and in the refresh its
// first frame began, which the load and whatever ran before leave
// anywhere: the flight started, each here begins its first frame at the
// same point of both.
void InStepWithTheDisplay() {
    constexpr platform::Nanos kRefresh = platform::VideoCard::kFrame;
    platform::Machine& m = platform::TheMachine();
    m.Advance(kRefresh - m.Now() % kRefresh);
    AIL_set_timer_frequency(g_Sound.timer - 1, kTimerHertz);
}

class SameFlightTest : public testflight::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        g_Settings.flightScreenWidth = 320;
    }
    // The mission prepared as the campaign's shell prepares it and flown by
    // the scripted pilot in frames of 20 timer ticks for `seconds` of its
    // clock.
    Trace Fly(const Mission& m, int seconds) {
        constexpr platform::Nanos kFrame = 200'000'000;
        testflight::FlightRecorder recorder;
        testflight::ScriptedPilot pilot;
        Trace trace;
        recorder.beforeTick = [&](Aircraft* a, const testflight::FlightRecord&) {
            trace.push_back({g_FrameTimer.totalTicks - g_FlightModel.flightStart, WorldNow()});
            pilot.Tick(a);
        };
        testflight::PrepareCampaignFlight(m.mode, m.step, m.choice);
        Start(NewFlightSheet);
        EXPECT_NE(Flight(), nullptr) << m.name;
        InStepWithTheDisplay();
        const uint32_t until = g_FrameTimer.totalTicks + static_cast<uint32_t>(seconds * testflight::kTicksPerSecond);
        while (Flight() != nullptr && g_FrameTimer.totalTicks < until) {
            platform::TheMachine().Advance(kFrame);
            RunSheetFrame(screen);
        }
        recorder.beforeTick = nullptr;
        pilot.Release();
        ClearTree();
        return trace;
    }
};

// Where the flight after another first went otherwise than the flight
// alone: the first world tick that fell at another time of its clock, and
// the first whose world differed, with the words that differ; empty when
// they went the same.
std::string FirstDifference(const Trace& alone, const Trace& after) {
    std::string said;
    bool clock = false;
    for (size_t t = 0; t < alone.size() && t < after.size(); ++t) {
        const Tick& a = alone[t];
        const Tick& b = after[t];
        if (!clock && a.at != b.at) {
            clock = true;
            said += "world tick " + std::to_string(t) + " came at " + testflight::Seconds(a.at) + " of the clock alone, at " +
                    testflight::Seconds(b.at) + " after\n";
        }
        std::string words;
        for (size_t i = 0; i < a.words.size() || i < b.words.size(); ++i) {
            const std::string x = i < a.words.size() ? a.words[i] : "none";
            const std::string y = i < b.words.size() ? b.words[i] : "none";
            if (x != y) words += "  alone: " + x + "\n  after: " + y + "\n";
        }
        if (!words.empty())
            return said + "world tick " + std::to_string(t) + " (" + testflight::Seconds(a.at) + " alone) differs:\n" + words;
    }
    if (alone.size() != after.size())
        said += std::to_string(alone.size()) + " world ticks alone against " + std::to_string(after.size()) + "\n";
    return said;
}

// The fourth campaign's road strafe flown alone, then the first
// campaign's second step (its second choice), and the road strafe again.
// The second's battlefield sets the side whose shell bursts the player is warned of
// (the strafe's own sets none), and some 70 s in the strafe's flight meets
// that side's guns.
TEST_F(SameFlightTest, AMissionFliesTheSameAfterAnother) {
    constexpr int kSeconds = 80;
    const Mission strafe{"c3.2.0", 3, 2, 0}, other{"c0.1.1", 0, 1, 1};
    const Trace alone = Fly(strafe, kSeconds);
    ASSERT_GT(alone.size(), 2000u);
    Fly(other, kSeconds);
    const std::string differs = FirstDifference(alone, Fly(strafe, kSeconds));
    EXPECT_TRUE(differs.empty()) << "c3.2.0 after c0.1.1:\n" << differs;
}

}  // namespace sameflight_test
