// The report frames: the news percentage, the news, message and outcome
// panels' texts (the outcome rules in their order), and the frames'
// buttons with the outcome frame's initial focus.
#include "screens/reports/rframes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "bfields/flags.h"
#include "support/shell.h"

namespace {

using testshell::ShellTest;

// Each test starts from a mode 0 career at step 3 with its career flags cleared, and an owner
// sheet attached to the screen. The panels and frames under test are attached beneath that owner.
class ReportFrameTest : public ShellTest {
protected:
    // The base SetUp runs before the career is built, so the career and the owner are made on the
    // fixture's fresh state.
    void SetUp() override {
        ShellTest::SetUp();
        Career(0, 3);
        ClearCareerFlags(c());
        owner = new Sheet;
        AttachSheet(nullptr, owner, screen);
    }
    static CareerRecord& c() { return g_Career.live; }
    // The count goes at kMissionTallies and the sum in the 32-bit word four bytes after it. The
    // news texts that print a percentage or a loss rating read these two values.
    static void Tallies(int32_t count, int32_t sum) {
        c().SetI32(career::kMissionTallies, count);
        c().SetI32(career::kMissionTallies + 4, sum);
    }
    // The panel is attached under the owner and the captured texts are cleared, so the result
    // holds only this panel's output. Each element's Draw handler is then called in firstLink
    // order, and the strings printed come back in that order.
    std::vector<std::string> DrawAll(Sheet* panel) {
        AttachSheet(owner, panel, screen);
        printed.texts.clear();
        for (UiElement* e = panel->drawnList; e != nullptr; e = e->firstLink) e->Draw(panel, e);
        return printed.Strings();
    }
    Sheet* owner = nullptr;
};

// The cases fit sum / count scaled by 256 / 100: 150 / 3 = 50 gives 128, 100 / 1 gives 256, and
// -400 / 4 gives -256. A count of 0 gives 100 whatever the sum. Results past the int32 range are
// expected to pin at INT_MAX or INT_MIN, and that includes INT_MIN / -1.
TEST_F(ReportFrameTest, TheNewsPercentage) {
    struct Case {
        int32_t count, sum, p;
    };
    const Case cases[] = {
        {0, 12345, 100}, {3, 150, 128}, {1, 100, 256}, {4, -400, -256}, {1, INT_MAX, INT_MAX}, {-1, INT_MIN, INT_MAX},
        {1, INT_MIN, INT_MIN},
    };
    for (const Case& k : cases) EXPECT_EQ(NewsPercentage(k.count, k.sum), k.p) << k.count << " " << k.sum;
}

TEST_F(ReportFrameTest, TheNewsPanelsTexts) {
    struct Case {
        uint16_t news;
        int32_t count, sum;
        std::vector<std::string> printed;
    };
    // News 1841 prints the name held by dead record 4, which kLastDeadIndex points at.
    c().Dead(4).SetName(0x0301);
    c().SetI16(career::kLastDeadIndex, 4);
    // The loss rating follows the same scaling and drops the fraction. For 1848, 2 / 1 × 2.56 =
    // 5.12 prints as a blank-filled " 5". For 1851, 20 / 2 × 2.56 = 25.6 prints 25. For 1852, 400
    // × 2.56 prints 1024, past two digits. News 0 prints nothing.
    const Case cases[] = {
        {1850, 0, 0, {"Losses on our side came to 100 per cent of what headquarters had allowed for."}},
        {1850, 3, 150, {"Losses on our side came to 128 per cent of what headquarters had allowed for."}},
        // Blank-filled to two digits, after a tab.
        {1848, 1, 2, {"Losses on our side were heavy.\\nLoss rating:\\t 5\\nHeadquarters had allowed for 100."}},
        {1851, 2, 20, {"Losses on our side were light.\\nLoss rating:\\t25\\nHeadquarters had allowed for 100."}},
        {1852, 1, 400, {"You left the flight before its end.\\nLoss rating:\\t1024\\nHeadquarters had allowed for 100."}},
        {1841, 0, 0, {"W. Marsh was killed in action."}},
        {1427, 0, 0, {"Your aircraft came down, and you were killed."}},
        {0, 0, 0, {}},
    };
    // Each case sets the news text and the tallies before a fresh news panel is built, so no case
    // sees an earlier one's values.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.news);
        c().SetU16(career::kNewsText, k.news);
        Tallies(k.count, k.sum);
        EXPECT_EQ(DrawAll(NewCareerNewsPanel()), k.printed);
    }
    // The message panel prints the same news text as the news panel, and nothing when the text is
    // 0.
    c().SetU16(career::kNewsText, 1427);
    EXPECT_EQ(DrawAll(NewMessagePanel()), std::vector<std::string>{"Your aircraft came down, and you were killed."});
    c().SetU16(career::kNewsText, 0);
    EXPECT_TRUE(DrawAll(NewMessagePanel()).empty());
}

TEST_F(ReportFrameTest, TheOutcomeRulesInTheirOrder) {
    struct Case {
        int mode;
        std::vector<int> flags;
        std::string outcome;   // empty: none
    };
    // Only the first matching rule is printed. Flag 1 wins over 2, 40 wins over 2, 0 wins over 1,
    // 52 wins over 51, and 51 wins over 50. Mode 2 words the losses line for the escort. Flags 43
    // and 3 print no outcome line.
    const Case cases[] = {
        {0, {}, ""},
        {0, {1, 2}, "Your aircraft came down, and you were killed."},
        {0, {2}, "The squadron's losses could not be replaced. The career ends here."},
        {2, {2}, "The escort's losses could not be replaced. The career ends here."},
        {1, {0, 1}, "The aerodrome was damaged under your command. The career ends here."},
        {0, {40, 2}, "Every target of the operation was met."},
        {0, {52, 51}, "An aircraft went down on the raid. The career ends here."},
        {0, {51, 50}, "The squadron's leader was hit on the raid. The career ends here."},
        {0, {50}, "The squadron lost the contest of the totals."},
        {0, {43, 3}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " first flag " << (k.flags.empty() ? -1 : k.flags[0]));
        // The mode wording follows g_GameMode, not the career built in SetUp.
        g_GameMode = static_cast<uint8_t>(k.mode);
        ClearResultFlags(c());
        for (int f : k.flags) SetResultFlag(c(), f);
        std::vector<std::string> expected = {"Mission Outcome"};
        if (!k.outcome.empty()) expected.push_back(k.outcome);
        expected.push_back("Try the mission again, or end the career here.");
        // A snapshot counter past 0 gives the footer that offers the mission again.
        g_Career.snapshot.SetI16(career::kCampaignCounter, 1);
        Sheet* panel = NewMissionOutcomePanel();
        // The panel's picture is taken from the live career's ReportPanelPicture word.
        EXPECT_EQ(panel->backgroundPicture, static_cast<int16_t>(c().Word(career::Word::ReportPanelPicture)));
        EXPECT_EQ(DrawAll(panel), expected);
    }
    // After the first mission the footer tells of the career started again.
    ClearResultFlags(c());
    g_Career.snapshot.SetI16(career::kCampaignCounter, 0);
    EXPECT_EQ(DrawAll(NewMissionOutcomePanel()),
              (std::vector<std::string>{"Mission Outcome",
                                        "Start the career again at its first mission, or end it here."}));
}

// Each button gets a fresh tree and a fresh frame, so every press starts from state 0.
TEST_F(ReportFrameTest, TheFramesButtons) {
    struct Case {
        Sheet* (*factory)(VirtualPoint, Window*, uint8_t*);
        int16_t picture;
        std::vector<int16_t> buttonsX;   // focusable, the last added first
        std::vector<uint8_t> values;     // what each writes
    };
    const int16_t outcome = static_cast<int16_t>(c().Word(career::Word::OutcomeFramePicture));
    const Case cases[] = {
        {NewCareerNewsFrame, forms::kNoPicture, {560}, {rframes::kContinue}},
        {NewMissionOutcomeFrame, outcome, {560, 2160}, {rframes::kEnd, rframes::kContinue}},
        {NewMessageFrame, forms::kNoPicture, {560}, {rframes::kEnd}},
    };
    for (const Case& k : cases) {
        for (size_t b = 0; b < k.buttonsX.size(); ++b) {
            ClearTree();
            owner = new Sheet;
            AttachSheet(nullptr, owner, screen);
            uint8_t state = 0;
            // The factory gets the frame's position, its window and the byte its buttons write
            // into.
            Sheet* frame = k.factory({20680, 0}, screen, &state);
            EXPECT_EQ(frame->backgroundPicture, k.picture);
            AttachSheet(owner, frame, screen);
            std::vector<UiElement*> focusable;
            // The focus chain runs through secondLink, and its head is the button added last.
            for (UiElement* e = frame->focusList; e != nullptr; e = e->secondLink) focusable.push_back(e);
            ASSERT_EQ(focusable.size(), k.buttonsX.size());
            EXPECT_EQ(focusable[b]->x, k.buttonsX[b]);
            focusable[b]->Press(frame, focusable[b]);
            EXPECT_EQ(state, k.values[b]);
        }
    }
}

// The outcome frame's focus list starts with End at x 560, yet after attaching, its current
// element is Continue at x 2160.
TEST_F(ReportFrameTest, TheOutcomeFramesContinueHasTheFocus) {
    uint8_t state = 0;
    Sheet* frame = NewMissionOutcomeFrame({20680, 0}, screen, &state);
    AttachSheet(owner, frame, screen);
    ASSERT_NE(frame->current, nullptr);
    EXPECT_EQ(frame->current->x, 2160);
    EXPECT_EQ(frame->current->y, 8920);
}

}  // namespace
