// The flight model's constant tables.
#include "movecode/flightmd.h"

// The values rise strictly from 0 to 190, so any lookup that searches for a bracketing pair
// between neighbouring entries finds exactly one.
const int16_t g_ControlDeflectionTable[kControlTableEntries] = {0, 15, 30, 50, 80, 100, 120, 140, 160, 190};

// 195 stands at both 15 and 16 km.
const int16_t g_DensityTable[kDensityEntries] = {1225, 1112, 1007, 909, 819, 736, 660, 590, 526, 467, 414, 365,
                                                 312,  267,  228,  195, 195, 166, 142, 122, 104, 89,  76,  65};

// The first entry is the uint16_t maximum, and each entry after it is smaller than the one before.
// There are 24 values, as many as the density table lists.
const uint16_t g_AirspeedIndicatorTable[kIndicatorEntries] = {
    65535, 64383, 63357, 62280, 61387, 60377, 59282, 58236, 57172, 56233, 55203, 54230,
    53239, 52230, 51200, 50231, 49243, 48149, 46943, 45705, 44525, 43218, 42162, 41080};
