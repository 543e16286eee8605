// The landscape generator: the demo stretch of the front from its map text
// (data/landscape/front.txt), painted block by block into height grids and
// texel codes and written as the eight landscape files; the landscape
// tiles 3-23 drawn procedurally in the palette's ramps; and the world's
// time-of-day palettes, image map 247.
//
// Each block of the region is written into the four direction files of
// its area at that direction's record index. All eight files hold their
// full 12544 records as sparse files: records not written read as zeros,
// a flat block that paints nothing.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/dirtree.h"
#include "databuild/graphics.h"
#include "databuild/landenc.h"

namespace databuild {

struct MapPoint {
    double x = 0;  // world kilometres
    double z = 0;
};

struct MapPlace {
    std::string kind;      // town, village, wood
    std::string name;
    MapPoint at;
    double radius = 0;     // metres
};

struct MapAirfield {
    std::string name;
    int side = 0;
    MapPoint at;
    double heading = 0;    // degrees
    double length = 0;     // metres
    double width = 0;
};

// A rise (or, with a negative height, a hollow) of the ground: a smooth
// bump, highest at its centre, gone at its radius.
struct MapHill {
    std::string name;
    MapPoint at;
    double radius = 0;     // metres
    double height = 0;     // metres
};

struct MapLine {
    std::string kind;      // river, stream, road, railway
    std::string name;
    std::vector<MapPoint> points;
};

struct FrontMap {
    int area = 2;
    int firstDx = 0, firstDz = 0, blocksEast = 0, blocksNorth = 0;
    uint32_t seed = 0;
    int heightColumns = 0, heightRows = 0;
    std::vector<double> heights;   // metres, south row first
    double trenchBand = 0, noMansLand = 0;
    std::vector<MapPoint> front;
    std::vector<MapPlace> places;
    std::vector<MapAirfield> airfields;
    std::vector<MapHill> hills;
    std::vector<MapLine> lines;

    bool Parse(const std::string& text, std::string* error);
    bool Contains(int dx, int dz) const {
        return dx >= firstDx && dx < firstDx + blocksEast && dz >= firstDz && dz < firstDz + blocksNorth;
    }
};

// What the generator wants a block to hold.
struct BlockPlan {
    HeightGrid heights{};
    CodeImage codes;
};

class Landscape {
public:
    bool Read(const std::filesystem::path& dataFolder, const Palette& basePalette, std::string* error);
    // The block (dx, dz) of the map's area as the generator paints it.
    BlockPlan Plan(int dx, int dz) const;
    // The encoded record of a block; false (naming the block) when it does
    // not fit or does not decode to its plan.
    bool Record(int dx, int dz, LandBytes* record, std::string* error) const;
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;
    // The day palette of image map 247 as red, green, blue: the palette the
    // colour-mix table (tile 2) is made from.
    Palette DayPalette() const;

    FrontMap map;
    LandTiles tiles;                // 3-23; the others empty
    std::vector<uint8_t> palettes;  // image map 247, size byte first

private:
    void Rasterise();
    std::vector<uint8_t> lineTexels_;   // feature colour of the region's texels, 0 = none
    int regionSide_ = 0;                 // texels a row of the region
};

// The tiles 3-23 of a seed, in the base palette's ramps.
LandTiles MakeLandTiles(uint32_t seed);
// Image map 247 from the base palette.
std::vector<uint8_t> MakeWorldPalettes(const Palette& base);

}  // namespace databuild
