// The movement dispatcher: every item that moves on its own during a flight
// is on one of three lists (aircraft, ground units, transients), and once a
// world tick the dispatcher walks them, calls each item's mover by its
// movecode and keeps each moved item in the sector its position gives.
#pragma once
#include <cstdint>

class Aircraft;
class GroundItem;
class MobileItem;
class TransientItem;
class SectorGrid;

struct MovementLists {
    MobileItem* aircraftList = nullptr;     // every aircraft of the mission
    MobileItem* groundList = nullptr;       // every ground unit of the mission
    TransientItem* transientList = nullptr; // the live transient items
    SectorGrid* currentGrid = nullptr;      // the grid of the flight in progress

    // Empties the three lists (the items belong to the sector grid) and
    // forgets the flight model's player, which lived in the same world.
    void Clear();
};

// The flight's lists (they live in the flight object's state).
extern MovementLists& g_MovementLists;

// Puts the aircraft at the head of the aircraft list and into the sighting
// AI's table of known aircraft.
void AddToAircraftList(Aircraft* aircraft);
void AddToGroundList(GroundItem* item);
void AddToTransientList(TransientItem* item);

// The world-tick hooks.
void MoveMobileItems(SectorGrid* grid);
void MoveTransientItems(SectorGrid* grid);
void MoveMobileList(MobileItem* head, SectorGrid* grid);
void MoveTransientList(TransientItem* head, SectorGrid* grid);

void MoveByMovecode(MobileItem* item, SectorGrid* grid);
void MoveTransientByMovecode(TransientItem* item, SectorGrid* grid);

// A mover of the mobile lists; whether it needs an aircraft.
using Mover = void (*)(MobileItem* item, SectorGrid* grid);
struct MoverEntry {
    Mover mover;
    bool aircraftOnly;
};
inline constexpr int kMovecodes = 64;
extern MoverEntry g_Movers[kMovecodes];
extern Mover g_TransientMovers[kMovecodes];
