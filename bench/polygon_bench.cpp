// The polygon rasteriser against the bare span fillers it drives: the
// pixels a second of 128 x 128 quads by fill kind and fill mode (each row
// printed beside the bare filler's rate for the same spans), small
// triangles a second, and one textured polygon over a whole 640 x 480 view.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "3d/3dcom.h"
#include "3d/fixmath.h"
#include "3d/polyren.h"
#include "graphics/spanfill.h"

namespace polygon_bench {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct View {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 40);
    std::vector<uint8_t> blend = std::vector<uint8_t>(65536);
    uint8_t image[1 + 32 * 32] = {};
    Window window;
    PolygonRenderer renderer;

    View() {
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) blend[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>((a + b) / 2);
        SetBlendTable(blend.data());
        image[0] = 0x55;
        for (int i = 0; i < 32 * 32; ++i) image[1 + i] = static_cast<uint8_t>(i % 7 == 0 ? 254 : 64 + i % 16);
        window.DrawBase = pixels.data();
        window.BytesPerPixel = 1;
        window.Pitch = kWidth;
        window.Width = kWidth;
        window.Height = kHeight;
        window.Right = kWidth - 1;
        window.Bottom = kHeight - 1;
        window.SetColour(70);
        window.SetTexture(image);
        g_FixedMath.SetPerspective(window);
        renderer.Attach(&window);
        renderer.SetBackFaceCulling(true);
    }
    ~View() { SetBlendTable(nullptr); }
};

// A point at depth 100 that projects onto (sx, sy).
ShapePoint At(int32_t sx, int32_t sy) {
    int32_t z = 100 << 16;
    return {static_cast<int32_t>(int64_t{sx} * z / 512), static_cast<int32_t>(-int64_t{sy} * z / 512), z, sx, sy, 0, 0};
}

void Quad(View& v, int32_t x, int32_t y, int32_t side, int32_t kind) {
    PolygonRenderer& r = v.renderer;
    r.BeginTexturedImage(v.image);
    r.filler = v.window.SpanFiller(kind);
    r.AddTexturedVertex(At(x, y), 0, 0);
    r.AddTexturedVertex(At(x + side, y), 31, 0);
    r.AddTexturedVertex(At(x + side, y + side), 31, 31);
    r.AddTexturedVertex(At(x, y + side), 0, 31);
    r.DrawPolygon();
}

void QuadPixels(benchmark::State& state) {
    View v;
    int32_t kind = static_cast<int32_t>(state.range(0));
    SetFillMode(static_cast<int16_t>(state.range(1)));
    int32_t i = 0;
    for (auto _ : state) {
        Quad(v, 100 + (i & 63), 100 + (i >> 6 & 63), 128, kind);
        ++i;
    }
    // The walker covers 129 columns of 128 rows.
    state.SetItemsProcessed(state.iterations() * 129 * 128);
    SetFillMode(1);
}

// The same spans, straight to the filler.
void BareSpans(benchmark::State& state) {
    View v;
    int32_t kind = static_cast<int32_t>(state.range(0));
    SetFillMode(static_cast<int16_t>(state.range(1)));
    SpanFill fill = v.window.SpanFiller(kind);
    int32_t i = 0;
    for (auto _ : state) {
        int32_t x = 100 + (i & 63), y = 100 + (i >> 6 & 63);
        for (int32_t row = 0; row < 128; ++row) {
            SpanEdge l{x << 16, row, 0, (row * 31 << 16) / 128, row << 9};
            SpanEdge rr{(x + 128) << 16, row, 31 << 16, (row * 31 << 16) / 128, (16 << 16) - 1};
            fill(v.pixels.data() + (y + row) * kWidth, &l, &rr);
        }
        ++i;
    }
    state.SetItemsProcessed(state.iterations() * 129 * 128);
    SetFillMode(1);
}


// Registered in turn, so each quad row stands beside its bare row.
struct Registration {
    Registration() {
        for (int mode : {1, 2, 4})
            for (int kind = 0; kind < 10; ++kind) {
                benchmark::RegisterBenchmark("QuadPixels", QuadPixels)->Args({kind, mode});
                benchmark::RegisterBenchmark("BareSpans", BareSpans)->Args({kind, mode});
            }
    }
} g_registration;

// Triangles of about 50 pixels, flat and textured, fill mode 1.
void SmallTriangles(benchmark::State& state) {
    View v;
    bool textured = state.range(0) != 0;
    PolygonRenderer& r = v.renderer;
    int32_t i = 0;
    for (auto _ : state) {
        int32_t x = 20 + (i * 37 & 511), y = 20 + (i * 11 & 383);
        if (textured) {
            r.BeginTextured(3);
            r.AddTexturedVertex(At(x, y), 0, 0);
            r.AddTexturedVertex(At(x + 10, y), 10, 0);
            r.AddTexturedVertex(At(x + 10, y + 10), 10, 10);
        } else {
            r.BeginFlat(static_cast<uint8_t>(i));
            r.AddVertex(At(x, y));
            r.AddVertex(At(x + 10, y));
            r.AddVertex(At(x + 10, y + 10));
        }
        r.DrawPolygon();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SmallTriangles)->Arg(0)->Arg(1);

// One textured polygon over the whole view.
void WholeView(benchmark::State& state) {
    View v;
    PolygonRenderer& r = v.renderer;
    for (auto _ : state) {
        r.BeginTexturedImage(v.image);
        r.AddTexturedVertex(At(0, 0), 0, 0);
        r.AddTexturedVertex(At(kWidth - 1, 0), 160, 0);
        r.AddTexturedVertex(At(kWidth - 1, kHeight), 160, 120);
        r.AddTexturedVertex(At(0, kHeight), 0, 120);
        r.DrawPolygon();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WholeView)->Unit(benchmark::kMicrosecond);

}  // namespace
