// The sound options frame with the sound kit stand-in and the recording
// sink: the opening volumes, the test sounds of slider moves, OK and
// cancel, and the same without sound drivers.
#include "screens/options/soundopt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "platform/kitstate.h"
#include "platform/soundout.h"
#include "screens/options/opthub.h"
#include "support/front.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;

class SoundOptionsTest : public testfront::FrontTest {
protected:
    void SetUp() override {
        // The sink is installed before the base SetUp so the kit's output during setup is recorded
        // too; TearDown removes it only after the base teardown.
        platform::SetSoundSink(&sink);
        FrontTest::SetUp();
        screen->LoadMouseCharacters(0x660D);  // the thumbs' glyphs
        root = new testsheets::LogSheet("root");
        AttachSheet(nullptr, root, screen);
        // These live values are the opening volumes the tests expect: digital 64, engine 64, video
        // 5, music 40.
        g_Settings.digitalVolume = 64;
        g_Settings.engineVolume = 64;
        g_Settings.effectsLevel = 5;
        g_Settings.musicVolume = 40;
    }
    void TearDown() override {
        FrontTest::TearDown();
        platform::SetSoundSink(nullptr);
    }
    SoundOptionsFrame* Open() {
        // The kit is set from the live record before each opening, so every frame starts from a
        // known sound state. The snapshot taken next is what LiveAsBefore compares against.
        g_SoundManager.SetVolumes(g_Settings.digitalVolume, g_Settings.musicVolume, g_Settings.engineVolume,
                                  g_Settings.effectsLevel, 1);
        liveBefore = g_Settings;
        auto* f = static_cast<SoundOptionsFrame*>(NewSoundOptionsFrame({280, 2200}, root->window));
        root->ChildSheet(f);
        RunFrames(3);
        return f;
    }
    // Presses a part of a slider's bar: 0 back arrow, 1 back page, 2 thumb
    // (dragged to `x`), 3 forward page, 4 forward arrow.
    void Move(SoundOptionsFrame* f, SoundSlider slider, int part, int16_t x = 0) {
        ScrollPart* p = f->sliders[slider].parts[part];
        // For the thumb, the drag target is placed in the keyboard sink's eventX before the press.
        if (part == 2) g_KeyboardHandler->Sink().eventX = x;
        p->Press(f, p);
        // Clearing the capture keeps the slider from going on dragging in later frames.
        f->captured = nullptr;
        RunFrames(1);
    }
    // Sample numbers start at kFirstSample, so this subtracts that offset to index
    // g_Sound.samples.
    static SampleSlot& Slot(int sample) { return g_Sound.samples[sample - kFirstSample]; }
    // The kit volume x 256 of the sample playing, -1 when it does not play.
    static int32_t Playing(int sample) {
        // Finds a channel holding the sample whose handle reports kAilPlaying. A loaded but silent
        // sample therefore gives -1.
        for (int c = 0; c < g_Sound.channelCount; ++c) {
            const SampleChannel& ch = g_Sound.channels[c];
            if (ch.slot == sample - kFirstSample &&
                platform::SampleState(ch.handle).status == kAilPlaying)
                return ch.baseVolume;
        }
        return -1;
    }
    static bool TuneLoaded(int tune) { return g_Sound.tunes[tune - kFirstTune].file != nullptr; }
    int Starts() const {
        int n = 0;
        // Counts only Start events, so volume changes recorded by the sink do not count.
        for (const auto& e : sink.events) n += e.kind == platform::RecordingSink::Event::Start;
        return n;
    }
    // Compares every byte of the record with the snapshot, so any write to it during the frame
    // fails the check.
    bool LiveAsBefore() const { return std::memcmp(&g_Settings, &liveBefore, sizeof liveBefore) == 0; }

    platform::RecordingSink sink;
    testsheets::LogSheet* root = nullptr;
    SettingsRecord liveBefore{};
};

TEST_F(SoundOptionsTest, OpeningPutsBothMastersAtFullLoadsNoTuneAndPlaysNothing) {
    // A tune loaded before opening must be unloaded by the frame, as loadedTunes of 0 shows.
    g_SoundManager.PlayTune(soundopt::kTestTune, 127, 0);
    ASSERT_TRUE(TuneLoaded(soundopt::kTestTune));
    sink.events.clear();
    SoundOptionsFrame* f = Open();
    EXPECT_EQ(platform::DigitalMasterVolume(), 127);
    EXPECT_EQ(platform::MusicMasterVolume(), 127);
    EXPECT_EQ(g_Sound.loadedTunes, 0);
    EXPECT_EQ(Starts(), 0);
    EXPECT_TRUE(LiveAsBefore());
    // The order follows SoundSlider: digital, engine, video (effectsLevel), music.
    const int32_t opening[] = {64, 64, 5, 40};
    for (int i = 0; i < kSoundSliders; ++i) {
        EXPECT_EQ(f->volumes[i].current, opening[i]);
        EXPECT_EQ(f->volumes[i].opening, opening[i]);
        EXPECT_EQ(f->sliders[i].selected, opening[i]);
    }
    EXPECT_TRUE(Printed(soundopt::kTitleText));
    // Each slider's name at its left, and the buttons' words.
    for (uint16_t name : {0x1A38, 0x1A39, 0x1A3A, 0x1A3B}) EXPECT_TRUE(Printed(name)) << name;
    EXPECT_TRUE(Printed(uitools::kOkLabel));
    EXPECT_TRUE(Printed(uitools::kCancelLabel));
}

TEST_F(SoundOptionsTest, SliderMovesPlayTheirTestSounds) {
    struct Case {
        const char* name;
        SoundSlider slider;
        int16_t start;       // the slider's live value on opening
        int part;
        int16_t dragX;
        int32_t value;       // the slider's value afterwards
        int sample;          // the test sample tried, 0 none
        int32_t level;       // its volume, 0 when nothing is heard
        int32_t music;       // the music master afterwards
    };
    // A page is 12 here, so the engine goes from 64 to 76 and is heard at (64 * 76) >> 7 = 38,
    // scaled by the digital value. With the digital at 0, no engine sample is loaded at all.
    const Case cases[] = {
        {"digital up a step", kDigitalSlider, 64, 4, 0, 65, soundopt::kDigitalSample, 65, 127},
        {"digital paged to 0", kDigitalSlider, 5, 1, 0, 0, soundopt::kDigitalSample, 0, 127},
        {"digital dragged", kDigitalSlider, 64, 2, 11450, 96, soundopt::kDigitalSample, 96, 127},
        {"engine paged up", kEngineSlider, 64, 3, 0, 76, soundopt::kEngineSample, (64 * 76) >> 7, 127},
        {"engine with the digital at 0", kEngineSlider, 64, 3, 0, 76, 0, 0, 127},
        {"video down to 0", kVideoSlider, 1, 0, 0, 0, 0, 0, 127},
        {"video paged up", kVideoSlider, 0, 3, 0, 12, soundopt::kVideoSample, 12, 127},
        {"music dragged", kMusicSlider, 40, 2, 11450, 96, 0, 0, 96},
        {"music down a step", kMusicSlider, 40, 0, 0, 39, 0, 0, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t* live[] = {&g_Settings.digitalVolume, &g_Settings.engineVolume, &g_Settings.effectsLevel,
                           &g_Settings.musicVolume};
        // Only the "digital at 0" case lowers the digital value, because the engine test sound
        // depends on it.
        g_Settings.digitalVolume = std::string(c.name) == "engine with the digital at 0" ? 0 : 64;
        *live[c.slider] = c.start;
        // Unloading first means the file check below sees only the samples this one move loaded.
        g_SoundManager.UnloadSamples();
        SoundOptionsFrame* f = Open();
        Move(f, c.slider, c.part, c.dragX);
        EXPECT_EQ(f->volumes[c.slider].current, c.value);
        for (int s : {soundopt::kDigitalSample, soundopt::kEngineSample, soundopt::kVideoSample}) {
            SCOPED_TRACE(s);
            // A sample the test tried is loaded, even when too quiet to start.
            EXPECT_EQ(Slot(s).file != nullptr, s == c.sample);
            // The played volume is the sample's own volume times the level over 128; for example,
            // 100 * 65 / 128 gives 50.
            const int32_t heard = s == c.sample && c.level > 0 ? Slot(s).ownVolume * c.level / 128 : -1;
            EXPECT_EQ(Playing(s), heard);
        }
        // Only music slider moves load the test tune; the music master follows the slider while
        // the digital master stays at 127.
        EXPECT_EQ(TuneLoaded(soundopt::kTestTune), c.slider == kMusicSlider);
        EXPECT_EQ(platform::MusicMasterVolume(), c.music);
        EXPECT_EQ(platform::DigitalMasterVolume(), 127);
        EXPECT_TRUE(LiveAsBefore());
        // Cancelling closes the frame so the next case opens a fresh one from its own start
        // values.
        SoundOptionsFrame::Cancel(f, nullptr);
        RunFrames(1);
    }
}

TEST_F(SoundOptionsTest, OkWritesTheFourValuesAndTheMastersFollow) {
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved);
        SoundOptionsFrame* f = Open();
        if (moved) {
            Move(f, kDigitalSlider, 1);
            Move(f, kVideoSlider, 4);
            Move(f, kMusicSlider, 2, 11450);
        }
        // Moved case: the digital is paged back from 64 to 52, video steps from 5 to 6, and music
        // is dragged to 96.
        const int16_t want[] = {static_cast<int16_t>(moved ? 52 : 64), 64, static_cast<int16_t>(moved ? 6 : 5),
                                static_cast<int16_t>(moved ? 96 : 40)};
        // OK writes the four values, sets both masters and the video volume from them, and leaves
        // no sample or tune loaded or playing.
        SoundOptionsFrame::Ok(f, nullptr);
        RunFrames(1);
        EXPECT_EQ(root->firstChild, nullptr);
        EXPECT_EQ(g_Settings.digitalVolume, want[0]);
        EXPECT_EQ(g_Settings.engineVolume, want[1]);
        EXPECT_EQ(g_Settings.effectsLevel, want[2]);
        EXPECT_EQ(g_Settings.musicVolume, want[3]);
        EXPECT_EQ(platform::DigitalMasterVolume(), want[0]);
        EXPECT_EQ(platform::MusicMasterVolume(), want[3]);
        EXPECT_EQ(g_SoundManager.videoVolume, want[2]);
        EXPECT_EQ(g_Sound.loadedSamples, 0);
        EXPECT_EQ(g_Sound.loadedTunes, 0);
        for (int s : {soundopt::kDigitalSample, soundopt::kEngineSample, soundopt::kVideoSample})
            EXPECT_EQ(Playing(s), -1);
    }
}

TEST_F(SoundOptionsTest, CancelAfterMovesLeavesTheRecordAndBringsTheOpeningVolumesBack) {
    SoundOptionsFrame* f = Open();
    Move(f, kDigitalSlider, 3);
    Move(f, kEngineSlider, 0);
    Move(f, kMusicSlider, 1);
    // The music master already follows the slider while the frame is open: 40 paged back by 12 is
    // 28.
    EXPECT_EQ(platform::MusicMasterVolume(), 28);
    Key(testfront::kEnter);  // cancel holds the focus
    RunFrames(2);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_TRUE(LiveAsBefore());
    // Cancel puts the opening volumes back on the masters and the video volume.
    EXPECT_EQ(platform::DigitalMasterVolume(), 64);
    EXPECT_EQ(platform::MusicMasterVolume(), 40);
    EXPECT_EQ(g_SoundManager.videoVolume, 5);
    EXPECT_EQ(g_Sound.loadedSamples, 0);
}

TEST_F(SoundOptionsTest, ASliderAtZeroSaysSo) {
    g_Settings.effectsLevel = 0;
    printed.Clear();
    SoundOptionsFrame* f = Open();
    const std::vector<std::string> strings = printed.Strings();
    // A slider at 0 shows "Off" at least once instead of a number.
    EXPECT_GE(std::count(strings.begin(), strings.end(), std::string("Off")), 1);
    const ScrollList& video = f->sliders[kVideoSlider];
    EXPECT_EQ(video.parts[2]->x, 5280 + 560);   // the thumb at the start
    // Dragging far right clamps the value at 127 and puts the thumb's right edge against the
    // forward arrow.
    Move(f, kVideoSlider, 2, 13300);
    EXPECT_EQ(f->volumes[kVideoSlider].current, 127);
    EXPECT_EQ(video.parts[2]->x + video.parts[2]->w, video.parts[4]->x);  // at the far end
}

TEST_F(SoundOptionsTest, OverTheHub) {
    uint8_t state = 24;
    auto* hub = static_cast<OptionsHubFrame*>(NewOptionsHubFrame({0, 0}, root->window, &state));
    root->ChildSheet(hub);
    RunFrames(2);
    for (UiElement* e = hub->focusList; e != nullptr; e = e->secondLink)
        if (e->x == 21440) hub->FocusElement(e);
    Key(testfront::kEnter);
    RunFrames(3);
    ASSERT_NE(dynamic_cast<SoundOptionsFrame*>(hub->firstChild), nullptr);
    testgolden::Check("soundopts_hub");
}

// Without DIG.INI and MDI.INI the kit has no drivers: the frame works the
// same and OK keeps the chosen values.
class SilentSoundOptionsTest : public SoundOptionsTest {
protected:
    void SetUp() override {
        // The process id keeps concurrent test runs from sharing one copy, and remove_all clears
        // anything left by an earlier run.
        copy = fs::temp_directory_path() / ("brvsilent-" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::copy(driveC, copy, fs::copy_options::recursive);
        fs::remove(copy / "SYSTEM" / "SOUNDCFG" / "DIG.INI");
        fs::remove(copy / "SYSTEM" / "SOUNDCFG" / "MDI.INI");
        copyName = copy.string();
        // driveC must point at the copy before the base SetUp starts the kit. copyName is a member
        // so this c_str pointer stays valid.
        driveC = copyName.c_str();
        SoundOptionsTest::SetUp();
    }
    void TearDown() override {
        SoundOptionsTest::TearDown();
        // The copy is removed only after the base teardown has shut the kit down.
        fs::remove_all(copy);
    }
    fs::path copy;
    std::string copyName;
};

TEST_F(SilentSoundOptionsTest, OkKeepsTheChosenValuesAndCancelTheRecord) {
    ASSERT_EQ(g_Sound.digital, nullptr);
    ASSERT_EQ(g_Sound.music, nullptr);
    SoundOptionsFrame* f = Open();
    Move(f, kDigitalSlider, 4);
    Move(f, kMusicSlider, 0);
    SoundOptionsFrame::Cancel(f, nullptr);
    RunFrames(1);
    EXPECT_TRUE(LiveAsBefore());
    f = Open();
    Move(f, kDigitalSlider, 4);
    Move(f, kMusicSlider, 0);
    SoundOptionsFrame::Ok(f, nullptr);
    RunFrames(1);
    EXPECT_EQ(g_Settings.digitalVolume, 65);
    EXPECT_EQ(g_Settings.musicVolume, 39);
    // Without drivers the masters read -1, yet OK still stored 65 and 39 in the record.
    EXPECT_EQ(platform::DigitalMasterVolume(), -1);
    EXPECT_EQ(platform::MusicMasterVolume(), -1);
    EXPECT_EQ(Starts(), 0);
}

}  // namespace
