// The flight options frame, opened through the options hub over the title:
// its toggles on the working copy and their labels, cancel and OK against
// the live record, the focus at opening.
#include "screens/options/flightop.h"

#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "support/options.h"

namespace flightop_test {

using testoptions::Bytes;
using testoptions::OptionsTest;

const char* const kWords[] = {"Engine torque", "Easy flight", "Full ailerons", "Gyroscopic effects",
                              "Wind", "Propeller swing", "Deep stalls", "Realistic landings"};

class FlightOptionsTest : public OptionsTest {
protected:
    FlightOptionsFrame* Open() {
        if (hub == nullptr) OpenHub(24);
        auto* f = dynamic_cast<FlightOptionsFrame*>(OpenFrame(testoptions::kFlightButton));
        EXPECT_NE(f, nullptr);
        return f;
    }
};

TEST_F(FlightOptionsTest, EachToggleFlipsItsBitAndASecondPressRestoresIt) {
    DefaultsLive();
    g_Settings.optionSetA |= 0x100;   // bit 8 is never the frame's
    FlightOptionsFrame* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->current->x, 18200);  // cancel holds the focus
    EXPECT_EQ(f->backgroundPicture, flightop::kPicture);
    for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(bit);
        const uint16_t before = g_SettingsWork.optionSetA;
        const bool wasSet = (before >> bit & 1) != 0;
        printed.Clear();
        PressToggle(f, bit);
        EXPECT_EQ(g_SettingsWork.optionSetA, before ^ (1u << bit));
        // The whole frame is drawn again: the label tells the new state.
        EXPECT_TRUE(PrintedString(std::string(kWords[bit]) + (wasSet ? ": off" : ": on")));
        PressToggle(f, bit);
        EXPECT_EQ(g_SettingsWork.optionSetA, before);
    }
    EXPECT_EQ(g_SettingsWork.optionSetA & 0x100, 0x100);
}

TEST_F(FlightOptionsTest, LabelsComeFromTheSetAndClearLists) {
    DefaultsLive();
    g_Settings.optionSetA = 0x00C4;   // bits 2, 6, 7
    Open();
    for (int bit = 0; bit < 8; ++bit) {
        const bool set = bit == 2 || bit == 6 || bit == 7;
        EXPECT_TRUE(PrintedString(std::string(kWords[bit]) + (set ? ": on" : ": off"))) << bit;
    }
    EXPECT_TRUE(PrintedString("Flight options"));
}

// An option that is on shows a tick in its check box; one that is off an
// empty box.
TEST_F(FlightOptionsTest, CheckBoxesShowATickWhileTheirOptionIsOn) {
    DefaultsLive();
    g_Settings.optionSetA = 0x0004;   // bit 2 on, bit 1 off
    FlightOptionsFrame* f = Open();
    ASSERT_NE(f, nullptr);
    auto toggle = [&](int32_t bit) -> UiElement* {
        for (UiElement* e = f->drawnList; e != nullptr; e = e->firstLink)
            if (auto* t = dynamic_cast<OptionToggle*>(e); t != nullptr && t->number == bit) return e;
        return nullptr;
    };
    // White pixels on the screen inside an option's box (the box lies 800
    // across and 320 down from the element's corner, 960 square; the frame
    // at 280, 2200).
    auto ticks = [&](int32_t bit) {
        const UiElement* e = toggle(bit);
        const platform::Image image = platform::TheVideoCard().ScanOut();
        const int left = (280 + e->x + 800) / 40, top = (2200 + e->y + 320) / 40;
        int n = 0;
        for (int y = top + 1; y < top + 23; ++y)
            for (int x = left + 1; x < left + 23; ++x) n += image.Rgb(x, y) == 0xFFFFFFu;
        return n;
    };
    RunFrames(3);
    EXPECT_GT(ticks(2), 10);
    EXPECT_EQ(ticks(1), 0);
    FlightOptionsFrame::ToggleOption(f, toggle(1));
    RunFrames(3);
    EXPECT_GT(ticks(1), 10);
    EXPECT_GT(ticks(2), 10);
}

TEST_F(FlightOptionsTest, CancelLeavesTheLiveRecordAndTheNextOpeningShowsIt) {
    DefaultsLive();
    const Bytes before = LiveBytes();
    FlightOptionsFrame* f = Open();
    for (int bit : {0, 3, 7}) PressToggle(f, bit);
    g_SettingsWork.musicVolume = 3;
    Press(f, 18200);
    EXPECT_EQ(hub->firstChild, nullptr);
    EXPECT_EQ(LiveBytes(), before);
    printed.Clear();
    Open();
    EXPECT_EQ(WorkBytes(), before);
    EXPECT_TRUE(PrintedString("Engine torque: off"));
    EXPECT_TRUE(PrintedString("Realistic landings: on"));
}

TEST_F(FlightOptionsTest, OkCommitsEveryFieldOfTheWorkingCopy) {
    DefaultsLive();
    FlightOptionsFrame* f = Open();
    PressToggle(f, 1);
    // Fields the frame does not show: the opening's values, over what other
    // code wrote into the live record meanwhile.
    g_Settings.musicVolume = 5;
    g_Settings.deviceSettings[3] = 9;
    const Bytes expected = WorkBytes();
    Press(f, 16480);
    EXPECT_EQ(hub->firstChild, nullptr);
    EXPECT_EQ(LiveBytes(), expected);
    EXPECT_EQ(g_Settings.optionSetA, 0x00C6);
    EXPECT_EQ(g_Settings.musicVolume, 64);
}

TEST_F(FlightOptionsTest, Golden) {
    DefaultsLive();
    Open();
    testgolden::Check("flightopts_hub");
}

}  // namespace
