// The movement dispatcher's lists.
#include "movecode/movelist.h"

#include "3d/items.h"
#include "ai/msgai.h"

MovementLists g_MovementLists;

void MovementLists::Clear() {
    aircraftList = nullptr;
    groundList = nullptr;
    transientList = nullptr;
}

void AddToAircraftList(Aircraft* aircraft) {
    aircraft->mobileLink = g_MovementLists.aircraftList;
    g_MovementLists.aircraftList = aircraft;
    KnownAircraftTable::AddKnownAircraft(aircraft);
}
