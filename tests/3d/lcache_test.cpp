// The landscape streamer's image caches: level images sampled from a
// decoded block at each level with and without texture smoothing, the
// parent's quarter and the placeholder standing in for a missing image,
// the request pool and its serving within the frame's ticks, reuse of the
// least recently used image, the purge with and without the busy flag, and
// no image built from a block whose record is not at hand.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "3d/landscap.h"
#include "3d/lstream.h"
#include "H/settings.h"
#include "files/fileblk.h"
#include "general/frametim.h"

namespace {

constexpr int32_t kBlockKeys = kBlockUnits >> 9;  // 256
// A block corner well inside the first area, in keys.
constexpr int32_t kBlockX = (0x2100000 + 8 * kBlockUnits) >> 9;
constexpr int32_t kBlockZ = (0x800000 + 8 * kBlockUnits) >> 9;

// The texel of the planted blocks at (row, column), row 0 the north edge.
uint8_t Texel(int block, int row, int column) { return static_cast<uint8_t>(row * 7 + column * 3 + block * 11); }

// A known, lopsided mix table: mix(p, q) = (p + 2q) / 3.
uint8_t Mix(uint8_t p, uint8_t q) { return static_cast<uint8_t>((p + 2 * q) / 3); }

class ImageCacheTest : public ::testing::Test {
protected:
    LandscapeStreamer& ls = g_LandscapeStreamer;
    std::vector<uint8_t> mixTile = std::vector<uint8_t>(1 + 65536);

    void SetUp() override {
        ls = LandscapeStreamer{};
        g_Settings.detailSetC = 0;
        mixTile[0] = kMixTileHeader;
        for (int p = 0; p < 256; ++p)
            for (int q = 0; q < 256; ++q) mixTile[1 + p * 256 + q] = Mix(static_cast<uint8_t>(p), static_cast<uint8_t>(q));
        ls.tiles[kMixTile] = new FileBlock;
        ls.tiles[kMixTile]->FromData(mixTile.data());
        ls.loadedTiles |= uint64_t{1} << kMixTile;
        ls.placeholder = new uint8_t[kPlaceholderBytes];
        ls.placeholder[0] = 0;
        ls.placeholder[1] = kLevelImageSize;
        std::memset(ls.placeholder + 2, kPlaceholderColour, kPlaceholderBytes - 2);
        g_LandscapeRenderer.CreateAltitudeCache();
    }
    void TearDown() override {
        ls.FreeImageCaches();
        ls.FreeWindow();
        ls.FreeCodeTables();  // the mix tile's block, the placeholder and what stood in
        ls = LandscapeStreamer{};
        g_Settings.detailSetC = 0;
        g_LandscapeRenderer.FreeAltitudeCache();
    }

    // A decoded block in the cache, as if decoded from the window: block n
    // lies n blocks east of the first.
    void Plant(int n) {
        auto* e = new CacheEntry;
        e->buffer = new uint8_t[kLandscapeBlockBytes]();
        for (int r = 0; r < kTexelSide; ++r)
            for (int c = 0; c < kTexelSide; ++c) e->buffer[r * kTexelSide + c] = Texel(n, r, c);
        for (int k = 0; k < kHeightBytes; ++k) e->buffer[kBlockHeightsOffset + k] = static_cast<uint8_t>(40 + n);
        e->xKey = kBlockX + n * kBlockKeys;
        e->zKey = kBlockZ;
        ls.decoded.Insert(e);
        ++ls.decoded.count;
    }
    // A window of blank records around the planted blocks, and code tables
    // that paint nothing: blocks then decode from the window.
    void StandInWindow() {
        ls.windowX = (kBlockX << 9) - 10 * kBlockUnits;
        ls.windowZ = (kBlockZ << 9) + 10 * kBlockUnits;
        for (int row = 0; row < LandscapeStreamer::kWindowSide; ++row)
            for (int column = 0; column < LandscapeStreamer::kWindowSide; ++column) {
                auto* slot = new LandSlot;
                slot->held = 1;
                slot->heldX = ls.windowX + column * kBlockUnits;
                slot->heldZ = ls.windowZ - row * kBlockUnits;
                ls.window[row * LandscapeStreamer::kWindowSide + column] = slot;
            }
        ls.codeTable = new LandCode[256]();
        ls.featureRemap = new uint8_t[256];
        for (int k = 0; k < 256; ++k) ls.featureRemap[k] = static_cast<uint8_t>(k);
        ls.scratch = new uint8_t[kLandScratchBytes]();
    }
    // The square's own image, built through a request (a missing image of
    // level 4, or one whose parent is held, is not built at once).
    uint8_t* Built(int32_t xKey, int32_t zKey, int level) {
        ls.RequestLevelImage(xKey, zKey, level);
        ls.ServeAllLevelRequests();
        return ls.GetLevelImage(xKey, zKey, level);
    }
    static int Held(int level) { return g_LandscapeStreamer.levels[level].count; }
};

// Output row k, column j of a level image against the block's texels; the
// square lies (dx, dz) keys from the block's south-west corner.
TEST_F(ImageCacheTest, LevelImagesSampleTheBlockAtTheirLevel) {
    Plant(0);
    struct Case {
        int level;
        int32_t dx, dz;
        int rows;
        std::function<int(int k)> row;     // source row of output row k
        std::function<int(int j)> column;  // source column of output column j
    };
    const Case cases[] = {
        // At the block's south-west corner: rows 256 up to 225, columns 0-31.
        {2, 0, 0, 32, [](int k) { return 256 - k; }, [](int j) { return j; }},
        {2, 64, 96, 32, [](int k) { return 256 - 96 - k; }, [](int j) { return 64 + j; }},
        {3, 64, 128, 32, [](int k) { return 256 - 128 - 2 * k; }, [](int j) { return 64 + 2 * j; }},
        {4, 128, 0, 32, [](int k) { return 256 - 4 * k; }, [](int j) { return 128 + 4 * j; }},
        {1, 16, 32, 33, [](int k) { return 256 - 32 - k / 2; }, [](int j) { return 16 + j / 2; }},
        {0, 8, 240, 33, [](int k) { return 256 - 240 - k / 4; }, [](int j) { return 8 + j / 4; }},
    };
    int held[5] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const uint8_t* image = Built(kBlockX + c.dx, kBlockZ + c.dz, c.level);
        ASSERT_NE(image, ls.placeholder);
        EXPECT_EQ(image[0], kWholeImage);
        EXPECT_EQ(image[1], kLevelImageSize);
        int wrong = 0;
        for (int k = 0; k < c.rows; ++k)
            for (int j = 0; j < kLevelImageSide; ++j)
                if (image[2 + k * kLevelImageSide + j] != Texel(0, c.row(k), c.column(j))) ++wrong;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(Held(c.level), ++held[c.level]);
    }
    // Building an image put its block's heights into the altitude cache.
    EXPECT_EQ(g_LandscapeRenderer.CacheAltitude(kBlockX << 9, INT32_MAX - (kBlockZ << 9)), 40 * kHeightUnit);
}

// With texture smoothing, levels 1 and 0 mix between their source texels
// through tile 2; levels 2-4 sample as without it.
TEST_F(ImageCacheTest, SmoothedLevelsMixTheirSourceTexels) {
    Plant(0);
    g_Settings.detailSetC = 0x02;
    const int32_t dx = 32, dz = 64;
    auto src = [&](int i, int j) { return Texel(0, 256 - dz - i, dx + j); };
    const uint8_t* one = Built(kBlockX + dx, kBlockZ + dz, 1) + 2;
    std::vector<uint8_t> level1(one, one + 33 * 32);
    const uint8_t* zero = Built(kBlockX + dx, kBlockZ + dz, 0) + 2;
    std::vector<uint8_t> level0(zero, zero + 33 * 32);
    auto at1 = [&](int k, int j) { return level1[k * 32 + j]; };
    auto at0 = [&](int k, int j) { return level0[k * 32 + j]; };
    const uint8_t m0 = Mix(src(0, 1), src(0, 0));  // level 0's m of the first pair
    struct Case {
        const char* what;
        uint8_t got, want;
    };
    const Case cases[] = {
        {"1: even row, even column", at1(0, 0), src(0, 0)},
        {"1: even row, odd column", at1(0, 1), Mix(src(0, 1), src(0, 0))},
        {"1: row 2 is source row 1", at1(2, 6), src(1, 3)},
        {"1: the last column mixes in the 17th texel", at1(32, 31), Mix(src(16, 16), src(16, 15))},
        {"1: odd rows mix the rows around them", at1(1, 5), Mix(at1(2, 5), at1(0, 5))},
        {"1: the last odd row", at1(31, 0), Mix(at1(32, 0), at1(30, 0))},
        {"0: a", at0(0, 0), src(0, 0)},
        {"0: mix(a, m)", at0(0, 1), Mix(src(0, 0), m0)},
        {"0: m", at0(0, 2), m0},
        {"0: mix(b, m)", at0(0, 3), Mix(src(0, 1), m0)},
        {"0: row 4 is source row 1", at0(4, 4), src(1, 1)},
        {"0: row 32 is source row 8", at0(32, 28), src(8, 7)},
        {"0: the middle row", at0(2, 9), Mix(at0(4, 9), at0(0, 9))},
        {"0: the row after", at0(5, 9), Mix(at0(4, 9), at0(6, 9))},
        {"0: the row before", at0(7, 9), Mix(at0(8, 9), at0(6, 9))},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // Level 2 ignores the option.
    const uint8_t* two = ls.GetLevelImage(kBlockX, kBlockZ, 2);
    EXPECT_EQ(two[2 + 32 + 5], Texel(0, 255, 5));
}

// A missing image is drawn from its parent's quarter when the parent is
// held, and queued; without either the placeholder stands in.
TEST_F(ImageCacheTest, MissingImagesTakeTheParentsQuarterOrThePlaceholder) {
    Plant(0);
    const int32_t px = kBlockX + 32, pz = kBlockZ + 64;  // a level-1 square
    uint8_t* parent = ls.GetLevelImage(px, pz, 1);
    struct Case {
        int32_t dx, dz;
        uint8_t quarter;
    };
    const Case cases[] = {{0, 0, 1}, {8, 0, 2}, {0, 8, 3}, {8, 8, 4}};
    int queued = 0;
    for (const Case& c : cases) {
        uint8_t* image = ls.GetLevelImage(px + c.dx, pz + c.dz, 0);
        EXPECT_EQ(image, parent);
        EXPECT_EQ(image[0], c.quarter);
        EXPECT_EQ(ls.RequestCount(0), ++queued);
    }
    EXPECT_EQ(Held(0), 0);
    // The parent asked for itself is whole again.
    EXPECT_EQ(ls.GetLevelImage(px, pz, 1)[0], kWholeImage);
    // Serving builds the four.
    ls.ServeAllLevelRequests();
    EXPECT_EQ(Held(0), 4);
    EXPECT_EQ(ls.requestsInUse, 0);

    // No record at hand: level 4 and a level with no parent get the
    // placeholder and a request; nothing enters the caches.
    const int32_t farX = kBlockX + 41 * kBlockKeys;  // not where the cache shows block 0 again
    for (int level : {4, 2, 0}) {
        SCOPED_TRACE(level);
        const int before = ls.RequestCount(level);
        uint8_t* image = ls.GetLevelImage(farX, kBlockZ, level);
        EXPECT_EQ(image, ls.placeholder);
        EXPECT_EQ(image[0], kWholeImage);
        EXPECT_EQ(ls.RequestCount(level), before + 1);
    }
    const int levels0to4[] = {Held(0), Held(1), Held(2), Held(3), Held(4)};
    ls.ServeAllLevelRequests();  // skipped: still no record
    for (int level = 0; level < 5; ++level) EXPECT_EQ(Held(level), levels0to4[level]);
    EXPECT_EQ(ls.decoded.count, 1);
    EXPECT_EQ(g_LandscapeRenderer.CacheAltitude(farX << 9, INT32_MAX - (kBlockZ << 9)), 0);
}

TEST_F(ImageCacheTest, TheRequestPoolDropsWhatDoesNotFit) {
    for (int k = 0; k < LandscapeStreamer::kRequestPool + 10; ++k) ls.RequestLevelImage(kBlockX + 8 * k, kBlockZ, k % 5);
    int queued = 0;
    for (int level = 0; level < 5; ++level) queued += ls.RequestCount(level);
    EXPECT_EQ(queued, LandscapeStreamer::kRequestPool);
    EXPECT_EQ(ls.requestsInUse, LandscapeStreamer::kRequestPool);
    ls.ServeAllLevelRequests();  // nothing to build from: all discarded
    EXPECT_EQ(ls.requestsInUse, 0);
    ls.RequestLevelImage(kBlockX, kBlockZ, 3);
    EXPECT_EQ(ls.RequestCount(3), 1);
}

// With 256 images held, a new one takes the place of the least recently
// used; the count stays.
TEST_F(ImageCacheTest, TheLeastRecentlyUsedImageIsReused) {
    for (int n = 0; n < 5; ++n) Plant(n);
    std::vector<uint8_t*> built;
    for (int n = 0; n < 4; ++n)
        for (int k = 0; k < 64; ++k) built.push_back(ls.GetLevelImage(kBlockX + n * kBlockKeys + (k % 8) * 32, kBlockZ + (k / 8) * 32, 2));
    ASSERT_EQ(Held(2), 256);
    EXPECT_EQ(ls.GetLevelImage(kBlockX, kBlockZ, 2), built[0]);  // used again: now the most recent
    uint8_t* fresh = ls.GetLevelImage(kBlockX + 4 * kBlockKeys, kBlockZ, 2);
    EXPECT_EQ(fresh, built[1]);
    EXPECT_EQ(Held(2), 256);
    EXPECT_EQ(fresh[2], Texel(4, 256, 0));
    EXPECT_EQ(ls.levels[2].Find(kBlockX + 32, kBlockZ), nullptr);
    EXPECT_NE(ls.levels[2].Find(kBlockX, kBlockZ), nullptr);
}

// Serving stops once the frame's ticks pass the noted value plus 3 and
// discards the rest. Every block decoded on the way polls the world tick
// twice, and each world tick here takes one timer tick.
TEST_F(ImageCacheTest, ServingStopsAfterTheFramesTicks) {
    struct Clockwork : WorldTickSteps {
        void ScanSightings() override { ++g_FrameTimer.tickCount; }
    } clockwork;
    StandInWindow();
    struct Case {
        bool clockRuns;
        int built;
    };
    const Case cases[] = {{false, 4}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockRuns);
        ls.FreeImageCaches();
        for (int n = 0; n < 4; ++n) ls.RequestLevelImage(kBlockX + n * kBlockKeys, kBlockZ, 0);
        g_FrameTimer.tickCount = 5000;
        g_FrameTimer.frameBase = 4000;  // every poll is due
        g_FrameTimer.dueWord = 0;
        g_FrameTimer.pauseFlag = 0;
        g_FrameTimer.accelerateFlag = 0;
        WorldTickSteps* before = SetWorldTickSteps(&clockwork);
        if (!c.clockRuns) SetWorldTickSteps(before);
        ls.ServeLevelRequests();
        SetWorldTickSteps(before);
        EXPECT_EQ(Held(0), c.built);
        EXPECT_EQ(ls.decoded.count, c.built);
        EXPECT_EQ(ls.requestsInUse, 0);
        for (int level = 0; level < 5; ++level) EXPECT_EQ(ls.RequestCount(level), 0);
    }
    g_FrameTimer.dueWord = 0;
}

// A purge during the landscape pass frees nothing; outside it, one level
// at a time when asked.
TEST_F(ImageCacheTest, PurgeRefusesWhileBusyAndFreesOneLevel) {
    Plant(0);
    ls.GetLevelImage(kBlockX, kBlockZ, 0);
    ls.GetLevelImage(kBlockX, kBlockZ, 1);
    ls.GetLevelImage(kBlockX, kBlockZ, 3);
    ls.RequestLevelImage(kBlockX + 8, kBlockZ, 0);
    ls.SetBusy(true);
    EXPECT_FALSE(ls.PurgeBlocks(true));
    EXPECT_FALSE(ls.PurgeBlocks(false));
    EXPECT_EQ(Held(0) + Held(1) + Held(3), 3);
    ls.SetBusy(false);
    EXPECT_TRUE(ls.PurgeBlocks(true));
    EXPECT_EQ(Held(0), 0);
    EXPECT_EQ(Held(1), 1);
    EXPECT_EQ(ls.RequestCount(0), 0);
    EXPECT_EQ(ls.requestsInUse, 0);
    EXPECT_TRUE(ls.PurgeBlocks(false));
    EXPECT_EQ(Held(1) + Held(3), 0);
    EXPECT_FALSE(ls.PurgeBlocks(false));
    EXPECT_EQ(ls.decoded.count, 1);  // decoded blocks stay
    // Images allocated afresh after the purge.
    EXPECT_NE(ls.GetLevelImage(kBlockX, kBlockZ, 2), ls.placeholder);
}

}  // namespace
