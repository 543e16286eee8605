// The shape manager: loading, the fix-up of every jump form and tail, the
// wanted set, freeing and its guard, the preload list, the out-of-memory
// order, every form of code the shape files may hold, and the loader's
// refusal of every shape whose walk would leave its file or land inside an
// instruction.
#include "3d/shapes.h"

#include <gtest/gtest.h>

#include "files/preload.h"
#include "support/shapes.h"

namespace shapes_test {

using namespace testshapes;

// Appends v as a four-byte operand through Put32; the drawbetween records and the part records
// below each take two of these longs.
Bytes D(int64_t v) {
    Bytes b;
    Put32(b, v);
    return b;
}
// Builds a part record for opcode 12: a shape-number word, a long, a word, a long and a flag byte,
// 13 bytes in all. Only the shape and the flag vary here, as with flag 0x40 for part 3 below.
Bytes Part(int shape, int flag = 0) { return Cat({W({shape}), D(0), W({0}), D(0), {static_cast<uint8_t>(flag)}}); }
// A return of one byte. The cases lay out offsets by counting each kRet as one byte after the
// 22-byte header.
const Bytes kRet = Op(6);

class ShapesTest : public ShapeFilesTest {};

// --- Jumps ------------------------------------------------------------------------------

struct JumpCase {
    // Streamed with each failed expectation, so that a failure names its case.
    const char* name;
    // The bytes placed after the header, so the first opcode sits at file offset 22 and its first
    // operand at 23.
    Bytes code;
    int main;                                  // header offset of the main entry
    std::vector<std::pair<int, int>> words;    // file offset, relocated value
};

// Each relocated word is the target's file offset minus the offset of the word's base. For goto,
// target 26 minus the operand at 23 gives 3. For ifcase, 30 minus its own entry at 26 gives 4. For
// nsubs backwards, 22 minus the entry at 26 gives -4, which reads as 0xFFFC.
TEST_F(ShapesTest, EveryJumpFormIsRelocatedFromItsBase) {
    const JumpCase cases[] = {
        {"gosub", Cat({Op(8, W({26})), kRet, kRet}), 20, {{23, 3}}},
        {"gosub backwards", Cat({kRet, Op(8, W({22})), kRet}), 21, {{24, 0xFFFE}}},
        {"goto", Cat({Op(13, W({26})), kRet, kRet}), 20, {{23, 3}}},
        // Kept in 16 bits: read unsigned, it lands past the shape's end.
        {"goto backwards", Cat({kRet, Op(13, W({22})), kRet}), 21, {{24, 0xFFFE}}},
        {"drawbetween", Cat({Op(93, Cat({W({34}), D(0), D(1000)})), kRet, kRet}), 20, {{23, 11}}},
        // The jump word is operand 6, its base operand 0.
        {"ifcross", Cat({Op(7, W({0x10, 0x20, 0x30, 32})), kRet, kRet}), 20, {{29, 9}}},
        // Zero words stay zero.
        {"bitsoff first", Cat({Op(77, Cat({{2}, W({30, 0}), {0}})), kRet, kRet}), 20, {{24, 7}, {26, 0}}},
        {"bitsoff second", Cat({Op(77, Cat({{2}, W({0, 29}), {0}})), kRet, kRet}), 20, {{24, 0}, {26, 6}}},
        // Table entries are their own bases.
        {"ifcase", Cat({Op(36, Cat({W({5}), {2}, W({30, 31})})), kRet, kRet}), 20, {{26, 4}, {28, 3}}},
        {"nsubs", Cat({Op(67, W({2, 29, 30})), kRet, kRet}), 20, {{25, 4}, {27, 3}}},
        {"nsubs backwards", Cat({kRet, Op(67, W({1, 22})), kRet}), 21, {{26, 0xFFFC}}},
    };
    // Each case gets its own shape number, 1 to 11, so every file is written and fixed up afresh.
    int n = 1;
    for (const JumpCase& c : cases) {
        Header h;
        h.main = c.main;
        WriteShape(n, Shape(c.code, h));
        const uint8_t* file = File(n);
        // Each word is read back from File(n), so the comparison sees the bytes the way the loader
        // left them.
        for (auto [at, value] : c.words) EXPECT_EQ(Word(file + at), value) << c.name << " at " << at;
        ++n;
    }
}

TEST_F(ShapesTest, SharedSubroutinesAreNoLoop) {
    // Two calls of one subroutine that lies before them, and a drawbetween
    // forward into code that calls it again.
    const Bytes sub = Cat({Op(1, W({0x10, 1, 2, 3})), kRet});                 // 22-31
    // The subroutine occupies 22-31 as a nine-byte point plus a return. It is reached twice:
    // directly by the gosub at 32, and again from 46, the target of the drawbetween at 35. The
    // loader must accept this second visit of already-walked code.
    const Bytes code = Cat({sub, Op(8, W({22})), Op(93, Cat({W({46}), D(0), D(9)})),  // 32, 35
                            Op(8, W({22})), kRet});                          // 46, 49
    // Main 30 names 32, just as main 20 names 22 in the jump cases.
    WriteShape(1, Shape(code, Header{.main = 30, .destroyed = 30}));
    // The gosub word at 33 points back to 22, so it must hold 22 - 33 = -11 in 16 bits.
    EXPECT_EQ(Word(File(1) + 33), static_cast<uint16_t>(22 - 33));
}

TEST_F(ShapesTest, BitsOffGetsAReturnWrittenAtOperandFive) {
    // The operands are a count byte at 23, two zero words at 24 and 26, and 0x55 at 28, which is
    // operand five. After loading, that byte must read 12.
    WriteShape(1, Shape(Cat({Op(77, Cat({{2}, W({0, 0}), {0x55}})), kRet})));
    EXPECT_EQ(File(1)[22 + 1 + 5], 12);
}

// --- Tails ------------------------------------------------------------------------------

TEST_F(ShapesTest, EveryTailIsStepped) {
    // One twelve-byte record of n spun points: three words and six zeros. That case follows its
    // five words and six-byte field with two such records, matching its count of 2.
    Bytes rec12 = Cat({W({1, 2, 3}), Bytes(6, 0)});
    const std::pair<const char*, Bytes> cases[] = {
        {"polygon", Op(2, Cat({{3}, W({0x10, 0x20, 0x30})}))},
        {"quick polygon", Op(22, Cat({{3}, W({0x10, 0x20, 0x30})}))},
        {"smooth polygon", Op(44, Cat({{4}, W({0x10, 0x20, 0x30, 0x40})}))},
        {"quick smooth polygon", Op(56, Cat({{3}, W({0x10, 0x20, 0x30})}))},
        {"n points", Op(25, W({0x10, 2, 1, 2, 3, 4, 5, 6}))},
        {"n spun points", Op(86, Cat({W({0x10, 2, 0, 0, 0}), Bytes(6, 0), rec12, rec12}))},
        {"n vectors", Op(71, Cat({W({0, 2}), {1, 2, 3, 4, 5, 6}}))},
        {"n mirrored points", Op(73, W({0x10, 2, 0x20, 1, 2, 3, 0x20, 4, 5, 6}))},
        {"relative polygon", Op(48, Cat({{3}, W({0x10}), {0x10, 0x10}}))},
        {"smooth relative polygon", Op(65, Cat({{3}, W({0x30}), {0xF0, 0xF0}}))},
        {"quick relative polygon", Op(66, Cat({{1}, W({0x10})}))},
        {"case table", Op(36, Cat({W({1}), {2}, W({33, 33})}))},
        {"subroutine table", Op(67, W({2, 32, 32}))},
    };
    int n = 1;
    for (const auto& [name, instruction] : cases) {
        // A jump over the instruction lands on the return after it only
        // when the loader steps the instruction's length exactly.
        int after = 25 + static_cast<int>(instruction.size());
        // The goto at 22 aims at the return that follows the instruction under test. If a tail is
        // stepped wrongly, that target lies inside an instruction or past the end.
        WriteShape(n, Shape(Cat({Op(13, W({after})), instruction, kRet})));
        // Worked example for polygon: the instruction is 8 bytes (opcode, count 3, three words),
        // so after = 33 and the goto word at 23 must read 10.
        EXPECT_EQ(Word(File(n) + 23), after - 23) << name;
        ++n;
    }
}

// --- Loading and the wanted set ------------------------------------------------------------

TEST_F(ShapesTest, ShapeZeroIsOneToGetAndOneNinetyOneToLoad) {
    WriteShape(1, Shape(kRet, Header{.radius = 11}));
    WriteShape(191, Shape(kRet, Header{.radius = 191}));
    // Fetching shape 0 yields shape 1, with radius 11, while loading shape 0 brings in 191 and
    // marks it wanted.
    EXPECT_EQ(g_ShapeManager.GetShape(0)->Radius(), 11);
    EXPECT_FALSE(g_ShapeManager.Loaded(191));
    EXPECT_TRUE(g_ShapeManager.LoadShape(0));
    EXPECT_TRUE(g_ShapeManager.Loaded(191));
    EXPECT_TRUE(g_ShapeManager.Wanted(191));
    // LoadShape returns false on a second call, which shows it reports whether it loaded anything
    // new.
    EXPECT_FALSE(g_ShapeManager.LoadShape(191));  // already there
}

TEST_F(ShapesTest, AShapeWithoutCodeLoads) {
    WriteShape(1, Shape({}, Header{.main = 0, .destroyed = 7}));
    // A shape of no code still loads. Its first word, the length, reads 22, the size of the bare
    // header.
    EXPECT_EQ(Word(File(1)), 22);
}

TEST_F(ShapesTest, HeaderFieldsAndStrength) {
    WriteShape(2, Shape(kRet, Header{.classByte = 0x80, .type = 5, .strength = 0x1F7F}));
    ShapeHeader* h = g_ShapeManager.GetShape(2);
    // Class 2 comes from classByte 0x80; the composites below use 0xC0.
    EXPECT_EQ(ShapeManager::ShapeClass(h), 2);
    EXPECT_EQ(h->ShapeType(), 5);
    // The single strength word 0x1F7F yields strength 0x3F and a repair count of 0x1F, so the two
    // read separate bits of it.
    EXPECT_EQ(g_ShapeManager.ShapeStrength(2), 0x3F);
    EXPECT_EQ(h->RepairCount(), 0x1F);
}

TEST_F(ShapesTest, PartsAndImageMapsBecomeWantedAtLoad) {
    // The map words -5 and -6 name maps 5 and 6, just as the positive 9 names map 9.
    WriteShape(1, Shape(Cat({Op(12, Part(7)), Op(61, W({-5})), Op(94, W({9, -6})), kRet})));
    WriteShape(7, Shape(kRet));
    g_ShapeManager.GetShape(1);
    EXPECT_TRUE(g_ShapeManager.Wanted(7));
    // Loading shape 1 only marks its part as wanted; it does not load the part.
    EXPECT_FALSE(g_ShapeManager.Loaded(7));
    for (int m : {5, 6, 9}) EXPECT_TRUE(g_ImageMapCache.Wanted(m)) << m;
    EXPECT_FALSE(g_ImageMapCache.Loaded(5));
}

TEST_F(ShapesTest, CompositesLoadTheirPartsInLaterPasses) {
    // Composites name parts below their own numbers, so each level waits
    // for the next pass: 6 -> 4 -> 1, and 5 -> 2, 3.
    Header composite{.classByte = 0xC0};
    WriteShape(6, Shape(Cat({Op(12, Part(4)), kRet}), composite));
    WriteShape(5, Shape(Cat({Op(12, Part(2)), Op(12, Part(3, 0x40)), kRet}), composite));
    WriteShape(4, Shape(Cat({Op(12, Part(1)), kRet}), composite));
    for (int n : {1, 2, 3}) WriteShape(n, Shape(kRet));
    // Only bits 5 and 6 of the first word are set. The four other shapes must come in through the
    // parts named inside those two.
    uint32_t set[kWantedWords] = {};
    set[0] = (1u << 5) | (1u << 6);
    g_ShapeManager.AddWanted(set);
    g_ShapeManager.LoadWantedShapes();
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(g_ShapeManager.Loaded(n)) << n;
    // Shape 7 has no file and no part names it, so it stays out.
    EXPECT_FALSE(g_ShapeManager.Loaded(7));
}

TEST_F(ShapesTest, AShapeFromTheFileCacheIsNotFixedUpTwice) {
    WriteShape(1, Shape(Cat({Op(13, W({26})), kRet, kRet})));
    // The first load rewrites the goto word to 3. After FreeAll, the file manager still caches the
    // fixed-up bytes under 0x6F01, which is shape 1's file.
    EXPECT_EQ(Word(File(1) + 23), 3);
    g_ShapeManager.FreeAll();
    EXPECT_FALSE(g_ShapeManager.Loaded(1));
    EXPECT_TRUE(g_FileManager.IsCached(0x6F01, 0));
    // A second fix-up would take 3 as a file offset and refuse it.
    EXPECT_EQ(Word(File(1) + 23), 3);
}

TEST_F(ShapesTest, FreeAllFreesWantedShapesOnlyWhileNothingHoldsTheManager) {
    WriteShape(1, Shape(kRet));
    WriteShape(2, Shape(kRet));
    WriteMap(3, {0x00, 7});
    g_ShapeManager.GetShape(1);
    g_ShapeManager.GetShape(2);
    g_ImageMapCache.GetImageMap(3, 0);
    {
        // Holds nest. While either hold lives, FreeAll on both caches leaves everything loaded.
        // After both holds end with the block, the same calls free the shapes and the map and
        // clear the wanted bit.
        ShapeHold hold;
        ShapeHold nested;
        g_ShapeManager.FreeAll();
        g_ImageMapCache.FreeAll();
    }
    EXPECT_TRUE(g_ShapeManager.Loaded(1));
    EXPECT_TRUE(g_ImageMapCache.Loaded(3));
    g_ShapeManager.FreeAll();
    g_ImageMapCache.FreeAll();
    EXPECT_FALSE(g_ShapeManager.Loaded(1));
    EXPECT_FALSE(g_ShapeManager.Loaded(2));
    EXPECT_FALSE(g_ShapeManager.Wanted(1));
    EXPECT_FALSE(g_ImageMapCache.Loaded(3));
}

TEST_F(ShapesTest, PreloadedShapesSitFixedUpInTheCache) {
    WriteShape(1, Shape(Cat({Op(13, W({26})), kRet, kRet})));
    WriteShape(2, Shape(kRet));
    // The list names files by decimal number: 28417 and 28418 are 0x6F01 and 0x6F02, the files of
    // shapes 1 and 2.
    testfiles::WriteBytes(Drive('C') / "SYSTEM" / "FLIGHT.TXT", "28417, 28418\n");
    PreloadFileList();
    EXPECT_TRUE(g_FileManager.IsCached(0x6F01, 0));
    EXPECT_TRUE(g_FileManager.IsCached(0x6F02, 0));
    // The counter is zeroed and then found unchanged after File(1), which shows the relocated word
    // came from the cache without opening a file.
    g_FileManager.fileOpenedThisFrame = 0;
    EXPECT_EQ(Word(File(1) + 23), 3);
    EXPECT_EQ(g_FileManager.fileOpenedThisFrame, 0);
}

TEST_F(ShapesTest, OutOfMemoryFreesShapesFirstThenImageMaps) {
    WriteShape(1, Shape(kRet));
    WriteMap(2, {0x00, 7});
    g_ShapeManager.GetShape(1);
    g_ImageMapCache.GetImageMap(2, 0);
    FileManager& fm = g_FileManager;
    if (fm.releasedList != nullptr) fm.FreeMemory(1 << 30);  // the released pieces go first
    EXPECT_TRUE(g_ShapeManager.Loaded(1));
    // With no released pieces left, each later FreeMemory call has to take from the caches.
    ASSERT_EQ(fm.releasedList, nullptr);
    // The first call takes the shape and leaves the map; only the second call reaches the image
    // map.
    EXPECT_TRUE(fm.FreeMemory(1 << 30));
    EXPECT_FALSE(g_ShapeManager.Loaded(1));
    EXPECT_TRUE(g_ImageMapCache.Loaded(2));
    EXPECT_TRUE(fm.FreeMemory(1 << 30));
    EXPECT_FALSE(g_ImageMapCache.Loaded(2));
    // While a shape is drawn neither cache gives anything back.
    g_ShapeManager.GetShape(1);
    g_ImageMapCache.GetImageMap(2, 0);
    if (fm.releasedList != nullptr) fm.FreeMemory(1 << 30);
    ShapeHold hold;
    // Under a hold, FreeMemory returns false and both caches keep what they hold.
    EXPECT_FALSE(fm.FreeMemory(1 << 30));
    EXPECT_TRUE(g_ShapeManager.Loaded(1));
    EXPECT_TRUE(g_ImageMapCache.Loaded(2));
}

// --- Refusals ----------------------------------------------------------------------------

struct Hostile {
    const char* name;
    Bytes file;
};

// Overwrites the first word, the file's length, with the low byte first. This lets a shape claim a
// length other than its real size.
Bytes WithLength(Bytes b, int length) {
    b[0] = static_cast<uint8_t>(length);
    b[1] = static_cast<uint8_t>(length >> 8);
    return b;
}

std::vector<Hostile> HostileShapes() {
    // A nine-byte point instruction, an opcode and four words. The "inside an instruction" cases
    // aim main, launcher lists and jumps at offsets 23 to 30, which lie in the middle of it.
    const Bytes point = Op(1, W({0x10, 1, 2, 3}));
    // Most point operands are written as index × 16, so 300 * 16 names point 300 and the range
    // ends at 299. "point range past 299" starts at 299 with a count of 2 and so reaches 300. The
    // textured, sphere and smoke-trail words hold the plain index.
    return {
        {"shorter than the header", Bytes(21, 0)},
        {"shorter than its length", WithLength(Shape(kRet), 30)},
        {"length below the header", WithLength(Shape(kRet), 10)},
        {"opcode 0", Shape({0})},
        {"opcode 106", Shape({212})},
        {"opcode 74", Shape(Cat({Op(74), kRet}))},
        {"operands past the end", Shape(Op(1, W({0x10, 1})))},
        {"tail past the end", Shape(Cat({kRet, Op(2, Cat({{3}, W({0x10})}))}))},
        {"count past the end", Shape(Cat({kRet, Op(36, {0})}))},
        {"main entry inside an instruction", Shape(Cat({point, kRet}), Header{.main = 21})},
        {"launcher list inside an instruction", Shape(Cat({point, kRet}), Header{.launchers = 22})},
        {"jump into an instruction", Shape(Cat({Op(13, W({26})), point, kRet}))},
        {"case entry into an instruction", Shape(Cat({Op(36, Cat({W({0}), {1}, W({29})})), point, kRet}))},
        {"subroutine table into an instruction", Shape(Cat({Op(67, W({1, 28})), point, kRet}))},
        {"bitsoff into an instruction", Shape(Cat({Op(77, Cat({{0}, W({0, 30}), {0}})), point, kRet}))},
        {"switch of no entries", Shape(Cat({Op(32, W({0})), kRet}))},
        {"point 300", Shape(Cat({Op(1, W({300 * 16, 0, 0, 0})), kRet}))},
        {"polygon vertex 300", Shape(Cat({Op(2, Cat({{3}, W({0x10, 0x20, 300 * 16})})), kRet}))},
        {"line end 300", Shape(Cat({Op(5, W({0x10, 300 * 16})), kRet}))},
        {"back-face point 300", Shape(Cat({Op(7, W({0x10, 0x20, 300 * 16, 32})), kRet, kRet}))},
        {"dot 300", Shape(Cat({Op(17, Cat({W({300 * 16}), {1, 0}})), kRet}))},
        {"point range past 299", Shape(Cat({Op(25, W({299 * 16, 2, 0, 0, 0, 0, 0, 0})), kRet}))},
        {"spun range past 299", Shape(Cat({Op(86, Cat({W({299 * 16, 2, 0, 0, 0}), Bytes(6 + 24, 0)})), kRet}))},
        {"mirror 300", Shape(Cat({Op(34, W({0x10, 299 * 16, 0, 0, 0})), kRet}))},
        {"mirror below 0", Shape(Cat({Op(73, W({0x10, 1, -0x20, 0, 0, 0})), kRet}))},
        {"mirrored range past 299", Shape(Cat({Op(73, W({299 * 16, 2, 0, 0, 0, 0, 0, 0, 0, 0})), kRet}))},
        {"relative reference 300", Shape(Cat({Op(48, Cat({{2}, W({299 * 16}), {0x10}})), kRet}))},
        {"relative reference below 0", Shape(Cat({Op(66, Cat({{2}, W({0}), {0xF0}})), kRet}))},
        {"textured vertex 300", Shape(Cat({Op(64, W({300, 0, 0})), kRet}))},
        {"sphere point 300", Shape(Cat({Op(79, Cat({W({300}), Bytes(18, 0)})), kRet}))},
        {"smoke trail point 300", Shape(Cat({Op(90, W({300, 1, 8, 8})), kRet}))},
        {"compass corner -1", Shape(Cat({Op(102, W({1, 2, 3, -1, 1, 8, 8})), kRet}))},
        {"inclinometer corner 300", Shape(Cat({Op(104, W({300, 2, 3, 4, 1, 8, 8})), kRet}))},
        {"colour state 24", Shape(Cat({Op(4, W({24, 1})), kRet}))},
        {"case state 24", Shape(Cat({Op(36, Cat({W({24}), {1}, W({28})})), kRet}))},
        {"texture rows state 24", Shape(Cat({Op(97, W({24})), kRet}))},
        {"textured polygon map 256", Shape(Cat({Op(61, W({256})), kRet}))},
        {"textured polygon map -32768", Shape(Cat({Op(61, W({-32768})), kRet}))},
        {"colour ramp map -256", Shape(Cat({Op(4, W({0, -256})), kRet}))},
        {"bump map 256", Shape(Cat({Op(94, W({1, 256})), kRet}))},
        {"sphere map 256", Shape(Cat({Op(99, Cat({W({1}), D(5), W({256}), Bytes(12, 0)})), kRet}))},
        {"cylinder map 256", Shape(Cat({Op(92, Cat({{1, 2}, W({4, 256}), Bytes(12, 0)})), kRet}))},
        {"smoke trail map 256", Shape(Cat({Op(90, W({1, 256, 8, 8})), kRet}))},
        {"compass map 256", Shape(Cat({Op(102, W({1, 2, 3, 4, 256, 8, 8})), kRet}))},
        {"part 0", Shape(Cat({Op(12, Part(0)), kRet}))},
        {"part 1023", Shape(Cat({Op(12, Part(1023)), kRet}))},
        {"part -1", Shape(Cat({Op(12, Part(-1)), kRet}))},
        {"relative polygon of no vertices", Shape(Cat({Op(48, Cat({{0}, W({0x10})})), kRet}))},
        {"dial source 4", Shape(Cat({Op(101, Cat({Bytes(30, 0), {4}})), kRet}))},
    };
}

// What the shape files may hold beyond the tools' habits loads: code that
// jumps back or loops, a last instruction that is no return, jumps and
// entries that land outside the code, and a case table of no entries. The
// interpreter bounds each when it runs (its own tests).
TEST_F(ShapesTest, EveryFormThePartsAllowLoads) {
    const Bytes point = Op(1, W({0x10, 1, 2, 3}));
    const Hostile allowed[] = {
        {"code that does not end in a return", Shape(point)},
        {"destroyed entry past the code", Shape(Cat({point, kRet}), Header{.destroyed = 40})},
        {"destroyed entry of 0", Shape(Cat({point, kRet}), Header{.destroyed = 0})},
        {"jump to the end", Shape(Cat({Op(13, W({26})), kRet}))},
        {"jump into the header", Shape(Cat({Op(8, W({4})), kRet}))},
        {"goto backwards", Shape(Cat({kRet, Op(13, W({22})), kRet}), Header{.main = 21})},
        {"case entry backwards", Shape(Cat({kRet, Op(36, Cat({W({0}), {1}, W({22})})), kRet}), Header{.main = 21})},
        {"switch past the code", Shape(Cat({Op(32, W({2})), kRet, kRet}))},
        {"case table of no entries", Shape(Cat({Op(36, Cat({W({0}), {0}})), kRet}))},
        // Code that comes back to where it was.
        {"drawbetween to itself", Shape(Cat({Op(93, Cat({W({22}), D(0), D(10)})), kRet}))},
        {"back-face test looping back", Shape(Cat({point, Op(7, W({0x10, 0x10, 0x10, 22})), kRet}))},
        {"bitsoff looping back", Shape(Cat({point, Op(77, Cat({{0}, W({22, 0}), {0}})), kRet}))},
        {"subroutine calling itself", Shape(Cat({Op(8, W({22})), kRet}))},
        {"subroutines calling each other", Shape(Cat({Op(8, W({26})), kRet, Op(8, W({30})), kRet, Op(8, W({26})), kRet}))},
        {"subroutine table calling itself", Shape(Cat({Op(67, W({1, 22})), kRet}))},
    };
    for (const Hostile& h : allowed) {
        // Restarting before each case keeps one shape's load state from carrying into the next
        // case.
        RestartShapes();
        WriteShape(1, h.file);
        EXPECT_NE(g_ShapeManager.GetShape(1), nullptr) << h.name;
        EXPECT_TRUE(g_ShapeManager.Loaded(1)) << h.name;
    }
}

TEST_F(ShapesTest, EveryHostileShapeEndsInTheLoadersReport) {
    for (const Hostile& h : HostileShapes()) {
        RestartShapes();
        WriteShape(1, h.file);
        // Every refusal must end in the same fatal exit, with the same source location and the
        // same report site.
        FatalExit e = ExpectFatal([] { g_ShapeManager.GetShape(1); });
        EXPECT_EQ(e.location, "C:3d\\shapes.cpp") << h.name;
        EXPECT_EQ(e.line, 553) << h.name;
    }
}

TEST_F(ShapesTest, ShapeNumbersOutsideTheTableAreFatal) {
    // -1, 1023 and 40000 lie outside the shape table. GetShape and LoadShape share one report site
    // for them, a different site from the loader's refusals.
    for (int n : {-1, 1023, 40000}) {
        FatalExit get = ExpectFatal([n] { g_ShapeManager.GetShape(n); });
        // Both calls must stop at this shared site rather than go on to a load.
        EXPECT_EQ(get.line, 560) << n;
        FatalExit load = ExpectFatal([n] { g_ShapeManager.LoadShape(n); });
        EXPECT_EQ(load.line, 560) << n;
        EXPECT_EQ(load.location, "C:3d\\shapes.cpp");
    }
}

}  // namespace
