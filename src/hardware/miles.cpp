// The sound manager's drivers, timer and music. The samples and the flight
// sounds are in samples.cpp.
#include "hardware/miles.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "H/bytes.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/frametim.h"
#include "general/malloc.h"
#include "platform/machine.h"

namespace {

// The location string handed to every fatal report this file makes.
constexpr char kWhere[] = "C:hardware\\miles.cpp";

// Kit preferences as the manager sets them.
constexpr uint32_t kPrefMusicSequences = kAilMusicSequences;
constexpr int32_t kMusicSequences = 16;
constexpr int32_t kVideoRate = 22050;
constexpr int32_t kNormalChannels = 16;
// The user value the timer passes back; TimerTick ignores its argument.
constexpr uint32_t kTimerUser = 1;
constexpr uint32_t kTimerHertz = 100;
// The BIOS inter-application area at start-up: the real-mode INT 10h
// vector (the dword at 40h), the clock pause word and 11926.
constexpr uint32_t kVideoVector = 0x40;
constexpr uint16_t kInterAppMarker = 11926;
// The byte offset in a tune file of its 16-bit sequence count. The count is read only when the
// file has at least 22 bytes.
constexpr uint32_t kSequenceCountOffset = 20;

// Layers and their mute controller values.
constexpr int kLayerSlots = 4;
constexpr uint8_t kMuteLayer = 96;
constexpr uint8_t kHearLayer = 32;
constexpr uint8_t kControlChange = 0xB0;
constexpr int kPhraseSlot = 8;
constexpr int kFirstStinger = 4;
constexpr int32_t kStingerTriggerBase = 95;
constexpr int32_t kFirstMusicTrigger = 50;   // trigger values above it steer the stinger
constexpr int32_t kHoldTrigger = 126;
constexpr int32_t kReleaseTrigger = 127;
// Tune 0x731A is slot 25, which ClassOf makes a one-off tune.
constexpr uint16_t kReloadTune = 0x731A;
constexpr int32_t kReloadVolume = 127;
constexpr int32_t kReloadFade = 500;
constexpr uint8_t kMusicStopped = 0x04;      // second flag byte: the per-frame update ends the layers

// The order in which the background music loads its tunes.
constexpr uint16_t kLayerTunes[] = {0x7301, 0x7303, 0x7302, 0x7304, 0x7307, 0x7306};

// Slots 0-3 are layers, 4-6 stingers, 7-8 phrases, and 9 and up one-offs; for example, slot 25 is
// a one-off.
uint8_t ClassOf(int slot) {
    if (slot < kLayerSlots) return kLayerTune;
    if (slot < 7) return kStingerTune;
    if (slot < 9) return kPhraseTune;
    return kOneOffTune;
}

using bytes::Get16;

// Unlike DriverFailure, this reports without shutting the kit down.
[[noreturn]] void KitFailure() { FatalMessage(kWhere, "%s", AIL_last_error()); }

// A driver the kit refused: the kit is shut down and its error text
// reported, with the file at fault when it is one of the game's.
[[noreturn]] void DriverFailure(const std::string& detail = {}) {
    // The error text is copied before AIL_shutdown, so the report carries the error that caused
    // the failure.
    const std::string text = AIL_last_error();
    AIL_shutdown();
    FatalMessageAbout(kWhere, text.c_str(), detail);
}

// The driver file the settings file named, when the kit found it missing
// or not a driver.
std::string DriverDetail(const std::string& driver, uint16_t iniFile) {
    const std::string error = AIL_last_error();
    // An empty driver means the settings file was never read. Only the kit's two file errors earn
    // the extra line naming the driver and the settings file.
    if (driver.empty() || (error != "Invalid driver file" && error != "Driver file not found")) return {};
    return Formatted("Sound driver %s, which %s names, is missing or damaged", PathForReport(driver).c_str(),
                     g_FileManager.NameForReport(iniFile).c_str());
}

// The directory part of a numbered file's path, up to its last backslash.
std::string DirectoryOf(uint16_t fileNumber) {
    std::string path = g_FileManager.PathOf(fileNumber);
    size_t slash = path.rfind('\\');
    // The trailing backslash is kept so that a file name can be appended directly: "A\\B\\X" gives
    // "A\\B\\". A path with no backslash gives an empty string, and the driver name is then used
    // on its own.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The driver named by a settings file is looked for in the drivers'
// directory only: a name that brings its own directory is cut to its last
// component, so a settings file cannot send the kit elsewhere.
std::string DriverFileName(const char* name) {
    std::string s = name;
    // The cut is at the last backslash, slash or colon: "X:\\D/DRV" gives "DRV".
    size_t cut = s.find_last_of("\\/:");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

// All 16 handles of a loaded tune are the same, so entry 0 is enough. An unloaded slot gives null,
// which ChannelMessageAll ignores.
AilSequence* Handle(int slot) { return g_Sound.tunes[slot].handles[0]; }

void ChannelMessageAll(AilSequence* s, uint8_t controller, uint8_t value) {
    if (s == nullptr) return;
    // Sends a control change (status 0xB0 | channel) on each of the 16 MIDI channels.
    for (int c = 0; c < 16; ++c) AIL_send_channel_voice_message(g_Sound.music, s, kControlChange | c, controller, value);
}

void KeepChangeWhileSomethingWaits() {
    constexpr uint8_t kWaiting = MusicState::kLayerSwitch | MusicState::kPhrasePending | MusicState::kFading |
                                 MusicState::kStingerPending | MusicState::kTriggerDue;
    // kChange stays set while any of the five waiting flags remains. kOneOffPending and
    // kTriggerValue do not keep it set.
    if ((g_Music.flags & kWaiting) == 0) g_Music.flags &= static_cast<uint8_t>(~MusicState::kChange);
}

// The sequence number a stinger's trigger value asks for; -1 for the values
// the music does not define (68-79, 100-125), which are ignored.
int StingerSequence(int32_t v) {
    // Each range counts from 0: for example, 53 gives 2, 60 gives 2 and 85 gives 5.
    if (v >= 51 && v <= 57) return v - 51;
    if (v >= 58 && v <= 63) return v - 58;
    if (v >= 64 && v <= 67) return v - 64;
    if (v >= 80 && v <= 99) return v - 80;
    return -1;
}

// The trigger callback of tune slot 0's sequence, inside the kit's timer
// interrupt: it only changes the music flags and the sequences.
void TriggerCallback(AilSequence*, int32_t, int32_t v) {
    MusicState& m = g_Music;
    // With no change in progress, every trigger is ignored.
    if ((m.flags & MusicState::kChange) == 0) return;
    // A trigger point while a one-off is due only clears kTriggerDue. That lets MusicUpdate start
    // the queued tune on its next run.
    if ((m.flags & MusicState::kTriggerDue) != 0) {
        m.flags &= static_cast<uint8_t>(~MusicState::kTriggerDue);
        KeepChangeWhileSomethingWaits();
        return;
    }
    // Stinger steering. The first trigger must equal expectedTrigger (for example 99 for slot 4)
    // to arm the stinger. After that, 126 holds, 127 releases, and any other value is left for
    // MusicUpdate.
    if (v > kFirstMusicTrigger && (m.flags & MusicState::kStingerPending) != 0) {
        if (m.stingerArmed == 0) {
            if (v == m.expectedTrigger) m.stingerArmed = 1;
        } else if (v == kHoldTrigger) {
            m.hold = 1;
        } else if (v == kReleaseTrigger) {
            m.hold = 0;
            // A release starts the stinger sequence only once MusicUpdate has prepared it
            // (kOneOffPending). The previous one-off is ended first, and the pending handle
            // becomes the playing one-off.
            if ((m.flags & MusicState::kOneOffPending) != 0) {
                if (m.oneOff != nullptr) AIL_end_sequence(m.oneOff);
                m.oneOff = m.pending;
                AIL_set_sequence_volume(m.oneOff, m.pendingVolume, m.pendingFade);
                AIL_start_sequence(m.oneOff);
                m.flags &= static_cast<uint8_t>(~(MusicState::kOneOffPending | MusicState::kStingerPending));
                m.stingerArmed = 0;
            }
        } else {
            // MusicUpdate later turns this value into a sequence number outside the callback.
            m.triggerValue = v;
            m.flags |= MusicState::kTriggerValue;
        }
    }
    // This check runs apart from the stinger branch, so one 127 can both release a stinger and
    // start a waiting phrase.
    if (v == kReleaseTrigger && (m.flags & MusicState::kPhrasePending) != 0) {
        AIL_set_sequence_volume(m.pending, m.pendingVolume, m.pendingFade);
        AIL_start_sequence(m.pending);
        m.flags &= static_cast<uint8_t>(~MusicState::kPhrasePending);
    }
    // The layer switch mutes the two silenced layers and unmutes the current one. It returns at
    // once, so this trigger skips the fade check below.
    if ((m.flags & MusicState::kLayerSwitch) != 0) {
        ChannelMessageAll(m.silenced[0], kXmidiChannelMute, kMuteLayer);
        ChannelMessageAll(m.silenced[1], kXmidiChannelMute, kMuteLayer);
        ChannelMessageAll(m.current, kXmidiChannelMute, kHearLayer);
        AIL_set_sequence_volume(m.current, m.currentVolume, m.currentFade);
        m.flags &= static_cast<uint8_t>(~MusicState::kLayerSwitch);
        KeepChangeWhileSomethingWaits();
        return;
    }
    // Once a fading layer reaches volume 0, the flags2 bit asks MusicUpdate to free the four
    // layers.
    if ((m.flags & MusicState::kFading) != 0 && AIL_sequence_volume(m.current) == 0) m.flags2 |= kMusicStopped;
    KeepChangeWhileSomethingWaits();
}

// The end of slot 0's sequence is a trigger point as well: a one-off
// queued behind the playing tune is due now.
void SequenceCallback(AilSequence*) {
    // The end of the sequence counts as a trigger point, exactly like the kTriggerDue branch of
    // TriggerCallback.
    if ((g_Music.flags & MusicState::kTriggerDue) == 0) return;
    g_Music.flags &= static_cast<uint8_t>(~MusicState::kTriggerDue);
    KeepChangeWhileSomethingWaits();
}

}  // namespace

SoundManager g_SoundManager;
SoundModule g_Sound;
MusicState g_Music;

void TimerTick(uint32_t) {
    // Ticks are counted only while the pause byte is zero.
    if (*platform::TheMachine().Linear(kClockPauseByte) == 0) ++g_FrameTimer.tickCount;
}

void InitSoundModule() {
    // Each global is reset to its default-constructed state.
    g_FrameTimer = FrameTimer();
    g_SoundManager = SoundManager();
    g_Sound = SoundModule();
    g_Music = MusicState();
}

void DoneSoundModule() { g_SoundManager.Shutdown(); }

// --- Start-up ------------------------------------------------------------------

bool SoundManager::ReadDriverIni(uint16_t iniFile, AilIniRecord* ini) {
    // With no settings file at all, the result is false. An unreadable one is fatal while
    // refusedDriverFatal is set, and otherwise also gives false.
    if (!g_FileManager.Exists(iniFile)) return false;
    std::string path = g_FileManager.PathOf(iniFile);
    if (AIL_API_read_INI(ini, path.c_str())) return true;
    if (refusedDriverFatal) DriverFailure(DamagedFileLine(iniFile, "the sound kit cannot read it"));
    return false;
}

void SoundManager::Init() {
    // Once a driver or the timer exists, a second Init does nothing.
    if (g_Sound.music != nullptr || g_Sound.digital != nullptr || g_Sound.timer != 0) return;
    AIL_startup();
    digitalMasterVolume = 64;
    // The memory hooks are set right after start-up, before any driver is installed.
    AIL_set_memory_hooks(KitAlloc, MilesFree);

    AilIniRecord ini;
    if (g_FileManager.Exists(kMdiIni)) {
        AIL_set_preference(kPrefMusicSequences, kMusicSequences);
        std::string prefix = g_FileManager.PathOf(kTimbrePrefixFile);
        AIL_set_GTL_filename_prefix(prefix.c_str());
        std::string driver;
        if (ReadDriverIni(kMdiIni, &ini)) {
            // The driver is looked for in the drivers' directory under the last component of the
            // name the settings file gives.
            driver = DirectoryOf(kMdiDriverDirFile) + DriverFileName(ini.driverName);
            g_Sound.music = AIL_install_MDI_driver_file(driver.c_str(), &ini.io);
        }
        if (g_Sound.music == nullptr && refusedDriverFatal) DriverFailure(DriverDetail(driver, kMdiIni));
    }
    if (g_Sound.music != nullptr) {
        // A driver that is not General MIDI shifts every tune file number by 0x300: slot 0 then
        // loads 0x7601 instead of 0x7301. StartLayers then makes layer 3 audible, and QueuePhrase
        // refuses every phrase.
        tuneOffset = AIL_MDI_driver_type(g_Sound.music) != kAilGeneralMidi ? kTuneOffsetOtherSynth : 0;
        g_Sound.musicVolume = 127;
    } else {
        g_Sound.music = nullptr;
        g_Sound.musicVolume = 0;
    }
    ClearTuneSlots();
    // The handle is stored plus one so that 0 means no timer; every use subtracts the one again.
    g_Sound.timer = AIL_register_timer(TimerTick) + 1;
    // The digital driver is installed after the timer is registered and before the sample slots
    // are cleared.
    InstallDigital(kNormalRate, kNormalChannels, false);
    std::memset(g_Sound.samples, 0, sizeof g_Sound.samples);
    AIL_set_timer_user(g_Sound.timer - 1, kTimerUser);
    AIL_set_timer_frequency(g_Sound.timer - 1, kTimerHertz);
    AIL_start_timer(g_Sound.timer - 1);

    platform::Machine& m = platform::TheMachine();
    std::memcpy(m.Linear(kInterAppArea), m.Linear(kVideoVector), 4);
    m.Linear(kClockPauseByte)[0] = 0;
    m.Linear(kClockPauseByte)[1] = 0;
    m.Linear(kClockPauseByte)[2] = static_cast<uint8_t>(kInterAppMarker);
    m.Linear(kClockPauseByte)[3] = static_cast<uint8_t>(kInterAppMarker >> 8);

    // The music state is reset before the flight sounds and the sound names are loaded.
    g_Music = MusicState();
    ResetFlightSounds();
    engineVolume = 7800;
    LoadSoundNames();
}

bool SoundManager::InstallDigital(int32_t rate, int32_t channels, bool video) {
    // A driver already installed has every channel's sample handle released before it is
    // uninstalled, so the switches around a video can call this again.
    if (g_Sound.digital != nullptr) {
        for (int i = 0; i < g_Sound.channelCount; ++i) AIL_release_sample_handle(g_Sound.channels[i].handle);
        AIL_uninstall_DIG_driver(g_Sound.digital);
        g_Sound.digital = nullptr;
    }
    // The channels are cleared even when no new driver follows, so no handle outlives its driver.
    std::memset(g_Sound.channels, 0, sizeof g_Sound.channels);
    g_Sound.channelCount = 0;
    AilIniRecord ini;
    if (!g_FileManager.Exists(kDigIni)) {
        digitalMasterVolume = 0;
        return false;
    }
    AIL_set_preference(kAilDigitalStereo, 1);
    // Video playback asks for 8-bit sound on 1 channel, normal play for 16-bit on 16; stereo is
    // always asked for.
    AIL_set_preference(kAilDigital16Bit, video ? 0 : 1);
    AIL_set_preference(kAilDigitalChannels, video ? 1 : 16);
    AIL_set_preference(kAilDigitalRate, rate);
    std::string driver;
    if (ReadDriverIni(kDigIni, &ini)) {
        driver = DirectoryOf(kDigDriverDirFile) + DriverFileName(ini.driverName);
        g_Sound.digital = AIL_install_DIG_driver_file(driver.c_str(), &ini.io);
    }
    if (g_Sound.digital == nullptr) {
        if (refusedDriverFatal) DriverFailure(DriverDetail(driver, kDigIni));
        // The install program goes on without the driver: its sound
        // configuration is where a moved card is put right.
        digitalMasterVolume = 0;
        return false;
    }
    // At most min(channels, 16) handles are allocated, stopping at the first the kit refuses;
    // channelCount counts those obtained.
    for (int i = 0; i < std::min(channels, kMaxChannels); ++i) {
        AilSample* h = AIL_allocate_sample_handle(g_Sound.digital);
        if (h == nullptr) break;
        AIL_init_sample(h);
        SampleChannel& c = g_Sound.channels[g_Sound.channelCount++];
        c.handle = h;
        c.slot = -1;
    }
    // The recorded master volume is the one in force on the new driver.
    if (!video) AIL_set_digital_master_volume(g_Sound.digital, digitalMasterVolume);
    // The call succeeds with at least one channel, or when none was asked for: MuteForVideo passes
    // 0 and gets true whenever the driver installed.
    return g_Sound.channelCount > 0 || channels == 0;
}

void SoundManager::ClearTuneSlots() {
    std::memset(g_Sound.tunes, 0, sizeof g_Sound.tunes);
    g_Sound.loadedTunes = 0;
}

// --- Tunes ------------------------------------------------------------------------

// A tune the kit cannot start: its report, and the tune's file.
[[noreturn]] static void BadTune(const TuneSlot& t, const char* message) {
    // The tune's file number, or kNoFile when the block has no entry.
    const uint16_t file = t.file != nullptr && t.file->entry != nullptr ? t.file->entry->fileNumber : kNoFile;
    FatalMessageAbout(kWhere, message, DamagedFileLine(file, "the sound kit cannot start it as music"));
}

void SoundManager::LoadTune(int slot) {
    TuneSlot& t = g_Sound.tunes[slot];
    // A slot already loaded is left as it is, so repeated calls are harmless.
    if (t.file != nullptr) return;
    const uint8_t kind = ClassOf(slot);
    // One-off tunes play on slot 0's shared handle, so slot 0 is loaded first to create it.
    if (kind == kOneOffTune && g_Sound.sharedHandle == nullptr) LoadTune(0);
    // The file number is kFirstTune + slot + tuneOffset: slot 2 on a General MIDI driver loads
    // 0x7303.
    t.file = new FileBlock(static_cast<uint16_t>(kFirstTune + slot + tuneOffset));
    t.lockedSize = t.file->Size();
    if (!AIL_lock_memory(t.file->Data(), t.lockedSize)) {
        AIL_shutdown();
        FatalMessage(kWhere, fatal_text::kLockTuneMemory);
    }
    ++g_Sound.loadedTunes;
    // A file too short for the count gets 0 sequences, so MusicUpdate never starts a stinger
    // sequence from it.
    t.sequenceCount = t.lockedSize >= kSequenceCountOffset + 2 ? Get16(t.file->Data() + kSequenceCountOffset) : 0;
    t.kind = kind;
    AilSequence* h = nullptr;
    // One-off slots, and slot 0 when reloaded, reuse the shared handle; every other slot gets a
    // new handle, and a refusal is fatal.
    if (kind == kOneOffTune || (slot == 0 && g_Sound.sharedHandle != nullptr)) {
        h = g_Sound.sharedHandle;
    } else {
        h = AIL_allocate_sequence_handle(g_Sound.music);
        if (h == nullptr) KitFailure();
        if (slot == 0) g_Sound.sharedHandle = h;
    }
    std::fill(std::begin(t.handles), std::end(t.handles), h);
    // Only layer tunes are initialised at load, and they start silent. The other kinds are
    // initialised when played.
    if (kind == kLayerTune) {
        if (AIL_init_sequence(h, t.file->Data(), t.lockedSize, 0) == 0) BadTune(t, AIL_last_error());
        AIL_set_sequence_volume(h, 0, 0);
    }
    if (slot == 0) {
        // The trigger and end callbacks are registered on slot 0's handle only.
        AIL_register_trigger_callback(h, TriggerCallback);
        AIL_register_sequence_callback(h, SequenceCallback);
    }
}

void SoundManager::FreeTune(int slot) {
    TuneSlot& t = g_Sound.tunes[slot];
    if (t.file == nullptr) return;
    AilSequence* h = t.handles[0];
    if (h != nullptr) {
        AIL_end_sequence(h);
        // The shared handle is ended but not released; sharedHandle keeps it for slot 0's reload
        // and for the one-offs.
        if (h != g_Sound.sharedHandle) AIL_release_sequence_handle(h);
    }
    AIL_unlock_memory(t.file->Data(), t.lockedSize);
    delete t.file;
    t = TuneSlot{};
    --g_Sound.loadedTunes;
    // The one-off pointer is cleared when it was this handle, so it never names a freed tune.
    if (g_Music.oneOff == h) g_Music.oneOff = nullptr;
}

void SoundManager::StartLayers(int32_t volume) {
    // The six tunes give slots 0, 2, 1, 3, 6 and 5: the four layers plus two stingers.
    for (uint16_t tune : kLayerTunes) LoadTune(tune - kFirstTune);
    const bool otherSynth = tuneOffset != 0;
    if (!otherSynth) LoadTune(kPhraseSlot);
    musicRunning = 1;
    // On General MIDI, layer 0 is audible and 1-3 are muted. On another synth, layer 3 is heard
    // and layer 0 gets no mute message.
    g_Music.currentSlot = otherSynth ? 3 : 0;
    g_Music.current = Handle(g_Music.currentSlot);
    AIL_set_sequence_volume(g_Music.current, volume, 0);
    ChannelMessageAll(Handle(1), kXmidiChannelMute, kMuteLayer);
    ChannelMessageAll(Handle(2), kXmidiChannelMute, kMuteLayer);
    ChannelMessageAll(Handle(3), kXmidiChannelMute, otherSynth ? kHearLayer : kMuteLayer);
    // All four layers start together; from then on, only mute controllers and volumes choose which
    // one is heard.
    for (int slot = 0; slot < kLayerSlots; ++slot) AIL_start_sequence(Handle(slot));
}

void SoundManager::PlayLayer(int slot, int32_t volume, int32_t fadeTime) {
    const int previous = g_Music.currentSlot;
    bool started = false;
    LoadTune(0);
    // The first request, with the layers not running and slot 0 idle, starts the whole layer set.
    if (musicRunning == 0 && AIL_sequence_status(Handle(0)) != kAilPlaying) {
        StartLayers(volume);
        started = true;
    }
    LoadTune(slot);
    // The layers to silence: slot 1 gives {3, 2}, slot 2 gives {1, 3}, and slots 0 and 3 give {1,
    // 2}.
    int others[2] = {1, 2};  // the layers to silence
    if (slot == 1) others[0] = 3;
    if (slot == 2) others[1] = 3;
    g_Music.currentSlot = slot;
    g_Music.current = Handle(slot);
    g_Music.silenced[0] = Handle(others[0]);
    g_Music.silenced[1] = Handle(others[1]);
    // On General MIDI, layers 0 and 3 are switched to volume 0; every other case takes the
    // requested volume.
    g_Music.currentVolume = tuneOffset == 0 && (slot == 0 || slot == 3) ? 0 : volume;
    g_Music.currentFade = fadeTime;
    // The switch itself waits for the next trigger point, where TriggerCallback applies it.
    if (slot != previous || started) g_Music.flags |= MusicState::kLayerSwitch;
}

void SoundManager::PlayTune(int32_t tune, int32_t volume, int32_t fadeTime) {
    if (g_Sound.music == nullptr) return;
    // Only the 35 tune numbers name a tune slot; anything else is refused.
    const int slot = tune - kFirstTune;
    // For example, tune 0x7324 gives slot 35 and is ignored.
    if (slot < 0 || slot >= kTuneSlots) return;
    volume = std::clamp(volume, 0, 127);
    MusicState& m = g_Music;
    switch (ClassOf(slot)) {
        // Phrases are started only through QueuePhrase.
        case kPhraseTune: return;
        case kLayerTune: PlayLayer(slot, volume, fadeTime); break;
        case kStingerTune: {
            LoadTune(slot);
            // A stinger that is already playing returns before kChange is set, so the request is
            // dropped.
            if (AIL_sequence_status(Handle(slot)) == kAilPlaying) return;
            m.pending = Handle(slot);
            m.pendingSlot = slot;
            m.pendingVolume = volume;
            m.pendingFade = fadeTime;
            // For example, slot 4 waits for trigger 99 and slot 6 for 101.
            m.expectedTrigger = kStingerTriggerBase + slot;
            m.stingerArmed = 0;
            m.flags |= MusicState::kStingerPending;
            m.flags &= static_cast<uint8_t>(~MusicState::kOneOffPending);
            // Slot 5 moves the background to layer 2; slots 4 and 6 move it to layer 1.
            PlayLayer(slot == kFirstStinger + 1 ? 2 : 1, volume, fadeTime);
            break;
        }
        case kOneOffTune: {
            LoadTune(slot);
            const bool hadQueued = (m.flags2 & MusicState::kQueued) != 0;
            m.queued = Handle(slot);
            m.queuedVolume = volume;
            m.queuedFade = fadeTime;
            m.queuedSlot = slot;
            m.flags2 |= MusicState::kQueued;
            // For a one-off, Handle(slot) is the shared handle. If it is playing and nothing was
            // queued before, the new tune waits for a trigger point; otherwise MusicUpdate starts
            // it on its next run.
            if (AIL_sequence_status(Handle(slot)) == kAilPlaying && !hadQueued) m.flags |= MusicState::kTriggerDue;
            else m.flags &= static_cast<uint8_t>(~MusicState::kTriggerDue);
            break;
        }
        default: break;
    }
    m.flags |= MusicState::kChange;
}

void SoundManager::QueuePhrase(int32_t sequence, int32_t volume, int32_t fadeTime) {
    // Phrases exist only on a General MIDI driver and are ignored otherwise.
    if (g_Sound.music == nullptr || tuneOffset != 0) return;
    LoadTune(kPhraseSlot);
    const TuneSlot& t = g_Sound.tunes[kPhraseSlot];
    // The phrase sequence is prepared at once; it starts at the next trigger 127.
    if (AIL_init_sequence(t.handles[0], t.file->Data(), t.lockedSize, sequence) == 0)
        BadTune(t, fatal_text::kInitSequence);
    g_Music.pending = t.handles[0];
    g_Music.pendingSlot = kPhraseSlot;
    g_Music.pendingVolume = std::clamp(volume, 0, 127);
    g_Music.pendingFade = fadeTime;
    g_Music.flags |= MusicState::kPhrasePending | MusicState::kChange;
}

void SoundManager::UnloadTunes(int32_t keepSlot) {
    for (int slot = 0; slot < kTuneSlots; ++slot)
        if (slot != keepSlot) FreeTune(slot);
    // The music counts as running only while a layer slot (0-3) is kept.
    if (keepSlot < 0 || keepSlot >= kLayerSlots) musicRunning = 0;
    // With every tune gone no request can wait for one any more.
    if (keepSlot < 0) g_Music = MusicState();
}

// The music requests the trigger callback left for the main flow.
void SoundManager::MusicUpdate() {
    MusicState& m = g_Music;
    // After trigger 126, and while a prepared stinger waits for 127, the trigger value is left
    // unconsumed.
    const bool holding = m.hold != 0 || (m.flags & MusicState::kOneOffPending) != 0;
    if ((m.flags & MusicState::kTriggerValue) != 0 && !holding) {
        m.flags &= static_cast<uint8_t>(~MusicState::kTriggerValue);
        // The request goes ahead only if the sequence exists: value 85 asks for sequence 5, which
        // needs a count of at least 6.
        const int n = StingerSequence(m.triggerValue);
        if (n >= 0 && m.pending != nullptr && m.pendingSlot >= 0) {
            // The pending handle is shared with the phrases: a phrase queued
            // over a waiting stinger, or a one-off that unloaded the waiting
            // tune, leaves no sequence to start here, and the request lapses.
            const TuneSlot& t = g_Sound.tunes[m.pendingSlot];
            if (t.file != nullptr && n < t.sequenceCount) {
                if (AIL_init_sequence(m.pending, t.file->Data(), t.lockedSize, n) == 0)
                    BadTune(t, fatal_text::kInitSequence);
                m.flags |= MusicState::kOneOffPending;
            } else {
                m.flags &= static_cast<uint8_t>(~MusicState::kStingerPending);
                m.stingerArmed = 0;
            }
        }
    }
    // A queued one-off starts only once no trigger point is due. UnloadTunes frees every other
    // slot, layers included, before the tune is reloaded, initialised at sequence 0 and started.
    if ((m.flags2 & MusicState::kQueued) != 0 && (m.flags & MusicState::kTriggerDue) == 0) {
        m.flags2 &= static_cast<uint8_t>(~MusicState::kQueued);
        const int slot = m.queuedSlot;
        UnloadTunes(slot);
        LoadTune(slot);
        const TuneSlot& t = g_Sound.tunes[slot];
        if (AIL_init_sequence(t.handles[0], t.file->Data(), t.lockedSize, 0) == 0)
            BadTune(t, fatal_text::kInitSequence);
        AIL_start_sequence(t.handles[0]);
        AIL_set_sequence_volume(t.handles[0], m.queuedVolume, m.queuedFade);
        m.oneOff = t.handles[0];
    }
    if ((m.flags2 & kMusicStopped) != 0) {
        m.flags2 &= static_cast<uint8_t>(~kMusicStopped);
        // Only the four layer slots are freed here; other loaded tunes stay.
        for (int slot = 0; slot < kLayerSlots; ++slot) FreeTune(slot);
        musicRunning = 0;
        m.flags &= static_cast<uint8_t>(~MusicState::kFading);
    }
}

void SoundManager::Update() {
    // The music update runs only with a music driver; the samples are updated either way.
    if (g_Sound.music != nullptr) MusicUpdate();
    SampleUpdate();
}

void SoundManager::SetVolumes(int32_t effects, int32_t music, int32_t engine, int32_t video,
                              int32_t noMusicReload) {
    if (effects >= 0) {
        // Without a digital driver, the recorded effects volume becomes 0.
        digitalMasterVolume = g_Sound.digital != nullptr ? std::min(effects, 127) : 0;
        if (g_Sound.digital != nullptr) AIL_set_digital_master_volume(g_Sound.digital, digitalMasterVolume);
    }
    if (music >= 0) {
        if (g_Sound.music == nullptr) {
            g_Sound.musicVolume = 0;
        } else {
            music = std::min(music, 127);
            const int32_t before = g_Sound.musicVolume;
            g_Sound.musicVolume = music;
            AIL_set_XMIDI_master_volume(g_Sound.music, music);
            // Setting the music to 0 unloads every tune and resets the music state. Raising it
            // from 0 reloads the background with tune 0x731A unless noMusicReload is set.
            if (music == 0) UnloadTunes(-1);
            // Music switched back on starts again with the background set.
            else if (before == 0 && noMusicReload == 0) PlayTune(kReloadTune, kReloadVolume, kReloadFade);
        }
    }
    if (engine >= 0) {
        const int32_t own = g_Sound.samples[0].ownVolume;
        // The setting is scaled by slot 0's own volume / 128: 127 with an own volume of 15600
        // gives 15478.
        engineVolume = g_Sound.digital != nullptr ? std::min(engine, 127) * own / 128 : 0;
    }
    if (video >= 0) videoVolume = g_Sound.digital != nullptr ? std::min(video, 127) : 0;
}

void SoundManager::MuteForVideo() {
    // The video driver runs at 22050 Hz and gets videoVolume, which InstallDigital leaves unset in
    // video mode.
    InstallDigital(kVideoRate, 0, true);
    if (g_Sound.digital != nullptr) AIL_set_digital_master_volume(g_Sound.digital, videoVolume);
}

void SoundManager::UnmuteAfterVideo() { InstallDigital(kNormalRate, kNormalChannels, false); }

void SoundManager::Shutdown() {
    // The drivers and the timer are released before AIL_shutdown.
    if (g_Sound.digital != nullptr) AIL_uninstall_DIG_driver(g_Sound.digital);
    if (g_Sound.music != nullptr) AIL_uninstall_MDI_driver(g_Sound.music);
    if (g_Sound.timer != 0) AIL_release_timer_handle(g_Sound.timer - 1);
    AIL_shutdown();
    g_Sound.digital = nullptr;
    g_Sound.music = nullptr;
    g_Sound.timer = 0;
    g_Sound.channelCount = 0;
    for (int slot = 0; slot < kSampleSlots; ++slot) FreeSample(slot);
    // Tune slots are cleared directly, without FreeTune's calls to end or release sequence
    // handles.
    for (TuneSlot& t : g_Sound.tunes) {
        if (t.file == nullptr) continue;
        AIL_unlock_memory(t.file->Data(), t.lockedSize);
        delete t.file;
        t = TuneSlot{};
    }
    g_Sound.loadedTunes = 0;
    g_Sound.sharedHandle = nullptr;
    musicRunning = 0;
}
