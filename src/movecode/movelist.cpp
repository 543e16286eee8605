// The movement dispatcher and its lists.
#include "movecode/movelist.h"

#include "3d/items.h"
#include "3d/transite.h"
#include "3d/world.h"
#include "H/codes.h"
#include "ai/msgai.h"
#include "movecode/flightmd.h"


namespace {
using movecode::kClimbOut;
}  // namespace

// Only the list heads are dropped; the items themselves are not touched, so they must not be
// walked through these lists after this call.
void MovementLists::Clear() {
    aircraftList = nullptr;
    groundList = nullptr;
    transientList = nullptr;
    g_FlightModel.ClearPlayer();
}

// Each add pushes at the head, so the lists run newest first and the newest item is moved first on
// the next tick.
void AddToAircraftList(Aircraft* aircraft) {
    aircraft->mobileLink = g_MovementLists.aircraftList;
    g_MovementLists.aircraftList = aircraft;
    KnownAircraftTable::AddKnownAircraft(aircraft);
}

void AddToGroundList(GroundItem* item) {
    item->mobileLink = g_MovementLists.groundList;
    g_MovementLists.groundList = item;
}

void AddToTransientList(TransientItem* item) {
    item->transientLink = g_MovementLists.transientList;
    g_MovementLists.transientList = item;
}

void MoveByMovecode(MobileItem* item, SectorGrid* grid) {
    const MoverEntry& e = g_Movers[item->Movecode()];
    // A movecode with no mover leaves the item where it is.
    if (e.mover == nullptr) return;
    // A ground unit given an aircraft's movecode has none of the fields
    // that mover needs: it stays.
    if (e.aircraftOnly && item->TypeCode() != item_type::kAircraft) return;
    e.mover(item, grid);
}

void MoveTransientByMovecode(TransientItem* item, SectorGrid* grid) {
    Mover m = g_TransientMovers[item->Movecode()];
    if (m != nullptr) m(item, grid);
}

namespace {

// The item moved into another sector: into that sector's list.
void Resector(SectorGrid* grid, ShapeItem* item, int32_t old) {
    int32_t now = SectorGrid::SectorOf(item);
    if (now == old) return;
    grid->RemoveFromSector(item, old);
    grid->AddToSector(item);
}

}  // namespace

// The grid is recorded first, so movers called during the walk can reach it through the lists.
void MoveMobileList(MobileItem* head, SectorGrid* grid) {
    g_MovementLists.currentGrid = grid;
    for (MobileItem* item = head; item != nullptr;) {
        MobileItem* next = item->mobileLink;  // a mover may relink its item
        // A held item skips its mover for this tick, except an aircraft on the climb-out movecode.
        bool moves = !item->Hold() ||
                     (item->TypeCode() == item_type::kAircraft && item->Movecode() == kClimbOut);
        // The sector is read before the mover runs, so that Resector can compare it with the one
        // the new position gives.
        int32_t sector = SectorGrid::SectorOf(item);
        // Under manual control the player's aircraft is not moved here.
        bool playerFlies = item == g_FlightModel.player && g_FlightModel.mode == FlightModel::kManual;
        if (moves && !playerFlies) {
            MoveByMovecode(item, grid);
            // Only items whose mover set the moved flag change sector; the flag is cleared so the
            // next tick starts fresh.
            if (item->Moved()) {
                Resector(grid, item, sector);
                item->SetMoved(false);
            }
        }
        // The hold is cleared for every item, moved or not, so a hold lasts a single tick.
        item->SetHold(false);
        item = next;
    }
}

void MoveTransientList(TransientItem* head, SectorGrid* grid) {
    g_MovementLists.currentGrid = grid;
    for (TransientItem* item = head; item != nullptr;) {
        TransientItem* next = item->transientLink;
        int32_t sector = SectorGrid::SectorOf(item);
        MoveTransientByMovecode(item, grid);
        // A transient is checked for a sector change after every mover call, with no moved flag.
        Resector(grid, item, sector);
        item = next;
    }
}

void MoveMobileItems(SectorGrid* grid) {
    if (grid == nullptr) return;
    // Aircraft are moved before ground units each tick.
    MoveMobileList(g_MovementLists.aircraftList, grid);
    MoveMobileList(g_MovementLists.groundList, grid);
}

void MoveTransientItems(SectorGrid* grid) {
    if (grid == nullptr) return;
    MoveTransientList(g_MovementLists.transientList, grid);
    // This runs only after the whole transient list has been walked.
    g_TransientManager.DeferredKill(grid);
}
