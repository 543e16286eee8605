// The sound kit's mixer: adds every playing voice, resampled to the mixing
// rate with linear interpolation and scaled by its volume and pan, into a
// block of stereo frames, then clips the block to 16 bits.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

struct MixVoice {
    const int16_t* samples = nullptr;  // interleaved when stereo
    size_t frames = 0;
    int channels = 1;
    uint64_t position = 0;             // frames, 32.32 fixed point
    uint64_t step = 0;                 // frames per output frame, 32.32
    int32_t gainLeft = 0;              // 1 << 20 is full volume
    int32_t gainRight = 0;
    int32_t loopsLeft = 1;             // 0: forever
    bool playing = false;
};

inline constexpr int kGainShift = 20;

// Gains of a volume and a master volume (0-127) at a pan (0-127, 64 centre).
void SetVoiceGains(MixVoice* voice, int volume, int master, int pan);
// Step of a sound at `rate` Hz mixed at `mixRate`.
uint64_t VoiceStep(int rate, int mixRate);
// Adds `frames` stereo frames of every playing voice into `mix`; a voice
// that reaches its end after its last loop stops playing.
void MixVoices(MixVoice* voices, int count, int32_t* mix, int frames);
void ClipMix(const int32_t* mix, int16_t* out, int frames);

}  // namespace platform
