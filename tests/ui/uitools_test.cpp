/*
 * Tests for the UI tool routines, run on a fixture whose SetUp builds a LogSheet named root as the
 * top sheet. The tests cover scroll lists with rows and scroll parts, a slider-only list, the
 * fatal exit when redrawing a row that is not shown, question boxes, slide panel steps and
 * background restore. Each test works on root and calls RunFrames so the sheet system handles
 * opened, keyed and closed sheets between checks.
 */
#include "ui/uitools.h"

#include <gtest/gtest.h>

#include "support/sheets.h"

namespace {

using testsheets::LogSheet;
using testsheets::SheetTest;

class UiToolsTest : public SheetTest {
protected:
    // The base SetUp runs first, then the module is set up. The one frame turns the factory's
    // LogSheet into TopSheet, which root keeps for the tests.
    void SetUp() override {
        SheetTest::SetUp();
        InitUiToolsModule();
        PendingRootFactory = [] { return static_cast<Sheet*>(new LogSheet("root")); };
        RunFrames(1);
        root = TopSheet;
    }
    // A vertical list of rows 800 high at (1000, 1000).
    ScrollList* List(int16_t count, int16_t rows, int16_t first, int16_t selected, int16_t width = 4000) {
        // stepY is set to the 800 row height before Build lays out the rows.
        auto* list = static_cast<ScrollList*>(root->AddElement(forms::kAddOwned, new ScrollList(1000, 1000, width, 800)));
        list->stepY = 800;
        list->Build(root, count, nullptr, rows, first, selected);
        return list;
    }
    Sheet* root = nullptr;
};

TEST_F(UiToolsTest, ListRowsAndParts) {
    struct Case {
        int16_t count, rows, first, selected;
        int rowsBuilt;
        bool parts;
        int16_t pageStep;
        int16_t firstAfter;
    };
    // Each case lists count, rows, first and selected, then the expected built rows, parts,
    // pageStep and first. Only as many rows as items are built, as in the 3-of-8 case, and parts
    // exist only when items outnumber rows. In the last case rows 52 to 61 are shown, so selection
    // 60 sits one row above the bottom row.
    const Case cases[] = {
        {3, 8, 0, 0, 3, false, 2, 0},
        {100, 10, 0, 0, 10, true, 9, 0},
        {100, 2, 0, 0, 2, true, 10, 0},
        {30, 2, 0, 0, 2, true, 5, 0},
        {100, 10, 50, 20, 10, true, 9, 19},   // selection above: first moves to one before it
        {100, 10, 0, 60, 10, true, 9, 52},    // not on the last visible row
    };
    for (const Case& c : cases) {
        ScrollList* l = List(c.count, c.rows, c.first, c.selected);
        EXPECT_EQ(l->rows, c.rowsBuilt) << c.count;
        EXPECT_EQ(l->parts[0] != nullptr, c.parts) << c.count;
        EXPECT_EQ(l->pageStep, c.pageStep) << c.count;
        EXPECT_EQ(l->first, c.firstAfter) << c.count;
        // Entry 0 is the bottom row.
        EXPECT_EQ(l->rowArray[l->rows - 1]->index, l->first);
        EXPECT_EQ(l->rowArray[l->rows - 1]->y, 1000);
        // A row is one unit narrower than the 4000-wide list.
        EXPECT_EQ(l->rowArray[0]->w, 3999 - 0);
    }
}

// With first 90 and 10 rows, items 90 to 99 are all shown, so a step down can only move the
// selection, from 95 to 96. A page down then stops at the last item, 99. On the first page a step
// up moves the selection from 3 to 2, while a step down scrolls first from 0 to 1.
TEST_F(UiToolsTest, ScrollingAtTheEndsMovesTheSelection) {
    ScrollList* l = List(100, 10, 90, 95);
    ASSERT_EQ(l->first, 90);
    ScrollList::Scroll(root, l->parts[4]);   // step down on the last page
    EXPECT_EQ(l->first, 90);
    EXPECT_EQ(l->selected, 96);
    ScrollList::Scroll(root, l->parts[3]);   // a page down
    EXPECT_EQ(l->selected, 99 < 96 + 9 ? 99 : 96 + 9);
    ScrollList* top = List(100, 10, 0, 3);
    ScrollList::Scroll(root, top->parts[0]);  // step up on the first page
    EXPECT_EQ(top->first, 0);
    EXPECT_EQ(top->selected, 2);
    ScrollList::Scroll(root, top->parts[4]);
    EXPECT_EQ(top->first, 1);
    EXPECT_EQ(top->rowArray[top->rows - 1]->index, 1);
}

TEST_F(UiToolsTest, BareSliderFollowsThePointer) {
    // A zero width builds no rows, so the list is only a slider whose thumb is parts[2]. The track
    // runs from parts[1] to parts[4].
    auto* l = static_cast<ScrollList*>(root->AddElement(forms::kAddOwned, new ScrollList(1000, 1000, 0, 600)));
    l->stepX = 12800;
    l->Build(root, 64, nullptr, 8, 0, 0);
    ASSERT_EQ(l->rows, 0);
    ASSERT_NE(l->parts[2], nullptr);
    int32_t start = l->parts[1]->x;
    int32_t length = l->parts[4]->x - start;
    // A press at the middle of the track picks item 32 of 64, and the thumb is placed just left of
    // the pointer and captured. A pointer left of the track clamps the selection to 0.
    g_KeyboardHandler->Sink().eventX = static_cast<int16_t>(start + length / 2);
    ScrollList::BarPress(root, l->parts[2]);
    EXPECT_EQ(l->selected, 32);
    EXPECT_EQ(root->captured, l->parts[2]);
    EXPECT_GT(l->parts[2]->x, start + length / 2 - 1200);
    EXPECT_LT(l->parts[2]->x, start + length / 2);
    g_KeyboardHandler->Sink().eventX = -5;
    ScrollList::BarPress(root, l->parts[2]);
    EXPECT_EQ(l->selected, 0);
    // Built at a position, the steps and pages go from there.
    auto* at = static_cast<ScrollList*>(root->AddElement(forms::kAddOwned, new ScrollList(1000, 2000, 0, 600)));
    at->stepX = 12800;
    at->Build(root, 64, nullptr, 8, 0, 40);
    ScrollList::Scroll(root, at->parts[4]);
    EXPECT_EQ(at->selected, 41);
    ScrollList::Scroll(root, at->parts[1]);
    EXPECT_EQ(at->selected, 41 - at->pageStep);
    // One item: the thumb stays at the start, nothing divides by zero.
    auto* one = static_cast<ScrollList*>(root->AddElement(forms::kAddOwned, new ScrollList(1000, 3000, 0, 600)));
    one->stepX = 12800;
    one->Build(root, 1, nullptr, 1, 0, 0);
    EXPECT_EQ(one->parts[2]->x, one->parts[1]->x);
    ScrollList::BarPress(root, one->parts[2]);
    EXPECT_EQ(one->selected, 0);
}

// Row 5 is shown (rows 0 to 9), but row 50 is not, so that redraw must end in a fatal exit that
// names the uitools source location.
TEST_F(UiToolsTest, RedrawIndexOutsideTheRowsIsFatal) {
    ScrollList* l = List(100, 10, 0, 0);
    l->RedrawIndex(root, 5);
    g_ScreenRecord = nullptr;  // the test owns the record
    FatalExit e = ExpectFatal([&] { l->RedrawIndex(root, 50); });
    EXPECT_EQ(e.location, "C:ui\\uitools.cpp");
    EXPECT_EQ(e.line, 357);
}

TEST_F(UiToolsTest, QuestionBoxAnswers) {
    // answer starts at 7 so that a left-over value would show. box->focusList is the second hot
    // spot, and its secondLink is the first. Whichever hot spot is current when the key is pressed
    // gives its index as the answer, and the box closes itself off root.
    for (int which : {0, 1}) {
        uint8_t answer = 7;
        Sheet* box = CreateQuestionBox({4000, 4000}, root->window, &answer, 1, forms::kNoPicture, 15);
        root->ChildSheet(box);
        RunFrames(1);
        ASSERT_EQ(FocusSheet, box);
        UiElement* second = box->focusList;
        UiElement* first = second->secondLink;
        EXPECT_EQ(box->current, second);  // the second hot spot starts focused
        box->current = which == 1 ? first : second;
        Key(0x1C);
        RunFrames(1);
        EXPECT_EQ(answer, which);
        EXPECT_EQ(root->firstChild, nullptr);
    }
}

TEST_F(UiToolsTest, SlidePanelSteps) {
    UiElement area(0, 9600, 25600, 9600);
    Window panelWindow;
    Sheet* panel = nullptr;
    uint8_t open = 1;
    int32_t counter = 0;
    struct Case {
        uint16_t ticks;
        int32_t after;
    };
    // Steps of 1 and then 3 ticks move the counter by 320 and by 960. The 8-tick frame brings it
    // to 9600, the area's height.
    for (const Case& c : {Case{1, 320}, Case{3, 1280}, Case{8, 9600}}) {
        g_FrameTimer.frameTicks = c.ticks;
        SlidePanel(root, &area, &panelWindow, &counter, &panel, &open, false);
        EXPECT_EQ(counter, c.after);
    }
    // When closing from -20000, the 9-tick frame moves the counter by 12800. The next call brings
    // it to 0 and clears open.
    counter = -20000;
    g_FrameTimer.frameTicks = 9;
    SlidePanel(root, &area, &panelWindow, &counter, &panel, &open, true);
    EXPECT_EQ(counter, -7200);  // a slow frame moves 12800
    SlidePanel(root, &area, &panelWindow, &counter, &panel, &open, true);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(open, 0);
}

TEST_F(UiToolsTest, RestoreBackgroundWithoutAPictureClears) {
    // The window is filled with colour 9 first. Pixel (150,150) lies inside the element and must
    // be cleared to 0, while pixel (50,50) lies outside it and keeps 9.
    root->window->SetColour(9);
    root->window->FillRect(0, 0, 25600, 19200);
    UiElement e(4000, 4000, 4000, 4000);
    root->redrawState = 0;
    RestoreBackground(root, &e);
    ScreenRecord& s = *screen;
    EXPECT_EQ(s.DrawBase[150 * s.Pitch + 150], 0);
    EXPECT_EQ(s.DrawBase[50 * s.Pitch + 50], 9);
}

// The dark boxes of the demo highlight their answers in colour 240, the
// others through ramp 16.
TEST_F(UiToolsTest, QuestionBoxHighlightFollowsThePicture) {
    uint8_t answer = 0;
    for (int16_t picture : {0x6572, 0x6574, 0x6575, 0x6578}) {
        Sheet* box = CreateQuestionBox({4000, 4000}, root->window, &answer, 1, picture, 15);
        bool ramp = box->focusList->DrawHighlighted == HighlightRamp16;
        EXPECT_EQ(ramp, picture >= 0x6575) << picture;
        root->ChildSheet(box);
        RunFrames(3);  // drawn whole on the demo's pictures
        // Closing the box and running one frame must leave root with no child before the next
        // picture is tried.
        box->Close(0);
        RunFrames(1);
        EXPECT_EQ(root->firstChild, nullptr);
    }
}

}  // namespace
