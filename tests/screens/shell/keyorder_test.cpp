// The menu keys on the demo's screens, with the demo's own key tables: Tab
// and Down move the focus through what the screen shows in reading order
// (rows from the top, each row from the left, panel by panel), Shift+Tab and
// Up the same way back; every element they stop on can be seen and shows
// the focus, none is passed twice before the focus comes round, and the
// hub's skip-flight corner is never one of them. What a screen does not
// show takes no stop: the campaign maps' empty markers and hidden route
// points, and whatever the news pages and the in-flight map leave out.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "bfields/career.h"
#include "bfields/flags.h"
#include "general/main.h"
#include "screens/maps/campmap.h"
#include "screens/maps/fltmap.h"
#include "screens/mplayer/connect.h"
#include "screens/mplayer/mplayer.h"
#include "screens/options/ctrlopts.h"
#include "screens/options/flightop.h"
#include "screens/options/gameopts.h"
#include "screens/options/opthub.h"
#include "screens/reports/campend.h"
#include "screens/reports/carevent.h"
#include "screens/reports/c_report.h"
#include "screens/reports/evlog.h"
#include "screens/reports/outcome.h"
#include "screens/reports/rframes.h"
#include "screens/reports/summary.h"
#include "screens/setup/flplan.h"
#include "screens/setup/missetup.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/campsel.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/filesel.h"
#include "screens/shell/hub.h"
#include "screens/shell/textpage.h"
#include "screens/shell/title.h"
#include "support/flight.h"
#include "ui/controls.h"

namespace keyorder_test {

constexpr uint8_t kTab = 0x0F, kDown = 0x50, kUp = 0x48, kShift = 0x40;

// Where the focus stands: a sheet and its element.
struct Stop {
    Sheet* sheet = nullptr;
    UiElement* element = nullptr;
    bool operator==(const Stop&) const = default;
};

// The byte the frames opened over a root write their answer into.
uint8_t opener = 0;

// A button by the top left corner of its rectangle.
struct Place {
    const char* name;
    int16_t x, y;
};

// The maps and the set-up's model read the land; the in-flight map needs
// a flight.
class KeyOrderTest : public testflight::FlightTest {
protected:
    void SetUp() override {
        FlightTest::SetUp();
        UseDemoKeys();
        screen->LoadMouseCharacters(kMouseCharacters);   // the maps' and the flight plan's glyphs
        keptPreview = g_PreviewSheet;
        g_PreviewSheet = nullptr;   // the set-up's model needs a flight's world
    }
    void TearDown() override {
        g_PreviewSheet = keptPreview;
        FlightTest::TearDown();
    }
    PreviewFactory keptPreview = nullptr;

    static Stop Focus() { return {FocusSheet, FocusSheet != nullptr ? FocusSheet->current : nullptr}; }
    // The command the demo's default key table gives a key pressed alone.
    static uint8_t KeyTableCommand(uint8_t scan) {
        return MatchKeyTable(DefaultKeyTable->Data(), DefaultKeyTable->Size(), {scan, 0, kKeyPress, 0, 0});
    }

    // The focus after each of n presses of a key.
    std::vector<Stop> Walk(size_t n, uint8_t scan, uint8_t modifiers = 0) {
        std::vector<Stop> stops;
        for (size_t i = 0; i < n; ++i) {
            Key(scan, kKeyPress, modifiers);
            RunFrames(2);
            stops.push_back(Focus());
        }
        return stops;
    }

    // The elements a key may stop on in the focus sheet's ring: those the
    // keys reach, on a sheet that is drawn. Whether each can be seen is the
    // walk's to show.
    static size_t KeyStops() {
        size_t n = 0;
        for (Sheet* s : Ring(FocusSheet)) {
            if (s != FocusSheet && s->RedrawState() == forms::kEveryPass) continue;
            for (UiElement* e = s->focusList; e != nullptr; e = e->secondLink) n += KeysReach(s, e);
        }
        return n;
    }

    // Tab round the whole screen from the focus where it stands: the stops
    // follow each other in reading order within a panel, come round to the
    // start after every element a key may reach, each once; every stop lies
    // on the screen, draws itself and looks different while it has the
    // focus (a lone stop shows the focus frame for good). Down goes the
    // same way, Shift+Tab and Up the same way back.
    void ExpectKeysGoRound(const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_NE(FocusSheet, nullptr);
        ASSERT_NE(FocusSheet->current, nullptr);
        const Stop start = Focus();
        const size_t n = KeyStops();
        if (n == 0) {
            // Nothing to step to: the element in focus draws nothing of its
            // own, and Enter presses it where it stands.
            EXPECT_TRUE(ShowsFocusAlone(start)) << "the lone element at " << start.element->x << ", "
                                                << start.element->y << " shows no focus";
            Key(kTab);
            RunFrames(2);
            EXPECT_EQ(Focus(), start);
            return;
        }
        std::vector<Stop> tab;
        std::vector<bool> shows;   // the stop before each shows the focus
        for (size_t i = 0; i < n; ++i) {
            const Stop before = Focus();
            const uint64_t focused = PictureOf(before.sheet, before.element);
            Key(kTab);
            RunFrames(2);
            tab.push_back(Focus());
            shows.push_back(PictureOf(before.sheet, before.element) != focused);
        }
        std::string walked = "stops:";
        for (const Stop& t : tab) walked += " " + std::to_string(t.element->x) + "," + std::to_string(t.element->y);
        SCOPED_TRACE(walked);
        EXPECT_EQ(tab.back(), start) << "Tab does not come round in " << n << " steps";
        // Going round, the focus goes back up (or left) only where it comes
        // round from the last element to the first: once, unless it passes
        // from panel to panel.
        int backs = 0;
        bool panels = false;
        for (size_t i = 0; i < n; ++i) {
            const Stop& s = tab[i];
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(tab[j] == s) << "stop " << i << " passed twice";
            const UiElement* e = s.element;
            const std::array<int, 4> r = PixelsOf(s.sheet, e);
            if (n == 1) {
                EXPECT_TRUE(ShowsFocusAlone(s)) << "the lone stop at " << e->x << ", " << e->y << " shows no focus";
            }
            EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] <= 640 && r[3] <= 480)
                << "stop " << i << " at " << e->x << ", " << e->y << " is off the screen";
            const Stop& before = i == 0 ? start : tab[i - 1];
            if (n > 1) {
                EXPECT_TRUE(shows[i]) << "the focus on " << before.element->x << ", " << before.element->y
                                      << " does not show";
            }
            const Stop& next = tab[(i + 1) % n];
            if (next.sheet != s.sheet) {
                panels = true;
                continue;
            }
            const UiElement* b = next.element;
            // Wholly above (by a row of at least 30 pixels: small icons a
            // few pixels up and down read as one row), or to the left and no
            // lower.
            constexpr int kLeastRow = 1200;
            if (b->y + std::max<int>(b->h, kLeastRow) <= e->y || (b->x < e->x && b->y <= e->y)) ++backs;
        }
        EXPECT_EQ(backs, n > 1 && !panels ? 1 : 0) << "the focus goes back up the screen " << backs << " times";
        EXPECT_EQ(Walk(n, kDown), tab);
        std::vector<Stop> back = Walk(n, kTab, kShift);
        std::vector<Stop> expected(tab.rbegin() + 1, tab.rend());
        expected.push_back(start);
        EXPECT_EQ(back, expected);
        EXPECT_EQ(Walk(n, kUp), expected);
    }

    // A lone stop never loses the focus: it shows it for good, by its own
    // highlight (it looks different when the focus leaves it) or by the
    // plate of its sheet's parent under it, framed; unless it is the whole
    // screen (a page that any key turns).
    bool ShowsFocusAlone(const Stop& s) {
        const std::array<int, 4> r = PixelsOf(s.sheet, s.element);
        if (r[0] <= 0 && r[1] <= 0 && r[2] >= 640 && r[3] >= 480) return true;
        if (FramedWhole(s.sheet, s.element)) return true;
        const uint64_t focused = PictureOf(s.sheet, s.element);
        s.element->Unfocus(s.sheet, s.element);
        RunFrames(2);
        const uint64_t unfocused = PictureOf(s.sheet, s.element);
        s.element->Focus(s.sheet, s.element);
        RunFrames(2);
        return unfocused != focused;
    }

    // The screen shows the focus ring all round just inside an element
    // (a pixel further in on an element of some size), black on a light
    // ground.
    bool FramedWhole(Sheet* sheet, const UiElement* e) {
        const std::array<int, 4> outer = PixelsOf(sheet, e);
        const platform::Image& image = card.ScanOut();
        if (outer[0] < 0 || outer[1] < 0 || outer[2] > image.width || outer[3] > image.height) return false;
        for (int in = 0; in <= 1; ++in) {
            const std::array<int, 4> r = {outer[0] + in, outer[1] + in, outer[2] - in, outer[3] - in};
            const uint32_t frame = image.Rgb(r[0], r[1]);
            if (frame != 0) continue;   // the ring's colour on a light ground: black
            bool whole = true;
            for (int x = r[0]; x < r[2] && whole; ++x)
                whole = image.Rgb(x, r[1]) == frame && image.Rgb(x, r[3] - 1) == frame;
            for (int y = r[1]; y < r[3] && whole; ++y)
                whole = image.Rgb(r[0], y) == frame && image.Rgb(r[2] - 1, y) == frame;
            if (whole) return true;
        }
        return false;
    }

    // The places of the stops from the focus on, n presses of Tab.
    std::vector<std::string> Names(size_t n, const std::vector<Place>& places) {
        std::vector<std::string> names;
        for (const Stop& s : Walk(n, kTab)) {
            std::string name = "?";
            for (const Place& p : places)
                if (s.element->x == p.x && s.element->y == p.y) name = p.name;
            names.push_back(name);
        }
        return names;
    }

    // The career set-up of a new career of the mode on a page, its panel in.
    CareerSetupSheet* SetupAt(int mode, uint8_t page) {
        ClearTree();
        Career(mode);
        Start(NewCareerSetupSheet);
        RunFrames(3);
        auto* s = dynamic_cast<CareerSetupSheet*>(TopSheet);
        if (s == nullptr || s->sideFrame == nullptr) return nullptr;
        s->state = page;
        s->sideFrame->Close(carsetup::kRedrawParent);
        RunFrames(40);
        return s;
    }

    // The shell's frame closed on a state, as its buttons do.
    // The root then standing (another when the state leaves the shell).
    Sheet* ShellAt(int mode, ShellState state, int16_t counter = 3, int16_t missionPage = 0) {
        ClearTree();
        Career(mode, counter);
        g_Career.live.SetI16(career::kMissionPage, missionPage);
        ShellSheet* s = OpenShell(40);
        if (s == nullptr || state == ShellState::Hub) return s;
        s->state = static_cast<uint8_t>(state);
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(40);
        return TopSheet;
    }
};

// The hub of each campaign, from the start of the mission: the buttons in
// reading order, the corner never among them.
TEST_F(KeyOrderTest, TheHubReadsTopDownAndLeavesTheCornerToThePointer) {
    const std::vector<Place> places = {
        {"fly", 560, 400},     {"prev", 400, 4600},   {"next", 1520, 4600},  {"roster", 2920, 4560},
        {"save", 360, 6680},   {"save", 360, 4440},   {"news", 3280, 7040},  {"map", 600, 8800},
        {"map", 600, 6680},    {"office", 3000, 9120}, {"choice", 600, 4440}, {"corner", 0, 0},
    };
    const std::vector<std::vector<std::string>> orders = {
        {"prev", "next", "roster", "save", "news", "map", "office", "fly"},
        {"choice", "roster", "save", "news", "map", "office", "fly"},
        {"save", "roster", "map", "news", "office", "fly"},
        {"save", "roster", "map", "news", "office", "fly"},
    };
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        ClearTree();
        Career(mode, 3);
        if (mode == 1) g_Career.live.SetU8(career::kPlayerRank, 1);   // the rank that opens the choice
        SetEventFlag(g_Career.live, 2);          // and every hub's news
        ShellSheet* s = OpenShell(40);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(FocusSheet, Hub(s));
        EXPECT_EQ(Names(orders[mode].size(), places), orders[mode]);
        ExpectKeysGoRound("hub " + std::to_string(mode));
    }
}

// The squadron office, the career set-up's side frame and the campaign
// select, each from its first focus.
TEST_F(KeyOrderTest, TheOfficeTheSetUpAndTheCampaignSelectReadTopDown) {
    ASSERT_NE(ShellAt(0, ShellState::HotSpotMenu), nullptr);
    const std::vector<Place> office = {{"load", 760, 6200}, {"quit", 2680, 6200}, {"new", 680, 8600},
                                       {"back", 2920, 8760}};
    EXPECT_EQ(Names(4, office), (std::vector<std::string>{"load", "quit", "new", "back"}));
    ExpectKeysGoRound("office");

    ClearTree();
    Career(0);
    Start(NewCareerSetupSheet);
    RunFrames(40);
    const std::vector<Place> setup = {{"start", 400, 400}, {"page 2", 560, 4480}, {"name", 2920, 6440},
                                      {"page 1", 920, 7920}, {"back", 3000, 9120}};
    EXPECT_EQ(Names(5, setup), (std::vector<std::string>{"back", "start", "page 2", "name", "page 1"}));
    ExpectKeysGoRound("career set-up");

    ClearTree();
    Start(NewCampaignSelectSheet);
    RunFrames(4);
    const std::vector<Place> select = {{"select", 21560, 8760}, {"left", 21800, 12680}, {"right", 23800, 12680},
                                       {"again", 23080, 15160}, {"back", 23920, 17440}};
    EXPECT_EQ(Names(5, select), (std::vector<std::string>{"left", "right", "again", "back", "select"}));
    ExpectKeysGoRound("campaign select");
}

// The pilot's name panel: from the name Tab goes on to the side frame and
// round; the panel's cover, there for the pointer, is never a stop.
TEST_F(KeyOrderTest, TheNamePanelLetsTheFocusGo) {
    CareerSetupSheet* s = SetupAt(0, carsetup::kPilotName);
    ASSERT_NE(s, nullptr);
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Focus(), (Stop{panel, panel->field}));
    const std::vector<Stop> stops = Walk(6, kTab);
    for (size_t i = 0; i + 1 < stops.size(); ++i) EXPECT_EQ(stops[i].sheet, s->sideFrame) << i;
    EXPECT_EQ(stops.back(), (Stop{panel, panel->field}));
    ExpectKeysGoRound("name panel");
}

// Every other screen and frame a player meets: the keys go round it.
TEST_F(KeyOrderTest, EveryOtherScreenReadsTopDown) {
    struct Case {
        const char* name;
        std::function<bool()> open;
    };
    auto root = [this](SheetFactory f, int mode = 0, int frames = 6) {
        return [this, f, mode, frames] {
            Career(mode, mode == 0 ? 0 : 3);
            Start(f);
            RunFrames(frames);
            return TopSheet != nullptr;
        };
    };
    auto shell = [this](int mode, ShellState state) {
        return [this, mode, state] { return ShellAt(mode, state) != nullptr; };
    };
    // A frame opened over a root, as the root's button opens it.
    auto over = [this](SheetFactory root, Sheet* (*frame)(Window*)) {
        return [this, root, frame] {
            Start(root);
            RunFrames(2);
            TopSheet->ChildSheet(frame(TopSheet->window));
            RunFrames(4);
            return TopSheet != nullptr;
        };
    };
    const Case cases[] = {
        {"title", root(NewTitleSheet)},
        {"text page", root(NewTextPageSheet)},
        {"quick scenarios", root(NewScenarioList)},
        {"quick missions",
         [this] {
             Start(NewScenarioList);
             RunFrames(2);
             ChooseScenario(TopSheet, 2);
             RunFrames(4);
             return TopSheet != nullptr;
         }},
        {"options hub", over(NewTitleSheet, [](Window* w) { return NewOptionsHubFrame({0, 0}, w, &opener); })},
        // OK and Cancel at the top, then the switches row by row.
        {"control options", over(NewTitleSheet,
                                 [](Window* w) {
                                     return NewControlOptionsFrame({800, 1400}, ctrlopts::kHubSize, w, &opener);
                                 })},
        {"flight options", over(NewTitleSheet, [](Window* w) { return NewFlightOptionsFrame({800, 1400}, w); })},
        {"game options", over(NewTitleSheet, [](Window* w) { return NewGameOptionsFrame({800, 1400}, w); })},
        {"title load frame",
         over(NewTitleSheet, [](Window* w) { return NewTitleLoadFrame(title::kLoadFramePlace, w, &opener); })},
        {"career set-up, page 2", [this] { return SetupAt(1, carsetup::kFurtherText) != nullptr; }},
        {"roster", shell(0, ShellState::Roster)},
        {"news", shell(1, ShellState::EventPager)},
        {"mission pages", [this] { return ShellAt(1, ShellState::MissionPage, 3, 1) != nullptr; }},
        {"save frame", shell(2, ShellState::SaveGame)},
        {"load frame", shell(3, ShellState::LoadGame)},
        {"options from the shell", shell(0, ShellState::Options)},
        {"skip the mission", shell(0, ShellState::SkipFlight)},
        {"flight plan", shell(0, ShellState::FlightPlan)},
        {"mission set-up", shell(0, ShellState::MissionSetup)},
        {"career event", root(NewCareerEventSheet, 1, 60)},
        {"mission outcome", root(NewMissionOutcomeSheet, 2, 60)},
        {"campaign end", root(NewCampaignEndSheet, 1, 60)},
        {"multiplayer lobby", root(NewMultiplayerSheet)},
        {"connection kind",
         over(NewMultiplayerSheet, [](Window* w) { return NewConnectionKindFrame({0, 4000}, w, &opener); })},
        {"player's name",
         over(NewMultiplayerSheet, [](Window* w) { return NewPlayerNameFrame({3000, 4000}, w, &opener); })},
    };
    for (const Case& c : cases) {
        ClearTree();
        g_GameMode = 0;
        NewCareer();
        ASSERT_TRUE(c.open()) << c.name;
        ExpectKeysGoRound(c.name);
    }
}

// The campaign map of every campaign's mission (the local map in the
// fourth), with no markers and with each kind of marker its button shows in
// turn: the keys stop on the route points whose numbers show and on the
// markers shown, never on an empty marker or the home point's element.
TEST_F(KeyOrderTest, TheCampaignMapsStopOnlyOnWhatTheyShow) {
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        const std::string name = "campaign map " + std::to_string(mode);
        ASSERT_NE(ShellAt(mode, ShellState::CampaignMap), nullptr) << name;
        ExpectKeysGoRound(name);
        auto* map = dynamic_cast<CampaignMapSheet*>(TopSheet);
        if (map == nullptr) continue;   // the local map
        for (int k = 1; k < campmap::kCategories; ++k) {
            CampaignMapSheet::NextMarkerCategory(map, nullptr);
            RunFrames(2);
            if (map->markerCategory == 0) break;
            ExpectKeysGoRound(name + ", markers of kind " + std::to_string(map->markerCategory));
        }
    }
}

// The hub's map button by Enter, then Esc: the hub built again has the map
// button in focus, in every campaign (the fourth's is its local map).
TEST_F(KeyOrderTest, EscapeFromTheMapGivesTheHubItsMapButtonBack) {
    constexpr uint8_t kEscapeKey = 0x01;
    for (int mode = 0; mode < kCampaignModes; ++mode) {
        SCOPED_TRACE(mode);
        const int16_t mapY = mode < 2 ? 8800 : 6680;
        ShellSheet* s = dynamic_cast<ShellSheet*>(ShellAt(mode, ShellState::Hub));
        ASSERT_NE(s, nullptr);
        HubFrame* hub = Hub(s);
        ASSERT_NE(hub, nullptr);
        for (UiElement* e = hub->focusList; e != nullptr; e = e->secondLink)
            if (e->x == 600 && e->y == mapY) hub->FocusElement(e);
        ASSERT_EQ(hub->current->y, mapY);
        Key(testfront::kEnter);
        RunFrames(40);
        ASSERT_EQ(dynamic_cast<ShellSheet*>(TopSheet), nullptr) << "no map opened";
        Key(kEscapeKey);
        RunFrames(40);
        s = dynamic_cast<ShellSheet*>(TopSheet);
        ASSERT_NE(s, nullptr) << "the map did not hand back to the shell";
        ASSERT_NE(Hub(s), nullptr);
        ASSERT_NE(Hub(s)->current, nullptr);
        EXPECT_EQ(Hub(s)->current->x, 600);
        EXPECT_EQ(Hub(s)->current->y, mapY);
    }
    // A new shell after that still starts on the mission.
    ShellSheet* s = dynamic_cast<ShellSheet*>(ShellAt(0, ShellState::Hub));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Hub(s)->current->y, 400);
}

// Escape from every screen and frame the hub of each campaign opens goes
// back to the hub, wherever on it the focus stands: on the frame's own
// buttons or on the panel beside it (the mission pages' list of missions,
// the save frame's name).
TEST_F(KeyOrderTest, EscapeFromEveryScreenOfTheHubGoesBackToIt) {
    constexpr uint8_t kEscapeKey = 0x01;
    const ShellState states[] = {ShellState::LoadGame,   ShellState::EventPager,    ShellState::Roster,
                                 ShellState::HotSpotMenu, ShellState::SaveGame,     ShellState::Options,
                                 ShellState::ControlOptions, ShellState::MissionChoice, ShellState::MissionPage,
                                 ShellState::SkipFlight,  ShellState::CampaignMap,  ShellState::MissionSetup,
                                 ShellState::FlightPlan};
    for (int mode = 0; mode < kCampaignModes; ++mode)
        for (ShellState state : states) {
            // The mission choice and its pages are the second campaign's.
            const bool choice = state == ShellState::MissionChoice || state == ShellState::MissionPage;
            if (choice && mode != 1) continue;
            SCOPED_TRACE(testing::Message() << "mode " << mode << " state " << int(state));
            ClearTree();
            Career(mode, 3);
            g_Career.live.SetU8(career::kPlayerRank, 1);
            g_Career.live.SetI16(career::kMissionPage, 1);
            ShellSheet* s = OpenShell(40);
            ASSERT_NE(s, nullptr);
            s->state = static_cast<uint8_t>(state);
            s->currentFrame->Close(shell::kRedrawParent);
            RunFrames(40);
            ASSERT_NE(FocusSheet, nullptr);
            const bool onPanel = dynamic_cast<ShellSheet*>(TopSheet) != nullptr &&
                                 FocusSheet != static_cast<ShellSheet*>(TopSheet)->currentFrame;
            SCOPED_TRACE(onPanel ? "the focus on the panel" : "the focus on the screen");
            Key(kEscapeKey);
            RunFrames(40);
            s = dynamic_cast<ShellSheet*>(TopSheet);
            ASSERT_NE(s, nullptr) << "Escape leaves the screen standing";
            EXPECT_NE(Hub(s), nullptr) << "Escape leaves the frame standing";
            EXPECT_EQ(FocusSheet, Hub(s));
        }
}

// The news pages of every campaign with every kind of news, and of a day
// without news.
TEST_F(KeyOrderTest, TheNewsPagesStopOnlyOnWhatTheyShow) {
    for (int mode = 0; mode < kCampaignModes; ++mode)
        for (int variant : {0, 1}) {
            const std::string name = "news " + std::to_string(mode) + ", variant " + std::to_string(variant);
            ClearTree();
            Career(mode, 3, mode == 0 ? static_cast<int16_t>(variant) : 0);
            ClearEventFlags(g_Career.live);
            SetEventFlag(g_Career.live, EventFlag::MissionNotice);
            if (variant == 1 && mode != 0) SetEventFlag(g_Career.live, 2);
            ShellSheet* s = OpenShell(40);
            ASSERT_NE(s, nullptr) << name;
            s->state = static_cast<uint8_t>(ShellState::EventPager);
            s->currentFrame->Close(shell::kRedrawParent);
            RunFrames(40);
            ExpectKeysGoRound(name);
        }
}

// The in-flight map over a quick mission's flight and over each
// campaign's first mission (the fourth's local map): its close button is
// its one stop.
TEST_F(KeyOrderTest, TheInFlightMapStopsOnItsCloseButton) {
    constexpr uint16_t kMapKey = 0x32;   // M
    for (int mode = -1; mode < kCampaignModes; ++mode) {
        const std::string name = mode < 0 ? std::string("in-flight map, quick mission")
                                          : "in-flight map " + std::to_string(mode);
        ClearTree();
        if (mode < 0) testflight::PrepareQuickFlight(0);
        else testflight::PrepareCampaignFlight(mode);
        Start(NewFlightSheet);
        ASSERT_NE(Flight(), nullptr) << name;
        RunFrames(10);
        Press(kMapKey);
        RunFrames(6);
        ASSERT_NE(dynamic_cast<FlightMapSheet*>(FocusSheet), nullptr) << name;
        ExpectKeysGoRound(name);
    }
}

// The pages after a flight, by the demo's keys: each opens with the focus
// on its way on, which Enter takes. Escape takes it too on a page that
// only tells something and has no other button (the news, the message and
// the squadron's losses, as on a notice box); on the log of the flight and
// on the outcome it leaves the player where it is: a stray key neither skips the
// log unread nor chooses between trying again and ending the career. Tab
// stays on a lone button and goes from the outcome's way on to its end.
TEST_F(KeyOrderTest, TheScreensAfterAFlightGoOnByTheirKeys) {
    constexpr uint8_t kEscapeKey = 0x01;
    struct Page {
        const char* name;
        SheetFactory open;
        int mode;
        int flag;                 // a result flag set before it opens; -1 none
        ElementHandler way;       // the button in focus as it opens
        bool (*still)();          // the page still stands
    };
    const Page events = {"events of the flight", NewCombatReportSheet, 0, -1, EventLogFrame::Continue,
                         [] { return dynamic_cast<CombatReportSheet*>(TopSheet) != nullptr; }};
    const Page news = {"news", NewCareerEventSheet, 1, 11, CareerNewsFrame::Continue,
                       [] { return dynamic_cast<CareerEventSheet*>(TopSheet) != nullptr; }};
    Page quiet = news;
    quiet.name = "news of a day with nothing of its list";
    quiet.mode = 0;
    quiet.flag = 27;
    const Page message = {"message", NewCampaignEndSheet, 1, -1, MessageFrame::End,
                          [] { return dynamic_cast<CampaignEndSheet*>(TopSheet) != nullptr; }};
    const Page losses = {"the squadron's losses", NewCampaignSummarySheet, 1, summary::kDeadBit,
                         CampaignSummarySheet::Continue,
                         [] { return dynamic_cast<CampaignSummarySheet*>(TopSheet) != nullptr; }};
    const Page outcome = {"outcome", NewMissionOutcomeSheet, 2, -1, MissionOutcomeFrame::Continue,
                          [] { return dynamic_cast<MissionOutcomeSheet*>(TopSheet) != nullptr; }};
    struct Case {
        const Page& page;
        uint8_t key;
        ElementHandler focus;   // the button in focus after the key; none: the page has gone
    };
    const Case cases[] = {
        {events, testfront::kEnter, nullptr},
        {events, kEscapeKey, EventLogFrame::Continue},
        {events, kTab, EventLogFrame::Continue},
        {news, testfront::kEnter, nullptr},
        {news, kEscapeKey, nullptr},
        {news, kTab, CareerNewsFrame::Continue},
        {quiet, kEscapeKey, nullptr},
        {message, testfront::kEnter, nullptr},
        {message, kEscapeKey, nullptr},
        {message, kTab, MessageFrame::End},
        {losses, testfront::kEnter, nullptr},
        {losses, kEscapeKey, nullptr},
        {losses, kTab, CampaignSummarySheet::Continue},
        {outcome, testfront::kEnter, nullptr},
        {outcome, kEscapeKey, MissionOutcomeFrame::Continue},
        {outcome, kTab, MissionOutcomeFrame::End},
    };
    for (const Case& k : cases) {
        const Page& p = k.page;
        SCOPED_TRACE(std::string(p.name) + ", key " + std::to_string(k.key));
        ClearTree();
        Career(p.mode, 3);
        CareerRecord::CopyFrom(g_Career.snapshot, g_Career.live.Data(), kCareerBytes);
        ClearCareerFlags(g_Career.live);
        if (p.flag >= 0) SetResultFlag(g_Career.live, p.flag);
        Start(p.open);
        RunFrames(40);
        ASSERT_TRUE(p.still());
        ASSERT_NE(FocusSheet, nullptr);
        ASSERT_NE(FocusSheet->current, nullptr);
        EXPECT_EQ(FocusSheet->current->Press, p.way);
        Key(k.key);
        RunFrames(3);
        if (k.focus == nullptr) {
            EXPECT_FALSE(p.still()) << "the key leaves the page standing";
            continue;
        }
        ASSERT_TRUE(p.still()) << "the key leaves the page";
        ASSERT_NE(FocusSheet->current, nullptr);
        EXPECT_EQ(FocusSheet->current->Press, k.focus);
    }
}

// Space, as the README's key table says: it presses the element in focus
// as Enter does, types a blank in the pilot's name and the multiplayer
// name, and does nothing on the title, the save panel and the lobby.
TEST_F(KeyOrderTest, SpaceDoesWhatTheKeyTableSays) {
    constexpr uint8_t kSpace = 0x39;
    enum class Does { Presses, Blank, Nothing };
    auto does = [] {
        const CommandHandler h = FocusSheet->Commands()[kCommandBlank].handler;
        if (h == CommandPress) return Does::Presses;
        if (h == EditField::Blank || h == PilotNamePanel::Edit) return Does::Blank;
        EXPECT_TRUE(h == nullptr || h == CommandNothing);
        return Does::Nothing;
    };
    EXPECT_EQ(KeyTableCommand(kSpace), kCommandBlank);
    Start(NewTitleSheet);
    RunFrames(2);
    EXPECT_EQ(does(), Does::Nothing);
    auto* title = static_cast<TitleSheet*>(TopSheet);
    title->ChildSheet(NewTitleLoadFrame(title::kLoadFramePlace, title->window, &title->result));
    RunFrames(3);
    EXPECT_EQ(does(), Does::Presses);
    ClearTree();
    Start(NewCampaignSelectSheet);
    RunFrames(3);
    EXPECT_EQ(does(), Does::Presses);
    Key(kSpace);   // select: a new career's set-up
    RunFrames(3);
    ASSERT_NE(dynamic_cast<CareerSetupSheet*>(TopSheet), nullptr);
    EXPECT_EQ(does(), Does::Presses);
    CareerSetupSheet* setup = SetupAt(0, carsetup::kPilotName);
    ASSERT_NE(setup, nullptr);
    auto* panel = dynamic_cast<PilotNamePanel*>(setup->companion);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(does(), Does::Blank);
    Key(0x14);   // t, then a blank
    RunFrames(1);
    Key(kSpace);
    RunFrames(1);
    EXPECT_EQ(std::string(panel->name), "t \x7f");
    ASSERT_NE(ShellAt(0, ShellState::SaveGame), nullptr);
    EXPECT_EQ(does(), Does::Nothing);
    ClearTree();
    Start(NewMultiplayerSheet);
    RunFrames(2);
    EXPECT_EQ(does(), Does::Nothing);
    TopSheet->ChildSheet(NewPlayerNameFrame({3000, 4000}, TopSheet->window, &opener));
    RunFrames(3);
    EXPECT_EQ(does(), Does::Blank);
}

}  // namespace
