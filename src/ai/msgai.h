// The sighting AI's table of the mission's aircraft. Only the table and its
// clearing exist so far; the sighting scan and the engagement decisions come
// with the sighting AI.
#pragma once
#include <cstdint>

class Aircraft;

class KnownAircraftTable {
public:
    static constexpr int kSlots = 100;

    // Empties the 100 slots (before a mission is loaded).
    static void ClearKnownAircraft();

    static Aircraft* slots[kSlots];
    static int32_t scanIndex;   // 0-99, cyclic
    static int32_t enemiesSeen; // in the current scan
};
