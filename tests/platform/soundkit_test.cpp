/*
 * Exercises the sound kit's AIL-style interface on the machine's clock, with a recording sink
 * standing in for the sound output. The fixture attaches the sink, starts the kit and installs a
 * digital and a MIDI driver from images built by soundfmt. Tests then drive sequences, samples and
 * timers, move the clock with Run and check the MIDI and audio events the sink recorded. The files
 * fixture restarts the kit on a machine whose drive C is a temporary folder, so settings files and
 * driver files are read through DOS-style paths.
 */
#include "platform/soundkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "databuild/soundfmt.h"
#include "platform/kitstate.h"
#include "platform/soundout.h"
#include "platform/wavefile.h"
#include "platform/xmidi.h"
#include "support/fatal.h"

namespace soundkit_test {

using soundfmt::Bytes;
using soundfmt::XmidiTrack;
using Event = platform::RecordingSink::Event;

// One millisecond in the machine's Nanos, so 250 * kMs is a quarter of kSecond.
constexpr platform::Nanos kMs = 1000000;
// One sequence tick as these tests count it, a 120th of a second; kTick + kMs passes the first
// tick with a millisecond to spare.
constexpr platform::Nanos kTick = platform::kSecond / 120;

class SoundKitTest : public MachineTest {
protected:
    // The sink is attached before AIL_startup so that the drivers' events reach it. The ASSERTs
    // stop any test whose drivers failed to install.
    void SetUp() override {
        MachineTest::SetUp();
        platform::SetSoundSink(&sink);
        AIL_startup();
        // The digital driver carries one default I/O entry; DriverFilesInstallByKind shows the
        // first two of its four fields coming back as port and dma16 (0x220 and 5).
        Bytes dig = soundfmt::DriverFile(false, 0, "Mixer", {{0x220, 5, 1, 5}});
        Bytes mdi = soundfmt::DriverFile(true, 0, "General MIDI", {});
        digital = AIL_install_DIG_driver_image(dig.data(), static_cast<uint32_t>(dig.size()), nullptr);
        music = AIL_install_MDI_driver_image(mdi.data(), static_cast<uint32_t>(mdi.size()), nullptr);
        ASSERT_NE(digital, nullptr);
        ASSERT_NE(music, nullptr);
    }
    // Undoes SetUp in reverse order: the kit shuts down while the sink is still attached, and the
    // machine is torn down last.
    void TearDown() override {
        AIL_shutdown();
        platform::SetSoundSink(nullptr);
        MachineTest::TearDown();
    }
    // Advances the machine's clock by t; sequences, samples and timers do their work during this
    // call.
    void Run(platform::Nanos t) { platform::TheMachine().Advance(t); }
    // Keeps the recorded MIDI events whose status byte has the given high nibble, such as 0x90
    // note-ons, 0x80 note-offs and 0xB0 control changes, on any channel. The events stay in
    // recording order, so back() is the latest.
    std::vector<Event> Midi(uint8_t statusHigh) const {
        std::vector<Event> out;
        for (const Event& e : sink.events)
            if (e.kind == Event::Midi && (e.a & 0xF0) == statusHigh) out.push_back(e);
        return out;
    }

    platform::RecordingSink sink;
    // Replaced by SampleHandlesFollowThePreference when it reinstalls the digital driver.
    AilDigDriver* digital = nullptr;
    AilMdiDriver* music = nullptr;
};

// --- Sequences ---------------------------------------------------------------

std::vector<int> g_Triggers;
// Callbacks are plain function pointers, so their results go into globals that each test resets
// before registering.
int g_Ends = 0;
// Keeps only the trigger value, the third argument.
void RecordTrigger(AilSequence*, int32_t, int32_t value) { g_Triggers.push_back(value); }
void RecordEnd(AilSequence*) { ++g_Ends; }

// Note 60 lasts 12 ticks and note 62 asks for 0; the test expects the zero length to be played as
// one tick.
TEST_F(SoundKitTest, NotesLastTheirDurationAndZeroCountsAsOne) {
    Bytes file = soundfmt::XmidiFile({XmidiTrack()
                                          .Note(0, 60, 100, 12)
                                          .Note(1, 62, 90, 0)
                                          .Wait(24)
                                          .End()
                                          .bytes});
    AilSequence* s = AIL_allocate_sequence_handle(music);
    ASSERT_EQ(AIL_init_sequence(s, file.data(), static_cast<uint32_t>(file.size()), 0), 1);
    g_Ends = 0;
    AIL_register_sequence_callback(s, RecordEnd);
    AIL_start_sequence(s);
    EXPECT_EQ(AIL_sequence_status(s), kAilPlaying);
    // The notes are due at the first tick, so both note-ons arrive within kTick + kMs.
    Run(kTick + kMs);  // the first tick plays both notes
    ASSERT_EQ(Midi(0x90).size(), 2u);
    Run(kTick);        // the zero-length note ends one tick later
    ASSERT_EQ(Midi(0x80).size(), 1u);
    EXPECT_EQ(Midi(0x80)[0].b, 62);
    // At 13 ticks, 12 after it began, note 60 ends.
    Run(11 * kTick);
    ASSERT_EQ(Midi(0x80).size(), 2u);
    EXPECT_EQ(Midi(0x80)[1].b, 60);
    EXPECT_EQ(g_Ends, 0);
    // Wait(24) runs out around tick 25, within these 33 ticks; the end callback runs then, once.
    Run(20 * kTick);
    EXPECT_EQ(AIL_sequence_status(s), kAilDone);
    EXPECT_EQ(g_Ends, 1);
}

// The loop body holds trigger 99 and a wait of 10 ticks. A count of 3 plays it three times, and
// then the trigger after the loop end runs: 30 ticks, well inside one second.
TEST_F(SoundKitTest, LoopsRepeatAndTriggersCallBack) {
    Bytes file = soundfmt::XmidiFile({XmidiTrack()
                                          .Control(0, kXmidiForLoop, 3)
                                          .Control(0, kXmidiTrigger, 99)
                                          .Wait(10)
                                          .Control(0, kXmidiNextLoop, 127)
                                          .Control(0, kXmidiTrigger, 127)
                                          .End()
                                          .bytes});
    AilSequence* s = AIL_allocate_sequence_handle(music);
    ASSERT_EQ(AIL_init_sequence(s, file.data(), static_cast<uint32_t>(file.size()), 0), 1);
    g_Triggers.clear();
    AIL_register_trigger_callback(s, RecordTrigger);
    AIL_start_sequence(s);
    Run(platform::kSecond);
    EXPECT_EQ(g_Triggers, (std::vector<int>{99, 99, 99, 127}));
    EXPECT_EQ(AIL_sequence_status(s), kAilDone);
}

// A stream that loops for ever without waiting must not hang the machine.
TEST_F(SoundKitTest, ALoopThatNeverWaitsEndsTheSequence) {
    Bytes file = soundfmt::XmidiFile(
        {XmidiTrack().Control(0, kXmidiForLoop, 0).Control(0, kXmidiNextLoop, 127).End().bytes});
    AilSequence* s = AIL_allocate_sequence_handle(music);
    ASSERT_EQ(AIL_init_sequence(s, file.data(), static_cast<uint32_t>(file.size()), 0), 1);
    AIL_start_sequence(s);
    // A loop count of 0 with no wait in its body must end the sequence within ten ticks instead of
    // spinning inside Advance.
    Run(10 * kTick);
    EXPECT_EQ(AIL_sequence_status(s), kAilDone);
}

TEST_F(SoundKitTest, MutedChannelsPlayNoNotesAndMutingOutlastsARestart) {
    Bytes file = soundfmt::XmidiFile({XmidiTrack()
                                          .Note(0, 60, 100, 50)
                                          .Note(2, 64, 100, 50)
                                          .Wait(5)
                                          .Control(2, kXmidiChannelMute, 32)
                                          .Note(2, 65, 100, 50)
                                          .Wait(100)
                                          .End()
                                          .bytes});
    AilSequence* s = AIL_allocate_sequence_handle(music);
    ASSERT_EQ(AIL_init_sequence(s, file.data(), static_cast<uint32_t>(file.size()), 0), 1);
    // Controller kXmidiChannelMute on channel 2, sent before the start. In this test the values 96
    // and 100 mute and 32 unmutes.
    AIL_send_channel_voice_message(music, s, 0xB2, kXmidiChannelMute, 96);
    AIL_start_sequence(s);
    // muted is a mask by channel, so channel 2 is bit 4. The mute set before the start survives
    // AIL_start_sequence.
    EXPECT_EQ(platform::SequenceState(s).muted, 1u << 2);
    Run(kTick + kMs);
    // Only channel 0's note 60 sounds; note 64 on the muted channel 2 is dropped.
    ASSERT_EQ(Midi(0x90).size(), 1u);
    EXPECT_EQ(Midi(0x90)[0].b, 60);
    Run(6 * kTick);  // the stream unmutes channel 2
    ASSERT_EQ(Midi(0x90).size(), 2u);
    EXPECT_EQ(Midi(0x90)[1].b, 65);
    // Muting a sounding channel ends its notes.
    AIL_send_channel_voice_message(music, s, 0xB2, kXmidiChannelMute, 100);
    // The note-off for 65 is recorded at once, without running the clock.
    ASSERT_FALSE(Midi(0x80).empty());
    EXPECT_EQ(Midi(0x80).back().b, 65);
}

TEST_F(SoundKitTest, SequenceAndMasterVolumesScaleTheChannelVolumes) {
    Bytes file = soundfmt::XmidiFile({XmidiTrack().Control(3, 7, 127).Wait(200).End().bytes});
    AilSequence* s = AIL_allocate_sequence_handle(music);
    ASSERT_EQ(AIL_init_sequence(s, file.data(), static_cast<uint32_t>(file.size()), 0), 1);
    AIL_start_sequence(s);
    Run(kTick + kMs);
    // The value of the latest volume change (controller 7) sent on channel 3, or -1 if none has
    // been sent.
    auto volume3 = [&] {
        int v = -1;
        for (const Event& e : Midi(0xB0))
            if (e.a == 0xB3 && e.b == 7) v = e.c;
        return v;
    };
    EXPECT_EQ(volume3(), 127);
    // The sequence volume applies at once: 127 scaled by 64/127 gives 64.
    AIL_set_sequence_volume(s, 64, 0);
    EXPECT_EQ(volume3(), 64);
    AIL_set_XMIDI_master_volume(music, 64);
    // Master and sequence volume multiply: 127 * 64/127 * 64/127 is about 32.25, sent as 32.
    EXPECT_EQ(volume3(), 32);
    AIL_set_XMIDI_master_volume(music, 127);
    AIL_set_sequence_volume(s, 0, 500);  // a fade of half a second
    Run(250 * kMs);
    // Halfway through the fade from 32, which is where the master of 127 leaves the sequence
    // volume, the test expects about 32, within 2.
    EXPECT_NEAR(AIL_sequence_volume(s), 32, 2);
    Run(300 * kMs);
    // After 550 ms the fade is complete, and channel 3 has been sent a volume of 0.
    EXPECT_EQ(AIL_sequence_volume(s), 0);
    EXPECT_EQ(volume3(), 0);
}

TEST_F(SoundKitTest, FilesThatAreNoTunesAreRefused) {
    AilSequence* s = AIL_allocate_sequence_handle(music);
    Bytes good = soundfmt::XmidiFile({XmidiTrack().Note(0, 60, 100, 5).End().bytes});
    // The file holds only sequence 0, so asking for sequence 1 fails with this error.
    EXPECT_EQ(AIL_init_sequence(s, good.data(), static_cast<uint32_t>(good.size()), 1), 0);
    EXPECT_STREQ(AIL_last_error(), "No such sequence");
    // The file cut to ten bytes, a WAVE header and a null buffer are all refused.
    EXPECT_EQ(AIL_init_sequence(s, good.data(), 10, 0), 0);
    const char junk[] = "RIFF....WAVEfmt ";
    EXPECT_EQ(AIL_init_sequence(s, junk, sizeof junk, 0), 0);
    EXPECT_EQ(AIL_init_sequence(s, nullptr, 0, 0), 0);
    AIL_start_sequence(s);  // nothing loaded: nothing starts
    EXPECT_EQ(AIL_sequence_status(s), kAilDone);
    // Every cut of a valid file and random damage end cleanly.
    std::mt19937 random(7);
    // Every prefix of the file, from empty to whole, is started only if init accepted it. Running
    // the clock checks that playing it neither hangs nor crashes.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        Bytes part(good.begin(), good.begin() + static_cast<long>(cut));
        if (AIL_init_sequence(s, part.data(), static_cast<uint32_t>(part.size()), 0) != 0) AIL_start_sequence(s);
        Run(3 * kTick);
    }
    // A fixed seed makes the 200 rounds of four overwritten bytes repeat exactly from run to run.
    for (int round = 0; round < 200; ++round) {
        Bytes damaged = good;
        for (int i = 0; i < 4; ++i) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        if (AIL_init_sequence(s, damaged.data(), static_cast<uint32_t>(damaged.size()), 0) != 0) AIL_start_sequence(s);
        Run(3 * kTick);
    }
}

// The kit hands out sixteen sequence handles and then null, and the released handle is the next
// one handed out.
TEST_F(SoundKitTest, SequenceHandlesRunOut) {
    std::vector<AilSequence*> handles;
    while (AilSequence* s = AIL_allocate_sequence_handle(music)) handles.push_back(s);
    EXPECT_EQ(handles.size(), 16u);
    EXPECT_STREQ(AIL_last_error(), "No sequence handle is free");
    AIL_release_sequence_handle(handles[3]);
    EXPECT_EQ(AIL_allocate_sequence_handle(music), handles[3]);
}

// --- Samples ------------------------------------------------------------------

std::vector<int16_t> Tone(int frames, int16_t level) {
    std::vector<int16_t> s(frames);
    // A square wave that changes sign every 10 frames, so its peak is exactly level.
    for (int i = 0; i < frames; ++i) s[i] = (i / 10) % 2 == 0 ? level : static_cast<int16_t>(-level);
    return s;
}

// 1103 frames at 11025 Hz is about 0.1 s, and three loops make about 0.3 s: still playing at 250
// ms, done by 350 ms.
TEST_F(SoundKitTest, SamplesPlayForTheirLengthAndLoop) {
    Bytes wave = soundfmt::WaveFile(11025, 16, 1, Tone(1103, 20000));  // 0.1 s
    AilSample* s = AIL_allocate_sample_handle(digital);
    AIL_init_sample(s);
    ASSERT_EQ(AIL_set_sample_file(s, wave.data(), static_cast<uint32_t>(wave.size()), -1), 1);
    AIL_set_sample_loop_count(s, 3);
    AIL_start_sample(s);
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.back().kind, Event::Start);
    // The start event points at the caller's file buffer and carries the rate in c.
    EXPECT_EQ(sink.events.back().data, wave.data());
    EXPECT_EQ(sink.events.back().c, 11025);
    Run(250 * kMs);
    EXPECT_EQ(AIL_sample_status(s), kAilPlaying);
    EXPECT_GT(AIL_sample_position(s), 0u);
    Run(100 * kMs);
    EXPECT_EQ(AIL_sample_status(s), kAilDone);
    // At default volume and pan, the 20000 peak of the tone comes through above 15000.
    EXPECT_GT(sink.peak, 15000);
    EXPECT_EQ(sink.events.back().kind, Event::End);
}

TEST_F(SoundKitTest, StoppedSamplesResumeAndMasterVolumeSilences) {
    // 11025 bytes at 11025 Hz is one second of 8-bit sound, long enough to outlast the 300 ms this
    // test plays.
    Bytes voice = soundfmt::VoiceFile(11025, Bytes(11025, 200));
    AilSample* s = AIL_allocate_sample_handle(digital);
    AIL_init_sample(s);
    ASSERT_EQ(AIL_set_sample_file(s, voice.data(), static_cast<uint32_t>(voice.size()), -1), 1);
    AIL_start_sample(s);
    Run(100 * kMs);
    AIL_stop_sample(s);
    uint32_t at = AIL_sample_position(s);
    EXPECT_EQ(AIL_sample_status(s), kAilStopped);
    Run(100 * kMs);
    // A stopped sample keeps its position while the clock moves on.
    EXPECT_EQ(AIL_sample_position(s), at);
    AIL_resume_sample(s);
    AIL_set_digital_master_volume(digital, 0);
    // Cleared so that only output after the master volume drops to 0 is measured.
    sink.peak = 0;
    Run(100 * kMs);
    EXPECT_EQ(sink.peak, 0);
    // At zero master volume the sample stays silent but keeps playing: its position still moves.
    EXPECT_GT(AIL_sample_position(s), at);
    AIL_end_sample(s);
    EXPECT_EQ(AIL_sample_status(s), kAilDone);
}

TEST_F(SoundKitTest, PanPutsTheSoundOnOneSide) {
    // Sums the absolute level of each side of the interleaved stereo frames.
    struct Capture : platform::RecordingSink {
        int64_t left = 0, right = 0;
        void Output(const int16_t* stereo, int frames) override {
            for (int i = 0; i < frames; ++i) {
                left += std::abs(stereo[2 * i]);
                right += std::abs(stereo[2 * i + 1]);
            }
        }
    };
    struct Case {
        int pan;
        bool left, right;
    };
    Bytes wave = soundfmt::WaveFile(22050, 16, 1, Tone(2205, 10000));
    // Pan 0 is left only, 127 right only, and 64 is both sides.
    for (const Case c : {Case{0, true, false}, Case{64, true, true}, Case{127, false, true}}) {
        Capture capture;
        platform::SetSoundSink(&capture);
        // Each case has its own sink and handle. The handle is released and the fixture's sink
        // restored before the next case.
        AilSample* s = AIL_allocate_sample_handle(digital);
        AIL_init_sample(s);
        AIL_set_sample_file(s, wave.data(), static_cast<uint32_t>(wave.size()), -1);
        AIL_set_sample_pan(s, c.pan);
        AIL_start_sample(s);
        Run(50 * kMs);
        EXPECT_EQ(capture.left > 0, c.left) << c.pan;
        EXPECT_EQ(capture.right > 0, c.right) << c.pan;
        if (c.pan == 64) {
            // The centre setting gives exactly equal sums on both sides.
            EXPECT_EQ(capture.left, capture.right);
        }
        AIL_release_sample_handle(s);
        platform::SetSoundSink(&sink);
    }
}

TEST_F(SoundKitTest, SampleFilesAreDecodedOrRefused) {
    struct Case {
        Bytes file;
        bool ok;
        int rate, channels;
        size_t frames;
    };
    // A hand-made WAVE: 8-bit mono at 8000 Hz, four samples.
    const Bytes handMade = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0,
                            1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 128, 255, 0, 128};
    const Case cases[] = {
        {handMade, true, 8000, 1, 4},
        {soundfmt::WaveFile(22050, 16, 2, std::vector<int16_t>(20, 5)), true, 22050, 2, 10},
        {soundfmt::VoiceFile(10000, Bytes(300, 128)), true, 10000, 1, 300},
        {Bytes(handMade.begin(), handMade.begin() + 30), false, 0, 0, 0},  // cut inside its format
        {Bytes{'R', 'I', 'F', 'F'}, false, 0, 0, 0},
        {Bytes(100, 0x41), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        platform::DecodedSound sound;
        std::string error;
        EXPECT_EQ(platform::DecodeSoundFile(c.file.data(), c.file.size(), &sound, &error), c.ok) << error;
        if (!c.ok) continue;
        EXPECT_EQ(sound.rate, c.rate);
        EXPECT_EQ(sound.channels, c.channels);
        // Frames are samples divided by channels: 20 stereo values make 10 frames.
        EXPECT_EQ(sound.samples.size() / sound.channels, c.frames);
    }
    platform::DecodedSound sound;
    std::string error;
    ASSERT_TRUE(platform::DecodeSoundFile(handMade.data(), handMade.size(), &sound, &error));
    // The test expects unsigned 8-bit data to be widened as (v - 128) << 8, so 128 gives 0, 255
    // gives 127 << 8 and 0 gives -128 << 8.
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{0, 127 << 8, -128 << 8, 0}));
    // Lengths that claim more than the file holds are cut to what is there.
    Bytes lying = soundfmt::WaveFile(11025, 16, 1, std::vector<int16_t>(100, 1));
    lying[40] = 0xFF;
    lying[41] = 0xFF;
    lying[42] = 0xFF;
    ASSERT_TRUE(platform::DecodeSoundFile(lying.data(), lying.size(), &sound, &error));
    // Bytes 40 to 42 are set to 0xFF, yet only the 100 samples present are returned.
    EXPECT_EQ(sound.samples.size(), 100u);
    Bytes voice = soundfmt::VoiceFile(11025, Bytes(50, 128));
    voice[27] = 0xFF;
    voice[28] = 0xFF;
    ASSERT_TRUE(platform::DecodeSoundFile(voice.data(), voice.size(), &sound, &error));
    // The same with a voice file's length bytes: no more than one sample beyond the 50 data bytes.
    EXPECT_LE(sound.samples.size(), 51u);
}

// The driver is reinstalled after the preference is set to one channel; a second allocation then
// returns null.
TEST_F(SoundKitTest, SampleHandlesFollowThePreference) {
    AIL_uninstall_DIG_driver(digital);
    AIL_set_preference(kAilDigitalChannels, 1);
    Bytes dig = soundfmt::DriverFile(false, 0, "Mixer", {});
    digital = AIL_install_DIG_driver_image(dig.data(), static_cast<uint32_t>(dig.size()), nullptr);
    EXPECT_NE(AIL_allocate_sample_handle(digital), nullptr);
    EXPECT_EQ(AIL_allocate_sample_handle(digital), nullptr);
}

// --- Timers ------------------------------------------------------------------------

int g_Ticks = 0;
uint32_t g_User = 0;
// Counts ticks and keeps the user value passed to the last one.
void CountTick(uint32_t user) {
    ++g_Ticks;
    g_User = user;
}

TEST_F(SoundKitTest, TimersTickAtTheirFrequency) {
    g_Ticks = 0;
    AilTimer t = AIL_register_timer(CountTick);
    ASSERT_GE(t, 0);
    AIL_set_timer_user(t, 1);
    // A registered timer does not tick until it is started. At 100 Hz one second gives 100 ticks,
    // at 50 Hz 50 more, and once released it gives none.
    AIL_set_timer_frequency(t, 100);
    Run(platform::kSecond);
    EXPECT_EQ(g_Ticks, 0);  // not started yet
    AIL_start_timer(t);
    Run(platform::kSecond);
    EXPECT_EQ(g_Ticks, 100);
    EXPECT_EQ(g_User, 1u);
    AIL_set_timer_frequency(t, 50);
    Run(platform::kSecond);
    EXPECT_EQ(g_Ticks, 150);
    AIL_release_timer_handle(t);
    Run(platform::kSecond);
    EXPECT_EQ(g_Ticks, 150);
}

// --- Settings files and driver files ------------------------------------------

class SoundKitFilesTest : public SoundKitTest {
protected:
    void SetUp() override {
        // The folder name carries the process id, so runs side by side do not share files.
        folder = std::filesystem::temp_directory_path() / ("brv_kit_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "SOUND");
        // The base SetUp installs the drivers, then the kit is shut down. The machine is reset
        // with drive index 2 on the folder, matching the C:\SOUND paths, and the kit starts again
        // with no drivers, so each test installs its own.
        SoundKitTest::SetUp();
        AIL_shutdown();
        platform::MachineSettings s;
        s.drives[2] = folder.string();
        platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
        platform::TheMachine().SetExitRoutine(ThrowingExit);
        AIL_startup();
    }
    // The base TearDown runs before the folder is removed.
    void TearDown() override {
        SoundKitTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Binary mode writes the text exactly, with no newline translation.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / "SOUND" / name, std::ios::binary) << text;
    }
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream(folder / "SOUND" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path folder;
};

TEST_F(SoundKitFilesTest, SettingsFilesReadBackWhatWasWritten) {
    Write("dig.ini", soundfmt::DriverIni("Mixer Card", "MIXCARD.DIG", 0x220, 7, 1, 5));
    AilIniRecord ini;
    ASSERT_TRUE(AIL_API_read_INI(&ini, "C:\\SOUND\\DIG.INI"));
    EXPECT_STREQ(ini.deviceName, "Mixer Card");
    EXPECT_STREQ(ini.driverName, "MIXCARD.DIG");
    EXPECT_EQ(ini.io.port, 0x220);
    EXPECT_EQ(ini.io.irq, 7);
    EXPECT_EQ(ini.io.dma8, 1);
    EXPECT_EQ(ini.io.dma16, 5);
    // Fields the file does not set stay -1.
    EXPECT_EQ(ini.io.reserved[0], -1);

    // Lower-case keys, blanks around a value, a key with no value, a number split by a blank and
    // an unknown key. The path has no drive letter, and the upper-case name finds the lower-case
    // file.
    Write("other.ini", "; a comment line\n  device   Two  Words  \n driver x.dig\n io_addr -1\nirq\n"
                       "dma_8_bit 3 5\nUNKNOWN 4\n");
    ASSERT_TRUE(AIL_API_read_INI(&ini, "\\SOUND\\OTHER.INI"));
    // Blanks around the value are trimmed, but blanks inside it are kept.
    EXPECT_STREQ(ini.deviceName, "Two  Words");
    EXPECT_EQ(ini.io.port, -1);
    EXPECT_EQ(ini.io.irq, -1);   // a key without a value is skipped
    EXPECT_EQ(ini.io.dma8, 35);  // blanks inside a number are skipped
    EXPECT_EQ(ini.io.dma16, -1);

    // A file with a device but no driver line is refused as corrupt.
    Write("bad.ini", "DEVICE Only a name\n");
    EXPECT_FALSE(AIL_API_read_INI(&ini, "C:\\SOUND\\BAD.INI"));
    EXPECT_STREQ(AIL_last_error(), "Corrupted .INI file");
    EXPECT_FALSE(AIL_API_read_INI(&ini, "C:\\SOUND\\NONE.INI"));
    // A line longer than the reader's buffer is read as two lines.
    Write("long.ini", "DEVICE " + std::string(90, 'a') + "\nDRIVER d.dig\n");
    ASSERT_TRUE(AIL_API_read_INI(&ini, "C:\\SOUND\\LONG.INI"));
    // The first 72 characters become the name, and the rest of the line, read as a line of its
    // own, does not replace it.
    EXPECT_EQ(std::string(ini.deviceName).size(), 72u);
}

TEST_F(SoundKitFilesTest, DriverFilesInstallByKind) {
    Write("MIXER.DIG", soundfmt::DriverFile(false, 0, "Mixer", {{0x220, 5, 1, 5}}));
    Write("OTHER.MDI", soundfmt::DriverFile(true, 1, "Other synthesiser", {}));
    // The file's own kind decides: a digital driver given to the MIDI installer is refused.
    EXPECT_EQ(AIL_install_MDI_driver_file("C:\\SOUND\\MIXER.DIG", nullptr), nullptr);
    EXPECT_STREQ(AIL_last_error(), "Invalid driver file");
    EXPECT_EQ(AIL_install_DIG_driver_file("C:\\SOUND\\MISSING.DIG", nullptr), nullptr);
    EXPECT_STREQ(AIL_last_error(), "Driver file not found");
    AilMdiDriver* mdi = AIL_install_MDI_driver_file("C:\\SOUND\\OTHER.MDI", nullptr);
    ASSERT_NE(mdi, nullptr);
    // The type is the second argument DriverFile was given.
    EXPECT_EQ(AIL_MDI_driver_type(mdi), 1);
    // Without settings, a hardware search takes the driver's own first ones.
    AIL_set_preference(kAilSearchHardware, 1);
    AilDigDriver* dig = AIL_install_DIG_driver_file("c:\\sound\\mixer.dig", nullptr);
    ASSERT_NE(dig, nullptr);
    EXPECT_EQ(platform::LastDriverIo().port, 0x220);
    EXPECT_EQ(platform::LastDriverIo().dma16, 5);
    AIL_uninstall_DIG_driver(dig);
    // Explicit port, irq, dma8 and dma16 settings are used when the hardware search is off.
    AilIoSettings io{0x240, 7, 3, -1, {}};
    AIL_set_preference(kAilSearchHardware, 0);
    dig = AIL_install_DIG_driver_file("C:\\SOUND\\MIXER.DIG", &io);
    ASSERT_NE(dig, nullptr);
    EXPECT_EQ(platform::LastDriverIo().port, 0x240);
    AIL_uninstall_DIG_driver(dig);
    // A default table that runs past the end of the file.
    Bytes cut = soundfmt::DriverFile(false, 0, "Mixer", {{1, 2, 3, 4}, {1, 2, 3, 4}});
    // Ten bytes cut from the end leave the second default entry incomplete, and the file is
    // refused.
    cut.resize(cut.size() - 10);
    Write("CUT.DIG", cut);
    EXPECT_EQ(AIL_install_DIG_driver_file("C:\\SOUND\\CUT.DIG", nullptr), nullptr);
    EXPECT_STREQ(AIL_last_error(), "Invalid driver file");
}

}  // namespace
