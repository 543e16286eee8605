// The maps' ten numbered areas (areas 1-10 in order), by their corner of
// smallest x and z in world metres; each is 56362 wide and 38012 deep.
#include "screens/maps/mapinfo.h"

const MapArea kMapAreaTable[kMapAreas] = {
    {179569, 272625}, {230687, 283110}, {179569, 238546}, {230687, 238546}, {220201, 262139},
    {367001, 171699}, {378798, 133688}, {420741, 171699}, {418119, 133688}, {415498, 104852},
};
