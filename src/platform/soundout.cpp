// The sound sinks: recording, discarding, and the choice between them.
#include "platform/soundout.h"

#include <algorithm>
#include <cstdlib>

#include "platform/machine.h"

namespace platform {
namespace {

SoundSink* g_Chosen = nullptr;

// The sinks live until the process ends: the sound manager's teardown at
// exit still talks to them, after the static objects made during the run
// are gone.
SoundSink& BackendSink() {
    static SoundSink* const discard = new SoundSink;
    static SoundSink* host = nullptr;
    if (TheMachine().Settings().backend != Backend::Sdl) return *discard;
    if (host == nullptr) host = MakeHostSink().release();
    return *host;
}

}  // namespace

void RecordingSink::SampleStarted(int handle, const void* data, int volume, int pan, int rate) {
    events.push_back({Event::Start, handle, data, volume, pan, rate});
}

void RecordingSink::SampleChanged(int handle, int volume, int pan, int rate) {
    events.push_back({Event::Change, handle, nullptr, volume, pan, rate});
}

void RecordingSink::SampleEnded(int handle) { events.push_back({Event::End, handle, nullptr, 0, 0, 0}); }

void RecordingSink::Midi(int port, uint8_t status, uint8_t data1, uint8_t data2) {
    events.push_back({Event::Midi, port, nullptr, status, data1, data2});
}

void RecordingSink::Output(const int16_t* stereo, int frames) {
    framesOut += frames;
    for (int i = 0; i < 2 * frames; ++i) peak = std::max(peak, std::abs(static_cast<int>(stereo[i])));
}

void SetSoundSink(SoundSink* sink) { g_Chosen = sink; }

SoundSink& TheSoundSink() { return g_Chosen != nullptr ? *g_Chosen : BackendSink(); }

}  // namespace platform
