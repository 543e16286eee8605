// Golden images of the frame renderer on the demo data: the items frame of
// the demo aircraft from four sides, a cockpit view with the demo's mask
// hiding what lies behind the panel, and the time-of-day palettes at dawn
// and dusk as swatches of their 256 colours.
//
// The expected checksums are tests/3d/golden/frames.txt; next to it lies a
// PNG of each image for a person to look at. After a deliberate change of
// the drawing or of the demo data, run the tests once with
// BRV_UPDATE_GOLDEN=1 to rewrite both, and look at the PNGs before keeping
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "3d/viewsel.h"
#include "3d/world.h"
#include "support/demoscene.h"

namespace frame_golden_test {

using namespace testscene;

// A camera 1500 units from the aircraft on one side, looking at it.
struct Camera {
    const char* name;
    int32_t dx, dy, dz;
    uint16_t heading, pitch;
};

const Camera kCameras[] = {
    {"items_behind", 0, 200, -1500, 0x0000, 0x0000},
    {"items_front", 0, 200, 1500, 0x8000, 0x0000},
    {"items_side", -1500, 200, 0, 0xC000, 0x0000},
    {"items_above", 0, 1500, 1, 0x0000, 0x4000},
};

class FrameGoldenTest : public DemoSceneTest {
protected:
    FrameGoldenTest() : DemoSceneTest("brvframe-", "frames.txt") {}
    void SetUp() override {
        DemoSceneTest::SetUp();
        view.cameraRoutine = [](ViewSelector&) {};  // the tests place the camera themselves
    }
};

// The demo aircraft with a wingman behind it and a lorry below, seen from
// four sides through the items frame.
TEST_F(FrameGoldenTest, ItemsFrameFromFourSides) {
    AddAircraft(kAt, kHeightAbove, kAt, 0x0000, 0x0600);
    AddAircraft(kAt + 700, kHeightAbove + 150, kAt - 900, 0x0000);
    AddItem(100, kAt - 300, kHeightAbove - 600, kAt + 400);
    view.viewMode = ViewSelector::kChaseMode;
    for (const Camera& c : kCameras) {
        SCOPED_TRACE(c.name);
        std::fill(pixels.begin(), pixels.end(), kSky);
        view.x = kAt + c.dx;
        view.y = kHeightAbove + c.dy;
        view.z = kAt + c.dz;
        view.heading = c.heading;
        view.pitch = c.pitch;
        view.roll = 0;
        g_FrameRenderer.RenderItemsFrame(w.get(), &grid, &view);
        Check(c.name);
    }
}

// From the cockpit of the player's aircraft (view mode 0): the demo's mask
// of the instrument panel is drawn first, its occlusion table hides what
// lies wholly behind the panel, and the aircraft ahead are drawn over the
// rest. The overlay and its instruments are drawn by the cockpit shapes'
// own code.
TEST_F(FrameGoldenTest, CockpitViewWithItsMask) {
    Aircraft* own = AddAircraft(kAt, kHeightAbove, kAt, 0x0000);
    AddAircraft(kAt + 200, kHeightAbove + 80, kAt + 2500, 0x1000, 0x0800);
    AddAircraft(kAt - 150, kHeightAbove - 500, kAt + 2000, 0x0000);  // behind the panel
    view.ownItem = own;
    view.viewMode = ViewSelector::kCockpitMode0;
    view.x = own->x;
    view.y = own->y + 60;
    view.z = own->z;
    view.heading = view.pitch = view.roll = 0;
    g_FrameRenderer.SetUpEye(w.get(), &grid, &view);
    g_PolygonRenderer.UseOcclusionTable(false);
    g_FrameRenderer.DrawOwnAircraft(&view, true);
    g_PolygonRenderer.UseOcclusionTable(true);
    g_FrameRenderer.DrawItems(&view, true);
    g_FrameRenderer.Flush();
    g_FrameRenderer.FreeEye();
    g_PolygonRenderer.UseOcclusionTable(false);
    Check("cockpit_mask");
}

// A whole cockpit frame (view mode 0) on the demo data: the mask, the
// aircraft ahead, then the overlay with its dials, compass card and
// inclinometer over the panel, read from the player's block.
TEST_F(FrameGoldenTest, CockpitFrameWithOverlay) {
    Aircraft* own = AddAircraft(kAt, kHeightAbove, kAt, 0x0000);
    g_ShapeInterpreter.MakePlayerAnim(own);
    AddAircraft(kAt + 200, kHeightAbove + 80, kAt + 2500, 0x1000, 0x0800);
    view.ownItem = own;
    view.viewMode = ViewSelector::kCockpitMode0;
    view.x = own->x;
    view.y = own->y + 60;
    view.z = own->z;
    view.heading = view.pitch = view.roll = 0;
    g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    Check("cockpit_frame");
}

// The demo sun at noon, looking straight up from above the cloud base.
TEST_F(FrameGoldenTest, SunAboveTheCloudBase) {
    g_FrameTimer.totalTicks = 46800u * 100;
    view.viewMode = ViewSelector::kChaseMode;
    view.x = kAt;
    view.y = 400000;
    view.z = kAt;
    view.heading = view.roll = 0;
    view.pitch = 0xC000;
    g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    Check("sun_above_clouds");
}

// The demo's time-of-day palettes half way through dawn and dusk: 16 x 16
// swatches of 20 pixels, colour 0 at the top left.
TEST_F(FrameGoldenTest, DawnAndDuskPalettes) {
    constexpr int32_t kRise = 21600, kSet = 72000;
    ByteView v = g_Career.live.Bytes();
    v.SetU32(career::kDaylightStart, kRise);
    v.SetU32(career::kDaylightEnd, kSet);
    struct Row {
        const char* name;
        int32_t seconds;
    };
    const Row rows[] = {{"palette_dawn", kRise - 900}, {"palette_dusk", kSet + 900}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        g_FrameRenderer.window = w.get();
        g_FrameRenderer.eyeY = 10000;
        g_FrameRenderer.ResetPalette(false);
        g_FrameRenderer.TimeOfDayPalette(static_cast<uint32_t>(r.seconds) * 100);
        ASSERT_NE(g_ScreenRecord->Palette, nullptr);
        platform::Image image;
        image.Resize(320, 320);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 320; ++x) {
                int c = (y / 20) * 16 + x / 20;
                for (int k = 0; k < 3; ++k) image.At(x, y)[k] = g_ScreenRecord->Palette[c * 3 + k];
            }
        CheckImage(r.name, image);
    }
}

}  // namespace
