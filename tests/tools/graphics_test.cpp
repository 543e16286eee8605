// The data builder's graphics: the packed-row writer, character-set files,
// IFF pictures, the palette and the mouse-set descriptions.
#include "databuild/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "graphics/picture.h"

namespace {

using databuild::Bytes;

// Each case packs one row and compares every byte; a pixel of -1 is see-through.
TEST(GraphicsWriterTest, PackedRowsByHand) {
    struct Case {
        const char* what;
        std::vector<int> pixels;
        bool repeats;
        // The expected bytes: a literal of n pixels is n - 1 followed by the pixels, and a run of
        // n equal pixels is 1 - n as a signed byte followed by the pixel. So {1, 4, 4, 4} is 0x00
        // 1 for the lone 1, then 0xFE (-2) 4 for the three 4s. A skip of n see-through pixels is
        // 0x80 followed by n - 1.
        Bytes packed;
    };
    std::vector<Case> cases = {
        {"literal", {1, 2, 3}, true, {0x02, 1, 2, 3}},
        {"a run of three repeats", {1, 4, 4, 4}, true, {0x00, 1, 0xFE, 4}},
        {"a pair stays literal", {4, 4, 5}, true, {0x02, 4, 4, 5}},
        {"see-through pixels skip", {-1, -1, 6, -1}, true, {0x80, 1, 0x00, 6, 0x80, 0}},
        {"no repeats for mouse characters", {4, 4, 4, 4}, false, {0x03, 4, 4, 4, 4}},
    };
    // 300 see-through pixels are more than one skip's 256, so they become 0x80 255 (256 pixels)
    // and 0x80 43 (44 pixels).
    std::vector<int> skip300(300, -1);
    cases.push_back({"a long skip is split", skip300, true, {0x80, 255, 0x80, 43}});
    // 130 equal pixels: 0x81 (-127) repeats 9 for 128 pixels, and the two left over form a pair,
    // which is written as the literal 0x01 9 9.
    std::vector<int> run130(130, 9);
    cases.push_back({"a long run is split", run130, true, {0x81, 9, 0x01, 9, 9}});
    for (const Case& c : cases) {
        Bytes out;
        databuild::PackRow(c.pixels.data(), static_cast<int>(c.pixels.size()), c.repeats, out);
        EXPECT_EQ(out, c.packed) << c.what;
    }
}

// Each character takes an eight-byte entry after the eight-byte header: the signed row offset (-12
// is 0xF4), the advance, the height and the width, then four more bytes. The packed rows follow
// the entries.
TEST(GraphicsWriterTest, CharacterSetLayout) {
    databuild::CharGlyph blank;
    blank.rowOffset = -12;
    blank.advance = 4;
    blank.height = 16;
    databuild::CharGlyph dot;
    dot.rowOffset = -2;
    dot.advance = 3;
    dot.width = 2;
    dot.height = 1;
    // 0 is ink and -1 is see-through, so this row packs to the last four expected bytes: 0x00 0 (a
    // literal of one pixel), then 0x80 0 (a skip of one).
    dot.pixels = {0, -1};
    Bytes file = databuild::CharSetFile(2, {blank, dot}, true);
    const Bytes expected = {0, 0, 0, 0, 0, 2, 2, 0,            // type 2, two characters
                            0xF4, 4, 16, 0, 0, 0, 0, 0,        // the blank: no rows
                            0xFE, 3, 1, 2, 0, 0, 0, 0,         // the dot's rows at offset 0
                            0x00, 0, 0x80, 0};
    EXPECT_EQ(file, expected);
}

// The picture is read back with the engine's own chunk finder and row unpacker, so the file is
// checked against the reader and not against a byte list.
TEST(GraphicsWriterTest, PicturesReadBackByTheEngine) {
    databuild::Palette palette{};
    // Byte i holds i / 3, so each colour's three bytes equal its index.
    for (int i = 0; i < 768; ++i) palette[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 3);
    std::vector<uint8_t> pixels(5 * 3);
    // Every fourth pixel is 7 and every other pixel is its own index, so the rows are 7 1 2 3 7,
    // then 5 6 7 7 9, then 10 11 7 13 14.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 4 == 0 ? 7 : i);
    Bytes file = databuild::IffPicture(5, 3, 2, 1, palette, pixels);
    const uint8_t* end = file.data() + file.size();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'F', 'O', 'R', 'M'}));
    // IFF chunks are padded to an even length, so the whole file has an even size.
    EXPECT_EQ(file.size() % 2, 0u);
    uint32_t length = 0;
    const uint8_t* bmhd = FindFormChunk(file.data(), end, "BMHD", &length);
    ASSERT_NE(bmhd, nullptr);
    EXPECT_EQ(length, 20u);
    // BMHD opens with four big-endian 16-bit words: 5, 3, 2 and 1, the first four arguments in
    // order.
    EXPECT_EQ(Bytes(bmhd, bmhd + 8), (Bytes{0, 5, 0, 3, 0, 2, 0, 1}));
    const uint8_t* cmap = FindFormChunk(file.data(), end, "CMAP", &length);
    ASSERT_NE(cmap, nullptr);
    EXPECT_EQ(Bytes(cmap, cmap + 768), Bytes(palette.begin(), palette.end()));
    const uint8_t* body = FindFormChunk(file.data(), end, "BODY", &length);
    ASSERT_NE(body, nullptr);
    std::vector<uint8_t> row(5);
    for (int r = 0; r < 3; ++r) {
        // Each call decodes one row of 5 pixels and returns where the next row starts, so the
        // three rows are read in sequence.
        body = UnpackRow(row.data(), body, end, 5, 0, 0, 4, 0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(row, std::vector<uint8_t>(pixels.begin() + r * 5, pixels.begin() + r * 5 + 5));
    }
    // The third row ends exactly at the file's end, so nothing follows the BODY data.
    EXPECT_EQ(body, end);
}

TEST(GraphicsWriterTest, PaletteDescriptions) {
    std::string all;
    for (int c = 0; c < 16; ++c) all += "color " + std::to_string(c) + " 1 2 3\n";
    // The ramps start at 16, 32, ... 240, fifteen in all. Each runs from (250, 0, 30) at its first
    // entry to (10, 150, 0) at its sixteenth.
    for (int first = 16; first < 253; first += 16) all += "ramp " + std::to_string(first) + " 250 0 30 10 150 0\n";
    all += "color 253 0 0 0\ncolor 254 0 0 0\ncolor 255 9 9 9\n";
    databuild::Palette p{};
    std::string error;
    ASSERT_TRUE(databuild::ParsePalette(all, &p, &error)) << error;
    EXPECT_EQ(p[16 * 3], 250);
    EXPECT_EQ(p[31 * 3], 10);   // the ramp's last colour
    EXPECT_EQ(p[31 * 3 + 1], 150);
    // Colour 252 is the 13th entry of the ramp at 240, twelve steps of fifteen from 250 toward 10:
    // 250 - 240 * 12 / 15 = 58, the same value as the expression.
    EXPECT_EQ(p[252 * 3], 10 + (250 - 10) * 3 / 15);  // 13 colours of the last ramp
    // Each bad line follows a complete palette, so only that line can cause the refusal: an index
    // past 255, a ramp at 17, an unknown word, and a colour with two components.
    for (const char* bad : {"color 300 1 2 3\n", "ramp 17 1 2 3 4 5 6\n", "shade 3\n", "color 4 1 2\n"}) {
        error.clear();
        EXPECT_FALSE(databuild::ParsePalette(all + bad, &p, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(databuild::ParsePalette("color 0 1 2 3\n", &p, &error));  // colours left out
}

TEST(GraphicsWriterTest, MouseSetDescriptions) {
    std::vector<databuild::CharGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(databuild::ParseMouseSet("size 10 20\nink X 15\nart 2 1 1\n.X\nXX\n\nshape 4 box 3 3 9 1\n",
                                         &glyphs, &error))
        << error;
    // There are five glyphs because the highest index any line names is 4.
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_EQ(glyphs[0].advance, 10);  // the sizing record
    EXPECT_EQ(glyphs[0].height, 20);
    EXPECT_EQ(glyphs[0].width, 0);
    // The art rows .X and XX are read through the ink line: '.' is see-through (-1) and X is
    // colour 15.
    EXPECT_EQ(glyphs[2].pixels, (std::vector<int>{-1, 15, 15, 15}));
    EXPECT_EQ(glyphs[2].advance, 1);
    EXPECT_EQ(glyphs[2].rowOffset, -1);
    EXPECT_EQ(glyphs[4].pixels, (std::vector<int>{1, 1, 1, 1, 9, 1, 1, 1, 1}));  // edged box
    EXPECT_EQ(glyphs[1].width, 5);  // unnamed: a small box
    // Each text is refused on its own: an ink line with no size line, a size of 200, an art letter
    // that no ink line defines, an unknown shape, a malformed index and an unknown word.
    for (const char* bad : {"ink X 15\n", "size 200 5\n", "size 5 5\nart 1 0 0\nQ\n", "size 5 5\nshape 3 star 3 3 1\n",
                            "size 5 5\nshape 9-3 box 3 3 1\n", "size 5 5\nwhat\n"}) {
        error.clear();
        EXPECT_FALSE(databuild::ParseMouseSet(bad, &glyphs, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(GraphicsWriterTest, ConsoleFontsOfTheDemo) {
    std::vector<databuild::CharGlyph> glyphs;
    std::string error;
    ASSERT_TRUE(databuild::ReadConsoleFont(std::string(databuild::kConsoleFonts) + "/spleen-8x16.psfu.gz", false,
                                           &glyphs, &error))
        << error;
    ASSERT_EQ(glyphs.size(), 224u);  // 32-255
    EXPECT_EQ(glyphs[0].height, 16);
    EXPECT_LT(glyphs[0].rowOffset, 0);
    const databuild::CharGlyph& i = glyphs['i' - 32];
    const databuild::CharGlyph& m = glyphs['m' - 32];
    EXPECT_LT(i.width, m.width);  // cut to their ink
    // The advance is the inked width plus one column of gap.
    EXPECT_EQ(i.advance, i.width + 1);
    // The blank is two typical letters wide: the halved word space of the
    // screens' styles is one letter.
    EXPECT_EQ(glyphs[0].advance, 2 * glyphs['n' - 32].advance);
    // The edit fields' cursor mark draws as an underscore, not as a question.
    EXPECT_EQ(glyphs[127 - 32].pixels, glyphs['_' - 32].pixels);
    EXPECT_NE(glyphs[127 - 32].pixels, glyphs['?' - 32].pixels);
    // For a path that does not exist, the reader returns false.
    EXPECT_FALSE(databuild::ReadConsoleFont("/nonexistent.psf", false, &glyphs, &error));
}

// Every console font of the demo prints a degree sign: where the font's own
// is blank (spleen-5x8, the flight panels') the reader draws a ring at the
// capitals' top.
TEST(GraphicsWriterTest, EveryFontHasADegreeSign) {
    for (const char* font : {"spleen-5x8", "spleen-6x12", "spleen-8x16", "spleen-12x24"}) {
        SCOPED_TRACE(font);
        std::vector<databuild::CharGlyph> glyphs;
        std::string error;
        ASSERT_TRUE(databuild::ReadConsoleFont(std::string(databuild::kConsoleFonts) + "/" + font + ".psfu.gz", false,
                                               &glyphs, &error))
            << error;
        // Glyphs start at character 32, so the degree sign 0xB0 sits at index 144.
        const databuild::CharGlyph& degree = glyphs[0xB0 - 32];
        const databuild::CharGlyph& capital = glyphs['H' - 32];
        EXPECT_GT(degree.width, 0);
        // Pixel value 0 is ink, as in the character-set writer, so at least one 0 means the sign
        // draws something.
        EXPECT_NE(std::count(degree.pixels.begin(), degree.pixels.end(), 0), 0) << "ink";
        EXPECT_LT(degree.height, capital.height);
        // For example, a capital at row offset -12 with 12 rows gives -12 + 8 = -4, so the sign's
        // row offset plus its height must be -4 or less.
        EXPECT_LE(degree.rowOffset + degree.height, capital.rowOffset + capital.height * 2 / 3) << "at the top";
    }
}

}  // namespace
