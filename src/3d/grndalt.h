// The ground's altitude under a point: what everything that stands on the
// ground asks. The landscape streamer and its altitude cache fill it in;
// until they exist the world is flat at altitude 0.
#pragma once
#include <cstdint>

class GroundAltitude {
public:
    static int32_t AltitudeAt(int32_t x, int32_t y, int32_t z);
};
