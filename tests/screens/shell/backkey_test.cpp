// The demo's keys on the front end's screens: Escape does what the screen's
// back or cancel button does, and each screen opens with the focus where a
// person starts (its first entry, or the choice it shows).
#include <gtest/gtest.h>

#include "screens/options/flightop.h"
#include "screens/options/opthub.h"
#include "screens/setup/quickmis.h"
#include "screens/shell/campsel.h"
#include "screens/shell/carsetup.h"
#include "screens/shell/hub.h"
#include "screens/shell/roster.h"
#include "screens/shell/textpage.h"
#include "screens/shell/title.h"
#include "support/shell.h"
#include "ui/settings.h"

namespace backkey_test {

constexpr uint8_t kEscape = 0x01;

class BackKeyTest : public testshell::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Drop(DefaultKeyTable);
        DefaultKeyTable = new FileBlock(forms::kDefaultKeyTableFile);   // the demo's own bindings
    }
    void Escape() {
        Key(kEscape);
        RunFrames(3);
    }
};

template <class T>
bool TopIs() {
    return dynamic_cast<T*>(TopSheet) != nullptr;
}

TEST_F(BackKeyTest, EscapeTakesARootScreenWhereItsBackButtonLeads) {
    struct Case {
        const char* screen;
        int mode;
        SheetFactory open;
        bool (*arrived)();
    };
    const Case cases[] = {
        {"quick scenarios", 0, NewScenarioList, TopIs<TitleSheet>},
        {"campaign select", 0, NewCampaignSelectSheet, TopIs<TitleSheet>},
        {"text page", 0, NewTextPageSheet, TopIs<TitleSheet>},
        {"career set-up", 0, NewCareerSetupSheet, TopIs<CampaignSelectSheet>},
    };
    for (const Case& c : cases) {
        Career(c.mode);
        Start(c.open);
        RunFrames(3);
        Escape();
        EXPECT_TRUE(c.arrived()) << c.screen;
        ClearTree();
    }
    // The mission list, reached as a player does: Enter on the first scenario.
    Start(NewScenarioList);
    RunFrames(2);
    Key(testfront::kEnter);
    RunFrames(3);
    ASSERT_TRUE(TopIs<MissionListSheet>());
    Escape();
    EXPECT_TRUE(TopIs<TitleSheet>());
}

// A frame's Escape closes it as its back or cancel button would; the
// frame below takes the keys again.
TEST_F(BackKeyTest, EscapeClosesTheOptionFramesAndThenTheHub) {
    Start(NewTitleSheet);
    RunFrames(2);
    auto* title = dynamic_cast<TitleSheet*>(TopSheet);
    ASSERT_NE(title, nullptr);
    title->ChildSheet(NewOptionsHubFrame({0, 0}, title->window, &title->result));
    RunFrames(2);
    auto* hub = dynamic_cast<OptionsHubFrame*>(FocusSheet);
    ASSERT_NE(hub, nullptr);
    const uint16_t before = g_Settings.optionSetA;
    CopySettingsToWorkingCopy();
    hub->ChildSheet(NewFlightOptionsFrame({280, 2200}, hub->window));
    RunFrames(2);
    auto* frame = FocusSheet;
    ASSERT_NE(dynamic_cast<FlightOptionsFrame*>(frame), nullptr);
    g_SettingsWork.optionSetA ^= 1;   // a toggle the cancel throws away
    Escape();
    EXPECT_FALSE(Sheet::InTree(frame, TopSheet));
    EXPECT_EQ(g_Settings.optionSetA, before);
    EXPECT_EQ(FocusSheet, hub);
    Escape();
    EXPECT_FALSE(Sheet::InTree(hub, TopSheet));
    EXPECT_EQ(TopSheet, title);
    EXPECT_EQ(TopSheet->firstChild, nullptr);
}

// Back (Esc) from a screen puts the focus on the button that opened it.
TEST_F(BackKeyTest, EscapeGivesTheFocusBackToWhatOpenedTheScreen) {
    struct Case {
        const char* screen;
        SheetFactory open;
        int16_t titleButtonY;
    };
    const Case cases[] = {
        {"campaign select", NewCampaignSelectSheet, 3280},
        {"text page", NewTextPageSheet, 6160},
        {"quick scenarios", NewScenarioList, 1840},
    };
    for (const Case& c : cases) {
        Career(0);
        Start(c.open);
        RunFrames(3);
        Escape();
        ASSERT_TRUE(TopIs<TitleSheet>()) << c.screen;
        ASSERT_NE(TopSheet->current, nullptr);
        EXPECT_EQ(TopSheet->current->y, c.titleButtonY) << c.screen;
        ClearTree();
    }
    // The hub's save button opens the save frame; back, the hub has it in
    // focus (the hub of a new shell starts on the mission, as the test
    // below checks).
    FillRows();
    ShellSheet* s = OpenShell();
    ASSERT_NE(s, nullptr);
    HubFrame* hub = Hub(s);
    ASSERT_NE(hub, nullptr);
    constexpr int16_t kSaveX = 360, kSaveY = 6680;
    UiElement* save = nullptr;
    for (UiElement* e = hub->focusList; e != nullptr; e = e->secondLink)
        if (e->x == kSaveX && e->y == kSaveY) save = e;
    ASSERT_NE(save, nullptr);
    hub->FocusElement(save);
    CommandPress(hub, 0);
    RunFrames(12);
    ASSERT_EQ(Hub(s), nullptr);
    // The hub built again as the save frame closes.
    uint8_t state = 0;
    hub = static_cast<HubFrame*>(NewHubFrame({0, 0}, s->window, &state));
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->current, nullptr);
    EXPECT_EQ(hub->current->x, kSaveX);
    EXPECT_EQ(hub->current->y, kSaveY);
    delete hub;
}

// The roster's Prefs and Stick open the options and the control options;
// Esc leaves them, and the roster built again has the focus on the button
// that opened them (once: the roster opened from the hub starts on Back).
TEST_F(BackKeyTest, EscapeFromTheRostersOptionsFocusesTheButtonThatOpenedThem) {
    struct Case {
        const char* button;
        int32_t (*press)(Sheet*, UiElement*);
        int16_t x, y;
    };
    const Case cases[] = {{"Prefs", RosterFrame::Options, 520, 4600}, {"Stick", RosterFrame::ControlOptions, 2960, 4720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ClearTree();
        Career(0, 1);
        ShellSheet* s = OpenShell();
        ASSERT_NE(s, nullptr);
        s->state = static_cast<uint8_t>(ShellState::Roster);
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(40);
        ASSERT_NE(dynamic_cast<RosterFrame*>(s->currentFrame), nullptr);
        c.press(s->currentFrame, nullptr);
        RunFrames(40);
        ASSERT_EQ(dynamic_cast<RosterFrame*>(s->currentFrame), nullptr);
        Escape();
        RunFrames(40);
        auto* roster = dynamic_cast<RosterFrame*>(s->currentFrame);
        ASSERT_NE(roster, nullptr);
        ASSERT_EQ(FocusSheet, roster);
        ASSERT_NE(roster->current, nullptr);
        EXPECT_EQ(roster->current->x, c.x);
        EXPECT_EQ(roster->current->y, c.y);
        // To the hub and back: the roster starts on Back again.
        Escape();
        RunFrames(40);
        ASSERT_NE(Hub(s), nullptr);
        s->state = static_cast<uint8_t>(ShellState::Roster);
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(40);
        roster = dynamic_cast<RosterFrame*>(s->currentFrame);
        ASSERT_NE(roster, nullptr);
        ASSERT_NE(roster->current, nullptr);
        EXPECT_NE(roster->current->x, c.x);
    }
}

TEST_F(BackKeyTest, ScreensOpenWithTheFocusWhereAPersonStarts) {
    // The scenario list on its first scenario, not on the way back.
    Start(NewScenarioList);
    RunFrames(2);
    ASSERT_NE(TopSheet->current, nullptr);
    EXPECT_EQ(TopSheet->current->y, 6000);
    ClearTree();

    // The career set-up's side frame on the button of the page shown.
    Career(0);
    Start(NewCareerSetupSheet);
    RunFrames(3);
    auto* setup = dynamic_cast<CareerSetupSheet*>(TopSheet);
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(setup->sideFrame, nullptr);
    EXPECT_EQ(FocusSheet, setup->sideFrame);
    EXPECT_EQ(setup->sideFrame->current->y, 7920);   // the opening text's button
    ClearTree();

    // The hub frame on the start of the mission.
    FillRows();
    ShellSheet* s = OpenShell();
    ASSERT_NE(s, nullptr);
    HubFrame* hub = Hub(s);
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->current, nullptr);
    EXPECT_EQ(hub->current->y, 400);
    EXPECT_EQ(hub->current->w, 3720);
}

}  // namespace
