// Escorts and interceptors (movecode 53): an aircraft closing on its target
// by the interception point of its style, its formation engaging once close
// enough, and its wingmen keeping station meanwhile.
#pragma once
#include <cstdint>

class Aircraft;
class MobileItem;

inline constexpr uint16_t kOffsetApproach = 0x08;  // settings, option set B: approach from an offset

struct InterceptTarget {
    int32_t x;
    int32_t y;
    int32_t z;
};

void EscortMove(MobileItem* item);
// Where an aircraft steers to meet its target: the target itself, or, with
// the offset approach on, a point off it by the aircraft's style.
InterceptTarget InterceptPoint(const Aircraft* aircraft);
