// The battlefield loader's air groups: groups in elements, the player's
// squadron from the career record, aircraft values, crews and pilots, the
// fuel estimate, engagements and the flight log, read from compiled sources
// on flat ground, with shape 130 an aircraft shape and shape 2 a shape of
// another size.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "3d/3dcom.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/settings.h"
#include "ai/msgai.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "movecode/flightmd.h"
#include "movecode/formkeep.h"
#include "movecode/movelist.h"
#include "support/bfields.h"
#include "support/interp.h"
#include "support/shapes.h"

namespace airgroup_test {

using testbf::Bytes;

constexpr int kAircraftShape = 130;

class AirGroupTest : public testshapes::ShapeFilesTest {
protected:
    void SetUp() override {
        ShapeFilesTest::SetUp();
        testshapes::Header aircraft;
        aircraft.type = 1;  // the 95-byte state of aircraft
        WriteShape(kAircraftShape, testshapes::Shape(testinterp::Ret(), aircraft));
        testshapes::Header other;
        other.type = 0;
        testfiles::WriteBytes(Drive('C') / "SYSTEM" / "SHAPES" / "S2.SHP",
                              testshapes::Str(testshapes::Shape(testinterp::Ret(), other)));
        for (int i = 0; i < kGlobalCount; ++i) globals_[i] = GetGlobal(i);
        career_ = g_Career.live;
        settings_ = g_Settings;
        g_Maths.RestoreRandomTable();
        g_FrameTimer.totalTicks = 0;
        Clean();
        g_BattleField.grid = &grid_;
        SetGlobal(kGlobalAircraftType, 0);
        // A squadron of four flights of up to four, the player in slot 5.
        std::memset(g_Career.live.Data(), 0, kCareerBytes);
        FlightPlanBlock plan = g_Career.live.FlightPlan();
        plan.SetPilotsPerFlight(4);
        for (int f = 0; f < kFlights; ++f) {
            plan.SetLeaderTactic(f, static_cast<uint8_t>(4 + f));
            plan.SetFormationType(f, static_cast<int16_t>(f + 1));
        }
        plan.SetSquadronFormation(7);
        for (int slot = 0; slot < kRosterSlots; ++slot) {
            PilotRecord p = g_Career.live.Roster(slot);
            p.SetSkill(static_cast<uint8_t>(slot % 16));
            p.SetTactics(2);
            p.SetMorale(static_cast<int16_t>(200 + slot));
            p.SetWingmanTactic(5);
            for (int i = 0; i < 6; ++i) p.SetCrew(i, static_cast<uint8_t>(10 * i + slot % 10));
        }
        g_Career.live.Bytes().SetU16(57, 5);       // the player's slot
        g_Career.live.Bytes().SetU16(48, 0x1234);  // the mission heading
    }
    void TearDown() override {
        Clean();
        grid_.DeleteAllItems();
        g_BattleField.grid = nullptr;
        for (int i = 0; i < kGlobalCount; ++i) SetGlobal(i, globals_[i]);
        g_Career.live = career_;
        g_Settings = settings_;
        g_ShapeManager.holds = 0;
        ShapeFilesTest::TearDown();
    }
    static void Clean() {
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
        g_FlightModel.player = nullptr;
        g_FlightModel.mode = FlightModel::kComputer;
        g_ViewSelector.ownItem = nullptr;
        g_ViewSelector.followed = nullptr;  // the view followed the player into the world
        SetPlayerAircraft(nullptr);
    }
    void Restart() {
        Clean();
        grid_.DeleteAllItems();
    }
    void Load(const std::string& source) {
        g_BattleField.firstUid = kNoUid;
        Bytes file = testbf::Compiled(source);
        g_BattleField.ReadFile(file.data(), static_cast<uint32_t>(file.size()));
    }
    static Aircraft* Plane(uint16_t uid) {
        Item* item = BattleField::ItemByUID(uid);
        if (item == nullptr || item->TypeCode() != item_type::kAircraft) return nullptr;
        return static_cast<Aircraft*>(item);
    }
    // The aircraft of the list, oldest first.
    static std::vector<Aircraft*> Built() {
        std::vector<Aircraft*> all;
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink)
            all.insert(all.begin(), static_cast<Aircraft*>(m));
        return all;
    }
    static uint16_t Word(const Aircraft* a, int at) {
        return static_cast<uint16_t>(a->animData[at] | a->animData[at + 1] << 8);
    }
    static std::vector<int> CrewBytes(const Aircraft* a) {
        return std::vector<int>(a->animData + 69, a->animData + 75);
    }

    SectorGrid grid_;
    int32_t globals_[kGlobalCount] = {};
    CareerRecord career_;
    SettingsRecord settings_;
};

// Flights of 4, 2, 0, 0: the leader, wingmen 32, 64, 96, flight 1's leader
// 1 and its wingman 33, each reading the block with its own selector.
TEST_F(AirGroupTest, SquadronFromTheCareersFlights) {
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    plan.SetFlightCount(0, 4);
    plan.SetFlightCount(1, 2);
    Load("airgroup { position { x 1000 y 200000 z 5000 } formation 3\n"
         "  aircraft { shape 130 side 1 crewparam select(select(10, 11, 12, 13), select(20, 21)) } }");
    std::vector<Aircraft*> all = Built();
    ASSERT_EQ(all.size(), 6u);
    const int positions[] = {0, 32, 64, 96, 1, 33};
    const int params[] = {10, 11, 12, 13, 20, 21};
    const int slots[] = {0, 1, 2, 3, 4, 5};
    Aircraft* leader = all[0];
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        Aircraft* a = all[i];
        EXPECT_EQ(a->formationPosition, positions[i]);
        EXPECT_EQ(Word(a, 75), params[i]);
        EXPECT_EQ(a->Uid(), 1152 + i);
        EXPECT_EQ(a->Side(), 1);
        EXPECT_EQ(a->logEntry, g_BattleField.flightLog);
        // The pilot of the roster slot: place + flight x 4.
        int slot = slots[i];
        EXPECT_EQ(a->Skill(), slot % 16);
        EXPECT_EQ(a->morale, 200 + slot);
        EXPECT_EQ(a->tactics, 2);
        EXPECT_EQ(a->wingmanTactic & 7, 5);
        int flight = positions[i] & 31;
        EXPECT_EQ(a->LeaderTactic(), 4 + flight);
        EXPECT_EQ(a->formationFlags & 0x7F, positions[i] >> 5 == 0 ? 7 : flight + 1);
        EXPECT_EQ(CrewBytes(a), (std::vector<int>{10 + slot, 20 + slot, 30 + slot, 40 + slot, slot, 50 + slot}));
        EXPECT_EQ(a->formationLeader, i == 0 ? nullptr : leader);
    }
    EXPECT_EQ(leader->nextWingman, all[1]);
    EXPECT_EQ(all[3]->nextWingman, nullptr);
    EXPECT_EQ(all[1]->leader, leader);
    EXPECT_EQ(leader->nextFlight, all[4]);
    EXPECT_EQ(all[4]->nextWingman, all[5]);
    EXPECT_EQ(all[5]->leader, all[4]);
    // The player flies in slot 5: flight 1's wingman.
    EXPECT_EQ(g_FlightModel.player, all[5]);
    EXPECT_EQ(g_FlightModel.mode, FlightModel::kManual);
    EXPECT_EQ(g_ViewSelector.ownItem, all[5]);
    EXPECT_EQ(PlayerAircraft(), all[5]);
    EXPECT_EQ(AnimBlockSize(all[5]->animData), static_cast<uint32_t>(anim::kPlayerSize));
    EXPECT_EQ(AnimBlockSize(all[4]->animData), static_cast<uint32_t>(anim::kAircraftSize));
    // One log entry of the player's squadron.
    FlightLogEntry* entry = g_BattleField.flightLog;
    EXPECT_EQ(entry->level, FlightLogEntry::kPlayerSquadron);
    EXPECT_EQ(entry->kind, 1);
    EXPECT_EQ(entry->leaderUid, leader->Uid());
    EXPECT_EQ(entry->typeText, ItemTypeOf(0).name);
    EXPECT_EQ(entry->aircraft, 0);
    // Every aircraft is known to the sighting AI once.
    std::set<Aircraft*> known;
    for (Aircraft* slot : KnownAircraftTable::slots)
        if (slot != nullptr) known.insert(slot);
    EXPECT_EQ(known, std::set<Aircraft*>(all.begin(), all.end()));
    // Wingmen stand in their rows behind the leader, element leaders in columns.
    SlotPoint row = RowSlot(leader, 1, 1);  // flight 0's formation type
    EXPECT_EQ(all[1]->x, row.x);
    EXPECT_EQ(all[1]->y, row.y);
    EXPECT_EQ(all[1]->z, row.z);
}

// The squadron on the ground with the player flying as a wingman (slot 5):
// the pilot set-up hands the player's aircraft to the flight model before
// it is put on the ground, and it still starts at rest, its flight model's
// speeds too, like every other aircraft on the field.
TEST_F(AirGroupTest, PlayerWingmanStartsAtRestOnTheGround) {
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    plan.SetFlightCount(0, 4);
    plan.SetFlightCount(1, 2);
    Load("airgroup { position { x 1000 y -300 z 5000 } formation 3\n  aircraft { shape 130 side 1 } }");
    std::vector<Aircraft*> all = Built();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(g_FlightModel.player, all[5]);
    for (Aircraft* a : all) {
        SCOPED_TRACE(a->formationPosition);
        EXPECT_EQ(a->Movecode(), 4);
        EXPECT_EQ(a->speed, 0);
        EXPECT_EQ(a->throttle, 0);
        EXPECT_EQ(a->indicatedAirspeed, 0);
        EXPECT_EQ(a->airspeed10, 0);
        EXPECT_EQ(a->airspeed100, 0);
        EXPECT_EQ(a->flightPathPitch, 0);
    }
}

// A group leader 300 below ground level stands on the ground with the
// take-off attitude, its flight lined up beside it; 700 below is 700 above
// the ground and in the air.
TEST_F(AirGroupTest, GroundStartAndHeights) {
    struct Case {
        int32_t y;
        int32_t leaderY;
        bool onGround;
    } cases[] = {{-300, 300, true}, {-700, 700, false}, {-600, 600, true}, {-601, 601, false}};
    // leaderY: in the air; on the ground the height is the wheels'.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Load("airgroup { count 3 perelement 3 formation 2 position { x 0 y " + std::to_string(c.y) +
             " z 0 }\n  aircraft { shape 130 side 2 movecode 6 } }");
        std::vector<Aircraft*> all = Built();
        ASSERT_EQ(all.size(), 3u);
        // On the ground each rests on its wheels, a little above it.
        if (c.onGround) {
            EXPECT_GE(all[0]->y, 0);
            EXPECT_LT(all[0]->y, 150);
        } else {
            EXPECT_EQ(all[0]->y, c.leaderY);
        }
        for (Aircraft* a : all) {
            EXPECT_EQ(a->Movecode(), c.onGround ? 4 : 6);
            if (!c.onGround) continue;
            EXPECT_EQ(a->heading, 0x1234);
            EXPECT_EQ(a->pitch, ItemTypeOf(0).maxGroundPitch);
            EXPECT_EQ(a->roll, 0);
            EXPECT_EQ(a->speed, 0);
            EXPECT_EQ(a->throttle, 0);
            EXPECT_EQ(a->engineSpeed, 0);
        }
        if (c.onGround) {
            EXPECT_EQ(all[1]->y, all[0]->y);  // the line-up stands on the ground
            EXPECT_EQ(all[2]->y, all[0]->y);
            EXPECT_TRUE(all[1]->x != all[2]->x || all[1]->z != all[2]->z);
        } else {
            SlotPoint slot = RowSlot(all[0], 2, 1);
            EXPECT_EQ(all[1]->y, slot.y);
        }
        Restart();
    }
}

// Five aircraft in elements of two: the leader, its wingman (32), the
// element leaders 1 and 2 and the second element's wingman (33); a fixed
// UID goes to the first, the others take the band's next.
TEST_F(AirGroupTest, ElementsOfAnAiGroup) {
    Load("airgroup { count 5 perelement 2 formation 1 setting 37 position { x 0 y 300000 z 0 }\n"
         "  aircraft { uid 1300 shape 130 side 2 crewparam select(select(1, 2), select(3, 4), select(5, 6)) } }");
    std::vector<Aircraft*> all = Built();
    ASSERT_EQ(all.size(), 5u);
    const int positions[] = {0, 32, 1, 33, 2};
    const int params[] = {1, 2, 3, 4, 5};
    const uint16_t uids[] = {1300, 1280, 1281, 1282, 1283};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i]->formationPosition, positions[i]);
        EXPECT_EQ(Word(all[i], 75), params[i]);
        EXPECT_EQ(all[i]->Uid(), uids[i]);
        EXPECT_EQ(all[i]->groupSetting, 37 & 31);
        EXPECT_EQ(all[i]->formationFlags & 0x7F, 1);
        for (int b : CrewBytes(all[i])) EXPECT_LT(b, 8);  // random crews
    }
    EXPECT_EQ(all[0]->nextFlight, all[2]);
    EXPECT_EQ(all[2]->nextFlight, all[4]);
    EXPECT_EQ(all[2]->nextWingman, all[3]);
    EXPECT_EQ(all[3]->formationLeader, all[0]);
    EXPECT_EQ(g_FlightModel.player, nullptr);
    FlightLogEntry* entry = g_BattleField.flightLog;
    EXPECT_EQ(entry->kind, 2);
    EXPECT_EQ(entry->aircraft, 5);
    EXPECT_EQ(entry->level, 1);
    EXPECT_EQ(entry->leaderUid, 1300);
    // A count of 0 with aircraft per element passes its block over.
    Load("airgroup { count 0 perelement 2 position { x 0 y 0 z 0 } aircraft { shape 130 } }");
    EXPECT_EQ(Built().size(), 5u);
}

// Values of the aircraft block: defaults, movecodes above 55, the skill
// formula over globals 78 and 79 and the settings word at 0x28.
TEST_F(AirGroupTest, AircraftValues) {
    SetGlobal(78, 2);
    SetGlobal(79, 12);
    g_Settings.choiceSetting = 2;
    struct Case {
        std::string block;
        int movecode, manoeuvre, skill;
    } cases[] = {
        {"", 0, 0, (10 * 6 + 30) * 3 / 45 % 16},
        {"movecode 57 skill 9", 55, 2, (10 * 9 + 30) * 3 / 45 % 16},
        {"movecode 55 skill 0", 55, 0, 30 * 3 / 45},
        {"movecode 56 skill 15", 55, 1, (150 + 30) * 3 / 45 % 16},
    };
    uint16_t uid = 1160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        Load("airgroup { count 1 perelement 1 position { x 0 y 100000 z 0 }\n"
             "  aircraft { uid " + std::to_string(uid) + " shape 130 side 1 attitude { heading 0x2000 pitch 0 roll 0 } " +
             c.block + " } }");
        Aircraft* a = Plane(uid++);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Movecode(), c.movecode);
        EXPECT_EQ(a->manoeuvre, c.manoeuvre);
        EXPECT_EQ(a->Skill(), c.skill);
        EXPECT_EQ(a->morale, 120);
        EXPECT_EQ(a->tactics, 1);
        EXPECT_EQ(a->LeaderTactic(), 3);
        EXPECT_EQ(a->wingmanTactic & 7, 3);
        EXPECT_EQ(a->speed, 500);
        EXPECT_EQ(a->engineSpeed, 1150);
        EXPECT_EQ(a->throttle, 100);
        EXPECT_EQ(a->itemType, &ItemTypeOf(0));
        // The flight state of an aircraft in air combat is set up at once.
        EXPECT_EQ(a->track, c.movecode == 55 ? 0x2000 : 0);
        EXPECT_EQ(a->airspeed10, c.movecode == 55 ? 5000 : 0);
    }
}

// Crew values: below 16 a pilot set-up kind; above, six crew bytes chosen
// by the top nibbles, with 16 drawn once and 17 and up drawn each time; the
// animation bytes take them in the order 1, 4, 0, 2, 3, 5.
TEST_F(AirGroupTest, CrewBytesAndPilotKinds) {
    struct Case {
        const char* crew;
        std::vector<int> bytes;  // -1: any of 0-7; -2: 0-7, all six alike
        int parameterWord;
    } cases[] = {
        {"0x11111105", {5, 5, 5, 5, 5, 5}, 77},
        {"0x10000003", {0, 0, 3, 0, 0, 0}, 77},       // only the first byte: animation byte 71
        {"0x01000007", {7, 0, 0, 0, 0, 0}, 77},       // only the second: animation byte 69
        {"0x00000018", {0, 0, 0, 0, 0, 0}, 77},       // no nibble set: nothing written
        {"-240", {-2, -2, -2, -2, -2, -2}, 77}, // 16: one draw for all
        {"-239", {-1, -1, -1, -1, -1, -1}, 77}, // 17: a draw each
        {"3", {-1, -1, -1, -1, -1, -1}, 77},          // kind 3: random
        {"4", {0, 0, 0, 0, 0, 0}, 77},                // kind 4 with an empty record
        {"1", {10, 20, 30, 40, 0, 50}, 77},           // kind 1: roster slot 0
        {"2", {10, 20, 30, 40, 0, 50}, 0},            // kind 2: no parameter, always the player
    };
    uint16_t uid = 1160;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crew);
        Load("airgroup { count 1 perelement 1 position { x 0 y 100000 z 0 }\n"
             "  aircraft { uid " + std::to_string(uid) + " shape 130 crewparam 77 crew " + c.crew + " } }");
        Aircraft* a = Plane(uid++);
        ASSERT_NE(a, nullptr);
        std::vector<int> got = CrewBytes(a);
        for (int i = 0; i < 6; ++i) {
            if (c.bytes[i] >= 0) {
                EXPECT_EQ(got[i], c.bytes[i]) << i;
            } else {
                EXPECT_LT(got[i], 8) << i;
            }
            if (c.bytes[i] == -2) {
                EXPECT_EQ(got[i], got[0]) << i;
            }
        }
        EXPECT_EQ(Word(a, 75), c.parameterWord);
        bool player = std::string(c.crew) == "2";
        EXPECT_EQ(g_FlightModel.player == a, player);
        if (player) {
            EXPECT_EQ(g_FlightModel.mode, FlightModel::kComputer);
        }
    }
    // A parameter block's crew and values count as the block's own.
    Load("airgroup { count 1 perelement 1 position { x 0 y 100000 z 0 }\n"
         "  aircraft { uid 1200 shape 130 params { skill 15 tactics 2 crew 0x11111102 } } }");
    Aircraft* a = Plane(1200);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tactics, 2);
    EXPECT_EQ(CrewBytes(a), (std::vector<int>{2, 2, 2, 2, 2, 2}));
}

// Fuel: full tanks less the cruise to the group's objective, unless that
// takes four hours or more; the others take the leader's.
TEST_F(AirGroupTest, FuelEstimate) {
    const ItemType& t = ItemTypeOf(0);
    auto cruise = [&](int32_t z) {
        uint32_t range = static_cast<uint32_t>(Maths::RangeHeadingPitch(0, 0, z).range);
        return t.fuelCapacity - static_cast<int32_t>(range * 10 / t.cruiseSpeed * t.cruiseFuelFlow);
    };
    struct Case {
        int32_t z;
        int32_t fuel;
    } cases[] = {
        {4900000, cruise(4900000)},
        {0, t.fuelCapacity},
        {100000000, t.fuelCapacity},  // beyond four hours
    };
    EXPECT_LT(cruise(4900000), t.fuelCapacity - 14000000);  // about 100000 hundredths at cruise
    uint16_t uid = 2500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        Load("static { uid " + std::to_string(uid) + " shape 130 position { x 0 y 0 z " + std::to_string(c.z) +
             " } }\nairgroup { count 2 perelement 2 position { x 0 y 0 z 0 }\n"
             "  aircraft { shape 130 side 2 reference " + std::to_string(uid) + " } }");
        std::vector<Aircraft*> all = Built();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0]->fuel, c.fuel);
        EXPECT_EQ(all[1]->fuel, c.fuel);
        Restart();
        ++uid;
    }
}

// A group whose leader targets a loaded aircraft: the target's attacker is
// the leader, the wingmen choose along the target's element, and the
// target's formation answers when it targets the leader.
TEST_F(AirGroupTest, EngagementsAndTargetChoices) {
    Load("airgroup { count 2 perelement 2 position { x 0 y 300000 z 0 } aircraft { uid 1300 shape 130 side 2 target 1160 } }\n"
         "airgroup { count 3 perelement 2 position { x 0 y 300000 z 900000 } aircraft { uid 1160 shape 130 side 1 target 1300 } }");
    Aircraft* enemy = Plane(1300);
    Aircraft* enemyWingman = Plane(1280);
    Aircraft* friendly = Plane(1160);
    Aircraft* friendlyWingman = Plane(1152);
    Aircraft* friendlyElement = Plane(1153);
    ASSERT_TRUE(enemy && enemyWingman && friendly && friendlyWingman && friendlyElement);
    EXPECT_EQ(enemy->target, friendly);  // the forward link, completed
    // The enemy leader was attacked by the friendly leader, then answered:
    // its own formation takes the friendly leader.
    EXPECT_EQ(friendly->attacker, enemy);
    EXPECT_EQ(enemy->attacker, friendly);
    EXPECT_EQ(friendlyWingman->target, enemyWingman);  // tactic 3: the first free after the target
    EXPECT_EQ(friendlyElement->target, nullptr);       // leader tactic 3: no other element
    // Separate log entries for the two sides.
    EXPECT_EQ(enemy->logEntry->kind, 2);
    EXPECT_EQ(friendly->logEntry->kind, 1);
    EXPECT_NE(enemy->logEntry, friendly->logEntry);
    EXPECT_EQ(friendlyWingman->logEntry, friendly->logEntry);

    // The choices by tactic, on a formation of two elements of two.
    Restart();
    Load("airgroup { count 4 perelement 2 position { x 0 y 300000 z 0 } aircraft { uid 1300 shape 130 side 2 } }\n"
         "airgroup { count 1 perelement 1 position { x 0 y 300000 z 0 } aircraft { uid 1160 shape 130 side 1 } }");
    Aircraft* t = Plane(1300);
    Aircraft* tw = Plane(1280);
    Aircraft* e = Plane(1281);
    Aircraft* ew = Plane(1282);
    Aircraft* n = Plane(1160);
    ASSERT_TRUE(t && tw && e && ew && n);
    struct Case {
        int wingman, leader;
        Aircraft* attackerOfWingman;
        Aircraft* wingmanChoice;
        Aircraft* leaderChoice;
    } cases[] = {
        {1, 2, nullptr, nullptr, nullptr},
        {2, 3, nullptr, tw, e},
        {3, 4, nullptr, tw, e},
        {2, 3, n, t, e},         // the wingman taken: tactic 2 takes the leader, free
        {3, 6, n, t, t},
        {2, 4, t, tw, e},        // none free (all attacked): any, the first after the target
        {3, 5, t, nullptr, e},
        {4, 7, nullptr, t, t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wingman << " " << c.leader);
        bool allTaken = c.attackerOfWingman == t;
        for (Aircraft* a : {t, tw, e, ew}) a->attacker = allTaken ? n : nullptr;
        if (c.attackerOfWingman == n) tw->attacker = n;
        n->wingmanTactic = static_cast<uint8_t>(c.wingman);
        n->skill = static_cast<uint8_t>(c.leader << 4);
        EXPECT_EQ(KnownAircraftTable::WingmanChoice(n, t), c.wingmanChoice);
        EXPECT_EQ(KnownAircraftTable::LeaderChoice(n, t), c.leaderChoice);
    }
}

// Hostile blocks end in their reports.
TEST_F(AirGroupTest, HostileAirGroupsEndInTheirReports) {
    struct Case {
        const char* what;
        std::string source;
        int line;
        int pilotsPerFlight = 4;
    } cases[] = {
        {"air group symbol", "airgroup { raw(40 9 1) }", bfline::kAirGroupSymbol},
        {"aircraft symbol", "airgroup { count 1 aircraft { raw(42 9 1) } }", bfline::kAirFormSymbol},
        {"parameter block symbol", "airgroup { count 1 aircraft { params { raw(40 9 1) } } }", bfline::kParamSymbol},
        {"follower not loaded", "airgroup { count 1 position { x 0 y 0 z 0 } aircraft { shape 130 follower 1300 } }",
         bfline::kFollowerNotLoaded},
        {"aircraft of a ground type", "airgroup { count 1 aircraft { type 21 } }", bfline::kGroundTypeAircraft},
        {"item type 23", "airgroup { count 1 aircraft { raw(50 9 23) } }", bfline::kItemTypeRange},
        {"movecode 64", "airgroup { count 1 aircraft { movecode 64 } }", bfline::kMovecodeRange},
        {"formation 14", "airgroup { formation 14 }", bfline::kFormationRange},
        {"element leader not loaded", "airgroup { count 1 aircraft { shape 130 leader 1300 } }",
         bfline::kLeaderNotLoaded},
        {"pilot set-up kind 5", "airgroup { count 1 aircraft { crew 5 } }", bfline::kPilotKind},
        {"roster slot 24", "airgroup { position { x 0 y 0 z 0 } aircraft { shape 130 } }", bfline::kRosterSlot, 30},
        {"squadron not of aircraft size", "airgroup { position { x 0 y 0 z 0 } aircraft { shape 2 } }",
         bfline::kAnimSquadron},
        {"random crew not of aircraft size", "airgroup { count 1 position { x 0 y 0 z 0 } aircraft { shape 2 } }",
         bfline::kAnimRandom},
        {"given crew not of aircraft size",
         "airgroup { count 1 position { x 0 y 0 z 0 } aircraft { shape 2 crew 4 } }", bfline::kAnimGiven},
        {"roster crew not of aircraft size",
         "airgroup { count 1 position { x 0 y 0 z 0 } aircraft { shape 2 crew 1 } }", bfline::kAnimRoster},
        {"player only not of aircraft size",
         "airgroup { count 1 position { x 0 y 0 z 0 } aircraft { shape 2 crew 2 } }", bfline::kAnimPlayerOnly},
        {"wingman UID twice",
         "airgroup { count 2 perelement 2 position { x 0 y 0 z 0 } aircraft { shape 130 uid 1152 } }",
         bfline::kUidTwice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlightPlanBlock plan = g_Career.live.FlightPlan();
        plan.SetFlightCount(0, 2);
        plan.SetFlightCount(1, 1);
        plan.SetPilotsPerFlight(static_cast<int16_t>(c.pilotsPerFlight));
        Bytes file = testbf::Compiled(c.source);
        FatalExit e = ExpectFatal([&] { g_BattleField.ReadFile(file.data(), static_cast<uint32_t>(file.size())); });
        EXPECT_EQ(e.location, kPersonsLocation);
        EXPECT_EQ(e.line, c.line);
        Restart();
    }
}

}  // namespace
