// The landscape generator: the demo's stretches of the front from their map
// texts (data/landscape/front.txt in area 2, second.txt in area 1), painted
// block by block into height grids and texel codes and written as the eight
// landscape files; the landscape tiles 3-23 drawn procedurally in the
// palette's ramps (from the first stretch's seed: both stretches paint with
// the same tiles); and the world's time-of-day palettes, image map 247.
//
// Each block of a stretch is written into the four direction files of its
// area at that direction's record index. All eight files hold their full
// 12544 records as sparse files: records not written read as zeros, a
// flat block that paints nothing.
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

    // `file` names the source in the errors.
    bool Parse(const std::string& text, std::string* error, const std::string& file = "landscape/front.txt");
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
    // Reads the map texts of kStretchFiles; refuses two stretches in one area.
    bool Read(const std::filesystem::path& dataFolder, const Palette& basePalette, std::string* error);
    // The block (dx, dz) of a stretch's area as the generator paints it.
    BlockPlan Plan(const FrontMap& map, int dx, int dz) const;
    // The encoded record of a block; false (naming the block) when it does
    // not fit or does not decode to its plan.
    bool Record(const FrontMap& map, int dx, int dz, LandBytes* record, std::string* error) const;
    bool Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const;
    // The day palette of image map 247 as red, green, blue: the palette the
    // colour-mix table (tile 2) is made from.
    Palette DayPalette() const;

    std::vector<FrontMap> stretches;  // in the order of kStretchFiles
    LandTiles tiles;                // 3-23; the others empty
    std::vector<uint8_t> palettes;  // image map 247, size byte first
};

// The map texts of the stretches, under data/landscape: the first stretch
// (the first campaign's, whose seed draws the tiles) and game mode 1's.
inline constexpr const char* kStretchFiles[] = {"front.txt", "second.txt"};

// The tiles 3-23 of a seed, in the base palette's ramps.
LandTiles MakeLandTiles(uint32_t seed);
// Image map 247 from the base palette.
std::vector<uint8_t> MakeWorldPalettes(const Palette& base);

}  // namespace databuild
