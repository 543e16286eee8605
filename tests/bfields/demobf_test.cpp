// The demo's battlefield files, loaded from the demo tree the build writes:
// every mission the tables name loads after the area file on flat ground,
// and every demo battlefield cut short or damaged ends in a battlefield
// report, never anywhere else.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "3d/world.h"
#include "bfields/career.h"
#include "bfields/missions.h"
#include "bfields/persons.h"
#include "files/fileblk.h"
#include "movecode/movelist.h"
#include "support/bfields.h"
#include "support/files.h"

namespace {

using namespace testfiles;

const fs::path kDemo = fs::path(BRV_BINARY_DIR) / "demo";
constexpr uint16_t kAreaFile = 28351;
constexpr uint16_t kBaseUid = 0x50;
constexpr uint16_t kHomeUid = 0x51;

class DemoBattlefieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseFileManager();
        platform::MachineSettings s;
        s.drives[2] = (kDemo / "game").string();
        s.drives[3] = (kDemo / "cd").string();
        s.cdLetter = 'D';
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        InitFileManModule();
        g_ScreenRecord = new ScreenRecord;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(g_FileManager.Init());
        testing::internal::GetCapturedStdout();
        saved_ = g_Career.live;
        savedMode_ = g_GameMode;
        g_Maths.RestoreRandomTable();
    }
    void TearDown() override {
        Clean();
        g_Career.live = saved_;
        g_GameMode = savedMode_;
        ReleaseFileManager();
        DoneFileManModule();
        delete g_ScreenRecord;
        g_ScreenRecord = nullptr;
        platform::TheMachine().SetExitRoutine(nullptr);
    }
    void Clean() {
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
        grid_.DeleteAllItems();
    }
    static std::set<uint16_t> Missions() {
        std::set<uint16_t> files;
        for (int i = 0; i < MissionEntryCount(); ++i)
            if (MissionEntryAt(i).battlefield != 0) files.insert(MissionEntryAt(i).battlefield);
        return files;
    }

    SectorGrid grid_;
    CareerRecord saved_;
    uint8_t savedMode_ = 0;
};

TEST_F(DemoBattlefieldTest, EveryMissionLoadsAfterTheAreaFile) {
    std::set<uint16_t> missions = Missions();
    ASSERT_FALSE(missions.empty());
    for (uint16_t file : missions) {
        SCOPED_TRACE(file);
        g_GameMode = 0;
        g_Career.live.SetU16(career::kAreaFile, kAreaFile);
        g_Career.live.SetU16(career::kBattlefieldFile, file);
        g_BattleField.LoadMissionBattlefields(&grid_);
        Item* base = BattleField::ItemByUID(kBaseUid);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(static_cast<ShapeItem*>(base)->shape, 60);
        ASSERT_NE(BattleField::ItemByUID(kHomeUid), nullptr);
        EXPECT_EQ(BattleField::ItemByUID(kHomeUid)->TypeCode(), item_type::kWaypoint);
        // The start sets' UIDs are the mission's route points.
        uint16_t first = static_cast<uint16_t>(0x100 + ((file - 0x7901) << 4));
        for (uint16_t uid = first; uid <= first + 14; ++uid) {
            Item* point = BattleField::ItemByUID(uid);
            ASSERT_NE(point, nullptr) << uid;
            EXPECT_EQ(point->TypeCode(), item_type::kWaypoint);
        }
        // The squadron's route ends at the home point.
        auto* p = static_cast<Waypoint*>(BattleField::ItemByUID(first));
        int steps = 0;
        while (p->next != nullptr && steps++ < 10) p = p->next;
        EXPECT_EQ(p->Uid(), kHomeUid);
        // Two guns and a convoy of three, all on the ground.
        int units = 0;
        for (MobileItem* m = g_MovementLists.groundList; m != nullptr; m = m->mobileLink) {
            ++units;
            EXPECT_EQ(m->y, 0);
        }
        EXPECT_EQ(units, 5);
        EXPECT_FALSE(g_BattleField.Unresolved());
        Clean();
    }
}

// Each demo file read alone as the area file: whatever it names from other
// files stays a reference; cut at every byte or with bytes flipped it ends
// in a battlefield report (or loads).
TEST_F(DemoBattlefieldTest, DamagedDemoFilesEndInBattlefieldReports) {
    std::vector<uint16_t> files = {kAreaFile, 28360, 0x7905};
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
        g_BattleField.ReadFile(whole.data(), static_cast<uint32_t>(whole.size()));
        Clean();
        for (size_t n = 0; n < whole.size(); ++n) {
            testbf::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
            g_BattleField.grid = &grid_;
            FatalExit e = ExpectFatal([&] { g_BattleField.ReadFile(cut.data(), static_cast<uint32_t>(cut.size())); });
            EXPECT_EQ(e.location, kPersonsLocation) << n;
            Clean();
        }
        for (int variant = 0; variant < 300; ++variant) {
            testbf::Bytes damaged = whole;
            for (int f = 0; f < 2; ++f) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            g_BattleField.grid = &grid_;
            try {
                g_BattleField.ReadFile(damaged.data(), static_cast<uint32_t>(damaged.size()));
            } catch (const FatalExit& e) {
                EXPECT_TRUE(e.location == kPersonsLocation || e.location == "C:movecode\\automove") << e.output;
            }
            Clean();
        }
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
