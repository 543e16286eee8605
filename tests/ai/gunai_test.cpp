// The gun AI's rings and gun types.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "3d/items.h"
#include "ai/gunai.h"
#include "ai/guntab.h"
#include "general/maths.h"
#include "support/random.h"
#include "support/simfix.h"
#include "support/simworld.h"
#include "3d/world.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "movecode/movelist.h"

namespace {

TEST(ItemRingTest, GrowsByBlocksAndFreesEmptyOnes) {
    g_Maths.RestoreRandomTable();
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 40; ++i) items.push_back(std::make_unique<Item>());
    ItemRing ring;
    EXPECT_EQ(ring.Blocks(), 0);
    EXPECT_EQ(ring.Current(), nullptr);
    for (int i = 0; i < 16; ++i) ring.Add(items[static_cast<size_t>(i)].get());
    EXPECT_EQ(ring.Blocks(), 1);
    ring.Add(items[16].get());  // the block is full: a second one
    EXPECT_EQ(ring.Blocks(), 2);
    for (int i = 17; i < 40; ++i) ring.Add(items[static_cast<size_t>(i)].get());
    EXPECT_EQ(ring.Blocks(), 3);
    EXPECT_EQ(ring.Count(), 40);
    for (auto& item : items) EXPECT_TRUE(ring.Contains(item.get()));

    // Every slot is visited once in 48 services, the items each once.
    std::multiset<Item*> seen;
    int blocksPassed = 0;
    for (int i = 0; i < 48; ++i) {
        blocksPassed += ring.Advance();
        if (ring.Current() != nullptr) seen.insert(ring.Current());
    }
    EXPECT_EQ(blocksPassed, 3);
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_EQ(std::set<Item*>(seen.begin(), seen.end()).size(), 40u);

    // Emptying the first 16 leaves the others; an empty block goes, the
    // last one stays.
    for (auto& item : items) {
        EXPECT_TRUE(ring.Remove(item.get()));
        EXPECT_FALSE(ring.Contains(item.get()));
    }
    EXPECT_FALSE(ring.Remove(items[0].get()));
    EXPECT_EQ(ring.Blocks(), 1);
    EXPECT_EQ(ring.Count(), 0);
    // A freed slot is used again before a new block is made.
    ring.Add(items[0].get());
    EXPECT_EQ(ring.Blocks(), 1);
}

TEST(ItemRingTest, RandomSlotWithinTheFreeOnes) {
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 3; ++i) items.push_back(std::make_unique<Item>());
    struct Case {
        uint16_t firstDraw;  // the new block's slot: draw >> 12
        uint16_t secondDraw; // the next item: first free + draw x (16 - a) >> 16, walking down
        int firstSlot, secondSlot;
    };
    for (Case c : std::vector<Case>{{0, 0, 0, 1}, {0xFFFF, 0xFFFF, 15, 14}, {0x3000, 0x8000, 3, 8},
                                     {0x3000, 0x3000, 3, 2}}) {
        ItemRing ring;
        testrandom::SetNextDraws({c.firstDraw, c.secondDraw});
        ring.Add(items[0].get());
        ring.Add(items[1].get());
        EXPECT_EQ(ring.current->items[c.firstSlot], items[0].get()) << c.firstDraw;
        EXPECT_EQ(ring.current->items[c.secondSlot], items[1].get()) << c.secondDraw;
    }
}

TEST(GunTypeTest, KindsWithoutARowAreNoGuns) {
    struct Case {
        uint8_t kind;
        bool gun;
        int16_t shape;
        uint8_t movecode;
    };
    for (Case c : std::vector<Case>{{0x1F, false, 0, 0}, {0x20, true, 53, 48}, {0x22, true, 52, 25},
                                     {0x24, true, 50, 25}, {0x27, true, 50, 42}, {0x28, true, 50, 25},
                                     {0x2B, true, 50, 42}, {0x2C, false, 0, 0}, {0x2F, false, 0, 0},
                                     {0xFF, false, 0, 0}}) {
        const GunType* t = GunTypeOf(c.kind);
        ASSERT_EQ(t != nullptr, c.gun) << int{c.kind};
        if (t == nullptr) continue;
        EXPECT_EQ(t->launchShape, c.shape);
        EXPECT_EQ(t->launchMovecode, c.movecode);
    }
    EXPECT_EQ(GunTypeOf(0x20)->timeLimit, kNoTimeLimit);
    EXPECT_EQ(GunTypeOf(0x28)->headingOffset, 16384);
    EXPECT_EQ(GunTypeOf(0x2A)->traverseRate, 183);
}

class GunListTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        g_BattleField.Reset();
        g_MovementLists.currentGrid = &grid;
        watched_ = GetGlobal(kGlobalGunAiFirst);
        SetGlobal(kGlobalGunAiFirst, 1);
    }
    void TearDown() override {
        SetGlobal(kGlobalGunAiFirst, watched_);
        g_BattleField.Reset();
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_MovementLists.currentGrid = nullptr;
        SimTest::TearDown();
    }
    // A farmhouse: a static item without launchers, as a trigger's subject.
    ShapeItem* TriggerItem(int32_t x, int32_t z) {
        auto* item = new ShapeItem;
        item->SetTypeCode(item_type::kShapeItem);
        item->shape = 41;
        item->x = x, item->y = 100, item->z = z;
        item->animData = nullptr;
        grid.AddToSector(item);
        return item;
    }
    SectorGrid grid;
    int32_t watched_ = 0;
};

TEST_F(GunListTest, ATriggerItemWakesAndFiresOnceForTheOtherSide) {
    ShapeItem* item = TriggerItem(0, 0);
    EXPECT_EQ(FirstLauncherKind(item), 0);
    EXPECT_EQ(FirstGunType(item), nullptr);
    {
        GunList list(&grid);
        EXPECT_EQ(g_GunList, &list);
        EXPECT_EQ(list.self, &list);
        EXPECT_EQ(list.sleeping.Count(), 0);  // not a gun, no trigger: not taken
        list.Add(item);
        Aircraft* own = testsim::NewAircraft(grid, 100000, 100000, 0, 0, 300);
        own->SetSide(1);  // the watched side itself: never a candidate
        Aircraft* other = testsim::NewAircraft(grid, 2000000, 100000, 0, 0, 300);
        other->SetSide(2);
        // Far away: a pass of the sleeping ring leaves it asleep.
        for (int i = 0; i < 16; ++i) list.Wake();
        EXPECT_TRUE(list.sleeping.Contains(item));
        // Within 1,000,000 + 200,000: woken by the next pass.
        other->x = 1100000;
        for (int i = 0; i < 16; ++i) list.Wake();
        EXPECT_TRUE(list.awake.Contains(item));
        EXPECT_FALSE(list.sleeping.Contains(item));
        // Awake but nothing within 400000: it waits.
        for (int i = 0; i < 16; ++i) list.GunTick();
        EXPECT_TRUE(list.awake.Contains(item));
        other->x = 390000;  // 402,600 away in three dimensions
        for (int i = 0; i < 16; ++i) list.GunTick();
        EXPECT_TRUE(list.awake.Contains(item));
        other->x = 300000;  // 316,000
        for (int i = 0; i < 16; ++i) list.GunTick();
        EXPECT_FALSE(list.awake.Contains(item));
        EXPECT_FALSE(list.sleeping.Contains(item));
    }
    EXPECT_EQ(g_GunList, nullptr);
}

}  // namespace
