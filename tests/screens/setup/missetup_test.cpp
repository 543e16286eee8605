// The mission set-up sheet: the value rows and their order, the pilot and
// group steps with their question, the copy buttons, the aircraft button,
// the camera's hold buttons and keys, leaving by game mode, the
// demonstration's count, and the shell's mission set-up state.
#include "screens/setup/missetup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "3d/viewsel.h"
#include "bfields/savegame.h"
#include "general/comms.h"
#include "bfields/globals.h"
#include "general/main.h"
#include "general/maths.h"
#include "screens/mplayer/mplayer.h"
#include "support/fatal.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace missetup_test {

using testshell::ShellTest;
using Values = std::array<int32_t, missetup::kValues>;

// Fixture that resets the preview and multiplayer sheet pointers, the network flags and every
// camera move bit before and after each test, so one test's network or camera state cannot carry
// into the next.
class MissionSetupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_PreviewSheet = nullptr;
        g_MultiplayerSheet = nullptr;
        g_CommsObject.networkGame = 0;
        g_CommsObject.host = 0;
        g_ViewSelector.ClearCameraMoves(0xFF);
    }
    void TearDown() override {
        ClearTree();
        g_PreviewSheet = nullptr;
        // SetUp leaves the multiplayer sheet null, but teardown puts NewMultiplayerSheet back
        // because the multiplayer test points it at the test root.
        g_MultiplayerSheet = NewMultiplayerSheet;
        g_CommsObject.networkGame = 0;
        g_ViewSelector.ClearCameraMoves(0xFF);
        ShellTest::TearDown();
    }

    // The set-up of a new career of the mode, its player in slot 0.
    MissionSetupSheet* Open(int mode) {
        Career(mode);
        g_Career.live.SetI16(career::kPlayerSlot, 0);
        // One frame builds and draws the sheet; the cast gives null if anything else ended up on
        // top, which every caller checks.
        Start(NewMissionSetupSheet);
        RunFrames(1);
        return dynamic_cast<MissionSetupSheet*>(TopSheet);
    }
    // Buttons are found by exact position: the drawn list is walked through firstLink and the
    // first element at (x, y) wins, so a moved button gives null here.
    static UiElement* At(Sheet* s, int16_t x, int16_t y) {
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->x == x && e->y == y) return e;
        return nullptr;
    }
    // Calls the element's own press handler and then runs one frame so that anything the press
    // starts, such as a question box, is built before the test looks.
    void Press(Sheet* s, int16_t x, int16_t y) {
        UiElement* e = At(s, x, y);
        ASSERT_NE(e, nullptr) << x << ", " << y;
        e->Press(s, e);
        RunFrames(1);
    }
    // Rows are 2040 apart, so row 2's up, reset and down buttons sit at 10640, 11320 and 11760.
    static int16_t RowY(int k, int part) {  // part 0 up, 1 reset, 2 down
        static constexpr int16_t kTop[] = {6560, 7240, 7680};
        return static_cast<int16_t>(kTop[part] + 2040 * k);
    }
    // The sheet's working values, in the sheet's own value order, so they compare directly with
    // Stored.
    static Values ValuesOf(const MissionSetupSheet* s) {
        Values v{};
        for (int i = 0; i < missetup::kValues; ++i) v[i] = s->values[i];
        return v;
    }
    static Values Stored(int slot) {
        Values v{};
        // Value i lives in roster byte AppearanceByte(i), for example value 0 in byte 15 and value
        // 4 in byte 14.
        for (int i = 0; i < missetup::kValues; ++i) v[i] = g_Career.live.WorkingRoster(slot).U8(AppearanceByte(i));
        return v;
    }
    // The first child sheet that is a question box, or null when no question is open.
    static QuestionBox* Question(Sheet* s) {
        for (Sheet* c = s->firstChild; c != nullptr; c = c->nextSibling)
            if (auto* q = dynamic_cast<QuestionBox*>(c); q != nullptr) return q;
        return nullptr;
    }
    // Writes the answer through the box's pointer and closes it so the parent's child-closed
    // routine runs; the tests use 0 for no and 1 for yes.
    void Answer(Sheet* s, uint8_t answer) {
        QuestionBox* q = Question(s);
        ASSERT_NE(q, nullptr);
        *q->answer = answer;
        q->Close(uitools::kRedrawParent);
        RunFrames(1);
    }
};

// The step functions are checked on their own: in group 0 of size 6, slot 5 wraps forward to 0 and
// back to 4; in group 1, slot 6 goes forward to 7 and wraps back to 11; with one pilot per group,
// slot 0 stays at 0 both ways.
TEST(MissionSetupSteps, PilotGroupAndAircraftTables) {
    struct Step {
        int16_t slot, group, size, next, previous;
    };
    const Step steps[] = {
        {5, 0, 6, 0, 4},   {6, 1, 6, 7, 11},  {0, 0, 6, 1, 5},  {11, 1, 6, 6, 10},
        {12, 3, 6, 0, 11}, {0, 3, 6, 1, 12},  {0, 0, 1, 0, 0},  {2, 3, 1, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(NextPilotSlot(s.slot, s.group, s.size), s.next);
        EXPECT_EQ(PreviousPilotSlot(s.slot, s.group, s.size), s.previous);
    }
    // In modes 0-3 the types swap in pairs (0 and 1, 2 and 3, 4 and 5); in modes 4-6 they cycle 0,
    // 1, 3, 2, 5, 4, back to 0; in both, 6 and 200 map to themselves.
    const uint8_t campaign[] = {1, 0, 3, 2, 5, 4, 6, 200};
    const uint8_t other[] = {1, 3, 5, 2, 0, 4, 6, 200};
    const uint8_t types[] = {0, 1, 2, 3, 4, 5, 6, 200};
    for (int i = 0; i < 8; ++i) {
        for (int mode : {0, 1, 2, 3}) EXPECT_EQ(NextAircraftTypeOf(types[i], mode), campaign[i]);
        for (int mode : {4, 5, 6}) EXPECT_EQ(NextAircraftTypeOf(types[i], mode), other[i]);
    }
    // Values 0-3 use bytes 15-18, value 4 uses byte 14 and value 5 uses byte 19.
    const int bytes[] = {15, 16, 17, 18, 14, 19};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(AppearanceByte(i), bytes[i]);
}

TEST_F(MissionSetupTest, ValueRowsActOnTheirByteInShapeVariableOrder) {
    MissionSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ValuesOf(s), Stored(0));
    // The opening must load slot 0's stored values into the sheet.
    EXPECT_EQ(s->backgroundPicture, 0x65BA);
    // Row k is byte 14 + k: value 4, 0, 1, 2, 3, 5.
    const int place[] = {4, 0, 1, 2, 3, 5};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // The start values 0, 3 and 7 cover both ends: up from 7 wraps to 0, down from 0 wraps to
        // 7, and 3 steps plainly. Only the row's own value may change.
        for (int32_t start : {0, 3, 7}) {
            s->values[place[k]] = start;
            Values before = ValuesOf(s);
            Press(s, 24600, RowY(k, 0));
            before[place[k]] = start == 7 ? 0 : start + 1;
            EXPECT_EQ(ValuesOf(s), before);
            // The value is set back to the start so the down press begins from the same value as
            // the up press.
            s->values[place[k]] = start;
            Press(s, 24600, RowY(k, 2));
            before[place[k]] = start == 0 ? 7 : start - 1;
            EXPECT_EQ(ValuesOf(s), before);
        }
        // The row's reset button reloads the stored byte for that row.
        Press(s, 24600, RowY(k, 1));
        EXPECT_EQ(s->values[place[k]], g_Career.live.WorkingRoster(0).U8(14 + k));
    }
    // All values: byte 14's value stepped, then given to the other five.
    s->values[4] = 7;
    // These three buttons sit 2000 above row 0 and use the same up, reset and down spacing: 7
    // wraps up to 0 for all six, 0 wraps down to 7 for all six, and reset reloads every stored
    // value.
    Press(s, 24600, 4560);
    EXPECT_EQ(ValuesOf(s), (Values{0, 0, 0, 0, 0, 0}));
    Press(s, 24600, 5680);
    EXPECT_EQ(ValuesOf(s), (Values{7, 7, 7, 7, 7, 7}));
    Press(s, 24600, 5240);
    EXPECT_EQ(ValuesOf(s), Stored(0));
}

TEST_F(MissionSetupTest, StepsMoveAtOnceWhenUnchangedAndAskWhenChanged) {
    MissionSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    // Unchanged: previous pilot from slot 0 goes to slot 5 without a question.
    Press(s, 19040, 3360);
    EXPECT_EQ(g_MissionSetup.currentSlot, 5);
    EXPECT_EQ(Question(s), nullptr);
    EXPECT_EQ(ValuesOf(s), Stored(5));
    // Changed, no: the edit is dropped and the step made.
    const Values stored5 = Stored(5);
    Press(s, 24600, RowY(0, 0));
    // Text printed earlier is cleared so only the question's own text, drawn on the next frame, is
    // searched.
    printed.texts.clear();
    Press(s, 19640, 3360);
    ASSERT_NE(Question(s), nullptr);
    // While the question is open, the sheet's child-closed routine is the pilot answer handler;
    // after an answer it is cleared to null.
    EXPECT_EQ(s->OnChildClosed, static_cast<SheetRoutine>(&MissionSetupSheet::OnPilotAnswered));
    RunFrames(1);
    bool named = false;
    for (const PrintedText& t : printed.texts) named |= t.text.find("Keep the changes made to") != std::string::npos;
    EXPECT_TRUE(named);
    Answer(s, 0);
    EXPECT_EQ(g_MissionSetup.currentSlot, 0);
    EXPECT_EQ(s->OnChildClosed, nullptr);
    EXPECT_EQ(Stored(5), stored5);
    // Changed, yes: the edit is kept in the working roster.
    const Values stored0 = Stored(0);
    Press(s, 24600, RowY(1, 2));
    const Values edited = ValuesOf(s);
    // At (19640, 280) is next group; the group changes before the answer, and the answer then
    // decides whether the edit to slot 0 is written before moving to slot 6.
    Press(s, 19640, 280);  // next group: group 1, slot 6
    EXPECT_EQ(g_MissionSetup.currentGroup, 1);
    Answer(s, 1);
    EXPECT_EQ(g_MissionSetup.currentSlot, 6);
    EXPECT_EQ(Stored(0), edited);
    EXPECT_NE(Stored(0), stored0);
    EXPECT_EQ(ValuesOf(s), Stored(6));
    // Group steps: from group 3 next gives group 0 at slot 0; from group 0
    // previous gives group 3, also at slot 0.
    g_MissionSetup.currentGroup = 3;
    Press(s, 19640, 280);
    EXPECT_EQ(g_MissionSetup.currentGroup, 0);
    EXPECT_EQ(g_MissionSetup.currentSlot, 0);
    Press(s, 19040, 280);
    EXPECT_EQ(g_MissionSetup.currentGroup, 3);
    EXPECT_EQ(g_MissionSetup.currentSlot, 0);
    Press(s, 19040, 3360);
    EXPECT_EQ(g_MissionSetup.currentSlot, 12);
    Press(s, 19640, 3360);
    EXPECT_EQ(g_MissionSetup.currentSlot, 0);
}

TEST_F(MissionSetupTest, ManyQuestionsKeepTheTextPageFree) {
    MissionSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    // Each round edits, opens exactly one question and closes it, alternating no on even rounds
    // and yes on odd ones. Over 300 rounds every step must still ask.
    for (int n = 0; n < 300; ++n) {
        Press(s, 24600, RowY(0, 0));
        Press(s, 19640, 3360);
        ASSERT_NE(Question(s), nullptr) << n;
        Answer(s, static_cast<uint8_t>(n & 1));
    }
}

TEST_F(MissionSetupTest, CopyButtonsByGroupAndMode) {
    struct Case {
        int mode;
        int16_t group;
        uint16_t text;
        int16_t picture;
    };
    const Case cases[] = {{0, 1, 1239, 25970}, {3, 3, 1240, 25970}, {1, 0, 1237, 25971}, {2, 3, 1238, 25972}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ClearTree();
        MissionSetupSheet* s = Open(c.mode);
        ASSERT_NE(s, nullptr);
        g_MissionSetup.currentGroup = c.group;
        const int g = g_Career.live.FlightPlan().PilotsPerFlight();
        // A group's first slot is PilotsPerFlight times the group number, except group 3, which
        // starts at 0. With 6 per flight, group 1 covers slots 6-11 and group 3 covers slots 0-17.
        const int16_t first = static_cast<int16_t>(c.group == 3 ? 0 : g * c.group);
        // The current pilot is not the first: its stored edit is overwritten
        // by the first pilot's values.
        g_MissionSetup.currentSlot = static_cast<int16_t>(first + 1);
        // The current pilot's values are loaded and then edited, so the copy must overwrite a
        // changed second pilot.
        s->LoadValues(first + 1);
        Press(s, 24600, RowY(2, 0));
        Press(s, 15240, 1200);
        QuestionBox* q = Question(s);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->backgroundPicture, c.picture);
        // The question's first drawn element is its text, whose text number depends on the mode
        // and group.
        auto* text = static_cast<TextElement*>(q->drawnList);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.text);
        const Values source = Stored(first);
        Answer(s, 1);
        const int last = c.group == 3 ? 3 * g - 1 : first + g - 1;
        for (int slot = first; slot <= last; ++slot) EXPECT_EQ(Stored(slot), source) << slot;
        // Group 3 reaches the last slot, so the slot after the group is checked only for the other
        // groups.
        if (c.group != 3) {
            EXPECT_NE(Stored(last + 1), source);
        }
    }
    // Mode 4 asks nothing and copies nothing.
    ClearTree();
    MissionSetupSheet* s = Open(4);
    ASSERT_NE(s, nullptr);
    Press(s, 15240, 1200);
    EXPECT_EQ(Question(s), nullptr);
}

TEST_F(MissionSetupTest, AircraftButtonHoldButtonsAndKeys) {
    MissionSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    // In mode 0 the sheet opens on aircraft type 3, with the nearer camera bit set and a minimum
    // distance of 8.
    EXPECT_EQ(s->aircraftType, 3);
    EXPECT_EQ(g_ViewSelector.cameraMoves & missetup::kNearer, missetup::kNearer);
    EXPECT_EQ(g_ViewSelector.minDistance, 8);
    // With the mode 0-3 table, type 3 steps to 2 and then back to 3.
    Press(s, 23560, 520);
    EXPECT_EQ(s->aircraftType, 2);
    Press(s, 23560, 520);
    EXPECT_EQ(s->aircraftType, 3);
    // Hold buttons: the press sets its bit and clears the opposite one;
    // the release, or command 12, clears it.
    struct Hold {
        int16_t x, y;
        uint8_t bit, opposite;
    };
    const Hold holds[] = {{20160, 1480, 0x20, 0x10}, {22080, 1480, 0x10, 0x20}, {21480, 1440, 1, 2}, {21680, 560, 2, 1}};
    for (const Hold& h : holds) {
        SCOPED_TRACE(int(h.bit));
        UiElement* e = At(s, h.x, h.y);
        ASSERT_NE(e, nullptr);
        // The opposite bit is set first to show that the press clears it.
        g_ViewSelector.SetCameraMoves(h.opposite);
        e->Press(s, e);
        EXPECT_EQ(g_ViewSelector.cameraMoves & (h.bit | h.opposite), h.bit);
        e->Release(s, e);
        EXPECT_EQ(g_ViewSelector.cameraMoves & h.bit, 0);
        // The end-capture command exists only while a hold button is down: release removes it, and
        // a new press installs a handler that clears the bit when called.
        EXPECT_EQ(s->Commands()[missetup::kEndCapture].handler, nullptr);
        e->Press(s, e);
        const CommandEntry end = s->Commands()[missetup::kEndCapture];
        ASSERT_NE(end.handler, nullptr);
        end.handler(s, end.argument);
        EXPECT_EQ(g_ViewSelector.cameraMoves & h.bit, 0);
    }
    // Keys 13-20.
    struct KeyCase {
        int command;
        uint8_t before, after;
    };
    // Commands 13-16 set one bit and clear its partner (13 sets 0x20, 14 sets 0x10, 15 sets 2, 16
    // sets 1); 17-20 clear only the bit that 13-16 set.
    const KeyCase keys[] = {{13, 0x10, 0x20}, {14, 0x20, 0x10}, {15, 1, 2}, {16, 2, 1},
                            {17, 0x30, 0x10}, {18, 0x30, 0x20}, {19, 3, 1},   {20, 3, 2}};
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.command);
        g_ViewSelector.ClearCameraMoves(0xFF);
        g_ViewSelector.SetCameraMoves(k.before);
        // Each key command must also restart the idle count from 99 to 0.
        s->idleFrames = 99;
        const CommandEntry c = s->Commands()[k.command];
        ASSERT_NE(c.handler, nullptr);
        c.handler(s, c.argument);
        EXPECT_EQ(g_ViewSelector.cameraMoves, k.after);
        EXPECT_EQ(s->idleFrames, 0);
    }
    // The sheet's own key table gives Home and End, the keypad's and the
    // grey ones, the turns and their stops; keypad + and - the distance.
    struct Binding {
        uint8_t code, modifiers, kind;
        int command;
    };
    // Each press code gives the same command with or without kModExtended, and its release gives
    // the matching stop command; the last two codes bind presses only.
    const Binding bindings[] = {
        {0x47, 0, kKeyPress, 13},       {0x47, kModExtended, kKeyPress, 13},   {0x4F, 0, kKeyPress, 14},
        {0x4F, kModExtended, kKeyPress, 14}, {0x47, 0, kKeyRelease, 17}, {0x47, kModExtended, kKeyRelease, 17},
        {0x4F, 0, kKeyRelease, 18},     {0x4F, kModExtended, kKeyRelease, 18}, {0x4E, 0, kKeyPress, 15},
        {0x4A, 0, kKeyPress, 16},
    };
    ASSERT_NE(s->keyTable, nullptr);
    for (const Binding& b : bindings)
        EXPECT_EQ(s->TranslateKey({b.code, b.modifiers, b.kind, 0, 0}), b.command)
            << std::hex << int(b.code) << " " << int(b.modifiers) << " " << int(b.kind);
    // The network's non-host: the aircraft button is drawn only.
    ClearTree();
    // The host flag is still 0 from SetUp, so this is a non-host network game.
    g_CommsObject.networkGame = 1;
    s = Open(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(At(s, 23560, 520)->Press, UiElement::DefaultHandler);
}

TEST_F(MissionSetupTest, LeavingACampaignSetUp) {
    FillRows();
    // The shell row the sheet was opened from, which leaving returns to.
    g_ShellRows[21].root = NewMissionSetupSheet;
    // Moving between pilots, or changing a value back, counts as unchanged.
    MissionSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    // A pilot step followed by an up and a down press on the same row leaves the values as stored,
    // so (23800, 2520) leaves at once.
    Press(s, 19640, 3360);
    Press(s, 24600, RowY(0, 0));
    Press(s, 24600, RowY(0, 2));
    Press(s, 23800, 2520);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
    // Changed, no: the squadron roster and the type stay.
    ClearTree();
    s = Open(0);
    ASSERT_NE(s, nullptr);
    // Byte 14 of the squadron roster, not the working roster, is what leaving writes.
    const uint8_t before = g_Career.live.Roster(0).U8(14);
    Press(s, 24600, RowY(0, 0));
    Press(s, 23560, 520);
    Press(s, 23800, 2520);
    QuestionBox* q = Question(s);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(static_cast<TextElement*>(q->drawnList)->text, missetup::kLeaveQuestion);
    Answer(s, 0);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
    EXPECT_EQ(g_Career.live.Roster(0).U8(14), before);
    EXPECT_EQ(g_Career.live.FlightPlan().AircraftType(), 3);
    // Changed, yes: both are written.
    ClearTree();
    s = Open(0);
    ASSERT_NE(s, nullptr);
    Press(s, 24600, RowY(0, 0));
    Press(s, 23560, 520);
    Press(s, 23800, 2520);
    Answer(s, 1);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<ShellSheet*>(TopSheet), nullptr);
    // The up press stepped byte 14 by one with wrap, so a stored 7 would now read 0.
    EXPECT_EQ(g_Career.live.Roster(0).U8(14), before == 7 ? 0 : before + 1);
    EXPECT_EQ(g_Career.live.FlightPlan().AircraftType(), 2);
}

TEST_F(MissionSetupTest, MultiplayerSetUpDimsThePilotControlsAndKeepsOnLeaving) {
    // Leaving a multiplayer set-up goes to this sheet, which is why the root log sheet is expected
    // on top at the end.
    g_MultiplayerSheet = testshell::TestRoot;
    MissionSetupSheet* s = Open(6);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->backgroundPicture, missetup::kMultiplayerPicture);
    // The copy, pilot-step and group-step buttons have no press action and use the disabled draw
    // routine.
    const int16_t dimmed[][2] = {{15240, 1200}, {19640, 3360}, {19040, 3360}, {19640, 280}, {19040, 280}};
    for (const auto& d : dimmed) {
        UiElement* e = At(s, d[0], d[1]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Press, UiElement::DefaultHandler);
        EXPECT_EQ(e->Draw, MissionSetupSheet::DrawDisabled);
    }
    Press(s, 24600, RowY(0, 0));
    const int32_t v = s->values[4];
    // No question is asked here: the edited value is written straight to the player's roster slot
    // on leaving.
    Press(s, 23800, 2520);
    RunFrames(1);
    EXPECT_EQ(g_Career.live.Roster(g_Career.live.PlayerSlot()).U8(14), v);
    auto* root = dynamic_cast<testsheets::LogSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "root");
}

TEST_F(MissionSetupTest, DemonstrationCountsAndStartsThePreparedFlight) {
    g_FlightSheet = testshell::TestRoot;
    MissionSetupSheet* s = Open(4);
    ASSERT_NE(s, nullptr);
    // The element at (0, 19000) drives the demonstration; each call to its Draw counts as one
    // frame.
    UiElement* demo = At(s, 0, 19000);
    ASSERT_NE(demo, nullptr);
    g_ViewSelector.ClearCameraMoves(0xFF);
    g_Maths.RestoreRandomTable();
    s->idleFrames = 0;
    int changes = 0;
    for (int frame = 1; frame <= 3000; ++frame) {
        const Values before = ValuesOf(s);
        demo->Draw(s, demo);
        const bool changed = ValuesOf(s) != before;
        // Values change only on multiples of 64 after frame 200, which puts the first change at
        // frame 256 and the last one within 3000 frames at 2944.
        const bool due = frame > 200 && frame % 64 == 0;
        EXPECT_EQ(changed, due) << frame;
        changes += changed;
        // The turn bit 0x10 is on from frame 200 onward.
        EXPECT_EQ((g_ViewSelector.cameraMoves & 0x10) != 0, frame >= 200) << frame;
        if (frame == 1500) {
            // A pilot step leaves the count alone; a value press restarts it.
            const int32_t n = s->idleFrames;
            s->NextPilot(s, nullptr);
            EXPECT_EQ(s->idleFrames, n);
        }
    }
    // From 256 to 2944 in steps of 64 gives (2688 / 64) + 1 = 43 changes.
    EXPECT_EQ(changes, (2944 - 256) / 64 + 1);
    EXPECT_EQ(dynamic_cast<testsheets::LogSheet*>(TopSheet), nullptr);
    // With the home point and player side cleared, the 3001st draw starts the flight: the flight
    // sheet comes on top and the sides are set to 1 and 2.
    g_Career.live.SetU16(career::kHomePoint, 0);
    SetGlobal(uigen::kGlobalPlayerSide, 0);
    demo->Draw(s, demo);
    RunFrames(1);
    EXPECT_NE(dynamic_cast<testsheets::LogSheet*>(TopSheet), nullptr);
    EXPECT_EQ(GetGlobal(uigen::kGlobalPlayerSide), 1);
    EXPECT_EQ(GetGlobal(uigen::kGlobalEnemySide), 2);
}

// The demonstration as the program runs it: a saved game of game mode 4
// loaded, the set-up on the sheet loop, nobody touching anything.
TEST_F(MissionSetupTest, ASavedDemonstrationRunsThroughTheSheetLoopToItsFlight) {
    Career(4);
    g_Career.live.SetI16(career::kPlayerSlot, 0);
    // The career is saved in game mode 4 and read back over a mode 0 career, so the game mode can
    // come only from the saved game.
    const std::vector<uint8_t> saved = SaveGameBytes(g_Career.live);
    Career(0);
    ASSERT_TRUE(ReadSavedGame(saved.data(), saved.size(), g_Career.live));
    ASSERT_EQ(g_GameMode, kDemonstrationMode);
    g_FlightSheet = testshell::TestRoot;
    g_Maths.RestoreRandomTable();
    Start(NewMissionSetupSheet);
    auto* s = dynamic_cast<MissionSetupSheet*>(TopSheet);
    ASSERT_NE(s, nullptr);
    int changes = 0, lastChange = 0;
    Values before = ValuesOf(s);
    int frames = 0;
    // The loop stops as soon as the top sheet changes, so frames counts only the frames on which
    // the set-up sheet stayed on top.
    for (; frames < 3100 && TopSheet == s; ++frames) {
        RunFrames(1);
        if (TopSheet != s) break;
        const int32_t idle = s->idleFrames;
        EXPECT_EQ((g_ViewSelector.cameraMoves & 0x10) != 0, idle >= missetup::kDemoTurnFrame) << idle;
        const Values now = ValuesOf(s);
        if (now != before) {
            EXPECT_TRUE(idle > missetup::kDemoTurnFrame && idle % missetup::kDemoStepFrames == 0) << idle;
            ++changes;
            lastChange = idle;
        }
        before = now;
    }
    EXPECT_EQ(changes, (2944 - 256) / 64 + 1);
    EXPECT_EQ(lastChange, 2944);
    // The frame that built the sheet, the frames counted, and the frame of
    // the switch: the flight comes on frame 3001.
    EXPECT_EQ(1 + frames + 1, missetup::kDemoFlightFrame + 1);
    auto* root = dynamic_cast<testsheets::LogSheet*>(TopSheet);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "root");
    EXPECT_EQ(GetGlobal(uigen::kGlobalPlayerSide), 1);
}

TEST_F(MissionSetupTest, ValuePressRestartsTheCountAndTheHiddenElementQuits) {
    MissionSetupSheet* s = Open(4);
    ASSERT_NE(s, nullptr);
    // A value press puts the count back to at most 2 from one frame before the flight.
    s->idleFrames = 2999;
    Press(s, 24600, RowY(0, 0));
    EXPECT_LE(s->idleFrames, 2);
    // The hidden element closes every sheet instead of starting the flight.
    Press(s, 0, 19000);
    RunFrames(1);
    EXPECT_EQ(TopSheet, nullptr);
}

TEST_F(MissionSetupTest, AGroupSizeOutsideOneToSixIsFatal) {
    Career(0);
    g_ScreenRecord = nullptr;  // the test owns the record: a fatal report must not shut it down
    // Sizes 0, 7 and -1 lie outside 1-6, and each one must make the sheet's constructor report a
    // fatal error at the group-size check.
    for (int16_t size : {0, 7, -1}) {
        g_Career.live.FlightPlan().SetPilotsPerFlight(size);
        const FatalExit e = ExpectFatal([] { delete NewMissionSetupSheet(); });
        EXPECT_EQ(e.location, kMissionSetupLocation);
        EXPECT_EQ(e.line, kMissionSetupGroupSizeLine);
    }
}

TEST_F(MissionSetupTest, TheShellsMissionSetUpStateOpensTheSheet) {
    Career(0);
    ShellSheet* shell = OpenShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(ShellStateReady(ShellState::MissionSetup));
    // Setting the state and closing the current frame with a parent redraw lets the shell open the
    // state's sheet within three frames.
    shell->state = static_cast<uint8_t>(ShellState::MissionSetup);
    shell->currentFrame->Close(shell::kRedrawParent);
    RunFrames(3);
    EXPECT_NE(dynamic_cast<MissionSetupSheet*>(TopSheet), nullptr);
}

}  // namespace
