// The map pictures: each map's size, and the places of the map text drawn
// where the game's own projection puts them, so that the route and the
// aircraft marker lie on what the map names.
#include "databuild/mapart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "databuild/dirtree.h"
#include "databuild/graphics.h"

#include "screens/maps/campmap.h"
#include "screens/maps/mapmodes.h"

namespace mapart_test {

using namespace databuild;

uint8_t At(const MapPicture& p, int x, int y) { return p.pixels[static_cast<size_t>(y) * p.width + x]; }

TEST(MapArtTest, PlacesLieWhereTheGameProjectsThem) {
    FrontMap map;
    MapPlace town;
    town.kind = "town";
    town.name = "Valmoraine";
    town.at = {248.0, 273.0};  // on both the front map and the local map
    town.radius = 300;
    map.places.push_back(town);
    struct Case {
        MapMode mode;
        int width, height;
    } cases[] = {{kMapModeOther, 1311, 1007}, {kMapModeLocal, 640, 480}};
    MapArt art;
    DirTree tree;
    ASSERT_TRUE(art.Make({map}, &tree));
    ASSERT_EQ(art.pictures.size(), 3u);
    EXPECT_EQ(art.pictures[1].width, 1343);   // game mode 1's map
    EXPECT_EQ(art.pictures[1].height, 1279);
    const MapPicture* pictures[] = {&art.pictures[0], &art.pictures[2]};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        const MapPicture& p = *pictures[i];
        SCOPED_TRACE(c.width);
        EXPECT_EQ(p.file, c.mode.picture);
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        int32_t mx = MapProjection::ToMap(24800000, c.mode.originX, c.mode.scale);
        int32_t mz = MapProjection::ToMap(27300000, c.mode.originZ, c.mode.scale);
        int x = mx / 40, y = (c.mode.height - mz) / 40;
        uint8_t land = At(p, 0, p.height / 2);
        EXPECT_NE(At(p, x, y), land);
        // Well outside the town's radius the fields show again.
        int away = static_cast<int>(300.0 * c.mode.scale / 11884 / 40) + 4;
        EXPECT_EQ(At(p, x + away, y), land);
        EXPECT_EQ(At(p, x, y - away), land);
    }
    // The local map's close-button plate.
    EXPECT_NE(At(art.pictures[2], 24280 / 40 + 5, 17440 / 40 + 5), At(art.pictures[2], 300, 20));
    EXPECT_EQ(tree.names[0x65AD], "MAPFRONT.LBM");
}

// The water under a place name that crosses it: a river's or a stream's
// colour against the names' ink, yellow on the front's maps and black on
// the local map, at 4.5:1 or more with the palette the game shows.
TEST(MapArtTest, PlaceNamesReadOverTheWater) {
    std::string text, error;
    Palette palette{};
    ASSERT_TRUE(ReadTextFile(BRV_SOURCE_DIR "/data/graphics/palette.txt", &text, &error)) << error;
    ASSERT_TRUE(ParsePalette(text, &palette, &error)) << error;
    auto luminance = [&](uint8_t c) {
        double sum = 0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int k = 0; k < 3; ++k) {
            const double v = palette[3 * c + k] / 255.0;
            sum += weights[k] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    auto contrast = [&](uint8_t a, uint8_t b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const char* kind : {"river", "stream"}) {
        SCOPED_TRACE(kind);
        FrontMap map;
        MapLine line;
        line.kind = kind;
        line.points = {{200.0, 273.0}, {300.0, 273.0}};   // across Valmoraine's place, on both maps
        map.lines.push_back(line);
        MapArt art;
        DirTree tree;
        ASSERT_TRUE(art.Make({map}, &tree));
        const struct {
            const MapPicture* picture;
            MapMode mode;
            uint8_t ink;
        } cases[] = {{&art.pictures[0], kMapModeOther, kPlaceNameColour},
                     {&art.pictures[2], kMapModeLocal, kLocalPlaceNameColour}};
        for (const auto& c : cases) {
            const int x = MapProjection::ToMap(24800000, c.mode.originX, c.mode.scale) / 40;
            const int y = (c.mode.height - MapProjection::ToMap(27300000, c.mode.originZ, c.mode.scale)) / 40;
            const uint8_t water = At(*c.picture, x, y);
            ASSERT_NE(water, At(*c.picture, 0, c.picture->height / 2));   // the line is drawn there
            EXPECT_GE(contrast(water, c.ink), 4.5) << c.picture->file << ": colour " << int(water);
        }
    }
}

// Every stretch is drawn into every map: a town of the second stretch (in
// landscape area 1) shows on game mode 1's map and nowhere on the others,
// where the first stretch's town shows.
TEST(MapArtTest, EachStretchShowsOnItsGameModesMap) {
    FrontMap first, second;
    MapPlace town;
    town.kind = "town";
    town.radius = 600;
    town.at = {248.0, 273.0};
    first.places.push_back(town);
    town.at = {431.0, 162.5};
    second.area = 1;
    second.places.push_back(town);
    MapArt art;
    DirTree tree;
    ASSERT_TRUE(art.Make({first, second}, &tree));
    ASSERT_EQ(art.pictures.size(), 3u);
    auto painted = [](const MapPicture& p) {
        const uint8_t land = At(p, 0, 0);
        int n = 0;
        for (uint8_t c : p.pixels) n += c != land;
        return n;
    };
    const MapPicture& one = art.pictures[1];
    EXPECT_EQ(one.file, kMapModeOne.picture);
    const int32_t mx = MapProjection::ToMap(43100000, kMapModeOne.originX, kMapModeOne.scale);
    const int32_t mz = MapProjection::ToMap(16250000, kMapModeOne.originZ, kMapModeOne.scale);
    EXPECT_NE(At(one, mx / 40, (kMapModeOne.height - mz) / 40), At(one, 0, 0));
    // Each map shows one town: the first map and the local map the first
    // stretch's, game mode 1's map the second's, no more than one town's
    // pixels each.
    MapArt alone;
    ASSERT_TRUE(alone.Make({first}, &tree));
    EXPECT_EQ(painted(art.pictures[0]), painted(alone.pictures[0]));
    EXPECT_EQ(painted(art.pictures[2]), painted(alone.pictures[2]));
    EXPECT_EQ(painted(alone.pictures[1]), 0);
    EXPECT_GT(painted(one), 0);
}

}  // namespace
