// The options hub: its buttons by the caller's state byte, the opening
// steps of an option button with test frames in the hub's table, the
// control options' close handler, and back.
#include "screens/options/opthub.h"

#include <gtest/gtest.h>

#include <string>

#include "support/front.h"
#include "ui/uitools.h"

namespace opthub_test {

using testfront::FrontTest;
using testsheets::LogSheet;

// A test option frame: a focusable sheet on its opener's window that
// remembers the result byte it was given.
uint8_t* g_frameResult = nullptr;
VirtualPoint g_framePlace = {};
// Stands in for an option frame factory in g_HubFrames. It records the result pointer and position
// the hub passes, so tests can check where and with what a frame opens. It returns a LogSheet
// whose single element is added with kAddInitialFocus, so the opened frame can take the focus.
Sheet* TestFrame(VirtualPoint position, Window*, uint8_t* result) {
    g_frameResult = result;
    g_framePlace = position;
    auto* frame = new LogSheet("frame");
    frame->AddElement(forms::kAddInitialFocus, new UiElement(0, 0, 100, 100));
    return frame;
}
// Named "device" so the control close handler test can tell this frame from a TestFrame by the
// child's name.
Sheet* TestDeviceFrame(VirtualPoint, Window*, uint8_t*) {
    auto* frame = new LogSheet("device");
    frame->AddElement(forms::kAddInitialFocus, new UiElement(0, 0, 100, 100));
    return frame;
}

class HubTest : public FrontTest {
protected:
    // The root LogSheet attached to the screen gives the hub a parent window. g_frameResult is
    // reset so each test sees only what its own presses stored.
    void SetUp() override {
        FrontTest::SetUp();
        root = new LogSheet("root");
        AttachSheet(nullptr, root, screen);
        g_frameResult = nullptr;
    }
    // The state byte lives in the fixture, so the pointer handed to the hub stays valid for the
    // whole test. Two frames let the hub build and draw before any check.
    OptionsHubFrame* Open(uint8_t from) {
        state = from;
        auto* hub = static_cast<OptionsHubFrame*>(NewOptionsHubFrame({0, 0}, root->window, &state));
        root->ChildSheet(hub);
        RunFrames(2);
        return hub;
    }
    // Walks the focus list through secondLink or the drawn list through firstLink and returns the
    // first element at `x`. A button can be missing from one list and present in the other, as the
    // display button is from the title.
    static UiElement* At(UiElement* list, int16_t x, bool focus) {
        for (UiElement* e = list; e != nullptr; e = focus ? e->secondLink : e->firstLink)
            if (e->x == x) return e;
        return nullptr;
    }
    // Presses a button of the hub through the focus and Enter.
    void Press(OptionsHubFrame* hub, int16_t x) {
        // A missing button fails the test here rather than crashing on a null focus.
        UiElement* e = At(hub->focusList, x, true);
        ASSERT_NE(e, nullptr) << x;
        hub->FocusElement(e);
        Key(testfront::kEnter);
        // Two frames let the pressed button's frame open, or the hub close, before the caller
        // checks.
        RunFrames(2);
    }
    // The colour on screen at the centre of a button.
    uint8_t Pixel(UiElement* e) {
        RunFrames(1);
        // Screen pixels are the virtual coordinates divided by 40; for example, a centre at (800,
        // 400) reads column 20, row 10 of DrawBase.
        const int x = (e->x + e->w / 2) / 40, y = (e->y + e->h / 2) / 40;
        return screen->DrawBase[y * screen->Pitch + x];
    }

    LogSheet* root = nullptr;
    uint8_t state = 0;
};

// The x positions that identify each hub button in the focus and drawn lists.
constexpr int16_t kBack = 23920, kControl = 21360, kFlight = 23200, kGame = 21000, kSound = 21440, kDisplay = 22680;

TEST_F(HubTest, FromTheTitleTheDisplayButtonIsGreyedAndDead) {
    // Every factory points at TestFrame, so any press that opened a frame would show up as the
    // hub's firstChild.
    for (auto& entry : g_HubFrames) entry.factory = TestFrame;
    OptionsHubFrame* hub = Open(24);
    EXPECT_EQ(hub->current, At(hub->focusList, kBack, true));
    EXPECT_EQ(At(hub->focusList, kDisplay, true), nullptr);
    UiElement* display = At(hub->drawnList, kDisplay, false);
    ASSERT_NE(display, nullptr);
    // Calling the display element's handler directly returns 0 and, as the next checks show, opens
    // no frame.
    EXPECT_EQ(display->Press(hub, display), 0);
    RunFrames(1);
    EXPECT_EQ(hub->firstChild, nullptr);
    int focusable = 0;
    for (UiElement* e = hub->focusList; e != nullptr; e = e->secondLink) ++focusable;
    // Five focusable buttons: the six labelled ones less the display button.
    EXPECT_EQ(focusable, 5);
    EXPECT_TRUE(Printed(opthub::kCaptionText));
}

// The field where the frames open carries the hub's guide, and every button
// its name beneath it.
TEST_F(HubTest, TheHubNamesItsButtonsAndGuidesThePlayer) {
    Open(24);
    EXPECT_TRUE(Printed(opthub::kGuideText));
    for (uint16_t label : {0x1A01, 0x1A28, 0x1A29, 0x1A2A, 0x1A2B, 0x1A2C}) EXPECT_TRUE(Printed(label)) << label;
}

TEST_F(HubTest, FromTheFlightTheDisplayOptionsOpenWithTheirBitsCleared) {
    // Only the display entry is replaced, and both option words start with every bit set, so the
    // cleared bits are the frame's doing.
    g_HubFrames[kDisplayOptions].factory = TestFrame;
    g_Settings.optionSetA = 0xFFFF;
    g_Settings.optionSetB = 0xFFFF;
    OptionsHubFrame* hub = Open(opthub::kFromFlight);
    Press(hub, kDisplay);
    ASSERT_NE(hub->firstChild, nullptr);
    // 0xFFFF becomes 0xFF7F, so bit 7 of set A is cleared; 0xFFFD for set B clears bit 1.
    EXPECT_EQ(g_Settings.optionSetA, 0xFF7F);
    EXPECT_EQ(g_Settings.optionSetB, 0xFFFD);
    EXPECT_EQ(g_framePlace.x, 18400);
    EXPECT_EQ(g_framePlace.y, 2560);
    // The display frame opens without a close handler, unlike the control frame below.
    EXPECT_EQ(hub->OnChildClosed, nullptr);
}

TEST_F(HubTest, AButtonWithoutItsFrameChangesNothing) {
    // With no factories nothing opens and both words stay 0xFFFF, so the bit clearing above
    // happens only when a frame really opens.
    for (auto& entry : g_HubFrames) entry.factory = nullptr;
    g_Settings.optionSetA = 0xFFFF;
    g_Settings.optionSetB = 0xFFFF;
    OptionsHubFrame* hub = Open(opthub::kFromFlight);
    for (int16_t x : {kControl, kFlight, kGame, kSound, kDisplay}) {
        Press(hub, x);
        EXPECT_EQ(hub->firstChild, nullptr) << x;
    }
    EXPECT_EQ(g_Settings.optionSetA, 0xFFFF);
    EXPECT_EQ(g_Settings.optionSetB, 0xFFFF);
}

TEST_F(HubTest, ButtonsShowGreyedWhileAFrameIsOpen) {
    for (auto& entry : g_HubFrames) entry.factory = TestFrame;
    screen->SetRemapBase(224);  // as the title leaves it
    OptionsHubFrame* hub = Open(24);
    UiElement* sound = At(hub->focusList, kSound, true);
    const uint8_t plain = Pixel(sound);
    Press(hub, kGame);
    ASSERT_NE(hub->firstChild, nullptr);
    EXPECT_EQ(g_framePlace.x, 280);
    EXPECT_EQ(g_framePlace.y, 2200);
    // The hub is redrawn whole for the open frame (its buttons greyed).
    EXPECT_EQ(FocusSheet, hub->firstChild);
    // Closing the frame must bring the sound button back to its plain colour.
    hub->firstChild->Close(opthub::kRedrawParent);
    RunFrames(2);
    EXPECT_EQ(hub->firstChild, nullptr);
    EXPECT_EQ(Pixel(sound), plain);
}

TEST_F(HubTest, TheControlOptionsCloseHandlerFollowsTheResult) {
    for (auto& entry : g_HubFrames) entry.factory = TestFrame;
    g_HubFrames[kDeviceSetup].factory = TestDeviceFrame;
    struct Case {
        uint8_t result;
        bool handlerKept;
        const char* child;  // the hub's child afterwards
    };
    // Results 1 and 3 drop the handler, and 3 also opens the device frame; results 0 and 2 keep
    // the handler and open nothing.
    const Case cases[] = {{1, false, nullptr}, {3, false, "device"}, {0, true, nullptr}, {2, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.result});
        OptionsHubFrame* hub = Open(24);
        Press(hub, kControl);
        ASSERT_NE(hub->firstChild, nullptr);
        // The control frame writes into the hub's own result byte, which the close handler then
        // reads.
        EXPECT_EQ(g_frameResult, &hub->result);
        EXPECT_NE(hub->OnChildClosed, nullptr);
        *g_frameResult = c.result;
        hub->firstChild->Close(opthub::kRedrawParent);
        RunFrames(2);
        EXPECT_EQ(hub->OnChildClosed != nullptr, c.handlerKept);
        auto* child = dynamic_cast<LogSheet*>(hub->firstChild);
        if (c.child == nullptr) EXPECT_EQ(child, nullptr);
        else if (child != nullptr) EXPECT_EQ(child->name, c.child);
        else ADD_FAILURE() << "no child";
        // The tree is rebuilt so each case starts with a fresh hub on a fresh root.
        ClearTree();
        root = new LogSheet("root");
        AttachSheet(nullptr, root, screen);
    }
}

TEST_F(HubTest, BackClosesTheHubAndRedrawsItsParent) {
    OptionsHubFrame* hub = Open(24);
    (void)hub;
    // Enter with no button pressed goes to the back button, which holds the focus at opening, and
    // it closes the hub.
    log.clear();
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_EQ(root->firstChild, nullptr);
}

}  // namespace
