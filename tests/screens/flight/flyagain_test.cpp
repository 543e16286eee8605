// A quick mission flown twice in the flight sheet with collisions on and
// the guns' key held: the first flight's end leaves no
// pointer to its aircraft behind, so the second flight's collision and
// weapons steps meet only the second flight's world.
#include <gtest/gtest.h>

#include "3d/transite.h"
#include "H/flightkeys.h"
#include "bfields/persons.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "support/flight.h"
#include "support/pilot.h"

namespace flyagain_test {

constexpr uint16_t kAlt = 0x38;
constexpr uint16_t kX = 0x2D;
constexpr uint16_t kCollisions = 0x02;  // second option set

class FlyAgainTest : public testflight::FlightTest {};

TEST_F(FlyAgainTest, TheSecondFlightMeetsOnlyItsOwnWorld) {
    g_Settings.optionSetB = static_cast<uint16_t>(g_Settings.optionSetB | kCollisions);
    platform::KeyboardController& k = platform::TheKeyboardController();
    const uint16_t guns = testflight::ScriptedPilot::KeyOf(flightkey::kGuns);
    for (int flight = 1; flight <= 2; ++flight) {
        SCOPED_TRACE(testing::Message() << "flight " << flight);
        ASSERT_NE(FlyQuick(0), nullptr);
        ASSERT_NE(g_FlightModel.player, nullptr);
        EXPECT_EQ(PlayerAircraft(), g_FlightModel.player);
        k.KeyAt(platform::TheMachine().Now(), guns, true);
        int most = 0;
        for (int i = 0; i < 60; ++i) {
            RunFrames(1);
            int bullets = 0;
            for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
                bullets += t->shape == 50 && t->launcher == PlayerAircraft();
            most = std::max(most, bullets);
        }
        k.KeyAt(platform::TheMachine().Now(), guns, false);
        EXPECT_GT(most, 0) << "the guns did not fire";
        PressWith(kAlt, kX);
        for (int i = 0; i < 5 && Flight() != nullptr; ++i) RunFrames(1);
        ASSERT_EQ(Flight(), nullptr);
        // Nothing points into the freed world: the steps find no player.
        EXPECT_EQ(PlayerAircraft(), nullptr);
        EXPECT_EQ(g_FlightModel.player, nullptr);
        g_TransientManager.PlayerCollisionTick();
        g_TransientManager.PlayerWeaponsTick(g_FlightModel.player, g_MovementLists.currentGrid);
    }
}

}  // namespace
