// The transient manager: the short-lived items of a flight (smoke, fire,
// explosions, debris, falling wrecks, running soldiers, bullets, shells and
// bombs). It creates them from a fixed pool of records, counts the live
// ones, ends them through a kill list, frees the killed ones once a frame
// (after the frame is drawn, so no draw node points at a freed item), thins
// them out when more than 128 live, and carries out one deferred kill per
// world tick. Its effect spawners make the transients of one visible effect.
//
// The movement dispatcher owns the transient list (its head) and calls,
// for each transient, the mover of its movecode: MoveLifetime serves the
// codes 22-24; after the walk it calls DeferredKill. The flight screens
// call DeleteKilled once a frame after drawing.
#pragma once
#include <cstdint>

#include "3d/items.h"
#include "3d/transtab.h"

// Shared by the transient manager's modules.
namespace transient {
inline constexpr uint8_t kDamagedBits = 0x18;         // bits 3-4 of a part's first state byte
inline constexpr uint8_t kLogCreated = 3;             // flight-log level of an entry made here
inline constexpr int32_t kExplosionSamples = 0x7425;
inline constexpr int32_t kDebrisSamples = 0x7427;
inline constexpr int32_t kFireSamples = 0x742B;
inline constexpr int32_t kTickUnits = 3;              // a lifetime's units per world tick
}  // namespace transient

class Item;
class ShapeItem;
class MovingItem;
class TransientItem;
class SectorGrid;
class Aircraft;

// The class-wide count of live transient items: raised by every transient
// construction, lowered by every kill, cleared by TransientManager::Reset.
extern int32_t& g_TransientItemCount;

// A transient record built at `place` with every field of every level
// cleared (its construction counts as any other).
TransientItem* ConstructTransient(void* place);

class TransientManager {
public:
    static constexpr int kPoolSlots = 2048;
    static constexpr int32_t kThinningLimit = 128;
    static constexpr int32_t kMaxShape = 300;
    static constexpr int16_t kGunInterval = 6;

    TransientManager() { Reset(); }

    // Empties the kill list and clears both live counts (the world's items
    // are about to be deleted together).
    void Reset();

    // --- Creation: each returns the new transient, or null when the pool
    // is full (the caller skips it). None links it into the sector grid.
    TransientItem* NewTransient(ShapeItem* source, int32_t shape, int32_t lifetime, uint8_t movecode);
    // The source's attitude, velocity and speeds copied.
    TransientItem* NewTransientFrom(ShapeItem* source, int16_t shape, int32_t lifetime, uint8_t movecode);
    TransientItem* NewAttachedTransient(ShapeItem* source, Item* followed, int16_t shape, int32_t lifetime,
                                        uint8_t movecode);
    // A shell or bullet of the gun AI, linked into the current grid at once.
    TransientItem* LaunchProjectile(ShapeItem* launcher, int16_t shape, int32_t lifetime, uint8_t movecode, int32_t x,
                                    int32_t y, int32_t z, uint16_t heading, uint16_t pitch, int16_t vx, int16_t vy,
                                    int16_t vz, int16_t horizontalSpeed, int16_t speed, uint8_t side);

    // --- The end of a transient -------------------------------------------
    void Kill(TransientItem* item);
    // Once a frame: thins out, then frees everything on the kill list.
    void DeleteKilled();
    // Kills the live transients of least lifetime until at most 128 live.
    void Thin();
    // The kinds of the one deferred kill: 0 and 1 a burning wreck at the
    // item with its shape state destroyed, 2 a marker on it, 3 a forced hit.
    static constexpr uint8_t kKillWreck = 0;
    static constexpr uint8_t kKillDestroy = 1;
    static constexpr uint8_t kKillMarker = 2;
    static constexpr uint8_t kKillForcedHit = 3;
    // Stores the one deferred kill, carried out at the end of the next
    // transient tick; a later request in the same tick replaces it.
    void RequestDeferredKill(uint32_t uid, uint8_t kind);
    // The last step of each transient tick.
    void DeferredKill(SectorGrid* grid);
    // The transient movers of movecodes 22, 23 and 24; false for any other.
    bool MoveLifetime(TransientItem* item);

    bool OnKillList(const TransientItem* item) const;
    int32_t KillListCount() const;
    // Pool slots in use.
    int32_t SlotsInUse() const { return slotsInUse; }
    // Takes back a record of the pool (the sector grid's deleter calls it);
    // false for a record that is not the pool's. A slot that is not handed
    // out is not taken back twice.
    bool ReturnSlot(void* record);

    // --- Effect spawners (the current grid links what they make) ---------------
    void SpawnBurningFire(ShapeItem* item, SectorGrid* grid);
    void GunSound(ShapeItem* aircraft);
    // Returns the bombs released (0: none left).
    int32_t BombRelease(ShapeItem* aircraft, SectorGrid* grid);
    int32_t SalvoRelease(ShapeItem* aircraft, SectorGrid* grid);
    // One bomb or rocket from the first launcher that still holds one.
    int32_t SingleRelease(ShapeItem* aircraft, SectorGrid* grid);
    void SpawnBullet(ShapeItem* source, SectorGrid* grid, int16_t shape, int32_t x, int32_t y, int32_t z);
    void SpawnExplosionFlash(ShapeItem* item, SectorGrid* grid);
    void SpawnBigExplosion(ShapeItem* item, SectorGrid* grid);
    void SpawnWreckFire(ShapeItem* item, SectorGrid* grid);
    // n soldiers (bit 7: 5-9 of them, for enemy units only) around (x, z),
    // or around the item when both are 0.
    void SpawnRunners(ShapeItem* item, SectorGrid* grid, int32_t x, int32_t z, int32_t n);
    void SpawnDrop(ShapeItem* item, SectorGrid* grid);
    void SpawnDelayedBursts(ShapeItem* item, SectorGrid* grid);
    void SpawnMarkerA(ShapeItem* item, SectorGrid* grid);
    void SpawnFlakBursts(ShapeItem* item, SectorGrid* grid);
    void SpawnGunHitPuff(ShapeItem* item, SectorGrid* grid);
    void SpawnSparks(ShapeItem* item, SectorGrid* grid);
    void SpawnExplosionWithDebris(ShapeItem* item, SectorGrid* grid);
    void SpawnDebrisShower(ShapeItem* item, SectorGrid* grid);
    void SpawnDebrisSpray(ShapeItem* item, SectorGrid* grid);
    // A piece of a destroyed part (shape, world position and the six state
    // bytes from `partState`); `mask` clears the part's two damage bits.
    void SpawnPartWreck(ShapeItem* item, SectorGrid* grid, int16_t shape, int32_t x, int32_t y, int32_t z,
                        const uint8_t* partState, uint32_t mask);
    void SpawnMarkerB(ShapeItem* item, SectorGrid* grid);
    void SpawnBurningWreck(ShapeItem* item, SectorGrid* grid);
    void SpawnCraterSmoke(ShapeItem* item, SectorGrid* grid, bool atLauncher);
    // shape 0: pushed towards the eye and followed by the debris spray.
    void SpawnExplosion(ShapeItem* item, SectorGrid* grid, int16_t shape);
    void SpawnGroundFire(ShapeItem* item, SectorGrid* grid);
    void SpawnGroundFlash(ShapeItem* item, SectorGrid* grid, int16_t shape = 0);
    void SpawnSmokeRing(ShapeItem* item, SectorGrid* grid);
    void SpawnDebris(ShapeItem* item, SectorGrid* grid, int16_t shape);
    void SpawnSmokeColumn(ShapeItem* item, SectorGrid* grid, Item* launcher, int16_t parameter);
    void SpawnTrailPuff(ShapeItem* item, SectorGrid* grid, int32_t flag);
    void SpawnFirePuff(ShapeItem* item, SectorGrid* grid);
    void SpawnRisingPuff(ShapeItem* item, SectorGrid* grid, int32_t x, int32_t y, int32_t z);
    void SpawnFireSmoke(ShapeItem* item, SectorGrid* grid);
    void SpawnLongSmoke(ShapeItem* item, SectorGrid* grid);

    // --- Hits and damage ----------------------------------------------------------
    // A part index of -1 or 255 names the whole item (a single shape).
    static constexpr int32_t kWholeItem = -1;
    // One hit of a projectile on a part of an item; forced: the part is
    // destroyed whatever the roll.
    void HitEffect(ShapeItem* item, TransientItem* projectile, SectorGrid* grid, int32_t part, bool forced);
    // A hit on an aircraft is part damage; any other item takes HitEffect.
    void DamageAircraft(ShapeItem* item, TransientItem* projectile, SectorGrid* grid, int32_t part);
    void DamageParts(Aircraft* aircraft, SectorGrid* grid, bool forced, Item* shooter, bool flag);
    // keepMovecode: the caller steers the aircraft itself.
    void SetPartDamage(Aircraft* aircraft, SectorGrid* grid, int32_t part, uint8_t state, bool keepMovecode = false);
    void PartDamageEffect(Aircraft* aircraft, int32_t part, uint8_t state, SectorGrid* grid);
    // Destruction without a projectile: a crash, a collision, the deferred
    // kill. `position` null: at the item.
    void DestroyItem(ShapeItem* item, SectorGrid* grid, int32_t part, const int32_t* position, bool forced);
    // A whole item destroyed: it takes the repair count and unit of its
    // shape and its destroyed flag.
    static void MarkDestroyed(ShapeItem* item);

    // --- The player's aircraft: world-tick steps 9 and 8 ----------------------------
    void PlayerWeaponsTick(Aircraft* aircraft, SectorGrid* grid);
    void PlayerCollisionTick();
    // --- State, in the system's order -------------------------------------------
    TransientItem* killList = nullptr;
    int32_t liveCount = 0;          // transients created and not yet killed
    int16_t gunInterval = kGunInterval;
    uint32_t burstCounter = 0;      // the player weapons'
    uint32_t deferredUid = 0;       // 0: none
    uint8_t deferredKind = 0;
    uint8_t partCounter = 0;
    uint8_t risingCalls = 0;

private:
    TransientItem* NewRecord(Item* source, int16_t shape, int32_t lifetime, uint8_t movecode);
    TransientItem* killTail = nullptr;

    // The pool: records are handed out first from the never-used slots,
    // then from the stack of returned ones. It belongs to the flight: a new
    // manager starts with every slot unused.
    struct alignas(TransientItem) Slot {
        unsigned char bytes[sizeof(TransientItem)];
    };
    void* TakeSlot();
    int32_t SlotIndex(const void* record) const;
    Slot pool[kPoolSlots] = {};
    int32_t returned[kPoolSlots] = {};
    bool handedOut[kPoolSlots] = {};
    int32_t returnedCount = 0;
    int32_t neverUsed = 0;
    int32_t slotsInUse = 0;
};

// The flight's manager (it lives in the flight object's state).
extern TransientManager& g_TransientManager;
