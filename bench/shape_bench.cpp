// The shape interpreter: the demo aircraft drawn a second at about 40
// pixels across (the run loop and the point transform dominate) and at
// about 300 pixels across (the span fillers dominate), fill mode 1.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "3d/3dcom.h"
#include "3d/drawtree.h"
#include "3d/fixmath.h"
#include "3d/imagemap.h"
#include "3d/shapes.h"
#include "3d/polyren.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/spanfill.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "scene.h"

namespace shape_bench {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int16_t kAircraft = 130;

struct Scene {
    benchdemo::Demo demo;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 40);
    std::vector<uint8_t> blend = benchscene::AverageBlend();
    Window window;

    Scene() {
        InitImageMapModule();
        SetBlendTable(blend.data());
        SetFillMode(1);
        benchscene::CentreWindow(window, pixels.data(), kWidth, kHeight);
        g_FixedMath.SetPerspective(window);
    }
    ~Scene() {
        DoneImageMapModule();
        SetBlendTable(nullptr);
    }
};

// The aircraft seen from above and to one side at `depth` units.
void DrawAircraft(benchmark::State& state) {
    Scene scene;
    auto depth = static_cast<int32_t>(state.range(0));
    Matrix3 eye = FixedMath::EyeMatrix(0, 0, 0);
    Matrix3 m = FixedMath::ObjectMatrix(0x6000, 0xE000, 0x0400);
    FixedMath::MatrixMultiply(m, eye);
    for (auto _ : state) {
        DrawNode node;
        node.kind = 6;
        node.shape = kAircraft;
        node.z = depth << 12;
        node.shift = 4;
        node.depthKey = depth;
        g_ShapeInterpreter.DrawShape(&scene.window, &node, m);
    }
    state.SetItemsProcessed(state.iterations());
}

// A translucent smoke puff (the most numerous transients) of about 24 x 24
// pixels: the sun's screen-facing square with the smoke map, fill mode 1.
void DrawPuff(benchmark::State& state) {
    Scene scene;
    ShapeInterpreter& si = g_ShapeInterpreter;
    DrawNode node;
    node.kind = 5;
    node.z = 400 << 16;
    node.depthKey = 400;
    si.node = &node;
    si.window = &scene.window;
    si.coordShift = 0;
    g_PolygonRenderer.Attach(&scene.window);
    ShapePoint p{};
    p.z = 400 << 16;
    g_FixedMath.Project(p.x, p.y, p.z, p.screenX, p.screenY);
    const ShapeInterpreter::TextureWindow puff{0, 16, 16, 32, 0};
    for (auto _ : state) si.DrawSquare(p, 12, -3, puff, false);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(DrawPuff);

// About 40 and about 300 pixels across (the wings span some 800 units).
BENCHMARK(DrawAircraft)->Arg(10000)->Arg(1400);

}  // namespace
