// The sound kit's mixer: the time to mix 10 ms of sound from 16 playing
// channels (the digital driver's whole set) at the mixing rate; the time
// per iteration is the answer, in microseconds.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/mixer.h"
#include "platform/soundout.h"

namespace {

constexpr int kChannels = 16;
constexpr int kFramesPer10Ms = platform::kMixRate / 100;

void BM_Mix16ChannelsFor10Ms(benchmark::State& state) {
    // A second of sound per channel at rates around the samples' own 11025 Hz,
    // looping, so that every channel plays through the whole run.
    std::vector<std::vector<int16_t>> sounds(kChannels);
    std::vector<platform::MixVoice> voices(kChannels);
    for (int c = 0; c < kChannels; ++c) {
        sounds[c].resize(11025 * (1 + c % 2));
        for (size_t i = 0; i < sounds[c].size(); ++i) sounds[c][i] = static_cast<int16_t>((i * (c + 3) * 97) % 20000 - 10000);
        platform::MixVoice& v = voices[c];
        v.samples = sounds[c].data();
        v.channels = 1 + c % 2;
        v.frames = sounds[c].size() / v.channels;
        v.step = platform::VoiceStep(8000 + 1000 * c, platform::kMixRate);
        v.loopsLeft = 0;
        v.playing = true;
        platform::SetVoiceGains(&v, 100, 127, c * 8);
    }
    std::vector<int32_t> mix(2 * kFramesPer10Ms);
    std::vector<int16_t> out(2 * kFramesPer10Ms);
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0);
        platform::MixVoices(voices.data(), kChannels, mix.data(), kFramesPer10Ms);
        platform::ClipMix(mix.data(), out.data(), kFramesPer10Ms);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Mix16ChannelsFor10Ms)->Unit(benchmark::kMicrosecond);

}  // namespace
