// The frame renderer at 640 x 480 in 8 bits.
//
// ItemsFrame: the items frame with 1, 16, 64, 256 and 1024 demo aircraft in
// view: the item pass, the draw tree and the flush through the shape
// interpreter. Time per frame, and per shape as items processed.
//
// The whole flight frame on the simulation harness (the demo region's area
// battlefield and scene table, the 3D set up as the flight sheet does it,
// every step of the frame live, the frame timer paused so that only the
// drawing is measured, caches warm):
// - StandardFrame: the eye 300 m above Bellecourt-Field looking across it
//   towards the town, below the cloud base, by day, default detail; the
//   budget is 2 ms a frame on one core (a release build);
// - FlightFrameShapes/n: the same with n more aircraft in view (0, 16, 64,
//   256, 1024), per shape as items processed;
// - FlightFrameHeight/h: the eye at 100 m, 300 m, 1000 m and 2000 m above
//   the airfield (under the high cloud base), inside the layer and above
//   its tops;
// - ColdFirstFrame: the first frame after the view is set up again with
//   empty image caches (`LandscapeStreamer::Reset`, `InitWindow`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "3d/3dcode.h"
#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/imagemap.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "3d/polyren.h"
#include "bfields/career.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "scene.h"
#include "support/simframe.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int16_t kAircraftShape = 130;
constexpr int32_t kEye = (5 << 20) + 1000;

struct FrameScene {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 40);
    std::vector<uint8_t> blend = benchscene::AverageBlend();
    Window window;
    SectorGrid grid;
    ViewSelector view;

    explicit FrameScene(int count) {
        benchdemo::StartDemo();
        InitImageMapModule();
        SetBlendTable(blend.data());
        SetFillMode(1);
        benchscene::CentreWindow(window, pixels.data(), kWidth, kHeight);
        g_FrameRenderer.Start3D();
        g_FrameRenderer.blendTable = blend.data();
        g_LandscapeRenderer.hazeEnd = INT32_MAX;
        view.x = view.z = kEye;
        view.y = 20000;
        view.heading = view.pitch = view.roll = 0;
        view.viewMode = 2;
        // A grid of aircraft in front of the eye, nearer ones first.
        int side = 1;
        while (side * side < count) ++side;
        for (int i = 0; i < count; ++i) {
            auto* a = new Aircraft;
            a->shape = kAircraftShape;
            a->x = kEye + (i % side - side / 2) * 900;
            a->y = 20000 + (i / side % 4 - 2) * 300;
            a->z = kEye + 3000 + (i / side) * 900 + side * 400;
            a->heading = static_cast<uint16_t>(i * 2741);
            a->pitch = 0;
            a->roll = 0;
            grid.AddToSector(a);
        }
    }
    ~FrameScene() {
        g_FrameRenderer.Stop3D();
        grid.DeleteAllItems();
        DoneImageMapModule();
        SetBlendTable(nullptr);
        benchdemo::StopDemo();
    }
};

void ItemsFrame(benchmark::State& state) {
    auto count = static_cast<int>(state.range(0));
    FrameScene scene(count);
    for (auto _ : state) g_FrameRenderer.RenderItemsFrame(&scene.window, &scene.grid, &scene.view);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(ItemsFrame)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

namespace {

// The demo's installed game on C: and its disc on D:, its shapes and image
// maps, the first default career; all given back at the end.
struct DemoGame {
    DemoGame() {
        benchdemo::StartDemo();
        InitImageMapModule();
        CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
    }
    ~DemoGame() {
        DoneImageMapModule();
        benchdemo::StopDemo();
    }
};

constexpr int32_t kFieldX = 23248000;  // 1.5 km short of Bellecourt-Field (the golden flight_airfield_day)
constexpr int32_t kFieldZ = 26490000;
constexpr uint16_t kTowardsTown = 0x1E94;
constexpr int16_t kLookingDown = -0x0580;
constexpr uint8_t kDefaultDetail = 0x7E;
constexpr int32_t kNoon = 43200;

// A flight over the demo region with the eye fixed `height` above the
// ground at the airfield (or at an absolute altitude when `absolute`), and
// `extra` more aircraft in a block ahead of it.
struct FlightScene {
    DemoGame game;
    testsim::SimWorld world;
    std::unique_ptr<testsim::SimFrame> frame;

    FlightScene(int32_t height, bool absolute, int extra) {
        g_Settings.detailSetC = kDefaultDetail;
        g_Settings.shadingLevel = 1;
        g_Career.live.Bytes().SetU16(career::kSkyCode, 1);  // the high cloud base
        world.landscape = true;
        world.LoadFile(testsim::kDemoAreaFile);
        world.AddScene();
        AddBlock(extra);
        testsim::FixView(kFieldX, 0, kFieldZ, kTowardsTown, kLookingDown);
        world.Start3D();
        g_ViewSelector.y = absolute ? height : g_LandscapeRenderer.GroundHeight(kFieldX, 0, kFieldZ) + height;
        g_FrameTimer.totalTicks = kNoon * 100;
        g_FrameTimer.pauseFlag = 1;
        frame = std::make_unique<testsim::SimFrame>(world);
        for (int i = 0; i < 3; ++i) frame->Draw();  // caches warm
    }
    ~FlightScene() {
        frame.reset();
        world.Stop3D();
        g_FrameTimer.pauseFlag = 0;
        g_ViewSelector.cameraRoutine = nullptr;
    }
    // Aircraft in rows across the view 600-1500 m ahead, at the eye's height.
    void AddBlock(int count) {
        int side = 1;
        while (side * side < count) ++side;
        const SinCosPair h = Maths::SinCos(kTowardsTown);
        for (int i = 0; i < count; ++i) {
            const int32_t across = (i % side - side / 2) * 4000 / std::max(1, side / 8);
            const int32_t ahead = 60000 + (i / side) * 90000 / side;
            const int32_t x = kFieldX + static_cast<int32_t>((int64_t{ahead} * h.sin + int64_t{across} * h.cos) >> 15);
            const int32_t z = kFieldZ + static_cast<int32_t>((int64_t{ahead} * h.cos - int64_t{across} * h.sin) >> 15);
            testsim::NewAircraft(world.grid, x, 30000 + (i % 5) * 800, z, static_cast<uint16_t>(i * 2741), 0, false);
        }
    }
};

void StandardFrame(benchmark::State& state) {
    FlightScene scene(30000, false, 0);
    for (auto _ : state) scene.frame->Draw();
}

void FlightFrameShapes(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    FlightScene scene(30000, false, count);
    for (auto _ : state) scene.frame->Draw();
    state.SetItemsProcessed(state.iterations() * count);
}

// Heights in metres; negative: inside the layer (-1) and above the tops (-2).
void FlightFrameHeight(benchmark::State& state) {
    const auto metres = static_cast<int32_t>(state.range(0));
    const int32_t base = LandscapeRenderer::kHighCloudBase;
    const int32_t y = metres == -1 ? base + 3000 : metres == -2 ? base + 60000 : metres * 100;
    FlightScene scene(y, metres < 0, 0);
    for (auto _ : state) scene.frame->Draw();
}

void ColdFirstFrame(benchmark::State& state) {
    FlightScene scene(30000, false, 0);
    for (auto _ : state) {
        state.PauseTiming();
        testsim::SimWorld::RestartView();
        state.ResumeTiming();
        scene.frame->Draw();
    }
}

}  // namespace

BENCHMARK(StandardFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlightFrameShapes)->Arg(0)->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlightFrameHeight)->Arg(100)->Arg(300)->Arg(1000)->Arg(2000)->Arg(-1)->Arg(-2)->Unit(benchmark::kMicrosecond);
BENCHMARK(ColdFirstFrame)->Unit(benchmark::kMicrosecond);
