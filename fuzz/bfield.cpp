// Battlefield files: hostile bytes loaded through the battlefield as the
// first area file, into a sector grid of their own.
#include "3d/world.h"
#include "bfields/persons.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    constexpr uint16_t kAreaFile = 0x6EBF;
    static SectorGrid grid;
    fuzz::PlantFile(kAreaFile, data, size);
    fuzz::Survive([&] { g_BattleField.LoadFile(&grid, kAreaFile); });
    // What a flight's end takes down, so each input starts clean.
    fuzz::Survive([&] {
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
        grid.DeleteAllItems();
    });
    return 0;
}
