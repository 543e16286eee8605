// The sound manager: the one owner of the sound kit in each program. It
// installs the music driver named by MDI.INI and the digital driver named by
// DIG.INI, runs the kit's timer at 100 Hz for the game clock, keeps the
// tunes (XMIDI files in 35 tune slots, switched at the music's trigger
// points) and the samples (140 sample slots played on up to 16 channels,
// with volume and pan from the sound's position), and sounds the player's
// aircraft. A missing INI file means no music or no digital sound.
//
// Volumes. The user volumes are 0-127 scales. A sample's own volume, from
// the sound-name list, is a kit volume (0-127) times 256; a play operation
// multiplies it by the given volume / 128, so 128 is a world sound's normal
// volume, and the result is brought back to the kit's scale by the
// positional formula's final shift by 8 (or a division by 256 for a sound
// without position). PlayFlatSample takes its volume on the same x 256
// scale. The engine volume keeps it too: 7800 is a setting of 64 with an
// engine sample whose own volume is 15600.
#pragma once
#include <cstddef>
#include <cstdint>

#include "H/pcio.h"
#include "platform/soundkit.h"

class FileBlock;
class Item;

// Tune and sample file numbers.
inline constexpr uint16_t kFirstTune = 0x7301;
inline constexpr int kTuneSlots = 35;
inline constexpr uint16_t kFirstSample = 0x7401;
inline constexpr int kSampleSlots = 140;
inline constexpr uint16_t kSoundNameList = 0x7461;
inline constexpr uint16_t kDigIni = 0x7201;
inline constexpr uint16_t kMdiIni = 0x7202;
inline constexpr uint16_t kTimbrePrefixFile = 0x7206;
inline constexpr uint16_t kDigDriverDirFile = 0x7207;
inline constexpr uint16_t kMdiDriverDirFile = 0x7210;
inline constexpr uint16_t kTuneOffsetOtherSynth = 0x300;
inline constexpr int kMaxChannels = 16;
inline constexpr int32_t kNormalRate = 11025;   // the digital driver's usual rate
// The volume and fade time that the game plays its radio tunes and
// phrases with, and the volume of a sample heard in full.
inline constexpr int32_t kTuneVolume = 127;
inline constexpr int32_t kTuneFade = 500;
inline constexpr int32_t kFullVolume = 128;
// UnloadTunes: no slot kept.
inline constexpr int32_t kKeepNoTune = -1;
// The BIOS inter-application area: its byte at 4F4h pauses the game clock.
using bda::kInterAppArea;
inline constexpr uint32_t kClockPauseByte = 0x4F4;

enum TuneClass : uint8_t { kLayerTune = 0, kPhraseTune = 1, kStingerTune = 2, kOneOffTune = 3 };

struct TuneSlot {
    AilSequence* handles[16];  // all entries of a loaded tune hold the same handle
    FileBlock* file;
    uint32_t lockedSize;
    int32_t sequenceCount;     // the count word of the file's INFO chunk
    uint8_t kind;              // TuneClass
};

struct SampleSlot {
    FileBlock* file;           // null: not loaded
    uint32_t lockedSize;
    int32_t priority;          // slot number x 8
    uint8_t format;            // 0: a WAVE or voice file the kit reads itself; 1: anything else
    uint16_t rate;             // recorded at load
    int32_t ownVolume;         // kit volume x 256
};

struct SampleChannel {
    AilSample* handle;
    int32_t age;
    int32_t slot;              // -1: free
    int32_t baseVolume;
    int32_t pan;
    const Item* owner;         // the item whose position the sound follows
    int32_t x, y, z;           // kept when the owner disappears
    uint8_t followsPosition;
    uint8_t looping;
};

// What the engine sound reads of the aircraft's item type: the three engine
// thresholds, the engine kind and the engine sample.
struct EngineSoundType {
    int32_t threshold1;
    int32_t threshold2;
    int32_t threshold3;
    int32_t kind;
    uint16_t sample;
};

// Where a world item is. The 3D world owns the items and supplies this.
using ItemPositionRoutine = void (*)(const Item* item, int32_t* x, int32_t* y, int32_t* z);

class SoundManager {
public:
    // --- Drivers, timer and music ------------------------------------------
    void Init();
    bool InstallDigital(int32_t rate, int32_t channels, bool video);
    void PlayTune(int32_t tune, int32_t volume, int32_t fadeTime);
    void QueuePhrase(int32_t sequence, int32_t volume, int32_t fadeTime);
    void UnloadTunes(int32_t keepSlot);
    void Update();
    void SetVolumes(int32_t effects, int32_t music, int32_t engine, int32_t video, int32_t noMusicReload);
    void Shutdown();  // the module's teardown

    // --- Samples --------------------------------------------------------------
    int32_t PlaySample(int32_t sample, const Item* item, int32_t volume);
    int32_t PlayLoopedSample(int32_t sample, const Item* item, int32_t volume, int32_t loops);
    int32_t PlaySampleOnce(int32_t sample, const Item* item, int32_t volume, int32_t first, int32_t last);
    int32_t PlayFlatSample(int32_t sample, int32_t volume256, int32_t pan);
    int32_t PlayFlatSampleOnce(int32_t sample, int32_t volume);
    void StopSample(int32_t sample, const Item* item);
    void StopAllSamples();
    void ReleaseItem(const Item* item);
    void SetEngineSound(const EngineSoundType& type, int32_t engine, int32_t speed);
    void SetEngineDamage(const EngineSoundType& type, int32_t level);
    void StopEngineSound();
    void GroundRoll(int32_t sample, const Item* item, int32_t speed);
    void LeaveGround();
    void ResetFlightSounds();
    void MuteForVideo();
    void UnmuteAfterVideo();
    void UnloadSamples();

    // The sound-name list's text: each sample slot's own volume.
    void ReadSoundNames(const uint8_t* list, size_t size);

    // Positional volume and pan of a sound of base volume v at (x, y, z),
    // heard from the listener: volume on the kit's scale.
    void Positional(int32_t x, int32_t y, int32_t z, int32_t v, int32_t* volume, int32_t* pan) const;

    // --- State, in the system's order ------------------------------------------
    int32_t tuneOffset = 0;
    int32_t newSampleBudget = 0;
    uint8_t musicRunning = 0;
    int32_t digitalMasterVolume = 64;
    // A driver the kit refuses at start-up ends the game with the kit's
    // error text; the install program clears it and starts without that
    // driver, so that its sound configuration can put the settings right.
    bool refusedDriverFatal = true;
    // The flight sounds.
    int32_t engineSample = 0;
    int32_t otherEngineSample = 0;
    int32_t engineVolume = 7800;
    int32_t engineRate = -1;
    int32_t secondVolume = 0;
    int32_t secondRate = 11025;
    int32_t engineKind = 0;
    int32_t engineDamage = 0;
    uint8_t engineOn = 0;
    uint8_t misfirePlaying = 0;
    uint8_t engineRunning = 0;
    uint8_t engineStopped = 0;
    uint8_t groundContact = 0;
    int32_t groundCounter = 0;
    int32_t engineFrameVolume = 1;     // this tick's engine volume, kit scale
    int32_t rumbleSample = 0;
    int32_t rumbleVolume = 0;
    int32_t rumbleRate = 11025;
    int32_t unloadCounter = 0;
    int32_t videoVolume = 0;
    // The listener: the eye the sounds are heard from (the world keeps it).
    int32_t listenerX = 0, listenerY = 0, listenerZ = 0;
    uint16_t listenerHeading = 0;
    ItemPositionRoutine itemPosition = nullptr;

private:
    bool ReadDriverIni(uint16_t iniFile, AilIniRecord* ini);
    void ClearTuneSlots();
    void LoadTune(int slot);
    void StartLayers(int32_t volume);
    void PlayLayer(int slot, int32_t volume, int32_t fadeTime);
    void MusicUpdate();
    void FreeTune(int slot);
    void LoadSoundNames();
    bool LoadSample(int slot);
    void FreeSample(int slot);
    int32_t Play(int32_t sample, const Item* item, int32_t volume, int32_t loops, int32_t pan, bool flat);
    int FindChannel(int slot, const Item* owner, int32_t loops, bool* already);
    void FreeChannel(SampleChannel& c);
    void EndChannel(SampleChannel& c);
    bool StartOnChannel(SampleChannel& c, int slot, int32_t volume, int32_t pan, int32_t rate, int32_t loops);
    void SampleUpdate();
    void EngineUpdate();
    void Misfires();
    void OwnerPosition(const SampleChannel& c, int32_t* x, int32_t* y, int32_t* z) const;
};

extern SoundManager g_SoundManager;

// The 100 Hz timer callback: raises the frame timer's tick count unless
// the clock is paused.
void TimerTick(uint32_t user);

// Module state beside the manager object (the system keeps these as the
// module's statics).
struct SoundModule {
    AilMdiDriver* music = nullptr;
    AilDigDriver* digital = nullptr;
    int32_t timer = 0;                 // handle + 1; 0 = none
    TuneSlot tunes[kTuneSlots] = {};
    SampleSlot samples[kSampleSlots] = {};
    SampleChannel channels[kMaxChannels] = {};
    int32_t channelCount = 0;
    int32_t loadedTunes = 0;
    int32_t loadedSamples = 0;
    int32_t musicVolume = 0;
    AilSequence* sharedHandle = nullptr;   // tune slot 0's, kept when the tune goes
};

extern SoundModule g_Sound;

// The music state, shared between the trigger callback (inside the kit's
// timer interrupt) and the per-frame update, which reads its flags.
struct MusicState {
    enum Flag : uint8_t {
        kChange = 0x01,         // a change is in progress
        kLayerSwitch = 0x02,    // switch the layers at the next trigger point
        kOneOffPending = 0x04,  // a stinger sequence waits for trigger 127
        kPhrasePending = 0x08,  // a phrase waits for trigger 127
        kFading = 0x10,
        kStingerPending = 0x20,
        kTriggerValue = 0x40,   // a trigger value waits for the per-frame update
        kTriggerDue = 0x80,     // a queued one-off waits for a trigger point
    };
    enum Flag2 : uint8_t { kQueued = 0x01 };
    uint8_t flags = 0;
    uint8_t flags2 = 0;
    int32_t triggerValue = 0;
    int32_t expectedTrigger = 0;
    uint8_t stingerArmed = 0;
    uint8_t hold = 0;                  // set by trigger 126, cleared by 127
    int32_t currentSlot = -1;          // the audible background layer
    AilSequence* current = nullptr;
    AilSequence* silenced[2] = {};
    int32_t currentVolume = 0;
    int32_t currentFade = 0;
    AilSequence* oneOff = nullptr;     // the one-off (stinger sequence) playing
    AilSequence* queued = nullptr;     // the queued one-off tune
    int32_t queuedVolume = 0;
    int32_t queuedFade = 0;
    int32_t queuedSlot = -1;
    AilSequence* pending = nullptr;    // the pending phrase or stinger
    int32_t pendingSlot = -1;
    int32_t pendingVolume = 0;
    int32_t pendingFade = 0;
};

extern MusicState g_Music;

void InitSoundModule();
void DoneSoundModule();
