// The gun types, by gun kind 0x20-0x2B of a launcher record.
#pragma once
#include <cstdint>

struct GunType {
    uint8_t targetClass;     // 0 items of the gun rings, 1 aircraft, 2 ground units
    uint8_t side;            // the gun's side; it fires at intact items of another
    uint16_t headingOffset;  // traverse: (heading - offset) below the arc
    uint16_t headingArc;
    uint16_t pitchOffset;    // elevation, the same way
    uint16_t pitchArc;
    uint16_t traverseRate;
    int32_t heightFloor;     // targets from floor to floor + window above the gun
    int32_t heightWindow;
    int32_t detectionRange;  // in x and in z
    int16_t reload;          // reload count after a shot, less 48 a service
    uint16_t shellSpeed;     // for the time of flight and the lead
    int32_t timeLimit;       // greatest time of flight; kNoTimeLimit = none
    int16_t launchShape;     // the projectile's shape
    uint8_t launchMovecode;  // and its movecode
    uint16_t sound;          // sample at the gun when it fires; 0 = none
    uint8_t accelLevel;      // 0: not serviced while time is accelerated
};

inline constexpr uint8_t kFirstGunKind = 0x20;
inline constexpr int kGunTypes = 12;
inline constexpr int32_t kNoTimeLimit = 0x70000000;

inline constexpr GunType kGunTypeTable[kGunTypes] = {
    {1, 1, 0, 65535, 5461, 10923, 5461, 100000, 300000, 500000, 1000, 5000, kNoTimeLimit, 53, 48, 0, 0},
    {1, 2, 0, 65535, 5461, 10923, 5461, 100000, 300000, 500000, 1000, 5000, kNoTimeLimit, 53, 48, 0, 0},
    {1, 1, 0, 65535, 5461, 9102, 18204, 10000, 250000, 400000, 100, 1500, 1500, 52, 25, 29745, 0},
    {1, 2, 0, 65535, 5461, 9102, 18204, 10000, 250000, 400000, 100, 1500, 1500, 52, 25, 29745, 0},
    {1, 1, 0, 65535, 0, 10923, 30948, 0, 100000, 200000, 50, 4000, 200, 50, 25, 29749, 0},
    {1, 2, 0, 65535, 0, 10923, 30948, 0, 100000, 200000, 50, 4000, 200, 50, 25, 29749, 0},
    {2, 1, 0, 65535, 60075, 21845, 1820, -10000, 20000, 50000, 50, 800, 600, 50, 25, 29746, 1},
    {0, 2, 0, 65535, 60075, 21845, 909, -10000, 20000, 45000, 450, 800, 600, 50, 42, 29746, 1},
    {1, 1, 16384, 32768, 63716, 9102, 27307, -5000, 30000, 30000, 50, 6000, 100, 50, 25, 29710, 1},
    {1, 2, 16384, 32768, 63716, 9102, 27307, -5000, 30000, 30000, 50, 6000, 100, 50, 25, 29711, 1},
    {0, 1, 63716, 61895, 60075, 21845, 183, -10000, 20000, 40000, 100, 2000, 1000, 50, 42, 29746, 1},
    {2, 2, 63716, 61895, 60075, 21845, 183, -10000, 20000, 40000, 100, 2000, 1000, 50, 42, 29746, 1},
};

// The type of a gun kind; null for a kind without one (0x2C-0x2F and
// anything that is no gun), so nothing reads past the table.
inline const GunType* GunTypeOf(uint8_t kind) {
    int i = kind - kFirstGunKind;
    return i >= 0 && i < kGunTypes ? &kGunTypeTable[i] : nullptr;
}
