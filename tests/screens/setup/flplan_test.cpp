// The flight plan sheet, its diagram and the choice frames: opening from
// the shell copies the career's plan and roster, reopening keeps the
// working copies' edits; the arrows; OK and cancel; the texts by game mode
// and flight; the layout of arrangements and formations (with formations
// and plans no loader should pass); the choice frames; the golden images.
#include "screens/setup/flplan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bfields/formtab.h"
#include "screens/setup/choicefr.h"
#include "support/golden.h"
#include "support/shell.h"

namespace flplan_test {

using testshell::ShellTest;

// Test-side copy of the plan fields the sheet reads; the defaults give arrangement 0, formations
// 0, 1 and 2, three flights of six with flight 3 empty, every leader choice 0 and six slots a
// flight.
struct Plan {
    int16_t arrangement = 0;
    int16_t formations[3] = {0, 1, 2};
    int16_t counts[4] = {6, 6, 6, 0};
    uint8_t choices[3] = {0, 0, 0};
    int16_t slots = 6;
};

// Writes formations and leader choices for flights 0-2 only, but counts for all four flights, so
// flight 3's formation and choice keep whatever the block held before.
void WritePlan(FlightPlanBlock block, const Plan& p) {
    block.SetSquadronFormation(p.arrangement);
    for (int f = 0; f < 3; ++f) {
        block.SetFormationType(f, p.formations[f]);
        block.SetLeaderTactic(f, p.choices[f]);
    }
    for (int f = 0; f < 4; ++f) block.SetFlightCount(f, p.counts[f]);
    block.SetPilotsPerFlight(p.slots);
}

// The element's rectangle corner as a point, so positions compare with VirtualPoint expectations.
VirtualPoint At(const UiElement* e) { return {e->x, e->y}; }

class FlightPlanTest : public ShellTest {
protected:
    // The divisor 3048 makes the texts show 100 m as 328 ft and 50 m as 164 ft. g_FlightsSheet is
    // cleared so the flights hot spot keeps the default handler, as the opening test checks.
    void SetUp() override {
        ShellTest::SetUp();
        g_Settings.firstUnitDivisor = 3048;   // feet
        screen->LoadMouseCharacters(0x660D);  // the markers' and arrows' glyphs
        g_FlightsSheet = nullptr;
        Career(0);
    }
    void TearDown() override {
        ClearTree();
        // Cleared again so a test that sets the flights constructor cannot carry it into the next
        // one.
        g_FlightsSheet = nullptr;
        ShellTest::TearDown();
    }

    static CareerRecord& Live() { return g_Career.live; }
    // Raw pointer at a byte offset into the career record, used with the career:: offsets to fill
    // or compare whole blocks.
    static uint8_t* Bytes(int at) { return Live().Data() + at; }

    // The plan in the career record, then the sheet opened as the shell
    // opens it.
    FlightPlanSheet* Open(const Plan& p, int frames = 2) {
        // Writes the stored plan, not the working copy, because opening the sheet copies the
        // stored plan and roster over the working copies.
        WritePlan(Live().FlightPlan(), p);
        Start(NewFlightPlanSheet);
        RunFrames(frames);
        return dynamic_cast<FlightPlanSheet*>(TopSheet);
    }

    // The sheet built straight on a working plan, without the frame loop.
    static std::unique_ptr<FlightPlanSheet> Build(const Plan& p) {
        // The working copy is written directly because no opening step runs to copy it. The sheet
        // is not put in the tree, no frames run, and the unique_ptr deletes it at the end of the
        // case.
        WritePlan(Live().WorkingFlightPlan(), p);
        return std::make_unique<FlightPlanSheet>();
    }

    // An element of a sheet by its rectangle's corner.
    static UiElement* ElementAt(Sheet* s, int16_t x, int16_t y) {
        // Walks drawnList through firstLink and returns the first element with that corner, or
        // null if none has it.
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->x == x && e->y == y) return e;
        return nullptr;
    }
    static UiElement* ChoiceButton(Sheet* s, int flight) {
        // Choice buttons sit at x 5360 in rows 720 apart from 16680, so flight 2's is at 18120,
        // the row of its choice text.
        return ElementAt(s, 5360, static_cast<int16_t>(16680 + 720 * flight));
    }

    // The texts printed in a box that starts at a point (each once).
    std::set<std::string> PrintedAt(VirtualPoint p) const {
        // A set, so a text drawn several times at one point counts once; comparing with a
        // one-element set checks that nothing else was printed there.
        std::set<std::string> out;
        for (const PrintedText& t : printed.texts)
            if (t.position.x == p.x && t.position.y == p.y) out.insert(t.text);
        return out;
    }
    // Matches anywhere on the screen, for description texts whose position the tests do not fix.
    bool PrintedString(const std::string& text) const {
        for (const PrintedText& t : printed.texts)
            if (t.text == text) return true;
        return false;
    }
};

// --- Opening, reopening, OK and cancel ------------------------------------------------------

TEST_F(FlightPlanTest, OpeningCopiesThePlanAndRosterReopeningKeepsTheWorkingEdits) {
    Plan p;
    p.arrangement = 2;
    p.choices[1] = 4;
    Live().Roster(5).SetWingmanTactic(3);
    // The working blocks are filled with junk first, so the comparisons below prove that opening
    // copied both whole blocks from the stored ones.
    std::memset(Bytes(career::kWorkingPlan), 0x55, kFlightPlanBytes);
    std::memset(Bytes(career::kWorkingRoster), 0x77, kRosterSlots * kPilotBytes);
    FlightPlanSheet* s = Open(p);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(0, std::memcmp(Bytes(career::kWorkingPlan), Bytes(career::kFlightPlan), kFlightPlanBytes));
    EXPECT_EQ(0, std::memcmp(Bytes(career::kWorkingRoster), Bytes(career::kRoster), kRosterSlots * kPilotBytes));
    // The sheet's own arrangement field starts from the stored plan's squadron formation.
    EXPECT_EQ(s->arrangement, 2);
    // The flights hot spot holds the focus, and takes no press until the
    // flights sheet exists.
    ASSERT_NE(s->current, nullptr);
    EXPECT_EQ(At(s->current).x, 23000);
    EXPECT_EQ(At(s->current).y, 3280);
    EXPECT_EQ(s->current->Press, UiElement::DefaultHandler);

    // Edits on the sheet: an arrangement, a formation, a choice, a roster swap.
    FlightPlanSheet::NextArrangement(s, nullptr);
    // Formation arrows write the working plan at once, 1 to 2 here, while the arrangement arrow
    // changes only the sheet's field.
    FlightPlanSheet::NextFormation(s, s->nextArrows[1]);
    Live().WorkingFlightPlan().SetLeaderTactic(2, 5);
    Live().WorkingRoster(0).SetWingmanTactic(2);
    EXPECT_EQ(s->arrangement, 3);
    EXPECT_EQ(Live().WorkingFlightPlan().SquadronFormation(), 2);  // the sheet's field only

    // Back from the flights sheet: the arrangement change is gone, the rest stays.
    s->SwitchRoot(ReopenFlightPlanSheet);
    RunFrames(2);
    s = dynamic_cast<FlightPlanSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->arrangement, 2);
    EXPECT_EQ(Live().WorkingFlightPlan().FormationType(1), 2);
    EXPECT_EQ(Live().WorkingFlightPlan().LeaderTactic(2), 5);
    EXPECT_EQ(Live().WorkingRoster(0).WingmanTactic(), 2);
    // Nothing reaches the stored plan before OK.
    EXPECT_EQ(Live().FlightPlan().FormationType(1), 1);
}

TEST_F(FlightPlanTest, OkStoresWhatTheSheetShowsCancelStoresNothing) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        // Each pass starts from a fresh tree and career so the cancel pass does not see what OK
        // stored.
        ClearTree();
        Career(0);
        FlightPlanSheet* s = Open(Plan{});
        ASSERT_NE(s, nullptr);
        // Every career byte before the working plan's offset; a cancel must leave all of them
        // unchanged.
        const std::vector<uint8_t> before(Live().Data(), Live().Data() + career::kWorkingPlan);
        // The arrangement wraps below 0 to 4, the highest of the five arrangements.
        FlightPlanSheet::PreviousArrangement(s, nullptr);                // 0 to 4
        FlightPlanSheet::PreviousFormation(s, s->previousArrows[2]);    // 2 to 1
        Live().WorkingFlightPlan().SetLeaderTactic(0, 3);
        std::vector<uint8_t> first(Bytes(career::kWorkingRoster), Bytes(career::kWorkingRoster) + kPilotBytes);
        // Swaps working roster slots 0 and 23 as raw records, through the copy of slot 0 kept in
        // first.
        std::memcpy(Bytes(career::kWorkingRoster), Bytes(career::kWorkingRoster + 23 * kPilotBytes), kPilotBytes);
        std::memcpy(Bytes(career::kWorkingRoster + 23 * kPilotBytes), first.data(), kPilotBytes);
        if (ok) FlightPlanSheet::Accept(s, nullptr);
        else FlightPlanSheet::Cancel(s, nullptr);
        RunFrames(2);
        EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
        if (!ok) {
            EXPECT_EQ(0, std::memcmp(before.data(), Live().Data(), before.size()));
            continue;
        }
        FlightPlanBlock plan = Live().FlightPlan();
        // OK stores the sheet's arrangement field as well, although it was never written to the
        // working plan.
        EXPECT_EQ(plan.SquadronFormation(), 4);
        EXPECT_EQ(plan.FormationType(2), 1);
        EXPECT_EQ(plan.LeaderTactic(0), 3);
        // After OK the stored plan and roster equal the working copies byte for byte, including
        // the swapped slot 23.
        EXPECT_EQ(0, std::memcmp(Bytes(career::kFlightPlan), Bytes(career::kWorkingPlan), kFlightPlanBytes));
        EXPECT_EQ(0, std::memcmp(Bytes(career::kRoster + 23 * kPilotBytes), first.data(), kPilotBytes));
        EXPECT_EQ(0, std::memcmp(Bytes(career::kRoster), Bytes(career::kWorkingRoster), kRosterSlots * kPilotBytes));
    }
}

TEST_F(FlightPlanTest, TheShellsFlightPlanStateOpensTheSheet) {
    ShellSheet* shell = OpenShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(ShellStateReady(ShellState::FlightPlan));
    // The shell is put in its flight plan state and its current frame closed with a redraw of the
    // parent; three frames later the flight plan sheet is on top.
    shell->state = static_cast<uint8_t>(ShellState::FlightPlan);
    ASSERT_NE(shell->currentFrame, nullptr);
    shell->currentFrame->Close(shell::kRedrawParent);
    RunFrames(3);
    EXPECT_NE(dynamic_cast<FlightPlanSheet*>(TopSheet), nullptr);
}

// --- The arrows ----------------------------------------------------------------------------

TEST_F(FlightPlanTest, ArrowsStepTheArrangementAndEachFlightsFormation) {
    struct Case {
        const char* what;
        // A flight of -1 selects the arrangement arrows instead of a formation's.
        int flight;      // -1 the arrangement
        bool next;
        int16_t from, to;
    };
    // Arrangements wrap over 0-4 and formations over 0-7. Up from 7 or any out-of-range number
    // gives 0. Down from 0, a negative or 99 gives the top value, but down from 13 gives 12.
    const Case cases[] = {
        {"arrangement up from 4", -1, true, 4, 0},   {"arrangement down from 0", -1, false, 0, 4},
        {"arrangement up from 1", -1, true, 1, 2},   {"arrangement down from 3", -1, false, 3, 2},
        {"arrangement up from 9", -1, true, 9, 0},   {"arrangement down from 9", -1, false, 9, 4},
        {"flight 0 up from 7", 0, true, 7, 0},       {"flight 0 down from 0", 0, false, 0, 7},
        {"flight 1 up from 7", 1, true, 7, 0},       {"flight 1 down from 0", 1, false, 0, 7},
        {"flight 2 up from 7", 2, true, 7, 0},       {"flight 2 down from 0", 2, false, 0, 7},
        {"flight 1 up from 3", 1, true, 3, 4},       {"flight 2 down from 5", 2, false, 5, 4},
        {"flight 0 up from 13", 0, true, 13, 0},     {"flight 0 down from 13", 0, false, 13, 12},
        {"flight 2 up from 99", 2, true, 99, 0},     {"flight 2 down from 99", 2, false, 99, 7},
        {"flight 1 up from -5", 1, true, -5, 0},     {"flight 1 down from -5", 1, false, -5, 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Plan p;
        // The other flights get 10, 11 and 12 so the check below sees that only the pressed
        // flight's formation changed.
        p.formations[0] = 10, p.formations[1] = 11, p.formations[2] = 12;
        if (k.flight >= 0) p.formations[k.flight] = k.from;
        else p.arrangement = k.from;
        auto s = Build(p);
        if (k.flight < 0) {
            (k.next ? FlightPlanSheet::NextArrangement : FlightPlanSheet::PreviousArrangement)(s.get(), nullptr);
            EXPECT_EQ(s->arrangement, k.to);
            // The arrangement arrows leave the working plan's squadron formation at its old value.
            EXPECT_EQ(Live().WorkingFlightPlan().SquadronFormation(), k.from);
            continue;
        }
        UiElement* arrow = k.next ? s->nextArrows[k.flight] : s->previousArrows[k.flight];
        arrow->Press(s.get(), arrow);
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ(Live().WorkingFlightPlan().FormationType(f), f == k.flight ? k.to : p.formations[f]) << f;
    }
}

// --- Texts -----------------------------------------------------------------------------------

TEST_F(FlightPlanTest, FlightNamesInTheCampaignsOffsetsForFlightsOneAndTwo) {
    struct Case {
        int mode;
        bool names;
    };
    // Modes 5 and 6 print no flight names; the leader choice texts appear in every mode.
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {5, false}, {6, false}};
    // Modes 0 and 3 name the flights by letter (7691), modes 1 and 2 by
    // number (7692).
    const std::string letters[3] = {"A Flight", "B Flight", "C Flight"};
    const std::string numbers[3] = {"First flight", "Second flight", "Third flight"};
    const std::string choices[3] = {"Avoid a fight", "Keep formation", "Attack at will"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        ClearTree();
        g_GameMode = static_cast<uint8_t>(k.mode);
        printed.Clear();
        Plan p;
        // Choice 5 prints "Avoid a fight", 0 "Keep formation" and 1 "Attack at will", matching the
        // strings below flight by flight.
        p.choices[0] = 5, p.choices[2] = 1;
        WritePlan(Live().FlightPlan(), p);
        Start(NewFlightPlanSheet);
        RunFrames(2);
        ASSERT_NE(dynamic_cast<FlightPlanSheet*>(TopSheet), nullptr);
        for (int f = 0; f < 3; ++f) {
            const int16_t y = static_cast<int16_t>(16680 + 720 * f);
            const std::string& name = (k.mode == 1 || k.mode == 2) ? numbers[f] : letters[f];
            if (k.names) EXPECT_EQ(PrintedAt({400, y}), std::set<std::string>{name});
            else EXPECT_TRUE(PrintedAt({400, y}).empty());
            EXPECT_EQ(PrintedAt({5360, y}), std::set<std::string>{choices[f]});
        }
        // Flight 0 leads and prints no offset; flights 1 and 2 print their distance, bearing and
        // height from it, converted to feet.
        EXPECT_TRUE(PrintedAt({13360, 16680}).empty());
        // 100 m and 50 m in the flight screens' feet.
        EXPECT_EQ(PrintedAt({13360, 17400}), std::set<std::string>{" 328 ft at 135 deg, height +164 ft"});
        EXPECT_EQ(PrintedAt({13360, 18120}), std::set<std::string>{" 328 ft at 225 deg, height +328 ft"});
    }
}

// --- The layout ----------------------------------------------------------------------------

TEST_F(FlightPlanTest, TheLayoutOfArrangementsAndFormations) {
    struct Case {
        const char* what;
        Plan plan;
        // Corners of the three flight boxes; each flight's marker area starts 80 right and 680
        // below its box corner.
        VirtualPoint boxes[3];
        std::vector<VirtualPoint> flight0;   // markers 1-6, when checked
    };
    Plan a0;
    Plan a1;
    a1.arrangement = 1;
    Plan a3;
    a3.arrangement = 3;
    Plan behind;   // formation 13: every wingman straight behind, no width
    behind.formations[0] = 13;
    Plan out;      // a stored number past the table reads formation 0
    out.formations[0] = 40;
    // Arrangement 0 puts flight 0 top centre, flight 1 bottom right and flight 2 bottom left. In
    // formation 0 the markers span the whole 3800 by 2920 area, from x 8560 to 12359 and y 2400 to
    // 5320. Formation 13 has no width, so every marker is centred at 8560 + 1900 = 10460 and the
    // 2920 height splits into five steps of 584.
    const Case cases[] = {
        {"arrangement 0, formations 0 1 2", a0, {{8480, 1720}, {16440, 12080}, {520, 12080}},
         {{10079, 2400}, {10839, 3373}, {9319, 3373}, {11599, 4346}, {8560, 4347}, {12359, 5320}}},
        {"arrangement 1 has no width", a1, {{8480, 1720}, {8480, 6904}, {8480, 12080}}, {}},
        {"arrangement 3 has no height", a3, {{520, 6900}, {8486, 6900}, {16440, 6900}}, {}},
        {"formation 13", behind, {{8480, 1720}, {16440, 12080}, {520, 12080}},
         {{10460, 2400}, {10460, 2984}, {10460, 3568}, {10460, 4152}, {10460, 4736}, {10460, 5320}}},
        {"formation 40", out, {{8480, 1720}, {16440, 12080}, {520, 12080}},
         {{10079, 2400}, {10839, 3373}, {9319, 3373}, {11599, 4346}, {8560, 4347}, {12359, 5320}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto s = Build(k.plan);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(At(s->boxes[f]).x, k.boxes[f].x) << f;
            EXPECT_EQ(At(s->boxes[f]).y, k.boxes[f].y) << f;
            const int32_t ax = k.boxes[f].x + 80, ay = k.boxes[f].y + 680;
            // The next arrow is 4360 right of the area's left edge and the previous arrow 4000
            // right, both 480 above the area.
            EXPECT_EQ(At(s->nextArrows[f]).x, ax + 4360);
            EXPECT_EQ(At(s->previousArrows[f]).x, ax + 4000);
            EXPECT_EQ(At(s->previousArrows[f]).y, ay - 480);
            // Every marker inside its flight's area.
            for (int m = 0; m < 6; ++m) {
                const UiElement* e = s->markers[6 * f + m];
                EXPECT_GE(e->x, ax);
                EXPECT_LE(e->x, ax + 3800);
                EXPECT_GE(e->y, ay);
                EXPECT_LE(e->y, ay + 2920);
            }
        }
        // An empty flight0 list checks only that the markers stay inside the area.
        for (size_t m = 0; m < k.flight0.size(); ++m) {
            EXPECT_EQ(At(s->markers[m]).x, k.flight0[m].x) << m;
            EXPECT_EQ(At(s->markers[m]).y, k.flight0[m].y) << m;
        }
    }
}

// Values are Q15 with 0x8000 as one. 0x4000 (+0.5) gives 1 and -0x4000 (-0.5) gives 0, so halves
// round upwards; 0xC000 (1.5) gives 2 and -0xC000 gives -1. 32767 × 30000 / 32768 is 29999.08, so
// it rounds to 29999.
TEST(FlightPlanRounding, AnExactHalfGoesUpwards) {
    const struct {
        int32_t v, rounded;
    } cases[] = {{0x4000, 1}, {0x3FFF, 0}, {-0x4000, 0}, {-0x4001, -1}, {0xC000, 2}, {-0xC000, -1},
                 {32767 * 30000, 29999}, {-32767 * 30000, -29999}};
    for (const auto& c : cases) EXPECT_EQ(RoundQ15(c.v), c.rounded) << c.v;
}

TEST_F(FlightPlanTest, MarkerGlyphsAndBoxColours) {
    struct Case {
        const char* what;
        Plan plan;
        std::vector<int> glyphs;   // markers 1-18
    };
    // Glyphs are read per marker: 54 for each flight's leader, 53 for a higher wingman, 55 for a
    // lower one and -1 for no marker. Markers past a flight's count, past the slots' places or
    // past flight 3 get -1.
    Plan full;                     // formations 0 (all higher), 1 (higher), 2 (higher)
    Plan fewer;
    fewer.counts[0] = 3, fewer.counts[1] = 1, fewer.counts[2] = 0;
    Plan low;                      // formation 7: every wingman lower
    low.formations[1] = 7, low.formations[2] = 4;
    Plan none;
    none.slots = 0;
    // With seven slots the markers run seven to a flight, so markers 7 and 14 land on the seventh
    // place, which has none.
    Plan seven;                    // seven slots: the seventh has no place
    seven.slots = 7;
    seven.counts[0] = 7, seven.counts[1] = 7, seven.counts[2] = 4;
    Plan one;                      // one slot a flight: markers 5-18 past flight 3
    // With one slot, markers 1-4 are the leaders of flights 0-3 and the rest fall past flight 3.
    one.slots = 1;
    one.counts[3] = 1;
    const int h = 53, l = 55, L = 54, n = -1;
    const Case cases[] = {
        {"six each", full, {L, h, h, h, h, h, L, h, h, h, h, h, L, h, h, h, h, h}},
        {"counts 3, 1 and 0", fewer, {L, h, h, n, n, n, L, n, n, n, n, n, n, n, n, n, n, n}},
        {"formations 7 and 4", low, {L, h, h, h, h, h, L, l, l, l, l, l, L, 54, 54, 54, 54, 54}},
        {"no slots", none, {n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n}},
        {"seven slots", seven, {L, h, h, h, h, h, n, L, h, h, h, h, h, n, L, h, h, h}},
        {"one slot", one, {L, L, L, L, n, n, n, n, n, n, n, n, n, n, n, n, n, n}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WritePlan(Live().WorkingFlightPlan(), k.plan);
        for (int m = 1; m <= 18; ++m) EXPECT_EQ(MarkerGlyph(Live().WorkingFlightPlan(), m), k.glyphs[m - 1]) << m;
    }
    // Flight 0 yellow; arrangement 2 puts flight 2 below flight 0: red.
    EXPECT_EQ(BoxColour(0, 0), 14);
    EXPECT_EQ(BoxColour(0, 1), 15);
    EXPECT_EQ(BoxColour(2, 1), 15);
    EXPECT_EQ(BoxColour(2, 2), 4);
}

// Plans no loader should pass draw without a fault.
TEST_F(FlightPlanTest, OddPlansDrawWithoutAFault) {
    // Formations outside the table, zero slots and arrangement 77 must open and draw; the sheet
    // keeps 77 until an arrow wraps it to 0.
    Plan odd;
    odd.formations[0] = 13, odd.formations[1] = -3, odd.formations[2] = 200;
    odd.slots = 0;
    odd.arrangement = 77;
    FlightPlanSheet* s = Open(odd, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->arrangement, 77);
    // Up from formation 13 gives 0, as in the arrow cases.
    FlightPlanSheet::NextFormation(s, s->nextArrows[0]);
    FlightPlanSheet::NextArrangement(s, nullptr);
    RunFrames(2);
    EXPECT_EQ(s->arrangement, 0);
    EXPECT_EQ(Live().WorkingFlightPlan().FormationType(0), 0);
}

// --- The choice frames -----------------------------------------------------------------------

TEST_F(FlightPlanTest, TheFlightChoiceFrameOpensOnItsLastRowAndStoresOnlyAPick) {
    Plan p;
    p.choices[2] = 3;
    FlightPlanSheet* s = Open(p, 3);
    ASSERT_NE(s, nullptr);
    // One pixel just inside the OK button (virtual units / 40 plus 5) is read before the frame
    // opens, to see it dim while the frame has the focus and come back after.
    const uint32_t okLit = card.ScanOut().Rgb(24040 / 40 + 5, 7560 / 40 + 5);
    FlightPlanSheet::OpenFlightChoice(s, ChoiceButton(s, 2));
    printed.Clear();
    RunFrames(2);
    auto* frame = dynamic_cast<FlightChoiceFrame*>(FocusSheet);
    ASSERT_NE(frame, nullptr);
    // The frame opens on row 5 even though the stored choice is 3, and shows row 5's description.
    EXPECT_EQ(frame->currentValue, 5);
    ASSERT_NE(frame->current, nullptr);
    EXPECT_EQ(static_cast<ChoiceRow*>(frame->current)->value, 5);
    EXPECT_TRUE(PrintedString("Keep out of a fight unless you are attacked."));
    EXPECT_NE(card.ScanOut().Rgb(24040 / 40 + 5, 7560 / 40 + 5), okLit);  // dimmed

    // The focus moves: the description follows, nothing is stored.
    UiElement* rows[6] = {};
    // Rows are indexed by their value, 0-5; only elements with the Pick handler are rows.
    for (UiElement* e = frame->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == FlightChoiceFrame::Pick) rows[static_cast<ChoiceRow*>(e)->value] = e;
    frame->FocusElement(rows[1]);
    printed.Clear();
    RunFrames(1);
    EXPECT_EQ(frame->currentValue, 1);
    EXPECT_TRUE(PrintedString("Break away and go for any enemy machine you see."));
    // Moving the focus changes only the frame's current value and description; the stored choice
    // stays 3.
    EXPECT_EQ(Live().WorkingFlightPlan().LeaderTactic(2), 3);

    // Row 0 for flight 2: block byte +28, and the plan shows it.
    rows[0]->Press(frame, rows[0]);
    printed.Clear();
    RunFrames(2);
    EXPECT_EQ(FocusSheet, s);
    EXPECT_EQ(Bytes(career::kWorkingPlan)[28], 0);
    EXPECT_EQ(PrintedAt({5360, 18120}), std::set<std::string>{"Keep formation"});
    EXPECT_EQ(card.ScanOut().Rgb(24040 / 40 + 5, 7560 / 40 + 5), okLit);
}

TEST_F(FlightPlanTest, ThePilotChoiceFrameWritesTheLastRostersByteSeven) {
    FlightPlanSheet* s = Open(Plan{});
    ASSERT_NE(s, nullptr);
    Live().WorkingRoster(23).SetWingmanTactic(1);
    // The frame is built directly for roster slot 23 and made a child of the sheet's window
    // instead of being opened from a button.
    Sheet* frame = NewPilotChoiceFrame(flplan::kChoicePlace, flplan::kChoiceSize, s->window, 1, 23);
    ASSERT_TRUE(s->ChildSheet(frame));
    RunFrames(2);
    ASSERT_EQ(FocusSheet, frame);
    // The frame opens on value 4 even though slot 23's wingman tactic is 1.
    EXPECT_EQ(static_cast<ChoiceFrame*>(frame)->currentValue, 4);
    EXPECT_TRUE(PrintedString("Take on the enemy's scouts and keep them away from the flight."));
    UiElement* row3 = nullptr;
    for (UiElement* e = frame->drawnList; e != nullptr; e = e->firstLink)
        if (e->Press == PilotChoiceFrame::Pick && static_cast<ChoiceRow*>(e)->value == 3) row3 = e;
    ASSERT_NE(row3, nullptr);
    row3->Press(frame, row3);
    RunFrames(2);
    EXPECT_EQ(Live().WorkingRoster(23).WingmanTactic(), 3);
    // Only slot 23 changes; slot 22's working record still equals the stored one.
    EXPECT_EQ(Live().WorkingRoster(22).WingmanTactic(), Live().Roster(22).WingmanTactic());
    EXPECT_EQ(FocusSheet, s);
}

// --- Golden images ---------------------------------------------------------------------------

TEST_F(FlightPlanTest, ThePlanLooksAsItDid) {
    // Arrangement 2 with a flight 2 of four; the choice case opens flight 1's choice frame over
    // the default plan.
    Plan a2;
    a2.arrangement = 2;
    a2.counts[2] = 4;
    struct Case {
        const char* golden;
        Plan plan;
        bool choice;
    };
    const Case cases[] = {{"flightplan0", Plan{}, false}, {"flightplan2", a2, false}, {"flightchoice", Plan{}, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.golden);
        // The tree is cleared for each case; Open writes the stored plan anew, and opening copies
        // it over the working copies.
        ClearTree();
        FlightPlanSheet* s = Open(k.plan, 3);
        ASSERT_NE(s, nullptr);
        if (k.choice) FlightPlanSheet::OpenFlightChoice(s, ChoiceButton(s, 1));
        RunFrames(3);
        testgolden::Check(k.golden);
    }
}

}  // namespace
