// Where the sound kit's output goes: the machine's sound sink. The kit tells
// it what it starts and changes and every MIDI message it plays, lets it add
// the rendered music into each mixed block, and hands it the block. The sdl
// backend's sink plays through the host's audio device with a General MIDI
// synthesiser; the headless machine's discards; tests record.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The rate, in frames a second, of the kit's mixed stereo output.
inline constexpr int kMixRate = 22050;

class SoundSink {
public:
    virtual ~SoundSink() = default;
    // A sample handle (0-based) starts or changes; volume and pan 0-127
    // (master volume applied), rate in Hz.
    virtual void SampleStarted(int handle, const void* data, int volume, int pan, int rate) {}
    virtual void SampleChanged(int handle, int volume, int pan, int rate) {}
    virtual void SampleEnded(int handle) {}
    // A MIDI message of sequence handle `port` (each handle has its own 16
    // channels).
    virtual void Midi(int port, uint8_t status, uint8_t data1, uint8_t data2) {}
    // Adds the music of the next `frames` stereo frames into `mix`.
    virtual void AddMusic(int32_t* mix, int frames) {}
    virtual void Output(const int16_t* stereo, int frames) {}
};

// Logs everything, for tests.
class RecordingSink : public SoundSink {
public:
    struct Event {
        enum Kind { Start, Change, End, Midi } kind;
        int handle;          // sample handle, or the sequence port
        const void* data;    // the sample file (Start)
        int a, b, c;         // volume, pan, rate; or status, data1, data2
    };
    void SampleStarted(int handle, const void* data, int volume, int pan, int rate) override;
    void SampleChanged(int handle, int volume, int pan, int rate) override;
    void SampleEnded(int handle) override;
    void Midi(int port, uint8_t status, uint8_t data1, uint8_t data2) override;
    void Output(const int16_t* stereo, int frames) override;

    std::vector<Event> events;
    int64_t framesOut = 0;
    int peak = 0;            // the loudest output sample so far
};

// The sink the kit uses: the one set here (tests), else the backend's own.
// Set it before the kit starts (AIL_startup).
void SetSoundSink(SoundSink* sink);
SoundSink& TheSoundSink();

// The sdl backend's sink: the host's audio device and a General MIDI
// synthesiser. Without a device or a soundfont the sound is silent, after
// one line on standard error.
std::unique_ptr<SoundSink> MakeHostSink();

}  // namespace platform
