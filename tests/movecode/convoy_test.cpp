// Ground vehicles in columns: the leader rides the hills by its terrain
// profile, followers copy it, the column arrives and stops at its route's
// end, and the profile stays within its samples and is freed with its
// vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "3d/items.h"
#include "general/frametim.h"
#include "movecode/convoy.h"
#include "movecode/movelist.h"
#include "support/simfix.h"

namespace convoy_test {

using testsim::NewGroundUnit;
using testsim::NewPoint;

constexpr int32_t kBase = 20000;

// Rolling hills along x, the same for every z.
int32_t Hills(int32_t x, int32_t, int32_t) {
    return kBase + static_cast<int32_t>(std::lround(1500.0 * std::sin(x / 4000.0)));
}
int32_t Plateau(int32_t, int32_t, int32_t) { return 6000; }

class ConvoyTest : public testsim::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        world->Begin();
    }
    void TearDown() override {
        g_ProfileGround = GroundAltitude::AltitudeAt;
        world.reset();  // the vehicles, and their profiles, go with the grid
        for (Waypoint* w : points) delete w;
        SimTest::TearDown();
    }
    // A leader and two followers in a column heading east at the origin,
    // on a route of two points along x ending the route there.
    std::vector<GroundItem*> Column(int32_t y) {
        Waypoint* p1 = NewPoint(30000, 1, 0, 0);
        Waypoint* p2 = NewPoint(60000, 1, 0, 3, p1);
        p1->desiredSpeed = p2->desiredSpeed = 120;
        points = {p1, p2};
        std::vector<GroundItem*> c;
        for (int i = 0; i < 3; ++i) {
            GroundItem* g = NewGroundUnit(world->grid, -1000 * i, 0, 0);
            g->y = y;
            g->heading = 0x4000;
            g->SetMovecode(5);
            g->waypoint = p1;
            if (i > 0) {
                g->leader = c[0];
                c.back()->nextWingman = g;
            }
            c.push_back(g);
        }
        world->Loaded();
        return c;
    }
    std::vector<Waypoint*> points;
};

// Over the hills the leader stays on the ground; the followers hold its
// speed, heading and height; the column stops at its route's end and stays.
TEST_F(ConvoyTest, ColumnRidesTheHillsAndStopsAtTheEnd) {
    g_ProfileGround = Hills;
    std::vector<GroundItem*> c = Column(Hills(0, 0, 0));
    GroundItem* lead = c[0];
    int32_t worst = 0, ticks = 0;
    bool copied = true;
    ASSERT_TRUE(world->RunUntil(20000, [&] {
        if (++ticks > 20) worst = std::max(worst, std::abs(lead->y - Hills(lead->x, 0, 0)));
        // Followers moved before their leader copy its previous tick.
        for (GroundItem* f : {c[1], c[2]})
            if (f->waypoint == lead->waypoint)
                copied = copied && std::abs(static_cast<int16_t>(f->heading - lead->heading)) <= 163 &&
                         std::abs(f->speed - lead->speed) <= 3 && std::abs(f->y - lead->y) <= 30;
        return lead->waypoint == nullptr;
    }));
    EXPECT_LT(worst, 400);
    EXPECT_TRUE(copied);
    EXPECT_NEAR(lead->x, 60000, 200);
    EXPECT_LT(std::abs(lead->z), 200);
    EXPECT_GT(lead->y, kBase - 1600);  // it climbed and descended the hills
    for (GroundItem* g : c) {
        EXPECT_EQ(g->waypoint, nullptr);
        EXPECT_EQ(g->speed, 0);
    }
    int32_t x = lead->x, x1 = c[1]->x;
    world->Run(300);
    EXPECT_EQ(lead->x, x);
    EXPECT_EQ(c[1]->x, x1);
    EXPECT_EQ(world->SectorFault(), "");
}

// Landscape without height data (the harness's flat 0): the profile gives
// no vertical speed and the vehicle keeps its altitude.
TEST_F(ConvoyTest, NoHeightDataKeepsTheAltitude) {
    std::vector<GroundItem*> c = Column(5000);
    world->Run(600);
    EXPECT_GT(c[0]->x, 5000);
    EXPECT_EQ(c[0]->y, 5000);
    ASSERT_NE(TerrainProfileOf(c[0]), nullptr);
    EXPECT_EQ(TerrainProfileOf(c[0])->vx, kProfileInvalid);
    // The profile goes with its vehicle.
    const Item* vehicle = c[0];
    world.reset();
    EXPECT_EQ(TerrainProfileOf(vehicle), nullptr);
}

// A vehicle without a current route point stops and stays.
TEST_F(ConvoyTest, NoRoutePointStops) {
    GroundItem* g = NewGroundUnit(world->grid, 1000, 1000, 80);
    g->SetMovecode(5);
    g->vx = 50;
    world->Loaded();
    world->Run(10);
    EXPECT_EQ(g->x, 1000);
    EXPECT_EQ(g->speed, 0);
    EXPECT_EQ(g->vx, 0);
}

// The profile walk: a diagonal track from a block's corner crosses 64 grid
// lines to the far corner and never writes past its 65 samples; the index
// follows the lines crossed; a changed velocity rebuilds the profile.
TEST_F(ConvoyTest, ProfileWalk) {
    g_ProfileGround = Plateau;
    struct Case {
        int32_t x, z;
        int16_t vx, vz;
        int minCount, maxCount;
        int32_t first;  // 1000 up over the distance to the first line
    };
    const Case cases[] = {
        {2 * kProfileBlock + 10, 2 * kProfileBlock + 10, 50, 50, 63, 64, 12},   // diagonal, to the far corner
        {2 * kProfileBlock + 10, 2 * kProfileBlock + 10, 50, 49, 60, 65, 12},   // near-diagonal
        {3 * kProfileBlock - 10, 3 * kProfileBlock - 10, -50, -50, 63, 64, 12}, // diagonal, backwards
        {2 * kProfileBlock + 10, 2 * kProfileBlock + 10, 70, 0, 32, 32, 17},    // along x
        {2 * kProfileBlock + 10, 2 * kProfileBlock + 10, 0, -70, 1, 1, kProfileLimit},     // out of the block at once
    };
    for (const Case& k : cases) {
        GroundItem* g = NewGroundUnit(world->grid, k.x, k.z, 70);
        g->y = 5000;
        g->vx = k.vx, g->vz = k.vz;
        g->horizontalSpeed = 70;
        int32_t first = TerrainProfile(g);
        ASSERT_NE(TerrainProfileOf(g), nullptr);
        const TerrainProfileData& p = *TerrainProfileOf(g);
        EXPECT_GE(p.count, k.minCount) << k.vx << "," << k.vz;
        EXPECT_LE(p.count, k.maxCount) << k.vx << "," << k.vz;
        EXPECT_EQ(first, k.first) << k.vx << "," << k.vz;
        EXPECT_EQ(p.index, 0);
        g->x += k.vx > 0 ? kProfileCell : k.vx < 0 ? -kProfileCell : 0;
        if (k.vx != 0) {
            TerrainProfile(g);
            EXPECT_EQ(p.index, 1);
        }
        g->vx = static_cast<int16_t>(g->vx + 1);
        TerrainProfile(g);
        EXPECT_EQ(p.index, 0);  // rebuilt for the new velocity
    }
}

}  // namespace
