#include "bfields/flightob.h"

#include "3d/3dcode.h"
#include "3d/grndalt.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "ai/gunai.h"
#include "ai/msgai.h"
#include "bfields/persons.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"

Flight::Flight(SectorGrid* g, uint32_t clock) : grid(g) {
    g_FlightModel = FlightModel{};
    g_FlightModel.StartFlight(clock);
    g_MovementLists = MovementLists{};
    g_MovementLists.currentGrid = grid;
    g_TransientManager.Reset();
    KnownAircraftTable::ClearKnownAircraft();
    g_GunList = nullptr;
    for (Item*& slot : BattleField::uidTable) slot = nullptr;
    GroundAltitude::SetSectorGrid(grid);
    Loading();
}

Flight::~Flight() {
    // The items go first: a transient's record returns to the pool, and
    // nothing the lists or tables below hold may outlive them.
    grid->DeleteAllItems();
    g_GunList = nullptr;
    KnownAircraftTable::ClearKnownAircraft();
    for (Item*& slot : BattleField::uidTable) slot = nullptr;
    g_MovementLists = MovementLists{};
    g_FlightModel.ClearPlayer();
    if (g_FlightModel.grid == grid) g_FlightModel.grid = nullptr;
    if (GroundAltitude::sectorGrid == grid) GroundAltitude::SetSectorGrid(nullptr);
    if (g_BattleField.grid == grid) g_BattleField.grid = nullptr;
    if (g_FrameRenderer.grid == grid) g_FrameRenderer.grid = nullptr;
    g_ViewSelector.ownItem = nullptr;
    g_ViewSelector.followed = nullptr;
    Loading();
}

void Flight::WorldStands() { GroundAltitude::groundStreaming = 1; }

void Flight::Loading() { GroundAltitude::groundStreaming = 0; }
