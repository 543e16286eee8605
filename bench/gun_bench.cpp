// The gun AI's world-tick step with 60 guns awake: flak guns, machine-gun
// posts and field guns in a square of 600,000 under 30 aircraft of the
// other side, so that every service aims, turns and fires or looks. It runs
// once a world tick beside the other steps, so it must stay far inside the
// tick's 50 microseconds. The frame's clean-up of the kill list runs every
// 64 calls, as often as a frame would at this rate.
#include <benchmark/benchmark.h>

#include "3d/3dcom.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "ai/gunai.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "demo.h"
#include "files/fileman.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/machine.h"
#include "support/simworld.h"

namespace {

constexpr int kGuns = 60;
constexpr int kAircraft = 30;
constexpr int16_t kGunShapes[] = {66, 67, 68};  // flak gun, machine-gun post, field gun

void BM_GunTick(benchmark::State& state) {
    benchdemo::Demo demo;
    g_BattleField.Reset();
    SectorGrid grid;
    g_MovementLists.currentGrid = &grid;
    GroundAltitude::SetSectorGrid(&grid);
    for (int i = 0; i < kGuns; ++i) {
        auto* gun = new ShapeItem;
        gun->SetTypeCode(item_type::kShapeItem);
        gun->shape = kGunShapes[i % 3];
        gun->x = (i % 8) * 75000, gun->y = 1, gun->z = (i / 8) * 75000;
        gun->animData = nullptr;
        g_ShapeInterpreter.NewAnimData(gun, 0);
        grid.AddToSector(gun);
    }
    for (int i = 0; i < kAircraft; ++i) {
        Aircraft* a = testsim::NewAircraft(grid, (i % 6) * 100000, 40000 + (i % 5) * 50000, (i / 6) * 120000,
                                           static_cast<uint16_t>(i * 2184), 300);
        a->SetSide(2);
        a->vx = static_cast<int16_t>(200 - i * 13);
        a->vz = static_cast<int16_t>(i * 11 - 150);
        a->SetUid(static_cast<uint16_t>(300 + i));
        BattleField::uidTable[300 + i] = a;
    }
    {
        GunList list(&grid);
        for (int i = 0; i < ItemRing::kBlockSlots * kGuns; ++i) list.Wake();
        int64_t calls = 0;
        for (auto _ : state) {
            list.GunTick();
            if ((++calls & 63) == 0) g_TransientManager.DeleteKilled();
        }
    }
    for (int i = 0; i < kAircraft; ++i) BattleField::uidTable[300 + i] = nullptr;
    g_TransientManager.Reset();
    g_BattleField.Reset();
    grid.DeleteAllItems();
    g_MovementLists.Clear();
    g_MovementLists.currentGrid = nullptr;
    GroundAltitude::SetSectorGrid(nullptr);
}
BENCHMARK(BM_GunTick)->Unit(benchmark::kMicrosecond);

}  // namespace
