// Sample files the sound kit plays: RIFF WAVE (PCM, 8 or 16 bits, mono or
// stereo) and Creative voice files (8-bit and 16-bit PCM blocks, silence).
// They are decoded into 16-bit frames; anything else is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DecodedSound {
    std::vector<int16_t> samples;   // interleaved when stereo
    int channels = 1;
    int rate = 11025;
    int bytesPerFrame = 1;          // of the file's own data
};

// The longest sound the kit keeps (frames); longer ones are cut.
inline constexpr size_t kMaxSoundFrames = size_t{1} << 23;

bool DecodeSoundFile(const uint8_t* data, size_t size, DecodedSound* out, std::string* error);

}  // namespace platform
