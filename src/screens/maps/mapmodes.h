// The map of each game mode: where map (0, 0) lies in the world, how many
// map units make 11884 metres, the size of the map picture in map units
// and the picture itself. One row per kind of map; game mode 3's local
// map is used by the in-flight map only.
#pragma once
#include <cstdint>

struct MapMode {
    int32_t originX;   // world metres of map x = 0
    int32_t originZ;   // world metres of map z = 0
    int32_t scale;     // map units per 11884 metres
    int32_t width;     // map extent, map units
    int32_t height;
    uint16_t picture;
};

inline constexpr MapMode kMapModeOne = {367002, 103547, 5803, 53720, 51160, 0x65AE};
inline constexpr MapMode kMapModeLocal = {243466, 269445, 25600, 25600, 19200, 0x6532};
inline constexpr MapMode kMapModeOther = {179569, 238551, 5803, 52440, 40280, 0x65AD};
