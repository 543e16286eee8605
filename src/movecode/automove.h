// Automatic movement: what the battlefield loader asks of it so far, the
// world position of a route point and the steering kit's measure of range
// and bearing. The route movers come with the rest of the automatic
// movement.
#pragma once
#include <cstdint>

class Item;
class Waypoint;

inline constexpr char kAutomoveLocation[] = "C:movecode\\automove";
inline constexpr int kNoWaypointLine = 2586;
// A chain of points relative to points longer than this is a cycle.
inline constexpr int kMaxWaypointChain = 256;

// The world position of a route point: its offset added to the position of
// the point or item it is relative to. Heights below the ground are turned
// into heights above it once, in the stored records.
void WaypointPosition(Waypoint* waypoint, int32_t* x, int32_t* y, int32_t* z);

// The steering values every mover shares; each call overwrites them.
struct SteeringGlobals {
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t targetZ = 0;
    int32_t rangeValue = 0;  // the arrival radius of the current target
    int32_t range = 0;
    uint16_t heading = 0;
    uint16_t pitch = 0;
};
extern SteeringGlobals g_Steering;

// Range, heading and pitch from the item to the point into the steering
// values.
void RangeAndBearing(const Item* item, int32_t x, int32_t y, int32_t z);
