// The sound kit seen from the machine and from tests: its power-on, and
// what its handles are doing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/soundkit.h"

namespace platform {

inline constexpr int kKitMaxSamples = 16;
inline constexpr int kKitMaxSequences = 16;

// Forgets every driver, handle and timer (the machine is reset under it).
void SoundKitPowerOn();
bool SoundKitStarted();

struct KitSampleState {
    int32_t status = kAilFree;
    const void* file = nullptr;
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t rate = 0;
    int32_t loops = 0;
    uint32_t frame = 0;     // the frame it has reached
};

struct KitSequenceState {
    int32_t status = kAilFree;
    const void* file = nullptr;
    int32_t number = 0;
    int32_t volume = 0;
    uint16_t muted = 0;     // one bit per channel
};

KitSampleState SampleState(const AilSample* sample);
KitSequenceState SequenceState(const AilSequence* sequence);
int32_t DigitalMasterVolume();   // -1 without a digital driver
// The digital driver now installed (null: none): the video kit plays a
// video's sound on a sample handle of it.
AilDigDriver* InstalledDigitalDriver();
int32_t MusicMasterVolume();     // -1 without a music driver
// The I/O settings the last driver was installed with.
const AilIoSettings& LastDriverIo();
const std::string& TimbrePrefix();

}  // namespace platform
