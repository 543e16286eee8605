// The cloud layer and the horizon over the demo ground: whole frames just
// under the cloud base, inside the layer, above the tops and low with the
// distant country of the ground horizon; inside the layer the whole view
// is cloud; and below the base nothing of the window is left unpainted,
// whichever way the eye looks.
//
// The expected checksums are tests/3d/golden/clouds.txt; next to it lies a
// PNG of each image. After a deliberate change of the drawing or of the
// demo data, run the tests once with BRV_UPDATE_GOLDEN=1 to rewrite both,
// and look at the PNGs before keeping them.
#include <gtest/gtest.h>

#include <algorithm>

#include "3d/grndalt.h"
#include "3d/lstream.h"
#include "H/settings.h"
#include "support/demoscene.h"

namespace clouds_golden_test {

using namespace testscene;

constexpr int32_t kX = 23800000;  // over the town by the river
constexpr int32_t kZ = 26830000;
constexpr int32_t kHighBase = LandscapeRenderer::kHighCloudBase;
constexpr uint8_t kMarker = 253;
constexpr long kCrackPixels = 200;

class CloudSceneTest : public DemoSceneTest {
protected:
    CloudSceneTest() : DemoSceneTest("brvclouds-", "clouds.txt", true) {}
    void SetUp() override {
        DemoSceneTest::SetUp();
        g_Career.live.Bytes().SetU16(career::kSkyCode, 1);  // the high cloud base
        g_ViewSelector.cameraRoutine = [](ViewSelector&) {};
        view.cameraRoutine = [](ViewSelector&) {};
        view.viewMode = ViewSelector::kChaseMode;
        g_Settings.detailSetC = 0;
        g_Settings.shadingLevel = 0;
        // As a flight is set up: the streamer reset, the ground streaming,
        // the window and its images around the eye.
        GroundAltitude::groundStreaming = 0;
        g_LandscapeStreamer.Reset();
        GroundAltitude::groundStreaming = 1;
        g_ViewSelector.x = kX;
        g_ViewSelector.z = kZ;
        g_ViewSelector.y = 100000;
        g_LandscapeStreamer.InitWindow();
    }
    void TearDown() override {
        g_LandscapeStreamer.Shutdown();
        GroundAltitude::groundStreaming = 0;
        g_ViewSelector.x = g_ViewSelector.y = g_ViewSelector.z = 0;
        g_ViewSelector.heading = g_ViewSelector.pitch = 0;
        g_ViewSelector.cameraRoutine = nullptr;
        g_Settings.detailSetC = 0;
        uint8_t none = 0;
        w->SwapFadeLevel(&none);
        DemoSceneTest::TearDown();
    }
    void Frame(int32_t y, uint16_t heading, uint16_t pitch, uint8_t fill = kSky) {
        g_ViewSelector.y = y;
        g_ViewSelector.heading = heading;
        view.x = kX;
        view.y = y;
        view.z = kZ;
        view.heading = heading;
        view.pitch = pitch;
        view.roll = 0;
        std::fill(pixels.begin(), pixels.end(), fill);
        g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    }
    // The window in the palette the frame chose (the world's time of day).
    void CheckInFramePalette(const std::string& name) {
        const uint8_t* p = g_ScreenRecord->Palette;
        ASSERT_NE(p, nullptr);
        platform::Image image;
        image.Resize(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t c = pixels[static_cast<size_t>(y * kWidth + x)];
                for (int k = 0; k < 3; ++k) image.At(x, y)[k] = p[c * 3 + k];
            }
        CheckImage(name, image);
    }
};

TEST_F(CloudSceneTest, TheCloudLayerFromFiveViews) {
    struct Case {
        const char* name;
        int32_t y;
        uint16_t heading, pitch;
        uint8_t detail;
    };
    const Case cases[] = {
        {"clouds_under_base", kHighBase - 3000, 0x1000, 0xFA00, 0x00},
        {"clouds_under_textured", kHighBase - 30000, 0x1000, 0xF600, 0x0C},
        {"clouds_inside", kHighBase + 2000, 0x1000, 0x0000, 0x0C},
        {"clouds_above_tops", kHighBase + 60000, 0x3000, 0x0C00, 0x08},
        {"clouds_ground_horizon", 100000, 0x2000, 0x0000, 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Settings.detailSetC = c.detail;
        Frame(c.y, c.heading, c.pitch);
        CheckInFramePalette(c.name);
    }
}

// Inside the layer the whole view is one flat cloud colour, faded at 11,
// and no ground is drawn.
TEST_F(CloudSceneTest, InsideTheLayerAllIsCloud) {
    for (uint16_t pitch : {uint16_t{0xE000}, uint16_t{0}, uint16_t{0x2000}}) {
        SCOPED_TRACE(pitch);
        Frame(kHighBase + 3000, 0x2400, pitch, kMarker);
        EXPECT_EQ(g_LandscapeRenderer.insideCloud, 1);
        EXPECT_EQ(g_LandscapeRenderer.fadeLevel, 11);
        const uint8_t first = pixels[0];
        EXPECT_NE(first, kMarker);
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), first), static_cast<long>(pixels.size()));
    }
}

// With the ground horizon on, the bands, the ground, the distant country
// and the underside of the clouds leave no part of the window unpainted. A
// few single pixels still fall through cracks between ground cells (up to
// about 150 in these views); a missing band or horizon leaves tens of
// thousands.
TEST_F(CloudSceneTest, BelowTheBaseNothingIsLeftUnpainted) {
    g_Settings.detailSetC = 0x04;
    const int32_t ground = g_LandscapeRenderer.GroundHeight(kX, 100, kZ);
    for (int32_t y : {ground + 3000, ground + 30000, 100000, 250000, kHighBase - 1000})
        for (uint16_t pitch : {uint16_t{0xE000}, uint16_t{0xF000}, uint16_t{0}, uint16_t{0x1000}, uint16_t{0x2000}}) {
            SCOPED_TRACE(testing::Message() << y << " " << pitch);
            Frame(y, 0x3400, pitch, kMarker);
            EXPECT_LT(std::count(pixels.begin(), pixels.end(), kMarker), kCrackPixels);
        }
}

}  // namespace
