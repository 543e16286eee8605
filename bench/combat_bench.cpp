// Air combat: the combat moves of 24 computer fighters (twelve pairs, all
// kinematic) in one world tick, and one full-model combat step. The first
// runs every world tick of a big fight and should stay below 10
// microseconds; the second below 2. The ground is read as in a flight, from
// the streamed altitude cache (flat here), not block by block as a load
// reads it.
#include <benchmark/benchmark.h>

#include <vector>

#include "3d/grndalt.h"
#include "3d/shapes.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "movecode/aicombat.h"
#include "movecode/manoeuvr.h"
#include "movecode/movekit.h"
#include "platform/machine.h"
#include "support/simworld.h"

namespace {

Aircraft* Fighter(SectorGrid& grid, int32_t x, int32_t z, uint16_t heading) {
    Aircraft* a = testsim::NewAircraft(grid, x, 200000, z, heading, 250);
    a->morale = 200;
    a->skill = 9;
    a->track = heading;
    g_FlightModel.HandOver(a);
    return a;
}

void BM_KinematicCombatTick(benchmark::State& state) {
    benchdemo::Demo demo;
    InitAirCombatModule();
    g_BattleField.Reset();
    SectorGrid grid;
    g_MovementLists.currentGrid = &grid;
    GroundAltitude::groundStreaming = 1;
    std::vector<Aircraft*> fighters;
    for (int i = 0; i < 12; ++i) {
        Aircraft* a = Fighter(grid, i * 200000, 0, 0);
        Aircraft* b = Fighter(grid, i * 200000, 15000, 0x8000);
        a->target = b;
        b->target = a;
        fighters.push_back(a);
        fighters.push_back(b);
    }
    for (auto _ : state) {
        for (Aircraft* a : fighters) {
            a->SetMovecode(55);
            AirCombatMove(a, &grid);
        }
    }
    g_BattleField.Reset();
    grid.DeleteAllItems();
    g_MovementLists.Clear();
    g_MovementLists.currentGrid = nullptr;
    GroundAltitude::groundStreaming = 0;
}
BENCHMARK(BM_KinematicCombatTick)->Unit(benchmark::kMicrosecond);

void BM_FullModelCombatStep(benchmark::State& state) {
    benchdemo::Demo demo;
    InitAirCombatModule();
    g_BattleField.Reset();
    SectorGrid grid;
    g_MovementLists.currentGrid = &grid;
    g_FlightModel.grid = &grid;
    GroundAltitude::groundStreaming = 1;
    Aircraft* a = Fighter(grid, 0, 0, 0);
    Steering steering;
    for (auto _ : state) {
        if (ManoeuvreOf(a) == 0) SetManoeuvre(a, 9);
        FullModelExecutor(a, steering);
    }
    g_BattleField.Reset();
    grid.DeleteAllItems();
    g_MovementLists.Clear();
    g_MovementLists.currentGrid = nullptr;
    GroundAltitude::groundStreaming = 0;
}
BENCHMARK(BM_FullModelCombatStep)->Unit(benchmark::kMicrosecond);

}  // namespace
