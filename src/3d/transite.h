// The transient manager: the short-lived items of a flight (smoke, fire,
// debris, bullets, bombs, wrecks). Only its reset and the live counts exist
// so far; the creation, kill list and thinning of transients come with the
// transient items themselves.
#pragma once
#include <cstdint>

class TransientItem;
class ShapeItem;

// The class-wide count of live transient items: raised by every transient
// construction, cleared by TransientManager::Reset.
extern int32_t g_TransientItemCount;

class TransientManager {
public:
    // Empties the kill list and clears the live counts (the world's items
    // are about to be deleted together).
    void Reset();

    // The spawners that drawing calls (shape types 7, 8, 11, 13, 14, 15).
    // Until the transient items exist each records its call and makes
    // nothing.
    void SpawnRunners(ShapeItem* item, int32_t n, int32_t a, int32_t b);
    void SpawnDebris(ShapeItem* item, int16_t shape);
    void SpawnDrop(ShapeItem* item);
    void SpawnExplosion(ShapeItem* item, int16_t shape);
    void SpawnDelayedBursts(ShapeItem* item);
    void SpawnTrailPuff(ShapeItem* item, int32_t flag);
    void SpawnRisingPuff(ShapeItem* item, int32_t x, int32_t y, int32_t z);

    struct SpawnCall {
        const char* spawner;
        const ShapeItem* item;
        int32_t a, b, c;
    };
    static constexpr int kSpawnLog = 32;
    SpawnCall spawnLog[kSpawnLog] = {};  // a ring of the latest calls
    int32_t spawnCount = 0;

    TransientItem* killList = nullptr;
    int32_t liveCount = 0;  // transients created and not yet killed

private:
    void Record(const char* spawner, const ShapeItem* item, int32_t a = 0, int32_t b = 0, int32_t c = 0);
};

extern TransientManager g_TransientManager;
