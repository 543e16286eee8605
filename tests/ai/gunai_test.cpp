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
#include "bfields/flightob.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "3d/3dcom.h"
#include "3d/landscap.h"
#include "3d/transite.h"
#include "general/frametim.h"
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
        flight_ = std::make_unique<Flight>(&grid, g_FrameTimer.totalTicks);
        watched_ = GetGlobal(kGlobalGunAiFirst);
        SetGlobal(kGlobalGunAiFirst, 1);
    }
    void TearDown() override {
        SetGlobal(kGlobalGunAiFirst, watched_);
        g_BattleField.Reset();
        flight_.reset();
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
    std::unique_ptr<Flight> flight_;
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

// --- The launcher service ---------------------------------------------------------------

// Launcher slot words of the gun AI: heading 0, elevation 2, reload 5,
// target 7.
constexpr int kHeading = anim::kFirstSlot + anim::kSlotHeading;
constexpr int kReload = anim::kFirstSlot + anim::kSlotWordA;
constexpr int kTarget = anim::kFirstSlot + anim::kSlotWordB;
constexpr int16_t kFlakGun = 66;   // kind 0x20
constexpr int16_t kMgPost = 67;    // kind 0x24
constexpr int16_t kFieldGun = 68;  // kind 0x27
constexpr int16_t kTwoSeater = 33; // first launcher 0x28

class GunServiceTest : public GunListTest {
protected:
    void SetUp() override {
        GunListTest::SetUp();
        savedAccelerate_ = g_FrameTimer.accelerateFlag;
        savedHits_ = GetGlobal(kGlobalGunAiHits);
        g_FrameTimer.accelerateFlag = 0;
        // The looks are cut off at the cloud base: the high one, as the
        // program starts (a drawn flight sets it from the career's sky).
        savedCloudBase_ = g_LandscapeRenderer.cloudBase;
        g_LandscapeRenderer.cloudBase = LandscapeRenderer::kHighCloudBase;
    }
    void TearDown() override {
        Fresh();
        g_FrameTimer.accelerateFlag = savedAccelerate_;
        SetGlobal(kGlobalGunAiHits, savedHits_);
        g_LandscapeRenderer.cloudBase = savedCloudBase_;
        GunListTest::TearDown();
    }
    // An empty world again, for the next row of a table.
    void Fresh() {
        list_.reset();
        for (uint16_t uid : uids_) BattleField::uidTable[uid] = nullptr;
        uids_.clear();
        flight_.reset();
        flight_ = std::make_unique<Flight>(&grid, g_FrameTimer.totalTicks);
        g_FrameTimer.accelerateFlag = 0;
    }
    // The height of a gun's first launcher.
    static int32_t LauncherY(ShapeItem* gun) {
        int32_t x, y, z;
        g_ShapeInterpreter.LauncherWorldPos(gun, launcher::kAnyKind, 0, x, y, z);
        return y;
    }
    ShapeItem* Gun(int16_t shape, int32_t x = 0, int32_t z = 0) {
        ShapeItem* gun = TriggerItem(x, z);
        gun->shape = shape;
        gun->y = 1;  // not 0: the service would read the ground under it
        g_ShapeInterpreter.NewAnimData(gun, 0);
        return gun;
    }
    // An aircraft of the second side, standing still, known by its UID.
    Aircraft* Plane(int32_t x, int32_t y, int32_t z, uint16_t uid, uint8_t side = 2) {
        Aircraft* a = testsim::NewAircraft(grid, x, y, z, 0, 0);
        a->SetSide(side);
        a->vx = a->vy = a->vz = 0;
        a->SetUid(uid);
        BattleField::uidTable[uid] = a;
        uids_.push_back(uid);
        return a;
    }
    GunList& List() {
        if (!list_) list_ = std::make_unique<GunList>(&grid);
        return *list_;
    }
    // Puts the gun among the awake ones.
    void Wake(Item* gun) {
        List().sleeping.Remove(gun);
        if (!List().awake.Contains(gun)) List().awake.Add(gun);
    }
    // One pass of the awake ring: every awake gun is serviced once.
    void Service() {
        for (int i = 0; i < ItemRing::kBlockSlots; ++i) List().GunTick();
    }
    static StateView Slot(ShapeItem* gun) { return StateView{gun->animData, AnimBlockSize(gun->animData)}; }
    static void Hold(ShapeItem* gun, uint16_t uid) { Slot(gun).Set16(kTarget, uid); }
    static uint16_t Held(ShapeItem* gun) { return Slot(gun).U16(kTarget); }
    static std::vector<TransientItem*> Shots() {
        std::vector<TransientItem*> out;
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink) out.push_back(t);
        return out;
    }
    std::unique_ptr<GunList> list_;
    std::vector<uint16_t> uids_;
    uint8_t savedAccelerate_ = 0;
    int32_t savedHits_ = 0;
    int32_t savedCloudBase_ = 0;
};

TEST_F(GunServiceTest, AGunWithNothingNearSleepsAndOnlyWakeWakesIt) {
    ShapeItem* gun = Gun(kFlakGun);
    Aircraft* a = Plane(800000, 200000, 0, 300);
    EXPECT_TRUE(List().sleeping.Contains(gun));
    Wake(gun);
    Service();  // nothing within 500000 + 200000: asleep at its first service
    EXPECT_TRUE(List().sleeping.Contains(gun));
    a->x = 650000;  // near, not yet within range: services keep it awake
    for (int i = 0; i < 3; ++i) Service();
    EXPECT_TRUE(List().sleeping.Contains(gun));  // services never wake a sleeper
    for (int i = 0; i < 16; ++i) List().Wake();
    EXPECT_TRUE(List().awake.Contains(gun));
    for (int i = 0; i < 3; ++i) Service();
    EXPECT_TRUE(List().awake.Contains(gun));
    EXPECT_EQ(Held(gun), 0);
    a->x = 800000;
    Service();
    EXPECT_TRUE(List().sleeping.Contains(gun));
}

TEST_F(GunServiceTest, ALookTakesATargetAboutOneTimeInTen) {
    ShapeItem* gun = Gun(kFlakGun);
    Plane(100000, 200000, 100000, 300);
    Wake(gun);
    // The draw against 6553 of 65536 decides each look.
    for (auto [draw, taken] : std::vector<std::pair<uint16_t, bool>>{{0, true}, {6552, true}, {6553, false}, {65535, false}}) {
        Hold(gun, 0);
        testrandom::SetNextDraws({draw});
        Service();
        EXPECT_EQ(Held(gun) == 300, taken) << draw;
    }
    int taken = 0;
    for (int i = 0; i < 2000; ++i) {
        Hold(gun, 0);
        Service();
        taken += Held(gun) == 300;
    }
    EXPECT_GT(taken, 140);
    EXPECT_LT(taken, 260);
    // Below the height window no look takes it, but it keeps the gun awake;
    // on the other side of the cloud layer the gun does not see it at all.
    for (auto [y, awake] : std::vector<std::pair<int32_t, bool>>{{50000, true},
                                                                 {g_LandscapeRenderer.cloudBase + 1000, false}}) {
        BattleField::uidTable[300]->y = y;
        Hold(gun, 0);
        for (int i = 0; i < 60; ++i) Service();
        EXPECT_EQ(Held(gun), 0) << y;
        EXPECT_EQ(List().awake.Contains(gun), awake) << y;
    }
}

TEST_F(GunServiceTest, AFlakGunTurnsFiresAndReloads) {
    ShapeItem* gun = Gun(kFlakGun);
    Aircraft* a = Plane(0, 200001, 300000, 300);
    Wake(gun);
    Hold(gun, 300);
    int services = 0;
    while (Shots().empty() && services < 40) Service(), ++services;
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_GT(services, 1);  // it had to turn first
    TransientItem* shell = Shots()[0];
    const RangeAngles to = Maths::RangeHeadingPitchFine(0, a->y - LauncherY(gun), 300000);
    EXPECT_EQ(shell->shape, 53);
    EXPECT_EQ(shell->Movecode(), 48);
    EXPECT_EQ(shell->Side(), 1);
    EXPECT_EQ(shell->launcher, gun);
    EXPECT_EQ(shell->lifetime, to.range * 10 / 5000);  // no time limit: the time of flight
    EXPECT_EQ(shell->heading, Slot(gun).U16(kHeading));
    EXPECT_EQ(shell->speed, 5000);
    // The shell's drop is made good: it leaves above the line to the target.
    EXPECT_GT(static_cast<int16_t>(shell->pitch - to.pitch), 0);
    EXPECT_EQ(Slot(gun).I16(kReload), 1000);
    // The next shot after 1000 / 48 services.
    int between = 0;
    while (Shots().size() < 2 && between < 40) Service(), ++between;
    EXPECT_EQ(between, 21);
    EXPECT_EQ(Held(gun), 300);
    // A target that is hit is fired at once more, then dropped.
    a->SetDestroyed(true);
    Service();
    EXPECT_EQ(Held(gun), 0);
}

TEST_F(GunServiceTest, GunsLaunchTheirTypesProjectiles) {
    struct Case {
        int16_t gunShape;
        int32_t x, y, z;
        int16_t shape;
        uint8_t movecode, side;
        int32_t life;  // -1: the time of flight
    };
    for (Case c : std::vector<Case>{{kFlakGun, 0, 200001, 300000, 53, 48, 1, -1},
                                     {kMgPost, 0, 30000, 50000, 50, 25, 1, 200}}) {
        ShapeItem* gun = Gun(c.gunShape);
        Plane(c.x, c.y, c.z, 300);
        Wake(gun);
        Hold(gun, 300);
        for (int i = 0; i < 40 && Shots().empty(); ++i) Service();
        ASSERT_EQ(Shots().size(), 1u) << c.gunShape;
        TransientItem* t = Shots()[0];
        EXPECT_EQ(t->shape, c.shape);
        EXPECT_EQ(t->Movecode(), c.movecode);
        EXPECT_EQ(t->Side(), c.side);
        if (c.life >= 0) {
            EXPECT_EQ(t->lifetime, c.life);
        }
        Fresh();
    }
}

TEST_F(GunServiceTest, AHeldTargetIsKeptWithinTheWindowsAndTheirMargins) {
    // A flak gun: floor 100000, window 300000, margins 10000.
    struct Height {
        int32_t y;
        bool kept;
    };
    for (Height c : std::vector<Height>{{89999, false}, {90001, true}, {409999, true}, {410001, false}}) {
        ShapeItem* gun = Gun(kFlakGun);
        Plane(0, LauncherY(gun) + c.y, 100000, 300);
        Wake(gun);
        Hold(gun, 300);
        Service();
        EXPECT_EQ(Held(gun) == 300, c.kept) << c.y;
        Fresh();
    }
    // A two-seater's rear gun: heading offset 16384 arc 32768 (-1820 and
    // +3641 held), time limit 100 (+ 100 held) at shell speed 6000.
    struct Bearing {
        uint16_t heading;
        int32_t range;
        bool kept;
    };
    for (Bearing c : std::vector<Bearing>{{14300, 20000, false}, {14800, 20000, true}, {32768, 20000, true},
                                          {50700, 20000, true}, {51200, 20000, false}, {0, 20000, false},
                                          {32768, 115000, true}, {32768, 125000, false}}) {
        Aircraft* carrier = Plane(0, 100000, 0, 301, 1);
        carrier->shape = kTwoSeater;
        carrier->heading = 0;
        g_ShapeInterpreter.NewAnimData(carrier, 0);
        SinCosPair sc = Maths::SinCos(c.heading);
        Plane(carrier->x + static_cast<int32_t>(int64_t{c.range} * sc.sin / 32768), 100000,
              carrier->z + static_cast<int32_t>(int64_t{c.range} * sc.cos / 32768), 300);
        Wake(carrier);
        Hold(carrier, 300);
        Service();
        EXPECT_EQ(Held(carrier) == 300, c.kept) << c.heading << " " << c.range;
        Fresh();
    }
}

TEST_F(GunServiceTest, ACrossingTargetIsLed) {
    // The same place, once standing, once crossing along +x: the lead
    // lies ahead of the bearing.
    uint16_t headings[2] = {};
    for (int crossing = 0; crossing < 2; ++crossing) {
        ShapeItem* gun = Gun(kFlakGun);
        Aircraft* a = Plane(0, 200001, 300000, 300);
        a->vx = crossing != 0 ? 300 : 0;
        Wake(gun);
        Hold(gun, 300);
        for (int i = 0; i < 10; ++i) Service();
        headings[crossing] = Slot(gun).U16(kHeading);
        Fresh();
    }
    EXPECT_EQ(headings[0], 0);
    EXPECT_GT(headings[1], 0);
    EXPECT_LT(headings[1], 0x4000);
}

TEST_F(GunServiceTest, ServiceRulesByAccelerationAndCombat) {
    // Level-0 guns sleep while time runs accelerated; level-1 guns go on.
    for (auto [shape, awake] : std::vector<std::pair<int16_t, bool>>{{kFlakGun, false}, {kMgPost, false}, {kFieldGun, true}}) {
        ShapeItem* gun = Gun(shape);
        ShapeItem* other = Gun(kMgPost, 20000, 0);  // the field gun's target
        (void)other;
        Plane(0, 200001, 100000, 300);
        Wake(gun);
        g_FrameTimer.accelerateFlag = 1;
        Service();
        EXPECT_EQ(List().awake.Contains(gun), awake) << shape;
        Fresh();
    }
    // A ground gun gives up an aircraft that fights another.
    ShapeItem* gun = Gun(kFlakGun);
    Aircraft* a = Plane(0, 200001, 300000, 300);
    Aircraft* friendOfGun = Plane(0, 200001, 350000, 302, 1);
    a->SetMovecode(55);
    a->target = friendOfGun;
    Wake(gun);
    Hold(gun, 300);
    Service();
    EXPECT_EQ(Held(gun), 0);
    for (int i = 0; i < 100; ++i) Service();
    EXPECT_EQ(Held(gun), 0);  // and never takes it
    a->target = nullptr;
}

TEST_F(GunServiceTest, BurstWarningTellsOfTheAnnouncedSidesFlak) {
    struct Case {
        int16_t gunShape;
        int32_t announced;
        int text;  // 0: none
    };
    for (Case c : std::vector<Case>{{kFlakGun, 1, 513}, {kFlakGun, 2, 0}, {kFieldGun, 2, 512}, {kFieldGun, 1, 0}}) {
        ShapeItem* gun = Gun(c.gunShape);
        SetGlobal(kGlobalGunAiHits, c.announced);
        g_BattleField.RemoveMessages(0);
        TransientItem* shell = g_TransientManager.LaunchProjectile(gun, 53, 100, 48, 1000, 2000, 3000, 0, 0, 0, 0, 0, 0, 0, 1);
        ASSERT_NE(shell, nullptr);
        List().BurstWarning(shell);
        const MessageSlot& m = g_BattleField.messages[0];
        if (c.text == 0) {
            EXPECT_EQ(m.messageClass, 0) << c.gunShape << " " << c.announced;
        } else {
            EXPECT_EQ(m.messageClass, 7);
            EXPECT_EQ(m.text, c.text);
            EXPECT_EQ(m.subject->x, 1000);
            EXPECT_EQ(m.subject->z, 3000);
        }
        Fresh();
    }
}

}  // namespace
