// The video wrapper on the demo data set: a written video played into the
// screen frame by frame (timing, palette, pixels, sound), the copies into
// every page of a paged screen, videos that do not fit, the digital driver
// around a video, and the fatal report for a video that is not there.
#include "graphics/winsmack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/fileman.h"
#include "general/frametim.h"
#include "graphics/wrapper.h"
#include "hardware/hardpub.h"
#include "hardware/miles.h"
#include "platform/kitstate.h"
#include "platform/smackkit.h"
#include "platform/soundout.h"
#include "platform/vidcard.h"
#include "support/files.h"
#include "support/video.h"

namespace winsmack_test {

namespace fs = std::filesystem;
using testfiles::WriteBytes;
using testvideo::Picture;
using Event = platform::RecordingSink::Event;

constexpr platform::Nanos kMs = 1000000;
constexpr uint16_t kOpeningVideo = 0xC801;
constexpr char kNoVideoReport[] = "ERROR! C:graphics\\winsmack.cpp: smk && \"Smk small has finished badly\\n\"\n";

class VideoWrapperTest : public testfiles::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        fs::copy(fs::path(BRV_BINARY_DIR) / "demo" / "game", Drive('C'), fs::copy_options::recursive);
        platform::SetSoundSink(&sink);
    }
    void TearDown() override {
        if (screen != nullptr) {
            if (video != nullptr) screen->CloseVideo(video);
            g_ErrorReporter.reporting = true;
            screen->RestoreMode();
            g_ErrorReporter.reporting = false;
            CodeSlot::Unlock(ScreenCodeSlot());
            delete screen;
        }
        DoneSoundModule();
        platform::SetSoundSink(nullptr);
        FileSystemTest::TearDown();
    }
    // The file system, the sound manager and a display mode, as start-up
    // leaves them; the opening video replaced by `bytes` when given.
    void Start(const VideoMode& mode, const platform::VideoConfig& config = {}, const std::string& bytes = "") {
        if (!bytes.empty()) WriteBytes(Drive('C') / "VIDEO" / "OPENING.SMK", bytes);
        ASSERT_TRUE(g_FileManager.Init());
        InitSoundModule();
        g_SoundManager.Init();
        platform::TheVideoCard().Configure(config);
        screen = g_ScreenRecord;
        g_ScreenRecord = nullptr;  // the test owns the record: a fatal report must not close it
        ASSERT_TRUE(screen->Initialise(mode));
        g_FrameTimer.frameBase = g_FrameTimer.TickCount();
    }
    // One frame of a video sheet: the next frame, then the presentation.
    int32_t Frame(Window& w) {
        const int32_t r = w.NextVideoFrame(video);
        screen->Present();
        g_FrameTimer.frameBase = g_FrameTimer.TickCount();
        return r;
    }
    // Pixels of an image that differ from the page at the centred place.
    int Mismatches(const Window& w, const uint8_t* page, const smkfile::Image& image, int width, int height) {
        const uint8_t* origin = page + (w.Top + (w.Height - height) / 2) * w.Pitch + w.Left;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += origin[y * w.Pitch + x] != image.pixels[static_cast<size_t>(y * width + x)];
        return wrong;
    }
    std::vector<Event> Of(Event::Kind kind) const {
        std::vector<Event> out;
        for (const Event& e : sink.events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    static int32_t Preference(uint32_t number) {
        const int32_t value = AIL_set_preference(number, 0);
        AIL_set_preference(number, value);
        return value;
    }

    platform::RecordingSink sink;
    ScreenRecord* screen = nullptr;
    SmkVideo* video = nullptr;
};

TEST_F(VideoWrapperTest, AVideoPlaysFrameByFrame) {
    smkfile::Video v = testvideo::MakeVideo(320, 200, 5, Picture::Stripes, 100);
    v.tracks.push_back(testvideo::MakeTrack(0, 22050, 1, 16, 22050 / 2));
    Start({640, 480, -8}, {}, testvideo::Bytes(v));  // one page
    ASSERT_EQ(screen->PageCount, 1);
    g_SoundManager.SetVolumes(-1, -1, -1, 64, 1);  // the video sound volume of the settings
    video = screen->OpenVideo(kOpeningVideo);
    ASSERT_NE(video, nullptr) << SMK_last_error();
    EXPECT_EQ(screen->videoHandle, video);
    EXPECT_EQ(g_VideoPlayback.sideBuffer, nullptr);
    std::vector<int32_t> results;
    platform::Nanos first = 0;
    for (int call = 0; call < 100; ++call) {
        const uint32_t shown = video->FrameNum;
        const platform::Nanos now = platform::TheMachine().Now();
        const int32_t r = screen->NextVideoFrame(video);
        results.push_back(r);
        if (video->FrameNum != shown) {
            SCOPED_TRACE(shown);
            if (shown == 0) first = now;
            // Due n x 100 ms after the first, shown within the frame after.
            EXPECT_GE(now - first, static_cast<platform::Nanos>(shown) * 100 * kMs);
            EXPECT_LT(now - first, static_cast<platform::Nanos>(shown) * 100 * kMs + 40 * kMs);
            EXPECT_EQ(Mismatches(*screen, screen->DrawBase, v.frames[shown], 320, 200), 0);
            ASSERT_NE(screen->Palette, nullptr);
            for (int i = 0; i < 768; ++i) ASSERT_EQ(screen->Palette[i], v.frames[shown].palette[i] << 2) << i;
            EXPECT_EQ(screen->PaletteChanged, 1);
        }
        screen->Present();
        g_FrameTimer.frameBase = g_FrameTimer.TickCount();
        if (r == 0) break;
    }
    // Every frame once; zero after the last.
    ASSERT_EQ(results.back(), 0);
    std::vector<int32_t> distinct;
    for (int32_t r : results)
        if (distinct.empty() || distinct.back() != r) distinct.push_back(r);
    EXPECT_EQ(distinct, (std::vector<int32_t>{1, 2, 3, 4, 0}));
    // The sound started with the first frame on the video's own driver.
    std::vector<Event> starts = Of(Event::Start);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].c, 22050);
    EXPECT_TRUE(Of(Event::End).empty());
    EXPECT_GT(sink.peak, 0);
    screen->CloseVideo(video);
    video = nullptr;
    EXPECT_EQ(Of(Event::End).size(), 1u);
}

TEST_F(VideoWrapperTest, AFrameShownLateSwitchesTheSoundOff) {
    smkfile::Video v = testvideo::MakeVideo(64, 40, 5, Picture::Noise, 100);
    v.tracks.push_back(testvideo::MakeTrack(0, 22050, 1, 16, 22050 / 2));
    Start({640, 480, -8}, {}, testvideo::Bytes(v));
    video = screen->OpenVideo(kOpeningVideo);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(Frame(*screen), 1);
    EXPECT_EQ(Of(Event::Start).size(), 1u);
    platform::TheMachine().Advance(250 * kMs);  // the machine is too slow for this video
    EXPECT_EQ(screen->NextVideoFrame(video), 2);
    EXPECT_EQ(Of(Event::End).size(), 1u);
}

// With pages to flip, each decoded frame goes into the drawing page on as
// many presentations as there are pages.
TEST_F(VideoWrapperTest, EveryPageReceivesTheFrame) {
    platform::VideoConfig narrowScanLines;
    narrowScanLines.maxScanLineBytes = 1024;
    struct Case {
        const char* what;
        platform::VideoConfig config;
        int pages;
    };
    for (const Case& c : {Case{"three pages", {}, 3}, Case{"two pages", narrowScanLines, 2}}) {
        SCOPED_TRACE(c.what);
        smkfile::Video v = testvideo::MakeVideo(320, 200, 3, Picture::Noise, 100);
        Start({640, 480, 8}, c.config, testvideo::Bytes(v));
        ASSERT_EQ(screen->PageCount, c.pages);
        video = screen->OpenVideo(kOpeningVideo);
        ASSERT_NE(video, nullptr);
        ASSERT_NE(g_VideoPlayback.sideBuffer, nullptr);
        std::vector<uint8_t*> pages;
        for (int p = 0; p < c.pages; ++p) {
            pages.push_back(screen->DrawBase);
            EXPECT_EQ(Frame(*screen), 1);
            EXPECT_EQ(Mismatches(*screen, pages.back(), v.frames[0], 320, 200), 0) << p;
            EXPECT_EQ(g_VideoPlayback.pageCopies, c.pages - 1 - p);
        }
        for (int p = 0; p < c.pages; ++p) {
            for (int q = 0; q < p; ++q) EXPECT_NE(pages[p], pages[q]);
            EXPECT_EQ(Mismatches(*screen, pages[p], v.frames[0], 320, 200), 0) << p;
        }
        screen->CloseVideo(video);
        video = nullptr;
        EXPECT_EQ(g_VideoPlayback.sideBuffer, nullptr);
        EXPECT_EQ(g_VideoPlayback.pageCopies, 0);
        // A clean machine for the next case.
        TearDown();
        screen = nullptr;
        SetUp();
    }
}

// A window whose width is no multiple of 4 gets every column of the side
// buffer, the last ones too.
TEST_F(VideoWrapperTest, AllColumnsOfTheWindowAreCopied) {
    smkfile::Video v = testvideo::MakeVideo(320, 200, 2, Picture::Noise, 100);
    Start({640, 480, 8}, {}, testvideo::Bytes(v));
    ASSERT_EQ(screen->PageCount, 3);
    Window strip;
    strip.InitRect(*screen, {0, 322 * 40, 0, 200 * 40}, 1);
    ASSERT_EQ(strip.Width, 322);
    video = strip.OpenVideo(kOpeningVideo);
    ASSERT_NE(video, nullptr);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 330; ++x) screen->DrawBase[y * screen->Pitch + x] = 0x77;
    uint8_t* page = screen->DrawBase;
    EXPECT_EQ(strip.NextVideoFrame(video), 1);
    EXPECT_EQ(Mismatches(strip, page, v.frames[0], 320, 200), 0);
    for (int y = 0; y < 200; ++y) {
        EXPECT_EQ(page[y * screen->Pitch + 320], 0) << y;  // the side buffer beside the video
        EXPECT_EQ(page[y * screen->Pitch + 321], 0) << y;
        EXPECT_EQ(page[y * screen->Pitch + 322], 0x77) << y;  // beyond the window
    }
    strip.CloseVideo(video);
    video = nullptr;
}

TEST_F(VideoWrapperTest, AVideoLargerThanTheWindowIsNotShown) {
    smkfile::Video v = testvideo::MakeVideo(320, 200, 2, Picture::Noise, 100);
    Start({640, 480, -8}, {}, testvideo::Bytes(v));
    struct Case {
        const char* what;
        VirtualRect rect;
    };
    for (const Case& c : {Case{"narrower", {0, 316 * 40, 0, 400 * 40}}, Case{"lower", {0, 400 * 40, 0, 196 * 40}}}) {
        SCOPED_TRACE(c.what);
        Window small;
        small.InitRect(*screen, c.rect, 1);
        video = small.OpenVideo(kOpeningVideo);
        ASSERT_NE(video, nullptr);
        screen->PaletteChanged = 0;
        std::vector<uint8_t> before(screen->DrawBase, screen->DrawBase + 480 * screen->Pitch);
        EXPECT_EQ(small.NextVideoFrame(video), 0);
        EXPECT_EQ(video->FrameNum, 0u);
        EXPECT_EQ(screen->PaletteChanged, 0);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), screen->DrawBase));
        small.CloseVideo(video);
        video = nullptr;
    }
}

TEST_F(VideoWrapperTest, TheDigitalDriverIsReinstalledAroundAVideo) {
    Start({640, 480, -8}, {}, testvideo::Bytes(testvideo::MakeVideo(64, 40, 2, Picture::Noise, 100)));
    ASSERT_EQ(g_Sound.channelCount, 16);
    g_SoundManager.SetVolumes(-1, -1, -1, 90, 1);
    video = screen->OpenVideo(kOpeningVideo);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(g_Sound.channelCount, 0);
    EXPECT_EQ(Preference(kAilDigitalRate), 22050);
    EXPECT_EQ(Preference(kAilDigital16Bit), 0);
    EXPECT_EQ(platform::DigitalMasterVolume(), 90);
    screen->CloseVideo(video);
    video = nullptr;
    EXPECT_EQ(screen->videoHandle, nullptr);
    EXPECT_NE(g_Sound.digital, nullptr);
    EXPECT_EQ(g_Sound.channelCount, 16);
    EXPECT_EQ(Preference(kAilDigitalRate), 11025);
    EXPECT_EQ(Preference(kAilDigital16Bit), 1);
    EXPECT_EQ(Preference(kAilDigitalChannels), 16);
    // Closing without a handle only lets the side buffer go.
    screen->CloseVideo(nullptr);
    EXPECT_EQ(g_Sound.channelCount, 16);
}

TEST_F(VideoWrapperTest, NoVideoIsFatal) {
    smkfile::Video v = testvideo::MakeVideo(64, 40, 3, Picture::Noise, 100);
    const std::string good = testvideo::Bytes(v);
    Start({640, 480, -8}, {}, good.substr(0, good.size() - 16));  // a truncated file
    EXPECT_EQ(ExpectFatal([&] { screen->ShowVideoFrame(nullptr); }).output, kNoVideoReport);
    video = screen->OpenVideo(kOpeningVideo);
    EXPECT_EQ(video, nullptr);
    // Once a file was opened, the report names it.
    EXPECT_EQ(ExpectFatal([&] { screen->NextVideoFrame(video); }).output,
              std::string(kNoVideoReport) +
                  "Data file VIDEO\\OPENING.SMK (C801) is damaged: it cannot be opened as a video\n");
}

// The demo's opening video plays through and fits the text page's strip.
TEST_F(VideoWrapperTest, TheDemoOpeningVideoPlays) {
    Start({640, 480, 8});
    Window strip;
    strip.InitRect(*screen, {0, 25600, 0, 11200}, 1);
    video = strip.OpenVideo(kOpeningVideo);
    ASSERT_NE(video, nullptr) << SMK_last_error();
    EXPECT_LE(video->Width, 640u);
    EXPECT_LE(video->Height, 280u);
    uint32_t frames = 0;
    for (int call = 0; call < 1000; ++call) {
        const uint32_t before = video->FrameNum;
        const int32_t r = Frame(strip);
        if (video->FrameNum != before) ++frames;
        if (r == 0) break;
    }
    EXPECT_EQ(frames, video->Frames);
    EXPECT_FALSE(Of(Event::Start).empty());
}

}  // namespace
