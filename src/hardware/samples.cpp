// The sound manager's samples: numbered sound files loaded on demand into
// 140 sample slots, played on up to 16 channels with volume and pan from
// the sound's position, refreshed every frame, and unloaded again in
// rotation. Channel 0 belongs to the player's engine; the ground rumble,
// misfires and the engine's second layer sit on top.
#include <algorithm>
#include <cstring>

#include "H/angles.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/maths.h"
#include "hardware/miles.h"

namespace {

// Location text handed to FatalMessage when a sample's memory cannot be locked.
constexpr char kWhere[] = "C:hardware\\miles.cpp";

// The loops in FindChannel, PlaySampleOnce, ReleaseItem, GroundRoll and SampleUpdate's refresh all
// start at 1, so channel 0 is never handed to an ordinary sound. Only EngineUpdate and Misfires
// start samples on it.
constexpr int kEngineChannel = 0;
// SampleUpdate sets newSampleBudget to channelCount / 3 each frame. With 16 channels that allows 5
// new samples a frame, after which Play returns 0.
constexpr int kBudgetDivisor = 3;
// ValidRate accepts 4001..47999 inclusive. Any other rate, such as 0 or the engine's -1, leaves
// the library's own playback rate in place. kHighestRate also caps secondRate.
constexpr int32_t kLowestRate = 4001;
constexpr int32_t kHighestRate = 47999;
// Middle of the 0..127 pan scale. Positional adds it to bearing / 256, and flat sounds default to
// it.
constexpr int32_t kCentre = 64;
// LoadSample sets priority = slot * 8, so slot 10 gets 80. FindChannel steals the oldest channel
// for that slot only when its age has reached 80, so higher slots find a busy channel harder to
// take.
constexpr int32_t kPriorityStep = 8;
// Loop count 0 makes the library repeat a sample until it is ended. The engine sample on channel 0
// is started this way.
constexpr int32_t kForever = 0;

// The positional volume: full within a few metres, falling with the square
// of the range, then in steps, and nothing from 159001 on.
constexpr int32_t kNearRange = 100;
// Up to this range the volume is base * 400000000 / (range + 20000)^2. For example, base 32512 at
// range 20000 gives 32512 * 4e8 / 1.6e9 = 8128, then 8128 >> 8 = 31.
constexpr int64_t kSquareRange = 45535;
constexpr int64_t kRangeBias = 20000;
// Equal to kRangeBias squared, so at range 0 the level is exactly the base volume.
constexpr uint64_t kSquareScale = 400000000;
// Beyond kSquareRange the level is base >> 3 below 71001, base >> 5 below 92015, and base >> 7
// below 159001. For example, base 32512 at range 80000 gives 1016, then >> 8 = 3.
constexpr int32_t kStepRange1 = 71001;
constexpr int32_t kStepRange2 = 92015;
// Also the range assumed when any axis difference reaches it, so no range is computed and the
// sound is silent.
constexpr int32_t kSilentRange = 159001;
// The widest bearing to either side that counts as in front, a quarter
// turn less one: a sound beyond it is heard mirrored into the front half.
constexpr int32_t kFrontEdge = angles::kQuarterTurn - 1;

// Flight sounds.
constexpr int32_t kEngineOffSample = 0x7446;
// Played by EngineUpdate through PlayLoopedSample with kSecondLayerLoops loops, on an ordinary
// channel.
constexpr int32_t kSecondLayerSample = 0x7443;
constexpr int32_t kSecondLayerLoops = 3;
// GroundRoll picks one of the two bump sounds at random on first contact.
constexpr int32_t kBumpSample1 = 0x743C;
constexpr int32_t kBumpSample2 = 0x743D;
// GroundRoll resets groundCounter to 100 on every contact. LeaveGround takes one off per call, so
// another bump plays only after 100 calls without contact.
constexpr int32_t kContactTicks = 100;
// Speed is clamped to 0..500 (10000 / 20) and multiplied by 20. So v runs 0..10000, the rumble
// volume v / 256 runs 0..39, and the rate is kNormalRate plus up to 3333.
constexpr int32_t kRumbleLimit = 10000;
constexpr int32_t kRumbleSpeedFactor = 20;
constexpr int32_t kMisfireKind = 2;          // the engine kind with its own misfires
// Misfires adds a random 1..3 to this base for kind 2, and 1..4 to kOtherMisfires for other kinds.
constexpr int32_t kKind2Misfires = 0x7406;
constexpr int32_t kOtherMisfires = 0x7402;

// A slot is loaded exactly when it owns a FileBlock; FreeSample sets the pointer back to null.
bool Loaded(const SampleSlot& s) { return s.file != nullptr; }

SampleChannel* Channels() { return g_Sound.channels; }

// A channel counts as playing only while it holds a slot and the library reports it playing. A
// finished sample keeps its slot until FreeChannel runs.
bool Playing(const SampleChannel& c) { return c.slot >= 0 && AIL_sample_status(c.handle) == kAilPlaying; }

// A random number below n, from the shared generator.
int32_t RandomBelow(int32_t n) { return static_cast<int32_t>((static_cast<uint32_t>(g_Maths.Random()) * n) >> 16); }

bool ValidRate(int32_t rate) { return rate >= kLowestRate && rate <= kHighestRate; }

// Maps a sample number to a slot index: kFirstSample gives 0, and kFirstSample + kSampleSlots - 1
// gives the last slot. Every other number gives -1, which every caller treats as "no such sample".
int SlotOf(int32_t sample) {
    const int32_t n = sample - (kFirstSample - 1);
    return n >= 1 && n <= kSampleSlots ? n - 1 : -1;
}

// The decimal number at the start of a line.
int32_t LeadingNumber(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // The value is capped at 0x7FFF while digits are read, so a long digit run cannot overflow. A
    // line without leading digits yields 0.
    int64_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), 0x7FFF);
    return static_cast<int32_t>(v);
}

}  // namespace

// --- Loading -----------------------------------------------------------------------

// The sound-name list: a count of sample lines, then one line per sample
// slot from slot 0 beginning with its own volume.
void SoundManager::LoadSoundNames() {
    // The list file is read whole and released when `list` goes out of scope, after ReadSoundNames
    // has copied the volumes out.
    FileBlock list(kSoundNameList);
    ReadSoundNames(list.Data(), list.Size());
}

// The first line gives the count; each later line's leading number becomes the next slot's
// ownVolume. Reading stops after `count` slots or kSampleSlots, whichever comes first. For
// example, "3\n10\n20\n30\n40" sets slots 0..2 to 10, 20 and 30 and ignores 40. Slots past the
// count keep their old volume.
void SoundManager::ReadSoundNames(const uint8_t* list, size_t size) {
    const char* p = reinterpret_cast<const char*>(list);
    const char* end = p + size;
    int32_t count = -1;
    int slot = 0;
    while (p < end && slot < kSampleSlots) {
        const char* line = p;
        while (p < end && *p != '\r' && *p != '\n') ++p;
        const char* lineEnd = p;
        while (p < end && (*p == '\r' || *p == '\n')) ++p;
        if (count < 0) {
            // The count line is taken even when empty; it then reads as 0 and no slot is written.
            count = LeadingNumber(line, lineEnd);
            continue;
        }
        if (lineEnd == line) continue;
        if (slot >= count) break;
        g_Sound.samples[slot++].ownVolume = LeadingNumber(line, lineEnd);
    }
}

// Returns true when the slot is already loaded or has just been loaded. Returns false only when
// the load is deferred to a later frame.
bool SoundManager::LoadSample(int slot) {
    SampleSlot& s = g_Sound.samples[slot];
    if (Loaded(s)) return true;
    const uint16_t fileNumber = static_cast<uint16_t>(kFirstSample + slot);
    // At most one uncached sample is read from disk in a frame.
    if (g_FileManager.fileOpenedThisFrame != 0 && !g_FileManager.IsCached(fileNumber, 0)) return false;
    // The slot owns this FileBlock until FreeSample deletes it.
    s.file = new FileBlock(fileNumber);
    s.lockedSize = s.file->Size();
    // The whole block is locked, and its size is kept so FreeSample unlocks the same range. A
    // failed lock ends the program through FatalMessage.
    if (!AIL_lock_memory(s.file->Data(), s.lockedSize)) FatalMessage(kWhere, fatal_text::kSecureSample);
    const uint8_t* d = s.file->Data();
    // Files beginning with a RIFF or Creative Voice header get format 0 and rate 0. A rate of 0
    // fails ValidRate, so such files play at the rate in their header. All other files get format
    // 1 and kNormalRate.
    const bool known = s.lockedSize >= 4 && (std::memcmp(d, "RIFF", 4) == 0 || std::memcmp(d, "Crea", 4) == 0);
    s.format = known ? 0 : 1;
    s.rate = known ? 0 : kNormalRate;
    s.priority = slot * kPriorityStep;
    // loadedSamples rises and falls only here and in FreeSample, so it matches the number of slots
    // holding a file.
    ++g_Sound.loadedSamples;
    return true;
}

// Does nothing for an unloaded slot. It does not look at channels: UnloadSamples ends every
// channel first, and SampleUpdate frees only a slot no channel holds.
void SoundManager::FreeSample(int slot) {
    SampleSlot& s = g_Sound.samples[slot];
    if (!Loaded(s)) return;
    AIL_unlock_memory(s.file->Data(), s.lockedSize);
    delete s.file;
    s.file = nullptr;
    s.lockedSize = 0;
    s.format = 0;
    s.rate = 0;
    --g_Sound.loadedSamples;
}

// Channels are ended before any memory is unlocked and deleted, so none is left pointing into a
// freed block.
void SoundManager::UnloadSamples() {
    for (int i = 0; i < g_Sound.channelCount; ++i)
        if (Channels()[i].slot >= 0) EndChannel(Channels()[i]);
    for (int slot = 0; slot < kSampleSlots; ++slot) FreeSample(slot);
}

// --- Channels -----------------------------------------------------------------------

void SoundManager::FreeChannel(SampleChannel& c) {
    // Clears only the bookkeeping; the library's sample is not stopped. It is used where the
    // sample has already finished or failed to start. EndChannel stops the sample and then calls
    // this.
    c.slot = -1;
    c.owner = nullptr;
    c.followsPosition = 0;
    c.looping = 0;
}

void SoundManager::EndChannel(SampleChannel& c) {
    AIL_end_sample(c.handle);
    FreeChannel(c);
}

// With an owner and an itemPosition callback, the item's current position is returned. Otherwise
// the channel's stored coordinates are used, which ReleaseItem fills in.
void SoundManager::OwnerPosition(const SampleChannel& c, int32_t* x, int32_t* y, int32_t* z) const {
    if (c.owner != nullptr && itemPosition != nullptr) {
        itemPosition(c.owner, x, y, z);
        return;
    }
    *x = c.x;
    *y = c.y;
    *z = c.z;
}

void SoundManager::Positional(int32_t x, int32_t y, int32_t z, int32_t v, int32_t* volume, int32_t* pan) const {
    // The differences are taken in 64 bits because two far-apart int32 coordinates can differ by
    // more than int32 holds.
    const int64_t dx = static_cast<int64_t>(x) - listenerX;
    const int64_t dy = static_cast<int64_t>(y) - listenerY;
    const int64_t dz = static_cast<int64_t>(z) - listenerZ;
    int32_t range = kSilentRange;
    uint16_t heading = 0;
    // Only when every axis is below kSilentRange do the narrowed differences go to
    // RangeHeadingPitch. Otherwise range stays silent and the volume ends at 0.
    if (std::max({std::abs(dx), std::abs(dy), std::abs(dz)}) < kSilentRange) {
        RangeAngles r = Maths::RangeHeadingPitch(static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                                                 static_cast<int32_t>(dz));
        range = r.range;
        heading = r.heading;
    }
    // Bearing relative to the listener, wrapped to a signed 16-bit value. The pan below is bearing
    // / 256 + 64, so a bearing of 8192 gives a pan of 96.
    int32_t b = static_cast<int16_t>(static_cast<uint16_t>(heading + listenerHeading));
    // Within 100 units a sound is centred, whatever its heading.
    if (range < kNearRange) b = 0;
    // Sounds behind are heard on the same side as in front.
    if (b > kFrontEdge) b = 0x7FFF - b;
    else if (b < -kFrontEdge) b = -b - 0x8000;
    uint64_t level = 0;
    // A negative base volume is treated as 0.
    const uint64_t base = static_cast<uint64_t>(std::max(v, 0));
    if (range <= kSquareRange) {
        const uint64_t d = static_cast<uint64_t>(range + kRangeBias);
        level = base * kSquareScale / (d * d);
    } else if (range < kSilentRange) {
        level = base >> (range < kStepRange1 ? 3 : range < kStepRange2 ? 5 : 7);
    }
    *volume = static_cast<int32_t>(std::min<uint64_t>(level >> 8, 127));
    *pan = b < -kFrontEdge ? 1 : std::min(b, kFrontEdge) / 256 + kCentre;
}

// A channel for sample slot `slot`: a free one, else the oldest when it is
// at least as old as the slot's priority. A looping channel already playing
// the sample for the same owner is reported instead (`already`).
int SoundManager::FindChannel(int slot, const Item* owner, int32_t loops, bool* already) {
    *already = false;
    // Every call ages each channel from 1 upward by one. On equal ages the lowest index stays
    // `oldest`. Finished channels are freed during the same pass so they can be chosen as free at
    // once.
    int oldest = -1, free = -1, match = -1;
    for (int i = 1; i < g_Sound.channelCount; ++i) {
        SampleChannel& c = Channels()[i];
        ++c.age;
        if (oldest < 0 || c.age > Channels()[oldest].age) oldest = i;
        if (c.slot >= 0 && !Playing(c)) FreeChannel(c);
        if (c.slot < 0 && free < 0) free = i;
        // For several matches the last one found wins. A match needs the same owner, so flat
        // sounds (owner null) match each other.
        if (c.slot == slot && c.owner == owner && c.looping != 0) match = i;
    }
    if (match >= 0) {
        // A repeat request for a running looped sound only resets its loop count. `already` tells
        // Play not to start it again.
        AIL_set_sample_loop_count(Channels()[match].handle, loops);
        *already = true;
        return match;
    }
    if (free >= 0) return free;
    // Stealing example: slot 5 has priority 40. An oldest channel of age 40 is ended and reused;
    // one of age 39 means no channel (-1).
    if (oldest >= 0 && Channels()[oldest].age >= g_Sound.samples[slot].priority) {
        EndChannel(Channels()[oldest]);
        return oldest;
    }
    return -1;
}

bool SoundManager::StartOnChannel(SampleChannel& c, int slot, int32_t volume, int32_t pan, int32_t rate,
                                  int32_t loops) {
    const SampleSlot& s = g_Sound.samples[slot];
    AIL_init_sample(c.handle);
    // When the library rejects the file, the channel is freed and the caller gets false.
    if (AIL_set_sample_file(c.handle, s.file->Data(), s.lockedSize, -1) == 0) {
        FreeChannel(c);
        return false;
    }
    c.slot = slot;
    c.pan = pan;
    AIL_set_sample_pan(c.handle, pan);
    AIL_set_sample_volume(c.handle, volume);
    // An invalid rate, such as 0 for RIFF and Creative files or the engine's -1, keeps the file's
    // own rate.
    if (ValidRate(rate)) AIL_set_sample_playback_rate(c.handle, rate);
    AIL_set_sample_loop_count(c.handle, loops);
    AIL_start_sample(c.handle);
    // Quiet sounds start older, so they are the first to be stolen.
    c.age = (127 - volume) / 16;
    return true;
}

// The common play: `base` is the sound's volume on the x 256 scale; with an
// owner the position gives volume and pan, otherwise `pan` is used.
int32_t SoundManager::Play(int32_t sample, const Item* item, int32_t base, int32_t loops, int32_t pan, bool flat) {
    // A spent budget returns 0, which is also channel 0's index. GroundRoll and EngineUpdate test
    // `ch > 0`, so for them it means nothing started.
    if (newSampleBudget <= 0) return 0;
    const int slot = SlotOf(sample);
    // Returns -1 when digital sound is off or absent, when the sample number is unknown, or when
    // LoadSample defers the file.
    if (digitalMasterVolume == 0 || g_Sound.digital == nullptr || slot < 0 || !LoadSample(slot)) return -1;
    int32_t volume = 0;
    if (item != nullptr && !flat) {
        int32_t x, y, z;
        // A probe channel with only an owner makes OwnerPosition ask for the item's current
        // position. Without the callback it falls back to the probe's zeroed coordinates.
        SampleChannel probe{};
        probe.owner = item;
        OwnerPosition(probe, &x, &y, &z);
        Positional(x, y, z, base, &volume, &pan);
    } else {
        // Flat volume is base / 256, limited to 0..127. For example, 128 * 256 gives 128, limited
        // to 127.
        volume = std::min(std::max(base, 0) / 256, 127);
    }
    if (volume <= 0) return -1;
    bool already = false;
    const int ch = FindChannel(slot, flat ? nullptr : item, loops, &already);
    // Returns -1 when no channel can be had. When the sound is already looping, returns that
    // channel without restarting it and without spending budget.
    if (ch < 0 || already) return ch;
    SampleChannel& c = Channels()[ch];
    if (!StartOnChannel(c, slot, volume, pan, g_Sound.samples[slot].rate, loops)) return -1;
    // Budget is spent only for a sample that actually started.
    --newSampleBudget;
    c.baseVolume = base;
    c.owner = flat ? nullptr : item;
    c.followsPosition = c.owner != nullptr ? 1 : 0;
    // Any loop count other than 1, including 0 (forever), marks the channel as looping for
    // FindChannel's match.
    c.looping = loops != 1 ? 1 : 0;
    return ch;
}

int32_t SoundManager::PlaySample(int32_t sample, const Item* item, int32_t volume) {
    return PlayLoopedSample(sample, item, volume, 1);
}

int32_t SoundManager::PlayLoopedSample(int32_t sample, const Item* item, int32_t volume, int32_t loops) {
    const int slot = SlotOf(sample);
    if (slot < 0) return -1;
    // Scales the slot's own volume by `volume` / 128. For example, ownVolume 20000 with volume 64
    // gives base 10000, which a flat play turns into 39.
    const int64_t base = static_cast<int64_t>(g_Sound.samples[slot].ownVolume) * std::max(volume, 0) / 128;
    return Play(sample, item, static_cast<int32_t>(std::min<int64_t>(base, INT32_MAX)), loops, kCentre, false);
}

// Refuses (-1) when a channel from 1 upward already plays this sample, or any sample numbered
// first..last, for the same owner. Otherwise plays as PlaySample does.
int32_t SoundManager::PlaySampleOnce(int32_t sample, const Item* item, int32_t volume, int32_t first, int32_t last) {
    const int slot = SlotOf(sample);
    for (int i = 1; i < g_Sound.channelCount; ++i) {
        const SampleChannel& c = Channels()[i];
        if (!Playing(c) || c.owner != item) continue;
        // Playing() has already ensured c.slot is not negative, so this is a real sample number.
        const int32_t playing = kFirstSample + c.slot;
        if (c.slot == slot || (playing >= first && playing <= last)) return -1;
    }
    return PlaySample(sample, item, volume);
}

int32_t SoundManager::PlayFlatSample(int32_t sample, int32_t volume256, int32_t pan) {
    // Unlike PlaySample, the volume here is already on the x 256 scale and is not scaled by the
    // slot's own volume. 127 * 256 is full.
    return Play(sample, nullptr, volume256, 1, std::clamp(pan, 0, 127), true);
}

int32_t SoundManager::PlayFlatSampleOnce(int32_t sample, int32_t volume) {
    const int slot = SlotOf(sample);
    // Looks at every channel, including 0, and any owner. A positive answer from any of them
    // blocks the new play.
    for (int i = 0; i < g_Sound.channelCount; ++i)
        if (slot >= 0 && Channels()[i].slot == slot && Playing(Channels()[i])) return -1;
    return PlaySample(sample, nullptr, volume);
}

void SoundManager::StopSample(int32_t sample, const Item* item) {
    const int slot = SlotOf(sample);
    for (int i = 0; i < g_Sound.channelCount; ++i) {
        SampleChannel& c = Channels()[i];
        // A null item stops the sample for every owner, channel 0 included.
        if (slot >= 0 && c.slot == slot && (item == nullptr || c.owner == item)) EndChannel(c);
    }
}

void SoundManager::StopAllSamples() {
    for (int i = 0; i < g_Sound.channelCount; ++i)
        if (Channels()[i].slot >= 0) EndChannel(Channels()[i]);
}

void SoundManager::ReleaseItem(const Item* item) {
    for (int i = 1; i < g_Sound.channelCount; ++i) {
        SampleChannel& c = Channels()[i];
        // A null item is never released. Channel 0 is skipped.
        if (c.slot < 0 || c.owner != item || item == nullptr) continue;
        // followsPosition stays set, so SampleUpdate keeps computing volume and pan from these
        // stored coordinates.
        OwnerPosition(c, &c.x, &c.y, &c.z);  // the sound plays on where the item was
        c.owner = nullptr;
    }
}

// --- Flight sounds -------------------------------------------------------------------

void SoundManager::ResetFlightSounds() {
    engineSample = 0;
    otherEngineSample = 0;
    // -1 fails ValidRate, so the engine channel keeps its sample's own rate until SetEngineSound
    // sets one.
    engineRate = -1;
    secondVolume = 0;
    secondRate = kNormalRate;
    engineKind = 0;
    engineDamage = 0;
    engineOn = 0;
    misfirePlaying = 0;
    engineRunning = 0;
    engineStopped = 0;
    groundContact = 0;
    groundCounter = 0;
    engineFrameVolume = 1;
    rumbleSample = 0;
}

void SoundManager::SetEngineSound(const EngineSoundType& type, int32_t a, int32_t speed) {
    engineOn = 1;
    engineKind = type.kind;
    // Frame volume is min(engineVolume / 2, speed * 8) / 256, never below 1. For example,
    // engineVolume 32512 and speed 1000 give min(16256, 8000) / 256 = 31.
    const int64_t byVolume = engineVolume / 2;
    const int64_t bySpeed = static_cast<int64_t>(speed) * 8;
    engineFrameVolume = static_cast<int32_t>(std::max<int64_t>(1, std::min(byVolume, bySpeed) / 256));
    // At or below threshold3, or once the engine is stopped, the off sample plays. The rate is
    // cleared and the second layer silenced.
    if (a <= type.threshold3 || engineStopped != 0) {
        engineRunning = 0;
        engineRate = -1;
        secondRate = kNormalRate;
        secondVolume = 0;
        engineSample = kEngineOffSample;
        otherEngineSample = type.sample;
        return;
    }
    engineRunning = 1;
    // The rate moves by 7 (kind 2, from kNormalRate) or by 6 (others, from 12025) per unit that
    // `a` lies below threshold2. Above threshold2 the rate rises instead. For example, a =
    // threshold2 - 100 for another kind gives 11425.
    const int64_t below = static_cast<int64_t>(type.threshold2) - a;
    engineRate = static_cast<int32_t>(type.kind == kMisfireKind ? kNormalRate - below * 7 : 12025 - below * 6);
    engineSample = type.sample;
    // d lies halfway between threshold2 and threshold1; the second layer sounds only above it.
    const int64_t c = (static_cast<int64_t>(type.threshold1) - type.threshold2) / 2;
    const int64_t d = type.threshold2 + c;
    if (a > d) {
        const int64_t over = a - d;
        // Example: threshold1 1000 and threshold2 600 give c = 200 and d = 800. Then a = 900 with
        // frame volume 31 gives secondVolume 100 * 31 / 200 = 15 and secondRate kNormalRate + 400.
        // A zero c skips the division.
        secondVolume = static_cast<int32_t>(std::min<int64_t>(c != 0 ? over * engineFrameVolume / c : over * engineFrameVolume, 127));
        secondRate = static_cast<int32_t>(std::min<int64_t>(over * 4 + kNormalRate, kHighestRate));
    } else {
        secondVolume = 0;
        secondRate = kNormalRate;
    }
}

void SoundManager::SetEngineDamage(const EngineSoundType& type, int32_t level) {
    engineKind = type.kind;
    // Damage is kept in 0..16. A level of 0 or less sets engineStopped, which in the shown code
    // only ResetFlightSounds clears. From then on SetEngineSound picks the off sample.
    engineDamage = std::clamp(level, 0, 16);
    if (level <= 0) engineStopped = 1;
}

void SoundManager::StopEngineSound() {
    engineOn = 0;
    misfirePlaying = 0;
    // Channel 0 is ended directly. The second layer is stopped for every owner.
    if (g_Sound.channelCount > 0 && Channels()[kEngineChannel].slot >= 0) EndChannel(Channels()[kEngineChannel]);
    StopSample(kSecondLayerSample, nullptr);
}

void SoundManager::GroundRoll(int32_t sample, const Item*, int32_t speed) {
    // A bump plays only on the first contact after groundCounter has run down below 1.
    if (groundContact == 0 && groundCounter < 1)
        PlayFlatSampleOnce((g_Maths.Random() & 1) != 0 ? kBumpSample2 : kBumpSample1, 128);
    groundContact = 1;
    groundCounter = kContactTicks;
    // Example: speed 300 gives v = 6000, a volume of 23 and a rate of kNormalRate + 2000.
    const int32_t v = std::clamp(speed, 0, kRumbleLimit / kRumbleSpeedFactor) * kRumbleSpeedFactor;
    rumbleSample = sample;
    rumbleVolume = v / 256;
    rumbleRate = kNormalRate + v / 3;
    const int slot = SlotOf(sample);
    for (int i = 1; i < g_Sound.channelCount; ++i) {
        SampleChannel& c = Channels()[i];
        // An unowned, playing channel with the rumble slot is retuned in place, so the rumble is
        // not restarted every frame.
        if (slot < 0 || c.slot != slot || c.owner != nullptr || !Playing(c)) continue;
        AIL_set_sample_volume(c.handle, rumbleVolume);
        AIL_set_sample_playback_rate(c.handle, rumbleRate);
        return;
    }
    // A new pass of the rumble; it goes on while the wheels touch.
    const int ch = Play(sample, nullptr, 127 * 256, 1, kCentre, true);
    if (ch > 0) {
        AIL_set_sample_volume(Channels()[ch].handle, rumbleVolume);
        AIL_set_sample_playback_rate(Channels()[ch].handle, rumbleRate);
    }
}

void SoundManager::LeaveGround() {
    groundContact = 0;
    if (groundCounter > 0) --groundCounter;
}

// Channel 0: the engine sample at the engine's rate (or at its volume while
// the engine does not run); the second layer on a channel of its own.
void SoundManager::EngineUpdate() {
    // Channel 0 must exist before it can be referenced.
    if (g_Sound.channelCount == 0) return;
    SampleChannel& c = Channels()[kEngineChannel];
    if (engineOn == 0) return;
    const int want = SlotOf(engineSample);
    // While a misfire holds channel 0, the engine sample is not restarted over it.
    if (misfirePlaying == 0 && want >= 0) {
        if (c.slot != want || !Playing(c)) {
            const int previous = c.slot;
            if (c.slot >= 0) EndChannel(c);
            // The slot that has just left channel 0 is freed. A deferred load of the new slot
            // leaves the channel empty until a later frame retries.
            if (previous >= 0 && previous != want) FreeSample(previous);
            if (LoadSample(want)) StartOnChannel(c, want, std::min(engineFrameVolume, 127), kCentre, engineRate, kForever);
        } else {
            AIL_set_sample_volume(c.handle, std::min(engineFrameVolume, 127));
            // The rate is updated only while the engine runs; the off sample keeps its own.
            if (engineRunning != 0 && ValidRate(engineRate)) AIL_set_sample_playback_rate(c.handle, engineRate);
        }
    }
    if (secondVolume > 0 && engineRunning != 0) {
        // Repeat calls hit FindChannel's looping match and return the running channel. So each
        // frame only retunes its volume and rate, except when the budget is spent and Play returns
        // 0.
        const int ch = PlayLoopedSample(kSecondLayerSample, nullptr, 128, kSecondLayerLoops);
        if (ch > 0) {
            AIL_set_sample_volume(Channels()[ch].handle, secondVolume);
            AIL_set_sample_playback_rate(Channels()[ch].handle, secondRate);
        }
    }
    Misfires();
}

void SoundManager::Misfires() {
    SampleChannel& c = Channels()[kEngineChannel];
    if (engineOn == 0 || engineStopped != 0 || engineDamage <= 0 || c.slot < 0) return;
    // A misfire is tried only near the end of the current pass. The position must pass length -
    // length / k, with k from RandomBelow(5) + 2. For example, length 6000 with k = 3 waits past
    // 4000.
    const int64_t length = g_Sound.samples[c.slot].lockedSize;
    const int64_t position = AIL_sample_position(c.handle);
    if (position <= length - length / (RandomBelow(5) + 2)) return;
    // Example: damage 4 on another kind draws r below 9. Values 1..4 choose kOtherMisfires + r,
    // and every other value chooses no misfire.
    const int32_t r = RandomBelow(engineDamage + (engineKind == kMisfireKind ? 4 : 5));
    int32_t misfire = 0;
    if (engineKind == kMisfireKind && r >= 1 && r <= 3) misfire = kKind2Misfires + r;
    if (engineKind != kMisfireKind && r >= 1 && r <= 4) misfire = kOtherMisfires + r;
    const int slot = SlotOf(misfire);
    if (slot >= 0 && LoadSample(slot)) {
        EndChannel(c);
        // The misfire plays once on channel 0 in place of the engine sample.
        if (StartOnChannel(c, slot, std::min(engineFrameVolume, 127), kCentre, 0, 1)) misfirePlaying = 1;
        return;
    }
    // When this pass picked no misfire but one was playing, the engine sample is restarted looping
    // at kNormalRate.
    if (misfirePlaying != 0) {
        misfirePlaying = 0;
        const int engine = SlotOf(engineSample);
        EndChannel(c);
        if (engine >= 0 && LoadSample(engine))
            StartOnChannel(c, engine, std::min(engineFrameVolume, 127), kCentre, kNormalRate, kForever);
    }
}

// --- The per-frame update --------------------------------------------------------------

void SoundManager::SampleUpdate() {
    // The budget is renewed before anything else, even when digital sound is absent.
    newSampleBudget = g_Sound.channelCount / kBudgetDivisor;
    if (g_Sound.digital == nullptr) return;
    SampleChannel& engine = Channels()[kEngineChannel];
    // A finished misfire clears the flag, so EngineUpdate can put the engine sample back this
    // frame.
    if (misfirePlaying != 0 && engine.slot >= 0 && !Playing(engine)) misfirePlaying = 0;
    EngineUpdate();
    for (int i = 1; i < g_Sound.channelCount; ++i) {
        SampleChannel& c = Channels()[i];
        if (c.slot < 0) continue;
        if (!Playing(c)) {
            FreeChannel(c);
            continue;
        }
        // Sounds without a followed owner keep the volume and pan they started with.
        if (c.followsPosition == 0) continue;
        int32_t x, y, z, volume, pan;
        OwnerPosition(c, &x, &y, &z);
        Positional(x, y, z, c.baseVolume, &volume, &pan);
        // A sound that has moved out of hearing is ended rather than left playing at 0.
        if (volume == 0) {
            EndChannel(c);
            continue;
        }
        AIL_set_sample_volume(c.handle, volume);
        AIL_set_sample_pan(c.handle, pan);
        c.pan = pan;
    }
    // One slot a frame, in rotation, goes when no channel plays it.
    const int slot = unloadCounter;
    // The counter wraps after the last slot, so every slot is visited once in kSampleSlots frames.
    unloadCounter = (unloadCounter + 1) % kSampleSlots;
    // Channel 0 is checked as well, so the engine's sample is never freed here while it plays.
    for (int i = 0; i < g_Sound.channelCount; ++i)
        if (Channels()[i].slot == slot) return;
    FreeSample(slot);
}
