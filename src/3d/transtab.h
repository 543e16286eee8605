// The transients the effect spawners make: shape, lifetime (world-tick
// units, 3 a tick) and movecode of each kind, one row a kind. A shape of -1
// is given by the caller; a lifetime of -1 is drawn at random by the
// spawner.
#pragma once
#include <cstdint>

#include "H/shots.h"

struct SpawnRow {
    int16_t shape;
    int32_t lifetime;
    uint8_t movecode;
};

enum class Spawn : uint8_t {
    kBurningFire,
    kBomb,
    kSalvoBomb,
    kBullet,
    kExplosionFlash,
    kBigExplosion,
    kWreckFire,
    kRunner,
    kFallingBomb,
    kDelayedBurst,
    kMarkerA,
    kFlakBurst,
    kGunHitPuff,
    kSplinter,
    kSpark,
    kDebrisFlash,
    kDebrisShower,
    kDebrisSpray,
    kPartWreck,
    kMarkerB,
    kBurningWreck,
    kCraterSmoke,
    kExplosion,
    kGroundFire,
    kGroundFlash,
    kSmokeRing,
    kDebris,
    kSmokeColumn,
    kTrailPuff,
    kFirePuff,
    kRisingPuff,
    kFireSmoke,
    kLongSmoke,
    kCount
};

inline constexpr SpawnRow kSpawnRows[] = {
    {39, 10000, 23},  // burning fire
    {shots::kBombShape, 10003, 42},  // bomb release
    {shots::kBombShape, 10003, 41},  // salvo release
    {-1, -1, 25},     // bullet
    {31, 20, 20},     // explosion flash
    {-1, 500, 30},    // big explosion: debris 42-45
    {51, 4500, 29},   // wreck fire
    {35, 6000, 32},   // running soldier
    {34, 10000, 33},  // falling bomb
    {53, -1, 34},     // delayed burst
    {191, 5000, 35},  // attached marker A
    {53, -1, 36},     // flak burst
    {115, 16, 20},    // gun-hit puff
    {38, 10, 37},     // its splinters
    {37, 50, 41},     // sparks
    {31, 250, 21},    // explosion with debris: the flash
    {37, 500, 30},    // debris shower
    {-1, 500, 30},    // debris spray: 42-45
    {-1, 3000, 26},   // part wreck: the part's shape
    {191, 6000, 27},  // attached marker B
    {41, 4500, 29},   // burning wreck
    {53, 2250, 29},   // crater smoke
    {25, 250, 45},    // explosion
    {53, 4500, 46},   // ground fire
    {49, 100, 47},    // ground flash
    {115, 100, 44},   // smoke ring
    {-1, 2000, 50},   // debris
    {53, -1, 51},     // smoke column
    {115, -1, 44},    // trail puff: 20 or 40
    {119, 300, 30},   // fire puff
    {29, 500, 28},    // rising puff
    {122, 500, 30},   // fire smoke
    {125, 3000, 47},  // long smoke
};
static_assert(sizeof kSpawnRows / sizeof kSpawnRows[0] == static_cast<int>(Spawn::kCount));

inline constexpr const SpawnRow& SpawnRowOf(Spawn kind) { return kSpawnRows[static_cast<int>(kind)]; }
