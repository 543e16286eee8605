// Per-item shape state: the sizes and start values of every shape type,
// launcher slots and their rounds, composites' summed state, the player's
// larger block, smoke trails, and the shape variables each type sets up
// before its code runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "3d/polyren.h"
#include "bfields/career.h"
#include "bfields/itemtype.h"
#include "general/frametim.h"
#include "general/maths.h"
#include "movecode/movelist.h"
#include "support/fatal.h"
#include "support/interp.h"

namespace animdata_test {

using namespace testinterp;
using testshapes::Header;

// The class byte's top two bits carry the shape's class. 3 << 6 is 192, the value the composite
// helpers give a shape. Classes 1 and 2 in the same bits scale launcher offsets, as
// LauncherPositionsTurnWithTheItem shows.
constexpr int kComposite = 3 << 6;

// A launcher record: kind and offset.
Bytes Launcher(int kind, int x = 0, int y = 0, int z = 0) {
    // Opcode 100, then the kind byte and three words: eight bytes with the opcode. So byte 8 of a
    // list of these records is the second record's opcode, which
    // PatchedLauncherListsEndInEachWalksLines overwrites.
    return Op(100, Cat({Bytes{static_cast<uint8_t>(kind)}, W({x, y, z})}));
}
// A part record of a composite.
Bytes Part(int shape, int x = 0, int y = 0, int z = 0, int flags = 0) {
    // The fields add to 13 bytes (word, long, word, long, byte) and the opcode makes 14. That is
    // the stride behind 20 + 11 + 5 * 14 in the composite test.
    return Op(12, Cat({W({shape}), Long(x), W({y}), Long(z), Bytes{static_cast<uint8_t>(flags)}}));
}
// A drawbetween to file offset `target` over lo <= depth < hi.
Bytes Between(int target, int64_t lo, int64_t hi) { return Op(93, Cat({W({target}), Long(lo), Long(hi)})); }

// The shape interpreter, transient manager, movement lists, frame timer and view selector are
// globals shared by every test, so each test starts and ends with them reset.
class AnimDataTest : public InterpTest {
protected:
    // A paused timer stops counters, trails and effects, and view modes 0 and 1 switch the cockpit
    // handling. A test left in either state would change the results of the next.
    void SetUp() override {
        InterpTest::SetUp();
        g_TransientManager.Reset();
        g_MovementLists.Clear();
        g_FrameTimer.pauseFlag = 0;
        g_ViewSelector.viewMode = ViewSelector::kChaseMode;
        g_ViewSelector.ownItem = nullptr;
        g_ShapeInterpreter.ticks10 = 0;
        // Trail slots hold linked points that drawings add. Freeing every slot first keeps points
        // from earlier drawings out of TrailLength.
        for (int slot = 0; slot < ShapeInterpreter::kTrailSlots; ++slot) g_ShapeInterpreter.FreeTrail(slot);
    }
    void TearDown() override {
        // Transients go first, so none made by this test's drawings outlives it; the trails and
        // global modes are then cleared as in SetUp.
        FreeTransients();
        for (int slot = 0; slot < ShapeInterpreter::kTrailSlots; ++slot) g_ShapeInterpreter.FreeTrail(slot);
        g_FrameTimer.pauseFlag = 0;
        g_ViewSelector.viewMode = ViewSelector::kChaseMode;
        g_ViewSelector.ownItem = nullptr;
        InterpTest::TearDown();
    }

    // Shape n of a type whose code is a lone return; the launcher list, when
    // given, follows it.
    void TypedShape(int n, int type, const Bytes& launchers = {}, int classByte = 0) {
        Header h;
        h.type = type;
        h.classByte = classByte;
        Bytes code = Ret();
        if (!launchers.empty()) {
            // The launcher word is a file offset: 20 plus the size of the lone return, so the list
            // starts right after it and ends with a return of its own.
            h.launchers = 20 + static_cast<int>(code.size());
            code = Cat({code, launchers, Ret()});
        }
        WriteShape(n, testshapes::Shape(code, h));
    }
    // A composite n: a drawbetween over all depths, then the parts.
    void CompositeShape(int n, const Bytes& parts, int type = 0) {
        Header h;
        h.classByte = kComposite;
        h.type = type;
        // The drawbetween's target is kCode + 11, the byte just past its own 11-byte record
        // (opcode, word, two longs). Any depth from INT32_MIN up therefore goes on to the part
        // records that follow.
        WriteShape(n, testshapes::Shape(Cat({Between(static_cast<int>(kCode) + 11, INT32_MIN, INT32_MAX), parts, Ret()}), h));
    }
    // Writes several shapes at once (WriteShape drops the loaded ones).
    void Shapes(const std::vector<std::pair<int, Bytes>>& shapes) {
        // WriteShape runs once, for the first shape, and drops the loaded ones; the loop then
        // writes every file, the first a second time, so all are read fresh.
        WriteShape(shapes.front().first, shapes.front().second);
        for (const auto& [n, bytes] : shapes)
            testfiles::WriteBytes(Drive('C') / "SYSTEM" / "SHAPES" / ("S" + std::to_string(n) + ".SHP"),
                                  testshapes::Str(bytes));
    }
    static Bytes Typed(int type, const Bytes& launchers = {}, int classByte = 0) {
        Header h;
        h.type = type;
        h.classByte = classByte;
        Bytes code = Ret();
        if (!launchers.empty()) {
            // 21 is the offset TypedShape computes for its lone return, 20 plus that return's one
            // byte.
            h.launchers = 21;
            code = Cat({code, launchers, Ret()});
        }
        return testshapes::Shape(code, h);
    }
    static Bytes Composite(const Bytes& parts) {
        Header h;
        h.classByte = kComposite;
        // Laid out as in CompositeShape, with the type left at 0.
        return testshapes::Shape(Cat({Between(static_cast<int>(kCode) + 11, INT32_MIN, INT32_MAX), parts, Ret()}), h);
    }

    // Draws item's shape (a node straight ahead) with a snapshot of its state.
    void DrawItem(ShapeItem& item, int32_t at = 100) {
        // The node is placed `at` straight ahead, 100 by default. The snapshot copies the item's
        // block from offset 0 for its own shape, as a drawn whole item carries it.
        Place(item.shape, at);
        node.item = &item;
        node.animData = g_ShapeInterpreter.SnapshotAnimData(&item, 0, item.shape);
        Draw();
    }
    // Drawing fills the variable table before the shape's code runs, and the table keeps its
    // values from one drawing to the next.
    uint8_t Var(int n) const { return g_ShapeInterpreter.variables[n]; }
    // The transients of a shape that drawing has made so far, newest first.
    static std::vector<TransientItem*> Spawned(int shape) {
        std::vector<TransientItem*> found;
        // The list is walked from its head, so the vector comes out newest first; transients of
        // other shapes are passed over.
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
            if (t->shape == shape) found.push_back(t);
        return found;
    }
    // No grid holds them here: killed and freed straight from the list.
    static void FreeTransients() {
        // Each transient is killed during the walk and deleted only afterwards by DeleteKilled;
        // the manager is then reset for the next test.
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
            g_TransientManager.Kill(t);
        g_TransientManager.DeleteKilled();
        g_TransientManager.Reset();
    }
    int TrailLength(int slot) const {
        int n = 0;
        // Counts points by following next to the null end; an empty slot gives 0.
        for (TrailPoint* p = g_ShapeInterpreter.trails[slot]; p != nullptr; p = p->next) ++n;
        return n;
    }
    // Low byte at `at`, high byte at `at + 1`: the bytes 0x34, 0x12 give 0x1234.
    static uint16_t U16(const uint8_t* p, int at) { return static_cast<uint16_t>(p[at] | p[at + 1] << 8); }
};

// --- Sizes and start values ----------------------------------------------------------------

TEST_F(AnimDataTest, SizesAndStartBytesOfEveryType) {
    struct Case {
        int type;
        int size;
        int byte0;
        Bytes launchers;
    };
    // Each row gives a type, its block size, its byte 0 and its launcher list. Sizes follow from
    // 17-byte slots after byte 0. Type 10 with one launcher is 1 + 17 = 18, and type 13 with two
    // is 1 + 2 * 17 = 35. Type 1 is 1 + 4 * 17 + 26 = 95, the 26 being the tail from byte 69. Type
    // 5 is 113, the size of the player's block.
    const Case cases[] = {
        {0, 1, 0x00, {}},   {1, 95, 0xC1, Launcher(0x00)},  {2, 17, 0x00, {}},  {3, 4, 0x00, {}},
        {4, 3, 0x40, {}},   {5, 113, 0xC0, {}},             {6, 2, 0x20, {}},   {8, 10, 0x80, {}},
        {9, 1, 0x00, {}},   {10, 18, 0x61, Launcher(0x28)}, {11, 3, 0x40, {}},  {12, 3, 0x40, {}},
        {13, 35, 0x62, Cat({Launcher(0x29), Launcher(0x00)})},                  {14, 18, 0x61, Launcher(0x29)},
        {15, 3, 0x40, {}},  {16, 15, 0xA8, {}},             {17, 3, 0x40, {}},  {18, 3, 0x00, {}},
        {200, 3, 0x00, {}},
    };
    for (const Case& c : cases) {
        TypedShape(1, c.type, c.launchers);
        HeadingItem item;
        item.shape = 1;
        // AnimDataSize, NewAnimData's return and the block's recorded size must agree, so one size
        // table changed alone shows up in three checks.
        EXPECT_EQ(g_ShapeInterpreter.AnimDataSize(1), c.size) << c.type;
        EXPECT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), c.size) << c.type;
        ASSERT_NE(item.animData, nullptr);
        EXPECT_EQ(AnimBlockSize(item.animData), static_cast<uint32_t>(c.size)) << c.type;
        EXPECT_EQ(item.animData[0], c.byte0) << c.type;
        // Type 8's word at byte 6 starts at 10 and type 15's byte 1 at 200. The composite test
        // finds the same values at those offsets inside the parts' slices.
        if (c.type == 8) { EXPECT_EQ(U16(item.animData, 6), 10); }
        if (c.type == 15) { EXPECT_EQ(item.animData[1], 200); }
    }
}

// Type 7: the break flag is 0 for shape 121, else 0 only when the draw
// exceeds 60000.
TEST_F(AnimDataTest, Type7StartFlagFromARandomDraw) {
    // Shape 121 always starts with the flag at 0; shape 1 starts with it at 1 unless the drawn
    // word exceeds 60000.
    for (int n : {1, 121}) {
        TypedShape(n, 7);
        for (int k = 0; k < 40; ++k) {
            // The table is restored and stepped k times to read the draw NewAnimData will get. It
            // is then restored and stepped again so that NewAnimData takes that same draw, a
            // different one for each k.
            g_Maths.RestoreRandomTable();
            for (int j = 0; j < k; ++j) g_Maths.Random();
            uint16_t draw = g_Maths.Random();
            g_Maths.RestoreRandomTable();
            for (int j = 0; j < k; ++j) g_Maths.Random();
            HeadingItem item;
            item.shape = static_cast<int16_t>(n);
            g_ShapeInterpreter.NewAnimData(&item, 0);
            EXPECT_EQ(U16(item.animData, 1), n == 121 || draw > 60000 ? 0 : 1) << n << " " << draw;
        }
    }
}

TEST_F(AnimDataTest, RoundsPerLauncherKindAndTheBombLoad) {
    struct Case {
        std::vector<int> kinds;
        std::vector<int> rounds;
        int count;
        int load;
    };
    // Where a 0x10 launcher is listed, its rounds are the count argument and the load is 80 times
    // it: 3 gives 240, 7 gives 560. A count of 0, or no such launcher, leaves the load unstored.
    // The other kinds get fixed rounds: 534, 518, 667, or 0 for 0x05 and 0x20.
    const Case cases[] = {
        {{0x00, 0x01, 0x02, 0x10}, {534, 518, 667, 3}, 3, 240},
        {{0x29, 0x28, 0x05, 0x20}, {534, 534, 0, 0}, 3, 0},
        {{0x10}, {0}, 0, 0},
        {{0x10, 0x10}, {7, 7}, 7, 560},
    };
    for (const Case& c : cases) {
        Bytes list;
        for (int k : c.kinds) list = Cat({list, Launcher(k, 1, 2, 3)});
        TypedShape(1, 1, list);
        Aircraft plane;
        plane.shape = 1;
        // -1 marks the load as not written, so a load of 0 that is never stored shows as -1.
        plane.load = -1;
        g_ShapeInterpreter.NewAnimData(&plane, c.count);
        const uint8_t* a = plane.animData;
        // Byte 0 is 0xC0 with the launcher count in its low bits: four launchers give 0xC4.
        EXPECT_EQ(a[0], 0xC0 | c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // Slot i starts at 1 + 17 * i, with its kind at byte 4 and its rounds word at byte 9.
            // Slot 1's rounds are therefore bytes 27 and 28 of the block.
            const uint8_t* slot = a + 1 + 17 * i;
            EXPECT_EQ(slot[4], c.kinds[i]) << i;
            EXPECT_EQ(U16(slot, 9), c.rounds[i]) << i;
        }
        EXPECT_EQ(plane.load, c.load == 0 ? -1 : c.load);  // stored only when not 0
    }
}

TEST_F(AnimDataTest, AircraftStartClearsItsWordsAndTrailSlot) {
    TypedShape(1, 1, Launcher(0x00));
    Aircraft plane;
    plane.shape = 1;
    g_ShapeInterpreter.NewAnimData(&plane, 0);
    // Bytes 69 to 94 are set to 0xFF, so each byte InitAnimData writes shows against that fill.
    std::memset(plane.animData + 69, 0xFF, 26);
    g_ShapeInterpreter.InitAnimData(&plane, 0);
    EXPECT_EQ(U16(plane.animData, 75), 0);
    EXPECT_EQ(U16(plane.animData, 77), 0);
    // Byte 93 is the trail slot that the trail test sets; it returns to 0 here, while byte 94
    // keeps the fill.
    EXPECT_EQ(U16(plane.animData, 91), 0xF000);
    EXPECT_EQ(plane.animData[93], 0);
    EXPECT_EQ(plane.animData[94], 0xFF);  // left as it is
}

// Parts of types 2, 3 and 13 ahead of others: each part's start values in
// its own slice, the sum in the header, the launcher word and bit.
TEST_F(AnimDataTest, CompositeSumsItsPartsAndInitialisesEachSlice) {
    Shapes({{2, Composite(Cat({Part(3), Part(4), Part(5), Part(6), Part(7)}))},
            {3, Typed(2)},
            {4, Typed(3)},
            {5, Typed(13, Launcher(0x29))},
            {6, Typed(8)},
            {7, Typed(15)}});
    ShapeItem item;
    item.shape = 2;
    // The five parts' sizes in slice order: 17 + 4 + 35 + 10 + 3 = 69.
    EXPECT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), 17 + 4 + 35 + 10 + 3);
    ShapeHeader* h = g_ShapeManager.GetShape(2);
    EXPECT_EQ(h->ShapeType(), 69);  // computed once, then read back
    EXPECT_TRUE(h->FlagBit());
    // The launcher word: the instruction after the last part record.
    EXPECT_EQ(h->LauncherList(), 20 + 11 + 5 * 14);
    EXPECT_EQ(h->At(h->LauncherList())[0] >> 1, 6);
    EXPECT_EQ(g_ShapeInterpreter.AnimDataSize(2), 69);

    const uint8_t* a = item.animData;
    ASSERT_EQ(AnimBlockSize(a), 69u);
    // Each slice starts where the one before ends: 0 (17 bytes), 17 (4), 21 (35), 56 (10) and 66
    // (3).
    EXPECT_EQ(a[0], 0);        // type 2
    EXPECT_EQ(a[17], 0);       // type 3
    EXPECT_EQ(a[21], 0x61);    // type 13, one launcher
    // The type-13 part's first slot starts at 21 + 1, so its kind is at 21 + 1 + 4 and its rounds
    // word at 21 + 1 + 9.
    EXPECT_EQ(a[21 + 5], 0x29);
    EXPECT_EQ(U16(a, 21 + 10), 534);
    EXPECT_EQ(a[56], 0x80);    // type 8
    EXPECT_EQ(U16(a, 56 + 6), 10);
    EXPECT_EQ(a[66], 0x40);    // type 15
    EXPECT_EQ(a[67], 200);
}

TEST_F(AnimDataTest, CompositeWithoutLaunchersKeepsItsWordAndClearsTheBit) {
    Shapes({{2, Composite(Cat({Part(3), Part(4)}))}, {3, Typed(0)}, {4, Typed(16)}});
    // The flag bit is set beforehand, so its clearing, together with a launcher word of 0, shows
    // that sizing the composite rewrites both.
    g_ShapeManager.GetShape(2)->SetFlagBit(true);
    ShapeItem item;
    item.shape = 2;
    // 1 + 15 = 16: the type-0 part takes one byte, so the type-16 part's start byte 0xA8 lands at
    // offset 1.
    EXPECT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), 16);
    EXPECT_EQ(g_ShapeManager.GetShape(2)->LauncherList(), 0);
    EXPECT_FALSE(g_ShapeManager.GetShape(2)->FlagBit());
    EXPECT_EQ(item.animData[1], 0xA8);
}

TEST_F(AnimDataTest, ACompositePartThatIsACompositeIsFatal) {
    // Shape 2's part is 3 and shape 3's part is 2, a composite used as a part. Sizing must stop
    // with a report naming S3 instead of recursing.
    Shapes({{2, Composite(Part(3))}, {3, Composite(Part(2))}});
    FatalExit e = ExpectFatal([] { g_ShapeInterpreter.AnimDataSize(2); });
    EXPECT_EQ(e.output.rfind("ERROR! C:3d\\3dcom.cpp361 \nData file ", 0), 0u) << e.output;
    EXPECT_NE(e.detail.find("S3.SHP (6F03) is damaged: it is a composite, where a single shape is wanted"),
              std::string::npos)
        << e.detail;
    // No shape stays held by the shape manager after the fatal exit: the error path releases what
    // it took.
    EXPECT_EQ(g_ShapeManager.holds, 0);
}

// --- Launcher faults ---------------------------------------------------------------------------

TEST_F(AnimDataTest, LauncherFaultsEndInTheirReports) {
    struct Case {
        const char* name;
        int type;
        Bytes list;
        int line;
    };
    const Bytes weapon = Launcher(0x00);
    // Type 10 takes exactly one launcher, types 13 and 14 at most two, and type 1 at most four
    // weapons. A launcher list may hold only launcher records. Each breach ends in its own
    // reported line.
    const Case cases[] = {
        {"gun without a launcher", 10, {}, 4459},
        {"gun with two", 10, Cat({weapon, weapon}), 4459},
        {"type 13 with three", 13, Cat({weapon, weapon, weapon}), 4448},
        {"type 14 with three", 14, Cat({weapon, weapon, weapon}), 4448},
        {"fifth weapon", 1, Cat({weapon, weapon, weapon, weapon, weapon}), 4660},
        {"other opcode", 1, Cat({weapon, Point(0, 0, 0, 0)}), 4667},
    };
    for (const Case& c : cases) {
        TypedShape(1, c.type, c.list);
        ShapeItem item;
        item.shape = 1;
        FatalExit e = ExpectFatal([&] { g_ShapeInterpreter.NewAnimData(&item, 0); });
        EXPECT_EQ(e.line, c.line) << c.name;
        EXPECT_EQ(e.location, "C:3d\\3dcom.cpp") << c.name;
        // The shape's file is named.
        EXPECT_EQ(e.detail.rfind("Data file ", 0), 0u) << e.detail;
        EXPECT_NE(e.detail.find("S1.SHP (6F01) is damaged: "), std::string::npos) << e.detail;
    }
}

// The loader lets no bad opcode through, so the list is patched after
// loading, as a corrupted block in memory would be.
TEST_F(AnimDataTest, PatchedLauncherListsEndInEachWalksLines) {
    struct Case {
        uint8_t opByte;
        int initLine, countLine, posLine;
    };
    // 0x00, 212 and 2 each replace the second record's opcode. The first two end at the same
    // reports, 2 at others. Each walk (NewAnimData's set-up, LauncherCount, GetLauncherPos) has
    // its own report.
    const Case cases[] = {{0x00, 4616, 4234, 4719}, {212, 4616, 4234, 4719}, {2, 4667, 4249, 4740}};
    for (const Case& c : cases) {
        TypedShape(1, 1, Cat({Launcher(0x00), Launcher(0x00)}));
        ShapeHeader* h = g_ShapeManager.GetShape(1);
        h->At(h->LauncherList())[8] = c.opByte;
        ShapeItem item;
        item.shape = 1;
        EXPECT_EQ(ExpectFatal([&] { g_ShapeInterpreter.NewAnimData(&item, 0); }).line, c.initLine);
        EXPECT_EQ(ExpectFatal([&] { g_ShapeInterpreter.LauncherCount(1); }).line, c.countLine);
        FatalExit pos = ExpectFatal([&] { g_ShapeInterpreter.GetLauncherPos(1, 1); });
        EXPECT_EQ(pos.line, c.posLine);
        EXPECT_NE(pos.detail.find("S1.SHP (6F01) is damaged: its launcher list holds "), std::string::npos)
            << pos.detail;
        EXPECT_NE(g_ShapeInterpreter.GetLauncherPos(1, 0), nullptr);  // the walk stops before the fault
        EXPECT_EQ(g_ShapeManager.holds, 0);
    }
}

// A type-14 shape has room for one launcher slot and takes two records:
// the second is counted, gets no slot (the bytes after the state are not
// touched), serves as an attachment point, and as a weapon gives no slot
// and the item's own position.
TEST_F(AnimDataTest, ATypeFourteenShapeTakesASecondRecordWithoutASlot) {
    struct Case {
        int secondKind;
        bool slotless;  // a weapon: no slot, the item's position
    };
    // The second record is either 0x40, an attachment point, or 0x21, a weapon.
    for (const Case& c : {Case{0x40, false}, Case{0x21, true}}) {
        SCOPED_TRACE(c.secondKind);
        TypedShape(1, 14, Cat({Launcher(0x20), Launcher(c.secondKind, 100)}));
        ShapeItem item;
        item.shape = 1;
        item.x = 5000;
        item.y = 0;
        item.z = 7000;
        // 18 bytes is one slot (1 + 17), though byte 0 counts two records.
        ASSERT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), 18);
        EXPECT_EQ(item.animData[0] & anim::kLauncherCountMask, 2);
        EXPECT_EQ(item.animData[1 + anim::kSlotKind], 0x20);
        EXPECT_EQ(g_ShapeInterpreter.LauncherCount(1), 2);
        int32_t x = 0, y = 0, z = 0;
        EXPECT_NE(g_ShapeInterpreter.LauncherWorldPos(&item, launcher::kAnyKind, 0, x, y, z), nullptr);
        EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, launcher::kAnyKind, 1, x, y, z), nullptr);
        // The second record's x offset is 100: the attachment point gives 5000 + 100, the slotless
        // weapon the item's own 5000. The result pointer is null in both cases.
        EXPECT_NEAR(x, c.slotless ? 5000 : 5100, 1);
        EXPECT_EQ(z, 7000);
    }
}

TEST_F(AnimDataTest, AFifthLauncherThatIsAContactPointLoads) {
    // A fifth record of kind 0x30, 0x40 or 0x3F after four weapons keeps the 95-byte block and
    // counts 5, where a fifth weapon is fatal.
    for (int kind : {0x30, 0x40, 0x3F}) {
        TypedShape(1, 1, Cat({Launcher(0x00), Launcher(0x01), Launcher(0x02), Launcher(0x29), Launcher(kind)}));
        ShapeItem item;
        item.shape = 1;
        EXPECT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), 95);
        EXPECT_EQ(item.animData[0], 0xC5);
        EXPECT_EQ(g_ShapeInterpreter.LauncherCount(1), 5);
    }
}

// --- The player's block and trails -------------------------------------------------------------

TEST_F(AnimDataTest, PlayerBlockCopiesAtMostTheOldBlock) {
    struct Case {
        uint32_t oldSize;
        uint8_t fill;
    };
    // An aircraft block (95), a short one (3), none (0) and a player's block (113), of which only
    // the first 95 bytes are copied.
    for (const Case& c : {Case{95, 0x5A}, Case{3, 0x11}, Case{0, 0}, Case{113, 0xFF}}) {
        Aircraft plane;
        plane.animData = c.oldSize != 0 ? NewAnimBlock(c.oldSize) : nullptr;
        if (plane.animData != nullptr) std::memset(plane.animData, c.fill, c.oldSize);
        g_ShapeInterpreter.MakePlayerAnim(&plane);
        ASSERT_EQ(AnimBlockSize(plane.animData), 113u) << c.oldSize;
        // min(old, 95): 95 gives 95, 3 gives 3, 0 gives 0 and 113 gives 95.
        uint32_t copied = std::min<uint32_t>(c.oldSize, 95);
        EXPECT_EQ(plane.animData[0], copied > 0 ? c.fill : 0xC0) << c.oldSize;
        // Byte 0 is kept out of the zero check, since with nothing copied it holds 0xC0.
        for (uint32_t i = 0; i < 113; ++i)
            if (i >= copied && i > 0) { EXPECT_EQ(plane.animData[i], 0) << c.oldSize << " " << i; }
    }
}

TEST_F(AnimDataTest, TrailsGrowAPointADrawingAndLoseTheirTail) {
    TypedShape(1, 1, Launcher(0x00));
    Aircraft plane;
    plane.shape = 1;
    g_ShapeInterpreter.NewAnimData(&plane, 0);
    // Byte 93 names trail slot 2. Each drawing then adds a point, until the trail holds 40.
    plane.animData[93] = 2;
    for (int d = 1; d <= 50; ++d) {
        plane.x = d;
        DrawItem(plane);
        EXPECT_EQ(TrailLength(2), std::min(d, 40)) << d;
    }
    // Newest first, lives 40 down to 1, positions the drawings'.
    int expected = 40;
    // After 50 drawings at x = 1 to 50, the newest point has x 50 and life 40 and the oldest x 11
    // and life 1. The first ten points have dropped off.
    for (TrailPoint* p = g_ShapeInterpreter.trails[2]; p != nullptr; p = p->next, --expected) {
        EXPECT_EQ(p->life, expected);
        EXPECT_EQ(p->x, 50 - (40 - expected));
    }
    // Paused: nothing is added, nothing ages.
    g_FrameTimer.pauseFlag = 1;
    DrawItem(plane);
    EXPECT_EQ(TrailLength(2), 40);
    EXPECT_EQ(g_ShapeInterpreter.trails[2]->life, 40);
    g_FrameTimer.pauseFlag = 0;

    g_ShapeInterpreter.StopTrail(&plane);
    EXPECT_EQ(g_ShapeInterpreter.trails[2], nullptr);
    EXPECT_EQ(plane.animData[93], 0);
    // Slots outside 1-6 name no trail.
    for (int slot : {0, 7, 200}) {
        plane.animData[93] = static_cast<uint8_t>(slot);
        DrawItem(plane);
        for (int s = 0; s < ShapeInterpreter::kTrailSlots; ++s) EXPECT_EQ(g_ShapeInterpreter.trails[s], nullptr);
    }
    // FreeTrail takes 0, 7 and -1 without effect, like the slot values the loop above wrote.
    g_ShapeInterpreter.FreeTrail(0);
    g_ShapeInterpreter.FreeTrail(7);
    g_ShapeInterpreter.FreeTrail(-1);
}

TEST_F(AnimDataTest, StopTrailOnlyForAircraft) {
    TypedShape(1, 1, Launcher(0x00));
    GroundItem lorry;
    lorry.shape = 1;
    g_ShapeInterpreter.StopTrail(nullptr);
    g_ShapeInterpreter.StopTrail(&lorry);  // no state: nothing happens
    // A ground item without state passes, but once it has a block StopTrail is fatal, with only
    // the location in its output.
    g_ShapeInterpreter.NewAnimData(&lorry, 0);
    EXPECT_EQ(ExpectFatal([&] { g_ShapeInterpreter.StopTrail(&lorry); }).output, "ERROR! C:3d\\3dcom.cpp6244 \n");
    Aircraft shortBlock;
    shortBlock.animData = NewAnimBlock(3);
    g_ShapeInterpreter.StopTrail(&shortBlock);  // byte 93 lies past the block: nothing read or written
}

// --- Shape variables by type -------------------------------------------------------------------

TEST_F(AnimDataTest, AircraftVariablesFromItsLiveBlock) {
    TypedShape(1, 1, Launcher(0x00));
    Aircraft plane;
    plane.shape = 1;
    g_ShapeInterpreter.NewAnimData(&plane, 0);
    uint8_t* a = plane.animData;
    // Bytes 69 to 74 hold 11 to 16 and bytes 75 and 76 hold 0x1234, so each variable fed from them
    // can be told apart.
    for (int k = 0; k < 6; ++k) a[69 + k] = static_cast<uint8_t>(11 + k);
    a[75] = 0x34;
    a[76] = 0x12;
    struct Case {
        int16_t rudder, left, right;
        int v12, v13, v14;
    };
    // The words at 85, 87 and 89 drive variables 12, 13 and 14: 6 when centred, ranging 0 to 12.
    // Rudder 5461 * 3 gives 9 and -5461 gives 5, while -5460 still gives 6.
    const Case cases[] = {
        {0, 0, 0, 6, 6, 6},
        {5461 * 3, -5461 * 6, 32767, 9, 0, 12},
        {-5460, 5460, -32768, 6, 6, 0},
        {-5461, 10922, 16383, 5, 8, 9},
    };
    // With ticks10 at 13, variable 7 reads 3 on every drawing below.
    g_ShapeInterpreter.ticks10 = 13;
    for (const Case& c : cases) {
        std::memcpy(a + 85, &c.rudder, 2);
        std::memcpy(a + 87, &c.left, 2);
        std::memcpy(a + 89, &c.right, 2);
        DrawItem(plane);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(Var(1 + k), 11 + k);
        EXPECT_EQ(Var(7), 3);
        EXPECT_EQ(Var(10), 0x34);
        EXPECT_EQ(Var(11), 0x12);
        EXPECT_EQ(Var(12), c.v12) << c.rudder;
        // Variable 21 mirrors variable 12 as 12 minus it, so 9 gives 3 and 6 gives 6.
        EXPECT_EQ(Var(21), 12 - c.v12);
        EXPECT_EQ(Var(13), c.v13) << c.left;
        EXPECT_EQ(Var(14), c.v14) << c.right;
    }
}

// Shape 128 counts its drawings 0-3 in byte 94 of the live block.
TEST_F(AnimDataTest, Shape128CountsItsDrawings) {
    TypedShape(128, 1, Launcher(0x00));
    Aircraft plane;
    plane.shape = 128;
    g_ShapeInterpreter.NewAnimData(&plane, 0);
    // Byte 94 steps 1, 2, 3, 0 and wraps to 1 on the fifth drawing; the paused drawing then leaves
    // it at 1.
    const int expected[] = {1, 2, 3, 0, 1};
    for (int e : expected) {
        DrawItem(plane);
        EXPECT_EQ(plane.animData[94], e);
        EXPECT_EQ(Var(8), e);
    }
    g_FrameTimer.pauseFlag = 1;
    DrawItem(plane);
    EXPECT_EQ(plane.animData[94], 1);
    EXPECT_EQ(Var(8), 1);
}

TEST_F(AnimDataTest, PlayerBlinkAndCockpitCulling) {
    TypedShape(1, 5);
    Aircraft plane;
    plane.shape = 1;
    g_ShapeInterpreter.NewAnimData(&plane, 0);
    struct Case {
        uint8_t enable;
        std::vector<int> blinks;
    };
    // Enable 0 keeps byte 95 at 1, and 1 makes it alternate 1 and 0 between drawings. 0xFE, with
    // its low bit clear, acts like 0.
    for (const Case& c : {Case{0, {1, 1, 1}}, Case{1, {1, 0, 1, 0}}, Case{0xFE, {1, 1}}}) {
        plane.animData[95] = 0;
        plane.animData[112] = c.enable;
        for (int b : c.blinks) {
            DrawItem(plane);
            EXPECT_EQ(plane.animData[95], b) << int{c.enable};
            EXPECT_EQ(Var(9), b);
        }
    }
    // In a cockpit view the shape is drawn without back-face culling; the
    // culling is on again after it.
    for (uint8_t mode : {0, 1, 2, 9}) {
        g_ViewSelector.viewMode = mode;
        Place(1);
        node.item = &plane;
        eye = FixedMath::EyeMatrix(0, 0, 0);
        g_ShapeInterpreter.node = &node;
        g_ShapeInterpreter.matrix = &eye;
        // Culling is switched on before each SetUpVariables, so only modes 0 and 1 turn it off. It
        // is switched on again after, so the next mode and the next test start with it.
        g_PolygonRenderer.SetBackFaceCulling(true);
        g_ShapeInterpreter.SetUpVariables();
        EXPECT_EQ(g_PolygonRenderer.backFaceCulling, mode > 1) << int{mode};
        g_PolygonRenderer.SetBackFaceCulling(true);
    }
}

TEST_F(AnimDataTest, WindsockAndGunTurnedByTheirHeading) {
    struct Case {
        int type;
        int shape;
        uint16_t heading;
        uint16_t elevation;
        int16_t wind;
        bool turned;
        int v22;
    };
    // Type 9 turns by the wind heading and sets variable 22 from the wind speed: 40 gives 2, 100
    // gives 5, 13 and -30 give 0. Type 10 reads heading and elevation from bytes 1 and 3, and the
    // elevation sets variable 22: 2730 * 3 gives 3, 65535 gives 5. Shapes 120 and 124 of type 10
    // are not turned and leave 77. Type 17 is turned and leaves 77.
    const Case cases[] = {
        {9, 1, 0x4000, 0, 40, true, 2},   {9, 1, 0x8000, 0, 100, true, 5},  {9, 1, 0, 0, -30, true, 0},
        {9, 1, 0x2000, 0, 13, true, 0},   {10, 1, 0x4000, 2730 * 3, 0, true, 3},
        {10, 1, 0xC000, 65535, 0, true, 5}, {10, 120, 0x4000, 2730, 0, false, 77},
        {10, 124, 0x4000, 2730, 0, false, 77}, {17, 1, 0x6000, 0, 0, true, 77},
    };
    for (const Case& c : cases) {
        if (c.type == 9) {
            g_Career.live.SetU16(career::kWindHeading, c.heading);
            g_Career.live.SetI16(career::kWindSpeed, c.wind);
        }
        TypedShape(c.shape, c.type, c.type == 10 ? Launcher(0x28) : Bytes{});
        HeadingItem item;
        item.shape = static_cast<int16_t>(c.shape);
        g_ShapeInterpreter.NewAnimData(&item, 0);
        if (c.type != 9) {
            std::memcpy(item.animData + 1, &c.heading, 2);
            if (c.type == 10) std::memcpy(item.animData + 3, &c.elevation, 2);
        }
        // Preset to 77, so a shape that does not write variable 22 shows 77.
        g_ShapeInterpreter.variables[22] = 77;
        eye = FixedMath::EyeMatrix(0x1000, 0x200, 0);
        Place(c.shape);
        node.item = &item;
        node.animData = g_ShapeInterpreter.SnapshotAnimData(&item, 0, item.shape);
        g_ShapeInterpreter.DrawShape(w.get(), &node, eye);
        // When turned, the interpreter's matrix points at its turned member, which must equal the
        // heading's object matrix times the eye matrix, byte for byte.
        Matrix3 expected = FixedMath::ObjectMatrix(c.heading, 0, 0);
        FixedMath::MatrixMultiply(expected, eye);
        EXPECT_EQ(g_ShapeInterpreter.matrix == &g_ShapeInterpreter.turned, c.turned) << c.type << " " << c.shape;
        if (c.turned) {
            EXPECT_EQ(std::memcmp(&g_ShapeInterpreter.turned, &expected, sizeof expected), 0) << c.type;
        }
        EXPECT_EQ(Var(22), c.v22) << c.type << " " << c.shape << " " << c.wind;
    }
    g_Career.live.SetU16(career::kWindHeading, 0);
    g_Career.live.SetI16(career::kWindSpeed, 0);
}

// Variables 22 and 23 keep the last value any shape wrote.
TEST_F(AnimDataTest, Variables22And23CarryOverToLaterShapes) {
    Shapes({{1, Typed(10, Launcher(0x28))}, {2, Typed(0)}, {3, Typed(16)}});
    HeadingItem gun, plain, lamp;
    gun.shape = 1;
    plain.shape = 2;
    lamp.shape = 3;
    for (ShapeItem* i : {static_cast<ShapeItem*>(&gun), static_cast<ShapeItem*>(&plain), static_cast<ShapeItem*>(&lamp)})
        g_ShapeInterpreter.NewAnimData(i, 0);
    // 2730 * 4 gives variable 22 the value 4 when the gun is drawn, and it stays through the later
    // drawings.
    uint16_t elevation = 2730 * 4;
    std::memcpy(gun.animData + 3, &elevation, 2);
    g_ShapeInterpreter.variables[23] = 0;
    DrawItem(gun);
    DrawItem(lamp);
    EXPECT_EQ(Var(23), 1);
    DrawItem(plain);
    EXPECT_EQ(Var(22), 4);
    EXPECT_EQ(Var(23), 1);
    EXPECT_EQ(Var(8), 0);
}

TEST_F(AnimDataTest, Type16CyclesAndShape125StepsItsLiveByte) {
    Shapes({{1, Typed(16)}, {125, Typed(16)}});
    ShapeItem lamp, smoke;
    lamp.shape = 1;
    smoke.shape = 125;
    g_ShapeInterpreter.NewAnimData(&lamp, 0);
    g_ShapeInterpreter.NewAnimData(&smoke, 0);
    lamp.animData[0] = 0x00;
    g_ShapeInterpreter.variables[23] = 0;
    // From 0, each lamp drawing steps variable 23 through 1, 2, 0, and variable 8 follows it.
    for (int e : {1, 2, 0, 1}) {
        DrawItem(lamp);
        EXPECT_EQ(Var(23), e);
        EXPECT_EQ(Var(8), e);
    }
    g_ShapeInterpreter.variables[23] = 5;
    DrawItem(lamp);
    EXPECT_EQ(Var(23), 0);  // 2 or more starts again
    // With 0x18 in byte 0 the lamp sets 3 instead of stepping.
    lamp.animData[0] = 0x18;
    DrawItem(lamp);
    EXPECT_EQ(Var(23), 3);
    // Shape 125 steps its own byte 1 through 1, 2, 3, 0, and variable 8 shows it.
    for (int e : {1, 2, 3, 0}) {
        DrawItem(smoke);
        EXPECT_EQ(smoke.animData[1], e);
        EXPECT_EQ(Var(8), e);
    }
}

TEST_F(AnimDataTest, FallingLoadSinksThenBurstsOnce) {
    Shapes({{1, Typed(8)}, {25, Typed(4)}, {34, Typed(4)}, {37, Typed(4)}});
    HeadingItem load;
    load.shape = 1;
    load.x = load.z = 0;
    // Hanging at 3000 and drawn near, the load drops one shape-34 transient 300 lower, at 2700,
    // and then falls; a second near drawing drops no other.
    load.y = 3000;
    load.heading = 0;
    g_ShapeInterpreter.NewAnimData(&load, 0);
    // Intact and not falling: no drop when far, a bomb 300 below when near;
    // the load then falls.
    DrawItem(load, 40000);
    EXPECT_TRUE(Spawned(34).empty());
    DrawItem(load, 100);
    ASSERT_EQ(Spawned(34).size(), 1u);
    EXPECT_EQ(Spawned(34)[0]->y, 2700);
    DrawItem(load, 100);
    EXPECT_EQ(Spawned(34).size(), 1u);
    // Destroyed: it swings, falls after its delay, sinks to its resting
    // altitude + 500 and bursts there.
    load.animData[0] |= 0x18;
    int32_t rest = 1000;
    std::memcpy(load.animData + 2, &rest, 4);
    std::vector<int32_t> heights;
    int draws = 0;
    // The loop ends when the burst turns the shape into 191, or after 100 drawings.
    while (load.shape == 1 && draws < 100) {
        DrawItem(load);
        ++draws;
        heights.push_back(load.y);
        EXPECT_EQ(Var(8), load.animData[8]);
    }
    EXPECT_EQ(load.shape, 191);
    EXPECT_EQ(Spawned(25).size(), 1u);
    // Worked: after the delay it sinks 450 per drawing (3000, 2550, 2100, 1650, 1200) and bursts
    // at 1200, the first height within 500 of 1000.
    EXPECT_EQ(load.y, 3000 - 4 * 450);  // 1200: within 500 of the rest
    EXPECT_EQ(heights.front(), 3000);   // the delay of 10 runs first
    EXPECT_TRUE(load.animData[1] & 1);
    // Paused: nothing moves.
    g_FrameTimer.pauseFlag = 1;
    // The shape goes back to 1 so that the falling code runs again; paused, y, the delay word at
    // byte 6 and the burst count must all stay as they were.
    load.shape = 1;
    int32_t y = load.y;
    int16_t delay;
    std::memcpy(&delay, load.animData + 6, 2);
    DrawItem(load);
    EXPECT_EQ(load.y, y);
    EXPECT_EQ(Spawned(25).size(), 1u);
    int16_t after;
    std::memcpy(&after, load.animData + 6, 2);
    EXPECT_EQ(after, delay);
}

TEST_F(AnimDataTest, EffectsOfTheDrawnTypesAndNoneWhilePaused) {
    constexpr int kRunner = 35, kTrailPuff = 115, kRisingPuff = 29;
    struct Case {
        const char* name;
        int type;
        int shape;
        uint8_t typeCode;
        int spawnShape;
        bool spawns;  // at a depth of 100, the break word 0
    };
    // Each row gives the type, the item's shape and type code, the shape it should spawn and
    // whether it spawns. Type 14 with an aircraft's type code makes no puff, where the same shape
    // on a ground item does.
    const Case cases[] = {
        {"runners", 7, 121, item_type::kGroundItem, kRunner, true},
        {"vehicle 13", 13, 1, item_type::kGroundItem, kTrailPuff, true},
        {"vehicle 14", 14, 1, item_type::kGroundItem, kTrailPuff, true},
        {"vehicle not a ground unit", 14, 1, item_type::kAircraft, kTrailPuff, false},
        {"smoking", 15, 1, item_type::kHeadingItem, kRisingPuff, true},
    };
    for (bool paused : {false, true}) {
        for (const Case& c : cases) {
            g_FrameTimer.pauseFlag = paused ? 1 : 0;
            FreeTransients();
            g_TransientManager.risingCalls = 2;  // the next call makes its puff
            Bytes list = c.type == 13 || c.type == 14 ? Launcher(0x29) : Bytes{};
            // The type-15 list is one 0x40 record 10 above the item, yet the puff checked below
            // still rises at the item.
            if (c.type == 15) list = Launcher(0x40, 0, 10, 0);
            Shapes({{c.shape, Typed(c.type, list)}, {c.spawnShape, Typed(4)}});
            Aircraft item;  // the largest record; its type code says what it is
            item.SetTypeCode(c.typeCode);
            item.shape = static_cast<int16_t>(c.shape);
            item.x = 5000;
            item.y = 100;
            item.z = -7;
            item.heading = item.pitch = item.roll = 0;
            item.horizontalSpeed = 100;
            item.movecode = 1 << MobileItem::kSideShift;  // not the side of a player (none)
            g_ShapeInterpreter.NewAnimData(&item, 0);
            DrawItem(item);
            // Newest first, as Spawned lists them.
            const std::vector<TransientItem*> made = Spawned(c.spawnShape);
            if (paused || !c.spawns) {
                EXPECT_TRUE(made.empty()) << c.name << " " << paused;
                continue;
            }
            ASSERT_FALSE(made.empty()) << c.name;
            EXPECT_EQ(made[0]->launcher, &item) << c.name;
            if (c.type == 7) {
                // Bit 7 of the count: five to nine soldiers, and the part is
                // marked so that drawing starts no more.
                EXPECT_GE(made.size(), 5u);
                EXPECT_LE(made.size(), 9u);
                // The break word at byte 1 becomes 1 once the runners start.
                EXPECT_EQ(U16(item.animData, 1), 1);
            } else {
                EXPECT_EQ(made.size(), 1u) << c.name;
            }
            if (c.type == 15) {
                // A single type-15 shape keeps no launcher count, so its
                // puff rises at the item itself.
                EXPECT_EQ(made[0]->x, 5000);
                EXPECT_EQ(made[0]->y, 100);
                EXPECT_EQ(made[0]->z, -7);
            }
            // Damaged vehicles stand still.
            if (c.type == 13 || c.type == 14) {
                // 0x08 in byte 0 marks the vehicle damaged; the puff count stays at the one from
                // the first drawing.
                item.animData[0] |= 0x08;
                DrawItem(item);
                EXPECT_EQ(Spawned(c.spawnShape).size(), 1u);
            }
        }
    }
}

TEST_F(AnimDataTest, TrailPuffsAreFarBeyond30000) {
    Shapes({{1, Typed(14, Launcher(0x29))}, {115, Typed(4)}});
    GroundItem lorry;
    lorry.shape = 1;
    lorry.x = lorry.y = lorry.z = 0;
    lorry.heading = 0;
    lorry.horizontalSpeed = 100;
    g_ShapeInterpreter.NewAnimData(&lorry, 0);
    // Drawn at 30000, then at 30001. Spawned lists the newest first, so puffs[0] is the far puff
    // and puffs[1] the one at 30000.
    DrawItem(lorry, 30000);
    DrawItem(lorry, 30001);
    const std::vector<TransientItem*> puffs = Spawned(115);
    ASSERT_EQ(puffs.size(), 2u);
    // A far puff gets 200 more speed on top of its random 0-199.
    EXPECT_LT(puffs[1]->speed, 200);
    EXPECT_GE(puffs[0]->speed, 200);
}

TEST_F(AnimDataTest, CountersOfTypes4And12And15) {
    Shapes({{1, Typed(4)}, {2, Typed(12)}, {3, Typed(15)}});
    HeadingItem a, b, c;
    a.shape = 1;
    b.shape = 2;
    c.shape = 3;
    for (ShapeItem* i : {static_cast<ShapeItem*>(&a), static_cast<ShapeItem*>(&b), static_cast<ShapeItem*>(&c)})
        g_ShapeInterpreter.NewAnimData(i, 0);
    // Type 4 copies byte 1 into variable 8 as it stands: 9 gives 9.
    a.animData[1] = 9;
    DrawItem(a);
    EXPECT_EQ(Var(8), 9);
    // Type 12 steps byte 1 through 1, 2, 3, 0.
    for (int e : {1, 2, 3, 0}) {
        DrawItem(b);
        EXPECT_EQ(b.animData[1], e);
        EXPECT_EQ(Var(8), e);
    }
    c.animData[0] |= 0x18;  // burning out
    // Burning, type 15 steps byte 2 the same way, and here it makes no rising puff (shape 29).
    for (int e : {1, 2, 3, 0}) {
        DrawItem(c);
        EXPECT_EQ(c.animData[2], e);
        EXPECT_EQ(Var(8), e);
    }
    EXPECT_TRUE(Spawned(29).empty());
}

// A composite part reads and writes its own slice of the item's block.
TEST_F(AnimDataTest, APartsLiveStateIsItsSlice) {
    Shapes({{2, Composite(Cat({Part(3), Part(4)}))}, {3, Typed(2)}, {4, Typed(12)}});
    ShapeItem item;
    item.shape = 2;
    // 17 + 3 = 20, so the type-12 part's slice starts at 17.
    ASSERT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), 20);
    Place(4);
    node.item = &item;
    node.partSlice = 17;
    node.animData = g_ShapeInterpreter.SnapshotAnimData(&item, 17, 4);
    Draw();
    // The part's counter at slice byte 1 is block byte 18; block byte 1, in the type-2 part's
    // slice, stays 0.
    EXPECT_EQ(item.animData[18], 1);
    EXPECT_EQ(item.animData[1], 0);
    // A slice past the block reads zeros and writes nothing.
    Place(4);
    node.item = &item;
    // Slice 19 would put the counter at block byte 20, one past the 20-byte block.
    node.partSlice = 19;
    Draw();
    EXPECT_EQ(item.animData[19], 0);
}

// --- Composites, launchers and attachment points ---------------------------------------------

// A part in a drawbetween branch that depth 0 does not take (124, vital,
// with a launcher) stands behind one that every query sees (3).
TEST_F(AnimDataTest, APartInABranchNotHoldingDepth0IsInvisible) {
    // 37 is the offset from the code's start to Part(124): the drawbetween (11), Part(3) (14), the
    // inner drawbetween (11) and the return (1). Only depths 1000 to 1999 take that branch.
    const int kHidden = static_cast<int>(kCode) + 37;
    Shapes({{2, Composite(Cat({Part(3, 100, 0, 0, 0x40), Between(kHidden, 1000, 2000), Ret(), Part(124, 0, 0, 0, 0x40)}))},
            {3, Typed(14, Launcher(0x29))},
            {124, Typed(14, Launcher(0x29))}});
    ShapeItem item;
    item.shape = 2;
    // 18 bytes is part 3 alone, one type-14 slot; the hidden part adds nothing.
    EXPECT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), 18);
    EXPECT_NE(g_ShapeInterpreter.GetLauncherPos(2, 0), nullptr);
    EXPECT_EQ(g_ShapeInterpreter.GetLauncherPos(2, 1), nullptr);
    int32_t x, y, z;
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, launcher::kAnyKind, 0, x, y, z), item.animData + 1);
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, launcher::kAnyKind, 1, x, y, z), nullptr);
    int16_t shape;
    EXPECT_EQ(g_ShapeInterpreter.GetGroupPart(&item, 0, shape, x, y, z), item.animData);
    EXPECT_EQ(shape, 3);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(g_ShapeInterpreter.GetGroupPart(&item, 1, shape, x, y, z), nullptr);
    uint16_t heading;
    // The hidden shape 124 is not found as a marker part.
    EXPECT_FALSE(g_ShapeInterpreter.NearestMarkerPart(&item, 0, 0, 0, x, y, z, heading));
    EXPECT_TRUE(g_ShapeInterpreter.LivePartOffset(&item, 0, x, y, z));
    EXPECT_FALSE(g_ShapeInterpreter.LivePartOffset(&item, 1, x, y, z));
    item.animData[0] |= 0x18;
    // Part 3 is the only vital part reached, so 0x18 in its byte makes the count 1.
    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&item), 1);
}

TEST_F(AnimDataTest, LauncherWorldPosOnACompositeChoosesAnIntactPart) {
    Shapes({{2, Composite(Cat({Part(3, 500, 0, 0), Part(4, 0, 0, 0), Part(5, 1000, 50, -2000), Part(6)}))},
            {3, Typed(14, Launcher(0x29, 0, 10, 0))},
            {4, Typed(14, Launcher(0x30))},  // a contact point first: never chosen
            {5, Typed(13, Launcher(0x28, 0, 10, 0))},
            {6, Typed(0)}});
    HeadingItem item;
    item.shape = 2;
    item.heading = 0;
    item.x = 7;
    item.y = 8;
    item.z = 9;
    // 18 + 18 + 35 + 1 = 72: part 5's slice starts at 36, its first slot at 37.
    ASSERT_EQ(g_ShapeInterpreter.NewAnimData(&item, 0), 18 + 18 + 35 + 1);
    int32_t x, y, z;
    // Index 1 counts part 3's weapon, then part 5's; part 4's contact point is skipped. At heading
    // 0, part 5's launcher lies at x 7 + 1000, y 8 + 50 + 10 and z 9 - 2000.
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, launcher::kAnyKind, 1, x, y, z), item.animData + 36 + 1);
    EXPECT_EQ(x, 1007);
    EXPECT_NEAR(y, 8 + 50 + 10, 1);
    EXPECT_EQ(z, 9 - 2000);
    // A filter of 2 (guns) sees both weapons; part 3 damaged leaves only part 5.
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, 2, 0, x, y, z), item.animData + 1);
    // 0x08 in part 3's slice byte takes it out of the choice.
    item.animData[0] |= 0x08;
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, 2, 0, x, y, z), item.animData + 36 + 1);
    // 0x10 in part 5's byte leaves no launcher, and the outputs fall back to the item's position
    // 7, 8, 9.
    item.animData[36] |= 0x10;
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, launcher::kAnyKind, 0, x, y, z), nullptr);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(z, 9);
    // Without the launcher bit nothing is looked for.
    item.animData[0] = item.animData[36] = 0x61;
    g_ShapeManager.GetShape(2)->SetFlagBit(false);
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&item, launcher::kAnyKind, 0, x, y, z), nullptr);
}

TEST_F(AnimDataTest, LauncherPositionsTurnWithTheItem) {
    struct Case {
        uint16_t heading;
        int classByte;
        int dx, dy, dz;
    };
    // Launcher (6, 14, 40); class 1 scales by 4.
    const Case cases[] = {
        {0, 0, 6, 14, 40}, {0, 1 << 6, 24, 56, 160}, {0x8000, 1 << 6, -24, 56, -160}, {0x8000, 2 << 6, -96, 224, -640},
    };
    // Class 1 multiplies (6, 14, 40) by 4 and class 2 by 16. Heading 0x8000 negates x and z and
    // keeps y, so class 2 gives 100000 - 96, 2000 + 224 and -3000 - 640.
    for (const Case& c : cases) {
        TypedShape(1, 1, Cat({Launcher(0x00, 6, 14, 40), Launcher(0x30, 6, 14, 40)}), c.classByte);
        Aircraft plane;
        plane.shape = 1;
        plane.x = 100000;
        plane.y = 2000;
        plane.z = -3000;
        plane.heading = c.heading;
        plane.pitch = plane.roll = 0;
        g_ShapeInterpreter.NewAnimData(&plane, 0);
        int32_t x, y, z;
        EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&plane, launcher::kAnyKind, 0, x, y, z), plane.animData + 1);
        EXPECT_NEAR(x, 100000 + c.dx, 1) << c.heading << " " << c.classByte;
        EXPECT_NEAR(y, 2000 + c.dy, 1);
        EXPECT_NEAR(z, -3000 + c.dz, 1);
        // The contact point: a position but no slot.
        EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&plane, launcher::kAnyKind, 1, x, y, z), nullptr);
        EXPECT_NEAR(x, 100000 + c.dx, 1);
        EXPECT_NEAR(z, -3000 + c.dz, 1);
    }
}

TEST_F(AnimDataTest, LauncherFilterAndHostileCounts) {
    TypedShape(1, 1, Cat({Launcher(0x00), Launcher(0x10)}));
    Aircraft plane;
    plane.shape = 1;
    plane.x = 1;
    plane.y = 2;
    plane.z = 3;
    plane.heading = plane.pitch = plane.roll = 0;
    // A count of 4 with a 0x10 launcher gives a load of 320.
    g_ShapeInterpreter.NewAnimData(&plane, 4);
    EXPECT_EQ(plane.load, 320);
    int32_t x, y, z;
    // Filter 1 matches only the second launcher, found at index 1 as its slot at 1 + 17 = 18.
    // Index 0 finds nothing and leaves x at the item's 1.
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&plane, 1, 1, x, y, z), plane.animData + 18);
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&plane, 1, 0, x, y, z), nullptr);
    EXPECT_EQ(x, 1);
    // A restored block may claim any count: records past the list, slots
    // past the block and negative indexes give null.
    plane.animData[0] = 0xC7;
    for (int n : {2, 3, 5, 6, 7, -1})
        EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&plane, launcher::kAnyKind, n, x, y, z), nullptr) << n;
    Aircraft small;
    small.shape = 1;
    small.animData = NewAnimBlock(3);
    // A 3-byte block claiming three launchers has no room for any slot.
    small.animData[0] = 0xC3;
    for (int n : {0, 1, 2})
        EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&small, launcher::kAnyKind, n, x, y, z), nullptr) << n;
    // Damaged: no launcher at all.
    plane.animData[0] = 0xCA;
    EXPECT_EQ(g_ShapeInterpreter.LauncherWorldPos(&plane, launcher::kAnyKind, 0, x, y, z), nullptr);
}

// Slots exist for the first four launchers only; a fifth weapon in a block
// that a restored game claims has five launchers is the walk's fault.
TEST_F(AnimDataTest, AFifthWeaponSlotIsFatal) {
    Bytes five;
    for (int k = 0; k < 5; ++k) five = Cat({five, Launcher(0x00)});
    TypedShape(1, 1, five);
    Aircraft plane;
    plane.shape = 1;
    // A 95-byte block whose byte 0 claims five launchers, built by hand, since NewAnimData reports
    // a fifth weapon.
    plane.animData = NewAnimBlock(95);
    plane.animData[0] = 0xC5;
    int32_t x, y, z;
    // Index 3, the fourth slot, is found; index 4 ends in the report, and the shape is released.
    EXPECT_NE(g_ShapeInterpreter.LauncherWorldPos(&plane, launcher::kAnyKind, 3, x, y, z), nullptr);
    EXPECT_EQ(ExpectFatal([&] { g_ShapeInterpreter.LauncherWorldPos(&plane, launcher::kAnyKind, 4, x, y, z); }).output,
              "ERROR! C:3d\\3dcom.cpp5042 \n");
    EXPECT_EQ(g_ShapeManager.holds, 0);
}

TEST_F(AnimDataTest, ThePlayersCockpitShapeHoldsItsLaunchers) {
    Shapes({{1, Typed(1, Launcher(0x00, 0, 300, 0))},
            {5, Typed(5, Launcher(0x00, 0, 100, 0))},
            {6, Typed(5, Launcher(0x00, 0, 200, 0))}});
    // Cockpit shapes 5 and 6 put their launchers 100 and 200 up, against 300 for the aircraft's
    // own shape.
    ItemType type{};
    type.cockpitShapes[0] = 5;
    type.cockpitShapes[1] = 6;
    Aircraft plane, other;
    for (Aircraft* a : {&plane, &other}) {
        a->shape = 1;
        a->itemType = &type;
        a->x = a->y = a->z = 0;
        a->heading = a->pitch = a->roll = 0;
        g_ShapeInterpreter.NewAnimData(a, 0);
    }
    g_ViewSelector.ownItem = &plane;
    struct Case {
        uint8_t mode;
        int own, other;
    };
    // For the viewer's own aircraft, modes 1 and 9 read cockpit shape 5, mode 0 cockpit shape 6
    // and mode 2 its own shape 1. The other aircraft always reads its own shape.
    for (const Case& c : {Case{1, 100, 300}, Case{0, 200, 300}, Case{9, 100, 300}, Case{2, 300, 300}}) {
        g_ViewSelector.viewMode = c.mode;
        int32_t x, y, z;
        g_ShapeInterpreter.LauncherWorldPos(&plane, launcher::kAnyKind, 0, x, y, z);
        EXPECT_NEAR(y, c.own, 1) << int{c.mode};
        g_ShapeInterpreter.LauncherWorldPos(&other, launcher::kAnyKind, 0, x, y, z);
        EXPECT_NEAR(y, c.other, 1) << int{c.mode};
    }
}

TEST_F(AnimDataTest, ContactPointsAndLauncherRecords) {
    TypedShape(1, 1, Cat({Launcher(0x00, 9, 9, 9), Launcher(0x30, 1, 2, 3), Launcher(0x28), Launcher(0x3F, 4, 5, 6)}));
    HeadingItem item;
    item.shape = 1;
    item.heading = 0;
    item.x = 1000;
    item.y = 0;
    item.z = -1000;
    struct Case {
        int n;
        int x, y, z;
    };
    // Index 0 is the first contact record (0x30 at 1, 2, 3) and index 1 the second (0x3F at 4, 5,
    // 6). The weapon and the 0x28 record are skipped, and indexes 2 and -1 leave the item's
    // position 1000, 0, -1000.
    for (const Case& c : {Case{0, 1001, 2, -997}, Case{1, 1004, 5, -994}, Case{2, 1000, 0, -1000}, Case{-1, 1000, 0, -1000}}) {
        int32_t x, y, z;
        g_ShapeInterpreter.ContactPointPos(&item, c.n, x, y, z);
        EXPECT_NEAR(x, c.x, 1) << c.n;
        EXPECT_NEAR(y, c.y, 1) << c.n;
        EXPECT_NEAR(z, c.z, 1) << c.n;
    }
    EXPECT_EQ(g_ShapeInterpreter.LauncherCount(1), 4);
    // The returned pointer is the record's kind byte, so the third record's reads 0x28.
    const uint8_t* third = g_ShapeInterpreter.GetLauncherPos(1, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third[0], 0x28);
    EXPECT_EQ(g_ShapeInterpreter.GetLauncherPos(1, 4), nullptr);
    // A shape with no launcher list gives null and a count of 0.
    TypedShape(2, 0);
    EXPECT_EQ(g_ShapeInterpreter.GetLauncherPos(2, 0), nullptr);
    EXPECT_EQ(g_ShapeInterpreter.LauncherCount(2), 0);
}

TEST_F(AnimDataTest, LivePartOffsetOfCompositesGroundUnitsAndOthers) {
    // Parts flagged 0x40 are the live parts: part 0 at x 10 and part 2 at (0, 5, 30), while the
    // unflagged middle part is skipped. Type 12 takes three bytes, so the slices start at 0, 3 and
    // 6.
    Shapes({{2, Composite(Cat({Part(3, 10, 0, 0, 0x40), Part(3, 20, 0, 0), Part(3, 0, 5, 30, 0x40)}))}, {3, Typed(12)}});
    ShapeItem field;
    field.shape = 2;
    g_ShapeInterpreter.NewAnimData(&field, 0);
    int32_t x, y, z;
    ASSERT_TRUE(g_ShapeInterpreter.LivePartOffset(&field, 0, x, y, z));
    EXPECT_EQ(x, 10);
    ASSERT_TRUE(g_ShapeInterpreter.LivePartOffset(&field, 1, x, y, z));
    EXPECT_EQ(y, 5);
    EXPECT_EQ(z, 30);
    // With part 0 destroyed, index 0 moves to part 2; index 1 finds nothing and zeroes the
    // outputs.
    field.animData[0] |= 0x18;
    ASSERT_TRUE(g_ShapeInterpreter.LivePartOffset(&field, 0, x, y, z));
    EXPECT_EQ(z, 30);
    EXPECT_FALSE(g_ShapeInterpreter.LivePartOffset(&field, 1, x, y, z));
    EXPECT_EQ(x | y | z, 0);

    // A ground unit and the units following it.
    TypedShape(4, 0);
    GroundItem units[3];
    for (int i = 0; i < 3; ++i) {
        units[i].shape = 4;
        // The units stand at x 0, 100, 400 and z 0, -1, -2, linked in order through nextWingman.
        units[i].x = 100 * i * i;
        units[i].y = 0;
        units[i].z = -i;
        units[i].nextWingman = i < 2 ? &units[i + 1] : nullptr;
    }
    // Unit 1, with a repair count of 2, is passed over, so index 1 lands on unit 2 at x 400.
    units[1].SetRepairCount(2);
    struct Case {
        int n;
        bool found;
        int x;
    };
    for (const Case& c : {Case{0, true, 0}, Case{1, true, 400}, Case{2, false, 0}}) {
        EXPECT_EQ(g_ShapeInterpreter.LivePartOffset(&units[0], c.n, x, y, z), c.found) << c.n;
        EXPECT_EQ(x, c.x) << c.n;
    }
    // With unit 0 passed over as well, index 0 lands on unit 2.
    units[0].SetRepairCount(1);
    EXPECT_TRUE(g_ShapeInterpreter.LivePartOffset(&units[0], 0, x, y, z));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(z, -2);
    units[2].nextWingman = &units[0];  // a chain that loops still ends
    EXPECT_FALSE(g_ShapeInterpreter.LivePartOffset(&units[0], 5000, x, y, z));
    units[2].nextWingman = nullptr;
    // Any other item: where it stands, while it stands.
    HeadingItem hut;
    hut.shape = 4;
    // A hut with no repair count is found at any index; a count of 3 makes it not found.
    EXPECT_TRUE(g_ShapeInterpreter.LivePartOffset(&hut, 3, x, y, z));
    hut.SetRepairCount(3);
    EXPECT_FALSE(g_ShapeInterpreter.LivePartOffset(&hut, 0, x, y, z));
}

TEST_F(AnimDataTest, NearestMarkerPartAndVitalParts) {
    // The marker parts are shape 120 at z -38000 and shape 124 at z +38000, with the item standing
    // at (1000, 0, 1000).
    Shapes({{2, Composite(Cat({Part(3, 0, 0, 0, 0x40), Part(120, 0, 0, -38000), Part(124, 0, 0, 38000), Part(3, 5, 0, 0, 0x40)}))},
            {3, Typed(0)},
            {120, Typed(0)},
            {124, Typed(0)}});
    ShapeItem field;
    field.shape = 2;
    field.x = 1000;
    field.y = 0;
    field.z = 1000;
    g_ShapeInterpreter.NewAnimData(&field, 0);
    int32_t x, y, z;
    uint16_t heading = 0;
    // From z 30000 the nearer marker is 124, at 1000 + 38000 = 39000. From -30000 it is 120, at
    // 1000 - 38000 = -37000. The heading points from the query toward it: dx 1000, dz -37000 +
    // 30000 = -7000.
    ASSERT_TRUE(g_ShapeInterpreter.NearestMarkerPart(&field, 0, 0, 30000, x, y, z, heading));
    EXPECT_EQ(z, 39000);
    EXPECT_EQ(x, 1000);
    ASSERT_TRUE(g_ShapeInterpreter.NearestMarkerPart(&field, 0, 0, -30000, x, y, z, heading));
    EXPECT_EQ(z, -37000);
    EXPECT_EQ(heading, Maths::RangeHeadingPitch(1000, 0, -7000).heading);

    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&field), 0);
    // Each part takes one byte, so the vital parts flagged 0x40 sit at slices 0 and 3. The count
    // stays 0 while either is left and becomes 2 when both are destroyed.
    field.animData[0] = 0x18;
    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&field), 0);
    field.animData[3] = 0x10;  // damaged, not destroyed
    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&field), 0);
    field.animData[3] = 0x18;
    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&field), 2);
    HeadingItem single;
    single.shape = 3;
    g_ShapeInterpreter.NewAnimData(&single, 0);
    single.animData[0] = 0x18;
    EXPECT_EQ(g_ShapeInterpreter.VitalPartsDestroyed(&single), 0);
    EXPECT_FALSE(g_ShapeInterpreter.NearestMarkerPart(&single, 0, 0, 0, x, y, z, heading));
}

TEST_F(AnimDataTest, EnsureAnimDataFillsOnlyItemsWithout) {
    TypedShape(1, 8);
    SectorGrid grid;
    auto* bare = new ShapeItem;
    auto* held = new ShapeItem;
    for (ShapeItem* i : {bare, held}) {
        i->shape = 1;
        i->x = i->y = i->z = 0;
    }
    held->x = 3 << 20;
    grid.AddToSector(bare);
    grid.AddToSector(held);
    // A 12-byte block, not type 8's 10, so a refill would show by size as well as by address.
    held->animData = NewAnimBlock(12);
    uint8_t* kept = held->animData;
    grid.EnsureAnimData();
    ASSERT_NE(bare->animData, nullptr);
    // The bare item gets a fresh type-8 block: 10 bytes, starting 0x80.
    EXPECT_EQ(AnimBlockSize(bare->animData), 10u);
    EXPECT_EQ(bare->animData[0], 0x80);
    EXPECT_EQ(held->animData, kept);
    // Frees both items, which the grid holds.
    grid.DeleteAllItems();
}

}  // namespace
