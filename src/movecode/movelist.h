// The movement dispatcher's lists: every item that moves on its own during
// a flight is on one of them, and the world tick walks them. Only the lists
// and the current grid exist so far; the walks and the movers come with the
// automatic movement; an aircraft joins its list through AddToAircraftList.
#pragma once

class Aircraft;
class MobileItem;
class TransientItem;
class SectorGrid;

struct MovementLists {
    MobileItem* aircraftList = nullptr;     // every aircraft of the mission
    MobileItem* groundList = nullptr;       // every ground unit of the mission
    TransientItem* transientList = nullptr; // the live transient items
    SectorGrid* currentGrid = nullptr;      // the grid of the flight in progress

    // Empties the three lists; the items belong to the sector grid.
    void Clear();
};

extern MovementLists g_MovementLists;

// Puts the aircraft at the head of the aircraft list and into the sighting
// AI's table of known aircraft.
void AddToAircraftList(Aircraft* aircraft);
