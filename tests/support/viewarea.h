// Tests that update the view object place the landscape area so that their
// scene lies in its middle: the view's push back from the area's edge then
// leaves the tracked item where the test put it.
#pragma once
#include <cstdint>

#include "3d/lstream.h"
#include "H/landfile.h"

inline void CentreLandscapeAreaOn(int32_t x, int32_t z) {
    constexpr int32_t kHalfArea = kAreaBlocks / 2 * kBlockUnits;
    g_LandscapeStreamer.areaOriginX = x - kHalfArea;
    g_LandscapeStreamer.areaOriginZ = z - kHalfArea;
}
