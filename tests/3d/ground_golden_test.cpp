// Golden images of the ground over the demo stretch of the front (no
// clouds yet): low over the home airfield, 500 m over the town and the
// river, 2000 m up, a steep look down, and one view with texture smoothing
// off and on. Each view sets the landscape streamer up on the demo disc as
// a flight does (reset, then the window with its images around the eye)
// and renders a whole frame.
//
// The expected checksums are tests/3d/golden/ground.txt; next to it lies a
// PNG of each image. After a deliberate change of the drawing or of the
// demo landscape, run the tests once with BRV_UPDATE_GOLDEN=1 to rewrite
// both, and look at the PNGs before keeping them.
#include <gtest/gtest.h>

#include <algorithm>

#include "3d/grndalt.h"
#include "3d/lstream.h"
#include "H/settings.h"
#include "support/demoscene.h"

namespace {

using namespace testscene;

class GroundGoldenTest : public DemoSceneTest {
protected:
    GroundGoldenTest() : DemoSceneTest("brvground-", "ground.txt", true) {}
    void SetUp() override {
        DemoSceneTest::SetUp();
        // A mission sky with the high cloud base: 2000 m is below it.
        g_Career.live.Bytes().SetU16(career::kSkyCode, 1);
        g_ViewSelector.cameraRoutine = [](ViewSelector&) {};
        view.cameraRoutine = [](ViewSelector&) {};
        view.viewMode = ViewSelector::kChaseMode;
        g_Settings.detailSetC = 0;
        g_Settings.shadingLevel = 0;
    }
    void TearDown() override {
        g_LandscapeStreamer.Shutdown();
        GroundAltitude::groundStreaming = 0;
        g_ViewSelector.x = g_ViewSelector.y = g_ViewSelector.z = 0;
        g_ViewSelector.heading = g_ViewSelector.pitch = 0;
        g_ViewSelector.cameraRoutine = nullptr;
        g_Settings.detailSetC = 0;
        DemoSceneTest::TearDown();
    }
    // The window in the palette the frame chose (the world's time of day).
    // The eye placed at (x, z) a height over the ground, the streamer set
    // up around it as a flight's start does, and the frame rendered.
    void Render(int32_t x, int32_t z, int32_t above, uint16_t heading, uint16_t pitch) {
        GroundAltitude::groundStreaming = 0;
        g_LandscapeStreamer.Reset();
        GroundAltitude::groundStreaming = 1;
        g_ViewSelector.x = x;
        g_ViewSelector.z = z;
        g_ViewSelector.y = 100000;
        g_ViewSelector.heading = heading;
        g_LandscapeStreamer.InitWindow();
        const int32_t ground = g_LandscapeRenderer.GroundHeight(x, 100, z);
        g_ViewSelector.y = ground + above;
        view.x = x;
        view.y = ground + above;
        view.z = z;
        view.heading = heading;
        view.pitch = pitch;
        view.roll = 0;
        std::fill(pixels.begin(), pixels.end(), kSky);
        g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
    }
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

TEST_F(GroundGoldenTest, TheDemoGroundFromSixViews) {
    struct Case {
        const char* name;
        int32_t x, z;      // centimetres east and north
        int32_t above;     // over the ground under the eye
        uint16_t heading, pitch;
        uint8_t detail;
    };
    const Case cases[] = {
        {"ground_airfield", 23240000, 26580000, 2500, 0x3C00, 0x0200, 0x00},
        {"ground_town_500m", 23800000, 26830000, 50000, 0x0000, 0x0C00, 0x00},
        {"ground_2000m", 23900000, 26900000, 200000, 0x2000, 0x1000, 0x00},
        {"ground_look_down", 23350000, 26600000, 40000, 0x4000, 0x3800, 0x00},
        {"ground_smoothing_off", 23780000, 27060000, 4000, 0x1400, 0x0A00, 0x00},
        {"ground_smoothing_on", 23780000, 27060000, 4000, 0x1400, 0x0A00, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Settings.detailSetC = c.detail;
        Render(c.x, c.z, c.above, c.heading, c.pitch);
        CheckInFramePalette(c.name);
    }
}

// A far image takes one texel in `step` each way of each of its blocks,
// through the feature remap: the texels of its blocks decoded whole, with
// texture smoothing and without, at each far level, over the town.
TEST_F(GroundGoldenTest, AFarImageSamplesItsBlocksDecodedWhole) {
    LandscapeStreamer& ls = g_LandscapeStreamer;
    constexpr int32_t kX = 23800000, kZ = 26830000;
    Render(kX, kZ, 50000, 0, 0x0C00);
    ASSERT_NE(ls.codeTable, nullptr);
    std::vector<uint8_t> block(kLandscapeBlockBytes);
    uint8_t record[kLandRecordBytes];
    for (const uint8_t detail : {uint8_t{0}, option::kSmoothingBit}) {
        g_Settings.detailSetC = detail;
        for (int level = LandscapeStreamer::kFirstFarLevel; level < LandscapeRenderer::kLevels; ++level) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", detail set C " << int{detail});
            const int blocks = 1 << (level - LandscapeStreamer::kFirstFarLevel);
            const int part = kLevelImageSide / blocks, step = (kTexelSide - 1) / part;
            const int32_t x0 = kX & -(blocks * kBlockUnits), z0 = kZ & -(blocks * kBlockUnits);
            std::vector<uint8_t> image(kLevelImageBytes);
            ASSERT_TRUE(ls.FillFarImage(image.data(), x0 >> LandscapeStreamer::kKeyShift,
                                        z0 >> LandscapeStreamer::kKeyShift, level));
            int wrong = 0;
            for (int bz = 0; bz < blocks; ++bz)
                for (int bx = 0; bx < blocks; ++bx) {
                    ASSERT_TRUE(ls.FarRecord(x0 + bx * kBlockUnits, z0 + bz * kBlockUnits, record));
                    ls.DecodeBlock(record, block.data(), block.data() + kBlockHeightsOffset);
                    for (int k = 0; k < part; ++k)
                        for (int j = 0; j < part; ++j) {
                            const uint8_t want = block[(kTexelSide - 1 - k * step) * kTexelSide + j * step];
                            wrong += image[2 + (bz * part + k) * kLevelImageSide + bx * part + j] != want;
                        }
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Level at a player's heights, from low over the fields to cruise height:
// the ground below the horizon shows the country (many colours, no one of
// them covering the rows) out to where the haze takes it, right up to the
// horizon, with no band of the sky's colour between them. The second frame
// has the far country's images the first one asked for.
TEST_F(GroundGoldenTest, LevelTheCountryReachesTheHorizonFromEveryHeight) {
    struct Case {
        const char* name;
        int32_t above;  // centimetres over the ground
        uint16_t heading;
        int clearFrom;  // rows below the horizon from which no sky shows (the far hills stand up to it low down)
    };
    const Case cases[] = {
        {"ground_1000ft", 30480, 0x2000, 10},
        {"ground_3500ft", 106680, 0x2000, 2},
        {"ground_5000ft", 152400, 0xA000, 2},
    };
    constexpr int kHorizon = kHeight / 2;  // the eye's level with the view level
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Settings.detailSetC = 0x7E;
        Render(23900000, 26900000, c.above, c.heading, 0);
        std::fill(pixels.begin(), pixels.end(), kSky);
        g_FrameRenderer.RenderFrame(w.get(), &grid, &view);
        const uint8_t sky = pixels[static_cast<size_t>((kHorizon - 20) * kWidth + kWidth / 2)];
        auto row = [&](int y) { return &pixels[static_cast<size_t>(y * kWidth)]; };
        // Just below the horizon: the far country, not the sky.
        for (int y = kHorizon + c.clearFrom; y < kHorizon + c.clearFrom + 10; ++y)
            EXPECT_LT(std::count(row(y), row(y) + kWidth, sky), kWidth / 20) << "sky colour " << y - kHorizon << " rows below the horizon";
        // Every band of rows from a little below it (where the haze has taken
        // the country) down to the picture's foot: texture, not one colour.
        for (int y = kHorizon + 32; y + 16 <= kHeight; y += 16) {
            int counts[256] = {};
            for (int k = y; k < y + 16; ++k)
                for (int x = 0; x < kWidth; ++x) ++counts[row(k)[x]];
            const int distinct = static_cast<int>(std::count_if(std::begin(counts), std::end(counts), [](int n) { return n > 0; }));
            const int most = *std::max_element(std::begin(counts), std::end(counts));
            EXPECT_GE(distinct, 12) << "colours in the rows " << y - kHorizon << " and on below the horizon";
            EXPECT_LT(most, 16 * kWidth / 2) << "one colour covers the rows " << y - kHorizon << " and on below the horizon";
        }
        CheckInFramePalette(c.name);
    }
}

}  // namespace
