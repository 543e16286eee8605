// The career set-up sheet on the demo data: the opening text first, the
// companions by button, the pilot's name as the career stores it, start
// with the name panel open, back, the fonts by game mode and the images.
#include "screens/shell/carsetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "general/keyboard.h"
#include "graphics/charset.h"
#include "screens/shell/campsel.h"
#include "screens/shell/video.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/controls.h"

namespace {

using testshell::ShellTest;

class CareerSetupTest : public ShellTest {
protected:
    void TearDown() override {
        g_CampaignSelectSheet = NewCampaignSelectSheet;
        ShellTest::TearDown();
    }
    CareerSetupSheet* Open(int mode) {
        Career(mode);
        Start(NewCareerSetupSheet);
        RunFrames(2);
        return dynamic_cast<CareerSetupSheet*>(TopSheet);
    }
    // A side-frame button pressed: the state written, the frame closed.
    void Press(CareerSetupSheet* s, uint8_t state, int frames = 40) {
        auto* frame = dynamic_cast<CareerSetupFrame*>(s->sideFrame);
        ASSERT_NE(frame, nullptr);
        bool pressed = false;
        for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink) {
            if (e->Press == UiElement::DefaultHandler) continue;
            uint8_t written = 0;
            uint8_t* kept = frame->state;
            frame->state = &written;
            e->Press(frame, e);  // learn what it writes...
            frame->state = kept;
            if (written == state) {
                *kept = state;
                pressed = true;
                break;
            }
        }
        ASSERT_TRUE(pressed);
        RunFrames(frames);
    }
    static void TypeInto(PilotNamePanel* panel, const char* text) {
        EditField::ClearText(panel, EditFieldArgument(panel->field));
        for (const char* c = text; *c != 0; ++c) {
            g_KeyboardHandler->Sink().eventCharacter = static_cast<uint8_t>(*c);
            const CommandEntry& entry = panel->Commands()[*c == ' ' ? 32 : forms::kCommandCharacter];
            entry.handler(panel, entry.argument);
        }
    }
};

TEST_F(CareerSetupTest, StoredNamesKeepTheirThirteenthCharacterRule) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},            // 12 letters: unchanged
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKL "},          // 13 without a space
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL NOP"},    // 16 letters
        {"JOHN SMITHERSONS", "JOHN SMITHERSONS"},    // a space among the first 13
        {"ABCDEFGHIJKL OP", "ABCDEFGHIJKL OP"},      // the 13th is the space
        {"", ""},
    };
    CareerRecord career;
    for (const Case& c : cases) {
        std::memset(career.PlayerName(), 'x', kPlayerNameBytes);
        StorePilotName(career, c.typed);
        EXPECT_STREQ(career.PlayerName(), c.stored) << c.typed;
    }
}

TEST_F(CareerSetupTest, OpensOnTheOpeningTextAndSwapsCompanions) {
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(dynamic_cast<CareerSetupFrame*>(s->sideFrame), nullptr);
    EXPECT_NE(dynamic_cast<CareerTextPanel*>(s->companion), nullptr);
    RunFrames(20);
    EXPECT_TRUE(Printed(g_Career.live.Word(career::Word::OpeningSetupText)));
    Press(s, carsetup::kFurtherText);
    EXPECT_NE(dynamic_cast<CareerExtraTextPanel*>(s->companion), nullptr);
    EXPECT_NE(s->sideFrame, nullptr);
    Press(s, carsetup::kPilotName);
    EXPECT_NE(dynamic_cast<PilotNamePanel*>(s->companion), nullptr);
    Press(s, carsetup::kOpeningText);
    EXPECT_NE(dynamic_cast<CareerTextPanel*>(s->companion), nullptr);
}

// The name panel takes the keys as soon as it stands: the first Backspace,
// pressed with the demo's own keys and no move of the focus, takes a
// letter, and typed letters follow it.
TEST_F(CareerSetupTest, TheNamePanelTakesTheKeysAsSoonAsItOpens) {
    UseDemoKeys();
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    std::strcpy(g_Career.live.PlayerName(), "R. Brown");
    Press(s, carsetup::kPilotName);
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(FocusSheet, panel);
    constexpr uint8_t kBackspace = 0x0E;
    for (uint8_t scan : {kBackspace, kBackspace, kBackspace, kBackspace, kBackspace, uint8_t{0x30}, uint8_t{0x1E},
                         uint8_t{0x26}, uint8_t{0x26}}) {   // five letters off, then b, a, l, l
        Key(scan);
        RunFrames(1);
    }
    EXPECT_EQ(std::string(panel->name), "R. ball\x7f");   // the cursor mark after the last letter
    Press(s, carsetup::kOpeningText);
    EXPECT_STREQ(g_Career.live.PlayerName(), "R. ball");
}

// Name pressed by the keys (the pointer going with the focus, as the keys
// leave it): the focus stands on the name, which shows its ring, and not
// on the panel's cover, which is there for the pointer and shows nothing.
TEST_F(CareerSetupTest, AfterNameByTheKeysTheFocusStandsOnTheMarkedName) {
    UseDemoKeys();
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    auto* frame = dynamic_cast<CareerSetupFrame*>(s->sideFrame);
    ASSERT_NE(frame, nullptr);
    UiElement* name = nullptr;   // the Name button, where the frame places it
    for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink)
        if (e->x == 2920 && e->y == 6440) name = e;
    ASSERT_NE(name, nullptr);
    frame->FocusElement(name);
    PointerToFocus = true;
    RunFrames(1);
    Key(0x1C);
    RunFrames(60);
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(FocusSheet, panel);
    EXPECT_EQ(panel->current, panel->field);
    // The pointer over the panel gives its cover the focus: the name keeps
    // its ring, and the screen looks as with the focus on the name.
    const platform::Image onName = platform::TheVideoCard().ScanOut();
    ASSERT_NE(panel->cover, nullptr);
    panel->FocusElement(panel->cover);
    RunFrames(2);
    EXPECT_EQ(panel->current, panel->cover);
    EXPECT_TRUE(platform::TheVideoCard().ScanOut() == onName) << "the name shows no focus";
}

// Typing on the page goes to the pilot's name: the first key, pressed
// while the side frame has the keys, opens the name panel and replaces the
// name shown; every key shows at once on the name plate; Enter confirms the
// name and hands the keys to start; a key typed after that starts a new
// name. Space types a blank into it.
TEST_F(CareerSetupTest, TypingOnThePageNamesThePilot) {
    UseDemoKeys();
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    std::strcpy(g_Career.live.PlayerName(), "R. Brown");
    RunFrames(30);
    ASSERT_EQ(FocusSheet, s->sideFrame);
    ASSERT_NE(dynamic_cast<CareerTextPanel*>(s->companion), nullptr);
    // The plate's last print: the name it shows.
    auto plate = [this] {
        std::string shown = "(none)";
        for (const PrintedText& t : printed.texts)
            if (t.position.x == 17920 && t.position.y == 16720) shown = t.text;
        return shown;
    };
    EXPECT_EQ(plate(), "R. Brown");
    constexpr uint8_t kS = 0x1F, kM = 0x32, kI = 0x17, kT = 0x14, kH = 0x23, kSpace = 0x39, kX = 0x2D;
    Key(kS);
    RunFrames(40);
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(FocusSheet, panel);
    for (uint8_t scan : {kM, kI, kT, kH, kSpace, kX}) {
        Key(scan);
        RunFrames(1);
    }
    EXPECT_EQ(std::string(panel->name), "smith x\x7f");   // the cursor mark after the last letter
    EXPECT_STREQ(g_Career.live.PlayerName(), "smith x");
    RunFrames(1);
    EXPECT_EQ(plate(), "smith x");
    // Enter: the name stands, and start has the keys.
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_EQ(panel->field->cursor, controls::kNotEditing);
    EXPECT_EQ(std::string(panel->name), "smith x");
    ASSERT_EQ(FocusSheet, s->sideFrame);
    EXPECT_EQ(s->sideFrame->current->y, 400);   // start
    EXPECT_EQ(plate(), "smith x");
    // A key typed now starts a new name.
    Key(kT);
    RunFrames(2);
    EXPECT_EQ(FocusSheet, panel);
    EXPECT_EQ(std::string(panel->name), "t\x7f");
    EXPECT_STREQ(g_Career.live.PlayerName(), "t");
}

// Keys typed while the screen comes in, from its first frame (its side frame
// and its text panel still queued) to when it stands: each makes the name,
// once, and the screen keeps its buttons. A key in the first frames closed
// the side frame before its panel had a place, and the reopened frame (or
// the panel after it) was asked beside a child not yet attached: the game
// stopped (C:ui\forms.cpp397).
TEST_F(CareerSetupTest, KeysTypedWhileTheScreenComesInMakeTheName) {
    UseDemoKeys();
    constexpr uint8_t kB = 0x30, kA = 0x1E, kK = 0x25;
    for (int wait : {0, 1, 2, 3, 5, 8, 12, 20, 30}) {
        SCOPED_TRACE("typed after " + std::to_string(wait) + " frames");
        ClearTree();
        Career(1);
        PendingRootFactory = NewCareerSetupSheet;   // the next frame builds it, then takes the key
        RunFrames(wait);
        for (uint8_t scan : {kB, kA, kK}) {
            Key(scan);
            RunFrames(1);
        }
        ASSERT_TRUE(RunFrames(60));
        auto* s = dynamic_cast<CareerSetupSheet*>(TopSheet);
        ASSERT_NE(s, nullptr);
        auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(FocusSheet, panel);
        EXPECT_EQ(std::string(panel->name), "bak\x7f");
        EXPECT_STREQ(g_Career.live.PlayerName(), "bak");
        EXPECT_NE(dynamic_cast<CareerSetupFrame*>(s->sideFrame), nullptr);
    }
}

// Every element drawn as focused, over the whole tree.
std::vector<std::pair<Sheet*, UiElement*>> Focused(Sheet* root) {
    std::vector<std::pair<Sheet*, UiElement*>> marks;
    if (root == nullptr) return marks;
    Sheet* s = root;
    do {
        for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
            if ((e->flags & forms::kHighlightFlag) != 0) marks.emplace_back(s, e);
        for (const auto& m : Focused(s->firstChild)) marks.push_back(m);
        s = s->nextSibling;
    } while (s != nullptr && s != root);
    return marks;
}

// Keys typed while a side-frame button has the keys (the pointer resting
// on it, where the keys left it) open the name panel with the keys, and
// every key typed while it slides in makes the name: the name field is
// then the one element shown focused.
TEST_F(CareerSetupTest, TypingFromAPageButtonLeavesOneFocusMark) {
    UseDemoKeys();
    constexpr uint8_t kTab = 0x0F, kS = 0x1F, kM = 0x32, kI = 0x17;
    for (int tabs : {0, 1, 2, 3}) {
        SCOPED_TRACE(tabs);
        ClearTree();
        CareerSetupSheet* s = Open(0);
        ASSERT_NE(s, nullptr);
        RunFrames(30);
        for (int i = 0; i < tabs; ++i) {
            Key(kTab);
            RunFrames(2);
        }
        for (uint8_t key : {kS, kM, kI}) {
            Key(key);
            RunFrames(1);
        }
        RunFrames(40);
        auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(FocusSheet, panel);
        EXPECT_EQ(std::string(panel->name), "smi\x7f");
        const auto marks = Focused(TopSheet);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].first, panel);
        EXPECT_EQ(marks[0].second, panel->field);
    }
}

// Enter on an empty or blank name is refused with a line under it, and
// the keys stay on the name; while the name is empty the career keeps the
// one the panel opened with, on the plate too and when the panel goes.
TEST_F(CareerSetupTest, AnEmptyNameIsRefusedAndTheOldOneKept) {
    UseDemoKeys();
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    std::strcpy(g_Career.live.PlayerName(), "R. Brown");
    Press(s, carsetup::kPilotName);
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    constexpr uint8_t kEscape = 0x01, kSpace = 0x39, kJ = 0x24;
    for (uint8_t clear : {kEscape, kSpace}) {
        SCOPED_TRACE(static_cast<int>(clear));
        Key(kEscape);   // the field cleared
        RunFrames(1);
        if (clear == kSpace) {
            Key(kSpace);
            RunFrames(1);
        }
        EXPECT_STREQ(g_Career.live.PlayerName(), "R. Brown");
        printed.Clear();
        Key(testfront::kEnter);
        RunFrames(2);
        EXPECT_TRUE(panel->refused);
        EXPECT_TRUE(Printed(carsetup::kNameNeededText));
        EXPECT_EQ(FocusSheet, panel);
        EXPECT_GE(panel->field->cursor, 0);   // still editing
    }
    // A letter takes the line away; Enter then confirms.
    Key(kEscape);
    RunFrames(1);
    Key(kJ);
    RunFrames(1);
    EXPECT_FALSE(panel->refused);
    EXPECT_STREQ(g_Career.live.PlayerName(), "j");
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_EQ(FocusSheet, s->sideFrame);
    // Emptied again and left by a page button: the name it opened with.
    Press(s, carsetup::kPilotName);
    panel = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    Key(kEscape);
    RunFrames(1);
    EXPECT_STREQ(g_Career.live.PlayerName(), "j");
    Press(s, carsetup::kOpeningText);
    EXPECT_STREQ(g_Career.live.PlayerName(), "j");
}

// The name button twice: the first panel stores the name as it goes, the
// second starts from it.
TEST_F(CareerSetupTest, TheNameButtonTwiceLeavesOnePanelWithTheStoredName) {
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    Press(s, carsetup::kPilotName);
    auto* first = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->field->cursor, 0);
    TypeInto(first, "MANFREDRICHTHOF");
    Press(s, carsetup::kPilotName);
    auto* second = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(g_Career.live.PlayerName(), "MANFREDRICHT OF");
    EXPECT_EQ(std::string(second->name).substr(0, 15), "MANFREDRICHT OF");
    int panels = 0;
    for (Sheet* c : Ring(s->firstChild)) panels += dynamic_cast<PilotNamePanel*>(c) != nullptr;
    EXPECT_EQ(panels, 1);
}

// Start with the name panel open: the name is stored before the mission
// starts, and registered as the pilot's text.
TEST_F(CareerSetupTest, StartStoresTheTypedNameFirst) {
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    Press(s, carsetup::kPilotName);
    auto* panel = dynamic_cast<PilotNamePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    TypeInto(panel, "ROY BROWN");
    Press(s, carsetup::kStart, 3);
    EXPECT_EQ(dynamic_cast<CareerSetupSheet*>(TopSheet), nullptr);
    EXPECT_STREQ(g_Career.live.PlayerName(), "ROY BROWN");
    const TextRef name = g_Career.live.PilotNameText();
    ASSERT_NE(name, 0);
    EXPECT_STREQ(g_TextManager->GetString(name), "ROY BROWN");
    EXPECT_EQ(g_Career.live.Roster(g_Career.live.PlayerSlot()).Name(), name);
    // The mission was prepared: the snapshot holds the named career.
    EXPECT_STREQ(g_Career.snapshot.PlayerName(), "ROY BROWN");
}

// Back leads to the campaign select; without one the button has no press.
TEST_F(CareerSetupTest, BackGoesToTheCampaignSelect) {
    CareerSetupSheet* s = Open(1);
    ASSERT_NE(s, nullptr);
    Press(s, carsetup::kBack, 2);
    EXPECT_NE(dynamic_cast<CampaignSelectSheet*>(TopSheet), nullptr);
    ClearTree();
    g_CampaignSelectSheet = nullptr;
    s = Open(1);
    ASSERT_NE(s, nullptr);
    auto* frame = dynamic_cast<CareerSetupFrame*>(s->sideFrame);
    ASSERT_NE(frame, nullptr);
    int pressable = 0;
    for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink)
        pressable += e->Press != UiElement::DefaultHandler;
    EXPECT_EQ(pressable, 4);
}

TEST_F(CareerSetupTest, FontsByGameMode) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        ClearTree();
        CareerSetupSheet* s = Open(mode);
        ASSERT_NE(s, nullptr);
        RunFrames(20);
        Sheet* panel = s->companion;
        ASSERT_NE(panel, nullptr);
        UiElement* text = panel->drawnList;
        ASSERT_NE(text, nullptr);
        text->Draw(panel, text);
        const bool report = mode == 0 || mode == 3;
        ASSERT_NE(charset::Font().block, nullptr);
        EXPECT_EQ(charset::Font().block->entry->fileNumber, report ? carsetup::kReportFont : carsetup::kTextFont);
    }
}

TEST_F(CareerSetupTest, ThePanelsLookAsTheyDid) {
    CareerSetupSheet* s = Open(0);
    ASSERT_NE(s, nullptr);
    RunFrames(30);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "setup-opening", testgolden::kFolder, "selectors.txt");
    Press(s, carsetup::kFurtherText);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "setup-further", testgolden::kFolder, "selectors.txt");
    Press(s, carsetup::kPilotName);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "setup-name", testgolden::kFolder, "selectors.txt");
}

}  // namespace
