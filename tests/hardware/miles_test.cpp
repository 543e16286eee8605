// The sound manager on the demo data set: drivers from DIG.INI and MDI.INI,
// the 100 Hz clock, tunes switched at trigger points, samples on channels,
// positional sound and the flight sounds.
#include "hardware/miles.h"

#include <gtest/gtest.h>

#include "general/frametim.h"
#include "platform/kitstate.h"
#include "platform/soundout.h"
#include "support/files.h"

namespace miles_test {

using namespace testfiles;

constexpr platform::Nanos kMs = 1000000;
constexpr int kLayer1 = 0x7301, kLayer2 = 0x7302, kLayer3 = 0x7303;
constexpr int kStinger1 = 0x7305;
constexpr int kOneOff1 = 0x730A, kOneOff2 = 0x730B;

struct FakeItem {
    int32_t x, y, z;
};

void FakePosition(const Item* item, int32_t* x, int32_t* y, int32_t* z) {
    const FakeItem* f = reinterpret_cast<const FakeItem*>(item);
    *x = f->x;
    *y = f->y;
    *z = f->z;
}

const Item* AsItem(const FakeItem& f) { return reinterpret_cast<const Item*>(&f); }

class SoundManagerTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        fs::copy(fs::path(BRV_BINARY_DIR) / "demo" / "game", Drive('C'), fs::copy_options::recursive);
        platform::SetSoundSink(&sink);
    }
    void TearDown() override {
        DoneSoundModule();
        platform::SetSoundSink(nullptr);
        FileSystemTest::TearDown();
    }
    // Starts the file system and the sound manager as start-up does.
    void Start() {
        ASSERT_TRUE(g_FileManager.Init());
        StartSound();
    }
    void StartSound() {
        InitSoundModule();
        g_SoundManager.Init();
        g_SoundManager.itemPosition = FakePosition;
    }
    // One frame: the per-frame update, then time passes.
    void Frame(platform::Nanos t = 30 * kMs) {
        g_FileManager.fileOpenedThisFrame = 0;
        g_SoundManager.Update();
        platform::TheMachine().Advance(t);
    }
    AilSequence* Tune(int tune) { return g_Sound.tunes[tune - kFirstTune].handles[0]; }
    platform::KitSequenceState Seq(int tune) { return platform::SequenceState(Tune(tune)); }
    platform::KitSampleState Channel(int c) { return platform::SampleState(g_Sound.channels[c].handle); }
    SampleSlot& Slot(int sample) { return g_Sound.samples[sample - kFirstSample]; }
    // A trigger point of the music as tune slot 0's sequence would give it.
    void Trigger(int value) {
        AIL_send_channel_voice_message(g_Sound.music, g_Sound.sharedHandle, 0xB0, kXmidiTrigger, value);
    }

    platform::RecordingSink sink;
};

// --- Drivers and the clock --------------------------------------------------

TEST_F(SoundManagerTest, StartsTheDriversTheSettingsFilesName) {
    Start();
    ASSERT_NE(g_Sound.music, nullptr);
    ASSERT_NE(g_Sound.digital, nullptr);
    EXPECT_EQ(g_Sound.channelCount, 16);
    EXPECT_EQ(g_SoundManager.tuneOffset, 0);
    EXPECT_EQ(g_SoundManager.engineVolume, 7800);
    EXPECT_EQ(Slot(0x7401).ownVolume, 15600);
    EXPECT_EQ(Slot(0x7461).ownVolume, 0);
    EXPECT_EQ(platform::TimbrePrefix(), ".\\.\\SYSTEM\\SOUNDCFG\\SAMPLE");
    EXPECT_EQ(platform::LastDriverIo().port, 0x220);
    const uint8_t* area = platform::TheMachine().Linear(kInterAppArea);
    EXPECT_EQ(area[4], 0);
    EXPECT_EQ(area[6] | (area[7] << 8), 11926);
    // The 100 Hz timer raises the clock.
    g_FrameTimer.tickCount = 0;
    platform::TheMachine().Advance(platform::kSecond);
    EXPECT_EQ(g_FrameTimer.TickCount(), 100u);
    // A second start does nothing.
    AilDigDriver* digital = g_Sound.digital;
    g_SoundManager.Init();
    EXPECT_EQ(g_Sound.digital, digital);
}

TEST_F(SoundManagerTest, WithoutSettingsFilesTheGameIsSilentAndTheClockRuns) {
    fs::remove(Drive('C') / "SYSTEM" / "SOUNDCFG" / "DIG.INI");
    fs::remove(Drive('C') / "SYSTEM" / "SOUNDCFG" / "MDI.INI");
    Start();
    EXPECT_EQ(g_Sound.music, nullptr);
    EXPECT_EQ(g_Sound.digital, nullptr);
    g_SoundManager.PlayTune(kLayer1, 127, 500);
    EXPECT_EQ(g_Sound.loadedTunes, 0);
    Frame();
    EXPECT_LE(g_SoundManager.PlayFlatSample(0x7402, 100 * 256, 64), 0);
    g_SoundManager.SetVolumes(100, 100, 100, 100, 0);
    EXPECT_EQ(g_SoundManager.digitalMasterVolume, 0);
    EXPECT_EQ(g_Sound.musicVolume, 0);
    EXPECT_EQ(g_SoundManager.engineVolume, 0);
    g_FrameTimer.tickCount = 0;
    platform::TheMachine().Advance(platform::kSecond);
    EXPECT_EQ(g_FrameTimer.TickCount(), 100u);
}

TEST_F(SoundManagerTest, ThePauseByteStopsTheClockNotTheTimer) {
    Start();
    g_FrameTimer.tickCount = 0;
    platform::TheMachine().Linear(kClockPauseByte)[0] = 1;
    platform::TheMachine().Advance(platform::kSecond);
    EXPECT_EQ(g_FrameTimer.TickCount(), 0u);
    platform::TheMachine().Linear(kClockPauseByte)[0] = 0;
    platform::TheMachine().Advance(platform::kSecond);
    EXPECT_EQ(g_FrameTimer.TickCount(), 100u);
}

// The kit's report names nothing; the second line names the file to
// replace: a settings file the kit cannot read, or the driver it names.
TEST_F(SoundManagerTest, ADriverThatCannotBeInstalledIsFatal) {
    const fs::path folder = Drive('C') / "SYSTEM" / "SOUNDCFG";
    const struct {
        const char* file;
        std::string bytes;
        const char* report;
    } cases[] = {
        {"DIG.INI", "DEVICE Broken\r\nDRIVER ..\\..\\NOWHERE.DIG\r\n",
         "ERROR! C:hardware\\miles.cpp: Driver file not found\n"
         "Sound driver SYSTEM\\SOUNDCFG\\NOWHERE.DIG, which SYSTEM\\SOUNDCFG\\DIG.INI (7201) names, is missing "
         "or damaged\n"},
        {"DIG.INI", "",
         "ERROR! C:hardware\\miles.cpp: Corrupted .INI file\n"
         "Data file SYSTEM\\SOUNDCFG\\DIG.INI (7201) is damaged: the sound kit cannot read it\n"},
        {"MIXER.DIG", "not a driver",
         "ERROR! C:hardware\\miles.cpp: Invalid driver file\n"
         "Sound driver SYSTEM\\SOUNDCFG\\MIXER.DIG, which SYSTEM\\SOUNDCFG\\DIG.INI (7201) names, is missing or "
         "damaged\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string good = ReadBytes(folder / c.file);
        WriteBytes(folder / c.file, c.bytes);
        ASSERT_TRUE(g_FileManager.Init());
        InitSoundModule();
        FatalExit e = ExpectFatal([] { g_SoundManager.Init(); });
        EXPECT_EQ(e.output, c.report);
        EXPECT_FALSE(platform::SoundKitStarted());
        WriteBytes(folder / c.file, good);
    }
}

// A music driver of another type plays the tunes of directory 76h.
TEST_F(SoundManagerTest, AnotherKindOfMusicDriverPlaysItsOwnTunes) {
    std::string driver = ReadBytes(Drive('C') / "SYSTEM" / "SOUNDCFG" / "GMSYNTH.MDI");
    driver[20] = 1;
    WriteBytes(Drive('C') / "SYSTEM" / "SOUNDCFG" / "GMSYNTH.MDI", driver);
    std::vector<std::string> names = {"dir.dir"};
    for (int n = 1; n <= 7; ++n) {
        names.push_back("ALT" + std::to_string(n) + ".XMI");
        fs::copy(Drive('C') / "MUSIC" / ("TUNE0" + std::to_string(n) + ".XMI"),
                 Drive('C') / "MUSIC" / "ALT" / names.back());
    }
    WriteBytes(Drive('C') / "MUSIC" / "ALT" / "DIR.DIR", DirDir(names));
    Start();
    EXPECT_EQ(g_SoundManager.tuneOffset, 0x300);
    std::string trace = Trace([] { g_SoundManager.PlayTune(0x7304, 127, 500); });
    EXPECT_NE(trace.find("ALT\\ALT1.XMI"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("TUNE01"), std::string::npos) << trace;
    EXPECT_EQ(g_Sound.loadedTunes, 6);  // no phrase tune with this kind of driver
    EXPECT_EQ(g_Music.currentSlot, 3);
}

// --- Music ------------------------------------------------------------------------

TEST_F(SoundManagerTest, TheFirstLayerStartsTheBackgroundMusic) {
    Start();
    g_SoundManager.PlayTune(kLayer2, 100, 0);
    EXPECT_EQ(g_SoundManager.musicRunning, 1);
    EXPECT_EQ(g_Sound.loadedTunes, 7);  // four layers, two stingers, one phrase
    for (int tune : {kLayer1, kLayer2, kLayer3, 0x7304}) EXPECT_EQ(Seq(tune).status, kAilPlaying);
    // Until the next trigger point only layer 1 is heard.
    EXPECT_EQ(Seq(kLayer2).muted, 0xFFFF);
    EXPECT_EQ(Seq(kLayer2).volume, 0);
    EXPECT_EQ(Seq(0x7304).muted, 0xFFFF);
    Frame(20 * kMs);  // the first tick of the layers is a trigger point
    EXPECT_EQ(Seq(kLayer2).muted, 0);
    EXPECT_EQ(Seq(kLayer2).volume, 100);
    EXPECT_EQ(Seq(kLayer3).muted, 0xFFFF);
    EXPECT_EQ(Seq(0x7304).muted, 0xFFFF);
}

TEST_F(SoundManagerTest, LayersSwitchOnlyAtTriggerPoints) {
    Start();
    g_SoundManager.PlayTune(kLayer2, 100, 0);
    Frame(20 * kMs);
    ASSERT_EQ(Seq(kLayer2).muted, 0);
    g_SoundManager.PlayTune(kLayer3, 90, 0);
    Frame(1 * kMs);
    EXPECT_EQ(Seq(kLayer3).muted, 0xFFFF) << "switched before a trigger point";
    EXPECT_EQ(Seq(kLayer2).muted, 0);
    Trigger(60);
    EXPECT_EQ(Seq(kLayer3).muted, 0);
    EXPECT_EQ(Seq(kLayer3).volume, 90);
    EXPECT_EQ(Seq(kLayer2).muted, 0xFFFF);
    EXPECT_EQ(g_Music.flags & MusicState::kChange, 0);
}

TEST_F(SoundManagerTest, AOneOffTuneWaitsForTheNextTriggerPoint) {
    Start();
    g_SoundManager.PlayTune(kLayer1, 100, 0);
    Frame(20 * kMs);
    g_SoundManager.PlayTune(kOneOff1, 127, 0);
    Frame();
    EXPECT_EQ(g_Sound.tunes[kOneOff1 - kFirstTune].file != nullptr, true);
    EXPECT_EQ(Seq(kLayer1).file, g_Sound.tunes[0].file->Data()) << "started before a trigger point";
    Trigger(127);
    Frame();
    // The one-off plays on tune slot 0's handle; the other tunes are gone.
    EXPECT_EQ(platform::SequenceState(g_Sound.sharedHandle).file, g_Sound.tunes[kOneOff1 - kFirstTune].file->Data());
    EXPECT_EQ(platform::SequenceState(g_Sound.sharedHandle).status, kAilPlaying);
    EXPECT_EQ(g_Sound.loadedTunes, 1);
    EXPECT_EQ(g_SoundManager.musicRunning, 0);
    // Another one-off queues behind it and starts at its next trigger point.
    g_SoundManager.PlayTune(kOneOff2, 127, 0);
    Frame();
    EXPECT_EQ(platform::SequenceState(g_Sound.sharedHandle).file, g_Sound.tunes[kOneOff1 - kFirstTune].file->Data());
    platform::TheMachine().Advance(platform::kSecond);  // the next bar of the tune
    Frame();
    EXPECT_EQ(platform::SequenceState(g_Sound.sharedHandle).file, g_Sound.tunes[kOneOff2 - kFirstTune].file->Data());
}

TEST_F(SoundManagerTest, AOneOffStartsAtOnceWhenNothingPlays) {
    Start();
    g_SoundManager.PlayTune(0x731A, 127, 500);
    Frame();
    EXPECT_EQ(platform::SequenceState(g_Sound.sharedHandle).status, kAilPlaying);
    EXPECT_EQ(platform::SequenceState(g_Sound.sharedHandle).file, g_Sound.tunes[0x731A - kFirstTune].file->Data());
}

// A stinger: its trigger value arms it, a choice picks its sequence, 127
// starts it. Values the music does not define change nothing.
TEST_F(SoundManagerTest, StingersFollowTheirTriggerValues) {
    Start();
    g_SoundManager.PlayTune(kStinger1, 110, 0);
    EXPECT_NE(g_Music.flags & MusicState::kStingerPending, 0);
    Frame(1 * kMs);
    Trigger(99);  // the expected value for the first stinger: armed
    for (int undefined : {68, 79, 100, 125}) {
        Trigger(undefined);
        Frame(1 * kMs);
        EXPECT_EQ(g_Music.flags & MusicState::kOneOffPending, 0) << undefined;
    }
    Trigger(53);
    Frame(1 * kMs);
    EXPECT_NE(g_Music.flags & MusicState::kOneOffPending, 0);
    EXPECT_EQ(Seq(kStinger1).number, 2);
    EXPECT_NE(Seq(kStinger1).status, kAilPlaying);
    Trigger(126);  // hold
    Trigger(127);
    EXPECT_EQ(Seq(kStinger1).status, kAilPlaying);
    EXPECT_EQ(Seq(kStinger1).volume, 110);
}

// A stinger waits on a handle the phrases share and on a tune a one-off
// unloads: a phrase queued over it, or a one-off started meanwhile, leaves
// no sequence for its choice to start, and the request lapses; the music
// that took its place plays on.
TEST_F(SoundManagerTest, AWaitingStingerLapsesWhenItsHandleOrTuneIsTaken) {
    struct Case {
        const char* name;
        std::function<void()> takeOver;
        int playing;  // the tune that plays on, and its handle
        std::function<AilSequence*()> handle;
    };
    const Case cases[] = {
        {"a phrase queued over it", [] { g_SoundManager.QueuePhrase(2, 80, 0); }, 0x7309,
         [this] { return Tune(0x7309); }},
        {"a one-off started meanwhile",
         [this] {
             g_SoundManager.PlayTune(kOneOff1, 127, 0);
             Trigger(60);  // the trigger point the one-off waits for
             Frame(1 * kMs);
         },
         kOneOff1, [] { return g_Sound.sharedHandle; }},
    };
    bool started = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (started) DoneSoundModule();
        started ? StartSound() : Start();
        started = true;
        g_SoundManager.PlayTune(kStinger1, 110, 0);
        Frame(1 * kMs);
        Trigger(99);  // armed
        c.takeOver();
        Trigger(86);  // the stinger's seventh sequence; the phrase has five
        Frame(1 * kMs);
        EXPECT_EQ(g_Music.flags & MusicState::kStingerPending, 0);
        EXPECT_EQ(g_Music.flags & MusicState::kOneOffPending, 0);
        Trigger(127);
        Frame(1 * kMs);
        EXPECT_EQ(platform::SequenceState(c.handle()).file, g_Sound.tunes[c.playing - kFirstTune].file->Data());
        EXPECT_EQ(platform::SequenceState(c.handle()).status, kAilPlaying);
    }
}

TEST_F(SoundManagerTest, NumbersThatAreNoTunesAreRefused) {
    Start();
    for (int tune : {0, -1, 0x7300, 0x7324, 0x7401, 0x7601, 0xFFFF}) {
        g_SoundManager.PlayTune(tune, 127, 500);
        EXPECT_EQ(g_Sound.loadedTunes, 0) << tune;
        EXPECT_EQ(g_Music.flags, 0) << tune;
    }
    g_SoundManager.PlayTune(0x7308, 127, 500);  // a phrase plays only when queued
    EXPECT_EQ(g_Sound.loadedTunes, 0);
}

TEST_F(SoundManagerTest, PhrasesWaitForTrigger127) {
    Start();
    g_SoundManager.PlayTune(kLayer1, 100, 0);
    Frame(20 * kMs);
    g_SoundManager.QueuePhrase(2, 80, 0);
    EXPECT_NE(Seq(0x7309).status, kAilPlaying);
    Trigger(60);
    EXPECT_NE(Seq(0x7309).status, kAilPlaying);
    Trigger(127);
    EXPECT_EQ(Seq(0x7309).status, kAilPlaying);
    EXPECT_EQ(Seq(0x7309).number, 2);
}

TEST_F(SoundManagerTest, MusicVolumeZeroUnloadsAndSwitchingBackReloads) {
    Start();
    g_SoundManager.PlayTune(kLayer1, 100, 0);
    g_SoundManager.SetVolumes(-1, 0, -1, -1, 0);
    EXPECT_EQ(g_Sound.loadedTunes, 0);
    EXPECT_EQ(platform::MusicMasterVolume(), 0);
    g_SoundManager.SetVolumes(-1, 80, -1, -1, 1);  // told not to reload
    EXPECT_EQ(g_Sound.loadedTunes, 0);
    g_SoundManager.SetVolumes(-1, 0, -1, -1, 0);
    g_SoundManager.SetVolumes(-1, 70, -1, -1, 0);
    Frame();
    EXPECT_EQ(platform::MusicMasterVolume(), 70);
    EXPECT_EQ(platform::SequenceState(g_Sound.sharedHandle).file, g_Sound.tunes[0x731A - kFirstTune].file->Data());
}

// --- Samples ------------------------------------------------------------------------

// The own volume is a kit volume times 256: the examples of the system come
// out audible and in proportion.
TEST_F(SoundManagerTest, VolumesComeOutOnTheKitsScale) {
    Start();
    Frame();
    Slot(0x7402).ownVolume = 127 * 256;
    Slot(0x7403).ownVolume = 64 * 256;
    FakeItem here{0, 0, 0};
    // One sample from disk a frame.
    int a = g_SoundManager.PlaySample(0x7402, AsItem(here), 128);
    Frame();
    int b = g_SoundManager.PlaySample(0x7403, nullptr, 128);
    Frame();
    int c = g_SoundManager.PlayFlatSample(0x7404, 100 * 256, 20);
    Frame();
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);
    EXPECT_EQ(Channel(a).volume, 127);
    EXPECT_EQ(Channel(a).pan, 64);   // in the centre
    EXPECT_EQ(Channel(b).volume, 64);
    EXPECT_EQ(Channel(b).pan, 64);   // a sound without position is centred
    EXPECT_EQ(Channel(c).volume, 100);
    EXPECT_EQ(Channel(c).pan, 20);
    Frame();
    int d = g_SoundManager.PlaySample(0x7405, nullptr, 64);  // half the volume
    ASSERT_GT(d, 0);
    EXPECT_EQ(Channel(d).volume, Slot(0x7405).ownVolume * 64 / 128 / 256);
    // The engine at its start-up volume.
    EngineSoundType engine{1000, 800, 200, 1, 0x7401};
    g_SoundManager.SetEngineSound(engine, 900, 2000);
    Frame();
    EXPECT_EQ(Channel(0).volume, 7800 / 2 / 256);
    EXPECT_EQ(Channel(0).file, Slot(0x7401).file->Data());
    EXPECT_EQ(Channel(0).status, kAilPlaying);
}

TEST_F(SoundManagerTest, PositionGivesVolumeAndPan) {
    Start();
    struct Case {
        int32_t x, z;
        uint16_t heading;
        int volume, pan;
    };
    // Base volume 127 x 256.
    const Case cases[] = {
        {0, 0, 0, 127, 64},
        {0, 50, 0, 126, 64},               // within 100: straight ahead
        {0, 20000, 0, 31, 64},             // 1/4 at 20000 (range + 20000 doubles)
        {20000, 0, 0, 31, 127},            // to the right
        {-20000, 0, 0, 31, 1},             // to the left
        {0, -20000, 0, 31, 64},            // behind: the same side as in front
        {0, 60000, 0, 127 * 256 / 8 / 256, 64},
        {0, 80000, 0, 127 * 256 / 32 / 256, 64},
        {0, 158000, 0, 127 * 256 / 128 / 256, 64},
        {0, 159001, 0, 0, 64},
        {0, 2000000000, 0, 0, 64},
        {20000, 0, 0xC000, 31, 64},        // heading added to the bearing
    };
    for (const Case& c : cases) {
        g_SoundManager.listenerHeading = c.heading;
        int32_t volume = -1, pan = -1;
        g_SoundManager.Positional(c.x, 0, c.z, 127 * 256, &volume, &pan);
        EXPECT_EQ(volume, c.volume) << c.x << "," << c.z;
        if (c.volume > 0) {
            EXPECT_EQ(pan, c.pan) << c.x << "," << c.z;
        }
    }
    g_SoundManager.listenerHeading = 0;
    Frame();
    FakeItem far{0, 0, 159001};
    EXPECT_EQ(g_SoundManager.PlaySample(0x7402, AsItem(far), 128), -1);
}

TEST_F(SoundManagerTest, ChannelsAreStolenByAgeAndPriority) {
    Start();
    // Fifteen loud recent sounds of low slot numbers, looping.
    for (int frame = 0, played = 0; played < 15; ++frame) {
        Frame();
        while (played < 15 && g_SoundManager.PlayLoopedSample(0x7402 + played, nullptr, 128, 0) > 0) ++played;
        ASSERT_LT(frame, 40);
    }
    Frame();
    // A quiet sample of a high slot number is refused until the oldest
    // channel's age reaches its priority.
    const int quiet = 0x748A;
    const int priority = (quiet - kFirstSample) * 8;
    int oldest = 0;
    for (int c = 1; c < 16; ++c) oldest = std::max(oldest, g_Sound.channels[c].age);
    ASSERT_LT(oldest, priority);
    // Each request ages every channel by one.
    int tries = 0;
    int got = -1;
    while ((got = g_SoundManager.PlaySample(quiet, nullptr, 16)) == -1 && tries < 5000) ++tries;
    ASSERT_GT(got, 0);
    EXPECT_EQ(Slot(quiet).priority, priority);
    EXPECT_EQ(oldest + tries + 1, priority);
    EXPECT_EQ(Channel(got).file, Slot(quiet).file->Data());
    // A low slot number steals at once.
    EXPECT_GT(g_SoundManager.PlaySample(0x7402, nullptr, 128), 0);
}

TEST_F(SoundManagerTest, TheFrameBudgetAndOneUncachedSampleAFrame) {
    Start();
    Frame();
    EXPECT_EQ(g_SoundManager.newSampleBudget, 5);
    // Samples in the cache load however many there are.
    EXPECT_GT(g_SoundManager.PlaySample(0x7402, nullptr, 128), 0);   // read from disk
    EXPECT_EQ(g_SoundManager.PlaySample(0x7403, nullptr, 128), -1);  // a second read waits
    EXPECT_EQ(Slot(0x7403).file, nullptr);
    Frame();
    EXPECT_GT(g_SoundManager.PlaySample(0x7403, nullptr, 128), 0);
    for (int i = 0; i < 4; ++i) EXPECT_GT(g_SoundManager.PlaySample(0x7402, nullptr, 128), 0);
    EXPECT_EQ(g_SoundManager.PlaySample(0x7402, nullptr, 128), 0);  // the budget is spent
}

TEST_F(SoundManagerTest, TheSameLoopForTheSameItemKeepsOneChannel) {
    Start();
    Frame();
    FakeItem item{1000, 0, 1000};
    int first = g_SoundManager.PlayLoopedSample(0x7447, AsItem(item), 128, 8);
    ASSERT_GT(first, 0);
    Frame();
    EXPECT_EQ(g_SoundManager.PlayLoopedSample(0x7447, AsItem(item), 128, 8), first);
    int users = 0;
    for (int c = 1; c < 16; ++c) users += g_Sound.channels[c].slot == 0x7447 - kFirstSample;
    EXPECT_EQ(users, 1);
    EXPECT_EQ(Channel(first).loops, 8);
    FakeItem other{1000, 0, 1000};
    EXPECT_NE(g_SoundManager.PlayLoopedSample(0x7447, AsItem(other), 128, 8), first);
}

TEST_F(SoundManagerTest, ADeletedItemsSoundPlaysOnWhereItWas) {
    Start();
    Frame();
    FakeItem item{20000, 0, 0};
    int c = g_SoundManager.PlayLoopedSample(0x7447, AsItem(item), 128, 0);
    ASSERT_GT(c, 0);
    int pan = Channel(c).pan;
    g_SoundManager.ReleaseItem(AsItem(item));
    item.x = -20000;  // the record is reused elsewhere
    Frame();
    EXPECT_EQ(g_Sound.channels[c].owner, nullptr);
    EXPECT_EQ(Channel(c).status, kAilPlaying);
    EXPECT_EQ(Channel(c).pan, pan);
    EXPECT_EQ(g_Sound.channels[c].x, 20000);
}

TEST_F(SoundManagerTest, UnusedSamplesAreUnloadedInRotation) {
    Start();
    Frame();
    ASSERT_GT(g_SoundManager.PlaySample(0x7402, nullptr, 128), 0);
    ASSERT_NE(Slot(0x7402).file, nullptr);
    g_SoundManager.StopAllSamples();
    for (int frame = 0; frame < kSampleSlots; ++frame) Frame(1 * kMs);
    EXPECT_EQ(Slot(0x7402).file, nullptr);
    EXPECT_EQ(g_Sound.loadedSamples, 0);
}

TEST_F(SoundManagerTest, EffectsVolumeZeroSilences) {
    Start();
    Frame();
    g_SoundManager.SetVolumes(0, -1, -1, -1, 0);
    EXPECT_EQ(platform::DigitalMasterVolume(), 0);
    EXPECT_EQ(g_SoundManager.PlaySample(0x7402, nullptr, 128), -1);
    g_SoundManager.SetVolumes(90, -1, 64, 30, 0);
    EXPECT_EQ(platform::DigitalMasterVolume(), 90);
    EXPECT_EQ(g_SoundManager.engineVolume, 64 * 15600 / 128);
    EXPECT_EQ(g_SoundManager.videoVolume, 30);
    g_SoundManager.MuteForVideo();
    EXPECT_EQ(platform::DigitalMasterVolume(), 30);
    EXPECT_EQ(g_Sound.channelCount, 0);
    g_SoundManager.UnmuteAfterVideo();
    EXPECT_EQ(platform::DigitalMasterVolume(), 90);
    EXPECT_EQ(g_Sound.channelCount, 16);
}

// --- Flight sounds ---------------------------------------------------------------

TEST_F(SoundManagerTest, TheEngineFollowsItsValueAndStopsWithNoDamageLeft) {
    Start();
    EngineSoundType type{1000, 800, 200, 1, 0x7401};
    Frame();
    for (int frame = 0; frame < 3; ++frame) {  // the engine's two samples load a frame apart
        g_SoundManager.SetEngineSound(type, 950, 5000);
        Frame();
    }
    EXPECT_EQ(g_SoundManager.engineRunning, 1);
    EXPECT_EQ(g_SoundManager.engineRate, 12025 + 150 * 6);
    EXPECT_EQ(Channel(0).rate, 12025 + 150 * 6);
    EXPECT_GT(g_SoundManager.secondVolume, 0);  // past the middle of the upper band
    EXPECT_EQ(g_SoundManager.secondRate, (950 - 900) * 4 + 11025);
    int second = -1;
    for (int c = 1; c < 16; ++c)
        if (g_Sound.channels[c].slot == 0x7443 - kFirstSample) second = c;
    ASSERT_GT(second, 0);
    EXPECT_EQ(Channel(second).loops, 3);
    // No damage left: the engine stops; the stopped engine's sound plays.
    g_SoundManager.SetEngineDamage(type, 0);
    EXPECT_EQ(g_SoundManager.engineStopped, 1);
    g_SoundManager.SetEngineSound(type, 950, 5000);
    for (int frame = 0; frame < 50; ++frame) Frame();
    EXPECT_EQ(g_SoundManager.engineRunning, 0);
    EXPECT_EQ(g_SoundManager.misfirePlaying, 0);
    EXPECT_EQ(Channel(0).file, Slot(0x7446).file->Data());
}

TEST_F(SoundManagerTest, GroundRollBumpsOnceAndRumbles) {
    Start();
    for (int frame = 0; frame < 3; ++frame) {  // the bump and the rumble load a frame apart
        Frame();
        g_SoundManager.GroundRoll(0x7448, nullptr, 300);
    }
    EXPECT_EQ(g_SoundManager.groundCounter, 100);
    int bumps = 0, rumble = -1;
    for (int c = 1; c < 16; ++c) {
        int slot = g_Sound.channels[c].slot;
        if (slot == 0x743C - kFirstSample || slot == 0x743D - kFirstSample) ++bumps;
        if (slot == 0x7448 - kFirstSample) rumble = c;
    }
    EXPECT_EQ(bumps, 1);
    ASSERT_GT(rumble, 0);
    EXPECT_EQ(Channel(rumble).volume, 6000 / 256);
    EXPECT_EQ(Channel(rumble).rate, 11025 + 6000 / 3);
    Frame();
    g_SoundManager.GroundRoll(0x7448, nullptr, 1000);  // faster: louder, higher
    EXPECT_EQ(Channel(rumble).volume, 10000 / 256);
    g_SoundManager.LeaveGround();
    EXPECT_EQ(g_SoundManager.groundContact, 0);
    EXPECT_EQ(g_SoundManager.groundCounter, 99);
}

}  // namespace
