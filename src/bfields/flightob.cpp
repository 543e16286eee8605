#include "bfields/flightob.h"

#include <memory>

#include "3d/3dcode.h"
#include "3d/grndalt.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "ai/gunai.h"
#include "ai/msgai.h"
#include "bfields/persons.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/manoeuvr.h"
#include "movecode/movelist.h"

namespace {

// Everything that lives for one flight, in one place. Only one flight is
// flown at a time, so the state has one home; a new flight builds it afresh
// where it stands, and the modules reach their part by their usual names.
struct FlightState {
    FlightModel flightModel;
    MovementLists movementLists;
    TransientManager transients;
    int32_t transientItemCount = 0;
    Aircraft* sightingSlots[KnownAircraftTable::kSlots] = {};
    int32_t sightingScanIndex = 0;
    int32_t sightingEnemiesSeen = 0;
    GunList* gunList = nullptr;
    Item* uidTable[kUidCount] = {};
    SectorGrid* groundGrid = nullptr;
    uint8_t groundStreaming = 0;
    Item* playerAircraft = nullptr;
    CombatStatistics combatStatistics;
};

FlightState state;

}  // namespace

FlightModel& g_FlightModel = state.flightModel;
MovementLists& g_MovementLists = state.movementLists;
TransientManager& g_TransientManager = state.transients;
int32_t& g_TransientItemCount = state.transientItemCount;
Aircraft* (&KnownAircraftTable::slots)[KnownAircraftTable::kSlots] = state.sightingSlots;
int32_t& KnownAircraftTable::scanIndex = state.sightingScanIndex;
int32_t& KnownAircraftTable::enemiesSeen = state.sightingEnemiesSeen;
GunList*& g_GunList = state.gunList;
Item* (&BattleField::uidTable)[kUidCount] = state.uidTable;
SectorGrid*& GroundAltitude::sectorGrid = state.groundGrid;
uint8_t& GroundAltitude::groundStreaming = state.groundStreaming;
Item*& g_PlayerAircraft = state.playerAircraft;
CombatStatistics& g_CombatStatistics = state.combatStatistics;

Flight::Flight(SectorGrid* g, uint32_t clock) : grid(g) {
    std::destroy_at(&state);
    std::construct_at(&state);
    g_FlightModel.StartFlight(clock);
    g_MovementLists.currentGrid = grid;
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
    g_PlayerAircraft = nullptr;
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
