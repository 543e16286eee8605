// The sound kit: drivers, timers, sequences, samples and the service tick
// that plays them.
#include "platform/soundkit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "H/bytes.h"
#include "H/nocase.h"
#include "platform/dos.h"
#include "platform/kitstate.h"
#include "platform/soundhw.h"
#include "platform/machine.h"
#include "platform/mixer.h"
#include "platform/soundout.h"
#include "platform/wavefile.h"
#include "platform/xmidi.h"

// --- Handles ------------------------------------------------------------------

struct AilDigDriver;

// Implements the sound kit's calls over one global Kit holding installed digital and music
// drivers, each with fixed arrays of sample and sequence handles, plus general timers, preferences
// and the last error text. AIL_startup adds a machine timer that runs Service once per XMIDI tick:
// every playing sequence of an installed music driver advances one tick, then playing samples are
// mixed up to the machine's current time and handed to the sound sink. Calls check handles against
// the driver arrays and their allocated flag. Failures store text through Error for
// AIL_last_error. Handles are reset in place, keeping their index and driver link, not freed.
struct AilSample {
    int index = 0;
    AilDigDriver* driver = nullptr;
    bool allocated = false;
    int32_t status = kAilFree;
    const void* file = nullptr;
    platform::DecodedSound sound;
    platform::MixVoice voice;
    int32_t volume = 127;
    int32_t pan = 64;
    int32_t rate = 0;       // 0: the file's own
    int32_t loops = 1;
};

struct AilDigDriver {
    bool installed = false;
    int32_t masterVolume = 127;
    // Only the first `handles` entries of `samples` are handed out; the count comes from a
    // preference when the driver is installed.
    int32_t handles = 0;    // sample handles it offers
    AilIoSettings io{};
    void* image = nullptr;
    std::array<AilSample, platform::kKitMaxSamples> samples;
};

struct AilSequence : platform::XmidiListener {
    int index = 0;
    bool allocated = false;
    int32_t status = kAilFree;
    uint32_t generation = 0;          // changes whenever it is set up, started or ended
    uint32_t tickGeneration = 0;      // the generation the running tick started with
    const void* file = nullptr;
    int32_t number = 0;
    platform::XmidiSequencer sequencer;
    int32_t volume = 127;
    int32_t fadeFrom = 127;
    int32_t fadeTo = 127;
    int32_t fadeTicks = 0;            // length of the fade, ticks
    int32_t fadeDone = 0;
    uint8_t channelVolume[16] = {};   // the stream's own volume controller
    int16_t sentVolume[16] = {};      // what the synthesiser has, -1 unknown
    AilTriggerCallback trigger = nullptr;
    AilSequenceCallback ended = nullptr;
    AilMdiDriver* driver = nullptr;

    void Message(uint8_t status, uint8_t data1, uint8_t data2) override;
    void Trigger(int channel, int value) override;
    // TickSequence compares the generation after the sequencer's tick, so a sequence ended or
    // restarted from inside its own tick is neither marked done nor reported as ended.
    bool Alive() override { return generation == tickGeneration; }
};

struct AilMdiDriver {
    bool installed = false;
    int32_t type = kAilGeneralMidi;
    int32_t masterVolume = 127;
    int32_t handles = 0;
    AilIoSettings io{};
    void* image = nullptr;
    std::array<AilSequence, platform::kKitMaxSequences> sequences;
};

namespace platform {
namespace {

constexpr uint32_t kDriverVersion = 0x112;
constexpr uint32_t kDriverHeaderSize = 250;
constexpr uint32_t kDriverTypeOffset = 20;
constexpr uint32_t kDriverIoCountOffset = 16;
constexpr uint32_t kDriverIoTableOffset = 18;
constexpr uint32_t kDriverTablePointer = 12;   // real-mode far pointer, set when installed
constexpr uint32_t kDriverCardOffset = 22;     // the card the driver drives
constexpr uint32_t kIoSettingsSize = 24;
constexpr int kMaxTimers = 16;
constexpr int kKitDrivers = 2;   // of each kind at once
constexpr Nanos kServicePeriod = kSecond / kXmidiTicksPerSecond;
constexpr int kMixBlock = 1024;
// A quarter of a second of mix frames.
constexpr int kLargestBacklog = kMixRate / 4;  // a longer stall is skipped, not mixed
constexpr size_t kIniLine = 80;                // the INI reader's line buffer

struct KitTimer {
    bool used = false;
    AilTimerCallback callback = nullptr;
    uint32_t user = 0;
    uint32_t hertz = 100;
    int machineTimer = 0;     // 0: not running
};

// All of the kit's state; SoundKitPowerOn destroys it and builds it again from these member
// initialisers.
struct Kit {
    bool started = false;
    std::string error;
    int32_t preferences[kAilPreferences] = {};
    AilAllocHook alloc = nullptr;
    AilFreeHook free = nullptr;
    std::string timbrePrefix;
    std::array<KitTimer, kMaxTimers> timers;
    int serviceTimer = 0;
    Nanos mixStart = 0;
    int64_t framesMixed = 0;
    // A driver may be installed while another of its kind is (the install
    // program tries drivers while its sound manager holds its own); what
    // means "the" driver of a kind means the first installed.
    std::array<AilDigDriver, kKitDrivers> digs;
    std::array<AilMdiDriver, kKitDrivers> mdis;
    // The settings from the last driver check that passed; a failed check leaves it as it was.
    AilIoSettings lastIo{};
};

Kit g_Kit;

template <typename D, size_t N>
D* FirstInstalled(std::array<D, N>& drivers) {
    for (D& d : drivers)
        if (d.installed) return &d;
    return nullptr;
}

template <typename D, size_t N>
bool Installed(std::array<D, N>& drivers, const D* driver) {
    for (D& d : drivers)
        if (&d == driver) return d.installed;
    return false;
}

template <typename D, size_t N>
D* FreeSlot(std::array<D, N>& drivers) {
    for (D& d : drivers)
        if (!d.installed) return &d;
    return nullptr;
}

void DefaultPreferences() {
    int32_t* p = g_Kit.preferences;
    std::fill(p, p + kAilPreferences, 0);
    // Defaults: 11025 Hz, stereo 16-bit output, every sample and sequence slot offered, and no
    // hardware search.
    p[kAilDigitalRate] = 11025;
    p[kAilDigitalChannels] = kKitMaxSamples;
    p[kAilDigital16Bit] = 1;
    p[kAilDigitalStereo] = 1;
    p[kAilMusicSequences] = kKitMaxSequences;
    p[kAilSearchHardware] = 0;
}

// Returns false so a caller can write `return Error(...)`; callers that return pointers pair it
// with nullptr through the comma operator.
bool Error(const char* text) {
    g_Kit.error = text;
    return false;
}

using bytes::Get16;
using bytes::Get32;

// --- Files ------------------------------------------------------------------------

std::string Upper(std::string s) {
    for (char& c : s) c = nocase::Upper(c);
    return s;
}

// Reads a whole file named by a DOS path.
bool ReadKitFile(const char* dosPath, std::vector<uint8_t>* data) {
    // A null path is reported just like a file that is not there.
    std::FILE* f = dosPath != nullptr ? TheMachine().Dos().Open(dosPath, "rb") : nullptr;
    if (f == nullptr) return Error("File not found");
    data->clear();
    uint8_t buffer[4096];
    // Appends 4096-byte chunks until fread gives nothing more.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data->insert(data->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// --- Drivers ------------------------------------------------------------------

// Checks a driver image of our own format: the signature of its kind, the
// header version, the default I/O table inside the image. Fills the I/O
// settings to install with.
// The card byte of a checked image; false for one we do not know.
bool CardOf(const uint8_t* p, DriverCard* card) {
    // Card bytes above 2 (Midi) are refused; for example a 3 makes the image invalid.
    if (p[kDriverCardOffset] > static_cast<uint8_t>(DriverCard::Midi)) return false;
    *card = static_cast<DriverCard>(p[kDriverCardOffset]);
    return true;
}

AilIoSettings TableEntry(const uint8_t* e) {
    AilIoSettings io;
    // Fields not read from the entry stay all-ones bytes, which the 16-bit fields read as -1,
    // meaning not given. Only the first 8 of an entry's 24 bytes are read.
    std::memset(&io, 0xFF, sizeof io);
    io.port = static_cast<int16_t>(Get16(e));
    io.irq = static_cast<int16_t>(Get16(e + 2));
    io.dma8 = static_cast<int16_t>(Get16(e + 4));
    io.dma16 = static_cast<int16_t>(Get16(e + 6));
    return io;
}

// Checks an image of our own format: the signature of its kind (null: either
// kind), the header version, the card byte, the default I/O table inside
// the image. Gives the table's place.
bool CheckImage(const void* image, uint32_t size, const char* signature, uint32_t* count, uint32_t* table) {
    const uint8_t* p = static_cast<const uint8_t*>(image);
    if (p == nullptr || size < kDriverHeaderSize) return Error("Invalid driver file");
    // A null signature accepts either kind; AIL_install_driver checks this way.
    bool known = signature != nullptr ? std::memcmp(p, signature, 8) == 0
                                      : std::memcmp(p, "AIL3DIG\x1A", 8) == 0 || std::memcmp(p, "AIL3MDI\x1A", 8) == 0;
    DriverCard card;
    // The 32-bit version at byte 8 must be at least 112h.
    if (!known || Get32(p + 8) < kDriverVersion || !CardOf(p, &card)) return Error("Invalid driver file");
    *count = Get16(p + kDriverIoCountOffset);
    *table = Get16(p + kDriverIoTableOffset);
    // A table must begin past the 250-byte header and end inside the image; for example 2 entries
    // at 250 need at least 298 bytes. An empty table is not checked at all.
    if (*count > 0 && (*table < kDriverHeaderSize || *table + *count * kIoSettingsSize > size))
        return Error("Invalid driver file");
    return true;
}

// Checks a driver to install and the I/O settings to install it with: those
// given; without them, with preference 17 set, the first of the driver's own
// configurations its card answers at. A driver for a card installs only
// where the card answers.
bool CheckDriver(const void* image, uint32_t size, const char* signature, const AilIoSettings* io,
                 AilIoSettings* use) {
    uint32_t count = 0;
    uint32_t table = 0;
    if (!CheckImage(image, size, signature, &count, &table)) return false;
    const uint8_t* p = static_cast<const uint8_t*>(image);
    DriverCard card{};
    if (!CardOf(p, &card)) return Error("Invalid driver file");  // CheckImage has refused it already
    const SoundCards& cards = TheSoundCards();
    // Starts with every field -1, so without given settings and without the search the driver is
    // checked with nothing given; only a driver for no card (None) answers then.
    std::memset(use, 0xFF, sizeof *use);
    if (io != nullptr) {
        *use = *io;
    } else if (g_Kit.preferences[kAilSearchHardware] != 0 && count > 0) {
        bool found = false;
        // The first configuration the card answers at wins and ends the search.
        for (uint32_t k = 0; k < count && !found; ++k) {
            AilIoSettings candidate = TableEntry(p + table + k * kIoSettingsSize);
            if (cards.Answers(card, candidate)) {
                *use = candidate;
                found = true;
            }
        }
        if (!found) return Error("Sound hardware not found");
    }
    // Given settings are checked here as well; a configuration found by the search passes again.
    if (!cards.Answers(card, *use)) return Error("Sound hardware not found at these settings");
    g_Kit.lastIo = *use;
    return true;
}

void* KeepImage(const void* image, uint32_t size) {
    // The copy comes from the allocation hook when one is set, otherwise from the global operator
    // new.
    void* copy = g_Kit.alloc != nullptr ? g_Kit.alloc(size) : ::operator new(size);
    if (copy != nullptr) std::memcpy(copy, image, size);
    return copy;
}

void DropImage(void*& image) {
    if (image == nullptr) return;
    // Freed through the free hook when one is set at the time of release.
    if (g_Kit.free != nullptr) g_Kit.free(image);
    else ::operator delete(image);
    image = nullptr;
}

// --- Sequences ------------------------------------------------------------------

int ScaledVolume(const AilSequence& s, int channel) {
    // The channel's own controller, the sequence volume and the driver's master volume, each
    // 0-127, multiplied and divided by 127*127; for example 100, 64 and 127 give 812800 / 16129 =
    // 50.
    return s.channelVolume[channel] * s.volume * s.driver->masterVolume / (127 * 127);
}

void SendVolumes(AilSequence& s, bool always) {
    for (int c = 0; c < 16; ++c) {
        int v = ScaledVolume(s, c);
        // With `always` false only channels whose scaled volume changed are sent; `always` resends
        // all 16 as controller 7.
        if (!always && v == s.sentVolume[c]) continue;
        s.sentVolume[c] = static_cast<int16_t>(v);
        TheSoundSink().Midi(s.index, static_cast<uint8_t>(0xB0 | c), 7, static_cast<uint8_t>(v));
    }
}

void Bump(AilSequence& s) {
    // A new generation makes Alive false for a tick already running on the old one.
    ++s.generation;
}

void EndSequence(AilSequence& s) {
    Bump(s);
    // Silences the sequence's notes before it is marked done.
    s.sequencer.NotesOff(s);
    s.status = kAilDone;
}

void FadeStep(AilSequence& s) {
    if (s.fadeTicks == 0) return;
    ++s.fadeDone;
    // Linear steps from fadeFrom toward fadeTo; a fade from 127 to 0 over 4 ticks gives 96, 64, 32
    // and then exactly 0.
    s.volume = s.fadeFrom + (s.fadeTo - s.fadeFrom) * s.fadeDone / s.fadeTicks;
    // After the last step the fade stops; the volume has reached fadeTo.
    if (s.fadeDone >= s.fadeTicks) s.fadeTicks = 0;
    SendVolumes(s, false);
}

void TickSequence(AilSequence& s) {
    if (s.status != kAilPlaying) return;
    FadeStep(s);
    // Records the generation before ticking so Alive can tell if the tick ended or restarted the
    // sequence.
    s.tickGeneration = s.generation;
    // Tick returning true means more to play; a changed generation means the sequence was ended or
    // restarted during the tick and its new state is kept.
    if (s.sequencer.Tick(s) || !s.Alive()) return;
    s.status = kAilDone;
    // The ended callback runs from inside the service tick, with the status already done.
    if (s.ended != nullptr) s.ended(&s);
}

// --- Samples --------------------------------------------------------------------

int SampleRate(const AilSample& s) { return s.rate > 0 ? s.rate : s.sound.rate; }

void UpdateVoice(AilSample& s) {
    // Gains come from the sample volume, the driver's master volume and the pan; the step converts
    // the playback rate to the mix rate.
    SetVoiceGains(&s.voice, s.volume, s.driver->masterVolume, s.pan);
    s.voice.step = VoiceStep(SampleRate(s), kMixRate);
}

void MixBlock(int frames) {
    // Static buffers sized for the largest block, so `frames` must not exceed kMixBlock;
    // MixUntilNow keeps that.
    static int32_t mix[2 * kMixBlock];
    static int16_t out[2 * kMixBlock];
    std::fill(mix, mix + 2 * frames, 0);
    for (AilDigDriver& d : g_Kit.digs) {
        if (!d.installed) continue;
        for (AilSample& s : d.samples) {
            if (s.status != kAilPlaying) continue;
            MixVoices(&s.voice, 1, mix, frames);
            // A voice that stopped during this block ends its sample, and the sink is told.
            if (!s.voice.playing) {
                s.status = kAilDone;
                TheSoundSink().SampleEnded(s.index);
            }
        }
    }
    // Music is added to the 32-bit mix before it is clipped to 16-bit output.
    TheSoundSink().AddMusic(mix, frames);
    ClipMix(mix, out, frames);
    TheSoundSink().Output(out, frames);
}

void MixUntilNow() {
    const Nanos since = TheMachine().Now() - g_Kit.mixStart;
    // Whole seconds and the remainder are scaled apart to keep since * kMixRate from growing; 1.5
    // seconds gives kMixRate plus half of it.
    const int64_t due = since / kSecond * kMixRate + since % kSecond * kMixRate / kSecond;
    // A stall longer than a quarter second drops the older frames; after a one-second stall only
    // the last quarter second is mixed.
    if (due - g_Kit.framesMixed > kLargestBacklog) g_Kit.framesMixed = due - kLargestBacklog;
    while (g_Kit.framesMixed < due) {
        // Mixes in blocks of at most 1024 frames until the count catches up.
        int frames = static_cast<int>(std::min<int64_t>(kMixBlock, due - g_Kit.framesMixed));
        MixBlock(frames);
        g_Kit.framesMixed += frames;
    }
}

// The kit's own tick: one XMIDI tick of every playing sequence, then the
// digital sound mixed up to now.
void Service() {
    for (AilMdiDriver& d : g_Kit.mdis)
        if (d.installed)
            for (AilSequence& s : d.sequences)
                if (s.allocated) TickSequence(s);
    MixUntilNow();
}

KitTimer* TimerOf(AilTimer t) {
    // Null for an index out of range or a slot not registered.
    if (t < 0 || t >= kMaxTimers || !g_Kit.timers[t].used) return nullptr;
    return &g_Kit.timers[t];
}

void StopTimer(KitTimer& t) {
    // A machine timer id of 0 means the timer is not running.
    if (t.machineTimer != 0) TheMachine().RemoveTimer(t.machineTimer);
    t.machineTimer = 0;
}

void RunTimer(AilTimer index) {
    // Period from the frequency, with at least 1 Hz; 100 Hz gives kSecond / 100.
    Nanos period = kSecond / std::max<uint32_t>(g_Kit.timers[index].hertz, 1);
    g_Kit.timers[index].machineTimer = TheMachine().AddTimer(TheMachine().Now() + period, period, [index] {
        // The slot is looked up at each firing, so a new callback or user value takes effect and a
        // released slot is skipped.
        KitTimer& t = g_Kit.timers[index];
        if (t.used && t.callback != nullptr) t.callback(t.user);
    });
}

void ResetSample(AilSample& s) {
    int index = s.index;
    AilDigDriver* driver = s.driver;
    // Everything else goes back to its defaults, the allocated flag included.
    s = AilSample{};
    s.index = index;
    s.driver = driver;
}

void ResetSequence(AilSequence& s, AilMdiDriver* driver) {
    int index = s.index;
    // The generation moves on rather than restarting, so a tick in progress sees the change.
    uint32_t generation = s.generation + 1;
    s = AilSequence{};
    s.index = index;
    s.generation = generation;
    s.driver = driver;
    std::fill(std::begin(s.channelVolume), std::end(s.channelVolume), 100);
    // Channel volumes start at 100, and the unknown sent volumes make the next SendVolumes send
    // every channel.
    std::fill(std::begin(s.sentVolume), std::end(s.sentVolume), -1);
}

}  // namespace

// --- The kit's state for the machine and for tests ------------------------------

void SoundKitPowerOn() {
    // Driver images are freed before the Kit they are recorded in is rebuilt.
    for (AilDigDriver& d : g_Kit.digs) DropImage(d.image);
    for (AilMdiDriver& d : g_Kit.mdis) DropImage(d.image);
    // Destroying and rebuilding in place returns every field to its member initialiser.
    g_Kit.~Kit();
    new (&g_Kit) Kit();
    for (AilDigDriver& d : g_Kit.digs)
        for (int i = 0; i < kKitMaxSamples; ++i) {
            d.samples[i].index = i;
            // Each sample is linked to its driver here; sequences get their driver link from
            // ResetSequence at install.
            d.samples[i].driver = &d;
        }
    for (AilMdiDriver& d : g_Kit.mdis)
        for (int i = 0; i < kKitMaxSequences; ++i) d.sequences[i].index = i;
    DefaultPreferences();
}

bool SoundKitStarted() { return g_Kit.started; }

KitSampleState SampleState(const AilSample* s) {
    if (s == nullptr) return {};
    // The upper 32 bits of the voice position are the current frame index.
    return {s->status, s->file, s->volume, s->pan, SampleRate(*s), s->loops,
            static_cast<uint32_t>(s->voice.position >> 32)};
}

KitSequenceState SequenceState(const AilSequence* s) {
    if (s == nullptr) return {};
    uint16_t muted = 0;
    for (int c = 0; c < 16; ++c)
        if (s->sequencer.Muted(c)) muted = static_cast<uint16_t>(muted | (1u << c));
    return {s->status, s->file, s->number, s->volume, muted};
}

int32_t DigitalMasterVolume() {
    AilDigDriver* d = FirstInstalled(g_Kit.digs);
    return d != nullptr ? d->masterVolume : -1;
}
AilDigDriver* InstalledDigitalDriver() { return FirstInstalled(g_Kit.digs); }
int32_t MusicMasterVolume() {
    AilMdiDriver* d = FirstInstalled(g_Kit.mdis);
    return d != nullptr ? d->masterVolume : -1;
}
const AilIoSettings& LastDriverIo() { return g_Kit.lastIo; }
const std::string& TimbrePrefix() { return g_Kit.timbrePrefix; }

}  // namespace platform

using platform::g_Kit;

void AilSequence::Message(uint8_t status, uint8_t data1, uint8_t data2) {
    // A channel's volume controller (7) is kept as the stream's own volume and sent scaled, and
    // only if changed; every other message goes to the sink unchanged.
    if ((status & 0xF0) == 0xB0 && data1 == 7) {
        int c = status & 0x0F;
        channelVolume[c] = data2;
        platform::SendVolumes(*this, false);
        return;
    }
    platform::TheSoundSink().Midi(index, status, data1, data2);
}

void AilSequence::Trigger(int channel, int value) {
    if (trigger != nullptr) trigger(this, channel, value);
}

// --- Start and preferences --------------------------------------------------------

int32_t AIL_startup() {
    // A second start does nothing and still reports success.
    if (g_Kit.started) return 1;
    platform::SoundKitPowerOn();
    g_Kit.started = true;
    platform::Machine& m = platform::TheMachine();
    // The mix clock starts here; the rebuilt Kit's mixed-frame count is 0.
    g_Kit.mixStart = m.Now();
    g_Kit.serviceTimer = m.AddTimer(m.Now() + platform::kServicePeriod, platform::kServicePeriod,
                                    platform::Service);
    return 1;
}

void AIL_shutdown() {
    if (!g_Kit.started) return;
    // Uninstalling ignores slots not installed; user timers and the service timer are removed
    // before the Kit is rebuilt, which also clears `started`.
    for (AilDigDriver& d : g_Kit.digs) AIL_uninstall_DIG_driver(&d);
    for (AilMdiDriver& d : g_Kit.mdis) AIL_uninstall_MDI_driver(&d);
    for (platform::KitTimer& t : g_Kit.timers) platform::StopTimer(t);
    platform::TheMachine().RemoveTimer(g_Kit.serviceTimer);
    platform::SoundKitPowerOn();
}

void AIL_set_memory_hooks(AilAllocHook alloc, AilFreeHook free) {
    g_Kit.alloc = alloc;
    g_Kit.free = free;
}

int32_t AIL_set_preference(uint32_t number, int32_t value) {
    // A number out of range changes nothing and returns 0; otherwise the previous value is
    // returned.
    if (number >= kAilPreferences) return 0;
    int32_t previous = g_Kit.preferences[number];
    g_Kit.preferences[number] = value;
    return previous;
}

const char* AIL_last_error() { return g_Kit.error.c_str(); }

const AilIoSettings* AIL_last_driver_io() { return &g_Kit.lastIo; }

bool AIL_lock_memory(const void* start, uint32_t bytes) { return platform::TheMachine().Lock(start, bytes); }

void AIL_unlock_memory(const void* start, uint32_t bytes) { platform::TheMachine().Unlock(start, bytes); }

// --- Settings files and drivers -----------------------------------------------------

void AIL_set_GTL_filename_prefix(const char* prefix) { g_Kit.timbrePrefix = prefix != nullptr ? prefix : ""; }

namespace {

// Reads a number in a radix: each "-" turns the sign, blanks are skipped,
// and the first character that is no digit of the radix ends it.
int32_t IniNumber(const char* text, int radix) {
    // Letters are digit values 10 upward, so "12h" in radix 16 stops at "h" and gives 12h, while
    // "2 2 0" gives 220h; the value wraps in 32 bits.
    uint32_t value = 0;
    bool negative = false;
    for (const char* c = text; *c != '\0'; ++c) {
        int digit = -1;
        if (*c >= '0' && *c <= '9') digit = *c - '0';
        else if (*c >= 'a' && *c <= 'z') digit = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'Z') digit = *c - 'A' + 10;
        if (*c == '-') negative = !negative;
        else if (*c == ' ') continue;
        else if (digit >= 0 && digit < radix) value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
        else break;
    }
    // Negates as unsigned before the cast, so "-1F" in radix 16 gives -31.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Keys are compared without regard to case by upper-casing both.
bool SameKey(const std::string& a, const char* b) { return platform::Upper(a) == platform::Upper(b); }

void CopyName(char* to, const std::string& from) {
    // Writes at most 128 bytes, terminator included.
    size_t n = std::min<size_t>(from.size(), 127);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

bool AIL_API_read_INI(AilIniRecord* ini, const char* filename) {
    std::vector<uint8_t> data;
    std::memset(ini, 0, sizeof *ini);
    // The record is cleared and its I/O fields set to -1 before the read, so a failed read leaves
    // it that way.
    std::memset(&ini->io, 0xFF, sizeof ini->io);
    if (!platform::ReadKitFile(filename, &data)) return false;
    return AIL_API_read_INI_image(ini, data.data(), static_cast<uint32_t>(data.size()));
}

bool AIL_API_read_INI_image(AilIniRecord* ini, const void* image, uint32_t size) {
    std::memset(ini, 0, sizeof *ini);
    std::memset(&ini->io, 0xFF, sizeof ini->io);
    const auto* data = static_cast<const uint8_t*>(image);
    bool device = false, driver = false;
    size_t pos = 0;
    while (pos < size) {
        // A line as a reader with an 80-byte buffer gets it.
        std::string line;
        // A line longer than 79 bytes is split, and the rest is read as the next line; a 100-byte
        // line gives lines of 79 and 21 bytes.
        while (pos < size && line.size() < platform::kIniLine - 1) {
            char c = static_cast<char>(data[pos++]);
            line += c;
            if (c == '\n') break;
        }
        // Trailing blanks, tabs and line ends are trimmed.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        size_t k = line.find_first_not_of(' ');
        if (k == std::string::npos) continue;
        size_t keyEnd = line.find(' ', k);
        if (keyEnd == std::string::npos) continue;  // a key without a value
        std::string key = line.substr(k, keyEnd - k);
        size_t v = line.find_first_not_of(' ', keyEnd);
        // A key starting with ";" marks a comment line.
        if (v == std::string::npos || key[0] == ';') continue;
        std::string value = line.substr(v);
        // Keys not listed here are ignored, and a repeated key overwrites the earlier value.
        if (SameKey(key, "DEVICE")) {
            CopyName(ini->deviceName, value);
            device = true;
        } else if (SameKey(key, "DRIVER")) {
            CopyName(ini->driverName, value);
            driver = true;
        } else if (SameKey(key, "IO_ADDR")) {
            // The port is read in radix 16, so "220" gives 220h; the other numbers are decimal.
            ini->io.port = static_cast<int16_t>(IniNumber(value.c_str(), 16));
        } else if (SameKey(key, "IRQ")) {
            ini->io.irq = static_cast<int16_t>(IniNumber(value.c_str(), 10));
        } else if (SameKey(key, "DMA_8_bit")) {
            ini->io.dma8 = static_cast<int16_t>(IniNumber(value.c_str(), 10));
        } else if (SameKey(key, "DMA_16_bit")) {
            ini->io.dma16 = static_cast<int16_t>(IniNumber(value.c_str(), 10));
        }
    }
    // The record is only valid with both a DEVICE and a DRIVER line.
    if (!device || !driver) return platform::Error("Corrupted .INI file");
    return true;
}

AilDigDriver* AIL_install_DIG_driver_image(const void* image, uint32_t size, const AilIoSettings* io) {
    if (!g_Kit.started) return platform::Error("The kit is not started"), nullptr;
    AilDigDriver* slot = platform::FreeSlot(g_Kit.digs);
    if (slot == nullptr) return platform::Error("Too many digital drivers"), nullptr;
    AilDigDriver& d = *slot;
    AilIoSettings use;
    // The check comes before the slot is marked installed, so a failed check leaves the slot free.
    if (!platform::CheckDriver(image, size, "AIL3DIG\x1A", io, &use)) return nullptr;
    d.installed = true;
    d.masterVolume = 127;
    d.io = use;
    // The handle count is fixed at install; changing the preference later does not affect this
    // driver.
    d.handles = std::clamp<int32_t>(g_Kit.preferences[kAilDigitalChannels], 0, platform::kKitMaxSamples);
    d.image = platform::KeepImage(image, size);
    for (AilSample& s : d.samples) platform::ResetSample(s);
    return &d;
}

AilMdiDriver* AIL_install_MDI_driver_image(const void* image, uint32_t size, const AilIoSettings* io) {
    if (!g_Kit.started) return platform::Error("The kit is not started"), nullptr;
    AilMdiDriver* slot = platform::FreeSlot(g_Kit.mdis);
    if (slot == nullptr) return platform::Error("Too many music drivers"), nullptr;
    AilMdiDriver& d = *slot;
    AilIoSettings use;
    if (!platform::CheckDriver(image, size, "AIL3MDI\x1A", io, &use)) return nullptr;
    d.installed = true;
    // The driver type is the signed 16-bit field at byte 20 of the image.
    d.type = static_cast<int16_t>(platform::Get16(static_cast<const uint8_t*>(image) + platform::kDriverTypeOffset));
    d.masterVolume = 127;
    d.io = use;
    d.handles = std::clamp<int32_t>(g_Kit.preferences[kAilMusicSequences], 0, platform::kKitMaxSequences);
    d.image = platform::KeepImage(image, size);
    for (AilSequence& s : d.sequences) platform::ResetSequence(s, &d);
    return &d;
}

AilDriver* AIL_install_driver(const void* image, uint32_t size) {
    uint32_t count = 0;
    uint32_t table = 0;
    // Accepts either kind, with no check of the card; the image is copied into DOS conventional
    // memory instead of the kit's heap.
    if (!platform::CheckImage(image, size, nullptr, &count, &table)) return nullptr;
    platform::Machine& m = platform::TheMachine();
    platform::DosBlock block;
    // Rounds up to 16-byte paragraphs; a 250-byte image takes 16 paragraphs.
    uint32_t paragraphs = (size + 15) / 16;
    if (paragraphs > 0xFFFF || !m.DosAlloc(static_cast<uint16_t>(paragraphs), &block))
        return platform::Error("Not enough conventional memory"), nullptr;
    auto* driver = new AilDriver{block.linear, size, block.selector};
    if (driver == nullptr) {
        m.DosFree(block.selector);
        return platform::Error("Out of memory"), nullptr;
    }
    std::memcpy(block.linear, image, size);
    // Writes the far pointer to the I/O table as offset then segment, each low byte first.
    uint8_t* pointer = block.linear + platform::kDriverTablePointer;
    pointer[0] = static_cast<uint8_t>(table);
    pointer[1] = static_cast<uint8_t>(table >> 8);
    pointer[2] = static_cast<uint8_t>(block.segment);
    pointer[3] = static_cast<uint8_t>(block.segment >> 8);
    return driver;
}

void AIL_uninstall_driver(AilDriver* driver) {
    if (driver == nullptr) return;
    platform::TheMachine().DosFree(driver->selector);
    delete driver;
}

AilDigDriver* AIL_install_DIG_driver_file(const char* filename, const AilIoSettings* io) {
    std::vector<uint8_t> data;
    // Any read failure is reported as "Driver file not found".
    if (!platform::ReadKitFile(filename, &data)) return platform::Error("Driver file not found"), nullptr;
    return AIL_install_DIG_driver_image(data.data(), static_cast<uint32_t>(data.size()), io);
}

AilMdiDriver* AIL_install_MDI_driver_file(const char* filename, const AilIoSettings* io) {
    std::vector<uint8_t> data;
    if (!platform::ReadKitFile(filename, &data)) return platform::Error("Driver file not found"), nullptr;
    return AIL_install_MDI_driver_image(data.data(), static_cast<uint32_t>(data.size()), io);
}

void AIL_uninstall_DIG_driver(AilDigDriver* driver) {
    if (!platform::Installed(g_Kit.digs, driver)) return;
    for (AilSample& s : driver->samples) {
        // The sink hears of each playing sample ending before the slot is reset.
        if (s.status == kAilPlaying) platform::TheSoundSink().SampleEnded(s.index);
        platform::ResetSample(s);
    }
    platform::DropImage(driver->image);
    driver->installed = false;
}

void AIL_uninstall_MDI_driver(AilMdiDriver* driver) {
    if (!platform::Installed(g_Kit.mdis, driver)) return;
    for (AilSequence& s : driver->sequences) {
        // Allocated sequences have their notes silenced before the slot is reset.
        if (s.allocated) platform::EndSequence(s);
        platform::ResetSequence(s, driver);
    }
    platform::DropImage(driver->image);
    driver->installed = false;
}

int32_t AIL_MDI_driver_type(AilMdiDriver* driver) {
    // A driver not installed reports General MIDI.
    return platform::Installed(g_Kit.mdis, driver) ? driver->type : kAilGeneralMidi;
}

// --- Timers ---------------------------------------------------------------------------

AilTimer AIL_register_timer(AilTimerCallback callback) {
    // Takes the lowest free slot; with all 16 in use the result is -1.
    for (int i = 0; i < platform::kMaxTimers; ++i) {
        platform::KitTimer& t = g_Kit.timers[i];
        if (t.used) continue;
        // A fresh slot has 100 Hz, user 0 and is not running until started.
        t = platform::KitTimer{};
        t.used = true;
        t.callback = callback;
        return i;
    }
    platform::Error("No timer handle is free");
    return -1;
}

void AIL_set_timer_user(AilTimer timer, uint32_t user) {
    if (platform::KitTimer* t = platform::TimerOf(timer)) t->user = user;
}

void AIL_set_timer_frequency(AilTimer timer, uint32_t hertz) {
    platform::KitTimer* t = platform::TimerOf(timer);
    // A frequency of 0 is ignored.
    if (t == nullptr || hertz == 0) return;
    t->hertz = hertz;
    // A running timer restarts from now at the new rate; a stopped one keeps the rate for its next
    // start.
    if (t->machineTimer != 0) {
        platform::StopTimer(*t);
        platform::RunTimer(timer);
    }
}

void AIL_start_timer(AilTimer timer) {
    platform::KitTimer* t = platform::TimerOf(timer);
    // Starting a running timer does nothing.
    if (t != nullptr && t->machineTimer == 0) platform::RunTimer(timer);
}

void AIL_release_timer_handle(AilTimer timer) {
    platform::KitTimer* t = platform::TimerOf(timer);
    if (t == nullptr) return;
    // The machine timer is removed before the slot is freed for reuse.
    platform::StopTimer(*t);
    t->used = false;
}

// --- Sequences --------------------------------------------------------------------------

AilSequence* AIL_allocate_sequence_handle(AilMdiDriver* driver) {
    if (!platform::Installed(g_Kit.mdis, driver)) return platform::Error("No music driver"), nullptr;
    for (int i = 0; i < driver->handles; ++i) {
        AilSequence& s = driver->sequences[i];
        if (s.allocated) continue;
        platform::ResetSequence(s, driver);
        s.allocated = true;
        // A new handle starts as done, with nothing loaded.
        s.status = kAilDone;
        return &s;
    }
    platform::Error("No sequence handle is free");
    return nullptr;
}

void AIL_release_sequence_handle(AilSequence* s) {
    if (s == nullptr || !s->allocated) return;
    platform::EndSequence(*s);
    platform::ResetSequence(*s, s->driver);
}

int32_t AIL_init_sequence(AilSequence* s, const void* file, uint32_t size, int32_t number) {
    if (s == nullptr || !s->allocated) return platform::Error("Invalid sequence handle"), 0;
    // Any run in progress ends first, with its notes silenced.
    platform::EndSequence(*s);
    const uint8_t* events = nullptr;
    size_t length = 0;
    std::string why;
    if (!platform::FindXmidiSequence(static_cast<const uint8_t*>(file), size, number, &events, &length, &why)) {
        // A failed init empties the sequencer, so AIL_start_sequence does nothing until an init
        // succeeds.
        s->sequencer.Load(nullptr, 0);
        s->file = nullptr;
        g_Kit.error = why;
        return 0;
    }
    s->sequencer.Load(events, length);
    s->file = file;
    s->number = number;
    std::fill(std::begin(s->channelVolume), std::end(s->channelVolume), 100);
    return 1;
}

void AIL_start_sequence(AilSequence* s) {
    if (s == nullptr || !s->allocated || !s->sequencer.Loaded()) return;
    platform::EndSequence(*s);
    // Each start plays from the beginning with channel volumes at 100, sent in full before playing
    // begins.
    s->sequencer.Rewind();
    std::fill(std::begin(s->channelVolume), std::end(s->channelVolume), 100);
    platform::SendVolumes(*s, true);
    s->status = kAilPlaying;
}

void AIL_end_sequence(AilSequence* s) {
    // A sequence already done is left alone.
    if (s == nullptr || !s->allocated || s->status == kAilDone) return;
    platform::EndSequence(*s);
}

void AIL_resume_sequence(AilSequence* s) {
    if (s != nullptr && s->allocated && s->status == kAilStopped) s->status = kAilPlaying;
}

int32_t AIL_sequence_status(AilSequence* s) { return s != nullptr && s->allocated ? s->status : kAilFree; }

void AIL_set_sequence_volume(AilSequence* s, int32_t volume, int32_t milliseconds) {
    if (s == nullptr || !s->allocated) return;
    volume = std::clamp(volume, 0, 127);
    // Milliseconds become whole ticks, truncated; 0 ms, or a time shorter than one tick, sets the
    // volume at once.
    int32_t ticks = milliseconds > 0 ? milliseconds * platform::kXmidiTicksPerSecond / 1000 : 0;
    if (ticks <= 0) {
        s->fadeTicks = 0;
        s->volume = volume;
        platform::SendVolumes(*s, false);
        return;
    }
    // A fade starts from the current volume and advances one step per service tick, only while the
    // sequence plays.
    s->fadeFrom = s->volume;
    s->fadeTo = volume;
    s->fadeTicks = ticks;
    s->fadeDone = 0;
}

int32_t AIL_sequence_volume(AilSequence* s) { return s != nullptr && s->allocated ? s->volume : 0; }

AilTriggerCallback AIL_register_trigger_callback(AilSequence* s, AilTriggerCallback callback) {
    if (s == nullptr) return nullptr;
    AilTriggerCallback previous = s->trigger;
    s->trigger = callback;
    return previous;
}

AilSequenceCallback AIL_register_sequence_callback(AilSequence* s, AilSequenceCallback callback) {
    if (s == nullptr) return nullptr;
    AilSequenceCallback previous = s->ended;
    s->ended = callback;
    return previous;
}

void AIL_send_channel_voice_message(AilMdiDriver* driver, AilSequence* s, int32_t status, int32_t data1,
                                    int32_t data2) {
    if (!platform::Installed(g_Kit.mdis, driver)) return;
    if (s == nullptr || !s->allocated) {
        // Without an allocated sequence the message goes straight to the sink on channel group 0
        // with both data bytes cut to 7 bits.
        platform::TheSoundSink().Midi(0, static_cast<uint8_t>(status), data1 & 0x7F, data2 & 0x7F);
        return;
    }
    // Otherwise the sequencer handles it with this sequence as its listener, so a volume
    // controller lands in Message.
    s->sequencer.Control(static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                         static_cast<uint8_t>(data2), *s);
}

void AIL_set_XMIDI_master_volume(AilMdiDriver* driver, int32_t volume) {
    if (!platform::Installed(g_Kit.mdis, driver)) return;
    // Master volume is clamped to 0-127; playing sequences resend any channel volumes it changed.
    driver->masterVolume = std::clamp(volume, 0, 127);
    for (AilSequence& s : driver->sequences)
        if (s.allocated && s.status == kAilPlaying) platform::SendVolumes(s, false);
}

// --- Samples ------------------------------------------------------------------------------

AilSample* AIL_allocate_sample_handle(AilDigDriver* driver) {
    if (!platform::Installed(g_Kit.digs, driver)) return platform::Error("No digital driver"), nullptr;
    // Only the first `handles` samples are offered.
    for (int i = 0; i < driver->handles; ++i) {
        AilSample& s = driver->samples[i];
        if (s.allocated) continue;
        platform::ResetSample(s);
        s.allocated = true;
        s.status = kAilDone;
        return &s;
    }
    platform::Error("No sample handle is free");
    return nullptr;
}

void AIL_release_sample_handle(AilSample* s) {
    if (s == nullptr || !s->allocated) return;
    // The sink hears a playing sample end before the handle is reset.
    if (s->status == kAilPlaying) platform::TheSoundSink().SampleEnded(s->index);
    platform::ResetSample(*s);
}

void AIL_init_sample(AilSample* s) {
    if (s == nullptr || !s->allocated) return;
    if (s->status == kAilPlaying) platform::TheSoundSink().SampleEnded(s->index);
    platform::ResetSample(*s);
    // Unlike a release, the handle stays allocated, with defaults and no file.
    s->allocated = true;
    s->status = kAilDone;
}

int32_t AIL_set_sample_file(AilSample* s, const void* file, uint32_t size, int32_t block) {
    if (s == nullptr || !s->allocated) return platform::Error("Invalid sample handle"), 0;
    if (s->status == kAilPlaying) {
        platform::TheSoundSink().SampleEnded(s->index);
        s->status = kAilDone;
    }
    s->voice.playing = false;
    // The file is cleared before decoding, so a failed decode leaves a sample that cannot start.
    s->file = nullptr;
    std::string why;
    if (!platform::DecodeSoundFile(static_cast<const uint8_t*>(file), size, &s->sound, &why)) {
        g_Kit.error = why;
        return 0;
    }
    s->file = file;
    // The voice reads from the decoded samples held in `sound`.
    s->voice.samples = s->sound.samples.data();
    s->voice.channels = s->sound.channels;
    // Frames are values per channel; 2000 values in stereo make 1000 frames.
    s->voice.frames = s->sound.samples.size() / s->sound.channels;
    s->voice.position = 0;
    return 1;
}

void AIL_start_sample(AilSample* s) {
    if (s == nullptr || !s->allocated || s->file == nullptr) return;
    s->voice.position = 0;
    // Each start replays from frame 0 with the full loop count and gains and step recomputed.
    s->voice.loopsLeft = s->loops;
    s->voice.playing = true;
    platform::UpdateVoice(*s);
    s->status = kAilPlaying;
    platform::TheSoundSink().SampleStarted(s->index, s->file, s->volume, s->pan, platform::SampleRate(*s));
}

void AIL_end_sample(AilSample* s) {
    // A stopped sample becomes done without telling the sink again; it was told when it stopped.
    if (s == nullptr || !s->allocated || s->status == kAilDone || s->status == kAilFree) return;
    if (s->status == kAilPlaying) platform::TheSoundSink().SampleEnded(s->index);
    s->voice.playing = false;
    s->status = kAilDone;
}

void AIL_stop_sample(AilSample* s) {
    if (s == nullptr || s->status != kAilPlaying) return;
    // The position is kept, so resuming continues from where it stopped.
    platform::TheSoundSink().SampleEnded(s->index);
    s->voice.playing = false;
    s->status = kAilStopped;
}

void AIL_resume_sample(AilSample* s) {
    if (s == nullptr || s->status != kAilStopped) return;
    // Playing continues from the kept position with the same gains and step.
    s->voice.playing = true;
    s->status = kAilPlaying;
    platform::TheSoundSink().SampleStarted(s->index, s->file, s->volume, s->pan, platform::SampleRate(*s));
}

int32_t AIL_sample_status(AilSample* s) { return s != nullptr && s->allocated ? s->status : kAilFree; }

uint32_t AIL_sample_position(AilSample* s) {
    if (s == nullptr) return 0;
    // A byte offset: frame index times bytes per frame, so frame 1000 at 4 bytes a frame is 4000.
    return static_cast<uint32_t>(s->voice.position >> 32) * static_cast<uint32_t>(s->sound.bytesPerFrame);
}

namespace {
void Changed(AilSample* s) {
    // The voice is updated in any state; the sink hears of the change only while the sample plays.
    platform::UpdateVoice(*s);
    if (s->status == kAilPlaying)
        platform::TheSoundSink().SampleChanged(s->index, s->volume, s->pan, platform::SampleRate(*s));
}
}  // namespace

void AIL_set_sample_volume(AilSample* s, int32_t volume) {
    if (s == nullptr || !s->allocated) return;
    s->volume = std::clamp(volume, 0, 127);
    Changed(s);
}

void AIL_set_sample_pan(AilSample* s, int32_t pan) {
    if (s == nullptr || !s->allocated) return;
    s->pan = std::clamp(pan, 0, 127);
    Changed(s);
}

void AIL_set_sample_playback_rate(AilSample* s, int32_t hertz) {
    if (s == nullptr || !s->allocated || hertz <= 0) return;
    // A rate above 200000 Hz is capped; 0 or less is ignored.
    s->rate = std::min(hertz, 200000);
    Changed(s);
}

void AIL_set_sample_loop_count(AilSample* s, int32_t count) {
    if (s == nullptr || !s->allocated) return;
    // A negative count becomes 0; a playing voice gets the new count of loops left at once.
    s->loops = std::max(count, 0);
    s->voice.loopsLeft = s->loops;
}

void AIL_set_digital_master_volume(AilDigDriver* driver, int32_t volume) {
    if (!platform::Installed(g_Kit.digs, driver)) return;
    driver->masterVolume = std::clamp(volume, 0, 127);
    // Each allocated sample's gains follow the new master volume; the sink is not told.
    for (AilSample& s : driver->samples)
        if (s.allocated) platform::UpdateVoice(s);
}
