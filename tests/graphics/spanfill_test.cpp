// Colour tables and span fillers.
#include "graphics/spanfill.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/drawing.h"

namespace {

// A blend table whose mix of two colours is the midpoint of their numbers.
std::vector<uint8_t> MidpointBlend() {
    std::vector<uint8_t> blend(65536);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) blend[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>((a + b) / 2);
    return blend;
}

SpanEdge Edge(int32_t x, int32_t shade = 0, int32_t u = 0, int32_t v = 0, int32_t dither = 0) {
    return SpanEdge{x, dither, u, v, shade};
}

constexpr int32_t kOne = 0x10000;
constexpr int32_t kNoTintMode = -1;

class SpanFillTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        SetBlendTable(blend.data());
        SetFillMode(1);
        SetSmokeWord(0);
        SetFadeLevel(0);
        SetTintLevel(0);
        // The tint mode as the program starts (none): a mode an earlier test
        // selected keeps the table it built from that test's blend table.
        SelectTintColour(kNoTintMode);
        spanfill::SetSpanClip(0, kRow - 1);
        SetSpanSource(40, 2, 2, texture);
        row.assign(kRow, kBackground);
    }
    void TearDown() override {
        SetFillMode(1);
        SetFadeLevel(0);
        SetSmokeWord(0);
        SetBlendTable(nullptr);
        MachineTest::TearDown();
    }
    void Fill(int kind, SpanEdge left, SpanEdge right) { SpanFiller(kind)(row.data(), &left, &right); }
    // Pixels of the row different from the background.
    int Written() const {
        int n = 0;
        for (uint8_t p : row) n += p != kBackground;
        return n;
    }

    static constexpr int kRow = 64;
    static constexpr uint8_t kBackground = 0x77;
    std::vector<uint8_t> blend = MidpointBlend();
    uint8_t texture[16] = {};
    std::vector<uint8_t> row;
};

TEST_F(SpanFillTest, TablesTowardsTheirTargets) {
    const auto& shade = spanfill::ShadeTable();
    for (int level = 0; level < 16; ++level) EXPECT_EQ(shade[0xDF][level], 0xDF);
    for (int c : {0, 16, 100, 255}) {
        EXPECT_EQ(shade[c][0], c);
        EXPECT_EQ(shade[c][15], 0xDF);  // the shade table ends at its target
        EXPECT_EQ(shade[c][8], (c + 0xDF) / 2);
        EXPECT_EQ(shade[c][4], (c + (c + 0xDF) / 2) / 2);
    }
    const auto& fade = spanfill::FadeTable();
    EXPECT_EQ(fade[255][8], (255 + 15) / 2);
    EXPECT_NE(fade[255][15], 15);  // the last midpoint, not the target
    EXPECT_EQ(fade[255][15], (fade[255][14] + 15) / 2);
    EXPECT_EQ(SelectTintColour(1), 1);
    EXPECT_EQ(spanfill::TintTable()[200][8], (200 + 4) / 2);
    SelectTintColour(7);
    EXPECT_EQ(spanfill::TintTable()[200][8], (200 + 15) / 2);
}

TEST_F(SpanFillTest, FadeAndTintLevelsShareTheRemap) {
    EXPECT_EQ(SetFadeLevel(20), 0);
    EXPECT_EQ(spanfill::RemapLevel(), 20);
    for (int c = 0; c < 256; ++c) ASSERT_EQ(spanfill::RemapTable()[c], spanfill::FadeTable()[c][15]) << c;
    EXPECT_EQ(ShadeColour(100, 3), spanfill::RemapTable()[spanfill::ShadeTable()[100][3]]);
    EXPECT_EQ(SetFadeLevel(0), 20);  // the remap is off again
    EXPECT_EQ(ShadeColour(100, 0x13), spanfill::ShadeTable()[100][3]);
    SelectTintColour(0);
    EXPECT_EQ(SetTintLevel(5), 0);
    EXPECT_EQ(spanfill::RemapTable()[200], spanfill::TintTable()[200][5]);
    EXPECT_EQ(SetFadeLevel(5), 5);  // the same level: unchanged, the tint stays
    EXPECT_EQ(spanfill::RemapTable()[200], spanfill::TintTable()[200][5]);
    EXPECT_EQ(SetFillMode(4), 1);
    EXPECT_EQ(SetFillMode(1), 4);
}

TEST_F(SpanFillTest, SpanExtentByFillMode) {
    struct Case {
        const char* what;
        int16_t mode;
        int32_t left, right;
        int first, count;
    };
    for (Case c : {Case{"one pixel", 1, 5 * kOne, 5 * kOne + 0xFFFF, 5, 1},
                   Case{"both ends included", 1, 3 * kOne, 9 * kOne, 3, 7},
                   Case{"right edge left of the left", 1, 9 * kOne, 3 * kOne, 0, 0},
                   Case{"one pixel in units of two", 2, 5 * kOne, 5 * kOne, 4, 2},
                   Case{"units of two", 2, 6 * kOne, 9 * kOne, 6, 4},
                   Case{"one pixel in units of four", 4, 5 * kOne, 5 * kOne, 4, 4},
                   Case{"mode 3 is units of four", 3, 1 * kOne, 9 * kOne, 0, 12},
                   Case{"nothing in units of two", 2, 9 * kOne, 5 * kOne, 0, 0}}) {
        SCOPED_TRACE(c.what);
        SetFillMode(c.mode);
        row.assign(kRow, kBackground);
        Fill(0, Edge(c.left), Edge(c.right));
        EXPECT_EQ(Written(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(row[static_cast<size_t>(c.first)], 40);
            EXPECT_EQ(row[static_cast<size_t>(c.first + c.count - 1)], 40);
        }
    }
}

// Units of two and four pixels stop at the columns of the window the filler
// was asked for, also at the edges of the drawing buffer.
TEST_F(SpanFillTest, UnitsStayInsideTheClipColumns) {
    std::vector<uint8_t> memory;
    ScreenRecord s;
    testdraw::GivePage(s, memory, 320, 4);
    Window w;
    w.InitRect(s, {101 * 80, 100 * 80, 0, 4 * 80}, 1);  // columns 101-200
    for (int16_t mode : {2, 4, 3}) {
        SCOPED_TRACE(mode);
        SetFillMode(mode);
        std::memset(s.DrawBase, 0, 320 * 4);
        SetSpanSource(9, 2, 2, texture);
        SpanEdge left = Edge(101 * kOne), right = Edge(200 * kOne);
        w.SpanFiller(0)(s.DrawBase, &left, &right);
        EXPECT_EQ(s.DrawBase[100], 0);
        EXPECT_EQ(s.DrawBase[101], 9);
        EXPECT_EQ(s.DrawBase[200], 9);
        EXPECT_EQ(s.DrawBase[201], 0);
        // The last column of the buffer.
        left = Edge(317 * kOne);
        right = Edge(319 * kOne);
        uint8_t* lastRow = s.DrawBase + 3 * 320;
        s.SpanFiller(0)(lastRow, &left, &right);
        EXPECT_EQ(lastRow[319], 9);
    }
    EXPECT_TRUE(testdraw::GuardsIntact(memory));
}

TEST_F(SpanFillTest, SeeThroughTexels) {
    for (int i = 0; i < 16; ++i) texture[i] = static_cast<uint8_t>(i % 2 ? 254 : 0x21 + i);
    SetSpanSource(40, 2, 2, texture);
    // u steps one texel per pixel along the first texture row.
    for (int kind : {4, 9}) {
        SCOPED_TRACE(kind);
        row.assign(kRow, kBackground);
        Fill(kind, Edge(0, 0, 0), Edge(3 * kOne, 0, 4 * kOne));
        EXPECT_EQ(row[1], kBackground);
        EXPECT_EQ(row[3], kBackground);
        EXPECT_NE(row[0], kBackground);
        EXPECT_NE(row[2], kBackground);
    }
    EXPECT_EQ(row[0], (0x21 & 0xF0) + std::min((0x21 & 0x0F) + (kBackground & 0x0F), 15));  // glow
    SetSmokeWord(1);
    row.assign(kRow, kBackground);
    Fill(4, Edge(0), Edge(3 * kOne, 0, 4 * kOne));
    EXPECT_EQ(row[0], blend[kBackground * 256 + 0x21]);  // translucent over the background
    EXPECT_EQ(row[1], kBackground);
}

TEST_F(SpanFillTest, TheBlocks) {
    for (int i = 0; i < 16; ++i) texture[i] = static_cast<uint8_t>(0x40 + i);
    SetSpanSource(100, 2, 2, texture);
    const SpanEdge left = Edge(0, 2 * kOne, 0, 0), right = Edge(3 * kOne, 2 * kOne, 0, 0);
    // Plain.
    Fill(0, left, right);
    EXPECT_EQ(row[0], 100);
    Fill(2, left, right);
    EXPECT_EQ(row[0], spanfill::ShadeTable()[100][2]);
    Fill(7, left, right);
    EXPECT_EQ(row[0], spanfill::ShadeTable()[0x40][2]);
    std::vector<uint8_t> plainDithered;
    Fill(1, Edge(0, 2 * kOne, 0, 0, 5), Edge(30 * kOne, 9 * kOne, 0, 0, 5));
    plainDithered = row;
    // Smoke: the translucent flat fill, the shaded fills as they were.
    SetSmokeWord(1);
    row.assign(kRow, kBackground);
    Fill(0, left, right);
    EXPECT_EQ(row[0], blend[100 * 256 + kBackground]);
    Fill(1, Edge(0, 2 * kOne, 0, 0, 5), Edge(30 * kOne, 9 * kOne, 0, 0, 5));
    EXPECT_EQ(row, plainDithered);
    // Remap: colours through the remap; shaded textures along their ramp.
    SetSmokeWord(0);
    SetFadeLevel(3);
    Fill(0, left, right);
    EXPECT_EQ(row[0], spanfill::RemapTable()[100]);
    Fill(3, left, right);
    EXPECT_EQ(row[0], spanfill::RemapTable()[0x40]);
    Fill(7, left, right);
    EXPECT_EQ(row[0], spanfill::RemapTable()[0x42]);
    Fill(1, Edge(0, 2 * kOne, 0, 0, 5), Edge(30 * kOne, 9 * kOne, 0, 0, 5));
    EXPECT_EQ(row, plainDithered);  // the shade table, not the remap
}

TEST_F(SpanFillTest, DitheredShading) {
    // The seed: the blend table's word at 1024 + the dither index.
    blend[1024 + 6] = 0x34;
    blend[1024 + 7] = 0x12;
    uint16_t d = 0x1234;
    Fill(1, Edge(0, 0x38000, 0, 0, 6), Edge(7 * kOne, 0x38000, 0, 0, 6));
    for (int i = 0; i < 8; ++i) {
        int level = std::min((0x38000 + d) >> 16, 15);
        EXPECT_EQ(row[static_cast<size_t>(i)], spanfill::ShadeTable()[40][level]) << i;
        uint16_t s = static_cast<uint16_t>(d - 28362);
        d = static_cast<uint16_t>((s >> 3) | (s << 13));
    }
    // A seed read at the table's very end stays inside it.
    blend[65535] = 0xFF;
    blend[0] = 0xFF;
    row.assign(kRow, kBackground);
    Fill(1, Edge(0, 14 * kOne, 0, 0, 65535 - 1024), Edge(0, 14 * kOne));
    EXPECT_EQ(row[0], spanfill::ShadeTable()[40][14]);  // 14.0 + 0xFFFF: still level 14
}

TEST_F(SpanFillTest, TextureRowsAndHeldShade) {
    for (int i = 0; i < 16; ++i) texture[i] = static_cast<uint8_t>(i);
    SetSpanSource(40, 2, 2, texture);
    // v changes by less than a texel row: the left edge's row throughout.
    Fill(3, Edge(0, 0, 0, 0x8000), Edge(3 * kOne, 0, 4 * kOne, 0x8000 + 65638));
    EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
    // More than that: v steps.
    Fill(3, Edge(0, 0, 0, 0), Edge(3 * kOne, 0, 0, 4 * kOne));
    EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.begin() + 4), (std::vector<uint8_t>{0, 4, 8, 12}));
    // Textures wrap in both directions.
    Fill(3, Edge(0, 0, 5 * kOne, 6 * kOne), Edge(0, 0, 5 * kOne, 6 * kOne));
    EXPECT_EQ(row[0], 2 * 4 + 1);
    // Less than one level of shade over the span: the left edge's level
    // throughout, dithered.
    blend[1024] = blend[1025] = 0;
    Fill(6, Edge(0, 5 * kOne + 0x8000, 0, 0), Edge(30 * kOne, 5 * kOne - 0x4000, 0, 0));
    uint16_t d = 0;
    for (int i = 0; i < 31; ++i) {
        int level = std::min((5 * kOne + 0x8000 + d) >> 16, 15);
        EXPECT_EQ(row[static_cast<size_t>(i)], spanfill::ShadeTable()[0][level]) << i;
        uint16_t t = static_cast<uint16_t>(d - 28362);
        d = static_cast<uint16_t>((t >> 3) | (t << 13));
    }
}

}  // namespace
