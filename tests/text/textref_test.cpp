// The text system: blocks, dynamic and permanent texts, templates, lists,
// UID names, numbers, sequences and equates, and the refusal of hostile
// block files, over a small tree of block files.
#include "text/textref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "H/settings.h"
#include "support/texts.h"

namespace textref_test {

using namespace testtexts;

// The sources of most cases (compiled without number prefixes, so the
// results read plainly).
const std::map<std::string, std::string> kSources = {
    {"equates",
     "D000 equate c0\nD001 equate c1\nD002 equate c2\n"
     "D100 equate a0\nD101 equate a1\nD102 equate a2\nD200 equate o0\nD201 equate o1\n"},
    {"uids", "uid 0010 0A00\nuid 0123 0A01\nuid 0FFF 0A00\n"},
    {"b01",
     "0100 plain Alpha\n0101 plain Bravo\n0102 plain Charlie\n0103 plain \"\"\n"
     "0104 plain 100% sure, %1 stays\n"},
    {"b02",
     "0200 snippet 2 %2 before %1\n"
     "0201 snippet 2 %1 and %1\n"
     "0202 snippet 2 no placeholder\n"
     "0203 snippet 2 50%%1 of %1%2%3\n"
     "0204 snippet 2 Sortie %1: %2 hits\n"},
    {"b03", "0300 snippet 1 [%1] [%1]\n0301 snippet 1 x\n0302 snippet 1 %1%\n"},
    {"b04", "0400 snippet 3 %3%2%1%4\n"},
    {"b06", "0600 snippet 4 %4-%3-%2-%1 %5 %0\n"},
    {"b07", "0700 snippet 11 %1 %9 %0/ %00 %0& %0\n"},
    {"b08", "0800 snippet 15 %0/%00%01%02%03%04 %01\n"},
    {"b09", "0900 snippet 0 zero %1\n"},
    {"b0A", "0A00 plain the bridge\n0A01 plain the depot\n"},
    {"b1D", "1D00 list 0100 0101 0102\n1D01 list 0102 none 0100\n"},
    {"b20",
     "2000 sequence 0100\n"
     "2001 sequence 0204 c0 a0\n"
     "2002 sequence 0100 0101\n"
     "2003 sequence 0300 0200 0100 0101\n"
     "2004 sequence 0900\n"
     "2005 sequence 1D00 c1\n"
     "2006 sequence C000\n"
     "2007 sequence 2000\n"
     "2008 sequence o0\n"
     "2009 sequence c2\n"
     "200A sequence 0300 a1\n"
     "200B sequence a2 o0\n"
     "200C sequence 0200 0100\n"
     "200D sequence 1D00 0100\n"},
};

// A block with an offset table, by hand: type, byte 1, highest index, the
// offsets, zeros up to `start` and the tail.
std::string Hand(int type, int second, int highest, const std::vector<uint16_t>& offsets,
                 const std::string& tail, size_t start = 517) {
    std::string b(start, '\0');
    b[0] = static_cast<char>(type);
    b[1] = static_cast<char>(second);
    b[2] = static_cast<char>(highest);
    for (size_t i = 0; i < offsets.size(); ++i) {
        b[3 + 2 * i] = static_cast<char>(offsets[i] & 0xFF);
        b[4 + 2 * i] = static_cast<char>(offsets[i] >> 8);
    }
    return b + tail;
}

std::string Words(const std::vector<uint16_t>& words) {
    std::string b;
    for (uint16_t w : words) {
        b += static_cast<char>(w & 0xFF);
        b += static_cast<char>(w >> 8);
    }
    return b;
}

// A list by hand: highest row, columns and entries.
std::string HandList(int highest, int columns, const std::vector<uint16_t>& entries) {
    std::string b = {3, 0, static_cast<char>(highest), static_cast<char>(columns & 0xFF),
                     static_cast<char>(columns >> 8)};
    return b + Words(entries);
}

class TextRefTest : public TextSystemTest {
protected:
    void SetUp() override {
        TextSystemTest::SetUp();
        WriteSources(kSources);
    }
    // Runs `body`, expecting the text module's fatal report at `line`.
    template <typename F>
    void ExpectLine(int line, F&& body) {
        FatalExit e = ExpectFatal(body);
        EXPECT_EQ(e.location, "C:text\\textref.cpp");
        EXPECT_EQ(e.line, line);
    }
};

// --- Blocks, addresses and dynamic texts -------------------------------------------

TEST_F(TextRefTest, TextsOfFilesAndPages) {
    Start();
    EXPECT_EQ(Text(0x0101), "Bravo");
    EXPECT_EQ(Text(0x0A01), "the depot");
    EXPECT_EQ(Text(0x0103), "");
    TextRef d = Texts().StringText("made at run time");
    EXPECT_EQ(d, 0xC000);
    EXPECT_EQ(Text(d), "made at run time");
    Texts().FreeDynamic(d);
    EXPECT_EQ(Texts().GetString(d), nullptr);
    Texts().FreeDynamic(d);  // a second free does nothing
    Texts().FreeDynamic(0x0101);  // not dynamic: left alone
    EXPECT_EQ(Text(0x0101), "Bravo");
}

TEST_F(TextRefTest, RefsNoFileHoldsStopAtLine83) {
    Start();
    for (TextRef ref : {0x2F3D, 0x3000, 0xBFFF, 0xC600, 0xFFFF})
        ExpectLine(83, [&] { Texts().GetBlock(ref); });
    // Block 0x2F up to 0x3C is a file (here a missing one).
    FatalExit e = ExpectFatal([&] { Texts().GetBlock(0x2F3C); });
    EXPECT_EQ(e.line, -1);
    EXPECT_NE(e.message.find("File does not exist for reading(7130="), std::string::npos) << e.message;
}

TEST_F(TextRefTest, BlockOfKnowsOnlyResidentBlocks) {
    Start();
    EXPECT_EQ(Texts().BlockOf(0xC123), Texts().blocks[0xC1]);
    ExpectLine(1554, [&] { Texts().BlockOf(0x0100); });
}

TEST_F(TextRefTest, DynamicPageFullIsRefused) {
    Start();
    for (int i = 0; i < kPageSlots; ++i) EXPECT_EQ(Texts().StringText("x"), 0xC000 + i);
    ExpectLine(150, [&] { Texts().StringText("one too many"); });
}

// --- Snippets --------------------------------------------------------------------------

TEST_F(TextRefTest, PlaceholdersNotParameterOrderDecideTheOutput) {
    Start();
    EXPECT_EQ(Take(Texts().Snip2(0x0200, 0x0100, 0x0101)), "Bravo before Alpha");
    EXPECT_EQ(Take(Texts().Snip3(0x0400, 0x0100, 0x0101, 0x0102)), "CharlieBravoAlpha%4");
}

// The new text's length follows the placeholders as they stand: repeated,
// missing, unknown and long-form ones never cut the text or overrun it.
TEST_F(TextRefTest, FilledLengthCoversEveryPlaceholderForm) {
    Start();
    struct Case {
        TextRef t;
        std::vector<TextRef> params;
        const char* result;
    } cases[] = {
        {0x0201, {0x0102, 0x0100}, "Charlie and Charlie"},
        {0x0202, {0x0103, 0x0103}, "no placeholder"},
        {0x0203, {0x0100, 0x0101}, "50%Alpha of AlphaBravo%3"},
        {0x0300, {0x0102}, "[Charlie] [%1]"},  // FillSnip1 fills the first only
        {0x0301, {0x0103}, "x"},
        {0x0302, {0x0100}, "Alpha%"},
        {0x0600, {0x0100, 0x0101, 0x0102, 0x0A00}, "the bridge-Charlie-Bravo-Alpha %5 %0"},
        {0x0700, {0x0100, 0x0101, 0x0102, 0x0103, 0x0103, 0x0103, 0x0103, 0x0103, 0x0A01, 0x0A00, 0x0102},
         "Alpha the depot the bridge Charlie Alpha %0"},
        {0x0800,
         {0x0103, 0x0103, 0x0103, 0x0103, 0x0103, 0x0103, 0x0103, 0x0103, 0x0103, 0x0100, 0x0101,
          0x0102, 0x0A00, 0x0A01, 0x0100},
         "AlphaBravoCharliethe bridgethe depotAlpha Charlie"},
    };
    for (const Case& c : cases) {
        const TextRef* p = c.params.data();
        TextRef r = 0;
        switch (c.params.size()) {
        case 1: r = Texts().Snip1(c.t, p[0]); break;
        case 2: r = Texts().Snip2(c.t, p[0], p[1]); break;
        case 4: r = Texts().Snip4(c.t, p[0], p[1], p[2], p[3]); break;
        case 11: r = Texts().Snip11(c.t, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10]); break;
        case 15:
            r = Texts().Snip15(c.t, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
                               p[12], p[13], p[14]);
            break;
        }
        EXPECT_EQ(Take(r), c.result) << std::hex << c.t;
    }
    EXPECT_EQ(Used(kDynamicPage), 0);
}

TEST_F(TextRefTest, DynamicParametersAreFreedOnceUsed) {
    Start();
    TextRef a = Texts().StringText("first");
    TextRef b = Texts().NumberText(12, 0, 0);
    TextRef r = Texts().Snip2(0x0200, a, b);
    EXPECT_EQ(Used(kDynamicPage), 1);
    EXPECT_EQ(Take(r), "12 before first");
    // The same dynamic text twice is freed once.
    TextRef c = Texts().StringText("twice");
    EXPECT_EQ(Take(Texts().Snip2(0x0201, c, c)), "twice and twice");
    EXPECT_EQ(Used(kDynamicPage), 0);
}

TEST_F(TextRefTest, SnipChecksTheTemplateBlock) {
    WriteBlock(0x10, "\x01\x00");                                   // too short: no block
    WriteBlock(0x11, Hand(1, 2, 0, {0}, std::string("x\0", 2)));     // plain, parameter count 2
    Start();
    struct Case {
        int line;
        std::function<void()> body;
    } cases[] = {
        {394, [] { Texts().Snip0(0x1000); }},
        {396, [] { Texts().Snip0(0x0200); }},
        {398, [] { Texts().Snip0(0x1100); }},
        {407, [] { Texts().Snip1(0x1000, 0x0100); }},
        {409, [] { Texts().Snip1(0x0100, 0x0100); }},
        {411, [] { Texts().Snip1(0x0200, 0x0100); }},
        {411, [] { Texts().Snip3(0x0200, 0x0100, 0x0100, 0x0100); }},
        // Indexes beyond the block's highest: each routine's own line.
        {183, [] { Texts().Snip0(0x0105); }},
        {202, [] { Texts().Snip1(0x0303, 0x0100); }},
        {232, [] { Texts().Snip2(0x0205, 0x0100, 0x0100); }},
        {279, [] { Texts().Snip3(0x0401, 0x0100, 0x0100, 0x0100); }},
        {335, [] { Texts().Snip4(0x0601, 0x0100, 0x0100, 0x0100, 0x0100); }},
        {121, [] { Texts().GetString(0x0105); }},
        // A parameter without a text.
        {232, [] { Texts().Snip2(0x0200, 0xC0FF, 0x0100); }},
    };
    for (const Case& c : cases) ExpectLine(c.line, c.body);
}

// --- Lists and names -------------------------------------------------------------------

TEST_F(TextRefTest, ListEntries) {
    Start();
    EXPECT_EQ(Take(Texts().ListText(0x1D00, 2)), "Charlie");
    EXPECT_EQ(Take(Texts().VariableText(0x1D01, 2)), "Alpha");
    EXPECT_EQ(Texts().ListRef(0x1D01, 0), 0x0102);
    EXPECT_EQ(Texts().ListRef(0x1D01, 1), kNoText);
}

TEST_F(TextRefTest, ListFatalLines) {
    WriteBlock(0x10, HandList(3, 2, {1, 2, 3}));  // shorter than 4 rows of 2: no block
    Start();
    struct Case {
        int line;
        std::function<void()> body;
    } cases[] = {
        {574, [] { Texts().ListRef(0x1D00, 3); }},
        {574, [] { Texts().ListText(0x1D00, -1); }},
        {577, [] { Texts().ListRef(0x1D02, 0); }},
        {608, [] { Texts().ListText(0x1000, 0); }},
        {610, [] { Texts().ListText(0x0100, 0); }},
        {597, [] { Texts().VariableText(0x1000, 0); }},
        {599, [] { Texts().VariableText(0x0100, 0); }},
        {620, [] { Texts().ListRef(0x1000, 0); }},
        {622, [] { Texts().ListRef(0x0100, 0); }},
    };
    for (const Case& c : cases) ExpectLine(c.line, c.body);
}

TEST_F(TextRefTest, UidNamesAndTheNumberFallback) {
    Start();
    EXPECT_EQ(Texts().UidRef(0x0010), 0x0A00);
    EXPECT_EQ(Take(Texts().UidText(0x0123)), "the depot");
    EXPECT_EQ(Take(Texts().UidText(0x0FFF)), "the bridge");
    // No top entry, no middle entry, no name in the row.
    for (uint16_t uid : {0x0500, 0x0133, 0x0011})
        EXPECT_EQ(Texts().UidRef(uid), 0) << std::hex << uid;
    EXPECT_EQ(Take(Texts().UidText(0x0abc)), "(UID0abc)");
    EXPECT_EQ(Take(Texts().UidText(0x0011)), "(UID0011)");
    EXPECT_EQ(Take(Texts().UidNumberText(0xBEEF)), "(UIDbeef)");
}

// The two-level table is outside data: every position is checked.
TEST_F(TextRefTest, HostileUidListsStopCleanly) {
    struct Case {
        std::string bytes;
        uint16_t uid;
        int line;
    } cases[] = {
        {"\x03\x00", 0x0010, 698},                                             // too short
        {Hand(1, 0, 0, {0}, std::string("x\0", 2)), 0x0010, 700},              // not a list
        {HandList(0, 2, {0x0000, 0x0000}), 0x0300, 700},                       // top position beyond
        {HandList(0, 4, {0x00FF, 0xFFFF, 0xFFFF, 0xFFFF}), 0x0010, 700},       // middle row beyond
        {HandList(0, 4, {0x0000, 0x0000, 0xFFFF, 0xFFFF}), 0x00F0, 700},       // middle position beyond
        {HandList(1, 4, {0x0001, 0xFFFF, 0xFFFF, 0xFFFF, 0x0007, 0, 0, 0}), 0x0003, 700},  // name row beyond
    };
    for (const Case& c : cases) {
        Restart();
        WriteBlock(kUidNameBlock, c.bytes);
        ASSERT_TRUE(g_FileManager.Init());
        InitTextModule();
        ExpectLine(c.line, [&] { Texts().UidText(c.uid); });
        DoneTextModule();
    }
}

// --- Numbers ---------------------------------------------------------------------------

TEST_F(TextRefTest, NumberTextStyles) {
    Start();
    struct Case {
        int32_t value;
        int width;
        int style;
        int16_t locale;
        const char* text;
    } cases[] = {
        {7, 3, 2, 0, "007"},         {7, 3, 1, 0, "  7"},          {7, 3, 0, 0, "  7"},
        {-12, 0, 4, 0, "-12"},       {12, 5, 4, 0, "+12"},         {0, 0, 4, 0, "+0"},
        {INT32_MIN, 0, 4, 0, "-2147483648"},                       {1234567890, 3, 0, 0, "1234567890"},
        {12, 0, 3, 0, "12th"},       {21, 0, 3, 0, "21st"},        {111, 0, 3, 0, "111th"},
        {1, 0, 3, 0, "1st"},         {2, 0, 3, 0, "2nd"},          {3, 0, 3, 0, "3rd"},
        {13, 0, 3, 0, "13th"},       {22, 0, 3, 0, "22nd"},        {103, 0, 3, 0, "103rd"},
        {0, 0, 3, 0, "0th"},         {4, 2, 3, 0, " 4th"},         {1, 2, 3, 0, " 1st"},
        {12, 0, 3, 10000, "12."},    {21, 0, 3, 10000, "21."},     {2, 2, 3, 3048, " 2nd"},
        {5, 4, 8, 0, "   5"},        {5, -3, 2, 0, "5"},
    };
    for (const Case& c : cases) {
        g_Settings.firstUnitDivisor = c.locale;
        EXPECT_EQ(Take(Texts().NumberText(c.value, c.width, c.style)), c.text)
            << c.value << " " << c.width << " " << c.style;
    }
}

// A signed figure on any screen: a minus sign and the magnitude, the sign
// counting toward the width; never a fatal report.
TEST_F(TextRefTest, NegativeNumbersInEveryStyle) {
    Start();
    struct Case {
        int32_t value;
        int width;
        int style;
        const char* text;
    } cases[] = {
        {-5, 3, 0, " -5"},   {-5, 3, 1, " -5"},  {-5, 3, 2, "-05"},   {-5, 0, 2, "-5"},
        {-123, 2, 0, "-123"}, {-1, 0, 3, "-1st"}, {-12, 4, 3, " -12th"}, {-7, 2, 8, "-7"},
        {INT32_MIN, 0, 0, "-2147483648"},        {INT32_MIN, 12, 2, "-02147483648"},
    };
    g_Settings.firstUnitDivisor = 0;
    for (const Case& c : cases)
        EXPECT_EQ(Take(Texts().NumberText(c.value, c.width, c.style)), c.text)
            << c.value << " " << c.width << " " << c.style;
}

// --- Permanent texts --------------------------------------------------------------------

TEST_F(TextRefTest, PermanentPagesAreTakenFreedAndCopied) {
    Start();
    uint16_t screenA = 0;
    uint16_t screenB = 0;
    TextRef a = Texts().MakePermanent(&screenA, 0x0100);
    EXPECT_EQ(screenA, 0xC200);  // 0xC1 is the manager's own
    EXPECT_EQ(a, 0xC200);
    TextRef d = Texts().StringText("dynamic");
    TextRef b = Texts().MakePermanent(&screenA, d);
    EXPECT_EQ(b, 0xC201);
    EXPECT_EQ(Texts().GetString(d), nullptr);  // the dynamic source is freed
    EXPECT_EQ(Text(b), "dynamic");
    EXPECT_EQ(Texts().MakePermanent(&screenB, 0x0101), 0xC300);
    Texts().FreePermanent(a);
    EXPECT_EQ(Texts().MakePermanent(&screenA, 0x0102), 0xC200);  // the freed slot again
    Texts().FreePermPage(&screenA);
    EXPECT_EQ(screenA, 0);
    EXPECT_EQ(Used(0xC2), 0);
    EXPECT_EQ(Texts().MakePermanent(&screenA, 0x0102), 0xC200);  // the page is free again
    EXPECT_EQ(Text(0xC300), "Bravo");
}

TEST_F(TextRefTest, PermanentFatalLines) {
    Start();
    uint16_t owners[4] = {};
    for (uint16_t& o : owners) Texts().MakePermanent(&o, 0x0100);
    uint16_t fifth = 0;
    ExpectLine(1414, [&] { Texts().MakePermanent(&fifth, 0x0100); });
    uint16_t dynamicOwner = 0xC000;
    uint16_t tableOwner = 0xD000;
    uint16_t nothing = 0x4100;
    ExpectLine(1426, [&] { Texts().MakePermanent(&dynamicOwner, 0x0100); });
    ExpectLine(1426, [&] { Texts().MakePermanent(&tableOwner, 0x0100); });
    ExpectLine(1426, [&] { Texts().MakePermanent(&nothing, 0x0100); });
    ExpectLine(1426, [&] { Texts().MakePermanent(&owners[0], 0xC0FE); });  // a source without text
    for (int i = 1; i < kPageSlots; ++i) Texts().MakePermanent(&owners[0], 0x0101);
    ExpectLine(1426, [&] { Texts().MakePermanent(&owners[0], 0x0101); });  // the page is full
    TextRef d = Texts().StringText("x");
    ExpectLine(1501, [&] { Texts().FreePermanent(d); });
    ExpectLine(1501, [&] { Texts().FreePermanent(0xD000); });
    ExpectLine(1501, [&] { Texts().FreePermanent(0x0100); });
    ExpectLine(1504, [&] { Texts().FreePermanent(0xC3FF); });
}

// --- Sequences and equates ------------------------------------------------------------------

// Equate tables of the tests' own: constants, variables of this test and
// fields of a record.
struct TestTables {
    uint16_t hits = 42;
    uint8_t record[160] = {};
    uint32_t word = 0xFFFFFFFF;
    uint16_t last = 0xBEEF;   // the last bytes of an object: a field here reads no further
    EquateTable<4> constants = {kConstantTable, 0, 4, 0,
                                {{{.number = 7}, 0, 31, kStyleZeroFill, 3},
                                 {{.number = 1234}, 0, 31, 8, 1},
                                 {{.number = 99}, 0, 31, kStylePointer, 0},
                                 {{.number = -5}, 0, 31, kStyleSigned, 0}}};
    EquateTable<3> addresses = {kAddressTable, 0, 3, 0,
                                {{{.address = nullptr}, kKindPosition, kAccessValue16, kStyleBlank, 0},
                                 {{.address = nullptr}, kKindPosition, kAccessValue16, kStyleOrdinal, 0},
                                 {{.address = nullptr}, kKindPosition, kAccessAddress, kStyleBlank, 0}}};
    EquateTable<2> offsets = {kOffsetTable, 0, 2, 0,
                              {{{.number = 4}, 0, 31, kStyleUidName, 1},
                               {{.number = 26}, 4, 3, kStyleZeroFill, 4}}};

    TestTables() {
        Point();
        record[4] = 0x23;   // UID 0x0123
        record[5] = 0x01;
        record[26] = 0x5A;  // bits 4-7: 5
    }
    // The address equates name this object's own variables.
    void Point() {
        addresses.entries[0].address = reinterpret_cast<uint8_t*>(&hits);
        addresses.entries[1].address = reinterpret_cast<uint8_t*>(&hits);
        addresses.entries[2].address = record;
    }
    void Install() {
        g_TextManager->blocks[kConstantEquates] = reinterpret_cast<uint8_t*>(&constants);
        g_TextManager->blocks[kAddressEquates] = reinterpret_cast<uint8_t*>(&addresses);
        g_TextManager->blocks[kOffsetEquates] = reinterpret_cast<uint8_t*>(&offsets);
    }
};

class SequenceTest : public TextRefTest {
protected:
    void Start() {
        TextRefTest::Start();
        tables.Install();
    }
    TestTables tables;
};

TEST_F(SequenceTest, BuiltTexts) {
    Start();
    struct Case {
        TextRef ref;
        const char* text;
    } cases[] = {
        {0x0101, "Bravo"},                            // a plain text is copied
        {0x2000, "Alpha"},                            // a plain sequence
        {0x2001, "Sortie 007: 42 hits"},              // a template, a constant and an address equate
        {0x2003, "[Bravo before Alpha] [%1]"},        // templates within templates
        {0x2004, "zero %1"},                          // a template without parameters is copied
        {0x2005, "1234"},                             // a list element is passed over
        {0x200A, "[42nd] [%1]"},
        {0x200B, "the depot"},                        // a pointer and an offset: a UID's name
    };
    for (const Case& c : cases) EXPECT_EQ(Take(Texts().BuildText(c.ref)), c.text) << std::hex << c.ref;
    tables.record[4] = 0x11;  // a UID without a name
    tables.record[5] = 0x00;
    EXPECT_EQ(Take(Texts().BuildText(0x200B)), "(UID0011)");
    EXPECT_EQ(Used(kDynamicPage), 0);
}

TEST_F(SequenceTest, GetValReadsFieldsAndPointerChains) {
    Start();
    EquateEntry* a = tables.addresses.entries;
    // A pointer result takes offset equates until a value results.
    const TextRef chain[] = {0xD102, 0xD201, 0xFFFF};
    const TextRef* cursor = chain;
    GetRetVal v = Texts().GetVal(cursor);
    EXPECT_EQ(cursor, chain + 2);
    EXPECT_EQ(v.value, 5);
    EXPECT_EQ(v.style, kStyleZeroFill);
    EXPECT_EQ(v.minWidth, 4);
    // A bit field 32 bits wide is the whole word.
    a[0] = {{.address = reinterpret_cast<uint8_t*>(&tables.word)}, 0, 31, kStyleBlank, 0};
    const TextRef one[] = {0xD100, kNoText};
    cursor = one;
    EXPECT_EQ(Texts().GetVal(cursor).value, -1);
    // A field at the end of a variable reads only its own bytes.
    a[0] = {{.address = reinterpret_cast<uint8_t*>(&tables.last)}, 8, 7, kStyleBlank, 0};
    cursor = one;
    EXPECT_EQ(Texts().GetVal(cursor).value, 0xBE);
    a[0] = {{.address = reinterpret_cast<uint8_t*>(&tables.last)}, kKindPosition, kAccessWord16, 0, 0};
    cursor = one;
    EXPECT_EQ(Texts().GetVal(cursor).value, 0xBEEF);
    a[0] = {{.address = reinterpret_cast<uint8_t*>(&tables.word)}, kKindPosition, kAccessWord32, 0, 0};
    cursor = one;
    EXPECT_EQ(Texts().GetVal(cursor).value, -1);
}

TEST_F(SequenceTest, InterpreterFatalLines) {
    WriteBlock(0x21, Hand(5, 0, 0, {0}, Words({0x0100, 0x0101}), 519));        // no terminator
    WriteBlock(0x22, Hand(5, 0, 1, {0, 0xFFF0}, Words({0x0100, 0xFFFF}), 519)); // sequence 1 outside
    WriteBlock(0x23, Hand(5, 0, 0, {0}, Words(std::vector<uint16_t>(300, 0x0100)) + Words({0xFFFF}), 519));
    WriteBlock(0x24, Hand(2, 16, 0, {0}, std::string("%1\0", 3)));           // 16 parameters
    WriteBlock(0x25, Hand(5, 0, 0, {0}, Words({0x2400, 0xD001, 0xFFFF}), 519));
    Start();
    // A template of more than 15 parameters is passed over like a list element.
    EXPECT_EQ(Take(Texts().BuildText(0x2500)), "1234");
    struct Case {
        int line;
        TextRef ref;
    } cases[] = {
        {2264, 0x2002},  // two elements where one is converted
        {2264, 0x2100},
        {2264, 0x2201},
        {2264, 0x2300},  // longer than the copy's room
        {121, 0x2101},   // beyond the highest index
        {2356, 0x2006},  // a page text
        {2356, 0x2007},  // a sequence within a sequence
        {2356, 0x0200},  // BuildText of a template
        {2707, 0x2008},  // an offset equate first
        {2172, 0x2009},  // a constant shown as a pointer
        {83, 0x200C},    // the template's second parameter is the terminator
        {1729, 0x200D},  // a list element followed by no equate
    };
    for (const Case& c : cases) ExpectLine(c.line, [&] { Texts().BuildText(c.ref); });
}

TEST_F(SequenceTest, GetValFatalLines) {
    Start();
    EquateEntry* a = tables.addresses.entries;
    EquateEntry* o = tables.offsets.entries;
    struct Case {
        int line;
        std::vector<TextRef> refs;
        std::function<void()> change;
    } cases[] = {
        {1729, {0x0100}, [] {}},
        {1729, {0xD204}, [] {}},
        {1729, {0xD102, 0xD100}, [] {}},            // a pointer without its offset equate
        {1729, {0xD102, 0xD202}, [] {}},            // an offset beyond the table
        {1758, {0xD004}, [] {}},                    // beyond the constants
        {1758, {0xD103}, [] {}},
        {1758, {0xD200}, [] {}},                    // an offset equate first
        {1758, {0xD203}, [] {}},
        {1787, {0xD100}, [&] { a[0].address = nullptr; }},
        {1833, {0xD100}, [&] { a[0].widthOrKind = 6; }},
        {1865, {0xD100}, [&] { a[0].position = 20; a[0].widthOrKind = 20; }},
        {1892, {0xD102, 0xD200}, [&] { a[2].address = nullptr; }},
        {1892, {0xD100, 0xD200}, [&] { a[0].style = kStylePointer; }},  // a value shown as a pointer
        {1918, {0xD102, 0xD200}, [&] { o[0].position = 31; o[0].widthOrKind = 0x40; }},
        {1940, {0xD102, 0xD200}, [&] { o[0].position = 30; o[0].widthOrKind = 2; }},
        {1554, {0xD000}, [] { g_TextManager->blocks[kOffsetEquates] = nullptr; }},
        {1573, {0xD000}, [&] { tables.constants.type = kAddressTable; }},
        {1598, {0xD000}, [&] { tables.addresses.type = kConstantTable; }},
        {1623, {0xD000}, [&] { tables.offsets.type = kPageType; }},
    };
    for (const Case& c : cases) {
        tables = TestTables();
        tables.Point();
        InitTextModule();
        tables.Install();
        c.change();
        std::vector<TextRef> refs = c.refs;
        refs.push_back(kNoText);
        const TextRef* cursor = refs.data();
        ExpectLine(c.line, [&] { Texts().GetVal(cursor); });
    }
}

// --- Hostile block files ---------------------------------------------------------------------

// A block file of `size` bytes that claims to be a text page, with a host
// address where the page's first text pointer would lie.
std::string PageLike(size_t size) {
    std::string b(size, '\0');
    b[0] = 4;
    const char* here = "planted";
    std::memcpy(&b[8], &here, sizeof here);
    return b;
}

// Every read of a block file is bounded by its size: a corrupt file ends in
// the text module's fatal report.
TEST_F(TextRefTest, HostileBlockFilesStopCleanly) {
    struct Case {
        int block;
        std::string bytes;
        int line;
        std::function<void(TextRef)> use;
    } cases[] = {
        {0x10, "", 394, [](TextRef r) { Texts().Snip0(r); }},
        {0x11, std::string(516, '\x01'), 394, [](TextRef r) { Texts().Snip0(r); }},
        {0x12, Hand(1, 0, 0, {2000}, std::string("abc\0", 4)), 183, [](TextRef r) { Texts().Snip0(r); }},
        {0x13, Hand(1, 0, 0, {0}, "no end"), 183, [](TextRef r) { Texts().Snip0(r); }},
        {0x14, Hand(1, 0, 0, {0}, "no end"), 121, [](TextRef r) { Texts().GetString(r); }},
        {0x15, Hand(2, 1, 0, {0}, "%1 no end"), 202, [](TextRef r) { Texts().Snip1(r, 0x0100); }},
        {0x16, Hand(2, 1, 0, {0}, std::string("%1\0", 3)), 121, [](TextRef r) { Texts().Snip1(r, 0x1300); }},
        {0x17, HandList(255, 255, {0x0100}), 608, [](TextRef r) { Texts().ListText(r, 0); }},
        {0x18, Hand(5, 0, 0, {0}, "", 517), 2264, [](TextRef r) { Texts().BuildText(r); }},
        {0x19, Hand(5, 0, 0, {0}, Words({0x0100}) + "\xFF", 519), 2264, [](TextRef r) { Texts().BuildText(r); }},
        {0x1A, Hand(7, 0, 0, {0}, ""), 121, [](TextRef r) { Texts().GetString(r); }},
        {0x1B, Hand(7, 0, 0, {0}, ""), 2356, [](TextRef r) { Texts().BuildText(r); }},
        // A page's type byte in a file: its bytes must not pass for text addresses.
        {0x1C, PageLike(200), 121, [](TextRef r) { Texts().GetString(r); }},
        {0x1D, std::string("\x04\0\0", 3), 121, [](TextRef r) { Texts().GetString(r); }},
        // An equate table's type byte in a file, reached from a sequence.
        {0x1E, Hand(9, 0, 3, {0}, ""), 2356, [](TextRef r) { Texts().BuildText(r); }},
        {0x1F, Hand(5, 0, 0, {0}, Words({0x1E00, kNoText}), 519), 2356,
         [](TextRef r) { Texts().BuildText(r); }},
    };
    for (const Case& c : cases) WriteBlock(c.block, c.bytes);
    Start();
    for (const Case& c : cases) {
        FatalExit e = ExpectFatal([&] { c.use(static_cast<TextRef>(c.block << 8)); });
        EXPECT_EQ(e.line, c.line) << std::hex << c.block;
    }
}

// --- The game's equate tables and the fixture set -----------------------------------------

TEST_F(TextRefTest, TheGamesEquateTables) {
    Start();
    struct Table {
        uint8_t block;
        uint8_t type;
        uint8_t count;
    } tables[] = {{0xD0, kConstantTable, 3}, {0xD1, kAddressTable, 8}, {0xD2, kOffsetTable, 3}};
    for (const Table& t : tables) {
        const uint8_t* b = Texts().blocks[t.block];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b[0], t.type);
        EXPECT_EQ(b[1], 0);
        EXPECT_EQ(b[2], t.count);
    }
    const auto* offsets = reinterpret_cast<const EquateEntry*>(Texts().blocks[0xD2] + kEquateEntriesAt);
    EXPECT_EQ(offsets[0].number, 4);
    EXPECT_EQ(offsets[1].number, 26);
    EXPECT_EQ(offsets[2].number, 147);
    struct Constant {
        TextRef ref;
        const char* text;
    } constants[] = {{0xD000, "1234"}, {0xD001, "  0"}, {0xD002, "  1"}};
    for (const Constant& c : constants) {
        const TextRef seq[] = {c.ref, kNoText};
        const TextRef* cursor = seq;
        EXPECT_EQ(Take(Texts().RunSequence(cursor)), c.text);
    }
}

TEST_F(TextRefTest, FixtureSetTextsNameTheirNumbers) {
    // Over the sources above, the fixture set's own texts.
    WriteFixtureSet();
    Start();
    EXPECT_EQ(Text(0x0100), "[0100] Yes");
    EXPECT_EQ(Take(Texts().ListText(0x1D05, 2)), "[2A0D] Target size: High");
    EXPECT_EQ(Take(Texts().UidText(0x0123)), "[2D02] the railway station of Ormes");
    EXPECT_EQ(Take(Texts().BuildText(0x2701)), "[2B00]   1 of 1234");
}

}  // namespace
