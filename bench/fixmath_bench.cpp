// The inner step of every shape point: rotate by the node's matrix with
// automatic scaling, then project.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "3d/fixmath.h"

namespace {

// A linear congruential generator seeded with 4711 fills the points, and each value is shifted
// right by 12 to 19 bits so the magnitudes vary.
std::array<Vector3, 1024> Points() {
    std::array<Vector3, 1024> points{};
    uint32_t seed = 4711;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>(seed) >> (12 + seed % 8);
    };
    for (Vector3& p : points) p = {next(), next(), next()};
    return points;
}

void PointTransform(benchmark::State& state) {
    const std::array<Vector3, 1024> points = Points();
    const Matrix3 m = FixedMath::ObjectMatrix(0x1234, 0x0456, 0xF789);
    FixedMath fm;
    fm.SetPerspectiveWidth(640);
    const int32_t depth = 400 << 16;
    size_t i = 0;
    int32_t sx = 0, sy = 0;
    for (auto _ : state) {
        // Masking with 1023 walks the 1024 points over and over.
        Vector3 v = points[i++ & 1023];
        int32_t e = FixedMath::RotateScaled(m, v);
        // The depth is shifted right by the same e that RotateScaled returns, so for e = 2 it adds
        // 100 << 16.
        fm.Project(v.x, v.y, v.z + (depth >> e), sx, sy);
        benchmark::DoNotOptimize(sx);
        benchmark::DoNotOptimize(sy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointTransform);

}  // namespace
