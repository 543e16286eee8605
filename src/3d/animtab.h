// The shape types' state: the size and first byte of each type's block,
// and the rounds each launcher kind starts with.
#pragma once
#include <cstdint>

struct AnimTypeEntry {
    uint8_t size;   // bytes of state
    uint8_t byte0;  // kind (bits 5-7) and damage state (bits 3-4) at start
};

// Types 0-17; every type above 17 takes the last entry.
inline constexpr AnimTypeEntry kAnimTypes[] = {
    {1, 0x00},   {95, 0xC0}, {17, 0x00}, {4, 0x00},  {3, 0x40},  {113, 0xC0},
    {2, 0x20},   {3, 0x40},  {10, 0x80}, {1, 0x00},  {18, 0x60}, {3, 0x40},
    {3, 0x40},   {35, 0x60}, {18, 0x60}, {3, 0x40},  {15, 0xA8}, {3, 0x40},
    {3, 0x00},
};
inline constexpr int kLastAnimType = 17;

struct LauncherRounds {
    uint8_t kind;
    uint16_t rounds;  // kind 0x10: the load given instead
};

inline constexpr LauncherRounds kLauncherRounds[] = {
    {0x00, 534}, {0x01, 518}, {0x02, 667}, {0x10, 0}, {0x29, 534}, {0x28, 534},
};
