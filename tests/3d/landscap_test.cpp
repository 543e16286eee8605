// The landscape renderer's ground rings: the first level by the eye's
// height, no ground above the cloud base, the points of a piece's sides
// that face a coarser ring, which cells get nodes, the haze factor, the
// subdivision of near cells, the detail key, its fatal reports, and the
// work buffer's limit with the worst frame and with a small buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "3d/drawtree.h"
#include "3d/fixmath.h"
#include "3d/grndalt.h"
#include "3d/landscap.h"
#include "3d/lstream.h"
#include "H/settings.h"
#include "support/fatal.h"

namespace landscap3d_test {

constexpr int32_t kX = 0x2100000 + 40 * kBlockUnits + 12345;  // the eye's place
constexpr int32_t kZ = 0x800000 + 40 * kBlockUnits + 54321;

class RingTest : public MachineTest {
protected:
    LandscapeRenderer& r = g_LandscapeRenderer;
    std::vector<uint8_t> buffer;
    LandWorkBuffer work{};
    std::unique_ptr<DrawTree> tree = std::make_unique<DrawTree>(16, 800);
    Matrix3 eye{};

    void SetUp() override {
        MachineTest::SetUp();
        g_LandscapeStreamer = LandscapeStreamer{};
        // No window and no decoded blocks: every cell shows the placeholder.
        g_LandscapeStreamer.placeholder = new uint8_t[kPlaceholderBytes]();
        g_LandscapeStreamer.placeholder[1] = kLevelImageSize;
        GroundAltitude::groundStreaming = 1;  // the ground outside the window reads 0
        r.CreateAltitudeCache();
        r.tree = tree.get();
        Buffer(LandscapeRenderer::kWorkPoints);
        g_Settings.detailSetC = 0;
        g_Settings.shadingLevel = 1;
        Look(0, 0);
    }
    void TearDown() override {
        g_LandscapeStreamer.FreeImageCaches();
        delete[] g_LandscapeStreamer.placeholder;
        g_LandscapeStreamer = LandscapeStreamer{};
        GroundAltitude::groundStreaming = 0;
        r.FreeAltitudeCache();
        r.tree = nullptr;
        r.work = nullptr;
        r.viewMatrix = nullptr;
        g_Settings.detailSetC = 0;
        g_Settings.shadingLevel = 0;
        MachineTest::TearDown();
    }
    void Buffer(int points) {
        buffer.assign(static_cast<size_t>(points) * sizeof(CornerPoint), 0);
        work = LandWorkBuffer{buffer.data(), buffer.data(), buffer.data() + buffer.size()};
        r.work = &work;
    }
    void Look(uint16_t heading, uint16_t pitch) {
        eye = FixedMath::EyeMatrix(heading, pitch, 0);
        r.viewMatrix = &eye;
        r.eyeHeading = heading;
    }
    void Place(int32_t y) {
        r.eyeX = kX;
        r.eyeY = y;
        r.eyeZ = kZ;
    }
    int PointsTaken() const { return static_cast<int>((work.current - work.start) / sizeof(CornerPoint)); }
    // The nodes handed out, and the level of each by its cells' size.
    std::vector<DrawNode*> Nodes() const {
        return std::vector<DrawNode*>(tree->landscapePool, tree->landscapePool + tree->nextLandscape);
    }
    static int LevelOf(const DrawNode* n) {
        const int32_t keys = n->corners[3]->xKey - n->corners[0]->xKey;  // 8 << level
        return __builtin_ctz(static_cast<unsigned>(keys)) - 3;
    }
};

// The first ground level follows the eye's height above the ground; above
// the cloud base the first cloud level follows the height above the base
// and no ground is drawn.
TEST_F(RingTest, TheFirstLevelFollowsTheEyesHeight) {
    struct Case {
        int16_t sky;
        int32_t y;
        int ground, cloud, nodes;  // nodes: -1 some, 0 none
    };
    // Below 60960 the ground reads 0 here, from there on its highest
    // altitude, 15240.
    const Case cases[] = {
        {0, 30000, 0, 4, -1},  {0, 33332, 0, 4, -1},  {0, 33333, 1, 3, -1},  {0, 60959, 1, 3, -1},
        {1, 81905, 1, 3, -1},  {1, 81906, 2, 2, -1},  {1, 181905, 2, 2, -1}, {1, 181906, 3, 1, -1},
        {1, 333331, 3, 1, -1}, {0, 166667, 1, 1, 0},  {0, 199998, 1, 1, 0},  {0, 199999, 2, 2, 0},
        {0, 349998, 3, 3, 0},  {0, 349999, 4, 4, 0},  {3, 400000, 2, 2, 0},  {3, 600000, 4, 4, 0},
    };
    Look(0, 0x0800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        tree->Reset();
        r.DrawLandscape(nullptr, &eye, kX, c.y, kZ, 0, LandscapeInputs{c.sky});
        EXPECT_EQ(r.cloudBase, c.sky == 1 || c.sky == 3 ? 333332 : 166666);
        EXPECT_EQ(r.firstGroundLevel, c.ground);
        EXPECT_EQ(r.firstCloudLevel, c.cloud);
        const auto nodes = Nodes();
        const auto cells = std::count_if(nodes.begin(), nodes.end(), [](DrawNode* n) { return n->kind == drawnode::kCell; });
        if (c.nodes == 0) EXPECT_EQ(cells, 0);
        else EXPECT_GT(cells, 0);
    }
}

// Level 4 as the first level (an eye 400000 above the ground) is one
// square of 16 x 16 cells and nothing more.
TEST_F(RingTest, FromLevelFourOneSquare) {
    Place(100000);
    Look(0, 0x4000);  // straight down: the whole square is in view
    r.firstGroundLevel = 4;
    r.DrawGroundRings();
    EXPECT_EQ(PointsTaken(), 17 * 17);
    EXPECT_EQ(tree->count, 256);
    for (DrawNode* n : Nodes()) EXPECT_EQ(LevelOf(n), 4);
}

// A side facing the coarser ring: its points at odd cell positions take
// the mean of their neighbours along it, every point of it is raised by
// 10 << shift; other points keep the cache altitude.
TEST_F(RingTest, PointsOnACoarserSideMeetThatRing) {
    constexpr int32_t kCell = 8192;  // level 1
    const int32_t x0 = (kX & ~(2 * kCell - 1)) - 2 * kCell;
    const int32_t z0 = (kZ & ~(2 * kCell - 1)) + 2 * kCell;
    auto heightAt = [&](int32_t x, int32_t z) {
        return static_cast<uint8_t>((((x - x0) / kCell * 37 + (z - z0) / kCell * 11) % 200 + 200) % 200 + 10);
    };
    for (int i = -2; i <= 6; ++i)
        for (int j = -2; j <= 6; ++j) {
            const int32_t x = x0 + j * kCell, z = z0 + i * kCell;
            const int column = (x >> 12) & 255, row = ((INT32_MAX - z) >> 12) & 255;
            r.altitudeCache[1 + row * 256 + column] = heightAt(x, z);
        }
    auto cacheAt = [&](int32_t x, int32_t z) { return heightAt(x, z) * kHeightUnit; };
    Place(60000);
    Look(0, 0x0800);
    r.EmitPiece(x0, z0, 4, 3, kCell, LandscapeRenderer::kNorth | LandscapeRenderer::kWest);
    ASSERT_EQ(PointsTaken(), 5 * 4);
    const auto* points = reinterpret_cast<const CornerPoint*>(work.start);
    const int shift = points[0].shift;
    const int32_t raise = 10 << shift;
    struct Case {
        int i, j;  // row from the south, column from the west
        int32_t altitude;
    };
    const int32_t zn = z0 + 3 * kCell;
    const Case cases[] = {
        {1, 1, cacheAt(x0 + kCell, z0 + kCell)},                                                       // inside
        {0, 2, cacheAt(x0 + 2 * kCell, z0)},                                                           // south: not named
        {3, 0, (cacheAt(x0, zn - kCell) + cacheAt(x0, zn + kCell)) / 2 + raise},                       // corner: west, odd
        {3, 2, cacheAt(x0 + 2 * kCell, zn) + raise},                                                   // north, even
        {3, 1, (cacheAt(x0, zn) + cacheAt(x0 + 2 * kCell, zn)) / 2 + raise},                           // north, odd
        {3, 3, (cacheAt(x0 + 2 * kCell, zn) + cacheAt(x0 + 4 * kCell, zn)) / 2 + raise},               // north, odd
        {1, 0, (cacheAt(x0, z0) + cacheAt(x0, z0 + 2 * kCell)) / 2 + raise},                           // west, odd
        {2, 0, cacheAt(x0, z0 + 2 * kCell) + raise},                                                   // west, even
        {1, 4, cacheAt(x0 + 4 * kCell, z0 + kCell)},                                                   // east: not named
    };
    int32_t lowest = INT32_MAX;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
        const CornerPoint& p = points[c.i * 5 + c.j];
        CornerPoint want{};
        r.ToView(x0 + c.j * kCell - kX, c.altitude - 60000, z0 + c.i * kCell - kZ, shift, want);
        EXPECT_EQ(p.y, want.y);
        EXPECT_EQ(p.xKey, (x0 + c.j * kCell) >> 9);
        EXPECT_EQ(p.zKey, (z0 + c.i * kCell) >> 9);
        EXPECT_EQ(p.projected, 0);
        lowest = std::min(lowest, c.altitude);
    }
    EXPECT_LE(r.lowestAltitude, lowest);
}

// The first level's cells all get nodes (those far to the side too);
// the rings outside only cells that pass the test on their own.
TEST_F(RingTest, TheFirstLevelIsDrawnWholeAndOuterRingsByCell) {
    Place(20000);
    Look(0x2000, 0x0400);
    r.firstGroundLevel = 0;
    r.DrawGroundRings();
    int first = 0, firstHidden = 0, outer = 0, outerHidden = 0;
    for (DrawNode* n : Nodes()) {
        const CornerPoint* const c[4] = {n->corners[0], n->corners[1], n->corners[2], n->corners[3]};
        const bool passes = LandscapeRenderer::MayBeVisible(c);
        if (LevelOf(n) == 0) {
            ++first;
            if (!passes) ++firstHidden;
        } else {
            ++outer;
            if (!passes) ++outerHidden;
        }
        EXPECT_GE(n->z, 0x10000 >> n->shift);
        EXPECT_EQ(n->depthKey, n->z >> (16 - n->shift));
        EXPECT_EQ(n->image, g_LandscapeStreamer.placeholder);
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(firstHidden, 0);
    EXPECT_GT(outer, 0);
    EXPECT_EQ(outerHidden, 0);
}

TEST_F(RingTest, HazeFactorAtItsLimits) {
    struct Case {
        int32_t start, end, depth, factor;
    };
    const Case cases[] = {
        {0x30000, 0x40000, 0x40001, 255},   {0x30000, 0x40000, 0x40000, 255},  {0x30000, 0x40000, 0x38000, 128},
        {0x30000, 0x40000, 0x30000, 0},     {0x30000, 0x40000, 0x28000, -128}, {0x30000, 0x40000, 0x20000, -255},
        {0x30000, 0x40000, 0x1FFFF, -255},  {0x30000, 0x40000, -5, -255},      {0, 0x2000000, 0x1000000, 128},
        {0, 0x2000000, 0x800000, 64},       {0x50000, 0x50000, 0x50000, 255},
    };
    for (const Case& c : cases) {
        r.hazeStart = c.start;
        r.hazeEnd = c.end;
        EXPECT_EQ(r.HazeFactor(c.depth), c.factor) << std::hex << c.start << " " << c.end << " " << c.depth;
    }
}

TEST_F(RingTest, NearCellsAreSubdividedByHeightBand) {
    struct Case {
        int32_t height, nearest;
        int k;
    };
    const Case cases[] = {
        {0, 4095, 3},    {1023, 4095, 3}, {1023, 4096, 0}, {1024, 8191, 2}, {2047, 8191, 2}, {2047, 8192, 0},
        {2048, 8191, 1}, {4095, 8191, 1}, {4095, 8192, 0}, {4096, 0, 0},    {-50, 100, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LandscapeRenderer::Subdivisions(c.height, c.nearest), c.k) << c.height << " " << c.nearest;
}

// The detail key sets bits 6 down to 0 in turn, then lowers the fill word,
// which below 0 becomes 2 with the detail byte cleared.
TEST_F(RingTest, TheDetailKeyStepsTheDetail) {
    g_Settings.detailSetC = 0x80;
    g_Settings.shadingLevel = 1;
    struct Step {
        uint8_t detail;
        int16_t fill;
    };
    const Step steps[] = {{0xC0, 1}, {0xE0, 1}, {0xF0, 1}, {0xF8, 1}, {0xFC, 1}, {0xFE, 1}, {0xFF, 1},
                          {0xFF, 0}, {0x00, 2}, {0x40, 2}};
    for (const Step& s : steps) {
        LandscapeRenderer::StepDetail();
        EXPECT_EQ(g_Settings.detailSetC, s.detail);
        EXPECT_EQ(g_Settings.shadingLevel, s.fill);
    }
    g_Settings.detailSetC = 0x05;
    LandscapeRenderer::StepDetail();
    EXPECT_EQ(g_Settings.detailSetC, 0x45);
}

TEST_F(RingTest, ACellSizeOfNoLevelIsFatal) {
    Place(20000);
    FatalExit piece = ExpectFatal([&] { r.EmitPiece(kX, kZ, 4, 4, 5000, 15); });
    EXPECT_EQ(piece.output, "ERROR! C:3d\\landscap.cpp381 \n");
    FatalExit prefetch = ExpectFatal([&] { LandscapeRenderer::LevelOfCell(3 << 12, 5075); });
    EXPECT_EQ(prefetch.output, "ERROR! C:3d\\landscap.cpp5075 \n");
    EXPECT_EQ(LandscapeRenderer::LevelOfCell(65536, 5075), 4);
}

// With the eye inside the cloud layer just above its base the ground and
// the cloud rings both start at level 1: with every piece in view (here
// straight down from high up) the two take 2258 points, which the work
// buffer holds. A piece whose points do not fit is left out, and nothing
// is written past the buffer's end.
TEST_F(RingTest, TheWorkBufferHoldsTheWorstFrameAndSkipsWhatDoesNotFit) {
    Place(1200000);
    Look(0, 0x4000);
    r.firstGroundLevel = 1;
    r.DrawGroundRings();
    EXPECT_EQ(PointsTaken(), 289 + 3 * 280);
    r.DrawGroundRings();  // the cloud layer's rings take as many
    EXPECT_EQ(PointsTaken(), 2 * (289 + 3 * 280));
    EXPECT_LE(PointsTaken() + 4, LandscapeRenderer::kWorkPoints);  // and the horizon's four

    // One point short of the first square: it is left out, and ring
    // pieces are taken while they fit.
    Buffer(288);
    tree->Reset();
    r.DrawGroundRings();
    EXPECT_GT(PointsTaken(), 200);
    EXPECT_LE(PointsTaken(), 288);
    int firstLevel = 0;
    for (DrawNode* n : Nodes())
        if (LevelOf(n) == 1) ++firstLevel;
    EXPECT_EQ(firstLevel, 0);
    EXPECT_GT(tree->count, 0);
    EXPECT_LE(work.current, work.end);
}


// The cloud pass: the display fades within 4096 of the layer (16 at the
// base, 8 at 2048 below), inside the layer it is 11 and the tops and the
// underside are emitted with no ground; above the tops only the tops.
// Without the relief map the tops lie 6666 above the base.
TEST_F(RingTest, TheCloudLayerFadesNearItAndHidesTheGroundInside) {
    constexpr int32_t kBase = 166666, kTops = kBase + 6666;
    struct Case {
        int32_t y;
        uint8_t fade, inside;
        int cells, unders, tops;  // -1 some, 0 none
    };
    const Case cases[] = {
        {kBase - 5000, 0, 0, -1, -1, 0},  {kBase - 4097, 0, 0, -1, -1, 0}, {kBase - 4096, 0, 0, -1, -1, 0},
        {kBase - 4095, 1, 0, -1, -1, 0},  {kBase - 2048, 8, 0, -1, -1, 0}, {kBase, 16, 0, -1, -1, 0},
        {kBase + 1, 11, 1, 0, -1, -1},    {kTops - 1, 11, 1, 0, -1, -1},   {kTops, 16, 0, 0, 0, -1},
        {kTops + 1024, 12, 0, 0, 0, -1},  {kTops + 4096, 0, 0, 0, 0, -1},
    };
    g_Settings.detailSetC = 0x08;  // textured clouds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        tree->Reset();
        r.DrawLandscape(nullptr, &eye, kX, c.y, kZ, 0, LandscapeInputs{});
        EXPECT_EQ(r.cloudBase, kBase);  // restored after the tops
        EXPECT_EQ(r.fadeLevel, c.fade);
        EXPECT_EQ(r.insideCloud, c.inside);
        EXPECT_EQ(r.texturedClouds, c.inside != 0 ? 0 : 0x08);
        int counts[5] = {};
        for (DrawNode* n : Nodes())
            if (n->kind >= 0 && n->kind < 5) ++counts[n->kind];
        const int want[3] = {c.cells, c.unders, c.tops};
        const int got[3] = {counts[drawnode::kCell], counts[drawnode::kCloudUnder], counts[drawnode::kCloudTop]};
        for (int k = 0; k < 3; ++k) {
            if (want[k] == 0) EXPECT_EQ(got[k], 0) << k;
            else EXPECT_GT(got[k], 0) << k;
        }
    }
    // The underside lies flat at the base; the tops 6666 above it.
    tree->Reset();
    r.DrawLandscape(nullptr, &eye, kX, kBase + 10, kZ, 0, LandscapeInputs{});
    for (DrawNode* n : Nodes()) {
        if (n->kind != drawnode::kCloudUnder && n->kind != drawnode::kCloudTop) continue;
        const int32_t altitude = n->kind == drawnode::kCloudUnder ? kBase : kTops;
        const CornerPoint& p = *n->corners[1];
        EXPECT_EQ(n->image, nullptr);
        CornerPoint want{};
        r.ToView((p.xKey << 9) - kX, altitude - (kBase + 10), (p.zKey << 9) - kZ, p.shift, want);
        const bool rim = std::abs(p.y - want.y) <= 11 << 16;  // the tops' seams are raised 10 << shift
        EXPECT_TRUE(n->kind == drawnode::kCloudTop ? rim : p.y == want.y) << p.y << " " << want.y;
    }
}

TEST_F(RingTest, BandsAreCutAtTheDropAltitudeByEyeHeight) {
    struct Case {
        int32_t y, drop;
    };
    const Case cases[] = {{0, 0},           {133331, 0},       {133332, -4096}, {199997, -4096}, {199998, -5376},
                          {233330, -5376},  {233331, -8192},   {266663, -8192}, {266664, -9472}, {333329, -9472},
                          {333330, -13568}, {2000000, -13568}, {-500, 0}};
    for (const Case& c : cases) EXPECT_EQ(LandscapeRenderer::DropAltitude(c.y), c.drop) << c.y;
}

// The tints, frame by frame: A follows the player's condition value, B
// rises with the flight model's flag while A is 0 (and drops to 0 without
// it), C follows the frame's in-cloud flag while B is 0. Which tint shows
// depends on bits 6 and 7 of option set B.
TEST_F(RingTest, ScreenTintsRampByFrame) {
    struct Step {
        bool player;
        int32_t condition;
        uint8_t flag, inCloud;
        uint16_t options;
        int frames;
        int16_t a, b, c;
        bool active;
        int8_t mode;  // the tint shown, -1 none
    };
    const Step steps[] = {
        {false, 0, 0, 0, 0xC0, 3, 0, 0, 0, false, -1},      // nothing
        {true, 56, 0, 0, 0xC0, 3, 3, 0, 0, true, 0},       // A rises at 56
        {true, 55, 1, 0, 0xC0, 2, 1, 0, 0, true, 0},       // and falls below; B waits for A
        {true, 55, 1, 0, 0xC0, 4, 0, 4, 0, true, 1},       // A at 0: B rises with the flag
        {true, 55, 1, 1, 0xC0, 2, 0, 6, 0, true, 1},       // C stays 0 while B is not
        {true, 55, 0, 1, 0xC0, 1, 0, 0, 1, true, 2},       // the flag gone: B is 0, C rises
        {false, 55, 0, 1, 0x00, 600, 0, 0, 512, true, -1},  // capped at 512, no player: A and B stay
        {false, 0, 0, 0, 0x00, 600, 0, 0, 0, false, -1},    // C falls to 0
        {true, 900, 0, 0, 0x00, 700, 512, 0, 0, true, -1},  // A without bit 6 shows nothing
        {true, 900, 1, 1, 0x40, 1, 512, 0, 1, true, 0},
        {true, 0, 0, 1, 0x80, 513, 0, 0, 512, true, 2},     // A falls to 0 while C rises

    };
    auto& t = r.tintCounters;
    t[0] = t[1] = t[2] = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.a << " " << s.b << " " << s.c);
        r.inputs = LandscapeInputs{0, s.player, s.condition, s.flag, s.inCloud};
        g_Settings.optionSetB = s.options;
        bool active = false;
        for (int k = 0; k < s.frames; ++k) active = r.ScreenTints();
        EXPECT_EQ(t[0], s.a);
        EXPECT_EQ(t[1], s.b);
        EXPECT_EQ(t[2], s.c);
        EXPECT_EQ(active, s.active);
        EXPECT_EQ(r.tintMode, s.mode);
    }
    g_Settings.optionSetB = 0;
    t[0] = t[1] = t[2] = 0;
    r.inputs = LandscapeInputs{};
}

}  // namespace
