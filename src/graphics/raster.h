// Drawing operations of a Window that have no window of their own: the
// near-plane test of the shape interpreter's lines.
#pragma once
#include <cstdint>

// A 3D point as the shape interpreter hands it over: x, y and z in 16.16
// and three further words.
struct ClipPoint {
    int32_t x;
    int32_t y;
    int32_t z;
    uint16_t words[3];
};

// 0 when both ends of the segment lie behind the plane z = 1, else non-zero.
int32_t ClipLineNear(ClipPoint a, ClipPoint b);
