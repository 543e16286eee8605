// The demo videos' pictures: the four campaigns' previews tell the
// campaigns apart in every frame, each shows its number of blocks, and
// they keep the base palette so that the screen around them keeps its
// colours; the other pictures keep it where they set no colour of their
// own.
#include "databuild/videos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace videos_test {

constexpr int kWidth = 160;
constexpr int kHeight = 100;

databuild::Palette Base() {
    databuild::Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[static_cast<size_t>(3 * i)] = static_cast<uint8_t>(i);
        p[static_cast<size_t>(3 * i + 1)] = static_cast<uint8_t>((i * 7) & 0xFF);
        p[static_cast<size_t>(3 * i + 2)] = static_cast<uint8_t>(255 - i);
    }
    return p;
}

uint8_t At(const smkfile::Image& image, int x, int y) { return image.pixels[static_cast<size_t>(y * kWidth + x)]; }

// The runs of the first block's colour along the row of blocks.
int Blocks(const smkfile::Image& image) {
    const int y = kHeight * 7 / 8;
    const uint8_t white = At(image, kWidth / 10, y);
    int blocks = 0;
    bool in = false;
    for (int x = 0; x < kWidth; ++x) {
        const bool w = At(image, x, y) == white;
        if (w && !in) ++blocks;
        in = w;
    }
    return blocks;
}

TEST(DemoVideoTest, CampaignPreviewsDifferAndKeepTheBasePalette) {
    const databuild::Palette base = Base();
    smkfile::Video previews[4];
    for (int k = 0; k < 4; ++k) {
        previews[k] = databuild::DemoVideo(kWidth, kHeight, 8, 100, "preview" + std::to_string(k), 0, base);
        ASSERT_EQ(previews[k].frames.size(), 8u);
        for (const smkfile::Image& f : previews[k].frames) {
            EXPECT_EQ(Blocks(f), k + 1) << k;
            for (int i = 0; i < 768; ++i) ASSERT_EQ(f.palette[static_cast<size_t>(i)], base[static_cast<size_t>(i)] >> 2);
        }
    }
    // The sky's colour (the far right of the top row, where the band is not
    // on the first frame) tells the campaigns apart.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(At(previews[a].frames[0], kWidth - 1, 0), At(previews[b].frames[0], kWidth - 1, 0)) << a << b;
}

TEST(DemoVideoTest, RingsKeepTheBasePaletteOutsideTheirColours) {
    const databuild::Palette base = Base();
    const smkfile::Video v = databuild::DemoVideo(kWidth, kHeight, 2, 100, "rings", 0, base);
    ASSERT_EQ(v.frames.size(), 2u);
    const smkfile::Image& f = v.frames[1];
    for (int i : {0, 1, 2}) EXPECT_EQ(f.palette[static_cast<size_t>(i)], base[static_cast<size_t>(i)] >> 2) << i;
    for (int i = 3 * 72; i < 768; ++i) EXPECT_EQ(f.palette[static_cast<size_t>(i)], base[static_cast<size_t>(i)] >> 2) << i;
    for (const uint8_t p : f.pixels) {
        EXPECT_GT(p, 0);
        EXPECT_LT(p, 72);
    }
}

}  // namespace
