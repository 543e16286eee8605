// The landscape on the demo data: level images built per second for each
// level, near and far, with texture smoothing off and on (a frame builds
// them for about 3 ticks, 30 ms), and the ground of one frame,
// DrawLandscape plus the flush of its cells, at three eye heights over the
// demo front.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "3d/3dcode.h"
#include "3d/drawtree.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "scene.h"

namespace land_bench {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Over the demo front, between the town and the home airfield.
constexpr int32_t kEyeX = 23600000;
constexpr int32_t kEyeZ = 26800000;

// The installed demo game in C:, its disc in D:, the streamer's window and
// images set up around the eye as a flight does.
struct LandScene {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 40);
    std::vector<uint8_t> blend = benchscene::AverageBlend();
    Window window;
    SectorGrid grid;
    ViewSelector view;

    LandScene() {
        benchdemo::StartDemo();
        InitImageMapModule();
        SetBlendTable(blend.data());
        SetFillMode(1);
        benchscene::CentreWindow(window, pixels.data(), kWidth, kHeight);
        g_Career.live = CareerRecord{};
        g_Career.live.Bytes().SetU16(career::kSkyCode, 1);  // the high cloud base
        GroundAltitude::groundStreaming = 0;
        g_LandscapeStreamer.Reset();
        GroundAltitude::groundStreaming = 1;
        g_FrameRenderer.Start3D();
        g_FrameRenderer.blendTable = blend.data();
        g_ViewSelector.cameraRoutine = [](ViewSelector&) {};
        g_ViewSelector.x = kEyeX;
        g_ViewSelector.z = kEyeZ;
        g_ViewSelector.y = 100000;
        g_LandscapeStreamer.InitWindow();
        view.x = kEyeX;
        view.z = kEyeZ;
        view.heading = 0x1000;
        view.pitch = 0x0800;
        view.roll = 0;
    }
    ~LandScene() {
        g_FrameRenderer.Stop3D();
        GroundAltitude::groundStreaming = 0;
        g_ViewSelector.cameraRoutine = nullptr;
        DoneImageMapModule();
        SetBlendTable(nullptr);
        benchdemo::StopDemo();
        g_Career.live = CareerRecord{};
    }
};

// Args: level, smoothing. The squares of one decoded block in turn; from
// level 5 on, the far images, each made from the records of its blocks,
// which a flight builds as it starts.
void LevelImages(benchmark::State& state) {
    LandScene scene;
    const int level = static_cast<int>(state.range(0));
    g_Settings.detailSetC = state.range(1) != 0 ? 0x02 : 0x00;
    std::vector<uint8_t> image(kFineImageBytes);
    const int32_t blockX = (kEyeX & ~(kBlockUnits - 1)) >> 9, blockZ = (kEyeZ & ~(kBlockUnits - 1)) >> 9;
    const int32_t side = 8 << level, across = std::max(1, 256 / side);
    int k = 0;
    for (auto _ : state) {
        const int32_t x = blockX + (k % across) * side, z = blockZ + (k / across % across) * side;
        benchmark::DoNotOptimize(g_LandscapeStreamer.FillLevelImage(image.data(), x, z, level));
        ++k;
    }
    g_Settings.detailSetC = 0;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(1) != 0 ? "smoothing" : "plain");
}
BENCHMARK(LevelImages)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}});

// Arg: the eye's height above the ground in centimetres.
void GroundFrame(benchmark::State& state) {
    LandScene scene;
    const int32_t ground = g_LandscapeRenderer.GroundHeight(kEyeX, 100, kEyeZ);
    scene.view.y = ground + static_cast<int32_t>(state.range(0));
    g_ViewSelector.y = scene.view.y;
    int cells = 0;
    for (auto _ : state) {
        g_FrameRenderer.SetUpEye(&scene.window, &scene.grid, &scene.view);
        g_LandscapeStreamer.SetBusy(true);
        g_LandscapeRenderer.DrawLandscape(&scene.window, &g_FrameRenderer.eye, scene.view.x, scene.view.y,
                                          scene.view.z, scene.view.heading, LandscapeInputs{g_Career.live.SkyCode()});
        cells = g_FrameRenderer.tree->count;
        g_FrameRenderer.Flush();
        g_LandscapeStreamer.SetBusy(false);
        g_LandscapeRenderer.EndFrame();
        g_FrameRenderer.FreeEye();
    }
    state.counters["cells"] = cells;
}
BENCHMARK(GroundFrame)->Arg(5000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
