// The battlefield loader: positions, relative offsets and intercepts,
// static items, routes and ground groups, read from compiled sources into
// a sector grid of the test's own, on flat ground at altitude 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/world.h"
#include "bfields/persons.h"
#include "movecode/automove.h"
#include "movecode/movelist.h"
#include "support/bfields.h"

namespace {

using testbf::Bytes;

class LoaderTest : public testbf::BattlefieldTest {
protected:
    void SetUp() override {
        BattlefieldTest::SetUp();
        g_BattleField.grid = &grid_;
    }
    void TearDown() override {
        BattlefieldTest::TearDown();
        grid_.DeleteAllItems();
        g_BattleField.grid = nullptr;
    }
    // One file, as LoadFile starts it.
    void Load(const std::string& source) {
        g_BattleField.firstUid = kNoUid;
        Read(testbf::Compiled(source));
    }
    static Item* At(uint16_t uid) { return BattleField::ItemByUID(uid); }
    static Waypoint* Point(uint16_t uid) { return static_cast<Waypoint*>(At(uid)); }
    static GroundItem* Unit(uint16_t uid) { return static_cast<GroundItem*>(At(uid)); }

    SectorGrid grid_;
};

TEST_F(LoaderTest, AbsoluteAndReferencedPositions) {
    Load("static { uid 2500 shape 41 position { x 1000 y 20 z -3000 } }\n"
         "static { uid 2501 shape 42 position { ref 2500 rel { x 5 z 7 } } }\n"
         "static { uid 2502 shape 40 position { ref 2500 x 9 } }\n");
    Item* a = At(2500);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->TypeCode(), item_type::kShapeItem);
    EXPECT_EQ(static_cast<ShapeItem*>(a)->shape, 41);
    EXPECT_EQ(a->x, 1000);
    EXPECT_EQ(a->y, 20);
    EXPECT_EQ(a->z, -3000);
    EXPECT_EQ(At(2501)->x, 1005);
    EXPECT_EQ(At(2501)->z, -2993);
    EXPECT_EQ(At(2502)->x, 9);  // a later coordinate replaces the reference's
    EXPECT_EQ(At(2502)->z, -3000);
    EXPECT_EQ(g_BattleField.firstUid, 2500);
    EXPECT_NE(g_BattleField.wantedBits[41 / 32] & 1u << (41 % 32), 0u);
    EXPECT_NE(grid_.GetSector(SectorGrid::SectorOf(a)), nullptr);
}

// Distances are halved to at most 65536 and the shift shortened to match;
// a pitch turns the distance before the heading spreads it.
TEST_F(LoaderTest, RelArithmetic) {
    struct Case {
        const char* rel;
        int32_t x, y, z;
    } cases[] = {
        {"distance 1000 heading 0x4000", 999, 0, 0},
        {"distance 400000 heading 0", 0, 0, 399987},
        {"distance 1000 pitch 0x4000 heading 0", 0, 999, 0},
        {"distance 1000 heading 0x8000", 0, 0, -1000},
        {"distance 1000", 0, 0, 0},                    // no angle given: no offset
        {"distance 2000 percent 50 heading 0", 0, 0, 999},
        {"distance 300000 percent 10 heading 0", 0, 0, 29999},   // 300000 / 100 x 10
        {"distance 2147483647 heading 0", 0, 0, 2147385345},  // 65535 x 32767, shift 0
        {"distance -2147483647 heading 0", 0, 0, -2147385345},
    };
    uint16_t uid = 2500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        Load("static { uid " + std::to_string(uid) + " shape 40 position { x 0 y 0 z 0 rel { " + c.rel + " } } }");
        Item* item = At(uid);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->x, c.x);
        EXPECT_EQ(item->y, c.y);
        EXPECT_EQ(item->z, c.z);
        ++uid;
    }
}

TEST_F(LoaderTest, InterceptAndRelReferenceTakeAngles) {
    Load("groundgroup { position { x 0 y 0 z 0 } unit { uid 600 type 21 attitude { heading 0x4000 pitch 0 } } }\n"
         "static { uid 2500 shape 40 position { x 0 y 0 z 10000 } }\n"
         // The unit's heading (east) plus 0: 1000 east of the unit.
         "static { uid 2501 shape 40 position { rel { ref 600 heading 0 distance 1000 } } }\n"
         // Intercept from the unit to the static item: north, 10000; half of it.
         "static { uid 2502 shape 40 position { x 0 y 0 z 0 rel { intercept { item 600 item 2500 } "
         "heading 0 percent 50 } } }\n");
    EXPECT_EQ(At(2501)->x, 999);
    EXPECT_EQ(At(2501)->z, 0);
    EXPECT_EQ(At(2502)->x, 0);
    EXPECT_NEAR(At(2502)->z, 5000, 2);
}

TEST_F(LoaderTest, HeightsAboveGround) {
    struct Case {
        int32_t y, placed;
        bool near;
    } cases[] = {{-300, 300, true}, {-700, 700, false}, {-600, 600, true}, {-601, 601, false},
                 {-1, 1, true}, {0, 0, false}, {500, 500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        ShapeItem* item = new ShapeItem;
        item->shape = 40;
        PositionSpec where;
        where.y = c.y;
        where.known = PositionSpec::kAllKnown;
        EXPECT_EQ(g_BattleField.SetItemPosition(item, &where, true), c.near);
        EXPECT_EQ(item->y, c.placed);
        EXPECT_EQ(where.y, c.placed);
    }
}

TEST_F(LoaderTest, RoutesAndSteering) {
    Load("route { point { uid 300 position { x 0 y 1000 z 0 } speed 80 action 3 }\n"
         "        point { uid 301 position { x 400000 y 1000 z 0 } steer -50 time 1m }\n"
         "        point { uid 302 position { x 400000 y 1000 z 3000000 } steerpercent 10 }\n"
         "        point { position { x 0 y 1000 z 0 } steer 777 } }\n"
         "route { point { uid 310 position { x 5 } steer -50 } }\n");
    Waypoint* a = Point(300);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->desiredSpeed, 80);
    EXPECT_EQ(a->action, 3);
    EXPECT_EQ(a->previous, nullptr);
    EXPECT_EQ(a->next, Point(301));
    EXPECT_EQ(Point(301)->rangeValue, 200000);
    EXPECT_EQ(Point(301)->time, 6000);
    EXPECT_EQ(Point(301)->previous, a);
    EXPECT_EQ(Point(302)->rangeValue, 300000);  // 3000000 / 100 x 10
    Waypoint* last = Point(302)->next;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Uid(), 256);  // the route-point band's first
    EXPECT_EQ(last->rangeValue, 777);
    EXPECT_EQ(last->next, nullptr);
    EXPECT_EQ(Point(310)->rangeValue, 0);  // a first point has no leg
    ASSERT_NE(g_BattleField.routeList, nullptr);
}

TEST_F(LoaderTest, NestedAndSharedRoutes) {
    Load("route { point { uid 300 position { x 1 } }\n"
         "        branch { point { uid 320 position { x 2 } } point { uid 321 position { x 3 } } }\n"
         "               { uid 301 position { x 4 } } }\n"
         "groundgroup { route ref 300 position { x 0 y 0 z 0 } unit { uid 600 type 21 } }\n");
    EXPECT_EQ(Point(300)->next, Point(320));
    EXPECT_EQ(Point(321)->next, Point(301));
    EXPECT_EQ(Point(301)->previous, Point(321));
    EXPECT_EQ(Unit(600)->waypoint, Point(300));
}

TEST_F(LoaderTest, TriggerOnRoutePointMarksIt) {
    Load("route { point { uid 300 position { x 1 } trigger { setval 50 = 1 } } }");
    EXPECT_TRUE(Point(300)->Destroyed());  // bit 13: arrival not announced
    ASSERT_NE(BattleField::TriggerList(), nullptr);
    EXPECT_EQ(BattleField::TriggerList()->subject, Point(300));
}

// A position relative to an item of a later file is completed when that
// item is registered; the item enters the grid then.
TEST_F(LoaderTest, ForwardReferencesAcrossFiles) {
    Load("static { uid 2500 shape 40 position { ref 300 rel { x 10 } } }\n"
         "route { point { uid 301 position { ref 300 y 5 } } }\n");
    EXPECT_TRUE(g_BattleField.Unresolved());
    EXPECT_EQ(grid_.GetSector(SectorGrid::SectorNumber(0, 0)), nullptr);
    Load("route { point { uid 300 position { x 2000000 y 100 z 3000000 } } }");
    EXPECT_FALSE(g_BattleField.Unresolved());
    EXPECT_EQ(At(2500)->x, 2000010);
    EXPECT_EQ(At(2500)->z, 3000000);
    EXPECT_EQ(At(301)->y, 105);
    EXPECT_EQ(static_cast<ShapeItem*>(At(2500)), grid_.GetSector(SectorGrid::SectorOf(At(2500))));
}

TEST_F(LoaderTest, AWaitingItemIsFreedWhenTheLoadStops) {
    Load("static { uid 2500 shape 40 position { ref 300 } }");
    EXPECT_EQ(g_BattleField.awaitingGrid.size(), 1u);
    g_BattleField.Reset();  // the leak checker sees the item freed
    EXPECT_TRUE(g_BattleField.awaitingGrid.empty());
}

// Three units from one block: Select gives each its shape; the second and
// third stand in row slots 1 and 2 behind the first, whatever the file says.
TEST_F(LoaderTest, GroundGroupOfThree) {
    Load("route { point { uid 300 position { x 0 y 0 z 100000 } } }\n"
         "groundgroup { count 3 formation 0 route ref 300 position { x 50000 y -10 z 0 }\n"
         "  unit { uid 520 type 21 shape select(100, 127, 100) movecode 5 side 1 } }\n");
    GroundItem* first = Unit(520);
    ASSERT_NE(first, nullptr);
    GroundItem* second = first->nextWingman ? static_cast<GroundItem*>(first->nextWingman) : nullptr;
    ASSERT_NE(second, nullptr);
    GroundItem* third = static_cast<GroundItem*>(second->nextWingman);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->shape, 100);
    EXPECT_EQ(second->shape, 127);
    EXPECT_EQ(third->shape, 100);
    EXPECT_EQ(first->formationPosition, 0);
    EXPECT_EQ(second->formationPosition, 32);
    EXPECT_EQ(third->formationPosition, 64);
    EXPECT_EQ(second->leader, first);
    EXPECT_EQ(third->leader, first);
    EXPECT_EQ(second->Uid(), 512);  // a fixed UID: the others take the band's next free
    EXPECT_EQ(third->Uid(), 513);
    EXPECT_EQ(first->Side(), 1);
    EXPECT_EQ(first->Movecode(), 5);
    EXPECT_EQ(first->waypoint, Point(300));
    EXPECT_EQ(first->y, 10);
    // Aimed at the route's first point: north-west, level.
    EXPECT_EQ(first->roll, 0);
    EXPECT_EQ(second->heading, first->heading);
    // Row records of formation type 0: 2800 at +/-21845 from the heading.
    int32_t dx = second->x - first->x, dz = second->z - first->z;
    EXPECT_NEAR(dx * dx + dz * dz, 2800 * 2800, 2 * 2800 * 3);
    EXPECT_EQ(second->y, 0);  // on the ground
    EXPECT_EQ(g_MovementLists.groundList, third);
}

TEST_F(LoaderTest, GroundUnitDefaults) {
    Load("groundgroup { position { x 0 y 0 z 0 } unit { type 22 } }\n"
         "groundgroup { count 0 position { x 0 y 0 z 0 } unit { type 22 uid 700 } }\n");
    GroundItem* u = Unit(640);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->TypeCode(), item_type::kGroundItem);
    EXPECT_EQ(u->shape, 127);  // the type's own
    EXPECT_EQ(u->speed, 50);
    EXPECT_EQ(u->heading, 0x4000);
    EXPECT_EQ(u->pitch, 0x8000);  // no route to aim at: still to settle
    EXPECT_EQ(u->roll, 0);
    EXPECT_EQ(At(700), nullptr);  // count 0 passes its block over
}

TEST_F(LoaderTest, UnitJoiningANamedLeader) {
    Load("groundgroup { position { x 0 y 0 z 0 } unit { uid 520 type 21 attitude { heading 0 pitch 0 } } }\n"
         "groundgroup { count 2 position { x 9 y 9 z 9 } unit { type 21 leader 520 } }\n");
    GroundItem* leader = Unit(520);
    ASSERT_NE(leader->nextWingman, nullptr);
    auto* a = static_cast<GroundItem*>(leader->nextWingman);
    auto* b = static_cast<GroundItem*>(a->nextWingman);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->formationPosition, 32);
    EXPECT_EQ(b->formationPosition, 64);
    EXPECT_EQ(b->leader, leader);
}

TEST_F(LoaderTest, HostileConstructsEndInTheirReports) {
    struct Case {
        const char* what;
        std::string source;
        int line;
    } cases[] = {
        {"UID above 4095", "static { uid raw(10 0 0x20) shape 40 position { x 0 } }", bfline::kUidRange},
        {"band that is no band start", "static { band raw(10 0x2C 1) shape 40 position { x 0 y 0 z 0 } }",
         bfline::kNotABand},
        {"item type 23", "groundgroup { position { x 0 y 0 z 0 } unit { raw(50 9 23) } }", bfline::kItemTypeRange},
        {"shape 1023", "static { raw(49 10 0xFF 3) position { x 0 y 0 z 0 } }", bfline::kShapeRange},
        {"movecode 64", "groundgroup { position { x 0 y 0 z 0 } unit { type 21 movecode 64 } }",
         bfline::kMovecodeRange},
        {"formation 14", "groundgroup { formation 14 }", bfline::kFormationRange},
        {"UID twice", "static { uid 2500 shape 40 position { x 0 y 0 z 0 } }\n"
                      "static { uid 2500 shape 40 position { x 0 y 0 z 0 } }",
         bfline::kUidTwice},
        {"leader not loaded", "groundgroup { position { x 0 y 0 z 0 } unit { type 21 leader 520 } }",
         bfline::kLeaderNotLoaded},
        {"static without shape", "static { position { x 0 y 0 z 0 } }", bfline::kNoShape},
        {"position never known", "static { shape 40 position { x 0 } }", bfline::kUnresolvedPosition},
        {"rel reference not loaded", "static { shape 40 position { rel { ref 2600 } } }", bfline::kRelReference},
        {"rel reference without angles",
         "static { uid 2500 shape 40 position { x 0 y 0 z 0 } }\nstatic { shape 40 position { rel { ref 2500 } } }",
         bfline::kRelReference},
        {"intercept of one unknown",
         "static { shape 40 position { rel { intercept { item 600 at { x 1 y 1 z 1 } } } } }",
         bfline::kInterceptUnresolved},
        {"aim unresolved", "static { shape 40 position { x 0 y 0 z 0 } aim { ref 600 } }", bfline::kUnresolvedAim},
        {"item list element", "itemlist { raw(22 77 0) }", bfline::kItemListElement},
        {"ground group symbol", "groundgroup { raw(40 9 1) }", bfline::kGroundGroupSymbol},
        {"route element", "route { raw(30 9 1) }", bfline::kRouteElement},
        {"route point symbol", "route { point { raw(40 9 1) } }", bfline::kRoutePointSymbol},
        {"static symbol", "static { raw(40 9 1) }", bfline::kStaticSymbol},
        {"rel symbol", "static { shape 40 position { rel { raw(40 9 1) } } }", bfline::kRelSymbol},
        {"position symbol", "static { shape 40 position { raw(40 9 1) } }", bfline::kPositionSymbol},
        {"intercept count", "static { shape 40 position { rel { raw(87 77 1 29 9 1) } } }", bfline::kInterceptCount},
        {"intercept first", "static { shape 40 position { rel { raw(87 77 2 40 9 1 29 9 1) } } }",
         bfline::kInterceptFirst},
        {"intercept second", "static { shape 40 position { rel { raw(87 77 2 29 9 1 40 9 1) } } }",
         bfline::kInterceptSecond},
        {"unit symbol", "groundgroup { unit { raw(40 9 1) } }", bfline::kGroundFormSymbol},
        {"attitude reference", "groundgroup { unit { attitude { base 2600 } } }", bfline::kAttitudeReference},
        {"attitude symbol", "groundgroup { unit { attitude { raw(40 9 1) } } }", bfline::kAttitudeSymbol},
        {"route point band runs out", "", bfline::kBandOverflow},
    };
    // 77 n holds at most 255 elements: the last case's route is split.
    std::string split = "route {";
    for (int i = 0; i < 200; ++i) split += " point { position { x 1 } }";
    cases[std::size(cases) - 1].source = split + " }\n" + split + " }";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = testbf::Compiled(c.source);
        FatalExit e = ExpectFatal([&] { Read(file); });
        EXPECT_EQ(e.location, kPersonsLocation);
        EXPECT_EQ(e.line, c.line);
        Clean();
        grid_.DeleteAllItems();
    }
}

// A static on the ground in the demo area asks the landscape for its
// height; with no CD in the drive that read stops the load, and the item,
// freed with its reader, must not stay linked in the grid.
TEST_F(LoaderTest, AHeightReadThatStopsTheLoadLeavesNothingInTheGrid) {
    Bytes file = testbf::Compiled("static { shape 41 position { x 23350000 y -1 z 26600000 } }\n");
    ExpectFatal([&] { Read(file); });
    for (ShapeItem* head : grid_.heads) EXPECT_EQ(head, nullptr);
}

TEST_F(LoaderTest, WaypointPositionFollowsRelativePoints) {
    Load("static { uid 2500 shape 40 position { x 100 y 0 z 200 } }\n"
         "route { point { uid 300 relative 2500 position { x 10 y -50 z 20 } } }\n"
         "route { point { uid 301 relative 300 position { x 1 y 1 z 1 } } }\n");
    int32_t x, y, z;
    WaypointPosition(Point(301), &x, &y, &z);
    EXPECT_EQ(x, 111);
    EXPECT_EQ(y, 51);
    EXPECT_EQ(z, 221);
    FatalExit e = ExpectFatal([] {
        int32_t a, b, c;
        WaypointPosition(nullptr, &a, &b, &c);
    });
    EXPECT_EQ(e.location, kAutomoveLocation);
    EXPECT_EQ(e.line, kNoWaypointLine);
    // A cycle of points each relative to the other ends in the same report.
    Point(300)->reference = Point(301);
    e = ExpectFatal([&] { WaypointPosition(Point(301), &x, &y, &z); });
    EXPECT_EQ(e.line, kNoWaypointLine);
    Point(300)->reference = At(2500);
}

// A unit aimed at its route's first point while that point still waits for
// the item it is relative to (given later in the file): the point has no
// position yet, and the marker it holds is never followed.
TEST_F(LoaderTest, AimingAtAPointStillWaitingForItsItemIsFatal) {
    Bytes file = testbf::Compiled(
        "route { point { uid 300 relative 2600 position { x 1 y 1 z 1 } } }\n"
        "groundgroup { route ref 300 position { x 0 y 0 z 0 } unit { uid 600 type 21 } }\n"
        "static { uid 2600 shape 40 position { x 100 y 0 z 200 } }\n");
    FatalExit e = ExpectFatal([&] { Read(file); });
    EXPECT_EQ(e.location, kAutomoveLocation);
    EXPECT_EQ(e.line, kNoWaypointLine);
    Clean();
    grid_.DeleteAllItems();
}

}  // namespace
