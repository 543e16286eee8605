// The campaign select sheet on the demo data: stepping through the four
// campaigns with their pictures and previews, one live preview however
// often it is started, select and back, the pointer kept out of the
// preview strip, the campaign link sheet, the title's and the career
// set-up's ways in, and the image.
#include "screens/shell/campsel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/shell/carsetup.h"
#include "screens/shell/title.h"
#include "screens/shell/video.h"
#include "support/golden.h"
#include "support/shell.h"
#include "ui/uitools.h"

namespace {

using testshell::ShellTest;

// The campaigns' pictures and previews as the default records give them.
constexpr int16_t kPictures[] = {0x650E, 0x6512, 0x6511, 0x6510};
constexpr uint16_t kPreviews[] = {0xC803, 0xC802, 0xC804, 0xC805};

class CampaignSelectTest : public ShellTest {
protected:
    CampaignSelectSheet* Open() {
        Start(NewCampaignSelectSheet);
        RunFrames(1);
        return dynamic_cast<CampaignSelectSheet*>(TopSheet);
    }
    // The press of the button with the handler.
    static void Press(CampaignSelectSheet* s, ElementHandler handler) {
        for (UiElement* e = s->focusList; e != nullptr; e = e->secondLink)
            if (e->Press == handler) {
                e->Press(s, e);
                return;
            }
        ADD_FAILURE() << "no such button";
    }
    static int LivePreviews(Sheet* s) {
        int n = 0;
        for (Sheet* c : Ring(s->firstChild)) n += dynamic_cast<VideoFrame*>(c) != nullptr && c != PendingClose;
        return n;
    }
    static uint32_t PixelAt(int x, int y) { return platform::TheVideoCard().ScanOut().Rgb(x, y); }
};

// A step draws the next campaign's art over the buttons' corner: the
// buttons and their labels are drawn again over it, so the corner looks as
// it does when the whole sheet is drawn on that campaign, every campaign.
TEST_F(CampaignSelectTest, ButtonsAndLabelsStayOnEveryCampaign) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    RunFrames(4);
    const UiElement corner(21560, 8760, 25600 - 21560 - 40, 19200 - 8760 - 40);
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        printed.Clear();
        CampaignSelectSheet::NextCampaign(s, nullptr);
        RunFrames(3);
        for (uint16_t label : {campsel::kSelectLabel, campsel::kReplayLabel, campsel::kBackLabel})
            EXPECT_TRUE(Printed(label)) << label;
        const uint64_t stepped = PictureOf(s, &corner);
        s->Redraw(kRedrawWhole, nullptr);
        RunFrames(3);
        EXPECT_EQ(PictureOf(s, &corner), stepped);
    }
}

TEST_F(CampaignSelectTest, StepsWrapAndShowEachCampaignsPictureAndPreview) {
    struct Case {
        const char* steps;   // p previous, n next, r replay
        int8_t last;
    };
    const Case cases[] = {
        {"p", 3}, {"n", 1}, {"nnn", 3}, {"nnnn", 0}, {"pp", 2}, {"pn", 0}, {"r", 0}, {"nnrp", 1}, {"ppppp", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        ClearTree();
        CampaignSelectSheet* s = Open();
        ASSERT_NE(s, nullptr);
        for (const char* k = c.steps; *k != 0; ++k) {
            Press(s, *k == 'p' ? CampaignSelectSheet::PreviousCampaign
                     : *k == 'n' ? CampaignSelectSheet::NextCampaign
                                 : CampaignSelectSheet::ReplayPreview);
            RunFrames(1);
            ASSERT_GE(s->campaign, 0);
            ASSERT_LE(s->campaign, 3);
            EXPECT_EQ(s->backgroundPicture, *k == 'r' && k == c.steps ? kPictures[0] : kPictures[s->campaign]);
            auto* preview = dynamic_cast<VideoFrame*>(s->preview);
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->videoFile, kPreviews[s->campaign]);
        }
        EXPECT_EQ(s->campaign, c.last);
    }
}

// The card at the left names the campaign shown and says what it is; a
// step shows the next one's at once.
TEST_F(CampaignSelectTest, TheCardNamesAndDescribesTheCampaignShown) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    RunFrames(2);
    for (int8_t c = 0; c < campsel::kCampaigns; ++c) {
        SCOPED_TRACE(int(c));
        EXPECT_TRUE(Printed(static_cast<uint16_t>(campsel::kFirstName + c)));
        EXPECT_TRUE(Printed(static_cast<uint16_t>(campsel::kFirstDescription + c)));
        printed.Clear();
        Press(s, CampaignSelectSheet::NextCampaign);
        RunFrames(2);
    }
    for (uint16_t label : {campsel::kSelectLabel, campsel::kBackLabel, campsel::kReplayLabel}) {
        ClearTree();
        printed.Clear();
        Open();
        RunFrames(1);
        EXPECT_TRUE(Printed(label)) << label;
    }
}

TEST_F(CampaignSelectTest, OpensOnTheFirstCampaignWithItsPreviewAndElements) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->campaign, 0);
    EXPECT_EQ(s->backgroundPicture, 25870);
    auto* preview = dynamic_cast<VideoFrame*>(s->firstChild);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(s->preview, preview);
    EXPECT_EQ(preview->videoFile, 0xC803);
    ASSERT_NE(s->art, nullptr);
    EXPECT_EQ(s->art->Draw, CampaignSelectSheet::DrawArt);
    // The focus order (the list runs from the last added) and the select
    // button's first focus.
    const ElementHandler order[] = {CampaignSelectSheet::PreviousCampaign, CampaignSelectSheet::Select,
                                    CampaignSelectSheet::NextCampaign, CampaignSelectSheet::Back,
                                    CampaignSelectSheet::ReplayPreview};
    std::vector<UiElement*> focusable;
    for (UiElement* e = s->focusList; e != nullptr; e = e->secondLink) focusable.insert(focusable.begin(), e);
    ASSERT_EQ(focusable.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(focusable[i]->Press, order[i]) << i;
        EXPECT_EQ(focusable[i]->DrawHighlighted, HighlightRamp16) << i;
    }
    EXPECT_EQ(s->current->Press, CampaignSelectSheet::Select);
}

TEST_F(CampaignSelectTest, SelectOnAFreshSheetStartsTheFirstCampaignsCareer) {
    g_GameMode = 5;
    g_Career.live.SetI16(career::kCampaignCounter, 9);
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    Press(s, CampaignSelectSheet::Select);
    RunFrames(2);
    EXPECT_EQ(g_GameMode, 0);
    EXPECT_EQ(g_Career.live.CampaignCounter(), 0);
    EXPECT_EQ(g_Career.live.CampaignPicture(), 0x650E);
    EXPECT_EQ(g_Career.live.CurrentMission(), &CampaignMission(0, 0, g_Career.live.MissionVariant()));
    EXPECT_NE(dynamic_cast<CareerSetupSheet*>(TopSheet), nullptr);
}

TEST_F(CampaignSelectTest, SelectAfterStepsStartsTheCampaignShown) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    Press(s, CampaignSelectSheet::PreviousCampaign);
    RunFrames(1);
    Press(s, CampaignSelectSheet::Select);
    RunFrames(2);
    EXPECT_EQ(g_GameMode, 3);
    EXPECT_EQ(g_Career.live.CampaignPicture(), 0x6510);
    EXPECT_NE(dynamic_cast<CareerSetupSheet*>(TopSheet), nullptr);
}

// Each older preview is closed before the new one is queued; a replaced
// frame's late close leaves the new one in the field.
TEST_F(CampaignSelectTest, PressesDuringAPreviewLeaveOneLivePreview) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    Sheet* first = s->preview;
    Press(s, CampaignSelectSheet::NextCampaign);
    Sheet* second = s->preview;
    EXPECT_NE(second, first);
    EXPECT_EQ(PendingClose, first);
    RunFrames(1);
    EXPECT_EQ(s->preview, second);
    for (ElementHandler h : {CampaignSelectSheet::ReplayPreview, CampaignSelectSheet::PreviousCampaign,
                             CampaignSelectSheet::NextCampaign, CampaignSelectSheet::NextCampaign}) {
        Press(s, h);
        RunFrames(1);
        EXPECT_EQ(LivePreviews(s), 1);
        EXPECT_EQ(Ring(s->firstChild).size(), 1u);
        EXPECT_EQ(s->firstChild, s->preview);
    }
    EXPECT_EQ(s->campaign, 2);
}

TEST_F(CampaignSelectTest, AfterThePreviewEndsNextQueuesTheNewOneAsFirstChild) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    for (int n = 0; n < 400 && s->preview != nullptr; ++n) RunFrames(1);
    ASSERT_EQ(s->preview, nullptr) << "the preview never ended";
    EXPECT_EQ(s->firstChild, nullptr);
    Press(s, CampaignSelectSheet::NextCampaign);
    RunFrames(1);
    ASSERT_NE(s->preview, nullptr);
    EXPECT_EQ(s->firstChild, s->preview);
    EXPECT_EQ(static_cast<VideoFrame*>(s->preview)->videoFile, 0xC802);
}

TEST_F(CampaignSelectTest, ThePointerStaysBelowThePreviewWhileTheSheetLives) {
    EXPECT_EQ(screen->virtualY, 0);
    EXPECT_EQ(screen->virtualHeight, 19200);
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(screen->virtualY, 8800);
    EXPECT_EQ(screen->virtualHeight, 10400);
    Press(s, CampaignSelectSheet::Back);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr);
    EXPECT_EQ(screen->virtualY, 0);
    EXPECT_EQ(screen->virtualHeight, 19200);
}

// Stepping repaints the art area and the buttons at once; the rest of the
// screen shows the new picture on a full redraw.
TEST_F(CampaignSelectTest, AFullRedrawShowsTheCurrentCampaignsPicture) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    RunFrames(4);
    const uint32_t first = PixelAt(8, 8);
    ASSERT_NE(first, 0u);
    Press(s, CampaignSelectSheet::NextCampaign);
    RunFrames(4);
    EXPECT_EQ(PixelAt(8, 8), first);
    s->Redraw(4, nullptr);
    RunFrames(4);
    EXPECT_NE(PixelAt(8, 8), first);
    EXPECT_EQ(screen->pictureNumber, 0x6512);
}

TEST_F(CampaignSelectTest, TheLinkSheetLeadsToTheCampaignSelect) {
    Start(NewCampaignLinkSheet);
    RunFrames(1);
    Sheet* link = TopSheet;
    ASSERT_NE(dynamic_cast<CampaignLinkSheet*>(link), nullptr);
    EXPECT_EQ(link->backgroundPicture, 26000);
    ASSERT_NE(link->current, nullptr);
    EXPECT_EQ(link->current->x, 18120);
    EXPECT_EQ(link->current->y, 1240);
    Key(testfront::kEnter);
    RunFrames(2);
    EXPECT_NE(dynamic_cast<CampaignSelectSheet*>(TopSheet), nullptr);
}

// The other ways in: the shell's state 10 and the career set-up's back
// button (the title's button is the title's test).
TEST_F(CampaignSelectTest, TheShellAndTheCareerSetUpLeadHere) {
    EXPECT_EQ(g_ShellRows[static_cast<int>(ShellState::CampaignSelect)].root, NewCampaignSelectSheet);
    EXPECT_EQ(g_CampaignSelectSheet, NewCampaignSelectSheet);
}

TEST_F(CampaignSelectTest, TheFirstCampaignLooksAsItDid) {
    CampaignSelectSheet* s = Open();
    ASSERT_NE(s, nullptr);
    RunFrames(4);
    testgolden::CheckImage(platform::TheVideoCard().ScanOut(), "campaign-select", testgolden::kFolder,
                           "campaign.txt");
}

}  // namespace
