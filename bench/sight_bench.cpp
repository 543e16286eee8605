// The sighting scan on a full table: 100 aircraft spread over a square of
// 1,000,000, one spotter a call, each looking at all others. They fly on
// one side, so that no engagement takes spotters out of later scans and
// every call pays for the full look. It runs once a world tick, so
// it must stay far inside the tick's 50 microseconds.
#include <benchmark/benchmark.h>

#include "3d/shapes.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "support/simworld.h"

namespace {

void BM_ScanSightings(benchmark::State& state) {
    benchdemo::Demo demo;
    g_BattleField.Reset();
    SectorGrid grid;
    g_MovementLists.currentGrid = &grid;
    ItemType type = ItemTypeOf(0);
    type.engineKind = 1;
    type.ceilings[0] = type.ceilings[1] = 2000000;
    for (int i = 0; i < KnownAircraftTable::kSlots; ++i) {
        Aircraft* a = testsim::NewAircraft(grid, (i % 10) * 100000, 100000 + i * 1000, (i / 10) * 100000,
                                           static_cast<uint16_t>(i * 6553), 300);
        a->itemType = &type;
        a->SetSide(1);
        KnownAircraftTable::AddKnownAircraft(a);
    }
    for (auto _ : state) KnownAircraftTable::ScanSightings();
    g_BattleField.Reset();
    grid.DeleteAllItems();
    g_MovementLists.Clear();
    g_MovementLists.currentGrid = nullptr;
}
BENCHMARK(BM_ScanSightings)->Unit(benchmark::kMicrosecond);

}  // namespace
