// The image-map cache: the wanted set, loading on demand and by the set,
// sizes, freeing, the colour-255 parser and short files.
#include "3d/imagemap.h"

#include <gtest/gtest.h>

#include "3d/3dcode.h"
#include "general/comms.h"
#include "support/shapes.h"

namespace {

using namespace testshapes;

class ImageMapTest : public ShapeFilesTest {
protected:
    // Clears the alternate settings after each test, so the colour-255 test's switch does not
    // carry into the next test.
    void TearDown() override {
        g_CommsObject.alternateSettings = 0;
        ShapeFilesTest::TearDown();
    }
};

// The sign is dropped when marking: -5 marks map 5, while asking for -5 directly finds nothing
// wanted.
TEST_F(ImageMapTest, ANegativeNumberMarksTheSameMap) {
    g_ImageMapCache.MarkWanted(-5);
    EXPECT_TRUE(g_ImageMapCache.Wanted(5));
    EXPECT_FALSE(g_ImageMapCache.Wanted(-5));
}

// Fetching a map on demand also marks it wanted; FreeAll then clears both the loaded and the
// wanted state, and also resets the frame renderer's palette map pointer.
TEST_F(ImageMapTest, AMapFetchedOnDemandIsWantedAndFreedWithTheRest) {
    WriteMap(4, {0x00, 9});
    g_FrameRenderer.paletteImageMap = g_ImageMapCache.GetImageMap(4, 0);
    EXPECT_TRUE(g_ImageMapCache.Wanted(4));
    g_ImageMapCache.FreeAll();
    EXPECT_FALSE(g_ImageMapCache.Loaded(4));
    EXPECT_FALSE(g_ImageMapCache.Wanted(4));
    EXPECT_EQ(g_FrameRenderer.paletteImageMap, nullptr);
}

// As the cases show, the width is two to the high nibble and the height is two to the low nibble:
// 0x32 gives 8 wide and 4 high.
TEST_F(ImageMapTest, SizesComeFromTheSizeByteWidthHigh) {
    struct Case {
        uint8_t sizeByte;
        int width;
        int height;
    };
    const Case cases[] = {{0x00, 1, 1}, {0x32, 8, 4}, {0x09, 1, 512}, {0x50, 32, 1}};
    int n = 1;
    int32_t total = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ImageMapWidth(c.sizeByte), c.width);
        EXPECT_EQ(ImageMapHeight(c.sizeByte), c.height);
        // A map file is the size byte followed by width * height pixels, all 3 here except the
        // last.
        Bytes map(1 + c.width * c.height, 3);
        map[0] = c.sizeByte;
        map.back() = 77;  // the last pixel
        WriteMap(n, map);
        const uint8_t* data = g_ImageMapCache.GetImageMap(n, 0);
        ASSERT_NE(data, nullptr);
        // The returned data keeps the size byte at index 0, so the last pixel sits at index width
        // * height.
        EXPECT_EQ(data[c.width * c.height], 77);
        total += c.width * c.height;
        // The total counts pixels only, not the size byte.
        EXPECT_EQ(g_ImageMapCache.total, total);
        ++n;
    }
    g_ImageMapCache.FreeImageMap(2);
    // Map 2 was written for the 0x32 case, so freeing it subtracts 8 * 4 = 32.
    EXPECT_EQ(g_ImageMapCache.total, total - 32);
}

TEST_F(ImageMapTest, NumbersOutsideTheTableGiveNothing) {
    for (int n : {-1, 256, 1000, -70000}) {
        EXPECT_EQ(g_ImageMapCache.GetImageMap(n, 0), nullptr) << n;
        EXPECT_FALSE(g_ImageMapCache.LoadImageMap(n, 0)) << n;
    }
}

TEST_F(ImageMapTest, LoadWantedLoadsOnlyImageMapNumbers) {
    WriteMap(1, {0x00, 1});
    WriteMap(240, {0x11, 1, 2, 3, 4});
    // The wanted set accepts 1023 even though it is beyond the table.
    for (int n : {1, 240, 300, 1023, -40000}) g_ImageMapCache.MarkWanted(n);
    EXPECT_TRUE(g_ImageMapCache.Wanted(1023));
    g_ImageMapCache.LoadWanted();  // 300 and 1023 name no file: never asked for
    EXPECT_TRUE(g_ImageMapCache.Loaded(1));
    EXPECT_TRUE(g_ImageMapCache.Loaded(240));
    g_ImageMapCache.FreeAll();
    EXPECT_FALSE(g_ImageMapCache.Wanted(300));
    EXPECT_FALSE(g_ImageMapCache.Loaded(240));
}

TEST_F(ImageMapTest, ColourTwoFiftyFiveStaysUnlessTheAlternateSettingsAreOn) {
    // Size byte 0x10 gives a 2 x 1 map whose first pixel is colour 255.
    WriteMap(1, {0x10, 255, 7});
    WriteMap(2, {0x10, 255, 7});
    WriteMap(3, {0x10, 255, 7});
    EXPECT_EQ(g_ImageMapCache.GetImageMap(1, 0)[1], 255);
    g_CommsObject.alternateSettings = 1;
    EXPECT_EQ(g_ImageMapCache.GetImageMap(2, 0)[1], 251);
    EXPECT_EQ(g_ImageMapCache.GetImageMap(3, 1)[1], 255);  // no parser asked for
}

TEST_F(ImageMapTest, AMapShorterThanItsSizeByteClaimsIsFatal) {
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"2 x 2 with three pixels", {0x11, 1, 2, 3}},
        {"32768 wide with one pixel", {0xF0, 1}},
        {"size byte only", {0x00}},
    };
    for (const auto& [name, bytes] : cases) {
        // Restarting the shapes keeps one case's files and loads from affecting the next.
        RestartShapes();
        WriteMap(5, bytes);
        // Every short file, including one claiming 32768 pixels, fails at the same fatal exit, and
        // the map is left unloaded.
        FatalExit e = ExpectFatal([] { g_ImageMapCache.GetImageMap(5, 0); });
        EXPECT_EQ(e.location, "C:3d\\imagemap.cpp") << name;
        EXPECT_EQ(e.line, 120) << name;
        EXPECT_FALSE(g_ImageMapCache.Loaded(5)) << name;
    }
}

}  // namespace
