// The landscape block decoder on hand-made records: the bit reader, plain
// and compressed heights, texel patches from tiles and flat colours, the
// feature pass with and without smoothing, positions and record order,
// and hostile records and tiles.
#include "3d/lstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "H/settings.h"
#include "files/fileblk.h"
#include "support/fatal.h"

namespace ldecode_test {

using Bytes = std::vector<uint8_t>;

// Writes bits least significant first, as the records hold them.
class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int k = 0; k < bits; ++k) {
            if (bit_ == 0) bytes.push_back(0);
            if ((value >> k) & 1) bytes.back() |= static_cast<uint8_t>(1u << bit_);
            bit_ = (bit_ + 1) & 7;
        }
    }
    void Signed3(int v) { Put(v < 0 ? static_cast<uint32_t>((-v) << 1) | 1 : static_cast<uint32_t>(v << 1), 3); }
    void Byte(int v) {
        bit_ = 0;
        bytes.push_back(static_cast<uint8_t>(v));
    }
    Bytes bytes;

private:
    int bit_ = 0;
};

// A record of 4096 bytes: these bytes, then zeros.
Bytes Record(const Bytes& b) {
    Bytes r(kLandRecordBytes, 0);
    std::memcpy(r.data(), b.data(), std::min(b.size(), r.size()));
    return r;
}

// Tiles in memory: the mix table mix(p, q) = (p + q) / 2, and texture
// tiles whose pixels tell their place (never 0xFE, never a feature colour).
struct TileSet {
    std::vector<Bytes> data = std::vector<Bytes>(kLastTile + 1);
    TileSet() {
        data[kMixTile].assign(1 + 65536, 0);
        data[kMixTile][0] = kMixTileHeader;
        for (int p = 0; p < 256; ++p)
            for (int q = 0; q < 256; ++q) data[kMixTile][1 + p * 256 + q] = static_cast<uint8_t>((p + q) / 2);
        for (int n = kFirstLargeTile; n <= kLastTile; ++n) {
            const int side = n < kFirstSmallTile ? 512 : 256;
            data[n].assign(1 + side * side, 0);
            data[n][0] = n < kFirstSmallTile ? kLargeTileHeader : kSmallTileHeader;
            for (int r = 0; r < side; ++r)
                for (int c = 0; c < side; ++c) data[n][1 + r * side + c] = Pixel(n, r, c);
        }
    }
    static uint8_t Pixel(int n, int r, int c) { return static_cast<uint8_t>(16 + (r * 7 + c * 3 + n * 5) % 200); }
};

class LStreamTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        g_Settings = SettingsRecord{};
        ls.FreeCodeTables();
        for (int n = kMixTile; n <= kLastTile; ++n) {
            ls.tiles[n] = new FileBlock;
            ls.tiles[n]->FromData(tiles.data[n].data());
            ls.loadedTiles |= uint64_t{1} << n;
        }
        ls.BuildCodeTables();
        image.assign(kLandscapeBlockBytes, 0);
    }
    void TearDown() override {
        ls.FreeCodeTables();
        g_Settings = SettingsRecord{};
        MachineTest::TearDown();
    }

    // Texels of a record whose height section is plain zeros.
    void Texels(const Bytes& texelSection) {
        Bytes b(1 + kHeightBytes, 0);
        b[0] = kPlainHeights;
        b.insert(b.end(), texelSection.begin(), texelSection.end());
        record = Record(b);
        LandCursor c;
        c.record = record.data();
        ls.DecodeHeights(c, image.data() + kBlockHeightsOffset);
        ASSERT_EQ(c.pos, 1u + kHeightBytes);
        ls.DecodeTexels(c, image.data());
    }
    void Heights(const Bytes& section) {
        record = Record(section);
        LandCursor c;
        c.record = record.data();
        ls.DecodeHeights(c, image.data() + kBlockHeightsOffset);
    }
    uint8_t H(int r, int c) const { return image[kBlockHeightsOffset + r * kHeightSide + c]; }
    uint8_t T(int r, int c) const { return image[r * kTexelSide + c]; }

    // Patches of flat runs of 127 (and a last shorter one) that paint
    // `count` texels from the first unpainted one on, with list entry `index`.
    static void FlatRuns(BitWriter& w, int indexBits, int index, int count) {
        while (count > 0) {
            const int n = std::min(count, 127);
            w.Put(index, indexBits);
            w.Put(1, 3);
            w.Put(n, 7);
            count -= n;
        }
    }
    // A patch that leaves its start unpainted: texel decoding ends.
    static void End(BitWriter& w, int indexBits) {
        w.Put(0, indexBits);
        w.Put(1, 3);
        w.Put(0, 7);
    }

    LandscapeStreamer& ls = g_LandscapeStreamer;
    TileSet tiles;
    Bytes record;
    Bytes image;
};

// --- The bit reader and the record order ------------------------------------------------------------------

TEST_F(LStreamTest, BitsComeLeastSignificantFirstAndPastTheRecordReadAsZero) {
    Bytes r = {0xB5, 0x3C, 0xFF};
    LandCursor c;
    c.record = r.data();
    c.size = 3;
    EXPECT_EQ(c.Bits(3), 5u);   // 101
    EXPECT_EQ(c.Bits(8), 0x96u);  // 10110 from 0xB5, 100 from 0x3C
    EXPECT_EQ(c.pos, 1u);
    EXPECT_EQ(c.bit, 3u);
    // Signed 3-bit values: bit 0 set negates v >> 1.
    Bytes s = {0x0B, 0x00};  // 011, 001 then zeros
    LandCursor d;
    d.record = s.data();
    d.size = 2;
    EXPECT_EQ(d.Signed3(), -1);
    EXPECT_EQ(d.Signed3(), 0);  // 001: minus zero
    d.pos = 1;
    d.bit = 5;
    EXPECT_EQ(d.Bits(8), 0u);   // half of it past the record
    EXPECT_EQ(d.pos, 2u);
    EXPECT_EQ(d.Bits(8), 0u);
}

TEST(LandRecordIndex, CornerBlocksInEachDirection) {
    struct Case {
        int direction, dx, dz, index;
    };
    const Case cases[] = {
        {0, 0, 0, 111},      {0, 111, 0, 0},      {0, 0, 111, 12543},  {0, 111, 111, 12432},
        {1, 0, 0, 0},        {1, 111, 0, 12432},  {1, 0, 111, 111},    {1, 111, 111, 12543},
        {2, 0, 0, 12432},    {2, 111, 0, 12543},  {2, 0, 111, 0},      {2, 111, 111, 111},
        {3, 0, 0, 12543},    {3, 111, 0, 111},    {3, 0, 111, 12432},  {3, 111, 111, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LandRecordIndex(c.direction, c.dx, c.dz), c.index)
            << "direction " << c.direction << " block " << c.dx << "," << c.dz;
}

TEST(BlockOffsetAt, SixDigitsFromXAndZ) {
    struct Case {
        int32_t x, z;
        uint32_t offset;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0x20000, 0, 0x1000},                 // x bits 17-19
        {0, 0x20000, 0x8000},                 // z bits 17-19
        {0x100000, 0, 0x40000},               // x bits 20-22
        {0, 0x100000, 0x200000},              // z bits 20-22
        {0x800000, 0, 0x1000000},             // x bits 23-25
        {0, 0x800000, 0x8000000},             // z bits 23-25
        {0x3FFFFFF, 0x3FFFFFF, 0x3FFFF000},   // every digit 7, low bits ignored
        {0x1574B20, 0x1851F40, (3u << 12) | (2u << 15) | (5u << 18) | (0u << 21) | (2u << 24) | (3u << 27)},
    };
    for (const Case& c : cases) EXPECT_EQ(LandscapeStreamer::BlockOffsetAt(c.x, c.z), c.offset) << std::hex << c.x;
}

// --- Heights ----------------------------------------------------------------------------------------------------

TEST_F(LStreamTest, PlainHeightsAndTheTexelSectionAtByte1226) {
    Bytes b(1 + kHeightBytes);
    b[0] = kPlainHeights;
    for (int k = 0; k < kHeightBytes; ++k) b[1 + k] = static_cast<uint8_t>(k * 7);
    b.push_back(1);     // one code: flat colour 0x50 (group 5, + 0)
    b.push_back(184);
    record = Record(b);  // every patch then reads zero bits: single texels
    ls.DecodeBlock(record.data(), image.data(), image.data() + kBlockHeightsOffset);
    for (int k = 0; k < kHeightBytes; ++k) ASSERT_EQ(image[kBlockHeightsOffset + k], static_cast<uint8_t>(k * 7));
    for (int k = 0; k < kTexelBytes; ++k) ASSERT_EQ(image[k], 0x50) << k;
}

TEST_F(LStreamTest, SplitLinesGiveTheirLengths) {
    // Column 0 from corner 100: the line on the path of splits rises by one
    // height a point (d = L, or 1 where one bit is all there is); every
    // other line is flat.
    struct Case {
        std::vector<int> path;  // 0 first part, 1 second part, at each split
        int first;              // its first row
        int length;
    };
    const Case cases[] = {
        {{}, 1, 34},         {{0}, 1, 17},          {{1}, 18, 17},        {{0, 0}, 1, 8},
        {{0, 1}, 9, 9},      {{0, 0, 0}, 1, 4},     {{0, 1, 1}, 13, 5},   {{0, 1, 1, 1}, 15, 3},
        {{0, 1, 1, 0}, 13, 2}, {{0, 1, 1, 1, 1}, 16, 2}, {{0, 1, 1, 1, 0}, 15, 1},
    };
    for (const Case& c : cases) {
        BitWriter w;
        w.Byte(100);
        // Writes line `length`, following `path` from `depth`.
        std::function<void(int, size_t, bool)> line = [&](int length, size_t depth, bool onPath) {
            if (onPath && depth < c.path.size()) {
                w.Put(1, 1);
                const int half = length / 2;
                line(half, depth + 1, c.path[depth] == 0);
                line(length - half, depth + 1, c.path[depth] == 1);
                return;
            }
            if (length != 1) w.Put(0, 1);
            const int bits = length >= 34 ? 7 : length >= 17 ? 6 : length >= 8 ? 5 : length >= 4 ? 4 : 1;
            const int d = !onPath ? 0 : bits == 1 ? 1 : length;
            w.Put(0, 1);   // sign
            w.Put(d, bits);
        };
        line(34, 0, true);
        Heights(w.bytes);
        const int step = (c.length < 4 ? 1 : c.length) * 256 / c.length;
        for (int r = 1; r <= 34; ++r) {
            int k = std::clamp(r - c.first + 1, 0, c.length);
            EXPECT_EQ(H(r, 0), static_cast<uint8_t>((100 * 256 + k * step) >> 8)) << "length " << c.length << " row " << r;
        }
        EXPECT_EQ(H(0, 34), 100);
    }
}

TEST_F(LStreamTest, TheTwoByTwoEscapeAndHeightsWrap) {
    // Corner 100, flat lines, then splits down the top-left quarters to the
    // 2 x 2 patch at the corner: 35, 18, 9, 5, 3, then 2 x 2.
    struct Case {
        std::vector<std::pair<int, int>> bits;  // value, width
        int corner;
        uint8_t at11;
    };
    const Case cases[] = {
        {{{1, 1}, {0, 1}, {0, 1}, {90, 7}}, 100, 10},     // sign 1, magnitude 0: new sign 0, 90
        {{{1, 1}, {0, 1}, {1, 1}, {20, 7}}, 100, 120},    // new sign 1: -20
        {{{0, 1}, {0, 1}}, 100, 100},                      // sign 0, magnitude 0: no change
        {{{0, 1}, {1, 1}}, 100, 99},
        {{{1, 1}, {1, 1}}, 100, 101},
        {{{1, 1}, {0, 1}, {0, 1}, {127, 7}}, 100, 229},   // below zero wraps
        {{{1, 1}, {0, 1}, {1, 1}, {127, 7}}, 200, 71},    // past 255 wraps
    };
    for (const Case& c : cases) {
        BitWriter w;
        w.Byte(c.corner);
        for (int k = 0; k < 2; ++k) w.Put(0, 1 + 1 + 7);  // both lines: no split, +0
        for (int k = 0; k < 5; ++k) w.Put(1, 1);          // split 35, 18, 9, 5, 3
        for (auto [v, n] : c.bits) w.Put(v, n);
        Heights(w.bytes);
        EXPECT_EQ(H(1, 1), c.at11) << "corner " << c.corner;
        EXPECT_EQ(H(0, 0), c.corner);
    }
}

TEST_F(LStreamTest, PatchRowsStartAtTheLeftAndEndOneStepShort) {
    BitWriter w;
    w.Byte(40);
    w.Put(0, 1 + 1 + 7);                // column 0 flat
    w.Put(0, 1);                        // row 0: no split,
    w.Put(0, 1);                        // rising
    w.Put(34, 7);                       // by 34
    Heights(w.bytes);                   // the patch: no split, e = 0
    for (int c = 1; c <= 34; ++c) EXPECT_EQ(H(0, c), 40 + c);
    for (int r = 1; r <= 34; ++r) {
        EXPECT_EQ(H(r, 1), 40) << r;          // repeats the left value
        EXPECT_EQ(H(r, 2), 41) << r;
        EXPECT_EQ(H(r, 34), 40 + 33) << r;    // one step short of 74
    }
}

// --- Texels --------------------------------------------------------------------------------------------------------

TEST_F(LStreamTest, OneEntryListAndAFirstCountOfOne) {
    BitWriter w;
    w.Byte(1);
    w.Byte(184);       // flat 0x50
    w.Put(1, 3);       // count 1: one run
    w.Put(5, 7);
    w.Put(1, 3);       // count 1, N = 0: nothing painted, decoding ends
    w.Put(0, 7);
    Texels(w.bytes);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(image[k], 0x50);
    EXPECT_EQ(image[5], kUnpainted);
    EXPECT_EQ(image[kTexelBytes], kUnpainted);   // the byte after the image
}

TEST_F(LStreamTest, GroupsOfRowsFollowTheSlopes) {
    BitWriter w;
    w.Byte(2);
    w.Byte(184);        // 0x50
    w.Byte(144 + 8);    // 0x28
    w.Put(1, 1);        // entry 1
    w.Put(3, 3);        // three rows
    w.Put(4, 7);        // of 4 from texel 0
    w.Put(0, 1);        // m = 0
    w.Signed3(1);       // s1 = 1
    w.Signed3(-1);      // s2 = -1
    w.Put(0, 1);        // row 2: t = 0, start +1
    w.Put(1, 1);        //        u = 1, end +0: N = 3
    w.Put(1, 1);        // row 3: t = 1, start +2
    w.Put(0, 1);        //        u = 0, end -1: N = 0
    w.Put(1, 3);        // a further group of one row
    w.Put(1, 1);        // m = 1: N stays
    w.Signed3(-3);
    w.Put(0, 1);        // start -3: N = 0 still
    w.Put(0, 3);        // end of the patch
    End(w, 1);
    Texels(w.bytes);
    const int row0[] = {0, 1, 2, 3};
    for (int c : row0) EXPECT_EQ(T(0, c), 0x28);
    EXPECT_EQ(T(0, 4), kUnpainted);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(T(1, c), 0x28) << c;
    EXPECT_EQ(T(1, 0), kUnpainted);
    EXPECT_EQ(T(1, 4), kUnpainted);
    EXPECT_EQ(T(2, 3), kUnpainted);
}

TEST_F(LStreamTest, AnOverlongRunAbandonsItsPatchAndDecodingGoesOn) {
    BitWriter w;
    w.Byte(2);
    w.Byte(184);        // 0x50
    w.Byte(144 + 8);    // 0x28
    FlatRuns(w, 1, 0, 65800);
    w.Put(1, 1);        // at row 256, column 8:
    w.Put(2, 3);        // two rows
    w.Put(10, 7);       // of 10
    w.Put(1, 1);        // m = 1
    w.Signed3(0);
    w.Put(0, 1);        // the second row lies past the image: abandoned
    FlatRuns(w, 1, 0, kTexelBytes - 65810);
    Texels(w.bytes);
    for (int k = 65800; k < 65810; ++k) EXPECT_EQ(image[k], 0x28) << k;
    for (int k = 65810; k < kTexelBytes; ++k) ASSERT_EQ(image[k], 0x50) << k;
    EXPECT_EQ(image[kTexelBytes], kUnpainted);
}

TEST_F(LStreamTest, TilePatchesByOrientationAndVariant) {
    struct Case {
        int code;
        int r, c;     // the patch start
        int tile;
        int R, C;     // its tile row and column
        int rowStep;  // the tile row of the next image row
        int run;      // +1: increasing columns, -1: decreasing
    };
    const Case cases[] = {
        {0, 1, 5, 3, 1, 5, 1, 1},         {3, 1, 5, 3, 257, 261, 1, 1},     {6, 1, 5, 4, 257, 5, 1, 1},
        {37, 1, 5, 3, 254, 5, -1, 1},     {38, 1, 5, 3, 510, 261, -1, 1},   {42, 1, 5, 4, 254, 5, -1, 1},
        {43, 1, 5, 4, 254, 5, -1, 1},     {45, 1, 5, 5, 254, 5, -1, 1},     {72, 1, 5, 3, 510, 506, -1, -1},
        {75, 1, 5, 3, 254, 250, -1, -1},  {80, 1, 5, 5, 254, 250, -1, -1},  {109, 1, 5, 3, 257, 506, 1, -1},
        {117, 1, 5, 5, 1, 250, 1, -1},    {12, 1, 5, 6, 1, 5, 1, 1},        {49, 1, 5, 7, 254, 5, -1, 1},
        {92, 1, 5, 14, 254, 250, -1, -1}, {137, 1, 5, 23, 1, 250, 1, -1},   {3, 200, 250, 3, 456, 506, 1, 1},
    };
    for (const Case& k : cases) {
        BitWriter w;
        w.Byte(2);
        w.Byte(184);
        w.Byte(k.code);
        FlatRuns(w, 1, 0, k.r * kTexelSide + k.c);
        w.Put(1, 1);
        w.Put(2, 3);    // two rows of 3
        w.Put(3, 7);
        w.Put(1, 1);    // m = 1
        w.Signed3(1);   // the second row starts one to the right
        w.Put(0, 1);
        w.Put(0, 3);
        End(w, 1);
        Texels(w.bytes);
        const int side = k.tile < kFirstSmallTile ? 512 : 256;
        for (int row = 0; row < 2; ++row) {
            const int R = (k.R + row * k.rowStep) & (side - 1);
            for (int j = 0; j < 3; ++j) {
                const int C = (k.C + (row + j) * k.run) & (side - 1);
                EXPECT_EQ(T(k.r + row, k.c + row + j), TileSet::Pixel(k.tile, R, C))
                    << "code " << k.code << " row " << row << " texel " << j;
            }
        }
    }
}

TEST_F(LStreamTest, ARunPastTheTilesLastByteGoesOnFromItsFirst) {
    BitWriter w;
    w.Byte(2);
    w.Byte(184);
    w.Byte(3);          // orientation 0, variant 3: the quarter at 256, 256
    FlatRuns(w, 1, 0, 255 * kTexelSide + 250);
    w.Put(1, 1);
    w.Put(1, 3);
    w.Put(10, 7);       // tile row 511 from column 506: 6 texels, then 4 more
    End(w, 1);
    Texels(w.bytes);
    const int at = 255 * kTexelSide + 250;
    for (int j = 0; j < 6; ++j) EXPECT_EQ(image[at + j], TileSet::Pixel(3, 511, 506 + j)) << j;
    for (int j = 6; j < 10; ++j) EXPECT_EQ(image[at + j], TileSet::Pixel(3, 0, j - 6)) << j;
}

// --- The feature pass -------------------------------------------------------------------------------------------------

// Flat 0x50 everywhere but one texel of feature colour 4 at row 10, column 10.
Bytes OneFeatureTexel() {
    BitWriter w;
    w.Byte(2);
    w.Byte(184);
    w.Byte(FeatureCode(4));
    auto runs = [&](int count) {
        while (count > 0) {
            const int n = std::min(count, 127);
            w.Put(0, 1);
            w.Put(1, 3);
            w.Put(n, 7);
            count -= n;
        }
    };
    runs(10 * kTexelSide + 10);
    w.Put(1, 1);
    w.Put(0, 3);    // one texel
    runs(kTexelBytes - 10 * kTexelSide - 11);
    Bytes b(1 + kHeightBytes, 0);
    b[0] = kPlainHeights;
    b.insert(b.end(), w.bytes.begin(), w.bytes.end());
    return Record(b);
}

TEST_F(LStreamTest, FeaturePassWithoutSmoothingRemapsFeatureColours) {
    record = OneFeatureTexel();
    ls.DecodeBlock(record.data(), image.data(), image.data() + kBlockHeightsOffset);
    EXPECT_EQ(T(10, 10), 0xA5);
    EXPECT_EQ(T(10, 11), 0x50);
    EXPECT_EQ(T(11, 10), 0x50);
}

TEST_F(LStreamTest, SmoothingWidensAFeatureAndMixesItsNeighbours) {
    g_Settings.detailSetC = 0x02;
    record = OneFeatureTexel();
    ls.DecodeBlock(record.data(), image.data(), image.data() + kBlockHeightsOffset);
    // Mixes with mix(p, q) = (p + q) / 2, neighbours up-left, up, up-right,
    // left, right, down-left, down, down-right.
    auto mixAll = [](int a, std::initializer_list<int> around) {
        for (int n : around) a = (n + a) / 2;
        return a;
    };
    EXPECT_EQ(T(10, 10), mixAll(0xA5, {0x50, 0x50, 0x50, 0x50, 0xA5, 0x50, 0xA5, 0xA5}));
    EXPECT_EQ(T(10, 10), 149);
    EXPECT_EQ(T(11, 11), mixAll(0xA5, {0xA5, 0xA5, 0x50, 0xA5, 0x50, 0x50, 0x50, 0x50}));
    EXPECT_EQ(T(10, 11), mixAll(0xA5, {0x50, 0x50, 0x50, 0xA5, 0x50, 0xA5, 0xA5, 0x50}));
    EXPECT_EQ(T(9, 10), 0x50);
    EXPECT_EQ(T(12, 12), 0x50);
}

TEST_F(LStreamTest, AnAllZeroRecordIsFlatAndPlainGround) {
    for (uint8_t detail : {0x00, 0x02}) {
        g_Settings.detailSetC = detail;
        record.assign(kLandRecordBytes, 0);
        image.assign(kLandscapeBlockBytes, 0x33);
        ls.DecodeBlock(record.data(), image.data(), image.data() + kBlockHeightsOffset);
        for (int k = 0; k < kHeightBytes; ++k) ASSERT_EQ(image[kBlockHeightsOffset + k], 0) << k;
        for (int k = 0; k < kTexelBytes; ++k) ASSERT_EQ(image[k], kPlainGround) << k;
    }
}

// --- Hostile records ---------------------------------------------------------------------------------------------------

TEST_F(LStreamTest, HostileRecordsEndCleanly) {
    std::vector<Bytes> records;
    std::mt19937 random(25);
    for (int k = 0; k < 40; ++k) {
        Bytes r(kLandRecordBytes);
        for (uint8_t& b : r) b = static_cast<uint8_t>(random());
        if (k % 4 == 1) r[0] = kPlainHeights;
        records.push_back(r);
    }
    auto texels = [&](auto body) {
        BitWriter w;
        body(w);
        Bytes b(1 + kHeightBytes, 0);
        b[0] = kPlainHeights;
        b.insert(b.end(), w.bytes.begin(), w.bytes.end());
        records.push_back(Record(b));
    };
    // Long runs that widen every row, and runs the slopes make negative.
    for (int s : {3, -3}) {
        texels([s](BitWriter& w) {
            w.Byte(1);
            w.Byte(184);
            for (int p = 0; p < 200; ++p) {
                w.Put(7, 3);
                w.Put(127, 7);
                w.Put(0, 1);
                w.Signed3(-s);
                w.Signed3(s);
                for (int k = 0; k < 6; ++k) w.Put(s > 0 ? 1 : 0, 2);
                w.Put(7, 3);
            }
        });
    }
    // Codes without a tile, and indexes beyond a short list.
    for (int code : {30, 35, 66, 143}) {
        texels([code](BitWriter& w) {
            w.Byte(2);
            w.Byte(184);
            w.Byte(code);
            w.Put(0, 1);
            w.Put(1, 3);
            w.Put(9, 7);
            w.Put(1, 1);
        });
    }
    texels([](BitWriter& w) {
        w.Byte(3);
        w.Byte(184);
        w.Byte(0);
        w.Byte(200);
        for (int k = 0; k < 300; ++k) w.Put(3, 2);  // index 3 of a list of 3
    });
    // Orientations 2 and 3 from the last column.
    for (int code : {72, 75, 108, 111, 92, 137}) {
        texels([code](BitWriter& w) {
            w.Byte(2);
            w.Byte(184);
            w.Byte(code);
            FlatRuns(w, 1, 0, 256);
            w.Put(1, 1);
            w.Put(7, 3);
            w.Put(127, 7);
            w.Put(1, 1);
            w.Signed3(3);
            for (int k = 0; k < 6; ++k) w.Put(1, 1);
            w.Put(0, 3);
        });
    }
    for (uint8_t detail : {0x00, 0x02}) {
        g_Settings.detailSetC = detail;
        for (const Bytes& r : records) {
            ls.DecodeBlock(r.data(), image.data(), image.data() + kBlockHeightsOffset);
            for (int k = 0; k < kTexelBytes; ++k) ASSERT_NE(image[k], kUnpainted);
        }
    }
}

}  // namespace
