// Landscape tiles loaded on first use, and tile 2 as the blend table.
#include <gtest/gtest.h>

#include <string>

#include "3d/lstream.h"
#include "3d/polyren.h"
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

// A tile shorter than its header claims, or of a size that does not suit
// its use, ends in the streamer's own report before anything reads it.
class TileSizeTest : public FileSystemTest {
protected:
    void TearDown() override {
        g_LandscapeStreamer.FreeCodeTables();
        FileSystemTest::TearDown();
    }
    // Tiles 2-23 of their proper sizes, tile `odd` holding `bytes`.
    void Tiles(int odd, const std::string& bytes) {
        std::string files = kSmallFiles;
        for (int n = 2; n <= 23; ++n) {
            char line[32];
            std::snprintf(line, sizeof line, "96%02X TILE%02d.TIL\n", n, n);
            files += line;
        }
        WriteTree(std::string(kSmallTree) + "96 0D TILES 0F07\n", files, root_ / "tree");
        for (int n = 2; n <= 23; ++n) {
            const bool large = n >= 3 && n <= 5;
            std::string tile(1 + (large ? 512 * 512 : 256 * 256), '\x20');
            tile[0] = static_cast<char>(large ? 0x99 : 0x88);
            char name[16];
            std::snprintf(name, sizeof name, "TILE%02d.TIL", n);
            WriteBytes(root_ / "tree" / "cd" / "BRV" / "QUAD" / "TILES" / name, n == odd ? bytes : tile);
        }
        fs::copy(root_ / "tree" / "cd" / "BRV", Drive('C'),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(g_FileManager.Init());
    }
};

TEST_F(TileSizeTest, TilesAreCheckedAgainstTheirFilesAndTheirUse) {
    struct Case {
        int tile;
        std::string bytes;
        int line;  // 0: the tables are built
        const char* detail;
    };
    const Case cases[] = {
        {0, "", 0, ""},
        {7, std::string(1 + 255 * 256, '\x20').replace(0, 1, 1, '\x88'), 5101,  // a row short
         "TILE07.TIL (9607) is damaged: its header asks for 65536 pixels, and it holds 65280"},
        {4, std::string(1 + 256 * 256, '\x20').replace(0, 1, 1, '\x88'), 5102,  // small where large is used
         "TILE04.TIL (9604) is damaged: its header byte is 88, where this tile's is 99"},
        {2, std::string(1 + 512 * 512, '\x20').replace(0, 1, 1, '\x99'), 5102,  // a mix table of 512 x 512
         "TILE02.TIL (9602) is damaged: its header byte is 99, where this tile's is 88"},
        {9, std::string(1, '\xFF'), 5101,  // claims 32768 x 32768
         "TILE09.TIL (9609) is damaged: its header asks for 1073741824 pixels, and it holds 0"},
    };
    for (const Case& c : cases) {
        Tiles(c.tile, c.bytes);
        if (c.line == 0) {
            g_LandscapeStreamer.BuildCodeTables();
            EXPECT_EQ(g_LandscapeStreamer.loadedTiles, 0xFFFFFCu);
            EXPECT_EQ(g_LandscapeStreamer.TileBytes(3), 512u * 512u);
        } else {
            FatalExit e = ExpectFatal([&] { g_LandscapeStreamer.BuildCodeTables(); });
            EXPECT_EQ(e.output, "ERROR! C:3d\\lstream.cpp" + std::to_string(c.line) + " \nData file QUAD\\TILES\\" +
                                    c.detail + "\n")
                << "tile " << c.tile;
        }
        g_LandscapeStreamer.FreeCodeTables();
        Restart();
    }
}

}  // namespace
