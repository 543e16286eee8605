// The transient manager: the pool, creation, the kill list and its
// freeing, thinning, the deferred kill and the lifetime movecodes.
#include "3d/transite.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "3d/3dcom.h"
#include "3d/items.h"
#include "3d/landscap.h"
#include "3d/shapes.h"
#include "3d/viewsel.h"
#include "3d/world.h"
#include "H/angles.h"
#include "H/codes.h"
#include "H/settings.h"
#include "H/wrap.h"
#include "bfields/itemtype.h"
#include "bfields/persons.h"
#include "general/doserror.h"
#include "general/maths.h"
#include "hardware/miles.h"
#include "movecode/movelist.h"


namespace {

// Passed with kLineShapeNumber to FatalLine when NewTransient is given a shape number outside 0 to
// kMaxShape.
constexpr char kLocation[] = "C:3d\\transite.cpp";
constexpr int kLineShapeNumber = 2631;

using movecode::kStopped;
using movecode::kLifetimeFollow;
using movecode::kLifetimeCrowded;
using movecode::kLifetimeNow;
// MoveLifetime counts the transient list only up to this many entries; a list that reaches the
// count is crowded, and a kLifetimeCrowded transient on it dies at once instead of ageing.
constexpr int32_t kCrowdedList = 64;
using transient::kTickUnits;

// DeferredKill ORs these bits in and leaves the byte's other bits as they were.
constexpr uint8_t kDestroyedBits = 0x18;  // bits 3 and 4 of the first state byte

// The attitude, velocity and speeds of a source, as far as its class has them.
void CopyMotion(TransientItem* t, const ShapeItem* source) {
    // The type codes are read as a ladder: a code at or above a class's code is taken to carry
    // that class's fields, so each test adds fields to the ones before it. A waypoint leaves
    // before any cast is made.
    const uint8_t code = source->TypeCode();
    if (code == item_type::kWaypoint) return;
    if (code >= item_type::kHeadingItem) t->heading = static_cast<const HeadingItem*>(source)->heading;
    if (code >= item_type::kPitchItem) t->pitch = static_cast<const PitchItem*>(source)->pitch;
    if (code >= item_type::kAttitudeItem) t->roll = static_cast<const AttitudeItem*>(source)->roll;
    // A source below the moving class gives only its attitude, so a fresh record keeps the zero
    // velocity and speeds that ConstructTransient gave it.
    if (code < item_type::kMovingItem) return;
    const auto* m = static_cast<const MovingItem*>(source);
    t->vx = m->vx;
    t->vy = m->vy;
    t->vz = m->vz;
    t->horizontalSpeed = m->horizontalSpeed;
    t->speed = m->speed;
}

}  // namespace

// Builds the record in storage the caller owns, which must be sized and aligned for a
// TransientItem, and then zeroes every field explicitly. Callers that undo a record lower
// g_TransientItemCount after this call, as NewRecord's failure path does.
TransientItem* ConstructTransient(void* place) {
    auto* t = new (place) TransientItem;
    t->SetUid(0);
    t->x = t->y = t->z = 0;
    t->animData = nullptr;
    t->sectorLink = nullptr;
    t->shape = 0;
    t->heading = t->pitch = t->roll = 0;
    t->vx = t->vy = t->vz = 0;
    t->horizontalSpeed = t->speed = 0;
    t->mobileLink = nullptr;
    t->waypoint = nullptr;
    t->movecode = 0;
    t->launcher = nullptr;
    t->followed = nullptr;
    t->spare[0] = t->spare[1] = 0;
    t->lifetime = 0;
    t->transientLink = nullptr;
    t->killLink = nullptr;
    t->parameter = 0;
    return t;
}

// --- Lifecycle -------------------------------------------------------------------------

void TransientManager::Reset() {
    // Only the kill list, the counters and the global transient count are reset. The pool's
    // returned stack, neverUsed, handedOut and slotsInUse are left as they stand.
    killList = nullptr;
    killTail = nullptr;
    liveCount = 0;
    gunInterval = kGunInterval;
    burstCounter = 0;
    deferredUid = 0;
    deferredKind = 0;
    partCounter = 0;
    risingCalls = 0;
    g_TransientItemCount = 0;
}

// Returned slots are reused first, last returned first: with returned holding 4 then 9, the next
// slot is 9. After that come untouched slots in rising order. The result is null when both are
// used up. slotsInUse is raised by NewRecord, not here.
void* TransientManager::TakeSlot() {
    int32_t index = -1;
    if (returnedCount > 0) index = returned[--returnedCount];
    else if (neverUsed < kPoolSlots) index = neverUsed++;
    if (index < 0) return nullptr;
    handedOut[index] = true;
    return &pool[index];
}

// Accepts only a pointer to the start of a slot inside the pool. If a Slot were 64 bytes,
// first+128 would give 2, and first+100 or any pointer outside the array would give -1.
int32_t TransientManager::SlotIndex(const void* record) const {
    auto p = reinterpret_cast<std::uintptr_t>(record);
    auto first = reinterpret_cast<std::uintptr_t>(&pool[0]);
    auto end = reinterpret_cast<std::uintptr_t>(&pool[kPoolSlots]);
    if (p < first || p >= end || (p - first) % sizeof(Slot) != 0) return -1;
    return static_cast<int32_t>((p - first) / sizeof(Slot));
}

// Returns false only for a pointer outside the pool, which the caller must dispose of some other
// way. Returning a slot that is already back changes nothing and returns true, so no index is
// pushed twice and slotsInUse is not lowered twice.
bool TransientManager::ReturnSlot(void* record) {
    int32_t index = SlotIndex(record);
    if (index < 0) return false;
    if (!handedOut[index]) return true;
    handedOut[index] = false;
    returned[returnedCount++] = index;
    --slotsInUse;
    return true;
}

// The record, its shape state and its place at the head of the transient
// list; null when the pool or the heap has no room for it.
TransientItem* TransientManager::NewRecord(Item* source, int16_t shape, int32_t lifetime, uint8_t movecode) {
    void* slot = TakeSlot();
    if (slot == nullptr) return nullptr;
    // Counted only after a slot was actually obtained, so a null from TakeSlot leaves slotsInUse
    // untouched.
    ++slotsInUse;
    TransientItem* t = ConstructTransient(slot);
    ++liveCount;
    t->launcher = source;
    t->x = source->x;
    t->y = source->y;
    t->z = source->z;
    t->shape = shape;
    // Only the movecode bits are kept. The side bits stay 0 until LaunchProjectile sets them.
    t->movecode = static_cast<uint8_t>(movecode & MobileItem::kMovecodeMask);  // side 0
    t->lifetime = lifetime;
    // A positive result means the shape needs state bytes. If animData is still null after that,
    // the record is undone: both live counts drop and the record is deleted, so a half-built
    // transient never reaches the list.
    if (g_ShapeInterpreter.NewAnimData(t, 0) > 0 && t->animData == nullptr) {
        --liveCount;
        --g_TransientItemCount;
        SectorGrid::DeleteItem(t);
        return nullptr;
    }
    // The record joins only the transient list. Callers link it into a sector themselves, through
    // Link or AddToSector.
    AddToTransientList(t);
    return t;
}

TransientItem* TransientManager::NewTransient(ShapeItem* source, int32_t shape, int32_t lifetime, uint8_t movecode) {
    // The range is checked while the value is still int32, before it is narrowed to int16, so a
    // number such as 70000 fails here instead of wrapping.
    if (shape < 0 || shape > kMaxShape) FatalLine(kLocation, kLineShapeNumber);
    return NewRecord(source, static_cast<int16_t>(shape), lifetime, movecode);
}

TransientItem* TransientManager::NewTransientFrom(ShapeItem* source, int16_t shape, int32_t lifetime,
                                                  uint8_t movecode) {
    TransientItem* t = NewRecord(source, shape, lifetime, movecode);
    // Motion is copied only after NewRecord succeeds. The position still comes from the source,
    // and callers may overwrite it afterwards.
    if (t != nullptr) CopyMotion(t, source);
    return t;
}

TransientItem* TransientManager::NewAttachedTransient(ShapeItem* source, Item* followed, int16_t shape,
                                                      int32_t lifetime, uint8_t movecode) {
    TransientItem* t = NewTransientFrom(source, shape, lifetime, movecode);
    // MoveLifetime copies followed into launcher on every tick of a lifetime movecode, so the
    // attachment persists.
    if (t != nullptr) t->followed = followed;
    return t;
}

TransientItem* TransientManager::LaunchProjectile(ShapeItem* launcher, int16_t shape, int32_t lifetime,
                                                  uint8_t movecode, int32_t x, int32_t y, int32_t z,
                                                  uint16_t heading, uint16_t pitch, int16_t vx, int16_t vy,
                                                  int16_t vz, int16_t horizontalSpeed, int16_t speed, uint8_t side) {
    // NewRecord fills the source's position and side 0; both, and all the motion, are overwritten
    // here from the arguments.
    TransientItem* t = NewRecord(launcher, shape, lifetime, movecode);
    if (t == nullptr) return nullptr;
    t->x = x;
    t->y = y;
    t->z = z;
    t->heading = heading;
    t->pitch = pitch;
    t->vx = vx;
    t->vy = vy;
    t->vz = vz;
    t->horizontalSpeed = horizontalSpeed;
    t->speed = speed;
    t->SetSide(side);
    // The record is linked only into the current grid. With no current grid it lives on the
    // transient list alone.
    if (g_MovementLists.currentGrid != nullptr) g_MovementLists.currentGrid->AddToSector(t);
    return t;
}

// --- The kill list ----------------------------------------------------------------------

bool TransientManager::OnKillList(const TransientItem* item) const {
    // Only the tail of the kill list has a null killLink, so the tail is matched by pointer. For
    // example, with A linked to B: A has killLink B, and B is killTail. This relies on killLink
    // being null for every record not on the list, which ConstructTransient and Kill ensure.
    return item->killLink != nullptr || item == killTail;
}

int32_t TransientManager::KillListCount() const {
    int32_t n = 0;
    for (const TransientItem* t = killList; t != nullptr; t = t->killLink) ++n;
    return n;
}

// A second kill of the same transient changes nothing: lowering the counts
// again would let them drift below the truth.
void TransientManager::Kill(TransientItem* item) {
    if (OnKillList(item)) return;
    // The counts are lowered here, at the kill, not when the record is deleted. The record stays
    // on the transient list and in its sector until DeleteKilled.
    item->SetMovecode(kStopped);
    --g_TransientItemCount;
    --liveCount;
    item->killLink = nullptr;
    if (killTail != nullptr) killTail->killLink = item;
    else killList = item;
    killTail = item;
    // The sound manager drops the item here, so no sample stays tied to a record that DeleteKilled
    // will delete.
    g_SoundManager.ReleaseItem(item);
}

// The live transients of least lifetime die first, the first from the head
// among equals; a chosen one takes the largest lifetime so it is not chosen
// again. Killed transients take no part, and the thinning stops when no
// live one is left. One sort does what a search per kill would.
void TransientManager::Thin() {
    // liveCount already excludes killed transients, so only the live surplus over kThinningLimit
    // is thinned.
    const int32_t excess = liveCount - kThinningLimit;
    if (excess <= 0) return;
    // Key: the lifetime (offset so that it sorts unsigned), then the place
    // from the head.
    static std::vector<uint64_t> keys;
    static std::vector<TransientItem*> items;
    keys.clear();
    items.clear();
    for (TransientItem* t = g_MovementLists.transientList; t != nullptr; t = t->transientLink) {
        if (OnKillList(t)) continue;
        // Flipping the sign bit makes signed lifetimes sort correctly as unsigned: -1 becomes
        // 0x7FFFFFFF, 0 becomes 0x80000000 and 5 becomes 0x80000005.
        const uint64_t life = static_cast<uint32_t>(t->lifetime) ^ 0x80000000u;
        // The low 32 bits hold the position on the list. Equal lifetimes therefore order from the
        // head, every key is unique, and the index recovers the pointer from items.
        keys.push_back(life << 32 | static_cast<uint32_t>(items.size()));
        items.push_back(t);
    }
    // The count is limited to the live transients found. For example, an excess of 3 with only 2
    // live transients on the list gives 2 kills.
    const auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(static_cast<std::size_t>(excess), keys.size()));
    // nth_element moves the n smallest keys to the front in any order. Sorting just those keys
    // then kills them by rising lifetime and list position, at far less cost than a full sort.
    std::nth_element(keys.begin(), keys.begin() + n, keys.end());
    std::sort(keys.begin(), keys.begin() + n);
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        TransientItem* t = items[static_cast<std::size_t>(keys[static_cast<std::size_t>(k)] & 0xFFFFFFFFu)];
        t->lifetime = INT32_MAX;
        Kill(t);
    }
}

// Thinning runs first, so the transients it kills are deleted in this same pass.
void TransientManager::DeleteKilled() {
    Thin();
    if (killList == nullptr) return;
    // Walking the links by pointer removes killed records, including the head, without a special
    // case. Live records keep their order.
    for (TransientItem** link = &g_MovementLists.transientList; *link != nullptr;) {
        if (OnKillList(*link)) *link = (*link)->transientLink;
        else link = &(*link)->transientLink;
    }
    SectorGrid* grid = g_MovementLists.currentGrid;
    for (TransientItem* t = killList; t != nullptr;) {
        // The next link is read before the record is deleted, since the record's killLink cannot
        // be read afterwards.
        TransientItem* next = t->killLink;
        // The record is taken out of the current grid when there is one. Otherwise it is only
        // deleted.
        if (grid != nullptr) grid->RemoveItem(t);
        SectorGrid::DeleteItem(t);
        t = next;
    }
    // Emptying the list here keeps OnKillList's tail test from matching a pointer to a deleted
    // record.
    killList = nullptr;
    killTail = nullptr;
}

// --- Deferred kill and the lifetime movecodes ------------------------------------------

void TransientManager::RequestDeferredKill(uint32_t uid, uint8_t kind) {
    // Only one request is held: a second request before DeferredKill runs replaces the first. A
    // uid of 0 means there is no request.
    deferredUid = uid;
    deferredKind = kind;
}

// A UID that names no item, or no item with a shape, only clears the
// request.
void TransientManager::DeferredKill(SectorGrid* grid) {
    if (deferredUid == 0) return;
    Item* found = BattleField::ItemByUID(deferredUid);
    if (found != nullptr && found->TypeCode() >= item_type::kShapeItem) {
        auto* item = static_cast<ShapeItem*>(found);
        // The kinds are tested in this order. A kind that matches none of the three branches
        // changes nothing, but the request is still cleared below.
        if (deferredKind == TransientManager::kKillMarker) {
            SpawnMarkerB(item, grid);
        } else if (deferredKind == TransientManager::kKillForcedHit) {
            DestroyItem(item, grid, kWholeItem, nullptr, true);
        } else if (deferredKind <= TransientManager::kKillDestroy) {
            SpawnBurningWreck(item, grid);
            StateView state = ItemState(item);
            state.Set8(0, static_cast<uint8_t>(state.U8(0) | kDestroyedBits));
        }
    }
    // The request is cleared in every case, so each request is acted on at most once.
    deferredUid = 0;
    deferredKind = 0;
}

// Returns true when the movecode was one of the lifetime codes and has been handled, false so that
// the caller handles any other code.
bool TransientManager::MoveLifetime(TransientItem* item) {
    const uint8_t code = item->Movecode();
    if (code == kLifetimeNow) {
        Kill(item);
        return true;
    }
    if (code != kLifetimeFollow && code != kLifetimeCrowded) return false;
    // Each tick, launcher is set to the item the transient follows.
    item->launcher = item->followed;
    bool crowded = false;
    if (code == kLifetimeCrowded) {
        int32_t n = 0;
        // The count stops at kCrowdedList, so the cost is bounded: with 200 transients on the
        // list, the walk stops at 64.
        for (TransientItem* t = g_MovementLists.transientList; t != nullptr && n < kCrowdedList; t = t->transientLink)
            ++n;
        crowded = n >= kCrowdedList;
    }
    // A transient dies on the call after its lifetime reaches 0 or less. For example, a lifetime
    // of 2*kTickUnits drops to kTickUnits, then to 0, and the third call kills it.
    if (item->lifetime <= 0 || crowded) Kill(item);
    else item->lifetime -= kTickUnits;
    return true;
}

// --- Effect spawners ---------------------------------------------------------------------
// Every random value is a fresh draw of the shared generator, scaled by a
// multiply and a shift, drawn in the order the effect is described. A
// transient the pool refuses is skipped and the spawner goes on.

namespace {

using transient::kFireSamples;
constexpr int32_t kWreckFireSample = 0x742A;
constexpr int32_t kBurningWreckSamples = 0x7426;
constexpr int32_t kGunHitSamples = 0x7418;
using transient::kExplosionSamples;
constexpr int32_t kEmptyLauncherSample = 0x7438;
constexpr int32_t kEmptyLauncherVolume = 80;
constexpr int32_t kReleaseTune = 0x730F;
constexpr int32_t kReleaseVolume = 127;
constexpr int32_t kReleaseFade = 500;
constexpr int32_t kGunLoops = 2;
using launcher::kBombWeight;
// Stored as the parameter of each bomb that ReleaseBombs launches.
constexpr int16_t kBombParameter = 9853;
// Slot-kind byte that marks a bomb launcher; ReleaseBombs skips slots of any other kind.
constexpr uint8_t kBombKind = 0x10;
using option::kLimitedAmmo;
constexpr int16_t kRunnersPart = 121;
constexpr int16_t kSideTwoBomb = 57;
constexpr int16_t kOtherBomb = 56;
constexpr int16_t kBoxShape = 106;
// Shape type of the composite parts that SpawnDebris throws pieces from.
constexpr uint16_t kDebrisType = 7;
using angles::kHalfTurn;
// SpawnSparks turns each spark's heading by kSparksTurn from the item's heading, then takes away a
// random amount below kSparksSpread.
constexpr uint16_t kSparksTurn = 43691;
constexpr int32_t kSparksSpread = 21845;
constexpr int32_t kRunnerDistance = 1000;
constexpr int32_t kBulletPush = 6000;
constexpr int32_t kFlakSpread = 4000;
constexpr int32_t kFlakEyeRange = 50000;
constexpr int32_t kBombDrop = 300;
// The headings k*kRingStep for k from 1 to 16 wrap through the 16-bit range; k=16 gives 65536,
// which wraps to 0.
constexpr int32_t kRingStep = 4096;
constexpr int32_t kRingPuffs = 16;
constexpr int16_t kRingSpeed = 250;
// Number of part-state bytes that SpawnPartWreck copies into the wreck's own state.
constexpr uint32_t kStateCopy = 6;

uint16_t R() { return g_Maths.Random(); }
// r x n >> shift.
int32_t Scaled(int32_t n, unsigned shift) { return g_Maths.RandomScaled(n, shift); }

const SpawnRow& Row(Spawn kind) { return SpawnRowOf(kind); }

// Uses the same type-code ladder as CopyMotion, so a waypoint or a lower class reads as heading 0,
// pitch 0 and speed 0.
bool Has(const ShapeItem* item, uint8_t code) {
    return item->TypeCode() >= code && item->TypeCode() != item_type::kWaypoint;
}
uint16_t HeadingOf(const ShapeItem* item) {
    return Has(item, item_type::kHeadingItem) ? static_cast<const HeadingItem*>(item)->heading : 0;
}
uint16_t PitchOf(const ShapeItem* item) {
    return Has(item, item_type::kPitchItem) ? static_cast<const PitchItem*>(item)->pitch : 0;
}
int16_t HorizontalSpeedOf(const ShapeItem* item) {
    return Has(item, item_type::kMovingItem) ? static_cast<const MovingItem*>(item)->horizontalSpeed : 0;
}
// Null and every item below the mobile class count as side 0.
uint8_t SideOf(const Item* item) {
    if (item == nullptr || item->TypeCode() < item_type::kMobileItem) return 0;
    return static_cast<const MobileItem*>(item)->Side();
}
uint8_t PlayerSide() { return SideOf(PlayerAircraft()); }

int32_t Ground(const Item* item) { return g_LandscapeRenderer.GroundHeightUnder(item); }
// Raises the transient to ground height only when it is below the ground; a transient above the
// ground keeps its height.
void NotBelowGround(TransientItem* t) { t->y = std::max(t->y, Ground(t)); }

// The same speed goes into both the horizontal and the total speed. vx and vz are not touched
// here.
void SetSpeeds(TransientItem* t, int32_t vertical, int32_t speed) {
    t->vy = wrap::S16(vertical);
    t->horizontalSpeed = wrap::S16(speed);
    t->speed = wrap::S16(speed);
}
// Writes the 16-bit counter at byte 1 of the transient's own shape state.
void SetCounter(TransientItem* t, int32_t value) { ItemState(t).Set16(1, wrap::U16(value)); }

// A null grid falls back to the current grid. With neither, the record stays on the transient list
// only.
void Link(TransientItem* t, SectorGrid* grid) {
    if (grid == nullptr) grid = g_MovementLists.currentGrid;
    if (grid != nullptr) grid->AddToSector(t);
}

void Sample(int32_t sample, const Item* at) { g_SoundManager.PlaySample(sample, at, kFullVolume); }

}  // namespace

void TransientManager::SpawnBurningFire(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kBurningFire);
    if (TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode)) Link(t, grid);
    // The fire's sample plays even when the pool refuses the transient.
    Sample(kFireSamples + Scaled(3, 16), item);
}

void TransientManager::GunSound(ShapeItem* aircraft) {
    if (aircraft->TypeCode() < item_type::kGroundItem) return;
    // The cast assumes that every code from kGroundItem up is a formation item. An item with no
    // type plays nothing.
    const ItemType* type = static_cast<FormationItem*>(aircraft)->itemType;
    if (type == nullptr) return;
    g_SoundManager.PlayLoopedSample(type->gunSamples[0], aircraft, kFullVolume, kGunLoops);
    if (type->gunSamples[1] != kNoGunSample)
        g_SoundManager.PlayLoopedSample(type->gunSamples[1], aircraft, kFullVolume, kGunLoops);
}

namespace {

// One bomb a launcher of kind 16; a salvo empties each launcher at once;
// `single` stops after the first launcher that released one.
int32_t ReleaseBombs(TransientManager& m, ShapeItem* aircraft, SectorGrid* grid, bool salvo, bool single = false) {
    const SpawnRow& row = Row(salvo ? Spawn::kSalvoBomb : Spawn::kBomb);
    const bool player = aircraft == PlayerAircraft();
    // An AI aircraft always spends its bombs; the player spends them only when the limited-ammo
    // option is set.
    const bool limited = !player || (g_Settings.optionSetB & kLimitedAmmo) != 0;
    int32_t released = 0, dropped = 0;
    for (int32_t n = 0; n < anim::kSlotCount; ++n) {
        int32_t x, y, z;
        uint8_t* slot = g_ShapeInterpreter.LauncherWorldPos(aircraft, launcher::kAnyKind, n, x, y, z);
        if (slot == nullptr || slot[anim::kSlotKind] != kBombKind) continue;
        StateView rounds{slot + anim::kSlotRounds, 2};
        const int32_t count = rounds.U16(0);
        // An empty bomb launcher clicks for the player only and is skipped, so non-salvo release
        // moves on to the next launcher.
        if (count == 0) {
            if (player) g_SoundManager.PlaySample(kEmptyLauncherSample, aircraft, kEmptyLauncherVolume);
            continue;
        }
        TransientItem* t = m.NewTransientFrom(aircraft, row.shape, row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->x = x;
        t->y = y;
        t->z = z;
        t->pitch = 0;
        t->parameter = kBombParameter;
        Link(t, grid);
        ++released;
        // A salvo sends one transient for all the rounds in a slot. For example, 3 rounds give
        // dropped += 3, the rounds go to 0 and the load drops by 3*kBombWeight.
        const int32_t bombs = salvo ? count : 1;
        dropped += bombs;
        // With unlimited ammo the rounds stay as they were, but the aircraft's load still drops,
        // and it never falls below 0.
        if (limited) rounds.Set16(0, wrap::U16(count - bombs));
        if (aircraft->TypeCode() == item_type::kAircraft) {
            auto* a = static_cast<Aircraft*>(aircraft);
            a->load = wrap::S16(std::max<int32_t>(0, a->load - bombs * kBombWeight));
        }
        if (single) break;
    }
    // The release tune plays once per call, however many launchers fired.
    if (released > 0) g_SoundManager.PlayTune(kReleaseTune, kReleaseVolume, kReleaseFade);
    // The player's log gets the dropped count even when it is 0.
    if (player) g_BattleField.LogPlayerBombs(dropped, 0);
    return released;
}

}  // namespace

int32_t TransientManager::BombRelease(ShapeItem* aircraft, SectorGrid* grid) {
    return ReleaseBombs(*this, aircraft, grid, false);
}

int32_t TransientManager::SalvoRelease(ShapeItem* aircraft, SectorGrid* grid) {
    return ReleaseBombs(*this, aircraft, grid, true);
}

int32_t TransientManager::SingleRelease(ShapeItem* aircraft, SectorGrid* grid) {
    return ReleaseBombs(*this, aircraft, grid, false, true);
}

void TransientManager::SpawnBullet(ShapeItem* source, SectorGrid* grid, int16_t shape, int32_t x, int32_t y,
                                   int32_t z) {
    // Scaled(15, 15) gives 0 to 29, so the lifetime is 50 to 79 with its two low bits forced on.
    // For example, 60 becomes 63 and 52 becomes 55.
    const int32_t lifetime = (50 + Scaled(15, 15)) | 3;
    TransientItem* t = NewTransientFrom(source, shape, lifetime, Row(Spawn::kBullet).movecode);
    if (t == nullptr) return;
    t->x = x;
    t->y = y;
    t->z = z;
    // With sin and cos scaled to 32768, a level shot (pitch 0) adds almost all of the 6000 push to
    // speed and nothing to vy. vx and vz are then rebuilt from the new speed along the heading;
    // horizontalSpeed keeps the source's value.
    const SinCosPair p = Maths::SinCos(t->pitch);
    t->vy = wrap::S16(t->vy + kBulletPush * p.sin / 32768);
    t->speed = wrap::S16(t->speed + kBulletPush * p.cos / 32768);
    const SinCosPair h = Maths::SinCos(t->heading);
    t->vx = wrap::S16(t->speed * h.sin / 32768);
    t->vz = wrap::S16(t->speed * h.cos / 32768);
    Link(t, grid);
}

void TransientManager::SpawnExplosionFlash(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kExplosionFlash);
    TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    SetCounter(t, 0);
    Link(t, grid);
}

void TransientManager::SpawnBigExplosion(ShapeItem* item, SectorGrid* grid) {
    SpawnBurningFire(item, grid);
    const SpawnRow& row = Row(Spawn::kBigExplosion);
    for (int k = 0; k < 5; ++k) {
        // The shape is drawn from 42 to 45, one draw per piece.
        TransientItem* t = NewTransient(item, 42 + Scaled(4, 16), row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->heading = R();
        t->roll = R();
        t->pitch = R();
        // The vertical speed is 100 to 299 and the horizontal speed 100 to 199. Each piece starts
        // 10 units above the ground under it.
        const int32_t vertical = 100 + Scaled(25, 13);
        SetSpeeds(t, vertical, 100 + Scaled(25, 14));
        t->y = Ground(t) + 10;
        t->parameter = wrap::S16(R());
        Link(t, grid);
    }
}

void TransientManager::SpawnWreckFire(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kWreckFire);
    TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
    if (t != nullptr) {
        t->y = Ground(t);
        t->parameter = 10;
        Link(t, grid);
    }
    Sample(kWreckFireSample, item);
}

void TransientManager::SpawnRunners(ShapeItem* item, SectorGrid* grid, int32_t x, int32_t z, int32_t n) {
    int32_t count = n;
    // Bit 7 of n asks for soldiers fleeing a struck item. Only items of a side other than the
    // player's give them, and their count is redrawn as 5 to 9.
    if ((n & 0x80) != 0) {
        if (item->TypeCode() < item_type::kMobileItem || SideOf(item) == PlayerSide()) return;
        // The runners' part is marked struck so that drawing starts no more.
        for (int32_t k = 0;; ++k) {
            int16_t shape;
            int32_t px, py, pz;
            uint8_t* part = g_ShapeInterpreter.GetGroupPart(item, k, shape, px, py, pz);
            if (part == nullptr) break;
            if (shape == kRunnersPart) {
                StateView{part, 3}.Set16(1, 1);
                break;
            }
            // For a shape that is not composite, only part 0 is examined.
            if (g_ShapeManager.GetShape(item->shape)->ShapeClass() != kShapeComposite) break;
        }
        count = 5 + R() % 5;
    }
    // A position of (0, 0) means the item's own x and z, so a real place at the origin cannot be
    // asked for.
    const int32_t cx = x == 0 && z == 0 ? item->x : x;
    const int32_t cz = x == 0 && z == 0 ? item->z : z;
    const SpawnRow& row = Row(Spawn::kRunner);
    for (int32_t k = 0; k < count; ++k) {
        // The angle is drawn before the record is created, so a refused record still uses its draw
        // and the later draws keep their order.
        const SinCosPair start = Maths::SinCos(R());
        TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->x = wrap::Add32(cx, kRunnerDistance * start.sin / 32768);
        t->z = wrap::Add32(cz, kRunnerDistance * start.cos / 32768);
        t->y = Ground(t);
        t->followed = item;
        int32_t gx, gy, gz;
        uint16_t heading = 0;
        // With no marker part found, the runner keeps heading 0 and the goal flag stays clear.
        if (g_ShapeInterpreter.NearestMarkerPart(item, t->x, t->y, t->z, gx, gy, gz, heading)) {
            t->heading = wrap::U16(heading + kHalfTurn);  // from the soldier to the marker
            t->SetClassFlag(0, true);                     // the goal is known
        }
        Link(t, grid);
    }
}

void TransientManager::SpawnDrop(ShapeItem* item, SectorGrid* grid) {
    // Returns without changing anything when the item's shape is the bomb shape of the player's
    // side: kSideTwoBomb for side 2, kOtherBomb for any other side.
    if (item->shape == (PlayerSide() == 2 ? kSideTwoBomb : kOtherBomb)) return;
    StateView state = ItemState(item);
    // Sets bit 0 of state byte 1 and stores the ground height in the 32-bit word at byte 2, before
    // the falling transient is even created.
    state.Set8(1, static_cast<uint8_t>(state.U8(1) | 1));
    state.Set32(2, static_cast<uint32_t>(Ground(item)));
    const SpawnRow& row = Row(Spawn::kFallingBomb);
    TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    t->y = wrap::Sub32(item->y, kBombDrop);
    // R()>>1 is 0 to 32767, so the falling piece turns away from the item's heading by up to that
    // amount, always to the same side.
    t->heading = wrap::Sub16(HeadingOf(item), R() >> 1);
    SetSpeeds(t, 50, 50);
    t->parameter = static_cast<int16_t>(row.lifetime);
    StateView own = ItemState(t);
    // Sets bits 2 and 3 of the falling piece's first state byte.
    own.Set8(0, static_cast<uint8_t>(own.U8(0) | 0x0C));
    Link(t, grid);
}

// The item's shape state word at byte 1 holds its burst delay; the bursts'
// movecode runs it down.
void TransientManager::SpawnDelayedBursts(ShapeItem* item, SectorGrid* grid) {
    StateView state = ItemState(item);
    // The delay is read as signed, so zero or a negative value allows a new set of bursts.
    if (state.I16(1) > 0) return;
    const int32_t count = 3 + Scaled(3, 16);
    const SpawnRow& row = Row(Spawn::kDelayedBurst);
    int32_t delay = 0;
    for (int32_t k = 0; k < count; ++k) {
        // Each offset is a draw read as signed 16 bits, -32768 to 32767 along each axis.
        const int32_t dx = static_cast<int16_t>(R());
        const int32_t dz = static_cast<int16_t>(R());
        // The delays add up, and each burst's lifetime is the running total. For example, draws of
        // 40, 10 and 75 give 40, 50 and 125, and 125 is stored. A refused record still adds its
        // delay.
        delay += Scaled(25, 14);
        TransientItem* t = NewTransient(item, row.shape, delay, row.movecode);
        if (t == nullptr) continue;
        t->x = wrap::Add32(item->x, dx);
        t->z = wrap::Add32(item->z, dz);
        t->y = Ground(t);
        Link(t, grid);
    }
    state.Set16(1, wrap::U16(delay));
}

void TransientManager::SpawnMarkerA(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kMarkerA);
    TransientItem* t = NewAttachedTransient(item, item, row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    // Scaled(75, 15) gives 0 to 149, so the parameter is 150 to 299.
    t->parameter = wrap::S16(150 + Scaled(75, 15));
    Link(t, grid);
}

void TransientManager::SpawnFlakBursts(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kFlakBurst);
    const Item* player = PlayerAircraft();
    int32_t total = 0;
    for (int k = 0; k < 4; ++k) {
        // Each burst comes 0 to 79 after the one before. Its offsets are -4000 to 3999 on each
        // axis.
        total += Scaled(5, 12);
        const int32_t dx = Scaled(2 * kFlakSpread, 16) - kFlakSpread;
        const int32_t dy = Scaled(2 * kFlakSpread, 16) - kFlakSpread;
        const int32_t dz = Scaled(2 * kFlakSpread, 16) - kFlakSpread;
        TransientItem* t = NewTransient(item, row.shape, total, row.movecode);
        if (t == nullptr) continue;
        t->x = wrap::Add32(item->x, dx);
        t->y = wrap::Add32(item->y, dy);
        t->z = wrap::Add32(item->z, dz);
        // A burst within kFlakEyeRange of the view position takes the player's attitude and
        // motion, so it keeps pace with the player's aircraft.
        const int32_t eye = Maths::FastLength3D(wrap::Sub32(t->x, g_ViewSelector.x), wrap::Sub32(t->y, g_ViewSelector.y),
                                                wrap::Sub32(t->z, g_ViewSelector.z));
        if (eye < kFlakEyeRange && player != nullptr && player->TypeCode() >= item_type::kShapeItem)
            CopyMotion(t, static_cast<const ShapeItem*>(player));
        // The parameter is 0 for a side-2 item and 1 for any other.
        t->parameter = SideOf(item) == 2 ? 0 : 1;
        Link(t, grid);
    }
}

void TransientManager::SpawnGunHitPuff(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kGunHitPuff);
    if (TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode)) Link(t, grid);
    // One of eight samples, played even when the puff is refused.
    Sample(kGunHitSamples + Scaled(8, 16), item);
    const SpawnRow& splinter = Row(Spawn::kSplinter);
    for (int k = 0; k < 3; ++k) {
        TransientItem* t = NewTransient(item, splinter.shape, splinter.lifetime, splinter.movecode);
        if (t == nullptr) continue;
        t->heading = R();
        // R()>>2 keeps the splinter's pitch in 0 to 16383.
        t->pitch = static_cast<uint16_t>(R() >> 2);
        const int32_t vertical = 100 + Scaled(25, 14);
        SetSpeeds(t, vertical, 100 + Scaled(25, 14));
        Link(t, grid);
    }
}

void TransientManager::SpawnSparks(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kSpark);
    for (int k = 0; k < 2; ++k) {
        TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->heading = wrap::Sub16(wrap::Add16(HeadingOf(item), kSparksTurn), Scaled(kSparksSpread, 16));
        t->pitch = wrap::Sub16(PitchOf(item), Scaled(kSparksSpread, 16));
        SetSpeeds(t, 100, 100);
        Link(t, grid);
    }
}

void TransientManager::SpawnExplosionWithDebris(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kDebrisFlash);
    if (TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode)) {
        SetCounter(t, 0);
        t->parameter = 0;
        Link(t, grid);
    }
    SpawnDebrisShower(item, grid);
}

void TransientManager::SpawnDebrisShower(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kDebrisShower);
    for (int k = 0; k < 14; ++k) {
        TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->heading = R();
        // Scaled(25, 12) is 0 to 399, which the mask leaves as it is, so the vertical speed is
        // -200 to 199. The horizontal speed is 300 minus it, for example 350 for -50.
        const int32_t vertical = (Scaled(25, 12) & 0x1FF) - 200;
        SetSpeeds(t, vertical, 300 - vertical);
        t->parameter = 0;
        Link(t, grid);
    }
}

void TransientManager::SpawnDebrisSpray(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kDebrisSpray);
    for (int k = 0; k < 5; ++k) {
        TransientItem* t = NewTransient(item, 42 + Scaled(4, 16), row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->heading = R();
        t->roll = R();
        t->pitch = static_cast<uint16_t>(R() >> 2);
        const int32_t vertical = (Scaled(25, 12) & 0x1FF) - 200;
        SetSpeeds(t, vertical, 300 - vertical);
        Link(t, grid);
    }
}

// Called from SetPartDamage with the aircraft's animData and kDamageMask: the wreck takes the
// first kStateCopy state bytes with the damage bits cleared.
void TransientManager::SpawnPartWreck(ShapeItem* item, SectorGrid* grid, int16_t shape, int32_t x, int32_t y,
                                      int32_t z, const uint8_t* partState, uint32_t mask) {
    const SpawnRow& row = Row(Spawn::kPartWreck);
    TransientItem* t = NewTransientFrom(item, shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    t->x = x;
    t->y = y;
    t->z = z;
    StateView own = ItemState(t);
    for (uint32_t k = 0; partState != nullptr && k < kStateCopy; ++k) own.Set8(k, partState[k]);
    own.Set8(0, static_cast<uint8_t>(own.U8(0) & ~mask));
    // About half the wrecks get a random heading and fresh speeds. The others keep the copied
    // motion, turned by kHalfTurn.
    if (R() < kHalfTurn) {
        t->heading = R();
        SetSpeeds(t, 100 + Scaled(25, 14), 100 + Scaled(25, 14));
    } else {
        t->heading = wrap::Add16(t->heading, kHalfTurn);
    }
    t->parameter = wrap::S16(R());
    Link(t, grid);
}

void TransientManager::SpawnMarkerB(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kMarkerB);
    TransientItem* t = NewAttachedTransient(item, item, row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    t->parameter = 10;
    Link(t, grid);
}

void TransientManager::SpawnBurningWreck(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kBurningWreck);
    if (TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode)) {
        t->y = Ground(t);
        t->parameter = 10;
        Link(t, grid);
    }
    Sample(kBurningWreckSamples + Scaled(5, 16), item);
}

void TransientManager::SpawnCraterSmoke(ShapeItem* item, SectorGrid* grid, bool atLauncher) {
    const SpawnRow& row = Row(Spawn::kCraterSmoke);
    TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    // With atLauncher, the smoke sits at attachment 0 of the item; otherwise at the item's own
    // place.
    if (atLauncher) g_ShapeInterpreter.LauncherWorldPos(item, launcher::kAttachment, 0, t->x, t->y, t->z);
    t->parameter = 10;
    Link(t, grid);
}

// Without a shape the explosion stands off the item towards the eye, so
// that the item does not hide it; its push vector rides in the attitude
// fields. With the eye at the item (the cockpit view of one's own crash)
// there is no line of sight: no push.
void TransientManager::SpawnExplosion(ShapeItem* item, SectorGrid* grid, int16_t shape) {
    // A non-zero shape only skips the push and the debris spray; the explosion's shape is always
    // the row's.
    const SpawnRow& row = Row(Spawn::kExplosion);
    TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
    int32_t px = 0, py = 0, pz = 0;
    if (shape == 0) {
        const int32_t ex = wrap::Sub32(g_ViewSelector.x, item->x);
        const int32_t ey = wrap::Sub32(g_ViewSelector.y, item->y);
        const int32_t ez = wrap::Sub32(g_ViewSelector.z, item->z);
        const int32_t distance = Maths::FastLength3D(ex, ey, ez);
        if (distance > 0) {
            // The product is taken in 64 bits so that ex*push cannot overflow. For example, a
            // radius of 10 gives push 164; with an eye distance of 1000 and ex 600, px is 98.
            const int64_t push = int64_t{g_ShapeManager.GetShape(item->shape)->Radius()} * 16 + 4;
            px = static_cast<int32_t>(ex * push / distance);
            py = static_cast<int32_t>(ey * push / distance);
            pz = static_cast<int32_t>(ez * push / distance);
        }
        if (t != nullptr) {
            t->x = wrap::Add32(t->x, px);
            t->y = wrap::Add32(t->y, py);
            t->z = wrap::Add32(t->z, pz);
        }
        SpawnDebrisSpray(item, grid);
    }
    // The explosion's sample plays only when the item's damage state is kDestroyedState.
    if (ItemState(item).Damage() == anim::kDestroyedState) Sample(kExplosionSamples + Scaled(3, 16), item);
    if (t != nullptr) {
        t->heading = wrap::U16(px);
        t->pitch = wrap::U16(py);
        t->roll = wrap::U16(pz);
        Link(t, grid);
    }
    SpawnDebrisShower(item, grid);
}

void TransientManager::SpawnGroundFire(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kGroundFire);
    TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    NotBelowGround(t);
    t->parameter = 10;
    Link(t, grid);
}

void TransientManager::SpawnGroundFlash(ShapeItem* item, SectorGrid* grid, int16_t shape) {
    const SpawnRow& row = Row(Spawn::kGroundFlash);
    TransientItem* t = NewTransient(item, shape != 0 ? shape : row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    NotBelowGround(t);
    // The counter starts at 0 to 2.
    SetCounter(t, Scaled(3, 16));
    t->pitch = 1;
    t->roll = 0;
    Link(t, grid);
}

void TransientManager::SpawnSmokeRing(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kSmokeRing);
    for (int32_t k = 1; k <= kRingPuffs; ++k) {
        TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->y = Ground(t);
        t->heading = wrap::U16(k * kRingStep);
        SetSpeeds(t, 0, kRingSpeed);
        t->parameter = 0;
        Link(t, grid);
    }
}

// A composite throws from its first breakable part (shape type 7), once;
// a destroyed one throws nothing. A single shape throws while intact.
void TransientManager::SpawnDebris(ShapeItem* item, SectorGrid* grid, int16_t shape) {
    // The item's own place is used unless a breakable part gives its place.
    int32_t x = item->x, y = item->y, z = item->z;
    int32_t pieces = 0;
    if (g_ShapeManager.GetShape(item->shape)->ShapeClass() == kShapeComposite) {
        uint8_t* part = nullptr;
        for (int32_t k = 0;; ++k) {
            int16_t partShape;
            part = g_ShapeInterpreter.GetGroupPart(item, k, partShape, x, y, z);
            // A composite with no breakable part other than the runners' part throws nothing.
            if (part == nullptr) return;
            if (partShape != kRunnersPart && g_ShapeManager.GetShape(partShape)->ShapeType() == kDebrisType) break;
        }
        StateView slice{part, 3};
        // The word at byte 1 of the part is set just below, so a composite throws from that part
        // only once. A single shape has no such mark and throws again each time it is still
        // intact.
        if (slice.Damage() != 0 || slice.U16(1) != 0) return;
        // Scaled(3, 15) is 0 to 5, so a composite throws 2 to 7 pieces.
        pieces = 2 + (Scaled(3, 15) & 7);
        slice.Set16(1, 1);
    } else {
        if (ItemState(item).Damage() != 0) return;
        pieces = 2;
    }
    // The pieces start three quarters of kBoxShape's Y extent above the part and never below the
    // ground.
    const int32_t raise = g_ShapeManager.GetShape(kBoxShape)->BoxY() * 3 / 4;
    const SpawnRow& row = Row(Spawn::kDebris);
    for (int32_t k = 0; k < pieces; ++k) {
        TransientItem* t = NewTransient(item, shape, row.lifetime, row.movecode);
        if (t == nullptr) continue;
        t->x = x;
        t->z = z;
        t->y = wrap::Add32(y, raise);
        NotBelowGround(t);
        t->heading = R();
        // Scaled(25, 15) is 0 to 49, which the mask leaves as it is: the speed is 100 to 149 and
        // the vertical speed 50 to 99.
        const int32_t speed = 100 + (Scaled(25, 15) & 0x3F);
        SetSpeeds(t, 50 + (Scaled(25, 15) & 0x3F), speed);
        Link(t, grid);
    }
}

void TransientManager::SpawnSmokeColumn(ShapeItem* item, SectorGrid* grid, Item* launcher, int16_t parameter) {
    const SpawnRow& row = Row(Spawn::kSmokeColumn);
    // The lifetime is 200 to 299. The launcher and parameter are those the caller gives, for
    // example the item and the struck part's number.
    TransientItem* t = NewTransient(item, row.shape, 200 + Scaled(25, 14), row.movecode);
    if (t == nullptr) return;
    t->launcher = launcher;
    t->parameter = parameter;
    NotBelowGround(t);
    Link(t, grid);
}

// Bit 7 of the flag: a short puff at the item, turned at random; clear: a
// longer one off the item's nose, faster for a far item (flag 1).
void TransientManager::SpawnTrailPuff(ShapeItem* item, SectorGrid* grid, int32_t flag) {
    // An item slower than 3, or one without speeds, leaves no puff.
    if (HorizontalSpeedOf(item) < 3) return;
    const bool shortPuff = (flag & 0x80) != 0;
    const SpawnRow& row = Row(Spawn::kTrailPuff);
    TransientItem* t = NewTransient(item, row.shape, shortPuff ? 20 : 40, row.movecode);
    if (t == nullptr) return;
    if (shortPuff) {
        // R()/4 is 0 to 16383, so the short puff turns up to 8192 to either side of the item's
        // heading.
        t->heading = wrap::U16(HeadingOf(item) + R() / 4 - 8192);
    } else {
        t->heading = HeadingOf(item);
        // The long puff starts 16 times the shape's Z extent ahead of the item along its heading.
        const int32_t reach = 16 * g_ShapeManager.GetShape(item->shape)->BoxZ();
        const SinCosPair h = Maths::SinCos(t->heading);
        t->x = wrap::Add32(t->x, reach * h.sin / 32768);
        t->z = wrap::Add32(t->z, reach * h.cos / 32768);
    }
    // The speed is 0 to 199; a long puff with a flag of exactly 1 gets 200 more.
    int32_t speed = Scaled(25, 13) & 0xFF;
    if (!shortPuff && flag == 1) speed += 200;
    SetSpeeds(t, 0, speed);
    Link(t, grid);
}

void TransientManager::SpawnFirePuff(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kFirePuff);
    if (TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode)) Link(t, grid);
}

void TransientManager::SpawnRisingPuff(ShapeItem* item, SectorGrid* grid, int32_t x, int32_t y, int32_t z) {
    // Only every third call makes a puff: the first two calls return, and the third resets the
    // count and spawns. Reset also zeroes the count.
    if (++risingCalls < 3) return;
    risingCalls = 0;
    const SpawnRow& row = Row(Spawn::kRisingPuff);
    TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode);
    if (t == nullptr) return;
    t->x = x;
    t->y = y;
    t->z = z;
    t->heading = wrap::Add16(HeadingOf(item), kHalfTurn);
    Link(t, grid);
}

void TransientManager::SpawnFireSmoke(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kFireSmoke);
    if (TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode)) Link(t, grid);
}

void TransientManager::SpawnLongSmoke(ShapeItem* item, SectorGrid* grid) {
    const SpawnRow& row = Row(Spawn::kLongSmoke);
    if (TransientItem* t = NewTransient(item, row.shape, row.lifetime, row.movecode)) Link(t, grid);
}
