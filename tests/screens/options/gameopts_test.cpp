// The game options frame, opened through the options hub over the title:
// its toggles and the two three-step choices on the working copy with their
// labels, cancel and OK against the live record, the focus at opening.
#include "screens/options/gameopts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/options.h"

namespace gameopts_test {

using testoptions::Bytes;
using testoptions::OptionsTest;

const char* const kWords[] = {"Ammunition limit", "Collisions", "Compass swing", "Sighting alerts",
                              "Restricted targeting", "Load weight", "Wound tint", "Cloud mist"};
constexpr int16_t kSkillX = 10640, kSkillY = 9600, kTargetY = 12000;

class GameOptionsTest : public OptionsTest {
protected:
    GameOptionsFrame* Open() {
        if (hub == nullptr) OpenHub(24);
        auto* f = dynamic_cast<GameOptionsFrame*>(OpenFrame(testoptions::kGameButton));
        EXPECT_NE(f, nullptr);
        return f;
    }
};

TEST_F(GameOptionsTest, TogglesFlipOneBitAndKeepBitsEightAndNine) {
    DefaultsLive();
    g_Settings.optionSetB |= 0x300;
    GameOptionsFrame* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->current->x, 18200);  // cancel holds the focus
    EXPECT_EQ(f->backgroundPicture, gameopts::kPicture);
    for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(bit);
        const uint16_t before = g_SettingsWork.optionSetB;
        const bool wasSet = (before >> bit & 1) != 0;
        printed.Clear();
        PressToggle(f, bit);
        EXPECT_EQ(g_SettingsWork.optionSetB, before ^ (1u << bit));
        EXPECT_TRUE(PrintedString(std::string(kWords[bit]) + (wasSet ? ": off" : ": on")));
        PressToggle(f, bit);
        EXPECT_EQ(g_SettingsWork.optionSetB, before);
    }
    EXPECT_EQ(g_SettingsWork.optionSetB & 0x300, 0x300);
}

TEST_F(GameOptionsTest, TheChoicesStepThroughTheirThreeValues) {
    struct Case {
        int16_t y;
        std::vector<int> steps;   // the value after each press, from the default
    };
    const Case cases[] = {{kSkillY, {2, 0, 1}}, {kTargetY, {0, 1, 2}}};
    DefaultsLive();
    GameOptionsFrame* f = Open();
    for (const Case& c : cases) {
        for (int expected : c.steps) {
            Press(f, kSkillX, c.y);
            const int value = c.y == kSkillY ? g_SettingsWork.choiceSetting : g_SettingsWork.objectDetail;
            EXPECT_EQ(value, expected) << c.y;
        }
    }
    EXPECT_EQ(WorkBytes(), LiveBytes());   // back at the defaults
}

TEST_F(GameOptionsTest, ChoiceLabelsFollowTheValues) {
    DefaultsLive();
    g_Settings.choiceSetting = 0;
    g_Settings.objectDetail = 1;
    Open();
    // Entries of lists 7428 and 7429 in the demo: each names what it sets.
    EXPECT_TRUE(PrintedString("Enemy skill: Novice"));
    EXPECT_TRUE(PrintedString("Target size: Medium"));
    EXPECT_FALSE(PrintedString("Enemy skill: Regular"));
    EXPECT_FALSE(PrintedString("Target size: High"));
    EXPECT_TRUE(PrintedString("Game options"));
}

TEST_F(GameOptionsTest, CancelLeavesTheLiveRecordOkCommitsTheWorkingCopy) {
    DefaultsLive();
    const Bytes before = LiveBytes();
    GameOptionsFrame* f = Open();
    PressToggle(f, 1);
    Press(f, kSkillX, kSkillY);
    Press(f, 18200);
    EXPECT_EQ(hub->firstChild, nullptr);
    EXPECT_EQ(LiveBytes(), before);

    f = Open();
    PressToggle(f, 1);
    Press(f, kSkillX, kTargetY);
    g_Settings.effectsLevel = 9;   // other code's change is overwritten
    const Bytes expected = WorkBytes();
    Press(f, 16480);
    EXPECT_EQ(hub->firstChild, nullptr);
    EXPECT_EQ(LiveBytes(), expected);
    EXPECT_EQ(g_Settings.optionSetB, 0x00E9);
    EXPECT_EQ(g_Settings.objectDetail, 0);
    EXPECT_EQ(g_Settings.effectsLevel, 64);
}

TEST_F(GameOptionsTest, Golden) {
    DefaultsLive();
    Open();
    testgolden::Check("gameopts_hub");
}

}  // namespace
