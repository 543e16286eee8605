// The shell's other frames and their companions: the hot-spot menu and its
// caption, the roster frame and panel, the event pager and its caption;
// each on a parent with a state byte, then in the shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bfields/flags.h"
#include "brv/gamemods.h"
#include "graphics/charset.h"
#include "screens/setup/flplan.h"
#include "screens/shell/campsel.h"
#include "screens/shell/filesel.h"
#include "screens/shell/hotspot.h"
#include "screens/shell/pager.h"
#include "screens/shell/roster.h"
#include "screens/shell/shell.h"
#include "support/fatal.h"
#include "support/files.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace shframes_test {

using testshell::ShellTest;

// Walks the sheet's focus list through secondLink and answers whether the element is on it; an
// element left off that list can never take the focus.
bool Focusable(Sheet* s, UiElement* e) {
    for (UiElement* f = s->focusList; f != nullptr; f = f->secondLink)
        if (f == e) return true;
    return false;
}

// The frame's buttons, without the labels printed on them.
std::vector<UiElement*> Elements(Sheet* s) {
    // Collects the drawn list in order, following firstLink, so tests can index the buttons as
    // e[0], e[1] and so on in the order the frame drew them.
    std::vector<UiElement*> out;
    for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
        if (dynamic_cast<TextElement*>(e) == nullptr) out.push_back(e);
    return out;
}

// The file of the font the windows print in.
uint16_t CurrentFont() {
    // Answers 0 when the font has no block or no entry yet, so a test that expects a font fails on
    // the value instead of reading through a null pointer.
    const charset::CharSet& f = charset::Font();
    return f.block != nullptr && f.block->entry != nullptr ? f.block->entry->fileNumber : 0;
}

// A button counts as active only when it is on the focus list and its press does more than the
// default handler; a greyed button fails one of the two checks.
bool Active(Sheet* s, UiElement* e) { return Focusable(s, e) && e->Press != UiElement::DefaultHandler; }

// The parent that Press opens frames on is a logging sheet named "parent", started as the root of
// the tree.
Sheet* NewParent() { return new testsheets::LogSheet("parent"); }

class ShellFramesTest : public ShellTest {
protected:
    // A frame opened on a parent; the frame's hot spot at (x, y) pressed.
    uint8_t Press(Sheet* (*make)(uint8_t* state), int16_t x, int16_t y, bool* closed) {
        // The tree is cleared first, so each press starts from a lone parent with no frames left
        // over from an earlier case.
        ClearTree();
        Start(NewParent);
        Sheet* parent = TopSheet;
        // Starts at 99, a value no case expects, so a press that never writes the state shows up
        // as a mismatch.
        uint8_t state = 99;
        Sheet* frame = make(&state);
        parent->ChildSheet(frame);
        // Runs one frame so the child frame opens and lays out its buttons before they are
        // searched.
        RunFrames(1);
        UiElement* spot = nullptr;
        // Matches on the exact position; if two buttons share a position, the last one in the
        // drawn list wins.
        for (UiElement* e : Elements(frame))
            if (e->x == x && e->y == y) spot = e;
        EXPECT_NE(spot, nullptr);
        // Returning 0 after the failed expectation makes the caller's comparison fail as well,
        // without pressing through a null pointer.
        if (spot == nullptr) return 0;
        EXPECT_TRUE(Active(frame, spot));
        spot->Press(frame, spot);
        RunFrames(1);
        *closed = parent->firstChild == nullptr;
        return state;
    }
    // The shell, with the hub closed having written a state.
    ShellSheet* ShellOn(ShellState value, int frames = 40) {
        // Opens the shell, writes the state the way a hub button would, and closes the hub so the
        // shell acts on it; 40 frames by default gives the new frame and its companion time to
        // settle.
        ShellSheet* s = OpenShell();
        s->state = static_cast<uint8_t>(value);
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(frames);
        return s;
    }
};

// --- The hot-spot menu ---------------------------------------------------------------------

Sheet* HotSpotMenu(uint8_t* state) { return NewHotSpotMenuSheet({20680, 0}, g_ScreenRecord, state); }

TEST_F(ShellFramesTest, HotSpotMenuStates) {
    struct Case {
        int16_t x, y;
        ShellState state;
    };
    // Each row is a hot spot's position and the state its press should write before the menu
    // closes.
    const Case cases[] = {{2920, 8760, ShellState::Hub},
                          {760, 6200, ShellState::LoadGame},
                          {2680, 6200, ShellState::SaveSettingsAndQuit},
                          {680, 8600, ShellState::CampaignSelect}};
    Career(0, 1);
    NoteCareerSaved();   // a saved career: new asks nothing
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.state));
        bool closed = false;
        EXPECT_EQ(Press(HotSpotMenu, k.x, k.y, &closed), static_cast<uint8_t>(k.state));
        EXPECT_TRUE(closed);
    }
    // Back to the hub holds the focus; the background is the career's.
    uint8_t state = 0;
    // Built directly on the stack over the test screen rather than through the shell, only to read
    // its background and initial focus.
    HotSpotMenuSheet frame({20680, 0}, screen, &state);
    EXPECT_EQ(frame.backgroundPicture, 0x65E1);
    ASSERT_NE(frame.current, nullptr);
    // The initial focus is the spot at x 2920, the same spot that the first row shows writing Hub.
    EXPECT_EQ(frame.current->x, 2920);
}

// On a private copy of the installed game: a yes to quit writes the
// settings file.
class WayOutTest : public ShellFramesTest {
protected:
    // The copy is named with the process id, so test processes running side by side each get their
    // own; remove_all first clears anything an earlier run left under that name.
    WayOutTest() {
        copy = testfiles::fs::temp_directory_path() / ("brvwayout-" + std::to_string(::getpid()));
        testfiles::fs::remove_all(copy);
        testfiles::fs::copy(BRV_BINARY_DIR "/demo/game", copy, testfiles::fs::copy_options::recursive);
        copyText = copy.string();
        // driveC points into copyText's buffer, which is why the path is kept as a member string
        // that lives as long as the fixture.
        driveC = copyText.c_str();
    }
    // Removes the copied game after each test.
    ~WayOutTest() override { testfiles::fs::remove_all(copy); }
    testfiles::fs::path copy;
    std::string copyText;
};

// Every way out of a career with changes that no save holds asks first
// (the office's new, load and quit; closing the window has its own test):
// no keeps the career where it was, yes leads on. With the career saved,
// none asks.
TEST_F(WayOutTest, EveryWayOutOfAnUnsavedCareerAsksFirst) {
    struct Case {
        const char* way;
        int16_t x, y;          // the office's hot spot
        ShellState from;       // the frame the way starts from
        uint16_t question;
        ShellState to;
    };
    // Each way is the office's hot spot, the question it should print, and the state it should
    // reach once taken.
    const Case cases[] = {
        {"new", 680, 8600, ShellState::HotSpotMenu, hotspot::kNewCareerQuestion, ShellState::CampaignSelect},
        {"load", 760, 6200, ShellState::HotSpotMenu, hotspot::kLoadCareerQuestion, ShellState::LoadGame},
        {"quit", 2680, 6200, ShellState::HotSpotMenu, hotspot::kQuitQuestion, ShellState::SaveSettingsAndQuit},
    };
    // Where each way leads once it is taken.
    auto ledOn = [](ShellState to, bool running) {
        // Checks the sheet a way arrives at: the campaign choice as top sheet, the shell showing
        // its load frame, or, for quit, a run that has stopped.
        switch (to) {
        case ShellState::CampaignSelect: return running && dynamic_cast<CampaignSelectSheet*>(TopSheet) != nullptr;
        case ShellState::LoadGame: {
            auto* shell = dynamic_cast<ShellSheet*>(TopSheet);
            return running && shell != nullptr && dynamic_cast<LoadGameFrame*>(shell->currentFrame) != nullptr;
        }
        default: return !running;   // the game ends
        }
    };
    for (const Case& c : cases) {
        for (bool saved : {false, true}) {
            for (uint8_t answer : {0, 1}) {
                // A saved career asks nothing, so an answer has nothing to act on; only the no run
                // is kept for it, which gives three runs per way.
                if (saved && answer == 1) continue;
                SCOPED_TRACE(std::string(c.way) + (saved ? ", saved" : ", not saved") +
                             (answer == 1 ? ", yes" : ", no"));
                ClearTree();
                Career(0, 1);
                NoteCareerSaved();
                // Changing the live counter after the save has been noted makes the live career
                // differ from the saved one, so it counts as unsaved.
                if (!saved) g_Career.live.SetI16(career::kCampaignCounter, 2);
                RegisterGameHooks();
                ShellSheet* s = ShellOn(c.from);
                ASSERT_NE(s, nullptr);
                auto* office = dynamic_cast<HotSpotMenuSheet*>(s->currentFrame);
                ASSERT_NE(office, nullptr);
                UiElement* spot = nullptr;
                for (UiElement* e : Elements(office))
                    if (e->x == c.x && e->y == c.y) spot = e;
                ASSERT_NE(spot, nullptr);
                // Cleared so Printed only sees what this press drew.
                printed.Clear();
                spot->Press(office, spot);
                // RunFrames answers false once the game has ended, which is how the quit way is
                // recognised.
                bool running = RunFrames(40);
                if (saved) {
                    EXPECT_FALSE(Printed(c.question));
                    EXPECT_TRUE(ledOn(c.to, running));
                    continue;
                }
                ASSERT_TRUE(running);
                ASSERT_EQ(s->currentFrame, office);
                // The question opens as a child of the office, which stays the shell's frame while
                // the question is up.
                auto* question = dynamic_cast<QuestionBox*>(office->firstChild);
                ASSERT_NE(question, nullptr);
                EXPECT_EQ(FocusSheet, question);
                EXPECT_TRUE(Printed(c.question));
                *question->answer = answer;
                question->Close(7);
                running = RunFrames(40);
                // A no leaves the office open with no question on it, and the career still
                // unsaved.
                if (answer == 0) {
                    ASSERT_TRUE(running);
                    EXPECT_EQ(TopSheet, s);
                    EXPECT_EQ(s->currentFrame, office);
                    EXPECT_EQ(office->firstChild, nullptr);
                    EXPECT_TRUE(CareerUnsaved());
                } else {
                    EXPECT_TRUE(ledOn(c.to, running));
                }
            }
        }
    }
    // Clears the tree the last run left.
    ClearTree();
}

TEST_F(ShellFramesTest, HotSpotCaptionByGameMode) {
    struct Case {
        int mode;
        int16_t headingX, bodyY;
        int font;     // the heading's font
        uint8_t colour;
    };
    // Mode 0 puts the heading at x 0 and the body at y 2400; modes 1 and 3 share x 3640 and y
    // 5440, and only mode 1 uses the other font and colour.
    const Case cases[] = {{0, 0, 2400, 0x6608, 4}, {1, 3640, 5440, 0x660E, 16}, {3, 3640, 5440, 0x6608, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        Career(k.mode, 1);
        HotSpotCaptionPanel panel;
        // Drawing goes to the test screen, where printed records the text.
        panel.window = screen;
        const std::vector<UiElement*> e = Elements(&panel);
        // Two elements: the heading first, then the body.
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0]->x, k.headingX);
        EXPECT_EQ(e[1]->y, k.bodyY);
        printed.Clear();
        for (UiElement* x : e) x->Draw(&panel, x);
        ASSERT_EQ(printed.texts.size(), 2u);
        EXPECT_EQ(printed.texts[0].ref, hotspot::kHeadingText);
        EXPECT_EQ(printed.texts[0].style, 0x8010);
        EXPECT_EQ(printed.texts[1].ref, hotspot::kBodyText);
        EXPECT_EQ(printed.texts[1].style, 0x8000);
        // The heading is drawn again on its own, so the colour and font read afterwards are the
        // heading's and not the body's.
        e[0]->Draw(&panel, e[0]);
        EXPECT_EQ(screen->colour, k.colour);
        EXPECT_EQ(CurrentFont(), k.font);
    }
}

TEST_F(ShellFramesTest, TheHotSpotMenuKeepsTheShellsBackground) {
    Career(0, 1);
    ShellSheet* s = OpenShell();
    // A background other than the hub's, to show that the menu keeps whatever the shell already
    // had.
    s->backgroundPicture = 0x6525;
    s->state = static_cast<uint8_t>(ShellState::HotSpotMenu);
    s->currentFrame->Close(shell::kRedrawParent);
    RunFrames(40);
    EXPECT_EQ(s->backgroundPicture, 0x6525);
    EXPECT_NE(dynamic_cast<HotSpotMenuSheet*>(s->currentFrame), nullptr);
    EXPECT_NE(dynamic_cast<HotSpotCaptionPanel*>(s->companion), nullptr);
    // Set back to the hub's background before the image check, so the golden image does not depend
    // on the value written above.
    s->backgroundPicture = 0x6524;
    RunFrames(2);
    testgolden::Check("hotspot0");
}

// --- The roster ----------------------------------------------------------------------------

Sheet* Roster(uint8_t* state) { return NewRosterFrame({20680, 0}, g_ScreenRecord, state); }

TEST_F(ShellFramesTest, RosterFrameGreysThePreparationByRankAndPage) {
    struct Case {
        int mode;
        int8_t rank;
        int16_t page;
        bool open;
    };
    // Rank 2 never opens the preparation; rank 3 opens it in mode 0 at pages 1 and 4, and in mode
    // 1 at page 3 but not at page 4; mode 2 opens it at rank 5, page 4.
    const Case cases[] = {{0, 2, 1, false}, {1, 2, 1, false}, {0, 3, 1, true}, {1, 3, 4, false},
                          {1, 3, 3, true},  {0, 3, 4, true},  {2, 5, 4, true}, {1, -1, 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " rank " << int(k.rank) << " page " << k.page);
        Career(k.mode, 1);
        // A rank of -1 is stored as 255 in the byte, and the last case expects that rank to keep
        // the preparation greyed.
        g_Career.live.SetU8(career::kPlayerRank, static_cast<uint8_t>(k.rank));
        g_Career.live.SetI16(career::kMissionPage, k.page);
        uint8_t state = 0;
        Sheet* frame = Roster(&state);
        const std::vector<UiElement*> e = Elements(frame);
        ASSERT_EQ(e.size(), 6u);
        EXPECT_EQ(Active(frame, e[1]), k.open);
        EXPECT_EQ(Active(frame, e[2]), k.open);
        // Whatever the rank and page, the other four buttons stay active.
        for (int i : {0, 3, 4, 5}) EXPECT_TRUE(Active(frame, e[i]));
        // Back to the hub, the later of the two with the initial focus.
        EXPECT_EQ(frame->current, e[5]);
        // The frame was made without a parent, so the test deletes it.
        delete frame;
    }
}

TEST_F(ShellFramesTest, RosterFrameStates) {
    struct Case {
        int16_t x, y;
        ShellState state;
    };
    const Case cases[] = {{560, 400, ShellState::StartMission},   {480, 6520, ShellState::MissionSetup},
                          {2840, 6440, ShellState::FlightPlan},   {2960, 4720, ShellState::ControlOptions},
                          {520, 4600, ShellState::Options},       {3520, 9120, ShellState::Hub}};
    Career(0, 1);
    // Rank 3 in mode 0 at page 1 opens the preparation, which Press needs because it checks that
    // each spot is active.
    g_Career.live.SetU8(career::kPlayerRank, 3);
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.state));
        bool closed = false;
        EXPECT_EQ(Press(Roster, k.x, k.y, &closed), static_cast<uint8_t>(k.state));
        EXPECT_TRUE(closed);
    }
}

TEST_F(ShellFramesTest, RosterPanelListsTheFlights) {
    struct Case {
        int mode;
        int16_t counts[3];
        int16_t slots;
        std::vector<int16_t> nameY;
        std::vector<int32_t> pilotSlots;
    };
    // Pilot rows are numbered flight times pilots-per-flight plus place: with 6 per flight and 4
    // in each flight they are 0 to 3, 6 to 9 and 12 to 15; with counts 2, 0, 1 they are 0, 1 and
    // 12, and the empty flight gets no name row.
    const Case cases[] = {
        {0, {4, 4, 4}, 6, {1680, 4200, 6720}, {0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15}},
        {0, {2, 0, 1}, 6, {1680, 3080}, {0, 1, 12}},
        {1, {1, 2, 0}, 4, {4800, 5640}, {0, 4, 5}},
        {0, {0, -1, 0}, 6, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " counts " << k.counts[0] << k.counts[1] << k.counts[2]);
        Career(k.mode, 1);
        FlightPlanBlock plan = g_Career.live.FlightPlan();
        for (int g = 0; g < 3; ++g) plan.SetFlightCount(g, k.counts[g]);
        plan.SetPilotsPerFlight(k.slots);
        RosterPanel panel;
        std::vector<int16_t> names;
        std::vector<int32_t> pilots;
        for (UiElement* e : Elements(&panel)) {
            // Every button here is read as a value element; rows are then told apart by their draw
            // handler, not by their type.
            const int32_t v = static_cast<ValueElement*>(e)->value;
            if (e->Draw == RosterPanel::DrawFlightName) names.push_back(e->y);
            if (e->Draw == RosterPanel::DrawPilot) pilots.push_back(v);
        }
        EXPECT_EQ(names, k.nameY);
        EXPECT_EQ(pilots, k.pilotSlots);
    }
}

TEST_F(ShellFramesTest, ThePlayersOwnNameIsPrintedFromItsPage) {
    Career(0, 1);
    TextManager& t = *g_TextManager;
    const TextRef own = t.MakePermanent(&t.permanentPage, t.StringText("Lt. Player"));
    // The permanent page's references lie at or above 0xC100, and the test relies on that to tell
    // its own name from the database names.
    ASSERT_GE(own, 0xC100);
    g_Career.live.Roster(0).SetName(own);
    RosterPanel panel;
    panel.window = screen;
    std::vector<UiElement*> rows;
    for (UiElement* e : Elements(&panel))
        if (e->Draw == RosterPanel::DrawPilot) rows.push_back(e);
    ASSERT_GE(rows.size(), 2u);
    printed.Clear();
    // Two rows are drawn: the first prints the player's own reference as it stands, the second a
    // database name.
    RosterPanel::DrawPilot(&panel, rows[0]);
    RosterPanel::DrawPilot(&panel, rows[1]);
    ASSERT_EQ(printed.texts.size(), 2u);
    EXPECT_EQ(printed.texts[0].ref, own);
    EXPECT_EQ(printed.texts[0].text, "Lt. Player");
    // Cannot be confused with the permanent name: a database name is printed from a fresh copy on
    // the dynamic page, so its reference differs while its text is the same.
    EXPECT_EQ(printed.texts[0].style, 0x8044);
    // A database name is a copy on the dynamic page.
    EXPECT_NE(printed.texts[1].ref, g_Career.live.Roster(1).Name());
    EXPECT_EQ(printed.texts[1].text, t.GetString(g_Career.live.Roster(1).Name()));
    // Frees the permanent text so that later tests do not find it.
    t.FreePermanent(own);
}

TEST_F(ShellFramesTest, APilotSlotPastTheRosterIsFatal) {
    Career(0, 1);
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    plan.SetFlightCount(2, 5);
    // Flight 2's fifth pilot with 10 pilots per flight is 2 × 10 + 4 = 24, which lies past the
    // roster.
    plan.SetPilotsPerFlight(10);   // flight 2's fifth pilot: slot 24
    RosterPanel panel;
    panel.window = screen;
    UiElement* last = nullptr;
    for (UiElement* e : Elements(&panel))
        if (e->Draw == RosterPanel::DrawPilot) last = e;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<ValueElement*>(last)->value, 24);
    g_ScreenRecord = nullptr;  // the test owns the record: a fatal report must not shut it down
    // Drawing that row has to end in a fatal report at the career's index line.
    const FatalExit f = ExpectFatal([&] { RosterPanel::DrawPilot(&panel, last); });
    // Restored so that the fixture's own teardown can use the record again.
    g_ScreenRecord = screen;
    EXPECT_EQ(f.location, kCareerLocation);
    EXPECT_EQ(f.line, kCareerIndexLine);
}

TEST_F(ShellFramesTest, TheRosterInTheShell) {
    Career(0, 1);
    ShellSheet* s = ShellOn(ShellState::Roster);
    // The roster sets its own background, unlike the hot-spot menu.
    EXPECT_EQ(s->backgroundPicture, 0x6526);
    EXPECT_NE(dynamic_cast<RosterFrame*>(s->currentFrame), nullptr);
    EXPECT_NE(dynamic_cast<RosterPanel*>(s->companion), nullptr);
    testgolden::Check("roster0");
}

// The roster's options and control options lead back to the roster (the
// control options by way of the device set-up too), not to the hub.
TEST_F(ShellFramesTest, TheRostersOptionsLeadBackToTheRoster) {
    struct Case {
        int16_t x, y;
        bool deviceSetup;
    };
    // The options spot, then the control options spot both without and with the device set-up.
    const Case cases[] = {{520, 4600, false}, {2960, 4720, false}, {2960, 4720, true}};
    for (const Case& k : cases) {
        // Adding the flag to x makes the three traces distinct: 520, 2960 and 2961.
        SCOPED_TRACE(k.x + k.deviceSetup);
        ClearTree();
        Career(0, 1);
        ShellSheet* s = ShellOn(ShellState::Roster);
        Sheet* roster = s->currentFrame;
        ASSERT_NE(dynamic_cast<RosterFrame*>(roster), nullptr);
        UiElement* spot = nullptr;
        for (UiElement* e : Elements(roster))
            if (e->x == k.x && e->y == k.y) spot = e;
        ASSERT_NE(spot, nullptr);
        spot->Press(roster, spot);
        RunFrames(2);
        Sheet* options = s->currentFrame;
        ASSERT_NE(options, nullptr);
        ASSERT_NE(options, roster);
        // Written before the close, as the control options do when they ask for the device set-up.
        if (k.deviceSetup) s->flag = shell::kFlagDeviceSetup;
        options->Close(7);
        RunFrames(2);
        if (k.deviceSetup) {
            ASSERT_NE(s->currentFrame, nullptr);
            // Any frame other than the roster here is taken to be the device set-up, which must be
            // closed as well before the roster comes back.
            EXPECT_EQ(dynamic_cast<RosterFrame*>(s->currentFrame), nullptr);   // the device set-up
            s->currentFrame->Close(7);
            RunFrames(2);
        }
        EXPECT_NE(dynamic_cast<RosterFrame*>(s->currentFrame), nullptr);
        EXPECT_EQ(s->backgroundPicture, 0x6526);
        RunFrames(40);
        EXPECT_NE(dynamic_cast<RosterPanel*>(s->companion), nullptr);
        // Its back leads to the hub, and the hub's frames lead back to it.
        s->state = static_cast<uint8_t>(ShellState::Hub);
        s->currentFrame->Close(7);
        RunFrames(2);
        EXPECT_EQ(s->backTo, ShellState::Hub);
    }
}

// The roster's flight plan hot spot leads, through the shell's state, to the
// flight plan sheet.
TEST_F(ShellFramesTest, TheRostersFlightPlanOpensTheSheet) {
    Career(0, 1);
    // Without rank 3 the flight plan spot would be greyed and the press would do nothing.
    g_Career.live.SetU8(career::kPlayerRank, 3);
    ShellSheet* s = ShellOn(ShellState::Roster);
    Sheet* frame = s->currentFrame;
    ASSERT_NE(dynamic_cast<RosterFrame*>(frame), nullptr);
    UiElement* plan = nullptr;
    for (UiElement* e : Elements(frame))
        if (e->x == 2840 && e->y == 6440) plan = e;
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(Active(frame, plan));
    plan->Press(frame, plan);
    // Gives the shell time to act on the written state and put the flight plan sheet on top of the
    // tree.
    RunFrames(40);
    EXPECT_NE(dynamic_cast<FlightPlanSheet*>(TopSheet), nullptr);
}

// --- The event pager -----------------------------------------------------------------------

Sheet* Pager(uint8_t* state) { return NewEventPagerSheet({20680, 0}, g_ScreenRecord, state); }

TEST_F(ShellFramesTest, OneCodeGreysPaging) {
    Career(0, 1);
    ClearEventFlags(g_Career.live);
    SetEventFlag(g_Career.live, 5);
    // Constructing the pager replaces 17 with 5, the only code whose flag is set.
    g_CurrentEventCode = 17;
    uint8_t state = 0;
    EventPagerSheet frame({20680, 0}, screen, &state);
    EXPECT_EQ(g_CurrentEventCode, 5);
    EXPECT_EQ(frame.backgroundPicture, 0x65E3);
    const std::vector<UiElement*> e = Elements(&frame);
    ASSERT_EQ(e.size(), 4u);
    // With a single code, the greyed area and both paging buttons stay off the focus list, and
    // back holds the focus.
    EXPECT_FALSE(Focusable(&frame, e[0]));   // the greyed area
    EXPECT_TRUE(Active(&frame, e[1]));       // back
    EXPECT_FALSE(Focusable(&frame, e[2]));
    EXPECT_FALSE(Focusable(&frame, e[3]));
    EXPECT_EQ(frame.current, e[1]);
    bool closed = false;
    // Pressing back at 3520, 9120 writes Hub and closes the frame, the same spot the roster uses
    // for back.
    EXPECT_EQ(Press(Pager, 3520, 9120, &closed), static_cast<uint8_t>(ShellState::Hub));
    EXPECT_TRUE(closed);
}

TEST_F(ShellFramesTest, PagingWrapsAndRenewsOnlyThePanel) {
    Career(1, 1);
    ClearEventFlags(g_Career.live);
    // Three codes, so paging moves 3 to 7 to 20 and then wraps back to 3, and runs the same way
    // backwards.
    for (int code : {3, 7, 20}) SetEventFlag(g_Career.live, code);
    ShellSheet* s = ShellOn(ShellState::EventPager);
    EXPECT_EQ(s->backgroundPicture, 0x6525);
    auto* frame = dynamic_cast<EventPagerSheet*>(s->currentFrame);
    ASSERT_NE(frame, nullptr);
    auto* panel = dynamic_cast<EventCaptionPanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->eventCode, 3);
    struct Step {
        ElementHandler press;
        int code;
    };
    const Step steps[] = {{EventPagerSheet::NextCode, 7},     {EventPagerSheet::NextCode, 20},
                          {EventPagerSheet::NextCode, 3},     {EventPagerSheet::PreviousCode, 20},
                          {EventPagerSheet::PreviousCode, 7}, {EventPagerSheet::PreviousCode, 3}};
    for (const Step& k : steps) {
        SCOPED_TRACE(k.code);
        // The handlers are called with no element, and each writes the pager state to the shell at
        // once.
        k.press(frame, nullptr);
        EXPECT_EQ(g_CurrentEventCode, k.code);
        EXPECT_EQ(s->state, static_cast<uint8_t>(ShellState::EventPager));
        // Sixty frames let the old caption slide out and the renewed one slide in, while the pager
        // frame itself stays open and the state goes back to 0.
        RunFrames(60);
        EXPECT_EQ(s->currentFrame, frame);   // the frame stays open
        auto* renewed = dynamic_cast<EventCaptionPanel*>(s->companion);
        ASSERT_NE(renewed, nullptr);
        EXPECT_EQ(renewed->eventCode, k.code);
        EXPECT_EQ(s->state, 0);
    }
}

TEST_F(ShellFramesTest, CaptionLayoutAndNewsBoxByGameMode) {
    struct Call {
        int code;
        int32_t x, y, w, h;
        uint16_t font;
    };
    // Static, so the hook's capture-free lambda can record into it and still convert to the hook
    // type.
    static std::vector<Call> calls;
    struct Case {
        int mode;
        int16_t headingX;
        TextRef heading;     // the news page's own heading, in every mode
        Call call;
    };
    // The news stands above the panel's foot, which explains the plates.
    const Case cases[] = {{0, 0, pager::kNewsHeadingText, {9, 320, 2000, 12880, 9240, 0x6605}},
                          {1, 4000, pager::kNewsHeadingText, {9, 3760, 4400, 12000, 8160, 0x660E}},
                          {3, 4000, pager::kNewsHeadingText, {9, 3760, 4400, 12000, 8160, 0x6602}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        Career(k.mode, 1);
        g_Career.live.SetI16(career::kMissionVariant, 0);
        g_CurrentEventCode = 9;
        // Records each news call with the font current at that moment, in place of drawing the
        // item.
        g_DrawNewsItem = [](Sheet* sheet, UiElement*, int code, int32_t x, int32_t y, int32_t w, int32_t h) {
            calls.push_back({code, x, y, w, h, CurrentFont()});
        };
        calls.clear();
        EventCaptionPanel panel;
        panel.window = screen;
        const std::vector<UiElement*> e = Elements(&panel);
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0]->x, k.headingX);
        // In mode 0 the news box ends at 2000 + 9240 = 11240, so the foot must start at or below
        // that.
        EXPECT_GE(e[2]->y, k.call.y + k.call.h) << "the foot over the news";
        printed.Clear();
        for (UiElement* x : e) x->Draw(&panel, x);
        // The real hook is put back before the assertions, since a failing ASSERT returns from the
        // test at once.
        g_DrawNewsItem = DrawNewsItem;
        ASSERT_EQ(printed.texts.size(), 2u);
        EXPECT_EQ(printed.texts[0].text, g_TextManager->GetString(k.heading));
        EXPECT_EQ(printed.texts[1].text, g_TextManager->GetString(pager::kPlatesGuideText));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].code, k.call.code);
        EXPECT_EQ(calls[0].x, k.call.x);
        EXPECT_EQ(calls[0].y, k.call.y);
        EXPECT_EQ(calls[0].w, k.call.w);
        EXPECT_EQ(calls[0].h, k.call.h);
        EXPECT_EQ(calls[0].font, k.call.font);
    }
}

TEST_F(ShellFramesTest, ThePagerInTheShell) {
    Career(0, 1);
    ClearEventFlags(g_Career.live);
    SetEventFlag(g_Career.live, 2);
    SetEventFlag(g_Career.live, 5);
    // Names the pilot who joined, so the golden image shows that event with both flagged codes
    // set.
    g_Career.live.SetI16(career::kChangedPilotId, 0x300);   // the pilot who joined
    ShellOn(ShellState::EventPager);
    testgolden::Check("pager0");
}

}  // namespace
