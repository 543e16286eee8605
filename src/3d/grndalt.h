// The ground's altitude under a point: what everything that stands on or
// meets the ground asks (ground units, aircraft on the airfield, debris,
// the crash test, waypoints given without a height, the camera). The
// altitude comes from the landscape renderer's altitude cache by triangle
// interpolation over a cell of 4096 units; the same method gives the
// attitude of an item resting on the ground and the top of the cloud layer
// over its height map.
#pragma once
#include <cstdint>

#include "H/landfile.h"
#include "H/wrap.h"

class AttitudeItem;
class Item;
class SectorGrid;

// A cell corner with its altitude.
struct GroundCorner {
    int32_t x;
    int32_t y;
    int32_t z;
};

// The four corners of the cell holding a position: c00 its south-west
// corner, c01 north-west, c11 north-east, c10 south-east.
struct CornerSet {
    GroundCorner c00, c01, c11, c10;
};

// The corners of the cell holding (x, z) with their altitudes from
// height(x, 0x7FFFFFFF - z).
template <typename Height>
CornerSet CellCorners(int32_t x, int32_t z, Height height) {
    constexpr int32_t kCell = kHeightCellUnits;
    const int32_t x0 = x & ~(kCell - 1), z0 = z & ~(kCell - 1);
    const int32_t x1 = wrap::Add32(x0, kCell), z1 = wrap::Add32(z0, kCell);
    auto at = [&](int32_t cx, int32_t cz) { return GroundCorner{cx, height(cx, wrap::Sub32(INT32_MAX, cz)), cz}; };
    return CornerSet{at(x0, z0), at(x0, z1), at(x1, z1), at(x1, z0)};
}

class GroundAltitude {
public:
    static constexpr int32_t kHighest = 60960;        // at or above: the fixed answer below
    static constexpr int32_t kHighestGround = 15240;
    static constexpr int32_t kAveraged = 30480;       // at or above: the corners' average
    static constexpr int32_t kContactReach = 400;
    static constexpr int32_t kTurnLimit = 2731;       // an attitude change that picks an edge point

    static void SetSectorGrid(SectorGrid* grid) { sectorGrid = grid; }
    static int32_t AltitudeAt(int32_t x, int32_t y, int32_t z);
    // Puts the item on the ground: its altitude for the ground's slope along
    // its heading; returns that pitch and roll (the caller stores them).
    static void SettleOnGround(AttitudeItem* item, uint16_t& pitch, uint16_t& roll);
    static int32_t RestingHeight(AttitudeItem* item, uint16_t pitch, uint16_t roll);
    // Lifts an item near the ground onto its contact point; the touching
    // side 1-4, or 0 when it was not lifted.
    static int GroundContact(AttitudeItem* item, uint16_t& pitch, uint16_t& roll);
    // Pitch and roll of the plane through `corner`, `a` (the triangle's
    // second corner) and `b` for a heading, at the item's place.
    static void GroundAttitude(const Item* item, const GroundCorner& corner, const GroundCorner& a,
                               const GroundCorner& b, uint16_t heading, uint16_t& pitch, uint16_t& roll);
    static int32_t CloudTopAt(int32_t x, int32_t y, int32_t z);

    // The plane through a (the triangle's second corner), p1 and p2 at (x, z).
    static int32_t PlaneAltitude(const GroundCorner& a, const GroundCorner& p1, const GroundCorner& p2, int64_t x,
                                 int64_t z);
    // The triangle of the cell that holds (x, z): its second corner and the
    // other two.
    static void Triangle(const CornerSet& s, int32_t x, int32_t z, GroundCorner& a, GroundCorner& p1,
                         GroundCorner& p2);

    // Both belong to the flight and live in the flight object's state.
    static SectorGrid*& sectorGrid;
    // 0 while a flight is being set up (every query reads its blocks at
    // once), 1 while the landscape streamer runs.
    static uint8_t& groundStreaming;
};
