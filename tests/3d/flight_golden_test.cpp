// Whole flight frames on the simulation harness: the demo region's area
// battlefield and scene, the 3D set up as the flight sheet does it, every
// step of the frame live (view, palette, items, ground, clouds, horizon,
// sun, cockpit, sight). Golden images by day over the airfield and the
// town, at dawn, at dusk, at night and in hazy weather, the cockpit with
// its instruments and the sight cross on the demo mission, and the last
// frame of a flight of a few virtual minutes across the region.
//
// The expected checksums are tests/3d/golden/flight.txt; next to it lies a
// PNG of each image. After a deliberate change of the drawing or of the
// demo data, run the suite once with BRV_UPDATE_GOLDEN=1 to rewrite both
// (each frame is the same whatever ran before it), and look at the PNGs
// before keeping them.
#include <gtest/gtest.h>

#include <algorithm>

#include "3d/imagemap.h"
#include "3d/landscap.h"
#include "H/settings.h"
#include "support/golden.h"
#include "support/simfix.h"
#include "support/simframe.h"

namespace flight_golden_test {

constexpr uint16_t kMission = 0x7903;  // the squadron in the air short of its first route point
constexpr uint8_t kMarker = 253;
constexpr uint8_t kDefaultDetail = 0x7E;  // the settings' defaults: every detail but the near haze
constexpr int16_t kDefaultShading = 1;

// A fixed eye over the demo region.
struct Shot {
    const char* name;
    int32_t x, z;
    int32_t height;         // above the ground under the eye
    uint16_t heading;       // clockwise from north
    int16_t pitchUp;
    int32_t seconds;        // time of day
    int16_t sky;            // 0 low cloud base, 1 high, 2 hazy with the low base
    uint8_t detail;
};

constexpr uint16_t kTowardsTown = 0x1E94;  // 43 degrees: from Bellecourt-Field to Valmoraine
// 1.5 km short of Bellecourt-Field, looking across it towards the town.
constexpr int32_t kEyeX = 23248000;
constexpr int32_t kEyeZ = 26490000;

const Shot kShots[] = {
    {"flight_airfield_day", kEyeX, kEyeZ, 30000, kTowardsTown, -0x0580, 43200, 1, kDefaultDetail},  // the benchmark's
    {"flight_airfield_low", 23320000, 26555000, 2500, kTowardsTown, -0x0200, 43200, 1, kDefaultDetail},
    {"flight_town_1000m", 23700000, 26950000, 100000, kTowardsTown, -0x0C00, 50400, 1, kDefaultDetail},
    {"flight_dawn", kEyeX, kEyeZ, 20000, kTowardsTown, 0x0400, 18000 - 600, 0, kDefaultDetail},
    {"flight_dusk", kEyeX, kEyeZ, 20000, kTowardsTown, 0x0400, 75600 + 600, 0, kDefaultDetail},
    {"flight_night", kEyeX, kEyeZ, 20000, kTowardsTown, 0x0400, 82800, 0, kDefaultDetail},
    {"flight_hazy", kEyeX, kEyeZ, 20000, kTowardsTown, 0x0200, 43200, 2, kDefaultDetail},
};

class FlightFrameTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        InitImageMapModule();
        savedTimer_ = g_FrameTimer;
        g_ShapeInterpreter.ticks = 0;  // the shapes' clock starts with the flight
        world->landscape = true;
        g_Settings.shadingLevel = kDefaultShading;
    }
    void TearDown() override {
        frame.reset();
        world->Stop3D();
        testsim::EndFrameRun(savedTimer_);
        SimTest::TearDown();
    }
    void Start() {
        world->Start3D();
        frame = std::make_unique<testsim::SimFrame>(*world);
    }
    static void SetSky(int16_t sky) { g_Career.live.Bytes().SetU16(career::kSkyCode, static_cast<uint16_t>(sky)); }
    static void Check(const std::string& name, const platform::Image& image) {
        testgolden::CheckImage(image, name, BRV_SOURCE_DIR "/tests/3d/golden", "flight.txt");
    }

    std::unique_ptr<testsim::SimFrame> frame;

private:
    FrameTimer savedTimer_;
};

// Fixed eyes over the area battlefield and the scene table: the day, the
// time-of-day palettes and the weather's haze over the same country.
TEST_F(FlightFrameTest, WholeFramesOverTheDemoRegion) {
    world->LoadFile(testsim::kDemoAreaFile);
    world->AddScene();
    testsim::FixView(kShots[0].x, 0, kShots[0].z, kShots[0].heading, kShots[0].pitchUp);  // no player to follow
    Start();
    for (const Shot& s : kShots) {
        SCOPED_TRACE(s.name);
        SetSky(s.sky);
        g_Settings.detailSetC = s.detail;
        g_FrameTimer.totalTicks = static_cast<uint32_t>(s.seconds) * 100;
        g_FrameRenderer.ResetPalette(false);
        // The window is set up around the eye at about its height, as a
        // flight's start has it, and the eye is then put over the ground.
        testsim::FixView(s.x, s.height, s.z, s.heading, s.pitchUp);
        testsim::SimWorld::RestartView();
        g_ViewSelector.y = g_LandscapeRenderer.GroundHeight(s.x, 0, s.z) + s.height;
        frame->Draw(kMarker);
        Check(s.name, frame->Image());
        EXPECT_LT(frame->Count(kMarker), 200) << "the frame left the window unpainted";
    }
}

// The demo mission from the player's seat: the cockpit with its panel and
// dials over the world, then the sight view with its cross.
TEST_F(FlightFrameTest, CockpitAndSightOnTheMission) {
    SetSky(1);
    g_Settings.detailSetC = kDefaultDetail;
    world->LoadMission(kMission);
    world->AddScene();
    Start();
    ASSERT_NE(g_ViewSelector.GetOwnItem(), nullptr);
    world->Run(10);
    struct Row {
        const char* name;
        uint8_t mode;
    };
    for (const Row& r : {Row{"flight_cockpit", ViewSelector::kCockpitMode0}, Row{"flight_sight", ViewSelector::kSightMode}}) {
        SCOPED_TRACE(r.name);
        g_ViewSelector.InstallMode(r.mode);
        frame->Draw(kMarker);
        Check(r.name, frame->Image());
    }
}

// The view object flies across the region for three virtual minutes, 600 m
// up at 55 m/s from behind Bellecourt-Field past the town in a slow turn,
// the ground streamed around it as the world ticks run; a frame is drawn
// every 30 world ticks. The last frame is a golden image; the world stays
// sound throughout and no frame leaves the window unpainted.
TEST_F(FlightFrameTest, AHeadlessFlightAcrossTheRegion) {
    constexpr int32_t kTicks = 6000;  // three minutes
    constexpr int32_t kEvery = 30;
    constexpr int32_t kStep = 165;  // units a world tick
    SetSky(1);
    g_Settings.detailSetC = kDefaultDetail;
    world->LoadFile(testsim::kDemoAreaFile);
    world->AddScene();
    testsim::FixView(kEyeX, 60000, kEyeZ, kTowardsTown, -0x0400);
    Start();
    const int32_t firstWindowX = g_LandscapeStreamer.windowX, firstWindowZ = g_LandscapeStreamer.windowZ;
    int32_t x = kEyeX, z = kEyeZ;
    world->script = [&x, &z](int32_t tick) {
        const uint16_t heading = static_cast<uint16_t>(kTowardsTown + tick * 2);
        const SinCosPair h = Maths::SinCos(heading);
        x += kStep * h.sin >> 15;
        z += kStep * h.cos >> 15;
        testsim::FixView(x, 60000, z, heading, -0x0400);
    };
    long unpainted = 0;
    for (int32_t n = 0; n < kTicks / kEvery; ++n) {
        world->Run(kEvery);
        frame->Draw(kMarker);
        unpainted = std::max(unpainted, frame->Count(kMarker));
    }
    EXPECT_EQ(world->firstSectorFault, "");
    const int64_t dx = int64_t{x} - kEyeX, dz = int64_t{z} - kEyeZ;
    EXPECT_GT(dx * dx + dz * dz, int64_t{800000} * 800000) << "the flight went nowhere";
    // The streamer's window went along with the eye.
    EXPECT_NE(g_LandscapeStreamer.windowX, firstWindowX);
    EXPECT_NE(g_LandscapeStreamer.windowZ, firstWindowZ);
    EXPECT_LT(unpainted, 200);
    Check("flight_last_frame", frame->Image());
}

}  // namespace
