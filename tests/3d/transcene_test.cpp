// A golden image of the transient effects on the demo field: a burning
// wreck and a big explosion (its fire and five debris pieces) beside the
// demo aircraft, drawn through the items frame from the demo's own effect
// shapes. tests/3d/golden/transients.txt holds the checksum and the PNG lies
// beside it; BRV_UPDATE_GOLDEN=1 rewrites both.
#include <gtest/gtest.h>

#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "bfields/flightob.h"
#include "general/maths.h"
#include "movecode/movelist.h"
#include "support/demoscene.h"

namespace {

using namespace testscene;

class TransientSceneTest : public DemoSceneTest {
protected:
    TransientSceneTest() : DemoSceneTest("brvtransients-", "transients.txt") {}
    void SetUp() override {
        DemoSceneTest::SetUp();
        view.cameraRoutine = [](ViewSelector&) {};
        flight_ = std::make_unique<Flight>(&grid, g_FrameTimer.totalTicks);
        g_Maths.RestoreRandomTable();
    }
    void TearDown() override {
        flight_.reset();  // the transients go with the other items
        DemoSceneTest::TearDown();
        g_Maths.RestoreRandomTable();
    }
    std::unique_ptr<Flight> flight_;
};

TEST_F(TransientSceneTest, BurningWreckAndBigExplosionOnTheField) {
    AddAircraft(kAt, kHeightAbove, kAt, 0x2000);
    ShapeItem* wreck = AddItem(129, kAt - 600, kHeightAbove - 800, kAt + 1200);
    ShapeItem* blast = AddItem(1, kAt + 700, kHeightAbove - 800, kAt + 1500);
    g_TransientManager.SpawnBurningWreck(wreck, &grid);
    g_TransientManager.SpawnBigExplosion(blast, &grid);
    // The fire of the wreck and of the explosion, and five pieces of debris.
    int made = 0;
    for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink) {
        ++made;
        t->y = std::max(t->y, kHeightAbove - 800);  // the field here is not the flat ground at 0
    }
    EXPECT_EQ(made, 7);
    view.viewMode = ViewSelector::kChaseMode;
    view.x = kAt;
    view.y = kHeightAbove + 1500;
    view.z = kAt - 9000;
    view.heading = 0;
    view.pitch = 0xFC00;
    view.roll = 0;
    g_FrameRenderer.RenderItemsFrame(w.get(), &grid, &view);
    Check("effects_field");
    // At the frame's end nothing is killed yet: all stay.
    g_TransientManager.DeleteKilled();
    EXPECT_EQ(g_TransientManager.liveCount, 7);
}

}  // namespace
