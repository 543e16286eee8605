// The flights sheet and its formation diagrams, on the first demo career's
// working copies made as the flight plan makes them: slot presses and
// swaps, the place buttons' two rotations, the flight toggles, a seeded run
// of random presses against the sheet's invariants, the column modes and
// their texts, the diagrams' layout, plans no loader should pass, the way
// from the flight plan and back, and the golden images.
#include "screens/setup/flights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "screens/setup/choicefr.h"
#include "support/fatal.h"
#include "support/golden.h"
#include "support/shell.h"

namespace flights_test {

using testshell::ShellTest;

struct Counts {
    int32_t available, assigned;
    int16_t flights[4];
};

class FlightsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_Settings.firstUnitDivisor = 3048;   // feet
        screen->LoadMouseCharacters(0x660D);  // the icons' and toggles' glyphs
        g_FlightsSheet = NewFlightsSheet;
        Career(0);
    }
    void TearDown() override {
        ClearTree();
        ShellTest::TearDown();
    }

    static CareerRecord& Live() { return g_Career.live; }
    static FlightPlanBlock Plan() { return Live().WorkingFlightPlan(); }

    static void SetCounts(const Counts& c) {
        FlightPlanBlock p = Plan();
        p.SetAvailable(c.available);
        p.SetAssigned(c.assigned);
        for (int f = 0; f < 4; ++f) p.SetFlightCount(f, c.flights[f]);
    }
    static void ExpectCounts(const Counts& c) {
        EXPECT_EQ(Plan().Available(), c.available);
        EXPECT_EQ(Plan().Assigned(), c.assigned);
        for (int f = 0; f < 4; ++f) EXPECT_EQ(Plan().FlightCount(f), c.flights[f]) << "flight " << f;
    }

    // The flight plan opened from the career, then its flights hot spot.
    FlightsSheet* Open(int frames = 2) {
        Start(NewFlightPlanSheet);
        RunFrames(2);
        auto* plan = dynamic_cast<FlightPlanSheet*>(TopSheet);
        if (plan == nullptr) return nullptr;
        FlightPlanSheet::OpenFlights(plan, nullptr);
        RunFrames(frames);
        return dynamic_cast<FlightsSheet*>(TopSheet);
    }

    // Each slot's record, told by a name word written into it.
    static void NameSlots() {
        for (int s = 0; s < kRosterSlots; ++s) Live().WorkingRoster(s).SetName(static_cast<uint16_t>(1000 + s));
    }
    static std::vector<int> Names() {
        std::vector<int> out;
        for (int s = 0; s < kRosterSlots; ++s) out.push_back(Live().WorkingRoster(s).Name() - 1000);
        return out;
    }

    static UiElement* Find(Sheet* s, ElementHandler press, int number) {
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->Press == press && static_cast<PlanElement*>(e)->number == number) return e;
        return nullptr;
    }
    static UiElement* FindDrawn(Sheet* s, ElementHandler draw, int number) {
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->Draw == draw && static_cast<PlanElement*>(e)->number == number) return e;
        return nullptr;
    }
    static void PressSlot(FlightsSheet* s, int slot) { FlightsSheet::PressSlot(s, Find(s, FlightsSheet::PressSlot, slot)); }
    static void PressPlace(FlightsSheet* s, int slot) {
        FlightsSheet::TogglePosition(s, Find(s, FlightsSheet::TogglePosition, slot));
    }
    static void PressToggle(FlightsSheet* s, int group) {
        FlightsSheet::ToggleFlight(s, Find(s, FlightsSheet::ToggleFlight, group));
    }

    std::set<std::string> PrintedAt(VirtualPoint p) const {
        std::set<std::string> out;
        for (const PrintedText& t : printed.texts)
            if (t.position.x == p.x && t.position.y == p.y) out.insert(t.text);
        return out;
    }
};

std::vector<int> Identity() {
    std::vector<int> v(kRosterSlots);
    for (int i = 0; i < kRosterSlots; ++i) v[i] = i;
    return v;
}

// --- Slots and swaps -----------------------------------------------------------------------

TEST_F(FlightsTest, SlotPressesSelectThenSwapWholeRecords) {
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    NameSlots();
    Live().WorkingRoster(7).SetMorale(99);
    EXPECT_EQ(Find(s, FlightsSheet::PressSlot, 0), nullptr);  // slot 0 takes no press
    ASSERT_NE(FindDrawn(s, FlightsSheet::DrawSlot, 0), nullptr);

    const Counts counts = {Plan().Available(), Plan().Assigned(),
                           {Plan().FlightCount(0), Plan().FlightCount(1), Plan().FlightCount(2), Plan().FlightCount(3)}};
    PressSlot(s, 7);
    EXPECT_EQ(s->firstSelection, 7);
    PressSlot(s, 7);  // again: still selected
    EXPECT_EQ(s->firstSelection, 7);
    EXPECT_EQ(Names(), Identity());
    PressSlot(s, 20);  // across groups
    EXPECT_EQ(s->firstSelection, -1);
    EXPECT_EQ(s->secondSelection, -1);
    std::vector<int> want = Identity();
    std::swap(want[7], want[20]);
    EXPECT_EQ(Names(), want);
    EXPECT_EQ(Live().WorkingRoster(20).Morale(), 99);  // the whole record moved
    ExpectCounts(counts);

    // A press in a group in column mode 3 drops the selection and opens the
    // pilot choice frame for that slot.
    PressSlot(s, 3);
    s->columnModes[3] = 3;
    Live().WorkingRoster(19).SetWingmanTactic(2);
    RunFrames(2);
    const uint32_t arrowLit = card.ScanOut().Rgb(6360 / 40 + 5, 240 / 40 + 5);
    PressSlot(s, 19);
    EXPECT_EQ(s->firstSelection, -1);
    RunFrames(2);
    auto* frame = dynamic_cast<PilotChoiceFrame*>(FocusSheet);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->target, 19);
    EXPECT_NE(card.ScanOut().Rgb(6360 / 40 + 5, 240 / 40 + 5), arrowLit);  // dimmed
    EXPECT_EQ(Names(), want);
}

// --- Place buttons and flight toggles -------------------------------------------------------

TEST_F(FlightsTest, PlaceButtonsTakePilotsOutAndPutThemBack) {
    struct Case {
        const char* what;
        Counts before;
        int slot;
        Counts after;
        std::vector<int> order;  // slots 6-11 afterwards (group 1)
    };
    const Case cases[] = {
        {"position 1 of a flight of four out", {14, 12, {4, 4, 4, 0}}, 7, {14, 11, {4, 3, 4, 0}}, {6, 8, 9, 7, 10, 11}},
        {"position 5 of a flight of three in", {14, 11, {5, 3, 3, 0}}, 11, {14, 12, {5, 4, 3, 0}}, {6, 7, 8, 11, 9, 10}},
        {"all assigned: a pilot behind stays", {12, 12, {4, 4, 4, 0}}, 11, {12, 12, {4, 4, 4, 0}}, {6, 7, 8, 9, 10, 11}},
        {"last active position out", {14, 12, {4, 4, 4, 0}}, 9, {14, 11, {4, 3, 4, 0}}, {6, 7, 8, 9, 10, 11}},
        {"first behind in", {14, 12, {4, 4, 4, 0}}, 10, {14, 13, {4, 5, 4, 0}}, {6, 7, 8, 9, 10, 11}},
    };
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NameSlots();
        SetCounts(k.before);
        PressPlace(s, k.slot);
        ExpectCounts(k.after);
        const std::vector<int> names = Names();
        EXPECT_EQ(std::vector<int>(names.begin() + 6, names.begin() + 12), k.order);
    }
    // Slot 0 has a place button that does nothing.
    NameSlots();
    SetCounts({14, 12, {4, 4, 4, 0}});
    PressPlace(s, 0);
    ExpectCounts({14, 12, {4, 4, 4, 0}});
    EXPECT_EQ(Names(), Identity());
}

TEST_F(FlightsTest, FlightTogglesEmptyAndFillFlights) {
    struct Case {
        const char* what;
        Counts before;
        int group;
        Counts after;
    };
    const Case cases[] = {
        {"flight 2 of four empties", {14, 12, {4, 4, 4, 0}}, 2, {14, 8, {4, 4, 0, 0}}},
        {"flight 0 keeps its leader", {14, 12, {4, 4, 4, 0}}, 0, {14, 9, {1, 4, 4, 0}}},
        {"flight 0 of one fills", {14, 9, {1, 4, 4, 0}}, 0, {14, 14, {6, 4, 4, 0}}},
        {"an empty flight takes the 3 left", {12, 9, {5, 4, 0, 0}}, 2, {12, 12, {5, 4, 3, 0}}},
        {"an empty flight takes G", {20, 8, {4, 4, 0, 0}}, 2, {20, 14, {4, 4, 6, 0}}},
        {"nothing left: nothing added", {8, 8, {4, 4, 0, 0}}, 2, {8, 8, {4, 4, 0, 0}}},
    };
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    NameSlots();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetCounts(k.before);
        PressToggle(s, k.group);
        ExpectCounts(k.after);
    }
    EXPECT_EQ(Names(), Identity());  // no record moves
    EXPECT_EQ(Find(s, FlightsSheet::ToggleFlight, 3), nullptr);  // group 3 has no toggle
}

TEST_F(FlightsTest, RandomPressesKeepTheSheetsInvariants) {
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    NameSlots();
    SetCounts({14, 12, {4, 4, 4, 0}});
    std::vector<UiElement*> buttons;
    for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == FlightsSheet::PressSlot || e->Press == FlightsSheet::TogglePosition ||
            e->Press == FlightsSheet::ToggleFlight)
            buttons.push_back(e);
    const std::vector<uint8_t> first(Live().WorkingRoster(0).Data(), Live().WorkingRoster(0).Data() + kPilotBytes);
    std::mt19937 random(50);
    for (int i = 0; i < 3000; ++i) {
        UiElement* e = buttons[random() % buttons.size()];
        e->Press(s, e);
        const FlightPlanBlock p = Plan();
        const int sum = p.FlightCount(0) + p.FlightCount(1) + p.FlightCount(2);
        ASSERT_EQ(p.Assigned(), sum) << "press " << i;
        ASSERT_LE(p.Assigned(), p.Available());
        ASSERT_GE(p.FlightCount(0), 1);
        for (int f = 0; f < 3; ++f) ASSERT_TRUE(p.FlightCount(f) >= 0 && p.FlightCount(f) <= 6);
        ASSERT_NE(s->firstSelection, 0);
    }
    std::vector<int> names = Names();
    EXPECT_EQ(names[0], 0);
    EXPECT_EQ(0, std::memcmp(first.data(), Live().WorkingRoster(0).Data(), kPilotBytes));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, Identity());
}

// --- Column modes and their texts ----------------------------------------------------------

TEST_F(FlightsTest, ColumnModesWrapAndShowTheirColumns) {
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    PressSlot(s, 8);
    UiElement* previous = Find(s, FlightsSheet::PreviousColumns, 1);
    UiElement* next = Find(s, FlightsSheet::NextColumns, 1);
    previous->Press(s, previous);
    EXPECT_EQ(s->columnModes[1], 3);
    next->Press(s, next);
    EXPECT_EQ(s->columnModes[1], 0);
    EXPECT_EQ(s->firstSelection, 8);  // the selection stays

    // Mode 1: byte 2 of 16 shows the top band and is stored as 15.
    Live().WorkingRoster(1).SetSkill(16);
    Live().WorkingRoster(1).SetMorale(255);
    Live().WorkingRoster(1).SetTactics(3);
    Live().WorkingRoster(1).SetKillCount(7);
    s->columnModes[0] = 1;
    // Mode 2 on group 1 with formation 1, on group 0 with formation 0.
    s->columnModes[1] = 2;
    Plan().SetFormationType(0, 0);
    Plan().SetFormationType(1, 1);
    // Mode 3 on group 3 (its own formation number is not used there).
    s->columnModes[3] = 3;
    Live().WorkingRoster(19).SetWingmanTactic(4);
    printed.Clear();
    s->Redraw(4, nullptr);
    RunFrames(2);
    const int16_t y1 = 2800 + 1120;
    EXPECT_EQ(PrintedAt({1360 + 160, y1}), std::set<std::string>{"Eager"});
    EXPECT_EQ(PrintedAt({1360 + 2560, y1}), std::set<std::string>{"Wild"});
    EXPECT_EQ(PrintedAt({1360 + 4480, y1}), std::set<std::string>{"Ace"});
    EXPECT_EQ(PrintedAt({1360 + 6000, y1}), std::set<std::string>{" 7"});
    EXPECT_EQ(Live().WorkingRoster(1).Skill(), 15);
    // Formation 0's position 1 at group 0 would be 28 / 120 / +5; group 1's
    // formation 1 position 1 is 60 / 090 / +0; nothing at position 0.
    EXPECT_EQ(PrintedAt({13800 + 1120 + 320, y1}), std::set<std::string>{" 196 ft   090 deg   +0 ft"});  // 60 m, under "Distance Bearing Height"
    EXPECT_TRUE(PrintedAt({13800 + 1120 + 320, 2800}).empty());
    EXPECT_EQ(PrintedAt({13800 + 1120, 12440 + 1120 * 1}).size(), 1u);  // slot 19's choice
    const FormationFigures f = FiguresOf(0, 1);
    EXPECT_EQ(f.metres, 28);
    EXPECT_EQ(f.degrees, 120);
    EXPECT_EQ(f.heightMetres, 5);
    EXPECT_EQ(FiguresOf(40, 1).metres, 28);  // a number outside the table reads formation 0
}

TEST_F(FlightsTest, GroupTitlesFollowTheGameMode) {
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    struct Case {
        uint8_t mode;
        const char* group3;  // entry 3 of the list, or none
    };
    const Case cases[] = {{0, "D Flight"}, {3, "D Flight"}, {1, "Fourth flight"}, {2, "Fourth flight"}, {4, nullptr},
                          {6, nullptr}};
    const uint8_t kept = g_GameMode;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        g_GameMode = k.mode;
        printed.Clear();
        FlightsSheet::DrawGroupTitle(s, FindDrawn(s, FlightsSheet::DrawGroupTitle, 3));
        if (k.group3 == nullptr) EXPECT_TRUE(printed.texts.empty());
        else EXPECT_EQ(PrintedAt({19920 - 5080, 9880}), std::set<std::string>{k.group3});
    }
    g_GameMode = kept;
}

// --- The diagrams --------------------------------------------------------------------------

TEST_F(FlightsTest, DiagramsPlaceEachFlightsIcons) {
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->layoutCounter, 3);
    auto x = [&](int n) { return s->diagramIcons[n]->x; };
    auto y = [&](int n) { return s->diagramIcons[n]->y; };
    FlightPlanBlock p = Plan();
    p.SetFormationType(0, 4);
    p.SetFormationType(1, 4);
    p.SetFormationType(2, 7);
    s->LayoutDiagrams();
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(y(6 * f), 960 + 4800 * f);  // nothing ahead: the leader on the top edge
        int left = 32767;
        for (int k = 0; k < 6; ++k) left = std::min<int>(left, x(6 * f + k));
        EXPECT_EQ(left, f == 1 ? 9000 : 8200);
    }
    EXPECT_EQ(y(12), 960 + 4800 * 2 + 2920);  // all ahead: the leader on the bottom edge

    // Formation 0 on flight 0: the rectangles exactly.
    p.SetFormationType(0, 0);
    s->LayoutDiagrams();
    // Leader at ((0 - left) x 3800 / W + 8200, 960): the box runs from
    // position 4 (left) to position 5 (right), from the leader (ahead) to
    // position 5 (behind).
    const VirtualPoint want[6] = {{9719, 960}, {10479, 1933}, {8959, 1933}, {11239, 2906}, {8200, 2907}, {11999, 3880}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(x(k), want[k].x) << k;
        EXPECT_EQ(y(k), want[k].y) << k;
        EXPECT_EQ(s->diagramIcons[k]->w, 920);
        EXPECT_EQ(s->diagramIcons[k]->h, 680);
    }

    // The arrows wrap; a change to flight 2 lays out all three, the others
    // stay where they were.
    std::vector<VirtualPoint> before;
    for (int k = 0; k < 12; ++k) before.push_back({x(k), y(k)});
    FlightsSheet::NextFormation(s, Find(s, FlightsSheet::NextFormation, 2));
    EXPECT_EQ(Plan().FormationType(2), 0);
    FlightsSheet::PreviousFormation(s, Find(s, FlightsSheet::PreviousFormation, 2));
    EXPECT_EQ(Plan().FormationType(2), 7);
    FlightsSheet::PreviousFormation(s, Find(s, FlightsSheet::PreviousFormation, 2));
    EXPECT_EQ(Plan().FormationType(2), 6);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(x(k), before[k].x);
        EXPECT_EQ(y(k), before[k].y);
    }
}

TEST_F(FlightsTest, IconsShowOnlyTheActiveAircraft) {
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    SetCounts({14, 13, {3, 6, 4, 0}});
    Plan().SetFormationType(1, 7);  // kind 0 everywhere: glyph 55
    printed.Clear();
    for (int n = 0; n < flights::kIcons; ++n) FlightsSheet::DrawDiagramIcon(s, s->diagramIcons[n]);
    std::vector<std::string> numbers;
    for (const PrintedText& t : printed.texts) numbers.push_back(t.text);
    const std::vector<std::string> want = {"1", "2", "3", "1", "2", "3", "4", "5", "6", "1", "2", "3", "4"};
    EXPECT_EQ(numbers, want);
}

// Formations without width and numbers outside the table: drawn safely.
TEST_F(FlightsTest, OddFormationsAreLaidOutSafely) {
    FlightsSheet* s = Open();
    ASSERT_NE(s, nullptr);
    for (int16_t formation : {13, 40, -3, 8}) {
        SCOPED_TRACE(formation);
        Plan().SetFormationType(0, formation);
        s->LayoutDiagrams();
        s->Redraw(4, nullptr);
        RunFrames(1);
    }
    Plan().SetFormationType(0, 13);  // every place straight behind: no width
    s->LayoutDiagrams();
    EXPECT_EQ(s->diagramIcons[0]->x, 8200 + 1900);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(s->diagramIcons[k]->x, 8200 + 1900);
    Plan().SetFormationType(0, 40);
    s->LayoutDiagrams();
    const int16_t x40 = s->diagramIcons[1]->x;
    Plan().SetFormationType(0, 0);
    s->LayoutDiagrams();
    EXPECT_EQ(s->diagramIcons[1]->x, x40);  // read as formation 0
    Plan().SetFormationType(0, 40);
    FlightsSheet::PreviousFormation(s, Find(s, FlightsSheet::PreviousFormation, 0));
    EXPECT_EQ(Plan().FormationType(0), 7);
    Plan().SetFormationType(0, 40);
    FlightsSheet::NextFormation(s, Find(s, FlightsSheet::NextFormation, 0));
    EXPECT_EQ(Plan().FormationType(0), 0);
}

// Plans that do not fit the roster or the formations' places: a fatal
// report before the sheet reads anything (checked without a screen, which
// a fatal report shuts down).
class FlightsPlanCheckTest : public MachineTest {};

TEST_F(FlightsPlanCheckTest, APlanThatDoesNotFitIsFatal) {
    FlightPlanBlock plan = g_Career.live.WorkingFlightPlan();
    for (int f = 0; f < 4; ++f) plan.SetFlightCount(f, 1);
    struct Bad {
        int16_t groupSize;
        int16_t count;
        int line;
    };
    for (const Bad& b : {Bad{0, 0, flights::kGroupSizeLine}, Bad{7, 3, flights::kGroupSizeLine},
                         Bad{-6, 3, flights::kGroupSizeLine}, Bad{6, 7, flights::kFlightCountLine},
                         Bad{6, -1, flights::kFlightCountLine}, Bad{2, 3, flights::kFlightCountLine}}) {
        SCOPED_TRACE(b.groupSize * 100 + b.count);
        plan.SetPilotsPerFlight(b.groupSize);
        plan.SetFlightCount(1, b.count);
        const FatalExit e = ExpectFatal([] { CheckFlightsPlan(); });
        EXPECT_EQ(e.line, b.line);
    }
    plan.SetPilotsPerFlight(6);
    plan.SetFlightCount(1, 6);
    CheckFlightsPlan();  // a plan that fits passes
}

// --- The way there and back ----------------------------------------------------------------

TEST_F(FlightsTest, TheFlightPlanLeadsHereAndItsOkKeepsTheEdits) {
    Start(NewFlightPlanSheet);
    RunFrames(2);
    auto* plan = dynamic_cast<FlightPlanSheet*>(TopSheet);
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(plan->current, nullptr);
    EXPECT_EQ(plan->current->Press, FlightPlanSheet::OpenFlights);
    plan->current->Press(plan, plan->current);
    RunFrames(2);
    auto* s = dynamic_cast<FlightsSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->current, nullptr);
    EXPECT_EQ(s->current->Press, FlightsSheet::Back);  // the back button has the focus
    NameSlots();
    SetCounts({14, 12, {4, 4, 4, 0}});
    PressSlot(s, 2);
    PressSlot(s, 14);
    PressToggle(s, 1);
    FlightsSheet::NextFormation(s, Find(s, FlightsSheet::NextFormation, 0));
    s->current->Press(s, s->current);
    RunFrames(2);
    plan = dynamic_cast<FlightPlanSheet*>(TopSheet);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(Names()[2], 14);  // the working copies as the sheet left them
    FlightPlanSheet::Accept(plan, nullptr);
    RunFrames(2);
    const FlightPlanBlock kept = Live().FlightPlan();
    EXPECT_EQ(kept.Assigned(), 8);
    EXPECT_EQ(kept.FlightCount(1), 0);
    EXPECT_EQ(kept.FormationType(0), 1);
    EXPECT_EQ(Live().Roster(2).Name(), 1014);
    EXPECT_EQ(Live().Roster(14).Name(), 1002);
}

// --- Golden images ---------------------------------------------------------------------------

TEST_F(FlightsTest, TheSheetLooksAsItDid) {
    struct Case {
        const char* golden;
        bool modes;       // groups 0-3 in column modes 0-3
        bool formations;  // formations 4, 7 and 1 and a flight of three
        bool choice;      // the pilot choice frame open
    };
    const Case cases[] = {{"flights0123", true, false, false},
                          {"flightsformations", false, true, false},
                          {"flightspilotchoice", false, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        Career(0);
        FlightsSheet* s = Open(3);
        ASSERT_NE(s, nullptr);
        SetCounts({14, 13, {6, 4, 3, 0}});
        if (k.modes)
            for (int g = 0; g < 4; ++g) s->columnModes[g] = static_cast<uint8_t>(g);
        if (k.formations) {
            Plan().SetFormationType(0, 4);
            Plan().SetFormationType(1, 7);
            Plan().SetFormationType(2, 1);
            s->LayoutDiagrams();
        }
        if (k.choice) {
            s->columnModes[1] = 3;
            PressSlot(s, 9);
        }
        s->Redraw(5, nullptr);
        RunFrames(3);
        testgolden::Check(k.golden);
    }
}

}  // namespace
