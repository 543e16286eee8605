// The mixer.
#include "platform/mixer.h"

#include <algorithm>

namespace platform {
namespace {

// Pan 64 is the centre, where SetVoiceGains gives both sides their full share.
constexpr int kPanCentre = 64;

// Linear interpolation of one channel between frames index and next; fraction is in 1/65536 of a
// frame, so a 100, b 200 and fraction 0x8000 give 100 + (100 x 32768 >> 16) = 150.
int32_t Interpolate(const int16_t* s, size_t index, size_t next, int channels, int channel, uint32_t fraction) {
    int32_t a = s[index * channels + channel];
    int32_t b = s[next * channels + channel];
    return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * fraction) >> 16);
}

// Position runs in 32.32 frames. At the end a loopsLeft of 1 stops the voice, a larger count drops
// by one, and 0 loops forever. The modulo keeps any overshoot past the end. An empty sample stops
// first, so the modulo never divides by zero.
void MixVoice1(MixVoice& v, int32_t* mix, int frames) {
    if (v.frames == 0) {
        v.playing = false;
        return;
    }
    const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
    const int right = v.channels == 2 ? 1 : 0;
    for (int f = 0; f < frames; ++f) {
        if (v.position >= end) {
            if (v.loopsLeft == 1) {
                v.playing = false;
                return;
            }
            if (v.loopsLeft > 1) --v.loopsLeft;
            v.position %= end;
        }
        const size_t index = static_cast<size_t>(v.position >> 32);
        // The last frame interpolates with itself, so no read passes the sample's end.
        const size_t next = index + 1 < v.frames ? index + 1 : index;
        // The top 16 bits of the 32-bit fraction.
        const uint32_t fraction = static_cast<uint32_t>(v.position >> 16) & 0xFFFF;
        const int32_t l = Interpolate(v.samples, index, next, v.channels, 0, fraction);
        const int32_t r = right != 0 ? Interpolate(v.samples, index, next, v.channels, 1, fraction) : l;
        // The product is taken in 64 bits; a gain of 1 << 20 adds the sample unchanged.
        mix[2 * f] += static_cast<int32_t>((static_cast<int64_t>(l) * v.gainLeft) >> kGainShift);
        mix[2 * f + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * v.gainRight) >> kGainShift);
        v.position += v.step;
    }
}

}  // namespace

void SetVoiceGains(MixVoice* voice, int volume, int master, int pan) {
    volume = std::clamp(volume, 0, 127);
    master = std::clamp(master, 0, 127);
    pan = std::clamp(pan, 0, 127);
    // Pan 0 gives left 64 and right 0, pan 64 gives 64 on both, and pan 96 gives left 31 and right
    // 64.
    const int left = pan <= kPanCentre ? kPanCentre : 127 - pan;
    const int right = pan >= kPanCentre ? kPanCentre : pan;
    // 127 x 127 x 64 comes within 2% of 1 << 20.
    voice->gainLeft = volume * master * left;
    voice->gainRight = volume * master * right;
}

uint64_t VoiceStep(int rate, int mixRate) {
    // Rate over mix rate in 32.32: 11025 Hz mixed at 22050 Hz gives 1 << 31, half a frame per
    // output frame. A rate below 1 counts as 1.
    return (static_cast<uint64_t>(std::max(rate, 1)) << 32) / static_cast<uint64_t>(mixRate);
}

void MixVoices(MixVoice* voices, int count, int32_t* mix, int frames) {
    for (int i = 0; i < count; ++i)
        if (voices[i].playing) MixVoice1(voices[i], mix, frames);
}

void ClipMix(const int32_t* mix, int16_t* out, int frames) {
    // The 32-bit sums saturate at the 16-bit limits instead of wrapping.
    for (int i = 0; i < 2 * frames; ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
}

}  // namespace platform
