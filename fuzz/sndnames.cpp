// The sound-name list: hostile bytes read as the list's text into the
// sample slots' own volumes, which the engine sound and every sample then
// play by: flat, placed, looped, and the engine at speed.
#include "fuzz/harness.h"
#include "hardware/miles.h"
#include "platform/machine.h"

namespace {

constexpr platform::Nanos kFrame = 30'000'000;
constexpr int kFrames = 3;
// The first and last sample slots and some between; the list's own file
// number is a slot's too, and holds no sound.
constexpr int32_t kSamples[] = {0x7401, 0x7402, 0x7443, 0x7446, 0x7460, 0x7462, 0x748C};
constexpr EngineSoundType kEngine = {100, 200, 300, 1, 0x7401};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const bool started = (InitSoundModule(), g_SoundManager.Init(), true);
    (void)started;
    SoundManager& s = g_SoundManager;
    for (SampleSlot& slot : g_Sound.samples) slot.ownVolume = 0;  // as the manager's start leaves them
    s.ReadSoundNames(data, size);
    fuzz::Survive([&] {
        s.SetVolumes(127, -1, 64, -1, 1);
        for (int32_t sample : kSamples) {
            s.PlayFlatSample(sample, 128 * 256, 64);
            s.PlaySample(sample, nullptr, 128);
            s.PlayLoopedSample(sample, nullptr, 255, 2);
        }
        s.SetEngineSound(kEngine, 1, 250);
        for (int frame = 0; frame < kFrames; ++frame) {
            platform::TheMachine().Advance(kFrame);
            s.Update();
        }
        s.StopEngineSound();
        s.StopAllSamples();
    });
    return 0;
}
