// Every place in the line-up of every mission that starts on the ground,
// each in turn the player's: at full throttle, no other key, for the
// take-off roll over the landscape's own ground with collisions on (as
// the game's settings start). The player's aircraft rolls past its field's
// runway, hangars, windsock, marks and guns without a scratch.
//
// The missions share their fields and many of their line-ups: each start
// is loaded once to list the places its aircraft stand on the ground, and
// each distinct place is rolled once. The roll steps what can touch the
// player's aircraft: its flight model, its collisions, the guns and the
// transients; the others stand where they lined up (the line-up stands
// abreast, so a straight roll passes them).
//
// The roll lasts until the aircraft flies (left alone at full throttle it
// lifts off near 95 mph), at most 30 s: once off, skimming the landscape
// beyond the field, it is no longer on its take-off roll, and a rise of
// the ground it meets there above the hard-landing speed is a crash, as
// any flight into the ground.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "H/acparts.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/missions.h"
#include "bfields/persons.h"
#include "movecode/flightmd.h"
#include "screens/setup/quickmis.h"
#include "support/flyprep.h"
#include "support/simfix.h"

namespace lineup_test {

constexpr int32_t kRollTicks = 1000;     // 30 s
constexpr int32_t kRollStep = 10;
constexpr uint8_t kTakeOffMovecode = 4;  // on the field, waiting to take off
// The settings a new game starts with (full ailerons, the wing's own curve
// past the stall, realistic landings; collisions and hits on the player).
constexpr uint16_t kGameOptionsA = 1 << 2 | 1 << 6 | 1 << 7;
constexpr uint16_t kGameOptionsB = 1 << 0 | 1 << 1 | 1 << 3 | 1 << 5 | 1 << 6 | 1 << 7;

struct Start {
    std::string name;
    int mode;       // game mode; 5 the quick missions
    int entry;      // quick mission and its scenario
    int scenario;
    int step, choice;
};

// Every quick mission of every scenario, and every mission of each
// campaign's table (by its first step and choice) with the campaign's own
// squadron.
std::vector<Start> Starts() {
    std::vector<Start> all;
    for (int s = 0; s < quickmis::kScenarios; ++s) {
        const int first = SideOfScenario(s).firstEntry;
        for (int e = first; e < first + quickmis::kHalfMissions; ++e)
            all.push_back({"quick mission " + std::to_string(e) + " scenario " + std::to_string(s), kQuickMissionMode,
                           e, s, 0, 0});
    }
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        std::set<const MissionEntry*> seen;
        for (int step = 0; step < CampaignSteps(mode); ++step)
            for (int choice = 0; choice < (mode == 0 ? kMode0Choices : 1); ++choice) {
                const MissionEntry& m = MissionFor(mode, step, choice);
                if (m.battlefield == 0 || !seen.insert(&m).second) continue;
                all.push_back({"campaign " + std::to_string(mode) + " step " + std::to_string(step) + " choice " +
                                   std::to_string(choice),
                               mode, 0, 0, step, choice});
            }
    }
    return all;
}

class LineUpTest : public testsim::SimTest {
protected:
    static void Prepare(const Start& s) {
        if (s.mode == kQuickMissionMode)
            testflight::PrepareQuickFlight(s.entry, s.scenario);
        else
            testflight::PrepareCampaignFlight(s.mode, s.step, s.choice);
    }
    // The mission loaded as the flight loads it, with the player in a
    // roster slot; the player's aircraft, or null when no aircraft flies
    // that slot.
    Aircraft* Load(int slot) {
        g_FlightModel.ClearPlayer();
        g_Career.live.SetI16(career::kPlayerSlot, static_cast<int16_t>(slot));
        world->landscapeGround = true;
        world->Begin();
        g_BattleField.LoadMissionBattlefields(&world->grid);
        world->grid.EnsureAnimData();
        world->Loaded();
        world->SetOptions(kGameOptionsA, kGameOptionsB);
        world->PlayerSteps(true);
        auto* a = static_cast<Aircraft*>(PlayerAircraft());
        return a != nullptr && a == g_FlightModel.player ? a : nullptr;
    }
    // World ticks of what can touch the player's aircraft: the transients,
    // the guns, its flight model and its collisions.
    static void Roll(int32_t ticks) {
        WorldTickSteps& steps = TheWorldTickSteps();
        for (int32_t i = 0; i < ticks; ++i) {
            g_FrameTimer.totalTicks += testsim::kTicksPerStep;
            g_FrameTimer.worldTickClock += testsim::kTicksPerStep;
            steps.StreamLandscapeTick();
            steps.MoveTransientItems();
            steps.GunTick();
            steps.FlightModelTick();
            steps.PlayerCollisionTick();
            g_TransientManager.DeleteKilled();
        }
    }
};

std::string Where(const Aircraft* a) {
    char s[96];
    std::snprintf(s, sizeof s, "at x %d z %d heading %04X", a->x, a->z, a->heading);
    return s;
}

TEST_F(LineUpTest, EveryPlaceRollsUndamaged) {
    // The places where the player's side stands on the ground, each with
    // the first start that lines an aircraft up there.
    struct Place {
        const Start* start;
        int32_t x, z;
        uint16_t heading;
    };
    const std::vector<Start> starts = Starts();
    std::set<std::tuple<int32_t, int32_t, uint16_t>> seen;
    std::vector<Place> places;
    for (const Start& s : starts) {
        Prepare(s);
        Aircraft* player = Load(0);
        if (player == nullptr || player->Movecode() != kTakeOffMovecode) continue;
        for (MobileItem* m : testsim::SimWorld::Mobiles()) {
            if (m->TypeCode() != item_type::kAircraft) continue;
            auto* a = static_cast<Aircraft*>(m);
            if (a->Movecode() != kTakeOffMovecode || a->Side() != player->Side()) continue;
            if (seen.insert({a->x, a->z, a->heading}).second) places.push_back({&s, a->x, a->z, a->heading});
        }
    }
    ASSERT_FALSE(places.empty());

    for (const Place& p : places) {
        SCOPED_TRACE(p.start->name);
        Aircraft* a = nullptr;
        for (int slot = 0; slot < kRosterSlots && a == nullptr; ++slot) {
            Prepare(*p.start);
            a = Load(slot);
            if (a != nullptr && (a->x != p.x || a->z != p.z || a->heading != p.heading)) a = nullptr;
        }
        ASSERT_NE(a, nullptr) << "no roster slot stands at " << p.x << " " << p.z;
        SCOPED_TRACE(Where(a));
        SetGlobal(kGlobalFlightEndReason, 0);
        a->throttle = 100;
        // The take-off roll: until the aircraft flies, at most 30 s.
        for (int32_t t = 0; t < kRollTicks && !g_FlightModel.leftGround; t += kRollStep) Roll(kRollStep);
        const uint32_t damage = acpart::DamageWord(a->animData, AnimBlockSize(a->animData));
        EXPECT_EQ(damage, 0u) << "damage word";
        EXPECT_FALSE(a->Destroyed());
        EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
        EXPECT_EQ(testsim::SimWorld::EndReason(), 0);
    }
}

}  // namespace
