// The in-flight map over the demo's first mission, loaded by the
// battlefield loader, with a stand-in for the flight sheet and the player's
// aircraft on the mission's route: the plain look runs nothing, the
// accelerated map runs world ticks and closes when acceleration stops, a
// battlefield file is pending or the marker reaches the edge; the local
// map of game mode 3; label hiding, the erasers of each display page, the
// clock and golden images.
#include "screens/maps/fltmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "3d/items.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "bfields/career.h"
#include "bfields/persons.h"
#include "bfields/globals.h"
#include "general/frametim.h"
#include "screens/maps/mapmodes.h"
#include "support/front.h"
#include "support/golden.h"

namespace fltmap_test {

// The map's golden images have a folder of their own.
const std::string kGolden = BRV_SOURCE_DIR "/tests/screens/golden";
void CheckGolden(const std::string& name) {
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), name, kGolden, "fltmap.txt");
}

constexpr uint16_t kAreaFile = 28351;
constexpr uint16_t kMission = 0x7901;
constexpr uint16_t kFirstPoint = 0x100;
constexpr uint16_t kHomePoint = 0x51;
constexpr int32_t kAirfieldX = 23350000;  // the home airfield, centimetres
constexpr int32_t kAirfieldZ = 26600000;

// The world tick's steps as the map sees them: the aircraft flies a fixed
// step a tick; a case may stop acceleration or make a battlefield file
// pending at a given tick.
class FlightSteps : public WorldTickSteps {
public:
    void FlightModelTick() override {
        ++ticks;
        if (aircraft != nullptr) {
            aircraft->x += stepX;
            aircraft->z += stepZ;
        }
        if (ticks == stopAt) {
            g_FrameTimer.SetAccelerate(0);
            for (const Said& w : saidAtStop) g_BattleField.PostMessage(w.messageClass, w.text, nullptr);
        }
        if (ticks == pendingAt) g_BattleField.pendingFile = 0x7905;
        if (ticks == endAt) SetGlobal(kGlobalFlightEndReason, kLandedHome);
    }
    Item* aircraft = nullptr;
    int32_t stepX = 0, stepZ = 0;
    int ticks = 0, stopAt = -1, pendingAt = -1, endAt = -1;
    // Words the row is told, in order, as acceleration stops.
    struct Said {
        uint8_t messageClass;
        uint16_t text;
    };
    std::vector<Said> saidAtStop;
    static constexpr int32_t kLandedHome = 11;
};

class FlightMapTest : public testfront::FrontTest {
protected:
    void SetUp() override {
        driveD = BRV_BINARY_DIR "/demo/cd";  // the loader reads the ground's height
        FrontTest::SetUp();
        if (HasFatalFailure()) return;
        screen->LoadMouseCharacters(0x660D);  // the map's glyphs
        InitShapesModule();  // the loader gives its aircraft their shape state
        saved_ = g_Career.live;
        // The career as the program starts: one an earlier test left (its
        // flight plan's pilots per flight) put the mission's flights
        // outside the roster.
        g_Career.live = CareerRecord{};
        g_Career.live.SetU16(career::kAreaFile, kAreaFile);
        g_Career.live.SetU16(career::kBattlefieldFile, kMission);
        g_Career.live.SetU16(career::kHomePoint, kHomePoint);
        g_BattleField.LoadMissionBattlefields(&grid_);
        aircraft_.x = kAirfieldX + 50000;
        aircraft_.y = 100000;
        aircraft_.z = kAirfieldZ + 100000;
        aircraft_.waypoint = static_cast<Waypoint*>(BattleField::ItemByUID(kFirstPoint));
        ASSERT_NE(aircraft_.waypoint, nullptr);
        SetPlayerAircraft(&aircraft_);
        steps_.aircraft = &aircraft_;
        previousSteps_ = SetWorldTickSteps(&steps_);
        g_FrameTimer.SetAccelerate(0);
        g_FrameTimer.totalTicks = (9 * 3600 + 30 * 60) * 100;
        root = new testsheets::LogSheet("flight");
        AttachSheet(nullptr, root, screen);
    }
    void TearDown() override {
        ClearTree();
        SetWorldTickSteps(previousSteps_);
        g_FrameTimer.SetAccelerate(0);
        g_FrameTimer.totalTicks = 0;
        SetPlayerAircraft(nullptr);
        g_BattleField.pendingFile = 0;
        g_BattleField.FreeTriggers();
        g_BattleField.FreeRoutes();
        g_BattleField.FreeFlightLog();
        g_BattleField.Reset();
        grid_.DeleteAllItems();
        // The load made the player's aircraft the view's; nothing may point into the deleted world.
        g_ViewSelector.ownItem = nullptr;
        g_ViewSelector.followed = nullptr;
        g_BattleField.grid = nullptr;
        DoneShapesModule();
        g_Career.live = saved_;
        FrontTest::TearDown();
    }

    // Opens the map as the map keys do and draws its first frame.
    FlightMapSheet* Open(bool accelerate) {
        auto* map = static_cast<FlightMapSheet*>(OpenFlightMap(root, &state_, accelerate));
        RunFrames(1);
        return map;
    }
    bool MapOpen() const { return root->firstChild != nullptr; }
    // The route of the mission as the in-flight map counts it.
    static int RouteLength() {
        int n = 1;
        Waypoint* w = static_cast<Waypoint*>(BattleField::ItemByUID(kFirstPoint));
        for (int steps = 0; w != nullptr && n < 10 && steps < 100; ++steps, w = w->next)
            if ((w->uidWord & campmap::kSkipWaypoint) == 0) ++n;
        return n;
    }
    int32_t MarkerX(const FlightMapSheet* m) const {
        return MapProjection::ToMap(aircraft_.x, MapProjection::originX, m->scale) - m->viewLeft - 400;
    }
    int32_t MarkerY(const FlightMapSheet* m) const {
        return m->viewTop - MapProjection::ToMap(aircraft_.z, MapProjection::originZ, m->scale) - 400;
    }
    bool PrintedString(const std::string& text) const {
        for (const ::PrintedText& t : printed.texts)
            if (t.text == text) return true;
        return false;
    }

    Sheet* root = nullptr;
    SectorGrid grid_;
    Aircraft aircraft_;
    FlightSteps steps_;
    WorldTickSteps* previousSteps_ = nullptr;
    uint8_t state_ = 0xFF;
    CareerRecord saved_;
};

TEST_F(FlightMapTest, PlainLookShowsTheMomentOfOpeningAndRunsNothing) {
    const int32_t x = aircraft_.x, z = aircraft_.z;
    FlightMapSheet* m = Open(false);
    ASSERT_TRUE(MapOpen());
    EXPECT_EQ(state_, fltmap::kPlainLook);
    EXPECT_EQ(FocusSheet, m);
    EXPECT_EQ(MapProjection::originX, 179569);
    EXPECT_EQ(MapProjection::originZ, 238551);
    EXPECT_EQ(m->scale, 5803);
    EXPECT_EQ(m->mapWidth, 52440);
    EXPECT_EQ(m->mapHeight, 40280);
    EXPECT_EQ(m->routeCount, RouteLength());
    EXPECT_EQ(m->snapshotCount, m->routeCount);
    // The view: the aircraft opposite its next waypoint (north of it here).
    MapView v{0, 0, m->mapWidth, m->mapHeight};
    PlaceViewByOctant(v, m->aircraft.mapX, m->aircraft.mapZ, BearingOctant(&aircraft_), false);
    EXPECT_EQ(m->viewLeft, v.left);
    EXPECT_EQ(m->viewTop, v.top);
    EXPECT_EQ(m->marker->x, MarkerX(m));
    EXPECT_EQ(m->marker->y, MarkerY(m));
    // Every label sits at its point plus the offset of its index, flagged
    // and hidden when it crosses an edge.
    for (int i = 0; i < m->routeCount; ++i) {
        const RouteRecord& r = m->route[i];
        LabelOffset d = LabelOffsetOf(i);
        int32_t lx = std::clamp(r.mapX - m->viewLeft + d.dx, -32767, 32767);
        int32_t ly = std::clamp(m->viewTop - r.mapZ + d.dy, -32767, 32767);
        EXPECT_EQ(m->labels[i]->x, lx) << i;
        EXPECT_EQ(m->labels[i]->y, ly) << i;
        bool off = lx < 0 || lx + 400 > 25600 || ly < 0 || ly + 560 > 19200;
        EXPECT_EQ((r.flags & routeflag::kHidden) != 0, off) << i;
        EXPECT_EQ(m->snapshot[i].flags, r.flags) << i;
        // A shown label prints its number.
        if (i > 0) {
            EXPECT_EQ(PrintedString(std::to_string(i)), !off) << i;
        }
    }
    EXPECT_TRUE(Printed(fltmap::kUpperLegend));
    EXPECT_TRUE(Printed(fltmap::kLowerLegend));
    EXPECT_TRUE(PrintedString("09:30"));
    // The names of the places in view, as the campaign map prints them.
    int names = 0;
    for (uint32_t u = campmap::kFirstPlace; u < campmap::kPlaceEnd; ++u) {
        const Item* place = BattleField::ItemByUID(u);
        if (place == nullptr) continue;
        const int32_t px = MapProjection::ToMap(place->x, MapProjection::originX, m->scale) - m->viewLeft;
        const int32_t py = m->viewTop - MapProjection::ToMap(place->z, MapProjection::originZ, m->scale);
        if (px <= 0 || px >= 25600 || py <= 0 || py >= 19200) continue;
        EXPECT_TRUE(PrintedString(g_TextManager->GetString(g_TextManager->UidText(static_cast<uint16_t>(u))))) << u;
        ++names;
    }
    EXPECT_GT(names, 0);
    RunFrames(5);
    EXPECT_EQ(steps_.ticks, 0);
    EXPECT_EQ(aircraft_.x, x);
    EXPECT_EQ(aircraft_.z, z);
    EXPECT_TRUE(MapOpen());
    // The close button closes it with code 7 to the flight sheet.
    log.clear();
    FlightMapSheet::Close(m, nullptr);
    RunFrames(1);
    EXPECT_FALSE(MapOpen());
    EXPECT_NE(std::find(log.begin(), log.end(), "flight child "), log.end());
}

TEST_F(FlightMapTest, AcceleratedMapRunsTheWorldUntilSomethingHappens) {
    struct Case {
        const char* what;
        int32_t stepX;        // centimetres a tick
        int stopAt;           // the tick that switches acceleration off
        bool clearBefore;     // acceleration already off at the first frame
    } cases[] = {
        {"flag cleared by the world", 500, 150, false},
        {"flag already clear", 500, -1, true},
        {"marker reaches the edge", 60000, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps_ = FlightSteps{};
        steps_.aircraft = &aircraft_;
        steps_.stepX = c.stepX;
        steps_.stopAt = c.stopAt;
        aircraft_.x = kAirfieldX + 50000;
        auto* m = static_cast<FlightMapSheet*>(OpenFlightMap(root, &state_, true));
        EXPECT_EQ(state_, fltmap::kAccelerated);
        EXPECT_EQ(g_FrameTimer.accelerateFlag, 1);
        if (c.clearBefore) g_FrameTimer.SetAccelerate(0);
        const RouteRecord firstLine = m->snapshot[1];
        int frame = 0, stoppedIn = -1;
        do {
            ++frame;
            RunFrames(1);
            if (MapOpen()) { EXPECT_EQ(m->snapshot[1].mapX, firstLine.mapX); }  // the lines of the opening
            if (stoppedIn < 0 && g_FrameTimer.accelerateFlag == 0) stoppedIn = frame;
        } while (MapOpen() && frame < 30);
        EXPECT_FALSE(MapOpen());
        if (c.clearBefore) {
            EXPECT_EQ(frame, 1);  // closed on its first frame
            EXPECT_EQ(steps_.ticks, 0);
        } else if (c.stopAt > 0) {
            EXPECT_EQ(steps_.ticks, c.stopAt);  // the frame's loop ends with the flag
            EXPECT_EQ(frame, stoppedIn + 1);    // and the next frame closes the map
            EXPECT_GT(stoppedIn, 1);            // many ticks a frame, over several frames
        } else {
            EXPECT_EQ(frame, 1);  // flown off the view in the first frame
            EXPECT_GT(steps_.ticks, 0);
            EXPECT_EQ(g_FrameTimer.accelerateFlag, 1);
        }
        g_FrameTimer.SetAccelerate(0);
    }
}

// Acceleration that ends says why on the row: the reason its ender gave
// stays, whatever was said after it in the same moment, and words said
// before the acceleration are no reason. Before, the map looked only at
// the newest words: "Engaging the enemy" after "Time acceleration ends:
// an enemy is in sight" had the map say "Time acceleration ends" over the
// reason, and an "Enemy out of reach: no attack" of minutes before kept
// it from saying even that.
TEST_F(FlightMapTest, TheEndOfAccelerationKeepsTheReasonItsEnderGave) {
    constexpr uint16_t kEnemySeen = 0x1700, kEngaging = 0x022A, kOutOfReach = 516, kEnds = 0x1AA0;
    using Said = FlightSteps::Said;
    const struct {
        const char* what;
        std::vector<Said> before;   // on the row as the map opens
        std::vector<Said> atStop;
        Said expected;              // the ends' class on the row once the map has closed
    } cases[] = {
        {"the reason alone", {}, {{7, kEnemySeen}}, {7, kEnemySeen}},
        {"the reason, then the fight's words", {}, {{7, kEnemySeen}, {4, kEngaging}}, {7, kEnemySeen}},
        {"no reason, words of its class said before", {{7, kOutOfReach}}, {}, {7, kEnds}},
        {"no reason, a fight's words", {}, {{4, kEngaging}}, {7, kEnds}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_BattleField.RemoveMessages(0);
        for (const Said& w : c.before) g_BattleField.PostMessage(w.messageClass, w.text, nullptr);
        steps_ = FlightSteps{};
        steps_.aircraft = &aircraft_;
        steps_.stepX = 500;
        steps_.stopAt = 150;
        steps_.saidAtStop = c.atStop;
        aircraft_.x = kAirfieldX + 50000;
        OpenFlightMap(root, &state_, true);
        int frame = 0;
        do RunFrames(1);
        while (MapOpen() && ++frame < 30);
        ASSERT_FALSE(MapOpen());
        EXPECT_EQ(steps_.ticks, 150);
        uint16_t said = 0;
        for (const MessageSlot& m : g_BattleField.messages)
            if (m.messageClass == c.expected.messageClass) said = m.text;
        EXPECT_EQ(said, c.expected.text);
        g_FrameTimer.SetAccelerate(0);
    }
    g_BattleField.RemoveMessages(0);
}

TEST_F(FlightMapTest, MarkerFollowsTheAircraftAndThePagesUseTheirErasers) {
    for (int pages : {1, 2, 3}) {
        SCOPED_TRACE(pages);
        steps_ = FlightSteps{};
        steps_.aircraft = &aircraft_;
        steps_.stepX = 300;
        aircraft_.x = kAirfieldX + 50000;
        const int16_t screenPages = screen->PageCount;
        screen->PageCount = static_cast<int16_t>(pages);
        auto* m = static_cast<FlightMapSheet*>(OpenFlightMap(root, &state_, true));
        screen->PageCount = screenPages;
        for (int p = 0; p < fltmap::kPages; ++p) EXPECT_EQ(m->aircraftErasers[p] != nullptr, p < pages) << p;
        int16_t lastX = m->marker->x;
        for (int f = 1; f <= 4; ++f) {
            RunFrames(1);
            ASSERT_TRUE(MapOpen());
            EXPECT_EQ(m->pageIndex, f % pages);
            EXPECT_EQ(m->marker->x, MarkerX(m));
            EXPECT_EQ(m->marker->y, MarkerY(m));
            EXPECT_GT(m->marker->x, lastX);
            lastX = m->marker->x;
            UiElement* e = m->aircraftErasers[m->pageIndex];
            EXPECT_EQ(e->x, m->marker->x);
            EXPECT_EQ(e->y, m->marker->y);
        }
        FlightMapSheet::Close(m, nullptr);
        g_FrameTimer.SetAccelerate(0);
        RunFrames(1);
        ASSERT_FALSE(MapOpen());
    }
}

// Acceleration left on after the flight has its end reason (landed at
// home): the frame's ticks stop at it, and the next frame closes the map,
// so that the flight can run on to its end.
TEST_F(FlightMapTest, TheMapClosesWhenTheFlightGetsItsEndReason) {
    steps_.stepX = 100;
    steps_.endAt = 150;
    SetGlobal(kGlobalFlightEndReason, 0);
    OpenFlightMap(root, &state_, true);
    int frame = 0;
    do {
        ++frame;
        RunFrames(1);
    } while (MapOpen() && frame < 30);
    EXPECT_FALSE(MapOpen());
    EXPECT_EQ(steps_.ticks, 150);
    EXPECT_GT(frame, 2);
    EXPECT_EQ(g_FrameTimer.accelerateFlag, 1);  // the flight's own close switches it off
    // Opened again with the end reason set, it closes on its first frame.
    OpenFlightMap(root, &state_, true);
    RunFrames(2);
    EXPECT_FALSE(MapOpen());
    EXPECT_EQ(steps_.ticks, 150);
    SetGlobal(kGlobalFlightEndReason, 0);
}

// The clock shows the time of day: past midnight it starts the next day.
TEST_F(FlightMapTest, TheClockWrapsAtMidnight) {
    const struct {
        uint32_t seconds;
        const char* shown;
    } cases[] = {{23 * 3600 + 59 * 60, "23:59"}, {24 * 3600 + 60, "00:01"}, {31 * 3600 + 55 * 60, "07:55"}};
    for (const auto& c : cases) {
        g_FrameTimer.totalTicks = c.seconds * 100;
        printed.Clear();
        FlightMapSheet* m = Open(false);
        EXPECT_TRUE(PrintedString(c.shown)) << c.shown;
        FlightMapSheet::Close(m, nullptr);
        RunFrames(1);
    }
}

TEST_F(FlightMapTest, PendingBattlefieldFileEndsTheFramesTicks) {
    steps_.pendingAt = 5;
    steps_.stepX = 100;
    FlightMapSheet* m = Open(true);
    EXPECT_EQ(steps_.ticks, 5);
    EXPECT_TRUE(MapOpen());
    (void)m;
    g_BattleField.pendingFile = 0;
}

TEST_F(FlightMapTest, LocalMapOfGameModeThree) {
    g_GameMode = 3;
    aircraft_.x = kAirfieldX;  // west of the local map: the marker stays 40 inside
    steps_.stepX = 300;
    FlightMapSheet* m = Open(true);
    EXPECT_EQ(m->backgroundPicture, 0x6532);
    EXPECT_EQ(m->scale, 25600);
    EXPECT_EQ(m->viewLeft, 0);
    EXPECT_EQ(m->viewTop, 19200);
    EXPECT_EQ(MapProjection::originX, 243466);
    EXPECT_EQ(MapProjection::originZ, 269445);
    bool closeArea = false;
    for (UiElement* e = m->focusList; e != nullptr; e = e->secondLink)
        closeArea |= e->x == 24280 && e->y == 17440 && e->w == 1000 && e->h == 1440;
    EXPECT_TRUE(closeArea);
    EXPECT_TRUE(Printed(fltmap::kLocalUpperLegend));
    EXPECT_TRUE(Printed(fltmap::kLocalLowerLegend));
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(m->marker->x, 40);
        EXPECT_GE(m->marker->y, 40);
        EXPECT_LE(m->marker->y + 800, 19160);
        RunFrames(1);
        ASSERT_TRUE(MapOpen());  // never closed by the aircraft's position
    }
    CheckGolden("fltmap_local");
    g_GameMode = 0;
}

// The legend's box covers nothing the map shows: no route point, number,
// aircraft or place. Over the airfield it keeps its own corner; with the
// aircraft in the map's south-west corner, where the view's clamp puts the
// marker under that corner, it stands in the next free one.
TEST_F(FlightMapTest, TheLegendCoversNothingTheMapShows) {
    struct Rect {
        int32_t x, y, w, h;
        bool Holds(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
        bool Meets(const UiElement* e) const { return x < e->x + e->w && e->x < x + w && y < e->y + e->h && e->y < y + h; }
    };
    const MapMode& mode = MapModeOf(0);
    const int32_t cornerX = MapProjection::ToWorld(1200, mode.originX, fltmap::kFlightScale) * campmap::kCentimetres;
    const int32_t cornerZ = MapProjection::ToWorld(1200, mode.originZ, fltmap::kFlightScale) * campmap::kCentimetres;
    for (bool corner : {false, true}) {
        SCOPED_TRACE(corner ? "the map's corner" : "over the airfield");
        if (corner) {
            aircraft_.x = cornerX;
            aircraft_.z = cornerZ;
        }
        FlightMapSheet* m = Open(false);
        ASSERT_NE(m->legends[0], nullptr);
        ASSERT_NE(m->legends[1], nullptr);
        const UiElement* u = m->legends[0];
        const UiElement* l = m->legends[1];
        EXPECT_EQ(l->y, u->y + u->h);
        EXPECT_EQ(l->x, u->x);
        const Rect legend{u->x, u->y, u->w, u->h + l->h};
        EXPECT_EQ(u->x == 400 && u->y == 17600, !corner) << u->x << ", " << u->y;
        EXPECT_FALSE(legend.Meets(m->marker)) << "the aircraft at " << m->marker->x << ", " << m->marker->y;
        for (int i = 0; i < m->routeCount; ++i) {
            if (m->route[i].flags != 0) continue;
            const int32_t x = m->route[i].mapX - m->viewLeft, y = m->viewTop - m->route[i].mapZ;
            EXPECT_FALSE(legend.Holds(x, y)) << "route point " << i;
            EXPECT_FALSE(legend.Meets(m->labels[i])) << "route point " << i << "'s number";
        }
        for (uint32_t uid = campmap::kFirstPlace; uid < campmap::kPlaceEnd; ++uid) {
            const Item* place = BattleField::ItemByUID(uid);
            if (place == nullptr) continue;
            const int32_t x = MapProjection::ToMap(place->x, MapProjection::originX, m->scale) - m->viewLeft;
            const int32_t y = m->viewTop - MapProjection::ToMap(place->z, MapProjection::originZ, m->scale);
            EXPECT_FALSE(legend.Holds(x, y)) << "place " << std::hex << uid;
        }
        FlightMapSheet::Close(m, nullptr);
        RunFrames(1);
    }
}

TEST_F(FlightMapTest, GoldenImages) {
    Open(false);
    CheckGolden("fltmap_plain");
    FlightMapSheet::Close(static_cast<FlightMapSheet*>(root->firstChild), nullptr);
    RunFrames(1);
    steps_.stepX = 400;
    steps_.stepZ = 200;
    Open(true);
    RunFrames(3);
    ASSERT_TRUE(MapOpen());
    CheckGolden("fltmap_accelerated");
}

}  // namespace
