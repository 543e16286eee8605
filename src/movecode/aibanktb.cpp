// The computer pilots' bank table of the air-combat manoeuvres: heading
// error against bank, searched like the steering kit's table. Banks above
// 5461 stand for the steepest bank the pilot's skill allows.
#include "movecode/manoeuvr.h"

const AiBankPoint g_AiBankTable[kAiBankPoints] = {
    {32, 0},      {91, 546},     {183, 728},     {364, 909},   {546, 1274},   {728, 1638},
    {909, 2002},  {1092, 2912},  {1820, 8192},   {4005, 10923}, {32767, 12743},
};
