// The busy mission's world ticks: 24 aircraft against 24 in air combat and
// 30 guns, loaded from the demo's battlefield 7907 by the mission events,
// over 3000 ticks with the killed transients freed after each as the frame
// does. Reports the worst tick and the peak of live transients; the goal is
// a mean tick below 50 microseconds on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "3d/shapes.h"
#include "3d/transite.h"
#include "bfields/career.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "support/simworld.h"

namespace {

constexpr uint16_t kBusyMission = 0x7907;
constexpr int kTicks = 3000;

void BM_BusyMissionTicks(benchmark::State& state) {
    benchdemo::Demo demo;
    CareerRecord::CopyFrom(g_Career.live, g_DefaultCareerRecords[0], kCareerBytes);
    g_GameMode = 0;
    double worst = 0, total = 0;
    int32_t peak = 0, peakSlots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testsim::SimWorld world;
        world.LoadMission(kBusyMission);
        world.checkSectors = false;
        world.traceEvery = 0;
        state.ResumeTiming();
        for (int t = 0; t < kTicks; ++t) {
            const auto start = std::chrono::steady_clock::now();
            world.Step();  // the world tick, then DeleteKilled
            const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
            total += spent.count();
            worst = std::max(worst, spent.count());
            peak = std::max(peak, g_TransientItemCount);
            peakSlots = std::max(peakSlots, g_TransientManager.SlotsInUse());
        }
    }
    // A pool that filled up refused transients.
    if (peakSlots >= TransientManager::kPoolSlots) state.SkipWithError("the transient pool ran full");
    state.counters["mean_tick_us"] = total / (static_cast<double>(state.iterations()) * kTicks);
    state.counters["worst_tick_us"] = worst;
    state.counters["peak_transients"] = peak;
}
BENCHMARK(BM_BusyMissionTicks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
