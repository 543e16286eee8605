// Video sheets and the screen flow on the demo data: the opening video
// skipped and played to its end, the pointer around it, the random draws,
// video frames that end, lose their parent or do not fit, and the end
// videos chosen by game mode and career flags.
#include "screens/shell/video.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "general/maths.h"
#include "screens/shell/title.h"
#include "support/front.h"
#include "support/golden.h"

namespace {

using testfront::FrontTest;
using testsheets::LogSheet;

constexpr int kMostFrames = 400;
constexpr uint8_t kEsc = 0x01;

Sheet* NextSheet() { return new LogSheet("next"); }
Sheet* OpeningThenNext() { return PlayVideoThen(video::kOpeningVideo, NextSheet); }
uint16_t chosenVideo = 0;

class VideoSheetTest : public FrontTest {};

// Enter, Space and Esc each skip the opening video, by the demo's own keys.
TEST_F(VideoSheetTest, EnterSpaceOrEscOnTheFirstFrameOfTheOpeningVideoLeadsToTheTitle) {
    UseDemoKeys();
    for (uint8_t key : {testfront::kEnter, testfront::kSpace, kEsc}) {
        SCOPED_TRACE(key);
        ClearTree();
        Start(FirstScreen);
        auto* sheet = dynamic_cast<VideoSheet*>(TopSheet);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->videoFile, 0xC801);
        EXPECT_EQ(sheet->next, NewFirstTitleSheet);
        EXPECT_NE(sheet->video, nullptr);  // its first frame is shown
        EXPECT_EQ(screen->mouseCharacter, video::kPointerHidden);
        Key(key);
        RunFrames(2);
        EXPECT_NE(dynamic_cast<TitleSheet*>(TopSheet), nullptr);
        EXPECT_EQ(screen->mouseCharacter, video::kPointerShown);
        EXPECT_EQ(screen->videoHandle, nullptr);
    }
}

TEST_F(VideoSheetTest, AnUnpressedVideoRunsToItsEndWithOneRandomDrawAFrame) {
    Start(OpeningThenNext);
    ASSERT_NE(dynamic_cast<VideoSheet*>(TopSheet), nullptr);
    const uint16_t before = g_Maths.drawCount;
    RunFrames(5);
    EXPECT_EQ(static_cast<uint16_t>(g_Maths.drawCount - before), 5);
    EXPECT_EQ(screen->mouseCharacter, video::kPointerHidden);
    const int frames = RunWhile<VideoSheet>(kMostFrames);
    ASSERT_GT(frames, 0) << "the video never ended";
    // 20 video frames take many sheet frames: it does not end at once.
    EXPECT_GT(frames + 5, 30);
    ASSERT_NE(dynamic_cast<LogSheet*>(TopSheet), nullptr);
    EXPECT_EQ(screen->mouseCharacter, video::kPointerShown);
}

TEST_F(VideoSheetTest, AFrameOfTheOpeningVideoLooksAsItDid) {
    Start(OpeningThenNext);
    RunFrames(10);
    testgolden::Check("opening");
}

class VideoFrameTest : public FrontTest {
protected:
    void SetUp() override {
        FrontTest::SetUp();
        root = new LogSheet("root");
        AttachSheet(nullptr, root, screen);
        windows = WindowCount();
    }
    LogSheet* root = nullptr;
    int windows = 0;
};

TEST_F(VideoFrameTest, AFrameClosesAtItsEndAndFreesItsWindow) {
    ASSERT_TRUE(root->ChildSheet(NewVideoFrame(root->window, {0, 0}, {25600, 19200}, video::kOpeningVideo)));
    RunFrames(3);
    ASSERT_NE(dynamic_cast<VideoFrame*>(root->firstChild), nullptr);
    EXPECT_EQ(WindowCount(), windows + 1);
    int n = 0;
    while (root->firstChild != nullptr && n < kMostFrames) {
        RunFrames(1);
        ++n;
    }
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_GT(n, 30);
    EXPECT_EQ(WindowCount(), windows);
    EXPECT_EQ(screen->videoHandle, nullptr);
}

TEST_F(VideoFrameTest, AFrameClosesWithItsParent) {
    LogSheet* parent = new LogSheet("parent");
    root->ChildSheet(parent);
    RunFrames(1);
    parent->ChildSheet(NewVideoFrame(parent->window, {0, 4000}, {25600, 11200}, video::kOpeningVideo));
    RunFrames(2);
    ASSERT_NE(dynamic_cast<VideoFrame*>(parent->firstChild), nullptr);
    parent->Close(0);
    RunFrames(2);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(WindowCount(), windows);
    EXPECT_EQ(screen->videoHandle, nullptr);
}

TEST_F(VideoFrameTest, AVideoLargerThanItsWindowEndsAtOnce) {
    // 640 x 280 pixels of video in a window of 200 x 100.
    root->ChildSheet(NewVideoFrame(root->window, {0, 0}, {8000, 4000}, video::kOpeningVideo));
    RunFrames(2);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(WindowCount(), windows);
}

// Every video that plays on the whole screen after a campaign's report or
// at its end stands in the middle of the screen, across and down, as the
// opening video does: what it draws lies as far from the left edge as from
// the right, and from the top as from the bottom.
TEST_F(VideoSheetTest, TheEndAndNewsVideosStandInTheMiddleOfTheScreen) {
    const uint16_t videos[] = {
        video::kOpeningVideo, 0xC80D, 0xC810, 0xC811, 0xC812, 0xC814, 0xC817, 0xC819, 0xC81B, 0xC81C, 0xC822,
        0xC823, 0xC827, video::kAprilHighVideo, video::kBestFirstTypeVideo, video::kBestOtherTypeVideo,
        video::kSecondRankVideo, video::kThirdRankVideo,
    };
    for (uint16_t file : videos) {
        SCOPED_TRACE(testing::Message() << std::hex << file);
        ClearTree();
        chosenVideo = file;
        Start([] { return PlayVideoThen(chosenVideo, NextSheet); });
        RunFrames(2);
        ASSERT_NE(dynamic_cast<VideoSheet*>(TopSheet), nullptr) << "the video ended at once";
        const platform::Image& image = card.ScanOut();
        const uint32_t cleared = image.Rgb(0, 0);
        int left = image.width, top = image.height, right = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.Rgb(x, y) != cleared) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "the video drew nothing";
        EXPECT_NEAR(left, image.width - 1 - right, 1) << "across: " << left << " to " << right;
        EXPECT_NEAR(top, image.height - 1 - bottom, 1) << "down: " << top << " to " << bottom;
    }
}

// The end videos: by game mode and the result flags, and by mode alone.
TEST_F(VideoSheetTest, EndVideosFollowTheGameModeAndTheCareerFlags) {
    struct Case {
        int mode;
        std::vector<ResultFlag> flags;
        uint16_t byResult;  // 0: the title at once
    };
    const Case cases[] = {
        {0, {}, 0xC817},
        {0, {ResultFlag::LinkedItemDamaged}, 0xC812},
        {0, {ResultFlag::PlayerKilled}, 0xC812},
        {0, {ResultFlag::TotalsContestB}, 0xC812},
        {1, {}, 0xC822},
        {1, {ResultFlag::PlayerKilled}, 0xC827},
        {2, {ResultFlag::EventTargetsMet}, 0xC80D},
        {2, {ResultFlag::TotalsContestB}, 0xC810},
        {3, {}, 0xC819},
        {3, {ResultFlag::EventTargetsMet}, 0xC81B},
        {3, {ResultFlag::EventTargetsMet, ResultFlag::LinkedItemDamaged}, 0xC819},
        {3, {ResultFlag::EventTargetsMet, ResultFlag::PlayerKilled}, 0xC819},
        {3, {ResultFlag::EventTargetsMet, ResultFlag::TotalsContestB}, 0xC819},
        {3, {ResultFlag::EventTargetsMet, ResultFlag::TotalsContestA}, 0xC81B},
        {4, {}, 0},
        {5, {ResultFlag::EventTargetsMet}, 0},
        {6, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.flags.size() << " flags");
        g_GameMode = static_cast<uint8_t>(c.mode);
        ClearResultFlags(g_Career.live);
        for (ResultFlag f : c.flags) SetResultFlag(g_Career.live, f);
        Sheet* sheet = EndVideoByResult();
        auto* v = dynamic_cast<VideoSheet*>(sheet);
        if (c.byResult == 0) {
            EXPECT_NE(dynamic_cast<TitleSheet*>(sheet), nullptr);
        } else if (v != nullptr) {
            EXPECT_EQ(v->videoFile, c.byResult);
            EXPECT_EQ(v->next, NewTitleSheet);
        } else {
            ADD_FAILURE() << "no video sheet";
        }
        delete sheet;
    }
    const uint16_t byMode[] = {0xC814, 0xC823, 0xC811, 0xC81C, 0xC814, 0xC814, 0xC814};
    for (int mode = 0; mode < 7; ++mode) {
        g_GameMode = static_cast<uint8_t>(mode);
        auto* v = dynamic_cast<VideoSheet*>(EndVideoByMode());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->videoFile, byMode[mode]) << mode;
        EXPECT_EQ(v->next, NewTitleSheet);
        delete v;
    }
}

}  // namespace
