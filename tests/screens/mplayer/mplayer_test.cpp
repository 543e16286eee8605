// The multiplayer set-up sheet: the presses and the calls they make, the
// rows with the program's empty communications object and with a scripted
// one (local row, chat, change masks, pending word, starts), the pilot
// name, the dimmed look under the options hub, the way back from the
// mission set-up in game mode 6, and golden images.
#include "screens/mplayer/mplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "H/settings.h"
#include "bfields/career.h"
#include "screens/options/opthub.h"
#include "screens/setup/missetup.h"
#include "screens/shell/title.h"
#include "screens/shell/uigen.h"
#include "support/comms.h"
#include "support/golden.h"
#include "support/shell.h"
#include "text/textref.h"
#include "ui/uitools.h"
#include "ui/controls.h"

namespace mplayer_test {

using testcomms::ScopedComms;
using testcomms::ScriptedComms;
using Calls = std::vector<std::string>;

// The folder holding the stored images, shared by the golden checks in this file.
const std::string kGoldenFolder = BRV_SOURCE_DIR "/tests/screens/golden";

// Each test starts with no preview sheet, a zeroed player table, the career in multiplayer mode
// and game type 2. TearDown also resets g_MultiplayerSheet to NewMultiplayerSheet along with the
// other shared state.
class MultiplayerTest : public testshell::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_PreviewSheet = nullptr;
        std::memset(&g_PlayerTable, 0, sizeof g_PlayerTable);
        Career(kMultiplayerMode);
        g_Settings.gameType = 2;   // as the title leaves it
    }
    void TearDown() override {
        ClearTree();
        g_PreviewSheet = nullptr;
        g_MultiplayerSheet = NewMultiplayerSheet;
        std::memset(&g_PlayerTable, 0, sizeof g_PlayerTable);
        ShellTest::TearDown();
    }
    MultiplayerSheet* Open() {
        // A fresh shell with the multiplayer sheet as its root; after one frame the root is
        // returned, or null if it is not a MultiplayerSheet.
        Start(NewMultiplayerSheet);
        RunFrames(1);
        return dynamic_cast<MultiplayerSheet*>(TopSheet);
    }
    static UiElement* At(Sheet* s, int16_t x, int16_t y) {
        // This needs an exact match on both coordinates and ignores handlers, so the button
        // constants below must equal the placements exactly.
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->x == x && e->y == y) return e;
        return nullptr;
    }
    static bool Focusable(Sheet* s, const UiElement* e) {
        // The focus list is chained through secondLink, while the drawn list uses firstLink.
        for (UiElement* f = s->focusList; f != nullptr; f = f->secondLink)
            if (f == e) return true;
        return false;
    }
    bool PrintedString(const std::string& text) const {
        // A substring search over everything printed since printed.texts was last cleared.
        for (const PrintedText& t : printed.texts)
            if (t.text.find(text) != std::string::npos) return true;
        return false;
    }
    static std::vector<UiElement*> RowElements(int i) {
        PlayerSlot& s = g_PlayerTable.slots[i];
        // The five elements that make up one player row, in the order the row checks use them.
        return {s.nameField, s.stateElement, s.chatField, s.firstValueElement, s.secondValueElement};
    }
    // The entry of list 8448 a status box shows; -1 for none.
    static int StatusEntry(Sheet* box) {
        // Anything that is not a MessageBox also gives -1.
        if (dynamic_cast<MessageBox*>(box) == nullptr) return -1;
        for (UiElement* e = box->drawnList; e != nullptr; e = e->firstLink)
            if (auto* t = dynamic_cast<TextElement*>(e); t != nullptr && t->text == 8448) return t->listEntry;
        return -1;
    }
    static bool RowMarked(int i) {
        // A row counts as marked when any one of its five elements has a redraw pending.
        for (UiElement* e : RowElements(i))
            if (e->RedrawCount() != 0) return true;
        return false;
    }
};

// Button positions as {x, y}, matched exactly by At.
constexpr int16_t kLeave[2] = {23560, 9040};
constexpr int16_t kStart[2] = {21080, 400};
constexpr int16_t kOptions[2] = {23680, 4880};
constexpr int16_t kSetup[2] = {21080, 4760};
constexpr int16_t kNextMission[2] = {21000, 6760};
constexpr int16_t kNextType[2] = {23640, 7000};

TEST_F(MultiplayerTest, TheEmptyObjectsLobbyHasEmptyRowsAndADimmedStart) {
    MultiplayerSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->backgroundPicture, 25888);
    EXPECT_EQ(s->localChat, nullptr);
    for (int i = 0; i < mplayer::kSlots; ++i)
        for (UiElement* e : RowElements(i)) {
            ASSERT_NE(e, nullptr);
            EXPECT_FALSE(Focusable(s, e)) << i;
        }
    // With the empty object every chat field has size 0, so none can take typed text.
    for (int i = 0; i < mplayer::kSlots; ++i) EXPECT_EQ(g_PlayerTable.slots[i].chatField->size, 0);
    UiElement* start = At(s, kStart[0], kStart[1]);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(Focusable(s, start));
    // Start is dimmed in three ways: it cannot take the focus, pressing it does nothing, and it
    // draws with the disabled draw handler.
    EXPECT_EQ(start->Press, UiElement::DefaultHandler);
    EXPECT_EQ(start->Draw, MultiplayerSheet::DrawStartDisabled);
    // The leave button, added last with the first focus, holds it.
    EXPECT_EQ(s->current, At(s, kLeave[0], kLeave[1]));
    EXPECT_EQ(s->Commands()[kCommandBlank].handler, CommandNothing);
    // The whole sheet drawn once: panel lines, headings, title.
    for (uint16_t ref : {1408, 652, 656}) EXPECT_TRUE(Printed(ref)) << ref;
    // Sixty frames: nothing is redrawn and nothing starts.
    RunFrames(2);   // the second page's drawing
    // The printed log is cleared only after the second page is drawn, so the sixty frames that
    // follow are checked on their own.
    printed.texts.clear();
    RunFrames(60);
    EXPECT_EQ(TopSheet, s);
    EXPECT_TRUE(printed.texts.empty());
    EXPECT_EQ(s->firstChild, nullptr);
}

// Each case presses one button several times. The mission counter steps 1, 2 and back to 0, and
// the game type steps from 2 to 3 and back to 0. Only a host reports each step, as "SendSettings"
// with the counter, then the game type, then 0.
TEST_F(MultiplayerTest, PressesActAndCallTheObjectInOrder) {
    struct Case {
        const char* what;
        uint8_t host;
        const int16_t* button;
        int presses;
        std::vector<int16_t> missions;   // the counter after each press
        std::vector<int32_t> types;      // the game type after each press
        Calls calls;
    };
    const Case cases[] = {
        {"next mission", 0, kNextMission, 4, {1, 2, 0, 1}, {}, {}},
        {"next game type", 0, kNextType, 2, {}, {3, 0}, {}},
        {"next mission, host", 1, kNextMission, 3, {1, 2, 0}, {},
         {"SendSettings 1 2 0", "SendSettings 2 2 0", "SendSettings 0 2 0"}},
        {"next game type, host", 1, kNextType, 2, {}, {3, 0}, {"SendSettings 0 3 0", "SendSettings 0 0 0"}},
        {"options", 0, kOptions, 1, {}, {}, {"SetInOptions 1"}},
        {"leave", 0, kLeave, 1, {}, {}, {"LeaveSession"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from mission 0 and type 2, so the expected sequences begin at the same
        // place.
        ClearTree();
        g_Career.live.SetI16(career::kCampaignCounter, 0);
        g_Settings.gameType = 2;
        ScriptedComms comms;
        comms.host = c.host;
        ScopedComms scoped(&comms);
        MultiplayerSheet* s = Open();
        ASSERT_NE(s, nullptr);
        UiElement* b = At(s, c.button[0], c.button[1]);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(Focusable(s, b));
        for (int n = 0; n < c.presses; ++n) {
            b->Press(s, b);
            if (!c.missions.empty()) {
                EXPECT_EQ(g_Career.live.CampaignCounter(), c.missions[n]);
            }
            if (!c.types.empty()) {
                EXPECT_EQ(g_Settings.gameType, c.types[n]);
            }
        }
        EXPECT_EQ(comms.Acts(), c.calls);
        // The handler is read before the frames run, because after Leave the title sheet takes the
        // place of the sheet that holds b.
        const ElementHandler press = b->Press;
        RunFrames(2);
        if (press == MultiplayerSheet::Leave) {
            EXPECT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr);
        } else if (press == MultiplayerSheet::Options) {
            EXPECT_NE(dynamic_cast<OptionsHubFrame*>(FocusSheet), nullptr);
            // While the options hub is open, the lobby sheet redraws on every pass.
            EXPECT_EQ(s->RedrawState(), forms::kEveryPass);
        } else {
            EXPECT_EQ(TopSheet, s);
        }
    }
}

// Names and chat are printed on the lobby's first draw, vanish while the hub is open and return
// once it closes with kRedrawParent.
TEST_F(MultiplayerTest, TheOptionsHubDimsTheButtonsAndBlanksNamesAndChat) {
    std::strcpy(g_PlayerTable.slots[0].name, "Alice Fairweather");
    std::strcpy(g_PlayerTable.slots[1].chat, "Morning all");
    MultiplayerSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(PrintedString("Alice Fairweather"));
    EXPECT_TRUE(PrintedString("Morning all"));
    UiElement* leave = At(s, kLeave[0], kLeave[1]);
    printed.texts.clear();
    MultiplayerSheet::Options(s, leave);
    RunFrames(3);
    ASSERT_NE(dynamic_cast<OptionsHubFrame*>(FocusSheet), nullptr);
    EXPECT_FALSE(PrintedString("Alice Fairweather"));
    EXPECT_FALSE(PrintedString("Morning all"));
    // Dimmed buttons: the same draw handler, now over the hub's focus.
    const uint32_t dimmed = ScreenChecksum();
    FocusSheet->Close(opthub::kRedrawParent);
    RunFrames(3);
    EXPECT_EQ(FocusSheet, s);
    // After the hub closes, the screen differs from the dimmed one, so the buttons are drawn
    // undimmed again.
    EXPECT_NE(ScreenChecksum(), dimmed);
    EXPECT_TRUE(PrintedString("Alice Fairweather"));
}

TEST_F(MultiplayerTest, ThePilotNameIsSlotZerosFirstTwelveBytesWithItsText) {
    CareerRecord& career = g_Career.live;
    std::strcpy(career.PlayerName(), "Maximilian Oberstein");   // longer than what replaces it
    career.SetI16(career::kPlayerSlot, 5);
    // An unterminated name from the object is read only within its room.
    for (int i = 0; i < mplayer::kNameBytes; ++i) g_PlayerTable.slots[0].name[i] = i % 4 == 3 ? ' ' : 'Q';
    // This writes twenty bytes with no terminator, over a filler of Q and spaces; opening the
    // sheet cuts the career name to the first twelve, "Wilhelmina H", which also replaces the
    // longer name already there.
    std::memcpy(g_PlayerTable.slots[0].name, "Wilhelmina Hartfield", 20);
    MultiplayerSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(career.PlayerName(), "Wilhelmina H");
    const TextRef text = career.PilotNameText();
    ASSERT_NE(text, 0);
    // The pilot name text goes to the roster entry of the career's player slot, which is 5 here.
    EXPECT_EQ(career.Roster(5).Name(), text);
    EXPECT_STREQ(g_TextManager->GetString(text), "Wilhelmina H");

    // The mission set-up button: player index 0 and roster entry 0.
    ScriptedComms comms;
    ScopedComms scoped(&comms);
    UiElement* setup = At(s, kSetup[0], kSetup[1]);
    ASSERT_NE(setup, nullptr);
    // The slot 0 name is changed only after the sheet has opened, so the calls below show which
    // name is read at which step.
    std::memcpy(g_PlayerTable.slots[0].name, "Otto\0", 5);
    setup->Press(s, setup);
    // The set-up press sends the name already in the career, then resets both slots to 0 and
    // reloads the career name from slot 0, which gives "Otto".
    EXPECT_EQ(comms.Acts(), (Calls{"SetInSetup 1", "SetPlayerName Wilhelmina H"}));
    EXPECT_EQ(career.PlayerSlot(), 0);
    EXPECT_EQ(career.HomeSlot(), 0);
    EXPECT_STREQ(career.PlayerName(), "Otto");
    EXPECT_EQ(career.Roster(0).Name(), career.PilotNameText());
    RunFrames(2);
    auto* setupSheet = dynamic_cast<MissionSetupSheet*>(TopSheet);
    ASSERT_NE(setupSheet, nullptr);
    // Leaving the set-up in game mode 6 comes back here.
    MissionSetupSheet::Leave(setupSheet, nullptr);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<MultiplayerSheet*>(TopSheet), nullptr);
    // Returning to the lobby sends the current settings: mission 0 and game type 2.
    EXPECT_EQ(comms.Acts().back(), "SendSettings 0 2 0");
}

TEST_F(MultiplayerTest, TheLocalRowChatsThroughTheObject) {
    ScriptedComms comms;
    // With three rows scripted, slot 2 is the local row, and it is the only one whose chat field
    // can take the focus and has kChatBytes of room.
    comms.playerRows = 3;
    ScopedComms scoped(&comms);
    MultiplayerSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EditField* chat = g_PlayerTable.slots[2].chatField;
    ASSERT_EQ(s->localChat, chat);
    EXPECT_TRUE(Focusable(s, chat));
    EXPECT_EQ(chat->size, mplayer::kChatBytes);
    for (int i : {0, 1, 3, 7}) EXPECT_FALSE(Focusable(s, g_PlayerTable.slots[i].chatField)) << i;
    EXPECT_EQ(s->current, At(s, kLeave[0], kLeave[1]));

    std::strcpy(chat->buffer, "Wheels up");
    // Focusing the chat field starts editing, which gives a cursor of 0 or more.
    s->FocusElement(chat);
    EXPECT_GE(chat->cursor, 0);
    // Pressing in the field sends its text with SendChatText and empties the buffer down to the
    // cursor mark, so the player can keep typing.
    chat->Press(s, chat);
    EXPECT_EQ(comms.lastChat, "Wheels up");
    EXPECT_EQ(static_cast<uint8_t>(chat->buffer[0]), controls::kCursorMark);   // empty and still editing
    EXPECT_EQ(chat->buffer[1], 0);
    std::strcpy(chat->buffer, "Later\x7f");   // typed, the cursor at its end
    chat->cursor = 5;
    chat->length = 6;
    // Moving the focus away ends editing: the trailing mark is stripped and what remains is sent
    // with EndChatEntry.
    s->FocusElement(At(s, kLeave[0], kLeave[1]));
    EXPECT_EQ(chat->cursor, controls::kNotEditing);
    EXPECT_STREQ(chat->buffer, "Later");
    EXPECT_EQ(comms.Acts(), (Calls{"SendChatText Wheels up", "EndChatEntry Later"}));
}

// FrameUpdate reads the object's lobby mask. Bit 28 marks the whole sheet, and then no single row
// is marked, even with row bits set. Without it, bits 1 to 8 each mark row bit minus 1, so 1<<1 |
// 1<<8 marks rows 0 and 7. Bits 0, 9 and 20 mark nothing.
TEST_F(MultiplayerTest, ChangeMasksRedrawWhatTheyName) {
    ScriptedComms comms;
    ScopedComms scoped(&comms);
    MultiplayerSheet* s = Open();
    ASSERT_NE(s, nullptr);
    UiElement* frame = At(s, 400, 10960);
    ASSERT_EQ(frame->Draw, MultiplayerSheet::FrameUpdate);
    struct Case {
        uint32_t mask;
        bool sheet;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {0, false, {}},
        {1u << 28 | 1u << 1 | 1u << 5, true, {}},
        {1u << 1 | 1u << 8, false, {0, 7}},
        {1u << 0 | 1u << 9 | 1u << 20, false, {}},   // bits naming no slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        auto anyMarked = [&] {
            for (int i = 0; i < mplayer::kSlots; ++i)
                if (RowMarked(i)) return true;
            return s->RedrawState() != 0;
        };
        // Up to five frames let any earlier redraw drain before each case starts from a quiet
        // sheet.
        for (int n = 0; n < 5 && anyMarked(); ++n) RunFrames(1);
        ASSERT_EQ(s->RedrawState(), 0);
        for (int i = 0; i < mplayer::kSlots; ++i) ASSERT_FALSE(RowMarked(i)) << i;
        comms.lobbyMask = c.mask;
        // FrameUpdate is called directly so the marks can be checked before a frame uses them up.
        MultiplayerSheet::FrameUpdate(s, frame);
        EXPECT_EQ(s->RedrawState() != 0, c.sheet);
        for (int i = 0; i < mplayer::kSlots; ++i) {
            const bool wanted = std::find(c.rows.begin(), c.rows.end(), i) != c.rows.end();
            EXPECT_EQ(RowMarked(i), wanted) << i;
        }
        comms.lobbyMask = 0;
    }
    // The pending word is acknowledged and cleared.
    comms.calls.clear();
    comms.pending = 7;
    // One frame is enough to see a nonzero pending word acknowledged with ClearPending 0 and reset
    // to 0.
    RunFrames(1);
    EXPECT_EQ(comms.pending, 0u);
    EXPECT_EQ(comms.Acts(), (Calls{"ClearPending 0"}));
}

TEST_F(MultiplayerTest, StartsOnTheHostAndOnRequest) {
    // With the flight sheet set to the test root, a start that succeeds leaves a LogSheet on top.
    g_FlightSheet = testshell::TestRoot;
    struct Case {
        const char* what;
        uint8_t host;
        bool requested;
        int32_t result;
        bool flies;
        bool statusBox;
    };
    // A host starts by pressing Start and ignores a start request. A joiner starts only on
    // request. A nonzero result keeps the lobby open, and only the host's refusal adds a status
    // box.
    const Case cases[] = {
        {"host, refused", 1, false, 3, false, true},
        {"host, accepted", 1, false, 0, true, false},
        {"joiner, requested", 0, true, 0, true, false},
        {"joiner, refused", 0, true, 4, false, false},
        {"host, a request is not its own", 1, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTree();
        ScriptedComms comms;
        comms.host = c.host;
        comms.startResult = c.result;
        ScopedComms scoped(&comms);
        g_Career.live.SetI16(career::kCampaignCounter, 1);
        MultiplayerSheet* s = Open();
        ASSERT_NE(s, nullptr);
        for (int at : {career::kWindSpeed, career::kWindX, career::kWindZ, career::kWindHeading})
            g_Career.live.SetU16(at, 77);
        comms.startRequested = c.requested;
        if (c.host != 0) {
            UiElement* start = At(s, kStart[0], kStart[1]);
            ASSERT_TRUE(Focusable(s, start));
            if (!c.requested) start->Press(s, start);
        }
        RunFrames(2);
        auto* root = dynamic_cast<testsheets::LogSheet*>(TopSheet);
        EXPECT_EQ(root != nullptr, c.flies);
        // Every start attempt, refused or accepted, sets the current mission to multiplayer
        // mission 1, zeroes the four wind values and calls StartGame exactly once with counter 1
        // and game type 2.
        const bool started = c.host == 0 || !c.requested;
        if (started) {
            EXPECT_EQ(g_Career.live.CurrentMission(), &MultiplayerMission(1));
            for (int at : {career::kWindSpeed, career::kWindX, career::kWindZ, career::kWindHeading})
                EXPECT_EQ(g_Career.live.Bytes().U16(at), 0) << at;
            const Calls acts = comms.Acts();
            EXPECT_EQ(std::count(acts.begin(), acts.end(), "StartGame 1 2"), 1);
        } else {
            EXPECT_TRUE(comms.Acts().empty());
        }
        if (!c.flies) {
            EXPECT_EQ(TopSheet, s);
            EXPECT_EQ(s->firstChild != nullptr, c.statusBox);
            if (c.statusBox) {
                // The status box shows the refusal result (3) as its entry from text list 8448.
                EXPECT_EQ(StatusEntry(s->firstChild), c.result);
            }
        }
    }
}

TEST_F(MultiplayerTest, GoldenImagesOfTheLobby) {
    // The empty lobby is checked first; the tree is then cleared and the lobby reopened as host
    // with three scripted rows, their names, chats, state and values, and both option sets.
    Open();
    RunFrames(2);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "lobby_empty", kGoldenFolder, "mplayer.txt");
    ClearTree();
    ScriptedComms comms;
    comms.playerRows = 3;
    comms.host = 1;
    ScopedComms scoped(&comms);
    const char* names[] = {"Alice Fairweather", "Bruno Kessler", "Claude Dubois"};
    const char* chats[] = {"Ready when you are", "", "One more minute"};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(g_PlayerTable.slots[i].name, names[i]);
        std::strcpy(g_PlayerTable.slots[i].chat, chats[i]);
        g_PlayerTable.slots[i].state = 1;
        g_PlayerTable.slots[i].firstValue = static_cast<int16_t>(3 * i);
        g_PlayerTable.slots[i].secondValue = static_cast<int16_t>(i);
    }
    g_Settings.optionSetA = 0x35;
    g_Settings.optionSetB = 0x0A;
    Open();
    RunFrames(2);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "lobby_three", kGoldenFolder, "mplayer.txt");
}

}  // namespace
