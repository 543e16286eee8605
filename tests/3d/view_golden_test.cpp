// Golden images of the view modes on the demo data: the demo aircraft
// flying with a second aircraft as its target and a lorry below, seen
// through the camera routine of each outside mode in the items frame, and
// the sight view's cross in a whole frame.
//
// The expected checksums are tests/3d/golden/views.txt, with a PNG of each
// image beside it; BRV_UPDATE_GOLDEN=1 rewrites both after a deliberate
// change (look at the PNGs before keeping them).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "3d/viewsel.h"
#include "3d/world.h"
#include "support/demoscene.h"

namespace {

using namespace testscene;

constexpr int16_t kLookLeft = 0x4000;     // the camera's heading offset
constexpr uint16_t kLeftWingDown = 0xE000;

class ViewGoldenTest : public DemoSceneTest {
protected:
    ViewGoldenTest() : DemoSceneTest("brvview-", "views.txt") {}
};

// The scene: the player's aircraft heading north-east and climbing a
// little, its target ahead to the right, a lorry on the ground below.
TEST_F(ViewGoldenTest, OutsideModes) {
    Aircraft* own = AddAircraft(kAt, kHeightAbove, kAt, 0x2000);
    own->pitch = 0x0200;
    own->vx = 2000;
    own->vz = 2000;
    own->vy = 150;
    Aircraft* aim = AddAircraft(kAt + 2500, kHeightAbove + 300, kAt + 4000, 0x1000, 0x0800);
    AddItem(100, kAt - 300, kHeightAbove - 900, kAt + 400);
    struct Row {
        const char* name;
        uint8_t mode;
    };
    const Row rows[] = {{"view_chase", 2}, {"view_orbit", 3}, {"view_reverse", 4}, {"view_fixed_a", 5},
                        {"view_fixed_b", 6}, {"view_pass_by", 7}, {"view_flight_path", 8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::fill(pixels.begin(), pixels.end(), kSky);
        view.AttachToPlayer(own);
        view.smoothing = 0;
        view.target = aim;
        view.viewTarg = ViewSelector::kEnemyTarget;
        view.InstallMode(r.mode);
        view.CopyTicks();
        view.RunCamera();
        ASSERT_EQ(view.viewMode, r.mode);
        g_FrameRenderer.RenderItemsFrame(w.get(), &grid, &view);
        Check(r.name);
    }
}

// A look to the left from the cockpit turns about the aircraft's own axes:
// level, the aircraft beside it stands on the horizontal middle line with
// the lorries below out of sight; banked 45 degrees (left wing down) the
// look runs along the lowered wing, down onto the lorries, which stand in
// a level row (the view is not rolled).
TEST_F(ViewGoldenTest, ASideLookFromTheCockpitFollowsTheBank) {
    Aircraft* own = AddAircraft(kAt, kHeightAbove, kAt, 0x0000);
    AddAircraft(kAt - 3000, kHeightAbove, kAt, 0x0000);
    for (int32_t dz : {-1500, 0, 1500}) AddItem(100, kAt - 3000, kHeightAbove - 3000, kAt + dz);
    struct Row {
        const char* name;
        uint16_t roll;
    };
    for (const Row& r : {Row{"view_side_look_level", 0}, Row{"view_side_look_banked", kLeftWingDown}}) {
        SCOPED_TRACE(r.name);
        own->roll = r.roll;
        std::fill(pixels.begin(), pixels.end(), kSky);
        view.AttachToPlayer(own);
        view.smoothing = 0;
        view.InstallMode(ViewSelector::kCockpitMode1);
        view.camera.heading = kLookLeft;
        view.CopyTicks();
        view.RunCamera();
        g_FrameRenderer.RenderItemsFrame(w.get(), &grid, &view);
        Check(r.name);
    }
}

// The sight view: from the aircraft with its attitude, the cross drawn over
// the frame.
TEST_F(ViewGoldenTest, SightCross) {
    Aircraft* own = AddAircraft(kAt, kHeightAbove, kAt, 0x0000);
    AddAircraft(kAt + 100, kHeightAbove + 50, kAt + 3000, 0x4000);
    view.AttachToPlayer(own);
    view.InstallMode(ViewSelector::kSightMode);
    g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    EXPECT_EQ(view.x, own->x);
    Check("view_sight");
}

}  // namespace
