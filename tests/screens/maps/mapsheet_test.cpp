// The campaign map and game mode 3's local map over the demo campaigns:
// the marker search and its categories, labels of places, route points at
// the view's edge and their refit, the local map's icons, start point,
// event markers, the placing and dragging of its two route points, the
// visited byte, what the destructors leave, and golden images.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "3d/grndalt.h"
#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "general/keyboard.h"
#include "movecode/flightmd.h"
#include "screens/maps/campmap.h"
#include "screens/maps/localmap.h"
#include "screens/maps/mapinfo.h"
#include "screens/shell/shell.h"
#include "screens/shell/uigen.h"
#include "support/bfields.h"
#include "support/golden.h"
#include "support/shell.h"

namespace mapsheet_test {

const std::string kGolden = BRV_SOURCE_DIR "/tests/screens/golden";
void CheckGolden(const std::string& name) {
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), name, kGolden, "maps.txt");
}

// A frame factory that records what a press hands it.
struct FrameCall {
    int calls = 0;
    VirtualPoint at{0, 0};
    int32_t value = 0;
};
FrameCall g_call;
Sheet* RecordFrame(VirtualPoint at, Window*, uint16_t value) {
    ++g_call.calls;
    g_call.at = at;
    g_call.value = value;
    return nullptr;
}

class MapSheetTest : public testshell::ShellTest {
protected:
    void SetUp() override {
        driveD = BRV_BINARY_DIR "/demo/cd";  // the loader reads the ground's height
        ShellTest::SetUp();
        if (HasFatalFailure()) return;
        screen->LoadMouseCharacters(0x660D);
        InitShapesModule();
        g_call = {};
        g_NewMapMarkerFrame = g_NewRoutePointFrame = g_NewMapIconFrame = RecordFrame;
        savedEvaluation_ = g_EvaluateMissionEvents;
    }
    void TearDown() override {
        ClearTree();
        g_NewMapMarkerFrame = NewMapMarkerFrame;
        g_NewRoutePointFrame = NewRoutePointFrame;
        g_NewMapIconFrame = NewMapIconFrame;
        g_EvaluateMissionEvents = savedEvaluation_;
        DoneShapesModule();
        ShellTest::TearDown();
    }
    template <class T>
    T* Open(SheetFactory factory) {
        Start(factory);
        RunFrames(1);
        return dynamic_cast<T*>(TopSheet);
    }
    static MapElement* Numbered(Sheet* s, ElementHandler press, int32_t number) {
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->Press == press && static_cast<MapElement*>(e)->number == number) return static_cast<MapElement*>(e);
        return nullptr;
    }
    static int Count(Sheet* s, ElementHandler draw) {
        int n = 0;
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink) n += e->Draw == draw;
        return n;
    }
    void PointerTo(int32_t x, int32_t y) {
        uint8_t* p = g_KeyboardHandler->PointerPosition();
        p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(x >> 8);
        p[2] = static_cast<uint8_t>(y), p[3] = static_cast<uint8_t>(y >> 8);
    }
    MissionEventEvaluation savedEvaluation_ = nullptr;
};

// A small world compiled from source, which the map loads in place of the
// mission's battlefields.
std::string g_fixture;
void LoadFixture(SectorGrid* grid) {
    g_BattleField.Reset();
    g_BattleField.grid = grid;
    g_BattleField.ReadFile(reinterpret_cast<const uint8_t*>(g_fixture.data()), static_cast<uint32_t>(g_fixture.size()));
}

// A static of a UID (or band) at world metres (x, z).
std::string Static(const char* key, int32_t v, int64_t xMetres, int64_t zMetres) {
    return "static { " + std::string(key) + " " + std::to_string(v) + " shape 1 position { x " +
           std::to_string(xMetres * 100) + " y 0 z " + std::to_string(zMetres * 100) + " } }\n";
}

class FixtureMapTest : public MapSheetTest {
protected:
    void SetUp() override {
        MapSheetTest::SetUp();
        g_LoadMapWorld = LoadFixture;
    }
    void TearDown() override {
        MapSheetTest::TearDown();
        g_LoadMapWorld = LoadMissionWorld;
    }
    static void World(const std::string& source) {
        std::string bytes, error;
        ASSERT_TRUE(databuild::CompileBattlefield(source, nullptr, &bytes, &error)) << error;
        g_fixture = bytes;
    }
    // The campaign map's view without a route: centred on the home point.
    static constexpr int64_t kHomeX = 230000, kHomeZ = 270000;
    static int64_t WorldX(int32_t sx, int32_t viewLeft) {
        return MapProjection::ToWorld(sx + viewLeft, kMapModeOther.originX, kMapModeOther.scale);
    }
    static int64_t WorldZ(int32_t sy, int32_t viewTop) {
        return MapProjection::ToWorld(viewTop - sy, kMapModeOther.originZ, kMapModeOther.scale);
    }
    // The view the campaign map takes around the home point alone.
    static MapView HomeView() {
        MapView v;
        v.left = MapProjection::ToMap(kHomeX * 100, kMapModeOther.originX, kMapModeOther.scale) - 12800;
        v.top = MapProjection::ToMap(kHomeZ * 100, kMapModeOther.originZ, kMapModeOther.scale) + 9600;
        v.width = kMapModeOther.width;
        v.height = kMapModeOther.height;
        ClampView(v);
        return v;
    }
    static int64_t LocalX(int32_t px) {
        int32_t x, z;
        LocalWorldOf(px, 0, &x, &z);
        return x / 100;
    }
    static int64_t LocalZ(int32_t py) {
        int32_t x, z;
        LocalWorldOf(0, py, &x, &z);
        return z / 100;
    }
};

TEST_F(FixtureMapTest, CampaignMapSearchStopsAtTwentyAndEmptyCategoriesAreSkipped) {
    Career(0);
    const MapView v = HomeView();
    std::string source = Static("uid", 0x51, kHomeX, kHomeZ);
    // 25 items of category 1, well inside the view.
    for (int i = 0; i < 25; ++i) source += Static("uid", 2944 + i, WorldX(2000 + 800 * i, v.left), WorldZ(9000, v.top));
    // A place near the left and top edges, one off the view.
    source += Static("uid", 1536, WorldX(1000, v.left), WorldZ(100, v.top));
    source += Static("uid", 1537, WorldX(-5000, v.left), WorldZ(5000, v.top));
    World(source);
    auto* m = Open<CampaignMapSheet>(NewCampaignMapSheet);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->routeCount, 1);  // no squadron aircraft: the home point alone
    EXPECT_EQ(m->viewLeft, v.left);
    EXPECT_EQ(m->viewTop, v.top);
    CampaignMapSheet::NextMarkerCategory(m, nullptr);
    EXPECT_EQ(m->markerCategory, 1);
    EXPECT_EQ(m->markersFound, 20);
    EXPECT_EQ(g_MarkerTable[19], 2944 + 19);
    CampaignMapSheet::NextMarkerCategory(m, nullptr);
    EXPECT_EQ(m->markerCategory, 0);  // categories 2-11 hold nothing
    EXPECT_EQ(m->markersFound, 0);
    ASSERT_NE(m->placeLabels[0], nullptr);
    // The name of a place in the corner stands on the screen, under the place.
    EXPECT_EQ(m->placeLabels[0]->x, 0);
    EXPECT_GE(m->placeLabels[0]->y, campmap::kMarkerHalf);
    EXPECT_LE(m->placeLabels[0]->y + campmap::kPlaceHeight, campmap::kScreenHeight);
    EXPECT_EQ(m->placeLabels[1]->x, -1);
    EXPECT_EQ(m->placeLabels[2], nullptr);
}

TEST_F(FixtureMapTest, CampaignMapWithoutMarkersStaysAtNone) {
    Career(0);
    World(Static("uid", 0x51, kHomeX, kHomeZ));
    auto* m = Open<CampaignMapSheet>(NewCampaignMapSheet);
    ASSERT_NE(m, nullptr);
    CampaignMapSheet::NextMarkerCategory(m, nullptr);
    EXPECT_EQ(m->markerCategory, 0);
    EXPECT_EQ(m->markersFound, 0);
}

TEST_F(FixtureMapTest, LocalMapRangesEdgesAndClampedMarkers) {
    Career(3);
    std::string source;
    source += Static("uid", 2994, LocalX(-4000), LocalZ(9000));     // off screen: still the start
    source += Static("uid", 2995, LocalX(9000), LocalZ(9000));      // never shown
    source += Static("uid", 3008, LocalX(5000), LocalZ(5000));      // an icon
    source += Static("uid", 3009, LocalX(300), LocalZ(5000));       // at the edge: no icon
    source += Static("uid", 3700, LocalX(6000), LocalZ(6000));      // band 3648: an icon
    source += Static("uid", 3100, LocalX(6000), LocalZ(30000));     // far off: nothing
    source += Static("uid", 3776, LocalX(30000), LocalZ(-2000));    // an event's target off screen
    source += Static("uid", 3777, LocalX(12000), LocalZ(12000));    // band 3776, no event names it
    source += Static("uid", 1536, LocalX(8000), LocalZ(3000));      // a place
    World(source);
    g_Career.live.Event(3).Set(3776, 31283, 2);
    g_Career.live.Event(4).Set(3777, 31283, 0);  // over: no marker
    auto* m = Open<LocalMapSheet>(NewLocalMapSheet);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->hasStart);
    EXPECT_EQ(m->startX, LocalScreenOf(static_cast<int32_t>(LocalX(-4000) * 100), 0).x);
    EXPECT_EQ(Numbered(m, LocalMapSheet::OpenIcon, 2994), nullptr);
    EXPECT_EQ(Numbered(m, LocalMapSheet::OpenIcon, 2995), nullptr);
    EXPECT_NE(Numbered(m, LocalMapSheet::OpenIcon, 3008), nullptr);
    EXPECT_EQ(Numbered(m, LocalMapSheet::OpenIcon, 3009), nullptr);
    EXPECT_NE(Numbered(m, LocalMapSheet::OpenIcon, 3700), nullptr);
    EXPECT_EQ(Numbered(m, LocalMapSheet::OpenIcon, 3100), nullptr);
    MapElement* marker = Numbered(m, LocalMapSheet::OpenIcon, 3776);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->x, 24800);
    EXPECT_EQ(marker->y, 0);
    EXPECT_EQ(Count(m, LocalMapSheet::DrawPlaceLabel), 1);

    // A drop on a band 3776 item that no active event names: no event.
    MapElement* point = m->routePoints[1];
    MapElement* lone = Numbered(m, LocalMapSheet::OpenIcon, 3777);
    EXPECT_EQ(lone, nullptr) << "outside the seven ranges, with no active event";
    m->FocusElement(point);
    LocalMapSheet::PickUpRoutePoint(m, point);
    PointerTo(marker->x + 10, marker->y + 10);
    CommandReleaseCapture(m, 0);
    EXPECT_EQ(LocalRoutePointOf(g_Career.live, 1).EventIndex(), 3);
    g_Career.live.Event(3).Set(0, 0, 0);
    LocalMapSheet::PickUpRoutePoint(m, point);
    CommandReleaseCapture(m, 0);
    EXPECT_EQ(LocalRoutePointOf(g_Career.live, 1).EventIndex(), -1);
}

TEST_F(FixtureMapTest, LocalMapWithoutStartPointDrawsTheSideBetweenThePointsOnly) {
    Career(3);
    World(Static("uid", 3008, LocalX(5000), LocalZ(5000)));
    auto* m = Open<LocalMapSheet>(NewLocalMapSheet);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->hasStart);
    EXPECT_EQ(m->startX, 0);
    EXPECT_EQ(m->startY, 0);
    RunFrames(1);  // drawn without the lines to the start
}

// --- The campaign map -------------------------------------------------------------------

// The campaign map says what its buttons do and what it shows: under the
// marker button the category it marks, named by what its items are (the
// first of the demo's map: the Allied aerodromes; not "kind 1"), each of
// the twelve in words of its own; under the leave button "Back"; its
// legend's captions, the flight route and the route point (the map shows
// no aircraft), each beside a sample of its symbol.
TEST_F(MapSheetTest, TheCampaignMapSaysWhatItsButtonsDoAndShow) {
    Career(0);
    auto* m = Open<CampaignMapSheet>(NewCampaignMapSheet);
    ASSERT_NE(m, nullptr);
    auto shows = [this](const std::string& words) {
        const std::vector<std::string> texts = printed.Strings();
        return std::find(texts.begin(), texts.end(), words) != texts.end();
    };
    printed.Clear();
    m->Redraw(kRedrawSheet, nullptr);
    RunFrames(2);
    for (const char* words : {"Markers: none", "Back", "Flight route", "Route point"}) EXPECT_TRUE(shows(words)) << words;
    EXPECT_FALSE(shows("Your aircraft"));
    printed.Clear();
    CampaignMapSheet::NextMarkerCategory(m, nullptr);
    RunFrames(2);
    ASSERT_EQ(m->markerCategory, 1);
    EXPECT_TRUE(shows("Markers: Allied aerodromes"));
    std::set<std::string> words;
    for (int category = 0; category < campmap::kCategories; ++category) {
        const std::string w = g_TextManager->GetString(MarkerCategoryText(category));
        EXPECT_EQ(w.find("kind"), std::string::npos) << w;
        EXPECT_EQ(w.find_first_of("0123456789"), std::string::npos) << w;
        words.insert(w);
    }
    EXPECT_EQ(words.size(), static_cast<size_t>(campmap::kCategories));
}

TEST_F(MapSheetTest, CampaignMapMarkersLabelsAndLeaving) {
    Career(0);
    GroundAltitude::groundStreaming = 1;  // as the mission set-up's preview leaves it
    auto* m = Open<CampaignMapSheet>(NewCampaignMapSheet);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GroundAltitude::groundStreaming, 0);  // the load read the ground at once
    EXPECT_EQ(MapProjection::scale, 5803);
    EXPECT_EQ(m->mapWidth, 52440);
    EXPECT_EQ(m->markerCategory, 0);
    for (uint16_t u : g_MarkerTable) EXPECT_EQ(u, 0);
    EXPECT_GE(m->routeCount, 2);
    CheckGolden("campmap_open");

    // Each press shows the next category with items in the view, then none.
    std::vector<int> shown;
    for (int press = 0; press < 12 && (press == 0 || m->markerCategory != 0); ++press) {
        CampaignMapSheet::NextMarkerCategory(m, nullptr);
        if (m->markerCategory == 0) break;
        shown.push_back(m->markerCategory);
        EXPECT_GT(m->markersFound, 0);
        for (int i = 0; i < m->markersFound; ++i) {
            const Item* item = BattleField::ItemByUID(g_MarkerTable[i]);
            ASSERT_NE(item, nullptr);
            MapPoint s = m->ScreenOfItem(item);
            EXPECT_EQ(m->markers[i]->x, s.x - 400);
            EXPECT_EQ(m->markers[i]->y, s.y - 400);
        }
        for (int i = m->markersFound; i < campmap::kMarkers; ++i) EXPECT_EQ(g_MarkerTable[i], 0);
        if (shown.size() == 1) {
            RunFrames(1);
            CheckGolden("campmap_markers");
        }
    }
    EXPECT_EQ(m->markerCategory, 0);
    EXPECT_GE(shown.size(), 3u) << "the demo marks items of three categories";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
    // An empty marker ignores presses.
    CampaignMapSheet::OpenMarker(m, m->markers[0]);
    EXPECT_EQ(g_call.calls, 0);
    CampaignMapSheet::NextMarkerCategory(m, nullptr);
    ASSERT_NE(g_MarkerTable[0], 0);
    CampaignMapSheet::OpenMarker(m, m->markers[0]);
    EXPECT_EQ(g_call.calls, 1);
    EXPECT_EQ(g_call.value, g_MarkerTable[0]);

    // Labels of places: centred under their places (clear of a marker's
    // box), pushed to 0 at the left and kept on the screen at the foot,
    // off-view ones at -1.
    for (MapElement* e : m->placeLabels) {
        if (e == nullptr) break;
        const Item* item = BattleField::ItemByUID(static_cast<uint32_t>(e->number));
        ASSERT_NE(item, nullptr);
        MapPoint s = m->ScreenOfItem(item);
        if (s.x > 0 && s.x < 25600 && s.y > 0 && s.y < 19200) {
            EXPECT_EQ(e->x, std::max(s.x - 3200, 0));
            EXPECT_EQ(e->y, std::min(s.y + campmap::kMarkerHalf + campmap::kNameGap, 19200 - campmap::kPlaceHeight));
        } else {
            EXPECT_EQ(e->x, -1);
        }
    }
    // The home point's element is inert.
    CampaignMapSheet::PressRoutePoint(m, m->routePoints[0]);
    EXPECT_EQ(g_call.calls, 1);

    // Leaving: back to the shell, the world gone, the route table kept.
    const RouteRecord kept = g_RouteTable[1];
    CampaignMapSheet::Leave(m, nullptr);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
    for (uint32_t u = 0; u < 4096; ++u) ASSERT_EQ(BattleField::ItemByUID(u), nullptr) << u;
    EXPECT_EQ(BattleField::TriggerList(), nullptr);
    EXPECT_EQ(g_ViewSelector.ownItem, nullptr);
    EXPECT_EQ(g_FlightModel.player, nullptr);
    EXPECT_EQ(PlayerAircraft(), nullptr);
    EXPECT_EQ(g_RouteTable[1].mapX, kept.mapX);
}

TEST_F(MapSheetTest, CampaignMapRoutePointsAtTheEdgeRefitAndOpen) {
    Career(0);
    auto* m = Open<CampaignMapSheet>(NewCampaignMapSheet);
    ASSERT_NE(m, nullptr);
    // An on-view point opens its frame with its index.
    int onView = -1;
    for (int i = 1; i < m->routeCount; ++i)
        if (g_RouteTable[i].flags == 0) onView = i;
    ASSERT_GT(onView, 0);
    CampaignMapSheet::PressRoutePoint(m, m->routePoints[onView]);
    EXPECT_EQ(g_call.calls, 1);
    EXPECT_EQ(g_call.value, onView);
    // Pushed off the view: the point goes to the edge toward its on-view
    // neighbour, and a press refits the view on it.
    m->viewLeft += 24000;
    m->PlaceRouteLabels();
    int off = -1;
    for (int i = 1; i < m->routeCount; ++i)
        if (g_RouteTable[i].flags != 0) off = i;
    ASSERT_GT(off, 0);
    if ((g_RouteTable[off].flags & routeflag::kHidden) != 0) {
        EXPECT_EQ(m->routePoints[off]->x, 20);
        EXPECT_EQ(m->routePoints[off]->y, 20);
    } else {
        EXPECT_TRUE(m->routePoints[off]->x == 0 || m->routePoints[off]->x == 25160 || m->routePoints[off]->y == 0 ||
                    m->routePoints[off]->y == 18600);
    }
    const int calls = g_call.calls;
    CampaignMapSheet::PressRoutePoint(m, m->routePoints[off]);
    EXPECT_EQ(g_call.calls, calls);
    EXPECT_EQ(m->fitPivot, off);
    MapPoint s = m->ScreenOf(g_RouteTable[off]);
    EXPECT_TRUE(s.x >= 0 && s.x <= 25600 && s.y >= 0 && s.y <= 19200);
}

// With the program's own frames: a marker press and a route point press
// open their information boxes over the map, and a click closes them.
TEST_F(MapSheetTest, CampaignMapPressesOpenTheInformationFrames) {
    g_NewMapMarkerFrame = NewMapMarkerFrame;
    g_NewRoutePointFrame = NewRoutePointFrame;
    Career(0);
    auto* m = Open<CampaignMapSheet>(NewCampaignMapSheet);
    ASSERT_NE(m, nullptr);
    CampaignMapSheet::NextMarkerCategory(m, nullptr);
    ASSERT_NE(g_MarkerTable[0], 0);
    CampaignMapSheet::OpenMarker(m, m->markers[0]);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<MapMarkerFrame*>(m->firstChild), nullptr);
    MapInfoFrame::Dismiss(m->firstChild, nullptr);
    RunFrames(2);
    EXPECT_EQ(m->firstChild, nullptr);
    int onView = -1;
    for (int i = 1; i < m->routeCount; ++i)
        if (g_RouteTable[i].flags == 0) onView = i;
    ASSERT_GT(onView, 0);
    CampaignMapSheet::PressRoutePoint(m, m->routePoints[onView]);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<RoutePointFrame*>(m->firstChild), nullptr);
    CheckGolden("campmap_routebox");
}

TEST_F(MapSheetTest, CampaignMapOfModeOne) {
    Career(1);
    auto* m = Open<CampaignMapSheet>(NewCampaignMapSheet);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mapWidth, 53720);
    EXPECT_EQ(m->mapHeight, 51160);
    EXPECT_EQ(MapProjection::originX, 367002);
    CheckGolden("campmap_mode1");
}

// --- The local map ----------------------------------------------------------------------

TEST_F(MapSheetTest, LocalProjectionHoldsFarItems) {
    // 64-bit intermediates: an item far east or south stays far off.
    MapPoint far = LocalScreenOf(2000000000, -2000000000);
    EXPECT_GT(far.x, 25600);
    EXPECT_GT(far.y, 19200);
    MapPoint corner = LocalScreenOf(24346600, 27840000);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    int32_t x, z;
    LocalWorldOf(24280, 18080, &x, &z);
    EXPECT_EQ(x, (24280 * 11884 / 25600 + 243466) * 100);
    EXPECT_EQ(z, (278400 - 18080 * 8955 / 19200) * 100);
    // A saved event index outside -1..11 reads as none.
    uint8_t bytes[26] = {};
    LocalRoutePoint p(bytes);
    for (int16_t v : {-2, 12, 300, 11, -1, 0}) {
        p.SetEventIndex(v);
        EXPECT_EQ(p.EventIndex(), v >= -1 && v <= 11 ? v : -1) << v;
    }
}

class LocalMapTest : public MapSheetTest {
protected:
    // The mode-3 career with two active events on the demo area's targets.
    static void Mode3Career() {
        Career(3);
        g_Career.live.Event(0).Set(3776, 31283, 2);
        g_Career.live.Event(1).Set(700, 31288, 1);
    }
    LocalMapSheet* OpenLocal() {
        Mode3Career();
        g_EvaluateMissionEvents = [] { ++evaluations; };
        evaluations = 0;
        return Open<LocalMapSheet>(NewLocalMapSheet);
    }
    static inline int evaluations = 0;
};

TEST_F(LocalMapTest, IconsStartPointMarkersAndRoutePoints) {
    auto* m = OpenLocal();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(g_Career.live.BattlefieldFile(), 0);  // while the map's world exists
    // 2994 sets the start point; 2995 never shows.
    const Item* start = BattleField::ItemByUID(localmap::kStartPoint);
    ASSERT_NE(start, nullptr);
    MapPoint s = LocalScreenOf(start->x, start->z);
    EXPECT_TRUE(m->hasStart);
    EXPECT_EQ(m->startX, s.x);
    EXPECT_EQ(m->startY, s.y);
    ASSERT_NE(BattleField::ItemByUID(localmap::kNeverShown), nullptr);
    EXPECT_EQ(Numbered(m, LocalMapSheet::OpenIcon, localmap::kNeverShown), nullptr);
    // Every shown icon lies wholly inside the screen.
    int icons = 0;
    for (UiElement* e = m->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == LocalMapSheet::OpenIcon) {
            ++icons;
            EXPECT_GE(e->x, 0);
            EXPECT_LE(e->x + 800, 25600);
        }
    EXPECT_GE(icons, 6);
    // Both active events have markers (their targets also have icons when in a range).
    for (int k = 0; k < 2; ++k) EXPECT_NE(Numbered(m, LocalMapSheet::OpenIcon, g_Career.live.Event(k).Uid()), nullptr);
    // The default route points are free points centred on their place.
    for (int i = 0; i < 2; ++i) {
        LocalRoutePoint p = LocalRoutePointOf(g_Career.live, i);
        EXPECT_EQ(p.Uid(), 0);
        MapPoint at = LocalScreenOf(p.X(), p.Z());
        EXPECT_EQ(p.ScreenX(), at.x);
        EXPECT_EQ(m->routePoints[i]->x, at.x - 200);
        EXPECT_EQ(m->routePoints[i]->y, at.y - 280);
    }
    RunFrames(1);
    CheckGolden("localmap_open");
}

TEST_F(LocalMapTest, DropsAsATable) {
    auto* m = OpenLocal();
    ASSERT_NE(m, nullptr);
    MapElement* point = m->routePoints[0];
    MapElement* target = Numbered(m, LocalMapSheet::OpenIcon, 3776);
    MapElement* other = nullptr;
    for (UiElement* e = m->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == LocalMapSheet::OpenIcon && BattleField::UIDbandOf(static_cast<MapElement*>(e)->number) == 3264)
            other = static_cast<MapElement*>(e);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(other, nullptr);
    m->FocusElement(point);

    // A click without a move: the icon frame, the record unchanged.
    uint8_t before[26];
    std::memcpy(before, g_Career.live.Data() + career::kPlacements, 26);
    PointerTo(point->x + 10, point->y + 10);
    LocalMapSheet::PickUpRoutePoint(m, point);
    EXPECT_EQ(m->captured, point);
    CommandReleaseCapture(m, 0);
    EXPECT_EQ(g_call.calls, 1);
    EXPECT_EQ(g_call.value, 0);
    EXPECT_EQ(std::memcmp(before, g_Career.live.Data() + career::kPlacements, 26), 0);
    EXPECT_EQ(point->Press, LocalMapSheet::PickUpRoutePoint);

    // Dragged over an icon: the pointer glyph 27 and the icon highlighted.
    LocalMapSheet::PickUpRoutePoint(m, point);
    PointerTo(target->x + 100, target->y + 100);
    CommandCapturedPress(m, 0);
    EXPECT_EQ(screen->mouseCharacter, localmap::kDragGlyph);
    EXPECT_EQ(m->current, target);
    RunFrames(1);
    CheckGolden("localmap_drag");
    CommandReleaseCapture(m, 0);
    EXPECT_EQ(screen->mouseCharacter, localmap::kPointerGlyph);
    LocalRoutePoint p = LocalRoutePointOf(g_Career.live, 0);
    EXPECT_EQ(p.Uid(), 3776);
    EXPECT_EQ(p.EventIndex(), 0);
    EXPECT_EQ(p.Altitude(), 100000);
    EXPECT_EQ(p.ScreenX(), target->x + 400);
    EXPECT_EQ(point->x, target->x + 400);
    EXPECT_EQ(point->y, target->y - 400);
    EXPECT_EQ(m->current, point);
    RunFrames(1);
    CheckGolden("localmap_drop");

    // Another band: no event.
    LocalMapSheet::PickUpRoutePoint(m, point);
    PointerTo(other->x + 100, other->y + 100);
    CommandReleaseCapture(m, 0);
    EXPECT_EQ(p.Uid(), other->number);
    EXPECT_EQ(p.EventIndex(), -1);

    // Empty map: clamped, the world by the inverse.
    struct Free {
        int32_t px, py, x, y;
    };
    for (const Free& f : {Free{100, 100, 800, 1120}, Free{25590, 19190, 24280, 18080}}) {
        LocalMapSheet::PickUpRoutePoint(m, point);
        PointerTo(f.px, f.py);
        ASSERT_EQ(nullptr, [&]() -> UiElement* {
            for (UiElement* e = m->focusList; e != nullptr; e = e->secondLink)
                if (f.px >= e->x && f.px < e->x + e->w && f.py >= e->y && f.py < e->y + e->h) return e;
            return nullptr;
        }()) << "a free place";
        CommandReleaseCapture(m, 0);
        EXPECT_EQ(p.Uid(), 0);
        EXPECT_EQ(p.ScreenX(), f.x);
        EXPECT_EQ(p.ScreenY(), f.y);
        int32_t x, z;
        LocalWorldOf(f.x, f.y, &x, &z);
        EXPECT_EQ(p.X(), x);
        EXPECT_EQ(p.Z(), z);
        EXPECT_EQ(p.Altitude(), 100000);
        EXPECT_EQ(point->x, f.x - 200);
        EXPECT_EQ(point->y, f.y - 280);
    }
}

// By the keys alone, with the demo's key table: Enter picks the focused
// point up, the arrows move it a step at a time, Enter puts it down where
// its middle stands (free, or on the item under it); Esc leaves the map
// again afterwards.
TEST_F(LocalMapTest, TheKeysPickUpMoveAndPutDownARoutePoint) {
    constexpr uint8_t kEnterKey = 0x1C, kRightKey = 0x4D, kLeftKey = 0x4B, kUpKey = 0x48, kDownKey = 0x50;
    UseDemoKeys();
    auto* m = OpenLocal();
    ASSERT_NE(m, nullptr);
    MapElement* point = m->routePoints[0];
    MapElement* target = Numbered(m, LocalMapSheet::OpenIcon, 3776);
    ASSERT_NE(target, nullptr);
    m->FocusElement(point);
    PointerToFocus = true;   // as the keys leave it
    RunFrames(1);
    ASSERT_EQ(m->current, point);
    LocalRoutePoint p = LocalRoutePointOf(g_Career.live, 0);
    const int32_t x0 = p.ScreenX(), y0 = p.ScreenY();
    auto key = [this](uint8_t code) {
        Key(code);
        RunFrames(1);
    };

    // A free place: three steps right, two down.
    key(kEnterKey);
    EXPECT_EQ(m->captured, point);
    for (uint8_t k : {kRightKey, kRightKey, kRightKey, kDownKey, kDownKey}) key(k);
    EXPECT_EQ(m->current, point) << "the arrows move the point, not the focus";
    const int32_t step = localmap::kKeyStep;
    EXPECT_EQ(point->x, x0 + 3 * step - 200);
    EXPECT_EQ(point->y, y0 + 2 * step - 280);
    key(kEnterKey);
    EXPECT_EQ(m->captured, nullptr);
    EXPECT_EQ(g_call.calls, 0) << "no box opens";
    EXPECT_EQ(p.Uid(), 0);
    EXPECT_EQ(p.ScreenX(), x0 + 3 * step);
    EXPECT_EQ(p.ScreenY(), y0 + 2 * step);
    int32_t x, z;
    LocalWorldOf(x0 + 3 * step, y0 + 2 * step, &x, &z);
    EXPECT_EQ(p.X(), x);
    EXPECT_EQ(p.Z(), z);
    EXPECT_EQ(m->current, point);

    // Onto the target: the arrows toward its middle, Enter on it.
    key(kEnterKey);
    const int32_t tx = target->x + 400, ty = target->y + 400;
    for (int n = 0; n < 400; ++n) {
        const int32_t px = p.ScreenX(), py = p.ScreenY();
        if (px >= target->x && px < target->x + target->w && py >= target->y && py < target->y + target->h) break;
        key(std::abs(px - tx) >= std::abs(py - ty) ? (px < tx ? kRightKey : kLeftKey) : (py < ty ? kDownKey : kUpKey));
    }
    key(kEnterKey);
    EXPECT_EQ(p.Uid(), 3776);
    EXPECT_EQ(p.EventIndex(), 0);
    EXPECT_EQ(p.ScreenX(), target->x + 400);
    EXPECT_EQ(point->y, target->y - 400);
    EXPECT_EQ(g_call.calls, 0);

    // Put down, the keys are the map's again: Down moves the focus on.
    key(kDownKey);
    EXPECT_NE(m->current, point);
}

TEST_F(LocalMapTest, ReplacingPointsOnTheNextVisit) {
    Mode3Career();
    g_EvaluateMissionEvents = nullptr;
    // Point 0 on the first event's target, point 1 on an event that is over,
    // an index from a hostile saved game on neither.
    LocalRoutePoint a = LocalRoutePointOf(g_Career.live, 0), b = LocalRoutePointOf(g_Career.live, 1);
    a.SetUid(3776);
    a.SetEventIndex(0);
    a.SetWorld(1, 2, 3);
    b.SetUid(640);
    b.SetEventIndex(2);  // event 2 is empty: over
    auto* m = Open<LocalMapSheet>(NewLocalMapSheet);
    ASSERT_NE(m, nullptr);
    const Item* t = BattleField::ItemByUID(3776);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(a.X(), t->x);
    EXPECT_EQ(a.Z(), t->z);
    EXPECT_EQ(a.Altitude(), 100000);
    MapPoint s = LocalScreenOf(t->x, t->z);
    EXPECT_EQ(m->routePoints[0]->x, s.x);
    EXPECT_EQ(m->routePoints[0]->y, s.y - 800);
    EXPECT_EQ(b.Uid(), 0);
}

TEST_F(LocalMapTest, IconRulesLeaveAndDestructor) {
    auto* m = OpenLocal();
    ASSERT_NE(m, nullptr);
    // A damaged target of icon 10 shows 7; destroyed, nothing but 33 lit.
    MapElement* depot = nullptr;
    for (UiElement* e = m->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == LocalMapSheet::OpenIcon && BattleField::UIDbandOf(static_cast<MapElement*>(e)->number) == 2688)
            depot = static_cast<MapElement*>(e);
    ASSERT_NE(depot, nullptr);
    const auto uid = static_cast<uint16_t>(depot->number);
    BattleField::SetUIDStatus(uid, static_cast<uint16_t>(BattleField::UIDStatus(uid) | 0x0100));
    g_Career.live.SetDestroyedTarget(0, uid);
    EXPECT_EQ(LocalIconOf(uid, false), 0);
    EXPECT_EQ(LocalIconOf(uid, true), 7);
    g_Career.live.SetDestroyedTarget(0, 0);
    EXPECT_EQ(LocalIconOf(uid, false), 7);
    BattleField::SetUIDStatus(uid, static_cast<uint16_t>(BattleField::UIDStatus(uid) & ~0x1F00));
    EXPECT_EQ(LocalIconOf(uid, false), 10);
    // Opening an icon passes its UID.
    LocalMapSheet::OpenIcon(m, depot);
    EXPECT_EQ(g_call.value, uid);

    const uint16_t battlefield = MissionBattlefield(*g_Career.live.CurrentMission(), 3, g_Career.live);
    LocalMapSheet::Leave(m, nullptr);
    EXPECT_EQ(g_Career.localMapVisited, 1);
    RunFrames(2);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(g_Career.live.BattlefieldFile(), battlefield);
    EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
    for (uint32_t u = 0; u < 4096; ++u) ASSERT_EQ(BattleField::ItemByUID(u), nullptr) << u;
    EXPECT_EQ(g_ViewSelector.ownItem, nullptr);
    EXPECT_EQ(PlayerAircraft(), nullptr);
}

TEST_F(LocalMapTest, TheEvaluationKeepsEventsOnItemsThatDoNotMove) {
    Mode3Career();
    g_EvaluateMissionEvents = savedEvaluation_;
    g_Career.live.Event(2).Set(0x7FF, 31288, 3);  // names no item
    auto* m = Open<LocalMapSheet>(NewLocalMapSheet);
    ASSERT_NE(m, nullptr);
    LocalMapSheet::Leave(m, nullptr);
    RunFrames(2);
    struct Slot {
        uint16_t uid, kind, count;
    };
    const Slot kept[] = {{3776, 31283, 2}, {700, 31288, 1}, {0x7FF, 31288, 3}};
    for (int k = 0; k < 3; ++k) {
        MissionEvent e = g_Career.live.Event(k);
        EXPECT_EQ(e.Uid(), kept[k].uid);
        EXPECT_EQ(e.Kind(), kept[k].kind);
        EXPECT_EQ(e.Parameter(), kept[k].count);
    }
    for (int d = 0; d < 16; ++d) EXPECT_EQ(g_Career.live.DestroyedTarget(d), 0);
}

TEST_F(LocalMapTest, TheShellsStateTwentyOpensTheMapOfTheMode) {
    EXPECT_EQ(g_LocalMapSheet, NewLocalMapSheet);
    EXPECT_EQ(g_ShellRows[static_cast<int>(ShellState::CampaignMap)].root, NewCampaignMapSheet);
}

}  // namespace

namespace mapsheet_test {

// Where the demo world lies: every item of the demo campaign's missions on
// the campaign map, the area's targets and the local start point on the
// local map.
TEST_F(MapSheetTest, TheDemoWorldLiesWhereTheMapsLook) {
    Career(0);
    for (uint16_t mission : {0x7901, 0x7902, 0x7903, 0x7904}) {
        SCOPED_TRACE(mission);
        g_Career.live.SetU16(career::kBattlefieldFile, mission);
        SectorGrid grid;
        g_BattleField.LoadMissionBattlefields(&grid);
        int items = 0;
        for (uint32_t u = 0; u < 4095; ++u) {
            const Item* item = BattleField::ItemByUID(u);
            if (item == nullptr) continue;
            ++items;
            int32_t wx = item->x, wy, wz = item->z;
            uint16_t relative;
            if (item->TypeCode() == item_type::kWaypoint)  // placed relative to an item
                RoutePointPosition(static_cast<const Waypoint*>(item), &wx, &wy, &wz, &relative);
            const int32_t x = MapProjection::ToMap(wx, kMapModeOther.originX, kMapModeOther.scale);
            const int32_t z = MapProjection::ToMap(wz, kMapModeOther.originZ, kMapModeOther.scale);
            EXPECT_TRUE(x > 0 && x < kMapModeOther.width && z > 0 && z < kMapModeOther.height) << u;
        }
        EXPECT_GT(items, 20);
        FreeMapWorld(&grid);
        g_BattleField.Reset();
    }
    SectorGrid grid;
    g_BattleField.LoadBattlefield(&grid, g_Career.live.AreaFile());
    int targets = 0;
    for (uint32_t u = 0; u < 4095; ++u) {
        const Item* item = BattleField::ItemByUID(u);
        const uint16_t band = BattleField::UIDbandOf(u);
        if (item == nullptr || (band != 640 && band != 3776 && band != 2688 && u != localmap::kStartPoint)) continue;
        ++targets;
        MapPoint s = LocalScreenOf(item->x, item->z);
        EXPECT_TRUE(s.x > 400 && s.x < 25200 && s.y > 400 && s.y < 18800) << u;
    }
    EXPECT_GE(targets, 4);
    FreeMapWorld(&grid);
    g_BattleField.Reset();
}

}  // namespace
