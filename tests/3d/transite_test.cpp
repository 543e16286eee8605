// The transient manager and its effect spawners on a small world: a few
// items in a sector grid, plain shapes for every effect, the virtual clock
// and the shared generator's draws set by the test.
#include "3d/transite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/settings.h"
#include "bfields/persons.h"
#include "movecode/movelist.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/shapes.h"

namespace transite_test {

using namespace testshapes;
using testrandom::SetNextDrawsTo;

constexpr int kSourceShape = 2;     // a plain shape, radius 10
constexpr int kAircraftShape = 3;   // two bomb launchers
constexpr int kCompositeShape = 4;  // a breakable part (5) and a plain one
constexpr int kBreakableShape = 5;  // shape type 7
// Every shape an effect spawner may make. SetUp writes each as a plain type-4 shape; 300 is the
// one that goes to SHAPES2.
constexpr int kEffectShapes[] = {25,  29,  30,  31,  34,  35,  37,  38,  39,  41,  42,  43,  44,
                                 45,  49,  51,  53,  54,  56,  57,  106, 111, 112, 113, 115, 117,
                                 118, 119, 122, 125, 128, 129, 300};
// (7 << 20) + 300000 = 7640032, the default x and z for the items that Add makes.
constexpr int32_t kBase = (7 << 20) + 300000;

// The one-byte return that ends each written shape.
Bytes Ret() { return Op(6); }
// A launcher instruction: opcode 100, a kind byte and three zero words. Shape 3 holds two of kind
// 0x10, and the bomb tests release one bomb from each.
Bytes Launcher(int kind) { return Op(100, Cat({Bytes{static_cast<uint8_t>(kind)}, W({0, 0, 0})})); }
Bytes Long(int64_t v) {
    Bytes b;
    Put32(b, v);
    return b;
}
// A part instruction: the shape word, then x as the first long, then zeros. The debris test sees x
// = 2000 reappear as the offset of the breakable part.
Bytes Part(int shape, int x) { return Op(12, Cat({W({shape}), Long(x), W({0}), Long(0), Bytes{0}})); }

class TransientTest : public testfiles::FileSystemTest {
public:
    void SetUp() override {
        FileSystemTest::SetUp();
        // Starts from the shapes' own file list and adds one line for each effect shape above 16
        // other than 191.
        std::string files = ShapeFiles();
        char line[32];
        for (int n : kEffectShapes) {
            if (n <= 16 || n == 191) continue;
            // Shape 25 gives "6F19 S25.SHP", and shape 300 gives 0x6F00 + 0x12C = 0x702C.
            std::snprintf(line, sizeof line, "%04X S%d.SHP\n", 0x6F00 + n, n);
            files += line;
        }
        // Shape 300's file, 0x702C, lies in the directory after the shapes' own.
        WriteTree(ShapeTree() + "70 04 SHAPES2 0F02\n", files, root_ / "tree");
        std::filesystem::copy(root_ / "tree" / "game", Drive('C'), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(g_FileManager.Init());
        InitShapesModule();
        InitImageMapModule();
        Header plain;
        plain.type = 4;
        // Every effect shape is written as type 4 with a lone return, so each spawned transient
        // has a loadable shape.
        for (int n : kEffectShapes) Write(n, Shape(Ret(), plain));
        // Shape 191 is the marker made by the kind-2 deferred kill and by SpawnMarkerA.
        Write(191, Shape(Ret(), plain));
        Header source;
        source.radius = 10;
        source.type = 4;  // a counter word at byte 1
        Write(kSourceShape, Shape(Ret(), source));
        Header aircraft;
        aircraft.type = 1;
        // Launchers 21 names the first Launcher at 23, after the leading return at 22, in the way
        // that main 20 names 22.
        aircraft.launchers = 21;
        Write(kAircraftShape, Shape(Cat({Ret(), Launcher(0x10), Launcher(0x10), Ret()}), aircraft));
        Header breakable;
        breakable.type = 7;
        Write(kBreakableShape, Shape(Ret(), breakable));
        Header composite;
        composite.classByte = 3 << 6;
        // A drawbetween whose word names 33, the first Part, right after its own eleven bytes
        // (22-32). Its two limits are the widest longs.
        const Bytes between = Op(93, Cat({W({22 + 11}), Long(INT32_MIN), Long(INT32_MAX)}));
        Write(kCompositeShape,
              Shape(Cat({between, Part(kSourceShape, 0), Part(kBreakableShape, 2000), Ret()}), composite));

        // Clears the world state that spawners and lifetime moves read: the lists, the current
        // grid, the manager, the settings and the player.
        g_MovementLists.Clear();
        g_MovementLists.currentGrid = &grid;
        g_TransientManager.Reset();
        g_Settings = SettingsRecord{};
        SetPlayerAircraft(nullptr);
        EyeAt(0, 0, 0);
    }
    void TearDown() override {
        // The grid deletes its items, transients included, before the lists are cleared. The final
        // check then needs every pool slot back at 0.
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_MovementLists.currentGrid = nullptr;
        SetPlayerAircraft(nullptr);
        g_Settings = SettingsRecord{};
        g_ShapeManager.holds = 0;
        DoneImageMapModule();
        DoneShapesModule();
        FileSystemTest::TearDown();
        EXPECT_EQ(g_TransientManager.SlotsInUse(), 0);
    }
    void Write(int n, const Bytes& bytes) {
        // Shapes from 256 up live in SHAPES2, the directory added in SetUp.
        const char* folder = n >= 256 ? "SHAPES2" : "SHAPES";
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / folder / ("S" + std::to_string(n) + ".SHP"), Str(bytes));
    }
    // Moves only the view position. The spawners compare against it for distance and stand-off.
    static void EyeAt(int32_t x, int32_t y, int32_t z) {
        g_ViewSelector.x = x;
        g_ViewSelector.y = y;
        g_ViewSelector.z = z;
    }

    // An item of the world, linked into the grid; the grid frees it.
    template <typename T>
    T* Add(int16_t shape, int32_t x = kBase, int32_t y = 20000, int32_t z = kBase) {
        // The item is made with new and handed to the grid, which deletes it in TearDown.
        auto* item = new T;
        item->shape = shape;
        item->x = x;
        item->y = y;
        item->z = z;
        // Each field is set only when T has the matching base, so one template covers plain,
        // moving, mobile and aircraft items.
        if constexpr (std::is_base_of_v<HeadingItem, T>) item->heading = 0x1000;
        if constexpr (std::is_base_of_v<PitchItem, T>) item->pitch = 0x0200;
        if constexpr (std::is_base_of_v<AttitudeItem, T>) item->roll = 0;
        if constexpr (std::is_base_of_v<MovingItem, T>) {
            item->vx = item->vy = item->vz = 0;
            item->horizontalSpeed = item->speed = 100;
        }
        if constexpr (std::is_base_of_v<MobileItem, T>) item->movecode = 0;
        // The item's state block is made before it joins the grid; ItemState and the destroyed
        // bits read it.
        g_ShapeInterpreter.NewAnimData(item, 1);
        grid.AddToSector(item);
        return item;
    }
    // A transient of the manager, in the grid.
    TransientItem* Made(int32_t lifetime, int16_t shape = 53) {
        // The fourth argument is the movecode. The result is nullptr once the pool is full, so
        // only a real transient goes into the grid.
        TransientItem* t = g_TransientManager.NewTransient(source, shape, lifetime, 20);
        if (t != nullptr) grid.AddToSector(t);
        return t;
    }
    static std::vector<TransientItem*> List() {
        std::vector<TransientItem*> all;
        // The list runs newest first.
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink) all.push_back(t);
        return all;
    }
    // What a spawner made, in the order it made them.
    static std::vector<TransientItem*> Since(TransientItem* oldHead) {
        std::vector<TransientItem*> made;
        // Collects everything pushed since oldHead, then reverses it so that index 0 is the first
        // one made.
        for (TransientItem* t = g_MovementLists.transientList; t != oldHead; t = t->transientLink) made.push_back(t);
        std::reverse(made.begin(), made.end());
        return made;
    }
    // A mobile item of shape 2 (radius 10) at kBase, used as the launcher of every transient made
    // through Made.
    void SetUpSource() { source = Add<MobileItem>(kSourceShape); }

    SectorGrid grid;
    ShapeItem* source = nullptr;
};

// --- The manager ---------------------------------------------------------------------

TEST_F(TransientTest, ThinningKillsTheLeastLivedFromTheHeadAndFreesWithTheKillList) {
    SetUpSource();
    std::vector<TransientItem*> made;
    // Lifetimes run 1000 to 1130, so only the values set below are the least.
    for (int k = 0; k < 131; ++k) made.push_back(Made(1000 + k));
    // The list runs newest first: made[130] is the head.
    TransientItem* killed = made[100];
    killed->lifetime = 0;  // the least of all, but already killed
    g_TransientManager.Kill(killed);
    made[50]->lifetime = 5;
    made[20]->lifetime = 7;  // equal lifetimes: the one nearer the head goes
    made[80]->lifetime = 7;
    // 131 were made and one is killed, which leaves 130 live.
    ASSERT_EQ(g_TransientManager.liveCount, 130);
    ASSERT_EQ(g_TransientItemCount, 130);
    // Thinning to 128 kills the two least-lived live transients. Those are made[50] with 5, then
    // made[80] with 7, which was made later and so lies nearer the head than made[20]. The
    // already-killed made[100] is freed along with them.
    g_TransientManager.DeleteKilled();
    EXPECT_EQ(g_TransientManager.liveCount, 128);
    EXPECT_EQ(g_TransientItemCount, 128);
    EXPECT_EQ(g_TransientManager.killList, nullptr);
    const std::vector<TransientItem*> left = List();
    ASSERT_EQ(left.size(), 128u);
    for (TransientItem* gone : {made[100], made[50], made[80]})
        EXPECT_EQ(std::count(left.begin(), left.end(), gone), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), made[20]), 1);
    EXPECT_EQ(g_TransientManager.SlotsInUse(), 128);
    // None of them is still in the grid.
    int inGrid = 0;
    // Counting the transient items left in the sectors shows each freed one was unlinked from the
    // grid as well.
    for (int s = 0; s < SectorGrid::kSectors; ++s)
        for (ShapeItem* i = grid.heads[s]; i != nullptr; i = i->sectorLink) inGrid += i->TypeCode() == item_type::kTransientItem;
    EXPECT_EQ(inGrid, 128);
    // At 128 nothing more is thinned.
    g_TransientManager.DeleteKilled();
    EXPECT_EQ(List().size(), 128u);
}

TEST_F(TransientTest, ThinningStopsWhenOnlyKilledTransientsAreLeft) {
    SetUpSource();
    for (int k = 0; k < 10; ++k) g_TransientManager.Kill(Made(k));
    // Counts that claim more live transients than the list holds.
    g_TransientManager.liveCount = 200;
    g_TransientManager.Thin();
    EXPECT_EQ(g_TransientManager.KillListCount(), 10);
    g_TransientManager.DeleteKilled();
    EXPECT_TRUE(List().empty());
}

TEST_F(TransientTest, ASecondKillChangesNothingAndResetClearsBothCounts) {
    SetUpSource();
    TransientItem* a = Made(10);
    TransientItem* b = Made(10);
    a->SetSide(2);
    // A second Kill of the same transient must neither add it again nor lower the counts twice.
    g_TransientManager.Kill(a);
    g_TransientManager.Kill(a);
    EXPECT_EQ(g_TransientManager.KillListCount(), 1);
    EXPECT_EQ(g_TransientManager.liveCount, 1);
    EXPECT_EQ(g_TransientItemCount, 1);
    // Killing sets movecode 1.
    EXPECT_EQ(a->Movecode(), 1);
    EXPECT_EQ(a->Side(), 2);  // the side stays
    g_TransientManager.Kill(b);
    g_TransientManager.Kill(a);  // the tail is also on the list
    EXPECT_EQ(g_TransientManager.KillListCount(), 2);
    EXPECT_EQ(g_TransientManager.killList, a);
    g_TransientManager.DeleteKilled();
    EXPECT_TRUE(List().empty());
    Made(10);
    g_TransientManager.gunInterval = 2;
    g_TransientManager.burstCounter = 7;
    // Reset zeroes both counts and puts gunInterval back to 6 and burstCounter back to 0.
    g_TransientManager.Reset();
    EXPECT_EQ(g_TransientManager.liveCount, 0);
    EXPECT_EQ(g_TransientItemCount, 0);
    EXPECT_EQ(g_TransientManager.gunInterval, 6);
    EXPECT_EQ(g_TransientManager.burstCounter, 0u);
}

TEST_F(TransientTest, ShapeNumbersUpTo300AndTheReportBeyond) {
    SetUpSource();
    TransientItem* t = g_TransientManager.NewTransient(source, 300, 10, 0x7F);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->shape, 300);
    EXPECT_EQ(t->movecode, 0x3F);  // bits 0-5 only: side 0
    EXPECT_EQ(t->launcher, source);
    EXPECT_EQ(t->x, source->x);
    EXPECT_NE(t->animData, nullptr);
    grid.AddToSector(t);
    for (int shape : {301, -1}) {
        // Shape 301 and shape -1 both stop at the same report with the exact printed message.
        FatalExit e = ExpectFatal([&] { g_TransientManager.NewTransient(source, shape, 10, 20); });
        EXPECT_EQ(e.location, "C:3d\\transite.cpp");
        EXPECT_EQ(e.line, 2631);
        EXPECT_EQ(e.output, "ERROR! C:3d\\transite.cpp2631 \n");
    }
    // The two refused calls made nothing; the one transient is the shape-300 one.
    EXPECT_EQ(g_TransientManager.liveCount, 1);
}

TEST_F(TransientTest, DeferredKillsByKindAndUid) {
    struct Case {
        const char* name;
        uint32_t uid;
        uint8_t kind;
        // The shape the request should spawn, or 0 when it should spawn none.
        int16_t madeShape;  // 0: nothing made
        uint8_t movecode;
        bool destroyed;
    };
    // Kinds 0 and 1 make shape 41 with movecode 29 and destroy the target. Kind 2 makes marker 191
    // following the target and leaves it standing. Kind 3 makes long smoke 125 and destroys. Kind
    // 4, uid 0, and a uid whose table slot is null make nothing.
    const Case cases[] = {
        {"destroy 0", 77, 0, 41, 29, true},  {"destroy 1", 77, 1, 41, 29, true},
        {"marker", 77, 2, 191, 27, false},   {"forced hit: long smoke", 77, 3, 125, 47, true},
        {"above 3", 77, 4, 0, 0, false},     {"no request", 0, 1, 0, 0, false},
        {"no item", 78, 1, 0, 0, false},
    };
    SetUpSource();
    for (const Case& c : cases) {
        auto* target = Add<MobileItem>(kSourceShape);
        // Uid 77 names a fresh target on each pass; 78 names no item.
        BattleField::uidTable[77] = target;
        BattleField::uidTable[78] = nullptr;
        TransientItem* head = g_MovementLists.transientList;
        g_TransientManager.RequestDeferredKill(c.uid, c.kind);
        // The request only records uid and kind; DeferredKill on the grid carries them out.
        g_TransientManager.DeferredKill(&grid);
        const std::vector<TransientItem*> made = Since(head);
        if (c.madeShape == 0) {
            EXPECT_TRUE(made.empty()) << c.name;
        } else {
            ASSERT_EQ(made.size(), 1u) << c.name;
            EXPECT_EQ(made[0]->shape, c.madeShape) << c.name;
            EXPECT_EQ(made[0]->Movecode(), c.movecode) << c.name;
            if (c.kind != 3) { EXPECT_EQ(made[0]->parameter, 10) << c.name; }
            if (c.kind == 2) { EXPECT_EQ(made[0]->followed, target); }
        }
        // A target counts as destroyed when bits 0x18 of its first state byte are both set.
        EXPECT_EQ((target->animData[0] & 0x18) == 0x18, c.destroyed) << c.name;
        EXPECT_EQ(g_TransientManager.deferredUid, 0u) << c.name;
        // DeferredKill always clears the uid. It clears the kind only when a request was made;
        // with uid 0 the kind keeps its value.
        EXPECT_EQ(g_TransientManager.deferredKind, c.uid == 0 ? c.kind : 0) << c.name;  // no request: untouched
        BattleField::uidTable[77] = nullptr;
    }
}

TEST_F(TransientTest, LifetimeMovecodes) {
    SetUpSource();
    auto* followed = Add<MobileItem>(kSourceShape);
    // 22: counts down by 3, dies at 0 or less, follows its item.
    TransientItem* t = Made(3);
    // Worked example: lifetime 3 less 3 is 0. The first move leaves it live; the second takes it
    // below 0 and kills it.
    t->SetMovecode(22);
    t->followed = followed;
    EXPECT_TRUE(g_TransientManager.MoveLifetime(t));
    EXPECT_EQ(t->lifetime, 0);
    EXPECT_EQ(t->launcher, followed);
    EXPECT_FALSE(g_TransientManager.OnKillList(t));
    EXPECT_TRUE(g_TransientManager.MoveLifetime(t));
    EXPECT_TRUE(g_TransientManager.OnKillList(t));
    // 23: also dies when 64 or more stand on the list.
    TransientItem* u = Made(3000);
    u->SetMovecode(23);
    while (List().size() < 63) Made(3000);
    EXPECT_TRUE(g_TransientManager.MoveLifetime(u));
    EXPECT_EQ(u->lifetime, 2997);
    Made(3000);
    EXPECT_TRUE(g_TransientManager.MoveLifetime(u));
    EXPECT_TRUE(g_TransientManager.OnKillList(u));
    // 24: at once; other codes are not the manager's.
    TransientItem* v = Made(3000);
    v->SetMovecode(24);
    EXPECT_TRUE(g_TransientManager.MoveLifetime(v));
    EXPECT_TRUE(g_TransientManager.OnKillList(v));
    TransientItem* w = Made(3000);
    w->SetMovecode(25);
    // Movecode 25 returns false and leaves the lifetime at 3000, untouched.
    EXPECT_FALSE(g_TransientManager.MoveLifetime(w));
    EXPECT_EQ(w->lifetime, 3000);
    g_TransientManager.DeleteKilled();
}

TEST_F(TransientTest, AFullPoolRefusesAndTheSpawnersGoOn) {
    SetUpSource();
    while (g_TransientManager.SlotsInUse() < TransientManager::kPoolSlots - 1) ASSERT_NE(Made(5000), nullptr);
    // One slot left: the shower makes one piece and skips thirteen.
    TransientItem* head = g_MovementLists.transientList;
    // With one slot left, the fourteen-piece shower makes one piece and does not stop at the
    // refusals.
    g_TransientManager.SpawnDebrisShower(source, &grid);
    EXPECT_EQ(Since(head).size(), 1u);
    EXPECT_EQ(g_TransientManager.SlotsInUse(), TransientManager::kPoolSlots);
    EXPECT_EQ(g_TransientManager.NewTransient(source, 53, 10, 20), nullptr);
    EXPECT_EQ(g_TransientManager.NewTransientFrom(source, 53, 10, 20), nullptr);
    // With the pool full, both spawners must return without making anything.
    g_TransientManager.SpawnSmokeRing(source, &grid);
    g_TransientManager.SpawnBigExplosion(source, &grid);
    EXPECT_EQ(g_TransientManager.liveCount, TransientManager::kPoolSlots);
    // Thinning to 128 frees slots for the next frame.
    g_TransientManager.DeleteKilled();
    EXPECT_EQ(g_TransientManager.SlotsInUse(), 128);
    EXPECT_NE(Made(10), nullptr);
}

// --- The spawners ----------------------------------------------------------------------

TEST_F(TransientTest, SpawnersAtBothEndsOfTheirDraws) {
    struct Case {
        const char* name;
        uint16_t draw;  // every draw of the case
        // Makes the effect from the item the test builds. Some cases also set up a player, eye or
        // side first.
        std::function<void(TransientTest&, ShapeItem*)> spawn;
        std::vector<int> shapes;  // of what is made, in order
        std::function<void(const std::vector<TransientItem*>&, ShapeItem*)> check;
    };
    // n copies of one shape number, the expected shapes of a uniform spawn.
    auto all = [](int shape, int n) { return std::vector<int>(static_cast<size_t>(n), shape); };
    auto cat = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"bullet low", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnBullet(s, nullptr, 111, 5, 6, 7); },
         {111},
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             // With every draw 0 the bullet lives 51; with 0xFFFF it lives 79, as the next case
             // checks.
             EXPECT_EQ(m[0]->lifetime, 51);
             EXPECT_EQ(m[0]->Movecode(), 25);
             EXPECT_EQ(m[0]->x, 5);
             EXPECT_EQ(m[0]->z, 7);
             EXPECT_GT(m[0]->speed, 100 + 5900);  // 6000 x cosine of a small pitch
         }},
        {"bullet high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnBullet(s, nullptr, 111, 5, 6, 7); },
         {111}, [](const std::vector<TransientItem*>& m, ShapeItem*) { EXPECT_EQ(m[0]->lifetime, 79); }},
        {"big explosion low", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnBigExplosion(s, nullptr); },
         cat({39}, all(42, 5)),
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             // The first transient is the fire, with lifetime 10000 and movecode 23. The five
             // after it are debris, whose shape is 42 at the low draw and 45 at the high one.
             EXPECT_EQ(m[0]->lifetime, 10000);
             EXPECT_EQ(m[0]->Movecode(), 23);
             for (size_t k = 1; k < m.size(); ++k) {
                 EXPECT_EQ(m[k]->vy, 100);
                 EXPECT_EQ(m[k]->speed, 100);
                 EXPECT_EQ(m[k]->lifetime, 500);
                 EXPECT_EQ(m[k]->Movecode(), 30);
                 EXPECT_EQ(m[k]->y, 10);  // 10 above the flat ground
             }
         }},
        {"big explosion high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnBigExplosion(s, nullptr); },
         cat({39}, all(45, 5)),
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             // At the top draw the debris rise at 299 with speed 199 and heading 0xFFFF.
             EXPECT_EQ(m[1]->vy, 299);
             EXPECT_EQ(m[1]->speed, 199);
             EXPECT_EQ(m[1]->heading, 0xFFFF);
         }},
        {"debris shower low", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnDebrisShower(s, nullptr); },
         all(37, 14),
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             // At draw 0 the first piece falls at -200 with speed 500; at the top draw the last
             // piece rises at 199 with speed 101.
             EXPECT_EQ(m[0]->vy, -200);
             EXPECT_EQ(m[0]->speed, 500);
         }},
        {"debris shower high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnDebrisShower(s, nullptr); },
         all(37, 14),
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             EXPECT_EQ(m[13]->vy, 199);
             EXPECT_EQ(m[13]->speed, 101);
         }},
        {"delayed bursts low", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnDelayedBursts(s, nullptr); },
         all(53, 3),
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             // The low draw makes three bursts that go at once (lifetime 0) and leaves the item's
             // delay at 0.
             for (TransientItem* t : m) EXPECT_EQ(t->lifetime, 0);
             EXPECT_EQ(m[0]->x, s->x);  // r as a signed word
             EXPECT_EQ(ItemState(s).I16(1), 0);
         }},
        {"delayed bursts high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnDelayedBursts(s, nullptr); },
         all(53, 5),
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             for (size_t k = 0; k < m.size(); ++k) {
                 // The k-th burst waits 99 × (k + 1): 99, 198, 297, 396, 495. The last of these is
                 // the item's running delay.
                 EXPECT_EQ(m[k]->lifetime, 99 * static_cast<int32_t>(k + 1));
                 EXPECT_EQ(m[k]->Movecode(), 34);
                 EXPECT_EQ(m[k]->x, s->x - 1);
             }
             EXPECT_EQ(ItemState(s).I16(1), 495);  // the running delay
         }},
        {"flak low, eye far", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnFlakBursts(s, nullptr); },
         all(53, 4),
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             for (TransientItem* t : m) {
                 EXPECT_EQ(t->lifetime, 0);
                 // With the eye far away and the draws at 0, all four bursts sit 4000 below the
                 // item in x and y and go at once.
                 EXPECT_EQ(t->x, s->x - 4000);
                 EXPECT_EQ(t->y, s->y - 4000);
                 EXPECT_EQ(t->heading, 0);
                 EXPECT_EQ(t->parameter, 1);
             }
         }},
        {"flak high, eye near", 0xFFFF,
         [](TransientTest& f, ShapeItem* s) {
             // A player aircraft, an eye 40000 away along z and side 2 on the source set up the
             // near case.
             auto* player = f.Add<Aircraft>(kSourceShape);
             player->heading = 0x2345;
             player->speed = 777;
             SetPlayerAircraft(player);
             EyeAt(s->x, s->y, s->z + 40000);
             static_cast<MobileItem*>(s)->SetSide(2);
             g_TransientManager.SpawnFlakBursts(s, nullptr);
         },
         all(53, 4),
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             for (size_t k = 0; k < m.size(); ++k) {
                 // Each burst waits 79 × (k + 1) and takes the player's heading and speed; side 2
                 // makes parameter 0.
                 EXPECT_EQ(m[k]->lifetime, 79 * static_cast<int32_t>(k + 1));
                 EXPECT_EQ(m[k]->x, s->x + 3999);
                 EXPECT_EQ(m[k]->heading, 0x2345);
                 EXPECT_EQ(m[k]->speed, 777);
                 EXPECT_EQ(m[k]->parameter, 0);  // side 2
             }
         }},
        {"smoke ring", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnSmokeRing(s, nullptr); },
         all(115, 16),
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             for (size_t k = 0; k < m.size(); ++k) {
                 // Headings step by 4096: 4096, 8192 and so on to 61440. The sixteenth is 65536,
                 // which wraps to 0 in 16 bits.
                 EXPECT_EQ(m[k]->heading, static_cast<uint16_t>(4096 * (k + 1)));
                 EXPECT_EQ(m[k]->speed, 250);
                 EXPECT_EQ(m[k]->vy, 0);
                 EXPECT_EQ(m[k]->y, 0);
                 EXPECT_EQ(m[k]->Movecode(), 44);
             }
         }},
        {"gun-hit puff high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnGunHitPuff(s, nullptr); },
         cat({115}, all(38, 3)),
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             // The puff is the first transient, with lifetime 16, followed by three pieces of
             // shape 38.
             EXPECT_EQ(m[0]->lifetime, 16);
             EXPECT_EQ(m[1]->Movecode(), 37);
             EXPECT_EQ(m[1]->pitch, 0x3FFF);
             EXPECT_EQ(m[1]->vy, 199);
             EXPECT_EQ(m[1]->speed, 199);
         }},
        {"sparks high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnSparks(s, nullptr); },
         all(37, 2),
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             auto* h = static_cast<PitchItem*>(s);
             // The spark's heading and pitch are offset from the source's own heading and pitch by
             // the draw-derived amounts.
             EXPECT_EQ(m[0]->heading, static_cast<uint16_t>(h->heading + 43691 - 21844));
             EXPECT_EQ(m[0]->pitch, static_cast<uint16_t>(h->pitch - 21844));
             EXPECT_EQ(m[0]->speed, 100);
         }},
        {"trail puff, near, low", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnTrailPuff(s, nullptr, 0); },
         {115},
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             // At draw 0 the near puff lives 40 and stands still; the far one at the top draw
             // moves at 399.
             EXPECT_EQ(m[0]->lifetime, 40);
             EXPECT_EQ(m[0]->speed, 0);
         }},
        {"trail puff, far, high", 0xFFFF,
         [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnTrailPuff(s, nullptr, 1); }, {115},
         [](const std::vector<TransientItem*>& m, ShapeItem*) { EXPECT_EQ(m[0]->speed, 399); }},
        {"trail puff, short", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnTrailPuff(s, nullptr, 0x80); },
         {115},
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             // Flag 0x80 halves the life to 20 and turns the heading back by 8192 from the
             // source's.
             EXPECT_EQ(m[0]->lifetime, 20);
             EXPECT_EQ(m[0]->heading, static_cast<uint16_t>(static_cast<HeadingItem*>(s)->heading - 8192));
         }},
        {"marker A high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnMarkerA(s, nullptr); },
         {191},
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             // At the top draw the marker's parameter is 150 + 149 = 299. It follows the item and
             // takes its heading.
             EXPECT_EQ(m[0]->parameter, 150 + 149);
             EXPECT_EQ(m[0]->followed, s);
             EXPECT_EQ(m[0]->heading, static_cast<HeadingItem*>(s)->heading);
         }},
        {"ground flash high", 0xFFFF, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnGroundFlash(s, nullptr); },
         {49},
         [](const std::vector<TransientItem*>& m, ShapeItem*) {
             // The flash's state word 1 reads 2 and its pitch reads 1.
             EXPECT_EQ(ItemState(m[0]).U16(1), 2);
             EXPECT_EQ(m[0]->pitch, 1);
         }},
        {"runners", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnRunners(s, nullptr, 0, 0, 3); },
         all(35, 3),
         [](const std::vector<TransientItem*>& m, ShapeItem* s) {
             // Heading 0 places the runners along +z, 999 from the item; they follow the item with
             // movecode 32.
             EXPECT_EQ(m[0]->z, s->z + 999);  // heading 0: 1000 along +z
             EXPECT_EQ(m[0]->followed, s);
             EXPECT_EQ(m[0]->Movecode(), 32);
         }},
        {"explosion with debris", 0, [](TransientTest&, ShapeItem* s) { g_TransientManager.SpawnExplosionWithDebris(s, nullptr); },
         cat({31}, all(37, 14)),
         [](const std::vector<TransientItem*>& m, ShapeItem*) { EXPECT_EQ(m[0]->Movecode(), 21); }},
    };
    for (const Case& c : cases) {
        SetUpSource();
        SetPlayerAircraft(nullptr);
        EyeAt(0, 0, 0);
        TransientItem* head = g_MovementLists.transientList;
        // Every draw of the shared generator returns c.draw, so each case sees one end of the
        // spawner's range.
        SetNextDrawsTo(c.draw, testrandom::kMaxDraws);
        c.spawn(*this, source);
        const std::vector<TransientItem*> made = Since(head);
        std::vector<int> shapes;
        for (TransientItem* t : made) shapes.push_back(t->shape);
        EXPECT_EQ(shapes, c.shapes) << c.name;
        // The check indexes into made, so it runs only when the count matches.
        if (made.size() == c.shapes.size()) c.check(made, source);
        // Every spawned transient must carry side 0, whatever side the source has.
        for (TransientItem* t : made) EXPECT_EQ(t->Side(), 0) << c.name;
        if (::testing::Test::HasFailure()) ADD_FAILURE() << "in " << c.name;
    }
}

TEST_F(TransientTest, TheExplosionStandsOffTowardsTheEyeButNotFromAnEyeAtTheItem) {
    SetUpSource();
    for (bool eyeAtItem : {false, true}) {
        EyeAt(source->x + (eyeAtItem ? 0 : 50000), source->y, source->z);
        TransientItem* head = g_MovementLists.transientList;
        g_TransientManager.SpawnExplosion(source, &grid, 0);
        const std::vector<TransientItem*> made = Since(head);
        // The explosion, the spray of five, the shower of fourteen.
        ASSERT_EQ(made.size(), 20u);
        // The push is 10 * 16 + 4 = 164 for a source of radius 10, along +x towards the eye. An
        // eye on the item gives no direction and so no push.
        const int32_t push = eyeAtItem ? 0 : 10 * 16 + 4;
        EXPECT_EQ(made[0]->shape, 25);
        EXPECT_EQ(made[0]->x, source->x + push) << eyeAtItem;
        // The heading takes the same value as the push.
        EXPECT_EQ(made[0]->heading, push);
        EXPECT_EQ(made[0]->pitch, 0);
        EXPECT_EQ(made[0]->roll, 0);
        // With a shape given: at the item, shower only.
        head = g_MovementLists.transientList;
        // Given a shape, it spawns 15 transients, all from the item itself.
        g_TransientManager.SpawnExplosion(source, &grid, kSourceShape);
        EXPECT_EQ(Since(head).size(), 15u);
    }
}

TEST_F(TransientTest, EdgeCasesOfTheSpawners) {
    SetUpSource();
    // Delayed bursts wait while the delay is positive.
    ItemState(source).Set16(1, 3);
    TransientItem* head = g_MovementLists.transientList;
    g_TransientManager.SpawnDelayedBursts(source, &grid);
    EXPECT_TRUE(Since(head).empty());
    // The falling load of the player's own side drops nothing.
    auto* player = Add<Aircraft>(kSourceShape);
    player->SetSide(2);
    SetPlayerAircraft(player);
    auto* own = Add<MobileItem>(57);
    auto* other = Add<MobileItem>(56);
    head = g_MovementLists.transientList;
    // Shape 57 with the player on side 2 drops nothing; shape 56 drops one transient of shape 34,
    // 300 below the item.
    g_TransientManager.SpawnDrop(own, &grid);
    EXPECT_TRUE(Since(head).empty());
    g_TransientManager.SpawnDrop(other, &grid);
    std::vector<TransientItem*> made = Since(head);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->shape, 34);
    EXPECT_EQ(made[0]->y, other->y - 300);
    EXPECT_EQ(made[0]->parameter, 10000);
    // The drop sets bits 0x0C of its own first state byte and bit 0 of the carrier's second.
    EXPECT_EQ(ItemState(made[0]).U8(0) & 0x0C, 0x0C);
    EXPECT_EQ(ItemState(other).U8(1) & 1, 1);
    // Debris from a composite: its breakable part throws 2-7 pieces once;
    // a destroyed breakable part throws nothing.
    for (bool destroyed : {false, true}) {
        auto* building = Add<MobileItem>(kCompositeShape);
        int16_t shape;
        int32_t x, y, z;
        // Group part 1 of the composite is the breakable shape 5, placed 2000 along x.
        uint8_t* part = g_ShapeInterpreter.GetGroupPart(building, 1, shape, x, y, z);
        ASSERT_EQ(shape, kBreakableShape);
        // Clearing state bytes 1 and 2 lets the part break; setting 0x18 in byte 0 marks it as
        // already destroyed.
        part[1] = part[2] = 0;  // free to break
        if (destroyed) part[0] |= 0x18;
        head = g_MovementLists.transientList;
        g_TransientManager.SpawnDebris(building, &grid, 112);
        made = Since(head);
        if (destroyed) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_GE(made.size(), 2u);
        ASSERT_LE(made.size(), 7u);
        EXPECT_EQ(made[0]->x, building->x + 2000);
        EXPECT_EQ(made[0]->Movecode(), 50);
        head = g_MovementLists.transientList;
        // The first call breaks the part, so a second call on the same building makes nothing.
        g_TransientManager.SpawnDebris(building, &grid, 112);
        EXPECT_TRUE(Since(head).empty());  // once only
    }
}

TEST_F(TransientTest, BombReleaseWithLimitedAmmunitionOnAndOff) {
    SetUpSource();
    struct Case {
        bool player;
        bool limited;
        int16_t load;
        int roundsAfter;
        int16_t loadAfter;
    };
    const Case cases[] = {
        {false, false, 160, 0, 0},  // computer aircraft always count
        {true, true, 160, 0, 0},
        {true, false, 100, 1, 0},  // the load never below 0
    };
    for (const Case& c : cases) {
        auto* aircraft = Add<Aircraft>(kAircraftShape);
        // A load of 80 means one bomb per launcher at 80 each, so the two releases together take
        // 160.
        ASSERT_EQ(aircraft->load, 80);  // one bomb a launcher, 80 a bomb
        aircraft->load = c.load;
        SetPlayerAircraft(c.player ? aircraft : nullptr);
        g_Settings.optionSetB = c.limited ? 1 : 0;
        TransientItem* head = g_MovementLists.transientList;
        // Both launchers release, so the call returns 2 and makes two bombs of shape 54 with
        // movecode 42.
        EXPECT_EQ(g_TransientManager.BombRelease(aircraft, &grid), 2);
        const std::vector<TransientItem*> made = Since(head);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0]->shape, 54);
        EXPECT_EQ(made[0]->Movecode(), 42);
        EXPECT_EQ(made[0]->parameter, 9853);
        EXPECT_EQ(made[0]->lifetime, 10003);
        EXPECT_EQ(made[0]->heading, aircraft->heading);
        EXPECT_EQ(made[0]->pitch, 0);
        // The two launchers' round counts are read at 1 + 9 and at 1 + 17 + 9.
        EXPECT_EQ(ItemState(aircraft).U16(1 + 9), c.roundsAfter);
        EXPECT_EQ(ItemState(aircraft).U16(1 + 17 + 9), c.roundsAfter);
        // Only the player with unlimited ammunition keeps one round per launcher. There, 100 - 160
        // clamps the load to 0.
        EXPECT_EQ(aircraft->load, c.loadAfter);
        // A second release makes bombs again only where rounds are left.
        EXPECT_EQ(g_TransientManager.BombRelease(aircraft, &grid), c.roundsAfter == 0 ? 0 : 2);
    }
    // A salvo empties each launcher at once.
    auto* bomber = Add<Aircraft>(kAircraftShape);
    // Four rounds in the first launcher; the salvo leaves it at 0, uses movecode 41, and empties
    // the load.
    ItemState(bomber).Set16(1 + 9, 4);
    TransientItem* head = g_MovementLists.transientList;
    EXPECT_EQ(g_TransientManager.SalvoRelease(bomber, &grid), 2);
    EXPECT_EQ(Since(head)[0]->Movecode(), 41);
    EXPECT_EQ(ItemState(bomber).U16(1 + 9), 0);
    EXPECT_EQ(bomber->load, 0);
}

TEST_F(TransientTest, TheRisingPuffEveryThirdCall) {
    SetUpSource();
    TransientItem* head = g_MovementLists.transientList;
    // Seven calls yield puffs on the third and sixth, so two are made.
    for (int k = 0; k < 7; ++k) g_TransientManager.SpawnRisingPuff(source, &grid, 1, 2, 3);
    const std::vector<TransientItem*> made = Since(head);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->x, 1);
    // The puff's heading is the source's 0x1000 turned by half a circle, 0x8000.
    EXPECT_EQ(made[0]->heading, static_cast<uint16_t>(0x1000 + 0x8000));
}

// --- The part mapping ---------------------------------------------------------------------

TEST(AircraftParts, StatesByBitPosition) {
    // A zeroed block of 95 bytes; the part states start at byte 75.
    uint8_t block[95] = {};
    acpart::SetPart(block, sizeof block, acpart::kEngine, 3);
    acpart::SetPart(block, sizeof block, acpart::kPilot, 1);
    // Engine state 3 sits two bits above pilot state 1 in byte 77: 0x0C | 0x01 = 0x0D.
    EXPECT_EQ(block[75 + 2], 0x03 << 2 | 0x01);  // bits 16-19 in the third byte
    EXPECT_EQ(acpart::GetPart(block, sizeof block, acpart::kEngine), 3);
    EXPECT_EQ(acpart::GetPart(block, sizeof block, acpart::kPilot), 1);
    EXPECT_EQ(acpart::GetPart(block, sizeof block, 3), 0);  // odd positions name no part
    EXPECT_EQ(acpart::GetPart(block, 78, acpart::kEngine), 0);  // too short: intact
    struct Row {
        uint8_t state;
        bool heavy, light;
    };
    // State 1 is light damage and 2 is heavy damage; 3 is both and 0 is neither.
    for (Row r : {Row{0, false, false}, Row{1, false, true}, Row{2, true, false}, Row{3, true, true}}) {
        EXPECT_EQ(acpart::HeavilyDamaged(r.state), r.heavy);
        EXPECT_EQ(acpart::LightlyDamaged(r.state), r.light);
    }
    EXPECT_EQ(acpart::PartOfIndex(8), acpart::kPilot);
    EXPECT_EQ(acpart::PartOfIndex(9), acpart::kEngine);
    // Parts 0 and 4 link to 2 and 6; part 2 links to nothing, so the result is -1.
    EXPECT_EQ(acpart::LinkedPart(0), 2);
    EXPECT_EQ(acpart::LinkedPart(4), 6);
    EXPECT_EQ(acpart::LinkedPart(2), -1);
}

}  // namespace
