// The control options frame: its toggles on the working copy's first device
// setting, OK's two outcomes, cancel, the layout by position, and the way
// through the options hub to the device set-up.
#include "screens/options/ctrlopts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "screens/options/devsetup.h"
#include "screens/options/opthub.h"
#include "support/devices.h"
#include "support/golden.h"
#include "ui/settings.h"
#include "ui/uitools.h"

namespace {

using testdevices::DeviceTest;

class ControlOptionsTest : public DeviceTest {
protected:
    ControlOptionsFrame* Open(VirtualPoint at) {
        CopySettingsToWorkingCopy();
        // An x of 0 picks the full size and any other x the hub size, so one helper opens either
        // layout without changing a test's position.
        auto* f = static_cast<ControlOptionsFrame*>(
            NewControlOptionsFrame(at, at.x == 0 ? ctrlopts::kFullSize : ctrlopts::kHubSize, root->window, &result));
        root->ChildSheet(f);
        // Two frames let the frame come up and draw before the test presses anything on it.
        RunFrames(2);
        return f;
    }
    // Compares the whole live record byte by byte, so a write to any field fails it, not just a
    // write to the device setting; liveBefore has to be taken before the frame opens.
    bool LiveAsBefore() const { return std::memcmp(&g_Settings, &liveBefore, sizeof liveBefore) == 0; }
    uint8_t result = 0;
    SettingsRecord liveBefore{};
};

// From the cases: when bit 0 is set, ToggleDevice clears bits 0-3 (0x10D gives 0x100); when bit 0
// is clear, it sets bits 0 and 1 (0x00C gives 0x00F). The other toggles each flip one bit, and
// higher bits are kept.
TEST_F(ControlOptionsTest, TogglesOnTheWorkingCopy) {
    struct Case {
        uint32_t before;
        ElementHandler press;
        uint32_t after;
    };
    const Case cases[] = {
        {0x000, ControlOptionsFrame::ToggleDevice, 0x003},
        {0x00F, ControlOptionsFrame::ToggleDevice, 0x000},
        {0x08F, ControlOptionsFrame::ToggleDevice, 0x080},
        {0x10D, ControlOptionsFrame::ToggleDevice, 0x100},
        {0x00C, ControlOptionsFrame::ToggleDevice, 0x00F},
        {0x000, ControlOptionsFrame::ToggleBit2, 0x004},
        {0x007, ControlOptionsFrame::ToggleBit2, 0x003},
        {0x000, ControlOptionsFrame::ToggleBit3, 0x008},
        {0x000, ControlOptionsFrame::ToggleBit7, 0x080},
        {0x083, ControlOptionsFrame::ToggleBit7, 0x003},
    };
    // A live value unlike every case's value, so a toggle that wrote the live record would show up
    // in LiveAsBefore.
    g_Settings.deviceSettings[0] = 0x55;
    liveBefore = g_Settings;
    ControlOptionsFrame* f = Open({280, 2200});
    for (const Case& c : cases) {
        // Each case writes the working value itself, so no case depends on the one before it.
        g_SettingsWork.deviceSettings[0] = c.before;
        c.press(f, nullptr);
        EXPECT_EQ(g_SettingsWork.deviceSettings[0], c.after) << std::hex << c.before;
    }
    // The toggles touch only the working copy; nothing reaches g_Settings from them.
    EXPECT_TRUE(LiveAsBefore());
}

// With bit 0 clear in the working copy, OK commits the whole working copy (music volume too), sets
// slot 0's items to it and answers 1. With bit 0 set, it answers 3 and leaves both the live record
// and the slot mask alone.
TEST_F(ControlOptionsTest, OkCommitsWithoutTheJoystickOrAsksForTheSetUp) {
    struct Case {
        uint32_t working;
        uint8_t result;
        bool committed;
    };
    const Case cases[] = {{0x000, 1, true}, {0x08C, 1, true}, {0x003, 3, false}, {0x08F, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.working);
        g_Settings.deviceSettings[0] = 0x40;
        g_Settings.musicVolume = 12;
        // 0x77 matches no case's working value, so the slot mask read back shows whether OK wrote
        // it.
        uint32_t slotMask = 0x77;
        am().SetSlotItems(0, &slotMask);
        liveBefore = g_Settings;
        ControlOptionsFrame* f = Open({280, 2200});
        g_SettingsWork.deviceSettings[0] = c.working;
        g_SettingsWork.musicVolume = 99;
        ControlOptionsFrame::Ok(f, nullptr);
        RunFrames(1);
        // In both outcomes the frame closes itself within one frame.
        EXPECT_EQ(root->firstChild, nullptr);
        EXPECT_EQ(result, c.result);
        am().GetSlotItems(0, &slotMask);
        if (c.committed) {
            EXPECT_EQ(g_Settings.deviceSettings[0], c.working);
            EXPECT_EQ(g_Settings.musicVolume, 99);
            EXPECT_EQ(slotMask, c.working);
        } else {
            EXPECT_TRUE(LiveAsBefore());
            EXPECT_EQ(slotMask, 0x77u);
        }
    }
}

// Cancel throws away the toggled working copy: the frame closes with 1 and the live record is byte
// for byte what it was.
TEST_F(ControlOptionsTest, CancelLeavesTheLiveRecordAndAnswersOne) {
    g_Settings.deviceSettings[0] = 0x3;
    liveBefore = g_Settings;
    ControlOptionsFrame* f = Open({280, 2200});
    EXPECT_EQ(f->current->x, 18200);  // cancel holds the focus
    ControlOptionsFrame::ToggleDevice(f, nullptr);
    // Enter goes to the focused element, which is cancel.
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(LiveAsBefore());
}

// At {280, 2200} the frame uses one picture with no shift. At x 0 it uses another picture, and the
// title and cancel both move by (2720, 1600) whatever y is.
TEST_F(ControlOptionsTest, TheLayoutFollowsThePosition) {
    struct Case {
        VirtualPoint at;
        int16_t picture;
        int16_t shiftX, shiftY;
    };
    const Case cases[] = {{{280, 2200}, 0x6583, 0, 0}, {{0, 0}, 0x6584, 2720, 1600}, {{0, 40}, 0x6584, 2720, 1600}};
    for (const Case& c : cases) {
        auto* f = static_cast<ControlOptionsFrame*>(
            NewControlOptionsFrame(c.at, ctrlopts::kHubSize, root->window, &result));
        EXPECT_EQ(f->backgroundPicture, c.picture);
        EXPECT_EQ(f->drawnList->x, c.shiftX);   // the title
        EXPECT_EQ(f->drawnList->y, c.shiftY);
        EXPECT_EQ(f->current->x, 18200 + c.shiftX);  // cancel holds the focus
        EXPECT_EQ(f->current->y, 720 + c.shiftY);
        // The frame was never attached to the root, so the test deletes it itself.
        delete f;
    }
}

// With 0x83 the labels read joystick and hat switch on, and rudder pedals and throttle off.
TEST_F(ControlOptionsTest, LabelsFollowTheBits) {
    g_Settings.deviceSettings[0] = 0x83;
    Open({280, 2200});
    for (const char* s : {"Control options", "Joystick: on", "Rudder pedals: off", "Throttle: off", "Hat switch: on"})
        EXPECT_TRUE(PrintedString(s)) << s;
}

// --- Through the hub -------------------------------------------------------------------

class HubControlOptionsTest : public DeviceTest {
protected:
    // The hub opens at the origin with state as its flag, and two frames let it draw.
    OptionsHubFrame* OpenHub() {
        auto* hub = static_cast<OptionsHubFrame*>(NewOptionsHubFrame({0, 0}, root->window, &state));
        root->ChildSheet(hub);
        RunFrames(2);
        return hub;
    }
    // Walks the focus list through secondLink to the element at x, focuses it and presses Enter.
    // If nothing matches, ADD_FAILURE lets the test go on, and the later ASSERTs stop it.
    void Press(Sheet* sheet, int16_t x) {
        for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
            if (e->x == x) {
                sheet->FocusElement(e);
                Key(testfront::kEnter);
                RunFrames(2);
                return;
            }
        ADD_FAILURE() << "no element at " << x;
    }
    // The same walk, but it matches an OptionToggle by its number instead of by position.
    void PressToggle(Sheet* sheet, int32_t bit) {
        for (UiElement* e = sheet->focusList; e != nullptr; e = e->secondLink)
            if (auto* t = dynamic_cast<OptionToggle*>(e); t != nullptr && t->number == bit) {
                sheet->FocusElement(e);
                Key(testfront::kEnter);
                RunFrames(2);
                return;
            }
        ADD_FAILURE() << "no toggle of bit " << bit;
    }
    uint8_t state = 24;
};

// From the hub: open control options, turn on toggles 0 and 7 (0x00 to 0x03 to 0x83) and press OK.
// The device set-up then opens for one group with slot 0 set to 0x83.
TEST_F(HubControlOptionsTest, JoystickOnAndOkOpensTheSetUpForTheChosenItems) {
    UseStick(0);
    g_Settings.deviceSettings[0] = 0;
    OptionsHubFrame* hub = OpenHub();
    Press(hub, 21360);
    auto* controls = dynamic_cast<ControlOptionsFrame*>(hub->firstChild);
    ASSERT_NE(controls, nullptr);
    testgolden::Check("ctrlopts_hub");
    PressToggle(controls, 0);
    PressToggle(controls, 7);
    EXPECT_EQ(g_SettingsWork.deviceSettings[0], 0x83u);
    Press(controls, 16480);                // OK
    RunFrames(1);
    auto* setup = dynamic_cast<DeviceSetupFrame*>(hub->firstChild);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->groupCount, 1);
    uint32_t mask = 0;
    am().GetSlotItems(0, &mask);
    EXPECT_EQ(mask, 0x83u);
    // The set-up has not committed yet, so the live device setting still holds 0.
    EXPECT_EQ(g_Settings.deviceSettings[0], 0u);
}

// At x 0 and full size the frame is drawn straight over the root, not through the hub, with bits
// 0-3 on.
TEST_F(HubControlOptionsTest, FullScreenGolden) {
    g_Settings.deviceSettings[0] = 0x0F;
    CopySettingsToWorkingCopy();
    uint8_t flag = 0;
    root->ChildSheet(NewControlOptionsFrame({0, 0}, ctrlopts::kFullSize, root->window, &flag));
    RunFrames(2);
    testgolden::Check("ctrlopts_full");
}

}  // namespace
