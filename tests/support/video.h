// Test support for videos: small images and videos to write with the
// Smacker writer, and what the video kit decodes of them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/smkfile.h"
#include "platform/smackkit.h"

namespace testvideo {

// The kinds of picture a test frame may hold.
enum class Picture {
    Noise,     // every pixel its own: full blocks with many pixel pairs
    Flat,      // one colour: fill blocks only
    Stripes,   // flat blocks beside busy ones
};

inline uint32_t Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

inline smkfile::Image MakeImage(int width, int height, Picture picture, int seed) {
    smkfile::Image image;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t p = 0;
            if (picture == Picture::Noise) p = static_cast<uint8_t>(Hash(static_cast<uint32_t>((seed * 977 + y) * 4099 + x)));
            else if (picture == Picture::Flat) p = static_cast<uint8_t>(seed * 37 + 5);
            else p = (x / 8 + seed) % 3 == 0 ? static_cast<uint8_t>(Hash(static_cast<uint32_t>(x * 31 + y))) : static_cast<uint8_t>(seed);
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = p;
        }
    for (int i = 0; i < 768; ++i) image.palette[static_cast<size_t>(i)] = static_cast<uint8_t>(Hash(static_cast<uint32_t>(seed * 1000 + i)) & 63);
    return image;
}

// A video of `count` frames of one picture kind, seeds 0, 1, 2...
inline smkfile::Video MakeVideo(int width, int height, int count, Picture picture, int32_t frameRate = 100) {
    smkfile::Video v;
    v.width = width;
    v.height = height;
    v.frameRate = frameRate;
    for (int f = 0; f < count; ++f) v.frames.push_back(MakeImage(width, height, picture, f));
    return v;
}

// A sound track of a rising saw, `frames` sample frames long.
inline smkfile::Track MakeTrack(int number, int rate, int channels, int bits, size_t frames) {
    smkfile::Track t;
    t.number = number;
    t.rate = rate;
    t.channels = channels;
    t.bits = bits;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i)
        t.samples.push_back(static_cast<int16_t>(static_cast<int>(i * 613 + number * 5000) % 60000 - 30000));
    return t;
}

inline std::string Bytes(const smkfile::Video& v) {
    std::string bytes, error;
    EXPECT_TRUE(smkfile::Write(v, &bytes, &error)) << error;
    return bytes;
}

// The kit's current frame, `pitch` bytes a row.
inline std::vector<uint8_t> Decoded(SmkVideo* video, uint32_t pitch) {
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * video->Height, 0xEE);
    EXPECT_EQ(SMK_decompress(video, pixels.data(), video->Height, pitch), 0);
    return pixels;
}

// How many pixels of the current frame differ from the image.
inline int Mismatches(SmkVideo* video, const smkfile::Image& image) {
    std::vector<uint8_t> pixels = Decoded(video, video->Width);
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i) wrong += pixels[i] != image.pixels[i];
    return wrong;
}

inline bool SamePalette(const SmkVideo* video, const smkfile::Image& image) {
    for (int i = 0; i < 768; ++i)
        if (video->Palette[i] != image.palette[static_cast<size_t>(i)]) return false;
    return true;
}

}  // namespace testvideo
