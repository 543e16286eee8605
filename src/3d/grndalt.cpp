// Ground altitude before the landscape's altitude cache exists: flat
// ground at altitude 0 everywhere. The altitude cache replaces this
// routine with its triangle interpolation over the landscape blocks.
#include "3d/grndalt.h"

int32_t GroundAltitude::AltitudeAt(int32_t, int32_t, int32_t) { return 0; }
