// The video kit on Smacker files: a hand-made file, files of the writer
// decoded frame for frame (pixels, palettes), frame timing on the virtual
// clock, the sound through the sound kit, and corrupt files refused at open.
#include "platform/smackkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "databuild/soundfmt.h"
#include "platform/kitstate.h"
#include "platform/soundout.h"
#include "support/files.h"
#include "support/video.h"

namespace smackkit_test {

using testfiles::WriteBytes;
using testvideo::Picture;
using Event = platform::RecordingSink::Event;

// One millisecond in the clock's nanoseconds, for advances and for the expected frame periods.
constexpr platform::Nanos kMs = 1000000;

// Appends v in little-endian byte order, low byte first: 13 (12 | 1) becomes 0D 00 00 00.
void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 4 x 4 video of one frame, assembled by hand: one fill block of colour
// 2Ah, whose palette entry is (10, 20, 30) and every other colour black.
std::string HandMadeFile() {
    // After the four signature bytes the header is little-endian 32-bit words: width at offset 4,
    // frames at 12, the tree data size at 52 and the first frame's size at 104. The damaged-file
    // test patches these same offsets.
    std::string f = "SMK2";
    for (uint32_t v : {4u, 4u, 1u, 100u, 0u}) Put32(f, v);  // width, height, frames, rate, flags
    for (int t = 0; t < 7; ++t) Put32(f, 0);               // largest sound chunks
    Put32(f, 12);                                           // tree data
    for (uint32_t v : {0u, 0u, 0u, 16u}) Put32(f, v);       // tree tables: only the type tree
    for (int t = 0; t < 7; ++t) Put32(f, 0);               // no sound tracks
    Put32(f, 0);
    Put32(f, 12 | 1);                                       // the frame: 12 bytes, a key frame
    f.push_back(0x01);                                      // it brings a palette
    // Three absent trees; the type tree: low bytes {03h}, high bytes {2Ah},
    // escapes 0, 1, 2, one leaf.
    for (int b : {0xD8, 0x80, 0x54, 0x00, 0x00, 0x04, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00}) f.push_back(static_cast<char>(b));
    // Palette: keep 42, colour 42 = (10, 20, 30), keep 128, keep 85.
    for (int b : {0x02, 0xA9, 0x0A, 0x14, 0x1E, 0xFF, 0xD4, 0x00}) f.push_back(static_cast<char>(b));
    for (int b : {0x00, 0x00, 0x00, 0x00}) f.push_back(static_cast<char>(b));  // blocks: one code of no bits
    return f;
}

// Each test gets a file system with drive C, a sink that records what the sound kit plays, and the
// kit's own allocator. TearDown closes any video a failed assertion left open before it shuts the
// sound kit down.
class SmackKitTest : public testfiles::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        platform::SetSoundSink(&sink);
        // This restores the default allocator, so the counting hooks of one test cannot reach the
        // next.
        SMK_set_memory_hooks(nullptr, nullptr);
    }
    void TearDown() override {
        // Tests set video to nullptr after each SMK_close, so only a video left open by an early
        // return is closed here, and none is closed twice.
        if (video != nullptr) SMK_close(video);
        AIL_shutdown();
        platform::SetSoundSink(nullptr);
        FileSystemTest::TearDown();
    }
    // One digital channel means the driver has a single sample handle; the tests below allocate
    // that handle after closing videos to show that each close or refused open gave it back.
    void StartSound() {
        AIL_startup();
        soundfmt::Bytes dig = soundfmt::DriverFile(false, 0, "Mixer", {{0x220, 5, 1, 5}});
        AIL_set_preference(kAilDigitalChannels, 1);
        digital = AIL_install_DIG_driver_image(dig.data(), static_cast<uint32_t>(dig.size()), nullptr);
        ASSERT_NE(digital, nullptr);
    }
    // Each call overwrites C:\VIDEO.SMK, so only the latest bytes are opened; tracks is the mask
    // that picks the sound track.
    SmkVideo* Open(const std::string& bytes, uint32_t tracks = kSmkAllTracks) {
        WriteBytes(Drive('C') / "VIDEO.SMK", bytes);
        return SMK_open("C:\\VIDEO.SMK", 0, 320000, tracks, 0);
    }
    // Shows the current frame and steps on, as a player does.
    void Show() {
        // Finishing comes before stepping on; timing, late counts and the start of the sound are
        // all tied to this pair of calls.
        SMK_finish_frame(video);
        SMK_next_frame(video);
    }
    std::vector<Event> Of(Event::Kind kind) const {
        std::vector<Event> out;
        for (const Event& e : sink.events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

    platform::RecordingSink sink;
    AilDigDriver* digital = nullptr;
    SmkVideo* video = nullptr;
};

// --- Decoding ------------------------------------------------------------------

TEST_F(SmackKitTest, AHandMadeFileDecodes) {
    // Palette is three bytes per colour, so colour 42 starts at index 126; colour 41's last byte
    // reading 0 shows that the kept entries stay black.
    video = Open(HandMadeFile());
    ASSERT_NE(video, nullptr) << SMK_last_error();
    EXPECT_EQ(video->Width, 4u);
    EXPECT_EQ(video->Height, 4u);
    EXPECT_EQ(video->Frames, 1u);
    EXPECT_EQ(video->FrameNum, 0u);
    EXPECT_EQ(video->PaletteChanged, 1u);
    EXPECT_EQ(video->Palette[3 * 42], 10);
    EXPECT_EQ(video->Palette[3 * 42 + 1], 20);
    EXPECT_EQ(video->Palette[3 * 42 + 2], 30);
    EXPECT_EQ(video->Palette[3 * 41 + 2], 0);
    // Into a buffer of 6-byte rows: the rest of each row is left alone.
    std::vector<uint8_t> pixels = testvideo::Decoded(video, 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(pixels[static_cast<size_t>(y * 6 + x)], x < 4 ? 0x2A : 0xEE) << x << "," << y;
}

TEST_F(SmackKitTest, WrittenFramesDecodeToTheirImages) {
    struct Case {
        const char* what;
        smkfile::Video video;
    };
    smkfile::Video mixed = testvideo::MakeVideo(64, 32, 3, Picture::Stripes);
    // Frame 1 repeats frame 0's palette, so its PaletteChanged must be 0; frame 2 differs in one
    // byte, so its PaletteChanged must be 1.
    mixed.frames[1].palette = mixed.frames[0].palette;  // a frame without a palette
    mixed.frames[2].palette[300] ^= 1;                  // one colour changed
    smkfile::Video flat = testvideo::MakeVideo(16, 8, 2, Picture::Flat);
    // The third flat frame is a copy of the first, so neither its pixels nor its palette change
    // from frame 1.
    flat.frames.push_back(flat.frames[0]);
    std::vector<Case> cases = {
        {"noise", testvideo::MakeVideo(48, 20, 4, Picture::Noise)},
        {"stripes and palette changes", mixed},
        {"flat colours", flat},
        {"large", testvideo::MakeVideo(160, 120, 2, Picture::Noise)},
        {"a single block", testvideo::MakeVideo(4, 4, 1, Picture::Noise)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        video = Open(testvideo::Bytes(c.video));
        ASSERT_NE(video, nullptr) << SMK_last_error();
        EXPECT_EQ(video->Width, static_cast<uint32_t>(c.video.width));
        EXPECT_EQ(video->Frames, c.video.frames.size());
        for (size_t n = 0; n < c.video.frames.size(); ++n) {
            SCOPED_TRACE(n);
            const smkfile::Image& image = c.video.frames[n];
            EXPECT_EQ(video->FrameNum, n);
            // PaletteChanged is 1 on the first frame and wherever the palette differs from the
            // frame before, and 0 otherwise.
            EXPECT_EQ(video->PaletteChanged, n == 0 || image.palette != c.video.frames[n - 1].palette ? 1u : 0u);
            EXPECT_TRUE(testvideo::SamePalette(video, image));
            EXPECT_EQ(testvideo::Mismatches(video, image), 0);
            Show();
        }
        // After the last frame the first comes again.
        EXPECT_EQ(video->FrameNum, 0u);
        EXPECT_EQ(video->PaletteChanged, 1u);
        EXPECT_EQ(testvideo::Mismatches(video, c.video.frames[0]), 0);
        // The pointer is cleared so TearDown does not close this video a second time.
        SMK_close(video);
        video = nullptr;
    }
}

// --- Timing --------------------------------------------------------------------

TEST_F(SmackKitTest, FramesFallDueAtTheFileRate) {
    // The expected periods map rate 100 to 100 ms, -5000 to 50 ms, 0 to the same 100 ms as 100,
    // and 33 to 33 ms.
    struct Case {
        int32_t rate;
        platform::Nanos period;
    };
    for (Case c : {Case{100, 100 * kMs}, Case{-5000, 50 * kMs}, Case{0, 100 * kMs}, Case{33, 33 * kMs}}) {
        SCOPED_TRACE(c.rate);
        video = Open(testvideo::Bytes(testvideo::MakeVideo(8, 8, 4, Picture::Noise, c.rate)));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(SMK_wait(video), 0);  // the first frame is due at once
        // Frame 0 is shown 7 ms after the open, and later frames fall due counted from that
        // moment, not from the open.
        platform::TheMachine().Advance(7 * kMs);
        const platform::Nanos start = platform::TheMachine().Now();
        Show();
        for (uint32_t n = 1; n < 4; ++n) {
            // One nanosecond before frame n falls due, SMK_wait reports 1; one nanosecond later it
            // reports 0. With a 100 ms period, frame 1 falls due 100000000 ns after start.
            platform::TheMachine().WaitUntil(start + n * c.period - 1);
            EXPECT_EQ(SMK_wait(video), 1) << n;
            platform::TheMachine().Advance(1);
            EXPECT_EQ(SMK_wait(video), 0) << n;
            Show();
        }
        SmkSummary s;
        SMK_summary(video, &s);
        // Four frames: frame 0 before the loop and frames 1 to 3 inside it.
        EXPECT_EQ(s.FramesShown, 4u);
        // FramePeriod is in microseconds: 100 ms gives 100000 and 33 ms gives 33000.
        EXPECT_EQ(s.FramePeriod, static_cast<uint32_t>(c.period / 1000));
        EXPECT_EQ(s.FramesLate, 0u);
        SMK_close(video);
        video = nullptr;
    }
}

TEST_F(SmackKitTest, AFrameShownAfterTheNextWasDueCountsLate) {
    video = Open(testvideo::Bytes(testvideo::MakeVideo(8, 8, 4, Picture::Noise, 100)));
    ASSERT_NE(video, nullptr);
    // Trace at 100 ms a frame: frame 0 is shown at 0, frame 1 at 150 (due at 100, before frame 2
    // falls due at 200) and frame 2 at 300 (due at 200, shown just as frame 3 falls due).
    Show();
    platform::TheMachine().Advance(150 * kMs);
    Show();  // frame 1, 50 ms after it was due: in time
    platform::TheMachine().Advance(150 * kMs);
    Show();  // frame 2 at 300 ms, when frame 3 is due: late
    SmkSummary s;
    SMK_summary(video, &s);
    // The summary is read as plain 32-bit words, so the late count must sit in the fifth word; it
    // holds 1 for frame 2.
    const uint32_t* fields = reinterpret_cast<const uint32_t*>(&s);
    EXPECT_EQ(fields[4], 1u);  // the fifth field
    // 300 matches the 300 ms of virtual time that passed since frame 0 was shown.
    EXPECT_EQ(s.PlayTime, 300u);
}

// --- Sound ------------------------------------------------------------------------

// The samples of the sound the kit handed to the sound kit (a WAVE file).
std::vector<int16_t> WaveSamples(const void* file) {
    const uint8_t* w = static_cast<const uint8_t*>(file);
    // The data size is read little-endian from bytes 40 to 43, and the samples are copied from
    // byte 44. This relies on the file having the usual 44-byte header, with the data chunk
    // directly after the format chunk.
    uint32_t bytes = w[40] | (w[41] << 8) | (w[42] << 16) | (static_cast<uint32_t>(w[43]) << 24);
    std::vector<int16_t> s(bytes / 2);
    std::memcpy(s.data(), w + 44, bytes);
    return s;
}

TEST_F(SmackKitTest, TheSoundTrackPlaysFromTheFirstFrame) {
    struct Case {
        const char* what;
        int rate, channels, bits;
    };
    for (Case c : {Case{"16-bit mono", 22050, 1, 16}, Case{"8-bit stereo", 11025, 2, 8}}) {
        SCOPED_TRACE(c.what);
        StartSound();
        sink.events.clear();
        smkfile::Video v = testvideo::MakeVideo(8, 8, 5, Picture::Noise, 100);
        // rate / 2 samples: half a second of sound, which is still playing when the clock is
        // advanced by 200 ms below.
        v.tracks.push_back(testvideo::MakeTrack(0, c.rate, c.channels, c.bits, static_cast<size_t>(c.rate / 2)));
        video = Open(testvideo::Bytes(v));
        ASSERT_NE(video, nullptr) << SMK_last_error();
        // Opening alone starts nothing; the sound begins with the first Show.
        EXPECT_TRUE(Of(Event::Start).empty());
        Show();
        std::vector<Event> starts = Of(Event::Start);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].c, c.rate);
        std::vector<int16_t> played = WaveSamples(starts[0].data);
        ASSERT_EQ(played.size(), v.tracks[0].samples.size());
        for (size_t i = 0; i < played.size(); ++i) {
            // An 8-bit track keeps only the top eight bits of each sample, so 1234h comes back as
            // 1200h.
            const int16_t want = c.bits == 8 ? static_cast<int16_t>(v.tracks[0].samples[i] & ~0xFF) : v.tracks[0].samples[i];
            ASSERT_EQ(played[i], want) << i;
        }
        platform::TheMachine().Advance(200 * kMs);
        EXPECT_GT(sink.peak, 0);
        SmkSummary s;
        SMK_summary(video, &s);
        EXPECT_EQ(s.SoundTrack, 0u);
        SMK_sound_off(video);
        // Turning the sound off ends the one playing sample, and exactly one End event is
        // recorded.
        EXPECT_EQ(Of(Event::End).size(), 1u);
        SMK_close(video);
        video = nullptr;
        // The sound kit is shut down for each case, so the next StartSound installs a fresh
        // driver.
        AIL_shutdown();
    }
}

TEST_F(SmackKitTest, TheLowestTrackTheMaskAllowsPlays) {
    StartSound();
    smkfile::Video v = testvideo::MakeVideo(8, 8, 2, Picture::Noise, 100);
    v.tracks.push_back(testvideo::MakeTrack(2, 11025, 1, 16, 1000));
    v.tracks.push_back(testvideo::MakeTrack(5, 22050, 1, 16, 1000));
    struct Case {
        uint32_t mask;
        uint32_t track;
    };
    // Tracks 2 and 5 exist. With all tracks allowed the lowest, 2, plays; bit 5 alone picks 5; bit
    // 1 alone and an empty mask match no track, and the summary reports FFFFFFFFh.
    for (Case c : {Case{kSmkAllTracks, 2}, Case{kSmkFirstTrackBit << 5, 5}, Case{kSmkFirstTrackBit << 1, 0xFFFFFFFF},
                   Case{0, 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.mask);
        video = Open(testvideo::Bytes(v), c.mask);
        ASSERT_NE(video, nullptr);
        SmkSummary s;
        SMK_summary(video, &s);
        EXPECT_EQ(s.SoundTrack, c.track);
        SMK_close(video);
        video = nullptr;
    }
    // Closing gave the driver's one handle back each time.
    AilSample* h = AIL_allocate_sample_handle(digital);
    EXPECT_NE(h, nullptr);
    AIL_release_sample_handle(h);
}

// No StartSound here, so no digital driver is installed: nothing reaches the sink, and the track
// reads as FFFFFFFFh even though the file has one.
TEST_F(SmackKitTest, WithoutADigitalDriverTheVideoIsSilent) {
    smkfile::Video v = testvideo::MakeVideo(8, 8, 2, Picture::Noise, 100);
    v.tracks.push_back(testvideo::MakeTrack(0, 22050, 1, 16, 1000));
    video = Open(testvideo::Bytes(v));
    ASSERT_NE(video, nullptr);
    Show();
    EXPECT_TRUE(sink.events.empty());
    SmkSummary s;
    SMK_summary(video, &s);
    EXPECT_EQ(s.SoundTrack, 0xFFFFFFFFu);
}

// --- Memory and damaged files ---------------------------------------------------------

int g_Blocks = 0;
void* CountingAlloc(uint32_t bytes) {
    // g_Blocks counts blocks that are still live, so it returns to 0 only when every block taken
    // through the hooks has been freed through them.
    ++g_Blocks;
    return ::operator new(bytes);
}
void CountingFree(void* block) {
    --g_Blocks;
    ::operator delete(block);
}

TEST_F(SmackKitTest, TheKitsMemoryComesFromTheHooks) {
    SMK_set_memory_hooks(CountingAlloc, CountingFree);
    StartSound();
    smkfile::Video v = testvideo::MakeVideo(8, 8, 2, Picture::Noise, 100);
    v.tracks.push_back(testvideo::MakeTrack(0, 22050, 1, 16, 1000));
    video = Open(testvideo::Bytes(v));
    ASSERT_NE(video, nullptr);
    EXPECT_GE(g_Blocks, 3);  // the handle, the file, the sound
    SMK_close(video);
    video = nullptr;
    EXPECT_EQ(g_Blocks, 0);
    // A refused open must also give back everything it allocated.
    EXPECT_EQ(Open("not a video"), nullptr);
    EXPECT_EQ(g_Blocks, 0);
    SMK_set_memory_hooks(nullptr, nullptr);
}

// Each case cuts or patches a good file at the header offsets described in HandMadeFile: 4 for the
// width, 12 for the frame count, 52 for the tree data size and 104 for the first frame's size.
TEST_F(SmackKitTest, DamagedFilesAreRefusedAtOpen) {
    smkfile::Video v = testvideo::MakeVideo(16, 8, 3, Picture::Stripes, 100);
    v.tracks.push_back(testvideo::MakeTrack(0, 22050, 1, 16, 2000));
    const std::string good = testvideo::Bytes(v);
    StartSound();
    EXPECT_EQ(SMK_open("C:\\MISSING.SMK", 0, 320000, kSmkAllTracks, 0), nullptr);
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"another format", "RIFF" + good.substr(4)},
        {"header only", good.substr(0, 104)},
        {"no trees", good.substr(0, 104 + 5 * 3)},
        {"last frame cut", good.substr(0, good.size() - 8)},
        {"last byte cut", good.substr(0, good.size() - 1)},
    };
    // This writes value little-endian over four bytes of a copy of the good file, leaving the
    // original untouched.
    auto patched = [&](size_t at, uint32_t value) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return b;
    };
    cases.push_back({"no frames", patched(12, 0)});
    cases.push_back({"more frames than stored", patched(12, 5)});
    cases.push_back({"a huge width", patched(4, 0x7FFFFFFF)});
    cases.push_back({"a huge tree size", patched(52, 0xFFFFFFF0)});
    cases.push_back({"a huge frame size", patched(104, 0xFFFFFFF1)});
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Open(bytes), nullptr);
        // Every refusal leaves a message, never an empty string.
        EXPECT_STRNE(SMK_last_error(), "");
    }
    // The driver's handle is free again after every refusal.
    AilSample* h = AIL_allocate_sample_handle(digital);
    EXPECT_NE(h, nullptr);
    AIL_release_sample_handle(h);
}

// Bytes changed anywhere: the file is refused or plays every frame through.
TEST_F(SmackKitTest, CorruptBytesNeverCrashTheKit) {
    smkfile::Video v = testvideo::MakeVideo(16, 8, 3, Picture::Stripes, 100);
    v.tracks.push_back(testvideo::MakeTrack(0, 22050, 1, 16, 2000));
    const std::string good = testvideo::Bytes(v);
    // A fixed seed makes every run change the same bytes, so a failing round can be repeated.
    std::mt19937 random(1997);
    int opened = 0;
    for (int round = 0; round < 200; ++round) {
        std::string bad = good;
        // Rounds change one to four bytes in turn: round 0 changes 1, round 3 changes 4, round 4
        // changes 1 again.
        const int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i)
            bad[random() % bad.size()] = static_cast<char>(random() & 0xFF);
        video = Open(bad);
        if (video == nullptr) continue;
        ++opened;
        std::vector<uint8_t> pixels(static_cast<size_t>(video->Width) * video->Height);
        // One decode more than the frame count crosses the wrap back to frame 0 as well.
        for (uint32_t n = 0; n <= video->Frames; ++n) {
            EXPECT_EQ(SMK_decompress(video, pixels.data(), video->Height, video->Width), 0);
            Show();
        }
        SMK_close(video);
        video = nullptr;
    }
    // At least one damaged file must have opened, or the decoding half of the test would never
    // run.
    EXPECT_GT(opened, 0);
}

}  // namespace
