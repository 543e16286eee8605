// The parts of an aircraft and their damage. Each part has a 2-bit state
// (0 intact, 1 and 2 damaged, 3 destroyed) in one 32-bit damage word of the
// aircraft's shape state, bytes 75-78. A part is named by its bit position
// in that word: 0, 2, ... 20. Code that counts parts by an index k (the
// flight model's control and drag stages, the movers of damaged aircraft)
// converts with PartOfIndex; code that already names bit positions (the
// four wing panels 6, 2, 4 and 0, the landing parts 12, 10, 0 and 4, the
// falling wreck, the mission evaluation) uses them as they stand.
#pragma once
#include <cstdint>

namespace acpart {

inline constexpr int kDamageWordOffset = 75;  // in the aircraft's shape state
inline constexpr int kDamageWordBytes = 4;
inline constexpr int kFirstPart = 0;
inline constexpr int kLastPart = 20;
inline constexpr int kPartStep = 2;

// The named parts.
inline constexpr int kPilot = 16;
inline constexpr int kEngine = 18;
// Destroying the first of a linked pair also destroys the second.
inline constexpr int kPairA = 0;
inline constexpr int kPairALinked = 2;
inline constexpr int kPairB = 4;
inline constexpr int kPairBLinked = 6;

inline constexpr uint8_t kIntact = 0;
inline constexpr uint8_t kDestroyed = 3;

constexpr bool IsPart(int part) { return part >= kFirstPart && part <= kLastPart && part % kPartStep == 0; }
constexpr int PartOfIndex(int k) { return k * kPartStep; }

constexpr uint8_t PartState(uint32_t word, int part) {
    return IsPart(part) ? static_cast<uint8_t>(word >> part & 3u) : kIntact;
}
constexpr uint32_t WithPartState(uint32_t word, int part, uint8_t state) {
    if (!IsPart(part)) return word;
    return (word & ~(3u << part)) | (static_cast<uint32_t>(state & 3u) << part);
}

// "Heavily" (or badly) damaged: state 2 or 3; "lightly": state 1 or 3.
constexpr bool HeavilyDamaged(uint8_t state) { return (state & 2u) != 0; }
constexpr bool LightlyDamaged(uint8_t state) { return (state & 1u) != 0; }

// The second part of a linked pair, or -1.
constexpr int LinkedPart(int part) {
    return part == kPairA ? kPairALinked : part == kPairB ? kPairBLinked : -1;
}

// The damage word of a shape state block of `size` bytes; a block too short
// to hold it reads as intact and is never written.
inline uint32_t DamageWord(const uint8_t* state, uint32_t size) {
    if (state == nullptr || size < kDamageWordOffset + kDamageWordBytes) return 0;
    const uint8_t* p = state + kDamageWordOffset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void SetDamageWord(uint8_t* state, uint32_t size, uint32_t word) {
    if (state == nullptr || size < kDamageWordOffset + kDamageWordBytes) return;
    for (int k = 0; k < kDamageWordBytes; ++k) state[kDamageWordOffset + k] = static_cast<uint8_t>(word >> (8 * k));
}
inline uint8_t GetPart(const uint8_t* state, uint32_t size, int part) {
    return PartState(DamageWord(state, size), part);
}
inline void SetPart(uint8_t* state, uint32_t size, int part, uint8_t value) {
    SetDamageWord(state, size, WithPartState(DamageWord(state, size), part, value));
}

}  // namespace acpart
