// The transient manager.
#include "3d/transite.h"

#include <cstdint>

int32_t g_TransientItemCount = 0;
TransientManager g_TransientManager;

void TransientManager::Reset() {
    killList = nullptr;
    liveCount = 0;
    g_TransientItemCount = 0;
}

void TransientManager::Record(const char* spawner, const ShapeItem* item, int32_t a, int32_t b, int32_t c) {
    spawnLog[spawnCount % kSpawnLog] = SpawnCall{spawner, item, a, b, c};
    spawnCount = spawnCount == INT32_MAX ? kSpawnLog : spawnCount + 1;
}

void TransientManager::SpawnRunners(ShapeItem* item, int32_t n, int32_t a, int32_t b) {
    Record("SpawnRunners", item, n, a, b);
}
void TransientManager::SpawnDebris(ShapeItem* item, int16_t shape) { Record("SpawnDebris", item, shape); }
void TransientManager::SpawnDrop(ShapeItem* item) { Record("SpawnDrop", item); }
void TransientManager::SpawnExplosion(ShapeItem* item, int16_t shape) { Record("SpawnExplosion", item, shape); }
void TransientManager::SpawnDelayedBursts(ShapeItem* item) { Record("SpawnDelayedBursts", item); }
void TransientManager::SpawnTrailPuff(ShapeItem* item, int32_t flag) { Record("SpawnTrailPuff", item, flag); }
void TransientManager::SpawnRisingPuff(ShapeItem* item, int32_t x, int32_t y, int32_t z) {
    Record("SpawnRisingPuff", item, x, y, z);
}
