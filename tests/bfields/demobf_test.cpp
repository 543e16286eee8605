// The demo's battlefield files, loaded from the demo tree the build writes:
// every mission the tables name loads after the area file on flat ground
// with the first default career and a fixed seed, and matches its golden
// text dump (BRV_UPDATE_GOLDEN=1 rewrites the dumps); every demo battlefield
// cut short or damaged ends in a fatal report, never anywhere else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "3d/grndalt.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "bfields/flags.h"
#include "bfields/itemtype.h"
#include "bfields/career.h"
#include "bfields/missions.h"
#include "bfields/persons.h"
#include "files/fileblk.h"
#include "movecode/automove.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "movecode/physstep.h"
#include "general/frametim.h"
#include "bfields/globals.h"
#include "support/bfields.h"
#include "support/campof.h"
#include "support/demobf.h"
#include "support/files.h"
#include "support/golden.h"

namespace demobf_test {

using namespace testfiles;

constexpr uint16_t kAreaFile = 28351;
constexpr uint16_t kJastaAreaFile = 28355;
// The quick missions' battlefields: the Allied half, then the German half,
// whose squadron flies from Herzfeld-Field (C7Dh) home to its point 19Fh.
constexpr uint16_t kFirstQuickFile = 0x7910;
constexpr uint16_t kLastQuickFile = 0x791F;
constexpr uint16_t kOtherSideField = 0xC7D;

class DemoBattlefieldTest : public testbf::DemoWorldTest {
protected:
    static std::set<uint16_t> Missions() {
        std::set<uint16_t> files;
        for (int i = 0; i < MissionEntryCount(); ++i)
            if (MissionEntryAt(i).battlefield != 0) files.insert(MissionEntryAt(i).battlefield);
        return files;
    }
};

// One line per item of the UID table: UID, class, item type, shape,
// position, movecode, formation position and route point (for a route
// point: the next one).
std::string Dump() {
    std::ostringstream out;
    for (uint16_t uid = 0; uid < kUidCount; ++uid) {
        Item* item = BattleField::ItemByUID(uid);
        if (item == nullptr) continue;
        char line[160];
        int type = -1, shape = 0, movecode = -1, position = -1, route = -1;
        if (item->TypeCode() == item_type::kWaypoint) {
            auto* wp = static_cast<Waypoint*>(item);
            route = wp->next != nullptr ? wp->next->Uid() : -1;
        } else {
            shape = static_cast<ShapeItem*>(item)->shape;
        }
        if (item->TypeCode() == item_type::kGroundItem || item->TypeCode() == item_type::kAircraft) {
            auto* unit = static_cast<FormationItem*>(item);
            for (int n = 0; n < kItemTypeSlots; ++n)
                if (unit->itemType == g_ItemTypeSlots[n] && type < 0) type = n;
            movecode = unit->Movecode();
            position = unit->formationPosition;
            route = unit->waypoint != nullptr ? unit->waypoint->Uid() : -1;
        }
        std::snprintf(line, sizeof line, "%4d class %2d type %2d shape %3d at %d %d %d movecode %d position %d route %d\n",
                      uid, item->TypeCode(), type, shape, item->x, item->y, item->z, movecode, position, route);
        out << line;
    }
    return out.str();
}

// The dump compared with tests/bfields/golden/<file>.txt, or written there.
void CheckDump(uint16_t file, const std::string& dump) {
    char name[16];
    std::snprintf(name, sizeof name, "%04X.txt", file);
    testgolden::CheckFile(dump, std::string(BRV_SOURCE_DIR "/tests/bfields/golden/") + name);
}

TEST_F(DemoBattlefieldTest, EveryMissionLoadsAfterTheAreaFile) {
    std::set<uint16_t> missions = Missions();
    ASSERT_FALSE(missions.empty());
    for (uint16_t file : missions) {
        SCOPED_TRACE(file);
        // Each with the default career of the game mode that flies it: its
        // area file, its squadron's base and home point.
        testsim::UseCampaignOf(file);
        const int mode = g_GameMode;
        const uint16_t baseUid = g_Career.live.BaseUid(), homeUid = g_Career.live.HomePoint();
        // The other campaigns' squadrons fly their career's type (the first
        // campaign's and the quick missions' keep type 0).
        SetGlobal(kGlobalAircraftType, mode == 0 ? 0 : g_Career.live.FlightPlan().AircraftType());
        g_Career.live.SetU16(career::kBattlefieldFile, file);
        g_Maths.RestoreRandomTable();
        g_BattleField.LoadMissionBattlefields(&grid_);
        CheckDump(file, Dump());
        Item* base = BattleField::ItemByUID(baseUid);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(static_cast<ShapeItem*>(base)->shape, 60);
        ASSERT_NE(BattleField::ItemByUID(homeUid), nullptr);
        EXPECT_EQ(BattleField::ItemByUID(homeUid)->TypeCode(), item_type::kWaypoint);
        // Every ground unit stands on the ground.
        int units = 0;
        for (MobileItem* m = g_MovementLists.groundList; m != nullptr; m = m->mobileLink) {
            ++units;
            // The ground's altitude depends a little on the height asked from.
            EXPECT_NEAR(m->y, GroundAltitude::AltitudeAt(m->x, m->y, m->z), 100);
        }
        int aircraft = 0;
        for (MobileItem* m = g_MovementLists.aircraftList; m != nullptr; m = m->mobileLink) {
            ++aircraft;
            // The flight log counts a group of the computer's under its own
            // type, never under a group loaded after it.
            const auto* a = static_cast<const Aircraft*>(m);
            const auto* group = a->leader != nullptr ? static_cast<const Aircraft*>(a->leader) : a;
            if (group->formationLeader != nullptr) group = static_cast<const Aircraft*>(group->formationLeader);
            ASSERT_NE(a->logEntry, nullptr);
            if (a->logEntry->level != FlightLogEntry::kPlayerSquadron)
                EXPECT_EQ(a->logEntry->typeText, group->itemType->name) << "aircraft " << a->Uid();
        }
        const bool quick = file >= kFirstQuickFile && file <= kLastQuickFile;
        // The quick missions' second half and the Jasta's missions fly the
        // other side, from its own field; its squadron leads the other
        // side's aircraft band.
        const bool otherSide = (quick && file >= kFirstQuickFile + 8) || mode == 1;
        const uint16_t field = quick && otherSide ? kOtherSideField : baseUid;
        Item* leader = BattleField::ItemByUID(otherSide ? kBandAircraftOther : kBandAircraftSide1);
        ASSERT_NE(leader, nullptr);
        // The player flies the squadron's leader.
        EXPECT_EQ(g_FlightModel.player, leader);
        EXPECT_EQ(static_cast<Aircraft*>(leader)->logEntry->level, FlightLogEntry::kPlayerSquadron);
        EXPECT_EQ(static_cast<Aircraft*>(leader)->Side(), otherSide ? 2 : 1);
        // The start sets' UIDs of every mission on this battlefield are its
        // route points, and the squadron's route ends over its home field:
        // at the home point, or at a landing point of the mission's own
        // there, whose trigger ends the flight.
        for (int i = 0; i < MissionEntryCount(); ++i) {
            const MissionEntry& m = MissionEntryAt(i);
            if (m.battlefield != file) continue;
            for (int set = 0; set < m.starts.count; ++set) {
                for (int w = 0; w < 5; ++w) {
                    const uint16_t uid = m.starts.sets[set].words[w];
                    Item* point = BattleField::ItemByUID(uid);
                    ASSERT_NE(point, nullptr) << uid;
                    EXPECT_EQ(point->TypeCode(), item_type::kWaypoint) << uid;
                }
            }
        }
        Waypoint* p = static_cast<Aircraft*>(leader)->waypoint;
        ASSERT_NE(p, nullptr);
        int steps = 0;
        while (p->next != nullptr && steps++ < 10) p = p->next;
        EXPECT_EQ(p->action, wpaction::kLand);
        EXPECT_EQ(p->reference, BattleField::ItemByUID(field));
        EXPECT_EQ(static_cast<Aircraft*>(leader)->reference, BattleField::ItemByUID(field));
        if (quick) {
            // The dawn patrol and the hold take off from the field.
            const int kind = (file - kFirstQuickFile) % 8;
            EXPECT_EQ(static_cast<Aircraft*>(leader)->Movecode() == 4, kind == 0 || kind == 5);
        } else if (mode != 0) {
            // The other campaigns' squadrons: the lone sector's patrol takes
            // off from its field, the others start in the air (the other
            // patrols over their aerodromes).
            EXPECT_GE(aircraft, 6 + 2);
            const bool patrol = file == 0x792B;
            EXPECT_EQ(static_cast<Aircraft*>(leader)->Movecode() == 4, patrol);
        } else {
            // Two guns, a convoy of three and the area's lorry; the
            // squadron of eighteen and the mission's other aircraft.
            EXPECT_EQ(units, 6);
            EXPECT_GE(aircraft, 18 + 3);
            bool onGround = file == 0x7901 || file == 0x7902;
            EXPECT_EQ(static_cast<Aircraft*>(leader)->Movecode() == 4, onGround);
        }
        EXPECT_FALSE(g_BattleField.Unresolved());
        Clean();
    }
}

// Where an aircraft of the squadron's side comes down is told by the
// nearest aerodromes of either side (bands 2944 and 3008): on its own
// field nothing is marked, away on its own side of the lines result flag
// 49, near the enemy's aerodromes flag 50 (the career's end).
TEST_F(DemoBattlefieldTest, TheAerodromesStandInTheirSidesBands) {
    struct Case {
        const char* where;
        int32_t x, z;
        int flag;  // -1 none
    } cases[] = {
        {"Bellecourt-Field", 23350000, 26600000, -1},
        {"Saint-Aubry-Field", 24950000, 25950000, -1},
        {"behind our lines", 23000000, 25800000, 49},
        {"Herzfeld-Field", 24900000, 28850000, 50},
    };
    g_GameMode = 0;
    g_Career.live.SetU16(career::kAreaFile, kAreaFile);
    g_Career.live.SetU16(career::kBattlefieldFile, 0x7901);
    g_BattleField.LoadMissionBattlefields(&grid_);
    Aircraft* a = g_FlightModel.player;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Side(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ClearResultFlags(g_Career.live);
        a->x = c.x, a->z = c.z;
        physics::LandingResult(a);
        EXPECT_EQ(TestResultFlag(g_Career.live, 49), c.flag == 49);
        EXPECT_EQ(TestResultFlag(g_Career.live, 50), c.flag == 50);
    }
    ClearResultFlags(g_Career.live);
}

// Each demo file read alone as the area file: whatever it names from other
// files stays a reference; cut at every byte or with bytes flipped it ends
// in a battlefield report (or loads).
TEST_F(DemoBattlefieldTest, DamagedDemoFilesEndInBattlefieldReports) {
    std::vector<uint16_t> files = {kAreaFile, kJastaAreaFile, 28360, 0x7905};
    for (uint16_t f : Missions()) files.push_back(f);
    std::mt19937 random(30);
    testing::internal::CaptureStdout();  // the reports print as they would
    for (uint16_t file : files) {
        SCOPED_TRACE(file);
        testbf::Bytes whole;
        {
            FileBlock block(file);
            whole.assign(block.Data(), block.Data() + block.Size());
        }
        g_BattleField.Reset();
        g_BattleField.grid = &grid_;
        // Alone, a mission's aircraft may aim at a route point relative to
        // an area item not loaded: that point has no position yet.
        try {
            g_BattleField.ReadFile(whole.data(), static_cast<uint32_t>(whole.size()));
        } catch (const FatalExit& e) {
            EXPECT_EQ(e.location, "C:movecode\\automove") << e.output;
        }
        Clean();
        for (size_t n = 0; n < whole.size(); ++n) {
            testbf::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            g_BattleField.grid = &grid_;
            FatalExit e = ExpectFatal([&] { g_BattleField.ReadFile(cut.data(), static_cast<uint32_t>(cut.size())); });
            EXPECT_TRUE(e.location == kPersonsLocation || e.location == "C:movecode\\automove") << n << e.output;
            Clean();
        }
        for (int variant = 0; variant < 300; ++variant) {
            testbf::Bytes damaged = whole;
            for (int f = 0; f < 2; ++f) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            g_BattleField.grid = &grid_;
            try {
                g_BattleField.ReadFile(damaged.data(), static_cast<uint32_t>(damaged.size()));
            } catch (const FatalExit& e) {
                EXPECT_TRUE(e.location == kPersonsLocation || e.location == "C:movecode\\automove" ||
                            e.location == "C:3d\\shapes.cpp" || e.location == "C:3d\\3dcom.cpp" ||
                            e.location == "C:ai\\msgai.cpp" || e.location == "C:files\\fileman.cpp")
                    << e.output;
            }
            Clean();
        }
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
