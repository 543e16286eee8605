// Automatic movement: what the battlefield loader asks of it so far, the
// world position of a route point. The route movers come with the rest of
// the automatic movement.
#pragma once
#include <cstdint>

class Waypoint;

inline constexpr char kAutomoveLocation[] = "C:movecode\\automove";
inline constexpr int kNoWaypointLine = 2586;
// A chain of points relative to points longer than this is a cycle.
inline constexpr int kMaxWaypointChain = 256;

// The world position of a route point: its offset added to the position of
// the point or item it is relative to. Heights below the ground are turned
// into heights above it once, in the stored records.
void WaypointPosition(Waypoint* waypoint, int32_t* x, int32_t* y, int32_t* z);
