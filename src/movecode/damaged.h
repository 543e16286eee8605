// The movers of aircraft going down or already down: out of control after
// damage (movecode 9), running out on the ground (movecode 12) and tipping
// over (movecode 13).
#pragma once
#include <cstdint>

class MobileItem;

inline constexpr int16_t kBurningShape = 128;  // an aircraft on fire
inline constexpr int16_t kBurntShape = 39;     // its burnt-out wreck

void DamagedDescent(MobileItem* item);
void RunOut(MobileItem* item);
void TipOver(MobileItem* item);

// The player's aircraft down (destroyed, falling, out of control, or a
// wreck at rest) ends the flight brought down at once, whatever brought it
// down: the end reason is a crash's, and no later end (a route point's
// "home") takes its place.
void EndIfPlayerDown();
