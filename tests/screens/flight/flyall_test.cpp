// Every mission of the demo flown headless through the flight sheet, as a
// player starts it: each quick mission and, for each campaign, a mission on
// each battlefield its table flies (each campaign's missions share a few
// battlefields of its own and differ in their hour, sky, wind and squadron),
// once left alone for a minute and once flown by the scripted pilot on the
// flight keys; every mission of the campaigns' tables through its start and
// take-off (each has its own take-off heading, squadron and hour); and each
// campaign's first three missions in turn through the combat report and the
// campaign flow. And every quick mission (each kind from either side)
// flown by the scripted pilot to its end: its work done (or lost), the
// player is told to go home, and over home the flight ends. A failure names the mission and tells how
// its flight went (the recorder's report, as flyrun --report prints it).
//
// The flight runs on a 320-pixel screen in frames of 20 timer ticks, as on
// a slow machine: the drawing, most of a frame's cost, is done once every
// six or seven world ticks and a quarter as large.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <typeinfo>
#include <string>
#include <tuple>
#include <vector>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/transite.h"
#include "H/acparts.h"
#include "H/codes.h"
#include "H/flightkeys.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/missions.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/aicombat.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/movelist.h"
#include "movecode/playrout.h"
#include "screens/reports/outcome.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "support/flight.h"
#include "support/flightrec.h"
#include "support/pilot.h"

namespace flyall_test {

using testflight::FlightRecord;
using testflight::kTicksPerSecond;

constexpr platform::Nanos kLongFrame = 200'000'000;
constexpr int kQuickMissionsOffered = 16;   // the two halves of the mission list
constexpr int32_t kMet = 100000;            // 1 km: an enemy or a target met
constexpr int kAloneSeconds = 60;
constexpr int kSettleSeconds = 10;
constexpr int kPilotSeconds = 600;          // "within a few minutes": a flight flying round by a flank meets its target late
// Seconds flown on once it has met: long enough to come round on what it
// met. In 20 s the pilot got a target in its sights in one campaign
// mission only, and whether it did there hung on the flights before it.
constexpr int kAfterMeeting = 40;
constexpr int kTakeOffSeconds = 35;         // from rest: the run, the lift-off and the first climb
constexpr int kAirStartSeconds = 5;
constexpr int32_t kClimbedOut = 5000;       // 50 m above the ground
constexpr uint32_t kFirstVolleyTicks = 4;   // the guns' key held: the first volley leaves on the fourth tick
constexpr uint16_t kAlt = 0x38;
constexpr uint16_t kX = 0x2D;
constexpr uint16_t kEnter = 0x1C;
// End reasons the flight's own mission gives (its triggers) or the player's
// own return (landed away or at home); 6 and 7 are the crashes.
const std::set<int32_t> kProperEnds = {1, 2, 3, 4, 10, 11, 14, 15};
// The ends of a quick mission flown home: the mission's own end over home
// (11 with its work done, 2 with the escort lost) or a landing (10, 11).
const std::set<int32_t> kHomeEnds = {2, 10, 11};
constexpr int kMissionMinutes = 25;         // a quick mission's flight, its work and the way home (a sweep takes some 19)
constexpr int kQuickMissionKinds = 8;       // each half of the list holds each kind once
const char* const kKindNames[kQuickMissionKinds] = {"DawnPatrol", "Escort", "SupplyRoad", "Raid",
                                                   "Balloons",   "Hold",   "Sweep",      "Bombers"};

struct Mission {
    std::string name;
    int mode;      // game mode; 5 the quick missions
    int entry;     // quick mission
    int step, choice;
    uint16_t battlefield;
};

std::string Hex(uint16_t v) {
    char s[8];
    std::snprintf(s, sizeof s, "%X", v);
    return s;
}

// Every quick mission the mission list offers.
std::vector<Mission> QuickMissions() {
    std::vector<Mission> all;
    for (int e = 0; e < kQuickMissionsOffered; ++e)
        all.push_back({"quick mission " + std::to_string(e), kQuickMissionMode, e, 0, 0, QuickMission(e).battlefield});
    return all;
}

// Per campaign, the first step (and choice) of each battlefield its table
// names.
std::vector<Mission> CampaignMissions() {
    std::vector<Mission> all;
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        std::set<uint16_t> seen;
        for (int step = 0; step < kEndStep[mode]; ++step) {
            for (int choice = 0; choice < (mode == 0 ? kMode0Choices : 1); ++choice) {
                const uint16_t field =
                    CampaignMission(mode, static_cast<int16_t>(step), static_cast<int16_t>(choice)).battlefield;
                if (field == 0 || !seen.insert(field).second) continue;
                all.push_back({"campaign " + std::to_string(mode) + " step " + std::to_string(step) + " choice " +
                                   std::to_string(choice),
                               mode, 0, step, choice, field});
            }
        }
    }
    return all;
}

// Every mission of the campaigns' tables once, by its first step and
// choice: game mode 0's entries, then those of the other campaigns.
std::vector<Mission> EveryCampaignEntry() {
    std::vector<Mission> all;
    std::set<const MissionEntry*> seen;
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        for (int step = 0; step < CampaignSteps(mode); ++step) {
            for (int choice = 0; choice < (mode == 0 ? kMode0Choices : 1); ++choice) {
                const MissionEntry& e = MissionFor(mode, step, choice);
                if (e.battlefield == 0 || !seen.insert(&e).second) continue;
                char heading[16];
                std::snprintf(heading, sizeof heading, "%04X", e.windHeading);
                all.push_back({"campaign " + std::to_string(mode) + " step " + std::to_string(step) + " choice " +
                                   std::to_string(choice) + " (heading " + heading + ")",
                               mode, 0, step, choice, e.battlefield});
            }
        }
    }
    return all;
}

class EveryMissionTest : public testflight::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        g_Settings.flightScreenWidth = 320;
        std::copy(std::begin(savedNextRoots), std::end(savedNextRoots), std::begin(g_NextRoots));
    }
    static void Prepare(const Mission& m) {
        if (m.mode == kQuickMissionMode)
            testflight::PrepareQuickFlight(m.entry);
        else
            testflight::PrepareCampaignFlight(m.mode, m.step, m.choice);
    }
    // The mission's flight started; the player's aircraft when it keeps a
    // slot in its squadron, else (it leads, nobody to join, or the flight
    // did not start) none, the tree cleared.
    Aircraft* StartInASlot(const Mission& m) {
        Prepare(m);
        Start(NewFlightSheet);
        Aircraft* p = Flight() != nullptr ? g_FlightModel.player : nullptr;
        EXPECT_NE(p, nullptr) << m.name << ": no flight with a player";
        if (p != nullptr && KeepsSlot(p)) return p;
        ClearTree();
        return nullptr;
    }
    // In a fight or an interception: the hint leads to the aircraft fought.
    static bool InAFight(const Aircraft* p) {
        return p->Movecode() == movecode::kAirCombat || p->Movecode() == movecode::kEscort;
    }
    // The player's distance to its place in its flight, height included.
    static int32_t RangeToPlace(const Aircraft* p) {
        const SlotPoint slot = FormationSlot(p);
        return Maths::RangeHeadingPitch(slot.x - p->x, slot.y - p->y, slot.z - p->z).range;
    }
    void Frame() {
        platform::TheMachine().Advance(kLongFrame);
        RunSheetFrame(screen);
    }
    // Frames while the flight lasts, at most `seconds` of its clock, or
    // until `done` holds.
    void FlyFor(int seconds, const std::function<bool()>& done = nullptr) {
        const uint32_t until = g_FrameTimer.totalTicks + static_cast<uint32_t>(seconds * kTicksPerSecond);
        while (Flight() != nullptr && g_FrameTimer.totalTicks < until && !(done && done())) Frame();
    }
    // Leaves the flight with Alt+X; in a fight the flight keeps the player
    // (the sighting AI's rule), so it tries again while the flight goes on.
    void Leave() {
        for (int tries = 0; tries < 200 && Flight() != nullptr; ++tries) {
            if (tries % 10 == 0) PressWith(kAlt, kX);
            Frame();
        }
    }
    static std::string Said(const Mission& m, const FlightRecord& r) {
        std::string flags;
        for (int f = 0; f < kResultFlagBound; ++f)
            if (TestResultFlag(g_Career.live, f)) flags += " " + std::to_string(f);
        return m.name + " (battlefield " + Hex(m.battlefield) + ")\n" + testflight::Describe(r) +
               "result flags:" + (flags.empty() ? " none" : flags) + "\n";
    }
    // The scripted pilot's flight: until it has met an enemy or its target
    // and flown on a little, or an end reason ended it, or the run's time.
    FlightRecord FlyWithThePilot(testflight::FlightRecorder& recorder) {
        testflight::ScriptedPilot pilot;
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        uint32_t metAt = 0;
        FlyFor(kPilotSeconds, [&] {
            const FlightRecord& r = recorder.record;
            if (metAt == 0 && r.MetEnemy(kMet)) metAt = r.ticks;
            return metAt != 0 && r.ticks > metAt + kAfterMeeting * kTicksPerSecond && r.endReason == 0;
        });
        recorder.beforeTick = nullptr;
        pilot.Release();
        // Held on a target in range, the guns fire, unless the aircraft is
        // down.
        const FlightRecord& r = recorder.record;
        if (pilot.LongestBurst() > kFirstVolleyTicks && !r.playerDestroyed) {
            EXPECT_GT(r.launches, 0u) << "the guns' key held " << pilot.LongestBurst() << " ticks on end on a target\n"
                                      << testflight::Describe(r);
        }
        return r;
    }
    // After the flight, Enter on every screen until the shell (the
    // campaign goes on) or the mission outcome sheet (the career is over).
    void LeftAlone(const std::vector<Mission>& missions);
    void FlownByThePilot(const std::vector<Mission>& missions);
    void TakesOff(const std::vector<Mission>& missions);
    void OnToTheShell() {
        for (int i = 0; i < 2000 && dynamic_cast<ShellSheet*>(TopSheet) == nullptr &&
                        dynamic_cast<MissionOutcomeSheet*>(TopSheet) == nullptr;
             ++i) {
            if (i % 20 == 19) Press(kEnter);
            RunFrames(1);
        }
    }
};

// No key for a minute: no end reason comes; an aircraft on its field waits
// there and one in the air flies on.
void EveryMissionTest::LeftAlone(const std::vector<Mission>& missions) {
    for (const Mission& m : missions) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Prepare(m);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr);
        Aircraft* p = g_FlightModel.player;
        ASSERT_NE(p, nullptr) << m.name;
        const bool onTheField = p->Movecode() == 4;
        // It settles on its wheels in the first seconds, then stands.
        FlyFor(kSettleSeconds);
        const int32_t x = p->x, z = p->z;
        FlyFor(kAloneSeconds - kSettleSeconds);
        ASSERT_NE(Flight(), nullptr) << Said(m, recorder.record);
        const FlightRecord& r = recorder.record;
        EXPECT_EQ(r.endReason, 0) << Said(m, r);
        EXPECT_FALSE(r.playerDestroyed) << Said(m, r);
        if (onTheField) {
            EXPECT_EQ(r.offGround, 0u) << Said(m, r);
            EXPECT_EQ(g_FlightModel.player->x, x) << Said(m, r);
            EXPECT_EQ(g_FlightModel.player->z, z) << Said(m, r);
        } else {
            EXPECT_GT(r.highest, 10000) << Said(m, r);
        }
        ClearTree();
    }
}

// The scripted pilot: the flight meets an enemy or its target within a
// few minutes, and ends by one of the mission's own end reasons or flies
// on; it never ends in a crash before it has met anyone. Its guns fire
// whenever it holds them on a target, and it gets a target in its sights
// in some of the missions.
void EveryMissionTest::FlownByThePilot(const std::vector<Mission>& missions) {
    int fired = 0;
    for (const Mission& m : missions) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Prepare(m);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr);
        const FlightRecord r = FlyWithThePilot(recorder);
        EXPECT_TRUE(r.MetEnemy(kMet)) << Said(m, r);
        if (r.launches > 0) ++fired;
        if (r.endReason != 0) {
            const bool shotDown = (r.endReason == 6 || r.endReason == 7) && r.MetEnemy(kMet);
            EXPECT_TRUE(kProperEnds.count(r.endReason) != 0 || shotDown) << Said(m, r);
        }
        ClearTree();
    }
    EXPECT_GT(fired, 0) << "the pilot fired in none of the missions";
}

// The start of every mission: an aircraft on its field stands at rest, its
// flight model too, until the scripted pilot opens the throttle; then it
// takes off on the mission's heading past everything on the field and
// climbs out; one in the air flies on. No end reason comes.
void EveryMissionTest::TakesOff(const std::vector<Mission>& missions) {
    for (const Mission& m : missions) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Prepare(m);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr) << m.name;
        Aircraft* p = g_FlightModel.player;
        ASSERT_NE(p, nullptr) << m.name;
        const bool onTheField = p->Movecode() == 4;
        if (onTheField) {
            EXPECT_EQ(p->speed, 0) << m.name;
            EXPECT_EQ(p->indicatedAirspeed, 0) << m.name;
        }
        testflight::ScriptedPilot pilot;
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        FlyFor(onTheField ? kTakeOffSeconds : kAirStartSeconds, [&] {
            const FlightRecord& r = recorder.record;
            return r.endReason != 0 || (r.offGround != 0 && r.highest > kClimbedOut);
        });
        recorder.beforeTick = nullptr;
        pilot.Release();
        const FlightRecord& r = recorder.record;
        EXPECT_EQ(r.endReason, 0) << Said(m, r);
        EXPECT_FALSE(r.playerDestroyed) << Said(m, r);
        if (onTheField) {
            EXPECT_NE(r.offGround, 0u) << Said(m, r);
            EXPECT_GT(r.highest, kClimbedOut) << Said(m, r);
        }
        ClearTree();
    }
}

class EveryQuickMissionTest : public EveryMissionTest {};
class QuickMissionEndTest : public EveryMissionTest, public testing::WithParamInterface<int> {};
class EveryCampaignMissionTest : public EveryMissionTest {
protected:
    // The player in its slot (started by StartInASlot) flown by the scripted
    // pilot as a new player: at full throttle, turned `turnAway` from its
    // way for `away` seconds after lift-off (or the start), then by the
    // route hint alone, at full throttle while it leads to the place, at
    // 80 % while it leads with the flight and at 60 % while it tells it to
    // slow down; for at most 720 s, until `enough` holds. Returns the
    // second the pilot turned to the hint.
    // `eachTick`, if given, looks at the world after each of its ticks;
    // `gently`, the pilot banks as a new player reads the hint's turn.
    int FlyTheHint(testflight::FlightRecorder& recorder, int away, uint16_t turnAway,
                   const std::function<bool(int from)>& enough,
                   const std::function<void(const FlightRecord&)>& eachTick = nullptr, bool gently = false) {
        constexpr int kNearThrottle = flightkey::kThrottle10 + 2 * 7;  // 80 %
        constexpr int kSlowThrottle = flightkey::kThrottle10 + 2 * 5;  // 60 %
        testflight::ScriptedPilot pilot;
        pilot.FollowHintAfterStraight(flightkey::kThrottle100, away, kNearThrottle, turnAway);
        pilot.SlowsDownWhenTold(kSlowThrottle);
        if (gently) pilot.BanksGently();
        recorder.beforeTick = [&pilot, &eachTick](Aircraft* a, const FlightRecord& r) {
            if (eachTick) eachTick(r);
            pilot.Tick(a);
        };
        const FlightRecord& r = recorder.record;
        FlyFor(kTakeOffSeconds * 2, [&] { return r.offGround != 0; });
        const int from = static_cast<int>(r.offGround / kTicksPerSecond) + away;
        FlyFor(kLongestHint, [&] { return enough(from); });
        recorder.beforeTick = nullptr;
        pilot.Release();
        return from;
    }
    static constexpr int kLongestHint = 720;
};
class CampaignFlowTest : public EveryMissionTest {};
// One campaign's missions a case (the game mode), so that the long runs
// over every campaign spread over the test program's shards.
class EachCampaignTest : public EveryCampaignMissionTest, public testing::WithParamInterface<int> {
protected:
    static std::vector<Mission> OfThisCampaign(const std::vector<Mission>& missions) {
        std::vector<Mission> own;
        for (const Mission& m : missions)
            if (m.mode == GetParam()) own.push_back(m);
        EXPECT_FALSE(own.empty()) << "no mission of campaign " << GetParam();
        return own;
    }
};
std::string CampaignName(const testing::TestParamInfo<int>& i) { return "Campaign" + std::to_string(i.param); }
INSTANTIATE_TEST_SUITE_P(EveryCampaignMissionTest, EachCampaignTest, testing::Range(0, kCampaignModes), CampaignName);

TEST_F(EveryQuickMissionTest, LeftAloneForAMinute) { LeftAlone(QuickMissions()); }
TEST_F(EveryQuickMissionTest, FlownByTheScriptedPilot) { FlownByThePilot(QuickMissions()); }
TEST_F(EveryCampaignMissionTest, LeftAloneForAMinute) { LeftAlone(CampaignMissions()); }
TEST_F(EveryCampaignMissionTest, FlownByTheScriptedPilot) { FlownByThePilot(CampaignMissions()); }
TEST_P(EachCampaignTest, EveryEntryStartsAndTakesOff) { TakesOff(OfThisCampaign(EveryCampaignEntry())); }

// A quick mission of each kind, from either side (each half of the list),
// flown by the scripted pilot until it ends: the pilot fights what it meets, does the
// mission's work, and once the route leads home follows it there, where
// the flight ends by the mission's own end (or a landing), within twenty-five
// minutes of its clock. The pilot is not shot down or crashed on the way.
TEST_P(QuickMissionEndTest, FlownHomeByTheScriptedPilot) {
    const Mission m = QuickMissions()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(m.name);
    testflight::FlightRecorder recorder;
    Prepare(m);
    Start(NewFlightSheet);
    ASSERT_NE(Flight(), nullptr);
    testflight::ScriptedPilot pilot;
    recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
    FlyFor(kMissionMinutes * 60, [&] { return recorder.record.endReason != 0; });
    recorder.beforeTick = nullptr;
    pilot.Release();
    const FlightRecord& r = recorder.record;
    EXPECT_NE(kHomeEnds.count(r.endReason), 0u) << Said(m, r);
    EXPECT_FALSE(r.playerDestroyed) << Said(m, r);
    ClearTree();
}
INSTANTIATE_TEST_SUITE_P(EachKind, QuickMissionEndTest, testing::Range(0, kQuickMissionKinds),
                         [](const testing::TestParamInfo<int>& i) { return std::string(kKindNames[i.param]); });
INSTANTIATE_TEST_SUITE_P(EachGermanKind, QuickMissionEndTest,
                         testing::Range(kQuickMissionKinds, kQuickMissionsOffered),
                         [](const testing::TestParamInfo<int>& i) {
                             return std::string(kKindNames[i.param - kQuickMissionKinds]);
                         });

// Each campaign's first three missions in turn, as a new career flies
// them: the flight (the scripted pilot until it has met the enemy, then
// Alt+X), the combat report, the campaign flow and the screens after it,
// back to the shell; the career goes on and the campaign counter with it.
TEST_F(CampaignFlowTest, EachCampaignGoesOnForThreeMissions) {
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        SCOPED_TRACE(testing::Message() << "campaign " << mode);
        g_GameMode = static_cast<uint8_t>(mode);
        NewCareer();
        for (int n = 0; n < 3; ++n) {
            const int16_t counter = g_Career.live.CampaignCounter();
            const Mission m{"campaign " + std::to_string(mode) + " mission " + std::to_string(n + 1), mode, 0, counter,
                            g_Career.live.MissionVariant(), g_Career.live.CurrentMission()->battlefield};
            SCOPED_TRACE(m.name);
            testflight::FlightRecorder recorder;
            PrepareMission();
            Start(NewFlightSheet);
            ASSERT_NE(Flight(), nullptr) << m.name;
            const FlightRecord r = FlyWithThePilot(recorder);
            EXPECT_TRUE(r.MetEnemy(kMet)) << Said(m, r);
            if (Flight() != nullptr && r.endReason == 0) Leave();
            ASSERT_EQ(Flight(), nullptr) << Said(m, r);
            OnToTheShell();
            // The lone sector is won by its event target: brought down on
            // the third mission's strafe, the career ends in its outcome.
            if (TestResultFlag(g_Career.live, ResultFlag::EventTargetsMet)) {
                EXPECT_EQ(n, 2) << Said(m, r);
                EXPECT_NE(dynamic_cast<MissionOutcomeSheet*>(TopSheet), nullptr) << Said(m, r);
                ClearTree();
                break;
            }
            ASSERT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr)
                << "not back in the shell (" << (TopSheet != nullptr ? typeid(*TopSheet).name() : "no sheet") << ") after "
                << Said(m, r);
            EXPECT_FALSE(TestResultFlag(g_Career.live, ResultFlag::CareerOver)) << Said(m, r);
            EXPECT_EQ(g_Career.live.CampaignCounter(), counter + 1) << Said(m, r);
            ClearTree();
        }
    }
}

// The player's aircraft brought down, by a part shot away (its tail) or
// rammed whole, in each campaign's first mission and a quick mission: the
// end reason is a crash's at once, the flight runs on its 500 ticks and
// ends, in a campaign graded as the pilot's death.
void LoseTheTail(Aircraft* p) {
    g_TransientManager.SetPartDamage(p, g_MovementLists.currentGrid, acpart::PartOfIndex(4), acpart::kDestroyed);
}
void Rammed(Aircraft* p) {
    g_TransientManager.DestroyItem(p, g_MovementLists.currentGrid, TransientManager::kWholeItem, nullptr, true);
}

std::vector<Mission> FirstMissions() {
    std::vector<Mission> all = {QuickMissions()[1]};
    for (int mode = 0; mode < kCampaignModes; ++mode)
        all.push_back({"campaign " + std::to_string(mode) + " first mission", mode, 0, 0, 0,
                       CampaignMission(mode, 0, 0).battlefield});
    return all;
}

TEST_F(EveryCampaignMissionTest, APlayerBroughtDownEndsTheFlightBroughtDown) {
    const struct {
        const char* name;
        void (*down)(Aircraft*);
    } ways[] = {{"its tail shot away", LoseTheTail}, {"rammed", Rammed}};
    for (const Mission& m : FirstMissions()) {
        for (const auto& way : ways) {
            SCOPED_TRACE(m.name + ", " + way.name);
            testflight::FlightRecorder recorder;
            Prepare(m);
            Start(NewFlightSheet);
            ASSERT_NE(Flight(), nullptr);
            FlyFor(kAirStartSeconds);
            Aircraft* p = g_FlightModel.player;
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(GetGlobal(kGlobalFlightEndReason), 0) << Said(m, recorder.record);
            way.down(p);
            FlyFor(1);
            EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), kEndCrashed) << Said(m, recorder.record);
            // 500 ticks on, then the report: well within half a minute.
            FlyFor(30);
            EXPECT_EQ(Flight(), nullptr) << Said(m, recorder.record);
            EXPECT_EQ(recorder.record.endReason, kEndCrashed) << Said(m, recorder.record);
            if (m.mode != kQuickMissionMode) {
                EXPECT_TRUE(TestResultFlag(g_Career.live, ResultFlag::PlayerKilled)) << Said(m, recorder.record);
            }
            ClearTree();
        }
    }
}

// Every leader that flies its own route (no station kept), watched each
// world tick: how far it has turned, one way less the other, while within
// 2 km of its route point across the ground without reaching it (the
// point's radius, height included). A turn round and more there is a
// leader circling a point it cannot make, and its flight with it (and the
// player's place). The point reached, another point, or the leader
// farther off, start the count anew; so does the wait of the player's
// group leader for the player (far behind, or above its place over the
// landing point: its own circling, by intent).
class CirclingWatch {
public:
    static constexpr int32_t kNear = 200000;          // 2 km
    static constexpr int64_t kRound = 65536 + 8192;   // 405 degrees
    static constexpr int32_t kHeldAbove = 10000;      // 100 m: a player this far above its place is waited for

    void Look(uint32_t ticks) {
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            if (m->TypeCode() != item_type::kAircraft) continue;
            auto* a = static_cast<Aircraft*>(m);
            Track& t = tracks_[a];
            const int16_t turn = static_cast<int16_t>(a->heading - t.heading);
            t.heading = a->heading;
            RouteTarget at;
            const bool waits = LeadsPlayer(a) && (g_BattleField.playerWaitedFor || OverHomeForPlayer(a));
            if (a == g_FlightModel.player || a->Destroyed() || a->Movecode() != movecode::kRoute ||
                a->leader != nullptr || a->formationLeader != nullptr || a->waypoint == nullptr || waits ||
                !RoutePointTarget(a, a->waypoint, &at)) {
                t.point = nullptr;
                continue;
            }
            const int32_t range = Maths::RangeHeadingPitch(at.x - a->x, at.y - a->y, at.z - a->z).range;
            const int32_t flat = Maths::RangeHeadingPitch(at.x - a->x, 0, at.z - a->z).range;
            const int32_t reach = at.rangeValue != 0 ? at.rangeValue : a->horizontalSpeed;
            if (range < reach || flat > kNear) {
                t.point = nullptr;
                continue;
            }
            if (t.point != a->waypoint) t = Track{a->waypoint, 0, a->heading, ticks, flat};
            t.turned += turn;
            t.nearest = std::min(t.nearest, flat);
            if (std::abs(t.turned) > kRound && !t.told) {
                t.told = true;
                char line[200];
                std::snprintf(line, sizeof line,
                              " aircraft %X round route point %X (action %d, reach %d m) from %u s to %u s,"
                              " %d-%d m from it across the ground, %d m above it;",
                              a->Uid(), a->waypoint->Uid(), a->waypoint->action, reach / 100,
                              t.since / testflight::kTicksPerSecond, ticks / testflight::kTicksPerSecond,
                              t.nearest / 100, flat / 100, (a->y - at.y) / 100);
                found += line;
            }
        }
    }
    std::string found;

private:
    // The group leader of the player's squadron, or the leader of its
    // element: one that waits for the player.
    static bool LeadsPlayer(const Aircraft* a) {
        const Aircraft* p = g_FlightModel.player;
        if (p == nullptr) return false;
        if (a == p->leader || a == p->formationLeader) return true;
        const auto* l = p->leader != nullptr && p->leader->TypeCode() == item_type::kAircraft
                            ? static_cast<const Aircraft*>(p->leader)
                            : nullptr;
        return l != nullptr && a == l->formationLeader;
    }
    static bool OverHomeForPlayer(const Aircraft* a) {
        const Aircraft* p = g_FlightModel.player;
        const Waypoint* w = a->waypoint;
        return w != nullptr && (w->action == wpaction::kLand || w->action == wpaction::kEndOfRoute) &&
               p->y - FormationSlot(p).y > kHeldAbove;
    }
    struct Track {
        const Waypoint* point = nullptr;
        int64_t turned = 0;
        uint16_t heading = 0;
        uint32_t since = 0;
        int32_t nearest = 0;
        bool told = false;
    };
    std::map<const Aircraft*, Track> tracks_;
};

// Each campaign battlefield's mission flown by the scripted pilot for ten
// minutes (or until the flight ends): no leader circles a route point it
// cannot make. The pilot keeps 150 m above its place in its flight, which
// holds its height for it meanwhile: over its attack point it circled
// 500 m above it for good.
TEST_P(EachCampaignTest, NoLeaderCirclesARoutePoint) {
    constexpr int kSeconds = 600;
    for (const Mission& m : OfThisCampaign(CampaignMissions())) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Prepare(m);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr);
        CirclingWatch watch;
        testflight::ScriptedPilot pilot;
        recorder.beforeTick = [&](Aircraft* a, const FlightRecord& r) {
            pilot.Tick(a);
            watch.Look(r.ticks);
        };
        FlyFor(kSeconds);
        recorder.beforeTick = nullptr;
        pilot.Release();
        EXPECT_EQ(watch.found, "") << Said(m, recorder.record);
        ClearTree();
    }
}

// A friendly flight on the squadron's way (the first campaign's ground
// attack) shares the player's route: its arrival at the player's points
// fires nothing while the player is elsewhere (the end over home is the
// player's own), and fires them with the player there.
TEST_F(EveryCampaignMissionTest, AnotherFlightOnThePlayersRouteArrivesOnlyForItself) {
    const Mission m{"campaign 0 step 1 choice 1", 0, 0, 1, 1, CampaignMission(0, 1, 1).battlefield};
    Prepare(m);
    Start(NewFlightSheet);
    ASSERT_NE(Flight(), nullptr);
    Aircraft* p = g_FlightModel.player;
    ASSERT_NE(p, nullptr);
    Aircraft* other = nullptr;
    for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr && other == nullptr; i = i->mobileLink) {
        auto* a = static_cast<Aircraft*>(i);
        if (a != p && a->Side() == p->Side() && !InPlayerSquadron(a) && OnPlayerRoute(p, a->waypoint)) other = a;
    }
    ASSERT_NE(other, nullptr) << "no other flight on the player's route";
    Waypoint* point = other->waypoint;
    int32_t x, y, z;
    WaypointPosition(point, &x, &y, &z);
    p->x = x + 2000000, p->y = y, p->z = z;  // 20 km off
    EXPECT_FALSE(FiresRouteTriggers(other, point));
    p->x = x;
    EXPECT_TRUE(FiresRouteTriggers(other, point));
    ClearTree();
}

// Time acceleration refused tells why: with the aircraft damaged the map
// does not open and the message row says so.
TEST_F(EveryCampaignMissionTest, RefusedTimeAccelerationSaysWhy) {
    constexpr uint16_t kTab = 0x0F;
    constexpr uint16_t kDamagedText = 0x2A8F;
    Prepare(QuickMissions()[1]);
    Start(NewFlightSheet);
    ASSERT_NE(Flight(), nullptr);
    FlyFor(kAirStartSeconds);
    Aircraft* p = g_FlightModel.player;
    ASSERT_NE(p, nullptr);
    g_TransientManager.SetPartDamage(p, g_MovementLists.currentGrid, acpart::PartOfIndex(1), 1);
    Press(kTab);
    FlyFor(1);
    ASSERT_NE(Flight(), nullptr);
    EXPECT_EQ(Flight()->currentChild, nullptr) << "the map opened";
    EXPECT_EQ(g_BattleField.messages[0].text, kDamagedText);
    ClearTree();
}

// Time acceleration on the way home stops short of the end over home and
// says so: the flight goes on (its end comes with the arrival over home),
// the player flies the last of the way by hand. Refused without a route
// point, it says so too.
TEST_F(EveryCampaignMissionTest, TimeAccelerationHandsBackBeforeHome) {
    constexpr uint16_t kTab = 0x0F;
    constexpr uint16_t kHomeNearText = 0x2A0E, kNoRouteText = 0x040D;
    constexpr int32_t kLeastLeft = 100000;   // 1 km beyond the home point's reach at least
    Prepare(QuickMissions()[0]);
    Start(NewFlightSheet);
    ASSERT_NE(Flight(), nullptr);
    Aircraft* p = g_FlightModel.player;
    ASSERT_NE(p, nullptr);
    // Straight on home: every aircraft of the player's route on its last point.
    FlyFor(kAirStartSeconds);
    Waypoint* last = FlightRoutePoint(p);
    while (last != nullptr && last->next != nullptr) last = last->next;
    ASSERT_NE(last, nullptr);
    for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink)
        if (static_cast<Aircraft*>(i) == p || InPlayerSquadron(static_cast<Aircraft*>(i))) i->waypoint = last;
    Press(kTab);
    for (int i = 0; i < 400 && Flight() != nullptr && (Flight()->currentChild == nullptr || Flight()->acceleratedMap); ++i)
        Frame();
    ASSERT_NE(Flight(), nullptr);
    EXPECT_FALSE(Flight()->acceleratedMap) << "the map did not close";
    EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 0) << "the flight ended under the map";
    EXPECT_EQ(g_BattleField.messages[0].text, kHomeNearText);
    RouteTarget t;
    ASSERT_TRUE(RoutePointTarget(p, last, &t));
    const int32_t range = Maths::RangeHeadingPitch(t.x - p->x, t.y - p->y, t.z - p->z).range;
    EXPECT_GT(range, t.rangeValue + kLeastLeft) << "handed back too near home";
    // No route point at all: refused, and told.
    p->waypoint = nullptr;
    for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink) i->waypoint = nullptr;
    Press(kTab);
    FlyFor(1);
    ASSERT_NE(Flight(), nullptr);
    EXPECT_FALSE(Flight()->acceleratedMap) << "the map opened";
    // (Its mates, left without a route on the landing, may crash meanwhile:
    // the row tells that too, above the refusal.)
    EXPECT_TRUE(std::any_of(std::begin(g_BattleField.messages), std::end(g_BattleField.messages),
                            [](const MessageSlot& m) { return m.messageClass != 0 && m.text == kNoRouteText; }));
    EXPECT_NE(std::string(g_TextManager->GetString(kNoRouteText)).find("No time acceleration"), std::string::npos);
    ClearTree();
}

// Handed back from time acceleration in a steep banked dive (a fight came
// near while the computer flew), the aircraft comes back wings level, its
// nose no lower than a shallow descent.
TEST_F(EveryCampaignMissionTest, TimeAccelerationHandsBackLevel) {
    constexpr uint16_t kTab = 0x0F;
    constexpr int16_t kSteepDive = -8000, kSteepBank = 12000;
    constexpr int16_t kShallowest = -400, kLevelWings = 400;
    Prepare(QuickMissions()[1]);
    Start(NewFlightSheet);
    ASSERT_NE(Flight(), nullptr);
    FlyFor(kAirStartSeconds);
    Aircraft* p = g_FlightModel.player;
    ASSERT_NE(p, nullptr);
    Press(kTab);
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_NE(Flight(), nullptr);
    ASSERT_TRUE(Flight()->acceleratedMap) << "the map did not open";
    p->pitch = static_cast<uint16_t>(kSteepDive);
    p->flightPathPitch = p->pitch;
    p->roll = static_cast<uint16_t>(kSteepBank);
    g_FrameTimer.SetAccelerate(0);
    g_FlightModel.SetMode(FlightModel::kManual);
    for (int i = 0; i < 50 && Flight()->acceleratedMap; ++i) Frame();
    ASSERT_FALSE(Flight()->acceleratedMap) << "the map did not close";
    EXPECT_GE(static_cast<int16_t>(p->pitch), kShallowest);
    EXPECT_LE(std::abs(int32_t{static_cast<int16_t>(p->roll)}), kLevelWings);
    ClearTree();
}

// Each campaign's first mission, the player in a slot of its squadron,
// in the air beside its leader or standing on its field: a player who
// flies the steering hint at cruise throttle (70 %, from the field too),
// and with the formation where no hint stands, closes on its place and
// keeps it. In the air it is within the hint's margin of its place for the
// first minute (no hint turns it round); from either start, in six minutes,
// it never strays beyond a few kilometres, is farther than the margin never
// more than three minutes on end (a turn of the flight, its climb-out, or
// the wingman it keeps station on coming back to its own place, can leave
// it behind a while), and is within it more than half the time. Distances are to
// the place itself, height included. A fight aside: once the player is in
// one (an enemy came near and the hint leads to it), its place is the
// fight's to keep or lose, and the run is judged up to there (at least its
// first two minutes).
TEST_F(EveryCampaignMissionTest, APlayerFlyingTheHintAtCruiseKeepsItsPlace) {
    constexpr int kCruiseThrottle = flightkey::kThrottle10 + 2 * 6;  // 70 %
    constexpr int kRunSeconds = 360, kLongestAway = 180, kFirstMinute = 60;
    constexpr int32_t kStrayed = 250000;  // 2.5 km
    int air = 0, ground = 0;
    for (const Mission& m : FirstMissions()) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        const bool onTheField = p->Movecode() == movecode::kTakeOff;
        ++(onTheField ? ground : air);
        testflight::ScriptedPilot pilot;
        pilot.FollowHint(kCruiseThrottle);
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        int away = 0, longestAway = 0, farthest = 0, range = 0, firstMinute = 0, within = 0, flown = 0;
        std::string track, fight;
        for (int t = 1; t <= kRunSeconds && Flight() != nullptr; ++t) {
            FlyFor(1);
            if (InAFight(p)) {
                fight = "in a fight from " + std::to_string(t) + " s, " + std::to_string(RangeToPlace(p) / 100) +
                        " m from its place\n";
                break;
            }
            range = RangeToPlace(p);
            farthest = std::max(farthest, range);
            if (t <= kFirstMinute) firstMinute = farthest;
            away = range > kHintMargin ? away + 1 : 0;
            within += range <= kHintMargin ? 1 : 0;
            ++flown;
            longestAway = std::max(longestAway, away);
            if (t % 30 == 0) track += " " + std::to_string(t) + " s: " + std::to_string(range / 100) + " m;";
        }
        recorder.beforeTick = nullptr;
        pilot.Release();
        ASSERT_NE(Flight(), nullptr) << Said(m, recorder.record);
        const std::string said = "from its place:" + track + "\n" + fight + Said(m, recorder.record);
        if (!onTheField) {
            EXPECT_LE(firstMinute, kHintMargin) << "in the first minute " << firstMinute / 100 << " m\n" << said;
        }
        // No first mission meets an enemy so soon that little is judged.
        EXPECT_GE(flown, 2 * kFirstMinute) << said;
        EXPECT_LE(farthest, kStrayed) << said;
        EXPECT_LE(longestAway, kLongestAway) << said;
        EXPECT_GT(within * 2, flown) << "within the margin " << within << " s of " << flown << "\n" << said;
        // The route points the row reported, its flight reaching them with
        // the player at its place, are in the record, from the field too
        // (where the player's own point stands still).
        const auto& told = recorder.record.told;
        const bool reported = std::any_of(told.begin(), told.end(), [](const FlightRecord::Told& t) {
            return t.messageClass == 2;
        });
        EXPECT_TRUE(!reported || !recorder.record.reached.empty()) << "reported on the row, not recorded\n" << said;
        ClearTree();
    }
    EXPECT_GE(air, 2) << "fewer first missions start in the air than the campaigns hold";
    EXPECT_GE(ground, 2) << "fewer first missions start on the field than the campaigns hold";
}

// Each campaign's first mission, the player in a slot of its squadron,
// faster than its flight climbs: in the air at its starting full throttle,
// hands off; on the field at full throttle taking off and climbing out as
// the scripted pilot does. Its flight keeps up with it, climbing less
// steeply: for the first 50 s its place stays within the hint's margin, so
// no hint turns the player round to a place it has flown past.
TEST_F(EveryCampaignMissionTest, AFlightKeepsUpWithAPlayerAheadOfIt) {
    constexpr int kSeconds = 50;
    constexpr int kFullThrottle = flightkey::kThrottle100;
    int flown = 0;
    for (const Mission& m : FirstMissions()) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        ++flown;
        testflight::ScriptedPilot pilot;
        const bool onTheField = p->Movecode() == movecode::kTakeOff;
        if (onTheField) {
            pilot.FollowHint(kFullThrottle);
            recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        }
        int32_t farthest = 0;
        std::string track;
        for (int t = 1; t <= kSeconds && Flight() != nullptr; ++t) {
            FlyFor(1);
            const int32_t range = RangeToPlace(p);
            farthest = std::max(farthest, range);
            if (t % 10 == 0) track += " " + std::to_string(t) + " s: " + std::to_string(range / 100) + " m;";
        }
        recorder.beforeTick = nullptr;
        pilot.Release();
        ASSERT_NE(Flight(), nullptr) << Said(m, recorder.record);
        EXPECT_LE(farthest, kHintMargin) << "from its place:" << track << "\n" << Said(m, recorder.record);
        ClearTree();
    }
    EXPECT_GE(flown, 4) << "fewer first missions put the player in a slot than the campaigns hold";
}

// Each mission with each of the turns away it is flown with.
std::vector<std::pair<Mission, uint16_t>> FlownEachWay(
    const std::vector<std::pair<Mission, std::vector<uint16_t>>>& missions) {
    std::vector<std::pair<Mission, uint16_t>> each;
    for (const auto& [m, turnsAway] : missions)
        for (const uint16_t turnAway : turnsAway) each.emplace_back(m, turnAway);
    return each;
}

// Each first mission (quick 1 and each campaign's), the player in a slot
// of its squadron, flown as a new player who loses the flight: turned away
// from its way (135 degrees to the right) for a minute after lift-off (or
// the start) at full throttle, then by the route hint alone, at full
// throttle while it leads to the place, at 80 % while it leads with the
// flight and at 60 % while it tells it to slow down. Its flight waits for it: within three minutes of turning to the
// hint the player is within the hint's margin of its place (500 m, height
// included). Then it keeps its place through the route's next two turns
// (a route point after which the flight turns 45 degrees or more): from
// 10 s before each to a minute after, within the margin but for 10 s, never
// beyond 800 m, and within it four fifths of the time from the join to the
// second turn's end. So are the escorts of our two-seaters (the second and
// fourth campaigns') and the first campaign's bomber escort, each turned
// away 90 and 135 degrees: their fights come when the enemy meets the
// escorted aircraft, which does not wait, while the flight's wait for its
// player, coming back from one side or the other, sets when the flight
// turns. Their routes turn twice on the way out, before the enemy is met:
// on to and off the stretch of the enemy's lines the two-seater
// photographs (the lone sector's first along our side, its aerodrome
// close to the front), and west along our lines as the squadron climbs to
// meet the bombers. So are the ground attacks of the second, third and
// fourth campaigns (the road strafes and the balloon attack), whose routes
// turn twice before the flight is led to its target, on their way round to
// the enemy's side of it.
// (tools/fly --table flies each campaign's first three missions and its
// ground attacks so until their ends.)
TEST_F(EveryCampaignMissionTest, APlayerWhoTurnsAwayRejoinsAndKeepsItsPlaceThroughTheTurns) {
    constexpr int kAwaySeconds = 60, kJoinSeconds = 180, kLongest = kLongestHint, kTurns = 2, kTurnSlack = 10;
    constexpr uint16_t kTurnAway = 0x6000;                          // 135 degrees
    const std::vector<uint16_t> kEitherWay = {0x4000, kTurnAway};  // 90 and 135 degrees
    constexpr int32_t kKept = 80000;                                // 800 m
    std::vector<std::pair<Mission, std::vector<uint16_t>>> missions;
    for (const Mission& m : FirstMissions()) missions.push_back({m, {kTurnAway}});
    missions.push_back({{"campaign 0 step 1, the bomber escort", 0, 0, 1, 0, CampaignMission(0, 1, 0).battlefield},
                        kEitherWay});
    missions.push_back({{"campaign 2 step 1, the escort", 2, 0, 1, 0, CampaignMission(2, 1, 0).battlefield}, kEitherWay});
    missions.push_back({{"campaign 3 step 1, the escort", 3, 0, 1, 0, CampaignMission(3, 1, 0).battlefield}, kEitherWay});
    missions.push_back(
        {{"campaign 2 step 5, the road strafe", 2, 0, 5, 0, CampaignMission(2, 5, 0).battlefield}, {kTurnAway}});
    missions.push_back(
        {{"campaign 1 step 2, the balloon attack", 1, 0, 2, 0, CampaignMission(1, 2, 0).battlefield}, {kTurnAway}});
    missions.push_back(
        {{"campaign 3 step 2, the road strafe", 3, 0, 2, 0, CampaignMission(3, 2, 0).battlefield}, {kTurnAway}});
    int flown = 0;
    for (const auto& [m, turnAway] : FlownEachWay(missions)) {
        SCOPED_TRACE(m.name + ", turned away " + std::to_string(turnAway * 360 / 65536) + " degrees");
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        ++flown;
        // The quick mission's route turns once in the time.
        const int turns = m.mode < kCampaignModes ? kTurns : 1;
        const FlightRecord& r = recorder.record;
        size_t looked = 0;
        bool done = false;
        const int from = FlyTheHint(recorder, kAwaySeconds, turnAway, [&](int onTheHint) {
            if (r.placeRange.size() == looked) return done;
            looked = r.placeRange.size();
            const testflight::Rejoin j = testflight::RejoinOf(r, onTheHint, kLongest, kHintMargin);
            if (j.joinedAfter < 0) return done = static_cast<int>(looked) > onTheHint + kJoinSeconds;
            const testflight::RouteTurns t =
                testflight::RouteTurnsOf(r, onTheHint + j.joinedAfter, kHintMargin, kKept, kTurnSlack);
            return done = r.endReason != 0 || (t.turns >= turns && static_cast<int>(looked) > t.lastEnds);
        });
        const testflight::Rejoin j = testflight::RejoinOf(r, from, kLongest, kHintMargin);
        const std::string said = "from its place:" + testflight::PlaceTrack(r, 0, 10) + "\n" + Said(m, r);
        // No end but the flight's own over home.
        EXPECT_TRUE(r.endReason == 0 || r.endReason == kEndHome) << said;
        EXPECT_GE(j.joinedAfter, 0) << "not back at its place in " << kJoinSeconds << " s\n" << said;
        EXPECT_LE(j.joinedAfter, kJoinSeconds) << said;
        const testflight::RouteTurns t =
            testflight::RouteTurnsOf(r, from + std::max(j.joinedAfter, 0), kHintMargin, kKept, kTurnSlack);
        EXPECT_GE(t.turns, turns) << "the route turned " << t.turns << " times in " << kLongest << " s:" << t.said << "\n"
                                  << said;
        if (j.joinedAfter >= 0 && t.turns >= turns) {
            for (int turn = 0; turn < turns; ++turn)
                EXPECT_TRUE(t.each[turn]) << "turn " << turn + 1 << ":" << t.said << "\n" << said;
            const testflight::Rejoin kept = testflight::RejoinOf(r, from, t.lastEnds - from - j.joinedAfter, kHintMargin);
            EXPECT_GE(kept.within * 5, kept.flown * 4)
                << "within the margin " << kept.within << " s of " << kept.flown << "\n" << said;
            // Once back, the hint does not turn between the place and the
            // flight back and forth.
            EXPECT_LE(testflight::PlaceHintChanges(r, from + j.joinedAfter), turns) << said;
        }
        ClearTree();
    }
    EXPECT_GE(flown, 4) << "fewer first missions put the player in a slot than the campaigns hold";
}

// The second and third campaigns' first missions (patrols whose routes
// reverse at each end of their beat), the player in its slot flying the
// hint from lift-off and banking as a new player reads the hint's turn on
// the row (four fifths of a degree of bank for a degree of turn, 35
// degrees at most): through each of its flight's first two reversals (a
// turn of 150 degrees or more at a route point) it stays within 500 ft of
// its place across the ground, from 10 s before the turn to a minute
// after. (Led along the flight's heading alone, it turned 25-32 degrees
// behind its flight all the way round and swung 600-900 ft wide of its
// place at each reversal; by the keys, 850-1,050 ft.)
TEST_F(EveryCampaignMissionTest, APlayerReadingTheHintKeepsItsPlaceThroughItsFlightsReversals) {
    constexpr int kReversals = 2, kBefore = 10, kAfter = 60, kTurnSlack = 10;
    constexpr int32_t kKept = 80000;       // 800 m
    constexpr int32_t kReversal = 27307;   // 150 degrees
    constexpr int32_t kBeside = 15240;     // 500 ft
    for (const int mode : {1, 2}) {
        const Mission m{"campaign " + std::to_string(mode) + " first mission", mode, 0, 0, 0,
                        CampaignMission(mode, 0, 0).battlefield};
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        ASSERT_NE(p, nullptr);
        const FlightRecord& r = recorder.record;
        std::vector<int32_t> flat;   // each second, from its place across the ground
        auto reversals = [](const testflight::RouteTurns& t) {
            std::vector<int> at;
            for (size_t i = 0; i < t.turned.size(); ++i)
                if (t.turned[i] >= kReversal) at.push_back(t.at[i]);
            return at;
        };
        const int from = FlyTheHint(
            recorder, 0, 0,
            [&](int onTheHint) {
                const std::vector<int> at =
                    reversals(testflight::RouteTurnsOf(r, onTheHint, kHintMargin, kKept, kTurnSlack));
                return r.endReason != 0 ||
                       (at.size() >= kReversals && static_cast<int>(flat.size()) > at[kReversals - 1] + kAfter);
            },
            [&](const FlightRecord& rec) {
                if (flat.size() >= rec.placeRange.size()) return;
                const SlotPoint slot = FormationSlot(p);
                flat.push_back(Maths::RangeHeadingPitch(slot.x - p->x, 0, slot.z - p->z).range);
            },
            true);
        const testflight::RouteTurns t = testflight::RouteTurnsOf(r, from, kHintMargin, kKept, kTurnSlack);
        const std::vector<int> at = reversals(t);
        ASSERT_GE(at.size(), static_cast<size_t>(kReversals)) << "turns:" << t.said;
        for (int i = 0; i < kReversals; ++i) {
            int32_t farthest = 0;
            std::string track;
            for (int s = at[i] - kBefore; s < std::min<int>(flat.size(), at[i] + kAfter); ++s) {
                farthest = std::max(farthest, flat[s]);
                if (s % 5 == 0) track += " " + std::to_string(s) + " s: " + std::to_string(flat[s] / 100) + " m;";
            }
            EXPECT_LE(farthest, kBeside) << "reversal at " << at[i] << " s, from its place across the ground:" << track;
        }
        ClearTree();
    }
}

// Each campaign battlefield's mission, the player in a slot of its
// squadron turned away from its way for a minute and then flying the hint
// (as in the rejoin above) for three minutes more: its flight's wait for
// it, once begun or ended, holds for at least 5 s, the wait's own reasons
// aside (the player within 1,000 ft of its place, or out of its slot).
// Switched on and off about once a second with the player 500-1,500 m off,
// the waiting leader S-turned at 28 degrees of bank, and the place and the
// hint swung with it.
TEST_F(EveryCampaignMissionTest, AFlightsWaitForItsPlayerDoesNotSwitchToAndFro) {
    constexpr int kAwaySeconds = 60, kAfterSeconds = 180;
    constexpr uint16_t kTurnAway = 0x6000;                          // 135 degrees
    constexpr uint32_t kHeld = 5 * testflight::kTicksPerSecond;
    constexpr int32_t kEnded = 30480;                               // 1,000 ft
    int flown = 0;
    for (const Mission& m : CampaignMissions()) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        ++flown;
        const FlightRecord& r = recorder.record;
        bool waited = false, endedOwn = true;
        uint32_t since = 0;
        int switches = 0;
        std::string said;
        FlyTheHint(
            recorder, kAwaySeconds, kTurnAway,
            [&](int from) { return r.endReason != 0 || static_cast<int>(r.placeRange.size()) > from + kAfterSeconds; },
            [&](const FlightRecord& rec) {
                const bool waits = g_BattleField.playerWaitedFor;
                if (waits == waited) return;
                const bool ownReason = waited && (!KeepsSlot(p) || InAFight(p) || RangeToPlace(p) <= kEnded);
                if (rec.ticks - since < kHeld && !ownReason && !endedOwn) {
                    ++switches;
                    if (switches <= 6) {
                        char line[160];
                        std::snprintf(line, sizeof line, " %s at %s after %s, %d m from its place;",
                                      waits ? "on" : "off", testflight::Seconds(rec.ticks).c_str(),
                                      testflight::Seconds(rec.ticks - since).c_str(), RangeToPlace(p) / 100);
                        said += line;
                    }
                }
                waited = waits, since = rec.ticks, endedOwn = ownReason;
            });
        EXPECT_EQ(switches, 0) << "the wait switched within 5 s:" << said << "\nfrom its place:"
                               << testflight::PlaceTrack(r, 0, 10) << "\n" << Said(m, r);
        ClearTree();
    }
    EXPECT_GE(flown, 8) << "fewer campaign missions put the player in a slot than the campaigns hold";
}

// Each first mission, the player in a slot of its squadron flying the hint
// from the start (full throttle to its place, 80 % with the flight, 60 %
// while told to slow down) through its route's next two turns (the quick
// mission's one): while the player keeps its place, the hint with the
// flight never swings more than 30 degrees and back within 10 s, and
// through each turn it comes round on to the flight's new way no later
// than 5 s after the flight does. It leads along the heading of the
// aircraft the place is kept by, so this holds that aircraft's station
// keeping to it too: where that one is a wingman leading the player's
// element, it turns in to its station at the climb-out's end and keeps it
// at the route's turns without swinging out and back, and a turn at an
// enemy, by it or by its own leader, dropped a moment later, swings the
// hint neither there nor on the way back; nor does that aircraft's
// keeping clear of the player as it comes up close in a turn.
TEST_F(EveryCampaignMissionTest, WithTheFlightTheHintTurnsAsTheFlightTurnsWithoutSwinging) {
    constexpr int kTurns = 2, kTurnSlack = 10, kAfter = 60, kLate = 5, kSteady = 10;
    constexpr int32_t kKept = 80000;                                // 800 m
    constexpr int32_t kHeld = 910;                                  // 5 degrees
    constexpr int32_t kSwing = 5461;                                // 30 degrees
    constexpr int32_t kOnTheWay = 3641;                             // 20 degrees
    int flown = 0;
    for (const Mission& m : FirstMissions()) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        ++flown;
        const int turns = m.mode < kCampaignModes ? kTurns : 1;
        const FlightRecord& r = recorder.record;
        const int from = FlyTheHint(recorder, 0, 0, [&](int onTheHint) {
            const testflight::RouteTurns t = testflight::RouteTurnsOf(r, onTheHint, kHintMargin, kKept, kTurnSlack);
            return r.endReason != 0 || (t.turns >= turns && static_cast<int>(r.placeRange.size()) > t.lastEnds);
        });
        const testflight::RouteTurns t = testflight::RouteTurnsOf(r, from, kHintMargin, kKept, kTurnSlack);
        const std::string said = "from its place:" + testflight::PlaceTrack(r, 0, 10) + "\nturns:" + t.said + "\n" + Said(m, r);
        ASSERT_GE(t.turns, turns) << said;
        EXPECT_EQ(testflight::HintSwings(r, from, kHintMargin, kSwing), "") << said;
        const int seconds = static_cast<int>(r.hintHeading.size());
        for (int turn = 0; turn < turns; ++turn) {
            const int s = t.at[turn];
            // The flight's new way: its heading once it holds it within
            // 5 degrees for 10 s, within a minute of the turn (else where
            // it flies a minute on). What it does after that (a turn at an
            // enemy, a wait) is no part of this turn.
            const int end = std::min(seconds, s + kAfter);
            uint16_t way = r.flightHeading[end - 1];
            for (int u = s; u + kSteady <= end; ++u) {
                bool steady = true;
                for (int v = u; v < u + kSteady && steady; ++v)
                    steady = std::abs(static_cast<int16_t>(r.flightHeading[v] - r.flightHeading[u])) <= kHeld;
                if (!steady) continue;
                way = r.flightHeading[u];
                break;
            }
            auto onTheWay = [&](uint16_t heading) { return std::abs(static_cast<int16_t>(heading - way)) < kOnTheWay; };
            int flight = s, hint = s;
            while (flight < seconds && !onTheWay(r.flightHeading[flight])) ++flight;
            while (hint < seconds && !(r.hintKind[hint] == SteeringHint::kFlight && onTheWay(r.hintHeading[hint]))) ++hint;
            std::string track;
            for (int u = s; u < std::min(seconds, s + kAfter); u += 2)
                track += " " + std::to_string(u) + " s: " + std::to_string(r.flightHeading[u] * 360 / 65536) + "/" +
                         std::to_string(r.hintHeading[u] * 360 / 65536) + " (" + std::to_string(r.hintKind[u]) + ");";
            EXPECT_LE(hint, flight + kLate) << "turn at " << s << " s, the flight's heading/the hint's:" << track
                                            << "\nturns:" << t.said;
        }
        ClearTree();
    }
    EXPECT_GE(flown, 4) << "fewer first missions put the player in a slot than the campaigns hold";
}

// The missions that start the player in a slot of its squadron standing on
// its field: the first and the second campaign mission of the first
// campaign and the fourth's first. The player takes off with its flight at
// full throttle and flies the route hint at cruise (70 %): while its flight
// climbs out on the runway's heading the hint leads with it, the way it
// goes (within 30 degrees of its heading), never to a route point off to a
// side, the player keeps within the hint's margin of its place, and the
// place is no higher than the aircraft it is taken from while that climbs
// out (the fourth's, its flight's slot 100 m above the squadron's leader,
// stayed 300-430 ft above a player climbing out as steeply as the flight).
TEST_F(EveryCampaignMissionTest, OnTheClimbOutTheHintLeadsWithTheFlight) {
    constexpr int kCruiseThrottle = flightkey::kThrottle10 + 2 * 6;  // 70 %
    constexpr int kClimbOutSeconds = 40;
    constexpr int32_t kWay = 5461;   // 30 degrees
    const std::vector<Mission> missions = {
        {"campaign 0 first mission", 0, 0, 0, 0, CampaignMission(0, 0, 0).battlefield},
        {"campaign 0 second mission", 0, 0, 1, 0, CampaignMission(0, 1, 0).battlefield},
        {"campaign 3 first mission", 3, 0, 0, 0, CampaignMission(3, 0, 0).battlefield},
    };
    int flown = 0;
    for (const Mission& m : missions) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        if (p->Movecode() != movecode::kTakeOff) {
            ClearTree();
            continue;
        }
        ++flown;
        testflight::ScriptedPilot pilot;
        pilot.FollowHint(kCruiseThrottle);
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        const FlightRecord& r = recorder.record;
        FlyFor(kTakeOffSeconds * 2, [&] { return r.offGround != 0; });
        int32_t farthest = 0, highest = 0;
        int offTheWay = 0;
        std::string track;
        for (int t = 1; t <= kClimbOutSeconds && Flight() != nullptr; ++t) {
            FlyFor(1);
            const SteeringHint& hint = g_BattleField.steering;
            const auto* giver = static_cast<const FormationItem*>(SlotReference(p));
            if (giver->Movecode() == movecode::kTakeOff) highest = std::max(highest, hint.y - giver->y);
            const SlotPoint slot = FormationSlot(p);
            const uint16_t toHint = Maths::RangeHeadingPitch(hint.x - p->x, 0, hint.z - p->z).heading;
            const int32_t off = std::abs(static_cast<int16_t>(toHint - slot.heading));
            const bool withFlight = hint.kind == SteeringHint::kFlight && off < kWay;
            offTheWay += withFlight ? 0 : 1;
            farthest = std::max(farthest, RangeToPlace(p));
            if (t % 5 == 0 || !withFlight)
                track += " " + std::to_string(t) + " s: hint " + std::to_string(hint.kind) + ", " +
                         std::to_string(off * 360 / 65536) + " degrees off the flight's way, place " +
                         std::to_string(RangeToPlace(p) / 100) + " m;";
        }
        recorder.beforeTick = nullptr;
        pilot.Release();
        ASSERT_NE(Flight(), nullptr) << Said(m, r);
        EXPECT_EQ(offTheWay, 0) << track << "\n" << Said(m, r);
        EXPECT_LE(farthest, kHintMargin) << track << "\n" << Said(m, r);
        EXPECT_LE(highest, 0) << "cm: the place above the aircraft it is taken from, climbing out";
        ClearTree();
    }
    EXPECT_GE(flown, 2) << "fewer missions start the player on its field than the campaigns hold";
}

// Each campaign battlefield whose flight, the player's, attacks a target on
// the ground while the player's aircraft carries no bombs: every briefing
// of it tells the player to attack with its guns (the road strafe's said
// only "shoot up", and a new player looked for bombs it did not carry).
TEST_F(EveryCampaignMissionTest, AnAttackWithoutBombsIsBriefedForTheGuns) {
    constexpr uint8_t kFirstAttack = 8, kLastAttack = 13;   // the route's attack actions
    constexpr int kLongestRoute = 64;
    const std::vector<Mission> entries = EveryCampaignEntry();
    int unarmed = 0;
    for (const Mission& m : CampaignMissions()) {
        SCOPED_TRACE(m.name);
        Prepare(m);
        Start(NewFlightSheet);
        const Aircraft* p = Flight() != nullptr ? g_FlightModel.player : nullptr;
        ASSERT_NE(p, nullptr);
        bool attacks = false;
        int points = 0;
        for (const Waypoint* w = FlightRoutePoint(p); w != nullptr && ++points < kLongestRoute; w = w->next)
            attacks = attacks || (w->action >= kFirstAttack && w->action <= kLastAttack);
        const bool noBombs = p->load == 0;
        ClearTree();
        if (!attacks || !noBombs) continue;
        ++unarmed;
        for (const Mission& e : entries) {
            if (e.mode != m.mode || e.battlefield != m.battlefield) continue;
            const std::string briefing = g_TextManager->GetString(MissionFor(e.mode, e.step, e.choice).title);
            EXPECT_NE(briefing.find("with your guns"), std::string::npos) << e.name << ": " << briefing;
        }
    }
    // The balloon attack, the aerodrome attacks and the road strafe.
    EXPECT_GE(unarmed, 3);
}

// Each first mission, the player in a slot of its squadron, off the ground
// (a ground start taken off by the scripted pilot) with its flight put
// ahead of it on its way: its flight waits for it, and the player, pointed
// at its place by the hint at full throttle, closes fast however near it
// is: from 3 km at 150 ft/s and more until the flight is within a
// kilometre; from 3,300 ft at 120 ft/s and more until it is within 1,500 ft
// (slowed on its way, the fourth campaign's flight let it close at 67 ft/s
// there).
struct Behind {
    int32_t behind, near, leastClosing;   // centimetres; centimetres a second
};
class ClosingTest : public EveryCampaignMissionTest {
protected:
    // The player's flight moved so that its place lies `ahead` (behind it:
    // less than 0) of the player on the player's heading, each aircraft as
    // high above the ground there as where it was; or, `level`, the place
    // as high as the player.
    static void PlaceAhead(const Aircraft* p, int32_t ahead, bool level = false) {
        const SlotPoint slot = FormationSlot(p);
        const double heading = p->heading * 2 * M_PI / 65536;
        const int32_t dx = static_cast<int32_t>(std::sin(heading) * ahead) - (slot.x - p->x);
        const int32_t dz = static_cast<int32_t>(std::cos(heading) * ahead) - (slot.z - p->z);
        const int32_t dy = level ? p->y - slot.y : 0;
        for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink) {
            auto* a = static_cast<Aircraft*>(i);
            if (a == p || !InPlayerSquadron(a)) continue;
            const int32_t ground = GroundAltitude::AltitudeAt(a->x, a->y, a->z);
            g_BattleField.grid->RemoveItem(a);
            a->x += dx, a->z += dz;
            a->y += level ? dy : GroundAltitude::AltitudeAt(a->x, a->y, a->z) - ground;
            g_BattleField.grid->AddToSector(a);
        }
    }
    // Every enemy aircraft put 20 km farther from the player, straight
    // away from it, as high above the ground as it was: none met for
    // minutes.
    static void EnemiesAway(const Aircraft* p) {
        constexpr double kAway = 2000000;   // 20 km
        for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink) {
            auto* a = static_cast<Aircraft*>(i);
            if (a->Side() == p->Side() || a->Destroyed()) continue;
            const double along = std::atan2(double(a->x - p->x), double(a->z - p->z));
            const int32_t ground = GroundAltitude::AltitudeAt(a->x, a->y, a->z);
            g_BattleField.grid->RemoveItem(a);
            a->x += static_cast<int32_t>(std::sin(along) * kAway), a->z += static_cast<int32_t>(std::cos(along) * kAway);
            a->y += GroundAltitude::AltitudeAt(a->x, a->y, a->z) - ground;
            g_BattleField.grid->AddToSector(a);
        }
    }
    // Off its field (a ground start taken off by the scripted pilot) and
    // 50 m above the ground.
    void ClimbOut(const Aircraft* p) {
        FlyFor(kTakeOffSeconds * 2, [&] {
            return g_FlightModel.leftGround && p->y - GroundAltitude::AltitudeAt(p->x, p->y, p->z) > kClimbedOut;
        });
    }
    // The scripted pilot flies the hint as a player does (full throttle to
    // its place, 80 % with the flight, 60 % while told to slow down), off
    // its field and 350 m clear of the ground, where a player turns as it
    // is told.
    void FlyTheHintClearOfTheGround(Aircraft* p, testflight::ScriptedPilot& pilot,
                                    testflight::FlightRecorder& recorder) {
        constexpr int kClimbSeconds = 180;
        constexpr int32_t kClear = 35000;
        constexpr int kNearThrottle = flightkey::kThrottle10 + 2 * 7;
        constexpr int kSlowThrottle = flightkey::kThrottle10 + 2 * 5;
        pilot.FollowHintAfterStraight(flightkey::kThrottle100, 0, kNearThrottle);
        pilot.SlowsDownWhenTold(kSlowThrottle);
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        ClimbOut(p);
        FlyFor(kClimbSeconds, [&] { return p->y - GroundAltitude::AltitudeAt(p->x, p->y, p->z) > kClear; });
    }
    void ClosesFrom(const Behind& c) {
        constexpr int kLongest = 60;
        int flown = 0;
        for (const Mission& m : FirstMissions()) {
            SCOPED_TRACE(m.name + ", " + std::to_string(c.behind / 100) + " m behind");
            testflight::FlightRecorder recorder;
            Aircraft* p = StartInASlot(m);
            if (p == nullptr) continue;
            ++flown;
            testflight::ScriptedPilot pilot;
            pilot.FollowHint(flightkey::kThrottle100);
            recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
            const FlightRecord& r = recorder.record;
            ClimbOut(p);
            FlyFor(kAirStartSeconds);
            // The flight on ahead, as though the player had dropped back.
            PlaceAhead(p, c.behind);
            const int from = static_cast<int>(r.placeRange.size());
            FlyFor(kLongest,
                   [&] { return static_cast<int>(r.placeRange.size()) > from + 1 && r.placeRange.back() <= c.near; });
            recorder.beforeTick = nullptr;
            pilot.Release();
            const std::string said = "from its place:" + testflight::PlaceTrack(r, from, 5) + "\n" + Said(m, r);
            const testflight::Closing closing = testflight::ClosingOf(r, from, from + kLongest, c.near);
            ASSERT_GT(closing.seconds, 0) << "not within " << c.near / 100 << " m of its place in " << kLongest << " s\n"
                                          << said;
            EXPECT_GE(closing.speed, c.leastClosing)
                << "from " << closing.from / 100 << " m in " << closing.seconds << " s\n" << said;
            ClearTree();
        }
        EXPECT_GE(flown, 4) << "fewer first missions put the player in a slot than the campaigns hold";
    }
};

TEST_F(ClosingTest, APlayerFarBehindClosesFast) { ClosesFrom({300000, 100000, 4572}); }

// From 3,300 ft: a leader facing away turned round too late at a 30
// degrees' bank, the leader of the player's element raced about its
// waiting group leader at its top speed, and a flight still climbing out
// turned as it climbed (100-110 ft/s).
TEST_F(ClosingTest, APlayerNearBehindClosesFast) { ClosesFrom({100584, 45720, 3658}); }

// Each first mission, the player in a slot of its squadron, off the ground
// and flying the hint (full throttle to its place, 80 % with the flight,
// 60 % while it tells it to slow down), its flight put ahead of it on its
// way 1,600, 2,000 and 2,500 ft, where its flight waits for it: the player
// comes within 1,000 ft of its place within a minute without circling:
// till then the gap is never wider than 100 ft more than it was 5 s
// before, and the hint's heading never swings more than 60 degrees in
// 5 s. (Led along the waiting
// leader's heading out to 2,600 ft, the hint swung 50-130 degrees in 3-5 s
// as the leader wheeled round, and a player following it flew beside the
// flight or circled outside it.)
TEST_F(ClosingTest, APlayerTheFlightWaitsForIsLedToItsPlaceWithoutCircling) {
    constexpr int32_t kBack = 30480, kWider = 3048;   // 1,000 ft, 100 ft
    constexpr int32_t kSwing = 10923;                 // 60 degrees
    constexpr int kLongest = 60, kSpan = 5;
    for (const int32_t behind : {48768, 60960, 76200}) {
        int flown = 0;
        for (const Mission& m : FirstMissions()) {
            SCOPED_TRACE(m.name + ", " + std::to_string(behind / 100) + " m behind");
            testflight::FlightRecorder recorder;
            Aircraft* p = StartInASlot(m);
            if (p == nullptr) continue;
            ++flown;
            testflight::ScriptedPilot pilot;
            FlyTheHintClearOfTheGround(p, pilot, recorder);
            const FlightRecord& r = recorder.record;
            PlaceAhead(p, behind);
            const size_t from = r.placeRange.size();
            FlyFor(kLongest, [&] { return r.placeRange.size() > from + 1 && r.placeRange.back() <= kBack; });
            recorder.beforeTick = nullptr;
            pilot.Release();
            std::string track;
            int32_t wider = 0, swing = 0;
            bool back = false;
            for (size_t s = from + 1; s < r.placeRange.size(); ++s) {
                const size_t before = std::max(s, from + kSpan) - kSpan;
                wider = std::max(wider, r.placeRange[s] - r.placeRange[before]);
                back = back || r.placeRange[s] <= kBack;
                for (size_t b = before; b < s; ++b)
                    swing = std::max<int32_t>(swing, std::abs(static_cast<int16_t>(r.hintHeading[s] - r.hintHeading[b])));
                track += " " + std::to_string(s - from) + " s: " + std::to_string(r.placeRange[s] / 100) + " m, hint " +
                         std::to_string(r.hintKind[s]) + " " + std::to_string(r.hintHeading[s] * 360 / 65536) + ";";
            }
            const std::string said = track + "\n" + Said(m, r);
            EXPECT_TRUE(back) << "not within " << kBack / 100 << " m of its place in " << kLongest << " s\n" << said;
            EXPECT_LE(wider, kWider) << said;
            EXPECT_LE(swing, kSwing) << "the hint swung " << swing * 360 / 65536 << " degrees\n" << said;
            ClearTree();
        }
        EXPECT_GE(flown, 4) << "fewer first missions put the player in a slot than the campaigns hold";
    }
}

// Each first mission, the player in a slot of its squadron, off the ground
// and flying the hint (full throttle to its place, 80 % with the flight,
// and 60 % while the hint tells it to slow down), its flight put behind
// it on its way as though it had overtaken it, 1,400 ft off its place and
// level with it: the hint tells it to slow down at once,
// and the player is back within 500 ft of its place within a minute, the
// gap never more than 150 ft wider than it was. (Told only "with the
// flight" and led straight on, a player ahead of a slowed or circling
// flight widened the gap to 2,600 ft, and was then led round to its
// place.) Level, because a player still climbing to a place above it that
// climbs away, or one already at its slowest safe speed, is rightly not
// told: left as high above it as it was, the place could lie 100 m above
// a player climbing at 33 m/s, and whether it was told hung on that.
TEST_F(ClosingTest, APlayerAheadOfItsPlaceIsToldToSlowDown) {
    constexpr int32_t kAhead = 42672, kBack = 15240, kWider = 4572;   // 1,400 ft, 500 ft, 150 ft
    constexpr int kLongest = 60;
    int flown = 0;
    for (const Mission& m : FirstMissions()) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        ++flown;
        testflight::ScriptedPilot pilot;
        FlyTheHintClearOfTheGround(p, pilot, recorder);
        const FlightRecord& r = recorder.record;
        PlaceAhead(p, -kAhead, true);
        const int32_t gap = RangeToPlace(p);
        const int from = static_cast<int>(r.placeRange.size());
        bool told = false;
        FlyFor(kLongest, [&] {
            told = told || g_BattleField.steering.slowDown;
            return static_cast<int>(r.placeRange.size()) > from + 1 && r.placeRange.back() <= kBack;
        });
        recorder.beforeTick = nullptr;
        pilot.Release();
        const std::string said = "from its place:" + testflight::PlaceTrack(r, from, 2) + "\n" + Said(m, r);
        EXPECT_TRUE(told) << said;
        const testflight::Rejoin j = testflight::RejoinOf(r, from, 0, kBack);
        EXPECT_GE(j.joinedAfter, 0) << "not within " << kBack / 100 << " m of its place in " << kLongest << " s\n" << said;
        int32_t farthest = 0;
        for (size_t s = static_cast<size_t>(from); s < r.placeRange.size(); ++s) farthest = std::max(farthest, r.placeRange[s]);
        EXPECT_LE(farthest, gap + kWider) << "from " << gap / 100 << " m\n" << said;
        ClearTree();
    }
    EXPECT_GE(flown, 4) << "fewer first missions put the player in a slot than the campaigns hold";
}

// Each first mission, the player in a slot of its squadron (the enemy's
// aircraft put 20 km off first: the fourth campaign's flight met one a
// minute after the hit, and with the judging over that fight, exactly the
// least half a minute was left to judge, as the moment of each of its
// leader's turns at the enemy fell), off the ground
// and 600 m above it, flying the hint at full throttle, its engine hit
// lightly (60 % throttle at most) or heavily (20 %, where it sinks): it is
// told so once, on the row and in the log, and its flight keeps to what
// the player can do: from half a minute after the hit, in two minutes,
// while the aircraft its place is taken from keeps to its route (out of a
// fight, and from half a minute after one: the fight, not the pace, puts
// the place where it is as it ends), the place stays within 800 m
// (2,600 ft) of the player and never more than 600 ft above it (as the
// player sinks, the flight comes down a little after it). (Holding its
// height and its climbing speed, the flight left a player with a fifth of its throttle 220-310 m below its place in two
// minutes, and further below as it went on; in a window the squadron's
// leader was 1,300-2,570 ft above it for three and a half minutes, and
// nothing told it of its damage.)
TEST_F(ClosingTest, AFlightKeepsToAPlayerWhoseEngineIsHit) {
    constexpr uint16_t kPaceKeptText = 0x1742;
    constexpr int kSettle = 30, kWatched = 120, kClimbSeconds = 180, kLeastJudged = 30;
    constexpr int32_t kFar = 80000, kAbove = 18288;   // 800 m, 600 ft
    constexpr int32_t kHigh = 60000, kLow = 25000;    // 600 m, 250 m above the ground
    auto clear = [](const Aircraft* p) { return p->y - GroundAltitude::AltitudeAt(p->x, p->y, p->z); };
    const struct {
        const char* name;
        uint8_t state;
    } hits[] = {{"engine lightly hit", 1}, {"engine heavily hit", 2}};
    for (const auto& hit : hits) {
        int flown = 0;
        for (const Mission& m : FirstMissions()) {
            SCOPED_TRACE(m.name + ", " + hit.name);
            testflight::FlightRecorder recorder;
            Aircraft* p = StartInASlot(m);
            if (p == nullptr) continue;
            ++flown;
            testflight::ScriptedPilot pilot;
            EnemiesAway(p);
            FlyTheHintClearOfTheGround(p, pilot, recorder);
            FlyFor(kClimbSeconds, [&] { return clear(p) > kHigh; });
            const FlightRecord& r = recorder.record;
            g_TransientManager.SetPartDamage(p, g_MovementLists.currentGrid, acpart::kEngine, hit.state);
            std::string track;
            int32_t farthest = 0, highest = 0;
            int judged = 0, settled = kSettle;
            for (int t = 1; t <= kWatched && Flight() != nullptr && !InAFight(p) && clear(p) > kLow; ++t) {
                FlyFor(1);
                const bool onRoute = !r.leaderCode.empty() && r.leaderCode.back() < movecode::kEscort;
                const int32_t range = RangeToPlace(p), above = FormationSlot(p).y - p->y;
                if (!onRoute) settled = t + kSettle;
                if (t > settled && onRoute) {
                    ++judged;
                    farthest = std::max(farthest, range), highest = std::max(highest, above);
                }
                if (t % 10 == 0)
                    track += " " + std::to_string(t) + " s: " + std::to_string(range / 100) + " m, " +
                             std::to_string(above / 100) + " m above" + (onRoute ? ";" : ", its leader fighting;");
            }
            recorder.beforeTick = nullptr;
            pilot.Release();
            ASSERT_NE(Flight(), nullptr) << Said(m, r);
            const std::string said = "after the hit:" + track + "\n" + Said(m, r);
            EXPECT_GE(judged, kLeastJudged) << said;
            EXPECT_LE(farthest, kFar) << said;
            EXPECT_LE(highest, kAbove) << said;
            const auto told = std::count_if(r.told.begin(), r.told.end(),
                                            [](const FlightRecord::Told& t) { return t.text == kPaceKeptText; });
            EXPECT_EQ(told, 1) << said;
            int logged = 0;
            for (const FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next)
                logged += e->level == FlightLogEntry::kSaid && e->firstText == kPaceKeptText ? 1 : 0;
            EXPECT_EQ(logged, 1) << said;
            ClearTree();
        }
        EXPECT_GE(flown, 4) << "fewer first missions put the player in a slot than the campaigns hold";
    }
}

// Each campaign's first mission that starts on the field, the player in a
// slot of its squadron: its flight stands with it while the player sits at
// rest (half a minute without a key), and takes off once the player's
// throttle opens, the player with it.
TEST_F(EveryCampaignMissionTest, AFlightOnItsFieldWaitsForThePlayer) {
    constexpr int kWaitSeconds = 30, kRunSeconds = 30;
    constexpr int kCruiseThrottle = flightkey::kThrottle10 + 2 * 6;  // 70 %
    int ground = 0;
    for (const Mission& m : FirstMissions()) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        if (p->Movecode() != movecode::kTakeOff) {
            ClearTree();
            continue;
        }
        ++ground;
        std::vector<std::pair<Aircraft*, std::pair<int32_t, int32_t>>> flight;
        for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink) {
            auto* a = static_cast<Aircraft*>(i);
            if (a != p && InPlayerSquadron(a)) flight.push_back({a, {a->x, a->z}});
        }
        ASSERT_FALSE(flight.empty());
        FlyFor(kWaitSeconds);
        for (const auto& [a, at] : flight) {
            EXPECT_EQ(a->x, at.first) << "an aircraft of the flight left without the player";
            EXPECT_EQ(a->z, at.second) << "an aircraft of the flight left without the player";
        }
        testflight::ScriptedPilot pilot;
        pilot.FollowHint(kCruiseThrottle);
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        FlyFor(kRunSeconds);
        recorder.beforeTick = nullptr;
        pilot.Release();
        EXPECT_NE(recorder.record.offGround, 0u) << Said(m, recorder.record);
        for (const auto& [a, at] : flight) EXPECT_GT(a->y - GroundAltitude::AltitudeAt(a->x, a->y, a->z), kClimbedOut);
        ClearTree();
    }
    EXPECT_GE(ground, 2) << "fewer first missions start on the field than the campaigns hold";
}

// Each campaign's first mission that starts on the field, the player in a
// slot of its squadron: standing on the field, its place is on the field
// too, level with it, whatever step the flight's slot takes in the air (the
// fourth campaign's player leads a flight whose slot in the squadron lies
// 100 m above the squadron's leader); once off, the place is the slot in
// the air again.
TEST_F(EveryCampaignMissionTest, OnTheFieldThePlaceIsLevelWithThePlayer) {
    constexpr int kCruiseThrottle = flightkey::kThrottle10 + 2 * 6;  // 70 %
    int ground = 0;
    for (const Mission& m : FirstMissions()) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        if (p == nullptr) continue;
        if (p->Movecode() != movecode::kTakeOff) {
            ClearTree();
            continue;
        }
        ++ground;
        FlyFor(2);
        const SteeringHint& h = g_BattleField.steering;
        ASSERT_TRUE(h.kind == SteeringHint::kFlight || h.kind == SteeringHint::kPlace);
        const std::string words = g_TextManager->GetString(SteeringWords(p, h));
        EXPECT_NE(words.find("level with you"), std::string::npos) << words;
        testflight::ScriptedPilot pilot;
        pilot.FollowHint(kCruiseThrottle);
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        FlyFor(kTakeOffSeconds);
        recorder.beforeTick = nullptr;
        pilot.Release();
        ASSERT_NE(recorder.record.offGround, 0u) << Said(m, recorder.record);
        FlyFor(1);
        // Off the field, the place is its slot in the air, while the flight
        // climbs out no higher than the aircraft it is taken from.
        const int32_t giver = SlotReference(p)->y;
        EXPECT_EQ(g_BattleField.steering.y, std::min(FormationSlot(p).y, giver)) << "off the field, the slot in the air";
        ClearTree();
    }
    EXPECT_GE(ground, 2) << "fewer first missions start on the field than the campaigns hold";
}

// The ground attacks flown by the scripted pilot until the flight's goal
// is reported and a while after (up to 15 minutes: drawn into fights on
// its way, the fourth campaign's strafe came to its targets after 8): each route point's report is told once,
// whoever of the squadron arrives there first (the player on its own pass,
// its leader, a wingman on its attack run), and the log holds each report
// that the message row told (the points on the way as the goal), once. The
// flight's record counts the targets brought down among the enemies
// destroyed.
TEST_F(EveryCampaignMissionTest, EachReportOfAnAttackIsToldOnce) {
    constexpr uint8_t kReportClass = 2;        // "Report: " and a route point's name
    constexpr uint16_t kTargetsHit = 0x2A88;   // "targets hit, return home"
    constexpr int kLongestSeconds = 900, kAfterGoal = 120, kLongestRoute = 64;
    // The goal's reports: patrol over, targets hit, escort over our lines,
    // escort lost, an attack broken off.
    const std::set<uint16_t> goals = {0x2A87, 0x2A88, 0x2A89, 0x2A8A, 0x2ADE};
    const Mission attacks[] = {{"campaign 1 step 2", 1, 0, 2, 0, CampaignMission(1, 2, 0).battlefield},
                               {"campaign 3 step 2", 3, 0, 2, 0, CampaignMission(3, 2, 0).battlefield}};
    for (const Mission& m : attacks) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Prepare(m);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr);
        // The route's targets, to see that the flight's record counts those
        // brought down among the enemies destroyed.
        std::set<const Item*> targets;
        int points = 0;
        for (const Waypoint* w = FlightRoutePoint(g_FlightModel.player); w != nullptr && ++points < kLongestRoute; w = w->next)
            if (const Item* t = AttackTargetOf(w)) targets.insert(t);
        testflight::ScriptedPilot pilot;
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        uint32_t goalAt = 0;
        // The targets brought down, by UID, seen while the flight lasts: its
        // items go with it when it ends over home.
        std::set<uint16_t> down;
        FlyFor(kLongestSeconds, [&] {
            for (const Item* t : targets)
                if (t->Destroyed()) down.insert(t->Uid());
            for (const FlightLogEntry* e = g_BattleField.flightLog; goalAt == 0 && e != nullptr; e = e->next)
                if (e->level == FlightLogEntry::kReported && goals.count(e->firstText) != 0) goalAt = recorder.record.ticks;
            return goalAt != 0 && recorder.record.ticks > goalAt + kAfterGoal * kTicksPerSecond;
        });
        recorder.beforeTick = nullptr;
        pilot.Release();
        const FlightRecord& r = recorder.record;
        std::string row;
        std::map<std::tuple<uint16_t, int32_t, int32_t>, int> reports;
        for (const FlightRecord::Told& t : r.told) {
            char line[64];
            std::snprintf(line, sizeof line, "  %s: class %u text %04X\n", testflight::Seconds(t.at).c_str(),
                          t.messageClass, t.text);
            row += line;
            if (t.messageClass == kReportClass) ++reports[{t.text, t.x, t.z}];
        }
        std::map<uint16_t, int> logged;
        for (const FlightLogEntry* e = g_BattleField.flightLog; e != nullptr; e = e->next)
            if (e->level == FlightLogEntry::kReported) ++logged[e->firstText];
        EXPECT_NE(goalAt, 0u) << "no goal reported\n" << Said(m, r) << row;
        EXPECT_EQ(logged[kTargetsHit], 1) << Said(m, r) << row;
        std::map<uint16_t, int> toldByWords;
        for (const auto& [report, times] : reports) {
            EXPECT_EQ(times, 1) << "report " << Hex(std::get<0>(report)) << " told " << times << " times\n" << row;
            toldByWords[std::get<0>(report)] += times;
        }
        // The log holds what the row told, as often as it told it.
        EXPECT_EQ(logged, toldByWords) << row;
        for (const uint16_t uid : down) {
            const bool counted = std::any_of(r.kills.begin(), r.kills.end(),
                                             [uid](const testflight::Kill& k) { return k.uid == uid && k.target; });
            EXPECT_TRUE(counted) << "target UID " << uid << " down, not counted\n" << Said(m, r);
        }
        EXPECT_FALSE(down.empty()) << "no target brought down to count\n" << Said(m, r);
        ClearTree();
    }
}

// The fourth campaign's first mission and the first campaign's second, the
// player in a slot of its squadron flying the hint at full throttle while
// its squadron meets the enemy's fighters (the road strafe's player, going
// home once its target is down, is no longer sent at far enemies there;
// in the fourth campaign's first mission the squadron's first meeting is
// with an enemy 4.5 km from the player's leader and 820 m above it, at
// which the player is no longer sent only to be called back the next
// moment, and that mission's flight may send it at none): sent at an enemy
// (by its flight's order or its own look with its flight), the player
// holds that aim. The
// hint leaves that enemy only once it is down, lost, farther than a fight
// is broken off at (2.5 km), drawn out of its flight's fight (more than
// 3 km from the player's leader), given up as out of reach, or the
// player's flight has stopped fighting;
// and it never comes back to the same enemy within 15 s (five of the
// player's looks); the flight may end over home first. Before, a player
// who reached its enemy was sent back to its place at once because its
// leader was not fighting, 500 m from the enemy with its squadron still at
// it; and the enemy another of the flight attacked was dropped at the
// player's next look, so the next order sent it back, and the hint went
// back and forth.
TEST_F(EveryCampaignMissionTest, TheHintHoldsOneAimThroughAnAttackOrder) {
    constexpr int kSeconds = 450;
    constexpr uint32_t kBackTooSoon = 15 * kTicksPerSecond;
    const Mission missions[] = {{"campaign 3 first mission", 3, 0, 0, 0, CampaignMission(3, 0, 0).battlefield},
                                {"campaign 0 second mission", 0, 0, 1, 0, CampaignMission(0, 1, 0).battlefield}};
    uint32_t sentFor = 0;
    for (const Mission& m : missions) {
        SCOPED_TRACE(m.name);
        testflight::FlightRecorder recorder;
        Aircraft* p = StartInASlot(m);
        ASSERT_NE(p, nullptr) << m.name << ": the player keeps no slot";
        testflight::ScriptedPilot pilot;
        pilot.FollowHint(flightkey::kThrottleFull);
        recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
        auto aim = [p]() -> const Item* { return InAFight(p) ? p->target : nullptr; };
        // Another of the player's squadron attacks or fights an enemy aircraft.
        auto squadronFights = [p] {
            for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink) {
                auto* a = static_cast<Aircraft*>(i);
                if (a != p && InPlayerSquadron(a) && InAFight(a) && a->target != nullptr &&
                    a->target->TypeCode() == item_type::kAircraft &&
                    static_cast<const Aircraft*>(a->target)->Side() != a->Side())
                    return true;
            }
            return false;
        };
        // The enemy is in the player's flight's fight: within 3 km of the
        // player's leader, the player within 4 km of it. Drawn farther, the
        // player leaves it for its place.
        auto inItsFlightsFight = [p](const Item* e) {
            const Item* lead = p->leader != nullptr ? p->leader : p->formationLeader;
            auto range = [](const Item* a, const Item* b) {
                return Maths::RangeHeadingPitch(a->x - b->x, a->y - b->y, a->z - b->z).range;
            };
            return lead == nullptr || (range(p, lead) < 400000 && range(lead, e) < sight::kNearRange);
        };
        const Item* was = nullptr;
        const Item* left = nullptr;
        uint32_t leftAt = 0;
        std::string faults;
        const uint32_t until = g_FrameTimer.totalTicks + kSeconds * kTicksPerSecond;
        while (Flight() != nullptr && g_FrameTimer.totalTicks < until) {
            Frame();
            const Item* now = aim();
            const uint32_t t = recorder.record.ticks;
            const std::string at = " at " + std::to_string(t / kTicksPerSecond) + " s";
            if (now != nullptr) ++sentFor;
            if (now == was) continue;
            if (was != nullptr) {
                const int32_t range = Maths::RangeHeadingPitch(was->x - p->x, was->y - p->y, was->z - p->z).range;
                if (p->target == was && !was->Destroyed() && range < kBreakOffRange && squadronFights() &&
                    inItsFlightsFight(was) && g_BattleField.playerChase.givenUp != was)
                    faults += at + " sent back to its place " + std::to_string(range / 100) +
                              " m from its enemy, its squadron fighting;";
                left = was, leftAt = t;
            }
            if (now != nullptr && now == left && t - leftAt < kBackTooSoon)
                faults += at + " back at the same enemy after " + std::to_string((t - leftAt) / kTicksPerSecond) +
                          " s at its place;";
            was = now;
        }
        recorder.beforeTick = nullptr;
        pilot.Release();
        // The flight may end first with the player landed at home.
        if (Flight() == nullptr) EXPECT_EQ(recorder.record.endReason, kEndHome) << Said(m, recorder.record);
        EXPECT_TRUE(faults.empty()) << faults << "\n" << Said(m, recorder.record);
        ClearTree();
    }
    EXPECT_GT(sentFor, 0u) << "never sent at an enemy";
}

// The road strafe of the fourth campaign (its third mission) flown by the
// scripted pilot on the hint: once a member of the player's squadron, or
// its flight's leader, has passed the route's goal ("targets hit, return
// home"), neither it nor the player is sent at an enemy farther than the
// climbing range (1.85 km) that is after none of its formation, and the
// player sent at one before is led at it no more. Before, the squadron's
// leaders still sent their flights, and the player, at enemies 2-6 km off
// on the way home.
TEST_F(EveryCampaignMissionTest, AFlightGoingHomeIsNotSentAtFarEnemies) {
    constexpr int kSeconds = 360;
    constexpr int32_t kFar = sight::kClimbRange + 10000;   // and the frame's closing
    const Mission m{"campaign 3 road strafe", 3, 0, 2, 0, CampaignMission(3, 2, 0).battlefield};
    testflight::FlightRecorder recorder;
    Aircraft* p = StartInASlot(m);
    ASSERT_NE(p, nullptr) << m.name << ": the player keeps no slot";
    testflight::ScriptedPilot pilot;
    pilot.FollowHint(flightkey::kThrottleFull);
    recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
    auto groupOf = [](const Aircraft* a) {
        const Aircraft* e = a->leader != nullptr ? static_cast<const Aircraft*>(a->leader) : a;
        return e->formationLeader != nullptr ? e->formationLeader : e;
    };
    auto goesHome = [&](const Aircraft* a) { return PastGoal(a->waypoint) || PastGoal(groupOf(a)->waypoint); };
    // The enemy has one of the formation of `a` for its target.
    auto afterIt = [&](const Aircraft* a, const Aircraft* e) {
        for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink)
            if (e->target == i && groupOf(static_cast<const Aircraft*>(i)) == groupOf(a)) return true;
        return false;
    };
    std::map<const Aircraft*, const Item*> sentAt;
    int homeward = 0, heldFar = 0;
    std::string faults;
    const uint32_t until = g_FrameTimer.totalTicks + kSeconds * kTicksPerSecond;
    while (Flight() != nullptr && g_FrameTimer.totalTicks < until) {
        Frame();
        for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink) {
            auto* a = static_cast<Aircraft*>(i);
            if (a != p && !InPlayerSquadron(a)) continue;
            const bool sent = a->Movecode() == movecode::kEscort && a->target != nullptr &&
                              a->target->TypeCode() == item_type::kAircraft;
            const Item* was = sentAt[a];
            sentAt[a] = sent ? a->target : nullptr;
            if (sent && a == p && goesHome(p)) {
                // Sent before, the player is led on at it only while it is near.
                const auto* e = static_cast<const Aircraft*>(p->target);
                const int32_t range = Maths::RangeHeadingPitch(e->x - p->x, e->y - p->y, e->z - p->z).range;
                if (range > kFar && !afterIt(p, e)) ++heldFar;
            }
            if (!sent || was == a->target || !goesHome(a)) continue;
            ++homeward;
            const auto* e = static_cast<const Aircraft*>(a->target);
            const int32_t range = Maths::RangeHeadingPitch(e->x - a->x, e->y - a->y, e->z - a->z).range;
            if (range > kFar && !afterIt(a, e))
                faults += " at " + std::to_string(recorder.record.ticks / kTicksPerSecond) + " s " +
                          (a == p ? "the player" : "a wingman or leader") + " sent " + std::to_string(range / 100) +
                          " m;";
        }
    }
    recorder.beforeTick = nullptr;
    pilot.Release();
    // The flight may end over home first: its work done, it came home.
    if (Flight() == nullptr) EXPECT_EQ(kHomeEnds.count(recorder.record.endReason), 1u) << Said(m, recorder.record);
    EXPECT_TRUE(faults.empty()) << "on the way home:" << faults << "\n" << Said(m, recorder.record);
    EXPECT_EQ(heldFar, 0) << "frames the player was led at a far enemy on the way home\n" << Said(m, recorder.record);
    EXPECT_GT(homeward, 0) << "no attack on the way home: the test shows nothing\n" << Said(m, recorder.record);
    ClearTree();
}

// The balloon attack of the second campaign (its third mission), the player
// in its slot flying the hint: through the attack on the balloons, no
// aircraft of the player's squadron is hit by a round of its own side.
// Before, the wingmen strafing a balloon in line astern hit their leaders
// ahead of them 10-60 times a pass, and most runs lost the leaders of the
// player's flight over the balloon with no enemy aircraft near.
TEST_F(EveryCampaignMissionTest, ABalloonAttackPutsNoRoundIntoTheSquadron) {
    constexpr int kSeconds = 300;
    const Mission m{"campaign 1 balloon attack", 1, 0, 2, 0, CampaignMission(1, 2, 0).battlefield};
    testflight::FlightRecorder recorder;
    Aircraft* p = StartInASlot(m);
    ASSERT_NE(p, nullptr) << m.name << ": the player keeps no slot";
    testflight::ScriptedPilot pilot;
    pilot.FollowHint(flightkey::kThrottleFull);
    recorder.beforeTick = [&pilot](Aircraft* a, const FlightRecord&) { pilot.Tick(a); };
    std::map<const Aircraft*, uint16_t> lastHit;
    std::string faults;
    int attacking = 0;
    const uint32_t until = g_FrameTimer.totalTicks + kSeconds * kTicksPerSecond;
    while (Flight() != nullptr && g_FrameTimer.totalTicks < until) {
        Frame();
        for (MobileItem* i = g_MovementLists.aircraftList; i != nullptr; i = i->mobileLink) {
            auto* a = static_cast<Aircraft*>(i);
            if (!InPlayerSquadron(a)) continue;
            if (a->Movecode() == movecode::kGunAttack) ++attacking;
            // A hit marks its shooter's UID in the aircraft's state.
            const uint16_t by = ItemState(a).U16(anim::kWord91) & 0x0FFF;
            if (by == lastHit[a]) continue;
            lastHit[a] = by;
            const Item* shooter = BattleField::ItemByUID(by);
            if (shooter != nullptr && shooter->TypeCode() == item_type::kAircraft &&
                static_cast<const Aircraft*>(shooter)->Side() == a->Side())
                faults += " at " + std::to_string(recorder.record.ticks / kTicksPerSecond) + " s " +
                          (a == p ? "the player" : "one of the squadron") + " hit by " +
                          (shooter == p ? "the player" : "one of its own side") + ";";
        }
    }
    recorder.beforeTick = nullptr;
    pilot.Release();
    ASSERT_NE(Flight(), nullptr) << Said(m, recorder.record);
    EXPECT_GT(attacking, 0) << "no attack on the balloons\n" << Said(m, recorder.record);
    EXPECT_TRUE(faults.empty()) << faults << "\n" << Said(m, recorder.record);
    ClearTree();
}

}  // namespace
