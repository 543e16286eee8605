// Decoding of RIFF WAVE and Creative voice files. Every length in a file is
// checked against what is really there.
#include "platform/wavefile.h"

#include <algorithm>
#include <cstring>

#include "H/bytes.h"

namespace platform {
namespace {

// Only the first kVoiceMagicLength bytes of this literal are compared, so its terminating NUL
// plays no part in recognising a voice file.
constexpr char kVoiceMagic[] = "Creative Voice File\x1A";
constexpr size_t kVoiceMagicLength = 20;
constexpr uint16_t kWavePcm = 1;

using bytes::Get16;
using bytes::Get32;
// Reads a little-endian 24-bit value: the bytes 10h, 20h, 03h give 032010h.
uint32_t Get24(const uint8_t* p) { return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16); }

// Appends PCM of `bits` per sample and `channels` to the decoded sound,
// converting the channel count to the sound's own.
void AppendPcm(DecodedSound* s, const uint8_t* p, size_t bytes, int bits, int channels) {
    // A 16-bit stereo frame is 2 x 2 = 4 bytes; the division below drops any trailing partial
    // frame.
    const size_t frameBytes = static_cast<size_t>(bits / 8) * channels;
    size_t frames = bytes / frameBytes;
    const size_t have = s->samples.size() / s->channels;
    // Caps the sound at kMaxSoundFrames in total; the inner min keeps the subtraction from
    // wrapping to a huge count when the sound already holds that many frames or more.
    frames = std::min(frames, kMaxSoundFrames - std::min(have, kMaxSoundFrames));
    s->samples.reserve(s->samples.size() + frames * static_cast<size_t>(s->channels));
    for (size_t f = 0; f < frames; ++f, p += frameBytes) {
        int v[2];
        // 8-bit samples are unsigned and centred on 128, so they are shifted into signed 16-bit
        // range (0 gives -32768, 255 gives 32512); 16-bit samples are taken as signed.
        for (int c = 0; c < channels; ++c)
            v[c] = bits == 8 ? (p[c] - 128) << 8 : static_cast<int16_t>(Get16(p + 2 * c));
        if (s->channels == channels) {
            for (int c = 0; c < channels; ++c) s->samples.push_back(static_cast<int16_t>(v[c]));
        } else if (s->channels == 2) {
            s->samples.push_back(static_cast<int16_t>(v[0]));
            s->samples.push_back(static_cast<int16_t>(v[0]));
        } else {
            // A stereo source feeding a mono sound is averaged in int, so 30000 and 20000 give
            // 25000 without overflow.
            s->samples.push_back(static_cast<int16_t>((v[0] + v[1]) / 2));
        }
    }
}

// Adds zero samples for every channel, under the same frame cap as AppendPcm.
void AppendSilence(DecodedSound* s, size_t frames) {
    const size_t have = s->samples.size() / s->channels;
    frames = std::min(frames, kMaxSoundFrames - std::min(have, kMaxSoundFrames));
    s->samples.insert(s->samples.end(), frames * s->channels, 0);
}

// Returns false so that a caller can record the reason and fail in one statement.
bool Fail(std::string* error, const char* why) {
    *error = why;
    return false;
}

bool DecodeWave(const uint8_t* data, size_t size, DecodedSound* out, std::string* error) {
    // The RIFF size at bytes 4 to 7 is ignored; chunks are walked from byte 12.
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) return Fail(error, "Not a WAVE file");
    size_t pos = 12;
    bool haveFormat = false;
    int bits = 0;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        // Clamps a chunk's declared length to the bytes that follow its 8-byte header, so a false
        // size never reads past the buffer.
        size_t length = std::min<size_t>(Get32(chunk + 4), size - pos - 8);
        // Offsets count from the chunk start, header included: format tag at 8, channels at 10,
        // rate at 12, bits at 22. A later "fmt " chunk overrides an earlier one.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            int channels = Get16(chunk + 10);
            bits = Get16(chunk + 22);
            if (Get16(chunk + 8) != kWavePcm || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return Fail(error, "Unsupported WAVE format");
            out->channels = channels;
            out->rate = static_cast<int>(std::min<uint32_t>(Get32(chunk + 12), 1000000));
            out->bytesPerFrame = channels * bits / 8;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "WAVE data before its format");
            AppendPcm(out, chunk + 8, length, bits, out->channels);
            // Only the first data chunk is decoded.
            return true;
        }
        // Chunks are padded to an even length. Because of the clamp, pos can pass size by at most
        // the pad byte, which ends the loop.
        pos += 8 + length + (length & 1);
    }
    return Fail(error, "WAVE file without data");
}

// Creative voice file blocks: 0 end, 1 sound data, 2 more data, 3 silence,
// 8 extended format for the next block 1, 9 sound data with its own format.
bool DecodeVoice(const uint8_t* data, size_t size, DecodedSound* out, std::string* error) {
    if (size < 26) return Fail(error, "Not a voice file");
    // The first block starts at the header size stored after the magic; if that lies beyond the
    // data, no block is read and decoding fails.
    size_t pos = Get16(data + kVoiceMagicLength);
    bool first = true;
    int bits = 8, channels = 1;
    int extendedChannels = 0;
    // The first block that carries sound fixes the output format; later blocks only set the bits
    // and channels that a following type 2 block continues in.
    auto take = [&](int rate, int b, int c) {
        if (first) {
            out->channels = c;
            out->rate = rate;
            out->bytesPerFrame = c * b / 8;
            first = false;
        }
        bits = b;
        channels = c;
    };
    while (pos < size && data[pos] != 0) {
        if (pos + 4 > size) break;
        const uint8_t type = data[pos];
        const size_t length = std::min<size_t>(Get24(data + pos + 1), size - pos - 4);
        const uint8_t* block = data + pos + 4;
        switch (type) {
            case 1:
                if (length >= 2 && block[1] == 0) {
                    int c = extendedChannels != 0 ? extendedChannels : 1;
                    // Time constant 156 gives 1000000 / 100 = 10000 Hz; after a type 8 block the
                    // constant covers both channels, so the rate is divided by the channel count.
                    int rate = 1000000 / (256 - block[0]);
                    if (extendedChannels != 0) rate /= c;
                    take(rate, 8, c);
                    AppendPcm(out, block + 2, length - 2, 8, c);
                }
                // A type 8 setting applies to the next type 1 block only.
                extendedChannels = 0;
                break;
            case 2:
                if (!first) AppendPcm(out, block, length, bits, channels);
                break;
            case 3:
                if (length >= 3) {
                    if (first) take(1000000 / (256 - block[2]), 8, 1);
                    // A stored count of 999 gives 1000 frames of silence.
                    AppendSilence(out, static_cast<size_t>(Get16(block)) + 1);
                }
                break;
            case 8:
                // Byte 2 must be codec 0 (8-bit); a nonzero byte 3 means stereo.
                if (length >= 4 && block[2] == 0) extendedChannels = block[3] != 0 ? 2 : 1;
                break;
            case 9:
                if (length >= 12) {
                    int rate = static_cast<int>(std::min<uint32_t>(Get32(block), 1000000));
                    int b = block[4], c = block[5];
                    uint16_t codec = Get16(block + 6);
                    // Codec 0 is accepted only with 8 bits and codec 4 only with 16; any other
                    // block is skipped without error.
                    bool pcm = (codec == 0 && b == 8) || (codec == 4 && b == 16);
                    if (pcm && (c == 1 || c == 2) && rate > 0) {
                        take(rate, b, c);
                        AppendPcm(out, block + 12, length - 12, b, c);
                    }
                }
                break;
            default: break;  // markers, texts and repeats carry no sound
        }
        pos += 4 + length;
    }
    if (first) return Fail(error, "Voice file without sound");
    return true;
}

}  // namespace

bool DecodeSoundFile(const uint8_t* data, size_t size, DecodedSound* out, std::string* error) {
    *out = DecodedSound{};
    if (data == nullptr) return Fail(error, "No sample data");
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return DecodeWave(data, size, out, error);
    if (size >= kVoiceMagicLength && std::memcmp(data, kVoiceMagic, kVoiceMagicLength) == 0)
        return DecodeVoice(data, size, out, error);
    return Fail(error, "Unknown sample format");
}

}  // namespace platform
