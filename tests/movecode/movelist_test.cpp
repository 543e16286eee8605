// The movement dispatcher: which items its walk moves, the hold flag, the
// player under the flight model, re-sectoring and the list reset.
#include <gtest/gtest.h>

#include "3d/world.h"
#include "bfields/persons.h"
#include "movecode/flightmd.h"
#include "movecode/movelist.h"
#include "support/fatal.h"
#include "support/simworld.h"

namespace {

using testsim::NewAircraft;
using testsim::NewGroundUnit;

constexpr int32_t kSector = 1 << SectorGrid::kSectorShift;
constexpr uint8_t kTestCode = 10;  // a movecode without a mover of its own
int g_calls = 0;

// Moves its item one sector east.
void StepEast(MobileItem* item, SectorGrid*) {
    ++g_calls;
    item->x += kSector;
    item->SetMoved(true);
}

class DispatcherTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        g_BattleField.Reset();
        g_calls = 0;
        saved_ = g_Movers[kTestCode];
        g_Movers[kTestCode] = {StepEast, false};
    }
    void TearDown() override {
        g_Movers[kTestCode] = saved_;
        g_BattleField.Reset();
        grid.DeleteAllItems();
        g_MovementLists.currentGrid = nullptr;
        MachineTest::TearDown();
    }
    static bool InSector(const SectorGrid& g, const ShapeItem* item, int32_t n) {
        for (ShapeItem* s = g.GetSector(n); s != nullptr; s = s->sectorLink)
            if (s == item) return true;
        return false;
    }

    SectorGrid grid;
    MoverEntry saved_{};
};

// Movecodes without a mover leave aircraft and ground units where they are;
// an aircraft's movecodes leave a ground unit where it is.
TEST_F(DispatcherTest, MovecodesWithoutAMoverLeaveTheItem) {
    Aircraft* a = NewAircraft(grid, 5000, 200000, 5000, 0, 490);
    GroundItem* g = NewGroundUnit(grid, 9000, 9000, 40);
    std::vector<int> idle = {1, 2, 10, 15};
    for (int c = 17; c <= 52; ++c) idle.push_back(c);
    g_Movers[kTestCode] = saved_;
    for (int code : idle) {
        SCOPED_TRACE(code);
        a->SetMovecode(static_cast<uint8_t>(code));
        g->SetMovecode(static_cast<uint8_t>(code));
        MoveMobileItems(&grid);
        EXPECT_EQ(a->x, 5000);
        EXPECT_EQ(a->y, 200000);
        EXPECT_EQ(g->x, 9000);
    }
    for (int code : {4, 8, 9, 11, 12, 13, 14, 16, 53, 54, 55}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(g_Movers[code].aircraftOnly);
        g->SetMovecode(static_cast<uint8_t>(code));
        MoveByMovecode(g, &grid);
        EXPECT_EQ(g->x, 9000);
        EXPECT_EQ(g->z, 9000);
    }
    // The side bits stay through every change of movecode.
    g->SetSide(2);
    g->SetMovecode(5);
    EXPECT_EQ(g->Side(), 2);
}

// The hold flag passes an item over once (not an aircraft climbing out);
// the player's aircraft under the player's control is never moved; an item
// that crossed a sector border is in its new sector's list only.
TEST_F(DispatcherTest, HoldPlayerAndResectoring) {
    Aircraft* a = NewAircraft(grid, 5000, 200000, 5000, 0, 490);
    a->SetMovecode(kTestCode);
    a->SetHold(true);
    int32_t first = SectorGrid::SectorOf(a);
    MoveMobileItems(&grid);
    EXPECT_EQ(g_calls, 0);
    EXPECT_FALSE(a->Hold());
    MoveMobileItems(&grid);
    EXPECT_EQ(g_calls, 1);
    int32_t second = SectorGrid::SectorOf(a);
    EXPECT_NE(first, second);
    EXPECT_TRUE(InSector(grid, a, second));
    EXPECT_FALSE(InSector(grid, a, first));
    EXPECT_FALSE(a->Moved());
    EXPECT_EQ(g_MovementLists.currentGrid, &grid);

    // Movecode 8 moves in spite of the hold flag (its mover here: the test's).
    MoverEntry climb = g_Movers[8];
    g_Movers[8] = {StepEast, true};
    a->SetMovecode(8);
    a->SetHold(true);
    MoveMobileItems(&grid);
    EXPECT_EQ(g_calls, 2);
    g_Movers[8] = climb;

    a->SetMovecode(kTestCode);
    g_FlightModel.player = a;
    for (uint8_t mode : {FlightModel::kManual, FlightModel::kComputer, FlightModel::kLocked}) {
        SCOPED_TRACE(mode);
        g_FlightModel.mode = mode;
        int before = g_calls;
        MoveMobileItems(&grid);
        EXPECT_EQ(g_calls - before, mode == FlightModel::kManual ? 0 : 1);
    }
    // The list reset forgets the player with the lists.
    g_BattleField.Reset();
    EXPECT_EQ(g_FlightModel.player, nullptr);
    EXPECT_EQ(g_MovementLists.aircraftList, nullptr);
    g_FlightModel.Tick();  // without a player: nothing
    g_FlightModel.SetMode(FlightModel::kToggle);
    EXPECT_EQ(g_FlightModel.player, nullptr);
}

// The transient list: its own link, walked with re-sectoring.
TEST_F(DispatcherTest, TransientListWalk) {
    auto* t = new TransientItem;
    t->x = 100, t->y = 0, t->z = 100;
    t->shape = 25;
    t->animData = nullptr;
    t->movecode = 30;
    t->transientLink = nullptr;
    grid.AddToSector(t);
    AddToTransientList(t);
    EXPECT_EQ(g_MovementLists.transientList, t);
    Mover saved = g_TransientMovers[30];
    g_TransientMovers[30] = [](MobileItem* item, SectorGrid*) { item->z += kSector; };
    int32_t before = SectorGrid::SectorOf(t);
    MoveTransientItems(&grid);
    EXPECT_TRUE(InSector(grid, t, SectorGrid::SectorOf(t)));
    EXPECT_FALSE(InSector(grid, t, before));
    g_TransientMovers[30] = saved;
}

}  // namespace
