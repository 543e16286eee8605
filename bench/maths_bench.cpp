// The maths routines the renderer and the AI call thousands of times a
// frame: sine and cosine, arctangents, the approximate lengths and the
// range, heading and pitch of a vector.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "general/maths.h"

namespace {

constexpr size_t kMask = 1023;

// Vectors spread over the world's range of distances and directions.
std::array<int32_t, 1024> Spread() {
    std::array<int32_t, 1024> v{};
    uint32_t seed = 12345;
    for (int32_t& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<int32_t>(seed) >> (8 + seed % 16);
    }
    return v;
}

const std::array<int32_t, 1024> kValues = Spread();

int32_t At(size_t i) { return kValues[i & kMask]; }

void SinCos(benchmark::State& state) {
    uint16_t angle = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Maths::SinCos(angle));
        angle = static_cast<uint16_t>(angle + 40503);
    }
}
BENCHMARK(SinCos);

void ArcTan(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Maths::ArcTan(At(i), At(i + 1)));
        ++i;
    }
}
BENCHMARK(ArcTan);

void ArcTanFine(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Maths::ArcTanFine(At(i), At(i + 1)));
        ++i;
    }
}
BENCHMARK(ArcTanFine);

void FastLength3D(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Maths::FastLength3D(At(i), At(i + 1), At(i + 2)));
        ++i;
    }
}
BENCHMARK(FastLength3D);

void RangeHeadingPitch(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Maths::RangeHeadingPitch(At(i), At(i + 1), At(i + 2)));
        ++i;
    }
}
BENCHMARK(RangeHeadingPitch);

void RangeHeadingPitchFine(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Maths::RangeHeadingPitchFine(At(i), At(i + 1), At(i + 2)));
        ++i;
    }
}
BENCHMARK(RangeHeadingPitchFine);

void Random(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(g_Maths.Random());
}
BENCHMARK(Random);

}  // namespace
