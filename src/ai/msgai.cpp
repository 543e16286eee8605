// The sighting AI's table of the mission's aircraft.
#include "ai/msgai.h"

Aircraft* KnownAircraftTable::slots[kSlots] = {};
int32_t KnownAircraftTable::scanIndex = 0;
int32_t KnownAircraftTable::enemiesSeen = 0;

void KnownAircraftTable::ClearKnownAircraft() {
    for (Aircraft*& slot : slots) slot = nullptr;
}
