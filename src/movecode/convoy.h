// Ground vehicles driving their route in columns over the landscape: the
// column leader steers at its route point and rides the ground by a terrain
// profile of its track; followers copy their leader.
#pragma once
#include <cstdint>

class GroundItem;
class MobileItem;

inline constexpr int32_t kProfileCell = 4096;     // landscape grid cell
inline constexpr int32_t kProfileBlock = 131072;  // landscape block
inline constexpr int32_t kProfileLimit = 120;     // vertical speed either way
inline constexpr int16_t kProfileInvalid = static_cast<int16_t>(0x8000);

// The mover of movecode 5.
void GroundConvoy(MobileItem* item);
// The vertical speed that keeps the vehicle on the ground this tick.
int32_t TerrainProfile(GroundItem* vehicle);

// The ground height the profile reads; the landscape's unless a test
// puts its own hills there.
using GroundHeightFn = int32_t (*)(int32_t x, int32_t y, int32_t z);
extern GroundHeightFn g_ProfileGround;
