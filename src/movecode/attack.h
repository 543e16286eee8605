// Attack runs on ground targets: level bombing (movecode 14) and diving
// passes with guns, bombs or rockets (movecode 16). The target is the
// reference item of the aircraft's current route point.
#pragma once
#include <cstdint>

#include "movecode/manoeuvr.h"

class MobileItem;

// Attack phases of a ground attack (the aircraft's phase bits 0-3).
namespace attack {
inline constexpr uint8_t kUnarmed = 0;
inline constexpr uint8_t kGuns = 1;
inline constexpr uint8_t kBombs = 2;
inline constexpr uint8_t kDropped = 3;  // this pass's bomb has gone
using ::kPhaseMask;
inline constexpr int16_t kGunPace = 10;
}  // namespace attack

void BombingRun(MobileItem* item);
void GroundAttack(MobileItem* item);
