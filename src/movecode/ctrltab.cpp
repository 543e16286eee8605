// The key ramps of the player's controls and the four response rows.
#include "movecode/playctl.h"

// The ramps the controls start with: the third response row's values, except for the third ramp's
// first value (3448 rather than 17240).
const ControlRamps kStartingRamps = {
    {17550, 20475, 23400}, {17550, 23400, 28080}, {3448, 20688, 25860}, {8000, 16000, 32767}};

// One row per response setting, each holding three rising values per ramp; the fourth ramp is the
// same in every row.
const ControlRamps kResponseRows[kResponseSettings] = {
    {{11700, 14625, 17550}, {11700, 17550, 22230}, {17240, 17240, 17240}, {8000, 16000, 32767}},
    {{11700, 17550, 22230}, {17550, 20475, 23400}, {17240, 17240, 21550}, {8000, 16000, 32767}},
    {{17550, 20475, 23400}, {17550, 23400, 28080}, {17240, 20688, 25860}, {8000, 16000, 32767}},
    {{17550, 23400, 28080}, {17550, 23400, 28080}, {17240, 20688, 32767}, {8000, 16000, 32767}},
};

// The ramps in use, a copy of the starting ramps, so changing it leaves both constant tables as
// they are.
ControlRamps g_ControlRamps = kStartingRamps;
