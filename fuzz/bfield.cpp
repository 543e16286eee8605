// Battlefield files: hostile bytes loaded through the battlefield as the
// first area file, into a sector grid of their own; aircraft take their
// state blocks from the demo's shapes.
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "bfields/persons.h"
#include "fuzz/harness.h"
#include "movecode/flightmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool ready = (InitShapesModule(), true);
    (void)ready;
    constexpr uint16_t kAreaFile = 0x6EBF;
    static SectorGrid grid;
    g_ShapeManager.FreeAll();
    fuzz::Offer(kAreaFile, data, size);
    fuzz::Survive([&] { g_BattleField.LoadFile(&grid, kAreaFile); });
    // What a flight's end takes down, so each input starts clean.
    fuzz::Survive([&] {
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
        grid.DeleteAllItems();
        g_FlightModel.player = nullptr;
        g_ViewSelector.ownItem = nullptr;
        SetPlayerAircraft(nullptr);
    });
    return 0;
}
