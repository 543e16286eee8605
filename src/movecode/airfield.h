// The movers around an airfield: taking off and climbing out to the route
// (movecode 4), the player's automatic climb-out (movecode 8) and landing at home, flying the circuit, lining up, touching
// down and rolling to the parking point (movecode 54).
#pragma once
#include <cstdint>

class Aircraft;
class MobileItem;

inline constexpr int32_t kClimbOutHeight = 21336;  // above the ground: the climb-out ends
inline constexpr int32_t kParkingSpacing = 3200;

void TakeOff(MobileItem* item);
void WingmanTakeOff(Aircraft* aircraft);
inline constexpr int32_t kClimbOutAltitude = 304800;  // the player's automatic climb-out ends here
void PlayerClimbOut(MobileItem* item);
void LandingMove(MobileItem* item);

// Where an aircraft parks at its home item: rows and columns of its
// formation position 3200 apart, 100 below the home item.
struct ParkingPoint {
    int32_t x;
    int32_t y;
    int32_t z;
};
ParkingPoint ParkingPointOf(const Aircraft* aircraft);
