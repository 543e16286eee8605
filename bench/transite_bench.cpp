// The transient manager's thinning: a full pool of 2048 live transients
// thinned to 128 at a frame's end. The plain search (least lifetime from
// the head, once a kill) is quadratic; the manager sorts once and must pick
// the same transients in the same order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "3d/items.h"
#include "3d/transite.h"
#include "movecode/movelist.h"

namespace {

constexpr int kLive = 2048;

struct World {
    std::vector<TransientItem*> items;
    std::vector<int32_t> lifetimes;

    World() {
        uint32_t seed = 2024;
        for (int k = 0; k < kLive; ++k) {
            auto* t = new TransientItem;
            t->shape = 53;
            t->animData = nullptr;
            seed = seed * 1103515245u + 12345u;
            lifetimes.push_back(static_cast<int32_t>(seed >> 20) % 900 * 3);  // many equal lifetimes
            items.push_back(t);
        }
    }
    ~World() {
        g_MovementLists.Clear();
        for (TransientItem* t : items) delete t;
    }
    // Every transient alive again, on the list in the same order.
    void Revive() {
        g_TransientManager.Reset();
        g_MovementLists.transientList = nullptr;
        for (int k = kLive - 1; k >= 0; --k) {
            TransientItem* t = items[static_cast<size_t>(k)];
            t->lifetime = lifetimes[static_cast<size_t>(k)];
            t->killLink = nullptr;
            t->movecode = 20;
            t->transientLink = g_MovementLists.transientList;
            g_MovementLists.transientList = t;
        }
        g_TransientManager.liveCount = kLive;
    }
};

// The plain search, for the comparison.
std::vector<TransientItem*> PlainPicks() {
    std::vector<TransientItem*> picks;
    for (int n = kLive - TransientManager::kThinningLimit; n > 0; --n) {
        TransientItem* least = nullptr;
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
            if (least == nullptr || t->lifetime < least->lifetime) least = t;
        least->lifetime = INT32_MAX;
        picks.push_back(least);
    }
    return picks;
}

void ThinFullPoolTo128(benchmark::State& state) {
    World world;
    world.Revive();
    const std::vector<TransientItem*> plain = PlainPicks();
    world.Revive();
    g_TransientManager.Thin();
    std::vector<TransientItem*> sorted;
    for (TransientItem* t = g_TransientManager.killList; t != nullptr; t = t->killLink) sorted.push_back(t);
    if (sorted != plain) state.SkipWithError("the thinning picks other transients than the plain search");
    for (auto _ : state) {
        state.PauseTiming();
        world.Revive();
        state.ResumeTiming();
        g_TransientManager.Thin();
        benchmark::DoNotOptimize(g_TransientManager.killList);
    }
    g_TransientManager.Reset();
}
BENCHMARK(ThinFullPoolTo128)->Unit(benchmark::kMicrosecond);

}  // namespace
