// The Smacker writer: the header and table bytes of a small file, and the
// videos it refuses to write. (What a decoder makes of its files is tested
// with the video kit.)
#include "databuild/smkfile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/video.h"

namespace {

using testvideo::Picture;

uint32_t At32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

TEST(SmackerWriterTest, HeaderAndTables) {
    smkfile::Video v = testvideo::MakeVideo(8, 4, 2, Picture::Noise, -6667);
    v.frames[1].palette = v.frames[0].palette;
    v.tracks.push_back(testvideo::MakeTrack(3, 22050, 2, 16, 100));
    const std::string b = testvideo::Bytes(v);
    ASSERT_GT(b.size(), 104u + 10u);
    EXPECT_EQ(b.substr(0, 4), "SMK2");
    EXPECT_EQ(At32(b, 4), 8u);
    EXPECT_EQ(At32(b, 8), 4u);
    EXPECT_EQ(At32(b, 12), 2u);
    EXPECT_EQ(At32(b, 16), static_cast<uint32_t>(-6667));
    EXPECT_EQ(At32(b, 20), 0u);
    // Track 3: its largest chunk, and rate with present, 16-bit and stereo.
    EXPECT_EQ(At32(b, 24 + 4 * 3), 400u);  // 100 stereo frames: all go with the first frame
    EXPECT_EQ(At32(b, 24), 0u);
    EXPECT_EQ(At32(b, 72 + 4 * 3), 22050u | 0x70000000u);
    EXPECT_EQ(At32(b, 72), 0u);
    // Only the full-block and block-type trees are there.
    EXPECT_EQ(At32(b, 56), 0u);
    EXPECT_EQ(At32(b, 60), 0u);
    EXPECT_GT(At32(b, 64), 0u);
    EXPECT_GT(At32(b, 68), 0u);
    const uint32_t tree = At32(b, 52);
    EXPECT_EQ(tree % 4, 0u);
    // Frame sizes: key frames, multiples of 4, adding up to the file.
    const uint32_t first = At32(b, 104), second = At32(b, 108);
    EXPECT_EQ(first & 3, 1u);
    EXPECT_EQ(second & 3, 1u);
    EXPECT_EQ(104 + 8 + 2 + tree + (first & ~3u) + (second & ~3u), b.size());
    // Frame kinds: palette and track 3, then nothing (same palette, the sound is over).
    EXPECT_EQ(static_cast<uint8_t>(b[112]), 0x01 | (2 << 3));
    EXPECT_EQ(static_cast<uint8_t>(b[113]), 0);
    // The first frame begins with its palette record: 256 new colours.
    const size_t frame = 114 + tree;
    EXPECT_EQ(static_cast<uint8_t>(b[frame]), (1 + 768 + 3) / 4);
    EXPECT_EQ(static_cast<uint8_t>(b[frame + 1]), v.frames[0].palette[0]);
}

TEST(SmackerWriterTest, RefusesWhatItCannotWrite) {
    struct Case {
        const char* what;
        smkfile::Video video;
    };
    smkfile::Video narrow = testvideo::MakeVideo(8, 4, 1, Picture::Noise);
    narrow.width = 6;
    smkfile::Video none = testvideo::MakeVideo(8, 4, 1, Picture::Noise);
    none.frames.clear();
    smkfile::Video bright = testvideo::MakeVideo(8, 4, 1, Picture::Noise);
    bright.frames[0].palette[5] = 64;
    smkfile::Video small = testvideo::MakeVideo(8, 4, 1, Picture::Noise);
    small.frames[0].pixels.pop_back();
    smkfile::Video twice = testvideo::MakeVideo(8, 4, 1, Picture::Noise);
    twice.tracks = {testvideo::MakeTrack(1, 22050, 1, 16, 10), testvideo::MakeTrack(1, 22050, 1, 16, 10)};
    smkfile::Video eighth = testvideo::MakeVideo(8, 4, 1, Picture::Noise);
    eighth.tracks = {testvideo::MakeTrack(7, 22050, 1, 16, 10)};
    for (const Case& c : {Case{"width not a multiple of 4", narrow}, Case{"no frames", none},
                          Case{"an 8-bit palette component", bright}, Case{"an image too small", small},
                          Case{"a track twice", twice}, Case{"track 7", eighth}}) {
        std::string bytes, error;
        EXPECT_FALSE(smkfile::Write(c.video, &bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
