// The hit-effect kind of each shape 0-191: what a destroyed part of that
// shape shows and how a hit on it sounds. Shapes above 191 have kind 0
// (no effect).
#pragma once
#include <cstdint>

inline constexpr int kKindShapes = 192;

// Ten shapes a row: row n holds shapes 10n to 10n + 9.
inline constexpr int16_t kShapeKinds[kKindShapes] = {
     0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 0-9
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 10-19
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 20-29
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 30-39
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 40-49
     1,  1,  1,  1,  1, 15, 10, 10, 13,  1,  // 50-59
     1,  1,  1, 20, 20, 20, 20,  1,  1,  1,  // 60-69
     1,  1,  1,  1,  1, 14, 14, 14, 14, 17,  // 70-79
    17,  1,  1,  1,  1,  1,  1,  1, 18,  1,  // 80-89
     1,  1,  1,  1,  1,  1,  1, 12,  1,  1,  // 90-99
    16,  1,  1,  1,  1, 12,  8, 11,  1,  1,  // 100-109
     1,  1,  1,  1,  1,  1, 19,  1,  1,  1,  // 110-119
     1,  1,  1,  1,  1,  1,  1, 18,  1,  1,  // 120-129
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 130-139
     1,  1,  1,  1,  1,  1,  1,  1, 11,  1,  // 140-149
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 150-159
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 160-169
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 170-179
     1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 180-189
     1,  1,  // 190-191
};

constexpr int16_t ShapeKind(int32_t shape) { return shape >= 0 && shape < kKindShapes ? kShapeKinds[shape] : 0; }
