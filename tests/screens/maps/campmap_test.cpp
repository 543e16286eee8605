// The map projection, the route table built from a waypoint chain, the
// view's clamping and placements, the label places and the moving of a
// segment's end onto the lines near the view edge.
#include "screens/maps/campmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "3d/items.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "support/fatal.h"

namespace {

constexpr int32_t kScale = 5803;

// A reference of ToMap in 64 bits: metres truncated, then the product.
int64_t Reference(int64_t v, int64_t origin, int64_t scale) { return (v / 100 - origin) * scale / 11884; }

TEST(MapProjectionTest, ToMapTruncatesTowardZeroAndHoldsLargeProducts) {
    // -150 cm is -1 metre, not -2.
    EXPECT_EQ(MapProjection::ToMap(-150, 0, 11884), -1);
    EXPECT_EQ(MapProjection::ToMap(-150, 10, 11884), -11);
    EXPECT_EQ(MapProjection::ToMap(-199, 0, 5803), 0);
    struct Case {
        int32_t v, origin, scale;
    } cases[] = {
        // The corners of the map of modes 0 and 2-6 and of mode 1.
        {17956900, 179569, kScale}, {28696100, 179569, kScale}, {23855100, 238551, kScale},
        {32104000, 238551, kScale}, {36700200, 367002, kScale}, {47701000, 367002, kScale},
        {10354700, 103547, kScale}, {20830000, 103547, kScale},
        // The local map's corners, and far past any map: 32 bits would overflow.
        {24346600, 243466, 25600}, {25535000, 243466, 25600}, {2147483647, 0, 25600},
        {-2147483647 - 1, 0, 25600}, {2147483647, -179569, kScale}, {-2147483647, 367002, kScale}};
    for (const Case& c : cases)
        EXPECT_EQ(MapProjection::ToMap(c.v, c.origin, c.scale), Reference(c.v, c.origin, c.scale)) << c.v;
}

TEST(MapProjectionTest, ToWorldGoesBackWithinAMapUnitAndSaturates) {
    for (int32_t scale : {kScale, 25600}) {
        for (int32_t metres : {179569, 200000, 243466, 255350, 286961, 367002}) {
            int32_t m = MapProjection::ToMap(metres * 100, 179569, scale);
            int32_t back = MapProjection::ToWorld(m, 179569, scale);
            EXPECT_LE(std::abs(back - metres), 11884 / scale + 1) << metres << " at " << scale;
        }
    }
    EXPECT_EQ(MapProjection::ToWorld(52440, 179569, kScale), 179569 + 52440LL * 11884 / kScale);
    EXPECT_EQ(MapProjection::ToWorld(INT32_MAX, 0, 1), INT32_MAX);
    EXPECT_EQ(MapProjection::ToWorld(INT32_MIN, 0, 1), INT32_MIN);
    EXPECT_EQ(MapProjection::ToWorld(500, 1234, 0), 1234);  // a projection never set
}

// A player's aircraft, a home item and chains of route points.
class RouteTableTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        saved_ = g_Career.live;
        std::memset(BattleField::uidTable, 0, sizeof BattleField::uidTable);
        MapProjection::originX = 179569;
        MapProjection::originZ = 238551;
        home_.SetUid(kHome);
        home_.x = 20000000;
        home_.z = 25000000;
        BattleField::uidTable[kHome] = &home_;
        g_Career.live.SetU16(career::kHomePoint, kHome);
        aircraft_.x = 21000000;
        aircraft_.z = 26000000;
        SetPlayerAircraft(&aircraft_);
        for (RouteRecord& r : route_) r = RouteRecord{0x777, 1, 2, 3, 4, 5, 6, 7};
    }
    void TearDown() override {
        for (auto& w : points_) w->next = nullptr;
        std::memset(BattleField::uidTable, 0, sizeof BattleField::uidTable);
        SetPlayerAircraft(nullptr);
        g_Career.live = saved_;
        MapProjection::originX = MapProjection::originZ = MapProjection::scale = 0;
        MachineTest::TearDown();
    }
    // A chain of n absolute points 1 km apart eastward, linked both ways.
    Waypoint* Chain(int n, int32_t startX = 20100000) {
        Waypoint* previous = nullptr;
        Waypoint* first = nullptr;
        for (int i = 0; i < n; ++i) {
            auto& w = points_.emplace_back(std::make_unique<Waypoint>());
            w->SetUid(static_cast<uint16_t>(0x100 + points_.size()));
            w->next = nullptr;
            w->reference = nullptr;
            w->x = startX + i * 100000;
            w->y = 150000;
            w->z = 25000000;
            w->action = static_cast<uint8_t>(10 + i);
            w->previous = previous;
            if (previous != nullptr) previous->next = w.get();
            if (first == nullptr) first = w.get();
            previous = w.get();
        }
        return first;
    }
    static Waypoint* At(Waypoint* w, int n) {
        while (n-- > 0) w = w->next;
        return w;
    }
    static int32_t MapX(int32_t cm) { return MapProjection::ToMap(cm, MapProjection::originX, kScale); }
    static int32_t MapZ(int32_t cm) { return MapProjection::ToMap(cm, MapProjection::originZ, kScale); }
    int Build(RouteVariant v) { return BuildRouteTable(route_, v, kScale); }

    static constexpr uint16_t kHome = 0x51;
    Item home_;
    Aircraft aircraft_;
    std::vector<std::unique_ptr<Waypoint>> points_;
    RouteRecord route_[campmap::kRouteEntries];
    CareerRecord saved_;
};

TEST_F(RouteTableTest, HomeAloneWithoutUsableWaypoints) {
    Build(RouteVariant::kInFlight);
    EXPECT_EQ(route_[0].flags, 7);  // the in-flight variant leaves flags and kind alone
    EXPECT_EQ(route_[0].waypointKind, 4);
    for (RouteVariant v : {RouteVariant::kInFlight, RouteVariant::kCampaign}) {
        aircraft_.waypoint = nullptr;
        EXPECT_EQ(Build(v), 1);
        EXPECT_EQ(route_[0].uid, kHome);
        EXPECT_EQ(route_[0].mapX, MapX(home_.x));
        EXPECT_EQ(route_[0].mapZ, MapZ(home_.z));
    }
    EXPECT_EQ(route_[0].flags, 0);
    EXPECT_EQ(route_[0].waypointKind, campmap::kHomeKind);
    for (int i = 1; i < campmap::kRouteEntries; ++i) EXPECT_EQ(route_[i].flags, routeflag::kEmpty) << i;
    // Only points whose UID bit 13 is set: still the home point alone.
    aircraft_.waypoint = Chain(3);
    for (int i = 0; i < 3; ++i) At(aircraft_.waypoint, i)->uidWord |= campmap::kSkipWaypoint;
    EXPECT_EQ(Build(RouteVariant::kCampaign), 1);
}

TEST_F(RouteTableTest, TwelveUsablePointsShowTheFirstNineAndSkippedOnesTakeNoEntry) {
    Waypoint* first = Chain(14);
    At(first, 1)->uidWord |= campmap::kSkipWaypoint;
    At(first, 4)->uidWord |= campmap::kSkipWaypoint;
    aircraft_.waypoint = first;
    ASSERT_EQ(Build(RouteVariant::kCampaign), 10);
    const int shown[] = {0, 2, 3, 5, 6, 7, 8, 9, 10};
    for (int e = 1; e < 10; ++e) {
        Waypoint* w = At(first, shown[e - 1]);
        EXPECT_EQ(route_[e].mapX, MapX(w->x)) << e;
        EXPECT_EQ(route_[e].mapZ, MapZ(w->z)) << e;
        EXPECT_EQ(route_[e].altitude, w->y) << e;
        EXPECT_EQ(route_[e].waypointKind, w->action) << e;
        EXPECT_EQ(route_[e].uid, 0) << e;
        EXPECT_EQ(route_[e].flags, 0) << e;
    }
}

TEST_F(RouteTableTest, RelativePointsTakeTheirItemsUidAndOneLevelOfPosition) {
    Waypoint* first = Chain(2);
    Item base;
    base.uidWord = static_cast<uint16_t>(0x3000 | 0x234);  // flag bits above the UID are dropped
    base.x = 1000;
    base.y = 2000;
    base.z = 3000;
    At(first, 1)->reference = &base;
    At(first, 1)->x = 500;
    At(first, 1)->z = -700;
    aircraft_.waypoint = first;
    ASSERT_EQ(Build(RouteVariant::kCampaign), 3);
    EXPECT_EQ(route_[1].uid, 0);
    EXPECT_EQ(route_[2].uid, 0x234);
    EXPECT_EQ(route_[2].mapX, MapX(1500));
    EXPECT_EQ(route_[2].mapZ, MapZ(2300));
    EXPECT_EQ(route_[2].altitude, 2000 + 150000);
    // A reference still waiting for its item is never followed: no entry.
    At(first, 1)->reference = kUnresolvedLink;
    EXPECT_EQ(Build(RouteVariant::kCampaign), 2);
}

TEST_F(RouteTableTest, TheVariantsStartAtTheCurrentAndAtTheFirstPoint) {
    Waypoint* first = Chain(5);
    aircraft_.waypoint = At(first, 3);
    EXPECT_EQ(Build(RouteVariant::kCampaign), 3);
    EXPECT_EQ(route_[1].mapX, MapX(At(first, 3)->x));
    EXPECT_EQ(Build(RouteVariant::kInFlight), 6);
    EXPECT_EQ(route_[1].mapX, MapX(first->x));
    EXPECT_EQ(route_[5].mapX, MapX(At(first, 4)->x));
}

TEST_F(RouteTableTest, CircularChainsEnd) {
    // Three points linked both ways in a circle.
    Waypoint* first = Chain(3);
    At(first, 2)->next = first;
    first->previous = At(first, 2);
    for (Waypoint* start : {first, At(first, 1)}) {
        aircraft_.waypoint = start;
        EXPECT_EQ(Build(RouteVariant::kCampaign), 4);
        EXPECT_EQ(Build(RouteVariant::kInFlight), 4);
        EXPECT_EQ(route_[1].mapX, MapX(start->x));
    }
    // The same circle of skipped points only.
    for (int i = 0; i < 3; ++i) At(first, i)->uidWord |= campmap::kSkipWaypoint;
    EXPECT_EQ(Build(RouteVariant::kCampaign), 1);
    EXPECT_EQ(Build(RouteVariant::kInFlight), 1);
    // A forward cycle that never returns to its start: the step limit ends it.
    Waypoint* lead = Chain(1, 0);
    Waypoint* loop = Chain(2);
    lead->next = loop;
    At(loop, 1)->next = loop;
    lead->uidWord |= campmap::kSkipWaypoint;
    loop->uidWord |= campmap::kSkipWaypoint;
    At(loop, 1)->uidWord |= campmap::kSkipWaypoint;
    aircraft_.waypoint = lead;
    EXPECT_EQ(Build(RouteVariant::kCampaign), 1);
}

TEST_F(RouteTableTest, MissingHomeItemOrAircraft) {
    BattleField::uidTable[kHome] = nullptr;
    EXPECT_EQ(Build(RouteVariant::kCampaign), 1);
    EXPECT_EQ(route_[0].uid, kHome);
    EXPECT_EQ(route_[0].mapX, MapX(aircraft_.x));
    EXPECT_EQ(route_[0].mapZ, MapZ(aircraft_.z));
    SetPlayerAircraft(nullptr);
    EXPECT_EQ(Build(RouteVariant::kInFlight), 1);
    EXPECT_EQ(route_[0].mapX, MapX(0));
    EXPECT_EQ(route_[0].mapZ, MapZ(0));
    BattleField::uidTable[kHome] = &home_;
    EXPECT_EQ(Build(RouteVariant::kCampaign), 1);
    EXPECT_EQ(route_[0].mapX, MapX(home_.x));
    // An item that moves on no route (not a mobile item) has no waypoint.
    SetPlayerAircraft(&home_);
    EXPECT_EQ(Build(RouteVariant::kCampaign), 1);
}

TEST(MapViewTest, ClampViewByMode) {
    struct Case {
        MapMode mode;
        int32_t height;   // 0: the mode's
        int32_t left, top, wantLeft, wantTop;
    } cases[] = {
        {kMapModeOne, 0, 40000, 30000, 28120, 30000},     // right limit 53720 - 25600
        {kMapModeOne, 0, -5, 30000, 0, 30000},
        {kMapModeOne, 0, 100, 10, 100, 19200},            // top limit between 19200 and 51160
        {kMapModeOne, 0, 100, 60000, 100, 51160},
        {kMapModeOne, 0, 28120, 51160, 28120, 51160},     // pressed against the corner
        {kMapModeOther, 0, 40000, 20000, 26840, 20000},
        {kMapModeOther, 0, 100000, 20000, 26840, 20000},  // over 32767 first
        {kMapModeOther, 0, 5000, 45000, 5000, 40280},
        {kMapModeOther, 60000, 5000, 1000, 5000, 60000 - 32767},  // the 16-bit shift's limit
        {kMapModeLocal, 0, 500, 500, 0, 19200},
    };
    for (const Case& c : cases) {
        MapView v{c.left, c.top, c.mode.width, c.height != 0 ? c.height : c.mode.height};
        ClampView(v);
        EXPECT_EQ(v.left, c.wantLeft) << c.left << "," << c.top;
        EXPECT_EQ(v.top, c.wantTop) << c.left << "," << c.top;
        EXPECT_GE(v.left, 0);
        EXPECT_LE(v.height - v.top, 32767);
    }
}

TEST(MapViewTest, FitRouteViewDropsPointsUntilTheBoxFits) {
    // Ten points in the middle of the map; those outside the run that fits
    // lie far away. The pivot is 5.
    struct Case {
        std::vector<int> near;  // indexes placed close to the pivot
        int16_t wantStep;
        bool centred;           // the pivot alone
    } cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, false},  // run 0-9
        {{1, 2, 3, 4, 5, 6, 7}, 2, false},           // run 1-7
        {{2, 3, 4, 5}, 3, false},                    // run 2-5
        {{5}, 4, true},                              // then the pivot alone
    };
    for (const Case& c : cases) {
        RouteRecord route[10] = {};
        for (int i = 0; i < 10; ++i) {
            bool near = std::find(c.near.begin(), c.near.end(), i) != c.near.end();
            route[i].mapX = near ? 20000 + i * 100 : (i % 2 ? 1000 : 50000);
            route[i].mapZ = near ? 20000 - i * 100 : (i % 2 ? 39000 : 1000);
        }
        MapView v;
        int16_t step = 0;
        FitRouteView(v, route, 10, 5, &step, kMapModeOther);
        EXPECT_EQ(step, c.wantStep) << c.near.size();
        EXPECT_EQ(v.width, kMapModeOther.width);
        EXPECT_EQ(v.height, kMapModeOther.height);
        if (c.centred) {
            EXPECT_EQ(v.left, 20500 - 12800);
            EXPECT_EQ(v.top, 19500 + 9600);
        } else {
            int lo = c.near.front(), hi = c.near.back();
            int32_t width = (hi - lo) * 100;
            EXPECT_EQ(v.left, 20000 + lo * 100 - (25600 - width) / 2);
            EXPECT_EQ(v.top, 20000 - lo * 100 + (19200 - width) / 2);
        }
    }
    // A route of the home point alone centres on it.
    RouteRecord home[1] = {};
    home[0].mapX = 26000;
    home[0].mapZ = 20000;
    MapView v;
    int16_t step = 0;
    FitRouteView(v, home, 1, 0, &step, kMapModeOther);
    EXPECT_EQ(v.left, 26000 - 12800);
    EXPECT_EQ(v.top, 20000 + 9600);
}

TEST_F(RouteTableTest, BearingOctantAndViewPlacement) {
    aircraft_.x = 22000000;
    aircraft_.z = 27000000;
    struct Case {
        int dx, dz, octant, spotX, spotY;
    } cases[] = {{0, 1, 0, 12800, 14400},  {1, 1, 1, 6400, 14400},   {1, 0, 2, 6400, 9600},
                 {1, -1, 3, 6400, 4800},   {0, -1, 4, 12800, 4800},  {-1, -1, 5, 19200, 4800},
                 {-1, 0, 6, 19200, 9600},  {-1, 1, 7, 19200, 14400}};
    for (const Case& c : cases) {
        points_.clear();
        Waypoint* w = Chain(2);
        w->uidWord |= campmap::kSkipWaypoint;  // the next usable point is the second
        At(w, 1)->x = aircraft_.x + c.dx * 500000;
        At(w, 1)->z = aircraft_.z + c.dz * 500000;
        aircraft_.waypoint = w;
        EXPECT_EQ(BearingOctant(&aircraft_), c.octant) << c.dx << "," << c.dz;
        MapView v{0, 0, kMapModeOther.width, kMapModeOther.height};
        PlaceViewByOctant(v, 26000, 20000, c.octant, false);
        EXPECT_EQ(v.left, 26000 - c.spotX) << c.octant;
        EXPECT_EQ(v.top, 20000 + c.spotY) << c.octant;
    }
    aircraft_.waypoint = nullptr;
    EXPECT_EQ(BearingOctant(&aircraft_), campmap::kNoNextWaypointOctant);
    aircraft_.waypoint = Chain(1);
    aircraft_.waypoint->uidWord |= campmap::kSkipWaypoint;
    EXPECT_EQ(BearingOctant(&aircraft_), campmap::kNoNextWaypointOctant);
    // Near the picture's corner the clamp wins over the octant's spot.
    MapView corner{0, 0, kMapModeOther.width, kMapModeOther.height};
    PlaceViewByOctant(corner, 500, 500, 5, false);
    EXPECT_EQ(corner.left, 0);
    EXPECT_EQ(corner.top, 19200);
    // The local map shows the whole picture whatever the octant.
    MapView local{0, 0, kMapModeLocal.width, kMapModeLocal.height};
    PlaceViewByOctant(local, 90000, -5000, 2, true);
    EXPECT_EQ(local.left, 0);
    EXPECT_EQ(local.top, 19200);
}

TEST(MapViewTest, LabelOffsets) {
    const LabelOffset want[] = {{-200, -560}, {83, -478}, {200, -280}, {83, -82}, {-200, 0},
                                {-483, -82}, {-600, -280}, {-483, -478}, {-200, -560}, {83, -478}};
    for (int i = 0; i < 10; ++i) {
        LabelOffset d = LabelOffsetOf(i);
        EXPECT_EQ(d.dx, want[i].dx) << i;
        EXPECT_EQ(d.dy, want[i].dy) << i;
    }
}

// Points at one place (a patrol's end over the end of its beat): the later
// label stands where it covers no earlier one, the far sides first, or at
// its own offset when every side is covered; a label that covers nothing
// keeps its index's offset; a hidden earlier label or the home point's
// takes no room.
TEST(MapViewTest, LabelsOfPointsAtOnePlaceStandApart) {
    struct Case {
        const char* what;
        std::vector<MapPoint> points;   // route entries 0.. on the screen
        uint16_t hiddenEntry;           // an entry whose label is off the view (0: none)
        std::vector<int> offsets;       // the index whose offset each label takes
    } cases[] = {
        {"apart", {{5000, 5000}, {8000, 5000}, {12000, 5000}, {16000, 5000}}, 0, {0, 1, 2, 3}},
        {"3 and 4 at one place", {{0, 0}, {5000, 5000}, {9000, 9000}, {12000, 9000}, {12000, 9000}}, 0,
         {0, 1, 2, 3, 6}},
        // The third finds no side clear of both: it keeps its own.
        {"1, 2 and 3 at one place", {{0, 0}, {9000, 9000}, {9000, 9000}, {9000, 9000}}, 0, {0, 1, 6, 3}},
        {"the earlier one hidden", {{0, 0}, {5000, 5000}, {12000, 9000}, {12000, 9000}}, 2, {0, 1, 2, 3}},
        {"at the home point", {{9000, 9000}, {9000, 9000}}, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteRecord route[campmap::kRouteEntries] = {};
        for (size_t i = 0; i < c.points.size(); ++i) {
            RouteRecord& r = route[i];
            const LabelOffset d = ClearLabelOffset(route, static_cast<int>(i), c.points[i]);
            const LabelOffset want = LabelOffsetOf(c.offsets[i]);
            EXPECT_EQ(d.dx, want.dx) << i;
            EXPECT_EQ(d.dy, want.dy) << i;
            r.labelX = c.points[i].x + d.dx;
            r.labelY = c.points[i].y + d.dy;
            r.flags = i == c.hiddenEntry && i != 0 ? routeflag::kLeft | routeflag::kHidden : 0;
        }
    }
}

TEST(MapViewTest, EdgePointMovesTheEndOntoTheLines) {
    struct Case {
        const char* what;
        MapPoint a, b;
        uint16_t flags;
        const EdgeLines* lines;
        MapPoint want;
    } cases[] = {
        {"left", {1000, 1000}, {-1000, 3000}, 1, &kCampaignRouteEdges, {0, 2000}},
        {"right", {25000, 1000}, {26200, 2200}, 2, &kCampaignRouteEdges, {25560, 1600}},
        {"above", {1000, 1000}, {3000, -1000}, 4, &kCampaignRouteEdges, {2000, 0}},
        {"below", {1000, 19000}, {1400, 19400}, 8, &kCampaignRouteEdges, {1200, 19160}},
        {"labels right", {25000, 1000}, {26000, 2000}, 2, &kCampaignLabelEdges, {25160, 1200}},
        {"labels below", {1000, 18000}, {2000, 19000}, 8, &kCampaignLabelEdges, {1640, 18600}},
        {"in-flight left", {2400, 1400}, {-1600, 5400}, 1, &kFlightRouteEdges, {400, 3400}},
        {"in-flight below", {1400, 17800}, {3400, 19800}, 8, &kFlightRouteEdges, {2400, 18800}},
        // Left and above: each step sees the end the one before left.
        {"left and above", {2400, 2400}, {-1600, -3600}, 5, &kFlightRouteEdges, {1067, 400}},
        {"right and below", {24000, 18000}, {26400, 20400}, 10, &kFlightRouteEdges, {24800, 18800}},
        // Zero extent across the crossed line: that step leaves B alone.
        {"vertical, left", {1000, 1000}, {1000, 3000}, 1, &kCampaignRouteEdges, {1000, 3000}},
        {"horizontal, above", {1000, 1000}, {3000, 1000}, 4, &kCampaignRouteEdges, {3000, 1000}},
        {"none", {1000, 1000}, {-5000, -5000}, 0, &kCampaignRouteEdges, {-5000, -5000}},
    };
    for (const Case& c : cases) {
        MapPoint got = EdgePoint(c.a, c.b, c.flags, *c.lines);
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
    }
}

}  // namespace
