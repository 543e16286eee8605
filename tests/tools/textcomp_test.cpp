// The text compiler: block files against bytes laid out by hand, and the
// refusal of sources it cannot compile.
#include "databuild/textcomp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace textcomp_test {

using databuild::TextCompiler;

// Packs each 16-bit value low byte first, so 0x0102 becomes the bytes 02 01 and 0xFFFF becomes FF
// FF.
std::string Words(const std::vector<uint16_t>& words) {
    std::string b;
    for (uint16_t w : words) {
        b += static_cast<char>(w & 0xFF);
        b += static_cast<char>(w >> 8);
    }
    return b;
}

// The header of a block with an offset table, by hand.
std::string Header(int type, int second, int highest, const std::vector<uint16_t>& offsets, size_t start) {
    // Three leading bytes (type, second, highest entry), then the offset table, then zeros up to
    // `start`, where the first text begins.
    std::string b = {static_cast<char>(type), static_cast<char>(second), static_cast<char>(highest)};
    b += Words(offsets);
    b.resize(start, '\0');
    return b;
}

// Reads the equates before the block so that names in the block can resolve. Each failing step is
// reported, but whatever files were built are still returned.
std::map<int, std::string> Compile(const std::string& source, bool fixture = false,
                                   const std::string& equates = "") {
    TextCompiler c;
    std::string error;
    std::map<int, std::string> files;
    EXPECT_TRUE(c.ReadEquates(equates, "equates", &error)) << error;
    EXPECT_TRUE(c.ReadBlock(source, "source", &error)) << error;
    EXPECT_TRUE(c.Build(&files, fixture, &error)) << error;
    return files;
}

TEST(TextCompilerTest, PlainTextsAndGaps) {
    auto files = Compile("# words\n0300 plain Yes\n\n0302 plain \"  No  \"\n0303 plain 50% \\n next\n");
    // Texts go into file 3, the high byte of their numbers. "Yes\0" takes bytes 0-3. The gap 0301
    // gets a lone terminator at offset 4. The quoted "  No  " keeps its blanks and takes bytes
    // 5-11, so 0303 starts at 12. A backslash-n stays two characters.
    std::string expected = Header(1, 0, 3, {0, 4, 5, 12}, 517) + std::string("Yes\0\0  No  \0" "50% \\n next\0", 24);
    EXPECT_EQ(files.at(3), expected);
}

// The sources are UTF-8; the texts hold the fonts' Latin-1 bytes.
TEST(TextCompilerTest, Latin1CharactersAreOneByte) {
    auto files = Compile("0300 plain 090\u00B0\n0301 plain \"caf\u00E9 \u00BD\"\n");
    // Each UTF-8 sign becomes one byte, so "090°" plus its terminator is 5 bytes and the second
    // text starts at offset 5. The whole area is 12 bytes.
    std::string expected = Header(1, 0, 1, {0, 5}, 517) + std::string("090\xB0\0caf\xE9 \xBD\0", 12);
    EXPECT_EQ(files.at(3), expected);
}

TEST(TextCompilerTest, SnippetsCarryTheirParameterCount) {
    auto files = Compile("0400 snippet 2 %2 of %1\n0401 snippet 2 x\n", true);
    // In fixture mode each text is prefixed with its bracketed number. "[0400] %2 of %1" and its
    // terminator take 16 bytes, so 0401 starts at 16. The header's second byte holds the shared
    // parameter count, 2.
    std::string expected = Header(2, 2, 1, {0, 16}, 517) + std::string("[0400] %2 of %1\0[0401] x\0", 25);
    EXPECT_EQ(files.at(4), expected);
}

TEST(TextCompilerTest, ListRowsByColumns) {
    auto files = Compile("1D02 list 0100 none\n1D00 list 0102 0103\n");
    // Rows are stored in number order, two words each. 1D00 holds 0102 0103. The absent row 1D01
    // is two 0xFFFF words. In 1D02, "none" also becomes 0xFFFF.
    std::string expected = std::string("\x03\x00\x02\x02\x00", 5) +
                           Words({0x0102, 0x0103, 0xFFFF, 0xFFFF, 0x0100, 0xFFFF});
    EXPECT_EQ(files.at(0x1D), expected);
}

TEST(TextCompilerTest, SequencesWithEquateNames) {
    // "hits" resolves through the equate to 0xD105, while D000 passes as a plain number. The
    // offsets count words: 2001 at word 1 and 2003 at word 5; both absent entries point at the
    // lone 0xFFFF at word 0.
    auto files = Compile("2001 sequence 0400 hits D000\n2003 sequence 0100\n", false, "D105 equate hits\n");
    // Missing sequences share one lone terminator.
    std::string expected = Header(5, 0, 3, {0, 1, 0, 5}, 519) + Words({0xFFFF, 0x0400, 0xD105, 0xD000, 0xFFFF, 0x0100, 0xFFFF});
    EXPECT_EQ(files.at(0x20), expected);
}

TEST(TextCompilerTest, UidNameListIsATwoLevelTable) {
    TextCompiler c;
    std::string error;
    ASSERT_TRUE(c.ReadUidNames("uid 0123 2D02\nuid 0120 2D00\n# none else\n", "uids", &error)) << error;
    std::map<int, std::string> files;
    ASSERT_TRUE(c.Build(&files, false, &error)) << error;
    // Three rows of 16 words. UID 0123 goes top digit 1 to row 1, then middle digit 2 to row 2,
    // then low digit 3 to 0x2D02. UID 0120 shares both rows and lands in slot 0.
    std::vector<uint16_t> entries(16 * 3, 0xFFFF);
    entries[1] = 1;             // top four bits 1: middle row 1
    entries[16 + 2] = 2;        // middle four bits 2: name row 2
    entries[32 + 0] = 0x2D00;
    entries[32 + 3] = 0x2D02;
    EXPECT_EQ(files.at(0x2E), std::string("\x03\x00\x02\x10\x00", 5) + Words(entries));
}

TEST(TextCompilerTest, RefusedSources) {
    struct Case {
        const char* source;
        const char* why;
    } cases[] = {
        {"0100 plain a\n0101 snippet 1 b\n", "all entries of a block have one type"},
        {"0100 plain a\n0100 plain b\n", "0100 twice"},
        {"0100 plain a\n0200 plain b\n", "a source holds one block"},
        {"0400 snippet 1 a\n0401 snippet 2 b\n", "as many parameters"},
        {"0400 snippet 16 a\n", "0-15 parameters"},
        {"0400 snippet a\n", "0-15 parameters"},
        {"3000 plain a\n", "no text block file holds 3000"},
        {"2F3D plain a\n", "no text block file holds 2F3D"},
        {"100 plain a\n", "four hex digits"},
        {"0100 text a\n", "unknown entry type"},
        {"2000 sequence 0100 nothing\n", "neither a text number nor a known equate"},
        {"1D00 list 0100 hits\n", "neither a text number nor a known equate"},
        {"1D00 list\n", "an empty list"},
        {"0100 equate 0200\n", "equates are numbered D000-D2FF"},
    };
    // Each case gets a fresh compiler, and the error must contain the quoted phrase, so rewording
    // a message breaks these cases.
    for (const Case& c : cases) {
        TextCompiler compiler;
        std::string error;
        EXPECT_FALSE(compiler.ReadBlock(c.source, "src", &error)) << c.source;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    TextCompiler rows;
    std::string error;
    std::map<int, std::string> files;
    // Reading accepts rows of different lengths; only Build compares the column counts.
    ASSERT_TRUE(rows.ReadBlock("1D00 list 0100\n1D01 list 0100 0101\n", "src", &error));
    EXPECT_FALSE(rows.Build(&files, false, &error));
    EXPECT_NE(error.find("columns"), std::string::npos) << error;
    TextCompiler uids;
    // The table holds three hex digits, so a UID of 1000 has no slot.
    EXPECT_FALSE(uids.ReadUidNames("uid 1000 2D00\n", "uids", &error));
    EXPECT_FALSE(uids.ReadUidNames("uid 0100 2D00 extra\n", "uids", &error));
    ASSERT_TRUE(uids.ReadUidNames("uid 0100 0000\n", "uids", &error));
    EXPECT_FALSE(uids.Build(&files, false, &error));  // text 0000 cannot name a UID
    // Block 2E and the UID list both make file 0x2E, so Build refuses to make it twice.
    TextCompiler both;
    ASSERT_TRUE(both.ReadBlock("2E00 plain x\n", "src", &error));
    ASSERT_TRUE(both.ReadUidNames("uid 0100 2D00\n", "uids", &error));
    EXPECT_FALSE(both.Build(&files, false, &error));
}

// The demo data's sources compile, plainly and as the fixture set.
TEST(TextCompilerTest, DemoTextsCompile) {
    // The whole folder is read and built twice, once per fixture mode, each time with a new
    // compiler.
    for (bool fixture : {false, true}) {
        TextCompiler c;
        std::string error;
        std::map<int, std::string> files;
        ASSERT_TRUE(c.ReadFolder(std::filesystem::path(BRV_SOURCE_DIR) / "data" / "texts", &error)) << error;
        ASSERT_TRUE(c.Build(&files, fixture, &error)) << error;
        EXPECT_TRUE(files.count(databuild::kUidNameBlock));
    }
}

}  // namespace
