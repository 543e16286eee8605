// The ground altitude: the cache's corners and the triangle through them,
// the fixed answers high up, streaming on (only near the eye) and off
// (nine blocks read, the cache left empty), the attitude of a plane, the
// resting height and the contact lift with their mirrored points, and the
// top of the cloud layer over its height map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "3d/3dcom.h"
#include "3d/grndalt.h"
#include "3d/imagemap.h"
#include "3d/landscap.h"
#include "support/interp.h"
#include "support/landarea.h"

namespace grndalt_test {

using testland::HeightByte;
using testland::kArea;
namespace fs = std::filesystem;

uint8_t& CacheByte(int32_t x, int32_t z) {
    const uint32_t row = (static_cast<uint32_t>(INT32_MAX) - static_cast<uint32_t>(z)) >> 12 & 255;
    return g_LandscapeRenderer.altitudeCache[1 + row * 256 + (static_cast<uint32_t>(x) >> 12 & 255)];
}

// The altitude at (fx, fz) inside a cell of corner altitudes a00, a01,
// a11, a10 (south-west, north-west, north-east, south-east), by the
// triangle the point lies in.
int32_t Expected(double a00, double a01, double a11, double a10, int fx, int fz) {
    // Rounded from the triangle's second corner (c11 or c01), as the ground is.
    const double u = fx / 4096.0, v = fz / 4096.0;
    if (fx >= fz) return static_cast<int32_t>(a11 + std::llround((a10 - a00) * u + (a11 - a10) * v + a00 - a11));
    return static_cast<int32_t>(a01 + std::llround((a01 - a00) * v + (a11 - a01) * u + a00 - a01));
}

class AltitudeTest : public testland::LandAreaTest {};

TEST_F(AltitudeTest, CornersAndTheirTriangleNearTheEye) {
    Eye(24, 24);
    g_LandscapeStreamer.InitWindow();
    g_LandscapeRenderer.CreateAltitudeCache();
    const int32_t x0 = BlockX(24) + 5 * 4096, z0 = BlockZ(24) + 9 * 4096;
    struct Case {
        int h00, h01, h11, h10;
        int fx, fz;
        int32_t y;
        int32_t want;  // -1: by the triangle
    };
    const Case cases[] = {
        {17, 17, 17, 17, 100, 3000, 0, 17 * 128},            // a flat cell exactly
        {10, 20, 30, 41, 100, 3000, 30480, 3232},            // high up: the corners' quarters
        {10, 20, 30, 41, 100, 3000, 20000, 3232},            // above all four corners
        {10, 20, 30, 41, 1001, 1000, 0, -1},                 // the lower triangle
        {10, 20, 30, 41, 1000, 1001, 0, -1},                 // the upper one
        {10, 200, 30, 41, 2048, 2048, 0, -1},                // on the diagonal: c00, c11, c10
        {10, 200, 30, 41, 0, 0, 0, 1280},
        {255, 0, 255, 0, 4095, 0, 0, -1},
        {10, 20, 30, 41, 100, 3000, 60960, 15240},
    };
    for (const Case& c : cases) {
        std::memset(g_LandscapeRenderer.altitudeCache + 1, 0, 65536);
        CacheByte(x0, z0) = static_cast<uint8_t>(c.h00);
        CacheByte(x0, z0 + 4096) = static_cast<uint8_t>(c.h01);
        CacheByte(x0 + 4096, z0 + 4096) = static_cast<uint8_t>(c.h11);
        CacheByte(x0 + 4096, z0) = static_cast<uint8_t>(c.h10);
        const int32_t want = c.want >= 0 ? c.want : Expected(c.h00 * 128, c.h01 * 128, c.h11 * 128, c.h10 * 128, c.fx, c.fz);
        EXPECT_EQ(GroundAltitude::AltitudeAt(x0 + c.fx, c.y, z0 + c.fz), want) << c.h00 << " " << c.fx << "," << c.fz;
        EXPECT_EQ(g_LandscapeRenderer.GroundHeight(x0 + c.fx, c.y, z0 + c.fz), want);
    }
    // High up nothing is read, not even a cache made.
    g_LandscapeRenderer.FreeAltitudeCache();
    EXPECT_EQ(GroundAltitude::AltitudeAt(x0, 60960, z0), 15240);
    EXPECT_EQ(g_LandscapeRenderer.altitudeCache, nullptr);
}

TEST_F(AltitudeTest, StreamedGroundReadsOnlyNearTheEyeAndInTheWindowCentre) {
    Eye(24, 24);
    g_LandscapeStreamer.InitWindow();
    g_LandscapeRenderer.CreateAltitudeCache();
    std::memset(g_LandscapeRenderer.altitudeCache + 1, 50, 65536);
    const int32_t ex = g_ViewSelector.x, ez = g_ViewSelector.z;
    struct Case {
        int32_t x, z;
        int32_t want;
    };
    const Case cases[] = {
        {ex, ez, 6400},
        {ex + 399000, ez, 6400},
        {ex + 401000, ez, 0},   // in the centre, but too far from the eye
        {ex, ez - 400000, 6400},
        {ex, ez - 400001, 0},
        {ex - 300000, ez + 300000, 6400},
    };
    for (const Case& c : cases) EXPECT_EQ(GroundAltitude::AltitudeAt(c.x, 0, c.z), c.want) << c.x - ex << "," << c.z - ez;
    // The eye at the centre's eastern column: a block further east is
    // outside the centre however near.
    Eye(28, 24);
    EXPECT_EQ(GroundAltitude::AltitudeAt(BlockX(28) + 5000, 0, BlockZ(24) + 5000), 6400);
    EXPECT_EQ(GroundAltitude::AltitudeAt(BlockX(29) + 1000, 0, BlockZ(24) + 5000), 0);
    // With streaming off every position is in the centre.
    GroundAltitude::groundStreaming = 0;
    EXPECT_TRUE(g_LandscapeStreamer.InWindowCentre(BlockX(29) + 1000, BlockZ(24)));
}

// Streaming off: the blocks around the position are read at once (here a
// point in the north-east cell of a block needs its northern, eastern and
// north-eastern neighbours), and the cache is empty again afterwards.
TEST_F(AltitudeTest, DuringTheSetUpAQueryReadsItsBlocks) {
    GroundAltitude::groundStreaming = 0;
    struct Case {
        int dx, dz;    // the block
        int cx, cz;    // the cell in it
        int fx, fz;
    };
    const Case cases[] = {{20, 20, 31, 31, 1000, 3000}, {20, 20, 31, 31, 3000, 1000}, {7, 30, 0, 0, 5, 5},
                          {0, 0, 0, 0, 2000, 100}, {33, 12, 31, 0, 4000, 4095}};
    for (const Case& c : cases) {
        const int wx = c.dx * 32 + c.cx, wz = c.dz * 32 + c.cz;
        const int32_t x = BlockX(c.dx) + c.cx * 4096 + c.fx, z = BlockZ(c.dz) + c.cz * 4096 + c.fz;
        const int32_t want = Expected(HeightByte(wx, wz) * 128, HeightByte(wx, wz + 1) * 128,
                                      HeightByte(wx + 1, wz + 1) * 128, HeightByte(wx + 1, wz) * 128, c.fx, c.fz);
        EXPECT_EQ(GroundAltitude::AltitudeAt(x, 0, z), want) << c.dx << "," << c.dz;
        const uint8_t* cache = g_LandscapeRenderer.altitudeCache;
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache[0], LandscapeRenderer::kCacheSize);
        int nonZero = 0;
        for (int k = 1; k <= 65536; ++k) nonZero += cache[k] != 0;
        EXPECT_EQ(nonZero, 0);
    }
    // Outside both areas nothing is read: flat ground at 0.
    EXPECT_EQ(GroundAltitude::AltitudeAt(0x500000, 0, 0x500000), 0);
}

// A query of the set-up finds the cache empty (the query before emptied
// it) and reads the corners from its blocks as the cache would hold them
// once they were copied in: the same ground as with the blocks copied in,
// in every cell of a block, on its edges and corners, at the area's edge
// and outside it. Heights copied in meanwhile (a level image's block) are
// gone again after the next query.
TEST_F(AltitudeTest, ASetUpQueryReadsTheSameGroundWithTheCacheEmptyAsWithItsBlocksCopiedIn) {
    GroundAltitude::groundStreaming = 0;
    const struct {
        int32_t x, z;
    } places[] = {
        {BlockX(20) + 5 * 4096 + 100, BlockZ(20) + 5 * 4096 + 100},  // inside a block
        {BlockX(20) + 31 * 4096 + 4000, BlockZ(20) + 31 * 4096 + 17},  // its north-east cell
        {BlockX(21), BlockZ(21)},                                      // a block corner
        {BlockX(7) + 2048, BlockZ(30) + 31 * 4096},                    // a northern edge
        {kArea.originX + 100, kArea.originZ + 100},                    // the area's first block
        {kArea.originX - 100, kArea.originZ + 3 * kBlockUnits},        // west of it
        {0x500000, 0x500000},                                          // in no area
    };
    auto emptyCache = [] {
        const uint8_t* cache = g_LandscapeRenderer.altitudeCache;
        for (int k = 1; k < LandscapeRenderer::kCacheBytes; ++k)
            if (cache[k] != 0) return false;
        return true;
    };
    for (const auto& p : places) {
        for (int32_t fx : {0, 1000, 4095})
            for (int32_t fz : {0, 3000}) {
                const int32_t x = p.x + fx, z = p.z + fz;
                g_LandscapeRenderer.altitudeCacheEmpty = false;
                const int32_t copied = GroundAltitude::AltitudeAt(x, 0, z);
                ASSERT_TRUE(g_LandscapeRenderer.altitudeCacheEmpty);
                EXPECT_EQ(GroundAltitude::AltitudeAt(x, 0, z), copied) << x - p.x << "," << z - p.z;
                EXPECT_TRUE(emptyCache());
            }
    }
    uint8_t heights[kHeightBytes];
    std::memset(heights, 90, sizeof heights);
    LandscapeStreamer::CopyHeightsToCache(BlockX(3), BlockZ(3), heights);
    GroundAltitude::AltitudeAt(BlockX(20) + 100, 0, BlockZ(20) + 100);
    EXPECT_TRUE(emptyCache());
}

// The heights of the blocks read during the set-up are kept, but only
// while the area's file stays open: once it is closed (as the view's end
// closes it) a query reads the file's new heights, and a query in the
// other area and back reads its blocks again.
TEST_F(AltitudeTest, KeptHeightsLastOnlyWhileTheAreaFileStaysOpen) {
    GroundAltitude::groundStreaming = 0;
    const int32_t x = BlockX(20) + 5 * 4096 + 100, z = BlockZ(20) + 5 * 4096 + 100;
    const int wx = 20 * 32 + 5, wz = 20 * 32 + 5;
    const int32_t before = Expected(HeightByte(wx, wz) * 128, HeightByte(wx, wz + 1) * 128,
                                    HeightByte(wx + 1, wz + 1) * 128, HeightByte(wx + 1, wz) * 128, 100, 100);
    ASSERT_EQ(GroundAltitude::AltitudeAt(x, 0, z), before);
    // The file of direction 0 replaced by one with block (20, 20) flat at 77
    // (the drive's file is a hard link to the shared files: they stay).
    const fs::path file = Drive('C') / "LANDSCAP" / testland::kFileNames[(kArea.files[0] & 0xFF) - 1];
    const fs::path copy = file.string() + ".new";
    fs::copy_file(file, copy);
    std::vector<uint8_t> r(kLandRecordBytes, 0);
    r[0] = kPlainHeights;
    std::memset(r.data() + 1, 77, kHeightBytes);
    {
        std::fstream out(copy, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(LandRecordIndex(0, 20, 20)) * kLandRecordBytes);
        out.write(reinterpret_cast<const char*>(r.data()), kLandRecordBytes);
    }
    fs::remove(file);
    fs::rename(copy, file);
    g_FileManager.CloseCdArea();
    EXPECT_EQ(GroundAltitude::AltitudeAt(x, 0, z), 77 * 128);
    // Outside the first area's blocks, then back: still the new heights.
    EXPECT_EQ(GroundAltitude::AltitudeAt(kLandAreas[1].originX + 5 * kBlockUnits, 0,
                                         kLandAreas[1].originZ + 5 * kBlockUnits),
              0);
    EXPECT_EQ(GroundAltitude::AltitudeAt(x, 0, z), 77 * 128);
}

TEST_F(AltitudeTest, CloudTopOverItsHeightMap) {
    // Map 240: 2 x 2, rows from the north: 10 20 / 30 40.
    testfiles::WriteBytes(Drive('C') / "QUAD" / "MAPS" / "M240.MAP", std::string("\x11\x0A\x14\x1E\x28", 5));
    InitImageMapModule();
    g_LandscapeRenderer.cloudBase = 100000;
    const int32_t x0 = 0x1000000, z0 = 0x1002000;  // c00 in row 1, column 0
    const double a00 = 30 * 128 + 100000, a01 = 10 * 128 + 100000, a11 = 20 * 128 + 100000, a10 = 40 * 128 + 100000;
    const int32_t average = 30 * 32 + 10 * 32 + 20 * 32 + 40 * 32 + 100000;
    struct Case {
        int fx, fz;
        int32_t y;
        int32_t want;  // -1: the plane
    };
    const Case cases[] = {
        {1000, 500, 100000, -1}, {500, 1000, 90000, -1}, {1000, 500, 111101, average},
        {1000, 500, 88899, average}, {1000, 500, 110000, average},  // above all four corners
    };
    for (const Case& c : cases) {
        const int32_t want = c.want >= 0 ? c.want : Expected(a00, a01, a11, a10, c.fx, c.fz);
        EXPECT_EQ(GroundAltitude::CloudTopAt(x0 + c.fx, c.y, z0 + c.fz), want) << c.y;
        EXPECT_EQ(g_LandscapeRenderer.CloudTopUnder(x0 + c.fx, c.y, z0 + c.fz), want);
    }
    g_LandscapeRenderer.cloudBase = LandscapeRenderer::kHighCloudBase;
    DoneImageMapModule();
}

// The attitude of the plane through a cell rising northward by one in two.
TEST(GroundAttitudeTest, SlopesGiveTheirPitchAndRoll) {
    const GroundCorner c00{0, 0, 0}, c11{4096, 2048, 4096}, c10{4096, 0, 0};
    Item item;
    item.x = 1000;
    item.z = 500;
    item.y = 0;
    const int slope = static_cast<int>(std::lround(std::atan(0.5) * 65536 / (2 * M_PI)));  // 4836
    struct Case {
        uint16_t heading;
        int pitch, roll;
    };
    // Heading east the ground rises to the left: a roll to the left is negative.
    const Case cases[] = {{0x0000, slope, 0}, {0x8000, -slope, 0}, {0x4000, 0, -slope}, {0xC000, 0, slope}};
    for (const Case& c : cases) {
        uint16_t pitch = 1, roll = 1;
        GroundAltitude::GroundAttitude(&item, c00, c11, c10, c.heading, pitch, roll);
        EXPECT_NEAR(static_cast<int16_t>(pitch), c.pitch, 40) << std::hex << c.heading;
        EXPECT_NEAR(std::abs(static_cast<int16_t>(roll)), std::abs(c.roll), 40) << std::hex << c.heading;
        if (c.roll != 0) { EXPECT_EQ(static_cast<int16_t>(roll) > 0, c.roll > 0) << std::hex << c.heading; }
    }
    uint16_t pitch = 1, roll = 1;  // flat
    GroundAltitude::GroundAttitude(&item, GroundCorner{0, 700, 0}, GroundCorner{4096, 700, 4096},
                                   GroundCorner{4096, 700, 0}, 0x1234, pitch, roll);
    EXPECT_EQ(static_cast<int16_t>(pitch), 0);
    EXPECT_EQ(static_cast<int16_t>(roll), 0);
}

// An item whose five contact points lie 150, 250, 350, 450 and 550 units
// below it, on the flat ground of a place outside both map areas.
class ContactTest : public testinterp::InterpTest {
protected:
    void SetUp() override {
        InterpTest::SetUp();
        using testshapes::Cat;
        using testshapes::Op;
        using testshapes::W;
        testshapes::Header h;
        h.type = 1;
        testshapes::Bytes launchers;
        for (int k = 0; k < 5; ++k)
            launchers = Cat({launchers, Op(100, Cat({testshapes::Bytes{0x30}, W({0, -(150 + 100 * k), 0})}))});
        testshapes::Bytes code = testinterp::Ret();
        h.launchers = 20 + static_cast<int>(code.size());
        WriteShape(40, testshapes::Shape(Cat({code, launchers, testinterp::Ret()}), h));
        item.shape = 40;
        item.x = 0x500000;
        item.z = 0x500000;
        item.heading = 0;
        GroundAltitude::groundStreaming = 0;
    }
    void TearDown() override {
        g_LandscapeRenderer.FreeAltitudeCache();
        InterpTest::TearDown();
    }
    AttitudeItem item;
};

TEST_F(ContactTest, RestingHeightAndTheContactLiftChooseMirroredPoints) {
    struct Case {
        int16_t itemPitch, itemRoll;
        int restPoint;
        int liftSide, liftPoint;
    };
    // Resting height: the wanted attitude is (-itemPitch, -itemRoll) for an
    // item level, so dp and dr are as for the lift of an item at the given
    // attitude onto level ground.
    const Case cases[] = {
        {0, 0, 4, 1, 4},
        {3000, 0, 2, 1, 3},       // dp = -3000
        {-3000, 0, 3, 4, 2},      // dp = +3000
        {0, 3000, 0, 3, 1},       // dr = -3000
        {0, -3000, 1, 2, 0},      // dr = +3000
        {0, 2000, 4, 1, 4},       // within the limit
        {1000, -2700, 4, 1, 4},
        {-2800, 2000, 3, 4, 2},
    };
    for (const Case& c : cases) {
        item.y = 100;
        item.pitch = 0;
        item.roll = 0;
        const int32_t rest = GroundAltitude::RestingHeight(&item, static_cast<uint16_t>(-c.itemPitch),
                                                           static_cast<uint16_t>(-c.itemRoll));
        EXPECT_EQ(rest, 150 + 100 * c.restPoint) << c.itemPitch << "," << c.itemRoll;

        item.pitch = static_cast<uint16_t>(c.itemPitch);
        item.roll = static_cast<uint16_t>(c.itemRoll);
        uint16_t pitch = 1, roll = 1;
        EXPECT_EQ(GroundAltitude::GroundContact(&item, pitch, roll), c.liftSide) << c.itemPitch << "," << c.itemRoll;
        EXPECT_EQ(pitch, 0);
        EXPECT_EQ(roll, 0);
        // Tilted, the point's depth shrinks a little: it stays in its band.
        EXPECT_LE(item.y, 150 + 100 * c.liftPoint);
        EXPECT_GT(item.y, 150 + 100 * c.liftPoint - 40);
    }
}

TEST_F(ContactTest, NoContactHighUpFarAboveOrWhenTheLiftWouldLower) {
    struct Case {
        int32_t y;
        int side;
    };
    const Case cases[] = {{30480, 0}, {401, 0}, {399, 1}, {100, 1}};
    for (const Case& c : cases) {
        item.y = c.y;
        item.pitch = item.roll = 0;
        uint16_t pitch = 1, roll = 1;
        const int side = GroundAltitude::GroundContact(&item, pitch, roll);
        // Lifted onto point 4 (550 below): an item higher than 550 is left.
        const int want = c.y <= 550 ? c.side : 0;
        EXPECT_EQ(side, want) << c.y;
        EXPECT_EQ(item.y, want != 0 ? 550 : c.y);
    }
    // Settling takes the ground's attitude and rests on the middle point.
    item.y = 5000;
    item.heading = 0x3000;
    uint16_t pitch = 1, roll = 1;
    GroundAltitude::SettleOnGround(&item, pitch, roll);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(roll, 0);
    EXPECT_EQ(item.y, 550);
}

}  // namespace
