// The mission pages frame and its panels: the page hot spots by rank, what
// each hot spot writes and changes, the page panel's list by branch and
// page, a pick that keeps the mission date and is what start starts, the
// mission title panel, and the frame with its panel in the shell.
#include "screens/shell/misspage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bfields/missions.h"
#include "screens/shell/shell.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace misspage_test {

using testshell::ShellTest;

bool Focusable(Sheet* s, UiElement* e) {
    for (UiElement* f = s->focusList; f != nullptr; f = f->secondLink)
        if (f == e) return true;
    return false;
}

// The elements in the order they were added.
// The frame's buttons, without the labels printed on them.
std::vector<UiElement*> Elements(Sheet* s) {
    std::vector<UiElement*> out;
    for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink)
        if (dynamic_cast<TextElement*>(e) == nullptr) out.push_back(e);
    return out;
}

bool Active(Sheet* s, UiElement* e) { return Focusable(s, e) && e->Press != UiElement::DefaultHandler; }

class MissionPagesTest : public ShellTest {
protected:
    // A career of the second campaign at a rank, page and branch.
    static void Mode1(int8_t rank, int16_t page = 1, int16_t branch = 0) {
        Career(1, 3);
        CareerRecord& c = g_Career.live;
        c.SetU8(career::kPlayerRank, static_cast<uint8_t>(rank));
        c.SetI16(career::kMissionPage, page);
        c.SetI16(career::kMissionVariant, branch);
    }
    // The shell of the second campaign showing the mission pages in a state.
    ShellSheet* ShellOn(ShellState value) {
        ShellSheet* s = OpenShell();
        s->state = static_cast<uint8_t>(value);
        s->currentFrame->Close(shell::kRedrawParent);
        RunFrames(40);
        return s;
    }
};

TEST_F(MissionPagesTest, PagesAreGreyedBelowTheirRank) {
    // The page hot spots are added as pages 2, 4, 1, 3 after back, start
    // and accept.
    const int pageOf[4] = {2, 4, 1, 3};
    for (int8_t rank : {-1, 0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(int(rank));
        Mode1(rank);
        uint8_t state = 99;
        MissionPagesSheet frame({20680, 0}, screen, &state);
        const std::vector<UiElement*> e = Elements(&frame);
        ASSERT_EQ(e.size(), 7u);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Active(&frame, e[i]));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Active(&frame, e[3 + k]), rank >= pageOf[k]) << "page " << pageOf[k];
            EXPECT_EQ(Focusable(&frame, e[3 + k]), rank >= pageOf[k]);
        }
        EXPECT_EQ(frame.backgroundPicture, 0x654D);
        EXPECT_EQ(frame.w, 4920);
        EXPECT_EQ(frame.h, 10760);
    }
}

TEST_F(MissionPagesTest, EachHotSpotWritesItsStateAndOnlyItsChange) {
    struct Case {
        ElementHandler press;
        ShellState state;
        int16_t page;        // the career's page after the press
        bool accepted;       // the proposed mission became current
    };
    const Case cases[] = {
        {MissionPagesSheet::BackToHub, ShellState::Hub, 2, false},
        {MissionPagesSheet::Launch, ShellState::StartMission, 2, false},
        {MissionPagesSheet::AcceptProposed, ShellState::MissionChoice, 2, true},
        {MissionPagesSheet::ShowPage1, ShellState::MissionPage, 1, false},
        {MissionPagesSheet::ShowPage2, ShellState::MissionPage, 2, false},
        {MissionPagesSheet::ShowPage3, ShellState::MissionPage, 3, false},
        {MissionPagesSheet::ShowPage4, ShellState::MissionPage, 4, false},
    };
    const MissionEntry* proposed = MissionPage(0, 3, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.state));
        ClearTree();
        Mode1(4, 2);
        CareerRecord& c = g_Career.live;
        c.SetProposedMission(proposed);
        const MissionEntry* before = c.CurrentMission();
        ASSERT_NE(before, proposed);
        CareerRecord kept = c;
        Start([]() -> Sheet* { return new testsheets::LogSheet("parent"); });
        Sheet* parent = TopSheet;
        uint8_t state = 99;
        auto* frame = new MissionPagesSheet({20680, 0}, screen, &state);
        parent->ChildSheet(frame);
        RunFrames(1);
        ASSERT_EQ(parent->firstChild, frame);
        k.press(frame, nullptr);
        RunFrames(1);
        EXPECT_EQ(state, static_cast<uint8_t>(k.state));
        EXPECT_EQ(parent->firstChild, nullptr);  // the frame closed
        EXPECT_EQ(c.MissionPage(), k.page);
        EXPECT_EQ(c.CurrentMission(), k.accepted ? proposed : before);
        // Nothing else of the career changes.
        c.SetI16(career::kMissionPage, kept.MissionPage());
        c.SetCurrentMission(kept.CurrentMission());
        EXPECT_EQ(std::memcmp(c.Data(), kept.Data(), kCareerBytes), 0);
    }
}

TEST_F(MissionPagesTest, StartHoldsTheFocus) {
    Mode1(1);
    ShellSheet* s = ShellOn(ShellState::MissionChoice);
    auto* frame = dynamic_cast<MissionPagesSheet*>(s->currentFrame);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->current, nullptr);
    EXPECT_EQ(frame->current->x, 560);
    EXPECT_EQ(frame->current->y, 400);
    // The mission choice keeps the hub's status panel as its companion.
    EXPECT_NE(dynamic_cast<StatusPanel*>(s->companion), nullptr);
}

TEST_F(MissionPagesTest, ThePanelListsThePageOfTheBranch) {
    struct Case {
        int16_t branch, page;
        TextRef first;   // the first item's name
    };
    const Case cases[] = {{0, 1, 0x2A28}, {1, 1, 0x2A29}, {0, 2, 0x2A2C}, {1, 2, 0x2A2D},
                          {0, 3, 0x2A30}, {1, 3, 0x2A30}, {0, 4, 0x2A34}, {1, 4, 0x2A34}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "branch " << k.branch << " page " << k.page);
        Mode1(4, k.page, k.branch);
        MissionPagePanel panel;
        panel.window = screen;
        EXPECT_EQ(panel.backgroundPicture, 0x6560);
        std::vector<UiElement*> items;
        for (UiElement* e : Elements(&panel))
            if (e->Press == MissionPagePanel::PickItem) items.push_back(e);
        ASSERT_EQ(items.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(items[i]->y, 3600 + 720 * i);
            EXPECT_TRUE(Focusable(&panel, items[i]));
            EXPECT_TRUE(KeysReach(&panel, items[i]));
        }
        printed.Clear();
        MissionPagePanel::DrawItem(&panel, items[0]);
        MissionPagePanel::DrawItemHighlighted(&panel, items[3]);
        ASSERT_EQ(printed.texts.size(), 2u);
        // The names are copies of the list's entries.
        EXPECT_EQ(printed.texts[0].text, g_TextManager->GetString(k.first));
        EXPECT_EQ(printed.texts[1].text, g_TextManager->GetString(static_cast<TextRef>(k.first + 3)));
        EXPECT_EQ(printed.texts[0].style, 0x8010);
    }
    // A page outside 1-4 prints no name, and the keys pass its empty rows:
    // none of them is where the keys start, the current mission's included.
    Mode1(4, 0);
    g_Career.live.SetCurrentMission(MissionPage(0, 0, 0));
    MissionPagePanel panel;
    panel.window = screen;
    EXPECT_EQ(panel.current, nullptr);
    printed.Clear();
    for (UiElement* e : Elements(&panel))
        if (e->Press == MissionPagePanel::PickItem) {
            MissionPagePanel::DrawItem(&panel, e);
            EXPECT_FALSE(KeysReach(&panel, e));
        }
    EXPECT_TRUE(printed.texts.empty());
}

TEST_F(MissionPagesTest, APickKeepsTheDateAndIsWhatStartStarts) {
    Mode1(4, 3, 1);
    CareerRecord& c = g_Career.live;
    c.SetI32(career::kMissionDate, 123456789);
    c.SetCurrentMission(MissionPage(1, 3, 0));   // its orders show as the page opens
    ShellSheet* s = ShellOn(ShellState::MissionPage);
    auto* panel = dynamic_cast<MissionPagePanel*>(s->companion);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->description, c.CurrentMission()->description);
    UiElement* third = nullptr;
    for (UiElement* e : Elements(panel))
        if (e->Press == MissionPagePanel::PickItem && e->y == 3600 + 2 * 720) third = e;
    ASSERT_NE(third, nullptr);
    const MissionEntry* picked = MissionPage(1, 3, 2);
    for (int twice = 0; twice < 2; ++twice) {
        MissionPagePanel::PickItem(panel, third);
        EXPECT_EQ(c.CurrentMission(), picked);
        EXPECT_EQ(c.MissionDate(), 123456789);
        EXPECT_EQ(c.MissionTime(), picked->time);
        EXPECT_EQ(panel->description, picked->description);
    }
    // Start now starts the picked mission.
    g_FlightSheet = testshell::TestRoot;
    MissionPagesSheet::Launch(s->currentFrame, nullptr);
    RunFrames(2);
    EXPECT_EQ(g_Career.snapshot.CurrentMission(), picked);
}

// The page opens with the keys on the mission whose orders it shows, and
// the line under the list asks for a pick only while no orders show: a
// current mission the page does not list shows none. Before, the keys
// stood on the page's last mission whatever orders showed, and "Pick a
// mission above for its orders." stood over the orders.
TEST_F(MissionPagesTest, ThePageOpensOnTheMissionWhoseOrdersShow) {
    const std::string pick = "Pick a mission above for its orders.";
    auto printedPick = [&](MissionPagePanel* panel) {
        printed.Clear();
        for (UiElement* e : Elements(panel)) e->Draw(panel, e);
        const std::vector<std::string> lines = printed.Strings();
        return std::find(lines.begin(), lines.end(), pick) != lines.end();
    };
    for (int slot : {0, 1, 2, 3, -1}) {
        SCOPED_TRACE(testing::Message() << "the current mission in slot " << slot);
        ClearTree();
        Mode1(4, 1, 0);
        const MissionEntry* current = slot >= 0 ? MissionPage(0, 1, slot) : MissionPage(0, 2, 0);
        g_Career.live.SetCurrentMission(current);
        ShellSheet* s = ShellOn(ShellState::MissionPage);
        auto* panel = dynamic_cast<MissionPagePanel*>(s->companion);
        ASSERT_NE(panel, nullptr);
        std::vector<UiElement*> items;
        for (UiElement* e : Elements(panel))
            if (e->Press == MissionPagePanel::PickItem) items.push_back(e);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(FocusSheet, panel);
        EXPECT_EQ(panel->current, items[slot >= 0 ? slot : 0]);
        EXPECT_EQ(panel->description, slot >= 0 ? current->description : kNoText);
        EXPECT_EQ(printedPick(panel), slot < 0);
        // A pick shows its orders, and the line goes.
        MissionPagePanel::PickItem(panel, items[2]);
        EXPECT_EQ(panel->description, MissionPage(0, 1, 2)->description);
        EXPECT_FALSE(printedPick(panel));
    }
}

TEST_F(MissionPagesTest, TheTitlePanelPrintsAtItsOwnPlace) {
    Mode1(0);
    MissionTitlePanel panel;
    panel.window = screen;
    EXPECT_EQ(panel.backgroundPicture, 0x6560);
    const std::vector<UiElement*> e = Elements(&panel);
    ASSERT_EQ(e.size(), 1u);
    printed.Clear();
    e[0]->Draw(&panel, e[0]);
    ASSERT_EQ(printed.texts.size(), 1u);
    EXPECT_EQ(printed.texts[0].ref, misspage::kTitleText);
    EXPECT_EQ(printed.texts[0].position.x, 6880);
    EXPECT_EQ(printed.texts[0].position.y, 2960);
    EXPECT_EQ(printed.texts[0].box.x, 5040);
    EXPECT_EQ(printed.texts[0].style, 0x8050);
}

TEST_F(MissionPagesTest, PagesWithThePanelLookAsTheyDid) {
    Mode1(2, 1);
    ShellOn(ShellState::MissionPage);
    testgolden::Check("misspage1");
}

}  // namespace
