// The campaign summary: the dead or the wounded layout by the result bits,
// the rows it lists, the replacement line, the way on by game mode, and
// the unopened front-end sheets (shell menu, pilot list, way back).
#include "screens/reports/summary.h"

#include <gtest/gtest.h>

#include <vector>

#include "bfields/flags.h"
#include "screens/shell/shell.h"
#include "screens/shell/unopened.h"
#include "screens/shell/video.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace summary_test {

using testshell::ShellTest;

// Drawn elements are collected in firstLink order, the order their Draw handlers run.
std::vector<UiElement*> Elements(Sheet* s) {
    std::vector<UiElement*> out;
    for (UiElement* e = s->drawnList; e != nullptr; e = e->firstLink) out.push_back(e);
    return out;
}

// Elements are picked by their Draw handler's address, so only the elements of one kind are kept,
// in drawn order.
std::vector<UiElement*> Drawn(Sheet* s, ElementHandler draw) {
    std::vector<UiElement*> out;
    for (UiElement* e : Elements(s))
        if (e->Draw == draw) out.push_back(e);
    return out;
}

// The cast is unchecked, so the element passed must be a ValueElement.
int32_t Value(UiElement* e) { return static_cast<ValueElement*>(e)->value; }

class SummaryTest : public ShellTest {
protected:
    // A career of the mode with `dead` dead pilots and the wounded records
    // given, their days 10 + index.
    static void Losses(int mode, int dead, const std::vector<int>& wounded, bool deadBit, bool woundedBit) {
        // Dead records get days -1 and names 680 + i, and wounded records get days 10 + i and
        // names 690 + i. A row's value therefore shows which record it came from.
        Career(mode, 1);
        CareerRecord& c = g_Career.live;
        for (int i = 0; i < dead; ++i) {
            c.Dead(i).SetDays(-1);
            c.Dead(i).SetName(static_cast<uint16_t>(680 + i));
        }
        for (int i : wounded) {
            c.Wounded(i).SetDays(static_cast<int16_t>(10 + i));
            c.Wounded(i).SetName(static_cast<uint16_t>(690 + i));
        }
        // The result flags are cleared first, so only the bits asked for are set.
        ClearResultFlags(c);
        if (deadBit) SetResultFlag(c, summary::kDeadBit);
        if (woundedBit) SetResultFlag(c, summary::kWoundedBit);
    }
};

TEST_F(SummaryTest, TheLayoutByTheResultBits) {
    struct Case {
        int mode;
        bool deadBit, woundedBit;
        int16_t picture;
        TextRef title;   // -1: no layout
        size_t names;
    };
    // When both bits are set, the dead layout is chosen: three names from the three dead. Title
    // 0xFFFF marks the case with neither bit, which has no layout.
    const Case cases[] = {
        {0, true, true, 0x6594, 1423, 3},  {0, false, true, 0x6594, 1425, 2}, {0, false, false, -1, 0xFFFF, 0},
        {1, true, false, 0x6595, 1448, 3}, {1, false, true, 0x6595, 1450, 2}, {2, true, false, 0x6596, 1459, 3},
        {2, false, true, 0x6596, 1450, 2}, {3, true, false, 0x6594, 1424, 3}, {3, false, true, 0x6594, 1425, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " bits " << k.deadBit << k.woundedBit);
        Losses(k.mode, 3, {1, 4}, k.deadBit, k.woundedBit);
        // The sheet is built on the stack and its elements are inspected at once. The layout
        // therefore comes from the constructor, reading the live career.
        CampaignSummarySheet sheet;
        EXPECT_EQ(sheet.backgroundPicture, k.picture);
        const std::vector<UiElement*> e = Elements(&sheet);
        ASSERT_GE(e.size(), 1u);
        // The continue hot spot, the only focusable element, has the focus.
        EXPECT_EQ(e[0]->x, 21080);
        EXPECT_EQ(sheet.focusList, e[0]);
        EXPECT_EQ(e[0]->secondLink, nullptr);
        const std::vector<UiElement*> titles = Drawn(&sheet, CampaignSummarySheet::DrawTitle);
        if (k.title == 0xFFFF) {
            EXPECT_EQ(e.size(), 2u) << "the hot spot and its label";
            continue;
        }
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(Value(titles[0]), k.title);
        // Rows of names: the wounded layout's header is one of them.
        size_t names = 0;
        // Only rows at x 6400 are counted as names.
        for (UiElement* n : Drawn(&sheet, CampaignSummarySheet::DrawName)) names += n->x == 6400;
        EXPECT_EQ(names, k.names);
    }
}

TEST_F(SummaryTest, AtMostEighteenDeadUpToTheFirstFreeRecord) {
    for (int dead : {0, 1, 18, 19, 20}) {
        SCOPED_TRACE(dead);
        Losses(0, dead, {}, true, false);
        CampaignSummarySheet sheet;
        const std::vector<UiElement*> rows = Drawn(&sheet, CampaignSummarySheet::DrawName);
        ASSERT_EQ(rows.size(), static_cast<size_t>(dead < 18 ? dead : 18));
        for (size_t i = 0; i < rows.size(); ++i) {
            // Rows step 560 down from 5200. The eighteenth row, index 17, lies at 5200 + 17 × 560
            // = 14720. With 19 or 20 dead, the rest are dropped.
            EXPECT_EQ(rows[i]->y, 5200 + 560 * static_cast<int>(i));
            EXPECT_EQ(Value(rows[i]), 680 + static_cast<int>(i));
        }
    }
    // A free record in the middle ends the list.
    Losses(0, 5, {}, true, false);
    // Days 0 marks a free record. Record 2 freed leaves only records 0 and 1 listed.
    g_Career.live.Dead(2).SetDays(0);
    CampaignSummarySheet sheet;
    EXPECT_EQ(Drawn(&sheet, CampaignSummarySheet::DrawName).size(), 2u);
}

TEST_F(SummaryTest, TheWoundedWithoutGapsAndTheirDays) {
    // Wounded records 0, 2 and 5 are listed. Record 12 falls outside the records the sheet scans.
    Losses(1, 0, {0, 2, 5, 12}, false, true);   // record 12 lies past the first 12
    g_Career.live.SetI16(career::kReserveCount, 7);
    CampaignSummarySheet sheet;
    // The sheet gets a window before its draw handlers are called directly below.
    sheet.window = screen;
    std::vector<UiElement*> names = Drawn(&sheet, CampaignSummarySheet::DrawName);
    const std::vector<UiElement*> days = Drawn(&sheet, CampaignSummarySheet::DrawDays);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0]->x, 10800);   // the header
    EXPECT_EQ(names[0]->y, 5200);
    EXPECT_EQ(Value(names[0]), summary::kDaysHeader);
    // The rows are packed one after another from 5760, whatever the gaps between record indexes.
    const int16_t y[3] = {5760, 6320, 6880};
    const int record[3] = {0, 2, 5};
    ASSERT_EQ(days.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i + 1]->y, y[i]);
        EXPECT_EQ(Value(names[i + 1]), 690 + record[i]);
        EXPECT_EQ(days[i]->y, y[i]);
        EXPECT_EQ(Value(days[i]), 10 + record[i]);
    }
    // DrawDays on the third row prints 10 + 5 = 15. The replacement line prints the reserve count
    // of 7 at y 12800.
    printed.Clear();
    CampaignSummarySheet::DrawDays(&sheet, days[2]);
    const std::vector<UiElement*> line = Drawn(&sheet, CampaignSummarySheet::DrawReplacements);
    ASSERT_EQ(line.size(), 1u);
    CampaignSummarySheet::DrawReplacements(&sheet, line[0]);
    ASSERT_EQ(printed.texts.size(), 2u);
    EXPECT_EQ(printed.texts[0].text, "15");
    EXPECT_EQ(printed.texts[1].text, "Replacement pilots left: 7");
    EXPECT_EQ(printed.texts[1].position.y, 12800);
}

TEST_F(SummaryTest, ContinueSwitchesOnceByGameMode) {
    const SheetFactory roots[4] = {ContinueCampaignMode0, ContinueCampaignMode1, ContinueCampaignMode2,
                                   ContinueCampaignMode3};
    // Modes 0 to 3 map to their own continue roots, and modes 4 to 6 are outside the campaigns.
    for (int mode = 0; mode < 7; ++mode) {
        SCOPED_TRACE(mode);
        Losses(mode, 1, {}, true, false);
        CampaignSummarySheet sheet;
        // Cleared so the check sees only this Continue's request.
        PendingRootFactory = nullptr;
        if (mode >= 4) {
            // Outside the campaigns the sheet is empty and has no way out.
            EXPECT_EQ(sheet.drawnList, nullptr);
            EXPECT_EQ(sheet.backgroundPicture, forms::kNoPicture);
            // An empty sheet has no focus element, so Continue is called with null and requests no
            // switch.
            CampaignSummarySheet::Continue(&sheet, nullptr);
            EXPECT_EQ(PendingRootFactory, nullptr);
            continue;
        }
        CampaignSummarySheet::Continue(&sheet, sheet.focusList);
        EXPECT_EQ(PendingRootFactory, roots[mode]);
        // A second switch is refused while the first is pending.
        EXPECT_FALSE(sheet.SwitchRoot(NewShellSheet));   // the first switch stands
        EXPECT_EQ(PendingRootFactory, roots[mode]);
        // Both pending values are reset because the stack sheet is not in the tree and must not be
        // closed by the shell.
        PendingRootFactory = nullptr;
        PendingClose = nullptr;   // the sheet is the test's own
    }
}

TEST_F(SummaryTest, BothLayoutsLookAsTheyDid) {
    struct Case {
        bool dead;
        const char* golden;
    };
    for (const Case& k : {Case{true, "summarydead"}, Case{false, "summarywounded"}}) {
        SCOPED_TRACE(k.golden);
        ClearTree();
        // Four dead and wounded records 1 and 3, with exactly one of the two bits set.
        Losses(0, 4, {1, 3}, k.dead, !k.dead);
        Start(NewCampaignSummarySheet);
        RunFrames(2);
        testgolden::Check(k.golden);
    }
}

// --- The unopened sheets -------------------------------------------------------------------

Sheet* NewParent() { return new testsheets::LogSheet("parent"); }

TEST_F(SummaryTest, TheShellMenuWritesStatesFromItsOwnTop) {
    struct Case {
        int16_t x, y;   // from the parent's top
        int state;      // -1: closes only
    };
    // Positions are measured from the parent's top. With the menu at y 2000, a spot at 8400 sits
    // at 6400 in the menu. The last spot only closes the menu.
    const Case cases[] = {{6920, 8400, 4},  {16400, 8240, 3}, {13760, 8160, 0},
                          {9160, 8480, 2},  {11440, 8400, 1}, {20400, 11160, -1}};
    Career(0, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        ClearTree();
        Start(NewParent);
        // 99 is not one of the states the menu writes, so an unchanged 99 shows that no state was
        // written.
        uint8_t state = 99;
        auto* menu = new ShellMenuSheet({0, 2000}, screen, &state);
        EXPECT_EQ(menu->backgroundPicture, 0x6559);
        // The menu is attached under the top sheet, and one frame lets it open before its spots
        // are pressed.
        TopSheet->ChildSheet(menu);
        RunFrames(1);
        UiElement* spot = nullptr;
        for (UiElement* e : Elements(menu))
            if (e->x == k.x && e->y == k.y - 2000) spot = e;
        ASSERT_NE(spot, nullptr);
        spot->Press(menu, spot);
        RunFrames(1);
        // After a press the parent has no child left: the menu has closed.
        EXPECT_EQ(TopSheet->firstChild, nullptr);
        EXPECT_EQ(state, k.state < 0 ? 99 : k.state);
    }
}

TEST_F(SummaryTest, ThePilotListAnswersYesOrNo) {
    Career(0, 1);
    FlightPlanBlock plan = g_Career.live.FlightPlan();
    // Three flight groups of six pilots, which gives the three flight names checked below.
    for (int g = 0; g < 3; ++g) plan.SetFlightCount(g, 6);
    plan.SetPilotsPerFlight(6);
    for (int yes = 0; yes < 2; ++yes) {
        SCOPED_TRACE(yes);
        ClearTree();
        Start(NewParent);
        uint8_t answer = 99;
        // The arguments checked below: 400 becomes the title's y, 7 its value, and 600 the base of
        // the No button's x.
        auto* list = new PilotListFrame({1000, 1000}, {22400, 12000}, screen, 400, 600, 7, 8, 9, &answer);
        EXPECT_EQ(list->backgroundPicture, 0x65E2);
        const std::vector<UiElement*> e = Elements(list);
        ASSERT_GE(e.size(), 3u);
        // The title keeps its colour and its text.
        auto* title = static_cast<TitleElement*>(e[0]);
        EXPECT_EQ(title->value, 7);
        EXPECT_EQ(title->text, unopened::kTitleText);
        EXPECT_EQ(title->y, 400);
        // Flights of six from y 2800: names at 2800, 6720, 10640.
        std::vector<int16_t> names;
        for (UiElement* n : Drawn(list, PilotListFrame::DrawFlightName)) names.push_back(n->y);
        // Flight names are spaced 3920 apart from 2800.
        EXPECT_EQ(names, (std::vector<int16_t>{2800, 6720, 10640}));
        TopSheet->ChildSheet(list);
        RunFrames(1);
        // No, added last with the initial focus, holds it.
        ASSERT_NE(list->current, nullptr);
        EXPECT_EQ(list->current->x, 600 + 14760);
        // Yes is the element before last, and No the last.
        UiElement* button = yes ? e[e.size() - 2] : e.back();
        button->Press(list, button);
        RunFrames(1);
        // The answer byte gets 1 for Yes and 0 for No.
        EXPECT_EQ(answer, yes);
        EXPECT_EQ(TopSheet->firstChild, nullptr);
    }
}

TEST_F(SummaryTest, TheWayBackToTheFrontEndByGameMode) {
    // Modes 4 and 5 are expected to lead to g_FlightSheet, set here to the test root. Mode 6 leads
    // nowhere.
    g_FlightSheet = testshell::TestRoot;
    const SheetFactory expected[7] = {NewShellSheet, NewShellSheet, NewShellSheet, NewShellSheet,
                                      testshell::TestRoot, testshell::TestRoot, nullptr};
    for (int mode = 0; mode < 7; ++mode) {
        SCOPED_TRACE(mode);
        g_GameMode = static_cast<uint8_t>(mode);
        FrontEndReturnSheet sheet;
        EXPECT_EQ(sheet.backgroundPicture, 0x655A);
        ASSERT_NE(sheet.focusList, nullptr);
        // Recoloured until it takes the focus, then ringed.
        EXPECT_NE(sheet.focusList->Draw, sheet.focusList->DrawHighlighted);
        PendingRootFactory = nullptr;
        sheet.focusList->Press(&sheet, sheet.focusList);
        EXPECT_EQ(PendingRootFactory, expected[mode]);
        PendingRootFactory = nullptr;
        PendingClose = nullptr;   // the sheet is the test's own
    }
}

}  // namespace
