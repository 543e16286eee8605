// The sdl backend's sound: the mixed output goes through a lock-free ring to
// the host's audio device, whose callback thread only pulls from the ring;
// music is rendered by FluidSynth with a General MIDI soundfont from the
// host's packages.
#include <fcntl.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/hostlib.h"
#include "platform/hostsdl.h"
#include "platform/soundout.h"
#include "platform/hostmem.h"

namespace platform {
namespace {

// Tried in this order; the first file that opens for reading is the one loaded.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};
// Port p carries synth channels p*16 to p*16+15: port 2 with status 0x93 plays on channel 35, and
// the synth is set up with 256 channels.
constexpr int kPorts = 16;                   // sequence handles, 16 channels each
// One slot always stays empty so that a full ring differs from an empty one, so it holds at most
// kRingFrames - 1 frames.
constexpr int kRingFrames = kMixRate / 2;    // half a second
constexpr int kCushionFrames = kMixRate / 16;
constexpr double kGain = 0.5;

// Standard error goes to /dev/null while the host's sound library looks for
// a device: without one, ALSA prints a line for each step of its search,
// and the program says in one line of its own what came of it.
class QuietStandardError {
public:
    // Buffered text is flushed first so it still reaches the real stream. If /dev/null or dup
    // fails, standard error is left as it is and saved_ stays -1, so the destructor does nothing.
    QuietStandardError() {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = ::dup(STDERR_FILENO);
        if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// One producer (the machine's main flow), one consumer (the audio callback).
class FrameRing {
public:
    FrameRing() : data_(2 * kRingFrames) {}
    // Room is the free slots less the one kept empty: with w = 2 and r = 5, used is (2 + N - 5) %
    // N = N - 3, leaving 2 frames. The acquire load of read_ pairs with Pull's release store, so
    // slots the consumer has finished with are seen as free.
    void Push(const int16_t* stereo, int frames) {
        size_t w = write_.load(std::memory_order_relaxed);
        size_t r = read_.load(std::memory_order_acquire);
        int room = kRingFrames - 1 - static_cast<int>((w + kRingFrames - r) % kRingFrames);
        frames = std::min(frames, room);  // a full ring drops the newest
        for (int i = 0; i < frames; ++i) {
            data_[2 * w] = stereo[2 * i];
            data_[2 * w + 1] = stereo[2 * i + 1];
            w = (w + 1) % kRingFrames;
        }
        // The release store publishes the samples written above, so the consumer never reads a
        // slot before its data.
        write_.store(w, std::memory_order_release);
    }
    // The acquire load of write_ makes the producer's samples visible before they are copied;
    // read_ is stored with release only after the copy, so Push cannot overwrite frames still
    // being read.
    void Pull(int16_t* stereo, int frames) {
        size_t r = read_.load(std::memory_order_relaxed);
        size_t w = write_.load(std::memory_order_acquire);
        int i = 0;
        for (; i < frames && r != w; ++i) {
            stereo[2 * i] = data_[2 * r];
            stereo[2 * i + 1] = data_[2 * r + 1];
            r = (r + 1) % kRingFrames;
        }
        std::fill(stereo + 2 * i, stereo + 2 * frames, 0);  // an underrun is silence
        read_.store(r, std::memory_order_release);
    }

private:
    // Interleaved stereo, left then right, two samples per frame.
    HostVector<int16_t> data_;
    std::atomic<size_t> write_{0};
    std::atomic<size_t> read_{0};
};

// The FluidSynth routines the sink calls, bound when the sink is made
// (the host's synthesiser library and the libraries it needs).
#define BRV_MUSIC_CALLS(X)                                                                              \
    X(delete_fluid_settings) X(delete_fluid_synth) X(fluid_set_log_function) X(fluid_settings_setint)  \
    X(fluid_settings_setnum) X(fluid_synth_cc) X(fluid_synth_channel_pressure)                         \
    X(fluid_synth_key_pressure) X(fluid_synth_noteoff) X(fluid_synth_noteon) X(fluid_synth_pitch_bend) \
    X(fluid_synth_program_change) X(fluid_synth_program_reset) X(fluid_synth_set_channel_type)         \
    X(fluid_synth_sfload) X(fluid_synth_write_s16) X(new_fluid_settings) X(new_fluid_synth)

struct MusicCalls {
    BRV_MUSIC_CALLS(BRV_HOST_CALL)
};
MusicCalls g_fluid;

// True once every routine is bound.
bool BindMusicLibrary() {
    static const bool bound = BRV_BIND_HOST_CALLS(BRV_MUSIC_CALLS, BRV_MUSIC_LIBRARY, g_fluid);
    return bound;
}

// The audio device and the synthesiser are opened independently: either may be missing, leaving
// that part silent while the other still works.
class HostSink : public SoundSink {
public:
    HostSink() {
        OpenDevice();
        OpenSynth();
    }
    // Closing the device stops its callback before the ring, a member destroyed after this body,
    // goes away.
    ~HostSink() override {
        if (device_ != 0) {
            g_sdl.SDL_CloseAudioDevice(device_);
            g_sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (synth_ != nullptr) g_fluid.delete_fluid_synth(synth_);
        if (settings_ != nullptr) g_fluid.delete_fluid_settings(settings_);
    }

    void Midi(int port, uint8_t status, uint8_t data1, uint8_t data2) override {
        if (synth_ == nullptr || port < 0 || port >= kPorts) return;
        int channel = port * 16 + (status & 0x0F);
        switch (status & 0xF0) {
            case 0x80: g_fluid.fluid_synth_noteoff(synth_, channel, data1); break;
            case 0x90: g_fluid.fluid_synth_noteon(synth_, channel, data1, data2); break;
            case 0xA0: g_fluid.fluid_synth_key_pressure(synth_, channel, data1, data2); break;
            case 0xB0: g_fluid.fluid_synth_cc(synth_, channel, data1, data2); break;
            case 0xC0: g_fluid.fluid_synth_program_change(synth_, channel, data1); break;
            case 0xD0: g_fluid.fluid_synth_channel_pressure(synth_, channel, data1); break;
            // A 14-bit bend value: data1 gives the low seven bits and data2 the high seven, so
            // 0x00, 0x40 gives 8192, the centre.
            case 0xE0: g_fluid.fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
            default: break;
        }
    }

    // FluidSynth writes left at offset 0 and right at offset 1, both with stride 2, into one
    // buffer; the samples are added into the 32-bit mix rather than replacing it.
    void AddMusic(int32_t* mix, int frames) override {
        if (synth_ == nullptr) return;
        music_.resize(2 * static_cast<size_t>(frames));
        g_fluid.fluid_synth_write_s16(synth_, frames, music_.data(), 0, 2, music_.data(), 1, 2);
        for (int i = 0; i < 2 * frames; ++i) mix[i] += music_[i];
    }

    // Without a device the frames are dropped, so the ring fills only when something consumes it.
    void Output(const int16_t* stereo, int frames) override {
        if (device_ != 0) ring_.Push(stereo, frames);
    }

private:
    // Runs on the audio thread and does nothing but pull from the ring; each frame is 4 bytes, two
    // 16-bit channels.
    static void Callback(void* self, Uint8* stream, int bytes) {
        static_cast<HostSink*>(self)->ring_.Pull(reinterpret_cast<int16_t*>(stream), bytes / 4);
    }

    void OpenDevice() {
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        // Frames per callback that the device is asked for.
        want.samples = 512;
        want.callback = Callback;
        want.userdata = this;
        if (!BindSdl()) {
            std::fprintf(stderr, "sound: no audio device (no SDL library): the game is silent\n");
            return;
        }
        bool started = false;
        {
            // The scope ends before the error line below, so that line reaches the restored
            // standard error.
            QuietStandardError quiet;
            started = g_sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            if (started) device_ = g_sdl.SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        }
        if (device_ == 0) {
            std::fprintf(stderr, "sound: no audio device (%s): the game is silent\n", g_sdl.SDL_GetError());
            // The subsystem started but no device opened, so it is shut down here; the destructor
            // only quits it when device_ is set.
            if (started) g_sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        // A little silence ahead, so that the main flow's uneven pace does
        // not run the device dry.
        HostVector<int16_t> cushion(2 * kCushionFrames, 0);
        // The cushion is queued before the device is unpaused, so the first callbacks find frames.
        ring_.Push(cushion.data(), kCushionFrames);
        g_sdl.SDL_PauseAudioDevice(device_, 0);
    }

    void OpenSynth() {
        if (!BindMusicLibrary()) {
            std::fprintf(stderr, "sound: no synthesiser: the music is silent\n");
            return;
        }
        // A null function for every level silences the library's own log output.
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            g_fluid.fluid_set_log_function(level, nullptr, nullptr);
        const char* font = nullptr;
        // A file counts only if it can be opened; it is closed again at once and loaded by path
        // below.
        for (const char* f : kSoundFonts)
            if (std::FILE* probe = std::fopen(f, "rb")) {
                std::fclose(probe);
                font = f;
                break;
            }
        if (font == nullptr) {
            std::fprintf(stderr, "sound: no General MIDI soundfont: the music is silent\n");
            return;
        }
        settings_ = g_fluid.new_fluid_settings();
        g_fluid.fluid_settings_setnum(settings_, "synth.sample-rate", kMixRate);
        g_fluid.fluid_settings_setint(settings_, "synth.midi-channels", kPorts * 16);
        g_fluid.fluid_settings_setnum(settings_, "synth.gain", kGain);
        synth_ = g_fluid.new_fluid_synth(settings_);
        // A synth that cannot load the font is deleted and synth_ set to null, which makes Midi
        // and AddMusic do nothing.
        if (synth_ == nullptr || g_fluid.fluid_synth_sfload(synth_, font, 1) == FLUID_FAILED) {
            std::fprintf(stderr, "sound: the soundfont %s cannot be used: the music is silent\n", font);
            if (synth_ != nullptr) g_fluid.delete_fluid_synth(synth_);
            synth_ = nullptr;
            return;
        }
        // Channel 9 of each group of 16 (9, 25, 41, ...) becomes a drum channel, the General MIDI
        // percussion channel of every port.
        for (int c = 9; c < kPorts * 16; c += 16) g_fluid.fluid_synth_set_channel_type(synth_, c, CHANNEL_TYPE_DRUM);
        // Programs are reset after the channel types change so that the drum channels take a drum
        // kit.
        g_fluid.fluid_synth_program_reset(synth_);
    }

    SDL_AudioDeviceID device_ = 0;
    FrameRing ring_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    HostVector<int16_t> music_;
};

}  // namespace

// Construction opens both parts; a sink is returned even when both failed, and it then stays
// silent.
std::unique_ptr<SoundSink> MakeHostSink() { return std::make_unique<HostSink>(); }

}  // namespace platform
