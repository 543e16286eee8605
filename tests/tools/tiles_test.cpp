// The data builder's tile 2: the colour nearest to each mean, never the
// see-through colour, against a hand-made palette.
#include <gtest/gtest.h>

#include "databuild/tiles.h"

namespace {

TEST(BlendTileTest, NearestToTheMeanNeverSeeThrough) {
    databuild::Palette p{};  // all black but these
    auto set = [&p](int c, int r, int g, int b) {
        p[static_cast<size_t>(c * 3)] = static_cast<uint8_t>(r);
        p[static_cast<size_t>(c * 3 + 1)] = static_cast<uint8_t>(g);
        p[static_cast<size_t>(c * 3 + 2)] = static_cast<uint8_t>(b);
    };
    set(1, 255, 255, 255);
    set(2, 120, 120, 120);
    set(254, 127, 127, 127);  // nearer to grey, but never a mix
    set(5, 200, 0, 0);
    set(6, 100, 0, 0);
    set(7, 150, 0, 0);
    databuild::Bytes tile = databuild::BlendTile(p);
    ASSERT_EQ(tile.size(), 1u + 65536);
    EXPECT_EQ(tile[0], 0x88);
    auto at = [&tile](int a, int b) { return tile[static_cast<size_t>(1 + a * 256 + b)]; };
    EXPECT_EQ(at(0, 1), 2);
    EXPECT_EQ(at(1, 0), 2);
    EXPECT_EQ(at(5, 6), 7);
    EXPECT_EQ(at(1, 1), 1);
    EXPECT_EQ(at(3, 3), 0);      // black: the lowest of the equal colours
    EXPECT_EQ(at(254, 254), 2);  // the grey nearest to it
    for (size_t i = 1; i < tile.size(); ++i) ASSERT_NE(tile[i], 254) << i;
}

}  // namespace
