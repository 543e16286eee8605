// The flight options frame, opened through the options hub over the title:
// its toggles on the working copy and their labels, cancel and OK against
// the live record, the focus at opening.
#include "ui/flightop.h"

#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "support/options.h"

namespace {

using testoptions::Bytes;
using testoptions::OptionsTest;

const char* const kWords[] = {"Realistic stalls", "Engine torque", "Auto rudder", "Spins",
                              "Gyroscopic effects", "Engine failures", "Wind", "Crash on hard landing"};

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
    EXPECT_TRUE(PrintedString("Realistic stalls: off"));
    EXPECT_TRUE(PrintedString("Crash on hard landing: on"));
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
