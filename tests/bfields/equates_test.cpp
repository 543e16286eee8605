// The game's address equates reach the live career record and the game
// globals: the demo's recipe 2705 prints the start set's targets, the
// current mission event's UID and the campaign counter; the first
// mission's description (2706) names the squadron's base through the
// mission record and its offset equate.
#include "bfields/equates.h"

#include <gtest/gtest.h>

#include "H/settings.h"
#include "bfields/career.h"
#include "bfields/globals.h"
#include "support/texts.h"

namespace {

using namespace testtexts;

class CareerEquatesTest : public TextSystemTest {};

TEST_F(CareerEquatesTest, RecipeShowsTheStartSetAndTheCampaignCounter) {
    databuild::TextCompiler compiler;
    std::string error;
    ASSERT_TRUE(compiler.ReadFolder(fs::path(BRV_SOURCE_DIR) / "data" / "texts", &error)) << error;
    WriteCompiled(compiler, false);
    Start();
    CareerRecord& r = g_Career.live;
    for (int i = 0; i < kMissionTargets; ++i) r.SetU16(career::kStartSet + 2 * i, static_cast<uint16_t>(0x100 + i));
    r.SetI16(career::kCampaignCounter, 2);
    SetGlobal(kGlobalEventUid, 0x11);
    EXPECT_EQ(Take(Texts().BuildText(0x2705)),
              "Targets: 256, 257, 258, 259, 260 and the supply depot at Brancourt; mission  2nd");
    // The recipe reads the record as it is now.
    r.SetU16(career::kStartSet, 0x120);
    r.SetI16(career::kCampaignCounter, 13);
    EXPECT_EQ(Take(Texts().BuildText(0x2705)),
              "Targets: 288, 257, 258, 259, 260 and the supply depot at Brancourt; mission 13th");
}

TEST_F(CareerEquatesTest, TheFirstMissionNamesTheBaseThroughTheMissionRecord) {
    databuild::TextCompiler compiler;
    std::string error;
    ASSERT_TRUE(compiler.ReadFolder(fs::path(BRV_SOURCE_DIR) / "data" / "texts", &error)) << error;
    WriteCompiled(compiler, false);
    Start();
    CareerRecord& r = g_Career.live;
    r.SetU16(career::kBaseUid, 0x050);
    r.SetU16(career::kHomePoint, 0x051);  // beside the base's word: not part of its UID
    EXPECT_EQ(Take(Texts().BuildText(0x2706)),
              "Fly a patrol along the front from the aerodrome at Bellecourt and report what you see.");
    r.SetU16(career::kBaseUid, 0x011);
    EXPECT_EQ(Take(Texts().BuildText(0x2706)),
              "Fly a patrol along the front from the supply depot at Brancourt and report what you see.");
}

}  // namespace
