// The map information frames on a small battlefield of their own: the
// area list, the altitudes, the marker box's pictures, titles, damage
// states and mission events, a marker whose UID names no item, the icon
// box of a free route object, the route point box, the click that closes
// any of them, and a golden image of a marker box.
#include "screens/maps/mapinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "3d/items.h"
#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "screens/maps/campmap.h"
#include "support/golden.h"
#include "support/shell.h"

namespace mapinfo_test {

constexpr VirtualPoint kBox = {2000, 3000};

class MapInfoTest : public testshell::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_BattleField.Reset();
        g_Settings.firstUnitDivisor = 3048;
        for (RouteRecord& r : g_RouteTable) r = RouteRecord{};
        savedProjection[0] = MapProjection::originX;
        savedProjection[1] = MapProjection::originZ;
        savedProjection[2] = MapProjection::scale;
        Start(testshell::TestRoot);
    }
    void TearDown() override {
        ClearTree();
        g_BattleField.Reset();
        items.clear();
        for (RouteRecord& r : g_RouteTable) r = RouteRecord{};
        MapProjection::originX = savedProjection[0];
        MapProjection::originZ = savedProjection[1];
        MapProjection::scale = savedProjection[2];
        ShellTest::TearDown();
    }
    // An item of the fixture at (x, z) metres with a damage state.
    void AddItem(uint16_t uid, int32_t xMetres, int32_t zMetres, uint8_t damage) {
        auto item = std::make_unique<Item>();
        item->SetUid(uid);
        item->x = xMetres * 100 + 50;
        item->z = zMetres * 100 + 50;
        item->SetRepairCount(damage);
        g_BattleField.RegisterItem(item.get());
        items.push_back(std::move(item));
    }
    Sheet* Open(Sheet* frame) {
        TopSheet->ChildSheet(frame);
        RunFrames(1);
        return frame;
    }
    // What was printed at a point relative to the box's corner.
    std::vector<std::string> At(int32_t dx, int32_t dy) const {
        std::vector<std::string> out;
        for (const PrintedText& t : printed.texts)
            if (t.position.x == kBox.x + dx && t.position.y == kBox.y + dy) out.push_back(t.text);
        return out;
    }
    // The area line: what was printed on the row from the value column
    // on, left to right.
    std::vector<std::string> AreaLine(int32_t dy) const {
        std::vector<const PrintedText*> row;
        for (const PrintedText& t : printed.texts)
            if (t.position.y == kBox.y + dy && t.position.x >= kBox.x + mapinfo::kValueX) row.push_back(&t);
        std::sort(row.begin(), row.end(),
                  [](const PrintedText* a, const PrintedText* b) { return a->position.x < b->position.x; });
        std::vector<std::string> out;
        for (const PrintedText* t : row) out.push_back(t->text);
        return out;
    }
    std::string Text(uint16_t ref) const { return g_TextManager->GetString(ref); }
    std::string List(uint16_t list, int n) const { return Text(g_TextManager->ListRef(list, n)); }
    std::string Snip(uint16_t snippet, int value) const {
        TextManager& t = *g_TextManager;
        return t.GetString(t.Snip1(snippet, t.NumberText(value, 1, 0)));
    }
    using Lines = std::vector<std::string>;

    std::vector<std::unique_ptr<Item>> items;
    int32_t savedProjection[3] = {};
};

TEST(MapInfoValues, AreasAltitudesAndPictures) {
    int areas[kMapAreas];
    EXPECT_EQ(MapAreasOf(225000, 265000, areas), 2);
    EXPECT_EQ(areas[0], 3);
    EXPECT_EQ(areas[1], 5);
    EXPECT_EQ(MapAreasOf(0, 0, areas), 0);
    EXPECT_EQ(MapAreasOf(179569, 280000, areas), 0);   // on an edge is outside
    EXPECT_EQ(MapAreasOf(179570, 280000, areas), 1);

    SettingsRecord saved = g_Settings;
    struct Case {
        int16_t unit;
        int32_t centimetres, shown, rounded;
    };
    const Case cases[] = {
        {3048, 100000, 3280, 3300}, {3048, -100000, -3280, 0}, {100, 3250, 3250, 3300},
        {100, 3300, 3300, 3400},    {10000, 0, 0, 100},         {0, 100000, 0, 100},
    };
    for (const Case& c : cases) {
        g_Settings.firstUnitDivisor = c.unit;
        EXPECT_EQ(ShownAltitude(c.centimetres), c.shown) << c.centimetres;
        EXPECT_EQ(RoundedRouteAltitude(c.centimetres), c.rounded) << c.centimetres;
    }
    g_Settings = saved;

    EXPECT_EQ(MarkerPicture(2944), 25991);
    EXPECT_EQ(MarkerPicture(640), 25995);
    EXPECT_EQ(MarkerPicture(3456), 25990);
    EXPECT_EQ(MarkerPicture(768), -1);
}

TEST_F(MapInfoTest, MarkerBoxes) {
    AddItem(0xB80, 225000, 265000, 0);     // band 2944, named, in areas 3 and 5
    AddItem(0x280, 240000, 300500, 7);     // band 640, wrecked, in area 2
    AddItem(0xBC0, 100, 100, 3);           // band 3008, in no area
    AddItem(0xB81, 100, 100, 0);           // band 2944, no name of its own
    AddItem(0xCC1, 100, 100, 0);           // band 3264, no name of its own
    g_Career.live.Event(2).Set(0x280, 31287, 42);
    g_Career.live.Event(3).Set(0x280, 1, 9);   // not the first that matches
    g_GameMode = 3;

    struct Case {
        uint16_t uid;
        std::string title;
        Lines damage;
        Lines areas;
        Lines row2800, row3440;
    };
    const Case cases[] = {
        {0xB80, "the gun line near Vaux", {List(7426, 0)}, {"SW,", "middle"}, {}, {}},
        {0x280, Text(866), {List(7426, 2)}, {"NE"}, {"42"}, {Text(867)}},
        {0xBC0, "the trench head at Marcy", {List(7426, 1)}, {}, {}, {"4"}},  // below its wide label
        // A legend entry whose UID names no item: labels only.
        {0x2C0, Text(866), {}, {}, {}, {}},
        {0xE00, Text(1052), {}, {}, {}, {}},
        // An item without a name is called by what it is (not "Unnamed place").
        {0xB81, "Allied aerodrome", {List(7426, 0)}, {}, {}, {}},
        {0xCC1, "Battery", {List(7426, 0)}, {}, {}, {}},
    };
    g_Career.live.SetI32(career::kEventCounter, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        printed.Clear();
        Sheet* f = Open(NewMapMarkerFrame(kBox, g_ScreenRecord, c.uid));
        EXPECT_EQ(At(0, 400), Lines{c.title});
        EXPECT_EQ(At(640, 1520), Lines{Text(1076)});
        EXPECT_EQ(At(4000, 1520), c.damage);
        EXPECT_EQ(At(640, 2160), Lines{Text(1071)});
        EXPECT_EQ(AreaLine(2160), c.areas);
        EXPECT_EQ(At(4000, 2800), c.row2800);
        EXPECT_EQ(At(4000, 3440), c.row3440);
        if (c.uid == 0xB80) {
            testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "marker_box", BRV_SOURCE_DIR "/tests/screens/golden",
                                   "mplayer.txt");
        }
        if (c.uid == 0xBC0) {
            EXPECT_EQ(At(640, 2800), Lines{Text(868)});
        }
        f->Close(7);
        RunFrames(1);
    }
}

// No map shows the areas' numbers: the line names the parts of the
// campaign map that hold the place, as the map shows them (north at the
// top). Near each corner of the two maps' pictures (the first from
// 179569, 238551 over 107 x 82 km, the second from 367002, 103547 over
// 110 x 105 km) the corner's part is named; the demo's places near the
// first map's middle lie in its middle part and the corners beside.
TEST_F(MapInfoTest, TheAreaLineNamesThePartsOfTheMap) {
    struct Case {
        const char* where;
        int32_t x, z;
        Lines names;
    };
    const Case cases[] = {
        {"the first map's north-west corner", 181000, 309000, {"NW"}},
        {"its north-east corner", 285000, 319000, {"NE"}},
        {"its south-west corner", 181000, 240000, {"SW"}},
        {"its south-east corner", 285000, 240000, {"SE"}},
        {"Herzfeld", 253000, 284500, {"NE,", "middle"}},
        {"Bellecourt", 231000, 262500, {"SW,", "SE,", "middle"}},
        {"Valmoraine", 238200, 271000, {"SE,", "middle"}},
        {"the second map's north-west corner", 369000, 207000, {"NW"}},
        {"its north-east corner", 475000, 207000, {"NE"}},
        {"its west side", 380000, 150000, {"W"}},
        {"its east side", 474000, 150000, {"E"}},
        {"its south-east corner", 470000, 106000, {"SE"}},
        {"off both maps", 100, 100, {}},
    };
    uint16_t uid = 0xB80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        AddItem(uid, c.x, c.z, 0);
        printed.Clear();
        Sheet* f = Open(NewMapMarkerFrame(kBox, g_ScreenRecord, uid));
        EXPECT_EQ(At(640, 2160), Lines{"Map parts"});
        EXPECT_EQ(AreaLine(2160), c.names);
        f->Close(7);
        RunFrames(1);
        ++uid;
    }
}

TEST_F(MapInfoTest, IconAndRoutePointBoxes) {
    CareerRecord& career = g_Career.live;
    const int at = career::kPlacements;
    career.SetU16(at, 0);                       // object 0: free
    career.SetI32(at + 6, 100000);
    career.SetU16(at + 26, 0xB80);              // object 1: on an item
    career.SetI32(at + 26 + 6, 200000);
    AddItem(0xB80, 225000, 265000, 0);

    printed.Clear();
    Sheet* f = Open(NewMapIconFrame(kBox, g_ScreenRecord, 0));
    EXPECT_EQ(At(0, 400), Lines{Snip(1809, 1)});
    EXPECT_EQ(At(640, 1520), Lines{Text(859)});
    EXPECT_EQ(At(4000, 1520), Lines{Text(860)});
    EXPECT_EQ(At(640, 2160), Lines{Text(861)});
    EXPECT_EQ(At(4000, 2160), Lines{Text(862)});
    EXPECT_EQ(At(640, 2800), Lines{Text(1074)});
    EXPECT_EQ(At(4000, 2800), Lines{Snip(1832, 3280)});
    f->Close(7);
    RunFrames(1);

    printed.Clear();
    f = Open(NewMapIconFrame(kBox, g_ScreenRecord, 1));
    EXPECT_EQ(At(0, 400), Lines{Snip(1809, 2)});
    EXPECT_EQ(At(640, 2160), Lines{"the gun line near Vaux"});
    EXPECT_EQ(At(4000, 3200), Lines{Text(863)});
    EXPECT_EQ(At(4000, 3840), Lines{Snip(1832, 6561)});
    f->Close(7);
    RunFrames(1);

    // A route point in areas 3 and 5, at 100000 cm, of kind 16.
    MapProjection::originX = 225000;
    MapProjection::originZ = 265000;
    MapProjection::scale = campmap::kScaleMetres;
    g_RouteTable[4] = RouteRecord{0x100, 0, 100000, 0, 16, 0, 0, 0};
    g_RouteTable[5] = RouteRecord{0x600, 0, -5, 0, 1, 0, 0, 0};
    g_RouteTable[6] = RouteRecord{0x100, 0, 100000, 0, 25, 0, 0, 0};  // the landing at home
    g_RouteTable[7] = RouteRecord{0x100, 0, 100000, 0, 40, 0, 0, 0};  // an action that means nothing
    // The points after a mission's goal, which lead home: what they are
    // for, not the report their arrival gives.
    g_RouteTable[1] = RouteRecord{0x100, 0, 100000, 0, 18, 0, 0, 0};  // the patrol's end
    g_RouteTable[2] = RouteRecord{0x100, 0, 100000, 0, 2, 0, 0, 0};   // the escort lost
    g_RouteTable[3] = RouteRecord{0x100, 0, 100000, 0, 4, 0, 0, 0};   // the escort over our lines
    g_RouteTable[8] = RouteRecord{0x100, 0, 100000, 0, 19, 0, 0, 0};  // the targets hit
    struct Case {
        uint16_t index;
        std::string title, altitude, kind;
        Lines areas;
    };
    const Case cases[] = {
        {4, Snip(1821, 4), Snip(1832, 3300), List(8449, 1), {"SW,", "middle"}},
        {5, "Valmoraine", Snip(1832, 0), List(10496, 1), {"SW,", "middle"}},
        {6, Snip(1821, 6), Snip(1832, 3300), List(8449, 10), {"SW,", "middle"}},
        {7, Snip(1821, 7), Snip(1832, 3300), "", {"SW,", "middle"}},
        {1, Snip(1821, 1), Snip(1832, 3300), "Home once the work is done", {"SW,", "middle"}},
        {2, Snip(1821, 2), Snip(1832, 3300), "Home if the escort is lost", {"SW,", "middle"}},
        {3, Snip(1821, 3), Snip(1832, 3300), "Home once the work is done", {"SW,", "middle"}},
        {8, Snip(1821, 8), Snip(1832, 3300), "Home once the work is done", {"SW,", "middle"}},
    };
    // The height in the unit the flight's panel gives it ("ft").
    EXPECT_EQ(Snip(1832, 3300), "3300" + Text(897));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        printed.Clear();
        f = Open(NewRoutePointFrame(kBox, g_ScreenRecord, c.index));
        EXPECT_EQ(At(0, 400), Lines{c.title});
        EXPECT_EQ(At(4000, 1520), Lines{std::to_string(c.index)});
        EXPECT_EQ(AreaLine(2160), c.areas);
        EXPECT_EQ(At(4000, 2800), Lines{c.altitude});
        EXPECT_EQ(At(640, 3440), Lines{Text(1072)});
        EXPECT_EQ(At(640, 4080), c.kind.empty() ? Lines{} : Lines{c.kind});
        f->Close(7);
        RunFrames(1);
    }
    // Every action with a meaning, up to the landing (25) and the free
    // codes after it, has a name in the high kinds' list.
    for (int kind = mapinfo::kFirstHighKind; kind < mapinfo::kFirstHighKind + mapinfo::kHighKindEntries; ++kind)
        EXPECT_FALSE(List(mapinfo::kHighKindNames, kind - mapinfo::kFirstHighKind).empty()) << "kind " << kind;
}

TEST_F(MapInfoTest, AnyClickClosesTheFrame) {
    // The catcher covers the screen and is the frame's only focusable
    // element, with the focus: a click anywhere, on the box or off it,
    // presses it; Enter and Esc close the frame too, as the route point
    // box says.
    for (auto factory : {NewMapMarkerFrame, NewMapIconFrame, NewRoutePointFrame})
        for (uint8_t key : {testfront::kEnter, uint8_t{0x01}}) {
            printed.Clear();
            Open(factory(kBox, g_ScreenRecord, 0));
            EXPECT_EQ(At(640, 7040), Lines{Text(mapinfo::kCloseHint)});
            Key(key);
            RunFrames(2);
            EXPECT_EQ(TopSheet->firstChild, nullptr) << "key " << int{key};
        }
    for (auto factory : {NewMapMarkerFrame, NewMapIconFrame, NewRoutePointFrame}) {
        Sheet* f = Open(factory(kBox, g_ScreenRecord, 0));
        ASSERT_EQ(FocusSheet, f);
        UiElement* catcher = f->current;
        ASSERT_NE(catcher, nullptr);
        EXPECT_EQ(f->focusList, catcher);
        EXPECT_EQ(catcher->secondLink, nullptr);
        EXPECT_EQ(catcher->x, 0);
        EXPECT_EQ(catcher->y, 0);
        EXPECT_EQ(catcher->w, 25600);
        EXPECT_EQ(catcher->h, 19200);
        catcher->Press(f, catcher);
        RunFrames(1);
        EXPECT_EQ(TopSheet->firstChild, nullptr);
        EXPECT_EQ(FocusSheet, TopSheet);
    }
}

}  // namespace
