// The map pictures of the map screens, drawn from the landscape's map texts
// through each map's own projection, one pixel per 40 map units: the map of
// game modes 0, 2 and 4-6 (65AD, over the first stretch of the front), of
// game mode 1 (65AE, over the second) and the local map of game mode 3
// (6532, with the plate its close button lights up). Every stretch is drawn
// into every map; what lies outside a map's picture is left out. So the
// route and the aircraft marker that the screens draw through the same
// projection lie on the places the map texts name.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/dirtree.h"
#include "databuild/graphics.h"
#include "databuild/landscap.h"

namespace databuild {

// One map: where its (0, 0) lies in world metres, its map units per 11884
// metres and its extent in map units.
struct MapFrame {
    uint16_t file;
    const char* name;
    double originX, originZ, scale, width, height;
    bool plate;   // the local map's close-button plate
};

struct MapPicture {
    uint16_t file = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The stretches' map texts drawn into one map's picture.
MapPicture DrawMap(const std::vector<FrontMap>& stretches, const MapFrame& frame);

class MapArt {
public:
    // Draws the three maps and names their files in the tree.
    bool Make(const std::vector<FrontMap>& stretches, DirTree* tree);
    bool Write(const DirTree& tree, const Palette& palette, const std::filesystem::path& out,
               std::string* error) const;

    std::vector<MapPicture> pictures;
};

}  // namespace databuild
