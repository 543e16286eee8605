// The player's aircraft in the harness's world ticks (the collision and
// weapons steps on): its guns fired on the fire key at a target ahead
// until it goes down, the falling wreck and its fire drawn headless, the
// take-off roll from the home aerodrome; with the sound kit's recording sink,
// the dry guns and the bomb key heard, the hit sounds by kind and the flak
// shell's burst warning; the demo's ground targets struck one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "3d/imagemap.h"
#include "3d/kindtab.h"
#include "3d/landscap.h"
#include "3d/transmov.h"
#include "H/acparts.h"
#include "H/flightkeys.h"
#include "H/shots.h"
#include "ai/gunai.h"
#include "general/keyboard.h"
#include "hardware/miles.h"
#include "platform/soundout.h"
#include "support/golden.h"
#include "support/random.h"
#include "support/simfix.h"
#include "support/simframe.h"

namespace transply_test {

using testrandom::SetNextDraws;

constexpr uint16_t kCollisions = 0x02;  // second option set
constexpr uint8_t kBombMover = 42;
constexpr int16_t kCraterSmokeShape = 53;
constexpr uint8_t kCraterSmokeMover = 29;

// A lone player (crew kind 2: always the player's) 2 km up over the home
// field, and an enemy aircraft hanging still (movecode 1) near it.
const char kDuel[] =
    "airgroup { count 1 perelement 1 formation 0 position { ref 0x50 y 200000 }\n"
    "  aircraft { type 1 side 1 crew 2 } }\n"
    "airgroup { count 1 perelement 1 formation 0 position { ref 0x50 rel { x 0 z 30000 } y 200000 }\n"
    "  aircraft { type 7 side 2 movecode 1 } }\n";

void ItemPlace(const Item* item, int32_t* x, int32_t* y, int32_t* z) {
    *x = item->x;
    *y = item->y;
    *z = item->z;
}

class PlayerStepsTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        if (g_KeyboardHandler == nullptr) {
            InitKeyboardModule();
            ownKeyboard_ = true;
        }
        platform::SetSoundSink(&sink);
        InitSoundModule();
        g_SoundManager.Init();
        g_SoundManager.itemPosition = ItemPlace;
        ASSERT_NE(g_Sound.digital, nullptr);
        // Every sample in memory first: a frame reads at most one from disk,
        // and these runs have no frames. A play at volume 0 loads and stops.
        for (int sample = kFirstSample; sample < kFirstSample + kSampleSlots; ++sample) {
            if (sample == kSoundNameList) continue;
            g_FileManager.fileOpenedThisFrame = 0;
            g_SoundManager.newSampleBudget = 1;
            g_SoundManager.PlayFlatSample(sample, 0, 64);
        }
        world->PlayerSteps(true);
    }
    void TearDown() override {
        g_KeyboardHandler->SetKeyCode(flightkey::kGuns, false, false);
        g_KeyboardHandler->SetKeyCode(flightkey::kBomb, false, false);
        frame.reset();
        world->Stop3D();
        if (drawing_) testsim::EndFrameRun(savedTimer_);
        DoneSoundModule();
        platform::SetSoundSink(nullptr);
        if (ownKeyboard_) DoneKeyboardModule();
        SimTest::TearDown();
    }

    // The sounds from here on are heard at the item, as many as come.
    void ListenAt(const Item* item) {
        sink.events.clear();
        g_SoundManager.listenerX = item->x;
        g_SoundManager.listenerY = item->y;
        g_SoundManager.listenerZ = item->z;
        g_SoundManager.newSampleBudget = 1000;
    }
    // The samples started since ListenAt, by file number, in order.
    std::vector<int> Played() const {
        std::vector<int> played;

        for (const auto& e : sink.events) {
            if (e.kind != platform::RecordingSink::Event::Start) continue;
            for (int slot = 0; slot < kSampleSlots; ++slot) {
                const FileBlock* f = g_Sound.samples[slot].file;
                if (f != nullptr && f->Data() == e.data) played.push_back(kFirstSample + slot);
            }
        }
        return played;
    }
    bool Heard(int sample) const {
        const std::vector<int> p = Played();
        return std::find(p.begin(), p.end(), sample) != p.end();
    }
    static bool TuneLoaded(int tune) { return g_Sound.tunes[tune - kFirstTune].file != nullptr; }

    // The duel's two aircraft: the player flies on its own controls, the
    // enemy hangs `ahead` units in front of it at its height.
    Aircraft* player = nullptr;
    Aircraft* enemy = nullptr;
    void LoadDuel(int32_t ahead) {
        LoadSource(kDuel);
        world->grid.EnsureAnimData();
        player = static_cast<Aircraft*>(g_FlightModel.player);
        ASSERT_NE(player, nullptr);
        g_FlightModel.SetPlayer(player, true);
        for (MobileItem* m : testsim::SimWorld::Mobiles())
            if (m != player && m->TypeCode() == item_type::kAircraft) enemy = static_cast<Aircraft*>(m);
        ASSERT_NE(enemy, nullptr);
        const SinCosPair h = Maths::SinCos(player->heading);
        world->grid.RemoveItem(enemy);
        enemy->x = player->x + static_cast<int32_t>(int64_t{ahead} * h.sin / 32768);
        enemy->z = player->z + static_cast<int32_t>(int64_t{ahead} * h.cos / 32768);
        enemy->y = player->y;
        enemy->heading = player->heading;
        world->grid.AddToSector(enemy);
    }
    // A hit's transient stands in the world as the spawners place theirs,
    // so the world's end gives its record back to the pool.
    TransientItem* Placed(TransientItem* t) {
        if (t != nullptr) world->grid.AddToSector(t);
        return t;
    }
    // The transients of a shape and movecode in the world.
    static int CountTransients(int16_t shape, uint8_t movecode) {
        int n = 0;
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink)
            n += t->shape == shape && t->Movecode() == movecode;
        return n;
    }

    // The world drawn as the flight draws it (before the load): the demo
    // region's ground, the settings' default detail, high cloud.
    void Drawn() {
        InitImageMapModule();
        savedTimer_ = g_FrameTimer;
        drawing_ = true;
        g_ShapeInterpreter.ticks = 0;
        world->landscape = true;
        g_Settings.shadingLevel = 1;
        g_Settings.detailSetC = 0x7E;
        g_Career.live.Bytes().SetU16(career::kSkyCode, 1);
    }
    void Start3D() {
        world->Start3D();
        frame = std::make_unique<testsim::SimFrame>(*world);
    }

    platform::RecordingSink sink;
    std::unique_ptr<testsim::SimFrame> frame;
    bool ownKeyboard_ = false;
    bool drawing_ = false;
    FrameTimer savedTimer_;
};

// --- The guns on the harness ---------------------------------------------------------------------

// Holding the guns' key from 300 m astern, collisions on, the nose kept on
// the enemy by the elevator keys: the volleys strike the enemy (it records the player as its hitter), its
// parts give way one by one until one is lost and it goes down out of
// control, and the flight log credits the kill to the player's leader.
TEST_F(PlayerStepsTest, TheGunsStrikeATargetAheadUntilItGoesDown) {
    LoadDuel(30000);
    g_Settings.optionSetB = static_cast<uint16_t>(g_Settings.optionSetB | kCollisions);
    g_KeyboardHandler->SetKeyCode(flightkey::kGuns, true, true);
    int firstHit = -1, fired = 0, pulling = 0;
    const bool down = world->RunUntil(400, [&] {
        if (firstHit < 0 && (ItemState(enemy).U16(anim::kWord91) & 0x0FFF) == player->Uid()) firstHit = world->ticks;
        fired = std::max(fired, CountTransients(50, 25));
        // The player's sight on the enemy as it climbs away hit (the duel
        // heads east: ahead is along x): a pull
        // while it stands a sixth of a degree above the nose's line, a push
        // while below.
        const int32_t above = enemy->y - player->y, ahead = std::max(enemy->x - player->x, 1);
        const int32_t sight = static_cast<int32_t>(int64_t{above} * 10430 / ahead) - static_cast<int16_t>(player->pitch);
        const int pull = sight > 30 ? 1 : sight < -30 ? -1 : 0;
        if (pull != pulling) {
            g_KeyboardHandler->SetKeyCode(flightkey::kElevatorDown, pull > 0, pull > 0);
            g_KeyboardHandler->SetKeyCode(flightkey::kElevatorUp, pull < 0, pull < 0);
            pulling = pull;
        }
        return enemy->Destroyed();
    });
    g_KeyboardHandler->SetKeyCode(flightkey::kGuns, false, false);
    g_KeyboardHandler->SetKeyCode(flightkey::kElevatorDown, false, false);
    g_KeyboardHandler->SetKeyCode(flightkey::kElevatorUp, false, false);
    ASSERT_TRUE(down) << "the enemy never went down";
    EXPECT_GT(fired, 0);
    // 300 m in at most 20 ticks: the bullets' own speed and the closing.
    EXPECT_GT(firstHit, 0);
    EXPECT_LE(firstHit, 20);
    bool lost = false;
    for (int part = 0; part <= 20; part += 2)
        lost = lost || acpart::GetPart(enemy->animData, AnimBlockSize(enemy->animData), part) == 3;
    EXPECT_TRUE(lost);
    EXPECT_EQ(enemy->Movecode(), 9);
    EXPECT_FALSE(player->Destroyed());
    const std::string log = testsim::SimWorld::FlightLog();
    EXPECT_NE(log.find("level 8 kind 1 gains 1 losses 0"), std::string::npos) << log;
    EXPECT_NE(log.find("level 8 kind 2 gains 0 losses 1"), std::string::npos) << log;
    EXPECT_EQ(world->firstSectorFault, "");
}

// The enemy forced down (as the last hit of a burst does it) falls as a
// wreck of shape 128 with its explosion, and on the ground burns as shape
// 39 in its wreck fire: two golden frames from a fixed eye beside it.
TEST_F(PlayerStepsTest, TheFallingWreckAndItsFireLookAsTheyDid) {
    Drawn();
    LoadDuel(30000);
    g_Settings.optionSetB = 0;
    Start3D();
    g_TransientManager.DestroyItem(enemy, &world->grid, TransientManager::kWholeItem, nullptr, true);
    ASSERT_EQ(enemy->Movecode(), 7);
    ASSERT_EQ(enemy->shape, 128);
    auto shoot = [&](const char* name, int32_t above) {
        // 40 m south of the wreck and a little above it, looking north and
        // a little down at it.
        testsim::FixView(enemy->x, enemy->y + above, enemy->z - 4000, 0, -0x0300);
        frame->Draw(253);
        EXPECT_LT(frame->Count(253), 200) << name << ": the frame left the window unpainted";
        testgolden::CheckImage(frame->Image(), name, BRV_SOURCE_DIR "/tests/3d/golden", "wreck.txt");
    };
    world->Run(20);
    ASSERT_EQ(enemy->shape, 128);
    shoot("wreck_falling", 500);
    ASSERT_TRUE(world->RunUntil(3000, [&] { return enemy->shape == 39; }));
    EXPECT_EQ(enemy->y, g_LandscapeRenderer.GroundHeightUnder(enemy));
    world->Run(60);  // the fire takes hold
    EXPECT_GT(CountTransients(29, 29) + CountTransients(30, 20), 0) << "no wreck fire";
    shoot("wreck_burning", 800);
    EXPECT_EQ(world->firstSectorFault, "");
}


// The squadron on the home aerodrome (mission 7901), collisions on and the
// ground streamed: the player's aircraft rests on the ground beside the
// runway under its own flight model, then the computer takes it off. It
// strikes nothing: it keeps its parts and lifts off, and the field and
// its runway stand.
TEST_F(PlayerStepsTest, TheTakeOffRollStrikesNothing) {
    Drawn();  // the ground the streamer holds, not flat ground at 0
    world->LoadMission(0x7901);
    Start3D();
    g_Settings.optionSetB = static_cast<uint16_t>(g_Settings.optionSetB | kCollisions);
    auto* p = static_cast<Aircraft*>(g_FlightModel.player);
    ASSERT_NE(p, nullptr);
    auto* field = static_cast<ShapeItem*>(testsim::SimWorld::ByUid(0x50));
    ASSERT_NE(field, nullptr);
    g_FlightModel.SetPlayer(p, true);
    world->Run(100);
    EXPECT_LE(p->y, g_LandscapeRenderer.GroundHeightUnder(p) + 10) << "not on the ground";
    world->script = [](int32_t) { testsim::SimWorld::Autopilot(); };
    const int32_t startY = p->y;
    EXPECT_TRUE(world->RunUntil(3000, [&] { return p->y > startY + 5000; })) << "the aircraft never left the ground";
    EXPECT_EQ(g_ViewSelector.deathState, 0);
    EXPECT_FALSE(p->Destroyed());
    for (int part = 0; part <= 20; part += 2)
        EXPECT_EQ(acpart::GetPart(p->animData, AnimBlockSize(p->animData), part), 0) << "part " << part;
    EXPECT_FALSE(field->Destroyed());
    int16_t s;
    int32_t x, y, z;
    const uint8_t* runway = g_ShapeInterpreter.GetGroupPart(field, 0, s, x, y, z);
    ASSERT_NE(runway, nullptr);
    EXPECT_EQ(s, 61);
    EXPECT_EQ(runway[0] & 0x18, 0) << "the runway was struck";
}

// --- Sounds and tunes ----------------------------------------------------------------------------

// Every gun dry: the press clicks each gun (0x7437) and reloads it, the
// pilot hears 0x7439 and tune 0x730D; the firing bit and byte 95 clear,
// and holding on fires nothing.
TEST_F(PlayerStepsTest, DryGunsClickAndTheBombKeyReleasesBombs) {
    LoadDuel(30000);
    std::vector<uint8_t*> guns;
    for (int n = 0; n < anim::kSlotCount; ++n) {
        int32_t x, y, z;
        if (uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(player, 0, n, x, y, z)) guns.push_back(slot);
    }
    ASSERT_FALSE(guns.empty());
    for (uint8_t* slot : guns) StateView{slot, anim::kSlotSize}.Set16(anim::kSlotRounds, 0);
    StateView state = ItemState(player);
    state.Set8(95, 7);
    state.Set8(112, 1);
    ListenAt(player);
    g_KeyboardHandler->SetKeyCode(flightkey::kGuns, true, true);
    world->Step();
    std::vector<int> expected(guns.size(), 0x7437);
    expected.push_back(0x7439);
    EXPECT_EQ(Played(), expected);
    EXPECT_TRUE(TuneLoaded(0x730D));
    EXPECT_EQ(state.U8(95), 0);
    EXPECT_EQ(state.U8(112) & 1, 0);
    for (uint8_t* slot : guns) EXPECT_EQ((StateView{slot, anim::kSlotSize}).U16(anim::kSlotWordA), 1);
    TransientItem* head = g_MovementLists.transientList;
    world->Run(9);
    EXPECT_EQ(CountTransients(50, 25), 0) << "a dry gun fired";
    EXPECT_EQ(g_MovementLists.transientList, head);
    g_KeyboardHandler->SetKeyCode(flightkey::kGuns, false, false);

    // The bomb key: one bomb from the rack and the release tune.
    int32_t x, y, z;
    uint8_t* rack = nullptr;
    for (int n = 0; n < anim::kSlotCount && rack == nullptr; ++n)
        rack = g_ShapeInterpreter.LauncherWorldPos(player, 1, n, x, y, z);
    ASSERT_NE(rack, nullptr);
    StateView{rack, anim::kSlotSize}.Set16(anim::kSlotRounds, 2);
    g_KeyboardHandler->SetKeyCode(flightkey::kBomb, true, true);
    world->Step();
    g_KeyboardHandler->SetKeyCode(flightkey::kBomb, false, false);
    EXPECT_EQ(CountTransients(54, 42) + CountTransients(54, 41), 1);
    EXPECT_TRUE(TuneLoaded(0x730F));
}

// A hit that leaves the part standing sounds by the kind of its shape
// (sparks and their sample first for kinds 18 and 20); the draws after
// the roll (none for a shape of toughness 0) all read r.
TEST_F(PlayerStepsTest, HitSoundsByKind) {
    struct Case {
        int16_t shape;
        uint16_t r;
        std::vector<int> samples;
    };
    const Case cases[] = {
        {1, 0, {0x7411}},                    // kind 1: 0x7411 + r x 3 >> 15
        {1, 65535, {0x7416}},
        {106, 20000, {0x743F}},              // kind 8, r up to 20000: 0x743F + (r & 1) once
        {106, 19999, {0x7440}},
        {106, 65535, {0x741D}},              // else 0x741A + r / 0x4000
        {56, 0x8000, {0x741A}},              // kind 10: 0x7417 + r x 3 >> 15
        {97, 0x4000, {0x7412}},              // kind 12
        {75, 0x4000, {0x7412}},              // kind 14
        {100, 0, {0x7411}},                  // kind 16
        {127, 0x4000, {0x741E, 0x7412}},     // kind 18: sparks 0x741D + r >> 14 first
        {65, 0xC000, {0x7420, 0x7415}},      // kind 20
    };
    LoadSource("");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " kind " << ShapeKind(c.shape) << " r " << c.r);
        auto* item = new ShapeItem;
        item->shape = c.shape;
        item->x = 23000000, item->y = 100000, item->z = 26000000;
        world->grid.AddToSector(item);
        g_ShapeInterpreter.NewAnimData(item, 0);
        TransientItem* shot = g_TransientManager.NewTransient(item, 50, 30, 25);
        ASSERT_NE(shot, nullptr);
        shot->x = item->x, shot->y = item->y, shot->z = item->z;
        world->grid.AddToSector(shot);
        std::vector<uint16_t> draws(48, c.r);
        if (g_ShapeManager.ShapeStrength(c.shape) > 0) draws[0] = 65535;  // the roll: the part stands
        SetNextDraws(draws);
        ListenAt(item);
        g_TransientManager.HitEffect(item, shot, &world->grid, TransientManager::kWholeItem, false);
        EXPECT_FALSE(item->Destroyed());
        EXPECT_EQ(Played(), c.samples);
        g_TransientManager.Kill(shot);
        g_TransientManager.DeleteKilled();
        g_SoundManager.StopAllSamples();
    }
}

// The flak shell of an enemy gun bursts: the gun AI warns the player (a
// flak message and the flak tune) and four bursts follow.
TEST_F(PlayerStepsTest, TheFlakShellWarnsOfItsBurst) {
    world->LoadMission(0x7903);
    world->grid.EnsureAnimData();
    ShapeItem* gun = nullptr;
    for (int32_t n = 0; n < SectorGrid::kSectors && gun == nullptr; ++n)
        for (ShapeItem* s = world->grid.GetSector(n); s != nullptr; s = s->sectorLink)
            if (s->shape == 68) gun = s;
    ASSERT_NE(gun, nullptr);
    g_BattleField.messages[0].messageClass = 0;
    TransientItem* shell = g_TransientManager.NewTransient(gun, 52, 0, 48);
    ASSERT_NE(shell, nullptr);
    world->grid.AddToSector(shell);
    shell->y = gun->y + 100000;
    TransientItem* head = g_MovementLists.transientList;
    MoveTransientByMovecode(shell, &world->grid);
    EXPECT_EQ(g_BattleField.messages[0].messageClass, 7);
    EXPECT_EQ(g_BattleField.messages[0].text, 512);
    EXPECT_TRUE(TuneLoaded(0x7318));
    int bursts = 0;
    for (TransientItem* t = g_MovementLists.transientList; t != head; t = t->transientLink) ++bursts;
    EXPECT_EQ(bursts, 4);
    EXPECT_TRUE(g_TransientManager.OnKillList(shell));
}

// --- The demo's ground targets --------------------------------------------------------------------

// Mission 7903's targets beside the depot, each broken by a forced hit:
// the crates (kind 8) smoke, the dropped load (10) explodes and burns where
// the ground was, the gun pit (18) shows no crater for a bullet (a bomb
// falls on it at the end and leaves one), and the store 70 loses its tank
// (14: a smoke column, the part only damaged) and its trench (12: a smoke
// ring, soldiers running to the nearest marker part) and stands until both
// of its huts, its vital parts, are down.
TEST_F(PlayerStepsTest, TheDemoGroundTargetsBreakEachInItsWay) {
    world->LoadMission(0x7903);
    world->grid.EnsureAnimData();
    auto find = [&](int16_t shape) {
        for (int32_t n = 0; n < SectorGrid::kSectors; ++n)
            for (ShapeItem* s = world->grid.GetSector(n); s != nullptr; s = s->sectorLink)
                if (s->shape == shape) return s;
        return static_cast<ShapeItem*>(nullptr);
    };
    ShapeItem* store = find(70);
    ShapeItem* pit = find(88);
    ShapeItem* crates = find(106);
    ShapeItem* load = find(56);
    ASSERT_TRUE(store && pit && crates && load);
    for (ShapeItem* s : {store, pit, crates, load}) s->y = g_LandscapeRenderer.GroundHeightUnder(s);
    auto shot = [&](ShapeItem* at, int16_t shape) {
        TransientItem* t = g_TransientManager.NewTransient(at, shape, 30, 25);
        t->x = at->x, t->y = at->y, t->z = at->z;
        world->grid.AddToSector(t);
        return t;
    };
    struct Case {
        const char* name;
        ShapeItem* item;
        int32_t part;
        int16_t projectile;
        int16_t made;        // a transient of this shape and movecode comes; 0 none
        uint8_t movecode;
        int sample;          // heard; 0 none
        uint8_t mark;        // the part's damage bits afterwards
        bool destroyed;      // the whole item afterwards
    };
    const Case cases[] = {
        {"crates", crates, TransientManager::kWholeItem, 50, 125, 47, 0x743F, 0x18, true},
        {"dropped load", load, TransientManager::kWholeItem, 50, 25, 45, 0x742F, 0x18, true},
        {"gun pit by a bullet", pit, TransientManager::kWholeItem, 50, 0, 0, 0, 0x18, true},
        {"store's tank", store, 2, 50, 53, 51, 0, 0x08, false},
        {"store's trench", store, 3, 50, 115, 44, 0, 0x18, false},
        {"store's first hut", store, 0, 50, 0, 0, 0, 0x18, false},
        {"store's second hut", store, 1, 50, 0, 0, 0, 0x18, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransientItem* head = g_MovementLists.transientList;
        TransientItem* t = shot(c.item, c.projectile);
        SetNextDraws(std::vector<uint16_t>(48, 65535));
        ListenAt(c.item);
        g_TransientManager.HitEffect(c.item, t, &world->grid, c.part, true);
        int made = 0;
        for (TransientItem* m = g_MovementLists.transientList; m != head; m = m->transientLink)
            made += m != t && m->shape == c.made && m->Movecode() == c.movecode;
        if (c.made != 0) { EXPECT_GT(made, 0); }
        if (c.sample != 0) { EXPECT_TRUE(Heard(c.sample)); }
        int16_t s;
        int32_t x, y, z;
        const uint8_t* slice = c.part == TransientManager::kWholeItem
                                   ? c.item->animData
                                   : g_ShapeInterpreter.GetGroupPart(c.item, c.part, s, x, y, z);
        ASSERT_NE(slice, nullptr);
        EXPECT_EQ(slice[0] & 0x18, c.mark);
        EXPECT_EQ(c.item->Destroyed(), c.destroyed);
    }
    // The load burns where the ground was; the store takes its repair time.
    EXPECT_EQ(ItemState(load).I32(2), g_LandscapeRenderer.GroundHeightUnder(load));
    EXPECT_EQ(store->RepairCount(), 6);
    // The trench's soldiers know their goal (a marker part) and run to it.
    std::vector<TransientItem*> runners;
    for (TransientItem* m = g_MovementLists.transientList; m != nullptr; m = m->transientLink)
        if (m->Movecode() == 32) runners.push_back(m);
    ASSERT_EQ(runners.size(), 2u);
    for (TransientItem* r : runners) EXPECT_TRUE(r->ClassFlag(0));
    // A bomb from a rack that falls on the gun pit breaks it and leaves its
    // crater: the crater's smoke and sound at the bomb, which is spent.
    pit->SetDestroyed(false);
    pit->animData[0] = 0;
    TransientItem* head = g_MovementLists.transientList;
    TransientItem* bomb = g_TransientManager.NewTransient(store, shots::kBombShape, 10003, kBombMover);
    ASSERT_NE(bomb, nullptr);
    bomb->x = pit->x, bomb->z = pit->z;
    bomb->y = pit->y + 60;   // at the top of the pit's sandbags, falling into them
    Placed(bomb);
    bomb->vy = -50;
    SetNextDraws(std::vector<uint16_t>(48, 65535));
    ListenAt(pit);
    MoveTransientByMovecode(bomb, &world->grid);   // its fourth tick: the hit test
    EXPECT_TRUE(pit->Destroyed());
    EXPECT_EQ(pit->animData[0] & 0x18, 0x18);
    EXPECT_TRUE(Heard(0x742D));
    int craters = 0;
    for (TransientItem* m = g_MovementLists.transientList; m != head; m = m->transientLink)
        craters += m != bomb && m->shape == kCraterSmokeShape && m->Movecode() == kCraterSmokeMover;
    EXPECT_EQ(craters, 1);
    EXPECT_EQ(bomb->shape, shots::kSpentShape);
}

// Part indexes at their limits: a part past the store's last, or far past
// it, changes nothing; 255 and -1 name the whole item.
TEST_F(PlayerStepsTest, PartIndexesAtTheirLimits) {
    world->LoadMission(0x7903);
    world->grid.EnsureAnimData();
    ShapeItem* store = nullptr;
    for (int32_t n = 0; n < SectorGrid::kSectors && store == nullptr; ++n)
        for (ShapeItem* s = world->grid.GetSector(n); s != nullptr; s = s->sectorLink)
            if (s->shape == 70) store = s;
    ASSERT_NE(store, nullptr);
    const std::vector<uint8_t> before(store->animData, store->animData + AnimBlockSize(store->animData));
    for (int32_t part : {6, 7, 254, 1000, 0x7FFFFFFF}) {
        TransientItem* t = Placed(g_TransientManager.NewTransient(store, 50, 30, 25));
        g_TransientManager.HitEffect(store, t, &world->grid, part, true);
        EXPECT_EQ(std::vector<uint8_t>(store->animData, store->animData + before.size()), before) << part;
        EXPECT_FALSE(store->Destroyed()) << part;
    }
    for (int32_t part : {255, -1}) {
        store->SetDestroyed(false);
        TransientItem* t = Placed(g_TransientManager.NewTransient(store, 50, 30, 25));
        g_TransientManager.HitEffect(store, t, &world->grid, part, true);
        EXPECT_TRUE(store->Destroyed()) << part;
    }
    g_TransientManager.DeleteKilled();
}

}  // namespace
