// The shapes of what the guns and the bomb racks throw. The spawners make
// them, the movers test them for hits and the hit effects tell by them what
// struck: a gun's bullet and a rack's bomb, and the spent shape a bomb
// takes once it has struck, which a forced hit is also carried by.
#pragma once
#include <cstdint>

namespace shots {

inline constexpr int16_t kBulletShape = 50;  // drawn as a dot of the bullet colour
inline constexpr int16_t kSpentShape = 53;
inline constexpr int16_t kBombShape = 54;

}  // namespace shots
