// The connection screens: the kind frame over the empty object (notice
// box), the chain of frames over a scripted object with its outcome
// travelling up (27 connected, 26 back, failed or cancelled), the player
// name's 13th-character rule, the list frame's rows, count and pick, and
// a golden image of the list frame.
#include "screens/mplayer/connect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bfields/career.h"
#include "screens/mplayer/mplayer.h"
#include "support/comms.h"
#include "support/golden.h"
#include "support/shell.h"

namespace connect_test {

using testcomms::ScopedComms;
using testcomms::ScriptedComms;
using Calls = std::vector<std::string>;

// The opener byte's starting value; a test that still finds 99 here knows that no frame in the
// chain wrote a result into it.
constexpr uint8_t kUntouched = 99;

// Each test starts with a zeroed player table, the career in multiplayer mode and the test root as
// the only sheet; TearDown clears the sheet tree before zeroing the table again, so no frame
// outlives its test.
class ConnectionTest : public testshell::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The player table is global and the name frame writes slot 0, so it is zeroed here to
        // keep one test's stored name out of the next.
        std::memset(&g_PlayerTable, 0, sizeof g_PlayerTable);
        Career(kMultiplayerMode);
        opener = kUntouched;
        Start(testshell::TestRoot);
    }
    void TearDown() override {
        ClearTree();
        std::memset(&g_PlayerTable, 0, sizeof g_PlayerTable);
        ShellTest::TearDown();
    }
    // A frame opened on the test root with the test's opener byte.
    template <class F>
    F* OpenFrame(Sheet* (*factory)(VirtualPoint, Window*, uint8_t*), VirtualPoint at = {800, 8000}) {
        // The frame becomes a child of the top sheet, and one frame is run so it can take the
        // focus; the dynamic_cast then yields null when the focused sheet is not an F, which every
        // caller asserts against.
        TopSheet->ChildSheet(factory(at, g_ScreenRecord, &opener));
        RunFrames(1);
        return dynamic_cast<F*>(FocusSheet);
    }
    static UiElement* Button(Sheet* s, int16_t y) {
        // Only elements at x 0 with a handler other than the default count, so a plain label drawn
        // at the same y is skipped; null when nothing matches.
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if (e->x == 0 && e->y == y && e->Press != UiElement::DefaultHandler) return e;
        return nullptr;
    }
    void Press(Sheet* s, UiElement* e) {
        ASSERT_NE(e, nullptr);
        // The handler is called as a click would call it, and the following frame lets any sheet
        // it opened or closed settle before the test reads FocusSheet.
        e->Press(s, e);
        RunFrames(1);
    }
    // The chain is gone when the test root has the focus again.
    bool ChainClosed() const { return FocusSheet == TopSheet && TopSheet->firstChild == nullptr; }

    uint8_t opener = kUntouched;
};

// Both kind buttons (y 800 and 1600) are tried; with the program's empty communications object,
// each one opens a notice box as a child of the kind frame, and closing that box closes the whole
// chain without writing the opener byte.
TEST_F(ConnectionTest, WithTheEmptyObjectEitherKindGivesTheNoticeBox) {
    for (int16_t y : {800, 1600}) {
        SCOPED_TRACE(y);
        auto* kind = OpenFrame<ConnectionKindFrame>(NewConnectionKindFrame, {0, 4000});
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->backgroundPicture, 25861);
        EXPECT_EQ(kind->y, 4000);
        // The frame reaches from its placement down to 19200, so at y 4000 it is 15200 high.
        EXPECT_EQ(kind->h, 19200 - 4000);
        Press(kind, Button(kind, y));
        auto* notice = dynamic_cast<MessageBox*>(FocusSheet);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->parent, kind);
        notice->Close(7);
        // Two frames let the box's close and then the kind frame's own close both run before the
        // chain is checked.
        RunFrames(2);
        EXPECT_TRUE(ChainClosed());
        EXPECT_EQ(opener, kUntouched);
    }
    // The back button closes it alone, the byte unchanged.
    auto* kind = OpenFrame<ConnectionKindFrame>(NewConnectionKindFrame, {0, 4000});
    ASSERT_NE(kind, nullptr);
    // The kind frame's back button sits at y 2400, below the two kind buttons.
    Press(kind, Button(kind, 2400));
    RunFrames(1);
    EXPECT_TRUE(ChainClosed());
    EXPECT_EQ(opener, kUntouched);
}

// Each case scripts the object, walks from the kind frame through the middle frame to the name
// frame, and then checks both the byte left in opener and the exact sequence of calls the object
// received: 27 after a connect, 26 after a failure, a cancel or a back, and 99 when the kind is
// refused.
TEST_F(ConnectionTest, TheOutcomeTravelsUpTheChain) {
    enum End { kConnected, kFailed, kCancelled, kBackFromChoice, kKindNotOffered };
    struct Case {
        const char* what;
        bool secondKind;
        End end;
        int32_t connect;
        uint8_t result;
        Calls calls;
    };
    const Case cases[] = {
        {"first kind, connected", false, kConnected, 0, 27, {"SelectFirstKind", "ChooseFirst", "Connect"}},
        {"second kind, connected", true, kConnected, 0, 27, {"SelectSecondKind", "ListChooseFirst", "Connect"}},
        {"first kind, failed", false, kFailed, 5, 26,
         {"SelectFirstKind", "ChooseFirst", "Connect", "CancelConnection"}},
        {"second kind, cancelled", true, kCancelled, 0, 26,
         {"SelectSecondKind", "ListChooseFirst", "CancelPlayerName"}},
        {"first kind, back", false, kBackFromChoice, 0, 26, {"SelectFirstKind", "CancelConnection"}},
        {"second kind, back", true, kBackFromChoice, 0, 26, {"SelectSecondKind", "CancelConnection"}},
        {"first kind refused", false, kKindNotOffered, 0, kUntouched, {"SelectFirstKind"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opener = kUntouched;
        ScriptedComms comms;
        // Both kinds are always reported, and only the first kind's usability varies, so the
        // refused case gets a notice box instead of a choice frame.
        comms.firstKind = comms.secondKind = 1;
        comms.firstKindUsable = c.end != kKindNotOffered;
        // A nonzero result (5 in the failed case) turns the connect into a message box over the
        // name frame and a CancelConnection call.
        comms.connectResult = c.connect;
        // The scripted object is installed only for this iteration, so each case starts with an
        // empty call log.
        ScopedComms scoped(&comms);
        auto* kind = OpenFrame<ConnectionKindFrame>(NewConnectionKindFrame, {0, 4000});
        ASSERT_NE(kind, nullptr);
        Press(kind, Button(kind, c.secondKind ? 1600 : 800));
        if (c.end == kKindNotOffered) {
            ASSERT_NE(dynamic_cast<MessageBox*>(FocusSheet), nullptr);
            FocusSheet->Close(7);
        } else {
            auto* middle = dynamic_cast<ConnectionFrame*>(FocusSheet);
            ASSERT_NE(middle, nullptr);
            EXPECT_EQ(middle->parent, kind);
            if (c.secondKind) {
                EXPECT_NE(dynamic_cast<ConnectionListFrame*>(middle), nullptr);
            } else {
                EXPECT_NE(dynamic_cast<ConnectionChoiceFrame*>(middle), nullptr);
            }
            // The two middle frames lay out differently: the list frame has its pick at 800 and
            // its back at 2400, and the choice frame has them at 320 and 1920.
            const int16_t backY = c.secondKind ? 2400 : 1920;
            if (c.end == kBackFromChoice) {
                Press(middle, Button(middle, backY));
            } else {
                Press(middle, Button(middle, c.secondKind ? 800 : 320));
                auto* name = dynamic_cast<PlayerNameFrame*>(FocusSheet);
                ASSERT_NE(name, nullptr);
                // The name frame opens already editing, so the test can write its buffer straight
                // away.
                EXPECT_GE(name->nameField->cursor, 0);   // typing goes into the name at once
                // This is the buffer as editing leaves it: the text, then a trailing mark byte at
                // cursor 4, length 5; Ok has to hand the object "Rene" without that byte.
                std::strcpy(name->name, "Rene\x7f");
                name->nameField->cursor = 4;
                name->nameField->length = 5;
                UiElement* ok = nullptr;
                UiElement* cancel = nullptr;
                // Ok and Cancel are found by their handlers rather than by position.
                for (UiElement* e = name->drawnList; e != nullptr; e = e->firstLink) {
                    if (e->Press == PlayerNameFrame::Ok) ok = e;
                    if (e->Press == PlayerNameFrame::Cancel) cancel = e;
                }
                Press(name, c.end == kCancelled ? cancel : ok);
                if (c.end == kFailed) {
                    auto* box = dynamic_cast<MessageBox*>(FocusSheet);
                    ASSERT_NE(box, nullptr);
                    EXPECT_EQ(box->parent, name);
                    box->Close(7);
                }
                if (c.end != kCancelled) {
                    // A failed connect still passes the name and sets the campaign counter to 1;
                    // only Cancel skips both.
                    EXPECT_EQ(comms.lastConnectName, "Rene");
                    EXPECT_EQ(g_Career.live.CampaignCounter(), 1);
                }
            }
        }
        // Four frames let every close in the chain propagate up to the test root before the
        // outcome is read.
        RunFrames(4);
        EXPECT_TRUE(ChainClosed());
        EXPECT_EQ(opener, c.result);
        EXPECT_EQ(comms.calls, c.calls);
    }
}

// StorePlayerName writes a space over the thirteenth character (index 12) only when the first
// twelve contain none. For example, "ABCDEFGHIJKLM" becomes "ABCDEFGHIJKL ", while "Baron
// vonRichthofe" keeps its text because of the space at index 5. Names of twelve characters or
// fewer have no thirteenth character and are stored unchanged.
TEST(PlayerNameRule, TheThirteenthCharacterBecomesASpaceOnlyWithoutOne) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKL NOPQR"},   // 18 characters, no space
        {"Baron vonRichthofe", "Baron vonRichthofe"},   // a space among the first 12
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKL "},
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {"Otto", "Otto"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char slot[mplayer::kNameBytes];
        // The slot is filled with 'x' so the string comparison also proves the stored name is
        // terminated and does not run on into old bytes.
        std::memset(slot, 'x', sizeof slot);
        StorePlayerName(slot, c.typed);
        EXPECT_STREQ(slot, c.stored) << c.typed;
    }
}

TEST_F(ConnectionTest, TheNameFramesOkStoresTheNameAndConnects) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {{"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKL NOPQR"}, {"Baron vonRichthofe", "Baron vonRichthofe"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScriptedComms comms;
        ScopedComms scoped(&comms);
        opener = kUntouched;
        // The name frame is opened directly, with no kind or middle frame above it, so its Ok
        // closes straight back to the test root.
        auto* name = OpenFrame<PlayerNameFrame>(NewPlayerNameFrame, connfrm::kNameFramePlace);
        ASSERT_NE(name, nullptr);
        std::strcpy(name->name, c.typed);   // the 20-byte name, as the object's own names may be
        // The field is not editing, so the buffer Ok reads holds only the typed text.
        name->nameField->cursor = controls::kNotEditing;
        // Ok is called with no element; it applies the thirteenth-character rule, stores the
        // result in slot 0, connects with that same text and writes kDone to opener.
        PlayerNameFrame::Ok(name, nullptr);
        RunFrames(2);
        EXPECT_STREQ(g_PlayerTable.slots[0].name, c.stored);
        EXPECT_EQ(comms.lastConnectName, c.stored);
        EXPECT_EQ(opener, connfrm::kDone);
        EXPECT_TRUE(ChainClosed());
    }
}

TEST_F(ConnectionTest, TheListFrameShowsPollsAndPicks) {
    ScriptedComms comms;
    ScopedComms scoped(&comms);
    std::strcpy(g_ConnectionNames[0], "stale");
    auto* list = OpenFrame<ConnectionListFrame>(NewConnectionListFrame);
    ASSERT_NE(list, nullptr);
    // The list frame is placed at x -8000 whatever the point it is given.
    EXPECT_EQ(list->x, -8000);
    EXPECT_EQ(g_ConnectionNames[0][0], 0);   // cleared, and the chosen name with it
    EXPECT_EQ(g_ChosenNameBuffer[0], 0);
    // Each table entry is pointed at its own name buffer when the frame opens.
    for (int i = 0; i < connfrm::kNames; ++i) EXPECT_EQ(g_ConnectionNameTable[i], g_ConnectionNames[i]);
    ScrollList& l = list->list;
    ASSERT_EQ(l.rows, 6);
    EXPECT_EQ(l.count, 6);
    // Rows are ordered bottom up: rowArray[5] shows entry 0 and rowArray[0] shows entry 5.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(l.rowArray[5 - k]->index, k);

    struct Case {
        int32_t count, changed;
        int16_t items;
    };
    // The cases run in order against one list. A count of 3 still shows 6 items. A changed flag of
    // 0 ignores the new count. 20 is taken as it is, 60 is capped at 49, and -4 drops back to 6,
    // so the count stays between 6 and 49.
    const Case cases[] = {{3, 1, 6}, {20, 0, 6}, {20, 1, 20}, {60, 1, 49}, {-4, 1, 6}};
    comms.names = {"Aerodrome de Vaux 1917", "Bravo", "Charlie"};   // the first fills its 20 bytes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        comms.namesCount = c.count;
        comms.namesChanged = c.changed;
        RunFrames(1);
        EXPECT_EQ(l.count, c.items);
        EXPECT_EQ(l.rows, 6);
        EXPECT_NE(l.parts[2], nullptr);   // the bar
    }
    comms.namesChanged = 0;
    // A pick takes at most 11 characters and shows them in the name field.
    ListRow* first = l.rowArray[5];
    ASSERT_EQ(first->index, 0);
    first->Press(list, first);
    EXPECT_STREQ(g_ChosenNameBuffer, "Aerodrome d");
    // rowArray[4] is entry 1, "Bravo", which is short enough to be copied whole.
    l.rowArray[4]->Press(list, l.rowArray[4]);
    EXPECT_STREQ(g_ChosenNameBuffer, "Bravo");
    // Two frames draw the picked name before the screen is compared with the stored image.
    RunFrames(2);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "connection_list", BRV_SOURCE_DIR "/tests/screens/golden",
                           "mplayer.txt");
}

}  // namespace
