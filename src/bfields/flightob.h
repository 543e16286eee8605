// The flight object: the state that lives for one flight. It is made when a
// flight (or a world that stands in for one: the preview, a test) starts and
// dropped when it ends, and between the two it owns the transient manager
// and its pool, the movement lists and current grid, the flight model, the
// sighting table, the gun list, the UID table, the ground module's grid and
// streaming mode, the player's aircraft and the combat statistics. One
// flight is flown at a time: that state has one home, which the constructor
// builds afresh, so nothing of one flight survives into the next; the
// modules reach their part by their usual names. The destructor
// leaves nothing pointing into the flight's world.
#pragma once
#include <cstdint>

class SectorGrid;

class Flight {
public:
    // The world's grid starts empty; the ground is read at once while the
    // battlefield loads (streaming off), and the game clock reads `clock`.
    Flight(SectorGrid* grid, uint32_t clock);
    ~Flight();
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;

    // The world stands: from here on the ground is what the streamer holds.
    static void WorldStands();
    // A load into the standing world reads the ground at once again.
    static void Loading();

    SectorGrid* const grid;
};
