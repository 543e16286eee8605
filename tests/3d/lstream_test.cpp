// Landscape tiles loaded on first use, and tile 2 as the blend table.
#include <gtest/gtest.h>

#include <string>

#include "H/polyren.h"
#include "H/purge.h"
#include "graphics/spanfill.h"
#include "support/files.h"

namespace {

using namespace testfiles;

class TileTest : public FileSystemTest {
protected:
    // The small tree with the tile directory, run from the disc, tile 2
    // holding `bytes`.
    void TreeWithTile(const std::string& bytes) {
        WriteTree(std::string(kSmallTree) + "96 0D TILES 0F07\n", std::string(kSmallFiles) + "9602 TILE02.TIL\n",
                  root_ / "tree");
        WriteBytes(root_ / "tree" / "cd" / "BRV" / "QUAD" / "TILES" / "TILE02.TIL", bytes);
        fs::copy(root_ / "tree" / "cd" / "BRV", Drive('C'), fs::copy_options::recursive);
        ASSERT_TRUE(g_FileManager.Init());
    }
    void TearDown() override {
        g_LandscapeStreamer.ReleaseTiles();
        SetBlendTable(nullptr);
        FileSystemTest::TearDown();
    }
};

TEST_F(TileTest, TileTwoBecomesTheBlendTable) {
    std::string tile(1 + 65536, '\0');
    tile[0] = static_cast<char>(0x88);
    for (int i = 0; i < 65536; ++i) tile[static_cast<size_t>(1 + i)] = static_cast<char>((i >> 8) ^ (i & 0xFF));
    TreeWithTile(tile);
    EXPECT_EQ(g_LandscapeStreamer.LoadTile(-1), nullptr);
    EXPECT_EQ(g_LandscapeStreamer.LoadTile(64), nullptr);
    EXPECT_EQ(g_LandscapeStreamer.TileBytes(2), 0u);  // not loaded yet

    const uint8_t* slot = nullptr;
    PolygonRenderer r;
    r.EnsureBlendTable(slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(g_LandscapeStreamer.TileBytes(2), 65536u);
    EXPECT_EQ(g_LandscapeStreamer.loadedTiles, uint64_t{1} << 2);
    EXPECT_EQ(slot, g_LandscapeStreamer.LoadTile(2));  // kept, not loaded again
    EXPECT_EQ(slot[0x1234], 0x12 ^ 0x34);
    // The shade table was built from it: level 0 is the colour itself.
    EXPECT_EQ(ShadeColour(77, 0), 77);
    // A full slot is left as it is.
    const uint8_t other[1] = {0};
    const uint8_t* full = other;
    r.EnsureBlendTable(full);
    EXPECT_EQ(full, other);
    g_LandscapeStreamer.ReleaseTiles();
    EXPECT_EQ(g_LandscapeStreamer.loadedTiles, 0u);
}

TEST_F(TileTest, ShortTileTwoIsFatal) {
    TreeWithTile(std::string(1 + 65535, '\x11'));
    PolygonRenderer r;
    const uint8_t* slot = nullptr;
    FatalExit e = ExpectFatal([&] { r.EnsureBlendTable(slot); });
    EXPECT_EQ(e.output, "ERROR! C:graphics\\polygon.cpp3260 \n");
    EXPECT_EQ(slot, nullptr);
}

}  // namespace
