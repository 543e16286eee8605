// Hits and damage, the transient movers and the player's guns and
// collisions on a small world: hand-made shapes with chosen strengths and
// sizes, an aircraft with two guns, the shared generator's draws set by
// the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/kindtab.h"
#include "3d/shapes.h"
#include "3d/transite.h"
#include "3d/transmov.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/acparts.h"
#include "H/flightkeys.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/flags.h"
#include "bfields/globals.h"
#include "bfields/persons.h"
#include "general/frametim.h"
#include "general/keyboard.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "support/fatal.h"
#include "support/random.h"
#include "support/shapes.h"
#include "support/simworld.h"

namespace damage_test {

using namespace testshapes;
using testrandom::SetNextDraws;

constexpr int kTargetShape = 2;     // toughness 10, size 10
constexpr int kAircraftShape = 3;   // two guns
constexpr int kWeakShape = 4;       // strength 5, size 40
constexpr int kSizeZeroPlane = 8;   // an aircraft shape of size 0
constexpr int kSizeZeroShape = 5;   // strength 20, size 0
constexpr int kHardShape = 6;       // strength 63, size 63
constexpr int kLethalShape = 7;     // shape type 8
constexpr int kEvenShape = 9;       // strength 15, size 20: a blow of 30, the aircraft's own strength
// One shape of each kind the table uses: 106 (8), 56 (10), 107 (11), 97 (12),
// 58 (13), 75 (14), 55 (15), 100 (16), 79 (17), 88 (18), 116 (19), 63 (20).
constexpr int kEffectShapes[] = {55, 56, 58, 63, 75, 79, 88, 97, 100, 106, 107, 116, 8, 25,  29,  30,  31,  37,  38,  39,  41,  42,  43,  44,  45,  49,  50, 51,
                                 53,  54,  111, 113, 115, 117, 118, 119, 122, 125, 128, 129, 190, 191, 201};
constexpr int32_t kBase = (7 << 20) + 300000;
constexpr int32_t kHigh = 200000;

Bytes Ret() { return Op(6); }
void Put16At(Bytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
Bytes Launcher(int kind) { return Op(100, Cat({Bytes{static_cast<uint8_t>(kind)}, W({0, 0, 0})})); }

class DamageTest : public testfiles::FileSystemTest {
public:
    void SetUp() override {
        FileSystemTest::SetUp();
        std::string files = ShapeFiles();
        char line[32];
        for (int n : kEffectShapes) {
            if (n <= 16) continue;
            std::snprintf(line, sizeof line, "%04X S%d.SHP\n", 0x6F00 + n, n);
            files += line;
        }
        WriteTree(ShapeTree(), files, root_ / "tree");
        std::filesystem::copy(root_ / "tree" / "game", Drive('C'), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(g_FileManager.Init());
        InitShapesModule();
        InitImageMapModule();
        Header plain;
        plain.type = 4;
        for (int n : kEffectShapes) Write(n, Shape(Ret(), plain));
        Header bullet = plain;
        bullet.strength = 40;
        Write(50, Shape(Ret(), bullet));
        Write(53, Shape(Ret(), bullet));
        WritePlain(kTargetShape, 10, 10, 4);
        WritePlain(kWeakShape, 5, 40, 4);
        WritePlain(kSizeZeroShape, 20, 0, 4);
        WritePlain(kHardShape, 63, 63, 4);
        WritePlain(kLethalShape, 1, 2, 8);
        WritePlain(kEvenShape, 15, 20, 4);
        Header aircraft;
        aircraft.type = 1;
        aircraft.launchers = 21;
        aircraft.strength = 30 | 3 << 8;  // repair count 3
        Bytes plane = Shape(Cat({Ret(), Launcher(0x00), Launcher(0x00), Ret()}), aircraft);
        Put16At(plane, 10, 40);  // a box of 640 x 320 x 960 units
        Put16At(plane, 12, 20);
        Put16At(plane, 14, 60);
        Write(kAircraftShape, plane);
        Put16At(plane, 4, 0);  // size 0
        Write(kSizeZeroPlane, plane);

        g_MovementLists.Clear();
        g_MovementLists.currentGrid = &grid;
        g_TransientManager.Reset();
        g_Settings = SettingsRecord{};
        g_BattleField.Reset();
        SetPlayerAircraft(nullptr);
        g_ViewSelector.ownItem = nullptr;
        // Out of the cockpit whatever an earlier test left: the guns fire from the aircraft's own shape.
        g_ViewSelector.viewMode = ViewSelector::kChaseMode;
        g_ViewSelector.deathState = 0;
        g_ViewSelector.x = g_ViewSelector.y = g_ViewSelector.z = 0;
        // Out of the cockpit, whatever view a flight before left: a cockpit
        // view makes the guns fire from its shape.
        g_ViewSelector.viewMode = ViewSelector::kChaseMode;
        g_FrameTimer.accelerateFlag = 0;
        SetGlobal(kGlobalFlightEndReason, 0);
        careerKept_ = g_Career.live;
        if (g_KeyboardHandler == nullptr) {
            InitKeyboardModule();
            ownKeyboard_ = true;
        }
    }
    void TearDown() override {
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_MovementLists.currentGrid = nullptr;
        g_FlightModel.ClearPlayer();
        SetPlayerAircraft(nullptr);
        // A death view follows the player's aircraft or what struck it; both are gone.
        g_ViewSelector.ownItem = nullptr;
        g_ViewSelector.followed = nullptr;
        g_ViewSelector.trackedItem = nullptr;
        g_ViewSelector.trackedTarget = nullptr;
        // Out of the cockpit, as the program starts: a cockpit view makes the guns fire from its shape.
        g_ViewSelector.viewMode = ViewSelector::kChaseMode;
        g_ViewSelector.deathState = 0;
        g_BattleField.Reset();
        g_Settings = SettingsRecord{};
        g_Career.live = careerKept_;
        SetGlobal(kGlobalFlightEndReason, 0);
        if (ownKeyboard_) DoneKeyboardModule();
        g_ShapeManager.holds = 0;
        DoneImageMapModule();
        DoneShapesModule();
        FileSystemTest::TearDown();
        EXPECT_EQ(g_TransientManager.SlotsInUse(), 0);
    }
    void Write(int n, const Bytes& bytes) {
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "SHAPES" / ("S" + std::to_string(n) + ".SHP"), Str(bytes));
    }
    void WritePlain(int n, int strength, int size, int type) {
        Header h;
        h.type = type;
        h.radius = size;
        h.strength = strength;
        Write(n, Shape(Ret(), h));
    }

    template <typename T>
    T* Add(int16_t shape, int32_t x = kBase, int32_t y = kHigh, int32_t z = kBase) {
        auto* item = new T;
        item->shape = shape;
        item->x = x;
        item->y = y;
        item->z = z;
        if constexpr (std::is_base_of_v<HeadingItem, T>) item->heading = 0;
        if constexpr (std::is_base_of_v<PitchItem, T>) item->pitch = 0;
        if constexpr (std::is_base_of_v<AttitudeItem, T>) item->roll = 0;
        if constexpr (std::is_base_of_v<MovingItem, T>) {
            item->vx = item->vy = item->vz = 0;
            item->horizontalSpeed = item->speed = 0;
        }
        if constexpr (std::is_base_of_v<MobileItem, T>) item->movecode = 0;
        g_ShapeInterpreter.NewAnimData(item, 0);
        grid.AddToSector(item);
        return item;
    }
    Aircraft* Plane(int32_t x = kBase, int32_t y = kHigh, int32_t z = kBase, int16_t speed = 0) {
        Aircraft* a = testsim::NewAircraft(grid, x, y, z, 0, speed);
        a->shape = kAircraftShape;
        a->morale = 100;
        a->SetUid(static_cast<uint16_t>(nextUid_++));
        g_ShapeInterpreter.NewAnimData(a, 0);
        return a;
    }
    // The player's aircraft, seen from outside: in a cockpit view its guns
    // would be its type's cockpit shape's (a flight run before leaves the
    // one view object in the cockpit).
    Aircraft* Player(int16_t speed = 0) {
        Aircraft* a = Plane(kBase, kHigh, kBase, speed);
        g_ShapeInterpreter.MakePlayerAnim(a);
        SetPlayerAircraft(a);
        g_ViewSelector.ownItem = a;
        g_ViewSelector.viewMode = ViewSelector::kOrbitMode;
        g_FlightModel.player = a;
        return a;
    }
    GroundItem* Unit() {
        GroundItem* g = testsim::NewGroundUnit(grid, kBase, kBase, 0);
        g->y = kHigh;
        g->shape = kTargetShape;
        g_ShapeInterpreter.NewAnimData(g, 0);
        return g;
    }
    // A transient of the manager, in the grid.
    TransientItem* New(int16_t shape, int32_t lifetime, uint8_t movecode) {
        TransientItem* t = g_TransientManager.NewTransient(source(), shape, lifetime, movecode);
        grid.AddToSector(t);
        return t;
    }
    // A bullet of shape 50 launched by `by`, at the target.
    TransientItem* Shot(Item* by, const ShapeItem* at) {
        TransientItem* t = g_TransientManager.NewTransient(source(), 50, 30, 25);
        t->launcher = by;
        t->x = at->x;
        t->y = at->y;
        t->z = at->z;
        grid.AddToSector(t);
        return t;
    }
    ShapeItem* source() {
        if (source_ == nullptr) source_ = Add<MobileItem>(kTargetShape, kBase + 500000);
        return source_;
    }
    static uint8_t Part(const ShapeItem* a, int part) {
        return acpart::GetPart(a->animData, AnimBlockSize(a->animData), part);
    }
    static void SetPart(ShapeItem* a, int part, uint8_t state) {
        acpart::SetPart(a->animData, AnimBlockSize(a->animData), part, state);
    }
    static std::vector<TransientItem*> Since(TransientItem* oldHead) {
        std::vector<TransientItem*> made;
        for (TransientItem* t = g_MovementLists.transientList; t != oldHead; t = t->transientLink) made.push_back(t);
        return made;
    }
    static void Tick(MobileItem* item) { MoveTransientByMovecode(static_cast<TransientItem*>(item), &grid_()); }
    static SectorGrid& grid_() { return *g_MovementLists.currentGrid; }

    SectorGrid grid;
    ShapeItem* source_ = nullptr;
    CareerRecord careerKept_;
    bool ownKeyboard_ = false;
    int nextUid_ = 10;
};

// --- The kind table ---------------------------------------------------------------------

TEST(ShapeKinds, OneRowPerRangeOfTheTable) {
    struct Row {
        int first, last, kind;
    };
    const Row rows[] = {{0, 0, 0},     {1, 54, 1},     {55, 55, 15},   {56, 57, 10},   {58, 58, 13},
                        {59, 62, 1},   {63, 66, 20},   {67, 74, 1},    {75, 78, 14},   {79, 80, 17},
                        {81, 87, 1},   {88, 88, 18},   {89, 96, 1},    {97, 97, 12},   {98, 99, 1},
                        {100, 100, 16}, {101, 104, 1}, {105, 105, 12}, {106, 106, 8},  {107, 107, 11},
                        {108, 115, 1}, {116, 116, 19}, {117, 126, 1},  {127, 127, 18}, {128, 147, 1},
                        {148, 148, 11}, {149, 191, 1}, {192, 1022, 0}, {-1, -1, 0}};
    for (const Row& r : rows)
        for (int s = r.first; s <= r.last; ++s) EXPECT_EQ(ShapeKind(s), r.kind) << s;
}

// --- The roll --------------------------------------------------------------------------------

TEST_F(DamageTest, TheHitRollAgainstToughness) {
    struct Case {
        const char* name;
        int16_t shape;   // the target's: toughness 10, 63 or 0 (shape 53's 40 is the power)
        bool damaged;
        uint16_t r;
        bool forced;
        bool destroyed;
    };
    const Case cases[] = {
        // o = r x T >> 14 against P = 40.
        {"weak roll", kTargetShape, false, 65535, false, true},     // 39 < 40
        {"tough roll", kHardShape, false, 10403, false, false},     // 40: not below
        {"tough low roll", kHardShape, false, 10402, false, true},  // 39
        {"already damaged", kTargetShape, true, 0, false, false},   // 5000
        {"toughness 0", 25, false, 0, false, false},                 // 5000
        {"forced", kHardShape, true, 65535, true, true},
    };
    for (const Case& c : cases) {
        ShapeItem* item = Add<ShapeItem>(c.shape);
        if (c.damaged) item->animData[0] |= 0x08;
        TransientItem* shot = Shot(nullptr, item);
        SetNextDraws({c.r, 0, 0, 0, 0, 0, 0, 0});
        g_TransientManager.HitEffect(item, shot, &grid, TransientManager::kWholeItem, c.forced);
        EXPECT_EQ((item->animData[0] & 0x18) == 0x18, c.destroyed) << c.name;
        if (c.destroyed) { EXPECT_EQ(item->RepairCount(), 0) << c.name; }  // the plain shapes repair at once
        EXPECT_EQ(item->Destroyed(), c.destroyed) << c.name;
    }
    g_TransientManager.DeleteKilled();
}

TEST_F(DamageTest, OneRowPerKindOfDestroyedPart) {
    struct Case {
        int kind;
        int16_t shape;
        int16_t made;     // a transient of this shape and movecode is made; 0: nothing
        uint8_t movecode;
    };
    const Case cases[] = {
        {1, kTargetShape, 125, 47}, {8, 106, 125, 47}, {10, 56, 25, 45}, {11, 107, 0, 0}, {12, 97, 115, 44},
        {13, 58, 119, 30},          {14, 75, 53, 51},  {15, 55, 41, 29}, {16, 100, 191, 35}, {17, 79, 113, 50},
        {18, 88, 0, 0},  // a bullet leaves no crater: a bomb's (shape 54) does
        {19, 116, 0, 0}, {20, 63, 53, 29},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ShapeKind(c.shape), c.kind);
        ShapeItem* item = Add<ShapeItem>(c.shape);
        TransientItem* shot = Shot(nullptr, item);
        TransientItem* head = g_MovementLists.transientList;
        SetNextDraws(std::vector<uint16_t>(48, 0));
        g_TransientManager.HitEffect(item, shot, &grid, TransientManager::kWholeItem, true);
        bool found = false;
        const std::vector<TransientItem*> made = Since(head);
        for (const TransientItem* t : made) found = found || (t->shape == c.made && t->Movecode() == c.movecode);
        if (c.made == 0) EXPECT_TRUE(made.empty()) << c.kind;
        else EXPECT_TRUE(found) << c.kind;
        // A smoke column's part is only damaged: the column ends it.
        EXPECT_EQ(item->animData[0] & 0x18, c.kind == 14 ? 0x08 : 0x18) << c.kind;
        EXPECT_TRUE(item->Destroyed()) << c.kind;
    }
    g_TransientManager.DeleteKilled();
}

// --- Credits ---------------------------------------------------------------------------------

TEST_F(DamageTest, MissionTargetsAndGroundUnitsAreCredited) {
    enum Shooter { kPlayer, kEnemy, kSquadronMate, kOtherFlight, kOurGun };
    struct Case {
        const char* name;
        bool target;
        bool ground;
        Shooter shooter;
        bool ownSideUnit;
        int flag;            // -1 none
        uint8_t level;
        int gains, losses;
        uint8_t message;     // class of slot 0
        uint16_t text;       // its words, reported in the log too for class 2
        bool attacked = false;  // the target of the player's own attack point
        int targets = 0;        // the player's targets destroyed in the flight, counted beside its kills
        // The words in the log too: a report (class 2) as "Report: ...", the
        // player's own shot at its flight's target as the row said it.
        bool logged() const { return message == 2 || (attacked && shooter == kPlayer); }
        uint8_t loggedAs() const { return message == 2 ? FlightLogEntry::kReported : FlightLogEntry::kSaid; }
    };
    // The target of the player's own attack, though no mission target,
    // says "Target destroyed" when the player brings it down; brought down
    // by another of the player's side, a target says who did it on the row
    // and in the log (before: nothing of the flight's target, and "Target
    // destroyed" of a mission target, as though the player's own). The
    // player's own shot at its flight's target is in the log too, once, in
    // the row's words (it was "Report: Target destroyed" there).
    // What the player itself destroys, a target of its flight or the
    // mission's, a balloon too, or an enemy unit, is counted for the
    // report beside its kills: a balloon is no kill (before, "Kills this
    // flight: 0" said nothing of it); a building it was not sent at, or
    // one of its own side's, is not.
    const Case cases[] = {
        {"target by the player", true, false, kPlayer, false, 55, 19, 1, 0, 8, 563, false, 1},
        {"target by an enemy", true, false, kEnemy, false, 54, 19, 0, 1, 0, 0},
        {"target by a squadron mate", true, false, kSquadronMate, false, 55, 19, 1, 0, 2, 0x1724},
        {"enemy unit", false, true, kPlayer, false, -1, 20, 1, 0, 0, 0, false, 1},
        {"own unit", false, true, kPlayer, true, -1, 20, 0, 1, 0, 0},
        {"the flight's target by the player", false, true, kPlayer, false, -1, 20, 1, 0, 8, 563, true, 1},
        {"the flight's balloon by the player", false, false, kPlayer, false, -1, 0, 0, 0, 8, 563, true, 1},
        {"a building by the player, sent at none", false, false, kPlayer, false, -1, 0, 0, 0, 0, 0, false, 0},
        {"the flight's target by an enemy", false, true, kEnemy, false, -1, 20, 1, 0, 0, 0, true},
        {"the flight's target by a squadron mate", false, true, kSquadronMate, false, -1, 20, 1, 0, 2, 0x1724, true},
        {"the flight's target by another flight", false, true, kOtherFlight, false, -1, 20, 1, 0, 2, 0x1725, true},
        {"the flight's target by our guns", false, true, kOurGun, false, -1, 20, 1, 0, 2, 0x1726, true},
    };
    FlightLogEntry squadron{};
    squadron.level = FlightLogEntry::kPlayerSquadron;
    for (const Case& c : cases) {
        g_BattleField.Reset();
        ClearResultFlags(g_Career.live);
        Aircraft* player = Player();
        player->SetSide(1);
        Aircraft* enemy = Plane(kBase + 300000);
        enemy->SetSide(2);
        Aircraft* mate = Plane(kBase - 300000);
        mate->SetSide(1);
        mate->logEntry = c.shooter == kSquadronMate ? &squadron : nullptr;
        GroundItem* gun = testsim::NewGroundUnit(grid, kBase, kBase - 300000, 0);
        gun->SetSide(1);
        ShapeItem* item = c.ground ? static_cast<ShapeItem*>(Unit()) : Add<ShapeItem>(kTargetShape);
        if (c.ground) static_cast<GroundItem*>(item)->SetSide(c.ownSideUnit ? 1 : 2);
        item->SetUid(300);
        g_Career.live.SetU16(career::kStartSet, c.target ? 300 : 0);
        Waypoint attack;
        attack.action = 10;  // a strafe
        attack.reference = item;
        if (c.attacked) player->waypoint = &attack;
        Item* const shooters[] = {player, enemy, mate, mate, gun};
        g_TransientManager.HitEffect(item, Shot(shooters[c.shooter], item), &grid, TransientManager::kWholeItem,
                                     true);
        EXPECT_EQ(g_BattleField.playerTargets, c.targets) << c.name;
        // A static item that is neither a mission's target nor a ground
        // unit has no log of its own.
        FlightLogEntry* e = c.target ? g_BattleField.groundTargetLog : g_BattleField.groundUnitLog;
        if (c.target || c.ground) {
            ASSERT_NE(e, nullptr) << c.name;
            EXPECT_EQ(e->level, c.level) << c.name;
            EXPECT_EQ(e->gains, c.gains) << c.name;
            EXPECT_EQ(e->losses, c.losses) << c.name;
        }
        if (c.target) { EXPECT_EQ(e->secondText, 0x2E00 + 300) << c.name; }
        EXPECT_EQ(TestResultFlag(g_Career.live, 55), c.flag == 55) << c.name;
        EXPECT_EQ(TestResultFlag(g_Career.live, 54), c.flag == 54) << c.name;
        EXPECT_EQ(g_BattleField.messages[0].messageClass, c.message) << c.name;
        if (c.message != 0) EXPECT_EQ(g_BattleField.messages[0].text, c.text) << c.name;
        EXPECT_EQ(g_BattleField.messages[1].messageClass, 0) << c.name << ": said once";
        int logged = 0, otherwise = 0;
        for (const FlightLogEntry* l = g_BattleField.flightLog; l != nullptr; l = l->next) {
            const bool words = c.text != 0 && l->firstText == c.text;
            const bool asSaid = l->level == c.loggedAs();
            logged += words && asSaid ? 1 : 0;
            otherwise += words && !asSaid && (l->level == FlightLogEntry::kReported || l->level == FlightLogEntry::kSaid);
        }
        EXPECT_EQ(logged, c.logged() ? 1 : 0) << c.name << ": the row's words in the log, once";
        EXPECT_EQ(otherwise, 0) << c.name << ": the log in other words than the row's";
        player->waypoint = nullptr;
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_TransientManager.DeleteKilled();
        source_ = nullptr;
        g_FlightModel.ClearPlayer();
    }
}

// --- Aircraft part damage -------------------------------------------------------------------

TEST_F(DamageTest, PartStatesAndTheirConsequences) {
    struct Case {
        const char* name;
        bool player;
        int part;
        uint8_t state;
        uint8_t partCounter;
        bool destroyed;
        uint8_t movecode;
        int morale;
        int endReason;
        std::vector<std::pair<int, uint8_t>> parts;  // expected afterwards
    };
    const Case cases[] = {
        {"pilot hurt", false, 16, 2, 0, false, 0, 80, 0, {{16, 2}}},
        {"pilot killed, the player", true, 16, 3, 0, true, 9, 100, 6, {{16, 3}}},
        {"part 14 never", false, 14, 3, 0, false, 0, 100, 0, {{14, 0}}},
        {"0 takes 2", false, 0, 3, 0, true, 9, 100, 0, {{0, 3}, {2, 3}}},
        {"4 takes 6", false, 4, 3, 0, true, 9, 100, 0, {{4, 3}, {6, 3}}},
        {"part 10 keeps flying", false, 10, 3, 0, false, 0, 100, 0, {{10, 3}}},
        {"engine on fire", false, 18, 3, 0, true, 9, 100, 0, {{18, 3}}},
        {"engine with the counter", false, 18, 3, 1, true, 9, 100, 0, {{18, 3}}},
        {"fuel lost", false, 20, 3, 0, true, 9, 100, 0, {{20, 3}}},
        {"damaged once", false, 8, 1, 0, false, 0, 100, 0, {{8, 1}}},
    };
    for (const Case& c : cases) {
        Aircraft* a = c.player ? Player() : Plane();
        g_TransientManager.partCounter = c.partCounter;
        SetGlobal(kGlobalFlightEndReason, 0);
        TransientItem* head = g_MovementLists.transientList;
        g_TransientManager.PartDamageEffect(a, c.part, c.state, &grid);
        g_TransientManager.SetPartDamage(a, &grid, c.part, c.state);
        for (auto [part, state] : c.parts) EXPECT_EQ(Part(a, part), state) << c.name << " part " << part;
        EXPECT_EQ(a->Destroyed(), c.destroyed) << c.name;
        EXPECT_EQ(a->Movecode(), c.movecode) << c.name;
        EXPECT_EQ(a->morale, c.morale) << c.name;
        EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), c.endReason) << c.name;
        const std::vector<TransientItem*> made = Since(head);
        const bool markerB = !made.empty() && made.back()->shape == 191 && made.back()->Movecode() == 27;
        // The engine catches fire only while the part counter is unset.
        if (c.part == 18) { EXPECT_EQ(markerB, c.partCounter == 0) << c.name; }
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_TransientManager.DeleteKilled();
        source_ = nullptr;
        g_FlightModel.ClearPlayer();
        SetPlayerAircraft(nullptr);
    }
    g_TransientManager.partCounter = 0;
}

TEST_F(DamageTest, RunsOfHitsRaisePartsAndForcedDamageReachesState2) {
    Aircraft* a = Plane();
    // r = 60000 picks part (60000 x 22 >> 16) & ~1 = 20 and always goes.
    // A part at state 2 holds (a draw below 59579, then one of 8000 or more).
    for (uint8_t want = 1; want <= 3; ++want) {
        SetNextDraws({60000, 0, 65535, 0, 0, 0, 0, 0, 0, 0});
        g_TransientManager.DamageParts(a, &grid, false, nullptr, false);
        EXPECT_EQ(Part(a, 20), want);
    }
    EXPECT_TRUE(a->Destroyed());
    // A low draw needs a second draw of 0x7FFF or more.
    Aircraft* b = Plane();
    SetNextDraws({1000, 0x7FFE, 0, 0, 0, 0});
    g_TransientManager.DamageParts(b, &grid, false, nullptr, true);
    EXPECT_EQ(Part(b, 0), 0);
    SetNextDraws({1000, 0x7FFF, 0, 0, 0, 0});
    g_TransientManager.DamageParts(b, &grid, false, nullptr, false);
    EXPECT_EQ(Part(b, 0), 1);
    // Forced: parts 0-6 to state 2 at least, a destroyed one stays.
    Aircraft* c = Plane();
    SetPart(c, 2, 3);
    g_TransientManager.DamageParts(c, &grid, true, nullptr, false);
    for (int part : {0, 4, 6}) EXPECT_EQ(Part(c, part), 2) << part;
    EXPECT_EQ(Part(c, 2), 3);
    EXPECT_EQ(Part(c, 8), 0);
    g_TransientManager.DeleteKilled();
}

TEST_F(DamageTest, APlayerNearMissFrightensAndTheDropStopsAt0) {
    Aircraft* player = Player();
    struct Case {
        uint8_t morale, skill;
        int after;
    };
    const Case cases[] = {{100, 6, 49}, {45, 2, 0}, {40, 2, 40}, {100, 7, 100}};
    for (const Case& c : cases) {
        Aircraft* a = Plane(kBase + 1000);
        a->morale = c.morale;
        a->skill = c.skill;
        SetNextDraws({40000, 0, 0, 0, 0, 0});
        g_TransientManager.DamageAircraft(a, Shot(player, a), &grid, TransientManager::kWholeItem);
        EXPECT_EQ(a->morale, c.after) << int{c.morale};
        EXPECT_EQ(ItemState(a).U16(anim::kWord91) & 0x0FFF, player->Uid());
    }
    // No launcher: hit by no one (4095).
    Aircraft* b = Plane(kBase + 2000);
    SetNextDraws({0, 0, 0, 0, 0, 0});
    g_TransientManager.DamageAircraft(b, Shot(nullptr, b), &grid, TransientManager::kWholeItem);
    EXPECT_EQ(ItemState(b).U16(anim::kWord91) & 0x0FFF, kNoUid);
    g_TransientManager.DeleteKilled();
}

TEST_F(DamageTest, ForcedDestructionLeavesTheLiveCountAsItWas) {
    ShapeItem* item = Add<ShapeItem>(kTargetShape);
    const int32_t count = g_TransientItemCount;
    const int32_t live = g_TransientManager.liveCount;
    TransientItem* head = g_MovementLists.transientList;
    g_TransientManager.DestroyItem(item, &grid, TransientManager::kWholeItem, nullptr, true);
    const std::vector<TransientItem*> made = Since(head);
    EXPECT_TRUE(item->Destroyed());
    EXPECT_EQ(g_TransientItemCount - count, static_cast<int32_t>(made.size()));
    EXPECT_EQ(g_TransientManager.liveCount - live, static_cast<int32_t>(made.size()));
    // The deferred kill of kind 3 is a forced hit.
    ShapeItem* other = Add<ShapeItem>(kTargetShape, kBase + 4000);
    BattleField::uidTable[90] = other;
    g_TransientManager.RequestDeferredKill(90, 3);
    g_TransientManager.DeferredKill(&grid);
    EXPECT_TRUE(other->Destroyed());
    BattleField::uidTable[90] = nullptr;
    // An aircraft forced down falls as a wreck.
    Aircraft* a = Plane(kBase + 8000);
    g_TransientManager.DestroyItem(a, &grid, TransientManager::kWholeItem, nullptr, true);
    EXPECT_EQ(a->Movecode(), 7);
    EXPECT_EQ(a->shape, 128);
    g_TransientManager.DeleteKilled();
}

// --- The movers -----------------------------------------------------------------------------------

TEST_F(DamageTest, TheBulletStopsOnAShapeBeyond200AndTestsEveryFourthTick) {
    TransientItem* bad = New(201, 30, 25);
    FatalExit e = ExpectFatal([&] { Tick(bad); });
    EXPECT_EQ(e.location, "C:3d\\transite.cpp");
    EXPECT_EQ(e.line, 3171);
    g_TransientManager.Kill(bad);
    // A bullet in the ground: the ground test runs only at lifetimes
    // divisible by 4.
    TransientItem* t = New(50, 27, 25);
    t->y = -100;
    Tick(t);  // 24: on the ground
    EXPECT_EQ(t->lifetime, 0);
    TransientItem* u = New(50, 29, 25);
    u->y = -100;
    Tick(u);  // 26
    EXPECT_EQ(u->lifetime, 26);
    g_TransientManager.DeleteKilled();
}

TEST_F(DamageTest, MoversThatStayAndMoversThatEnd) {
    for (uint8_t code : {43, 49}) {
        TransientItem* t = New(53, 30, code);
        Tick(t);
        EXPECT_EQ(t->lifetime, 30) << int{code};
        EXPECT_EQ(t->Movecode(), code);
    }
    // The part wreck spins and dies on the ground.
    TransientItem* w = New(53, 3000, 26);
    w->parameter = 1 | 2 << 2 | 1 << 4;
    w->y = 1000;
    Tick(w);
    EXPECT_EQ(w->roll, 192);
    EXPECT_EQ(w->heading, static_cast<uint16_t>(-192));
    EXPECT_FALSE(g_TransientManager.OnKillList(w));
    for (int k = 0; k < 200 && !g_TransientManager.OnKillList(w); ++k) Tick(w);
    EXPECT_TRUE(g_TransientManager.OnKillList(w));
    // A lifetime run out kills; the flak shell ends in four bursts.
    TransientItem* f = New(53, 0, 48);
    TransientItem* head = g_MovementLists.transientList;
    Tick(f);
    EXPECT_TRUE(g_TransientManager.OnKillList(f));
    EXPECT_EQ(Since(head).size(), 4u);
    g_TransientManager.DeleteKilled();
}

TEST_F(DamageTest, TheFallingWreckRollsByItsDamageAndBurnsOnTheGround) {
    Aircraft* a = Player();
    a->shape = 128;
    a->SetMovecode(7);
    SetPart(a, 0, 2);
    transmove::FallingWreck(a, &grid);
    EXPECT_EQ(a->roll, 218);
    EXPECT_EQ(a->shape, 128);
    a->y = 0;
    a->vy = -100;
    transmove::FallingWreck(a, &grid);
    EXPECT_EQ(a->shape, 39);
    EXPECT_EQ(a->roll, 0);
    EXPECT_EQ(a->vy, 0);
    EXPECT_EQ(GetGlobal(kGlobalFlightEndReason), 6);
    g_TransientManager.DeleteKilled();
}

// --- The player's guns ------------------------------------------------------------------------------

TEST_F(DamageTest, HoldingTheTriggerFiresEveryThirdTickAfterThePress) {
    for (bool limited : {false, true}) {
        Aircraft* a = Player(490);
        g_Settings.optionSetB = limited ? 1 : 0;
        auto rounds = [&] { return ItemState(a).U16(1 + anim::kSlotRounds); };
        const uint16_t start = rounds();
        ASSERT_GT(start, 0);
        std::vector<int> fired;
        g_KeyboardHandler->SetKeyCode(flightkey::kGuns, true, true);
        for (int tick = 0; tick <= 9; ++tick) {
            TransientItem* head = g_MovementLists.transientList;
            g_TransientManager.PlayerWeaponsTick(a, &grid);
            if (!Since(head).empty()) fired.push_back(tick);
        }
        g_KeyboardHandler->SetKeyCode(flightkey::kGuns, false, false);
        EXPECT_EQ(fired, (std::vector<int>{3, 6, 9})) << limited;
        EXPECT_EQ(rounds(), limited ? start - 3 : start) << limited;
        // Released: the delay clears and nothing fires.
        TransientItem* head = g_MovementLists.transientList;
        g_TransientManager.PlayerWeaponsTick(a, &grid);
        EXPECT_TRUE(Since(head).empty());
        EXPECT_EQ(a->gunDelay, 0);
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_TransientManager.DeleteKilled();
        source_ = nullptr;
        g_FlightModel.ClearPlayer();
    }
}

TEST_F(DamageTest, ABurstFromAsternHitsOnlyWithinReach) {
    struct Case {
        const char* name;
        int32_t ahead, side;
        bool hit;
    };
    const Case cases[] = {{"100 m astern", 10000, 0, true}, {"100 m aside", 10000, 10000, false},
                          {"600 m ahead", 60000, 0, false}};
    for (const Case& c : cases) {
        Aircraft* a = Player(490);
        a->vz = 490;
        Aircraft* target = Plane(kBase + c.side, kHigh, kBase + c.ahead, 490);
        target->vz = 490;
        target->SetMovecode(1);
        g_KeyboardHandler->SetKeyCode(flightkey::kGuns, true, true);
        g_TransientManager.PlayerWeaponsTick(a, &grid);
        bool struck = false;
        for (int tick = 0; tick < 30; ++tick) {
            g_TransientManager.PlayerWeaponsTick(a, &grid);
            MoveTransientItems(&grid);
            target->z += 490 * 3 / 10;
            a->z += 490 * 3 / 10;
            if (ItemState(target).U16(anim::kWord91) != 0) struck = true;
        }
        g_KeyboardHandler->SetKeyCode(flightkey::kGuns, false, false);
        EXPECT_EQ(struck, c.hit) << c.name;
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_TransientManager.DeleteKilled();
        source_ = nullptr;
        g_FlightModel.ClearPlayer();
    }
}

// --- Collisions --------------------------------------------------------------------------------------

TEST_F(DamageTest, CollisionsByWhatIsStruck) {
    struct Case {
        const char* name;
        int shape;        // 0: an aircraft
        uint16_t optionB;
        bool struck;      // the item struck is destroyed
        uint8_t death;    // death view state afterwards: 0 none
        int16_t speed;    // the player's afterwards
        int playerShape;
    };
    // g = strength x 16 x size / (16 x the player's size): 5 x 40 / 10 = 20.
    const Case cases[] = {
        {"an aircraft", 0, 2, true, 1, 0, kAircraftShape},
        {"lethal shape type", kLethalShape, 2, true, 1, 0, kAircraftShape},
        {"small and weak", kWeakShape, 2, true, 0, 470, kAircraftShape},
        {"collisions off", kWeakShape, 0, false, 0, 490, kAircraftShape},
        {"player of size 0", kWeakShape, 2, true, 1, 290, kSizeZeroPlane},  // g = 200: lethal
        {"blow of size 0", kSizeZeroShape, 2, true, 0, 0, kAircraftShape},  // g = 0: stopped
        // The limits of strength and size: 63 x 63 / 10 = 396 against the
        // aircraft's 30 is lethal; a blow equal to its strength is not.
        {"hardest and largest", kHardShape, 2, true, 1, 94, kAircraftShape},
        {"blow equal to its strength", kEvenShape, 2, true, 0, 460, kAircraftShape},
    };
    for (const Case& c : cases) {
        Aircraft* p = Player(490);
        p->shape = static_cast<int16_t>(c.playerShape);
        p->vz = 490;
        g_ViewSelector.deathState = 0;
        g_ViewSelector.viewMode = ViewSelector::kSightMode;  // a death view from the cockpit
        g_Settings.optionSetB = c.optionB;
        g_Settings.objectDetail = 2;
        ShapeItem* hit = c.shape == 0 ? static_cast<ShapeItem*>(Plane(kBase, kHigh, kBase + 50))
                                      : Add<ShapeItem>(static_cast<int16_t>(c.shape), kBase, kHigh, kBase + 50);
        g_TransientManager.PlayerCollisionTick();
        EXPECT_EQ(g_Settings.objectDetail, 2) << c.name;
        EXPECT_EQ(hit->Destroyed(), c.struck) << c.name;
        EXPECT_EQ(g_ViewSelector.deathState != 0, c.death != 0) << c.name;
        EXPECT_EQ(p->speed, c.speed) << c.name;
        grid.DeleteAllItems();
        g_MovementLists.Clear();
        g_TransientManager.DeleteKilled();
        source_ = nullptr;
        g_FlightModel.ClearPlayer();
        SetPlayerAircraft(nullptr);
        g_ViewSelector.ownItem = nullptr;
    }
}

}  // namespace
