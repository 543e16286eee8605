// Reading battlefield files: the header, lists, values and their prefixes,
// literals, passing over, times, Random, Linear and Select, and files that
// are malformed, cut short or damaged.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "support/bfields.h"

namespace {

using testbf::Bytes;
using testbf::Cursor;
using testbf::File;

// Derives from testbf::BattlefieldTest and adds two helpers, so each case compares only a returned
// value or a report line.
class BfReadTest : public testbf::BattlefieldTest {
protected:
    // Evaluates the bytes and checks that all of them were taken.
    int32_t Eval(const Bytes& b, uint8_t selector = kNoSelector) {
        // The cursor spans exactly the given bytes, so the check below fails if Evaluate stops
        // short of a value's last byte.
        BfCursor at = Cursor(b);
        int32_t v = g_BattleField.Evaluate(at, selector);
        EXPECT_EQ(at.at, at.end) << "bytes left over";
        return v;
    }
    // Checks the location before returning the line, so a fatal report from another place fails
    // even when its line number happens to match.
    static int Line(const FatalExit& e) {
        EXPECT_EQ(e.location, kPersonsLocation);
        return e.line;
    }
};

// The code byte comes first, then v low byte first; Word32(8, 0x7FFFFFFF) gives {8, 0xFF, 0xFF,
// 0xFF, 0x7F}, the same bytes the Times and Linear cases spell out by hand.
Bytes Word32(uint8_t code, uint32_t v) {
    return {code, static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// File({77, 0}) is the header followed by an empty list; its byte 26 is the one after the zero, so
// cuts to 10, 26 and 27 bytes end inside the text, before BFSAVE and after it.
TEST_F(BfReadTest, HeaderAndStartSymbol) {
    Bytes good = File({77, 0});
    Bytes otherDate = good;
    otherDate[16] = '1';  // "Jan 19 1997"
    Bytes noBfsave = good;
    noBfsave[26] = 21;
    struct Case {
        const char* what;
        Bytes file;
        int line;  // 0: reads cleanly
    } cases[] = {
        {"the program's own header", good, 0},
        {"another build date", otherDate, bfline::kBadHeader},
        {"byte after the zero not BFSAVE", noBfsave, bfline::kNoBfsave},
        {"nothing at all", {}, bfline::kFileEnds},
        {"ends inside the header text", Bytes(good.begin(), good.begin() + 10), bfline::kFileEnds},
        {"ends after the zero", Bytes(good.begin(), good.begin() + 26), bfline::kFileEnds},
        {"ends after BFSAVE", Bytes(good.begin(), good.begin() + 27), bfline::kFileEnds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A clean case calls Read directly, so any FatalExit it throws fails the test.
        if (c.line == 0) {
            Read(c.file);
            continue;
        }
        EXPECT_EQ(Line(ExpectFatal([&] { Read(c.file); })), c.line);
    }
}

// Code 64 is SetVal over a list of two: a literal index and a value, so {64, 77, 2, 9, 50, 9, 7}
// sets global 50 to 7. 77 n opens a counted list of n items.
TEST_F(BfReadTest, TopLevelListsBareCountedAndEmpty) {
    // A SetVal standing alone, without 77.
    Read(File({64, 77, 2, 9, 50, 9, 7}));
    EXPECT_EQ(GetGlobal(50), 7);
    // 77 0: nothing at all.
    Read(File({77, 0}));
    EXPECT_EQ(GetGlobal(50), 7);
    // Two SetVals; the second reads what the first set.
    Read(File({77, 2, 64, 77, 2, 9, 50, 9, 9, 64, 77, 2, 9, 51, 19, 9, 50}));
    EXPECT_EQ(GetGlobal(50), 9);
    EXPECT_EQ(GetGlobal(51), 9);
}

// Codes 9 and 10 read one and two unsigned bytes, 14 and 15 their negations, 8 and 11 four bytes,
// 13 and 16 four bytes negated, and 19 a global. Prefix 63 is passed over, so {63, 10, 5, 1} reads
// 0x0105 = 261. 30 and 31 before 9 1 also give 1.
TEST_F(BfReadTest, ValueCodesAndPrefixes) {
    // Code 19 cases read this global.
    SetGlobal(60, -1234);
    struct Case {
        Bytes bytes;
        int32_t value;
    } cases[] = {
        {{63, 10, 5, 1}, 261},  // 63 is a prefix
        {{10, 0xFF, 0xFF}, 65535},
        {{15, 0xFF, 0xFF}, -65535},
        {{9, 200}, 200},
        {{14, 200}, -200},
        {{30, 31, 9, 1}, 1},
        {Word32(8, 0x7FFFFFFF), INT32_MAX},
        {Word32(11, 0xFFFFFFFE), -2},
        {Word32(13, 5), -5},
        {Word32(16, 0x80000000u), INT32_MIN},  // the negation wraps
        {Word32(13, 0x80000000u), INT32_MIN},
        {{19, 9, 60}, -1234},
        {{19, 63, 10, 60, 0}, -1234},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.bytes), c.value) << testing::PrintToString(c.bytes);
}

// ReadLiteral takes only the unsigned codes 9, 10 and 8, optionally after prefix 63. Negated
// codes, Random, Linear, Select and lists give kBadLiteral, and values as large as 121 give
// kLiteralRange.
TEST_F(BfReadTest, LiteralsOnlyIndexTheGlobals) {
    struct Case {
        Bytes bytes;
        int line;  // 0: the literal 5
    } cases[] = {
        {{9, 5}, 0},
        {{63, 10, 5, 0}, 0},
        {Word32(8, 5), 0},
        {Word32(13, 5), bfline::kBadLiteral},  // 1391
        {{14, 5}, bfline::kBadLiteral},
        {{15, 5, 0}, bfline::kBadLiteral},
        {{65, 9, 5}, bfline::kBadLiteral},
        {{66, 9, 5}, bfline::kBadLiteral},
        {{67, 9, 5}, bfline::kBadLiteral},
        {{77, 1, 9, 5}, bfline::kBadLiteral},
        {{9, 121}, bfline::kLiteralRange},
        {Word32(8, 0xFFFFFFFF), bfline::kLiteralRange},
        {{10, 0xFF, 0xFF}, bfline::kLiteralRange},
        {{63}, bfline::kFileEnds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        BfCursor at = Cursor(c.bytes);
        if (c.line == 0)
            EXPECT_EQ(g_BattleField.ReadLiteral(at), 5);
        else
            EXPECT_EQ(Line(ExpectFatal([&] { g_BattleField.ReadLiteral(at); })), c.line);
    }
    // Value code 19 with a literal beyond the globals touches no global.
    EXPECT_EQ(Line(ExpectFatal([&] { Eval({19, 9, 200}); })), bfline::kLiteralRange);
    // A counted list where a single value is expected is reported as kListAsValue.
    EXPECT_EQ(Line(ExpectFatal([&] { Eval({77, 1, 9, 1}); })), bfline::kListAsValue);
}

// taken counts the bytes SkipValue consumes. In the first case Linear 66 takes 1, the list header
// 2, 9 5 takes 2 and 10 0 1 takes 3, so 8 bytes are taken and the trailing 99 is left.
TEST_F(BfReadTest, PassingOver) {
    struct Case {
        Bytes bytes;
        size_t taken;  // 0: fatal `line`
        int line;
    } cases[] = {
        {{66, 77, 2, 9, 5, 10, 0, 1, 99}, 8, 0},
        {{77, 0, 9}, 2, 0},
        {{63, 29, 8, 1, 2, 3, 4}, 7, 0},
        {{16, 1, 2, 3, 4}, 5, 0},
        {{14, 1}, 2, 0},
        {{15, 1, 2}, 3, 0},
        {{67, 77, 3, 9, 1, 65, 77, 2, 9, 1, 9, 2, 9, 3}, 14, 0},
        {{77, 2, 77, 2, 9, 1, 9, 2, 9, 3}, 10, 0},
        {{255}, 0, bfline::kSkip255},
        {{63, 63}, 0, bfline::kFileEnds},
        {{10, 1}, 0, bfline::kFileEnds},
        {{77, 3, 9, 1}, 0, bfline::kFileEnds},
    };
    // A real value always takes at least one byte, so taken 0 can mark the fatal cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        BfCursor at = Cursor(c.bytes);
        if (c.taken != 0) {
            g_BattleField.SkipValue(at);
            EXPECT_EQ(static_cast<size_t>(at.at - c.bytes.data()), c.taken);
        } else {
            EXPECT_EQ(Line(ExpectFatal([&] { g_BattleField.SkipValue(at); })), c.line);
        }
    }
    // A list nested thousands deep is passed over without a deep stack.
    Bytes deep;
    for (int i = 0; i < 5000; ++i) deep.insert(deep.end(), {77, 1});
    deep.insert(deep.end(), {9, 1});
    BfCursor at = Cursor(deep);
    g_BattleField.SkipValue(at);
    EXPECT_EQ(at.at, at.end);
}

// Code 71 counts hours as 360000 hundredths, 72 minutes as 6000 and 73 seconds as 100. A list sums
// its entries, so 1 h + 30 min + 5 s = 540500.
TEST_F(BfReadTest, Times) {
    struct Case {
        Bytes bytes;
        int32_t hundredths;
    } cases[] = {
        {{71, 9, 1}, 360000},
        {{72, 9, 2}, 12000},
        {{73, 9, 10}, 1000},
        {{77, 3, 71, 9, 1, 72, 9, 30, 73, 9, 5}, 360000 + 180000 + 500},
        {{77, 2, 99, 73, 9, 5}, 500},  // another symbol takes no operand
        {{77, 0}, 0},
        {{71, 8, 0xFF, 0xFF, 0xFF, 0x7F}, static_cast<int32_t>(0x7FFFFFFFu * 360000u)},  // wraps
    };
    for (const Case& c : cases) {
        BfCursor at = Cursor(c.bytes);
        EXPECT_EQ(g_BattleField.ReadTime(at), c.hundredths) << testing::PrintToString(c.bytes);
        EXPECT_EQ(at.at, at.end);
    }
    // The list promises two entries but holds one, so reading runs off the end.
    const Bytes cutBytes = {77, 2, 71, 9, 1};
    BfCursor cut = Cursor(cutBytes);
    EXPECT_EQ(Line(ExpectFatal([&] { g_BattleField.ReadTime(cut); })), bfline::kFileEnds);
}

// The table is restored before the draw and again before Eval, so Eval sees the same first number
// r. One value n scales as (r * n) >> 16.
TEST_F(BfReadTest, RandomScalesTheRange) {
    // The exact formula against the generator's next number.
    g_Maths.RestoreRandomTable();
    int32_t r = g_Maths.Random();
    g_Maths.RestoreRandomTable();
    EXPECT_EQ(Eval({65, 9, 100}), (r * 100) >> 16);
    g_Maths.RestoreRandomTable();
    // Three values are low, range and step: 1000 + 10 * ((r * 256) >> 16), so the results run from
    // 1000 to 1000 + 10 * 255 = 3550.
    EXPECT_EQ(Eval({65, 77, 3, 10, 0xE8, 0x03, 10, 0, 1, 9, 10}), 1000 + 10 * ((r * 256) >> 16));

    struct Case {
        Bytes bytes;
        int32_t low, high, step;
    } cases[] = {
        {{65, 9, 100}, 0, 99, 1},
        {{65, 14, 100}, -100, 0, 1},
        {{65, 77, 3, 10, 0xE8, 0x03, 10, 0, 1, 9, 10}, 1000, 3550, 10},
        {{65, 77, 2, 9, 50, 9, 10}, 50, 59, 1},
        // The range's low 16 bits, signed: 0x18000 ranges like -32768.
        {{65, 8, 0x00, 0x80, 0x01, 0x00}, -32768, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // 4000 draws per case must stay within bounds and on the step grid. near allows two steps
        // or 1% of the span, so 1000..3550 by 10 allows max(20, 25) = 25.
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int i = 0; i < 4000; ++i) {
            int32_t v = Eval(c.bytes);
            EXPECT_GE(v, c.low);
            EXPECT_LE(v, c.high);
            EXPECT_EQ((v - c.low) % c.step, 0);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        int32_t near = std::max(2 * c.step, (c.high - c.low) / 100);  // the draws reach both ends
        EXPECT_LE(lo, c.low + near);
        EXPECT_GE(hi, c.high - near);
    }
    // The factor's product wraps as a 32-bit number.
    g_Maths.RestoreRandomTable();
    Bytes big = {65, 77, 3, 9, 0, 9, 100};
    Bytes factor = Word32(8, 0x7FFFFFFF);
    big.insert(big.end(), factor.begin(), factor.end());
    int32_t scaled = (r * 100) >> 16;
    EXPECT_EQ(Eval(big), static_cast<int32_t>(0x7FFFFFFFu * static_cast<uint32_t>(scaled)));
}

// Three values a, b, c give a + b * c, so 5 + 3 * 4 = 17. Two give a + b, and one gives itself.
TEST_F(BfReadTest, Linear) {
    struct Case {
        Bytes bytes;
        int32_t value;
    } cases[] = {
        {{66, 77, 3, 9, 5, 9, 3, 9, 4}, 17},
        {{66, 77, 2, 9, 5, 9, 3}, 8},
        {{66, 9, 5}, 5},
        {{66, 77, 2, 8, 0xFF, 0xFF, 0xFF, 0x7F, 9, 1}, INT32_MIN},                  // the sum wraps
        {{66, 77, 3, 9, 0, 8, 0xFF, 0xFF, 0xFF, 0x7F, 9, 2}, -2},                   // so does the product
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.bytes), c.value) << testing::PrintToString(c.bytes);
    // The first value is read outside the member, the others inside it.
    Bytes member = {66, 77, 2, 67, 77, 3, 9, 1, 9, 2, 9, 3, 67, 77, 2, 9, 10, 9, 20};
    EXPECT_EQ(Eval(member, 1), 3 + 20);  // the first Select is chosen by its own first value
    // Random and Linear accept one to three values; lists of zero or four give kValueCount.
    for (Bytes counts : {Bytes{65, 77, 0}, Bytes{65, 77, 4, 9, 1, 9, 1, 9, 1, 9, 1}, Bytes{66, 77, 0},
                         Bytes{66, 77, 4, 9, 1, 9, 1, 9, 1, 9, 1}})
        EXPECT_EQ(Line(ExpectFatal([&] { Eval(counts); })), bfline::kValueCount) << testing::PrintToString(counts);
}

// Under a selector, an index past the end takes the last alternative. Selector 0x21 picks the
// inner Select at this level, and its higher bits then pick 50 inside it, while 0x01 leaves 40.
TEST_F(BfReadTest, Select) {
    const Bytes three = {67, 77, 3, 9, 10, 9, 20, 9, 30};
    struct Case {
        Bytes bytes;
        uint8_t selector;
        int32_t value;
    } cases[] = {
        {three, 0, 10},
        {three, 1, 20},
        {three, 7, 30},   // past the end: the last one
        {three, 31, 30},
        {{67, 77, 3, 9, 10, 67, 77, 2, 9, 40, 9, 50, 9, 30}, 0x21, 50},  // the top bits go on inside
        {{67, 77, 3, 9, 10, 67, 77, 2, 9, 40, 9, 50, 9, 30}, 0x01, 40},
        {{67, 77, 4, 9, 2, 9, 10, 9, 20, 9, 30}, kNoSelector, 30},       // the first value chooses
        {{67, 77, 4, 9, 0, 9, 10, 9, 20, 9, 30}, kNoSelector, 10},
        {{67, 77, 4, 10, 1, 1, 9, 10, 9, 20, 9, 30}, kNoSelector, 20},   // its low byte
        // Chosen by the first value, an inner Select works with selector 7.
        {{67, 77, 3, 9, 1, 9, 10, 67, 77, 3, 9, 1, 9, 2, 9, 3}, kNoSelector, 3},
        {{67, 9, 9}, 4, 9},
    };
    // With kNoSelector, the low byte of the first value indexes the rest: 257 has low byte 1 and
    // chooses 20. A lone value such as {67, 9, 9} is returned under any selector.
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.bytes, c.selector), c.value) << testing::PrintToString(c.bytes) << " selector " << int(c.selector);

    // Without a selector an out-of-range index is fatal rather than clamped, and an empty list is
    // fatal either way.
    struct Bad {
        Bytes bytes;
        uint8_t selector;
    } bad[] = {
        {{67, 77, 4, 9, 3, 9, 10, 9, 20, 9, 30}, kNoSelector},
        {{67, 9, 0}, kNoSelector},         // an index and no alternative
        {{67, 77, 0}, kNoSelector},
        {{67, 77, 0}, 2},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(Line(ExpectFatal([&] { Eval(b.bytes, b.selector); })), bfline::kSelectIndex)
            << testing::PrintToString(b.bytes);
}

TEST_F(BfReadTest, NestingIsBounded) {
    auto nested = [](int depth) {
        Bytes b;
        for (int i = 0; i < depth; ++i) b.push_back(66);  // Linear of one value
        b.insert(b.end(), {9, 42});
        return b;
    };
    EXPECT_EQ(Eval(nested(kMaxNesting - 1)), 42);
    EXPECT_EQ(Line(ExpectFatal([&] { Eval(nested(100000)); })), bfline::kTooDeep);
    EXPECT_EQ(g_BattleField.nesting, 0);
    Bytes randoms(500, 65);  // Random of Random of ...
    randoms.insert(randoms.end(), {9, 1});
    EXPECT_EQ(Line(ExpectFatal([&] { Eval(randoms); })), bfline::kTooDeep);
    EXPECT_EQ(g_BattleField.nesting, 0);
}

// Malformed whole files and their reports.
TEST_F(BfReadTest, MalformedFiles) {
    // Each body is wrapped in a header by File, and each case checks both the report line and the
    // exact text written.
    struct Case {
        const char* what;
        Bytes body;
        int line;
    } cases[] = {
        {"top-level symbol outside the constructs", {30, 9, 1}, bfline::kTopLevelSymbol},
        {"top-level SetVal of three", {64, 77, 3, 9, 1, 9, 2, 9, 3}, bfline::kTopLevelSetVal},
        {"top-level SetVal of one", {64, 9, 1}, bfline::kTopLevelSetVal},
        {"negative literal", {64, 77, 2, 14, 1, 9, 2}, bfline::kBadLiteral},
        {"literal beyond the globals", {64, 77, 2, 9, 121, 9, 2}, bfline::kLiteralRange},
        {"list where a value stands", {64, 77, 2, 9, 1, 77, 1, 9, 2}, bfline::kListAsValue},
        {"Select index too large", {64, 77, 2, 9, 1, 67, 77, 2, 9, 1, 9, 5}, bfline::kSelectIndex},
        {"Random of four", {64, 77, 2, 9, 1, 65, 77, 4, 9, 1, 9, 1, 9, 1, 9, 1}, bfline::kValueCount},
        {"list longer than the file", {77, 3, 64, 77, 2, 9, 1, 9, 2}, bfline::kFileEnds},
        {"value cut short", {64, 77, 2, 9, 1, 8, 1, 2}, bfline::kFileEnds},
        {"only prefixes", {64, 77, 2, 9, 1, 63, 63, 63}, bfline::kFileEnds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FatalExit e = ExpectFatal([&] { Read(File(c.body)); });
        // The line number follows the path with no separator, then a space and a newline.
        EXPECT_EQ(e.output, "ERROR! C:bfields\\persons.cpp" + std::to_string(c.line) + " \n");
        EXPECT_EQ(e.line, c.line);
    }
}

// Compiled files of SetVals with every kind of value.
const char kValueSource[] =
    "setval 50 = 7\n"
    "setval 51 = -300\n"
    "setval 52 = random(1000, 256, 10)\n"
    "setval 53 = linear(global(50), 3, 4)\n"
    "setval 56 = select(1, 10, select(0, 20, 30), 40)\n"
    "setval 57 = 0x12345678\n"
    "setval 58 = -70000\n";

// The SetVals run in order: global 53 is 7 + 3 * 4 = 19 from global 50. In global 56 the first
// value 1 picks the inner Select, which under selector 7 yields its last value, 30, not 20.
TEST_F(BfReadTest, CompiledFileReadsAsItsSource) {
    Read(testbf::Compiled(kValueSource));
    EXPECT_EQ(GetGlobal(50), 7);
    EXPECT_EQ(GetGlobal(51), -300);
    int32_t r = GetGlobal(52);
    EXPECT_TRUE(r >= 1000 && r <= 3550 && r % 10 == 0) << r;
    EXPECT_EQ(GetGlobal(53), 7 + 12);
    EXPECT_EQ(GetGlobal(56), 30);  // inside, selector 7 takes the last
    EXPECT_EQ(GetGlobal(57), 0x12345678);
    EXPECT_EQ(GetGlobal(58), -70000);
}

// Every strict prefix, including the empty file, ends in kFileEnds; the whole file itself is never
// read here.
TEST_F(BfReadTest, EveryCutOfACompiledFileIsFatal) {
    Bytes whole = testbf::Compiled(kValueSource);
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        FatalExit e = ExpectFatal([&] { Read(cut); });
        EXPECT_EQ(e.location, kPersonsLocation);
        EXPECT_EQ(e.line, bfline::kFileEnds);
    }
}

TEST_F(BfReadTest, DamagedFilesLoadOrEndInAReport) {
    Bytes whole = testbf::Compiled(kValueSource);
    // The fixed seed 29 makes the 3000 damaged variants the same on every run.
    std::mt19937 random(29);
    int clean = 0, fatal = 0;
    for (int variant = 0; variant < 3000; ++variant) {
        Bytes damaged = whole;
        int flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips; ++f) {
            // Only bytes after the header are overwritten, in the range header size up to the file
            // size.
            size_t at = testbf::Header().size() + random() % (whole.size() - testbf::Header().size());
            damaged[at] = static_cast<uint8_t>(random());
        }
        try {
            Read(damaged);
            ++clean;
        } catch (const FatalExit& e) {
            // Only the battlefield's own reports, and the globals' for none.
            EXPECT_EQ(e.location, kPersonsLocation) << variant;
            ++fatal;
        }
    }
    // Both outcomes must occur at least once, so the damage reaches both loadable and fatal files.
    EXPECT_GT(clean, 0);
    EXPECT_GT(fatal, 0);
}

}  // namespace
