#include "ui/forms.h"

#include <gtest/gtest.h>

#include "support/sheets.h"

namespace forms_test {

using testsheets::LogSheet;
using testsheets::SheetTest;

std::vector<std::string>& Log() { return SheetTest::log; }

int32_t LogDraw(Sheet* s, UiElement*) {
    Log().push_back("draw " + static_cast<LogSheet*>(s)->name);
    return 0;
}

int32_t ClosePress(Sheet* s, UiElement*) {
    Log().push_back("press " + static_cast<LogSheet*>(s)->name);
    s->Close(0);
    return 0;
}

Sheet* MakeRoot() {
    auto* s = new LogSheet("root");
    s->AddElement(forms::kAddDrawn, (new UiElement(0, 0, 100, 100))->SetDraw(LogDraw));
    return s;
}
Sheet* MakeNext() { return new LogSheet("next"); }
Sheet* MakeOther() { return new LogSheet("other"); }

// A sheet with one focusable element whose press closes the sheet.
LogSheet* Closable(const char* name) {
    auto* s = new LogSheet(name);
    s->AddElement(forms::kAddFocusable, (new UiElement(0, 0, 4000, 4000))->SetPress(ClosePress));
    return s;
}

TEST_F(SheetTest, FirstFrameBuildsActivatesAndDrawsTheRoot) {
    PendingRootFactory = MakeRoot;
    EXPECT_TRUE(RunFrames(1));
    ASSERT_NE(TopSheet, nullptr);
    EXPECT_EQ(FocusSheet, TopSheet);
    EXPECT_EQ(TopSheet->nextSibling, TopSheet);
    EXPECT_EQ(TopSheet->window, static_cast<Window*>(screen));
    EXPECT_EQ(PendingRootFactory, nullptr);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0], "draw root");
}

TEST_F(SheetTest, LoopEndsWithoutAFactoryAndAfterNoNextSheet) {
    EXPECT_FALSE(RunFrames(1));  // nothing recorded: the loop ends, no factory is called
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    EXPECT_TRUE(TopSheet->SwitchRoot(NoNextSheet));
    EXPECT_FALSE(RunFrames(1));
    EXPECT_EQ(TopSheet, nullptr);
    EXPECT_EQ(Log().back(), "delete root");
}

TEST_F(SheetTest, SwitchRootReplacesTheRootOnceAFrame) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    Sheet* root = TopSheet;
    EXPECT_TRUE(root->SwitchRoot(MakeNext));
    EXPECT_FALSE(root->SwitchRoot(MakeOther));  // the first recorded factory stands
    ProcessPendingSheets(screen);
    ASSERT_NE(TopSheet, nullptr);
    EXPECT_EQ(static_cast<LogSheet*>(TopSheet)->name, "next");
}

TEST_F(SheetTest, CloseWaitsForTheFrameEndAndLaterEventsWait) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    LogSheet* child = Closable("child");
    EXPECT_TRUE(TopSheet->ChildSheet(child));
    RunFrames(4);  // the root is drawn whole once per page
    ASSERT_EQ(TopSheet->firstChild, child);
    EXPECT_EQ(FocusSheet, child);
    Log().clear();
    Key(0x1C);
    Key(0x1C);
    RunFrames(1);
    // The first press closed the child at the end of the frame; the second
    // stays queued and reaches the root in the next frame.
    EXPECT_EQ(Log(), (std::vector<std::string>{"press child", "delete child", "root child child"}));
    EXPECT_EQ(TopSheet->firstChild, nullptr);
    KeyEvent left;
    EXPECT_TRUE(g_KeyboardHandler->NextEvent(&left));
}

TEST_F(SheetTest, ClosingAParentDeletesItsQueuedChild) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    LogSheet* a = new LogSheet("a");
    TopSheet->ChildSheet(a);
    ProcessPendingSheets(screen);
    a->ChildSheet(new LogSheet("queued"));
    a->Close(0);
    ProcessPendingSheets(screen);
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw root", "delete queued", "delete a", "root child a"}));
}

// One new sheet a frame: a sheet asked for while another waits is refused
// and deleted at once, whichever request asked; the one waiting goes on.
TEST_F(SheetTest, ASheetTheFrameworkRefusesIsDeletedAtOnce) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    EXPECT_TRUE(TopSheet->ChildSheet(new LogSheet("a")));
    EXPECT_FALSE(TopSheet->ChildSheet(new LogSheet("second")));
    ProcessPendingSheets(screen);
    Sheet* a = TopSheet->firstChild;
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ChildSheet(new LogSheet("b")));
    EXPECT_FALSE(TopSheet->NextChildSheet(new LogSheet("c")));
    ProcessPendingSheets(screen);
    EXPECT_EQ(Log(), (std::vector<std::string>{"draw root", "delete second", "delete c"}));
}

TEST_F(SheetTest, ChildrenReplaceADeletedParent) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    LogSheet* mid = new LogSheet("mid");
    TopSheet->ChildSheet(mid);
    ProcessPendingSheets(screen);
    LogSheet* c1 = Closable("c1");
    LogSheet* c2 = Closable("c2");
    mid->ChildSheet(c1);
    ProcessPendingSheets(screen);
    mid->NextChildSheet(c2);  // beside the deepest first descendant
    ProcessPendingSheets(screen);
    ASSERT_EQ(mid->firstChild, c2);
    Log().clear();
    FocusSheet = mid;
    mid->Close(0);
    ProcessPendingSheets(screen);
    EXPECT_EQ(Log(), (std::vector<std::string>{"delete mid", "c2 parent mid", "root child mid"}));
    EXPECT_EQ(TopSheet->firstChild, c2);
    EXPECT_EQ(c2->parent, TopSheet);
    EXPECT_EQ(c1->parent, TopSheet);
    EXPECT_EQ(FocusSheet, c2);
    // Deleting the first child makes its successor first.
    c2->Close(0);
    ProcessPendingSheets(screen);
    EXPECT_EQ(TopSheet->firstChild, c1);
    EXPECT_EQ(c1->nextSibling, c1);
}

TEST_F(SheetTest, RequestsOnTheWrongShapeAreFatal) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    Sheet* root = TopSheet;
    g_ScreenRecord = nullptr;  // the test owns the record: a fatal report must not shut it down
    auto lone = std::make_unique<LogSheet>("x");
    EXPECT_EQ(ExpectFatal([&] { root->NextChildSheet(lone.get()); }).line, 397);
    EXPECT_EQ(ExpectFatal([&] { root->GrandChild(lone.get()); }).line, 426);
    root->ChildSheet(new LogSheet("c"));
    ProcessPendingSheets(screen);
    FatalExit e = ExpectFatal([&] { root->ChildSheet(lone.get()); });
    EXPECT_EQ(e.line, 373);
    EXPECT_EQ(e.location, "C:ui\\forms.cpp");
}

struct Drawn : UiElement {
    using UiElement::UiElement;
    int draws = 0;
};
int32_t CountDraw(Sheet*, UiElement* e) {
    ++static_cast<Drawn*>(e)->draws;
    return 0;
}

TEST_F(SheetTest, MarkedElementsAreDrawnOncePerPage) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    int16_t pages = screen->PageCount;
    screen->PageCount = 2;
    auto* e = static_cast<Drawn*>(TopSheet->AddElement(forms::kAddDrawn, (new Drawn(0, 0, 10, 10))->SetDraw(CountDraw)));
    auto* every = static_cast<Drawn*>(TopSheet->AddElement(forms::kAddEveryPass, (new Drawn(0, 0, 10, 10))->SetDraw(CountDraw)));
    TopSheet->redrawState = 0;
    for (int i = 0; i < 5; ++i) DrawSheets();
    EXPECT_EQ(e->draws, 2);
    EXPECT_EQ(every->draws, 5);
    TopSheet->Redraw(1, e);
    for (int i = 0; i < 5; ++i) DrawSheets();
    EXPECT_EQ(e->draws, 4);
    // A sheet in state 4 is not drawn; code 4 draws it whole again.
    TopSheet->Redraw(9, nullptr);
    DrawSheets();
    EXPECT_EQ(every->draws, 10);
    TopSheet->Redraw(4, nullptr);
    DrawSheets();
    DrawSheets();
    DrawSheets();
    EXPECT_EQ(e->draws, 6);
    EXPECT_EQ(TopSheet->RedrawState(), 0);
    // Codes 2 and 3 set the highlight even without a window; code 1 without an element does nothing.
    LogSheet loose("loose");
    UiElement plain;
    loose.Redraw(3, &plain);
    EXPECT_TRUE(plain.flags & forms::kHighlightFlag);
    loose.Redraw(2, &plain);
    EXPECT_FALSE(plain.flags & forms::kHighlightFlag);
    TopSheet->Redraw(1, nullptr);
    screen->PageCount = pages;
}

int g_command = -1;
int32_t g_argument = 0;
void Record(Sheet*, int32_t argument) {
    g_command = static_cast<int>(g_KeyboardHandler->Sink().eventCharacter);
    g_argument = argument;
}

TEST_F(SheetTest, KeyTablesAndCharacters) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    Sheet* root = TopSheet;
    root->InitCommands(0);
    root->SetCommand(20, Record, 20);
    root->SetCommand(forms::kCommandCharacter, Record, 33);
    root->keyTable = MakeTable(KeyTableBytes({{0x1C, 1, 0, 20}, {0, 0, 5, 0}}));
    struct Case {
        uint8_t code, kind, modifiers;
        int argument;
        int character;
    };
    const Case cases[] = {
        {0x1C, kKeyPress, 0, 20, -1},             // own table overrides the default
        {0x11, kKeyPress, 0, 33, 'b'},            // unmatched printable: row 0
        {0x11, kKeyPress, kModLeftShift, 33, 'b' + 2 * 0x20},   // bit 6: row 2
        {0x11, kKeyPress, kModLeftAlt, 33, 'b' + 4 * 0x20},     // bit 2: row 4
        {0x11, kKeyRelease, 0, 0, -1},            // releases give no character
        {0x60, kKeyPress, 0, 0, -1},              // past the table's 54 scan codes
    };
    for (const Case& c : cases) {
        g_command = -1;
        g_argument = 0;
        g_KeyboardHandler->Sink().eventCharacter = 0xFFFF;
        Key(c.code, c.kind, c.modifiers);
        RunFrames(1);
        EXPECT_EQ(g_argument, c.argument) << int(c.code);
        if (c.character >= 0) {
            EXPECT_EQ(g_command, c.character) << int(c.code);
        }
    }
    DropOwnTable(root);
}

TEST_F(SheetTest, MatchKeyTableStaysInsideTheTable) {
    KeyEvent ev{0x1C, 0, kKeyPress, 0, 0};
    // No last entry: the walk ends with the table; a command past 33 matches nothing.
    std::vector<uint8_t> open = KeyTableBytes({{0x02, 1, 0, 7}, {0x1C, 1, 0, 40}});
    EXPECT_EQ(MatchKeyTable(open.data(), open.size(), ev), 0);
    std::vector<uint8_t> torn = {0x02, 1, 0, 7, 0x1C, 1};
    EXPECT_EQ(MatchKeyTable(torn.data(), torn.size(), ev), 0);
    std::vector<uint8_t> good = KeyTableBytes({{0x1C, 0x10, 0, 7}, {0x1C, 1, 0, 9}, {0, 0, 5, 0}});
    EXPECT_EQ(MatchKeyTable(good.data(), good.size(), ev), 9);
    ev.modifiers = kModLeftCtrl;
    EXPECT_EQ(MatchKeyTable(good.data(), good.size(), ev), 7);
}

int32_t Refuse(Sheet*, UiElement*) { return 0; }
int32_t Shows(Sheet*, UiElement*) { return 0; }   // a draw handler of its own

TEST_F(SheetTest, HoverFocusAndNavigation) {
    PendingRootFactory = [] {
        auto* s = new LogSheet("root");
        s->AddElement(forms::kAddFocusable, (new UiElement(0, 0, 4000, 4000))->SetDraw(Shows));     // a
        s->AddElement(forms::kAddFocusable, (new UiElement(8000, 0, 4000, 4000))->SetDraw(Shows));  // b
        UiElement* c = s->AddElement(forms::kAddFocusable, (new UiElement(16000, 0, 4000, 4000))->SetDraw(Shows));
        c->flags |= forms::kHoverMustAccept;
        c->SetFocus(Refuse);
        return static_cast<Sheet*>(s);
    };
    RunFrames(1);
    Sheet* root = TopSheet;
    UiElement* c = root->focusList;
    UiElement* b = c->secondLink;
    UiElement* a = b->secondLink;
    EXPECT_EQ(root->current, c);  // the newest first
    MovePointer(9000, 1000);
    RunFrames(1);
    EXPECT_EQ(root->current, b);
    EXPECT_TRUE(b->flags & forms::kHighlightFlag);
    MovePointer(17000, 1000);
    RunFrames(1);
    EXPECT_EQ(root->current, b);  // c refused
    // Next wraps from the last to the first, previous from the first to the last.
    root->current = a;
    CommandNextElement(root, 0);
    EXPECT_EQ(root->current, c);
    CommandPreviousElement(root, 0);
    EXPECT_EQ(root->current, a);
    // FocusElement without a current element does nothing.
    root->current = nullptr;
    root->FocusElement(b);
    EXPECT_EQ(root->current, nullptr);
}

// The element steps go through what the screen shows in reading order,
// whatever order the elements were added in: rows from the top (an element
// whose top lies above the middle of a row's topmost element stands in that
// row), each from the left. Only what the keys reach takes a stop: a
// pointer-only element, one of no size, one that draws nothing of its own,
// one flagged as showing nothing and one off its sheet's window are passed
// over (a step from one starts at its place), an element that
// follows the one drawn before it comes right after that one, and past the
// last element of a sheet the step goes on to the next sheet of the ring
// by their places, and round.
TEST_F(SheetTest, ElementStepsFollowReadingOrderAcrossTheRing) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    auto add = [](Sheet* s, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t flags = 0) {
        UiElement* e = s->AddElement(forms::kAddFocusable, (new UiElement(x, y, w, h))->SetDraw(Shows));
        e->flags |= flags;
        return e;
    };
    auto* lower = new LogSheet("lower");
    UiElement* c2 = add(lower, 500, 15000, 2000, 2000);
    UiElement* c1 = add(lower, 3000, 12000, 2000, 2000);
    auto* upper = new LogSheet("upper");
    UiElement* b2 = add(upper, 9000, 4400, 2000, 1000);   // row 2: its top above the row's middle
    UiElement* a2 = add(upper, 8000, 1000, 2000, 2000);   // row 1's topmost
    UiElement* corner = add(upper, 0, 0, 400, 400, forms::kPointerOnly);
    UiElement* b1 = add(upper, 1000, 4000, 2000, 2000);
    UiElement* bar = add(upper, 12000, 0, 560, 560, forms::kKeysAfterPrevious);   // drawn after b1
    add(upper, 5000, 2000, 0, 0);                          // no size
    add(upper, 6000, 1000, 1000, 1000)->SetDraw(UiElement::DefaultHandler);   // draws nothing
    add(upper, 7000, 4000, 1000, 1000, forms::kNotShown);
    add(upper, 26000, 1000, 1000, 1000);                   // off the window
    UiElement* a1 = add(upper, 1000, 1200, 2000, 2000);
    TopSheet->ChildSheet(lower);
    ProcessPendingSheets(screen);
    TopSheet->NextChildSheet(upper);
    ProcessPendingSheets(screen);
    ASSERT_EQ(FocusSheet, upper);
    ASSERT_EQ(upper->current, a1);
    struct Stop {
        Sheet* sheet;
        UiElement* element;
        bool operator==(const Stop&) const = default;
    };
    const std::vector<Stop> down = {{upper, a2}, {upper, b1}, {upper, bar}, {upper, b2},
                                    {lower, c1}, {lower, c2}, {upper, a1}};
    std::vector<Stop> walked;
    for (size_t i = 0; i < down.size(); ++i) {
        CommandPreviousElement(FocusSheet, 0);
        walked.push_back({FocusSheet, FocusSheet->current});
    }
    EXPECT_EQ(walked, down);
    // Only the element with the focus shows it.
    EXPECT_TRUE(a1->flags & forms::kHighlightFlag);
    for (UiElement* e : {a2, b1, bar, b2, c1, c2}) EXPECT_FALSE(e->flags & forms::kHighlightFlag);
    // Up goes back the same way.
    walked.clear();
    for (size_t i = 0; i < down.size(); ++i) {
        CommandNextElement(FocusSheet, 0);
        walked.push_back({FocusSheet, FocusSheet->current});
    }
    const std::vector<Stop> up = {{lower, c2}, {lower, c1}, {upper, b2}, {upper, bar},
                                  {upper, b1}, {upper, a2}, {upper, a1}};
    EXPECT_EQ(walked, up);
    // The pointer may rest on the corner; a key steps on from its place.
    RunFrames(1);   // the pointer has followed the focus
    MovePointer(100, 100);
    RunFrames(1);
    ASSERT_EQ(upper->current, corner);
    CommandPreviousElement(upper, 0);
    EXPECT_EQ(upper->current, a1);
}

// A key step puts the pointer just past the focused element's right edge,
// off its focus ring, even where another element lies there; hovering
// takes the focus only once the mouse has moved the pointer on.
TEST_F(SheetTest, KeysPutThePointerBesideTheFocusAndHoverWaitsForTheMouse) {
    PendingRootFactory = [] {
        auto* s = new LogSheet("root");
        s->AddElement(forms::kAddFocusable, (new UiElement(8000, 0, 4000, 4000))->SetDraw(Shows));  // b
        s->AddElement(forms::kAddFocusable, (new UiElement(4000, 0, 4000, 4000))->SetDraw(Shows));  // a
        return static_cast<Sheet*>(s);
    };
    RunFrames(1);
    Sheet* root = TopSheet;
    UiElement* a = root->focusList;
    UiElement* b = a->secondLink;
    ASSERT_EQ(root->current, a);
    CommandPreviousElement(root, 0);   // round to b and back to a
    CommandNextElement(root, 0);
    ASSERT_EQ(root->current, a);
    RunFrames(1);
    const uint8_t* at = g_KeyboardHandler->PointerPosition();
    const auto x = static_cast<int16_t>(at[0] | at[1] << 8), y = static_cast<int16_t>(at[2] | at[3] << 8);
    EXPECT_GT(x, a->x + a->w);   // past the ring on a's edge, over b
    EXPECT_LT(x, b->x + b->w);
    RunFrames(2);
    EXPECT_EQ(root->current, a);
    EXPECT_TRUE(a->flags & forms::kHighlightFlag);
    MovePointer(static_cast<int16_t>(x + 400), static_cast<int16_t>(y + 400));
    RunFrames(1);
    EXPECT_EQ(root->current, b);
    EXPECT_FALSE(a->flags & forms::kHighlightFlag);
}

// A child that takes the keys from its parent leaves no focus shown there.
// The ring goes with the keys: to the child as it takes them, back to the
// parent's element as the child closes (a question answered must not
// leave the screen with no element marked).
TEST_F(SheetTest, TheFocusRingFollowsTheKeysIntoAChildAndBack) {
    PendingRootFactory = [] {
        auto* s = new LogSheet("root");
        s->AddElement(forms::kAddFocusable, (new UiElement(0, 0, 4000, 4000))->SetDraw(Shows));
        return static_cast<Sheet*>(s);
    };
    RunFrames(1);
    Sheet* root = TopSheet;
    ASSERT_TRUE(root->current->flags & forms::kHighlightFlag);
    LogSheet* child = Closable("child");
    root->ChildSheet(child);
    RunFrames(1);
    ASSERT_EQ(FocusSheet, child);
    EXPECT_FALSE(root->current->flags & forms::kHighlightFlag);
    EXPECT_TRUE(child->current->flags & forms::kHighlightFlag);
    child->Close(0);
    RunFrames(1);
    ASSERT_EQ(FocusSheet, root);
    EXPECT_TRUE(root->current->flags & forms::kHighlightFlag);
}

TEST_F(SheetTest, NextAndPreviousSheetWalkTheRing) {
    PendingRootFactory = MakeRoot;
    RunFrames(1);
    LogSheet* a = Closable("a");
    LogSheet* plain = new LogSheet("plain");   // nothing focusable: passed over
    LogSheet* b = Closable("b");
    TopSheet->ChildSheet(a);
    ProcessPendingSheets(screen);
    TopSheet->NextChildSheet(plain);
    ProcessPendingSheets(screen);
    TopSheet->NextChildSheet(b);
    ProcessPendingSheets(screen);
    // Ring order from the first child: b, a, plain.
    ASSERT_EQ(Ring(TopSheet->firstChild), (std::vector<Sheet*>{b, a, plain}));
    // The newest child took no focus from a sibling that is not first.
    ASSERT_EQ(FocusSheet, a);
    CommandNextSheet(a, 0);
    EXPECT_EQ(FocusSheet, b);
    CommandNextSheet(b, 0);
    EXPECT_EQ(FocusSheet, a);
    CommandPreviousSheet(a, 0);
    EXPECT_EQ(FocusSheet, b);
    EXPECT_TRUE(b->current->flags & forms::kHighlightFlag);
    EXPECT_FALSE(a->current->flags & forms::kHighlightFlag);
}

// A fatal report in a screen test's set-up fails that test alone: the
// report shut down the screen record the set-up had handed to the game, and
// the take-down leaves it alone instead of reading the freed record.
TEST(SheetTestSupport, AFatalReportInTheSetUpLeavesATakeDownThatRuns) {
    struct BrokenSetUp : SheetTest {
        void TestBody() override {}
        void SetUpAndTakeDown() {
            EXPECT_THROW(
                {
                    SetUp();
                    FatalLine("C:test", 1);
                },
                FatalExit);
            EXPECT_EQ(g_ScreenRecord, nullptr);
            TearDown();
        }
    } broken;
    broken.SetUpAndTakeDown();
}

}  // namespace
